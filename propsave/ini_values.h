// Text forms of the settings file's values that do not depend on the locale: integers
// (decimal, "$" or "0x" hexadecimal on reading) and the TAB escape "_#9_". Floats and
// date-times go through the locale format settings (platform/format.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A 32-bit integer from stored text: optional leading blanks and sign, then decimal digits,
// "$" and hexadecimal digits, or (when the text is longer than two characters) "0x" and
// hexadecimal digits. Hexadecimal takes up to 32 bits ("$FFFFFFFF" is -1). Nothing else may
// follow. Empty when the text is not such a number or does not fit.
std::optional<int32_t> IniTextToInt(std::u16string_view S);
std::u16string IniIntToText(int64_t V);

// TAB characters are stored as "_#9_" so that a value stays on its line.
std::u16string EncodeIniTabs(std::u16string_view S);
std::u16string DecodeIniTabs(std::u16string_view S);
