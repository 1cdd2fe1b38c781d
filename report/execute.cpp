// The run: Execute prepares the state, ProcessReport takes the template through its passes
// (clean-up, character set, info block, included files, if blocks, the block loop), lets the
// application change the result, writes the report file and shows or prints it.
//
// The block loop (ProcessBlock) walks its text once (report/block_text.h). Text in front of
// the next scan section or inline-if block goes to the tag loop; the section or block itself
// goes to its routine, which consumes it from the front of the rest. An inline-if block is
// replaced by its chosen branch, which is examined again.
#include <algorithm>
#include <cmath>

#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/utf.h"
#include "report/block_text.h"
#include "report/engine_internal.h"
#include "report/report_run.h"
#include "report/report_shell.h"
#include "report/segment_plan.h"
#include "report/value_tag_cache.h"

using namespace engine;

namespace {

constexpr std::u16string_view kScanStart = u"\\\\scan";
constexpr std::u16string_view kIifStart = u"\\\\iif";
constexpr std::u16string_view kActionAborted = u"Action aborted.";
constexpr std::u16string_view kCreatingReport = u"Creating of report...";
constexpr int kMaxDataSets = 26;
constexpr int kWarning = 3;  // message dialog kind

// The length of the start tag at the front of Text, up to its closing "\\"; npos when Text holds
// no closing delimiter.
size_t StartTagEnd(std::u16string_view Text) {
  for (size_t I = 2; I + 1 < Text.size(); ++I)
    if (Text[I] == u'\\' && Text[I + 1] == u'\\') return I + 2;
  return npos;
}

// RemoveLeadingLineBreak (blanks allowed) on the rest of Block.
void DropLeadingLineBreak(TBlockText& Block, std::u16string_view Break) {
  const std::u16string_view Window =
      Block.Prefix(std::min(Block.Size(), Block.LeadingBlanks() + Break.size()));
  const size_t At = FindNoCase(Window, Break);
  if (At != npos) Block.Skip(At + Break.size());
}

// Every "fcharset0" (any case) as "fcharset" and the number.
std::u16string ReplaceCharset(std::u16string_view Text, int Charset) {
  if (Charset == 0) return std::u16string(Text);
  return ReplaceAll(Text, u"fcharset0", u"fcharset" + IntToStr(Charset), true);
}

// Closes the progress window or ends the busy cursor, however the run ends.
class TRunIndicator {
 public:
  explicit TRunIndicator(bool ProgressWindow) : FProgressWindow(ProgressWindow) {
    if (FProgressWindow)
      ShowProgressText(std::u16string(kCreatingReport));
    else
      Ui().SetBusyCursor(true);
  }
  ~TRunIndicator() {
    if (FProgressWindow)
      Ui().ShowProgress(u"", -1, nullptr);
    else
      Ui().SetBusyCursor(false);
  }
  TRunIndicator(const TRunIndicator&) = delete;
  TRunIndicator& operator=(const TRunIndicator&) = delete;

 private:
  bool FProgressWindow;
};

// Writes the report, asking whether to retry a failed write when the component says so.
void SaveReport(TReportRun& R, std::string_view Bytes) {
  while (true) {
    // A replaced report is written to a temporary file first, so a failed write never leaves
    // a partial report where a good one was.
    std::string Reason;
    const bool Written =
        R.FTxtTemplate && R.Owner.AppendToFile() && FileExists(R.Owner.OutputFile())
            ? ::AppendToFile(R.Owner.OutputFile(), Bytes, &Reason)
            : WriteFileAtomic(R.Owner.OutputFile(), Bytes, &Reason);
    if (Written) return;
    const std::u16string Message = R.SaveErrorText(Reason);
    if (!R.Owner.ShowSaveErrorDialog()) throw Exception(Message);
    if (AskYesNo(Message + u"\r\n\r\nTry again?", true) != mrYes) throw EAbort();
  }
}

// Prints PrintCopies copies, on PrinterName when one is set, then restores the default printer.
void PrintReport(TReportRun& R) {
  std::u16string Previous;
  if (!R.Owner.PrinterName.empty()) {
    Previous = ReadDefaultPrinter();
    if (!SelectDefaultPrinter(R.Owner.PrinterName, true))
      R.RaiseTemplateError(tePrinter, R.Owner.PrinterName);
  }
  try {
    for (int Copy = 0; Copy < R.Owner.PrintCopies; ++Copy) {
      bool IgnoredAbort = false;
      R.FireReportProcess(-1, IgnoredAbort);
      Ui().ProcessPendingInput();
      if (R.Aborted) throw Exception(std::u16string(kActionAborted));
      PrintDocument(R.Owner.OutputFile());
      WaitBetweenCopies();
    }
  } catch (...) {
    if (!R.Owner.PrinterName.empty()) SelectDefaultPrinter(Previous, true);
    throw;
  }
  if (!R.Owner.PrinterName.empty()) SelectDefaultPrinter(Previous, true);
}

}  // namespace

