// Every template in examples/ renders with the data examples/renders.tsv gives it: the README
// and `make run` promise them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "tests/support/files.h"
#include "tests/support/run_cli.h"

namespace {

namespace fs = std::filesystem;
using namespace clitest;

// Renders and lints the templates in the examples folder with the arguments that renders.tsv lists
// for them. A row is split at its tabs into a template, a report name, a text the report must hold
// and further command-line arguments. The fixture first builds the shop database in a temporary
// folder, and the tests put its path in place of "{db}" in those arguments. A separate test
// compares the listed templates with the folder's content in both directions, so neither side can
// gain or lose one unnoticed.
const fs::path kExamples = fs::path(TAGSIFT_TEST_DATA) / ".." / ".." / "examples";

// One row of renders.tsv. The first three columns have fixed meanings; whatever follows goes to
// the command line in the same order.
struct TExampleRender {
  std::string Template, Report, Holds;
  std::vector<std::string> Args;
};

// Empty fields are kept: "a<tab><tab>b" gives "a", "" and "b", as From moves from 0 to 2 to 3. An
// empty line gives one empty field, so the result is never empty.
std::vector<std::string> SplitTabs(const std::string& Line) {
  std::vector<std::string> Fields;
  size_t From = 0;
  for (size_t Tab; (Tab = Line.find('\t', From)) != std::string::npos; From = Tab + 1)
    Fields.push_back(Line.substr(From, Tab - From));
  Fields.push_back(Line.substr(From));
  return Fields;
}

std::vector<TExampleRender> ReadRenders() {
  std::vector<TExampleRender> Rows;
  std::istringstream In(ReadBytes(kExamples / "renders.tsv"));
  for (std::string Line; std::getline(In, Line);) {
    if (Line.empty() || Line[0] == '#') continue;
    std::vector<std::string> F = SplitTabs(Line);
    // Guards the fixed columns read below. A short row fails the test but the remaining rows are
    // still read; a row of exactly three columns is valid and has no extra arguments.
    if (F.size() < 3) {
      ADD_FAILURE() << "short line in renders.tsv: " << Line;
      continue;
    }
    Rows.push_back({F[0], F[1], F[2], {F.begin() + 3, F.end()}});
  }
  return Rows;
}

class ExampleRenders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shop database, built here from its script as the build does.
    sqlite3* Db = nullptr;
    // A fatal failure in SetUp keeps the test body from running, so no template is rendered
    // against a database that could not be opened.
    ASSERT_EQ(sqlite3_open((Dir / "shop.db").c_str(), &Db), SQLITE_OK);
    char* Error = nullptr;
    const int Rc =
        sqlite3_exec(Db, ReadBytes(kExamples / "shop.sql").c_str(), nullptr, nullptr, &Error);
    // Closed before the result is checked, so the handle is released when the script fails as
    // well. The error text is allocated apart from the connection and stays readable.
    sqlite3_close(Db);
    ASSERT_EQ(Rc, SQLITE_OK) << (Error ? Error : "");
  }
  TTempDir Temp;
  const fs::path Dir = Temp.Path();
};

TEST_F(ExampleRenders, EveryTemplateIsListed) {
  std::set<std::string> Listed, Present;
  for (const TExampleRender& R : ReadRenders()) Listed.insert(R.Template);
  for (const auto& E : fs::directory_iterator(kExamples)) {
    const std::string Name = E.path().filename().string();
    const std::string Ext = E.path().extension().string();
    // CMakeLists.txt has the extension of a text template but is none, so it must be left out.
    if ((Ext == ".rtf" || Ext == ".txt") && Name != "CMakeLists.txt") Present.insert(Name);
  }
  EXPECT_EQ(Listed, Present);
}

TEST_F(ExampleRenders, EveryTemplateRendersItsData) {
  for (const TExampleRender& R : ReadRenders()) {
    const fs::path Report = Dir / R.Report;
    // The report column may hold a subfolder, which has to exist before the command writes there.
    fs::create_directories(Report.parent_path());
    std::vector<std::string> Args = {"render", (kExamples / R.Template).string(), "-o",
                                     Report.string()};
    // Taken by value because the placeholder is replaced in the copy. Only the first "{db}" in an
    // argument is replaced; 4 is the length of that placeholder.
    for (std::string A : R.Args) {
      if (const size_t P = A.find("{db}"); P != std::string::npos)
        A.replace(P, 4, (Dir / "shop.db").string());
      Args.push_back(A);
    }
    const TRun Run = RunTagsiftCli(Args);
    EXPECT_EQ(Run.Status, 0) << R.Template << "\n" << Run.Err;
    EXPECT_EQ(Run.Err, "") << R.Template;
    const std::string Text = ReadBytes(Report);
    EXPECT_NE(Text.find(R.Holds), std::string::npos) << R.Template << "\n" << Text;
    // A tag left as written (a field or function; field switches such as \\d are no
    // tags), or a field the data lacks, shows in the report.
    EXPECT_FALSE(std::regex_search(Text, std::regex(R"(\\\\[A-Za-z_]+[.(])"))) << R.Template << "\n"
                                                                               << Text;
    EXPECT_EQ(Text.find("not found"), std::string::npos) << R.Template << "\n" << Text;
    // A tag whose letter has no data source puts this text in the report and leaves the exit
    // status at 0, so only the report's text can reveal it.
    EXPECT_EQ(Text.find("unknown dataset"), std::string::npos) << R.Template << "\n" << Text;
  }
}

TEST_F(ExampleRenders, EveryTemplateLintsCleanWithItsData) {
  for (const TExampleRender& R : ReadRenders()) {
    std::vector<std::string> Args = {"lint", (kExamples / R.Template).string(), "--format", "json"};
    for (std::string A : R.Args) {
      if (const size_t P = A.find("{db}"); P != std::string::npos)
        A.replace(P, 4, (Dir / "shop.db").string());
      Args.push_back(A);
    }
    const TRun Run = RunTagsiftCli(Args);
    // With exceptions switched off, output that is not JSON gives a discarded value, and the next
    // check can print what the command really wrote.
    const auto Doc = nlohmann::json::parse(Run.Out, nullptr, false);
    ASSERT_FALSE(Doc.is_discarded()) << R.Template << "\n" << Run.Out << Run.Err;
    const auto& Problems = Doc["files"][0]["problems"];
    ASSERT_TRUE(Problems.is_array()) << R.Template << "\n" << Run.Out;
    // invoice.rtf keeps one tag a word processor split, to show what check and lint say.
    for (const auto& P : Problems)
      EXPECT_EQ(P["code"], "tag-damaged") << R.Template << ": " << P.dump();
    // The status must agree with the list: 0 when it is empty, and 1, not 2, when it holds only
    // damaged tags.
    EXPECT_EQ(Run.Status, Problems.empty() ? 0 : 1) << R.Template << "\n" << Run.Out;
  }
}

}  // namespace
