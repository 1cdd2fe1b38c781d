// Field tags and value formatting: the format part and width modifiers of value tags, the text
// of a field by its data type with the component's default formats, memo preparation, and the
// markers written for fields that cannot be read.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/rtf2text.h"
#include "platform/ui.h"
#include "report/engine_internal.h"
#include "report/report_run.h"

using namespace engine;

namespace {

// The string format that writes a string with its backslashes doubled.
constexpr std::u16string_view kDoubleBackslashes = u"|*";

// Falls through to C even when C is empty, so callers must still handle an empty format. The
// result refers to one of the arguments and is valid only while that argument lives.
const std::u16string& FirstNotEmpty(const std::u16string& A, const std::u16string& B,
                                    const std::u16string& C) {
  return !A.empty() ? A : !B.empty() ? B : C;
}

// Decides which fields GetFieldValue formats through AsFloat. A numeric type left out here would
// reach its final branch and show F->Text() without any numeric format.
bool IsNumericType(TFieldType T) {
  switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
      return true;
    default:
      return false;
  }
}

enum TMemoKind { mkText, mkRTF, mkRTFLine, mkPlain };

// Settles how FormatMemo treats a memo. A format in the tag wins over the component's default, and
// an unrecognised word gives mkText, not the default.
TMemoKind MemoKind(std::u16string_view Format, TMemoFormat Default, std::u16string_view Text) {
  if (!Format.empty()) {
    if (EqualsNoCase(Format, u"plain")) return mkPlain;
    if (EqualsNoCase(Format, u"rtf")) return mkRTF;
    if (EqualsNoCase(Format, u"rtfline")) return mkRTFLine;
    return mkText;
  }
  switch (Default) {
    case mfPlain:
      return mkPlain;
    case mfRTF:
      return mkRTF;
    case mfRTFLine:
      return mkRTFLine;
    case mfAutoDetect:
      // The blank belongs to the search: "\pard" alone does not make a text RTF.
      return Text.find(u"\\par ") != npos ? mkRTF : mkText;
    case mfText:
      return mkText;
  }
  return mkText;
}

// Every "\viewkind" followed by one digit, in any case, removed.
std::u16string RemoveViewKind(std::u16string_view Text) {
  constexpr std::u16string_view kWord = u"\\viewkind";
  std::u16string Out;
  size_t From = 0;
  // For "x\viewkind4y", P is 1 and D is 10: "x" is copied, From becomes 11, and the final append
  // adds "y".
  for (size_t P = FindNoCase(Text, kWord); P != npos; P = FindNoCase(Text, kWord, P + 1)) {
    const size_t D = P + kWord.size();
    // Without a digit the word stays. From is not moved, so a later append copies it along with
    // its surroundings.
    if (D >= Text.size() || Text[D] < u'0' || Text[D] > u'9') continue;
    Out.append(Text, From, P - From);
    From = D + 1;
  }
  if (From == 0) return std::u16string(Text);
  Out.append(Text, From);
  return Out;
}

}  // namespace

// Three characters are the least: a capital letter, a dot and one character of name.
// GetFieldTagValue relies on this for a dataset index from 0 to 25.
bool TReportRun::IsFieldTagText(std::u16string_view Text) {
  return Text.size() >= 3 && Text[0] >= u'A' && Text[0] <= u'Z' && Text[1] == u'.';
}

// Cuts the format off TagText and returns it, with any width in the matching out parameter.
// "A.Price:<10:0.00" leaves "A.Price", returns "0.00" and sets LeftWidth to 10. Without a colon
// TagText stays unchanged.
std::u16string TReportRun::SplitFormatPart(std::u16string& TagText, int& LeftWidth,
                                           int& RightWidth) const {
  LeftWidth = RightWidth = 0;
  std::u16string Name, Argument, Rest;
  SplitFunction(TagText, Name, Argument, Rest);
  std::u16string_view Candidate;
  if (!Rest.empty())
    Candidate = Rest;
  else if (Argument.empty())
    Candidate = TagText;
  const size_t Colon = Candidate.find(u':');
  if (Colon == npos) return u"";
  std::u16string Format(Candidate.substr(Colon + 1));
  // Counts from the end of TagText, the 1 being the colon, so it must run before the width is
  // taken off Format.
  TagText.resize(TagText.size() - Format.size() - 1);
  if (!Format.empty() && (Format[0] == u'<' || Format[0] == u'>')) {
    const size_t End = Format.find(u':');
    int Width = 0;
    // A width that is no number becomes 0, which ApplyWidth takes as no width. The modifier is
    // still removed from the format.
    if (!TryStrToInt(std::u16string_view(Format).substr(1, End == npos ? npos : End - 1), Width))
      Width = 0;
    (Format[0] == u'<' ? LeftWidth : RightWidth) = Width;
    Format = End == npos ? std::u16string() : Format.substr(End + 1);
  }
  return Format;
}