std::u16string TReportRun::SaveErrorText(const std::string& Reason) const {
  return FormatMessageS(u"Error during saving file \"%s\".", Owner.OutputFile()) +
         u"\r\nYou do not have access rights, target directory does not exist or target file "
         u"is already opened in other application.\r\n" +
         FromUtf8(Reason);
}

void TReportRun::Execute(std::span<TDataSet* const> DataSets) {
  FTagList = nullptr;
  DS.fill(nullptr);
  DS_eof.fill(false);
  if (DataSets.size() > size_t(kMaxDataSets)) throw TReportException(u"Too many datasets.");
  std::copy(DataSets.begin(), DataSets.end(), DS.begin());
  RecCountDS0 = DS[0] && DS[0]->Active() ? DS[0]->RecordCount() : -1;
  PicCount = 0;
  DetectTemplateKind();
  WireEvaluator();
  TRunIndicator Indicator(Owner.FShowProgressBar);
  try {
    ProcessReport();
  } catch (...) {
    // A failed run leaves no half-made report behind for the next run's template event.
    RepStr.clear();
    throw;
  }
}

void TReportRun::ProcessReport() {
  if (FValueTags) FValueTags->Clear();
  if (FSegmentPlans) FSegmentPlans->Clear();
  Aborted = false;
  RecNbr = 1;
  RecNbrDS0 = -1;
  Owner.FExtendedInfo.clear();
  Owner.PrinterName.clear();
  if (Owner.FOnReportProcess) Owner.FOnReportProcess(&Owner, 0, Aborted);
  Ui().ProcessPendingInput();

  if (Owner.FOnGetTemplateStr)
    Owner.FOnGetTemplateStr(&Owner, RepStr);
  else
    ReadTemplateText();
  if (!FTxtTemplate) {
    tagtext::EscapeFieldPictures(RepStr);
    int CodePage = tagtext::HexEscapeCodePage(RepStr);
    // Lines are those of the file, so the warnings are made before line breaks go.
    const std::u16string Warnings =
        tagtext::RenderWarnings(tagtext::DiagnoseText(RepStr, CodePage));
    if (!Warnings.empty()) Ui().ShowMessageDialog(kWarning, 0, {TVariant(Warnings)}, true);
    FWrapUnicode = tagtext::SetsUnicodeSkip(RepStr);
    ForEachTextSegment(RepStr, &TReportRun::RemoveLineBreaks, nullptr);
    ForEachTextSegment(RepStr, &TReportRun::CollectTagsExtracting, &CodePage);
  }

  try {
    RepStr = ReplaceCharset(RepStr, Owner.FDefaultCharset);
    ReadInfoBlocks();
    InsertFiles();
    ProcessConditions(ckIf, RepStr);
    std::u16string Report;
    BeginSpill(Report);
    ProcessBlockInto(RepStr, Report);
    RepStr = std::move(Report);
    FSpill.Target = nullptr;
  } catch (...) {
    AbandonSpill();
    ClearCalcFields();
    FreeBookmarks();
    throw;
  }
  ClearCalcFields();
  FreeBookmarks();

  Ui().ProcessPendingInput();
  if (Aborted) {
    AbandonSpill();
    throw Exception(std::u16string(kActionAborted));
  }
  if (Owner.FModifyBeforeSave) {
    Owner.FModifyBeforeSave(&Owner, RepStr);
    if (RepStr.empty()) return;
  }
  // The report is the largest thing in memory: where the code page allows, its bytes are made
  // in its own storage rather than in a second buffer.
  std::u16string Text = std::move(RepStr);
  RepStr = std::u16string();
  if (!FinishSpill(Text)) {
    std::string Bytes;
    std::string_view Out;
    if (const std::optional<size_t> Size = EncodeCodePageInPlace(Text, AnsiCodePage())) {
      Out = std::string_view(reinterpret_cast<const char*>(Text.data()), *Size);
    } else {
      Bytes = EncodeAnsi(Text);
      Text = std::u16string();
      Out = Bytes;
    }
    SaveReport(*this, Out);
  }

  bool IgnoredAbort = false;
  if (Owner.FOnReportProcess) Owner.FOnReportProcess(&Owner, -1, IgnoredAbort);
  if (Owner.FActionAfter == aaShow)
    OpenDocument(Owner.FOutputFile, u"", u"", true, Owner.FShowMaximized ? swMaximized : swNormal);
  else if (Owner.FActionAfter == aaPrint)
    PrintReport(*this);
}

