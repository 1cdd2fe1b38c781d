// RTF to plain text on arbitrary input: never a crash, never a hang; only the documented
// nesting error may be thrown.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtf2text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::u16string Text;
  Text.reserve(Size + 6);
  Text += u"{\\rtf1";
  for (size_t I = 0; I < Size; I++) Text += char16_t(Data[I]);
  try {
    RtfToPlainText(Text);
    RtfToPlainText(Text.substr(6));
  } catch (const ERtfToTextError&) {
  }
  return 0;
}
