// One pass over the RTF with a stack of group states. Each group inherits its parent's state
// (skipping, font, \uc count); a destination word or "\*" makes the whole group skipped.
// Bytes from \'xx collect in a buffer that is decoded in one piece when anything else comes,
// so double-byte code pages see their lead and trail bytes together.
#include "platform/rtf2text.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/codepage.h"
#include "platform/text.h"

namespace {

// Real documents nest a few thousand levels (HTML wrapped in RTF); beyond this the input is
// hostile and the state stack would only waste memory.
constexpr size_t kMaxDepth = 100000;

// Only dmText produces output. dmFontTable is as silent as dmSkip, but its words are still read to
// learn the code page of each font.
enum TDestMode : unsigned char { dmText, dmSkip, dmFontTable };

struct TGroupState {
  TDestMode Mode = dmText;
  int Font = -1;
  int Uc = 1;
};

// Destinations whose text a rich-text control does not show.
bool IsSkippedDestination(std::u16string_view W) {
  // Built once, on first use. The views point at string literals and so stay valid. Matching is
  // case-sensitive, as the entry mmathPr requires.
  static const std::unordered_set<std::u16string_view> kWords = {u"author",
                                                                 u"bkmkend",
                                                                 u"bkmkstart",
                                                                 u"buptim",
                                                                 u"colortbl",
                                                                 u"comment",
                                                                 u"company",
                                                                 u"creatim",
                                                                 u"datastore",
                                                                 u"doccomm",
                                                                 u"docvar",
                                                                 u"falt",
                                                                 u"filetbl",
                                                                 u"fldinst",
                                                                 u"footer",
                                                                 u"footerf",
                                                                 u"footerl",
                                                                 u"footerr",
                                                                 u"footnote",
                                                                 u"generator",
                                                                 u"header",
                                                                 u"headerf",
                                                                 u"headerl",
                                                                 u"headerr",
                                                                 u"hlinkbase",
                                                                 u"info",
                                                                 u"keywords",
                                                                 u"latentstyles",
                                                                 u"listoverridetable",
                                                                 u"listtable",
                                                                 u"listtext",
                                                                 u"manager",
                                                                 u"nonshppict",
                                                                 u"objclass",
                                                                 u"objdata",
                                                                 u"operator",
                                                                 u"pgdsctbl",
                                                                 u"pict",
                                                                 u"pntext",
                                                                 u"pntxta",
                                                                 u"pntxtb",
                                                                 u"printim",
                                                                 u"private",
                                                                 u"revtbl",
                                                                 u"revtim",
                                                                 u"rsidtbl",
                                                                 u"sp",
                                                                 u"stylesheet",
                                                                 u"subject",
                                                                 u"template",
                                                                 u"themedata",
                                                                 u"title",
                                                                 u"txe",
                                                                 u"userprops",
                                                                 u"xe",
                                                                 u"xmlnstbl",
                                                                 u"colorschememapping",
                                                                 u"mmathPr",
                                                                 u"tc",
                                                                 u"fontemb",
                                                                 u"fontfile",
                                                                 u"panose",
                                                                 u"background",
                                                                 u"shpinst",
                                                                 u"sn",
                                                                 u"sv",
                                                                 u"wgrffmtfilter",
                                                                 u"ftnsep",
                                                                 u"ftnsepc",
                                                                 u"aftnsep",
                                                                 u"aftnsepc",
                                                                 u"annotation",
                                                                 u"atnid",
                                                                 u"atnauthor",
                                                                 u"formfield"};
  return kWords.count(W) != 0;
}

// Maps a font's \fcharset number to a Windows, Mac or OEM code page. The result 0 is stored like
// any other, and CurrentCodePage reads it as no choice by the font.
int CodePageOfCharset(int Charset) {
  switch (Charset) {
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return 437;
    default:
      return 0;  // the document's page
  }
}

// ASCII only, on purpose: an accented or other non-ASCII letter right after a control word ends
// the word and is text.
bool IsLetter(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}
bool IsDigit(char16_t C) {
  return C >= u'0' && C <= u'9';
}

// Words that change the text, the state or the code page (everything else formats).
bool IsMeaningful(std::u16string_view W) {
  // HandleWord drops any word missing here unless it is inside a font table, so a word newly
  // handled there must be added here too. \fcharset and \cpg can be absent because they matter
  // only in the font table, and \bin because it is dealt with before HandleWord.
  static const std::unordered_set<std::u16string_view> kWords = {
      u"fonttbl",   u"u",       u"uc",       u"mac",     u"pc",      u"pca",    u"ansicpg",
      u"deff",      u"f",       u"plain",    u"par",     u"sect",    u"page",   u"line",
      u"tab",       u"cell",    u"nestcell", u"row",     u"nestrow", u"emdash", u"endash",
      u"emspace",   u"enspace", u"qmspace",  u"bullet",  u"lquote",  u"rquote", u"ldblquote",
      u"rdblquote", u"zwj",     u"zwnj",     u"ltrmark", u"rtlmark"};
  return kWords.count(W) != 0 || IsSkippedDestination(W);
}

// Compares with an ASCII literal without building a string. Both must end together, so "pc" does
// not match "pca".
bool Is(std::u16string_view W, const char* K) {
  size_t I = 0;
  while (K[I] && I < W.size() && W[I] == char16_t(K[I])) I++;
  return !K[I] && I == W.size();
}

class TRtfToText {
 public:
  // Keeps only a view, so the caller's text must outlive Run. The base state pushed here is never
  // popped, which means State() has a top element at all times.
  explicit TRtfToText(std::u16string_view Rtf) : S(Rtf) { Stack.push_back(TGroupState()); }

