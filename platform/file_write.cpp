// Writing users' files: the atomic replace and the all-or-nothing append.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "platform/files.h"
#include "platform/utf.h"

namespace {

constexpr const char* kNotRegular = "Not a regular file.";
// Temporary files are named kTemporaryStart, 16 hex digits of the target's hash, ".", and six
// random letters or digits.
constexpr std::string_view kTemporaryStart = ".tagsift-";
constexpr size_t kHashDigits = 16;
// Seconds after which an empty temporary file that nobody holds is taken for a leftover.
constexpr time_t kEmptyLeftoverAge = 3600;

bool WriteAll(int Fd, std::string_view Bytes) {
  const char* P = Bytes.data();
  size_t Left = Bytes.size();
  while (Left > 0) {
    const ssize_t N = ::write(Fd, P, Left);
    if (N < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    P += N;
    Left -= size_t(N);
  }
  return true;
}

bool Fail(std::string* Reason, std::string Text) {
  if (Reason) *Reason = std::move(Text);
  return false;
}

bool IsDevNull(const struct stat& St) {
  struct stat Null {};
  return S_ISCHR(St.st_mode) && ::stat("/dev/null", &Null) == 0 && St.st_rdev == Null.st_rdev;
}

// "Discard" output: the bytes go to /dev/null as they would to a file.
bool WriteDevNull(const std::string& P, std::string_view Bytes, std::string* Reason) {
  const int Fd = ::open(P.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (Fd < 0) return Fail(Reason, OsReason(errno));
  const bool Ok = WriteAll(Fd, Bytes);
  const int Err = errno;
  ::close(Fd);
  return Ok || Fail(Reason, OsReason(Err));
}

}  // namespace

std::string TemporaryFilePrefix(std::string_view Base) {
  uint64_t H = 14695981039346656037ull;  // FNV-1a
  for (unsigned char C : Base) H = (H ^ C) * 1099511628211ull;
  char Hex[17];
  std::snprintf(Hex, sizeof Hex, "%016llx", static_cast<unsigned long long>(H));
  return std::string(kTemporaryStart) + Hex + ".";
}

namespace {

// Set while a TDeferredSync lives on this thread.
thread_local bool DeferSync = false;

// The name of a temporary file of TemporaryFilePrefix's pattern, for any target.
bool IsAnyTemporaryName(std::string_view Name) {
  const size_t Start = kTemporaryStart.size();
  if (Name.size() != Start + kHashDigits + 1 + 6 || Name.substr(0, Start) != kTemporaryStart ||
      Name[Start + kHashDigits] != '.')
    return false;
  for (const char C : Name.substr(Start, kHashDigits))
    if (!((C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'))) return false;
  return true;
}

// Removes our own leftovers: regular files of ours whose name Matches (a target's prefix and a
// six-character random suffix) that no running write holds locked. A write locks its file just
// after making it, before its first byte: an empty file may be one that another process has
// only just made, so it goes only when it is old.
template <typename TMatch>
void RemoveOrphans(const std::string& Dir, TMatch Matches) {
  DIR* D = ::opendir(Dir.c_str());
  if (!D) return;
  const int DirFd = ::dirfd(D);
  const time_t Now = ::time(nullptr);
  while (const dirent* E = ::readdir(D)) {
    if (!Matches(std::string_view(E->d_name))) continue;
    struct stat St {};
    if (::fstatat(DirFd, E->d_name, &St, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(St.st_mode) ||
        St.st_uid != ::geteuid() || (St.st_size == 0 && Now - St.st_mtime < kEmptyLeftoverAge))
      continue;
    const int Fd = ::openat(DirFd, E->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (Fd < 0) continue;
    if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(DirFd, E->d_name, 0);
    ::close(Fd);
  }
  ::closedir(D);
}

// Creates Path, whose last six characters are replaced with a random name, as mkostemp does, but
// with Mode: a file that is new gets 0666 and the kernel narrows it by the umask (or the
// folder's default ACL). Learning the umask to widen mkostemp's 0600 would mean setting it, and
// the process-wide umask set by one thread while another reads it can be left at 0.
int CreateTemporary(std::string& Path, mode_t Mode) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 Random{std::random_device{}()};
  const size_t Tail = Path.size() - 6;
  for (int Try = 0; Try < 100; ++Try) {
    for (size_t I = Tail; I < Path.size(); ++I) Path[I] = kChars[Random() % (sizeof kChars - 1)];
    const int Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (Fd >= 0 || errno != EEXIST) return Fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool TAtomicFileWriter::Open(const std::u16string& Path, std::string* Reason) {
  Discard();
  FError = 0;
  std::string P = ToUtf8(Path);
  if (P.empty()) return Fail(Reason, OsReason(ENOENT));
  // A symbolic link stays a link: the file it names is the one replaced.
  // Anything but a link is known from this one look, which matters in a folder of thousands.
  struct stat St {};
  FExists = ::lstat(P.c_str(), &St) == 0;
  if (FExists && S_ISLNK(St.st_mode)) {
    char* Real = ::realpath(P.c_str(), nullptr);
    if (!Real) return Fail(Reason, OsReason(errno));
    P = Real;
    std::free(Real);
    FExists = ::stat(P.c_str(), &St) == 0;
  }
  if (!FExists && errno != ENOENT) return Fail(Reason, OsReason(errno));
  if (FExists) {
    if (S_ISDIR(St.st_mode)) return Fail(Reason, OsReason(EISDIR));
    if (!S_ISREG(St.st_mode)) {
      if (!IsDevNull(St)) return Fail(Reason, kNotRegular);
      FFd = ::open(P.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (FFd < 0) return Fail(Reason, OsReason(errno));
      FDevNull = true;
      return true;
    }
    // A rename would leave the other names on the old content.
    if (St.st_nlink > 1)
      return Fail(Reason, "The file has other hard links; replacing it would separate them.");
    FMode = St.st_mode & 07777;
    FUid = St.st_uid;
    FGid = St.st_gid;
  }
  const size_t Slash = P.rfind('/');
  FFolder = Slash == std::string::npos ? "." : (Slash == 0 ? "/" : P.substr(0, Slash));
  const std::string Base = Slash == std::string::npos ? P : P.substr(Slash + 1);
  const std::string Prefix = TemporaryFilePrefix(Base);
  if (!DeferSync)
    RemoveOrphans(FFolder, [&Prefix](std::string_view Name) {
      return Name.size() == Prefix.size() + 6 && Name.substr(0, Prefix.size()) == Prefix;
    });
  FTemporary = FFolder + "/" + Prefix + "XXXXXX";
  // An existing target's mode is given back at the commit; until then only we may read.
  FFd = CreateTemporary(FTemporary, FExists ? 0600 : 0666);
  if (FFd < 0) return Fail(Reason, OsReason(errno));
  // Held until the rename: a concurrent write to the same target sees the file is in use.
  ::flock(FFd, LOCK_EX);
  FTarget = std::move(P);
  return true;
}

bool TAtomicFileWriter::Write(std::string_view Bytes) {
  if (FFd < 0 || FError != 0) return false;
  if (WriteAll(FFd, Bytes)) return true;
  FError = errno;
  return false;
}

bool TAtomicFileWriter::Commit(std::string* Reason) {
  if (FFd < 0) return Fail(Reason, OsReason(EBADF));
  if (FDevNull) {
    const int Err = FError;
    Discard();
    return Err == 0 || Fail(Reason, OsReason(Err));
  }
  bool Ok = FError == 0;
  if (Ok && FExists && ::fchown(FFd, FUid, FGid) != 0)
    (void)!::fchown(FFd, uid_t(-1), FGid);  // not ours to give away: keep at least the group
  Ok = Ok && (!FExists || ::fchmod(FFd, FMode) == 0) && (DeferSync || ::fsync(FFd) == 0) &&
       ::rename(FTemporary.c_str(), FTarget.c_str()) == 0;
  const int Err = FError != 0 ? FError : errno;
  if (!Ok) {
    Discard();
    return Fail(Reason, OsReason(Err));
  }
  ::close(FFd);
  FFd = -1;
  if (DeferSync) return true;
  if (const int DirFd = ::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); DirFd >= 0) {
    ::fsync(DirFd);  // the rename itself survives a crash
    ::close(DirFd);
  }
  return true;
}

void TAtomicFileWriter::Discard() {
  if (FFd < 0) return;
  if (!FDevNull) ::unlink(FTemporary.c_str());
  ::close(FFd);
  FFd = -1;
  FDevNull = false;
}

TAtomicFileWriter::~TAtomicFileWriter() {
  Discard();
}

bool WriteFileAtomic(const std::u16string& Path, std::string_view Bytes, std::string* Reason) {
  TAtomicFileWriter Writer;
  if (!Writer.Open(Path, Reason)) return false;
  Writer.Write(Bytes);
  return Writer.Commit(Reason);
}

TDeferredSync::TDeferredSync() : FOuter(DeferSync) {
  DeferSync = true;
}
TDeferredSync::~TDeferredSync() {
  DeferSync = FOuter;
}

void RemoveWriteLeftovers(const std::u16string& Folder) {
  const std::string Dir = Folder.empty() ? "." : ToUtf8(Folder);
  RemoveOrphans(Dir, IsAnyTemporaryName);
}

bool SyncFileSystem(const std::u16string& Folder, std::string* Reason) {
  const std::string Dir = Folder.empty() ? "." : ToUtf8(Folder);
  const int Fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return Fail(Reason, OsReason(errno));
  const bool Ok = ::syncfs(Fd) == 0 && ::fsync(Fd) == 0;
  const int Err = errno;
  ::close(Fd);
  return Ok || Fail(Reason, OsReason(Err));
}

bool AppendToFile(const std::u16string& Path, std::string_view Bytes, std::string* Reason) {
  const std::string P = ToUtf8(Path);
  if (P.empty()) return Fail(Reason, OsReason(ENOENT));
  const int Fd = ::open(P.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) {
    // Nothing to append to: a new file, written whole or not at all.
    if (errno == ENOENT) return WriteFileAtomic(Path, Bytes, Reason);
    return Fail(Reason, OsReason(errno));
  }
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
    const int Err = errno;
    const bool Null = IsDevNull(St);
    ::close(Fd);
    if (Null) return WriteDevNull(P, Bytes, Reason);
    return Fail(Reason, St.st_mode == 0 ? OsReason(Err) : kNotRegular);
  }
  const off_t Old = ::lseek(Fd, 0, SEEK_END);
  bool Ok = Old >= 0 && WriteAll(Fd, Bytes) && ::fsync(Fd) == 0;
  const int Err = errno;
  // A partial append is cut off again: the file is as before or complete.
  if (!Ok && Old >= 0) (void)!::ftruncate(Fd, Old);
  Ok = (::close(Fd) == 0) && Ok;
  return Ok || Fail(Reason, OsReason(Err));
}
