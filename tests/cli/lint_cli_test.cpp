// tagsift-cli lint and fields end to end: the output shapes (text, JSON, SARIF), the exit
// statuses, files and data sources that cannot be read, and the corpus templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/corpus_cases.h"
#include "tests/support/files.h"
#include "tests/support/run_cli.h"

namespace {

namespace fs = std::filesystem;
using namespace clitest;

// Exercises the lint and fields commands on templates written to a temporary folder, then lints
// the corpus templates. SetUp writes one template with errors, one with a warning only, one
// without problems, and a CSV file that can be bound to dataset A. The tests run them with and
// without that data, because a field name can be checked only when the fields are known. Expected
// statuses are 0 for no problem, 1 for warnings and 2 for errors or for input that cannot be read.
class LintCli : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(Dir / "bad.txt", "Dear \\\\Compnay\\\\,\n\\\\scan(A)\\\\\\\\A.Nmae\\\\\n");
    WriteBytes(Dir / "warn.txt", "Dear \\\\Compnay\\\\.");
    WriteBytes(Dir / "clean.txt", "\\\\scan(A)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\");
    // The clean template never reads Qty, which is what brings out the information line about
    // unread fields.
    WriteBytes(Dir / "people.csv", "Name,Qty:integer\nAnn,3\n");
  }
  std::string Path(const char* Name) const { return (Dir / Name).string(); }
  TTempDir Temp;
  const fs::path Dir = Temp.Path();
};

TEST_F(LintCli, TextOutputAsCompilersPrintIt) {
  const TRun R = RunTagsiftCli({"lint", Path("bad.txt")});
  // The unknown name alone would give 1; the unclosed section is an error and raises the status to
  // 2.
  EXPECT_EQ(R.Status, 2);
  const std::string F = Path("bad.txt");
  // A.Nmae is not reported here because no data is bound to A. Column 6 is where the tag starts
  // after the five characters of "Dear ". The excerpts show a line break as a blank and may be cut
  // off, as in "A.Nma".
  EXPECT_EQ(R.Out,
            F +
                ":1:6: warning: \"Compnay\" is no variable, function or field, so the tag stays "
                "in the report as written; pass it with --var or correct the name. "
                "[unknown-name]\n"
                "    Dear \\\\Compnay\\\\, \\\\scan(A)\\\\\\\\A.Nma\n" +
                F +
                ":2:1: error: This section has no \"endscan(A)\" after it; add the end tag where "
                "the repeated text ends. [section-unclosed]\n"
                "    Dear \\\\Compnay\\\\, \\\\scan(A)\\\\\\\\A.Nmae\\\\\n");
  EXPECT_EQ(R.Err, "");
}

TEST_F(LintCli, ExitStatusFollowsTheWorstProblem) {
  // Several files give the worst status among them, so clean, bad and warn together give 2.
  // Passing Compnay with --var removes the only problem of warn.txt, while bad.txt still has its
  // unclosed section and, with the CSV bound, an unknown field.
  const struct {
    std::vector<std::string> Args;
    int Status;
  } kCases[] = {
      {{"lint", Path("clean.txt")}, 0},
      {{"lint", Path("warn.txt")}, 1},
      {{"lint", Path("warn.txt"), "--var", "Compnay=x"}, 0},
      {{"lint", Path("clean.txt"), Path("bad.txt"), Path("warn.txt")}, 2},
      {{"lint", Path("clean.txt"), "--csv", "A=" + Path("people.csv")}, 0},
      {{"lint", Path("bad.txt"), "--csv", "A=" + Path("people.csv"), "--var", "Compnay=x"}, 2},
      // Its own failures: a missing template, a missing data file, a bad flag.
      {{"lint", Path("missing.txt")}, 2},
      {{"lint", Path("clean.txt"), "--csv", "A=" + Path("missing.csv")}, 2},
      {{"lint", Path("clean.txt"), "--format", "xml"}, 2},
  };
  for (const auto& C : kCases) {
    const TRun R = RunTagsiftCli(C.Args);
    std::string Line;
    for (const auto& A : C.Args) Line += A + " ";
    EXPECT_EQ(R.Status, C.Status) << Line << "\n" << R.Out << R.Err;
  }
}

