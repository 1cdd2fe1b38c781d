#include "propsave/ini_text.h"

#include <unicode/uchar.h>

char16_t IniUpperChar(char16_t C) {
  if (C < 0x80) return (C >= u'a' && C <= u'z') ? char16_t(C - 32) : C;
  // Surrogate halves are not characters on their own; keep them as they are.
  if (C >= 0xD800 && C <= 0xDFFF) return C;
  UChar32 U = u_toupper(UChar32(C));
  return U <= 0xFFFF ? char16_t(U) : C;
}

std::u16string IniUpperKey(std::u16string_view S) {
  std::u16string R(S.size(), u'\0');
  for (size_t I = 0; I < S.size(); ++I) R[I] = IniUpperChar(S[I]);
  return R;
}

bool IniSameText(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (A[I] != B[I] && IniUpperChar(A[I]) != IniUpperChar(B[I])) return false;
  return true;
}

std::u16string_view IniTrim(std::u16string_view S) {
  size_t B = 0, E = S.size();
  while (B < E && S[B] <= u' ') ++B;
  while (E > B && S[E - 1] <= u' ') --E;
  return S.substr(B, E - B);
}
