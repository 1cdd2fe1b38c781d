// tagsift-cli render --max-section-rows: a section that would never end stops with the
// template error naming it; sections within the limit render; bad values are refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string ReadAll(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// Runs the CLI without a shell; answers the exit status, stderr in Err.
int RunCli(std::vector<std::string> Args, const std::filesystem::path& ErrFile, std::string& Err) {
  Args.insert(Args.begin(), TAGSIFT_CLI);
  std::vector<char*> Argv;
  for (auto& A : Args) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, ErrFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t Pid = 0;
  int Code = -1;
  if (posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ) == 0) {
    int Status = 0;
    if (waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status)) Code = WEXITSTATUS(Status);
  }
  posix_spawn_file_actions_destroy(&Actions);
  Err = ReadAll(ErrFile);
  return Code;
}

class SectionLimitCli : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() /
          ("tagsift_section_limit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    std::ofstream(Dir / "names.csv") << "Name\nx\ny\nz\n";
    std::ofstream(Dir / "endless.txt") << "<\\\\scan();sep(.)\\\\r\\\\endscan()\\\\>";
    std::ofstream(Dir / "names.txt") << "<\\\\scan(A);sep(,)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\>";
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  int Render(const std::string& Template, const std::string& Limit, std::string& Err) {
    return RunCli({"render", (Dir / Template).string(), "-o", (Dir / "out.txt").string(), "--csv",
                   "A=" + (Dir / "names.csv").string(), "--max-section-rows", Limit},
                  Dir / "err.txt", Err);
  }
  std::filesystem::path Dir;
};

TEST_F(SectionLimitCli, EndlessSectionStopsWithTheSectionNamed) {
  std::string Err;
  EXPECT_EQ(Render("endless.txt", "100", Err), 2);
  EXPECT_EQ(Err,
            "Bad format of template file.\nSection \"scan();sep(.)\" exceeded the limit of "
            "100 rows.\n");
  EXPECT_FALSE(std::filesystem::exists(Dir / "out.txt"));
}

TEST_F(SectionLimitCli, SectionsWithinTheLimitRender) {
  std::string Err;
  EXPECT_EQ(Render("names.txt", "3", Err), 0) << Err;
  EXPECT_EQ(ReadAll(Dir / "out.txt"), "<x,y,z>");
  EXPECT_EQ(Render("names.txt", "2", Err), 2);
  EXPECT_NE(Err.find("Section \"scan(A);sep(,)\" exceeded the limit of 2 rows."), std::string::npos)
      << Err;
  // 0 switches the limit off.
  EXPECT_EQ(Render("names.txt", "0", Err), 0) << Err;
  EXPECT_NE(Render("names.txt", "-1", Err), 0);
  EXPECT_NE(Err.find("--max-section-rows"), std::string::npos) << Err;
}

}  // namespace
