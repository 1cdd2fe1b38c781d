// tagsift-cli render --burst end to end: the real binary on small CSV and SQLite files, its
// reports, summary, stderr and exit status.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_cli.h"

namespace fs = std::filesystem;

namespace {

using clitest::RunTagsiftCli;

// File name -> contents of every file in Dir.
std::map<std::string, std::string> Files(const fs::path& Dir) {
  std::map<std::string, std::string> Out;
  // A folder that was never created counts as empty; directory_iterator would throw on it.
  if (!fs::exists(Dir)) return Out;
  // Names starting with a dot are listed too, so leftover temporary files show up in comparisons.
  // Subfolders are not descended into.
  for (const auto& E : fs::directory_iterator(Dir))
    Out[E.path().filename().string()] = ReadBytes(E.path());
  return Out;
}

// An order's customers (all records of its group) and its lines (the filtered detail).
constexpr const char* kTemplate =
    "Order \\\\A.Number\\\\: \\\\scan(A)\\\\\\\\A.Customer\\\\;\\\\endscan(A)\\\\ "
    "\\\\scan(B)\\\\\\\\B.Item\\\\ x\\\\B.Qty\\\\;\\\\endscan(B)\\\\";

// Each test gets a fresh folder with the same template, orders and lines. Tests then overwrite
// single files under the same names, so the command built by Burst picks up the changed data.
class BurstCli : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(Dir / "inv.txt", kTemplate);
    // Order 1 comes back after order 2: it joins its group.
    WriteBytes(Dir / "orders.csv",
               "Id:integer,Number,Customer\n1,N-1,Ann\n2,N-2,Bob\n1,N-1,Ann again\n3,N-3,Cy\n");
    // The line for order 9 matches no order and must appear in no report.
    WriteBytes(
        Dir / "lines.csv",
        "OrderId:integer,Item,Qty:integer\n1,pen,2\n2,mug,1\n1,ink,3\n3,bag,1\n9,orphan,1\n");
  }

  std::string Path(const std::string& Name) const { return (Dir / Name).string(); }
  // Builds the common command line: group A by Id, and filter B to the lines of the current order.
  // Out may hold placeholders, and Extra goes last.
  std::vector<std::string> Burst(const std::string& Out, std::vector<std::string> Extra = {}) {
    std::vector<std::string> Args = {"render",   Path("inv.txt"),
                                     "--burst",  "A.Id",
                                     "-o",       Path(Out),
                                     "--csv",    "A=" + Path("orders.csv"),
                                     "--csv",    "B=" + Path("lines.csv"),
                                     "--filter", "B=B.OrderId = A.Id"};
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    return Args;
  }
  // Orders.csv and lines.csv with Count orders of three lines each.
  void WriteManyOrders(int Count) {
    std::string Orders = "Id:integer,Number,Customer\n",
                Lines = "OrderId:integer,Item,Qty:integer\n";
    for (int I = 1; I <= Count; ++I) {
      // Id and Number are unique per order, so Count orders give Count groups and Count file
      // names.
      Orders += std::to_string(I) + ",N-" + std::to_string(I) + ",Customer " +
                std::to_string(I % 17) + "\n";
      // The lines vary with the order, so mixed-up details would show. Order 2 gets item2 x1,
      // item3 x3 and item4 x5.
      for (int K = 0; K < 3; ++K)
        Lines += std::to_string(I) + ",item" + std::to_string((I + K) % 11) + "," +
                 std::to_string(1 + (I * K) % 5) + "\n";
    }
    // Replaces the files from SetUp.
    WriteBytes(Dir / "orders.csv", Orders);
    WriteBytes(Dir / "lines.csv", Lines);
  }

  // Must be declared before Dir, since members are initialised in declaration order and Dir takes
  // its path from here.
  TTempDir Temp;
  const fs::path Dir = Temp.Path();
};

