// tagsift-cli check: the engine's tag check on each file, as text or JSON.
#include <iostream>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_text.h"
#include "cli/commands.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "report/RTFReport2.h"

namespace {

// Filled by CLI11 through the bindings made in Setup. A CodePage of 0 and an empty MaxInputSize
// mean that the flag was not given, and RunCheck then leaves the engine's own setting alone.
struct TCheckOptions {
  bool ExtractInnerTags = false;
  bool Explain = false;
  std::string Format = "text";
  std::string TemplateFormat = "auto";
  int CodePage = 0;
  std::optional<uint64_t> MaxInputSize;
  std::vector<std::string> Files;
};

// Runs the check on one file; false with Error set when it fails.
bool CheckFile(const TCheckOptions& O, const std::string& File, TStrings& Tags,
               TStrings& Suspicious, std::vector<TTagDiagnosis>& Explained, std::string& Error) {
  DEZIDizezu2 Rep;
  Rep.SetReportFile(FromUtf8(File));
  // The option's IsMember check admits just three words, so the last branch stands for "auto".
  Rep.SetTemplateFormat(O.TemplateFormat == "rtf"    ? tfRTF
                        : O.TemplateFormat == "text" ? tfText
                                                     : tfAutoDetect);
  try {
    Rep.ExtractCheckTags(&Tags, &Suspicious, O.ExtractInnerTags);
    // Runs in the same try as the check, so a failure here fails the whole file even though its
    // tags were already listed.
    if (O.Explain) Explained = Rep.DiagnoseTags();
    return true;
  } catch (const Exception& E) {
    Error = MessageLines(E.Message());
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the one for std::exception, the base class of bad_alloc, or
    // the message would lose the file name.
    Error = "Out of memory while checking \"" + File + "\".";
  } catch (const std::exception& E) {
    Error = E.what();
  }
  return false;
}

nlohmann::json ExplainJson(const std::vector<TTagDiagnosis>& Explained) {
  nlohmann::json List = nlohmann::json::array();
  // The reason is null for a repairable tag, so the key is there in both cases and a reader can
  // test its value.
  for (const TTagDiagnosis& D : Explained)
    List.push_back(
        {{"tag", ToUtf8(D.Tag)},
         {"kinds", tagtext::DamageNames(D.Kinds)},
         {"line", D.Line},
         {"column", D.Column},
         {"repairable", D.Repairable},
         {"reason", D.Repairable ? nlohmann::json() : nlohmann::json(ToUtf8(D.Reason))}});
  return List;
}

void PrintExplained(const std::vector<TTagDiagnosis>& Explained) {
  std::cout << "explained: " << Explained.size() << '\n';
  for (const TTagDiagnosis& D : Explained) {
    std::cout << "? " << ToUtf8(D.Tag) << " (line " << D.Line << ", column " << D.Column << "): ";
    const auto Names = tagtext::DamageNames(D.Kinds);
    // The separator goes before every name but the first, so two kinds print as "a, b".
    for (size_t I = 0; I < Names.size(); ++I) std::cout << (I ? ", " : "") << Names[I];
    if (D.Repairable)
      std::cout << "; repairable\n";
    else
      std::cout << "; cannot be repaired: " << ToUtf8(D.Reason) << '\n';
  }
}

int RunCheck(const TCheckOptions& O) {
  // Both settings apply beyond a single report object, so they are made once, before the first
  // file is read.
  if (O.CodePage) SetAnsiCodePage(O.CodePage);
  if (O.MaxInputSize) SetMaxInputSizeForAll(*O.MaxInputSize);
  bool AnyFailed = false, AnySuspicious = false;
  const bool Json = O.Format == "json";
  nlohmann::json Files = nlohmann::json::array();
  for (const std::string& File : O.Files) {
    TStrings Tags, Suspicious;
    std::vector<TTagDiagnosis> Explained;
    std::string Error;
    // A failed file does not end the loop. It is remembered in AnyFailed and the files after it
    // are still checked.
    const bool Ok = CheckFile(O, File, Tags, Suspicious, Explained, Error);
    AnyFailed = AnyFailed || !Ok;
    AnySuspicious = AnySuspicious || !Suspicious.empty();
    if (Json) {
      // An entry holds the file name and then either the tag lists or the error, never both, so a
      // reader can tell a failure by the "error" key.
      nlohmann::json Entry{{"file", File}};
      if (Ok) {
        nlohmann::json T = nlohmann::json::array(), S = nlohmann::json::array();
        for (const auto& Tag : Tags) T.push_back(ToUtf8(Tag));
        for (const auto& Tag : Suspicious) S.push_back(ToUtf8(Tag));
        Entry["tags"] = std::move(T);
        Entry["suspicious"] = std::move(S);
        if (O.Explain) Entry["explain"] = ExplainJson(Explained);
      } else {
        Entry["error"] = Error;
      }
      Files.push_back(std::move(Entry));
      // JSON prints nothing yet: the entries are collected and written as one document after the
      // loop.
      continue;
    }
    std::cout << "== " << File << '\n';
    if (!Ok) {
      // Standard output is buffered and the error stream is not, so without the flush the error
      // could show up before the heading of its file.
      std::cout.flush();
      std::cerr << Error << '\n';
      continue;
    }
    for (const auto& Tag : Tags) std::cout << ToUtf8(Tag) << '\n';
    std::cout << "suspicious: " << Suspicious.size() << '\n';
    for (const auto& Tag : Suspicious) std::cout << "! " << ToUtf8(Tag) << '\n';
    if (O.Explain) PrintExplained(Explained);
  }
  if (Json) {
    const nlohmann::json Doc{{"files", std::move(Files)}};
    // A file name given in another encoding than UTF-8 must not stop the output.
    std::cout << Doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
  std::cout.flush();
  // Failure outranks suspicion: with one unreadable file and one that has suspicious tags the
  // result is 2.
  return AnyFailed ? 2 : AnySuspicious ? 1 : 0;
}

void Setup(CLI::App& Root, int& ExitCode) {
  // Shared because CLI11 writes the parsed values into these fields after Setup has returned. The
  // callback's copy of the pointer keeps them alive until then.
  auto O = std::make_shared<TCheckOptions>();
  CLI::App* Cmd = Root.add_subcommand(
      "check",
      "List the tags of each template file and the suspicious ones (holding \\, { or }).\n"
      "Exit status: 2 if any file failed, else 1 if any tag is suspicious, else 0.");
  Cmd->add_flag("--extract-inner-tags", O->ExtractInnerTags,
                "Move RTF formatting codes (and a single stray brace) out of each tag first");
  Cmd->add_flag("--explain", O->Explain,
                "Say for each tag a word processor damaged what split it, its line and column, "
                "and why it cannot be repaired when it cannot");
  Cmd->add_option("--format", O->Format, "Output: text (default) or json")
      ->check(CLI::IsMember({"text", "json"}));
  Cmd->add_option("--template-format", O->TemplateFormat,
                  "auto (default: .txt files are text templates), rtf or text")
      ->check(CLI::IsMember({"auto", "rtf", "text"}));
  // Bound to an optional, so a limit of 0 given by the user still differs from no flag at all.
  Cmd->add_option("--max-input-size", O->MaxInputSize,
                  "Refuse a template larger than BYTES (default 1 GiB)");
  AddCodePageOption(*Cmd, O->CodePage);
  Cmd->add_option("FILE", O->Files, "Template files, checked in order")->required();
  // ExitCode is held by reference, so the caller's variable must outlive the parsing, which is
  // when the callback runs.
  Cmd->callback([O, &ExitCode] { ExitCode = RunCheck(*O); });
}

// The constant exists for its initializer: the call hands Setup to the command registry during
// static initialization, and nothing else here refers to Setup.
const bool Registered = RegisterCommand(10, &Setup);

}  // namespace
