// End-to-end: templates saved by word processors, through tagsift-cli check --explain and
// render; the corpus cases are skipped where ../shared is absent.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/corpus_cases.h"
#include "tests/support/files.h"
#include "tests/support/run_cli.h"

namespace {

namespace fs = std::filesystem;

// The CLI's status, with what it printed on stdout and stderr joined into Out.
int Cli(const std::vector<std::string>& Args, std::string& Out, const fs::path& Cwd = fs::path()) {
  // Output is appended to Out, so a test that compares a single run's text has to clear the string
  // first. A non-empty Cwd is the folder in which relative names among the arguments are resolved.
  const TRun R = clitest::RunTagsiftCli(Args, {.Cwd = Cwd, .ErrToOut = true});
  Out += R.Out;
  return R.Status;
}

// A is taken by value, so the caller's list stays as it was and calls can be nested.
std::vector<std::string> Join(std::vector<std::string> A, const std::vector<std::string>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

class WordProcessorCli : public ::testing::Test {
 protected:
  fs::path Write(const char* Name, const std::string& Bytes) {
    WriteBytes(Dir / Name, Bytes);
    return Dir / Name;
  }
  TTempDir Temp;
  const fs::path Dir = Temp.Path();
};

const fs::path kTemplates = clitest::CorpusTemplates();

}  // namespace

TEST_F(WordProcessorCli, ExplainListsDamagedTagsWithTheirPlace) {
  const fs::path T = Write("t.rtf",
                           "{\\rtf1\\ansi\n\\\\A.Name\\\\\n"
                           "x \\\\A.}{\\loch\nQty\\\\ \\\\a\\cell b\\\\}");
  std::string Out;
  const int Status =
      Cli({"check", "--explain", "--extract-inner-tags", "--format", "json", T.string()}, Out);
  EXPECT_EQ(Status, 0) << Out;  // the unrepairable tag is read by today's rules
  const auto J = nlohmann::json::parse(Out);
  const auto& E = J["files"][0]["explain"];
  // Only damaged tags are explained: the file has three tags, and the intact A.Name gets no entry.
  ASSERT_EQ(E.size(), 2u) << Out;
  EXPECT_EQ(E[0]["tag"], "A.Qty");
  EXPECT_EQ(E[0]["kinds"], (nlohmann::json{"run-split", "line-feed"}));
  EXPECT_EQ(E[0]["line"], 3);
  EXPECT_EQ(E[0]["column"], 3);
  EXPECT_EQ(E[0]["repairable"], true);
  EXPECT_TRUE(E[0]["reason"].is_null());
  EXPECT_EQ(E[1]["repairable"], false);
  EXPECT_EQ(E[1]["reason"], "a table-cell boundary inside the tag");
  // The tag list holds damaged tags too. The unrepairable one appears as "ab", its text without
  // the \cell between the letters.
  EXPECT_EQ(J["files"][0]["tags"], (nlohmann::json{"A.Name", "A.Qty", "ab"}));

  Out.clear();
  Cli({"check", T.string()}, Out);
  EXPECT_EQ(Out.find("explained"), std::string::npos) << "no diagnosis unless asked";
}

TEST_F(WordProcessorCli, RenderWarnsAboutWhatItAssumed) {
  // One tag has a \deleted run in its middle and reads as Inv.New without "Old"; the other crosses
  // a table cell and can only be reported.
  const fs::path T = Write("t.rtf",
                           "{\\rtf1\\ansi \\\\Inv.}{\\deleted Old}{New\\\\ "
                           "\\\\a\\cell b\\\\}");
  std::string Out;
  const fs::path Report = Dir / "out.rtf";
  Cli({"render", T.string(), "-o", Report.string(), "--var", "Inv.New=v"}, Out);
  EXPECT_NE(Out.find("Tag \"Inv.New\" on line 1: holds tracked changes; read as if they were "
                     "accepted."),
            std::string::npos)
      << Out;
  EXPECT_NE(Out.find("on line 1: cannot be repaired (a table-cell boundary inside the tag)"),
            std::string::npos)
      << Out;
  // The deleted run's text is gone, its group stays; the value stands where the tag was.
  EXPECT_NE(ReadBytes(Report).find("\\ansi }{\\deleted }{v "), std::string::npos)
      << ReadBytes(Report);
}

// Every case of the corpus renders, and its report holds none of the engine's failure texts.
TEST(WordProcessorCorpus, EveryCaseRendersWithoutFailureMarkers) {
  const std::vector<clitest::TCorpusCase> Cases = clitest::CorpusCases();
  if (Cases.empty()) GTEST_SKIP() << "corpus not present: " << kTemplates;
  // One folder serves all cases; each render writes to the same report path, which is read before
  // the next case starts.
  const TTempDir Temp;
  const fs::path Out = Temp.Path() / "report";
  int Rendered = 0;
  for (const auto& [Template, Args] : Cases) {
    std::string Log;
    // Running in the template folder lets the bare template name, and relative files in the case's
    // arguments, be found.
    const int Status = Cli(
        Join({"render", Template, "-o", Out.string()}, clitest::ShellWords(Args)), Log, kTemplates);
    EXPECT_EQ(Status, 0) << Template << ": " << Log;
    const std::string Report = ReadBytes(Out);
    // The exit status is not enough here, so the report itself is searched for texts an engine
    // failure would leave.
    for (const char* Marker : {"not found", "Calculation error", "Bracket error"})
      EXPECT_EQ(Report.find(Marker), std::string::npos) << Template << " holds " << Marker;
    ++Rendered;
  }
  // The exact count makes the test fail when cases drop out of the corpus list unnoticed; adding a
  // case means changing it.
  EXPECT_EQ(Rendered, 25);
}

// A line end after a control word is its blank: the WordPad file loses no word in the
// clean-up every run starts with (its text export is the same before and after).
TEST_F(WordProcessorCli, WordPadFileLosesNoTextInTheCleanUp) {
  const fs::path Source = fs::path(TAGSIFT_CORPUS) / "rtf" / "wordpad_wmf_pictures.rtf";
  if (!fs::exists(Source)) GTEST_SKIP() << "corpus not present: " << Source;
  if (!HaveProgram("soffice"))
    GTEST_SKIP() << "LibreOffice (soffice) not installed: make test-deps";
  fs::copy_file(Source, Dir / "before.rtf");
  std::string Log;
  // No data or variables are given, so differences between the two files come from the render run
  // itself. The assertion stops the test here because the conversion below needs after.rtf.
  ASSERT_EQ(Cli({"render", (Dir / "before.rtf").string(), "-o", (Dir / "after.rtf").string()}, Log),
            0)
      << Log;
  // LibreOffice keeps its profile under HOME by default, so a fresh folder keeps the user's own
  // settings out of the conversion.
  const fs::path Home = Dir / "home";
  fs::create_directories(Home);
  const TRun Office =
      RunProgram({"soffice", "--headless", "--convert-to", "txt:Text", "before.rtf", "after.rtf"},
                 {.Cwd = Dir, .Env = {"HOME=" + Home.string()}, .ErrToOut = true});
  ASSERT_EQ(Office.Status, 0) << Office.Out;
  const std::string Before = ReadBytes(Dir / "before.txt"), After = ReadBytes(Dir / "after.txt");
  // Two empty exports would compare equal and prove nothing.
  EXPECT_FALSE(Before.empty());
  EXPECT_EQ(After, Before);
}

namespace {

// The text a report shows, roughly: groups and control words gone, escapes kept as written.
// Enough to see a word gained or lost; formatting codes that moved do not count.
std::string VisibleText(const std::string& Rtf) {
  // Scans once from left to right, dropping braces, line breaks and control words and copying
  // other characters. For example, "{\b1 ice}" gives "ice", while "\'e9" stays as it is because no
  // letter follows the backslash.
  std::string Out;
  for (size_t I = 0; I < Rtf.size();) {
    const char C = Rtf[I];
    if (C == '{' || C == '}' || C == '\r' || C == '\n') {
      ++I;
    } else if (C == '\\' && I + 1 < Rtf.size() &&
               std::isalpha(static_cast<unsigned char>(Rtf[I + 1]))) {
      ++I;
      while (I < Rtf.size() && std::isalpha(static_cast<unsigned char>(Rtf[I]))) ++I;
      // An optional minus sign and digits are the control word's parameter, as in \li-20, and go
      // with it.
      if (I < Rtf.size() && Rtf[I] == '-') ++I;
      while (I < Rtf.size() && std::isdigit(static_cast<unsigned char>(Rtf[I]))) ++I;
      // One blank ends a control word and belongs to it; a second one is text and is kept. So "\b
      // x" gives " x".
      if (I < Rtf.size() && Rtf[I] == ' ') ++I;
    } else {
      Out += C;
      ++I;
    }
  }
  return Out;
}

}  // namespace

TEST_F(WordProcessorCli, RepairRewritesTagsAndSaysWhatItDid) {
  // Two kinds of damage: Inv.Price is split between two groups, and Inv.No has a bookmark end in
  // its middle.
  const std::string Damaged =
      "{\\rtf1\\ansi \\\\Inv.Pr}{\\b ice\\\\ {\\*\\bkmkstart m}\\\\Inv.{\\*\\bkmkend m}No\\\\}";
  const fs::path T = Write("t.rtf", Damaged);
  const fs::path Clean = Write("clean.rtf", "{\\rtf1 \\\\Inv.No\\\\}");
  const fs::path Cell = Write("cell.rtf", "{\\rtf1 \\\\a\\cell b\\\\}");
  const std::vector<std::string> Vars = {"--var", "Inv.Price=12", "--var", "Inv.No=7"};
  std::string Out;
  // Report "a" is rendered from the damaged template before the repair, to be compared byte for
  // byte with report "b" from the repaired one.
  ASSERT_EQ(Cli(Join({"render", T.string(), "-o", (Dir / "a").string()}, Vars), Out), 0) << Out;

  Out.clear();
  // A dry run counts the tags as a real repair does, but the file must keep its bytes.
  EXPECT_EQ(Cli({"repair", "--dry-run", T.string()}, Out), 0) << Out;
  EXPECT_EQ(Out, "would repair: " + T.string() + " (2 tags)\n");
  EXPECT_EQ(ReadBytes(T), Damaged);

  Out.clear();
  EXPECT_EQ(Cli({"repair", "--backup", T.string(), Clean.string()}, Out), 0) << Out;
  EXPECT_EQ(Out, "repaired: " + T.string() + " (2 tags)\nunchanged: " + Clean.string() + "\n");
  // The backup takes the template's name with .bup in place of .rtf and holds the bytes from
  // before the repair.
  EXPECT_EQ(ReadBytes(Dir / "t.bup"), Damaged);
  // Inv.Price now stands whole in the second group with its formatting. The bookmark end has moved
  // in front of Inv.No, so it is kept and no longer cuts the tag.
  EXPECT_EQ(
      ReadBytes(T),
      "{\\rtf1\\ansi }{\\b \\\\Inv.Price\\\\ {\\*\\bkmkstart m}{\\*\\bkmkend m}\\\\Inv.No\\\\}");
  Out.clear();
  ASSERT_EQ(Cli(Join({"render", T.string(), "-o", (Dir / "b").string()}, Vars), Out), 0) << Out;
  EXPECT_EQ(ReadBytes(Dir / "b"), ReadBytes(Dir / "a"));

  Out.clear();
  // Status 1 means that a tag was left unrepaired. In 1:8 the column is that of the tag's first
  // backslash, after the seven characters "{\rtf1 ".
  EXPECT_EQ(Cli({"repair", Cell.string()}, Out), 1) << Out;
  EXPECT_EQ(Out, "unchanged: " + Cell.string() + "\nleft: " + Cell.string() +
                     ":1:8: \"a\\cell b\": a table-cell boundary inside the tag\n");
  Out.clear();
  // The missing file comes first, so the line about the clean file shows that the run continued;
  // the status is still 2.
  EXPECT_EQ(Cli({"repair", (Dir / "missing.rtf").string(), Clean.string()}, Out), 2);
  EXPECT_NE(Out.find("Cannot open file"), std::string::npos) << Out;
  EXPECT_NE(Out.find("unchanged: " + Clean.string()), std::string::npos) << "the rest goes on";
}

// Every corpus template, repaired, renders a report with the same text as the original; a
// second repair finds nothing to do.
TEST(WordProcessorCorpus, RepairedCasesRenderTheSameText) {
  const std::vector<clitest::TCorpusCase> Cases = clitest::CorpusCases();
  if (Cases.empty()) GTEST_SKIP() << "corpus not present: " << kTemplates;
  const TTempDir Temp;
  const fs::path& Dir = Temp.Path();
  int Repaired = 0;
  for (const auto& [Template, Args] : Cases) {
    const fs::path Copy = Dir / Template;
    // Overwriting lets a template occur in more than one case, each starting from an unrepaired
    // copy.
    fs::copy_file(kTemplates / Template, Copy, fs::copy_options::overwrite_existing);
    std::string Log;
    // Code pages as the case renders with them (its arguments name one).
    const size_t Cp = Args.find("--codepage ");
    // The 16 characters are the 11 of "--codepage " and up to five of its value. After a
    // four-digit page the last one is the separator, which the word splitting drops.
    const std::vector<std::string> CodePage = Cp == std::string::npos
                                                  ? std::vector<std::string>{}
                                                  : clitest::ShellWords(Args.substr(Cp, 16));
    // Both 0 and 1 pass, since a template may hold tags that cannot be repaired.
    EXPECT_LE(Cli(Join(Join({"repair"}, CodePage), {Copy.string()}), Log), 1) << Log;
    if (Log.rfind("repaired: ", 0) == 0) ++Repaired;
    Log.clear();
    // Clearing the lowest bit lets 0 and 1 through, while 2 and -1 stay non-zero and fail.
    EXPECT_EQ(Cli(Join(Join({"repair"}, CodePage), {Copy.string()}), Log) & ~1, 0);
    EXPECT_EQ(Log.rfind("unchanged: ", 0), 0u) << Template << ": " << Log;
    // Original and repaired copy get the same arguments and working folder, so only the template
    // differs between reports "a" and "b".
    for (const auto& [Name, Source] :
         {std::pair{"a", kTemplates / Template}, std::pair{"b", Copy}}) {
      Log.clear();
      EXPECT_EQ(Cli(Join({"render", Source.string(), "-o", (Dir / Name).string()},
                         clitest::ShellWords(Args)),
                    Log, kTemplates),
                0)
          << Template << ": " << Log;
    }
    // Texts are compared instead of bytes because a repair may move formatting codes.
    EXPECT_EQ(VisibleText(ReadBytes(Dir / "b")), VisibleText(ReadBytes(Dir / "a"))) << Template;
  }
  // Without this bound the test would also pass if repair left every file unchanged.
  EXPECT_GT(Repaired, 20);
}
