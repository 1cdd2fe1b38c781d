// Starting programs for the shell services: an argument vector, no shell in between.
#pragma once

#include <string>
#include <vector>

enum TSpawnResult { srExited, srStillRunning, srNotFound, srFailed };

struct TSpawnOutcome {
  TSpawnResult Result = srFailed;
  int ExitCode = -1;   // valid for srExited
  std::string Output;  // standard output, when asked for
};

// Starts Argv[0] (looked up in PATH) with Argv, the working directory WorkDir when not empty,
// standard input and error on /dev/null, and waits up to TimeoutMs for it to end. With
// CaptureOutput its standard output is collected (and the program killed at the timeout);
// otherwise a program still running at the timeout is left running (srStillRunning) and
// reaped by a later call.
TSpawnOutcome SpawnProgram(const std::vector<std::string>& Argv, const std::string& WorkDir,
                           bool CaptureOutput, int TimeoutMs);
