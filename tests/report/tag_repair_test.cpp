#include "report/tag_repair.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/utf.h"
#include "tests/support/files.h"

namespace {

// Every case is a whole file; Out is empty when the file must stay as it is.
struct TRepairCase {
  const char* What;
  std::string In;
  std::string Out;
  int Repaired;
};

const TRepairCase kCases[] = {
    {"a run split keeps its group in front of the tag", R"({\rtf1 a \\A.Pr}{\b ice\\ b})",
     R"({\rtf1 a }{\b \\A.Price\\ b})", 1},
    {"line-feed-ended codes get their blank",
     "{\\rtf1 \\\\A.Pr}{\\loch\\cf17\\loch\nice}{\\loch\n:#,##0.00\\\\}",
     R"({\rtf1 }{\loch\cf17\loch }{\loch \\A.Price:#,##0.00\\})", 1},
    {"bookmarks stay in the document", R"({\rtf1 \\A.N{\*\bkmkstart m}ame{\*\bkmkend m}\\})",
     R"({\rtf1 {\*\bkmkstart m}{\*\bkmkend m}\\A.Name\\})", 1},
    // The fallback of a written escape follows the \uc in force where the tag lands, and the
    // tag restates a count other than 1 because a tag is read with 1 unless it says otherwise.
    {"escapes under \\uc0 restate it", R"({\rtf1\uc0 \\A.N{\b \u225 zev}\\})",
     R"({\rtf1\uc0 {\b }\\\uc0 A.N\u225 ev\\})", 1},
    {"a group's \\uc0 ends with the group", R"({\rtf1 \\A.N{\b \uc0\u225 zev}\\})",
     R"({\rtf1 {\b \uc0}\\A.N\u225?zev\\})", 1},
    {"characters above U+7FFF are negative", R"({\rtf1 \\A.{\b \u-3937?}x\\})",
     R"({\rtf1 {\b }\\A.\u-3937?x\\})", 1},
    {"typed blanks and quotes stay as typed",
     "{\\rtf1 \\\\if(B.N{\\b \\u228\\'e4}chte\\~>\\~\\ldblquote 6\\rdblquote )\\\\}",
     R"({\rtf1 {\b }\\if(B.N\u228?chte\~>\~\u8220?6\u8221?)\\})", 1},
    {"tracked changes are accepted", R"({\rtf1 \\A.{\deleted Old}New\\})",
     R"({\rtf1 {\deleted }\\A.New\\})", 1},
    {"a clean tag is left alone", R"({\rtf1 \\A.Name\\ {\b x}})", "", 0},
    {"escapes alone are one run already", R"({\rtf1 \\Fakt.\u268\'3fislo\\})", "", 0},
    {"a tag that cannot be repaired is left alone", R"({\rtf1 \\a\cell b\\})", "", 0},
    {"text templates are no RTF", "\\\\A.Pr{x}ice\\\\", "", 0},
};

TEST(TagRepair, RewritesEachDamagedTagAsOneRun) {
  for (const TRepairCase& C : kCases) {
    SCOPED_TRACE(C.What);
    const TTemplateRepair R = RepairTemplateBytes(C.In);
    EXPECT_EQ(R.Bytes, C.Out);
    EXPECT_EQ(R.Repaired, C.Repaired);
    // What one repair writes, the next one leaves alone.
    if (!C.Out.empty()) {
      EXPECT_EQ(RepairTemplateBytes(C.Out).Repaired, 0) << C.Out;
    }
  }
}

TEST(TagRepair, NamesWhatItLeavesWithItsPlace) {
  const std::string In =
      "{\\rtf1\n\\\\a\\cell b\\\\ \\\\A.{\\b x}\\\\\n"
      "{\\field{\\*\\fldinst HYPERLINK \"mailto:%5CObj.Email%5C\"}}}";
  const TTemplateRepair R = RepairTemplateBytes(In);
  EXPECT_EQ(R.Repaired, 1);
  ASSERT_EQ(R.Left.size(), 2u);
  EXPECT_EQ(R.Left[0].Line, 2);
  EXPECT_EQ(R.Left[0].Column, 1);
  EXPECT_EQ(R.Left[0].Reason, u"a table-cell boundary inside the tag");
  EXPECT_EQ(R.Left[1].Tag, u"Obj.Email");
  EXPECT_EQ(R.Left[1].Line, 3);
  EXPECT_EQ(R.Left[1].Column, 38);
  // The hyperlink's address is not touched.
  EXPECT_NE(R.Bytes.find("%5CObj.Email%5C"), std::string::npos);
}

TEST(TagRepair, ATagItsFallbackCountWouldHideIsNamed) {
  const TTemplateRepair R = RepairTemplateBytes(R"({\rtf1\uc9 \\A.N{\b \u225 zev}\\})");
  EXPECT_EQ(R.Repaired, 0);
  ASSERT_EQ(R.Left.size(), 1u);
  EXPECT_EQ(R.Left[0].Reason, u"the Unicode fallback count in force where it stands is above 8");
}

TEST(TagRepair, BytesOutsideTheTagsPassThrough) {
  // Bytes no code page maps stay exactly what they were.
  const std::string Head("{\\rtf1 \x81\x90\xff\xe9 ", 12);
  const TTemplateRepair R = RepairTemplateBytes(Head + R"(\\A.Pr}{\b ice\\ })" + "\x81}");
  EXPECT_EQ(R.Bytes, Head + R"(}{\b \\A.Price\\ })" + "\x81}");
}

struct TRepairFile : ::testing::Test {
  TTempDir Dir;
  std::string Damaged = R"({\rtf1 a \\A.Pr}{\b ice\\ b})";
};

TEST_F(TRepairFile, WritesOnlyWhenSomethingWasRepaired) {
  const std::string P = Dir.Write("t.rtf", Damaged);
  const TTemplateRepair Dry = RepairTemplateFile(FromUtf8(P), false, true);
  EXPECT_EQ(Dry.Repaired, 1);
  EXPECT_EQ(ReadBytes(P), Damaged);

  RepairTemplateFile(FromUtf8(P), true, false);
  EXPECT_EQ(ReadBytes(P), R"({\rtf1 a }{\b \\A.Price\\ b})");
  EXPECT_EQ(ReadBytes(Dir.File("t.bup")), Damaged);

  struct stat Before {
  }, After{};
  ::stat(P.c_str(), &Before);
  EXPECT_EQ(RepairTemplateFile(FromUtf8(P), false, false).Repaired, 0);
  ::stat(P.c_str(), &After);
  EXPECT_EQ(Before.st_ino, After.st_ino);  // not replaced
}

TEST_F(TRepairFile, FailuresLeaveTheOriginal) {
  EXPECT_THROW(RepairTemplateFile(FromUtf8(Dir.File("missing.rtf")), false, false), Exception);
  // A backup that cannot be made stops before the file is touched.
  const std::string P = Dir.Write("t.rtf", Damaged);
  std::filesystem::create_directory(Dir.File("t.bup"));
  Dir.Write("t.bup/keep", "x");
  EXPECT_THROW(RepairTemplateFile(FromUtf8(P), true, false), Exception);
  EXPECT_EQ(ReadBytes(P), Damaged);
}

}  // namespace
