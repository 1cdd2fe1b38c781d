// Text helpers shared by the subcommands.
#pragma once

#include <string>

namespace CLI {
class App;
}

// The message's lines (CR LF, CR or LF separated) joined by "\n", as UTF-8.
std::string MessageLines(const std::u16string& Message);

// The --codepage option of the commands that read templates: a Windows code page we convert.
void AddCodePageOption(CLI::App& Cmd, int& CodePage);
