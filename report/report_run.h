// The state of one report run and the stages that act on it: the working text, the datasets
// table, running totals, bookmarks, evaluation flags and the caches of the tag loop. Private to
// report/: the component (RTFReport2.h, the public face) holds one, made with the component,
// and hands its operations to it; the stage sources define these members, one source per
// stage. Tests, benchmarks and fuzzers that look inside include this header on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "report/RTFReport2.h"
#include "report/report_records.h"

class TValueTagCache;
struct TValueTag;
struct TSegmentPlan;
class TSegmentPlans;
class TBlockText;

namespace engine {

// Line and page break of the template kind, indexed by FTxtTemplate.
inline constexpr std::u16string_view LineBreakText[2] = {u"\\par ", u"\r\n"};
inline constexpr std::u16string_view PageBreakText[2] = {u"\\page ", u"\f\r"};

// What ProcessTags does with each tag.
enum TTagMode { tmCollect, tmEvaluate };

// The two kinds of condition blocks: "if" (decided once per run) and "iif" (decided where
// the block loop meets them).
enum TConditionKind { ckIf, ckInlineIf };

// The aggregate functions of calculations, in the order they are recognised: Sum[X], Max[X],
// Min[X], Count[X], Avg[X] read a total's current group, the Grand ones everything since it
// was registered.
enum TAggregateKind {
  akSum,
  akMax,
  akMin,
  akCount,
  akAvg,
  akGrandSum,
  akGrandMax,
  akGrandMin,
  akGrandCount,
  akGrandAvg
};

class TReportRun;
// A segment callback of ForEachTextSegment: may change Stretch (text outside picture groups).
using TSegmentCallback = void (*)(void* Data, TReportRun* Sender, std::u16string& Stretch);

class TReportRun {
 public:
  // Wires the evaluator: the evaluate-mode steps of ProcessTags are EvaluateTag and
  // ProcessConditions from the start.
  explicit TReportRun(DEZIDizezu2& AOwner);
  ~TReportRun();
  TReportRun(const TReportRun&) = delete;
  TReportRun& operator=(const TReportRun&) = delete;

  // The run state of a component, for the engine's sources and for tests that look inside.
  static TReportRun& Of(DEZIDizezu2& Component) { return *Component.FRun; }
  static const TReportRun& Of(const DEZIDizezu2& Component) { return *Component.FRun; }

  // The component: its properties configure the run and its events receive it as Sender.
  DEZIDizezu2& Owner;

  // The component's event and lists for the stages' helper functions.
  void FireReportProcess(int RecNo, bool& Abort) {
    if (Owner.FOnReportProcess) Owner.FOnReportProcess(&Owner, RecNo, Abort);
  }
  bool HasUserCalc() const { return bool(Owner.FOnUserCalc); }
  void FireUserCalc(std::u16string& CalcStr, bool& Replace) {
    Owner.FOnUserCalc(&Owner, CalcStr, Replace);
  }
  TStrings& Variables() { return Owner.FVariables; }

  // ---- The run's state ----
  // Resolved template kind: true for a plain text template (DetectTemplateKind).
  bool FTxtTemplate = false;
  // Abort request of the current run, cleared when Execute starts (AbortReport sets it).
  bool Aborted = false;
  // Pictures from outside any dataset named so far in the run ("ExtPic" and the number).
  int PicCount = 0;
  // Record counter of the run (1 at the start, +1 per move of any dataset), the position in
  // the first dataset (-1 at the start) and its record count (-1 without one).
  int RecNbr = 0;
  int RecNbrDS0 = 0;
  int RecCountDS0 = 0;
  // The datasets by letter A..Z, whether the last move ran past an end, and the positions
  // saved by the bookmark function.
  std::array<TDataSet*, 26> DS{};
  std::array<bool, 26> DS_eof{};
  std::array<std::vector<uint8_t>, 26> DS_Bookmarks;
  TStrings* FTagList = nullptr;     // the check's tag list, not owned
  TStrings* FTagReasons = nullptr;  // not owned; beside FTagList, why each tag is suspicious
  std::vector<std::unique_ptr<TCalcField>> LCalcField;
  TCalcField* cf = nullptr;  // the total being updated, not owned
  // The working text: the template while tags are processed, then the report.
  std::u16string RepStr;
  TSeekInfo SeekInfo{};
  // Set by a run whose template changes the Unicode fallback count somewhere (\uc0): inserted
  // non-ASCII values then carry their own \uc1, so no fallback "?" shows.
  bool FWrapUnicode = false;

