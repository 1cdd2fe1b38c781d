// The tag scanner. A template is walked as stretches of text between "{\pict" groups, because
// picture data (hex digits, or raw bytes after \binN) must never be searched for tags. Within a
// stretch, tags are the texts between doubled backslashes.
//
// Every pass is one walk over its text: stretches are rebuilt into the text they came from
// (a stretch that grows spills into a fresh buffer), collect mode rewrites each tag in place
// (moving codes in front of a tag keeps its length), and evaluate mode builds its result by
// appending. The results are those of the repeated searches and delete-and-insert steps the
// rules are written in.
#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "report/RTFReport2.h"
#include "report/scan_text.h"

namespace {

constexpr std::u16string_view kPictStart = u"{\\pict";
constexpr size_t kMaxTagLength = 250;
constexpr size_t npos = std::u16string_view::npos;

bool IsLetter(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

char16_t UpperUnit(char16_t C) {
  if (C < 128) return (C >= u'a' && C <= u'z') ? C - 32 : C;
  if (C >= 0xD800 && C <= 0xDFFF) return C;
  const UChar32 U = u_toupper(C);
  return U <= 0xFFFF ? char16_t(U) : C;
}

// First occurrence of Needle in Text at or after From, comparing upper-cased code units.
size_t FindNoCase(std::u16string_view Text, std::u16string_view Needle, size_t From) {
  if (Needle.empty()) return From <= Text.size() ? From : npos;
  bool Cased = false;
  for (char16_t C : Needle) Cased = Cased || IsLetter(C) || C >= 128;
  if (!Cased) return Text.find(Needle, From);
  const char16_t First = UpperUnit(Needle[0]);
  for (size_t I = From; I + Needle.size() <= Text.size(); ++I) {
    if (UpperUnit(Text[I]) != First) continue;
    size_t K = 1;
    while (K < Needle.size() && UpperUnit(Text[I + K]) == UpperUnit(Needle[K])) ++K;
    if (K == Needle.size()) return I;
  }
  return npos;
}

// Index just past the closing brace of the picture group that starts at Start, or npos when
// the text ends first. Braces are counted from the group's first character, escaped braces
// included; the N characters after a \binN control word are raw picture bytes and skipped.
size_t PictGroupEnd(std::u16string_view T, size_t Start) {
  size_t Depth = 0;
  size_t I = Start;
  while (true) {
    I = FindAnyOf3(T, I, u'{', u'}', u'\\');
    if (I == npos) return npos;
    const char16_t C = T[I];
    if (C == u'{') {
      ++Depth;
      ++I;
    } else if (C == u'}') {
      ++I;
      if (--Depth == 0) return I;
    } else if (I + 1 < T.size() && T[I + 1] == u'\\') {
      I += 2;  // an escaped backslash cannot start a control word
    } else if (I + 1 < T.size() && IsLetter(T[I + 1])) {
      size_t J = I + 1;
      while (J < T.size() && IsLetter(T[J])) ++J;
      const bool IsBin = J - I - 1 == 3 && T.compare(I + 1, 3, u"bin") == 0;
      const bool Negative = J < T.size() && T[J] == u'-';
      if (Negative) ++J;
      uint64_t N = 0;
      size_t Digits = 0;
      while (J < T.size() && T[J] >= u'0' && T[J] <= u'9') {
        if (N < (uint64_t(1) << 40)) N = N * 10 + (T[J] - u'0');
        ++J;
        ++Digits;
      }
      if (J < T.size() && T[J] == u' ') ++J;  // the delimiter belongs to the control word
      if (IsBin && Digits > 0 && !Negative) {
        if (N > T.size() - J) return npos;
        J += size_t(N);
      }
      I = J;
    } else {
      ++I;  // a control symbol: an escaped brace is still counted on the next turn
    }
  }
}

// The first "\\" (two backslashes) at or after From.
size_t FindDoubleBackslash(std::u16string_view T, size_t From) {
  return FindCharPair(T, From, u'\\');
}

bool PassedOver(std::u16string_view Content) {
  if (Content.size() > kMaxTagLength) return true;
  return !Content.empty() && (Content[0] == u'#' || Content[0] == u'*' || Content[0] == u'@');
}

// Deletes the CR LF pairs of the Len units at Src while moving them to Dest (Dest <= Src);
// returns their new length. Deleting pairs until none is left equals one walk in which each LF
// cancels a CR just written ("\r\r\n\n" vanishes whole); nothing before Dest takes part.
size_t CompactLineBreaks(char16_t* B, size_t Dest, size_t Src, size_t Len) {
  const size_t End = Src + Len;
  const std::u16string_view View(B, End);
  size_t W = Dest, I = Src;
  while (I < End) {
#if TAGSIFT_SCAN_AVX2
    if (scan_detail::HasAvx2() && W != I) {
      // Once lines have gone, finding the next LF and moving the line up are one pass.
      scan_detail::MoveUntil16(B, I, W, End, u'\n');
      while (I < End && B[I] != u'\n') B[W++] = B[I++];
    } else
#endif
    {
      size_t Lf = FindChar(View, I, u'\n');
      if (Lf == npos) Lf = End;
      const size_t Run = Lf - I;
      if (W != I && Run) std::memmove(B + W, B + I, Run * sizeof(char16_t));
      W += Run;
      I = Lf;
    }
    if (I == End) break;
    if (W > Dest && B[W - 1] == u'\r')
      --W;
    else
      B[W++] = u'\n';
    ++I;
  }
  return W - Dest;
}

// Collect mode over Len units at Data, rewritten in place (a tag keeps its length when its
// codes move out).
void CollectTagsIn(DEZIDizezu2& Rep, char16_t* Data, size_t Len, bool Extract) {
  const std::u16string_view Text(Data, Len);
  std::u16string Content;
  for (size_t Pos = 0;;) {
    const size_t P = FindDoubleBackslash(Text, Pos);
    if (P == npos) return;
    const size_t S = FindDoubleBackslash(Text, P + 2);
    if (S == npos) return;
    const std::u16string_view Raw = Text.substr(P + 2, S - P - 2);
    if (PassedOver(Raw)) {
      Pos = P + 2;
      continue;
    }
    Content.assign(Raw);
    std::u16string Codes;
    if (Extract) Codes = Rep.ExtractRtfCodes(Content);
    if (Rep.FTagList) Rep.FTagList->push_back(Content);
    if (!Codes.empty()) {
      // Codes, "\\", the cleaned content and "\\" fill exactly the place of the old tag.
      char16_t* W = std::copy(Codes.begin(), Codes.end(), Data + P);
      *W++ = u'\\';
      *W++ = u'\\';
      std::copy(Content.begin(), Content.end(), W);
    }
    Pos = S + 2;
  }
}

}  // namespace

void DEZIDizezu2::ForEachTextSegment(std::u16string& Text, TSegmentCallback Callback, void* Data) {
  // Locate every group first, so that a group without its end fails before Text changes.
  std::vector<std::pair<size_t, size_t>> Groups;
  size_t FaultAt = npos;
  for (size_t Pos = 0;;) {
    const size_t G = FindText(Text, Pos, kPictStart);
    if (G == npos) break;
    const size_t E = PictGroupEnd(Text, G);
    if (E == npos) {
      FaultAt = G;
      break;
    }
    Groups.emplace_back(G, E);
    Pos = E;
  }
  if (FaultAt != npos) {
    // The stretches before the faulty group are still handed over, then nothing is replaced.
    size_t R = 0;
    for (const auto& [G, E] : Groups) {
      std::u16string S = Text.substr(R, G - R);
      Callback(Data, this, S);
      R = E;
    }
    std::u16string S = Text.substr(R, FaultAt - R);
    Callback(Data, this, S);
    RaiseTemplateError(teIncorrectTag, kPictStart);
  }
  if (Groups.empty()) {
    Callback(Data, this, Text);
    return;
  }
  // The engine's own stretch routines never grow a stretch: they work on the text itself.
  const int InPlace = Callback == RemoveLineBreaks        ? 1
                      : Callback == CollectTagsPlain      ? 2
                      : Callback == CollectTagsExtracting ? 3
                                                          : 0;
  if (InPlace) {
    size_t W = 0, R = 0;
    auto Stretch = [&](size_t Len) {
      if (InPlace == 1) {
        W += CompactLineBreaks(Text.data(), W, R, Len);
        return;
      }
      if (W != R) std::memmove(Text.data() + W, Text.data() + R, Len * sizeof(char16_t));
      CollectTagsIn(*this, Text.data() + W, Len, InPlace == 3);
      W += Len;
    };
    for (const auto& [G, E] : Groups) {
      Stretch(G - R);
      if (W != G) std::memmove(Text.data() + W, Text.data() + G, (E - G) * sizeof(char16_t));
      W += E - G;
      R = E;
    }
    Stretch(Text.size() - R);
    Text.resize(W);
    return;
  }
  // Rebuild in place: W is where the next piece goes, never past the unread text, unless a
  // stretch grew; then the rest is built in Spill.
  size_t W = 0, R = 0;
  bool Spilled = false;
  std::u16string Spill;
  auto Place = [&](std::u16string_view Piece, size_t Limit) {
    if (!Spilled && W + Piece.size() <= Limit) {
      if (Text.data() + W != Piece.data())
        std::memmove(Text.data() + W, Piece.data(), Piece.size() * sizeof(char16_t));
      W += Piece.size();
      return;
    }
    if (!Spilled) {
      Spilled = true;
      Spill.reserve(Text.size() + Piece.size());
      Spill.assign(Text, 0, W);
    }
    Spill.append(Piece);
  };
  for (const auto& [G, E] : Groups) {
    std::u16string S = Text.substr(R, G - R);
    Callback(Data, this, S);
    Place(S, G);
    // The group moves towards the front within its own place: memmove-safe up to its end.
    Place(std::u16string_view(Text).substr(G, E - G), E);
    R = E;
  }
  std::u16string S = Text.substr(R);
  Callback(Data, this, S);
  if (!Spilled && W + S.size() > Text.size()) {
    Text.resize(W);
    Text += S;
    return;
  }
  Place(S, Text.size());
  if (Spilled)
    Text = std::move(Spill);
  else
    Text.resize(W);
}

void DEZIDizezu2::RemoveLineBreaks(void*, DEZIDizezu2*, std::u16string& Stretch) {
  Stretch.resize(CompactLineBreaks(Stretch.data(), 0, 0, Stretch.size()));
}

std::u16string DEZIDizezu2::FindDelimited(std::u16string_view Pattern, std::u16string& Text,
                                          bool Delete, int& Pos, char16_t Marker) {
  const size_t Start = Pos <= 0 ? 0 : size_t(Pos) - 1;
  Pos = 0;
  const size_t M = Pattern.find(Marker);
  if (M == npos) return {};
  const std::u16string_view Prefix = Pattern.substr(0, M), Suffix = Pattern.substr(M + 1);
  if (Prefix.empty() || Suffix.empty() || Start >= Text.size()) return {};
  const size_t P = FindNoCase(Text, Prefix, Start);
  if (P == npos) return {};
  const size_t S = FindNoCase(Text, Suffix, P + Prefix.size());
  if (S == npos) return {};
  std::u16string Content = Text.substr(P + Prefix.size(), S - P - Prefix.size());
  Pos = int(P + 1);
  if (Delete) Text.erase(P, S + Suffix.size() - P);
  return Content;
}

std::u16string DEZIDizezu2::ExtractRtfCodes(std::u16string& Content) const {
  std::u16string Codes;
  if (FTxtTemplate) return Codes;
  // Step 1 as one walk: a code is removed where it starts, and what follows it moves up, so the
  // next code is searched from the same place; a code without a space ends the step.
  const size_t N = Content.size();
  size_t W = 0, I = 0;
  while (I < N) {
    const char16_t C = Content[I];
    if (C == u'\\' && I + 1 < N && Content[I + 1] != u'\'') {
      const size_t Space = Content.find(u' ', I);
      if (Space == npos) break;
      Codes.append(Content, I, Space - I + 1);
      I = Space + 1;
      continue;
    }
    Content[W++] = C;
    ++I;
  }
  if (W != I) {
    std::memmove(Content.data() + W, Content.data() + I, (N - I) * sizeof(char16_t));
    Content.resize(W + (N - I));
  }
  // Step 2: a single stray brace goes too.
  size_t Braces = 0, BraceAt = 0;
  for (size_t K = 0; K < Content.size() && Braces < 2; ++K)
    if (Content[K] == u'{' || Content[K] == u'}') ++Braces, BraceAt = K;
  if (Braces == 1) {
    Codes += Content[BraceAt];
    Content.erase(BraceAt, 1);
  }
  return Codes;
}

void DEZIDizezu2::CollectTagsInPlace(std::u16string& Text, bool Extract) {
  CollectTagsIn(*this, Text.data(), Text.size(), Extract);
}

std::u16string DEZIDizezu2::ProcessTags(std::u16string_view Segment, TTagMode Mode, bool Extract) {
  if (Mode == tmCollect) {
    std::u16string Copy(Segment);
    CollectTagsInPlace(Copy, Extract);
    return Copy;
  }
  std::u16string Out;
  Out.reserve(Segment.size());
  ProcessTagsInto(Segment, Out);
  return Out;
}

void DEZIDizezu2::ProcessTagsInto(std::u16string_view Segment, std::u16string& Out) {
  if (!FEvaluateTagStep) throw std::logic_error("ProcessTags: no tag evaluator is wired");
  std::u16string Copy(Segment);
  if (FProcessConditionsStep) FProcessConditionsStep(Copy);
  size_t Copied = 0;
  std::u16string Content, Value;
  for (size_t Pos = 0;;) {
    const size_t P = FindDoubleBackslash(Copy, Pos);
    if (P == npos) break;
    const size_t S = FindDoubleBackslash(Copy, P + 2);
    if (S == npos) break;
    const std::u16string_view Raw = std::u16string_view(Copy).substr(P + 2, S - P - 2);
    Pos = P + 2;
    if (PassedOver(Raw)) continue;
    Content.assign(Raw);
    const std::u16string Codes = ExtractRtfCodes(Content);
    Value.clear();
    if (!FEvaluateTagStep(Content, Value)) continue;
    Out.append(Copy, Copied, P - Copied);
    Out += Codes;
    if (FTxtTemplate)
      Out += Value;
    else
      Out += EncodeRtfText(Value);
    Copied = S + 2;
    Pos = S + 2;
  }
  Out.append(Copy, Copied, npos);
}
