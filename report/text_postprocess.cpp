// Formatting and replacing words in the working text: FormatText wraps every occurrence of a
// text in bold, italic or underline codes, ReplaceText replaces it (with a small notation for
// superscript and subscript). Both act on RepStr at once, so an application calls them from
// an event of the run, above all OnModifyBeforeSave; picture groups are never searched.
//
// Each stretch between picture groups is one walk that appends to a fresh result: positions
// stay those of the original stretch, so the end of the range (at SeekTo) needs no moving, and
// text a replacement inserted is never searched again.
#include <string>
#include <string_view>

#include "report/engine_internal.h"
#include "report/report_run.h"

using namespace engine;

namespace {

constexpr std::u16string_view kWordDelimiters = u"\\ .,;()[]_?!\"'<>+-*/=";

bool IsWordDelimiter(char16_t C) {
  return kWordDelimiters.find(C) != npos;
}

// Replaces the first Mark in Text by Code, then ends the raised or lowered stretch at the
// first "\=" (or at the end).
void ConvertNotation(std::u16string& Text, std::u16string_view Mark, std::u16string_view Code) {
  const size_t M = Text.find(Mark);
  if (M == npos) return;
  Text.replace(M, Mark.size(), Code);
  const size_t E = Text.find(u"\\=");
  if (E == npos)
    Text += u"\\nosupersub ";
  else
    Text.replace(E, 2, u"\\nosupersub ");
}

}  // namespace

void TReportRun::FormatText(std::u16string_view TextToFormat, TRTFTextFormats FormatTypes,
                            bool WholeWordOnly, std::u16string_view SeekFrom,
                            std::u16string_view SeekTo) {
  SeekInfo = TSeekInfo{};
  SeekInfo.Action = 1;
  SeekInfo.OldText = TextToFormat;
  SeekInfo.WholeWord = WholeWordOnly;
  SeekInfo.SeekFrom = SeekFrom;
  SeekInfo.SeekTo = SeekTo;
  if (FormatTypes & (1u << frmBold)) {
    SeekInfo.SetFrmStart += u"\\b ";
    SeekInfo.SetFrmStop += u"\\b0 ";
  }
  if (FormatTypes & (1u << frmItalic)) {
    SeekInfo.SetFrmStart += u"\\i ";
    SeekInfo.SetFrmStop += u"\\i0 ";
  }
  if (FormatTypes & (1u << frmUnderline)) {
    SeekInfo.SetFrmStart += u"\\ul ";
    SeekInfo.SetFrmStop += u"\\ul0 ";
  }
  ForEachTextSegment(RepStr, &TReportRun::ApplySeekInfo, nullptr);
}

void TReportRun::ReplaceText(std::u16string_view OldText, std::u16string_view NewText,
                             bool WholeWordOnly, std::u16string_view SeekFrom,
                             std::u16string_view SeekTo) {
  SeekInfo = TSeekInfo{};
  SeekInfo.Action = 2;
  SeekInfo.OldText = OldText;
  std::u16string Converted(NewText);
  ConvertNotation(Converted, u"\\^", u"\\super ");
  ConvertNotation(Converted, u"\\_", u"\\sub ");
  SeekInfo.NewText = std::move(Converted);
  SeekInfo.WholeWord = WholeWordOnly;
  SeekInfo.SeekFrom = SeekFrom;
  SeekInfo.SeekTo = SeekTo;
  ForEachTextSegment(RepStr, &TReportRun::ApplySeekInfo, nullptr);
}

void TReportRun::ApplySeekInfo(void*, TReportRun* Sender, std::u16string& Stretch) {
  const TSeekInfo& Seek = Sender->SeekInfo;
  if (Seek.OldText.empty() || Stretch.empty()) return;
  const std::u16string_view S = Stretch;
  size_t From = 0;
  if (!Seek.SeekFrom.empty()) {
    const size_t F = FindNoCase(S, Seek.SeekFrom);
    if (F != npos) From = F;
  }
  size_t End = S.size();
  if (!Seek.SeekTo.empty()) {
    const size_t T = FindNoCase(S, Seek.SeekTo, From);
    if (T != npos) End = T;
  }
  const size_t Length = Seek.OldText.size();
  std::u16string Out;
  size_t Copied = 0;
  for (size_t Pos = From;;) {
    const size_t At = FindNoCase(S, Seek.OldText, Pos);
    if (At == npos || At + Length > End) break;
    Pos = At + Length;
    if (Seek.WholeWord) {
      // The character before is that of the text as changed so far: a replacement just
      // written counts.
      const bool StartOk = At == 0 || (At > Copied ? IsWordDelimiter(S[At - 1])
                                                   : Out.empty() || IsWordDelimiter(Out.back()));
      const bool EndOk = At + Length == S.size() || IsWordDelimiter(S[At + Length]);
      if (!StartOk || !EndOk) continue;
    }
    if (Out.empty()) Out.reserve(S.size() + S.size() / 8);
    Out.append(S.substr(Copied, At - Copied));
    if (Seek.Action == 1) {
      Out += Seek.SetFrmStart;
      Out.append(S.substr(At, Length));
      Out += Seek.SetFrmStop;
    } else {
      Out += Seek.NewText;
    }
    Copied = At + Length;
  }
  if (Copied == 0) return;
  Out.append(S.substr(Copied));
  Stretch = std::move(Out);
}
