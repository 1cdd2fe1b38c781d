// tagsift-cli repair: the tag repair of a render, written back into each template file.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_text.h"
#include "cli/commands.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/utf.h"
#include "report/tag_repair.h"

namespace {

// Runs the tag repair over a list of files and condenses the outcome into one exit status. The
// callback made in Setup passes the parsed options to RunRepair, which takes the files in order,
// reports on each and goes on after one that fails.
struct TRepairOptions {
  bool Backup = false;
  bool DryRun = false;
  int CodePage = 0;
  std::vector<std::string> Files;
};

int RunRepair(const TRepairOptions& O) {
  // 0 stands for "no code page given" and leaves the current one in place.
  if (O.CodePage) SetAnsiCodePage(O.CodePage);
  bool AnyFailed = false, AnyLeft = false;
  for (const std::string& File : O.Files) {
    // The try block sits inside the loop so that an Exception costs only the file that raised it.
    try {
      const TTemplateRepair R = RepairTemplateFile(FromUtf8(File), O.Backup, O.DryRun);
      if (R.Repaired)
        std::cout << (O.DryRun ? "would repair: " : "repaired: ") << File << " (" << R.Repaired
                  << " tags)\n";
      else
        std::cout << "unchanged: " << File << '\n';
      for (const TTagDiagnosis& D : R.Left)
        std::cout << "left: " << File << ':' << D.Line << ':' << D.Column << ": \"" << ToUtf8(D.Tag)
                  << "\": " << ToUtf8(D.Reason) << '\n';
      AnyLeft = AnyLeft || !R.Left.empty();
    } catch (const Exception& E) {
      // Flushed first so that the lines about earlier files come before this error when both
      // streams share a terminal or log.
      std::cout.flush();
      std::cerr << MessageLines(E.Message()) << std::endl;
      AnyFailed = true;
    }
  }
  std::cout.flush();
  // A failure outranks a tag left alone: with one file of each kind the status is 2, not 1.
  return AnyFailed ? 2 : AnyLeft ? 1 : 0;
}

void Setup(CLI::App& Root, int& ExitCode) {
  auto O = std::make_shared<TRepairOptions>();
  CLI::App* Cmd = Root.add_subcommand(
      "repair",
      "Rewrite each RTF template with every tag a word processor split (formatting codes,\n"
      "run splits, line feeds, bookmarks, comments, tracked changes) as one clean run, the\n"
      "codes kept in front of it. Prints \"repaired: FILE (N tags)\" or \"unchanged: FILE\", and\n"
      "\"left: FILE:LINE:COLUMN: ...\" with the reason for each tag it leaves as it is.\n"
      "Exit status: 2 if any file failed, else 1 if any tag was left, else 0.");
  Cmd->add_flag("--backup", O->Backup,
                "Copy each file to the same name with the extension .bup before rewriting it");
  Cmd->add_flag("--dry-run", O->DryRun, "Say what would be repaired; write nothing");
  AddCodePageOption(*Cmd, O->CodePage);
  Cmd->add_option("FILE", O->Files, "RTF files, processed in order")->required();
  Cmd->callback([O, &ExitCode] { ExitCode = RunRepair(*O); });
}

// The key 25 lists this command ahead of render.
const bool Registered = RegisterCommand(25, &Setup);

}  // namespace
