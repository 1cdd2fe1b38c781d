/*
 * Turns engine messages into UTF-8 lines for the console and defines the shared --codepage option,
 * whose value is checked during command line parsing.
 */
#include "cli/cli_text.h"

#include <CLI/CLI.hpp>

#include "platform/codepage.h"
#include "platform/utf.h"

std::string MessageLines(const std::u16string& Message) {
  std::u16string Out;
  for (size_t I = 0; I < Message.size(); ++I) {
    if (Message[I] == u'\r') {
      // Skips the LF of a CR LF pair, which would otherwise give two line breaks.
      if (I + 1 < Message.size() && Message[I + 1] == u'\n') ++I;
      Out += u'\n';
    } else {
      Out += Message[I];
    }
  }
  return ToUtf8(Out);
}

std::string CodePageProblem(const std::string& V) {
  try {
    return IsSupportedCodePage(std::stoi(V)) ? "" : "unsupported code page " + V;
  } catch (const std::exception&) {
    return "not a code page number: " + V;
  }
}

void AddCodePageOption(CLI::App& Cmd, int& CodePage) {
  Cmd.add_option("--codepage", CodePage,
                 "Windows code page of the files (default: from the locale, else 1252)")
      ->check(CodePageProblem);
}
