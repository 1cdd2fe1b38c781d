// Running the real tagsift-cli from a test: no shell, LANG fixed to C, stdout and stderr
// captured apart.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace clitest {

struct TCliRun {
  int Status = -1;  // the exit status; -1 when the program did not exit normally
  std::string Out, Err;
};

inline std::string ReadAll(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

inline void WriteAll(const std::filesystem::path& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

// Sends the child's stdout and stderr to two temporary files, waits for it to end and then reads
// both back. Files need no reader while the child runs, so output of a size that would fill a pipe
// cannot block it.
inline TCliRun RunTagsiftCli(std::vector<std::string> Args) {
  char OutName[] = "/tmp/tagsift_cli_out_XXXXXX";
  char ErrName[] = "/tmp/tagsift_cli_err_XXXXXX";
  const int OutFd = mkstemp(OutName), ErrFd = mkstemp(ErrName);
  // The program path goes first because posix_spawn takes Argv[0] as a path and does not search
  // PATH.
  Args.insert(Args.begin(), TAGSIFT_CLI);
  std::vector<char*> Argv;
  // These pointers refer into the strings of Args, so Args must not change from here until the
  // spawn.
  for (auto& A : Args) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  // Inherited LANG= and LC_ entries are skipped below, so the two set here have no rivals in the
  // list.
  std::vector<std::string> Env = {"LANG=C", "LC_ALL=C"};
  for (char** E = environ; *E; ++E)
    if (std::string(*E).rfind("LANG=", 0) != 0 && std::string(*E).rfind("LC_", 0) != 0)
      Env.emplace_back(*E);
  std::vector<char*> Envp;
  for (auto& E : Env) Envp.push_back(E.data());
  Envp.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, OutFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&Actions, ErrFd, STDERR_FILENO);
  pid_t Pid = 0;
  TCliRun R;
  // A failed spawn or a death by signal leaves R.Status at -1, which no exit status (0 to 255) can
  // equal.
  if (posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data()) == 0) {
    int Status = 0;
    if (waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status)) R.Status = WEXITSTATUS(Status);
  }
  posix_spawn_file_actions_destroy(&Actions);
  close(OutFd);
  close(ErrFd);
  R.Out = ReadAll(OutName);
  R.Err = ReadAll(ErrName);
  std::remove(OutName);
  std::remove(ErrName);
  return R;
}

}  // namespace clitest
