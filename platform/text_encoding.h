// How text files are read and written: a leading byte-order mark names UTF-8 or UTF-16 in
// either byte order; a file without one is in the ANSI code page. Included files and the
// settings file are read this way.
#pragma once

#include <string>
#include <string_view>

// teNone is "unset": detect by byte-order mark on reading, ANSI without a mark on writing.
enum TTextEncoding { teNone, teAnsi, teUtf8, teUtf16LE, teUtf16BE };

// The encoding named by a leading byte-order mark of Bytes, teNone without one.
TTextEncoding DetectByteOrderMark(std::string_view Bytes);

// Decodes a text file's bytes. With Encoding set, its own mark is skipped when present; with
// teNone the mark decides and Encoding receives the encoding found (left teNone, meaning
// ANSI, when there is no mark). UTF-16 is read unit by unit as it stands, an unpaired
// surrogate included; an odd last byte, half a unit, becomes U+FFFD.
std::u16string DecodeTextFile(std::string_view Bytes, TTextEncoding& Encoding);
// The same with the mark deciding.
std::u16string DecodeTextFile(std::string_view Bytes);

// Encodes Text in Encoding, preceded by the encoding's mark where it has one (UTF-8 and
// UTF-16); teNone and teAnsi write the ANSI code page without a mark.
std::string EncodeTextFile(std::u16string_view Text, TTextEncoding Encoding);
