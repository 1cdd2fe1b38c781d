/* Runs a command and prints its wall time in seconds and its peak resident memory in KiB on one
 * line of stderr-free stdout ("SECONDS KIB"), so that every program of the benchmark page is
 * measured the same way. Exits with the command's status.
 *
 *   run_stat COMMAND [ARG...]
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: run_stat COMMAND [ARG...]\n");
    return 2;
  }
  struct timespec Start, End;
  clock_gettime(CLOCK_MONOTONIC, &Start);
  const pid_t Pid = fork();
  if (Pid < 0) return 2;
  if (Pid == 0) {
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    _exit(127);
  }
  int Status = 0;
  struct rusage Usage;
  if (wait4(Pid, &Status, 0, &Usage) < 0) return 2;
  clock_gettime(CLOCK_MONOTONIC, &End);
  const double Seconds = (double)(End.tv_sec - Start.tv_sec) + (End.tv_nsec - Start.tv_nsec) / 1e9;
  printf("%.4f %ld\n", Seconds, Usage.ru_maxrss);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 2;
}
