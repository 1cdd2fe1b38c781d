// End-to-end: tagsift-cli check and clear-themedata on fixtures and on the shared corpus.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

std::string Slurp(const std::string& Path) {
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

// Runs tagsift-cli with Args (each quoted for the shell); stdout and stderr apart.
TRun Cli(const std::vector<std::string>& Args) {
  const std::string ErrFile = (fs::temp_directory_path() / "tagsift_cli_err.txt").string();
  std::string Cmd = Quote(TAGSIFT_CLI);
  for (const auto& A : Args) Cmd += " " + Quote(A);
  Cmd += " 2>" + Quote(ErrFile);
  TRun R;
  FILE* P = ::popen(Cmd.c_str(), "r");
  if (!P) return R;
  char Buf[4096];
  for (size_t N; (N = std::fread(Buf, 1, sizeof Buf, P)) > 0;) R.Out.append(Buf, N);
  const int W = ::pclose(P);
  R.Status = WIFEXITED(W) ? WEXITSTATUS(W) : -1;
  R.Err = Slurp(ErrFile);
  return R;
}

std::string Fixture(const char* Name) {
  return std::string(TAGSIFT_TEST_DATA) + "/check/" + Name;
}

class CliTemp : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("tagsift_cli_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Copy(const char* Name) {
    const fs::path To = Dir / Name;
    fs::copy_file(Fixture(Name), To, fs::copy_options::overwrite_existing);
    return To.string();
  }
  fs::path Dir;
};

}  // namespace

TEST(CheckCli, TextOutputPerFile) {
  const std::string Tags = Fixture("tags.rtf"), Letter = Fixture("letter.txt");
  const TRun R = Cli({"check", Tags, Letter});
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Out, "== " + Tags +
                       "\n"
                       "A.Na\\cf1\\insrsid5 me\nA.Total\nna{\\b me}\ncaf\\'e9\n"
                       "suspicious: 3\n! A.Na\\cf1\\insrsid5 me\n! na{\\b me}\n! caf\\'e9\n"
                       "== " +
                       Letter + "\nA.Name\nA.Order\nsuspicious: 0\n");
  EXPECT_EQ(R.Err, "");
}

TEST(CheckCli, OptionsChangeWhatIsListed) {
  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string Out;
  } kCases[] = {
      // The split and the hex escape are read by RTF's rules: nothing stays suspicious.
      {{"check", "--extract-inner-tags", Fixture("tags.rtf")},
       0,
       "== " + Fixture("tags.rtf") +
           "\nA.Name\nA.Total\nname\ncaf\xc3\xa9\n"
           "suspicious: 0\n"},
      {{"check", "--template-format", "text", Fixture("tags.rtf")},
       1,
       ""},  // CR LF kept: checked below
      {{"check", Fixture("letter.txt")},
       0,
       "== " + Fixture("letter.txt") + "\nA.Name\nA.Order\nsuspicious: 0\n"},
      {{"check", "--template-format", "rtf", Fixture("letter.txt")},
       0,
       "== " + Fixture("letter.txt") + "\nA.Name\nA.Order\nsuspicious: 0\n"},
      {{"check", "--codepage", "1250", Fixture("cp1250.rtf")},
       0,
       "== " + Fixture("cp1250.rtf") + "\n\xc4\x8d\nsuspicious: 0\n"},
      {{"check", "--codepage", "1252", Fixture("cp1250.rtf")},
       0,
       "== " + Fixture("cp1250.rtf") + "\n\xc3\xa8\nsuspicious: 0\n"},
  };
  for (const auto& C : kCases) {
    const TRun R = Cli(C.Args);
    EXPECT_EQ(R.Status, C.Status) << C.Args[1];
    if (!C.Out.empty()) {
      EXPECT_EQ(R.Out, C.Out) << C.Args[1];
    }
  }
  EXPECT_NE(
      Cli({"check", "--template-format", "text", Fixture("tags.rtf")}).Out.find("A.To\r\ntal"),
      std::string::npos);
}

TEST(CheckCli, JsonReportsFailuresAndGoesOn) {
  const std::string Missing = Fixture("missing.rtf");
  const TRun R = Cli(
      {"check", "--format", "json", Fixture("broken_pict.rtf"), Missing, Fixture("letter.txt")});
  EXPECT_EQ(R.Status, 2);
  const auto Doc = nlohmann::json::parse(R.Out);
  ASSERT_EQ(Doc["files"].size(), 3u);
  EXPECT_EQ(Doc["files"][0]["file"], Fixture("broken_pict.rtf"));
  EXPECT_EQ(Doc["files"][0]["error"], "Bad format of template file.\nIncorrect tag \"{pict\".");
  EXPECT_FALSE(Doc["files"][0].contains("tags"));
  EXPECT_EQ(Doc["files"][1]["error"],
            "Cannot open file \"" + Missing +
                "\".\nFile not exist (probably).\nNo such file or directory.");
  EXPECT_EQ(Doc["files"][2]["tags"], nlohmann::json({"A.Name", "A.Order"}));
  EXPECT_EQ(Doc["files"][2]["suspicious"], nlohmann::json::array());
}

