// Scan sections: a stretch of the template repeated once per record of a dataset, with an
// optional header (up to \\scanentry(X)\\), footer (from \\scanfooter(X)\\), separators and
// breaks between records, conditions that end the section or skip records, row limits and the
// registration of running totals.
//
// The block loop hands over its rest beginning at the start tag; the section consumes itself
// from the front of that view and returns its expansion. Every part of the section (header,
// each record, padding rows, footer) goes through ProcessBlock again, which is what makes
// sections over other datasets nest. The closing tags are found by plain search, so a section
// cannot hold another section over its own dataset.
//
// Nothing here copies the rest of the template: the parts are views into the caller's text,
// and the expansion is built by appending.
#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <string_view>

#include "data/dataset.h"
#include "platform/exception.h"
#include "platform/ui.h"
#include "report/engine_internal.h"
#include "report/report_run.h"

using namespace engine;

namespace {

constexpr std::u16string_view kDelimiter = u"\\\\";
constexpr std::u16string_view kSectionLimit = u"Section \"%s\" exceeded the limit of %d rows.";

enum TScanOption {
  soWhile,
  soSkipIf,
  soSep,
  soNewLine,
  soNewPar,
  soNewCol,
  soNewPage,
  soNoIfEmpty,
  soNoFirst,
  soCalc,
  soMinRows,
  soMaxRows
};
constexpr std::u16string_view kOptionNames[] = {u"while",   u"skipif", u"sep",     u"newline",
                                                u"newpar",  u"newcol", u"newpage", u"noifempty",
                                                u"nofirst", u"calc",   u"minrows", u"maxrows"};

// A number option: unreadable numbers give 0.
int RowCount(std::u16string_view Argument) {
  int Value = 0;
  return TryStrToInt(Argument, Value) ? Value : 0;
}

// The break written between two records: of the flags set, the first of page, column,
// paragraph and line. Only the page break follows the template kind.
std::u16string_view RecordBreak(const TScanInfo& Info, bool TxtTemplate) {
  if (Info.NewPage) return PageBreakText[TxtTemplate ? 1 : 0];
  if (Info.NewCol) return u"\\column ";
  if (Info.NewPar) return u"\\par ";
  if (Info.NewLine) return u"\\line ";
  return {};
}

// The closing tag Name(X) of a section, X its dataset letter (nothing for none).
std::u16string ClosingTag(std::u16string_view Name, const TScanInfo& Info) {
  std::u16string Tag(kDelimiter);
  Tag += Name;
  Tag += u'(';
  Tag += UpperCase(Info.DS);
  Tag += u')';
  Tag += kDelimiter;
  return Tag;
}

// The content of the tag at the front of Text (between its doubled backslashes), removed from
// Text with the tag. A start tag without its closing delimiter is left in place: its section
// then fails for want of an end tag.
std::u16string_view TakeFirstTag(std::u16string_view& Text) {
  const size_t Open = Text.find(kDelimiter);
  if (Open == npos) return {};
  const size_t Close = Text.find(kDelimiter, Open + kDelimiter.size());
  if (Close == npos) return {};
  const std::u16string_view Content =
      Text.substr(Open + kDelimiter.size(), Close - Open - kDelimiter.size());
  Text.remove_prefix(Close + kDelimiter.size());
  return Content;
}

// Lets a section whose passes process no text (all skipped) still be aborted.
void CheckAbort(TReportRun& R) {
  Ui().ProcessPendingInput();
  R.FireReportProcess(R.RecNbr, R.Aborted);
  if (R.Aborted) throw Exception(u"Action aborted.");
}

[[noreturn]] void RaiseSectionLimit(std::u16string_view TagContent, int Limit) {
  std::u16string Subject;
  for (char16_t C : TagContent)
    if (C != u'\\') Subject += C;
  std::u16string Detail = FormatMessageS(kSectionLimit, Subject);
  const size_t D = Detail.find(u"%d");
  Detail.replace(D, 2, IntToStr(Limit));
  throw TReportException(u"Bad format of template file.\r\n" + Detail);
}

// ParseScanTag, also answering the start tag's content for messages.
TScanInfo ParseScanTagContent(TReportRun& R, std::u16string_view& Text,
                              std::u16string_view& Content) {
  TScanInfo Info;
  Content = TakeFirstTag(Text);
  // A ";" always ends an item, even inside parentheses or quotes.
  bool First = true;
  ForEachOptionItem(Content, [&](std::u16string_view Item) {
    if (First) {
      First = false;
      Info.DSindex = R.ReadDataSetArgument(Item);
      if (Info.DSindex >= 0) Info.DS.assign(1, char16_t(u'A' + Info.DSindex));
      return;
    }
    std::u16string Name, Argument, Rest;
    R.SplitFunction(Item, Name, Argument, Rest);
    const std::u16string_view N = TrimBlanks(Name);
    if (!TrimBlanks(Rest).empty() || N.empty()) R.RaiseTemplateError(teIncorrectTag, Content);
    size_t Option = 0;
    while (Option < std::size(kOptionNames) && !EqualsNoCase(N, kOptionNames[Option])) ++Option;
    const std::u16string_view Arg = TrimBlanks(Argument);
    switch (Option) {
      case soWhile:
        Info.WhileCond.assign(Arg);
        break;
      case soSkipIf:
        Info.SkipCond.assign(Arg);
        break;
      case soSep:
        Info.Sep = Argument;
        break;
      case soNewLine:
        Info.NewLine = true;
        break;
      case soNewPar:
        Info.NewPar = true;
        break;
      case soNewCol:
        Info.NewCol = true;
        break;
      case soNewPage:
        Info.NewPage = true;
        break;
      case soNoIfEmpty:
        Info.NoIfEmpty = true;
        break;
      case soNoFirst:
        Info.NoFirst = true;
        break;
      case soCalc:
        R.RegisterCalcFields(Info.DSindex, Arg);
        break;
      case soMinRows:
        Info.MinRows = RowCount(Arg);
        break;
      case soMaxRows:
        Info.MaxRows = RowCount(Arg);
        break;
      default:
        R.RaiseTemplateError(teIncorrectTag, Content);
    }
  });
  R.RemoveLeadingLineBreak(Text, true);
  return Info;
}

// Rows after which a section over all of its records guesses the size of the rest again.
constexpr int kFirstSizeGuess = 32, kSizeGuessStep = 32;

// Makes room for the remaining records at the length of the rows so far plus a half: a report
// that grows by doubling holds its old and new copies at once at every step, which would
// double the peak memory. Rows tend to grow (longer numbers, running totals), hence the half;
// room that is never written costs address space, not memory.
void ReserveForRemainingRows(std::u16string& Out, size_t RowsStart, int Rows, TDataSet& D) {
  const size_t Remaining = size_t(std::max(0, D.RecordCount() - D.RecNo()));
  const size_t PerRow = (Out.size() - RowsStart) / size_t(Rows);
  const size_t Rest = PerRow * Remaining;
  if (Remaining == 0 || Rest / Remaining != PerRow) return;
  const size_t Want = Out.size() + Rest + Rest / 2;
  if (Want <= Out.capacity() || Want >= Out.max_size()) return;
  try {
    Out.reserve(Want);
  } catch (const std::bad_alloc&) {
    // Only a hint: the report still grows as it needs.
  }
}

}  // namespace

