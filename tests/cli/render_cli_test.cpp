// tagsift-cli render end to end: the real binary on small files, its report, stderr and exit
// status.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_cli.h"

namespace {

using clitest::RunTagsiftCli;

// Runs the render command on small text templates and compares the report byte for byte. SetUp
// creates one source of each kind: CSV, JSON and a SQLite database. The Render helper writes the
// template, runs the command into out.txt, checks the status and returns what that file holds,
// keeping the full result in Last for checks on stderr. Since out.txt lives on between calls
// within a test, the append and failure tests can rely on its earlier content.
class RenderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The header gives a type after the colon, and Name has none. Ann's row supplies the values
    // the format cases need: a price above one thousand, a date, and a memo holding RTF.
    WriteBytes(Dir / "people.csv",
               "Name,Qty:integer,Price:float,Born:date,Note:memo\n"
               "Ann,3,1234.5,1990-05-17,\"{\\rtf1 one\\par two\\par }\"\n"
               "Bob,5,2,2000-01-31,\n");
    WriteBytes(Dir / "cities.json", R"([{"City": "Praha", "Size": 1.3e6}])");
    sqlite3* Db = nullptr;
    sqlite3_open((Dir / "shop.db").c_str(), &Db);
    sqlite3_exec(Db,
                 "CREATE TABLE p (code VARCHAR(10), price DECIMAL(10,2));"
                 "INSERT INTO p VALUES ('PEN', 24.9), ('MUG', 8.5);",
                 nullptr, nullptr, nullptr);
    // Closes the database before the command, a separate process, opens the same file.
    sqlite3_close(Db);
  }

  std::string Path(const char* Name) const { return (Dir / Name).string(); }
  // Renders Template (a text template) with Extra arguments; the report, or "" on failure.
  std::string Render(const std::string& Template, std::vector<std::string> Extra,
                     int Expected = 0) {
    WriteBytes(Dir / "t.txt", Template);
    std::vector<std::string> Args = {"render", Path("t.txt"), "-o", Path("out.txt")};
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    Last = RunTagsiftCli(Args);
    // Not fatal, so the report is still read and the caller's comparison shows it along with the
    // wrong status.
    EXPECT_EQ(Last.Status, Expected) << Template << "\n" << Last.Err;
    // Returns the file as it stands after the run. When the command fails without touching it,
    // this is the content from before, which the failure test depends on.
    return ReadBytes(Dir / "out.txt");
  }

  TTempDir Temp;
  const std::filesystem::path Dir = Temp.Path();
  TRun Last;
};

TEST_F(RenderCli, DataSourcesByLetter) {
  // Outside a scan the tags read the first record: Ann from the CSV, and MUG because the query
  // sorts it before PEN. No source is bound to D, so its tag becomes a message while the status
  // stays 0.
  EXPECT_EQ(Render("\\\\A.Name\\\\ \\\\B.City\\\\ \\\\C.code\\\\ \\\\D.x\\\\",
                   {"--csv", "A=" + Path("people.csv"), "--json", "B=" + Path("cities.json"),
                    "--db", Path("shop.db"), "--query", "C=SELECT * FROM p ORDER BY code"}),
            "Ann Praha MUG unknown dataset");
}

