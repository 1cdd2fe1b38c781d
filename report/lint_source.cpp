// Reading the template for lint: the CR LF clean-up of a run done in place, remembering where
// pairs were removed, so that every place lint finds maps back to the file's line and column
// in one forward walk.
#include "report/lint_source.h"

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "report/engine_internal.h"
#include "report/report_run.h"
#include "report/tag_text.h"

using namespace engine;

namespace {

constexpr std::u16string_view kPictStart = u"{\\pict";
constexpr size_t kContextSide = 20;
// How far around a place the visible text is looked for: RTF holds many codes per letter.
constexpr size_t kContextReach = 600;
constexpr size_t kContextStep = 80;
constexpr size_t kContextMargin = 10;

bool IsAsciiLetter(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

// Neither a brace, a backslash nor a line end: shown as it is.
constexpr auto kCodes = [] {
  std::array<bool, 128> Codes{};
  for (char16_t C : {u'{', u'}', u'\\', u'\r', u'\n'}) Codes[C] = true;
  return Codes;
}();
bool IsPlain(char16_t C) {
  return C >= 128 || !kCodes[C];
}

// A unit of the text as the RTF rules see it: a byte of a single-byte page is its own ASCII.
inline char16_t Unit(char16_t C) {
  return C;
}
inline char16_t Unit(char C) {
  return static_cast<unsigned char>(C);
}

// Whether T at I starts with the ASCII text Lit.
template <class C>
bool HasAt(std::basic_string_view<C> T, size_t I, std::u16string_view Lit) {
  if (T.size() - I < Lit.size()) return false;
  for (size_t K = 0; K < Lit.size(); ++K)
    if (Unit(T[I + K]) != Lit[K]) return false;
  return true;
}

// The visible text of an RTF stretch: control words, groups' braces, line ends and the
// contents of destinations ({\*...}, font and colour tables) left out; an escaped backslash,
// brace or hex character kept as the author typed it.
// Stops once Limit characters show (an escape counts as one). Written into Out, which is only
// grown (the text shown is never longer than T); returns it. Backslash: whether it shows one.
// Table decodes the bytes of a single-byte page (null for decoded text).
template <class C>
std::u16string_view VisibleRtf(std::basic_string_view<C> T, size_t Limit, const char16_t* Table,
                               std::u16string& Out, bool& Backslash) {
  const auto Decoded = [Table](C Ch) -> char16_t {
    if constexpr (sizeof(C) == 1)
      return Table[static_cast<unsigned char>(Ch)];
    else
      return Ch;
  };
  Backslash = false;
  if (Out.size() < T.size()) Out.resize(T.size());
  char16_t* const O = Out.data();
  size_t W = 0;
  int SkipDepth = 0, Depth = 0;
  size_t Shown = 0;
  for (size_t I = 0; I < T.size() && Shown < Limit;) {
    const char16_t Ch = Unit(T[I]);
    if (Ch == u'{') {
      ++Depth;
      if (!SkipDepth &&
          (HasAt(T, I, u"{\\*") || HasAt(T, I, u"{\\fonttbl") || HasAt(T, I, u"{\\colortbl") ||
           HasAt(T, I, u"{\\stylesheet") || HasAt(T, I, u"{\\info") || HasAt(T, I, kPictStart)))
        SkipDepth = Depth;
      ++I;
    } else if (Ch == u'}') {
      if (SkipDepth == Depth) SkipDepth = 0;
      --Depth;
      ++I;
    } else if (Ch == u'\\' && I + 1 < T.size()) {
      const char16_t N = Unit(T[I + 1]);
      if (IsAsciiLetter(N)) {
        size_t J = I + 1;
        while (J < T.size() && IsAsciiLetter(Unit(T[J]))) ++J;
        const size_t WordEnd = J;
        if (J < T.size() && T[J] == C('-')) ++J;
        while (J < T.size() && T[J] >= C('0') && T[J] <= C('9')) ++J;
        if (J < T.size() && T[J] == C(' ')) ++J;
        if (!SkipDepth) {
          const size_t Length = WordEnd - I - 1;
          const bool Break =
              (Length == 3 && (HasAt(T, I + 1, u"par") || HasAt(T, I + 1, u"tab"))) ||
              (Length == 4 && (HasAt(T, I + 1, u"line") || HasAt(T, I + 1, u"cell")));
          if (Break) {
            O[W++] = u' ';
            ++Shown;
          }
        }
        I = J;
      } else if (N == u'\'' && I + 3 < T.size()) {
        if (!SkipDepth) {
          for (size_t K = I; K < I + 4; ++K) O[W++] = Decoded(T[K]);
          ++Shown;
          Backslash = true;
        }
        I += 4;
      } else {
        if (!SkipDepth) {
          O[W++] = N == u'~' ? u' ' : Decoded(T[I + 1]);
          ++Shown;
          Backslash = Backslash || N == u'\\';
        }
        I += 2;
      }
    } else if (SkipDepth || Ch == u'\r' || Ch == u'\n') {
      ++I;  // nothing shows
    } else {
      // A run of plain characters (the first may be a backslash that ends the text).
      Backslash = Backslash || Ch == u'\\';
      const size_t Stop = I + std::min(T.size() - I, Limit - Shown);
      size_t J = I + 1;
      while (J < Stop && IsPlain(Unit(T[J]))) ++J;
      for (size_t K = I; K < J; ++K) O[W++] = Decoded(T[K]);
      Shown += J - I;
      I = J;
    }
  }
  return std::u16string_view(O, W);
}

// Appends T to Out with runs of blanks as one space (one at the start too: the parts are
// joined afterwards).
void AppendFolded(std::u16string_view T, std::u16string& Out) {
  const size_t Base = Out.size();
  Out.resize(Base + T.size());
  char16_t* const O = Out.data() + Base;
  size_t W = 0;
  bool Blank = false;
  for (char16_t C : T) {
    if (IsBlank(C)) {
      if (!Blank) O[W++] = u' ';
      Blank = true;
    } else {
      O[W++] = C;
      Blank = false;
    }
  }
  Out.resize(Base + W);
}

// Decodes N bytes of a single-byte page into Out; Ascii: the page keeps ASCII as it is, so
// eight bytes without a high bit are widened without the table.
void DecodeBytes(const char* S, size_t N, const char16_t* Table, bool Ascii, char16_t* Out) {
  size_t I = 0;
#ifdef __SSE2__
  if (Ascii)
    for (; I + 16 <= N; I += 16) {
      const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + I));
      if (_mm_movemask_epi8(Bytes)) {
        for (size_t K = I; K < I + 16; ++K) Out[K] = Table[static_cast<unsigned char>(S[K])];
        continue;
      }
      const __m128i Zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + I), _mm_unpacklo_epi8(Bytes, Zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + I + 8), _mm_unpackhi_epi8(Bytes, Zero));
    }