// LeftWidth pads behind the value and RightWidth in front of it. Either also cuts: with width 5,
// "1234567" becomes "12345", losing its end even when aligned right.
void TReportRun::ApplyWidth(std::u16string& Value, int LeftWidth, int RightWidth) const {
  // Keeps a huge width in a template from allocating far more than the report may hold. One
  // character above the limit is allowed, so an oversized value still exceeds it. The INT_MAX test
  // keeps Limit + 1 within int.
  if (const uint64_t Limit = Owner.MaxReportSize; Limit > 0 && Limit < uint64_t(INT_MAX)) {
    LeftWidth = int(std::min<uint64_t>(uint64_t(std::max(LeftWidth, 0)), Limit + 1));
    RightWidth = int(std::min<uint64_t>(uint64_t(std::max(RightWidth, 0)), Limit + 1));
  }
  if (LeftWidth > 0 && Value.size() < size_t(LeftWidth))
    Value.append(LeftWidth - Value.size(), u' ');
  if (RightWidth > 0 && Value.size() < size_t(RightWidth))
    Value.insert(0, RightWidth - Value.size(), u' ');
  const int Cut = std::max(LeftWidth, RightWidth);
  if (Cut > 0 && Value.size() > size_t(Cut)) Value.resize(size_t(Cut));
}

std::u16string TReportRun::GetFieldValue(int DSIndex, std::u16string_view FieldSpec,
                                         std::u16string_view Format) {
  // Dataset problems come back as text in the report and are not raised. These early returns also
  // bypass the code page conversion at the end.
  if (DSIndex < 0 || DSIndex > 25 || !DS[DSIndex]) return u"unknown dataset";
  TDataSet& D = *DS[DSIndex];
  if (!D.Active()) return u"closed dataset";
  if (DS_eof[DSIndex]) return u"";
  // Both exact forms must be tested before "#n" below, where "##" would fail as a field position.
  if (FieldSpec == u"#") return IntToStr(D.RecNo());
  if (FieldSpec == u"##") return IntToStr(D.RecordCount());

  std::u16string Value;
  try {
    TField* F;
    if (!FieldSpec.empty() && FieldSpec[0] == u'#') {
      int Position = 0;
      if (!TryStrToInt(FieldSpec.substr(1), Position))
        throw Exception(u"'" + std::u16string(FieldSpec.substr(1)) +
                        u"' is not a valid integer value");
      F = &D.Fields(Position);
    } else {
      F = &D.FieldByName(FieldSpec);
    }
    bool Picture = false;
    // Tested before IsNull, because a label is wanted even when the record has no value. A null
    // field otherwise leaves Value empty.
    if (EqualsNoCase(Format, u"label")) {
      Value = F->DisplayLabel();
    } else if (!F->IsNull()) {
      const std::u16string Fmt(Format);
      const TFieldType T = F->DataType();
      if (T == ftString || T == ftWideString) {
        if (Fmt.empty())
          Value = F->Text();
        else if (Fmt == kDoubleBackslashes)
          Value = ReplaceAll(F->AsString(), u"\\", u"\\\\", false);
        else
          Value = FormatMaskText(Fmt + u";0;", F->AsString(), Owner.FormatSettings);
      } else if (IsNumericType(T)) {
        // The tag's format comes first, then the field's own, then the component's default;
        // booleans and dates follow the same order.
        Value = ConvertScientific(
            FormatFloat(FirstNotEmpty(Fmt, F->DisplayFormat(), Owner.FDefaultNumericFormat),
                        F->AsFloat(), Owner.FormatSettings));
      } else if (T == ftBoolean) {
        const std::u16string& B =
            FirstNotEmpty(Fmt, F->DisplayValues(), Owner.FDefaultBooleanFormat);
        // With "Yes;No" the semicolon is at 3, so true gives "Yes" and false "No". A format
        // without a semicolon is ignored in favour of the field's text.
        const size_t Semi = B.find(u';');
        if (Semi == npos)
          Value = F->Text();
        else
          Value = F->AsBoolean() ? B.substr(0, Semi) : B.substr(Semi + 1);
      } else if (T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp) {
        // Only ftTime takes the time default; ftDateTime and ftTimeStamp use the date default.
        const std::u16string& Own =
            T == ftTime ? Owner.FDefaultTimeFormat : Owner.FDefaultDateFormat;
        const std::u16string& DF = FirstNotEmpty(Fmt, F->DisplayFormat(), Own);
        const double V = F->AsDateTime();
        if (!DF.empty())
          Value = FormatDateTime(DF, V, Owner.FormatSettings);
        else if (T == ftDate)
          Value = DateToStr(V, Owner.FormatSettings);
        else if (T == ftTime)
          Value = TimeToStr(V, Owner.FormatSettings);
        else
          Value = DateTimeToStr(V, Owner.FormatSettings);
      } else if ((T == ftBlob || T == ftGraphic) && IsPictureField(*F)) {
        // This branch must precede the memo branch, which accepts the same blob types. The flag
        // keeps line breaks inside the picture's RTF from becoming "\par ".
        Picture = true;
        Value = BuildPictureRTF(DSIndex, F, Format, nullptr, u"");
      } else if (T == ftMemo || T == ftFmtMemo || T == ftWideMemo || T == ftBlob ||
                 T == ftGraphic) {
        Value = FormatMemo(F->AsString(), Format, *F);
        // Doubled backslashes delimit tags, so a memo that contains them is evaluated as template
        // text itself.
        if (Value.find(u"\\\\") != npos) Value = ProcessTags(Value, tmEvaluate, true);
      } else {
        Value = F->Text();
      }
    }
    if (!Picture && !FTxtTemplate && Value.find(u'\r') != npos)
      Value = ReplaceAll(Value, u"\r\n", u"\\par ", false);
  } catch (const std::exception& E) {
    // Any failure while reading or formatting the field ends here. If nothing is raised, the
    // configured replacement is shown, or a marker such as "?Price?message?".
    if (Owner.RaiseUnknownField) RaiseTemplateError(teFieldCalc, FieldSpec);
    if (!Owner.FFieldNotFoundValue.empty())
      Value = Owner.FFieldNotFoundValue;
    else
      Value = u"?" + std::u16string(FieldSpec) + u"?" + ExceptionMessage(E) + u"?";
  }
  // Runs after the catch, so error markers are converted too.
  if (Owner.FTxtCodePage != 0) Value = ConvertToCodePageAsAnsi(Value, Owner.FTxtCodePage);
  return Value;
}

