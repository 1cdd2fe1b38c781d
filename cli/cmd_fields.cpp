// tagsift-cli fields: the template-to-data contract (ReadTemplateContract) as text or JSON:
// the fields each dataset must have, the variables, the running totals and the files.
#include <iostream>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_text.h"
#include "cli/commands.h"
#include "platform/codepage.h"
#include "platform/utf.h"
#include "report/RTFReport2.h"
#include "report/lint.h"

namespace {

// One template per call, unlike the commands that take a list, so a failure ends the command.
// CodePage 0 means that the flag was not given.
struct TFieldsOptions {
  std::string File;
  std::string Format = "text";
  std::string TemplateFormat = "auto";
  int CodePage = 0;
};

// Joins line numbers for the text output: 3, 7 and 12 become "3, 7, 12", and an empty list gives
// an empty string.
std::string Lines(const std::vector<int>& L) {
  std::string S;
  for (int N : L) S += (S.empty() ? "" : ", ") + std::to_string(N);
  return S;
}

void PrintText(const TTemplateContract& C) {
  for (const auto& D : C.DataSets) {
    // The letter is narrowed to one byte, which is right for ASCII letters only. Json does the
    // same when it builds its key.
    std::cout << "dataset " << char(D.Letter) << '\n';
    for (const auto& F : D.Fields) {
      std::cout << "  " << ToUtf8(F.Name) << "  " << F.Type;
      // Formats are quoted because they may hold spaces, which also separate the columns of this
      // line.
      for (const auto& Format : F.Formats) std::cout << "  \"" << ToUtf8(Format) << '"';
      std::cout << "  line " << Lines(F.Lines) << '\n';
    }
  }
  // The headings here and below are printed only for groups that have entries, so a template that
  // reads nothing gives empty output. The JSON form keeps all four keys instead.
  if (!C.Variables.empty()) std::cout << "variables\n";
  for (const auto& V : C.Variables)
    std::cout << "  " << ToUtf8(V.Name) << "  line " << Lines(V.Lines) << '\n';
  if (!C.Totals.empty()) std::cout << "totals\n";
  for (const auto& T : C.Totals)
    std::cout << "  " << ToUtf8(T.Name) << "  registered " << Lines(T.Registered) << "  read "
              << Lines(T.Read) << '\n';
  if (!C.Files.empty()) std::cout << "files\n";
  for (const auto& F : C.Files)
    std::cout << "  " << F.Kind << "  " << ToUtf8(F.Path) << "  line " << F.Line << '\n';
}

nlohmann::json Json(const TTemplateContract& C) {
  // Made an object at the start, since a default json value is null: with no datasets the output
  // is {} and not null. The lists below are made arrays for the same reason.
  nlohmann::json DataSets = nlohmann::json::object();
  for (const auto& D : C.DataSets) {
    nlohmann::json Fields = nlohmann::json::object();
    for (const auto& F : D.Fields) {
      nlohmann::json Formats = nlohmann::json::array();
      for (const auto& Format : F.Formats) Formats.push_back(ToUtf8(Format));
      // Fields are keyed by name, so a name must be unique within its dataset or the later entry
      // would replace the earlier one. The keys come out sorted, not in template order.
      Fields[ToUtf8(F.Name)] = {{"formats", Formats}, {"type", F.Type}, {"lines", F.Lines}};
    }
    DataSets[std::string(1, char(D.Letter))] = {{"fields", Fields}};
  }
  nlohmann::json Variables = nlohmann::json::array(), Totals = nlohmann::json::array(),
                 Files = nlohmann::json::array();
  for (const auto& V : C.Variables)
    Variables.push_back({{"name", ToUtf8(V.Name)}, {"lines", V.Lines}});
  for (const auto& T : C.Totals)
    Totals.push_back({{"name", ToUtf8(T.Name)}, {"registered", T.Registered}, {"read", T.Read}});
  for (const auto& F : C.Files)
    Files.push_back({{"path", ToUtf8(F.Path)}, {"kind", F.Kind}, {"line", F.Line}});
  return {{"datasets", DataSets}, {"variables", Variables}, {"totals", Totals}, {"files", Files}};
}

int RunFields(const TFieldsOptions& O) {
  try {
    // Inside the try, so an error from setting the code page is reported like one from the
    // template.
    if (O.CodePage) SetAnsiCodePage(O.CodePage);
    DEZIDizezu2 Rep;
    Rep.SetReportFile(FromUtf8(O.File));
    Rep.SetTemplateFormat(O.TemplateFormat == "rtf"    ? tfRTF
                          : O.TemplateFormat == "text" ? tfText
                                                       : tfAutoDetect);
    // The whole contract is read before anything is printed, so a template that cannot be read
    // leaves standard output empty and just the error stream gets text.
    const TTemplateContract C = ReadTemplateContract(Rep);
    if (O.Format == "json")
      std::cout << Json(C).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    else
      PrintText(C);
    return 0;
  } catch (const Exception& E) {
    // The handlers print and then fall through to the return of 2 at the end. The one for
    // bad_alloc stands before its base class std::exception, which would otherwise catch it.
    std::cerr << MessageLines(E.Message()) << '\n';
  } catch (const std::bad_alloc&) {
    std::cerr << "Out of memory while reading \"" << O.File << "\".\n";
  } catch (const std::exception& E) {
    std::cerr << E.what() << '\n';
  }
  return 2;
}

void Setup(CLI::App& Root, int& ExitCode) {
  // Shared with the callback, because CLI11 fills the fields during parsing, when Setup has
  // already returned.
  auto O = std::make_shared<TFieldsOptions>();
  CLI::App* Cmd = Root.add_subcommand(
      "fields",
      "List what TEMPLATE reads: each dataset's fields (with formats, expected type and\n"
      "lines), the variables, the running totals and the included files.\n"
      "Exit status: 0, or 2 when the template cannot be read.");
  Cmd->add_option("TEMPLATE", O->File, "The template file")->required();
  Cmd->add_option("--format", O->Format, "Output: text (default) or json")
      ->check(CLI::IsMember({"text", "json"}));
  Cmd->add_option("--template-format", O->TemplateFormat,
                  "auto (default: .txt files are text templates), rtf or text")
      ->check(CLI::IsMember({"auto", "rtf", "text"}));
  AddCodePageOption(*Cmd, O->CodePage);
  // Runs when the subcommand has been parsed, and passes the result out through the reference to
  // the caller's ExitCode.
  Cmd->callback([O, &ExitCode] { ExitCode = RunFields(*O); });
}

// Initializing this constant is what registers the command, so it must stay even though its value
// is not read here.
const bool Registered = RegisterCommand(16, &Setup);

}  // namespace