  std::u16string Run() {
    while (I < S.size()) {
      char16_t C = S[I];
      if (C == u'{') {
        // Pending bytes must not join with bytes from inside the new group. The same holds at the
        // closing brace.
        FlushBytes();
        if (Stack.size() >= kMaxDepth) throw ERtfToTextError("RTF groups nested too deeply");
        Stack.push_back(Stack.back());
        // Lets the next word or \* know that it comes first in the group and may name a
        // destination.
        GroupStart = true;
        // Fallback characters do not reach across a brace, so an unfinished count ends here and at
        // the closing brace.
        Skip = 0;
        I++;
      } else if (C == u'}') {
        FlushBytes();
        I++;
        if (Stack.size() > 1) Stack.pop_back();
        // The document ends with its outermost group; what follows is not part of it.
        if (Stack.size() == 1) break;
        GroupStart = false;
        Skip = 0;
      } else if (C == u'\\') {
        ControlSymbolOrWord();
      } else if (C == u'\r' || C == u'\n') {
        // Raw line breaks only wrap the source: they are not text, do not count as fallback
        // characters and do not end the start of a group.
        I++;
      } else {
        I++;
        if (Skip > 0) {
          Skip--;
          continue;
        }
        GroupStart = false;
        if (C == u'\t')
          Tab();
        else if (C >= 0x20)
          Char(C);
      }
    }
    // Matters for input that ends without its closing brace; after a normal end the buffer is
    // already empty.
    FlushBytes();
    // The closing paragraph mark ends the last line; it does not open an empty one.
    if (LastBreakIsParagraph && Out.size() >= 2 && Out.compare(Out.size() - 2, 2, u"\r\n") == 0)
      Out.resize(Out.size() - 2);
    // Moves the member out instead of copying it, so an object serves for one Run.
    return std::move(Out);
  }

 private:
  std::u16string_view S;
  size_t I = 0;
  std::vector<TGroupState> Stack;
  std::u16string Out;
  std::string Bytes;  // pending \'xx bytes
  // The code page that was current when the pending bytes came, so a later font change cannot
  // alter how they are decoded.
  int BytesCodePage = 0;
  int Skip = 0;  // fallback characters still to skip after \u
  bool GroupStart = false;
  // Set by Break after its own output and cleared by any later output, so at the end it tells
  // whether the text closes with a paragraph mark. For "a\par\par" one CR LF is cut and one stays;
  // a closing \line is kept.
  bool LastBreakIsParagraph = false;
  bool CellPending = false;  // a \cell TAB that \row replaces
  int DocCodePage = 0;
  int DefaultFont = -1;
  // The font being described in the font table. It lives outside the group state, so it persists
  // until the next \f there.
  int TableFont = -1;
  std::unordered_map<int, int> FontCodePage;