  // ---- Template loading ----
  // Sets FTxtTemplate from TemplateFormat and, for tfAutoDetect, the extension of ReportFile
  // (".TXT" in any case means text).
  void DetectTemplateKind();
  // Reads ReportFile (shared with other readers and writers) and decodes it with the ANSI code
  // page into RepStr. Throws Exception "Cannot open file ..." on failure, RepStr unchanged.
  void ReadTemplateText();
  // Throws TReportException: "Bad format of template file." CR LF and the detail message
  // Index (TTemplateError) with Subject, backslashes removed, in place of "%s".
  [[noreturn]] void RaiseTemplateError(int Index, std::u16string_view Subject) const;

  // ---- Tag scanner ----
  // Calls Callback for every stretch of Text outside "{\pict" groups and rebuilds Text from the
  // changed stretches and the untouched groups. A group without its end raises template
  // error 5 "{\pict" before Text is changed.
  void ForEachTextSegment(std::u16string& Text, TSegmentCallback Callback, void* Data);
  // Segment callback: deletes every CR LF pair.
  static void RemoveLineBreaks(void* Data, TReportRun* Sender, std::u16string& Stretch);
  // Finds the next text enclosed by the parts of Pattern before and after Marker, at or after
  // Pos, ignoring case. Returns the content and sets Pos to the first character of the prefix,
  // or to 0 when nothing is found. With Delete, removes the whole occurrence from Text.
  static std::u16string FindDelimited(std::u16string_view Pattern, std::u16string& Text,
                                      bool Delete, int& Pos, char16_t Marker);
  // RTF templates: moves the formatting codes (and a single stray brace) out of a tag's
  // content and returns them in order. Text templates: returns empty, Content unchanged.
  std::u16string ExtractRtfCodes(std::u16string& Content) const;
  // Returns Segment with every tag collected (Extract: codes moved in front of the tag) or
  // evaluated. Collect mode adds each tag to FTagList when it is set.
  std::u16string ProcessTags(std::u16string_view Segment, TTagMode Mode, bool Extract);
  // Evaluate mode with extraction, appending the result to Out.
  void ProcessTagsInto(std::u16string_view Segment, std::u16string& Out);
  // True when the block loop would meet no section or inline-if in Text, so that
  // ProcessPlainBlockInto does what ProcessBlockInto does without looking for them.
  bool IsPlainBlock(std::u16string_view Text) const;
  void ProcessPlainBlockInto(std::u16string_view Text, std::u16string& Out);
  // Collect mode over Text itself. With Extract, an RTF tag is read by RTF's rules and written
  // back as its text with what is not text in front (shorter or the same length); hex
  // escapes are bytes of CodePage (0: the ANSI code page).
  void CollectTagsInPlace(std::u16string& Text, bool Extract, int CodePage = 0);
  // Evaluate-mode steps of ProcessTags, wired when the run is made: decide the inline-if
  // blocks of a segment, and evaluate one tag (true when handled, with its value). Tests of
  // the scanner alone put their own in.
  std::function<void(std::u16string& Segment)> FProcessConditionsStep;
  std::function<bool(std::u16string& Content, std::u16string& Value)> FEvaluateTagStep;
  // Field and calculation tags as EvaluateTag has read them (report/value_tag_cache.h).
  std::shared_ptr<TValueTagCache> FValueTags;
  // Stretches of text the tag loop has read, for texts that come back (report/segment_plan.h).
  std::shared_ptr<TSegmentPlans> FSegmentPlans;

