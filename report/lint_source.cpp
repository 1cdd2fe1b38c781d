// Reading the template for lint: the CR LF clean-up of a run done in place, remembering where
// pairs were removed, so that every place lint finds maps back to the file's line and column
// in one forward walk.
#include "report/lint_source.h"

#include <algorithm>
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
bool IsPlain(char16_t C) {
  return C > u'}' || !(C == u'{' || C == u'}' || C == u'\\' || C == u'\r' || C == u'\n');
}

// The visible text of an RTF stretch: control words, groups' braces, line ends and the
// contents of destinations ({\*...}, font and colour tables) left out; an escaped backslash,
// brace or hex character kept as the author typed it.
// Stops once Limit characters show (an escape counts as one). Written into Out, which is only
// grown (the text shown is never longer than T); returns it. Backslash: whether it shows one.
std::u16string_view VisibleRtf(std::u16string_view T, size_t Limit, std::u16string& Out,
                               bool& Backslash) {
  Backslash = false;
  if (Out.size() < T.size()) Out.resize(T.size());
  char16_t* const O = Out.data();
  size_t W = 0;
  int SkipDepth = 0, Depth = 0;
  size_t Shown = 0;
  for (size_t I = 0; I < T.size() && Shown < Limit;) {
    const char16_t C = T[I];
    if (C == u'{') {
      ++Depth;
      const std::u16string_view Rest = T.substr(I);
      if (!SkipDepth && (Rest.starts_with(u"{\\*") || Rest.starts_with(u"{\\fonttbl") ||
                         Rest.starts_with(u"{\\colortbl") || Rest.starts_with(u"{\\stylesheet") ||
                         Rest.starts_with(u"{\\info") || Rest.starts_with(kPictStart)))
        SkipDepth = Depth;
      ++I;
    } else if (C == u'}') {
      if (SkipDepth == Depth) SkipDepth = 0;
      --Depth;
      ++I;
    } else if (C == u'\r' || C == u'\n') {
      ++I;
    } else if (C == u'\\' && I + 1 < T.size()) {
      const char16_t N = T[I + 1];
      if (IsAsciiLetter(N)) {
        size_t J = I + 1;
        while (J < T.size() && IsAsciiLetter(T[J])) ++J;
        const std::u16string_view Word = T.substr(I + 1, J - I - 1);
        if (J < T.size() && T[J] == u'-') ++J;
        while (J < T.size() && T[J] >= u'0' && T[J] <= u'9') ++J;
        if (J < T.size() && T[J] == u' ') ++J;
        if (!SkipDepth &&
            (Word == u"par" || Word == u"line" || Word == u"tab" || Word == u"cell")) {
          O[W++] = u' ';
          ++Shown;
        }
        I = J;
      } else if (N == u'\'' && I + 3 < T.size()) {
        if (!SkipDepth) {
          std::copy_n(T.data() + I, 4, O + W);
          W += 4;
          ++Shown;
          Backslash = true;
        }
        I += 4;
      } else {
        if (!SkipDepth) {
          O[W++] = N == u'~' ? u' ' : N;
          ++Shown;
          Backslash = Backslash || N == u'\\';
        }
        I += 2;
      }
    } else if (SkipDepth) {
      ++I;
    } else {
      // A run of plain characters (the first may be a backslash that ends the text).
      Backslash = Backslash || C == u'\\';
      do {
        O[W++] = T[I++];
        ++Shown;
      } while (I < T.size() && Shown < Limit && IsPlain(T[I]));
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

bool KeepsAscii(const char16_t* Table) {
  for (unsigned C = 0; C < 128; ++C)
    if (Table[C] != C) return false;
  return true;
}

size_t Find(std::u16string_view T, size_t From, std::u16string_view Needle) {
  return FindText(T, From, Needle);
}
size_t Find(std::string_view T, size_t From, std::string_view Needle) {
  return T.find(Needle, From);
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

TLintSource::TLintSource(const TReportRun& Rep, const std::string& Bytes, const char16_t* Table,
                         bool Rtf)
    : FRep(Rep), FRtf(Rtf) {
  const bool Ascii = KeepsAscii(Table);
  FText.resize(Bytes.size());
  // Field pictures' escapes make the text longer: the text is decoded first, then cleaned up.
  if (!Rtf || !Ascii || !tagtext::FieldPictureBackslashes(Bytes).empty()) {
    DecodeBytes(Bytes.data(), Bytes.size(), Table, Ascii, FText.data());
    CleanUpDecoded();
    return;
  }
  // Each stretch is decoded where the clean-up puts it; the ASCII the clean-up looks for is the
  // same in the bytes.
  char16_t* const T = FText.data();
  CleanUp(std::string_view(Bytes), [&](size_t From, size_t N, size_t To) {
    DecodeBytes(Bytes.data() + From, N, Table, true, T + To);
  });
}

void TLintSource::CleanUpDecoded() {
  if (!FRtf) {
    FSegments.emplace_back(0, FText.size());
    return;
  }
  FEscapes = tagtext::FieldPictureBackslashes(FText);
  tagtext::EscapeFieldPictures(FText, FEscapes);
  for (size_t K = 0; K < FEscapes.size(); ++K) FEscapes[K] += 2 * K;
  // The text moves up within itself.
  char16_t* const T = FText.data();
  CleanUp(std::u16string_view(FText), [T](size_t From, size_t N, size_t To) {
    if (To != From) std::memmove(T + To, T + From, N * sizeof(char16_t));
  });
}

template <class C, class TMove>
void TLintSource::CleanUp(std::basic_string_view<C> S, TMove Move) {
  // S: the text to clean up; FText: where it goes (S itself, or its decoding).
  constexpr std::basic_string_view<C> Pict = [] {
    if constexpr (sizeof(C) == 1)
      return std::string_view("{\\pict");
    else
      return kPictStart;
  }();
  char16_t* const T = FText.data();
  size_t Out = 0, Segment = 0, Total = 0, Lines = 0;
  size_t Picture = Find(S, 0, Pict);
  for (size_t I = 0; I < S.size();) {
    if (I == Picture) {
      const size_t End = tagtext::RtfGroupEnd(S, I);
      if (End == npos) FRep.RaiseTemplateError(teIncorrectTag, kPictStart);
      FSegments.emplace_back(Segment, Out);
      Move(I, End - I, Out);
      Out += End - I;
      Segment = Out;
      I = End;
      Picture = Find(S, I, Pict);
      continue;
    }
    // The text up to the next line feed (or picture) moves up as it is.
    const size_t Limit = Picture == npos ? S.size() : Picture;
    size_t Lf = FindLineFeed(S, I);
    if (Lf == npos || Lf > Limit) Lf = Limit;
    Move(I, Lf - I, Out);
    Out += Lf - I;
    I = Lf;
    if (I == Limit) continue;
    ++I;
    if (Out > Segment && T[Out - 1] == u'\r') {
      // A pair removed; a cascade ("\r\r\n\n") moves the place back, so later entries merge.
      --Out;
      Total += 2;
      ++Lines;
      while (!FDeletions.empty() && FDeletions.back().Pos >= Out) FDeletions.pop_back();
      // As in the run, a pair that ended a control word leaves the blank that ends it.
      if (EndsRtfControlWord(T, Segment, Out)) {
        T[Out++] = u' ';
        --Total;
      }
      FDeletions.push_back({Out, Total, Lines});
      continue;
    }
    T[Out++] = u'\n';
  }
  FSegments.emplace_back(Segment, Out);
  FText.resize(Out);
}

void TLintSource::Locate(size_t P, int& Line, int& Column) {
  while (true) {
    const bool Deletion = FNextDeletion < FDeletions.size() && FDeletions[FNextDeletion].Pos <= P;
    const size_t Stop = Deletion ? FDeletions[FNextDeletion].Pos : P;
    // The next line feed is remembered: a text without any is not searched again per place.
    while (FCursor < Stop) {
      if (FNextLf == npos || FNextLf < FCursor) {
        FNextLf = FindChar(FText, FCursor, u'\n');
        if (FNextLf == npos) FNextLf = FText.size();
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

void TLintSource::Visible(std::u16string_view S, size_t Limit, std::u16string& Out) const {
  Out.clear();
  if (!FRtf) return AppendFolded(S.substr(0, Limit), Out);
  bool Backslash;
  const std::u16string_view V = VisibleRtf(S, Limit, FShown, Backslash);
  // Without a backslash there is no escape to decode.
  if (!Backslash) return AppendFolded(V, Out);
  FRep.DecodeRtfHexEscapes(V, FDecoded);
  AppendFolded(FDecoded, Out);
}

std::u16string TLintSource::Context(size_t Start, size_t End) const {
  const std::u16string_view T = FText;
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
