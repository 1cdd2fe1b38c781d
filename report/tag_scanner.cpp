// The tag scanner. A template is walked as stretches of text between "{\pict" groups, because
// picture data (hex digits, or raw bytes after \binN) must never be searched for tags. Within a
// stretch, tags are the texts between doubled backslashes.
//
// Every pass is one walk over its text: stretches are rebuilt into the text they came from
// (a stretch that grows spills into a fresh buffer), collect mode rewrites each tag in place
// (moving codes in front of a tag keeps its length), and evaluate mode builds its result by
// appending. The results are those of the repeated searches and delete-and-insert steps the
// rules are written in.

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "report/engine_internal.h"
#include "report/report_run.h"
#include "report/scan_text.h"
#include "report/segment_plan.h"
#include "report/tag_text.h"
#include "report/tag_text_shortcut.h"
#include "report/value_tag_cache.h"

using engine::TReportRun;

namespace {

// Whether B[Dest, W) ends with a control word (a backslash, letters, an optional signed
// number) that is not itself escaped. Looks back no further than a control word can reach.
template <class C>
bool EndsControlWord(const C* B, size_t Dest, size_t W) {
  size_t I = W;
  const size_t Floor = W - Dest > 64 ? W - 64 : Dest;
  while (I > Floor && B[I - 1] >= '0' && B[I - 1] <= '9') --I;
  if (I > Floor && I < W && B[I - 1] == '-') --I;
  const size_t LettersEnd = I;
  while (I > Floor &&
         ((B[I - 1] >= 'a' && B[I - 1] <= 'z') || (B[I - 1] >= 'A' && B[I - 1] <= 'Z')))
    --I;
  if (I == LettersEnd || I == Floor || B[I - 1] != '\\') return false;
  size_t Backslashes = 0;  // an even run before the letters escapes itself
  for (size_t K = I; K > Dest && B[K - 1] == '\\'; --K) ++Backslashes;
  return Backslashes % 2 == 1;
}

}  // namespace

bool engine::EndsRtfControlWord(const char16_t* B, size_t Dest, size_t W) {
  return EndsControlWord(B, Dest, W);
}

bool engine::EndsRtfControlWord(const char* B, size_t Dest, size_t W) {
  return EndsControlWord(B, Dest, W);
}

namespace {

constexpr std::u16string_view kPictStart = u"{\\pict";
using engine::kMaxTagLength;
constexpr size_t npos = std::u16string_view::npos;

// Index just past the closing brace of the picture group that starts at Start, or npos when
// the text ends first.
size_t PictGroupEnd(std::u16string_view T, size_t Start) {
  return tagtext::RtfGroupEnd(T, Start);
}

// The first "\\" (two backslashes) at or after From.
size_t FindDoubleBackslash(std::u16string_view T, size_t From) {
  return FindCharPair(T, From, u'\\');
}

bool PassedOver(std::u16string_view Content) {
  return engine::PassedOverTag(Content);
}

size_t NextLineFeed(const char16_t* B, size_t I, size_t End) {
  const size_t Lf = FindChar(std::u16string_view(B, End), I, u'\n');
  return Lf == npos ? End : Lf;
}
size_t NextLineFeed(const char* B, size_t I, size_t End) {
  const void* Lf = std::memchr(B + I, '\n', End - I);
  return Lf ? size_t(static_cast<const char*>(Lf) - B) : End;
}

// Once lines have gone, finding the next LF and moving the line up are one pass: moves the
// line at I to W up to its LF (or End); false where the processor has no such pass.
bool MoveLine([[maybe_unused]] char16_t* B, [[maybe_unused]] size_t& I, [[maybe_unused]] size_t& W,
              [[maybe_unused]] size_t End) {
#if TAGSIFT_SCAN_AVX2
  if (scan_detail::HasAvx2() && W != I) {
    scan_detail::MoveUntil16(B, I, W, End, u'\n');
    while (I < End && B[I] != u'\n') B[W++] = B[I++];
    return true;
  }
#endif
  return false;
}
bool MoveLine(char*, size_t&, size_t&, size_t) {
  return false;
}

// Deletes the CR LF pairs of the Len units at Src while moving them to Dest (Dest <= Src);
// returns their new length. Deleting pairs until none is left equals one walk in which each LF
// cancels a CR just written ("\r\r\n\n" vanishes whole); nothing before Dest takes part.
template <class C>
size_t CompactBreaks(C* B, size_t Dest, size_t Src, size_t Len) {
  const size_t End = Src + Len;
  size_t W = Dest, I = Src;
  while (I < End) {
    if (!MoveLine(B, I, W, End)) {
      const size_t Lf = NextLineFeed(B, I, End);
      const size_t Run = Lf - I;
      if (W != I && Run) std::memmove(B + W, B + I, Run * sizeof(C));
      W += Run;
      I = Lf;
    }
    if (I == End) break;
    if (W > Dest && B[W - 1] == '\r') {
      --W;
      // A line end that ended a control word becomes the blank that ends it, so the word
      // does not run into the text of the next line.
      if (EndsControlWord(B, Dest, W)) B[W++] = ' ';
    } else
      B[W++] = '\n';
    ++I;
  }
  return W - Dest;
}

size_t CompactLineBreaks(char16_t* B, size_t Dest, size_t Src, size_t Len) {
  return CompactBreaks(B, Dest, Src, Len);
}

}  // namespace