  // ---- The check: DEZIDizezu2::ExtractCheckTags and DiagnoseTags ----
  void ExtractCheckTags(TStrings* AllTags, TStrings* SuspiciousTags, bool UseExtractInnerTags,
                        TStrings* SuspiciousReasons);
  std::vector<TTagDiagnosis> DiagnoseTags();
  // Segment callbacks: ProcessTags in collect mode with and without extraction; Data, when
  // set, points at the int code page of the document's hex escapes.
  static void CollectTagsExtracting(void* Data, TReportRun* Sender, std::u16string& Stretch);
  static void CollectTagsPlain(void* Data, TReportRun* Sender, std::u16string& Stretch);
  // Replaces SuspiciousTags with the lines of AllTags holding "\", "{" or "}", in order.
  static void ExtractSuspicious(const TStrings& AllTags, TStrings& SuspiciousTags);

  // ---- RTF text encoding (both return the text unchanged for a text template) ----
  // Every code unit >= 128 as "\u<decimal>?".
  std::u16string EncodeRtfText(std::u16string_view Text) const;
  // Every "\'hh" as the ANSI character of byte hh (removed when hh is 0 or not hex).
  std::u16string DecodeRtfHexEscapes(std::u16string_view Text) const;
  // The same into Out (which must not be Text's storage).
  void DecodeRtfHexEscapes(std::u16string_view Text, std::u16string& Out) const;

  // ---- Report generation ----
  // DEZIDizezu2::Execute and GetFieldTagValue (RTFReport2.h says what they do).
  void Execute(std::span<TDataSet* const> DataSets);
  std::u16string GetFieldTagValue(std::u16string_view FieldTag);

  // ---- Engine internals shared by the engine's sources (execute.cpp and the files below) ----
  // The run after Execute has prepared the state (template, passes, save, show or print).
  void ProcessReport();
  // Expands the scan sections and inline-if blocks of Text and replaces its tags.
  std::u16string ProcessBlock(std::u16string_view Text);
  // Raises the report size error when a text of Size characters passes MaxReportSize.
  void CheckReportSize(uint64_t Size) const;
  // The same, appending to Out: the report grows in one string instead of being copied up
  // from every section and record.
  void ProcessBlockInto(std::u16string_view Text, std::u16string& Out);

  // ---- The report written while it grows (report_spill.cpp) ----
  // A large report goes to a temporary file beside its target a piece at a time and is renamed
  // into place when complete, instead of being held whole in memory: the bytes are the same.
  // Only where nothing needs the whole text afterwards (no ModifyBeforeSave event, no save retry
  // dialog, no appending) and the ANSI page has one byte per character.
  // Report is the run's result string; the sections hand their output to SpillReport.
  void BeginSpill(std::u16string& Report);
  // Writes Out out when it is the run's result string and has grown past a piece.
  void SpillReport(std::u16string& Out) {
    if (&Out == FSpill.Target && Out.size() >= SpillPieceChars) SpillPiece(Out);
  }
  // The characters of a piece: small enough to stay in the caches, large enough that writing
  // costs nothing next to making it. Tests make it tiny.
  size_t SpillPieceChars = size_t(1) << 20;
  // The characters of the report Out is the end of: those written out before it count too.
  uint64_t ReportSize(const std::u16string& Out) const {
    return Out.size() + (&Out == FSpill.Target ? FSpill.Written : 0);
  }
  // True when pieces went out: Rest (the report's end) is written and the file put in place.
  // Throws the save error when the file could not be written.
  bool FinishSpill(std::u16string& Rest);
  // Drops a spill in progress (a failed run): the target stays as it was.
  void AbandonSpill();
  // The save error message, with the operating system's Reason.
  std::u16string SaveErrorText(const std::string& Reason) const;
  // Points the evaluate-mode steps of ProcessTags at EvaluateTag and ProcessConditions; the
  // constructor calls it, and so may a test that had put steps of its own in.
  void WireEvaluator();

