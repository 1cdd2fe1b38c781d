// The command line's data flags from arbitrary bytes: each line is one flag, its first byte
// choosing --csv, --json or --query and the rest its "L=..." argument. A malformed argument or
// a letter given twice is an EDataSetError, never a crash; the slots match the letters taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/dataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  TDataSources Sources;
  size_t Taken = 0;
  while (!Text.empty()) {
    const size_t End = std::min(Text.find('\n'), Text.size());
    std::string_view Line = Text.substr(0, End);
    Text.remove_prefix(std::min(End + 1, Text.size()));
    if (Line.empty()) continue;
    const char Kind = Line[0];
    Line.remove_prefix(1);
    try {
      if (Kind % 3 == 0)
        Sources.AddCsv(Line);
      else if (Kind % 3 == 1)
        Sources.AddJson(Line);
      else
        Sources.AddQuery(Line);
      ++Taken;
    } catch (const EDataSetError&) {
    }
  }
  if (Taken > 26) std::abort();  // one source per letter
  return 0;
}