TEST_F(BurstCli, OneReportPerKeyHoldingItsRecordsAndItsDetail) {
  // What a killed earlier batch left behind goes; the reports come in.
  fs::create_directories(Dir / "out");
  WriteBytes(Dir / "out/.tagsift-0123456789abcdef.a1B2c3", "half a report");
  const TRun R = RunTagsiftCli(Burst("out/inv-{A.Number}.txt", {"-j", "1"}));
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Err, "");  // stderr is no terminal: no progress line
  // scan(A) walks the whole group, so order 1 lists both Ann and "Ann again", although order 2
  // stands between them in the CSV. scan(B) sees just the lines whose OrderId is the group's Id.
  const std::map<std::string, std::string> Want = {
      {"inv-N-1.txt", "Order N-1: Ann;Ann again; pen x2;ink x3;"},
      {"inv-N-2.txt", "Order N-2: Bob; mug x1;"},
      {"inv-N-3.txt", "Order N-3: Cy; bag x1;"},
  };
  // Comparing the whole folder also proves that the leftover temporary file is gone.
  EXPECT_EQ(Files(Dir / "out"), Want);

  // The same report as a plain render of just that order's data.
  WriteBytes(Dir / "orders1.csv", "Id:integer,Number,Customer\n1,N-1,Ann\n1,N-1,Ann again\n");
  WriteBytes(Dir / "lines1.csv", "OrderId:integer,Item,Qty:integer\n1,pen,2\n1,ink,3\n");
  // No --burst or --filter here: the two CSV files already hold order 1's records alone.
  const TRun Single =
      RunTagsiftCli({"render", Path("inv.txt"), "-o", Path("single.txt"), "--csv",
                     "A=" + Path("orders1.csv"), "--csv", "B=" + Path("lines1.csv")});
  ASSERT_EQ(Single.Status, 0) << Single.Err;
  EXPECT_EQ(ReadBytes(Dir / "single.txt"), ReadBytes(Dir / "out/inv-N-1.txt"));
}

TEST_F(BurstCli, ParallelJobsAndShardsGiveTheSameReports) {
  WriteManyOrders(300);
  // The single-job run is the reference for the parallel and sharded runs below.
  ASSERT_EQ(RunTagsiftCli(Burst("one/{A.Number}.txt", {"-j", "1"})).Status, 0);
  const auto One = Files(Dir / "one");
  // Without this check, two empty folders would compare as equal further down.
  ASSERT_EQ(One.size(), 300u);
  const TRun Four = RunTagsiftCli(Burst("four/{A.Number}.txt", {"-j", "4"}));
  ASSERT_EQ(Four.Status, 0) << Four.Err;
  // Compared inside EXPECT_TRUE, so a failure prints the message and not two maps of 300 files.
  EXPECT_TRUE(Files(Dir / "four") == One) << "-j 4 differs from -j 1";

  // A multiset keeps duplicates. 300 entries of which 300 are distinct mean that no key was
  // handled by two shards and none was left out.
  std::multiset<std::string> Keys;
  for (int K = 0; K < 3; ++K) {
    const std::string Summary = Path("summary" + std::to_string(K) + ".jsonl");
    // The three shards run one after another into the same folder, each with its own summary file,
    // so together they must produce the full set.
    const TRun R = RunTagsiftCli(
        Burst("shards/{A.Number}.txt",
              {"-j", "2", "--shard", std::to_string(K) + "/3", "--summary", Summary}));
    ASSERT_EQ(R.Status, 0) << R.Err;
    std::istringstream Lines(ReadBytes(Summary));
    for (std::string Line; std::getline(Lines, Line);) {
      // The 7 skips the text "key":" itself, leaving At on the first character of the value. The
      // keys are plain numbers, so the next quote ends them.
      const size_t At = Line.find("\"key\":\"") + 7;
      Keys.insert(Line.substr(At, Line.find('"', At) - At));
    }
  }
  EXPECT_EQ(Keys.size(), 300u);
  EXPECT_EQ(std::set<std::string>(Keys.begin(), Keys.end()).size(), 300u) << "a key twice";
  EXPECT_TRUE(Files(Dir / "shards") == One) << "the shards differ from one run";
}

