// tagsift-cli: the engine for scripts and CI. Exit statuses are documented per command in
// the README; a bad command line exits 2 like any other failure.
#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "data/dataset.h"
#include "tagsift_version.h"

namespace {

std::vector<std::pair<int, TCommandSetup>>& Commands() {
  static std::vector<std::pair<int, TCommandSetup>> List;
  return List;
}

}  // namespace

bool RegisterCommand(int Order, TCommandSetup Setup) {
  Commands().emplace_back(Order, Setup);
  return true;
}

int main(int argc, char** argv) {
  // A burst's workers query the database side by side.
  LeaveSqliteMemoryUncounted();
  CLI::App App{"tagsift-cli: check RTF report templates, strip theme data, render reports"};
  App.set_version_flag("--version", "tagsift-cli " TAGSIFT_VERSION, "Print the version and exit");
  App.require_subcommand(1);
  int ExitCode = 0;
  std::sort(Commands().begin(), Commands().end(),
            [](const auto& A, const auto& B) { return A.first < B.first; });
  for (const auto& C : Commands()) C.second(App, ExitCode);
  try {
    App.parse(argc, argv);
  } catch (const CLI::ParseError& E) {
    int Rc = App.exit(E);
    return Rc == 0 ? 0 : 2;
  }
  return ExitCode;
}