  // Tag evaluator (tag_evaluator.cpp, tag_functions.cpp). Content is a tag's text between its
  // delimiters. True when the tag is handled, with its value (not yet RTF-escaped); false
  // leaves the tag as written, Value then holding the decoded tag text (empty for a tag of at
  // most one character), which the functions that use values whatever the flag take.
  bool EvaluateTag(std::u16string_view Content, std::u16string& Value);
  // The value of a field or calculation tag as the value-tag cache holds it.
  void EvaluateValueTag(const TValueTag& Tag, std::u16string& Value);
  // Name before the first "(" outside double quotes, Argument up to its matching ")", Rest
  // after it; without "(" all of Text is the name. Unbalanced parentheses or quotes raise
  // template error 0.
  void SplitFunction(std::u16string_view Text, std::u16string& Name, std::u16string& Argument,
                     std::u16string& Rest) const;
  // Removes and returns the next argument of List (quoted arguments keep their quotes).
  // Throws Exception with the rest of the list for an open quote or a missing separator.
  std::u16string NextArgument(std::u16string& List, char16_t Separator = u',') const;
  // A Variables line, else OnUserCalcParams, else OnUserCalc. False (Value = Name) when none
  // knows the name. Values are converted by TxtCodePage.
  bool GetVariableValue(std::u16string_view Name, std::u16string& Value);
  // "." and "," both serve as the decimal separator; a text with both does not read.
  bool TryStrToNumber(std::u16string_view Text, double& Number) const;

  // Field tags (field_tags.cpp). Cuts the format part (and its width modifier) off TagText and
  // returns it; widths are 0 when absent.
  std::u16string SplitFormatPart(std::u16string& TagText, int& LeftWidth, int& RightWidth) const;
  // Pads or cuts Value to a width modifier. A width past MaxReportSize counts as one more than
  // it: such a value could never be written, and a declined tag's would be built for nothing.
  void ApplyWidth(std::u16string& Value, int LeftWidth, int RightWidth) const;
  // "A".."Z", ".", and at least one more character.
  static bool IsFieldTagText(std::u16string_view Text);
  // The text of a field (FieldSpec: a name, "#", "##" or "#n") of dataset DSIndex (0..25)
  // formatted with Format. Never throws except template error 1 under RaiseUnknownField.
  std::u16string GetFieldValue(int DSIndex, std::u16string_view FieldSpec,
                               std::u16string_view Format);
  std::u16string FormatMemo(std::u16string Text, std::u16string_view Format, const TField& Field);
  // With ConvertScientificFormat: "1.5E+003" -> "1.5 x 10\super 3\nosupersub ".
  std::u16string ConvertScientific(std::u16string Text) const;

  // Dataset routines (dataset_moves.cpp), by index 0..25 for the letters A..Z; they keep DS_eof,
  // RecNbr and RecNbrDS0. ReadDataSetArgument answers the letter inside "name(X)" or -1 when
  // it is empty, and raises template error 2 for anything but one letter.
  int ReadDataSetArgument(std::u16string_view Text) const;
  bool DataSetActive(int Index) const;
  bool HasRecord(int Index) const;
  bool GoFirst(int Index);
  bool GoLast(int Index);
  bool GoNext(int Index);
  bool GoPrior(int Index);
  void SaveBookmark(int Index);
  void RestoreBookmark(int Index);
  void FreeBookmarks();

