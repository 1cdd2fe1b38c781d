// Small helpers for tests that need files on disk: a fresh folder per test, byte-exact
// writing and reading.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::u16string U16(const std::string& S) {
  return std::u16string(S.begin(), S.end());
}

// A folder removed with its contents at the end of the test.
class TTempDir {
 public:
  TTempDir() {
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    FPath = std::filesystem::temp_directory_path() /
            ("tagsift_" + std::string(Info->test_suite_name()) + "_" + Info->name() + "_" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TTempDir() {
    std::error_code Ec;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, Ec);
    std::filesystem::remove_all(FPath, Ec);
  }
  std::string File(const std::string& Name) const { return (FPath / Name).string(); }
  std::string Write(const std::string& Name, const std::string& Bytes) const {
    const std::string P = File(Name);
    std::ofstream(P, std::ios::binary) << Bytes;
    return P;
  }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

inline std::string ReadBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}
