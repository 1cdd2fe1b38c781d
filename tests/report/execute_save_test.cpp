// Writing the report: replaced atomically, appended for text templates, the retry question,
// and a good report never replaced by a partial one.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/report/render_fixture.h"

namespace {

// Makes saving fail in different ways and checks both the message and the bytes left on disk.
// Tests reach the disk through Render or Execute, with the template supplied by an event, and the
// scripted user interface answers the retry question and records its text. A failure raises the
// save message, or asks first when the save error dialog is switched on. Either way, a report that
// was there before must stay whole.
class SaveReport : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    Ui = std::make_shared<TScriptedUi>();
    SetUiServices(Ui);
  }
  // The system's two lines and the operating system's reason.
  std::u16string SaveMessage(const std::u16string& File, const std::u16string& Reason) {
    return u"Error during saving file \"" + File +
           u"\".\r\nYou do not have access rights, target directory does not exist or target "
           u"file is already opened in other application.\r\n" +
           Reason;
  }
  std::shared_ptr<TScriptedUi> Ui;
};

TEST_F(SaveReport, AppendingIsForTextTemplatesOnly) {
  Rep.SetAppendToFile(true);
  Render(u"one\r\n");
  EXPECT_EQ(Render(u"two\r\n"), u"one\r\ntwo\r\n");
  Rep.SetTemplateFormat(tfRTF);
  // Appending is still switched on, yet the two earlier lines are replaced: RTF text added after a
  // closed document would not be part of it.
  EXPECT_EQ(Render(u"{three}"), u"{three}");
  Rep.SetTemplateFormat(tfText);
  Rep.SetAppendToFile(false);
  EXPECT_EQ(Render(u"four"), u"four");
}

TEST_F(SaveReport, UnwritableOutputRaisesTheSaveMessage) {
  // A missing folder, a directory in place of a file, a name of 300 characters and an empty name.
  // Each has its own system reason after the same two lines.
  const struct {
    std::string Path;
    std::u16string Reason;
  } kCases[] = {
      {Dir.File("no/such/folder/out.txt"), u"No such file or directory."},
      {Dir.Path().string(), u"Is a directory."},
      {Dir.File(std::string(300, 'n')), u"File name too long."},
      {"", u"No such file or directory."},
  };
  for (const auto& C : kCases) {
    Rep.SetOutputFile(U16(C.Path));
    Rep.SetOnGetTemplateStr([](DEZIDizezu2*, std::u16string& T) { T = u"x"; });
    try {
      Rep.Execute({});
      ADD_FAILURE() << C.Path;
    } catch (const EAbort&) {
      ADD_FAILURE() << "silent abort without a question";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), SaveMessage(U16(C.Path), C.Reason));
    }
  }
  // The retry dialog was not switched on, so failures come as exceptions without a question.
  EXPECT_TRUE(Ui->Dialogs.empty());
}

TEST_F(SaveReport, RetryQuestionUntilTheFolderExists) {
  const std::string Folder = Dir.File("later");
  Rep.SetOutputFile(U16(Folder + "/out.txt"));
  Rep.SetShowSaveErrorDialog(true);
  Ui->Answers = {mrYes, mrYes};
  // The folder appears while the second question is on screen. The first retry therefore fails
  // again, and the second Yes leads to the attempt that succeeds.
  Ui->OnDialog = [&] {
    if (Ui->Dialogs.size() == 2) std::filesystem::create_directory(Folder);
  };
  Rep.SetOnGetTemplateStr([](DEZIDizezu2*, std::u16string& T) { T = u"saved"; });
  Rep.Execute({});
  EXPECT_EQ(ReadBytes(Folder + "/out.txt"), "saved");
  ASSERT_EQ(Ui->Dialogs.size(), 2u);
  EXPECT_EQ(Ui->Dialogs[0],
            SaveMessage(Rep.OutputFile(), u"No such file or directory.") + u"\r\n\r\nTry again?");

  // Answering No ends the run silently.
  Rep.SetOutputFile(U16(Dir.File("gone/out.txt")));
  Ui->Dialogs.clear();
  // Both scripted answers are used up by now, so this run gets no Yes and stops after one
  // question.
  EXPECT_THROW(Rep.Execute({}), EAbort);
  EXPECT_EQ(Ui->Dialogs.size(), 1u);
}

TEST_F(SaveReport, AFailedWriteLeavesTheGoodReportInPlace) {
  Dir.Write("out.txt", "good report");
  std::u16string Message;
  try {
    // Four bytes are too few for the new text. The limit object lives in the try block, so it is
    // gone before the checks below.
    const TFileSizeLimit Limit(4);
    Render(u"a new report that does not fit");
  } catch (const Exception& E) {
    Message = E.Message();
  }
  EXPECT_EQ(Message, SaveMessage(Rep.OutputFile(), u"File too large."));
  EXPECT_EQ(ReadBytes(Dir.File("out.txt")), "good report");
  // The folder holds just the old report, so a failed save leaves no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SaveReport, AFailedAppendLeavesTheFileAsItWas) {
  Rep.SetAppendToFile(true);
  Dir.Write("out.txt", "earlier reports\r\n");
  std::u16string Message;
  try {
    // The file already has 17 bytes, so 7 of the new ones would fit before the write fails. Those
    // must be taken back as well.
    const TFileSizeLimit Limit(24);
    Render(u"a report that fits only in part");
  } catch (const Exception& E) {
    Message = E.Message();
  }
  EXPECT_EQ(Message, SaveMessage(Rep.OutputFile(), u"File too large."));
  EXPECT_EQ(ReadBytes(Dir.File("out.txt")), "earlier reports\r\n");
}

}  // namespace
