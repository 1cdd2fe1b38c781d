/*
 * Gives tests throwaway folders, whole-file byte access and a scoped file size limit. Both classes
 * change system state in the constructor and undo it in the destructor, so the object's scope sets
 * how long the change lasts.
 */
#include "tests/support/files.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <system_error>

TFileSizeLimit::TFileSizeLimit(unsigned long long Bytes) {
  struct rlimit Old {};
  ::getrlimit(RLIMIT_FSIZE, &Old);
  FOldSoft = Old.rlim_cur;
  FOldHard = Old.rlim_max;
  FHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit Small = Old;
  // Only the soft limit drops; an unprivileged process could not raise a lowered hard limit again.
  Small.rlim_cur = rlim_t(Bytes);
  ::setrlimit(RLIMIT_FSIZE, &Small);
}

TFileSizeLimit::~TFileSizeLimit() {
  struct rlimit Old {};
  Old.rlim_cur = rlim_t(FOldSoft);
  Old.rlim_max = rlim_t(FOldHard);
  ::setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, FHandler);
}

TTempDir::TTempDir() {
  std::string Name = (std::filesystem::temp_directory_path() / "tagsift-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so Name holds the real path afterwards.
  if (!::mkdtemp(Name.data()))
    throw std::system_error(errno, std::generic_category(), "cannot create " + Name);
  FPath = Name;
}

TTempDir::~TTempDir() {
  // A test may have taken the owner's rights away to see a failure; give them back first.
  std::error_code Ec;
  std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, Ec);
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(FPath, Ec);
}

std::string TTempDir::File(const std::string& Name) const {
  return (FPath / Name).string();
}

std::string TTempDir::Write(const std::string& Name, const std::string& Bytes) const {
  const std::string P = File(Name);
  WriteBytes(P, Bytes);
  return P;
}

std::string ReadBytes(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are flushed before the
  // return.
  std::ofstream(Path, std::ios::binary) << Bytes;
}