TEST_F(BurstCli, FailedReportIsNamedAndTheOthersAreWritten) {
  // A folder where report N-2 would go: that report cannot be written, the others can.
  fs::create_directories(Dir / "out/inv-N-2.txt");
  const TRun R = RunTagsiftCli(
      Burst("out/inv-{A.Number}.txt", {"-j", "2", "--summary", Path("summary.jsonl")}));
  // One failed report is enough for status 2, even though the other two were written.
  EXPECT_EQ(R.Status, 2);
  // A report is named by its burst key, the Id 2, while its file name comes from Number, N-2.
  EXPECT_NE(R.Err.find("report \"2\" (" + Path("out/inv-N-2.txt") + "): Error during saving file"),
            std::string::npos)
      << R.Err;
  EXPECT_EQ(R.Err.find("report \"1\""), std::string::npos) << R.Err;
  const std::string Summary = ReadBytes(Dir / "summary.jsonl");
  // Sizes are taken from the files on disk, so the summary's byte counts are checked against what
  // was really written.
  const std::string Bytes1 = std::to_string(fs::file_size(Dir / "out/inv-N-1.txt"));
  const std::string Bytes3 = std::to_string(fs::file_size(Dir / "out/inv-N-3.txt"));
  // The lines follow the order of the groups although two jobs ran. A failed report has 0 bytes,
  // and the line breaks in its message are escaped, which keeps one report per line.
  EXPECT_EQ(
      Summary,
      "{\"bytes\":" + Bytes1 + ",\"file\":\"" + Path("out/inv-N-1.txt") +
          "\",\"key\":\"1\",\"message\":\"\",\"status\":\"ok\"}\n"
          "{\"bytes\":0,\"file\":\"" +
          Path("out/inv-N-2.txt") + "\",\"key\":\"2\",\"message\":\"Error during saving file \\\"" +
          Path("out/inv-N-2.txt") +
          "\\\".\\nYou do not have access rights, target directory does not exist or "
          "target file is already opened in other application.\\nIs a directory.\",\"status\":"
          "\"failed\"}\n"
          "{\"bytes\":" +
          Bytes3 + ",\"file\":\"" + Path("out/inv-N-3.txt") +
          "\",\"key\":\"3\",\"message\":\"\",\"status\":\"ok\"}\n");
}

TEST_F(BurstCli, LimitsApplyToEachReport) {
  // Order 1 has two customers and two lines, the others one of each.
  const struct {
    // Report 1 is 40 characters long and reports 2 and 3 are 23 and 22, so a limit of 30 stops
    // just the first. In the second case scan, iif and scan make three levels against a limit of
    // 2, and the iif holds for "Ann again" alone.
    std::vector<std::string> Flags;
    std::string Template, Message;
  } kCases[] = {
      {{"--max-report-size", "30"},
       kTemplate,
       "The report is larger than the report size limit of 30 characters."},
      // Order 1 alone reaches the nested section.
      {{"--max-nesting-depth", "2"},
       "\\\\scan(A)\\\\\\\\iif(A.Customer = \"Ann again\")\\\\\\\\scan(B)\\\\\\\\B.Item\\\\"
       "\\\\endscan(B)\\\\\\\\endiif\\\\\\\\endscan(A)\\\\",
       "Bad format of template file.\nSections are nested deeper than the nesting limit of 2 "
       "levels."},
  };
  for (const auto& C : kCases) {
    // Reports left by the previous case would falsify the existence checks below.
    fs::remove_all(Dir / "out");
    WriteBytes(Dir / "inv.txt", C.Template);
    const TRun R = RunTagsiftCli(Burst("out/inv-{A.Number}.txt", C.Flags));
    EXPECT_EQ(R.Status, 2) << C.Flags[0];
    // Compared in full, so a message about any other report fails the test too.
    EXPECT_EQ(R.Err, "report \"1\" (" + Path("out/inv-N-1.txt") + "): " + C.Message + "\n")
        << C.Flags[0];
    // A report that breaks a limit midway must not leave a partial file behind.
    EXPECT_EQ(fs::exists(Dir / "out/inv-N-1.txt"), false) << C.Flags[0];
    EXPECT_TRUE(fs::exists(Dir / "out/inv-N-2.txt") && fs::exists(Dir / "out/inv-N-3.txt"))
        << C.Flags[0];
  }
}