// Tags today's rules read correctly keep today's result (their codes in front, hex escapes
// decoded); others are read by RTF's rules; what cannot be repaired stays as today.
void engine::RepairRtfTag(const TReportRun& Rep, std::u16string_view Raw, int CodePage,
                          std::u16string& Codes, std::u16string& Content,
                          const tagtext::TTagReading* Made) {
  Content.assign(Raw);
  Codes.clear();
  if (!tagtext::MayNeedReading(Raw)) return;
  Codes = Rep.ExtractRtfCodes(Content);
  if (tagtext::OnlyBlankEndedCodes(Raw)) return;
  tagtext::TTagReading Own;
  if (!Made) Own = tagtext::ReadTagText(Raw, CodePage);
  const tagtext::TTagReading& Reading = Made ? *Made : Own;
  if (!Reading.Repairable) return;
  if (Rep.DecodeRtfHexEscapes(Content) != Reading.Text) Codes = Reading.Outside;
  Content = Reading.Text;
  // The tag is rewritten in its own place, so its reading may never be longer than it.
  if (Codes.size() + Content.size() > Raw.size()) {
    Codes.clear();
    Content.assign(Raw);
  }
}

size_t engine::CompactLineBreaks(char* B, size_t Dest, size_t Src, size_t Len) {
  return CompactBreaks(B, Dest, Src, Len);
}

std::u16string engine::SuspicionReason(std::u16string_view Raw, int CodePage, bool Extracted) {
  if (!tagtext::MayNeedReading(Raw)) return {};
  const tagtext::TTagReading R = tagtext::ReadTagText(Raw, CodePage);
  if (!R.Repairable) return u"cannot be repaired: " + R.Reason;
  if (Extracted || !R.Kinds) return {};
  std::u16string Out;
  for (const std::string& Name : tagtext::DamageNames(R.Kinds)) {
    if (!Out.empty()) Out += u", ";
    Out.append(Name.begin(), Name.end());
  }
  return Out + u"; extracting inner tags repairs it";
}

namespace {

// Collect mode over Len units at Data, rewritten in place; returns the new length (a repaired
// tag can only shrink: every character of its text came from at least one raw unit).
size_t CollectTagsIn(TReportRun& Rep, char16_t* Data, size_t Len, bool Extract, int CodePage) {
  const std::u16string_view Text(Data, Len);
  const bool Read = Extract && !Rep.FTxtTemplate;
  std::unordered_map<size_t, size_t> GroupEnds;
  std::u16string Content, Codes;
  size_t W = 0, Copied = 0;  // Data[0, W) is written, Data[Copied, Len) not yet read
  for (size_t Pos = 0;;) {
    const size_t P = FindDoubleBackslash(Text, Pos);
    if (P == npos) break;
    size_t S;
    if (Read) {
      // Comments and bookmarks inside a tag are passed over while its end is looked for.
      const tagtext::TTagEnd End = tagtext::FindTagEnd(Text, P, kMaxTagLength, GroupEnds);
      if (End.TooLong) {
        Pos = P + 2;
        continue;
      }
      S = End.Close;
    } else {
      S = FindDoubleBackslash(Text, P + 2);
    }
    if (S == npos) break;
    const std::u16string_view Raw = Text.substr(P + 2, S - P - 2);
    if (Read ? PassedOver(Raw.substr(0, 1)) : PassedOver(Raw)) {
      Pos = P + 2;
      continue;
    }
    if (Read) {
      engine::RepairRtfTag(Rep, Raw, CodePage, Codes, Content);
    } else {
      Content.assign(Raw);
      Codes.clear();
      if (Extract) Codes = Rep.ExtractRtfCodes(Content);
    }
    if (Rep.FTagList) Rep.FTagList->push_back(Content);
    if (Rep.FTagReasons)
      Rep.FTagReasons->push_back(Rep.FTxtTemplate ? std::u16string()
                                                  : engine::SuspicionReason(Raw, CodePage, Read));
    if (!Codes.empty() || Content.size() != Raw.size()) {
      // Codes, "\\", the content and "\\" replace the old tag; never longer than it.
      if (W != Copied) std::memmove(Data + W, Data + Copied, (P - Copied) * sizeof(char16_t));
      W += P - Copied;
      W = size_t(std::copy(Codes.begin(), Codes.end(), Data + W) - Data);
      Data[W++] = u'\\';
      Data[W++] = u'\\';
      W = size_t(std::copy(Content.begin(), Content.end(), Data + W) - Data);
      Data[W++] = u'\\';
      Data[W++] = u'\\';
      Copied = S + 2;
    }
    Pos = S + 2;
  }
  if (W != Copied) std::memmove(Data + W, Data + Copied, (Len - Copied) * sizeof(char16_t));
  return W + (Len - Copied);
}

}  // namespace

