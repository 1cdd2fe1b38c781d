// The RTF reading of a tag's text (report/tag_text.h).
#include "report/tag_text.h"

#include <cstdint>
#include <string>

#include "platform/codepage.h"
#include "platform/text.h"
#include "report/scan_text.h"
#include "report/tag_text_shortcut.h"

namespace tagtext {

namespace {

constexpr size_t npos = std::u16string_view::npos;
// A fallback count above this cannot come from a word processor: reading it would swallow the
// rest of the tag.
constexpr int kMaxFallback = 8;

// ASCII letters only. GroupEnd also passes bytes here: a byte above 0x7F converts to a char16_t
// outside both ranges, so it cannot extend a control word.
bool IsLetter(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}
bool IsDigit(char16_t C) {
  return C >= u'0' && C <= u'9';
}

// How the language reads a character typed inside a tag: blanks a word processor substitutes
// are blanks, invisible marks are nothing (0), typographic quotes are the plain ones.
char16_t AsTyped(char16_t C) {
  // A result of 0 means the character leaves no trace in the text; Emit tests for it before
  // appending.
  switch (C) {
    case u'\t':
    case 0x00A0:
      return u' ';
    case 0x00AD:
    case 0x200B:
    case 0xFEFF:
      return 0;
    case 0x201E:
    case 0x201C:
    case 0x201D:
    case 0x00AB:
    case 0x00BB:
      return u'"';
    case 0x201A:
    case 0x2018:
    case 0x2019:
      return u'\'';
    default:
      return C;
  }
}

// AsTyped changes nothing below 0x80 except the tab, so other ASCII characters skip the call. A
// new ASCII case in AsTyped needs the condition here widened too.
bool ReadsDifferently(char16_t C) {
  return C == u'\r' || C == u'\n' || C == u'\\' || C == u'{' || C == u'}' ||
         (C >= 0x80 || C == u'\t' ? AsTyped(C) != C : false);
}

struct TGroupState {
  int Fallback = 1;  // \ucN in force
  bool Deleted = false;
};

// Control words that stand for a character.
char16_t NamedCharacter(std::u16string_view W) {
  // The result still goes through Emit, so \tab becomes a blank in Text while Typed keeps the tab.
  if (W == u"tab") return u'\t';
  if (W == u"emdash") return 0x2014;
  if (W == u"endash") return 0x2013;
  if (W == u"bullet") return 0x2022;
  if (W == u"lquote") return 0x2018;
  if (W == u"rquote") return 0x2019;
  if (W == u"ldblquote") return 0x201C;
  if (W == u"rdblquote") return 0x201D;
  if (W == u"emspace" || W == u"enspace" || W == u"qmspace") return u' ';
  // The zero-width marks share one code, which AsTyped turns into nothing.
  if (W == u"zwj" || W == u"zwnj" || W == u"zwbo" || W == u"zwnbo") return 0x200B;
  // Zero says the word is not a character; callers use the result as a condition.
  return 0;
}

bool IsOneOf(std::u16string_view W, std::initializer_list<std::u16string_view> Names) {
  for (auto N : Names)
    if (W == N) return true;
  return false;
}

// The damage a destination group "{\*\Word ...}" stands for.
unsigned DestinationKind(std::u16string_view Word) {
  if (Word == u"bkmkstart" || Word == u"bkmkend") return dmBookmark;
  // The prefix tests cover whole families, such as \atnid and \atrfstart. A word shorter than
  // three letters is compared as it is.
  if (Word.substr(0, 3) == u"atn" || Word.substr(0, 3) == u"atr" || Word == u"annotation")
    return dmComment;
  if (Word == u"fldinst" || Word == u"datafield" || Word == u"formfield") return dmField;
  // Of the kinds returned here, this is the one that makes OpenGroup give up on the tag; groups of
  // the other kinds are kept whole in front of it.
  if (Word.substr(0, 3) == u"shp" || Word == u"objdata" || Word == u"blipuid") return dmPicture;
  return dmOther;
}

class TReader {
 public:
  TReader(std::u16string_view Raw, int CodePage, bool KeepTyped)
      : R(Raw), CodePage(CodePage), KeepTyped(KeepTyped) {}

