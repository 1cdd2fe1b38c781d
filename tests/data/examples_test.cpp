// The sample data under examples/ loads, with the types the templates rely on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "data/dataset.h"
#include "platform/files.h"
#include "tests/data/dump.h"
#include "tests/support/files.h"

namespace {

// Built from the test data folder, so the examples are found whatever the working directory,
// provided that the macro holds an absolute path.
const std::string kExamples = std::string(TAGSIFT_TEST_DATA) + "/../../examples/";

TEST(ExampleData, CsvAndJsonFilesLoad) {
  auto Customers = LoadCsvDataSet(FromUtf8(kExamples + "customers.csv"));
  EXPECT_EQ(Customers->RecordCount(), 6);
  EXPECT_EQ(Customers->FieldByName(u"Since").DataType(), ftDate);
  Customers->Last();
  // The last record has a name with a non-ASCII letter, so this also checks the decoding of UTF-8.
  EXPECT_EQ(Customers->FieldByName(u"Name").AsString(), u"Zoë Martin");

  auto Products = LoadJsonDataSet(FromUtf8(kExamples + "products.json"));
  EXPECT_EQ(Products->RecordCount(), 5);
  EXPECT_EQ(Products->FieldByName(u"Price").DisplayFormat(), u"#,##0.00");
  EXPECT_EQ(Products->FieldByName(u"VatRate").DisplayLabel(), u"VAT rate");

  // The first 75 characters end inside the type of the discount field, so this compares the
  // leading names and types but no records.
  auto Contacts = LoadJsonDataSet(FromUtf8(kExamples + "contacts.json"));
  EXPECT_EQ(DumpDataSet(*Contacts).substr(0, 75),
            "name:string,email:string,phone:string,orders:integer,vip:boolean,discount:f");
}

TEST(ExampleData, ShopScriptBuildsADatabaseTheQueriesRead) {
  std::optional<std::string> Script = ReadWholeFile(FromUtf8(kExamples + "shop.sql"));
  // The script is dereferenced below, so the test must stop here if the file could not be read.
  ASSERT_TRUE(Script);
  const TTempDir Temp;
  const std::string Db = Temp.File("shop.db");
  sqlite3* H = nullptr;
  ASSERT_EQ(sqlite3_open(Db.c_str(), &H), SQLITE_OK);
  char* Err = nullptr;
  // sqlite3_exec runs the statements in turn and stops at the first error, whose text ends up in
  // Err.
  int Rc = sqlite3_exec(H, Script->c_str(), nullptr, nullptr, &Err);
  // Closed before the result is checked, so the handle is released even if the script failed, and
  // the queries below work on a finished file.
  sqlite3_close(H);
  ASSERT_EQ(Rc, SQLITE_OK) << (Err ? Err : "");

  // ORDER BY fixes the order of the records, which the exact dump depends on. The line total
  // includes the discount: 10 notebooks at 6.2 less 0.1 give 62 * 0.9 = 55.8.
  auto Lines = LoadSqliteQuery(
      FromUtf8(Db), "SELECT * FROM invoice_lines WHERE number = '2024-0004' ORDER BY code");
  EXPECT_EQ(DumpDataSet(*Lines),
            "order_id:integer,number:string,ordered:datetime,customer:string,code:string,product:"
            "string,qty:integer,"
            "unit_price:bcd,discount:float,line_total:float,vat_rate:float\n"
            "4|2024-0004|2024-04-02 08:00:00|Jürgen Weiß|GFT-08|Gift card|2|50|0|100|0\n"
            "4|2024-0004|2024-04-02 08:00:00|Jürgen Weiß|NBK-03|Notebook A5, "
            "dotted|10|6.2|0.1|55.8|0.15\n"
            "4|2024-0004|2024-04-02 08:00:00|Jürgen Weiß|PEN-01|Fountain pen|1|24.9|0|24.9|0.21");
  auto Products =
      LoadSqliteQuery(FromUtf8(Db), "SELECT code, picture FROM products WHERE picture IS NOT NULL");
  EXPECT_EQ(Products->RecordCount(), 3);
  EXPECT_EQ(Products->Fields(1).DataType(), ftGraphic);
  // These are the first four bytes of the PNG signature, which shows that the picture arrives as
  // raw bytes and not as text.
  EXPECT_EQ(Products->Fields(1).AsBytes().substr(0, 4), "\x89PNG");
}

}  // namespace
