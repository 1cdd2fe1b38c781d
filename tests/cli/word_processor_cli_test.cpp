// End-to-end: templates saved by word processors, through tagsift-cli check --explain and
// render; the corpus cases are skipped where ../shared is absent.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/corpus_cases.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

std::string Quote(const std::string& S) {
  std::string Q = "'";
  for (char C : S) Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Q + "'";
}

// Runs a shell command line; its exit status and stdout (stderr joined).
int Shell(const std::string& Cmd, std::string& Out) {
  FILE* P = ::popen((Cmd + " 2>&1").c_str(), "r");
  if (!P) return -1;
  char Buf[4096];
  for (size_t N; (N = std::fread(Buf, 1, sizeof Buf, P)) > 0;) Out.append(Buf, N);
  const int W = ::pclose(P);
  return WIFEXITED(W) ? WEXITSTATUS(W) : -1;
}

bool HaveOffice() {
  std::string Out;
  return Shell("command -v soffice", Out) == 0;
}

class WordProcessorCli : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("tagsift_wp_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Write(const char* Name, const std::string& Bytes) {
    std::ofstream(Dir / Name, std::ios::binary) << Bytes;
    return Dir / Name;
  }
  fs::path Dir;
};

const fs::path kTemplates = clitest::CorpusTemplates();

}  // namespace

TEST_F(WordProcessorCli, ExplainListsDamagedTagsWithTheirPlace) {
  const fs::path T = Write("t.rtf",
                           "{\\rtf1\\ansi\n\\\\A.Name\\\\\n"
                           "x \\\\A.}{\\loch\nQty\\\\ \\\\a\\cell b\\\\}");
  std::string Out;
  const int Status = Shell(Quote(TAGSIFT_CLI) + " check --explain --extract-inner-tags " +
                               "--format json " + Quote(T.string()),
                           Out);
  EXPECT_EQ(Status, 0) << Out;  // the unrepairable tag is read by today's rules
  const auto J = nlohmann::json::parse(Out);
  const auto& E = J["files"][0]["explain"];
  ASSERT_EQ(E.size(), 2u) << Out;
  EXPECT_EQ(E[0]["tag"], "A.Qty");
  EXPECT_EQ(E[0]["kinds"], (nlohmann::json{"run-split", "line-feed"}));
  EXPECT_EQ(E[0]["line"], 3);
  EXPECT_EQ(E[0]["column"], 3);
  EXPECT_EQ(E[0]["repairable"], true);
  EXPECT_TRUE(E[0]["reason"].is_null());
  EXPECT_EQ(E[1]["repairable"], false);
  EXPECT_EQ(E[1]["reason"], "a table-cell boundary inside the tag");
  EXPECT_EQ(J["files"][0]["tags"], (nlohmann::json{"A.Name", "A.Qty", "ab"}));

  Out.clear();
  Shell(Quote(TAGSIFT_CLI) + " check " + Quote(T.string()), Out);
  EXPECT_EQ(Out.find("explained"), std::string::npos) << "no diagnosis unless asked";
}

TEST_F(WordProcessorCli, RenderWarnsAboutWhatItAssumed) {
  const fs::path T = Write("t.rtf",
                           "{\\rtf1\\ansi \\\\Inv.}{\\deleted Old}{New\\\\ "
                           "\\\\a\\cell b\\\\}");
  std::string Out;
  const fs::path Report = Dir / "out.rtf";
  Shell(Quote(TAGSIFT_CLI) + " render " + Quote(T.string()) + " -o " + Quote(Report.string()) +
            " --var Inv.New=v",
        Out);
  EXPECT_NE(Out.find("Tag \"Inv.New\" on line 1: holds tracked changes; read as if they were "
                     "accepted."),
            std::string::npos)
      << Out;
  EXPECT_NE(Out.find("on line 1: cannot be repaired (a table-cell boundary inside the tag)"),
            std::string::npos)
      << Out;
  // The deleted run's text is gone, its group stays; the value stands where the tag was.
  EXPECT_NE(Slurp(Report).find("\\ansi }{\\deleted }{v "), std::string::npos) << Slurp(Report);
}

