// tagsift-cli clear-themedata: theme-data removal on each file, stopping at the first failure.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_text.h"
#include "cli/commands.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/utf.h"
#include "report/theme_data.h"

namespace {

struct TClearOptions {
  bool Backup = false;
  int CodePage = 0;
  std::vector<std::string> Files;
};

int RunClear(const TClearOptions& O) {
  // 0 stands for a flag not given and leaves the code page as it is.
  if (O.CodePage) SetAnsiCodePage(O.CodePage);
  for (const std::string& File : O.Files) {
    try {
      const bool Removed = ClearThemeData(FromUtf8(File), O.Backup);
      // endl flushes, so the outcome of a finished file is already visible while the next one is
      // worked on.
      std::cout << (Removed ? "removed: " : "unchanged: ") << File << std::endl;
    } catch (const Exception& E) {
      std::cerr << MessageLines(E.Message()) << std::endl;
      // Leaves the loop at once: with three files and a failure in the second, the first keeps its
      // change and the third is not touched.
      return 2;
    }
  }
  return 0;
}

void Setup(CLI::App& Root, int& ExitCode) {
  // The option bindings point into this object and are used after Setup returns; the callback's
  // shared pointer keeps it alive.
  auto O = std::make_shared<TClearOptions>();
  CLI::App* Cmd = Root.add_subcommand(
      "clear-themedata",
      "Cut the theme-data group (and everything after it) out of each RTF file, closing the\n"
      "document with \"}\". Prints \"removed: FILE\" or \"unchanged: FILE\"; stops at the first\n"
      "failure with exit status 2, else exits 0.");
  Cmd->add_flag("--backup", O->Backup,
                "Copy each file to the same name with the extension .bup first");
  AddCodePageOption(*Cmd, O->CodePage);
  Cmd->add_option("FILE", O->Files, "RTF files, processed in order")->required();
  Cmd->callback([O, &ExitCode] { ExitCode = RunClear(*O); });
}

const bool Registered = RegisterCommand(20, &Setup);

}  // namespace
