// Hand-edited settings files from arbitrary bytes: never a crash, and writing what was read
// then reading it again gives the same text (the file rules are a fixed point after one save).
// Also feeds the bytes to the inflater and the section-mask matcher.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/exception.h"
#include "platform/text_encoding.h"
#include "propsave/file_mask.h"
#include "propsave/mem_ini_file.h"
#include "propsave/zlib_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  TTextEncoding Encoding = teNone;
  std::u16string Text = DecodeTextFile(Bytes, Encoding);

  TMemIniFile Ini(u"");
  Ini.SetText(Text);
  std::u16string Written = Ini.GetText();
  TMemIniFile Again(u"");
  Again.SetText(Written);
  if (Again.GetText() != Written) std::abort();
  for (const std::u16string& Name : Ini.SectionNames()) {
    Ini.SectionExists(Name);
    Ini.ReadString(Name, Name, u"");
  }

  try {
    InflateBytes(Bytes);
  } catch (const Exception&) {
  }

  size_t Half = Text.size() / 2;
  MatchesMask(std::u16string_view(Text).substr(0, Half), std::u16string_view(Text).substr(Half));
  return 0;
}
