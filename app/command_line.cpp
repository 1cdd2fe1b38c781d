/*
 * Sorts the arguments in one pass into flags, file paths and an error message, and supplies the
 * help text, leaving printing and exit codes to the caller.
 */
#include "app/command_line.h"

#include <filesystem>

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  TCommandLine R;
  bool Options = true;
  for (const std::string& A : Args) {
    if (Options && A == "--") {
      Options = false;
    } else if (Options && (A == "-h" || A == "--help")) {
      R.Help = true;
    } else if (Options && A == "--version") {
      R.Version = true;
    } else if (Options && A.size() > 1 && A[0] == '-') {
      // Parsing goes on, so of several unknown options the last is reported. A lone "-" counts as
      // a file.
      R.Error = "tagsift: unknown option " + A + " (see tagsift --help)";
    } else if (!A.empty()) {
      std::error_code Ec;
      const std::filesystem::path P = std::filesystem::absolute(A, Ec);
      // If no absolute path can be had, the argument is kept as typed.
      R.Files.push_back(Ec ? A : P.lexically_normal().string());
    }
  }
  return R;
}

std::string CommandLineHelp() {
  return "Usage: tagsift [OPTION]... [FILE]...\n"
         "Check RTF and text report templates for broken tags and strip their theme data.\n"
         "Each FILE is added to the list of templates.\n"
         "\n"
         "Options:\n"
         "  -h, --help     Print this help and exit\n"
         "      --version  Print the version and exit\n";
}