  TGroupState& State() { return Stack.back(); }
  bool Visible() { return State().Mode == dmText; }

  // The font's page comes first, then the document's, then the system's ANSI page. An unsupported
  // page goes straight to the ANSI page, even when it came from the font and the document names
  // another.
  int CurrentCodePage() {
    auto It = FontCodePage.find(State().Font);
    int Cp = It != FontCodePage.end() ? It->second : 0;
    if (Cp == 0) Cp = DocCodePage ? DocCodePage : AnsiCodePage();
    return IsSupportedCodePage(Cp) ? Cp : AnsiCodePage();
  }

  // Calls Emit without asking Visible, because Byte collects only visible bytes. The group may
  // have turned into a skipped one since, and the earlier bytes still belong to the text.
  void FlushBytes() {
    if (Bytes.empty()) return;
    Emit(DecodeCodePage(Bytes, BytesCodePage));
    Bytes.clear();
  }

  void Emit(std::u16string_view T) {
    // Empty output must leave both flags alone, since nothing has come after the TAB or line break
    // they describe.
    if (T.empty()) return;
    CellPending = false;
    LastBreakIsParagraph = false;
    Out.append(T);
  }
  void Char(char16_t C) {
    if (!Visible()) return;
    // Earlier bytes go out first, or they would land behind this character.
    FlushBytes();
    Emit(std::u16string_view(&C, 1));
  }
  void Tab() { Char(u'\t'); }
  void Break(bool Paragraph) {
    if (!Visible()) return;
    FlushBytes();
    Emit(u"\r\n");
    // Must follow Emit, which clears the flag.
    LastBreakIsParagraph = Paragraph;
  }
  void Cell() {
    if (!Visible()) return;
    Tab();
    // Set after Tab, whose Emit has just cleared it.
    CellPending = true;
  }
  void Row() {
    if (!Visible()) return;
    // Pending bytes go out before the test below: if there are any, they follow the last TAB, and
    // Emit clears CellPending so that the TAB stays. For "a\cell b\cell\row" the result is a, TAB,
    // b, CR LF.
    FlushBytes();
    if (CellPending) Out.pop_back();  // the last cell's TAB
    CellPending = false;
    Break(true);
  }

  void Byte(int Value) {
    if (Skip > 0) {
      Skip--;
      return;
    }
    if (!Visible()) return;
    int Cp = CurrentCodePage();
    // Bytes of different pages cannot be decoded in one piece. Within one page they stay together:
    // \'83\'65 in page 932 is a single character.
    if (!Bytes.empty() && Cp != BytesCodePage) FlushBytes();
    BytesCodePage = Cp;
    Bytes += char(Value);
  }

