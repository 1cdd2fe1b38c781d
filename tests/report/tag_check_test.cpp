/*
 * Writes small template files to a temporary directory, runs ExtractCheckTags on them and compares
 * the tags and suspicious tags it lists, along with the RepStr and FTagList it leaves in the run
 * object. The lists, and in the failure cases the run's fields too, are filled with marker values
 * first, so that an untouched list can be told from an emptied one. The extension of a file name
 * matters as much as the content: the same bytes can give different results as .rtf and as .txt.
 * The last test reads a corpus file, if present, and only requires that the check does not throw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "report/report_run.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

namespace {

class TagCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = AnsiCodePage();
    // The expected tags rely on 1252, where byte 80 is the euro sign and \'e9 is é. The setting
    // lives outside the fixture, so TearDown has to put the old one back.
    SetAnsiCodePage(1252);
  }
  void TearDown() override { SetAnsiCodePage(Saved); }
  // Checks Content written to a file called Name.
  void Check(const std::string& Name, const std::string& Content, bool Extract) {
    Rep.SetReportFile(U16(Dir.Write(Name, Content)));
    All = {u"old"};
    Suspicious = {u"old"};
    Rep.ExtractCheckTags(&All, &Suspicious, Extract);
  }
  int Saved = 1252;
  TTempDir Dir;
  DEZIDizezu2 Rep;
  // Refers into Rep and must stay declared after it, because members are initialised in
  // declaration order.
  engine::TReportRun& Run = engine::TReportRun::Of(Rep);
  TStrings All, Suspicious;
};

}  // namespace

TEST_F(TagCheck, ListsTagsAndSuspiciousOnes) {
  // The same split tag appears twice: without extraction "na\cf1 me}" is listed raw and also as
  // suspicious, with extraction it becomes "name" and nothing is suspicious. A tag of 250
  // characters is still listed, one of 251 is passed over.
  const struct {
    const char* Name;
    std::string Content;
    bool Extract;
    TStrings Tags;
    TStrings Suspicious;
  } kCases[] = {
      {"none.rtf", "{\\rtf1 plain text}", false, {}, {}},
      {"split.rtf", "{\\rtf1 \\\\na\\cf1 me}\\\\}", false, {u"na\\cf1 me}"}, {u"na\\cf1 me}"}},
      {"split.rtf", "{\\rtf1 \\\\na\\cf1 me}\\\\}", true, {u"name"}, {}},
      // With extraction a tag is read by RTF's rules: split runs and escapes are repaired.
      {"two_braces.rtf", "\\\\na{\\b me}\\\\", true, {u"name"}, {}},
      {"hex.rtf", "\\\\caf\\'e9\\\\", true, {u"caf\u00e9"}, {}},
      {"hex.rtf", "\\\\caf\\'e9\\\\", false, {u"caf\\'e9"}, {u"caf\\'e9"}},
      {"lf.rtf", "\\\\a\nb\\\\", true, {u"ab"}, {}},
      {"unrepairable.rtf", "\\\\a\\cell b\\\\", true, {u"ab"}, {}},  // as today
      {"comment.rtf", "\\\\A.P{\\*\\annotation \\\\A.P\\\\}\\\\", true, {u"A.P"}, {}},
      {"comment.rtf",
       "\\\\A.P{\\*\\annotation \\\\A.P\\\\}\\\\",
       false,
       {u"A.P{\\*\\annotation ", u"}"},
       {u"A.P{\\*\\annotation ", u"}"}},
      {"hash.rtf", "\\\\#a\\\\", false, {}, {}},
      {"star.rtf", "\\\\*a\\\\", false, {}, {}},
      {"at.rtf", "\\\\@a\\\\", false, {}, {}},
      {"long.rtf", "\\\\" + std::string(251, 'x') + "\\\\", false, {}, {}},
      {"limit.rtf",
       "\\\\" + std::string(250, 'x') + "\\\\",
       false,
       {U16(std::string(250, 'x'))},
       {}},
      // the end of a passed-over candidate opens the next tag
      {"reopen.rtf", "\\\\#a\\\\ \\\\*b\\\\", false, {u" "}, {}},
      {"empty.rtf", "a \\\\\\\\ b \\\\x\\\\ \\\\x\\\\", false, {u"", u"x", u"x"}, {}},
      {"crlf.rtf", "\\\\na\r\nme\\\\ \\\\a\nb\\\\", false, {u"name", u"a\nb"}, {}},
      {"crlf.txt", "\\\\na\r\nme\\\\", false, {u"na\r\nme"}, {}},
      {"pict.txt",
       "\\\\a\\\\{\\pict \\\\b\\\\}\\\\c{\\b d\\\\",
       true,
       {u"a", u"c{\\b d"},
       {u"c{\\b d"}},  // no extraction in a text template
      {"bin.rtf", "{\\pict\\bin4 {{{{}\\\\tag\\\\", false, {u"tag"}, {}},
      {"ansi.rtf", "\\\\\x80\\\\", false, {u"\u20ac"}, {}},
  };
  // One Rep serves all the cases, so state carried over from one check would show up in the next.
  for (const auto& C : kCases) {
    Check(C.Name, C.Content, C.Extract);
    EXPECT_EQ(All, C.Tags) << C.Name << " " << C.Content;
    EXPECT_EQ(Suspicious, C.Suspicious) << C.Name << " " << C.Content;
    EXPECT_EQ(Run.RepStr, u"");
    // The run holds the address of the caller's list, not a copy of it.
    EXPECT_EQ(Run.FTagList, &All);
  }
}

TEST_F(TagCheck, AbsentListsAreLeftAlone) {
  Rep.SetReportFile(U16(Dir.Write("t.rtf", "\\\\a{\\\\ \\\\b\\\\")));
  TStrings S{u"kept"};
  Rep.ExtractCheckTags(nullptr, &S, false);
  // Without a list for all tags the suspicious list is not even cleared, although "a{" would
  // belong in it.
  EXPECT_EQ(S, TStrings{u"kept"});
  EXPECT_EQ(Run.FTagList, nullptr);
  TStrings A{u"old"};
  Rep.ExtractCheckTags(&A, nullptr, false);
  EXPECT_EQ(A, (TStrings{u"a{", u"b"}));
}

TEST_F(TagCheck, FailureStatesSayWhichListIsTouched) {
  TStrings Other;
  // The inner "{}" is balanced, so the \pict group itself never ends. The tag x stands before it,
  // which shows whether tags were collected before the failure.
  const std::string Bad = "\\\\x\\\\\r\n{\\pict {}\\\\y\\\\";
  const struct {
    const char* Name;
    bool Missing;
    TStrings Tags;
    std::u16string RepStrAfter;
    std::u16string Message;
  } kCases[] = {
      {"missing.rtf", true, {u"old"}, u"before", u""},
      {"bad.rtf",
       false,
       {u"old"},
       U16(Bad),  // the walk replaces nothing when it fails
       u"Bad format of template file.\r\nIncorrect tag \"{pict\"."},
      {"bad.txt",
       false,
       {u"x"},
       U16(Bad),
       u"Bad format of template file.\r\nIncorrect tag \"{pict\"."},
  };
  for (const auto& C : kCases) {
    const std::string Path = C.Missing ? Dir.File(C.Name) : Dir.Write(C.Name, Bad);
    Rep.SetReportFile(U16(Path));
    Run.RepStr = u"before";
    Run.FTagList = &Other;
    All = {u"old"};
    Suspicious = {u"old"};
    try {
      Rep.ExtractCheckTags(&All, &Suspicious, true);
      ADD_FAILURE() << C.Name;
    } catch (const TReportException& E) {
      // Only the format error may arrive here; a missing file has to reach the general handler
      // below.
      EXPECT_FALSE(C.Missing) << C.Name;
      EXPECT_EQ(E.Message(), C.Message);
    } catch (const Exception& E) {
      EXPECT_TRUE(C.Missing) << C.Name;
      EXPECT_EQ(E.Message(),
                u"Cannot open file \"" + U16(Path) +
                    u"\".\r\nFile not exist (probably).\r\nNo such file or directory.");
    }
    EXPECT_EQ(All, C.Tags) << C.Name;
    // Stays untouched even for bad.txt, where the list of all tags has already received x.
    EXPECT_EQ(Suspicious, TStrings{u"old"}) << C.Name;
    EXPECT_EQ(Run.RepStr, C.RepStrAfter) << C.Name;
    // FTagList moves to All only for bad.txt. Wrapping the literal in std::string compares the
    // names as text, not as pointers.
    EXPECT_EQ(Run.FTagList, C.Missing || C.Name == std::string("bad.rtf") ? &Other : &All)
        << C.Name;
  }
}

// Former bug of the rule read literally: braces inside raw picture bytes were counted.
TEST_F(TagCheck, CorpusPictureWithBinaryDataChecks) {
  const std::string Path = std::string(TAGSIFT_CORPUS) + "/rtf/word_de_court_decision_jpeg_bin.rtf";
  if (!std::filesystem::exists(Path)) GTEST_SKIP() << "corpus not present: " << Path;
  Rep.SetReportFile(U16(Path));
  EXPECT_NO_THROW(Rep.ExtractCheckTags(&All, &Suspicious, true));
}
