// report/ holds the report engine, one source per concern (loading, tag scanner and check,
// execution, sections, conditions, field tags, expressions, pictures, barcodes, lint, repair).
// It has no Qt and may depend on data/, numtotext/, platform/ and kitcfg/ only; batch/, cli/
// and app/ build on it. This header is the component's public face: the properties, events
// and operations an embedding application uses. The state of a run and the stages that act on
// it are private to report/ (report/report_run.h).
//
// The report engine DEZIDizezu2: reads an RTF or plain-text template, finds the tags written
// between doubled backslashes and either lists them (the check) or fills them with data (the
// run). The engine works on the whole template as one UTF-16 string, decoded from the file's
// bytes with the ANSI code page; positions given to and returned by its routines count code
// units from 1, 0 meaning "not found".
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"
#include "platform/format.h"
#include "platform/variant.h"
#include "report/tag_text.h"

class TDataSet;
class TField;
class TBitmap;
class DEZIDizezu2;
namespace engine {
class TReportRun;
}

// A list of strings (lines). Lists the component owns are held by value; lists a caller hands
// to an operation are passed by pointer and stay the caller's.
using TStrings = std::vector<std::u16string>;

enum TTemplateFormat { tfAutoDetect, tfRTF, tfText };
enum TRTFTextFormat { frmBold, frmItalic, frmUnderline };
// A set of TRTFTextFormat: bit (1 << value).
using TRTFTextFormats = unsigned;
enum TMemoFormat { mfText, mfRTF, mfAutoDetect, mfRTFLine, mfPlain };
enum TActionAfter { aaNone, aaShow, aaPrint };

// Events. The first argument is the component that fires them.
using TReportNotifyEvent = std::function<void(DEZIDizezu2* Sender)>;
using TReportProcessEvent = std::function<void(DEZIDizezu2* Sender, int RecNbr, bool& Abort)>;
using TUserCalc = std::function<void(DEZIDizezu2* Sender, std::u16string& CalcStr, bool& Replace)>;
using TUserCalcParams =
    std::function<void(DEZIDizezu2* Sender, const std::u16string& FuncName,
                       const std::vector<TVariant>& Params, TVariant& FuncResult, bool& Replace)>;
using TOnGetPictureContent =
    std::function<void(DEZIDizezu2* Sender, const std::u16string& FuncName, TBitmap* Bmp)>;
using TModifyContent = std::function<void(DEZIDizezu2* Sender, std::u16string& FileContent)>;
using TOnGetTemplateStr = std::function<void(DEZIDizezu2* Sender, std::u16string& TemplateStr)>;

// Template errors ("Bad format of template file." and a detail line); see RaiseTemplateError.
class TReportException : public Exception {
 public:
  using Exception::Exception;
};

// Detail messages of RaiseTemplateError, by index.
enum TTemplateError : int {
  teBracket = 0,       // "Bracket error in function: "%s"."
  teFieldCalc = 1,     // "Calculation error in database field "%s"."
  teDataset = 2,       // "Incorrect dataset "%s", (A..Z allowed)"
  teNotFound = 3,      // ""%s" not found."
  teFunctionCalc = 4,  // "Calculation error in function "%s"."
  teIncorrectTag = 5,  // "Incorrect tag "%s"."
  tePrinter = 6,       // "Printer "%s" not found."
};

class DEZIDizezu2 {
 public:
  // Create: fires the general event 1101 as its last step. The component's run state is made
  // here, with the evaluator wired.
  explicit DEZIDizezu2(void* AOwner = nullptr);
  // Destroy: frees the registered aggregates and the owned lists.
  virtual ~DEZIDizezu2();
  DEZIDizezu2(const DEZIDizezu2&) = delete;
  DEZIDizezu2& operator=(const DEZIDizezu2&) = delete;

  // Called by the owner after it has set the stored properties; fires the general event 1102.
  virtual void Loaded();

  void* Owner() const { return FOwner; }

