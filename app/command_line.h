// The desktop program's own command line: help, version, and template files to add to the
// list (so that "Open with" from a file manager works). Qt's options (-style, -platform, ...)
// are taken out by the application object before the files are read.
#pragma once

#include <string>
#include <vector>

struct TCommandLine {
  bool Help = false;
  bool Version = false;
  // Absolute paths, in the order given.
  std::vector<std::string> Files;
  // Non-empty when the command line is wrong: the message for stderr.
  std::string Error;
};

// Args are the arguments after the program name. "--" ends the options; a later "-name" is a
// file. Relative paths are made absolute against the current folder.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

// The text of --help.
std::string CommandLineHelp();
