// CSV and JSON datasets from arbitrary bytes: a dataset or an EDataSetError, never a crash;
// every field of a loaded dataset can be read on every record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/dataset.h"

namespace {

void ReadAll(TDataSet& DS) {
  for (DS.First(); !DS.Eof(); DS.Next())
    for (int I = 0; I < DS.FieldCount(); ++I) {
      TField& F = DS.Fields(I);
      (void)F.IsNull();
      (void)F.DisplayText();
      (void)F.AsBytes();
      try {
        (void)F.AsFloat();
        (void)F.AsDateTime();
      } catch (const EDataSetError&) {
      }
    }
  for (DS.Last(); !DS.Bof(); DS.Prior()) (void)DS.GetBookmark();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  // Blob cells name files; a folder that does not exist keeps the fuzzer off the disk.
  const std::u16string NoFolder = u"/nonexistent-tagsift-fuzz";
  try {
    ReadAll(*ParseCsvDataSet(Text, NoFolder));
  } catch (const EDataSetError&) {
  }
  try {
    ReadAll(*ParseJsonDataSet(Text, NoFolder));
  } catch (const EDataSetError&) {
  }
  return 0;
}
