// A settings file from arbitrary bytes read the way the program reads its own sections: the
// file list ([Main.lb] with ItemsCount and Item<n>), the window place ([Main_XY]) and the
// options, plus the same reads on the first sections the file has. Never a crash, and no count
// in the file may make the program build more items than the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/exception.h"
#include "propsave/prop_save_file.h"

namespace {

void ReadLikeTheProgram(TPropSaveFile& F, const std::u16string& Key, size_t Bytes) {
  std::vector<std::u16string> Items;
  F.ReadStrings(Key, Items);
  if (Items.size() > Bytes) std::abort();  // every item needs a line of the file
  for (const char16_t* Name : {u"Left", u"Right", u"Top", u"Bottom", u"WinMinMax", u"ItemIndex"})
    (void)F.ReadInteger(Key, Name, 0);
  (void)F.ReadBool(Key, u"Checked", false);
  (void)F.ReadFloat(Key, u"Value", 0);
  (void)F.ReadDateTime(Key, u"Date", 0);
  TFontValue Font;
  F.ReadFont(Key, Font, 1.25);
  F.DeleteStrings(Key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  TPropSaveFile F;
  F.SetDisableAll(false);
  std::istringstream In(Bytes);
  try {
    F.LoadFromStream(In);
  } catch (const Exception&) {
    return 0;
  }
  for (const char16_t* Key : {u"Main", u"Main.lb", u"Main_XY", u"Main.chBackup"})
    ReadLikeTheProgram(F, Key, Size);
  std::vector<std::u16string> Lines;
  F.GetStrings(Lines);
  // Every read looks through the file, so reading every section of a file of many sections
  // took most of each run; more sections than these take no other path.
  int Sections = 16;
  for (const std::u16string& Line : Lines)
    if (Line.size() > 2 && Line.front() == u'[' && Line.back() == u']' && Sections-- > 0)
      ReadLikeTheProgram(F, Line.substr(1, Line.size() - 2), Size);
  // The file has no name to be saved to on destruction: saving is not what is fuzzed here.
  F.SetDisableAll(true);
  return 0;
}
