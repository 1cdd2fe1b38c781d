/*
 * Compares text by the ASCII case rule and trims it at both ends, for UTF-16 and for byte strings.
 * The comparisons share one template, and the trims hand TrimIf their own test for a blank.
 * Trimmed views point into the caller's text and must not outlive it.
 */
#include "platform/text.h"

namespace {

template <typename TChar>
TChar AsciiUpperOf(TChar C) {
  // Units above 0x7F pass unchanged, so UTF-8 sequences must match byte for byte.
  return C >= TChar('a') && C <= TChar('z') ? TChar(C - 32) : C;
}

template <typename TView>
bool EqualsAscii(TView A, TView B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (AsciiUpperOf(A[I]) != AsciiUpperOf(B[I])) return false;
  return true;
}

}  // namespace

bool EqualsAsciiNoCase(std::u16string_view A, std::u16string_view B) {
  return EqualsAscii(A, B);
}

bool EqualsAsciiNoCase(std::string_view A, std::string_view B) {
  return EqualsAscii(A, B);
}

bool StartsWithAsciiNoCase(std::u16string_view S, size_t I, std::u16string_view What) {
  return S.size() - I >= What.size() && EqualsAscii(S.substr(I, What.size()), What);
}

std::u16string_view TrimBlanks(std::u16string_view S) {
  return TrimIf(S, IsBlank);
}

std::u16string_view TrimAsciiSpace(std::u16string_view S) {
  return TrimIf(S, IsAsciiSpace);
}

std::string_view TrimAsciiSpace(std::string_view S) {
  return TrimIf(S, [](char C) { return IsAsciiSpace(static_cast<unsigned char>(C)); });
}

std::string_view TrimSpacesAndTabs(std::string_view S) {
  return TrimIf(S, [](char C) { return C == ' ' || C == '\t'; });
}
