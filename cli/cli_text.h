// Text helpers shared by the subcommands.
#pragma once

#include <string>

namespace CLI {
class App;
}

// The message's lines (CR LF, CR or LF separated) joined by "\n", as UTF-8.
std::string MessageLines(const std::u16string& Message);

// Why V is no code page a --codepage option takes (a Windows code page we convert); empty
// when it is one.
std::string CodePageProblem(const std::string& V);
// The --codepage option of the commands that read templates.
void AddCodePageOption(CLI::App& Cmd, int& CodePage);