  // ---- Properties ----
  const std::u16string& ReportFile() const { return FReportFile; }
  void SetReportFile(const std::u16string& V) { FReportFile = V; }
  const std::u16string& OutputFile() const { return FOutputFile; }
  void SetOutputFile(const std::u16string& V) { FOutputFile = V; }
  int DefaultCharset() const { return FDefaultCharset; }
  void SetDefaultCharset(int V) { FDefaultCharset = V; }
  TMemoFormat DefaultMemoFormat() const { return FDefaultMemoFormat; }
  void SetDefaultMemoFormat(TMemoFormat V) { FDefaultMemoFormat = V; }
  const std::u16string& DefaultCalcFormat() const { return FDefaultCalcFormat; }
  void SetDefaultCalcFormat(const std::u16string& V) { FDefaultCalcFormat = V; }
  const std::u16string& DefaultNumericFormat() const { return FDefaultNumericFormat; }
  void SetDefaultNumericFormat(const std::u16string& V) { FDefaultNumericFormat = V; }
  const std::u16string& DefaultBooleanFormat() const { return FDefaultBooleanFormat; }
  void SetDefaultBooleanFormat(const std::u16string& V) { FDefaultBooleanFormat = V; }
  const std::u16string& DefaultDateFormat() const { return FDefaultDateFormat; }
  void SetDefaultDateFormat(const std::u16string& V) { FDefaultDateFormat = V; }
  const std::u16string& DefaultTimeFormat() const { return FDefaultTimeFormat; }
  void SetDefaultTimeFormat(const std::u16string& V) { FDefaultTimeFormat = V; }
  bool ConvertScientificFormat() const { return FConvertScientificFormat; }
  void SetConvertScientificFormat(bool V) { FConvertScientificFormat = V; }
  const TStrings& Variables() const { return FVariables; }
  // Copies the lines; the caller keeps its list.
  void SetVariables(const TStrings& Value) { FVariables = Value; }
  const std::u16string& FieldNotFoundValue() const { return FFieldNotFoundValue; }
  void SetFieldNotFoundValue(const std::u16string& V) { FFieldNotFoundValue = V; }
  const TStrings& MemoReplaces() const { return FMemoReplaces; }
  // Copies the lines; the caller keeps its list.
  void SetMemoReplaces(const TStrings& Value) { FMemoReplaces = Value; }
  bool ExtractEOLAfterIf() const { return FExtractEOLAfterIf; }
  void SetExtractEOLAfterIf(bool V) { FExtractEOLAfterIf = V; }
  TActionAfter ActionAfter() const { return FActionAfter; }
  void SetActionAfter(TActionAfter V) { FActionAfter = V; }
  bool ShowMaximized() const { return FShowMaximized; }
  void SetShowMaximized(bool V) { FShowMaximized = V; }
  void SetOnReadInfo(TReportNotifyEvent V) { FOnReadInfo = std::move(V); }
  void SetOnUserCalc(TUserCalc V) { FOnUserCalc = std::move(V); }
  void SetOnUserCalcParams(TUserCalcParams V) { FOnUserCalcParams = std::move(V); }
  void SetOnGetPictureContent(TOnGetPictureContent V) { FOnGetPictureContent = std::move(V); }
  void SetOnReportProcess(TReportProcessEvent V) { FOnReportProcess = std::move(V); }
  void SetOnGetTemplateStr(TOnGetTemplateStr V) { FOnGetTemplateStr = std::move(V); }
  void SetOnModifyBeforeSave(TModifyContent V) { FModifyBeforeSave = std::move(V); }
  TTemplateFormat TemplateFormat() const { return FTemplateFormat; }
  void SetTemplateFormat(TTemplateFormat V) { FTemplateFormat = V; }
  int TxtCodePage() const { return FTxtCodePage; }
  void SetTxtCodePage(int V) { FTxtCodePage = V; }
  bool AppendToFile() const { return FAppendToFile; }
  void SetAppendToFile(bool V) { FAppendToFile = V; }
  bool ShowSaveErrorDialog() const { return FShowSaveErrorDialog; }
  void SetShowSaveErrorDialog(bool V) { FShowSaveErrorDialog = V; }
  bool ShowProgressBar() const { return FShowProgressBar; }
  void SetShowProgressBar(bool V) { FShowProgressBar = V; }
  // The info lines of the template. An OnReadInfo handler may change them before they apply.
  const TStrings& ExtendedInfo() const { return FExtendedInfo; }
  TStrings& ExtendedInfo() { return FExtendedInfo; }

  // ---- Public fields ----
  // Printer for aaPrint; emptied when a run starts, so the template's info block or an event
  // handler during the run sets it.
  std::u16string PrinterName;
  uint8_t PrintCopies = 1;
  // A field that cannot be read raises template error 1 instead of giving FieldNotFoundValue.
  bool RaiseUnknownField = false;
  // Passes one scan section may make through its records (written or skipped) before the run
  // stops with a template error naming the section; 0, the default, means no limit. Guards
  // sections that would never end (no dataset and a condition that never turns false).
  int MaxSectionRows = 0;
  // The report text may grow to MaxReportSize characters (bytes in a single-byte code page);
  // a run that passes it stops with an error naming the limit. 0 means no limit.
  uint64_t MaxReportSize = uint64_t(1) << 30;
  // Scan sections and included text files nest by processing their text again, one level of
  // the call stack each; deeper nesting stops the run with a template error. 0: no limit.
  int MaxNestingDepth = 256;
  // Number and date-time conventions of the values written into reports and of numbers read
  // from templates. The process default until the application sets it.
  TFormatSettings FormatSettings = DefaultFormatSettings();
  // The locale whose collation orders texts in conditions (ICU name such as "cs_CZ"); empty
  // means ICU's default locale, taken from the environment.
  std::string CollationLocale;

  // Asks the running Execute to stop at its next check; the progress window's abort link
  // calls it.
  void AbortReport();