TEST_F(BurstCli, QueryTimeLimitAppliesToEachReportsDetailQuery) {
  sqlite3* Db = nullptr;
  sqlite3_open(Path("shop.db").c_str(), &Db);
  // The query does not read this table. Creating it makes sqlite write a real database file at
  // this path.
  sqlite3_exec(Db, "CREATE TABLE t (x INTEGER);", nullptr, nullptr, nullptr);
  sqlite3_close(Db);
  WriteBytes(Dir / "n.txt", "\\\\scan(B)\\\\\\\\B.n\\\\\\\\endscan(B)\\\\");
  // The query of order 2 never ends.
  const std::string Query =
      "B=WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE :A.Id = 2 OR "
      "x < 3) SELECT count(*) AS n FROM c";
  const TRun R = RunTagsiftCli({"render", Path("n.txt"), "--burst", "A.Id", "-o",
                                Path("out/{A.Id}.txt"), "--csv", "A=" + Path("orders.csv"), "--db",
                                Path("shop.db"), "--query-timeout", "0.5", "--query", Query});
  EXPECT_EQ(R.Status, 2);
  EXPECT_NE(R.Err.find("report \"2\" (" + Path("out/2.txt") + "): "), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find("the query ran longer than the query time limit of 0.5 seconds"),
            std::string::npos)
      << R.Err;
  // Order 3 still gets its result, so the time spent on order 2 is not charged to it. Order 2
  // leaves no file.
  const std::map<std::string, std::string> Want = {{"1.txt", "3"}, {"3.txt", "3"}};
  EXPECT_EQ(Files(Dir / "out"), Want);
}

TEST_F(BurstCli, BadInputStopsBeforeAnythingIsWritten) {
  WriteBytes(Dir / "empty.csv", "Id:integer,Number\n");
  // The keys differ, but "x/Ann" is cut to "Ann" when it fills the name, so both records lead to
  // Ann.txt.
  WriteBytes(Dir / "collide.csv", "Id:integer,Number,Customer\n1,N,x/Ann\n2,N,Ann\n");
  // A plain file standing where the output folder would have to be.
  WriteBytes(Dir / "afile", "");
  sqlite3* Db = nullptr;
  sqlite3_open(Path("lines.db").c_str(), &Db);
  // The table and column exist, so the unknown parameter :A.OrderNo is what is wrong with that
  // query.
  sqlite3_exec(Db, "CREATE TABLE l (order_id INTEGER, item TEXT)", nullptr, nullptr, nullptr);
  sqlite3_close(Db);
  const std::string Out = Path("out/{A.Number}.txt");
  // Each case gives its full set of arguments after the template, since Burst would add a valid
  // filter and sources of its own.
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } kCases[] = {
      {{"--burst", "A.Nope", "-o", Out, "--csv", "A=" + Path("orders.csv")},
       "--burst A.Nope: dataset A has no field \"Nope\"."},
      {{"--burst", "A.Id", "-o", Out, "--csv", "A=" + Path("empty.csv")},
       "dataset A has no records, so there is no report to make."},
      {{"--burst", "A.Id", "-o", Path("out/inv.txt"), "--csv", "A=" + Path("orders.csv")},
       "has no placeholder such as {A.Number}"},
      {{"--burst", "A.Id", "-o", Path("out/{A.Customer}.txt"), "--csv", "A=" + Path("collide.csv")},
       "reports \"1\" and \"2\" would both be written to \"" + Path("out/Ann.txt") + "\""},
      {{"--burst", "A.Id", "-o", Path("afile/{A.Number}.txt"), "--csv", "A=" + Path("orders.csv")},
       "The output folder \"" + Path("afile") + "\" cannot be written."},
      {{"--burst", "A.Id", "-o", Out, "--csv", "A=" + Path("orders.csv"), "--db", Path("lines.db"),
        "--query", "B=SELECT * FROM l WHERE order_id = :A.OrderNo"},
       "parameter :A.OrderNo names no field of dataset A"},
      {{"--burst", "A.Id", "-o", Out, "--csv", "A=" + Path("orders.csv"), "--shard", "3/2"},
       "--shard \"3/2\": K must be at least 0 and below N."},
      {{"--burst", "A.Id", "-o", Out, "--csv", "A=" + Path("orders.csv"), "--shard", "a/b"},
       "--shard \"a/b\" is not of the form K/N"},
      {{"--burst", "B.Id", "-o", Out, "--csv", "A=" + Path("orders.csv")},
       "dataset B has no source"},
      {{"--filter", "B=B.OrderId = A.Id", "-o", Out, "--csv", "A=" + Path("orders.csv")},
       "--filter requires --burst"},
  };
  for (const auto& C : kCases) {
    std::vector<std::string> Args = {"render", Path("inv.txt")};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const TRun R = RunTagsiftCli(Args);
    EXPECT_EQ(R.Status, 2) << C.Message;
    EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
    // Checked after each case without cleaning up, so the folder must not be created even when the
    // bad input is noticed late.
    EXPECT_FALSE(fs::exists(Dir / "out")) << C.Message;
  }
}