  // ---- Scan sections (scan_sections.cpp) ----
  // Text begins with a section's start tag: removes the tag (and a line break after it) from
  // Text and answers its options. Template errors 2 (dataset letter), 5 (option) and 0.
  TScanInfo ParseScanTag(std::u16string_view& Text);
  // Finds Tag in Text (any case): Before is the text in front of it, After the text behind it
  // without a leading line break. Not found: Before is all of Text, After empty, false.
  bool SplitAtTag(std::u16string_view Tag, std::u16string_view Text, std::u16string_view& Before,
                  std::u16string_view& After) const;
  // Drops a LineBreakText (any case) from the front of Text; with AllowBlanks also when only
  // blanks (spaces and control characters) stand before it.
  void RemoveLeadingLineBreak(std::u16string_view& Text, bool AllowBlanks) const;

  // ---- Text post-processing (text_postprocess.cpp): DEZIDizezu2::FormatText and
  // ReplaceText on RepStr. ----
  void FormatText(std::u16string_view TextToFormat, TRTFTextFormats FormatTypes, bool WholeWordOnly,
                  std::u16string_view SeekFrom, std::u16string_view SeekTo);
  void ReplaceText(std::u16string_view OldText, std::u16string_view NewText, bool WholeWordOnly,
                   std::u16string_view SeekFrom, std::u16string_view SeekTo);
  // Segment callback: applies SeekInfo to one stretch.
  static void ApplySeekInfo(void* Data, TReportRun* Sender, std::u16string& Stretch);

  // ---- Sections, conditions, calculations, includes, pictures, barcodes, numbers in words:
  // the routines the block loop and the tag evaluator hand their tags to. ----
  // Rest begins with "\\scan": removes the whole section from the front of Rest and returns
  // its expansion.
  std::u16string ProcessScan(std::u16string_view& Rest);
  // The same, appending the expansion to Out.
  void ProcessScanInto(std::u16string_view& Rest, std::u16string& Out);
  // Where the end tag of the section at the front of Text ends; npos when Text does not hold
  // it. Up to there Text gives ProcessScanInto what any longer text that begins with it gives.
  // Changes nothing.
  size_t ScanSectionEnd(std::u16string_view Text) const;
  // Rest begins with "\\iif": removes the first inline-if block from the front of Rest and
  // returns its chosen branch (always a part of the block), which the block loop then
  // examines again in front of what is left.
  std::u16string ProcessInlineIf(std::u16string_view& Rest);
  // The same for the block loop, whose text Block is and whose rest Rest is: the branch is a
  // view into Rest's text, and blocks found are remembered in Block for the next ones.
  std::u16string_view ProcessInlineIf(TBlockText& Block, std::u16string_view& Rest);
  // Decides every block of Kind in Text.
  void ProcessConditions(TConditionKind Kind, std::u16string& Text);
  // The info tags and the included files of RepStr.
  void ReadInfoBlocks();
  void InsertFiles();
  // Tag functions: the tag text (value tags without their format part) and the format.
  std::u16string EvaluateCase(std::u16string_view TagText);
  std::u16string FormatCalcValue(std::u16string_view Expression, std::u16string_view Format);
  std::u16string ProcessNumToTextTag(std::u16string_view TagText, std::u16string_view Format);
  std::u16string ProcessPictureTag(std::u16string_view TagText);
  std::u16string ProcessBarcodeTag(std::u16string_view TagText);
  // Fields of the blob and graphic types.
  bool IsPictureField(const TField& Field);
  std::u16string BuildPictureRTF(int DSIndex, TField* Field, std::u16string_view Params,
                                 TBitmap* Bmp, std::u16string_view FileName);