  // ---- Template loading ----
  // Decides the template kind from TemplateFormat and, for tfAutoDetect, the extension of
  // ReportFile (".TXT" in any case means text).
  void DetectTemplateKind();
  // Reads ReportFile (shared with other readers and writers) and decodes it with the ANSI code
  // page as the working text. Throws Exception "Cannot open file ..." on failure, the working
  // text unchanged.
  void ReadTemplateText();
  // Throws TReportException: "Bad format of template file." CR LF and the detail message
  // Index (TTemplateError) with Subject, backslashes removed, in place of "%s".
  [[noreturn]] void RaiseTemplateError(int Index, std::u16string_view Subject) const;

  // ---- The check ----
  // Fills AllTags (cleared first) with every tag of ReportFile in document order and
  // SuspiciousTags (cleared first, only when both are given) with those holding "\", "{" or
  // "}". Both lists may be null and stay the caller's. Throws Exception when the file cannot
  // be read (lists untouched) and TReportException for a picture group without its end (for
  // an RTF template before AllTags is cleared; for a text template after the tags before the
  // faulty group were added).
  void ExtractCheckTags(TStrings* AllTags, TStrings* SuspiciousTags, bool UseExtractInnerTags);
  // As above; SuspiciousReasons (when given with both lists) gets, beside each suspicious tag,
  // why it is one: what a word processor did to it and that extracting inner tags repairs it,
  // or why it cannot be repaired; empty where no reading of the tag explains it.
  void ExtractCheckTags(TStrings* AllTags, TStrings* SuspiciousTags, bool UseExtractInnerTags,
                        TStrings* SuspiciousReasons);
  // Reads ReportFile and returns, in document order, each tag of an RTF template that a word
  // processor damaged (what split it, where it stands, whether it can be repaired and why
  // not); empty for a text template. Throws as ExtractCheckTags does.
  std::vector<TTagDiagnosis> DiagnoseTags();

  // ---- Report generation ----
  // Generates the report: DataSets[i] becomes the dataset of letter 'A' + i (a null entry
  // leaves its letter without a dataset). Reads the template (or takes it from
  // OnGetTemplateStr), fills it, writes OutputFile and opens or prints it as ActionAfter says.
  // A replaced report file is written whole or not at all. Throws TReportException for
  // template errors and "Too many datasets.", EAbort when the user declines a save retry, and
  // Exception otherwise. The datasets stay the caller's; GetFieldTagValue keeps reading them
  // after the run, so they must outlive those calls too.
  void Execute(std::span<TDataSet* const> DataSets);
  void Execute(std::initializer_list<TDataSet*> DataSets);
  // The value of a field tag text such as "A.Name" (no delimiters, no format part) at the
  // current record of the current or last run's dataset; empty when FieldTag is no field tag.
  std::u16string GetFieldTagValue(std::u16string_view FieldTag);

  // ---- Text post-processing: act on the working text, so call them from an event during
  // Execute, above all OnModifyBeforeSave. Picture groups are skipped. ----
  // Wraps every occurrence of TextToFormat (any case) in the codes of FormatTypes (bits of
  // TRTFTextFormat). SeekFrom / SeekTo (may be empty) narrow the search in each stretch.
  void FormatText(std::u16string_view TextToFormat, TRTFTextFormats FormatTypes, bool WholeWordOnly,
                  std::u16string_view SeekFrom = {}, std::u16string_view SeekTo = {});
  // Replaces every occurrence of OldText (any case) by NewText, in which the first "\^" starts
  // superscript, the first "\_" subscript and "\=" ends them.
  void ReplaceText(std::u16string_view OldText, std::u16string_view NewText, bool WholeWordOnly,
                   std::u16string_view SeekFrom = {}, std::u16string_view SeekTo = {});

 private:
  // The stages read the properties below and fire the events with this component as Sender.
  friend class engine::TReportRun;

  std::u16string FReportFile;
  std::u16string FOutputFile;
  int FDefaultCharset = 0;
  TMemoFormat FDefaultMemoFormat = mfAutoDetect;
  std::u16string FDefaultCalcFormat;
  std::u16string FDefaultNumericFormat;
  std::u16string FDefaultBooleanFormat;
  std::u16string FDefaultDateFormat;
  std::u16string FDefaultTimeFormat;
  bool FConvertScientificFormat = false;
  TStrings FVariables;
  std::u16string FFieldNotFoundValue;
  TStrings FMemoReplaces;
  bool FExtractEOLAfterIf = false;
  TActionAfter FActionAfter = aaShow;
  bool FShowMaximized = false;
  TReportNotifyEvent FOnReadInfo;
  TUserCalc FOnUserCalc;
  TUserCalcParams FOnUserCalcParams;
  TOnGetPictureContent FOnGetPictureContent;
  TReportProcessEvent FOnReportProcess;
  TOnGetTemplateStr FOnGetTemplateStr;
  TTemplateFormat FTemplateFormat = tfAutoDetect;
  TModifyContent FModifyBeforeSave;
  int FTxtCodePage = 0;
  bool FAppendToFile = false;
  bool FShowSaveErrorDialog = false;
  bool FShowProgressBar = false;
  TStrings FExtendedInfo;

  void* FOwner = nullptr;
  std::unique_ptr<engine::TReportRun> FRun;
};
