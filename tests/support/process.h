// Running a program from a test: an argument vector (no shell), stdout and stderr read
// through pipes (no file names to clash between tests running at the same time), stdin empty.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TRunOptions {
  // Each member has its initialiser, so that callers name only what they set ({.Cwd = ...}).
  std::filesystem::path Cwd{};     // the child's working folder; empty: the test's own
  std::vector<std::string> Env{};  // "NAME=value" set over the inherited environment, in order
  bool ErrToOut = false;           // stderr joins stdout, in the order the program wrote them
};

struct TRun {
  int Status = -1;  // the exit status; -1 when the program did not start or exit normally
  std::string Out, Err;
};

// Runs Argv[0] (found on PATH when it has no slash) with Argv and waits for it.
TRun RunProgram(const std::vector<std::string>& Argv, const TRunOptions& Options = {});

// Whether an executable of that name is on PATH.
bool HaveProgram(const std::string& Name);
