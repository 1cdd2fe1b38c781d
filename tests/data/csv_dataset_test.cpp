/*
 * Checks how CSV text becomes a typed dataset, and how bad text is refused. Two table-driven tests
 * parse strings in memory: one compares a compact dump of the whole dataset, the other the exact
 * error message. The last test writes real files, because blob cells hold file names that are
 * resolved from the CSV file's folder. The header row decides the field names and types, and every
 * later cell is read by them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/dataset.h"
#include "tests/data/dump.h"
#include "tests/support/files.h"

namespace {

TEST(CsvDataSet, ReadsTypesNullsAndQuoting) {
  // Some rules the rows fix: an unquoted empty cell is null, while "" is an empty string in a
  // string field but still null in an integer field, so the dump reads "~|~" and then "|~". A
  // header is split at its last colon, so "a:b:smallint" is a field named "a:b". A time without
  // seconds gets ":00".
  const struct {
    const char* Name;
    const char* Csv;
    const char* Dump;
  } kCases[] = {
      {"untyped header is string", "Name,City\nAnn,Oslo\n", "Name:string,City:string\nAnn|Oslo"},
      {"empty unquoted is null, quoted empty is empty", "A,B:integer\n,\n\"\",\"\"\n",
       "A:string,B:integer\n~|~\n|~"},
      {"quotes, commas, doubled quotes, line breaks",
       "T\n\"a,b\"\n\"say \"\"hi\"\"\"\n\"two\nlines\"\n", "T:string\na,b\nsay \"hi\"\ntwo\nlines"},
      {"CR LF lines and no final line break", "A,B\r\n1,2\r\n3,4", "A:string,B:string\n1|2\n3|4"},
      {"byte order mark", "\xEF\xBB\xBFName\nX\n", "Name:string\nX"},
      {"numbers always with a point", "I:integer,F:float,C:currency,B:bcd\n-12,1.5e3,0.1,+7\n",
       "I:integer,F:float,C:currency,B:bcd\n-12|1500|0.1|7"},
      {"Booleans", "B:boolean\ntrue\nFALSE\n1\n0\n", "B:boolean\ntrue\nfalse\ntrue\nfalse"},
      {"dates, times and date-times",
       "D:date,T:time,DT:datetime,TS:timestamp\n2024-02-29,07:05,2024-03-01T13:45:10,2024-03-01 "
       "13:45\n",
       "D:date,T:time,DT:datetime,TS:timestamp\n2024-02-29|07:05:00|2024-03-01 13:45:10|2024-03-01 "
       "13:45:00"},
      {"type names ignore case and blanks", "N : Integer,M:MEMO,W:WideString\n5,x,y\n",
       "N:integer,M:memo,W:widestring\n5|x|y"},
      {"the last colon separates the type", "a:b:smallint\n3\n", "a:b:smallint\n3"},
      {"blank lines between records are skipped", "A,B\n1,2\n\n3,4\n\n",
       "A:string,B:string\n1|2\n3|4"},
      {"UTF-8 text", "Name\nŽluťoučký kůň\n", "Name:string\nŽluťoučký kůň"},
      {"header only", "A,B:float\n", "A:string,B:float"},
  };
  for (const auto& C : kCases) {
    // Each case has its own try block, so one that throws is reported by name and the remaining
    // cases still run.
    try {
      auto DS = ParseCsvDataSet(C.Csv, u"", u"t.csv");
      EXPECT_EQ(DumpDataSet(*DS), C.Dump) << C.Name;
    } catch (const std::exception& E) {
      ADD_FAILURE() << C.Name << ": " << E.what();
    }
  }
}

TEST(CsvDataSet, BadInputNamesTheLineAndTheProblem) {
  const struct {
    const char* Csv;
    const char* Message;
  } kCases[] = {
      {"", "t.csv, line 1: no header row (the first line names the fields)."},
      {"A,\"B\n1,2\n", "t.csv, line 1: a quoted cell has no closing quote."},
      {"A\n\"x\"y\n",
       "t.csv, line 2: unexpected text after the closing quote of cell 1 (a quote inside a cell is "
       "written twice)."},
      {"A,B\n1,x\"y\n",
       "t.csv, line 2: a quote inside unquoted cell 2 (quote the whole cell and write the quote "
       "twice)."},
      {"A,B\n1,2\n1,2,3\n", "t.csv, line 3: 3 cells, but the header names 2 fields."},
      {"A,B\n\"multi\nline\",2\n4\n", "t.csv, line 4: 1 cell, but the header names 2 fields."},
      {"A:money\n1\n",
       "t.csv, line 1: unknown field type \"money\" in header cell \"A:money\" (known: string "
       "widestring smallint integer "
       "word float currency bcd autoinc boolean date time datetime timestamp memo widememo fmtmemo "
       "blob graphic)."},
      {"A,,C\n", "t.csv, line 1: header cell 2 has no field name."},
      {"A,a\n", "t.csv, line 1: Duplicate field name \"a\"."},
      {"N:integer\n12\n1.5\n", "t.csv, line 3: field \"N\": \"1.5\" is not a valid integer."},
      {"F:float\n1,5\n", "t.csv, line 2: 2 cells, but the header names 1 field."},
      {"F:float\n\"1,5\"\n",
       "t.csv, line 2: field \"F\": \"1,5\" is not a valid number (write it with \".\" and no "
       "thousands separator)."},
      {"D:date\n05/17/1990\n",
       "t.csv, line 2: field \"D\": \"05/17/1990\" is not a valid date (YYYY-MM-DD)."},
      {"D:datetime\n2024-01-01 25:00\n",
       "t.csv, line 2: field \"D\": \"2024-01-01 25:00\" is not a valid datetime (YYYY-MM-DD "
       "hh:mm[:ss])."},
      {"B:boolean\nyes\n",
       "t.csv, line 2: field \"B\": \"yes\" is not a valid Boolean (true, false, 1 or 0)."},
      {"W:word\n70000\n", "t.csv, line 2: field \"W\": 70000 is out of range for a word field."},
      {"P:graphic\nmissing.png\n",
       "t.csv, line 2: field \"P\": cannot read file \"missing.png\": No such file or "
       "directory."},
  };
  for (const auto& C : kCases) {
    try {
      // The folder does not exist, so the case naming missing.png fails with the system's own
      // text.
      ParseCsvDataSet(C.Csv, u"/nonexistent-dir", u"t.csv");
      ADD_FAILURE() << "accepted: " << C.Csv;
    } catch (const EDataSetError& E) {
      EXPECT_EQ(E.what(), std::string(C.Message)) << C.Csv;
    }
  }
}

TEST(CsvDataSet, BlobCellsNameFilesBesideTheCsv) {
  namespace fs = std::filesystem;
  const TTempDir Temp;
  const fs::path& Dir = Temp.Path();
  fs::create_directories(Dir / "pics");
  // The length is given because the bytes contain a zero, at which a plain C string would end: 10
  // bytes instead of 8.
  std::string Bytes("\x89PNG\r\n\x1a\n\0\x01", 10);
  std::ofstream(Dir / "pics" / "a.png", std::ios::binary) << Bytes;
  // The first record leaves Raw unquoted and empty, the second quotes it, so the same field is
  // null in one and an empty blob in the other.
  std::ofstream(Dir / "items.csv") << "Id:integer,Photo:graphic,Raw:blob\n1,pics/a.png,\n2,,\"\"\n";
  // Loading by path supplies what the parsing tests pass by hand: the dataset's name, here the
  // file name without extension, and the folder for blob names.
  auto DS = LoadCsvDataSet(FromUtf8((Dir / "items.csv").string()));
  EXPECT_EQ(DS->Name(), u"items");
  EXPECT_EQ(DS->Fields(1).AsBytes(), Bytes);
  EXPECT_TRUE(DS->Fields(2).IsNull());
  DS->Next();
  EXPECT_TRUE(DS->Fields(1).IsNull());
  EXPECT_FALSE(DS->Fields(2).IsNull());  // "" is an empty blob, not a file name
  EXPECT_EQ(DS->Fields(2).AsBytes(), "");
  // With the folder gone, loading the same path again must fail, and the message names the file
  // without a line number.
  fs::remove_all(Dir);
  try {
    LoadCsvDataSet(FromUtf8((Dir / "items.csv").string()));
    FAIL();
  } catch (const EDataSetError& E) {
    EXPECT_EQ(E.what(), "Cannot open file \"" + (Dir / "items.csv").string() +
                            "\".\nNo such file or directory.");
  }
}

}  // namespace
