// Text helpers shared by the subcommands.
#pragma once

#include <string>

// The message's lines (CR LF, CR or LF separated) joined by "\n", as UTF-8.
std::string MessageLines(const std::u16string& Message);
