// The text toolkit every module shares: case rules, case-insensitive comparison, hex digits and
// blanks. Two case rules, named for what they do: the ASCII rule (a-z only) for keywords of
// formats, data and options, which are ASCII by definition; the Unicode rule (ICU, one UTF-16
// unit at a time, ASCII first) for names users write, such as fields, settings keys and tag
// texts.
#pragma once

#include <unicode/uchar.h>

#include <string_view>

// ---- The ASCII rule ----
inline char16_t AsciiUpper(char16_t C) {
  return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C;
}
bool EqualsAsciiNoCase(std::u16string_view A, std::u16string_view B);
bool EqualsAsciiNoCase(std::string_view A, std::string_view B);
// Whether S holds What at I (I <= S.size()); an empty What is found anywhere.
bool StartsWithAsciiNoCase(std::u16string_view S, size_t I, std::u16string_view What);

// ---- The Unicode rule ----
// The upper (lower) case of one unit; surrogate halves, and units whose case lies outside the
// basic plane, stay as they are.
inline char16_t UpperUnit(char16_t C) {
  if (C < 0x80) return AsciiUpper(C);
  if (C >= 0xD800 && C <= 0xDFFF) return C;
  const UChar32 U = u_toupper(C);
  return U <= 0xFFFF ? char16_t(U) : C;
}
inline char16_t LowerUnit(char16_t C) {
  if (C < 0x80) return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C;
  if (C >= 0xD800 && C <= 0xDFFF) return C;
  const UChar32 U = u_tolower(C);
  return U <= 0xFFFF ? char16_t(U) : C;
}

// Whether A and B are the same text under the Unicode rule.
inline bool EqualsNoCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (A[I] != B[I] && UpperUnit(A[I]) != UpperUnit(B[I])) return false;
  return true;
}

// The value of a hexadecimal digit (either case), -1 for anything else.
inline int HexDigitValue(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}

// ---- Blanks ----
// S without the leading and trailing units for which IsTrimmed holds.
template <typename TView, typename TPred>
TView TrimIf(TView S, TPred IsTrimmed) {
  while (!S.empty() && IsTrimmed(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsTrimmed(S.back())) S.remove_suffix(1);
  return S;
}

// Three meanings of blank, each for its own texts.
// Blank: every unit up to the space. Tag texts, template arguments and settings lines, into
// which word processors and hand edits carry stray control characters.
inline bool IsBlank(char16_t C) {
  return C <= u' ';
}
std::u16string_view TrimBlanks(std::u16string_view S);
// The C locale's white space (space, tab, LF, VT, FF, CR): layout texts and the output of
// system tools, where other controls are content.
inline bool IsAsciiSpace(char16_t C) {
  return C == u' ' || (C >= u'\t' && C <= u'\r');
}
std::u16string_view TrimAsciiSpace(std::u16string_view S);
std::string_view TrimAsciiSpace(std::string_view S);
// Spaces and tabs only: values in data files and command-line options, where a line break or a
// control character belongs to the value.
std::string_view TrimSpacesAndTabs(std::string_view S);
