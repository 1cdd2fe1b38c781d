// Small text helpers shared by the settings store and the mask matcher: case folding for
// lookups that ignore letter case. Lines are trimmed of blanks (platform/text.h's TrimBlanks).
#pragma once

#include <string>
#include <string_view>

// The lookup key of a section or value name: every code unit upper-cased.
std::u16string IniUpperKey(std::u16string_view S);