// Every case of the corpus renders, and its report holds none of the engine's failure texts.
TEST(WordProcessorCorpus, EveryCaseRendersWithoutFailureMarkers) {
  const std::vector<clitest::TCorpusCase> Cases = clitest::CorpusCases();
  if (Cases.empty()) GTEST_SKIP() << "corpus not present: " << kTemplates;
  const fs::path Out =
      fs::temp_directory_path() / ("tagsift_wp_case_" + std::to_string(::getpid()));
  int Rendered = 0;
  for (const auto& [Template, Args] : Cases) {
    std::string Log;
    const int Status =
        Shell("cd " + Quote(kTemplates.string()) + " && " + Quote(TAGSIFT_CLI) + " render " +
                  Quote(Template) + " -o " + Quote(Out.string()) + " " + Args,
              Log);
    EXPECT_EQ(Status, 0) << Template << ": " << Log;
    const std::string Report = Slurp(Out);
    for (const char* Marker : {"not found", "Calculation error", "Bracket error"})
      EXPECT_EQ(Report.find(Marker), std::string::npos) << Template << " holds " << Marker;
    ++Rendered;
  }
  fs::remove(Out);
  EXPECT_EQ(Rendered, 25);
}

// A line end after a control word is its blank: the WordPad file loses no word in the
// clean-up every run starts with (its text export is the same before and after).
TEST_F(WordProcessorCli, WordPadFileLosesNoTextInTheCleanUp) {
  const fs::path Source = fs::path(TAGSIFT_CORPUS) / "rtf" / "wordpad_wmf_pictures.rtf";
  if (!fs::exists(Source)) GTEST_SKIP() << "corpus not present: " << Source;
  if (!HaveOffice()) GTEST_SKIP() << "LibreOffice (soffice) not installed: make test-deps";
  fs::copy_file(Source, Dir / "before.rtf");
  std::string Log;
  ASSERT_EQ(Shell(Quote(TAGSIFT_CLI) + " render " + Quote((Dir / "before.rtf").string()) + " -o " +
                      Quote((Dir / "after.rtf").string()),
                  Log),
            0)
      << Log;
  const fs::path Home = Dir / "home";
  fs::create_directories(Home);
  ASSERT_EQ(Shell("cd " + Quote(Dir.string()) + " && HOME=" + Quote(Home.string()) +
                      " soffice --headless --convert-to txt:Text before.rtf after.rtf",
                  Log),
            0)
      << Log;
  const std::string Before = Slurp(Dir / "before.txt"), After = Slurp(Dir / "after.txt");
  EXPECT_FALSE(Before.empty());
  EXPECT_EQ(After, Before);
}