TScanInfo TReportRun::ParseScanTag(std::u16string_view& Text) {
  std::u16string_view Content;
  return ParseScanTagContent(*this, Text, Content);
}

void TReportRun::RemoveLeadingLineBreak(std::u16string_view& Text, bool AllowBlanks) const {
  const std::u16string_view Break = LineBreakText[FTxtTemplate ? 1 : 0];
  // The first line break counts only when nothing but blanks stands before it, so it can only
  // start within the leading blanks: no need to search further.
  size_t Blanks = 0;
  if (AllowBlanks)
    while (Blanks < Text.size() && IsBlank(Text[Blanks])) ++Blanks;
  const size_t Limit = std::min(Text.size(), Blanks + Break.size());
  const size_t At = FindNoCase(Text.substr(0, Limit), Break);
  if (At != npos) Text.remove_prefix(At + Break.size());
}

bool TReportRun::SplitAtTag(std::u16string_view Tag, std::u16string_view Text,
                            std::u16string_view& Before, std::u16string_view& After) const {
  const size_t At = FindNoCase(Text, Tag);
  if (At == npos) {
    Before = Text;
    After = {};
    return false;
  }
  Before = Text.substr(0, At);
  After = Text.substr(At + Tag.size());
  RemoveLeadingLineBreak(After, true);
  return true;
}

