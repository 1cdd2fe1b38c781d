/*
 * Opens and reads input files under a size limit for each kind of input, and answers simple
 * questions about paths. OpenInputFile does the checks and hands back a descriptor with the size
 * it saw; ReadWholeFile builds on it and applies the limit again to the bytes that really arrive.
 * The limits are process-wide atomics, so they can be changed while other threads read. Failures
 * come back as -1 or an empty optional, with the cause in Reason when the caller passes one.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/utf.h"

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kGiB = uint64_t(1) << 30;

// Indexed by the numeric value of TInputKind, so the order of the values must follow the
// enumeration. As a function-local static the array is built on first use, before any caller can
// read it.
std::array<std::atomic<uint64_t>, 6>& Limits() {
  static std::array<std::atomic<uint64_t>, 6> L{1 * kGiB,   1 * kGiB,  2 * kGiB,
                                                256 * kMiB, 64 * kMiB, 2 * kGiB};
  return L;
}

void SetReason(std::string* Reason, std::string Text) {
  if (Reason) *Reason = std::move(Text);
}

}  // namespace

std::string OsReason(int Errno) {
  char Buf[256];
  // The GNU strerror_r returns the text, which may or may not be Buf.
  std::string Text = ::strerror_r(Errno, Buf, sizeof Buf);
  return Text + ".";
}

uint64_t MaxInputSize(TInputKind Kind) {
  return Limits()[size_t(Kind)].load();
}

void SetMaxInputSize(TInputKind Kind, uint64_t Bytes) {
  Limits()[size_t(Kind)].store(Bytes);
}

void SetMaxInputSizeForAll(uint64_t Bytes) {
  for (auto& L : Limits()) L.store(Bytes);
}

std::string PathToUtf8(const std::u16string& Path) {
  return ToUtf8(Path);
}

// On success the caller owns the descriptor and must close it. Size is written only then; on every
// failure nothing stays open.
int OpenInputFile(const std::string& P, TInputKind Kind, uint64_t& Size, std::string* Reason) {
  if (P.empty()) {
    SetReason(Reason, OsReason(ENOENT));
    return -1;
  }
  // Non-blocking, so that opening a FIFO without a writer returns at once; it is refused
  // below like every other file that is not regular.
  const int Fd = ::open(P.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) {
    SetReason(Reason, OsReason(errno));
    return -1;
  }
  struct stat St {};
  if (::fstat(Fd, &St) != 0) {
    SetReason(Reason, OsReason(errno));
    ::close(Fd);
    return -1;
  }
  if (!S_ISREG(St.st_mode)) {
    SetReason(Reason, S_ISDIR(St.st_mode) ? OsReason(EISDIR) : "Not a regular file.");
    ::close(Fd);
    return -1;
  }
  const uint64_t Limit = MaxInputSize(Kind);
  if (uint64_t(St.st_size) > Limit) {
    SetReason(Reason, "The file is larger than the limit of " + std::to_string(Limit) + " bytes.");
    ::close(Fd);
    return -1;
  }
  Size = uint64_t(St.st_size);
  return Fd;
}

std::optional<std::string> ReadWholeFile(const std::u16string& Path, TInputKind Kind,
                                         std::string* Reason) {
  uint64_t Size = 0;
  const int Fd = OpenInputFile(ToUtf8(Path), Kind, Size, Reason);
  if (Fd < 0) return std::nullopt;
  const uint64_t Limit = MaxInputSize(Kind);
  std::string Data;
  // Size is only a reservation: the loop reads until end of file, so a file that shrank or grew
  // still yields what was read.
  Data.reserve(size_t(Size));
  char Buf[1 << 16];
  for (;;) {
    const ssize_t N = ::read(Fd, Buf, sizeof Buf);
    if (N < 0) {
      if (errno == EINTR) continue;
      SetReason(Reason, OsReason(errno));
      ::close(Fd);
      return std::nullopt;
    }
    if (N == 0) break;
    // A file that grows while it is read is held to the same limit.
    if (Data.size() + size_t(N) > Limit) {
      SetReason(Reason,
                "The file is larger than the limit of " + std::to_string(Limit) + " bytes.");
      ::close(Fd);
      return std::nullopt;
    }
    Data.append(Buf, size_t(N));
  }
  ::close(Fd);
  return Data;
}

// Links are followed, so a dangling link does not exist here, while a device or FIFO counts as a
// file.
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

// The source is read completely before the target is touched, so a failed read leaves the target
// as it was. The whole content is held in memory.
bool CopyFileReplace(const std::u16string& Source, const std::u16string& Target) {
  std::optional<std::string> Data = ReadWholeFile(Source);
  return Data && WriteFileAtomic(Target, *Data);
}
