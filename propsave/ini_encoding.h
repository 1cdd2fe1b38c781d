// Text encodings of the plain settings file: a byte-order mark decides, else the ANSI code
// page. See docs/settings_file.md.
#pragma once

#include <string>
#include <string_view>

// teNone is "unset": detect by byte-order mark on reading, ANSI without a mark on writing.
enum TTextEncoding { teNone, teAnsi, teUtf8, teUtf16LE, teUtf16BE };

// The encoding named by a leading byte-order mark of Bytes, teNone without one.
TTextEncoding DetectByteOrderMark(std::string_view Bytes);

// Decodes a file's bytes. With Encoding set, its own mark is skipped when present; with
// teNone the mark decides and Encoding receives the encoding found (left teNone, meaning
// ANSI, when there is no mark).
std::u16string DecodeSettingsText(std::string_view Bytes, TTextEncoding& Encoding);

// Encodes Text in Encoding, preceded by the encoding's mark where it has one (UTF-8 and
// UTF-16); teNone and teAnsi write the ANSI code page without a mark.
std::string EncodeSettingsText(std::u16string_view Text, TTextEncoding Encoding);
