// tagsift-cli lint: every problem of each template with its place, as compilers print them,
// as JSON or as SARIF 2.1.0 for code-scanning services. The engine finds the problems
// (LintTemplate); this file only reads the flags and prints.
#include <iostream>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_text.h"
#include "cli/commands.h"
#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/utf.h"
#include "report/RTFReport2.h"
#include "report/lint.h"

namespace {

// Csv, Json and Queries keep the raw "L=..." arguments; TDataSources receives them unsplit. The
// optional members tell a flag that was not given from one that was.
struct TLintOptions {
  std::vector<std::string> Files;
  std::vector<std::string> Csv, Json, Queries, Variables;
  std::string Database;
  std::string Format = "text";
  std::string TemplateFormat = "auto";
  std::optional<int> CodePage;
  std::optional<std::string> Locale;
};

// Ok decides which part counts: when true, Report holds the findings; when false, Error holds the
// text and Report stays empty.
struct TFileResult {
  std::string File;
  bool Ok = false;
  std::string Error;
  TLintReport Report;
};

// The text, JSON and SARIF outputs share these two words. They are also valid SARIF levels, so
// changing them would break that format.
const char* SeverityName(TLintSeverity S) {
  return S == lsError ? "error" : "warning";
}

// Uses a new report object per file, so settings and state do not carry over from one template to
// the next. The data sets are shared by all files.
TFileResult LintFile(const TLintOptions& O, const std::string& File,
                     std::span<TDataSet* const> DataSets) {
  TFileResult R;
  R.File = File;
  DEZIDizezu2 Rep;
  Rep.SetReportFile(FromUtf8(File));
  Rep.SetTemplateFormat(O.TemplateFormat == "rtf"    ? tfRTF
                        : O.TemplateFormat == "text" ? tfText
                                                     : tfAutoDetect);
  Rep.FormatSettings = O.Locale ? LocaleFormatSettings(*O.Locale) : EnvironmentFormatSettings();
  // Set only with --locale; otherwise the report keeps its default collation while the formats
  // above come from the environment.
  if (O.Locale) Rep.CollationLocale = *O.Locale;
  TStrings Variables;
  for (const std::string& V : O.Variables) Variables.push_back(FromUtf8(V));
  Rep.SetVariables(Variables);
  // A failure is stored in the result and not printed, because the three output formats show it in
  // different places.
  try {
    R.Report = LintTemplate(Rep, DataSets);
    R.Ok = true;
  } catch (const Exception& E) {
    R.Error = MessageLines(E.Message());
  } catch (const std::bad_alloc&) {
    R.Error = "Out of memory while linting \"" + File + "\".";
  } catch (const std::exception& E) {
    R.Error = E.what();
  }
  return R;
}

void PrintText(const std::vector<TFileResult>& Results) {
  for (const TFileResult& R : Results) {
    if (!R.Ok) {
      // Sends out the problems of earlier files first, so that the two streams stay in order on a
      // terminal.
      std::cout.flush();
      std::cerr << R.File << ": error: " << R.Error << '\n';
      continue;
    }
    for (const TLintProblem& P : R.Report.Problems) {
      // The layout is file:line:column: severity: message [code], as in "a.rtf:12:5: warning:
      // ...", which editors can parse to jump to the place.
      std::cout << R.File << ':' << P.Line << ':' << P.Column << ": " << SeverityName(P.Severity)
                << ": " << ToUtf8(P.Message) << " [" << P.Code << "]\n";
      if (!P.Context.empty()) std::cout << "    " << ToUtf8(P.Context) << '\n';
    }
    // These notes appear in the text output alone. They are not problems, so they do not reach the
    // JSON or SARIF output and do not change the exit status.
    for (const std::u16string& F : R.Report.UnreadFields)
      std::cout << R.File << ": info: the data has the field " << ToUtf8(F)
                << " and the template never reads it\n";
  }
}

nlohmann::json ProblemJson(const TLintProblem& P) {
  return {{"code", P.Code},
          {"severity", SeverityName(P.Severity)},
          {"message", ToUtf8(P.Message)},
          {"line", P.Line},
          {"column", P.Column},
          {"tag", ToUtf8(P.Tag)},
          {"context", ToUtf8(P.Context)}};
}

nlohmann::json Json(const std::vector<TFileResult>& Results) {
  nlohmann::json Files = nlohmann::json::array();
  for (const TFileResult& R : Results) {
    nlohmann::json Entry{{"file", R.File}};
    // Has "problems" or "error" but not both. A template without problems still gets an empty
    // list, which sets it apart from one that failed.
    if (R.Ok) {
      nlohmann::json Problems = nlohmann::json::array();
      for (const TLintProblem& P : R.Report.Problems) Problems.push_back(ProblemJson(P));
      Entry["problems"] = std::move(Problems);
    } else {
      Entry["error"] = R.Error;
    }
    Files.push_back(std::move(Entry));
  }
  return {{"files", std::move(Files)}};
}

nlohmann::json Sarif(const std::vector<TFileResult>& Results) {
  nlohmann::json Rules = nlohmann::json::array();
  // Filled in step with Rules, so a code's position here is also the index of its rule in the
  // SARIF rule list.
  std::vector<std::string> Codes;
  for (const TLintRule& Rule : LintRules()) {
    Codes.push_back(Rule.Code);
    Rules.push_back({{"id", Rule.Code},
                     {"shortDescription", {{"text", Rule.Summary}}},
                     {"helpUri", std::string("docs/templates_lint.md#") + Rule.Code},
                     {"defaultConfiguration", {{"level", SeverityName(Rule.Severity)}}}});
  }
  nlohmann::json Out = nlohmann::json::array(), Notes = nlohmann::json::array();
  for (const TFileResult& R : Results) {
    const nlohmann::json Artifact = {{"uri", R.File}};
    // A file that could not be linted has no place or rule to report, so it becomes a tool
    // notification and not a result.
    if (!R.Ok) {
      Notes.push_back({{"level", "error"},
                       {"message", {{"text", R.Error}}},
                       {"locations", {{{"physicalLocation", {{"artifactLocation", Artifact}}}}}}});
      continue;
    }
    for (const TLintProblem& P : R.Report.Problems) {
      // The distance from the start is the ruleIndex: the code of the third rule gives 2. This
      // relies on every reported code being listed by LintRules().
      const auto Index = std::find(Codes.begin(), Codes.end(), P.Code) - Codes.begin();
      nlohmann::json Region = {{"startLine", P.Line}, {"startColumn", P.Column}};
      // The snippet is left out when there is no context, so the region then has a position alone.
      if (!P.Context.empty()) Region["snippet"] = {{"text", ToUtf8(P.Context)}};
      Out.push_back(
          {{"ruleId", P.Code},
           {"ruleIndex", Index},
           {"level", SeverityName(P.Severity)},
           {"message", {{"text", ToUtf8(P.Message)}}},
           {"locations",
            {{{"physicalLocation", {{"artifactLocation", Artifact}, {"region", Region}}}}}}});
    }
  }
  // columnKind tells readers how startColumn counts: in UTF-16 units, so a character outside the
  // basic plane takes two columns.
  nlohmann::json Run = {{"tool",
                         {{"driver",
                           {{"name", "tagsift-cli lint"},
                            {"informationUri", "docs/templates_lint.md"},
                            {"rules", std::move(Rules)}}}}},
                        {"columnKind", "utf16CodeUnits"},
                        {"results", std::move(Out)}};
  // One failed file is enough to make executionSuccessful false. Braced lists are evaluated left
  // to right, so Notes is tested before it is moved from.
  Run["invocations"] = {
      {{"executionSuccessful", Notes.empty()}, {"toolExecutionNotifications", std::move(Notes)}}};
  return {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
          {"version", "2.1.0"},
          {"runs", {std::move(Run)}}};
}

int RunLint(const TLintOptions& O) {
  // Declared outside the try because the data set pointers taken from it below are used until the
  // last template is linted.
  TDataSources Sources;
  try {
    if (O.CodePage) SetAnsiCodePage(*O.CodePage);
    // The sources are first collected from all flags and then opened once. A failure in this block
    // ends the command before any template is read, as the findings would depend on the missing
    // data.
    for (const std::string& C : O.Csv) Sources.AddCsv(C);
    for (const std::string& J : O.Json) Sources.AddJson(J);
    for (const std::string& Q : O.Queries) Sources.AddQuery(Q);
    if (!O.Database.empty()) Sources.SetDatabase(FromUtf8(O.Database));
    Sources.Open();
  } catch (const Exception& E) {
    std::cerr << MessageLines(E.Message()) << '\n';
    return 2;
  } catch (const std::exception& E) {
    std::cerr << E.what() << '\n';
    return 2;
  }
  const std::vector<TDataSet*> DataSets = Sources.DataSets();
  std::vector<TFileResult> Results;
  bool Errors = false, Warnings = false;
  // A failed template does not stop the loop; it counts as an error and the next one is linted.
  for (const std::string& File : O.Files) {
    Results.push_back(LintFile(O, File, DataSets));
    Errors = Errors || !Results.back().Ok;
    // The conditional picks which flag to set. A failed file has no problems to go through, so its
    // error is counted by the line above.
    for (const TLintProblem& P : Results.back().Report.Problems)
      (P.Severity == lsError ? Errors : Warnings) = true;
  }
  if (O.Format == "text") {
    PrintText(Results);
  } else {
    const nlohmann::json Doc = O.Format == "json" ? Json(Results) : Sarif(Results);
    // SARIF is indented by two spaces; plain JSON is one line. With the replace handler, a file
    // name that is not valid UTF-8 does not make dump throw.
    std::cout << Doc.dump(O.Format == "sarif" ? 2 : -1, ' ', false,
                          nlohmann::json::error_handler_t::replace)
              << '\n';
  }
  std::cout.flush();
  // Errors win over warnings: one error among many warnings gives 2, warnings alone give 1.
  return Errors ? 2 : Warnings ? 1 : 0;
}

void Setup(CLI::App& Root, int& ExitCode) {
  // Owned jointly with the callback, since the options below are written to after Setup has
  // returned.
  auto O = std::make_shared<TLintOptions>();
  CLI::App* Cmd = Root.add_subcommand(
      "lint",
      "Report every problem of each template before a run, with its line and column.\n"
      "Without data flags only what needs no data is checked; with them the template is also\n"
      "checked against the datasets' fields and types.\n"
      "Exit status: 2 if any error (or a file or data source failed), else 1 if any warning,\n"
      "else 0.");
  Cmd->add_option("TEMPLATE", O->Files, "Template files, linted in order")->required();
  // A list option would otherwise take all the words that follow. With one value per flag, "--csv
  // A=a.csv t.rtf" leaves t.rtf as the template, and more data sets need the flag again.
  Cmd->add_option("--csv", O->Csv, "L=FILE: data set L from a CSV file")->allow_extra_args(false);
  Cmd->add_option("--json", O->Json, "L=FILE: data set L from a JSON file")
      ->allow_extra_args(false);
  Cmd->add_option("--db", O->Database, "SQLite database file the queries read");
  Cmd->add_option("--query", O->Queries, "L=SQL: data set L from a query on --db")
      ->allow_extra_args(false);
  Cmd->add_option("--var", O->Variables, "NAME=VALUE: a variable the template can name")
      ->allow_extra_args(false);
  Cmd->add_option("--format", O->Format, "Output: text (default), json or sarif")
      ->check(CLI::IsMember({"text", "json", "sarif"}));
  Cmd->add_option("--template-format", O->TemplateFormat,
                  "auto (default: .txt files are text templates), rtf or text")
      ->check(CLI::IsMember({"auto", "rtf", "text"}));
  // Defined here and not through AddCodePageOption, which binds a plain int, while this command
  // keeps an optional. The value check is the shared one.
  Cmd->add_option("--codepage", O->CodePage,
                  "Windows code page the files are read with (default: from the locale, else 1252)")
      ->check(CodePageProblem);
  Cmd->add_option("--locale", O->Locale, "Number and date formats of this locale (en_US, cs_CZ)");
  Cmd->callback([O, &ExitCode] { ExitCode = RunLint(*O); });
}

// Registers the command as a side effect of static initialization; without this constant Setup
// would not be used.
const bool Registered = RegisterCommand(15, &Setup);

}  // namespace