#endif
  if (Ascii)
    for (; I + 8 <= N; I += 8) {
      uint64_t Word;
      std::memcpy(&Word, S + I, 8);
      if (Word & 0x8080808080808080ULL) {
        for (size_t K = I; K < I + 8; ++K) Out[K] = Table[static_cast<unsigned char>(S[K])];
      } else {
        for (size_t K = I; K < I + 8; ++K) Out[K] = char16_t(static_cast<unsigned char>(S[K]));
      }
    }
  for (; I < N; ++I) Out[I] = Table[static_cast<unsigned char>(S[I])];
}

// Whether the page keeps ASCII as it is and has no other character in the ASCII range, so
// that all the clean-up and the tag search look for is the same in its bytes.
bool KeepsAscii(const char16_t* Table) {
  for (unsigned C = 0; C < 256; ++C)
    if (C < 128 ? Table[C] != C : Table[C] < 128) return false;
  return true;
}

size_t Find(std::u16string_view T, size_t From, std::u16string_view Needle) {
  return FindText(T, From, Needle);
}
size_t Find(std::string_view T, size_t From, std::u16string_view Needle) {
  return T.find(std::string(Needle.begin(), Needle.end()), From);
}
size_t FindLineFeed(std::u16string_view T, size_t From) {
  return FindChar(T, From, u'\n');
}
size_t FindLineFeed(std::string_view T, size_t From) {
  if (From >= T.size()) return npos;
  const void* Lf = std::memchr(T.data() + From, '\n', T.size() - From);
  return Lf ? size_t(static_cast<const char*>(Lf) - T.data()) : npos;
}

}  // namespace