  TTagReading Read() {
    size_t I = 0;
    while (I < R.size() && Out.Repairable) I = Step(I);
    // The value replaces the tag right after Outside: a word without its blank would run
    // into it ("\\uc0" and "180" make "\\uc0180").
    if (OpenControl) Out.Outside += u' ';
    // Moves the result out, so a reader serves for one call of Read.
    return std::move(Out);
  }

 private:
  std::u16string_view R;
  int CodePage;
  bool KeepTyped;
  TTagReading Out;
  std::vector<TGroupState> Stack;
  TGroupState Cur;
  int Skip = 0;              // fallback characters still to drop after a \uN
  bool OpenControl = false;  // Outside ends with a control word that has no delimiter

  void Fail(unsigned Kind, std::u16string_view Reason) {
    Out.Kinds |= Kind;
    // The first reason stays; later failures in the same step only add their kind.
    if (Out.Repairable) Out.Reason = Reason;
    Out.Repairable = false;
  }

  void Keep(std::u16string_view Raw) {
    if (Raw.empty()) return;
    const char16_t C = Raw[0];
    // A letter or digit would lengthen the open word ("\b" and "0" would make "\b0"), and a blank
    // would be eaten as its delimiter. A piece that starts with a backslash or a brace ends the
    // word by itself.
    if (OpenControl && (IsLetter(C) || IsDigit(C) || C == u' ' || C == u'-')) Out.Outside += u' ';
    Out.Outside += Raw;
    OpenControl = false;
  }

  // One character of text. The tag is read with its tracked changes accepted, so the text of
  // a deleted run goes; its group and revision words stay.
  void Emit(char16_t C, std::u16string_view) {
    // Returns before anything is recorded, so deleted text reaches neither Typed nor Text and adds
    // no kind of its own.
    if (Cur.Deleted) return;
    // Stored before AsTyped, so typographic quotes and no-break spaces survive here.
    if (KeepTyped) Out.Typed += C;
    const char16_t T = AsTyped(C);
    if (T != C) Out.Kinds |= dmOther;
    if (T) Out.Text += T;
  }

  // Drops one fallback character when a \uN asked for it; true when it did.
  bool Dropped() {
    if (Skip <= 0) return false;
    --Skip;
    return true;
  }

  size_t Step(size_t I) {
    const char16_t C = R[I];
    // Line ends are not text in RTF. They are handled before Dropped, so they do not use up a
    // fallback character.
    if (C == u'\r' || C == u'\n') {
      Out.Kinds |= dmLineFeed;
      return I + 1;
    }
    if (C == u'{') return OpenGroup(I);
    if (C == u'}') {
      Skip = 0;
      Out.Kinds |= dmRunSplit;
      if (!Stack.empty()) {
        // Brings back the fallback count and the deleted state from before the matching "{", so a
        // \deleted inside the group stops applying here.
        Cur = Stack.back();
        Stack.pop_back();
      } else {
        Cur = TGroupState{};  // a group opened before the tag: its outside state is unknown
      }
      Keep(u"}");
      return I + 1;
    }
    if (C != u'\\') {
      if (!Dropped()) Emit(C, R.substr(I, 1));
      return I + 1;
    }
    if (I + 1 >= R.size()) {
      Fail(dmOther, u"a lone backslash ends the tag");
      return I + 1;
    }
    const char16_t N = R[I + 1];
    // Words and hex escapes have their own length, so they do their own Dropped test once they
    // know where they end. The test below serves the two-unit control symbols only.
    if (IsLetter(N)) return ControlWord(I);
    if (N == u'\'') return HexEscape(I);
    if (Dropped()) return I + 2;
    switch (N) {
      case u'~':
        // AsTyped then reads this as a blank and the soft hyphen below as nothing; both are
        // reported as dmOther, and Typed has the real characters.
        Emit(0x00A0, R.substr(I, 2));
        break;
      case u'-':
        Emit(0x00AD, R.substr(I, 2));
        break;
      case u'_':
        Emit(u'-', R.substr(I, 2));
        break;
      case u'{':
      case u'}':
        Emit(N, R.substr(I, 2));
        break;
      case u'\r':
      case u'\n':  // a paragraph mark written as a control symbol
        Out.Kinds |= dmOther;
        // Written out as a word with its blank, so that whatever follows in Outside cannot join
        // it.
        Keep(u"\\par ");
        break;
      default:
        Out.Kinds |= dmOther;
        Keep(R.substr(I, 2));
    }
    return I + 2;
  }

