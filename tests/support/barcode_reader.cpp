#include "tests/support/barcode_reader.h"

#include "tests/support/files.h"
#include "tests/support/process.h"

bool HaveZbar() {
  return HaveProgram("zbarimg");
}

std::string ZbarRead(const std::string& Png) {
  const TTempDir Dir;
  const std::string File = Dir.Write("barcode.png", Png);
  // UPC as itself and the add-on supplements: zbar does not report them so by default.
  std::string Out = RunProgram({"zbarimg", "-q", "--raw", "-Supca.enable", "-Supce.enable",
                                "-Sean2.enable", "-Sean5.enable", File})
                        .Out;
  while (!Out.empty() && (Out.back() == '\n' || Out.back() == '\r')) Out.pop_back();
  return Out;
}
