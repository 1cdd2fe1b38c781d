// End-to-end: tagsift-cli check and clear-themedata on fixtures and on the shared corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_cli.h"

namespace {

namespace fs = std::filesystem;
using clitest::RunTagsiftCli;

// Runs the command-line binary on small fixtures and compares its exit status, stdout and stderr
// with literal expectations. For check, status 0 means no tag is suspicious, 1 that some tag is,
// and 2 that a file failed or the command line was refused. The check tests read fixtures in
// place, while the clear-themedata test works on copies because that command rewrites its input.
// The corpus test expects no exact tags: it feeds real files through both extraction modes and
// checks only the shape of the JSON.
std::string Fixture(const char* Name) {
  return std::string(TAGSIFT_TEST_DATA) + "/check/" + Name;
}

// Gives a test its own folder with copies of fixtures, so that a command that changes files in
// place cannot alter the shared test data.
class CliTemp : public ::testing::Test {
 protected:
  std::string Copy(const char* Name) {
    const fs::path To = Dir / Name;
    // Overwriting lets a test copy the same fixture twice: the second copy restores a file that an
    // earlier run has changed.
    fs::copy_file(Fixture(Name), To, fs::copy_options::overwrite_existing);
    return To.string();
  }
  TTempDir Temp;
  // Members are initialised in declaration order, so Temp must stay above Dir, which takes its
  // path from it.
  const fs::path Dir = Temp.Path();
};

}  // namespace

TEST(CheckCli, TextOutputPerFile) {
  const std::string Tags = Fixture("tags.rtf"), Letter = Fixture("letter.txt");
  const TRun R = RunTagsiftCli({"check", Tags, Letter});
  // One file with suspicious tags is enough for status 1, although the second file has none.
  EXPECT_EQ(R.Status, 1);
  // A file's tags are listed first as found, then the suspicious ones again after the count,
  // marked with "! ". A.Total is broken by a CR LF in the fixture, yet it is listed whole and not
  // counted, because RTF ignores raw line breaks.
  EXPECT_EQ(R.Out, "== " + Tags +
                       "\n"
                       "A.Na\\cf1\\insrsid5 me\nA.Total\nna{\\b me}\ncaf\\'e9\n"
                       "suspicious: 3\n! A.Na\\cf1\\insrsid5 me\n! na{\\b me}\n! caf\\'e9\n"
                       "== " +
                       Letter + "\nA.Name\nA.Order\nsuspicious: 0\n");
  EXPECT_EQ(R.Err, "");
}

TEST(CheckCli, OptionsChangeWhatIsListed) {
  // An empty Out means the loop does not compare stdout. The two codepage rows read the same
  // fixture: under 1250 it yields c4 8d, the UTF-8 for č, and under 1252 it yields c3 a8, the
  // UTF-8 for è.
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
    const TRun R = RunTagsiftCli(C.Args);
    EXPECT_EQ(R.Status, C.Status) << C.Args[1];
    if (!C.Out.empty()) {
      EXPECT_EQ(R.Out, C.Out) << C.Args[1];
    }
  }
  // Read as plain text, the line break belongs to the tag, so the name comes out as "A.To\r\ntal"
  // instead of A.Total.
  EXPECT_NE(RunTagsiftCli({"check", "--template-format", "text", Fixture("tags.rtf")})
                .Out.find("A.To\r\ntal"),
            std::string::npos);
}

TEST(CheckCli, JsonReportsFailuresAndGoesOn) {
  const std::string Missing = Fixture("missing.rtf");
  const TRun R = RunTagsiftCli(
      {"check", "--format", "json", Fixture("broken_pict.rtf"), Missing, Fixture("letter.txt")});
  // The unreadable files decide the status even though the last file is read without trouble.
  EXPECT_EQ(R.Status, 2);
  const auto Doc = nlohmann::json::parse(R.Out);
  // A failed file still takes its place in the array, so entries can be matched to the arguments
  // by index.
  ASSERT_EQ(Doc["files"].size(), 3u);
  EXPECT_EQ(Doc["files"][0]["file"], Fixture("broken_pict.rtf"));
  EXPECT_EQ(Doc["files"][0]["error"], "Bad format of template file.\nIncorrect tag \"{pict\".");
  // Doc is const, so operator[] must not be used on a key that is absent; contains asks without
  // reading it.
  EXPECT_FALSE(Doc["files"][0].contains("tags"));
  EXPECT_EQ(Doc["files"][1]["error"],
            "Cannot open file \"" + Missing +
                "\".\nFile not exist (probably).\nNo such file or directory.");
  // Two plain strings make a JSON array here. The library would build an object only if the
  // elements were themselves pairs starting with a string.
  EXPECT_EQ(Doc["files"][2]["tags"], nlohmann::json({"A.Name", "A.Order"}));
  EXPECT_EQ(Doc["files"][2]["suspicious"], nlohmann::json::array());
}