  // ---- Calculations and running totals (calculations.cpp, expression.cpp) ----
  // The value of an arithmetic expression over numbers, fields, totals, dates and text
  // measures. Strict: an operand that fits no interpretation is template error 4; Tolerant
  // (running totals): a field that does not read as a number counts 0. Unbalanced
  // parentheses are template error 0; division by zero and overflow throw Exception.
  double EvaluateExpression(std::u16string_view Text, bool Tolerant = false);
  // One operand of an expression (no operator): the interpretations in their order.
  double EvaluateOperand(std::u16string_view Text, bool Tolerant = false);
  // The calc(...) option of a section over DSIndex (-1: no dataset): registers the running
  // totals of the comma-separated list, or empties the group of a total registered before.
  void RegisterCalcFields(int DSIndex, std::u16string_view List);
  // Adds the current record to every total of DSIndex. Template error 1 naming the
  // expression when one cannot be evaluated.
  void UpdateCalcFields(int DSIndex);
  // The value of Kind (TAggregateKind) of the last registered total named Name (any case).
  // Template error 1 naming it when there is none.
  double GetAggregate(int Kind, std::u16string_view Name);
  // Frees every running total (resetcalc, end of run, destruction).
  void ClearCalcFields();

  // ---- Conditions (conditions.cpp) ----
  // Decides a condition of if, iif, while, skipif and case: groups, not, and, or, the nine
  // comparison operators and the atoms. Template error 4 for a condition that cannot be
  // evaluated, 0 for unbalanced parentheses or quotes.
  bool EvaluateCondition(std::u16string_view Text);
  // Replaces Operand (trimmed) by its value: a quoted text, a #YYYYMMDD[hhmmss]# date, an
  // expression, a field's text or a name's value. True when the value is a number, which is
  // then also stored in Number when given. Template error 4 when nothing fits.
  bool ResolveOperand(std::u16string& Operand, double* Number = nullptr);
  // Position (from 1) of the end tag that closes the block whose start tag stands at Start
  // (from 1) in Text, counting nested blocks of the same kind. Template error 3 when missing.
  size_t FindBlockEnd(TConditionKind Kind, size_t Start, std::u16string_view Text) const;
  // The same; Nested tells whether a start tag of the same kind stands inside the block.
  size_t FindBlockEnd(TConditionKind Kind, size_t Start, std::u16string_view Text,
                      bool& Nested) const;
  // Position (from 1) of the else tag of Block (the block's text after its start tag, without
  // its end tag) that belongs to the block itself, skipping nested blocks; 0 when none.
  size_t FindElseTag(TConditionKind Kind, std::u16string_view Block) const;
  // ExtractEOLAfterIf, or the name IF_ExtractLine with the value 1.
  bool ExtractLineAfterIf();

 private:
  int FBlockDepth = 0;  // ProcessBlock calls in progress
  // One level deeper for the lifetime of a block pass; raises the nesting error past
  // MaxNestingDepth.
  class TBlockLevel {
   public:
    explicit TBlockLevel(TReportRun& Run);
    ~TBlockLevel() { --FRep.FBlockDepth; }
    TBlockLevel(const TBlockLevel&) = delete;
    TBlockLevel& operator=(const TBlockLevel&) = delete;

   private:
    TReportRun& FRep;
  };
  // What every pass of the block loop does first: pending input, progress, abort.
  void StartBlockPass();
  void SpillPiece(std::u16string& Out);
  struct TSpill {
    std::u16string* Target = nullptr;  // the run's result string while pieces may go out
    uint64_t Written = 0;              // characters written out
    int CodePage = 0;                  // the ANSI page when the run began: one for every piece
    std::unique_ptr<TAtomicFileWriter> File;
  } FSpill;
  // Whether the evaluate-mode steps are WireEvaluator's own, which a record plan relies on.
  bool OwnEvaluateSteps() const;
  // Appends a tag's value as the template kind writes text.
  void AppendTagValue(std::u16string_view Value, std::u16string& Out) const;
  // Reads Segment into Plan (Plan.Ready when every tag the loop replaces is a value tag), and
  // the tag loop's result for Segment from its plan.
  void PlanSegment(std::u16string_view Segment, TSegmentPlan& Plan) const;
  void ProcessPlannedInto(const TSegmentPlan& Plan, std::u16string_view Segment,
                          std::u16string& Out);
};

}  // namespace engine