TLintSource::TLintSource(const TReportRun& Rep, std::u16string Text, bool Rtf)
    : FRep(Rep), FRtf(Rtf), FText(std::move(Text)) {
  CleanUpDecoded();
}

TLintSource::TLintSource(const TReportRun& Rep, std::string Bytes, const char16_t* Table, bool Rtf)
    : FRep(Rep), FRtf(Rtf), FTable(Table) {
  const bool Ascii = KeepsAscii(Table);
  // Field pictures' escapes make the text longer: that text is decoded first.
  if (!Ascii || (Rtf && !tagtext::FieldPictureBackslashes(Bytes).empty())) {
    FTable = nullptr;
    FText.resize(Bytes.size());
    DecodeBytes(Bytes.data(), Bytes.size(), Table, Ascii, FText.data());
    Bytes = {};
    CleanUpDecoded();
    return;
  }
  FBytes = std::move(Bytes);
  if (Rtf)
    CleanUp(FBytes);
  else
    FSegments.emplace_back(0, FBytes.size());
}

void TLintSource::CleanUpDecoded() {
  if (!FRtf) {
    FSegments.emplace_back(0, FText.size());
    return;
  }
  FEscapes = tagtext::FieldPictureBackslashes(FText);
  tagtext::EscapeFieldPictures(FText, FEscapes);
  for (size_t K = 0; K < FEscapes.size(); ++K) FEscapes[K] += 2 * K;
  CleanUp(FText);
}

template <class C>
void TLintSource::CleanUp(std::basic_string<C>& Text) {
  // The text moves up within itself; what is still to be read lies at or after I.
  const std::basic_string_view<C> S = Text;
  C* const T = Text.data();
  size_t Out = 0, Segment = 0, Total = 0, Lines = 0;
  size_t Picture = Find(S, 0, kPictStart);
  for (size_t I = 0; I < S.size();) {
    if (I == Picture) {
      const size_t End = tagtext::RtfGroupEnd(S, I);
      if (End == npos) FRep.RaiseTemplateError(teIncorrectTag, kPictStart);
      FSegments.emplace_back(Segment, Out);
      if (Out != I) std::memmove(T + Out, T + I, (End - I) * sizeof(C));
      Out += End - I;
      Segment = Out;
      I = End;
      Picture = Find(S, I, kPictStart);
      continue;
    }
    // The text up to the next line feed (or picture) moves up as it is.
    const size_t Limit = Picture == npos ? S.size() : Picture;
    size_t Lf = FindLineFeed(S, I);
    if (Lf == npos || Lf > Limit) Lf = Limit;
    if (Out != I) std::memmove(T + Out, T + I, (Lf - I) * sizeof(C));
    Out += Lf - I;
    I = Lf;
    if (I == Limit) continue;
    ++I;
    if (Out > Segment && T[Out - 1] == C('\r')) {
      // A pair removed; a cascade ("\r\r\n\n") moves the place back, so later entries merge.
      --Out;
      Total += 2;
      ++Lines;
      while (!FDeletions.empty() && FDeletions.back().Pos >= Out) FDeletions.pop_back();
      // As in the run, a pair that ended a control word leaves the blank that ends it.
      if (EndsRtfControlWord(T, Segment, Out)) {
        T[Out++] = C(' ');
        --Total;
      }
      FDeletions.push_back({Out, Total, Lines});
      continue;
    }
    T[Out++] = C('\n');
  }
  FSegments.emplace_back(Segment, Out);
  Text.resize(Out);
}