  size_t OpenGroup(size_t I) {
    Skip = 0;
    // A "{\*" group is taken in one piece: its content is not the author's text, and bookmarks and
    // comments must stay intact in Outside.
    if (I + 2 < R.size() && R[I + 1] == u'\\' && R[I + 2] == u'*') {
      const size_t E = RtfGroupEnd(R, I);
      if (E == npos) {
        Fail(dmOther, u"a group inside the tag is not closed");
        return R.size();
      }
      // Steps over "{\*", then over backslashes, blanks and line ends up to the word. In
      // "{\*\bkmkstart x}" the word starts at index 4 and ends before the blank.
      size_t W = I + 3;
      while (W < R.size() && (R[W] == u'\\' || R[W] == u' ' || R[W] == u'\r' || R[W] == u'\n')) ++W;
      size_t WEnd = W;
      while (WEnd < E && IsLetter(R[WEnd])) ++WEnd;
      const unsigned Kind = DestinationKind(R.substr(W, WEnd - W));
      Out.Kinds |= Kind;
      if (Kind == dmPicture) Fail(dmPicture, u"a picture inside the tag");
      Keep(R.substr(I, E - I));
      return E;
    }
    Out.Kinds |= dmRunSplit;
    // Saved before the group's own codes are read; the "}" branch of Step takes it back.
    Stack.push_back(Cur);
    Keep(u"{");
    return I + 1;
  }

  size_t HexEscape(size_t I) {
    // Two digits at most, fewer if the tag ends first. For "\'e9" V is 14 * 16 + 9 = 233 and Next
    // is I + 4.
    const size_t End = std::min(R.size(), I + 4);
    int V = 0, Digits = 0;
    for (size_t K = I + 2; K < End; ++K) {
      const int D = HexDigitValue(R[K]);
      if (D < 0) break;
      V = V * 16 + D;
      ++Digits;
    }
    const size_t Next = I + 2 + size_t(Digits);
    // As a fallback the whole escape counts as one character, and it is dropped before its digits
    // are judged, so a short one does not fail the tag.
    if (Dropped()) return Next;
    Out.Kinds |= dmHexEscape;
    if (Digits < 2) {
      Fail(dmHexEscape, u"a hex escape without its two digits");
      return Next;
    }
    const char Byte = char(V);
    const std::u16string Ch = DecodeCodePage(std::string_view(&Byte, 1), CodePage);
    // Nothing is emitted when the code page gives no character for the byte.
    if (!Ch.empty()) Emit(Ch[0], R.substr(I, Next - I));
    return Next;
  }

