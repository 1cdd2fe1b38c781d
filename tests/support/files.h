// Files on disk for tests: a temporary folder of their own and byte-exact reading and writing.
// No Qt and no GoogleTest here, so that every test program (QtTest ones too) uses the same.
#pragma once

#include <filesystem>
#include <string>

// A fresh folder, named by mkdtemp under the system's temporary folder (TMPDIR), so that test
// programs running at the same time never share one; removed with its contents when it goes.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The path of Name inside the folder.
  std::string File(const std::string& Name) const;
  // Writes Bytes to Name inside the folder; answers its path.
  std::string Write(const std::string& Name, const std::string& Bytes) const;

 private:
  std::filesystem::path FPath;
};

// Lowers the file size limit for one scope, so that writes fail half-way as on a full disk
// (root included); the signal such a write raises is ignored meanwhile.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(unsigned long long Bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  unsigned long long FOldSoft = 0, FOldHard = 0;
  void (*FHandler)(int) = nullptr;
};

// The whole file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& Path);
// Replaces the file with Bytes exactly.
void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes);