  void ControlSymbolOrWord() {
    I++;  // the backslash
    if (I >= S.size()) return;
    char16_t C = S[I];
    if (!IsLetter(C)) {
      I++;
      if (C == u'\'') {
        // When either hex digit is missing or invalid, only the \' is consumed and what follows is
        // read as ordinary input.
        int Hi = I < S.size() ? HexDigitValue(S[I]) : -1;
        int Lo = I + 1 < S.size() ? HexDigitValue(S[I + 1]) : -1;
        if (Hi >= 0 && Lo >= 0) {
          I += 2;
          Byte(Hi * 16 + Lo);
        }
        GroupStart = false;
        return;
      }
      if (C == u'*') {
        // Counts only at the start of a group. GroupStart stays true, so the word after \* is
        // still seen as the group's first.
        if (GroupStart) State().Mode = dmSkip;
        return;
      }
      // A whole control symbol, an escaped brace included, counts as one fallback character.
      bool WasSkipping = Skip > 0;
      if (WasSkipping) {
        Skip--;
        return;
      }
      GroupStart = false;
      switch (C) {
        case u'\\':
        case u'{':
        case u'}':
          Char(C);
          break;
        case u'~':
          Char(0xA0);
          break;
        case u'_':
          Char(0x2011);
          break;
        case u'\r':
        case u'\n':
          Break(true);
          break;  // "\" + line break is \par
        case u'\t':
          Tab();
          break;
        default:
          break;  // \- optional hyphen, \| formula, \: index entry
      }
      return;
    }

    // A word is cut after 32 letters; further letters are read as text.
    size_t Start = I;
    while (I < S.size() && IsLetter(S[I]) && I - Start < 32) I++;
    std::u16string_view Word = S.substr(Start, I - Start);
    bool HasParam = false;
    bool Negative = false;
    long long Param = 0;
    // The hyphen is a sign only when a digit follows. In "\par-x" it remains text.
    if (I < S.size() && S[I] == u'-' && I + 1 < S.size() && IsDigit(S[I + 1])) {
      Negative = true;
      I++;
    }
    size_t DigitsStart = I;
    while (I < S.size() && IsDigit(S[I])) {
      // Ten digits fit easily in a long long. Later digits are still consumed, so that they do not
      // turn up in the text, but they no longer change the value.
      if (I - DigitsStart < 10) Param = Param * 10 + (S[I] - u'0');
      I++;
    }
    HasParam = I > DigitsStart;
    if (Negative) Param = -Param;
    // One space ends the word and belongs to it; a second one is text.
    if (I < S.size() && S[I] == u' ') I++;

    // The data is jumped over unparsed, in skipped groups too, because it may contain braces or
    // backslashes that would upset the group stack. A length past the end stops at the end.
    if (Is(Word, "bin")) {
      FlushBytes();
      size_t N = HasParam && Param > 0 ? size_t(Param) : 0;
      I += std::min(N, S.size() - I);
      return;
    }
    bool AtGroupStart = GroupStart;
    GroupStart = false;
    if (Skip > 0 && !Is(Word, "u")) {
      Skip--;
      return;
    }
    HandleWord(Word, HasParam, int(Param), AtGroupStart);
  }

