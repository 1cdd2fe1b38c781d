// The text toolkit every module shares: case rules, case-insensitive comparison and hex digits.
// Two case rules, named for what they do: the ASCII rule (a-z only) for keywords of formats,
// data and options, which are ASCII by definition; the Unicode rule (ICU, one UTF-16 unit at a
// time, ASCII first) for names users write, such as fields, settings keys and tag texts.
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

// The value of a hexadecimal digit (either case), -1 for anything else.
inline int HexDigitValue(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}