void TLintSource::Locate(size_t P, int& Line, int& Column) {
  const size_t Size = FTable ? FBytes.size() : FText.size();
  while (true) {
    const bool Deletion = FNextDeletion < FDeletions.size() && FDeletions[FNextDeletion].Pos <= P;
    const size_t Stop = Deletion ? FDeletions[FNextDeletion].Pos : P;
    // The next line feed is remembered: a text without any is not searched again per place.
    while (FCursor < Stop) {
      if (FNextLf == npos || FNextLf < FCursor) {
        FNextLf = FTable ? FindLineFeed(FBytes, FCursor) : FindLineFeed(FText, FCursor);
        if (FNextLf == npos) FNextLf = Size;
      }
      if (FNextLf >= Stop) {
        FCursor = Stop;
        break;
      }
      ++FLines;
      FLastLf = static_cast<long long>(FNextLf) + static_cast<long long>(FShift);
      FCursor = FNextLf + 1;
    }
    if (!Deletion) break;
    const TDeletion& D = FDeletions[FNextDeletion++];
    FLines += (long long)(D.Lines - FDeletedLines);
    FDeletedLines = D.Lines;
    FShift = D.Total;
    FLastLf = static_cast<long long>(D.Pos) + static_cast<long long>(FShift) - 1;
  }
  // Escapes on this line before P widened it.
  const size_t At = P + FShift;
  while (FEscapesBefore < FEscapes.size() && FEscapes[FEscapesBefore] < At) ++FEscapesBefore;
  while (FEscapesBeforeLine < FEscapes.size() && (long long)FEscapes[FEscapesBeforeLine] <= FLastLf)
    ++FEscapesBeforeLine;
  const long long Widened =
      2 * (long long)(FEscapesBefore - std::min(FEscapesBefore, FEscapesBeforeLine));
  Line = int(FLines + 1);
  Column = int((long long)At - FLastLf - Widened);
}

template <class C>
void TLintSource::Visible(std::basic_string_view<C> S, size_t Limit, std::u16string& Out) const {
  Out.clear();
  if (!FRtf) {
    if constexpr (sizeof(C) == 1) {
      S = S.substr(0, Limit);
      if (FShown.size() < S.size()) FShown.resize(S.size());
      DecodeBytes(S.data(), S.size(), FTable, true, FShown.data());
      return AppendFolded(std::u16string_view(FShown).substr(0, S.size()), Out);
    } else {
      return AppendFolded(S.substr(0, Limit), Out);
    }
  }
  bool Backslash;
  const std::u16string_view V = VisibleRtf(S, Limit, FTable, FShown, Backslash);
  // Without a backslash there is no escape to decode.
  if (!Backslash) return AppendFolded(V, Out);
  FRep.DecodeRtfHexEscapes(V, FDecoded);
  AppendFolded(FDecoded, Out);
}

std::u16string TLintSource::Context(size_t Start, size_t End) const {
  return FTable ? Context(std::string_view(FBytes), Start, End)
                : Context(std::u16string_view(FText), Start, End);
}

template <class C>
std::u16string TLintSource::Context(std::basic_string_view<C> T, size_t Start, size_t End) const {
  End = std::min(End, T.size());
  // Picture data is no visible text: the context stays within the tag's stretch.
  auto Segment = std::upper_bound(FSegments.begin(), FSegments.end(), Start,
                                  [](size_t P, const auto& S) { return P < S.second; });
  const size_t Floor = Segment == FSegments.end() ? 0 : std::min(Segment->first, Start);
  const size_t Ceiling =
      Segment == FSegments.end() ? T.size() : std::max(std::min(Segment->second, T.size()), End);
  // What follows is read until enough shows. What comes before is read from a stretch that
  // grows until enough shows, so that a template with many problems is not read far around
  // each; the margin leaves room for the piece of a code a cut may show.
  for (size_t Reach = kContextStep;; Reach = std::min(Reach * 4, kContextReach)) {
    const size_t From = Start - Floor > Reach ? Start - Reach : Floor;
    Visible(T.substr(From, Start - From), npos, FBefore);
    if (FBefore.size() >= kContextSide + kContextMargin || Reach == kContextReach || From == Floor)
      break;
  }
  Visible(T.substr(Start, End - Start), npos, FTag);
  Visible(T.substr(End, std::min(Ceiling, End + kContextReach) - End),
          kContextSide + kContextMargin, FAfter);
  std::u16string_view Before = FBefore, After = FAfter;
  if (Before.size() > kContextSide) Before.remove_prefix(Before.size() - kContextSide);
  if (After.size() > kContextSide) After = After.substr(0, kContextSide);
  FJoined.assign(Before).append(FTag).append(After);
  return Trim(FJoined);
}
