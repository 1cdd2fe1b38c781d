// tagsift-cli render --max-section-rows: a section that would never end stops with the
// template error naming it; sections within the limit render; bad values are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/run_cli.h"

namespace {

// The CSV has three records, so limits of 3 and 2 lie on either side of the boundary.
class SectionLimitCli : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(Dir / "names.csv", "Name\nx\ny\nz\n");
    // This scan() names no dataset, unlike scan(A) below, and the test expects that only the row
    // limit ends it.
    WriteBytes(Dir / "endless.txt", "<\\\\scan();sep(.)\\\\r\\\\endscan()\\\\>");
    WriteBytes(Dir / "names.txt", "<\\\\scan(A);sep(,)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\>");
  }
  // Err is replaced on each call, so a test can reuse one string for several runs.
  int Render(const std::string& Template, const std::string& Limit, std::string& Err) {
    const TRun R = clitest::RunTagsiftCli(
        {"render", (Dir / Template).string(), "-o", (Dir / "out.txt").string(), "--csv",
         "A=" + (Dir / "names.csv").string(), "--max-section-rows", Limit});
    Err = R.Err;
    return R.Status;
  }
  TTempDir Temp;
  // Temp must stay declared before Dir: members are initialised in the order of declaration, and
  // Dir takes its value from Temp.
  const std::filesystem::path Dir = Temp.Path();
};

TEST_F(SectionLimitCli, EndlessSectionStopsWithTheSectionNamed) {
  std::string Err;
  EXPECT_EQ(Render("endless.txt", "100", Err), 2);
  EXPECT_EQ(Err,
            "Bad format of template file.\nSection \"scan();sep(.)\" exceeded the limit of "
            "100 rows.\n");
  // A run stopped by the limit must leave no partial report behind.
  EXPECT_FALSE(std::filesystem::exists(Dir / "out.txt"));
}

TEST_F(SectionLimitCli, SectionsWithinTheLimitRender) {
  std::string Err;
  EXPECT_EQ(Render("names.txt", "3", Err), 0) << Err;
  EXPECT_EQ(ReadBytes(Dir / "out.txt"), "<x,y,z>");
  // The limit is inclusive: the same three rows pass with 3 and fail with 2.
  EXPECT_EQ(Render("names.txt", "2", Err), 2);
  EXPECT_NE(Err.find("Section \"scan(A);sep(,)\" exceeded the limit of 2 rows."), std::string::npos)
      << Err;
  // 0 switches the limit off.
  EXPECT_EQ(Render("names.txt", "0", Err), 0) << Err;
  // A negative limit must fail with a message naming the option, not count as switched off like 0.
  EXPECT_NE(Render("names.txt", "-1", Err), 0);
  EXPECT_NE(Err.find("--max-section-rows"), std::string::npos) << Err;
}

}  // namespace