TEST(CheckCli, TextFailureGoesToStderr) {
  const TRun R = Cli({"check", Fixture("broken_pict.rtf"), Fixture("letter.txt")});
  EXPECT_EQ(R.Status, 2);
  EXPECT_EQ(R.Err, "Bad format of template file.\nIncorrect tag \"{pict\".\n");
  EXPECT_NE(R.Out.find("== " + Fixture("letter.txt") + "\nA.Name\n"), std::string::npos);
}

TEST(CheckCli, BadCommandLinesExitTwo) {
  for (const std::vector<std::string>& Args : {std::vector<std::string>{"check"},
                                               {"check", "--codepage", "1234", "x.rtf"},
                                               {"check", "--format", "xml", "x.rtf"},
                                               {"clear-themedata"}})
    EXPECT_EQ(Cli(Args).Status, 2) << Args.back();
}

TEST_F(CliTemp, ClearThemeDataReportsEachFileAndStopsAtTheFirstFailure) {
  const std::string Theme = Copy("themedata.rtf"), Plain = Copy("letter.txt");
  const std::string Before = Slurp(Theme);
  TRun R = Cli({"clear-themedata", "--backup", Theme, Plain});
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Out, "removed: " + Theme + "\nunchanged: " + Plain + "\n");
  EXPECT_EQ(Slurp(Theme), "{\\rtf1\\ansi \\\\A.Name\\\\\\par}\r\n}");
  EXPECT_EQ(Slurp((Dir / "themedata.bup").string()), Before);
  EXPECT_TRUE(fs::exists(Dir / "letter.bup"));

  const std::string Again = Copy("themedata.rtf"), Missing = (Dir / "missing.rtf").string();
  R = Cli({"clear-themedata", Missing, Again});
  EXPECT_EQ(R.Status, 2);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "Cannot open file \"" + Missing +
                       "\".\nFile not exist (probably).\nNo such file or directory.\n");
  EXPECT_EQ(Slurp(Again), Before) << "the run stops at the first failure";
}

// Every corpus file ends with tags or a clear error, in both extraction modes.
TEST(CheckCli, CorpusFilesAllEnd) {
  const fs::path Corpus = TAGSIFT_CORPUS;
  if (!fs::exists(Corpus / "rtf")) GTEST_SKIP() << "corpus not present: " << Corpus;
  std::vector<std::string> Files;
  for (const char* Sub : {"rtf", "templates"})
    for (const auto& E : fs::directory_iterator(Corpus / Sub))
      if (E.path().extension() == ".rtf") Files.push_back(E.path().string());
  ASSERT_GT(Files.size(), 20u);
  for (bool Extract : {false, true}) {
    std::vector<std::string> Args{"check", "--format", "json"};
    if (Extract) Args.push_back("--extract-inner-tags");
    Args.insert(Args.end(), Files.begin(), Files.end());
    const TRun R = Cli(Args);
    ASSERT_GE(R.Status, 0);
    ASSERT_LE(R.Status, 2);
    const auto Doc = nlohmann::json::parse(R.Out);
    ASSERT_EQ(Doc["files"].size(), Files.size());
    for (const auto& F : Doc["files"]) {
      const bool HasError = F.contains("error");
      EXPECT_NE(HasError, F.contains("tags")) << F["file"];
      if (HasError) {
        const std::string E = F["error"];
        EXPECT_EQ(E.rfind("Bad format of template file.\n", 0), 0u) << F["file"] << ": " << E;
      }
      if (std::string(F["file"]).find("jpeg_bin") != std::string::npos) {
        EXPECT_FALSE(HasError) << "raw \\bin picture data must not break the check";
      }
    }
  }
  // The templates were written with tags; each lists at least one.
  const TRun R = Cli({"check", "--format", "json", "--extract-inner-tags",
                      (Corpus / "templates/t01_invoice.lo.rtf").string()});
  const auto Doc = nlohmann::json::parse(R.Out);
  EXPECT_FALSE(Doc["files"][0]["tags"].empty());
}