namespace {

// The text a report shows, roughly: groups and control words gone, escapes kept as written.
// Enough to see a word gained or lost; formatting codes that moved do not count.
std::string VisibleText(const std::string& Rtf) {
  std::string Out;
  for (size_t I = 0; I < Rtf.size();) {
    const char C = Rtf[I];
    if (C == '{' || C == '}' || C == '\r' || C == '\n') {
      ++I;
    } else if (C == '\\' && I + 1 < Rtf.size() &&
               std::isalpha(static_cast<unsigned char>(Rtf[I + 1]))) {
      ++I;
      while (I < Rtf.size() && std::isalpha(static_cast<unsigned char>(Rtf[I]))) ++I;
      if (I < Rtf.size() && Rtf[I] == '-') ++I;
      while (I < Rtf.size() && std::isdigit(static_cast<unsigned char>(Rtf[I]))) ++I;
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
  const std::string Damaged =
      "{\\rtf1\\ansi \\\\Inv.Pr}{\\b ice\\\\ {\\*\\bkmkstart m}\\\\Inv.{\\*\\bkmkend m}No\\\\}";
  const fs::path T = Write("t.rtf", Damaged);
  const fs::path Clean = Write("clean.rtf", "{\\rtf1 \\\\Inv.No\\\\}");
  const fs::path Cell = Write("cell.rtf", "{\\rtf1 \\\\a\\cell b\\\\}");
  const std::string Cli = Quote(TAGSIFT_CLI);
  const std::string Vars = " --var Inv.Price=12 --var Inv.No=7";
  std::string Out;
  ASSERT_EQ(
      Shell(Cli + " render " + Quote(T.string()) + " -o " + Quote((Dir / "a").string()) + Vars,
            Out),
      0)
      << Out;

  Out.clear();
  EXPECT_EQ(Shell(Cli + " repair --dry-run " + Quote(T.string()), Out), 0) << Out;
  EXPECT_EQ(Out, "would repair: " + T.string() + " (2 tags)\n");
  EXPECT_EQ(Slurp(T), Damaged);

  Out.clear();
  EXPECT_EQ(Shell(Cli + " repair --backup " + Quote(T.string()) + " " + Quote(Clean.string()), Out),
            0)
      << Out;
  EXPECT_EQ(Out, "repaired: " + T.string() + " (2 tags)\nunchanged: " + Clean.string() + "\n");
  EXPECT_EQ(Slurp(Dir / "t.bup"), Damaged);
  EXPECT_EQ(
      Slurp(T),
      "{\\rtf1\\ansi }{\\b \\\\Inv.Price\\\\ {\\*\\bkmkstart m}{\\*\\bkmkend m}\\\\Inv.No\\\\}");
  Out.clear();
  ASSERT_EQ(
      Shell(Cli + " render " + Quote(T.string()) + " -o " + Quote((Dir / "b").string()) + Vars,
            Out),
      0)
      << Out;
  EXPECT_EQ(Slurp(Dir / "b"), Slurp(Dir / "a"));

  Out.clear();
  EXPECT_EQ(Shell(Cli + " repair " + Quote(Cell.string()), Out), 1) << Out;
  EXPECT_EQ(Out, "unchanged: " + Cell.string() + "\nleft: " + Cell.string() +
                     ":1:8: \"a\\cell b\": a table-cell boundary inside the tag\n");
  Out.clear();
  EXPECT_EQ(
      Shell(Cli + " repair " + Quote((Dir / "missing.rtf").string()) + " " + Quote(Clean.string()),
            Out),
      2);
  EXPECT_NE(Out.find("Cannot open file"), std::string::npos) << Out;
  EXPECT_NE(Out.find("unchanged: " + Clean.string()), std::string::npos) << "the rest goes on";
}

// Every corpus template, repaired, renders a report with the same text as the original; a
// second repair finds nothing to do.
TEST(WordProcessorCorpus, RepairedCasesRenderTheSameText) {
  const std::vector<clitest::TCorpusCase> Cases = clitest::CorpusCases();
  if (Cases.empty()) GTEST_SKIP() << "corpus not present: " << kTemplates;
  const fs::path Dir = fs::temp_directory_path() / ("tagsift_wp_rep_" + std::to_string(::getpid()));
  fs::remove_all(Dir);
  fs::create_directories(Dir);
  int Repaired = 0;
  for (const auto& [Template, Args] : Cases) {
    const fs::path Copy = Dir / Template;
    fs::copy_file(kTemplates / Template, Copy, fs::copy_options::overwrite_existing);
    std::string Log;
    const std::string Cli = Quote(TAGSIFT_CLI);
    // Code pages as the case renders with them (its arguments name one).
    const size_t Cp = Args.find("--codepage ");
    const std::string CodePage = Cp == std::string::npos ? "" : Args.substr(Cp, 16);
    EXPECT_LE(Shell(Cli + " repair " + CodePage + " " + Quote(Copy.string()), Log), 1) << Log;
    if (Log.rfind("repaired: ", 0) == 0) ++Repaired;
    Log.clear();
    EXPECT_EQ(Shell(Cli + " repair " + CodePage + " " + Quote(Copy.string()), Log) & ~1, 0);
    EXPECT_EQ(Log.rfind("unchanged: ", 0), 0u) << Template << ": " << Log;
    for (const auto& [Name, Source] :
         {std::pair{"a", kTemplates / Template}, std::pair{"b", Copy}}) {
      Log.clear();
      EXPECT_EQ(
          Shell("cd " + Quote(kTemplates.string()) + " && " + Cli + " render " +
                    Quote(Source.string()) + " -o " + Quote((Dir / Name).string()) + " " + Args,
                Log),
          0)
          << Template << ": " << Log;
    }
    EXPECT_EQ(VisibleText(Slurp(Dir / "b")), VisibleText(Slurp(Dir / "a"))) << Template;
  }
  fs::remove_all(Dir);
  EXPECT_GT(Repaired, 20);
}
