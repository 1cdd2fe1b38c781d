#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/utf.h"

namespace {

bool WriteAll(int Fd, std::string_view Bytes) {
  const char* P = Bytes.data();
  size_t Left = Bytes.size();
  while (Left > 0) {
    ssize_t N = ::write(Fd, P, Left);
    if (N < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    P += N;
    Left -= size_t(N);
  }
  return true;
}

}  // namespace

std::string PathToUtf8(const std::u16string& Path) {
  return ToUtf8(Path);
}

std::optional<std::string> ReadWholeFile(const std::u16string& Path) {
  std::string P = ToUtf8(Path);
  if (P.empty()) return std::nullopt;
  int Fd = ::open(P.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return std::nullopt;
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || S_ISDIR(St.st_mode)) {
    ::close(Fd);
    return std::nullopt;
  }
  std::string Data;
  if (St.st_size > 0) Data.reserve(size_t(St.st_size));
  char Buf[1 << 16];
  for (;;) {
    ssize_t N = ::read(Fd, Buf, sizeof Buf);
    if (N < 0) {
      if (errno == EINTR) continue;
      ::close(Fd);
      return std::nullopt;
    }
    if (N == 0) break;
    Data.append(Buf, size_t(N));
  }
  ::close(Fd);
  return Data;
}

bool WriteFileAtomic(const std::u16string& Path, std::string_view Bytes) {
  std::string P = ToUtf8(Path);
  if (P.empty()) return false;
  std::string Dir = ".";
  if (size_t Slash = P.rfind('/'); Slash != std::string::npos)
    Dir = Slash == 0 ? "/" : P.substr(0, Slash);
  struct stat St {};
  mode_t Mode = 0666 & ~[] {
    mode_t M = ::umask(0);
    ::umask(M);
    return M;
  }();
  bool Exists = ::stat(P.c_str(), &St) == 0;
  if (Exists) {
    if (S_ISDIR(St.st_mode)) return false;
    Mode = St.st_mode & 07777;
  }
  std::string Tmp = P + ".tmpXXXXXX";
  int Fd = ::mkstemp(Tmp.data());
  if (Fd < 0) return false;
  bool Ok = WriteAll(Fd, Bytes) && ::fchmod(Fd, Mode) == 0 && ::fsync(Fd) == 0;
  Ok = (::close(Fd) == 0) && Ok;
  if (Ok) Ok = ::rename(Tmp.c_str(), P.c_str()) == 0;
  if (!Ok) ::unlink(Tmp.c_str());
  return Ok;
}

bool AppendToFile(const std::u16string& Path, std::string_view Bytes) {
  std::string P = ToUtf8(Path);
  if (P.empty()) return false;
  int Fd = ::open(P.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (Fd < 0) return false;
  bool Ok = WriteAll(Fd, Bytes);
  return (::close(Fd) == 0) && Ok;
}

bool FileExists(const std::u16string& Path) {
  struct stat St {};
  std::string P = ToUtf8(Path);
  return !P.empty() && ::stat(P.c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

bool DirectoryExists(const std::u16string& Path) {
  struct stat St {};
  std::string P = ToUtf8(Path);
  return !P.empty() && ::stat(P.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool CopyFileReplace(const std::u16string& Source, const std::u16string& Target) {
  std::optional<std::string> Data = ReadWholeFile(Source);
  return Data && WriteFileAtomic(Target, *Data);
}
