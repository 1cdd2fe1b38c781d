// The run as a whole: datasets by letter, the passes before the block loop, events, progress,
// abort, the placeholders of later stages, showing and printing through a recording shell.
#include <gtest/gtest.h>

#include "platform/shell.h"
#include "tests/report/render_fixture.h"

namespace {

// Runs whole reports and checks what the run does to the world around it. The fixture installs a
// recording shell and a scripted user interface before each test, so nothing is really opened or
// printed; the calls land in lists in the order they were made. A test sets up the report object,
// starts a run through Render, RenderError or Execute, and compares the output file with Calls,
// Events, Dialogs, Progress or Cursor. Events is filled by a process handler from SetUp, and tests
// that install their own handler afterwards check the other lists or the file instead.
class TRecordingShell : public TShellServices {
 public:
  std::vector<std::u16string> Calls;
  // Set by a test to make the call fail. The call is logged before the result is returned, so a
  // failed open or print still has its entry.
  int OpenResult = seSuccess, PrintResult = seSuccess;
  std::u16string Default = u"office";
  std::vector<std::u16string> Known = {u"office", u"lab"};

  int Open(const std::u16string& File, const std::u16string&, const std::u16string&,
           bool Maximized) override {
    Calls.push_back(u"open " + File + (Maximized ? u" max" : u""));
    return OpenResult;
  }
  int Print(const std::u16string& File) override {
    // Takes the printer that is the default at this moment, so the log shows whether a selection
    // came before the print.
    Calls.push_back(u"print " + File + u" on " + Default);
    return PrintResult;
  }
  std::u16string DefaultPrinter() override { return Default; }
  // Logs the request before looking the name up, so a refused printer leaves a "select" entry
  // while Default keeps its old value.
  bool SelectPrinter(const std::u16string& Name) override {
    Calls.push_back(u"select " + Name);
    if (std::find(Known.begin(), Known.end(), Name) == Known.end()) return false;
    Default = Name;
    return true;
  }
  void Pause(int Ms) override { Calls.push_back(u"pause " + FromUtf8(std::to_string(Ms))); }
};

class Execute : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    Shell = std::make_shared<TRecordingShell>();
    SetShellServices(Shell);
    Ui = std::make_shared<TScriptedUi>();
    SetUiServices(Ui);
    Events.clear();
    Rep.SetOnReportProcess([this](DEZIDizezu2*, int Nbr, bool&) { Events.push_back(Nbr); });
  }
  void TearDown() override {
    // Takes the recorder out of the global slot before the base class cleans up, so no later test
    // can record into it.
    SetShellServices(nullptr);
    TRenderTest::TearDown();
  }
  std::u16string Out() const { return U16(Dir.File("out.txt")); }

  std::shared_ptr<TRecordingShell> Shell;
  std::shared_ptr<TScriptedUi> Ui;
  std::vector<int> Events;
};

TEST_F(Execute, DataSetsAreNamedByTheirPlaceInTheArray) {
  auto* First = MakeDataSet({{u"N", ftString}}, {{u"first"}});
  auto* Third = MakeDataSet({{u"N", ftString}}, {{u"third"}});
  // The null in the middle keeps its place: it answers for B as an unknown dataset, and the third
  // entry stays C instead of moving up.
  EXPECT_EQ(Render(u"\\\\A.N\\\\ \\\\B.N\\\\ \\\\C.N\\\\", {First, nullptr, Third}),
            u"first unknown dataset third");
  EXPECT_EQ(Run.RecCountDS0, 1);
  EXPECT_EQ(Render(u"\\\\A.N\\\\"), u"unknown dataset");
  // The run without datasets puts the count back to -1, so the 1 of the run before does not
  // linger.
  EXPECT_EQ(Run.RecCountDS0, -1);

  // Twenty-six entries use up A to Z, with Z at index 25. The same dataset may stand in several
  // places.
  std::vector<TDataSet*> Many(26, First);
  EXPECT_EQ(Render(u"\\\\Z.N\\\\", Many), u"first");
  Many.push_back(First);
  bool Read = false;
  // The flag shows whether the template was asked for. It must stay false, because the count is
  // checked before the template is fetched.
  Rep.SetOnGetTemplateStr([&](DEZIDizezu2*, std::u16string&) { Read = true; });
  try {
    Rep.Execute(Many);
    ADD_FAILURE() << "27 datasets accepted";
  } catch (const TReportException& E) {
    EXPECT_EQ(E.Message(), u"Too many datasets.");
  }
  EXPECT_FALSE(Read);
  // Earlier runs had First in this slot; the refused run leaves none of its datasets or theirs
  // behind.
  EXPECT_EQ(Run.DS[0], nullptr);
}