void TReportRun::CheckReportSize(uint64_t Size) const {
  if (Owner.MaxReportSize > 0 && Size > Owner.MaxReportSize)
    throw Exception(u"The report is larger than the report size limit of " +
                    FromUtf8(std::to_string(Owner.MaxReportSize)) + u" characters.");
}

std::u16string TReportRun::ProcessBlock(std::u16string_view Text) {
  std::u16string Result;
  ProcessBlockInto(Text, Result);
  return Result;
}

TReportRun::TBlockLevel::TBlockLevel(TReportRun& Rep) : FRep(Rep) {
  ++FRep.FBlockDepth;
  if (FRep.Owner.MaxNestingDepth > 0 && FRep.FBlockDepth > FRep.Owner.MaxNestingDepth) {
    --FRep.FBlockDepth;
    throw TReportException(
        u"Bad format of template file.\r\nSections are nested deeper than "
        u"the nesting limit of " +
        FromUtf8(std::to_string(FRep.Owner.MaxNestingDepth)) + u" levels.");
  }
}

void TReportRun::StartBlockPass() {
  Ui().ProcessPendingInput();
  if (Owner.FOnReportProcess) Owner.FOnReportProcess(&Owner, RecNbr, Aborted);
  if (Aborted) throw Exception(std::u16string(kActionAborted));
  if (Owner.FShowProgressBar && RecNbr % 10 == 0) {
    const int Percent =
        RecCountDS0 > 0 ? int(std::nearbyint(double(RecNbrDS0) * 100 / RecCountDS0)) : -1;
    Ui().ShowProgress(std::u16string(kCreatingReport) + u"\r\nrecord " + IntToStr(RecNbr), Percent,
                      [this] { Owner.AbortReport(); });
  }
}

void TReportRun::ProcessBlockInto(std::u16string_view Text, std::u16string& Result) {
  const TBlockLevel Level(*this);
  TBlockText Block(Text);
  do {
    StartBlockPass();
    const size_t S = Block.NextScan(), I = Block.NextIif();
    const bool ScanFirst = I == npos || (S != npos && S < I);
    const size_t Stop = ScanFirst ? std::min(S, Block.Size()) : I;
    ProcessTagsInto(Block.Prefix(Stop), Result);
    CheckReportSize(ReportSize(Result));
    Block.Skip(Stop);
    if (ScanFirst && S == npos) break;
    const size_t StartLength = ScanFirst ? kScanStart.size() : kIifStart.size();
    bool Moved = false;
    if (ScanFirst) {
      // The section is worked on in the first stretch, joined to what follows as far as its end
      // tag when it runs on past it.
      size_t SectionEnd = npos;
      if (!Block.Whole())
        Block.JoinUntil([&](std::u16string_view Joined) {
          return (SectionEnd = ScanSectionEnd(Joined)) != npos;
        });
      const bool WholeText = Block.Whole();
      const std::u16string_view Front = Block.Front();
      std::u16string_view Rest = Front;
      const size_t Before = Rest.size();
      const size_t Written = Result.size();
      ProcessScanInto(Rest, Result);
      CheckReportSize(ReportSize(Result));
      if ((Moved = Rest.size() < Before)) {
        Block.ContinueWith(Rest);
        // The line break it drops after its end tag may run on past the stretch.
        if (!WholeText && SectionEnd != npos && Rest.data() == Front.data() + SectionEnd)
          DropLeadingLineBreak(Block, LineBreakText[FTxtTemplate ? 1 : 0]);
      } else {
        Result.resize(Written);
      }
    } else {
      std::u16string_view Rest = Block.Front();
      const std::u16string_view Branch = ProcessInlineIf(Block, Rest);
      // Rest is now what follows the block in the stretch it was found in.
      if ((Moved = Branch.size() + Rest.size() < Block.Front().size())) Block.PutBack(Branch, Rest);
    }
    if (!Moved) {
      // Nothing consumed: the start tag stays as written and the loop goes on behind it.
      size_t End = npos;
      const std::u16string_view Rest = Block.JoinUntil(
          [&](std::u16string_view Joined) { return (End = StartTagEnd(Joined)) != npos; });
      if (End == npos) End = StartLength;
      Result.append(Rest.substr(0, End));
      Block.Skip(End);
    }
  } while (!Block.Empty());
}