size_t TReportRun::ScanSectionEnd(std::u16string_view Text) const {
  std::u16string_view After = Text;
  const std::u16string_view Content = TakeFirstTag(After);
  if (After.size() == Text.size()) return npos;
  TScanInfo Info;
  const std::u16string_view First = TrimBlanks(Content.substr(0, Content.find(u';')));
  try {
    if (!First.empty()) Info.DSindex = ReadDataSetArgument(First);
  } catch (const std::exception&) {
    return npos;  // the section itself reports it
  }
  if (Info.DSindex >= 0) Info.DS.assign(1, char16_t(u'A' + Info.DSindex));
  // A line break dropped after the start tag cannot hold the end tag's doubled backslash.
  const std::u16string EndTag = ClosingTag(u"endscan", Info);
  const size_t At = FindNoCase(After, EndTag);
  return At == npos ? npos : Text.size() - After.size() + At + EndTag.size();
}

std::u16string TReportRun::ProcessScan(std::u16string_view& Rest) {
  std::u16string Out;
  ProcessScanInto(Rest, Out);
  return Out;
}

void TReportRun::ProcessScanInto(std::u16string_view& Rest, std::u16string& Out) {
  if (Rest.empty()) return;
  std::u16string_view Content;
  const TScanInfo Info = ParseScanTagContent(*this, Rest, Content);

  std::u16string_view Body, After;
  const std::u16string EndTag = ClosingTag(u"endscan", Info);
  if (!SplitAtTag(EndTag, Rest, Body, After)) RaiseTemplateError(teNotFound, EndTag);
  Rest = After;

  const int Index = Info.DSindex;
  if (Index >= 0 && !Info.NoFirst) GoFirst(Index);
  if (Info.NoIfEmpty && !HasRecord(Index)) return;

  std::u16string_view Header, Part;
  if (SplitAtTag(ClosingTag(u"scanentry", Info), Body, Header, Part)) {
    ProcessBlockInto(Header, Out);
    Body = Part;
  }
  std::u16string_view Record, Footer;
  SplitAtTag(ClosingTag(u"scanfooter", Info), Body, Record, Footer);

  // Most records hold neither a section nor an inline-if: looked for once, not at every record.
  const bool Plain = IsPlainBlock(Record);
  const auto ProcessRecord = [&] {
    if (Plain)
      ProcessPlainBlockInto(Record, Out);
    else
      ProcessBlockInto(Record, Out);
  };
  std::u16string Pending;
  std::u16string NextSeparator = Info.Sep;
  NextSeparator += RecordBreak(Info, FTxtTemplate);
  int Rows = 0;
  long long Passes = 0;
  const size_t RowsStart = Out.size();
  int NextSizeGuess = kFirstSizeGuess;
  // Only a section that runs to the end of its data can tell how many rows are left.
  const bool AllRecords =
      Index >= 0 && Info.WhileCond.empty() && Info.SkipCond.empty() && Info.MaxRows == 0;
  while (HasRecord(Index)) {
    if (Owner.MaxSectionRows > 0 && ++Passes > Owner.MaxSectionRows)
      RaiseSectionLimit(Content, Owner.MaxSectionRows);
    if (!Info.WhileCond.empty() && !EvaluateCondition(Info.WhileCond)) break;
    if (Info.SkipCond.empty() || !EvaluateCondition(Info.SkipCond)) {
      if (Info.MaxRows > 0 && Rows >= Info.MaxRows) break;
      Out += Pending;
      UpdateCalcFields(Index);
      ProcessRecord();
      CheckReportSize(ReportSize(Out));
      SpillReport(Out);
      Pending = NextSeparator;
      // A report that goes out in pieces never holds the rest: nothing to make room for.
      if (++Rows == NextSizeGuess && AllRecords && &Out != FSpill.Target) {
        ReserveForRemainingRows(Out, RowsStart, Rows, *DS[Index]);
        if (NextSizeGuess <= INT_MAX / kSizeGuessStep) NextSizeGuess *= kSizeGuessStep;
      }
    } else {
      CheckAbort(*this);
    }
    if (Index >= 0 && !GoNext(Index)) break;
  }
  // Padding rows: the dataset stays where the records left it and the totals stand still.
  for (; Rows < Info.MinRows; ++Rows) {
    Out += Pending;
    ProcessRecord();
    CheckReportSize(ReportSize(Out));
    SpillReport(Out);
  }
  ProcessBlockInto(Footer, Out);
}