TEST_F(LintCli, JsonHasEveryFieldAndAnErrorForAFileThatCannotBeRead) {
  const TRun R = RunTagsiftCli({"lint", Path("bad.txt"), Path("missing.txt"), Path("clean.txt"),
                                "--format", "json", "--csv", "A=" + Path("people.csv")});
  EXPECT_EQ(R.Status, 2);
  const auto Doc = nlohmann::json::parse(R.Out);
  ASSERT_EQ(Doc["files"].size(), 3u);
  const auto& Bad = Doc["files"][0];
  EXPECT_EQ(Bad["file"], Path("bad.txt"));
  std::string Codes;
  // Joining the codes into one string lets a single comparison check their number and their order.
  for (const auto& P : Bad["problems"]) Codes += P["code"].get<std::string>() + " ";
  EXPECT_EQ(Codes, "unknown-name section-unclosed unknown-field ");
  const auto& Field = Bad["problems"][2];
  EXPECT_EQ(Field["severity"], "error");
  EXPECT_EQ(Field["line"], 2);
  EXPECT_EQ(Field["column"], 12);
  EXPECT_EQ(Field["tag"], "A.Nmae");
  // The message names the fields the data does have, so the reader can see the right spelling.
  EXPECT_NE(Field["message"].get<std::string>().find("Name, Qty"), std::string::npos);
  EXPECT_FALSE(Field["context"].get<std::string>().empty());
  EXPECT_TRUE(Doc["files"][1]["error"].is_string());
  EXPECT_FALSE(Doc["files"][1].contains("problems"));
  // The CSV's Qty is unread here too, but JSON does not list that among the problems; the key is
  // still present with an empty array.
  EXPECT_EQ(Doc["files"][2]["problems"], nlohmann::json::array());
}

TEST_F(LintCli, SarifHasOneRulePerCodeAndALocationPerResult) {
  const TRun R = RunTagsiftCli({"lint", Path("bad.txt"), "--format", "sarif"});
  EXPECT_EQ(R.Status, 2);
  const auto Doc = nlohmann::json::parse(R.Out);
  EXPECT_EQ(Doc["version"], "2.1.0");
  const auto& Run = Doc["runs"][0];
  const auto& Rules = Run["tool"]["driver"]["rules"];
  // The rules describe more than this run reports: only two results follow, yet at least 26 rules
  // are listed.
  ASSERT_GE(Rules.size(), 26u);
  std::set<std::string> Ids;
  for (const auto& Rule : Rules) Ids.insert(Rule["id"].get<std::string>());
  // A set drops duplicates, so equal sizes prove that no rule id occurs twice.
  EXPECT_EQ(Ids.size(), Rules.size());
  ASSERT_EQ(Run["results"].size(), 2u);
  for (const auto& Result : Run["results"]) {
    const size_t Index = Result["ruleIndex"];
    // Must stop the test, because indexing a const JSON array past its end is undefined.
    ASSERT_LT(Index, Rules.size());
    EXPECT_EQ(Rules[Index]["id"], Result["ruleId"]);
    const auto& Location = Result["locations"][0]["physicalLocation"];
    EXPECT_EQ(Location["artifactLocation"]["uri"], Path("bad.txt"));
    EXPECT_GE(Location["region"]["startLine"].get<int>(), 1);
    EXPECT_GE(Location["region"]["startColumn"].get<int>(), 1);
  }
  EXPECT_EQ(Run["results"][1]["level"], "error");
  EXPECT_EQ(Run["results"][1]["locations"][0]["physicalLocation"]["region"]["startLine"], 2);
}

TEST_F(LintCli, UnreadFieldsAreInfoLinesThatDoNotChangeTheStatus) {
  const TRun R = RunTagsiftCli({"lint", Path("clean.txt"), "--csv", "A=" + Path("people.csv")});
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Out, Path("clean.txt") +
                       ": info: the data has the field A.Qty and the template never reads it\n");
}