TEST_F(BurstCli, ParameterValuesAreBoundNeverPastedIntoTheSql) {
  // The same text is stored as a name in the table, with its quotes doubled in the INSERT, so a
  // bound value finds exactly that row.
  const std::string Hostile = "O'Brien'; DROP TABLE l; --";
  sqlite3* Db = nullptr;
  sqlite3_open(Path("shop.db").c_str(), &Db);
  sqlite3_exec(Db,
               "CREATE TABLE l (name TEXT, item TEXT);"
               "INSERT INTO l VALUES ('O''Brien''; DROP TABLE l; --', 'hat'), ('Ann', 'pen');",
               nullptr, nullptr, nullptr);
  sqlite3_close(Db);
  // Pasted into the SQL, the third name would turn the condition into one that is true for each
  // row and list both items. Bound as a value it matches nobody.
  WriteBytes(Dir / "people.csv", "Id:integer,Name\n1,\"" + Hostile + "\"\n2,Ann\n3,x' OR '1'='1\n");
  WriteBytes(Dir / "items.txt", "\\\\scan(B)\\\\\\\\B.item\\\\;\\\\endscan(B)\\\\");
  const TRun R =
      RunTagsiftCli({"render", Path("items.txt"), "--burst", "A.Id", "-o", Path("out/{A.Id}.txt"),
                     "--csv", "A=" + Path("people.csv"), "--db", Path("shop.db"), "--query",
                     "B=SELECT item FROM l WHERE name = :A.Name ORDER BY item"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  // A query without rows is no failure: report 3 is written as an empty file.
  const std::map<std::string, std::string> Want = {
      {"1.txt", "hat;"}, {"2.txt", "pen;"}, {"3.txt", ""}};
  EXPECT_EQ(Files(Dir / "out"), Want);
  sqlite3_open(Path("shop.db").c_str(), &Db);
  // Stays -1 if the count query fails, for instance because the table is gone, since the callback
  // is then not called.
  int Rows = -1;
  // sqlite takes a plain function pointer, so the lambda captures nothing and reaches Rows through
  // the void pointer.
  sqlite3_exec(
      Db, "SELECT count(*) FROM l",
      [](void* Count, int, char** Values, char**) {
        *static_cast<int*>(Count) = std::stoi(Values[0]);
        // Any other value would make sqlite3_exec abort.
        return 0;
      },
      &Rows, nullptr);
  sqlite3_close(Db);
  EXPECT_EQ(Rows, 2);
}

}  // namespace