void TReportRun::ForEachTextSegment(std::u16string& Text, TSegmentCallback Callback, void* Data) {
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
    // The collect callbacks take the code page of the document's hex escapes through Data.
    const int CodePage = InPlace >= 2 && Data ? *static_cast<const int*>(Data) : AnsiCodePage();
    size_t W = 0, R = 0;
    auto Stretch = [&](size_t Len) {
      if (InPlace == 1) {
        W += ::CompactLineBreaks(Text.data(), W, R, Len);
        return;
      }
      if (W != R) std::memmove(Text.data() + W, Text.data() + R, Len * sizeof(char16_t));
      W += CollectTagsIn(*this, Text.data() + W, Len, InPlace == 3, CodePage);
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

void TReportRun::RemoveLineBreaks(void*, TReportRun*, std::u16string& Stretch) {
  Stretch.resize(::CompactLineBreaks(Stretch.data(), 0, 0, Stretch.size()));
}

std::u16string TReportRun::FindDelimited(std::u16string_view Pattern, std::u16string& Text,
                                         bool Delete, int& Pos, char16_t Marker) {
  const size_t Start = Pos <= 0 ? 0 : size_t(Pos) - 1;
  Pos = 0;
  const size_t M = Pattern.find(Marker);
  if (M == npos) return {};
  const std::u16string_view Prefix = Pattern.substr(0, M), Suffix = Pattern.substr(M + 1);
  if (Prefix.empty() || Suffix.empty() || Start >= Text.size()) return {};
  const size_t P = engine::FindNoCase(Text, Prefix, Start);
  if (P == npos) return {};
  const size_t S = engine::FindNoCase(Text, Suffix, P + Prefix.size());
  if (S == npos) return {};
  std::u16string Content = Text.substr(P + Prefix.size(), S - P - Prefix.size());
  Pos = int(P + 1);
  if (Delete) Text.erase(P, S + Suffix.size() - P);
  return Content;
}

std::u16string TReportRun::ExtractRtfCodes(std::u16string& Content) const {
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

void TReportRun::CollectTagsInPlace(std::u16string& Text, bool Extract, int CodePage) {
  Text.resize(CollectTagsIn(*this, Text.data(), Text.size(), Extract,
                            CodePage ? CodePage : AnsiCodePage()));
}

std::u16string TReportRun::ProcessTags(std::u16string_view Segment, TTagMode Mode, bool Extract) {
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

namespace {

// The tag loop of evaluate mode: each text between doubled backslashes that is not passed
// over, in order, given to Visit(Begin, End, Raw) with [Begin, End) the whole tag and Raw its
// text; the search goes on after the tag when Visit takes it, else after its opening
// delimiter (so its closing one may open the next).
template <class TVisit>
void ForEachTag(std::u16string_view Text, TVisit&& Visit) {
  for (size_t Pos = 0;;) {
    const size_t P = FindDoubleBackslash(Text, Pos);
    if (P == npos) break;
    const size_t S = FindDoubleBackslash(Text, P + 2);
    if (S == npos) break;
    const std::u16string_view Raw = Text.substr(P + 2, S - P - 2);
    Pos = P + 2;
    if (!PassedOver(Raw) && Visit(P, S + 2, Raw)) Pos = S + 2;
  }
}

}  // namespace

void TReportRun::ProcessTagsInto(std::u16string_view Segment, std::u16string& Out) {
  if (!FEvaluateTagStep) throw std::logic_error("ProcessTags: no tag evaluator is wired");
  const bool Own = OwnEvaluateSteps();
  if (Own && FSegmentPlans)
    if (const TSegmentPlan* Plan = FSegmentPlans->Find(Segment, FTxtTemplate, AnsiCodePage()))
      return ProcessPlannedInto(*Plan, Segment, Out);
  std::u16string Copy(Segment);
  if (FProcessConditionsStep) FProcessConditionsStep(Copy);
  size_t Copied = 0;
  std::u16string Content, Value;
  ForEachTag(Copy, [&](size_t Begin, size_t End, std::u16string_view Raw) {
    Content.assign(Raw);
    const std::u16string Codes = ExtractRtfCodes(Content);
    Value.clear();
    if (!FEvaluateTagStep(Content, Value)) return false;
    Out.append(Copy, Copied, Begin - Copied);
    Out += Codes;
    AppendTagValue(Value, Out);
    Copied = End;
    return true;
  });
  Out.append(Copy, Copied, npos);
  if (Own && OwnEvaluateSteps()) {
    if (!FSegmentPlans) FSegmentPlans = std::make_shared<TSegmentPlans>();
    FSegmentPlans->Seen(
        Segment, [this](std::u16string_view Text, TSegmentPlan& Plan) { PlanSegment(Text, Plan); });
  }
}

void TReportRun::AppendTagValue(std::u16string_view Value, std::u16string& Out) const {
  // Printable ASCII is written as it is either way; only other text needs escaping.
  const bool Plain = FTxtTemplate || std::all_of(Value.begin(), Value.end(), [](char16_t C) {
                       return C < 128 && (C >= 0x20 || C == u'\t' || C == u'\n' || C == u'\r');
                     });
  if (Plain)
    Out += Value;
  else
    Out += EncodeRtfText(Value);
}

void TReportRun::PlanSegment(std::u16string_view Segment, TSegmentPlan& Plan) const {
  Plan = TSegmentPlan();
  // The conditions step would rewrite an inline-if before the tags are read.
  if (!FValueTags || engine::FindNoCase(Segment, u"\\\\iif") != npos) return;
  Plan.TextTemplate = FTxtTemplate;
  Plan.CodePage = AnsiCodePage();
  bool Complete = true;
  size_t Copied = 0;
  std::u16string Content;
  ForEachTag(Segment, [&](size_t Begin, size_t End, std::u16string_view Raw) {
    if (!Complete) return false;
    Content.assign(Raw);
    TSegmentPlan::TPiece Piece;
    Piece.Codes = ExtractRtfCodes(Content);
    // Only a value tag is always taken and changes nothing but its own place.
    Piece.Tag = FValueTags->Find(Content, Plan.TextTemplate, Plan.CodePage);
    if (!Piece.Tag) {
      Complete = false;
      return false;
    }
    Piece.TextBegin = Copied;
    Piece.TextEnd = Begin;
    Plan.Pieces.push_back(std::move(Piece));
    Copied = End;
    return true;
  });
  Plan.TailBegin = Copied;
  Plan.Ready = Complete;
}

void TReportRun::ProcessPlannedInto(const TSegmentPlan& Plan, std::u16string_view Segment,
                                    std::u16string& Out) {
  std::u16string Value;
  for (const TSegmentPlan::TPiece& Piece : Plan.Pieces) {
    Out.append(Segment.substr(Piece.TextBegin, Piece.TextEnd - Piece.TextBegin));
    Out += Piece.Codes;
    EvaluateValueTag(*Piece.Tag, Value);
    AppendTagValue(Value, Out);
  }
  Out.append(Segment.substr(Plan.TailBegin));
}

void TReportRun::ProcessPlainBlockInto(std::u16string_view Text, std::u16string& Out) {
  const TBlockLevel Level(*this);
  StartBlockPass();
  ProcessTagsInto(Text, Out);
  CheckReportSize(ReportSize(Out));
}

bool TReportRun::IsPlainBlock(std::u16string_view Text) const {
  return engine::FindNoCase(Text, u"\\\\scan") == npos &&
         engine::FindNoCase(Text, u"\\\\iif") == npos;
}
