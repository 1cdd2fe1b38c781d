/*
 * Checks how lettered dataset arguments are collected and opened. The Add calls check the form of
 * an argument and refuse a letter already taken; Open then loads the files, and DataSets returns
 * the results by letter. Errors found while opening carry the letter of their dataset.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data/dataset.h"
#include "platform/utf.h"
#include "tests/support/files.h"

namespace {

TEST(DataSources, ArgumentsNeedALetterAndAValue) {
  const struct {
    const char* Arg;
    const char* Message;
  } kCases[] = {
      {"customers.csv", "\"customers.csv\" is not of the form L=FILE (L a letter A to Z)."},
      {"AB=x.csv", "\"AB=x.csv\" is not of the form L=FILE (L a letter A to Z)."},
      {"1=x.csv", "\"1=x.csv\" is not of the form L=FILE (L a letter A to Z)."},
      {"C=", "Dataset C: the FILE after \"=\" is empty."},
  };
  for (const auto& C : kCases) {
    TDataSources S;
    try {
      S.AddCsv(C.Arg);
      ADD_FAILURE() << "accepted " << C.Arg;
    } catch (const EDataSetError& E) {
      EXPECT_EQ(E.what(), std::string(C.Message));
    }
  }
  TDataSources S;
  // The letter ignores case and is shared by all kinds of source, so a query "B" clashes with a
  // CSV file "b".
  S.AddCsv("b=x.csv");
  try {
    S.AddQuery("B=SELECT 1");
    FAIL();
  } catch (const EDataSetError& E) {
    EXPECT_STREQ(E.what(), "Dataset B is given twice.");
  }
}

TEST(DataSources, SlotsFollowTheLetters) {
  namespace fs = std::filesystem;
  const TTempDir Temp;
  const fs::path& Dir = Temp.Path();
  std::ofstream(Dir / "a.csv") << "Name\nAnn\n";
  std::ofstream(Dir / "c.json") << R"([{"n":1},{"n":2}])";
  TDataSources S;
  S.AddCsv("A=" + (Dir / "a.csv").string());
  S.AddJson("c=" + (Dir / "c.json").string());
  S.Open();
  std::vector<TDataSet*> DS = S.DataSets();
  // The list reaches up to the highest letter used: A and C give three slots, with a null pointer
  // for B that callers must expect.
  ASSERT_EQ(DS.size(), 3u);
  EXPECT_EQ(DS[0]->Name(), u"a");
  EXPECT_EQ(DS[1], nullptr);  // B stays empty
  EXPECT_EQ(DS[2]->RecordCount(), 2);
  EXPECT_TRUE(DS[2]->Active());

  TDataSources Q;
  // The query is accepted without a database; only Open needs one and complains.
  Q.AddQuery("D=SELECT 1");
  try {
    Q.Open();
    FAIL();
  } catch (const EDataSetError& E) {
    EXPECT_STREQ(E.what(), "Dataset D: a query needs a database file.");
  }
  TDataSources Bad;
  Bad.AddJson("A=" + (Dir / "missing.json").string());
  try {
    Bad.Open();
    FAIL();
  } catch (const EDataSetError& E) {
    // The loader's own message is kept whole behind the "Dataset A: " prefix.
    EXPECT_EQ(E.what(), "Dataset A: Cannot open file \"" + (Dir / "missing.json").string() +
                            "\".\nNo such file or directory.");
  }
}

}  // namespace
