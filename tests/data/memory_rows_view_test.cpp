// Views over chosen records of a memory dataset, and queries run again with bound values.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "data/dataset.h"
#include "platform/utf.h"
#include "tests/data/dump.h"
#include "tests/support/files.h"

namespace {

std::unique_ptr<TMemoryDataSet> Letters() {
  auto DS = std::make_unique<TMemoryDataSet>(
      std::vector<TFieldDef>{{u"Name", ftString}, {u"N", ftInteger}}, u"Letters");
  for (int I = 0; I < 4; ++I) DS->AppendRecord({std::u16string(1, char16_t(u'a' + I)), I});
  DS->Open();
  DS->FieldByName(u"N").SetDisplayFormat(u"000");
  return DS;
}

TEST(MemoryRowsView, ReadsItsRecordsInOrderWithoutMovingTheBase) {
  auto Base = Letters();
  Base->Last();
  const std::vector<int64_t> Rows = {2, 0}, Other = {3};
  TMemoryRowsView View(*Base), Second(*Base);
  View.SetRows(Rows);
  Second.SetRows(Other);
  EXPECT_EQ(DumpDataSet(View), "Name:string,N:integer\nc|2\na|0");
  EXPECT_EQ(View.RecordCount(), 2);
  EXPECT_EQ(View.FieldByName(u"N").DisplayText(), u"000");  // display settings come along
  View.First();
  View.Next();
  const TBookmark AtA = View.GetBookmark();
  View.Next();
  EXPECT_TRUE(View.Eof());
  View.Prior();
  View.Prior();
  EXPECT_EQ(View.FieldByName(u"Name").AsString(), u"c");
  View.GotoBookmark(AtA);
  EXPECT_EQ(View.FieldByName(u"Name").AsString(), u"a");
  EXPECT_EQ(Second.FieldByName(u"Name").AsString(), u"d");
  EXPECT_EQ(Base->RecNo(), 4);  // the base stays where it was
  EXPECT_EQ(Base->FieldByName(u"Name").AsString(), u"d");
}

TEST(MemoryRowsView, NoRecordsReadsAsAnEmptyDataset) {
  auto Base = Letters();
  TMemoryRowsView View(*Base);
  View.SetRows({});
  EXPECT_TRUE(View.Eof());
  EXPECT_TRUE(View.Bof());
  EXPECT_TRUE(View.FieldByName(u"Name").IsNull());
  EXPECT_EQ(View.GetBookmark(), TBookmark());
  const std::vector<int64_t> One = {1};
  View.SetRows(One);
  EXPECT_FALSE(View.Eof());
  EXPECT_EQ(View.FieldByName(u"Name").AsString(), u"b");
}

class PreparedQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open(FPath.c_str(), &Db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Db,
                           "CREATE TABLE l (name TEXT, item VARCHAR(10), at DATE);"
                           "INSERT INTO l VALUES ('a''b; DROP TABLE l', 'hat', '2024-01-15'),"
                           " ('Ann', 'pen', '2024-01-16'), ('Ann', 'ink', NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(Db);
  }
  TTempDir Temp;
  const std::string FPath = Temp.File("prepared.db");
};

TEST_F(PreparedQuery, RunsAgainForEachSetOfBoundValues) {
  TPreparedQuery Q(FromUtf8(FPath), "SELECT item FROM l WHERE name = ?1 OR at = ?2 ORDER BY item");
  EXPECT_EQ(Q.ParameterCount(), 2);
  const struct {
    std::vector<TVariant> Values;
    const char* Dump;
  } kCases[] = {
      {{TVariant(u"Ann"), TVariant()}, "item:string\nink\npen"},
      {{TVariant(u"a'b; DROP TABLE l"), TVariant()}, "item:string\nhat"},
      {{TVariant(u"nobody"), TVariant(u"2024-01-15")}, "item:string\nhat"},
      {{TVariant(u"' OR '1'='1"), TVariant(int64_t(1))}, "item:string"},
      {{TVariant(u"Ann"), TVariant()}, "item:string\nink\npen"},  // again, after the others
  };
  for (const auto& C : kCases) {
    auto DS = Q.Run(C.Values);
    EXPECT_EQ(DumpDataSet(*DS), C.Dump);
  }
  EXPECT_THROW(TPreparedQuery(FromUtf8(FPath), "DELETE FROM l WHERE name = ?1"), EDataSetError);
}

// Runs share a read transaction for speed; it must end soon, so that a writer that does not
// wait gets in between runs and the runs after see what it wrote.
TEST_F(PreparedQuery, AWriterGetsInBetweenRuns) {
  TPreparedQuery Q(FromUtf8(FPath), "SELECT count(*) AS n FROM l WHERE name = ?1");
  const std::vector<TVariant> Ann = {TVariant(u"Ann")};
  EXPECT_EQ(DumpDataSet(*Q.Run(Ann)), "n:integer\n2");
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(DumpDataSet(*Q.Run(Ann)), "n:integer\n2");
  sqlite3* Db = nullptr;
  ASSERT_EQ(sqlite3_open(FPath.c_str(), &Db), SQLITE_OK);
  const int Rc =
      sqlite3_exec(Db, "INSERT INTO l VALUES ('Ann', 'cap', NULL)", nullptr, nullptr, nullptr);
  sqlite3_close(Db);
  ASSERT_EQ(Rc, SQLITE_OK) << "the writer found the database locked";
  EXPECT_EQ(DumpDataSet(*Q.Run(Ann)), "n:integer\n3");
}

TEST_F(PreparedQuery, TheTimeLimitStopsARunAndCountsAgainForEachRun) {
  // Never ends while ?1 is true; otherwise counts to 20000, far more steps than the interval at
  // which the limit is checked.
  TPreparedQuery Q(FromUtf8(FPath),
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE ?1 OR "
                   "x < 20000) SELECT count(*) AS n FROM c",
                   u"Query", 0.3);
  try {
    Q.Run(std::vector<TVariant>{TVariant(true)});
    ADD_FAILURE() << "the endless query was not stopped";
  } catch (const EDataSetError& E) {
    EXPECT_NE(ToUtf8(E.Message())
                  .find("the query ran longer than the query time limit of 0.3 "
                        "seconds"),
              std::string::npos)
        << ToUtf8(E.Message());
  }
  // The limit has long passed since the query was prepared: the next run has its own.
  EXPECT_EQ(DumpDataSet(*Q.Run(std::vector<TVariant>{TVariant(false)})), "n:integer\n20000");
}

}  // namespace
