// Per-tag diagnosis: which tags of an RTF template a word processor damaged, how, and where.
#include <unordered_map>

#include "platform/codepage.h"
#include "platform/utf.h"
#include "report/report_run.h"
#include "report/scan_text.h"
#include "report/tag_text.h"

using engine::TReportRun;

namespace tagtext {

namespace {

constexpr size_t npos = std::u16string_view::npos;
constexpr size_t kMaxTagLength = 250;

void DiagnoseStretch(std::u16string_view Text, size_t Begin, size_t End, int CodePage,
                     TLineCounter& Lines, std::vector<TTagDiagnosis>& Out) {
  // Cutting only at End keeps indexes relative to the whole text, which Lines and D.Offset need,
  // and stops a tag from reaching into the picture that follows.
  const std::u16string_view S = Text.substr(0, End);
  std::unordered_map<size_t, size_t> GroupEnds;
  for (size_t Pos = Begin;;) {
    const size_t P = FindCharPair(S, Pos, u'\\');
    if (P == npos) return;
    const TTagEnd E = FindTagEnd(S, P, kMaxTagLength, GroupEnds);
    // Only the opening pair is stepped over, so a later pair within the overlong run can still
    // open a tag.
    if (E.TooLong) {
      Pos = P + 2;
      continue;
    }
    if (E.Close == npos) return;
    const std::u16string_view Raw = S.substr(P + 2, E.Close - P - 2);
    Pos = E.Close + 2;
    // For these prefixes the search resumes just behind the opening pair, so the pair that ended
    // this stretch can itself open the next tag.
    if (!Raw.empty() && (Raw[0] == u'#' || Raw[0] == u'*' || Raw[0] == u'@')) {
      Pos = P + 2;
      continue;
    }
    TTagReading R;
    if (!Damaged(Raw, CodePage, R)) continue;
    TTagDiagnosis D;
    D.Tag = R.Repairable ? std::move(R.Text) : std::u16string(Raw);
    D.Kinds = R.Kinds;
    D.Repairable = R.Repairable;
    D.Reason = std::move(R.Reason);
    D.Offset = P;
    // The length counts both delimiters: a tag A.B opening at P = 10 closes at 15, which gives 15
    // + 2 - 10 = 7.
    D.RawLength = E.Close + 2 - P;
    Lines.At(P, D.Line, D.Column);
    Out.push_back(std::move(D));
  }
}

}  // namespace

// Reading stays untouched when the quick test fails, so use it only after a true result.
bool Damaged(std::u16string_view Raw, int CodePage, TTagReading& Reading) {
  if (!MayNeedReading(Raw)) return false;
  Reading = ReadTagText(Raw, CodePage);
  return Reading.Kinds != 0 || !Reading.Repairable;
}

// Counts on from the previous call, so offsets must not decrease between calls. In "ab\ncd",
// offset 4 passes the line feed at 2, sets LineStart to 3 and gives column 4 - 3 + 1 = 2.
void TLineCounter::At(size_t Offset, int& Line, int& Column) {
  for (;;) {
    const size_t Lf = FindChar(T, Pos, u'\n');
    if (Lf == npos || Lf >= Offset) break;
    ++Lines;
    LineStart = Lf + 1;
    Pos = Lf + 1;
  }
  // No line feed lies between Pos and Offset, so the next call can start its search here.
  if (Pos < Offset) Pos = Offset;
  Line = Lines;
  Column = int(Offset - LineStart) + 1;
}

// A declared code page of 0, or one that is not supported, falls back to AnsiCodePage().
int HexEscapeCodePage(std::u16string_view Text) {
  const int Declared = DocumentCodePage(Text);
  return Declared && IsSupportedCodePage(Declared) ? Declared : AnsiCodePage();
}

int HexEscapeCodePage(std::string_view Text) {
  const int Declared = DocumentCodePage(Text);
  return Declared && IsSupportedCodePage(Declared) ? Declared : AnsiCodePage();
}

// Diagnoses the stretches between picture groups and jumps over each group, so picture data is
// never searched for tags. One line counter serves all stretches, which works because they are
// visited in ascending order.
std::vector<TTagDiagnosis> DiagnoseText(std::u16string_view Text, int CodePage) {
  std::vector<TTagDiagnosis> Out;
  TLineCounter Lines(Text);
  for (size_t Pos = 0;;) {
    const size_t G = FindText(Text, Pos, u"{\\pict");
    DiagnoseStretch(Text, Pos, G == npos ? Text.size() : G, CodePage, Lines, Out);
    if (G == npos) break;
    Pos = RtfGroupEnd(Text, G);
    if (Pos == npos) break;  // the scanner reports the open picture group
  }
  return Out;
}

std::u16string RenderWarnings(const std::vector<TTagDiagnosis>& Diagnoses) {
  std::u16string Out;
  // The line break goes in front of every line but the first, so the result has no trailing break.
  auto Line = [&](const TTagDiagnosis& D, std::u16string_view What) {
    if (!Out.empty()) Out += u"\r\n";
    Out += u"Tag \"" + D.Tag + u"\" on line " + FromUtf8(std::to_string(D.Line)) + u": ";
    Out += What;
  };
  // Each diagnosis yields at most one line: an unrepairable tag comes first, then tracked changes,
  // then a comment. Damage of other kinds that can be repaired adds nothing.
  for (const TTagDiagnosis& D : Diagnoses) {
    if (!D.Repairable)
      Line(D, u"cannot be repaired (" + D.Reason + u"); it is read as written.");
    else if (D.Kinds & dmTrackedChange)
      Line(D, u"holds tracked changes; read as if they were accepted.");
    else if (D.Kinds & dmComment)
      Line(D, u"holds a comment; the comment stays in the document, outside the tag.");
  }
  return Out;
}

}  // namespace tagtext

// Plain text templates give an empty list. RemoveLineBreaks is not run here as it is in
// ExtractCheckTags, since line numbers are counted from the line feeds. Offsets refer to the text
// after EscapeFieldPictures.
std::vector<TTagDiagnosis> TReportRun::DiagnoseTags() {
  DetectTemplateKind();
  ReadTemplateText();
  std::vector<TTagDiagnosis> Out;
  if (!FTxtTemplate) {
    tagtext::EscapeFieldPictures(RepStr);
    Out = tagtext::DiagnoseText(RepStr, tagtext::HexEscapeCodePage(RepStr));
  }
  std::u16string().swap(RepStr);
  return Out;
}