TEST_F(LintCli, FieldsListsTheContract) {
  WriteBytes(Dir / "t.txt",
             "\\\\scan(A);calc(Total=A.Qty)\\\\\\\\A.Name\\\\ \\\\A.Born:dd.mm.yyyy\\\\\n"
             "\\\\endscan(A)\\\\\\\\=Sum[Total]\\\\ \\\\Shop\\\\ \\\\insertfile(part.txt)\\\\");
  const TRun Text = RunTagsiftCli({"fields", Path("t.txt")});
  EXPECT_EQ(Text.Status, 0);
  // Qty comes before Name because the scan tag mentions it first. Born is a date because of its
  // format, while fields without one are "any". Total is listed in upper case.
  EXPECT_EQ(Text.Out,
            "dataset A\n"
            "  Qty  any  line 1\n"
            "  Name  any  line 1\n"
            "  Born  date  \"dd.mm.yyyy\"  line 1\n"
            "variables\n"
            "  Shop  line 2\n"
            "totals\n"
            "  TOTAL  registered 1  read 2\n"
            "files\n"
            "  include  part.txt  line 2\n");
  const TRun Json = RunTagsiftCli({"fields", Path("t.txt"), "--format", "json"});
  EXPECT_EQ(Json.Status, 0);
  const auto Doc = nlohmann::json::parse(Json.Out);
  // Datasets and their fields are objects keyed by name, whereas variables, totals and files are
  // arrays.
  EXPECT_EQ(Doc["datasets"]["A"]["fields"]["Born"]["type"], "date");
  EXPECT_EQ(Doc["datasets"]["A"]["fields"]["Born"]["formats"][0], "dd.mm.yyyy");
  EXPECT_EQ(Doc["datasets"]["A"]["fields"]["Name"]["lines"], nlohmann::json::array({1}));
  EXPECT_EQ(Doc["variables"][0]["name"], "Shop");
  EXPECT_EQ(Doc["totals"][0]["registered"], nlohmann::json::array({1}));
  EXPECT_EQ(Doc["files"][0]["kind"], "include");
  EXPECT_EQ(RunTagsiftCli({"fields", Path("missing.txt")}).Status, 2);
}

// Every corpus template lints without errors with the data and variables its render is given;
// the tags the word processors split are warnings.
TEST(LintCorpus, EveryCaseLintsWithoutErrorsWithItsData) {
  const std::vector<clitest::TCorpusCase> Cases = clitest::CorpusCases();
  if (Cases.empty()) GTEST_SKIP() << "corpus not present: " << clitest::CorpusTemplates();
  int Linted = 0;
  for (const auto& [Template, CaseArgs] : Cases) {
    std::vector<std::string> Args = {"lint", Template, "--format", "json"};
    // The vector returned by ShellWords lives until the loop ends, so its words can be moved out
    // instead of copied.
    for (std::string& W : ShellWords(CaseArgs)) Args.push_back(std::move(W));
    // The cases name their data files relative to the corpus folder.
    const TRun R = RunTagsiftCli(Args, {.Cwd = clitest::CorpusTemplates()});
    const auto Doc = nlohmann::json::parse(R.Out, nullptr, false);
    // The discarded check must come first, since such a value cannot be indexed. One unreadable
    // result is recorded and the loop goes on, so the other cases are still linted.
    if (Doc.is_discarded() || !Doc["files"][0]["problems"].is_array()) {
      ADD_FAILURE() << Template << ": " << R.Out << R.Err;
      continue;
    }
    for (const auto& P : Doc["files"][0]["problems"])
      EXPECT_EQ(P["severity"], "warning") << Template << ": " << P.dump();
    EXPECT_LT(R.Status, 2) << Template << ": " << R.Err;
    ++Linted;
  }
  // An exact count catches cases that were dropped while reading cases.tsv or that gave no usable
  // result. It has to change along with the number of cases there.
  EXPECT_EQ(Linted, 25);
}

}  // namespace
