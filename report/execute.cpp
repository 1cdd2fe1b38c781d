// The run: Execute prepares the state, ProcessReport takes the template through its passes
// (clean-up, character set, info block, included files, if blocks, the block loop), lets the
// application change the result, writes the report file and shows or prints it.
//
// The block loop (ProcessBlock) walks its text once. Text in front of the next scan section
// or inline-if block goes to the tag loop; the section or block itself goes to its routine,
// which consumes it from the front of the rest. An inline-if block is replaced by its chosen
// branch, which is examined again: the branch is written back into the loop's own copy of the
// text just in front of what follows the block (it is always shorter than the block), so no
// tail is ever shifted, and the searches for the next section and block remember what they
// have already seen (TNextFinder).
#include <algorithm>
#include <cmath>

#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "report/RTFReport2.h"
#include "report/engine_internal.h"
#include "report/report_shell.h"

using namespace engine;

namespace {

constexpr std::u16string_view kScanStart = u"\\\\scan";
constexpr std::u16string_view kIifStart = u"\\\\iif";
constexpr std::u16string_view kActionAborted = u"Action aborted.";
constexpr std::u16string_view kCreatingReport = u"Creating of report...";
constexpr int kMaxDataSets = 26;

// The next occurrence of a pattern at or after a position, for a loop that walks its text
// forward. It remembers its last answer: no occurrence between where it searched from and
// what it found. A rewrite of the text before some position keeps what it knows beyond it.
class TNextFinder {
 public:
  explicit TNextFinder(std::u16string_view Pattern) : FPattern(Pattern) {}

  size_t Find(std::u16string_view Text, size_t Pos) {
    if (!FKnown || Pos < FFrom || Pos > FFound) {
      FFound = FindNoCase(Text, FPattern, Pos);
      FFrom = Pos;
      FKnown = true;
    }
    return FFound;
  }

  // Text[Begin, End) was rewritten; Text from End on is as before.
  void Rewritten(std::u16string_view Text, size_t Begin, size_t End) {
    const size_t Limit = std::min(Text.size(), End + FPattern.size() - 1);
    const size_t InRewritten = FindNoCase(Text.substr(0, Limit), FPattern, Begin);
    if (InRewritten != npos)
      FFound = InRewritten;
    else if (!FKnown || FFrom > End || FFound < End)
      FFound = FindNoCase(Text, FPattern, End);
    FFrom = Begin;
    FKnown = true;
  }

  void Forget() { FKnown = false; }

