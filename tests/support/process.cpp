/*
 * Starts a child with posix_spawnp, collects its output through two pipes and then reaps it.
 * RunProgram builds the argument and environment arrays, closes its own write ends, lets Drain
 * read until both pipes end, and only then waits for the exit status.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

std::string EnvName(const std::string& Entry) {
  return Entry.substr(0, Entry.find('='));
}

// The inherited environment with Overrides set over it; a later override of a name wins.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& Overrides) {
  std::vector<std::string> Env;
  for (char** E = environ; *E; ++E) Env.emplace_back(*E);
  for (const std::string& O : Overrides) {
    const std::string Name = EnvName(O);
    // Drops the inherited entry and any earlier override of the same name, so LC_ALL=C followed by
    // another LC_ALL leaves just the second.
    std::erase_if(Env, [&](const std::string& E) { return EnvName(E) == Name; });
    Env.push_back(O);
  }
  return Env;
}

// The pointers lead into Strings, which must stay alive and unchanged while they are used; the
// closing null ends the array for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& Strings) {
  std::vector<char*> P;
  for (std::string& S : Strings) P.push_back(S.data());
  P.push_back(nullptr);
  return P;
}

// Reads both pipes to their ends at once, so that a program filling one never waits on us.
void Drain(int OutFd, int ErrFd, std::string& Out, std::string& Err) {
  pollfd Fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
  std::string* Into[2] = {&Out, &Err};
  char Buf[65536];
  int Open = 2;
  while (Open > 0) {
    if (::poll(Fds, Open, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int I = 0; I < Open; ++I) {
      // Any event counts, not just POLLIN: a hang-up without data must reach read, which then
      // returns 0 and retires the pipe.
      if (!Fds[I].revents) continue;
      const ssize_t N = ::read(Fds[I].fd, Buf, sizeof Buf);
      if (N > 0) {
        Into[I]->append(Buf, size_t(N));
      } else if (N == 0 || errno != EINTR) {
        // This pipe is done: the other one, if any, moves to the first place.
        Fds[I] = Fds[1];
        Into[I] = Into[1];
        --Open;
        // The entries may have shifted, so the remaining revents are stale and poll has to run
        // again.
        break;
      }
    }
  }
}

}  // namespace

TRun RunProgram(const std::vector<std::string>& Argv, const TRunOptions& Options) {
  TRun R;
  int OutPipe[2], ErrPipe[2];
  // Close-on-exec leaves the child only the duplicates made below as its standard streams.
  if (::pipe2(OutPipe, O_CLOEXEC) != 0) return R;
  if (::pipe2(ErrPipe, O_CLOEXEC) != 0) {
    ::close(OutPipe[0]);
    ::close(OutPipe[1]);
    return R;
  }
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&Actions, Options.ErrToOut ? OutPipe[1] : ErrPipe[1],
                                   STDERR_FILENO);
  if (!Options.Cwd.empty()) posix_spawn_file_actions_addchdir_np(&Actions, Options.Cwd.c_str());
  std::vector<std::string> Args = Argv, Env = ChildEnvironment(Options.Env);
  std::vector<char*> ArgP = Pointers(Args), EnvP = Pointers(Env);
  pid_t Pid = 0;
  const int Rc = posix_spawnp(&Pid, ArgP[0], &Actions, nullptr, ArgP.data(), EnvP.data());
  posix_spawn_file_actions_destroy(&Actions);
  ::close(OutPipe[1]);
  ::close(ErrPipe[1]);
  if (Rc != 0) {
    ::close(OutPipe[0]);
    ::close(ErrPipe[0]);
    // posix_spawnp returns the error number itself, so Rc is used here and not errno.
    R.Err = "cannot start " + Argv[0] + ": " + std::strerror(Rc);
    return R;
  }
  // Reading comes before waitpid because a child blocked on a full pipe would never exit. The
  // write ends are closed by now; otherwise the pipes would never report their end.
  Drain(OutPipe[0], ErrPipe[0], R.Out, R.Err);
  ::close(OutPipe[0]);
  ::close(ErrPipe[0]);
  int Status = 0;
  while (::waitpid(Pid, &Status, 0) < 0)
    if (errno != EINTR) return R;
  // A child killed by a signal keeps the initial -1.
  if (WIFEXITED(Status)) R.Status = WEXITSTATUS(Status);
  return R;
}

bool HaveProgram(const std::string& Name) {
  const char* Path = std::getenv("PATH");
  std::string Dirs = Path ? Path : "/usr/bin:/bin";
  // The <= lets a trailing colon count: "/bin:" gives "/bin" and then an empty entry, which stands
  // for the current folder.
  for (size_t Start = 0; Start <= Dirs.size();) {
    size_t End = Dirs.find(':', Start);
    if (End == std::string::npos) End = Dirs.size();
    const std::string Dir = End > Start ? Dirs.substr(Start, End - Start) : ".";
    const std::filesystem::path Candidate = std::filesystem::path(Dir) / Name;
    std::error_code Ec;
    if (std::filesystem::is_regular_file(Candidate, Ec) && ::access(Candidate.c_str(), X_OK) == 0)
      return true;
    Start = End + 1;
  }
  return false;
}
