// cli/ holds the command-line program tagsift-cli, one source per subcommand. It may use the
// engine and everything under it (batch/, report/, data/, numtotext/, platform/) and the
// command-line and JSON libraries, never Qt; nothing depends on cli/.
//
// Each subcommand lives in its own cli/cmd_*.cpp and registers itself here; main() builds the
// application from the registered commands in their order key.
#pragma once

#include <CLI/CLI.hpp>

// Adds the subcommand to Root. The subcommand's callback stores its exit status in ExitCode.
using TCommandSetup = void (*)(CLI::App& Root, int& ExitCode);

// Order sorts the commands in --help. Returns true so it can initialise a static.
bool RegisterCommand(int Order, TCommandSetup Setup);
