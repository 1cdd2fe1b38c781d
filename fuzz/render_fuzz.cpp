// The whole render path from arbitrary bytes: the first byte picks the template kind, the
// bytes up to the first NUL are a CSV file for dataset A (its blob cells stay off the disk),
// the rest is the template. Never a crash or a hang: a report, a template error or an
// Exception. Small limits keep every run short; the report is discarded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/format.h"
#include "report/RTFReport2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const bool Rtf = (Data[0] & 1) != 0;
  std::string_view Rest(reinterpret_cast<const char*>(Data + 1), Size - 1);
  std::unique_ptr<TMemoryDataSet> A;
  if (const size_t Nul = Rest.find('\0'); Nul != std::string_view::npos) {
    try {
      A = ParseCsvDataSet(Rest.substr(0, Nul), u"/nonexistent-tagsift-fuzz", u"A");
    } catch (const EDataSetError&) {
    }
    Rest.remove_prefix(Nul + 1);
  }
  const std::u16string Template = DecodeAnsi(Rest);
  DEZIDizezu2 Rep;
  Rep.FormatSettings = LocaleFormatSettings("en_US");
  Rep.SetTemplateFormat(Rtf ? tfRTF : tfText);
  Rep.SetActionAfter(aaNone);
  Rep.SetOutputFile(u"/dev/null");
  // 65 536 characters and 100 rows: the paths of the defaults, limit errors included, at a sixth of
  // the cost. A few bytes that repeat a section to a report of a megabyte took most of each run.
  Rep.MaxReportSize = 1 << 16;
  Rep.MaxSectionRows = 100;
  Rep.MaxNestingDepth = 64;
  Rep.SetOnGetTemplateStr([&Template](DEZIDizezu2*, std::u16string& T) { T = Template; });
  try {
    Rep.Execute({A.get()});
  } catch (const Exception&) {
  }
  return 0;
}
