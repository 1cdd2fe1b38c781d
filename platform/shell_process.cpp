// posix_spawnp with file actions: the child gets its own argument vector and nothing is ever
// parsed by a shell. Children left running are remembered and reaped on later calls, so an
// application that xdg-open keeps in the foreground leaves no zombie behind for long.
#include "platform/shell_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

extern char** environ;

namespace {

std::vector<pid_t>& Detached() {
  static std::vector<pid_t> Pids;
  return Pids;
}

void ReapDetached() {
  auto& Pids = Detached();
  for (size_t I = 0; I < Pids.size();) {
    pid_t R = waitpid(Pids[I], nullptr, WNOHANG);
    if (R == Pids[I] || (R < 0 && errno == ECHILD)) {
      Pids[I] = Pids.back();
      Pids.pop_back();
    } else {
      I++;
    }
  }
}

int64_t MillisecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               Start)
      .count();
}

}  // namespace

TSpawnOutcome SpawnProgram(const std::vector<std::string>& Argv, const std::string& WorkDir,
                           bool CaptureOutput, int TimeoutMs) {
  ReapDetached();
  TSpawnOutcome Out;
  if (Argv.empty()) return Out;

  int Pipe[2] = {-1, -1};
  // Close-on-exec keeps the original ends out of started programs; the child gets its copy as
  // descriptor 1 through the dup2 action.
  if (CaptureOutput && pipe2(Pipe, O_CLOEXEC) != 0) return Out;

  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  if (CaptureOutput)
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
  else
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  if (!WorkDir.empty()) posix_spawn_file_actions_addchdir_np(&Actions, WorkDir.c_str());

  posix_spawnattr_t Attr;
  posix_spawnattr_init(&Attr);
  // The child starts with default signal handling whatever this process set up.
  sigset_t Default;
  sigemptyset(&Default);
  sigaddset(&Default, SIGPIPE);
  sigaddset(&Default, SIGCHLD);
  posix_spawnattr_setsigdefault(&Attr, &Default);
  // A blocked-signal mask is inherited through exec, so an empty one is set explicitly.
  sigset_t NoMask;
  sigemptyset(&NoMask);
  posix_spawnattr_setsigmask(&Attr, &NoMask);
  posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> Args;
  // The pointers borrow the strings of Argv, which must stay unchanged until the spawn; the null
  // entry ends the vector.
  for (const std::string& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
  Args.push_back(nullptr);

  pid_t Pid = -1;
  int Err = posix_spawnp(&Pid, Args[0], &Actions, &Attr, Args.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  posix_spawnattr_destroy(&Attr);
  // The parent's write end must be closed before reading, or the read loop would never see end of
  // file and would run to the timeout.
  if (CaptureOutput) close(Pipe[1]);
  if (Err != 0) {
    if (CaptureOutput) close(Pipe[0]);
    Out.Result = Err == ENOENT || Err == EACCES ? srNotFound : srFailed;
    return Out;
  }

  auto Start = std::chrono::steady_clock::now();
  if (CaptureOutput) {
    char Buf[4096];
    for (;;) {
      // The time left is counted from Start on each pass, so output arriving in small pieces can't
      // extend the limit: 9400 ms into a limit of 10000, poll waits at most 600.
      int64_t Left = TimeoutMs - MillisecondsSince(Start);
      if (Left <= 0) break;
      pollfd P{Pipe[0], POLLIN, 0};
      int N = poll(&P, 1, int(Left));
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) break;
      ssize_t R = read(Pipe[0], Buf, sizeof Buf);
      if (R < 0 && errno == EINTR) continue;
      if (R <= 0) break;
      Out.Output.append(Buf, size_t(R));
    }
    close(Pipe[0]);
  }

  for (;;) {
    int Status = 0;
    pid_t R = waitpid(Pid, &Status, WNOHANG);
    if (R == Pid) {
      Out.Result = srExited;
      // A program ended by a signal reports 128 plus its number, as shells do: signal 15 gives
      // 143.
      Out.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
      return Out;
    }
    if (R < 0 && errno != EINTR) return Out;
    if (MillisecondsSince(Start) >= TimeoutMs) break;
    usleep(10000);
  }
  if (CaptureOutput) {
    kill(Pid, SIGKILL);
    // SIGKILL can't be caught, so this blocking wait collects the child here and it needs no entry
    // in Detached.
    waitpid(Pid, nullptr, 0);
    Out.Result = srFailed;
    return Out;
  }
  Detached().push_back(Pid);
  Out.Result = srStillRunning;
  return Out;
}
