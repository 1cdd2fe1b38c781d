// UTF-8 <-> UTF-16 for the program's edges (command line, JSON, file names). Invalid input
// becomes U+FFFD; it never throws.
#pragma once

#include <string>
#include <string_view>

std::u16string FromUtf8(std::string_view S);
// FromUtf8(S) appended to Out.
void AppendUtf8(std::u16string& Out, std::string_view S);
std::string ToUtf8(std::u16string_view S);
