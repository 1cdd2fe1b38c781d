// The tag repair written back (report/tag_repair.h). The file is decoded with the ANSI code page
// like a render reads it; single-byte pages give one character per byte, so the text around the
// rewritten tags goes back out byte for byte.
#include "report/tag_repair.h"

#include <algorithm>
#include <utility>

#include "platform/codepage.h"
#include "platform/utf.h"
#include "report/scan_text.h"
#include "report/template_rewrite.h"
#include "report/theme_data.h"

namespace {

constexpr size_t npos = std::u16string_view::npos;
// Above this fallback count the reading declines a tag (no word processor writes one).
constexpr int kMaxFallback = 8;

bool IsLetter(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

// The \ucN in force after the text fed so far, by RTF's group rules. Pieces are fed in order;
// each ends where a control word ends, so no word is split between two pieces.
class TFallbackTracker {
 public:
  void Feed(std::u16string_view T) {
    size_t I = std::min(T.size(), BinLeft);
    BinLeft -= I;
    while (I < T.size()) {
      const char16_t C = T[I];
      if (C == u'{') {
        Stack.push_back(Fallback);
        ++I;
      } else if (C == u'}') {
        if (!Stack.empty()) {
          Fallback = Stack.back();
          Stack.pop_back();
        }
        ++I;
      } else if (C == u'\\' && I + 1 < T.size() && IsLetter(T[I + 1])) {
        I = Word(T, I);
      } else {
        I += C == u'\\' ? 2 : 1;  // a control symbol, escaped braces included
      }
    }
  }
  int Current() const { return Fallback; }

 private:
  int Fallback = 1;
  std::vector<int> Stack;
  size_t BinLeft = 0;  // raw bytes of a \binN still to pass over

  size_t Word(std::u16string_view T, size_t I) {
    size_t J = I + 1;
    while (J < T.size() && IsLetter(T[J])) ++J;
    const std::u16string_view Name = T.substr(I + 1, J - I - 1);
    if (J < T.size() && T[J] == u'-') ++J;
    long long Num = 0;
    bool HasNum = false;
    for (; J < T.size() && T[J] >= u'0' && T[J] <= u'9'; ++J) {
      if (Num < 1000000000) Num = Num * 10 + (T[J] - u'0');
      HasNum = true;
    }
    if (J < T.size() && T[J] == u' ') ++J;
    if (Name == u"uc" && HasNum) Fallback = int(std::min<long long>(Num, 1 << 20));
    if (Name == u"bin" && HasNum) {
      const size_t Skip = std::min(size_t(Num), T.size() - J);
      BinLeft = size_t(Num) - Skip;
      J += Skip;
    }
    return J;
  }
};

// Why Typed cannot be written as the text of a tag, or nullptr when it can.
const char16_t* Unwritable(std::u16string_view Typed) {
  for (char16_t C : Typed)
    if (C == u'\\' || C == u'{' || C == u'}' || (C < 0x20 && C != u'\t') || C == 0x7F)
      return u"its text holds a backslash, a brace or a control character, which cannot stand "
             u"inside a tag";
  return nullptr;
}

// Typed as one run of RTF where \ucN is Fallback. Non-ASCII characters are Unicode escapes:
// they show the same whatever code page a reader assumes. A tag in a run whose fallback count
// is not 1 restates it, because a tag is read with the count 1 unless it sets its own.
std::u16string WriteTagText(std::u16string_view Typed, int Fallback) {
  std::u16string Out;
  const bool Escapes = std::any_of(Typed.begin(), Typed.end(),
                                   [](char16_t C) { return C >= 0x80 && C != 0xA0 && C != 0xAD; });
  if (Escapes && Fallback != 1) Out += u"\\uc" + FromUtf8(std::to_string(Fallback)) + u' ';
  for (char16_t C : Typed) {
    if (C == u'\t') {
      Out += u"\\tab ";
    } else if (C == 0xA0) {
      Out += u"\\~";
    } else if (C == 0xAD) {
      Out += u"\\-";
    } else if (C < 0x80) {
      Out += C;
    } else {
      Out += u"\\u" + FromUtf8(std::to_string(C > 0x7FFF ? int(C) - 0x10000 : int(C)));
      Out += Fallback ? std::u16string(size_t(Fallback), u'?') : std::u16string(u" ");
    }
  }
  return Out;
}

// Tags typed into a hyperlink's address reach the file as "%5C...%5C" in the field's
// instruction: the address is the field's, so such tags are named, never rewritten.
void FindHyperlinkTags(std::u16string_view T, int CodePage, tagtext::TLineCounter& Lines,
                       std::vector<TTagDiagnosis>& Left) {
  for (size_t H = FindText(T, 0, u"HYPERLINK"); H != npos; H = FindText(T, H + 1, u"HYPERLINK")) {
    size_t End = FindChar(T, H, u'}');
    if (End == npos) End = T.size();
    auto Percent = [&](size_t From) {
      for (size_t P = FindChar(T, From, u'%'); P != npos && P + 3 <= End;
           P = FindChar(T, P + 1, u'%'))
        if (T[P + 1] == u'5' && (T[P + 2] == u'C' || T[P + 2] == u'c')) return P;
      return npos;
    };
    for (size_t Open = Percent(H); Open != npos;) {
      const size_t Close = Percent(Open + 3);
      if (Close == npos) break;
      TTagDiagnosis D;
      D.Tag = tagtext::ReadTagText(T.substr(Open + 3, Close - Open - 3), CodePage).Text;
      D.Kinds = tagtext::dmField;
      D.Repairable = false;
      D.Reason = u"a tag in a hyperlink address is the field's text; it is not rewritten";
      D.Offset = Open;
      D.RawLength = Close + 3 - Open;
      Lines.At(Open, D.Line, D.Column);
      Left.push_back(std::move(D));
      Open = Percent(Close + 3);
    }
    H = End == T.size() ? T.size() - 1 : End;
  }
}

}  // namespace

TTemplateRepair RepairTemplateBytes(std::string_view File) {
  TTemplateRepair Result;
  if (File.substr(0, 5) != "{\\rtf") return Result;
  const int Ansi = AnsiCodePage();
  std::u16string Text = DecodeCodePage(File, Ansi);
  if (!SingleByteTable(Ansi) && EncodeCodePage(Text, Ansi) != File) {
    TTagDiagnosis D;
    D.Line = D.Column = 1;
    D.Repairable = false;
    D.Reason = u"the file's bytes do not survive code page " + FromUtf8(std::to_string(Ansi)) +
               u"; nothing is rewritten";
    Result.Left.push_back(std::move(D));
    return Result;
  }
  tagtext::EscapeFieldPictures(Text);
  const int CodePage = tagtext::HexEscapeCodePage(Text);
  std::vector<TTagDiagnosis> Found = tagtext::DiagnoseText(Text, CodePage);

  std::u16string Out;
  size_t Copied = 0, Fed = 0;
  TFallbackTracker Uc;
  for (TTagDiagnosis& D : Found) {
    if (!D.Repairable) {
      Result.Left.push_back(std::move(D));
      continue;
    }
    // Escapes alone are one run already: every reading of the tag gets its text.
    if (!(D.Kinds & ~unsigned(tagtext::dmUnicodeEscape | tagtext::dmHexEscape))) continue;
    const std::u16string_view Raw = std::u16string_view(Text).substr(D.Offset + 2, D.RawLength - 4);
    const tagtext::TTagReading R = tagtext::ReadTagText(Raw, CodePage, true);
    if (const char16_t* Why = Unwritable(R.Typed)) {
      D.Repairable = false;
      D.Reason = Why;
      Result.Left.push_back(std::move(D));
      continue;
    }
    Uc.Feed(std::u16string_view(Text).substr(Fed, D.Offset - Fed));
    Fed = D.Offset;
    const std::u16string_view Whole = std::u16string_view(Text).substr(D.Offset, D.RawLength);
    if (u"\\\\" + WriteTagText(R.Typed, Uc.Current()) + u"\\\\" == Whole)
      continue;  // written by an earlier repair
    TFallbackTracker After = Uc;
    After.Feed(R.Outside);
    if (After.Current() > kMaxFallback) {  // the reading would decline the rewritten tag
      D.Repairable = false;
      D.Reason = u"the Unicode fallback count in force where it stands is above 8";
      Result.Left.push_back(std::move(D));
      continue;
    }
    const std::u16string Written = u"\\\\" + WriteTagText(R.Typed, After.Current()) + u"\\\\";
    After.Feed(Written);
    Uc = std::move(After);
    Fed = D.Offset + D.RawLength;
    Out.append(Text, Copied, D.Offset - Copied);
    Out += R.Outside;
    Out += Written;
    Copied = D.Offset + D.RawLength;
    ++Result.Repaired;
  }

  tagtext::TLineCounter Lines(Text);
  const size_t Tags = Result.Left.size();
  FindHyperlinkTags(Text, CodePage, Lines, Result.Left);
  std::inplace_merge(
      Result.Left.begin(), Result.Left.begin() + std::ptrdiff_t(Tags), Result.Left.end(),
      [](const TTagDiagnosis& A, const TTagDiagnosis& B) { return A.Offset < B.Offset; });
  if (Result.Repaired == 0) return Result;
  Out.append(Text, Copied, npos);
  Result.Bytes = EncodeCodePage(Out, Ansi);
  return Result;
}

TTemplateRepair RepairTemplateFile(const std::u16string& Path, bool Backup, bool DryRun) {
  TTemplateRepair Result = RepairTemplateBytes(ReadTemplateBytes(Path));
  if (DryRun || Result.Repaired == 0) return Result;
  if (Backup) BackUpTemplate(Path, ThemeDataBackupPath(Path));
  ReplaceTemplateBytes(Path, Result.Bytes);
  return Result;
}
