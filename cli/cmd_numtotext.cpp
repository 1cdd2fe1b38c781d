// tagsift-cli numtotext VALUE [--lang EN|CZ] [--currency MODE] [--subcurrency WORD]
//                             [--separator TEXT]
// Prints VALUE in words (UTF-8, one line) and exits 0; a VALUE that is not a number or whose
// magnitude is 10^15 or more is reported on stderr with exit status 2.
#include <charconv>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "numtotext/NumToText.h"
#include "platform/utf.h"

namespace {

struct TNumToTextOptions {
  std::string Value;
  std::string Language = "CZ";
  std::string Currency;
  std::string SubCurrency;
  std::string Separator = " ";
};

// Not strtod(): it follows the process locale, and VALUE is always written with ".".
// Returns 0 on success, 2 after reporting the failure.
int ParseValue(const std::string& Text, double& Value) {
  const char* First = Text.data();
  const char* Last = First + Text.size();
  // from_chars takes a minus sign but no plus sign; "+5" is a fair way to write 5.
  if (Text.size() > 1 && Text[0] == '+' && Text[1] != '-') ++First;
  const auto [Ptr, Ec] = std::from_chars(First, Last, Value);
  if (Ec == std::errc::result_out_of_range && Ptr == Last) {
    std::cerr << "Number out of range\n";
    return 2;
  }
  if (Ec != std::errc() || Ptr != Last || Text.empty()) {
    std::cerr << "\"" << Text
              << "\" is not a number (write it with \".\" as the decimal separator)\n";
    return 2;
  }
  return 0;
}

int Run(const TNumToTextOptions& O) {
  double Value = 0;
  if (int Rc = ParseValue(O.Value, Value)) return Rc;
  try {
    const std::u16string Words =
        NumberToWords(FromUtf8(O.Language), FromUtf8(O.Separator), FromUtf8(O.Currency),
                      FromUtf8(O.SubCurrency), Value);
    std::cout << ToUtf8(Words) << '\n';
    return 0;
  } catch (const std::exception& E) {
    std::cerr << E.what() << '\n';
    return 2;
  }
}

void Setup(CLI::App& Root, int& ExitCode) {
  auto Opts = std::make_shared<TNumToTextOptions>();
  CLI::App* Cmd = Root.add_subcommand("numtotext", "Spell a number or amount out in words");
  Cmd->add_option("VALUE", Opts->Value, "The number, with \".\" as the decimal separator")
      ->required();
  Cmd->add_option("--lang", Opts->Language, "Language of the words")
      ->check(CLI::IsMember({"EN", "CZ"}, CLI::ignore_case))
      ->capture_default_str();
  Cmd->add_option("--currency", Opts->Currency,
                  "\"short\" or \"long\" for the language's currency words, any other text as "
                  "the currency word, empty for none");
  Cmd->add_option("--subcurrency", Opts->SubCurrency,
                  "The word after the hundredths; empty for the language's own (Cents, haléřů)");
  Cmd->add_option("--separator", Opts->Separator, "Text between two words (default: one blank)");
  Cmd->callback([Opts, &ExitCode] { ExitCode = Run(*Opts); });
}

static bool Registered = RegisterCommand(40, &Setup);

}  // namespace
