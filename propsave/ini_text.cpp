/*
 * Upper-cases each UTF-16 code unit separately, so a key is as long as its name.
 */
#include "propsave/ini_text.h"

#include "platform/text.h"

std::u16string IniUpperKey(std::u16string_view S) {
  std::u16string R(S.size(), u'\0');
  for (size_t I = 0; I < S.size(); ++I) R[I] = UpperUnit(S[I]);
  return R;
}