 private:
  std::u16string_view FPattern;
  bool FKnown = false;
  size_t FFrom = 0, FFound = npos;
};

// Just past the start tag (its closing "\\") that begins at Start; just past the pattern when
// it has no closing delimiter.
size_t StartTagEnd(std::u16string_view Text, size_t Start, size_t PatternLength) {
  for (size_t I = Start + 2; I + 1 < Text.size(); ++I)
    if (Text[I] == u'\\' && Text[I + 1] == u'\\') return I + 2;
  return Start + PatternLength;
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
void SaveReport(DEZIDizezu2& R, std::string_view Bytes) {
  while (true) {
    // A replaced report is written to a temporary file first, so a failed write never leaves
    // a partial report where a good one was.
    const bool Written = R.FTxtTemplate && R.FAppendToFile && FileExists(R.FOutputFile)
                             ? ::AppendToFile(R.FOutputFile, Bytes)
                             : WriteFileAtomic(R.FOutputFile, Bytes);
    if (Written) return;
    const std::u16string Message =
        FormatMessageS(u"Error during saving file \"%s\".", R.FOutputFile) +
        u"\r\nYou do not have access rights, target directory does not exist or target file "
        u"is already opened in other application.";
    if (!R.FShowSaveErrorDialog) throw Exception(Message);
    if (AskYesNo(Message + u"\r\n\r\nTry again?", true) != mrYes) throw EAbort();
  }
}

// Prints PrintCopies copies, on PrinterName when one is set, then restores the default printer.
void PrintReport(DEZIDizezu2& R) {
  std::u16string Previous;
  if (!R.PrinterName.empty()) {
    Previous = ReadDefaultPrinter();
    if (!SelectDefaultPrinter(R.PrinterName, true)) R.RaiseTemplateError(tePrinter, R.PrinterName);
  }
  try {
    for (int Copy = 0; Copy < R.PrintCopies; ++Copy) {
      bool IgnoredAbort = false;
      if (R.FOnReportProcess) R.FOnReportProcess(&R, -1, IgnoredAbort);
      Ui().ProcessPendingInput();
      if (R.Aborted) throw Exception(std::u16string(kActionAborted));
      PrintDocument(R.FOutputFile);
      WaitBetweenCopies();
    }
  } catch (...) {
    if (!R.PrinterName.empty()) SelectDefaultPrinter(Previous, true);
    throw;
  }
  if (!R.PrinterName.empty()) SelectDefaultPrinter(Previous, true);
}

}  // namespace

void DEZIDizezu2::Execute(std::initializer_list<TDataSet*> DataSets) {
  Execute(std::span<TDataSet* const>(DataSets.begin(), DataSets.size()));
}

void DEZIDizezu2::Execute(std::span<TDataSet* const> DataSets) {
  FTagList = nullptr;
  DS.fill(nullptr);
  DS_eof.fill(false);
  if (DataSets.size() > size_t(kMaxDataSets)) throw TReportException(u"Too many datasets.");
  std::copy(DataSets.begin(), DataSets.end(), DS.begin());
  RecCountDS0 = DS[0] && DS[0]->Active() ? DS[0]->RecordCount() : -1;
  PicCount = 0;
  DetectTemplateKind();
  WireEvaluator();
  TRunIndicator Indicator(FShowProgressBar);
  try {
    ProcessReport();
  } catch (...) {
    // A failed run leaves no half-made report behind for the next run's template event.
    RepStr.clear();
    throw;
  }
}

void DEZIDizezu2::ProcessReport() {
  Aborted = false;
  RecNbr = 1;
  RecNbrDS0 = -1;
  FExtendedInfo.clear();
  PrinterName.clear();
  if (FOnReportProcess) FOnReportProcess(this, 0, Aborted);
  Ui().ProcessPendingInput();

  if (FOnGetTemplateStr)
    FOnGetTemplateStr(this, RepStr);
  else
    ReadTemplateText();
  if (!FTxtTemplate) {
    ForEachTextSegment(RepStr, &DEZIDizezu2::RemoveLineBreaks, nullptr);
    ForEachTextSegment(RepStr, &DEZIDizezu2::CollectTagsExtracting, nullptr);
  }

  try {
    RepStr = ReplaceCharset(RepStr, FDefaultCharset);
    ReadInfoBlocks();
    InsertFiles();
    ProcessConditions(ckIf, RepStr);
    RepStr = ProcessBlock(RepStr);
  } catch (...) {
    ClearCalcFields();
    FreeBookmarks();
    throw;
  }
  ClearCalcFields();
  FreeBookmarks();

  Ui().ProcessPendingInput();
  if (Aborted) throw Exception(std::u16string(kActionAborted));
  if (FModifyBeforeSave) {
    FModifyBeforeSave(this, RepStr);
    if (RepStr.empty()) return;
  }
  std::string Bytes;
  try {
    Bytes = EncodeAnsi(RepStr);
  } catch (...) {
    RepStr.clear();
    throw;
  }
  RepStr.clear();
  SaveReport(*this, Bytes);

  bool IgnoredAbort = false;
  if (FOnReportProcess) FOnReportProcess(this, -1, IgnoredAbort);
  if (FActionAfter == aaShow)
    OpenDocument(FOutputFile, u"", u"", true, FShowMaximized ? swMaximized : swNormal);
  else if (FActionAfter == aaPrint)
    PrintReport(*this);
}

std::u16string DEZIDizezu2::ProcessBlock(std::u16string_view Text) {
  std::u16string Result;
  std::u16string Own;  // the loop's copy of Text, made when a branch is written back
  std::u16string_view All = Text;
  size_t Pos = 0;
  TNextFinder Scan(kScanStart), Iif(kIifStart);
  do {
    Ui().ProcessPendingInput();
    if (FOnReportProcess) FOnReportProcess(this, RecNbr, Aborted);
    if (Aborted) throw Exception(std::u16string(kActionAborted));
    if (FShowProgressBar && RecNbr % 10 == 0) {
      const int Percent =
          RecCountDS0 > 0 ? int(std::lround(double(RecNbrDS0) * 100 / RecCountDS0)) : -1;
      Ui().ShowProgress(std::u16string(kCreatingReport) + u"\r\nrecord " + IntToStr(RecNbr),
                        Percent, [this] { AbortReport(); });
    }
    const size_t S = Scan.Find(All, Pos), I = Iif.Find(All, Pos);
    if (I == npos || (S != npos && S < I)) {
      const size_t Stop = S == npos ? All.size() : S;
      Result += ProcessTags(All.substr(Pos, Stop - Pos), tmEvaluate, true);
      Pos = Stop;
      if (S == npos) break;
      std::u16string_view Rest = All.substr(S);
      try {
        Result += ProcessScan(Rest);
      } catch (const ERoutinePending&) {
        const size_t End = StartTagEnd(All, S, kScanStart.size());
        Result.append(All.substr(S, End - S));
        Pos = End;
        continue;
      }
      if (Rest.data() + Rest.size() == All.data() + All.size()) {
        Pos = All.size() - Rest.size();
      } else {
        // The routine handed back some other text as the rest: continue on a copy of it.
        std::u16string Copy(Rest);
        Own = std::move(Copy);
        All = Own;
        Pos = 0;
        Scan.Forget();
        Iif.Forget();
      }
    } else {
      Result += ProcessTags(All.substr(Pos, I - Pos), tmEvaluate, true);
      Pos = I;
      std::u16string_view Rest = All.substr(I);
      std::u16string Chosen;
      try {
        Chosen = ProcessInlineIf(Rest);
      } catch (const ERoutinePending&) {
        const size_t End = StartTagEnd(All, I, kIifStart.size());
        Result.append(All.substr(I, End - I));
        Pos = End;
        continue;
      }
      const bool IsSuffix = Rest.data() + Rest.size() == All.data() + All.size();
      const size_t End = All.size() - Rest.size();
      if (IsSuffix && Chosen.size() <= End - I) {
        if (All.data() != Own.data()) {
          Own.assign(All);
          All = Own;
        }
        std::copy(Chosen.begin(), Chosen.end(), Own.begin() + (End - Chosen.size()));
        Pos = End - Chosen.size();
        Scan.Rewritten(All, Pos, End);
        Iif.Rewritten(All, Pos, End);
      } else {
        std::u16string Next = std::move(Chosen);
        Next.append(Rest);
        Own = std::move(Next);
        All = Own;
        Pos = 0;
        Scan.Forget();
        Iif.Forget();
      }
    }
  } while (Pos < All.size());
  return Result;
}