  size_t ControlWord(size_t I) {
    size_t J = I + 1;
    while (J < R.size() && IsLetter(R[J])) ++J;
    const std::u16string_view Word = R.substr(I + 1, J - I - 1);
    const size_t NumStart = J;
    bool Negative = false;
    // A minus belongs to the word only when a digit follows; otherwise it is left to be read as
    // text.
    if (J < R.size() && R[J] == u'-' && J + 1 < R.size() && IsDigit(R[J + 1])) {
      Negative = true;
      ++J;
    }
    int64_t Num = 0;
    bool HasNum = false;
    while (J < R.size() && IsDigit(R[J])) {
      if (Num < 10000000) Num = Num * 10 + (R[J] - u'0');
      HasNum = true;
      ++J;
    }
    if (Negative) Num = -Num;
    const size_t WordEnd = J;  // the control word without its delimiter
    // A blank ends the word and belongs to it; so does a line end (it is not text).
    bool Delimited = false;
    if (J < R.size() && R[J] == u' ') {
      ++J;
      Delimited = true;
    } else if (J < R.size() && (R[J] == u'\r' || R[J] == u'\n')) {
      // The line end is reported, and KeepWord writes a blank in its place.
      Out.Kinds |= dmLineFeed;
      while (J < R.size() && (R[J] == u'\r' || R[J] == u'\n')) ++J;
      Delimited = true;
    }
    (void)NumStart;
    // Keep clears OpenControl, so the flag has to be set after it.
    auto KeepWord = [&] {
      Keep(R.substr(I, WordEnd - I));
      if (Delimited)
        Out.Outside += u' ';
      else
        OpenControl = true;
    };

    if (Word == u"u") {
      if (!HasNum) {
        Fail(dmUnicodeEscape, u"\\u without a number");
        return J;
      }
      if (Dropped()) return J;
      Out.Kinds |= dmUnicodeEscape;
      const int64_t Unit = Num < 0 ? Num + 65536 : Num;
      if (Unit < 0 || Unit > 0xFFFF) {
        Fail(dmUnicodeEscape, u"\\u with a number out of range");
        return J;
      }
      Emit(char16_t(Unit), R.substr(I, J - I));
      Skip = Cur.Fallback;
      return J;
    }
    if (Dropped()) return J;  // a control word can be a fallback character too
    if (Word == u"uc") {
      if (!HasNum || Num < 0 || Num > kMaxFallback) {
        Fail(dmUnicodeEscape, u"\\uc asks to skip more characters than a tag can hold");
        return J;
      }
      // Applies until the group closes. The word is kept in Outside as well, so the document goes
      // on with the same count.
      Cur.Fallback = int(Num);
      Out.Kinds |= dmUnicodeEscape;
      KeepWord();
      return J;
    }
    if (const char16_t Ch = NamedCharacter(Word)) {
      Emit(Ch, R.substr(I, J - I));
      Out.Kinds |= dmOther;
      return J;
    }
    if (Word == u"bin") {
      Fail(dmOther, u"binary data (\\bin) inside the tag");
      // The bytes after \bin may hold braces and backslashes that are not RTF, so nothing after it
      // is read.
      return R.size();
    }
    if (IsOneOf(Word, {u"pict", u"shp", u"shpinst", u"object", u"objdata", u"shppict"})) {
      Fail(dmPicture, u"a picture inside the tag");
      return J;
    }
    // Whatever is kept moves in front of the value, so a \cell standing after the typed text would
    // end the cell before the value is written.
    if (IsOneOf(Word, {u"cell", u"row", u"nestcell", u"nestrow", u"trowd", u"intbl"})) {
      Fail(dmOther, u"a table-cell boundary inside the tag");
      return J;
    }
    // This is \fldinst without the star; the "{\*\fldinst" form is consumed whole by OpenGroup.
    if (IsOneOf(Word, {u"field", u"fldrslt", u"fldinst"})) {
      Fail(dmField, u"a field inside the tag");
      return J;
    }
    if (IsOneOf(Word, {u"footnote", u"header", u"footer", u"headerl", u"headerr", u"footerl",
                       u"footerr", u"headerf", u"footerf", u"sect"})) {
      Fail(dmOther, u"a footnote, header or section boundary inside the tag");
      return J;
    }
    if (Word == u"deleted") {
      Cur.Deleted = true;
      Out.Kinds |= dmTrackedChange;
    } else if (IsOneOf(Word, {u"revised", u"revauth", u"revdttm", u"revauthdel", u"revdttmdel",
                              u"crauth", u"crdate"})) {
      Out.Kinds |= dmTrackedChange;
    } else if (Word == u"chatn") {
      Out.Kinds |= dmComment;
    } else if (Word == u"line" || Word == u"par" || Word == u"softline" || Word == u"lbr") {
      // The break is kept in Outside and adds no character to Text.
      Out.Kinds |= dmOther;
    } else {
      Out.Kinds |= dmRunSplit;
    }
    KeepWord();
    return J;
  }
};

}  // namespace

std::vector<std::string> DamageNames(unsigned Kinds) {
  // The order must follow the bits of TDamage: bit 2 is dmHexEscape and entry 2 is "hex-escape". A
  // new kind needs its bit, its name here and a larger kDamageKinds.
  static const char* const kNames[kDamageKinds] = {
      "run-split", "unicode-escape", "hex-escape", "line-feed", "bookmark",
      "comment",   "tracked-change", "field",      "picture",   "other"};
  std::vector<std::string> Names;
  for (int K = 0; K < kDamageKinds; ++K)
    if (Kinds & (1u << K)) Names.push_back(kNames[K]);
  return Names;
}

TTagReading ReadTagText(std::u16string_view Raw, int CodePage, bool KeepTyped) {
  return TReader(Raw, CodePage, KeepTyped).Read();
}

bool MayNeedReading(std::u16string_view Raw) {
  for (char16_t C : Raw)
    if (ReadsDifferently(C)) return true;
  return false;
}

// True for plain ASCII text with at most one brace and control words that end in a blank, singly
// or as a run. "\f1\b Name" passes; "\b" at the very end does not, since no blank closes it. Empty
// text passes.
bool OnlyBlankEndedCodes(std::u16string_view Raw) {
  int Braces = 0;
  for (size_t I = 0; I < Raw.size();) {
    const char16_t C = Raw[I];
    if (C == u'{' || C == u'}') {
      // A "}{" pair already counts two, so a run split inside the tag gives false.
      if (++Braces > 1) return false;
      ++I;
      continue;
    }
    if (C != u'\\') {
      // Leaves out line ends and the characters AsTyped might change.
      if (C >= 0x80 || C == u'\t' || C == u'\r' || C == u'\n') return false;
      ++I;
      continue;
    }
    size_t J = I + 1;
    while (J < Raw.size() && IsLetter(Raw[J])) ++J;
    // Empty for control symbols, so hex escapes, "\~" and "{\*" groups are refused below.
    const std::u16string_view Word = Raw.substr(I + 1, J - I - 1);
    // Words that stand for text, or for something the full reading must see.
    if (Word.empty() || Word == u"u" || Word == u"uc" || Word == u"bin" || NamedCharacter(Word) ||
        IsOneOf(Word, {u"line", u"par", u"deleted", u"chatn", u"cell", u"row", u"field", u"fldrslt",
                       u"pict", u"shp", u"object"}))
      return false;
    if (J < Raw.size() && Raw[J] == u'-') ++J;
    while (J < Raw.size() && IsDigit(Raw[J])) ++J;
    // A word ends at its blank, or at the next word of a run that ends with one.
    if (J < Raw.size() && Raw[J] == u'\\' && J + 1 < Raw.size() && IsLetter(Raw[J + 1])) {
      // The next word's backslash ends this one, and the blank is then demanded of the last word
      // of the run.
      I = J;
      continue;
    }
    if (J >= Raw.size() || Raw[J] != u' ') return false;
    I = J + 1;
  }
  return true;
}

namespace {

// The walks below read only ASCII (backslashes, braces, letters, digits), so they run alike on
// UTF-16 text and on the bytes of a single-byte code page.
template <class C>
size_t GroupEnd(std::basic_string_view<C> T, size_t Start) {
  // Start must be the index of a "{": Depth has to be at least 1 before a "}" is counted, as it is
  // unsigned.
  size_t Depth = 0;
  size_t I = Start;
  while (I < T.size()) {
    const C Ch = T[I];
    if (Ch == '{') {
      ++Depth;
      ++I;
    } else if (Ch == '}') {
      ++I;
      if (--Depth == 0) return I;
    } else if (Ch == '\\' && I + 1 < T.size() && T[I + 1] == '\\') {
      // Without this step the second backslash of "\\bin5" would be taken for the start of \bin,
      // and five characters of text would be skipped.
      I += 2;  // an escaped backslash cannot start a control word
    } else if (Ch == '\\' && I + 1 < T.size() && IsLetter(T[I + 1])) {
      size_t J = I + 1;
      while (J < T.size() && IsLetter(T[J])) ++J;
      const bool IsBin = J - I - 1 == 3 && T[I + 1] == 'b' && T[I + 2] == 'i' && T[I + 3] == 'n';
      const bool Negative = J < T.size() && T[J] == '-';
      if (Negative) ++J;
      uint64_t N = 0;
      size_t Digits = 0;
      while (J < T.size() && IsDigit(T[J])) {
        // The limit keeps N from overflowing; such a count is still refused below as longer than
        // the text.
        if (N < (uint64_t(1) << 40)) N = N * 10 + uint64_t(T[J] - '0');
        ++J;
        ++Digits;
      }
      if (J < T.size() && T[J] == ' ') ++J;  // the delimiter belongs to the control word
      if (IsBin && Digits > 0 && !Negative) {
        // Compares with what is left instead of adding N to J, which could wrap. The N bytes are
        // jumped unread, so in "\bin2 }}" neither brace counts.
        if (N > T.size() - J) return npos;
        J += size_t(N);
      }
      I = J;
    } else {
      ++I;  // text, or a control symbol: an escaped brace is still counted, as picture groups are
    }
  }
  return npos;
}

template <class C>
TTagEnd TagEnd(std::basic_string_view<C> T, size_t Open, size_t MaxLength,
               std::unordered_map<size_t, size_t>& Ends) {
  TTagEnd Result;
  // Starts past both opening backslashes, which would otherwise be found as the closing pair.
  size_t I = Open + 2, Count = 0;
  while (I < T.size()) {
    const C Ch = T[I];
    if (Ch == '\\') {
      if (I + 1 < T.size() && T[I + 1] == '\\') {
        Result.Close = I;
        Result.TextLength = Count;
        return Result;
      }
      // The backslash and the next character go together, so the brace of "\{" is not tested as
      // the start of a group.
      I += 2;
      Count += 2;
    } else if (Ch == '{' && I + 2 < T.size() && T[I + 1] == '\\' && T[I + 2] == '*') {
      // The memo is keyed by index in T, so one map belongs to one unchanged text. An unclosed
      // group is remembered as npos too and is not walked again.
      auto [It, New] = Ends.try_emplace(I, 0);
      if (New) It->second = GroupEnd(T, I);
      if (It->second == npos) {
        // A group that has no end cannot be passed over; its brace counts as ordinary text.
        ++I;
        ++Count;
      } else {
        I = It->second;
      }
    } else {
      ++I;
      ++Count;
    }
    // Tested after each step, so a tag of exactly MaxLength can still close. When it is exceeded,
    // Close stays npos.
    if (Count > MaxLength) {
      Result.TooLong = true;
      return Result;
    }
  }
  return Result;
}

// The overloads give FieldPictures one name to call for both text types, each with a literal of
// its own width.
size_t FindFldinst(std::u16string_view T, size_t From) {
  return FindText(T, From, u"{\\*\\fldinst");
}
size_t FindFldinst(std::string_view T, size_t From) {
  return T.find("{\\*\\fldinst", From);
}

template <class C>
std::vector<size_t> FieldPictures(std::basic_string_view<C> T) {
  // In each field instruction, looks for "\\@" or "\\#", optional blanks and a quoted picture, and
  // collects the doubled backslashes between the quotes. The pair that introduces the switch is
  // not collected.
  std::vector<size_t> Pairs;
  for (size_t G = FindFldinst(T, 0); G != npos;) {
    const size_t E = GroupEnd(T, G);
    // Without an end the group has no limits to search within, so the scan stops with the pairs
    // found so far.
    if (E == npos) break;
    for (size_t I = G; I + 2 < E; ++I) {
      if (T[I] != '\\' || T[I + 1] != '\\' || (T[I + 2] != '@' && T[I + 2] != '#')) continue;
      size_t Q = I + 3;
      while (Q < E && T[Q] == ' ') ++Q;
      if (Q >= E || T[Q] != '"') continue;
      const size_t QEnd = T.find(C('"'), Q + 1);
      // The closing quote must lie inside the same group; one found further on belongs to other
      // text.
      if (QEnd == npos || QEnd >= E) continue;
      for (size_t K = Q + 1; K + 1 < QEnd; ++K)
        if (T[K] == '\\' && T[K + 1] == '\\') Pairs.push_back(K++);
      // Continues behind the picture, so its content is not searched for another switch.
      I = QEnd;
    }
    G = FindFldinst(T, E);
  }
  return Pairs;
}

size_t FindAnsicpg(std::u16string_view T) {
  return T.find(u"\\ansicpg");
}
size_t FindAnsicpg(std::string_view T) {
  return T.find("\\ansicpg");
}

template <class C>
int CodePageOf(std::basic_string_view<C> Text) {
  const size_t P = FindAnsicpg(Text);
  if (P == npos) return 0;
  int V = 0;
  // std::size counts the literal's final null, hence the - 1. The limit on V stops it at six
  // digits, well inside an int.
  for (size_t I = P + std::size("\\ansicpg") - 1; I < Text.size() && IsDigit(Text[I]) && V < 100000;
       ++I)
    V = V * 10 + (Text[I] - '0');
  return V;
}

}  // namespace

size_t RtfGroupEnd(std::u16string_view T, size_t Start) {
  return GroupEnd(T, Start);
}
size_t RtfGroupEnd(std::string_view T, size_t Start) {
  return GroupEnd(T, Start);
}

TTagEnd FindTagEnd(std::u16string_view T, size_t Open, size_t MaxLength,
                   std::unordered_map<size_t, size_t>& Ends) {
  return TagEnd(T, Open, MaxLength, Ends);
}
TTagEnd FindTagEnd(std::string_view T, size_t Open, size_t MaxLength,
                   std::unordered_map<size_t, size_t>& Ends) {
  return TagEnd(T, Open, MaxLength, Ends);
}

std::vector<size_t> FieldPictureBackslashes(std::u16string_view T) {
  return FieldPictures(T);
}
std::vector<size_t> FieldPictureBackslashes(std::string_view T) {
  return FieldPictures(T);
}

bool EscapeFieldPictures(std::u16string& Text) {
  return EscapeFieldPictures(Text, FieldPictureBackslashes(Text));
}

// Pairs must come from this same text, in increasing order and without overlap, because each copy
// runs from the end of the last pair to the next one.
bool EscapeFieldPictures(std::u16string& Text, const std::vector<size_t>& Pairs) {
  if (Pairs.empty()) return false;
  std::u16string Out;
  // Each two-unit pair becomes the four units of "\'5c", two more per pair; 5c is the code of the
  // backslash.
  Out.reserve(Text.size() + Pairs.size() * 2);
  size_t From = 0;
  for (size_t K : Pairs) {
    Out.append(Text, From, K - From);
    Out += u"\\'5c";
    From = K + 2;
  }
  Out.append(Text, From);
  Text = std::move(Out);
  return true;
}

int DocumentCodePage(std::u16string_view Text) {
  return CodePageOf(Text);
}
int DocumentCodePage(std::string_view Text) {
  return CodePageOf(Text);
}

bool SetsUnicodeSkip(std::u16string_view Text) {
  for (size_t P = Text.find(u"\\uc"); P != npos; P = Text.find(u"\\uc", P + 3)) {
    size_t I = P + 3;
    if (I >= Text.size() || !IsDigit(Text[I])) continue;
    int V = 0;
    while (I < Text.size() && IsDigit(Text[I]) && V < 1000) V = V * 10 + (Text[I++] - u'0');
    if (V != 1 && (P == 0 || Text[P - 1] != u'\\')) return true;
  }
  return false;
}

}  // namespace tagtext