TEST(CheckCli, TextFailureGoesToStderr) {
  const TRun R = RunTagsiftCli({"check", Fixture("broken_pict.rtf"), Fixture("letter.txt")});
  EXPECT_EQ(R.Status, 2);
  EXPECT_EQ(R.Err, "Bad format of template file.\nIncorrect tag \"{pict\".\n");
  // In text mode the listing of the good file still reaches stdout after the failure. A search is
  // used, so the test does not fix what else stdout holds.
  EXPECT_NE(R.Out.find("== " + Fixture("letter.txt") + "\nA.Name\n"), std::string::npos);
}

TEST(CheckCli, BadCommandLinesExitTwo) {
  // The first element spells out its type so that the braced list can be deduced as a list of
  // vectors; the later rows can then be bare braces.
  for (const std::vector<std::string>& Args : {std::vector<std::string>{"check"},
                                               {"check", "--codepage", "1234", "x.rtf"},
                                               {"check", "--format", "xml", "x.rtf"},
                                               {"clear-themedata"}})
    EXPECT_EQ(RunTagsiftCli(Args).Status, 2) << Args.back();
}

TEST_F(CliTemp, ClearThemeDataReportsEachFileAndStopsAtTheFirstFailure) {
  const std::string Theme = Copy("themedata.rtf"), Plain = Copy("letter.txt");
  // These bytes serve twice: as the expected content of the backup, and later to show that a file
  // was left alone.
  const std::string Before = ReadBytes(Theme);
  TRun R = RunTagsiftCli({"clear-themedata", "--backup", Theme, Plain});
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Out, "removed: " + Theme + "\nunchanged: " + Plain + "\n");
  EXPECT_EQ(ReadBytes(Theme), "{\\rtf1\\ansi \\\\A.Name\\\\\\par}\r\n}");
  // The backup name replaces the extension, so themedata.rtf gives themedata.bup. The next check
  // shows that an unchanged file gets a backup too.
  EXPECT_EQ(ReadBytes((Dir / "themedata.bup").string()), Before);
  EXPECT_TRUE(fs::exists(Dir / "letter.bup"));

  const std::string Again = Copy("themedata.rtf"), Missing = (Dir / "missing.rtf").string();
  // The missing file comes first, so Again is never reached and must keep its bytes. This differs
  // from check, which goes on to the next file.
  R = RunTagsiftCli({"clear-themedata", Missing, Again});
  EXPECT_EQ(R.Status, 2);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "Cannot open file \"" + Missing +
                       "\".\nFile not exist (probably).\nNo such file or directory.\n");
  EXPECT_EQ(ReadBytes(Again), Before) << "the run stops at the first failure";
}

// Every corpus file ends with tags or a clear error, in both extraction modes.
TEST(CheckCli, CorpusFilesAllEnd) {
  const fs::path Corpus = TAGSIFT_CORPUS;
  if (!fs::exists(Corpus / "rtf")) GTEST_SKIP() << "corpus not present: " << Corpus;
  std::vector<std::string> Files;
  for (const char* Sub : {"rtf", "templates"})
    for (const auto& E : fs::directory_iterator(Corpus / Sub))
      if (E.path().extension() == ".rtf") Files.push_back(E.path().string());
  // Without a lower bound, an almost empty folder would let the loops below pass while checking
  // next to nothing.
  ASSERT_GT(Files.size(), 20u);
  for (bool Extract : {false, true}) {
    std::vector<std::string> Args{"check", "--format", "json"};
    if (Extract) Args.push_back("--extract-inner-tags");
    Args.insert(Args.end(), Files.begin(), Files.end());
    const TRun R = RunTagsiftCli(Args);
    ASSERT_GE(R.Status, 0);
    ASSERT_LE(R.Status, 2);
    const auto Doc = nlohmann::json::parse(R.Out);
    ASSERT_EQ(Doc["files"].size(), Files.size());
    for (const auto& F : Doc["files"]) {
      const bool HasError = F.contains("error");
      // Comparing two bools for inequality demands exactly one of the keys: an entry with both, or
      // with neither, fails.
      EXPECT_NE(HasError, F.contains("tags")) << F["file"];
      if (HasError) {
        const std::string E = F["error"];
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(E.rfind("Bad format of template file.\n", 0), 0u) << F["file"] << ": " << E;
      }
      if (std::string(F["file"]).find("jpeg_bin") != std::string::npos) {
        EXPECT_FALSE(HasError) << "raw \\bin picture data must not break the check";
      }
    }
  }
  // The templates were written with tags; each lists at least one.
  const TRun R = RunTagsiftCli({"check", "--format", "json", "--extract-inner-tags",
                                (Corpus / "templates/t01_invoice.lo.rtf").string()});
  const auto Doc = nlohmann::json::parse(R.Out);
  EXPECT_FALSE(Doc["files"][0]["tags"].empty());
}
