// Windows code pages on Linux. The "ANSI code page" is the process-wide page that template
// files, report files and settings files are read and written with: chosen from the locale as
// Windows would (cs/pl/hu/sk... 1250, ru/uk/bg... 1251, most Western languages 1252), default
// 1252, settable. Single-byte pages decode every byte to exactly one character, so text that
// nothing touched goes back out byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

// The ANSI code page in effect (initially chosen from the environment's locale).
int AnsiCodePage();
void SetAnsiCodePage(int CodePage);
// The page a locale name ("cs_CZ.UTF-8", "de", "C") maps to.
int CodePageForLocale(std::string_view LocaleName);
// True when CodePage is one we can convert (the single-byte Windows pages, 932/936/949/950
// through ICU, 65001).
bool IsSupportedCodePage(int CodePage);

// Bytes in CodePage to UTF-16.
std::u16string DecodeCodePage(std::string_view Bytes, int CodePage);
// UTF-16 to bytes in CodePage; characters the page lacks become its default character ("?").
std::string EncodeCodePage(std::u16string_view Text, int CodePage);

// EncodeCodePage into Text's own storage, for a text too large to hold twice: on return the
// first (result) bytes of Text.data() are the encoded text and Text's characters are gone.
// Only single-byte pages (one byte per character); answers nullopt, Text untouched, for others.
std::optional<size_t> EncodeCodePageInPlace(std::u16string& Text, int CodePage);

inline std::u16string DecodeAnsi(std::string_view Bytes) {
  return DecodeCodePage(Bytes, AnsiCodePage());
}
inline std::string EncodeAnsi(std::u16string_view Text) {
  return EncodeCodePage(Text, AnsiCodePage());
}

// The TxtCodePage conversion: Text (precomposed) to CodePage's bytes, each byte then read back
// as a character of the ANSI code page, so that writing the working text out with the ANSI
// page yields exactly CodePage's bytes.
std::u16string ConvertToCodePageAsAnsi(std::u16string_view Text, int CodePage);

// Reads the whole file at Path (shared with other readers and writers) and decodes it with
// CodePage. For single-byte pages the result is the only large buffer (two bytes per file
// byte). Regular files within the limit of Kind only (see ReadWholeFile); empty optional when
// the file cannot be opened or read, with the cause in *Reason.
std::optional<std::u16string> ReadFileDecoded(const std::u16string& Path, int CodePage,
                                              TInputKind Kind = TInputKind::Template,
                                              std::string* Reason = nullptr);

// The 256-entry decoding table of a single-byte page, or null for other pages.
const char16_t* SingleByteTable(int CodePage);
