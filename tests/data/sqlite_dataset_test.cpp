/*
 * Loads query results from a real SQLite file into memory datasets and checks the field types,
 * converted values, navigation and error texts. For each test the fixture writes a new database
 * through the SQLite C API and closes its connection before the test body runs. The query helper
 * then passes just the path and the SQL to the loader. Several results are compared as one dump: a
 * header of name:type pairs, then a line per record, with ~ for null.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "data/dataset.h"
#include "tests/data/dump.h"
#include "tests/support/files.h"

namespace {

// A small database in a temporary file, removed afterwards.
class SqliteDataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open(FPath.c_str(), &Db), SQLITE_OK);
    // SQLite does not enforce declared types such as DATE, so 'soon' goes in without complaint and
    // fails only when it is loaded. Item 2 holds its date as a number ending in .5, because Julian
    // days start at noon and midnight falls on the half.
    const char* Sql = R"(
      CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(40), price DECIMAL(10,2), qty SMALLINT,
                          weight REAL, active BOOLEAN, added DATE, at TIME, stamp DATETIME, note MEMO,
                          photo GRAPHIC, raw BLOB, code NVARCHAR(5));
      INSERT INTO items VALUES (1, 'Pen', 1.25, 10, 0.02, 1, '2024-02-29', '08:30', '2024-02-29 08:30:15',
                                'line 1' || char(13,10) || 'line 2', x'89504E47', x'00FF', 'ČŘ');
      INSERT INTO items VALUES (2, 'Ink', NULL, NULL, NULL, 0, 2460369.5, NULL, 1709195415, NULL, NULL, NULL, NULL);
      INSERT INTO items (id, name) VALUES (3, 'Pad');
      CREATE TABLE orders (id INTEGER, item INTEGER, dt DATE);
      INSERT INTO orders VALUES (10, 1, 'soon');
    )";
    char* Err = nullptr;
    ASSERT_EQ(sqlite3_exec(Db, Sql, nullptr, nullptr, &Err), SQLITE_OK) << (Err ? Err : "");
    sqlite3_close(Db);
  }

  std::unique_ptr<TMemoryDataSet> Query(const std::string& Sql) {
    return LoadSqliteQuery(FromUtf8(FPath), Sql);
  }

  // Must stay before FPath: members are initialized in the order of declaration, and FPath calls
  // Temp.File.
  TTempDir Temp;
  const std::string FPath = Temp.File("items.db");
};

TEST_F(SqliteDataSet, DeclaredTypesMapToFieldTypes) {
  auto DS = Query("SELECT * FROM items ORDER BY id");
  // The header follows the declared column types, for example DECIMAL to bcd and NVARCHAR to
  // widestring. Blobs appear by size only, so their contents are not compared here.
  EXPECT_EQ(DumpDataSet(*DS),
            "id:integer,name:string,price:bcd,qty:smallint,weight:float,active:boolean,added:date,"
            "at:time,"
            "stamp:datetime,note:memo,photo:graphic,raw:blob,code:widestring\n"
            "1|Pen|1.25|10|0.02|true|2024-02-29|08:30:00|2024-02-29 08:30:15|line 1\r\nline 2|<4 "
            "bytes>|<2 bytes>|ČŘ\n"
            // REAL dates are Julian days, INTEGER dates Unix time.
            "2|Ink|~|~|~|false|2024-02-29|~|2024-02-29 08:30:15|~|~|~|~\n"
            "3|Pad|~|~|~|~|~|~|~|~|~|~|~");
}

TEST_F(SqliteDataSet, ExpressionsAreTypedFromValuesAndDuplicateNamesNumbered) {
  // The computed columns have no declared type: 1.25 * 2 gives 2.5 and so a float field. The
  // second id is renamed id_1 to keep names distinct, and the join leaves one row because the only
  // order refers to item 1.
  auto DS = Query(
      "SELECT i.id, o.id, i.price * 2 AS twice, count(*) OVER () AS n, upper(i.name) AS up "
      "FROM items i JOIN orders o ON o.item = i.id");
  EXPECT_EQ(DumpDataSet(*DS),
            "id:integer,id_1:integer,twice:float,n:integer,up:string\n1|10|2.5|1|PEN");
}

TEST_F(SqliteDataSet, NavigatesBothWaysWithBookmarks) {
  auto DS = Query("SELECT name FROM items ORDER BY id");
  DS->Last();
  EXPECT_EQ(DS->Fields(0).AsString(), u"Pad");
  TBookmark B = DS->GetBookmark();
  DS->Prior();
  DS->Prior();
  EXPECT_EQ(DS->Fields(0).AsString(), u"Pen");
  DS->GotoBookmark(B);
  EXPECT_EQ(DS->RecNo(), 3);
  EXPECT_EQ(DS->RecordCount(), 3);
  EXPECT_EQ(DS->FieldByName(u"NAME").AsString(), u"Pad");
}

TEST_F(SqliteDataSet, BadQueriesAreExplained) {
  const std::string Db = FPath;
  // An empty Message marks a query that must be accepted. In that last case the names cast to 0,
  // so n is 0.5 in every row.
  const struct {
    std::string Sql;
    std::string Message;
  } kCases[] = {
      {"SELEC * FROM items", Db + ", query \"SELEC * FROM items\": near \"SELEC\": syntax error."},
      {"SELECT * FROM missing_table",
       Db + ", query \"SELECT * FROM missing_table\": no such table: missing_table."},
      {"  -- nothing\n", Db + ", query \"  -- nothing\n\": the query is empty."},
      {"SELECT 1; SELECT 2",
       Db + ", query \"SELECT 1; SELECT 2\": only one statement can be run for a dataset."},
      {"DELETE FROM items", Db + ", query \"DELETE FROM items\": the statement would change the "
                                 "database; a dataset only reads."},
      {"SELECT dt FROM orders", Db + ", query \"SELECT dt FROM orders\": row 1, field \"dt\" "
                                     "(date): \"soon\" is not a valid date (YYYY-MM-DD)."},
      {"SELECT CAST(name AS INTEGER) + 0.5 AS n, name FROM items",
       ""},  // an undeclared column typed float from its values is fine
  };
  for (const auto& C : kCases) {
    try {
      // Both outcomes are checked: a query that returns must have no expected message, and one
      // that throws must match its message exactly.
      Query(C.Sql);
      EXPECT_EQ(C.Message, "") << "accepted: " << C.Sql;
    } catch (const EDataSetError& E) {
      EXPECT_EQ(E.what(), C.Message) << C.Sql;
    }
  }
  // The statement did not run: the table still holds its rows.
  EXPECT_EQ(Query("SELECT * FROM items")->RecordCount(), 3);
}

TEST_F(SqliteDataSet, MissingDatabaseIsNotCreated) {
  std::string Missing = FPath + ".missing";
  try {
    LoadSqliteQuery(FromUtf8(Missing), "SELECT 1");
    FAIL();
  } catch (const EDataSetError& E) {
    EXPECT_EQ(E.what(), "Cannot open database \"" + Missing + "\": unable to open database file.");
  }
  // SQLite can create a database file on opening, so the failed load must also be shown to leave
  // no file behind.
  EXPECT_FALSE(std::filesystem::exists(Missing));
}

}  // namespace