TEST_F(Execute, PassesBeforeTheBlockLoop) {
  Rep.SetTemplateFormat(tfRTF);
  // Replaces charset 0 in the font codes below. The match ignores case, and the upper-case code
  // comes out in lower case. The tag broken by a line end is joined to A.Name again, and "\b "
  // inside the last tag moves in front of its value, giving "\b x".
  Rep.SetDefaultCharset(238);
  // Line breaks go outside picture groups, codes move out of tags, every fcharset0 changes.
  EXPECT_EQ(Render(u"{\\f0\\fcharset0 A}{\\F1\\FCHARSET0 B}\r\n\\\\A.Na\r\nme\\\\"
                   u"{\\pict\r\n0a\r\n}\\\\A.Na\\b me\\\\",
                   {MakeDataSet({{u"Name", ftString}}, {{u"x"}})}),
            u"{\\f0\\fcharset238 A}{\\F1\\fcharset238 B}x{\\pict\r\n0a\r\n}\\b x");
  // A template from the event is a text template when ReportFile says ".txt".
  Rep.SetTemplateFormat(tfAutoDetect);
  // The extension is in upper case to show that case does not matter. As plain text, the word
  // fcharset0 and the final line break must come through untouched.
  Rep.SetReportFile(u"never-read.TXT");
  Rep.SetDefaultCharset(0);
  EXPECT_EQ(Render(u"caf\u00e9 fcharset0\r\n"), u"caf\u00e9 fcharset0\r\n");
  // The report text is not kept in the run object once the run is over.
  EXPECT_EQ(Run.RepStr, u"");
}

TEST_F(Execute, ReadsTheTemplateFileWithoutTheEvent) {
  Rep.SetReportFile(U16(Dir.Write("t.txt", "Hello \\\\Who\\\\\r\n")));
  Rep.SetTemplateFormat(tfAutoDetect);
  Rep.SetVariables({u"Who=world"});
  // Called directly and not through Render, so no template event is installed and the text comes
  // from ReportFile.
  Rep.Execute({});
  EXPECT_EQ(ReadBytes(Dir.File("out.txt")), "Hello world\r\n");
  Rep.SetReportFile(U16(Dir.File("missing.txt")));
  try {
    Rep.Execute({});
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Cannot open file \"" + Rep.ReportFile() +
                               u"\".\r\nFile not exist (probably).\r\nNo such file or directory.");
  }
}

