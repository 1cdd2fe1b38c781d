// Number, date-time and mask formats from arbitrary text: never a crash. The first 8 bytes
// give the value, the rest is the format.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const TFormatSettings FS = LocaleFormatSettings("cs_CZ");
  double Value = 0;
  if (Size >= 8) {
    std::memcpy(&Value, Data, 8);
    Data += 8;
    Size -= 8;
  }
  std::u16string Format;
  for (size_t I = 0; I < Size; I++) Format += char16_t(Data[I]);
  FormatFloat(Format, Value, FS);
  FormatDateTime(Format, std::isfinite(Value) ? std::fmod(Value, 3e6) : Value, FS);
  FormatMaskText(Format, Format, FS);
  double Back;
  TryStrToFloat(Format, Back, FS);
  TryStrToDateTime(Format, Back, FS);
  for (TFloatFormat F : {ffGeneral, ffExponent, ffFixed, ffNumber})
    FloatToStrF(Value, F, int(Size % 25) - 2, int(Size % 7), FS);
  return 0;
}