TEST_F(RenderCli, OptionsReachTheEngine) {
  const std::string Csv = "A=" + Path("people.csv");
  // Some literals are split because a hex escape takes in following hex digits: "\xA0234" would be
  // one escape. A variable's value may hold a tag, so Where expands to Ann. In the last row ř, c5
  // 99 in UTF-8, becomes f8, its byte in 1250, so --txt-codepage prevails over --codepage for a
  // text template.
  const struct {
    const char* Template;
    std::vector<std::string> Args;
    const char* Report;
  } kCases[] = {
      {"\\\\A.Price:#,##0.00\\\\ \\\\A.Born\\\\", {}, "1,234.50 5/17/1990"},
      {"\\\\A.Price:#,##0.00\\\\ \\\\A.Born\\\\", {"--locale", "de_DE"}, "1.234,50 17.05.1990"},
      {"\\\\A.Price:#,##0.00\\\\",
       {"--locale", "cs_CZ"},
       "1\xA0"
       "234,50"},
      {"\\\\Who\\\\ \\\\Where\\\\", {"--var", "Who=me", "--var", "Where=\\\\A.Name\\\\"}, "me Ann"},
      {"\\\\A.Price\\\\ \\\\A.Born\\\\",
       {"--default-numeric-format", "0.000", "--default-date-format", "yyyy"},
       "1234.500 1990"},
      {"\\\\A.Nope\\\\", {"--field-not-found", "n/a"}, "n/a"},
      {"\\\\A.Note\\\\", {"--memo-format", "plain"}, "one\r\ntwo"},
      {"\\\\A.Note\\\\", {}, "{\\rtf1 one\\par two\\par }"},
      {"\\\\A.Price:0.0E+00\\\\", {"--convert-scientific"}, "1.2 x 10\\super 3\\nosupersub "},
      {"{\\fcharset0 x}", {"--default-charset", "238"}, "{\\fcharset238 x}"},
      {"\xE9\\\\A.Name\\\\",
       {"--codepage", "1250"},
       "\xE9"
       "Ann"},
      {"\\\\Who\\\\",
       {"--var", "Who=\xC5\x99", "--txt-codepage", "1250", "--codepage", "1252"},
       "\xF8"},
  };
  for (const auto& C : kCases) {
    std::vector<std::string> Args = {"--csv", Csv};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    EXPECT_EQ(Render(C.Template, Args), C.Report) << C.Template;
  }
  // An RTF template escapes what it inserts; --template-format decides the kind.
  EXPECT_EQ(Render("{\\\\Who\\\\}", {"--var", "Who=caf\xC3\xA9", "--template-format", "rtf"}),
            "{caf\\u233?}");
  // This report is only the starting point for the next line. A run without --append replaces
  // out.txt, so nothing from the cases above is left in it.
  Render("one\r\n", {});
  EXPECT_EQ(Render("two\r\n", {"--append"}), "one\r\ntwo\r\n");
}

TEST_F(RenderCli, FailuresExitTwoWithTheMessage) {
  // An existing report must survive a failed run. The loop expects to read "good" back after each
  // case, including those that fail while the template is being rendered.
  WriteBytes(Dir / "out.txt", "good");
  // A null Err means the wording is not fixed and stderr only has to hold something. The first
  // three rows fail on the template's content; the others fail on their options or data sources.
  const struct {
    const char* Template;
    std::vector<std::string> Args;
    const char* Err;
  } kCases[] = {
      {"\\\\A.Nope\\\\",
       {"--csv", "A=" + Path("people.csv"), "--raise-unknown-field"},
       "Bad format of template file.\nCalculation error in database field \"Nope\".\n"},
      {"\\\\next(AB)\\\\",
       {},
       "Bad format of template file.\nIncorrect dataset \"next(AB)\", (A..Z allowed)\n"},
      {"\\\\str_upper(x\\\\",
       {},
       "Bad format of template file.\nBracket error in function: \"str_upper(x\".\n"},
      {"x", {"--csv", "A=" + Path("missing.csv")}, nullptr},
      {"x", {"--csv", "AB=" + Path("people.csv")}, nullptr},
      {"x", {"--query", "A=SELECT 1"}, nullptr},
      {"x", {"--locale", "xx_XX"}, nullptr},
      {"x", {"--open", "--print"}, nullptr},
      {"x", {"--copies", "2"}, nullptr},
      {"x", {"--codepage", "123"}, nullptr},
      {"x", {"--var", "novalue"}, nullptr},
  };
  for (const auto& C : kCases) {
    EXPECT_EQ(Render(C.Template, C.Args, 2), "good") << C.Template;
    if (C.Err)
      EXPECT_EQ(Last.Err, C.Err);
    else
      EXPECT_FALSE(Last.Err.empty());
  }
  // Calls the command directly because Render would write a template first, and here it has to be
  // absent.
  const TRun R = RunTagsiftCli({"render", Path("missing.txt"), "-o", Path("out.txt")});
  EXPECT_EQ(R.Status, 2);
  EXPECT_EQ(R.Err, "Cannot open file \"" + Path("missing.txt") +
                       "\".\nFile not exist (probably).\nNo such file or directory.\n");
  WriteBytes(Dir / "t.txt", "x");
  // The command does not create missing folders for the report: the run fails and the message
  // names the full target path.
  const TRun W = RunTagsiftCli({"render", Path("t.txt"), "-o", Path("no/such/out.txt")});
  EXPECT_EQ(W.Status, 2);
  EXPECT_EQ(W.Err, "Error during saving file \"" + Path("no/such/out.txt") +
                       "\".\nYou do not have access rights, target directory does not exist or "
                       "target file is already opened in other application.\nNo such file or "
                       "directory.\n");
}

}  // namespace