  void HandleWord(std::u16string_view W, bool HasParam, int Param, bool AtGroupStart) {
    TGroupState& St = State();
    // Most words only format; skip them without the comparisons below.
    if (St.Mode != dmFontTable && !IsMeaningful(W)) return;
    if (St.Mode == dmFontTable) {
      if (Is(W, "f") && HasParam) {
        TableFont = Param;
      } else if (Is(W, "fcharset") && HasParam) {
        // Does not replace an entry already there, whereas \cpg below does, so an explicit page
        // wins in whichever order the two come.
        if (!FontCodePage.count(TableFont)) FontCodePage[TableFont] = CodePageOfCharset(Param);
      } else if (Is(W, "cpg") && HasParam) {
        FontCodePage[TableFont] = Param;
      } else if (IsSkippedDestination(W)) {
        // Silences a subgroup such as an alternative font name, so that its words do not change
        // the table. The parent group remains in font table mode.
        St.Mode = dmSkip;
      }
      return;
    }
    if (Is(W, "fonttbl")) {
      St.Mode = dmFontTable;
      return;
    }
    if (IsSkippedDestination(W)) {
      // A destination word names its own group; a stray one in running text changes nothing.
      if (AtGroupStart || Is(W, "fldinst") || Is(W, "pict") || Is(W, "info") ||
          Is(W, "stylesheet") || Is(W, "colortbl"))
        St.Mode = dmSkip;
      return;
    }
    if (Is(W, "u") && HasParam) {
      int Code = Param < 0 ? Param + 65536 : Param;
      if (Skip > 0) Skip = 0;  // a \u inside a fallback run starts afresh
      Char(char16_t(Code & 0xFFFF));
      // Set after Char, and also in skipped groups, where the fallback must be counted all the
      // same.
      Skip = St.Uc;
      return;
    }
    if (Is(W, "uc") && HasParam) {
      St.Uc = Param < 0 ? 0 : Param;
      return;
    }
    if (Is(W, "mac") || Is(W, "pc") || Is(W, "pca")) {
      DocCodePage = Is(W, "mac") ? 10000 : Is(W, "pc") ? 437 : 850;
      return;
    }
    if (Is(W, "ansicpg") && HasParam) {
      // Stored unchecked; CurrentCodePage deals with 0 and with unsupported pages when bytes
      // arrive.
      DocCodePage = Param;
      return;
    }
    if (Is(W, "deff") && HasParam) {
      DefaultFont = Param;
      // Gives the current group the default font unless one is chosen already; groups opened later
      // inherit it.
      if (St.Font < 0) St.Font = Param;
      return;
    }
    if (Is(W, "f") && HasParam) {
      // Keeps a lead byte in the old font from pairing with a byte in the new one.
      FlushBytes();
      St.Font = Param;
      return;
    }
    if (Is(W, "plain")) {
      // Needs no flush: the pending bytes carry their own page, and Byte separates them if the
      // page changes. Without a \deff this goes back to -1, no font.
      St.Font = DefaultFont;
      return;
    }
    // Section and page breaks become plain line breaks. All three count as paragraph ends, so a
    // closing one is dropped by Run, unlike \line.
    if (Is(W, "par") || Is(W, "sect") || Is(W, "page")) return Break(true);
    if (Is(W, "line")) return Break(false);
    if (Is(W, "tab")) return Tab();
    if (Is(W, "cell") || Is(W, "nestcell")) return Cell();
    if (Is(W, "row") || Is(W, "nestrow")) return Row();
    if (Is(W, "emdash")) return Char(0x2014);
    if (Is(W, "endash")) return Char(0x2013);
    if (Is(W, "emspace")) return Char(0x2003);
    if (Is(W, "enspace")) return Char(0x2002);
    if (Is(W, "qmspace")) return Char(0x2005);
    if (Is(W, "bullet")) return Char(0x2022);
    if (Is(W, "lquote")) return Char(0x2018);
    if (Is(W, "rquote")) return Char(0x2019);
    if (Is(W, "ldblquote")) return Char(0x201C);
    if (Is(W, "rdblquote")) return Char(0x201D);
    if (Is(W, "zwj")) return Char(0x200D);
    if (Is(W, "zwnj")) return Char(0x200C);
    if (Is(W, "ltrmark")) return Char(0x200E);
    if (Is(W, "rtlmark")) return Char(0x200F);
    // Everything else is formatting.
  }
};

// Plain text: line breaks as CR LF.
std::u16string PlainText(std::u16string_view T) {
  std::u16string Out;
  Out.reserve(T.size());
  for (size_t I = 0; I < T.size(); I++) {
    // CR LF, a lone CR and a lone LF each give one CR LF. The LF of a pair is stepped over, or it
    // would count as a second break.
    if (T[I] == u'\r') {
      Out += u"\r\n";
      if (I + 1 < T.size() && T[I + 1] == u'\n') I++;
    } else if (T[I] == u'\n') {
      Out += u"\r\n";
    } else {
      Out += T[I];
    }
  }
  return Out;
}

}  // namespace

// Leading blanks are ignored only to recognise RTF. Input without the "{\rtf" start, empty input
// included, goes through PlainText whole, with its leading blanks kept. RTF nested too deeply
// makes Run throw ERtfToTextError.
std::u16string RtfToPlainText(std::u16string_view Rtf) {
  size_t Lead = 0;
  while (Lead < Rtf.size() &&
         (Rtf[Lead] == u' ' || Rtf[Lead] == u'\r' || Rtf[Lead] == u'\n' || Rtf[Lead] == u'\t'))
    Lead++;
  if (Rtf.substr(Lead, 5) != u"{\\rtf") return PlainText(Rtf);
  return TRtfToText(Rtf.substr(Lead)).Run();
}
