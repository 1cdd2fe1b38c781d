#include "propsave/ini_text.h"

#include "platform/text.h"

std::u16string IniUpperKey(std::u16string_view S) {
  std::u16string R(S.size(), u'\0');
  for (size_t I = 0; I < S.size(); ++I) R[I] = UpperUnit(S[I]);
  return R;
}

bool IniSameText(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (A[I] != B[I] && UpperUnit(A[I]) != UpperUnit(B[I])) return false;
  return true;
}
