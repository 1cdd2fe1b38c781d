// Small text helpers shared by the settings store and the mask matcher: case folding for
// lookups that ignore letter case, and the trimming the file format applies to each line.
#pragma once

#include <string>
#include <string_view>

// The lookup key of a section or value name: every code unit upper-cased.
std::u16string IniUpperKey(std::u16string_view S);
bool IniSameText(std::u16string_view A, std::u16string_view B);
// Strips leading and trailing blanks and control characters (every code unit up to U+0020),
// the way hand-edited settings lines are cleaned.
std::u16string_view IniTrim(std::u16string_view S);
