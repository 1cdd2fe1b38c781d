// tagsift-cli render: fills a template with data from CSV, JSON or SQLite and writes the report.
// Every option maps to one property of the engine; an option left out keeps the engine's
// default.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch.h"
#include "cli/cli_text.h"
#include "cli/commands.h"
#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/utf.h"
#include "report/RTFReport2.h"

namespace {

// Turns one command line into a single report or a batch of them. The options are parsed into one
// shared structure, where an optional member stays empty if its option was not given. Once parsing
// succeeds, the callback enters RunRender, which sets the code page and input limit first and then
// either hands over to RunBurst or opens the data sources, configures one engine and executes it.
// Configure serves both paths: a single report calls it directly, a batch receives it as a
// callback. Exceptions from either path end in RunRender, which turns them into exit status 2.
struct TRenderOptions {
  std::string Template, Output;
  std::vector<std::string> Csv, Json, Queries, Variables;
  std::string Database;
  std::string TemplateFormat = "auto";
  std::optional<int> CodePage, TxtCodePage, DefaultCharset;
  std::optional<std::string> Locale;
  std::optional<std::string> DateFormat, TimeFormat, NumericFormat, BooleanFormat, CalcFormat;
  std::optional<std::string> MemoFormat, FieldNotFound;
  bool RaiseUnknownField = false, ConvertScientific = false, Append = false;
  bool Open = false, Print = false;
  std::optional<std::string> Printer;
  std::optional<int> Copies;
  std::optional<int> MaxSectionRows;
  std::optional<uint64_t> MaxInputSize, MaxReportSize;
  std::optional<double> QueryTimeout;
  std::optional<int> MaxNestingDepth;
  // Batch generation: one report per group of the burst field.
  std::string Burst, Shard, Summary;
  std::vector<std::string> Filters;
  unsigned Jobs = 0;
};

// "auto" has no line of its own and takes the final return, as would any unlisted name. The
// membership check on --memo-format keeps other names out, so a new format has to be added both
// there and here, or it would silently act as "auto".
TMemoFormat MemoFormatFromName(const std::string& Name) {
  if (Name == "text") return mfText;
  if (Name == "rtf") return mfRTF;
  if (Name == "rtfline") return mfRTFLine;
  if (Name == "plain") return mfPlain;
  return mfAutoDetect;
}

// Copies the options onto an engine that has not run yet. Most setters are called only for options
// that were given, so an untouched property keeps the value the engine was built with.
void Configure(DEZIDizezu2& Rep, const TRenderOptions& O) {
  Rep.SetReportFile(FromUtf8(O.Template));
  // With --burst this is still the name pattern, not the name of one report file.
  Rep.SetOutputFile(FromUtf8(O.Output));
  Rep.SetTemplateFormat(O.TemplateFormat == "rtf"    ? tfRTF
                        : O.TemplateFormat == "text" ? tfText
                                                     : tfAutoDetect);
  // Without --locale the conventions come from the environment, so the same command can write
  // numbers and dates differently on two machines.
  Rep.FormatSettings = O.Locale ? LocaleFormatSettings(*O.Locale) : EnvironmentFormatSettings();
  // Text comparisons in conditions collate like the chosen locale too.
  if (O.Locale) Rep.CollationLocale = *O.Locale;
  // The test is whether the option was given, not whether its value is nonzero: --txt-codepage 0
  // holds a 0, passes the test and reaches the engine. The limits below that accept 0 for "no
  // limit" rely on the same distinction.
  if (O.TxtCodePage) Rep.SetTxtCodePage(*O.TxtCodePage);
  if (O.DefaultCharset) Rep.SetDefaultCharset(*O.DefaultCharset);
  if (O.DateFormat) Rep.SetDefaultDateFormat(FromUtf8(*O.DateFormat));
  if (O.TimeFormat) Rep.SetDefaultTimeFormat(FromUtf8(*O.TimeFormat));
  if (O.NumericFormat) Rep.SetDefaultNumericFormat(FromUtf8(*O.NumericFormat));
  if (O.BooleanFormat) Rep.SetDefaultBooleanFormat(FromUtf8(*O.BooleanFormat));
  if (O.CalcFormat) Rep.SetDefaultCalcFormat(FromUtf8(*O.CalcFormat));
  if (O.MemoFormat) Rep.SetDefaultMemoFormat(MemoFormatFromName(*O.MemoFormat));
  if (O.FieldNotFound) Rep.SetFieldNotFoundValue(FromUtf8(*O.FieldNotFound));
  // The flags can only switch a property on; a flag left out does not force the property to false.
  if (O.RaiseUnknownField) Rep.RaiseUnknownField = true;
  if (O.ConvertScientific) Rep.SetConvertScientificFormat(true);
  if (O.Append) Rep.SetAppendToFile(true);
  // Each entry is handed over whole as NAME=VALUE. The check in Setup has already made sure that
  // it contains an equals sign.
  TStrings Variables;
  for (const std::string& V : O.Variables) Variables.push_back(FromUtf8(V));
  Rep.SetVariables(Variables);
  // Printing would win over opening, but the parser refuses the two flags together, so at most one
  // of them is set here.
  Rep.SetActionAfter(O.Print ? aaPrint : O.Open ? aaShow : aaNone);
  // The cast keeps the value only because Setup limits --copies to 0 to 255; 256 would wrap to 0.
  if (O.Copies) Rep.PrintCopies = uint8_t(*O.Copies);
  if (O.MaxSectionRows) Rep.MaxSectionRows = *O.MaxSectionRows;
  if (O.MaxReportSize) Rep.MaxReportSize = *O.MaxReportSize;
  if (O.MaxNestingDepth) Rep.MaxNestingDepth = *O.MaxNestingDepth;
  if (O.Printer) {
    // The run empties PrinterName as it starts and the template may name a printer; the
    // command line has the last word, just before the report is printed.
    const std::u16string Printer = FromUtf8(*O.Printer);
    // The handler runs during the execution, after Configure has returned, so it captures its own
    // copy of the converted name and no reference to the local string. Calls with a record number
    // other than -1 leave the printer alone.
    Rep.SetOnReportProcess([Printer](DEZIDizezu2* Sender, int RecNbr, bool&) {
      if (RecNbr == -1) Sender->PrinterName = Printer;
    });
  }
}

// Passes the data source options on as text and opens nothing itself. The result of RunBatch
// becomes the exit status; an exception, such as one from a malformed shard, passes through to the
// handlers in RunRender.
int RunBurst(const TRenderOptions& O) {
  TBatchOptions B;
  B.Template = O.Template;
  B.Burst = O.Burst;
  B.Output = O.Output;
  B.Csv = O.Csv;
  B.Json = O.Json;
  B.Queries = O.Queries;
  B.Filters = O.Filters;
  B.Database = O.Database;
  // Jobs is 0 only when --jobs was not given, since the parser accepts 1 to 1024.
  // hardware_concurrency() may return 0 when the number of cores is unknown, and the maximum then
  // gives one job.
  B.Jobs = O.Jobs > 0 ? O.Jobs : std::max(1u, std::thread::hardware_concurrency());
  // The environment is passed in as a lookup function, which lets the "slurm" form take its
  // numbers from there.
  if (!O.Shard.empty())
    B.Shard = ParseShard(O.Shard, [](const char* Name) { return std::getenv(Name); });
  B.Summary = O.Summary;
  // Progress is shown only when stderr is a terminal, so a redirected log does not fill up with
  // it.
  B.Progress = isatty(STDERR_FILENO) == 1;
  B.QueryTimeout = O.QueryTimeout;
  // This is the same choice that Configure makes for each engine. Change both together, or the
  // batch and its reports would follow different conventions.
  B.FormatSettings = O.Locale ? LocaleFormatSettings(*O.Locale) : EnvironmentFormatSettings();
  // Capturing O by reference works because RunBatch is called within this function, while the
  // caller's options still exist.
  B.Configure = [&O](DEZIDizezu2& Rep) { Configure(Rep, O); };
  return RunBatch(B, std::cerr);
}

int RunRender(const TRenderOptions& O) {
  try {
    // The code page and the input limit are set before any source is opened and before the burst
    // branch, so that both paths run under them.
    if (O.CodePage) SetAnsiCodePage(*O.CodePage);
    if (O.MaxInputSize) SetMaxInputSizeForAll(*O.MaxInputSize);
    if (!O.Burst.empty()) return RunBurst(O);
    TDataSources Sources;
    if (O.QueryTimeout) Sources.SetQueryTimeout(*O.QueryTimeout);
    for (const std::string& C : O.Csv) Sources.AddCsv(C);
    for (const std::string& J : O.Json) Sources.AddJson(J);
    for (const std::string& Q : O.Queries) Sources.AddQuery(Q);
    if (!O.Database.empty()) Sources.SetDatabase(FromUtf8(O.Database));
    // Every source, the query time limit and the database have to be registered by now. The order
    // of the options on the command line does not matter, because nothing is registered until
    // parsing is over.
    Sources.Open();
    // Declared after Sources and therefore destroyed before it, so the engine does not outlive the
    // data sets it was given.
    DEZIDizezu2 Rep;
    Configure(Rep, O);
    Rep.Execute(Sources.DataSets());
    return 0;
  } catch (const EAbort&) {
    // An abort is the one failure here that prints no message; the status is still 2.
    return 2;
  } catch (const Exception& E) {
    std::cerr << MessageLines(E.Message()) << '\n';
  } catch (const std::bad_alloc&) {
    // This handler has to precede the one for std::exception, the base class of bad_alloc, which
    // would otherwise catch it and lose the template name.
    std::cerr << "Out of memory while rendering \"" << O.Template << "\".\n";
  } catch (const std::exception& E) {
    std::cerr << E.what() << '\n';
  }
  // Reached only from the handlers that have printed a message.
  return 2;
}

// Follows the validator convention of CLI11: an empty string accepts the value, any other text is
// the error shown. std::stoi throws for text without a number and for one too large for int, and
// both end as "not a code page number".
std::string CheckCodePage(const std::string& V, bool ZeroAllowed) {
  try {
    const int N = std::stoi(V);
    if (ZeroAllowed && N == 0) return "";
    return IsSupportedCodePage(N) ? "" : "unsupported code page " + V;
  } catch (const std::exception&) {
    return "not a code page number: " + V;
  }
}

// The options are bound to members of O, which are written only when main() parses, long after
// Setup has returned. The callback's copy of the shared pointer keeps the structure alive until
// then.
void Setup(CLI::App& Root, int& ExitCode) {
  auto O = std::make_shared<TRenderOptions>();
  CLI::App* Cmd = Root.add_subcommand(
      "render",
      "Fill TEMPLATE with data and write the report to OUTPUT.\n"
      "Data sets are named by letters A to Z as tags name them (A.Name); letters without a\n"
      "source stay empty. Exit status: 0 on success, 2 on failure (message on stderr).");
  Cmd->add_option("TEMPLATE", O->Template, "The template: an RTF file, or plain text (.txt)")
      ->required();
  Cmd->add_option("-o,--output", O->Output, "The report file to write")->required();
  // An option bound to a vector would otherwise go on taking the words that follow. With one value
  // per use, "--csv A=a.csv report.rtf" leaves report.rtf for TEMPLATE; a second file needs a
  // second --csv.
  Cmd->add_option("--csv", O->Csv, "L=FILE: data set L from a CSV file (header Name or Name:type)")
      ->allow_extra_args(false);
  Cmd->add_option("--json", O->Json, "L=FILE: data set L from a JSON file")
      ->allow_extra_args(false);
  Cmd->add_option("--db", O->Database, "FILE: the SQLite database the queries read");
  Cmd->add_option("--query", O->Queries, "L=SQL: data set L from a query against --db")
      ->allow_extra_args(false);
  Cmd->add_option("--var", O->Variables, "NAME=VALUE: a variable the template can name")
      ->allow_extra_args(false)
      ->check([](const std::string& V) -> std::string {
        return V.find('=') == std::string::npos ? "expected NAME=VALUE: " + V : "";
      });
  Cmd->add_option("--template-format", O->TemplateFormat,
                  "auto (default: .txt files are text templates), rtf or text")
      ->check(CLI::IsMember({"auto", "rtf", "text"}));
  Cmd->add_option("--codepage", O->CodePage,
                  "Windows code page of the template and the report (default: from the locale, "
                  "else 1252)")
      ->check([](const std::string& V) { return CheckCodePage(V, false); });
  Cmd->add_option("--txt-codepage", O->TxtCodePage,
                  "Windows code page field and variable values are converted to (0: none)")
      ->check([](const std::string& V) { return CheckCodePage(V, true); });
  Cmd->add_option("--default-charset", O->DefaultCharset,
                  "Font character set written in place of every fcharset0")
      ->check(CLI::Range(0, 255));
  Cmd->add_option("--locale", O->Locale,
                  "Number and date conventions: en_US, cs_CZ or de_DE (default: from the "
                  "environment, else en_US)")
      ->check([](const std::string& V) -> std::string {
        return IsKnownFormatLocale(V) ? "" : "unknown locale " + V + " (en_US, cs_CZ, de_DE)";
      });
  Cmd->add_option("--default-date-format", O->DateFormat, "Format of date and date-time fields");
  Cmd->add_option("--default-time-format", O->TimeFormat, "Format of time fields");
  Cmd->add_option("--default-numeric-format", O->NumericFormat, "Format of numeric fields");
  Cmd->add_option("--default-boolean-format", O->BooleanFormat,
                  "Format of Boolean fields, such as yes;no");
  Cmd->add_option("--default-calc-format", O->CalcFormat, "Format of calculation results");
  Cmd->add_option("--memo-format", O->MemoFormat,
                  "Memo fields without a format: text, rtf, auto (default), rtfline or plain")
      ->check(CLI::IsMember({"text", "rtf", "auto", "rtfline", "plain"}));
  Cmd->add_option("--field-not-found", O->FieldNotFound,
                  "Text written in place of a field that cannot be read");
  Cmd->add_flag("--raise-unknown-field", O->RaiseUnknownField,
                "A field that cannot be read fails the run");
  Cmd->add_flag("--convert-scientific", O->ConvertScientific,
                "Write numbers with an exponent as mantissa x 10 to a power");
  Cmd->add_flag("--append", O->Append,
                "Text templates: append to an existing OUTPUT instead of replacing it");
  CLI::Option* OpenOpt =
      Cmd->add_flag("--open", O->Open, "Open the report with its associated application");
  CLI::Option* PrintOpt = Cmd->add_flag("--print", O->Print, "Print the report");
  // Makes --open together with --print a parse error.
  OpenOpt->excludes(PrintOpt);
  Cmd->add_option("--printer", O->Printer, "Printer for --print (default: the default printer)")
      ->needs(PrintOpt);
  Cmd->add_option("--copies", O->Copies, "Copies for --print (default 1)")
      ->check(CLI::Range(0, 255))
      ->needs(PrintOpt);
  Cmd->add_option("--max-section-rows", O->MaxSectionRows,
                  "Stop with an error when one scan section passes over more than N records "
                  "(written or skipped); guards sections that never end (default 0: no limit)")
      ->check(CLI::Range(0, std::numeric_limits<int>::max()));
  Cmd->add_option("--max-input-size", O->MaxInputSize,
                  "Refuse any template, included file, data file or picture larger than BYTES "
                  "(default: 1 GiB for templates, 2 GiB for data, 256 MiB for pictures)");
  Cmd->add_option("--max-report-size", O->MaxReportSize,
                  "Stop when the report grows past N characters (default 1073741824; 0: no "
                  "limit)");
  Cmd->add_option("--query-timeout", O->QueryTimeout,
                  "Stop a query that runs longer than SECONDS (default 600; 0: no limit)")
      ->check(CLI::NonNegativeNumber);
  Cmd->add_option("--max-nesting-depth", O->MaxNestingDepth,
                  "Stop when scan sections nest deeper than N levels (default 256; 0: no limit)")
      ->check(CLI::Range(0, std::numeric_limits<int>::max()));
  CLI::Option* BurstOpt = Cmd->add_option(
      "--burst", O->Burst,
      "A.Field: one report per group of records of dataset A with equal Field (a key that comes "
      "back later joins its group); -o is then a name pattern such as "
      "'out/invoice-{A.Number}.rtf' or '{A.Date:yyyy-mm}'");
  Cmd->add_option("--filter", O->Filters,
                  "B=B.Field = A.Field: with --burst, dataset B holds per report only the "
                  "records matching the burst record")
      ->allow_extra_args(false)
      ->needs(BurstOpt);
  // The lower bound of 1 keeps 0 free to mean "not given", which RunBurst replaces with the number
  // of cores.
  Cmd->add_option("-j,--jobs", O->Jobs, "With --burst: reports rendered at once (default: cores)")
      ->check(CLI::Range(1u, 1024u))
      ->needs(BurstOpt);
  Cmd->add_option("--shard", O->Shard,
                  "K/N: with --burst, render only the groups whose number modulo N is K (from "
                  "0); slurm: K and N from the Slurm array task")
      ->needs(BurstOpt);
  Cmd->add_option("--summary", O->Summary,
                  "FILE: with --burst, one JSON line per report (key, file, bytes, status, "
                  "message)")
      ->needs(BurstOpt);
  // A batch can be neither opened nor printed. This also rules out --printer and --copies, since
  // both need --print.
  BurstOpt->excludes(OpenOpt)->excludes(PrintOpt);
  Cmd->callback([O, &ExitCode] { ExitCode = RunRender(*O); });
}

// The initializer runs before main() and adds the command to the list. The key 30 puts it between
// repair (25) and numtotext (40) in the help.
const bool Registered = RegisterCommand(30, &Setup);

}  // namespace