// The order matters: the kind is chosen from the raw text, conversion comes next, then trailing
// NULs go so that they do not hide the end, and the replacements see the finished text.
std::u16string TReportRun::FormatMemo(std::u16string Text, std::u16string_view Format,
                                      const TField&) {
  const TMemoKind Kind = MemoKind(Format, Owner.FDefaultMemoFormat, Text);
  if (Kind == mkPlain) {
    try {
      // Comes without the line break after the last line.
      Text = RtfToPlainText(Text);
    } catch (const std::exception& E) {
      ShowErrorMessage(u"RTF to PlainText error: " + ExceptionMessage(E), true);
      // Passed on after the message, so that GetFieldValue turns it into its field marker.
      throw;
    }
  } else if (Kind == mkRTF || Kind == mkRTFLine) {
    // Line ends in RTF source are not text; left in, GetFieldValue would turn them into extra
    // paragraphs.
    Text = RemoveViewKind(ReplaceAll(Text, u"\r\n", u"", false));
  }
  while (!Text.empty() && Text.back() == u'\0') Text.pop_back();
  if (Kind == mkRTFLine) {
    // The last "\par ", in any case.
    size_t Last = npos;
    for (size_t P = FindNoCase(Text, u"\\par "); P != npos; P = FindNoCase(Text, u"\\par ", P + 1))
      Last = P;
    // Drops the last paragraph break, 5 being the length of "\par ", so the memo can sit within a
    // line.
    if (Last != npos) Text.erase(Last, 5);
  }
  // Each line reads "old=new", and a second "=" ends the new text: "a=b=c" turns a into b. Without
  // "=" the old text is deleted. Later lines work on the result of earlier ones.
  for (const std::u16string& Line : Owner.FMemoReplaces) {
    const size_t Eq1 = Line.find(u'=');
    const std::u16string_view L = Line;
    const std::u16string_view OldRaw = Eq1 == npos ? L : L.substr(0, Eq1);
    std::u16string_view NewRaw;
    if (Eq1 != npos) {
      const size_t Eq2 = Line.find(u'=', Eq1 + 1);
      NewRaw = L.substr(Eq1 + 1, Eq2 == npos ? npos : Eq2 - Eq1 - 1);
    }
    const std::u16string Old = ReplaceAll(OldRaw, u"<TAB>", u"\t", true);
    const std::u16string New = ReplaceAll(NewRaw, u"<TAB>", u"\t", true);
    if (!Old.empty()) Text = ReplaceAll(Text, Old, New, true);
  }
  return Text;
}

// Rewrites an exponent as RTF superscript: "1.5E+03" becomes "1.5 x 10\super 3\nosupersub ". A
// plus sign is dropped and a minus kept.
std::u16string TReportRun::ConvertScientific(std::u16string Text) const {
  if (!Owner.FConvertScientificFormat) return Text;
  const size_t E = Text.find(u'E');
  if (E == npos) return Text;
  std::u16string Exponent = Text.substr(E + 1);
  const std::u16string Sign = !Exponent.empty() && Exponent[0] == u'-' ? u"-" : u"";
  if (!Exponent.empty() && (Exponent[0] == u'+' || Exponent[0] == u'-')) Exponent.erase(0, 1);
  // Leading zeros go, but one digit always stays: "00" becomes "0".
  size_t Zeros = 0;
  while (Exponent.size() - Zeros >= 2 && Exponent[Zeros] == u'0') ++Zeros;
  Exponent.erase(0, Zeros);
  return Text.substr(0, E) + u" x 10\\super " + Sign + Exponent + u"\\nosupersub ";
}

std::u16string TReportRun::GetFieldTagValue(std::u16string_view FieldTag) {
  if (!IsFieldTagText(FieldTag)) return u"";
  // Needed before GetFieldValue, which may evaluate tags found in a memo.
  WireEvaluator();
  return GetFieldValue(FieldTag[0] - u'A', FieldTag.substr(2), u"");
}