TEST_F(Execute, ReportProcessEventsAndModifyBeforeSave) {
  Rep.SetOnModifyBeforeSave([](DEZIDizezu2*, std::u16string& Text) { Text += u"!"; });
  Rep.SetActionAfter(aaShow);
  EXPECT_EQ(Render(u"text"), u"text!");
  // 0 and 1 come before the report is saved, -1 after it; the second half shows the first two
  // without a file.
  EXPECT_EQ(Events, (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(Shell->Calls, (std::vector<std::u16string>{u"open " + Out()}));

  // A handler that empties the text: no file, no last event, nothing shown.
  Events.clear();
  Shell->Calls.clear();
  // Old content makes a missing write visible: an emptied text must not even truncate the existing
  // file.
  Dir.Write("out.txt", "previous");
  Rep.SetOnModifyBeforeSave([](DEZIDizezu2*, std::u16string& Text) { Text.clear(); });
  EXPECT_EQ(Render(u"text"), u"previous");
  EXPECT_EQ(Events, (std::vector<int>{0, 1}));
  EXPECT_TRUE(Shell->Calls.empty());
}

TEST_F(Execute, AbortStopsTheRunBeforeAnythingIsWritten) {
  Dir.Write("out.txt", "previous");
  Rep.SetOnReportProcess([](DEZIDizezu2*, int Nbr, bool& Abort) {
    if (Nbr == 0) Abort = true;
  });
  EXPECT_EQ(RenderError(u"text"), u"Action aborted.");
  EXPECT_EQ(ReadBytes(Dir.File("out.txt")), "previous");
  // The progress window's abort link, clicked while input is let through.
  Rep.SetOnReportProcess(nullptr);
  // The condition below compares this counter with 2, so it has to start at zero whatever the run
  // above left in it.
  Ui->PendingInput = 0;
  Ui->OnPendingInput = [this] {
    if (Ui->PendingInput == 2) Rep.AbortReport();
  };
  EXPECT_EQ(RenderError(u"text"), u"Action aborted.");
  EXPECT_EQ(ReadBytes(Dir.File("out.txt")), "previous");
  EXPECT_FALSE(Run.RepStr.size());
}

TEST_F(Execute, ProgressWindowCountsRecords) {
  Rep.SetShowProgressBar(true);
  Render(u"x");
  // Each entry is the text, a bar and the position. The position is -1 when there are no records
  // to measure against.
  EXPECT_EQ(Ui->Progress, (std::vector<std::u16string>{u"Creating of report...|-1", u"|-1"}));
  // The block loop's progress line, as it reads after twenty moves.
  Ui->Progress.clear();
  Run.RecNbr = 20;
  // 19 of 40 records is 47.5 percent, shown as 48 below. The text takes its number from RecNbr,
  // the percentage from the first dataset's counters.
  Run.RecNbrDS0 = 19;
  Run.RecCountDS0 = 40;
  Run.ProcessBlock(u"x");
  EXPECT_EQ(Ui->Progress, (std::vector<std::u16string>{u"Creating of report...\r\nrecord 20|48"}));
  // One move later no line is added, so the window is not redrawn on each move.
  Run.RecNbr = 21;
  Run.ProcessBlock(u"x");
  EXPECT_EQ(Ui->Progress.size(), 1u);
  // Without the progress window the busy cursor is on and off again, also after a failure.
  Rep.SetShowProgressBar(false);
  Ui->Progress.clear();
  RenderError<TReportException>(u"\\\\next(AB)\\\\");
  EXPECT_TRUE(Ui->Progress.empty());
  EXPECT_EQ(Ui->Cursor, (std::vector<bool>{true, false}));
}

TEST_F(Execute, TemplateErrorsFreeBookmarksAndWriteNothing) {
  auto* Data = MakeDataSet({{u"N", ftString}}, {{u"one"}, {u"two"}});
  Dir.Write("out.txt", "previous");
  // The bookmark is taken before the second tag fails, so the run has one to free on its way out.
  EXPECT_EQ(RenderError<TReportException>(u"\\\\getbookmark(A)\\\\\\\\next(AB)\\\\", {Data}),
            u"Bad format of template file.\r\nIncorrect dataset \"next(AB)\", (A..Z allowed)");
  EXPECT_TRUE(Run.DS_Bookmarks[0].empty());
  EXPECT_EQ(ReadBytes(Dir.File("out.txt")), "previous");
  // Exceptions of event handlers pass through unchanged.
  Rep.SetOnUserCalc([](DEZIDizezu2*, std::u16string&, bool&) { throw std::runtime_error("own"); });
  try {
    // No variable or dataset field answers to this name, so the run asks the user calculation
    // handler, which throws.
    Render(u"\\\\Name\\\\");
    ADD_FAILURE();
  } catch (const std::runtime_error& E) {
    EXPECT_STREQ(E.what(), "own");
  }
}

TEST_F(Execute, ShowingTheReportThatCannotBeOpenedEndsNormally) {
  Rep.SetActionAfter(aaShow);
  Rep.SetShowMaximized(true);
  Shell->OpenResult = seNoAssociation;
  EXPECT_EQ(Render(u"x"), u"x");
  EXPECT_EQ(Shell->Calls, (std::vector<std::u16string>{u"open " + Out() + u" max"}));
  // The report is already saved at this point, so a failed open is told in a dialog and does not
  // become an exception.
  EXPECT_EQ(Ui->Dialogs, (std::vector<std::u16string>{u"Cannot open file \"" + Out() + u"\"."}));
}

TEST_F(Execute, PrintingCopiesOnTheTemplatesPrinter) {
  Rep.SetActionAfter(aaPrint);
  Rep.PrintCopies = 3;
  // The run does not use a name set beforehand; the log below has no "select" entry. A printer has
  // to be named while the run is going on, as the handler further down does.
  Rep.PrinterName = u"set before the run: ignored";
  Render(u"x");
  const std::u16string P = u"print " + Out() + u" on office";
  // Each copy is a print call of its own followed by a pause, the last one included.
  EXPECT_EQ(Shell->Calls,
            (std::vector<std::u16string>{P, u"pause 1000", P, u"pause 1000", P, u"pause 1000"}));
  // The first three are those of any saved report; then comes one more -1 for each of the three
  // copies.
  EXPECT_EQ(Events, (std::vector<int>{0, 1, -1, -1, -1, -1}));

  // A printer chosen during the run is selected for the copies and the default comes back.
  Shell->Calls.clear();
  Rep.PrintCopies = 1;
  Rep.SetOnReportProcess([](DEZIDizezu2* R, int Nbr, bool&) {
    if (Nbr == 0) R->PrinterName = u"lab";
  });
  Render(u"x");
  // The old default is selected again after the pause that follows the last copy, not straight
  // after the print.
  EXPECT_EQ(Shell->Calls,
            (std::vector<std::u16string>{u"select lab", u"print " + Out() + u" on lab",
                                         u"pause 1000", u"select office"}));
  // An unknown printer is a template error, backslashes removed; nothing is printed.
  Shell->Calls.clear();
  Rep.SetOnReportProcess([](DEZIDizezu2* R, int Nbr, bool&) {
    if (Nbr == 0) R->PrinterName = u"\\\\server\\queue";
  });
  EXPECT_EQ(RenderError<TReportException>(u"x"),
            u"Bad format of template file.\r\nPrinter \"serverqueue\" not found.");
  // Nothing is selected back, because the refused name never became the default.
  EXPECT_EQ(Shell->Calls, (std::vector<std::u16string>{u"select \\\\server\\queue"}));
  // No copies: nothing printed.
  Shell->Calls.clear();
  Rep.SetOnReportProcess(nullptr);
  Rep.PrintCopies = 0;
  Render(u"x");
  EXPECT_TRUE(Shell->Calls.empty());
}

TEST_F(Execute, AFailedPrintOffersToOpenTheReport) {
  Rep.SetActionAfter(aaPrint);
  Shell->PrintResult = seNoAssociation;
  Ui->Answers = {mrYes};
  Render(u"x");
  EXPECT_EQ(Ui->Dialogs, (std::vector<std::u16string>{u"^CError|^BCannot print file \"" + Out() +
                                                      u"\".|Open file \"" + Out() + u"\"?"}));
  // The pause belongs to the copy and not to its success: it follows the failed print and the
  // opening that was offered instead.
  EXPECT_EQ(Shell->Calls, (std::vector<std::u16string>{u"print " + Out() + u" on office",
                                                       u"open " + Out(), u"pause 1000"}));
}

}  // namespace
