// Running the real tagsift-cli from a test: the one process runner, with the locale fixed to C
// so that what the program derives from it (the ANSI code page, number formats) does not
// follow the machine the tests run on. Options.Env may set a locale of its own over it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"

namespace clitest {

inline TRun RunTagsiftCli(std::vector<std::string> Args, TRunOptions Options = {}) {
  Args.insert(Args.begin(), TAGSIFT_CLI);
  Options.Env.insert(Options.Env.begin(), {"LANG=C", "LC_ALL=C"});
  return RunProgram(Args, Options);
}

}  // namespace clitest
