// If and inline-if blocks: finding a block's own else and end tags among nested blocks of the
// same kind, deciding its condition and putting the chosen branch in place of the block.
//
// Deciding every block of a text reads it once from the left and moves nothing: what is left is
// the text with gaps where decided blocks dropped all but their chosen branch, and the search
// goes on at the branch, so blocks inside it are decided next, exactly as if the search had
// started from the beginning of the text again. The block loop decides one block at a time and
// leaves the branch where it stands, in front of what followed the block (report/block_text.h),
// so that no text moves per level there either. A block
// with nested blocks is indexed when it is found (report/block_index.h): the blocks inside its
// branch are looked up, not searched for again level after level.
#include <algorithm>
#include <optional>

#include "report/block_index.h"
#include "report/block_text.h"
#include "report/engine_internal.h"
#include "report/report_run.h"

using namespace engine;

namespace {

constexpr size_t kSubjectLength = 100;

// A decided block of a text: the chosen branch [ChosenBegin, ChosenEnd) and the end of the
// block's end tag, as offsets into the text.
struct TDecision {
  size_t ChosenBegin = 0, ChosenEnd = 0, BlockEnd = 0;
};

}  // namespace

// Nested tells whether a start tag of the same kind stands inside the block.
size_t TReportRun::FindBlockEnd(TConditionKind Kind, size_t Start, std::u16string_view Text,
                                bool& Nested) const {
  const TBlockTags& T = BlockTags(Kind);
  const size_t S = Start - 1;
  const auto Missing = [&] {
    RaiseTemplateError(
        teNotFound, std::u16string(Text.substr(S, kSubjectLength)) + u"-" + std::u16string(T.End));
  };
  size_t E = FindNoCase(Text, T.End, S);
  if (E == npos) Missing();
  Nested = false;
  // Every start tag of the same kind before the end tag found so far opens a nested block,
  // which takes that end tag for itself.
  for (size_t Inner = S;;) {
    Inner = FindNoCase(Text.substr(0, E), T.Start, Inner + T.Start.size());
    if (Inner == npos) break;
    Nested = true;
    E = FindNoCase(Text, T.End, E + T.End.size());
    if (E == npos) Missing();
  }
  return E + 1;
}

size_t TReportRun::FindBlockEnd(TConditionKind Kind, size_t Start, std::u16string_view Text) const {
  bool Nested = false;
  return FindBlockEnd(Kind, Start, Text, Nested);
}

size_t TReportRun::FindElseTag(TConditionKind Kind, std::u16string_view Block) const {
  const TBlockTags& T = BlockTags(Kind);
  size_t R = FindNoCase(Block, T.Else);
  size_t Current = 0;
  while (R != npos) {
    const size_t B = FindNoCase(Block.substr(0, R), T.Start, Current);
    if (B == npos) break;
    Current = FindBlockEnd(Kind, B + 1, Block) - 1;
    if (R < Current) R = FindNoCase(Block, T.Else, Current);
  }
  return R == npos ? 0 : R + 1;
}

bool TReportRun::ExtractLineAfterIf() {
  if (Owner.FExtractEOLAfterIf) return true;
  std::u16string Value;
  return GetVariableValue(u"IF_ExtractLine", Value) && Value == u"1";
}

namespace {

// The block whose start tag stands at S in Text, searched for; Nested as FindBlockEnd gives it.
TBlockParts SearchBlock(const TReportRun& R, TConditionKind Kind, std::u16string_view Text,
                        size_t S, bool& Nested) {
  TBlockParts P;
  P.End = R.FindBlockEnd(Kind, S + 1, Text, Nested) - 1;
  // The start tag runs to the next doubled backslash inside the block.
  P.Close = FindNoCase(Text.substr(0, P.End), u"\\\\", S + 2);
  const size_t Body = P.Close == npos ? S : P.Close + 2;
  const size_t Else = R.FindElseTag(Kind, Text.substr(Body, P.End - Body));
  P.Else = Else ? Body + Else - 1 : npos;
  return P;
}

// The block whose start tag stands at S in Text, a view of the working text that Map serves:
// looked up, or searched for and, when it holds nested blocks, indexed.
TBlockParts LocateBlock(const TReportRun& R, TConditionKind Kind, std::u16string_view Text,
                        size_t S, TBlockMap& Map) {
  TBlockParts P;
  if (Map.Find(Text, S, P)) return P;
  bool Nested = false;
  P = SearchBlock(R, Kind, Text, S, Nested);
  if (Nested) Map.Index(Text, S, P.End + BlockTags(Kind).End.size() - S);
  return P;
}

// Decides the block whose tags P gives, its start tag at S in Text.
TDecision DecideBlock(TReportRun& R, TConditionKind Kind, std::u16string_view Text, size_t S,
                      const TBlockParts& P) {
  const TBlockTags& T = BlockTags(Kind);
  std::u16string_view Content;
  size_t Body = S;
  if (P.Close != npos) {
    Content = Text.substr(S + 2, P.Close - S - 2);
    Body = P.Close + 2;
  }
  std::u16string Name, Condition, Rest;
  R.SplitFunction(Content, Name, Condition, Rest);

  TDecision D;
  D.BlockEnd = P.End + T.End.size();
  if (R.EvaluateCondition(Condition)) {
    D.ChosenBegin = Body;
    D.ChosenEnd = P.Else != npos ? P.Else : P.End;
  } else {
    D.ChosenBegin = D.ChosenEnd = P.End;
    if (P.Else != npos) D.ChosenBegin = P.Else + T.Else.size();
  }
  if (R.ExtractLineAfterIf()) {
    const std::u16string_view LineBreak = LineBreakText[R.FTxtTemplate];
    if (StartsWithNoCase(Text.substr(D.ChosenBegin, D.ChosenEnd - D.ChosenBegin), LineBreak))
      D.ChosenBegin += LineBreak.size();
  }
  return D;
}

}  // namespace

namespace {

// What is left of a text whose blocks are being decided: the text from a cursor on without the
// stretches the decisions dropped (gaps). Nothing is moved: a chosen branch stays where it
// stands and the rest of its block becomes a gap, so deciding nested blocks copies nothing per
// level. Between gaps the text is as it was, and so are the blocks indexed there. A tag or
// block that runs across gaps is worked on after the stretches up to it are moved together in
// the text itself (the dropped text is not needed), as far as it reaches.
class TGappedText {
 public:
  TGappedText(TConditionKind Kind, std::u16string& Text)
      : FKind(Kind), FOwner(Text), FText(Text), FBuffer(Text.data()) {}
  // Gives the text back as it was before JoinAhead moved anything, for a run that failed.
  void Undo() {
    if (FBefore) FOwner = std::move(*FBefore);
  }

  std::u16string_view Text() const { return FText; }
  size_t Cursor() const { return FPos; }
  bool HasGaps() const { return !FGaps.empty(); }
  // The end of the unchanged stretch the cursor stands in.
  size_t StretchEnd() const { return FGaps.empty() ? FText.size() : FGaps.back().first; }

  // Moves the cursor to Pos, in its stretch.
  void MoveTo(size_t Pos) { FPos = Pos; }
  // Moves the cursor over the gap at the end of its stretch.
  void SkipGap() {
    FPos = FGaps.back().second;
    FGaps.pop_back();
  }
  // The block at S was decided: its branch [Begin, End) stays, the rest of the block up to
  // BlockEnd is dropped and the cursor goes to the branch.
  void Decided(size_t Begin, size_t End, size_t BlockEnd) {
    if (End < BlockEnd) {
      if (!FGaps.empty() && FGaps.back().first == BlockEnd)
        FGaps.back().first = End;
      else
        FGaps.emplace_back(End, BlockEnd);
    }
    FPos = Begin;
  }

  // Whether an occurrence of Pattern (any case) runs from the cursor's stretch across the gap
  // at its end into the text that follows.
  bool CrossesGap(std::u16string_view Pattern) const {
    const size_t End = StretchEnd();
    std::u16string Seam(
        FText.substr(std::max(FPos, End - std::min(End, Pattern.size() - 1)),
                     End - std::max(FPos, End - std::min(End, Pattern.size() - 1))));
    const size_t Before = Seam.size();
    for (size_t G = FGaps.size(); G-- > 0 && Seam.size() < Before + Pattern.size() - 1;) {
      const size_t From = FGaps[G].second, To = G ? FGaps[G - 1].first : FText.size();
      Seam.append(
          FText.substr(From, std::min(To - From, Before + Pattern.size() - 1 - Seam.size())));
    }
    const size_t Hit = FindNoCase(Seam, Pattern);
    return Hit != npos && Hit < Before;
  }

  // The block at S from the indexes, when it lies wholly in an indexed, unchanged stretch.
  bool FindIndexed(size_t S, TBlockParts& P) {
    while (!FRegions.empty() && FRegions.back().End <= S) FRegions.pop_back();
    if (FRegions.empty() || FRegions.back().Begin > S) return false;
    const TRegion& R = FRegions.back();
    if (!R.Index->Find(S - R.Begin, P)) return false;
    if (P.Close != npos) P.Close += R.Begin;
    if (P.Else != npos) P.Else += R.Begin;
    P.End += R.Begin;
    return P.End + BlockTags(FKind).End.size() <= StretchEnd();
  }
  // The block [S, BlockEnd), found by searching, holds nested blocks.
  void Index(size_t S, size_t BlockEnd) {
    FRegions.push_back(
        {S, BlockEnd, std::make_shared<const TBlockIndex>(FKind, FText.substr(S, BlockEnd - S))});
  }

  // Joins the cursor's stretch to the ones after it, across at least one gap and until it is
  // twice as long (at least kFirstJoin): the stretches before the last gap joined are moved up
  // against the stretch after it, the farthest first, over the dropped text. Each call doubles
  // what a search may need, so the moving stays in proportion to what is worked on.
  void JoinAhead() {
    constexpr size_t kFirstJoin = 1024;
    if (!FBefore) FBefore.emplace(FText);
    size_t Length = StretchEnd() - FPos;
    const size_t Want = std::max(2 * Length, kFirstJoin);
    size_t Taken = 0;
    do {
      ++Taken;
      const size_t G = FGaps.size() - Taken;
      Length += (G > 0 ? FGaps[G - 1].first : FText.size()) - FGaps[G].second;
    } while (Length < Want && Taken < FGaps.size());
    size_t To = FGaps[FGaps.size() - Taken].second;
    for (size_t G = FGaps.size() - Taken; G < FGaps.size(); ++G) {
      const size_t From = G + 1 < FGaps.size() ? FGaps[G + 1].second : FPos;
      const size_t Count = FGaps[G].first - From;
      To -= Count;
      std::char_traits<char16_t>::move(FBuffer + To, FBuffer + From, Count);
    }
    FPos = To;
    FGaps.resize(FGaps.size() - Taken);
    // Blocks indexed in the moved stretches are no longer where they were.
    FRegions.clear();
  }

 private:
  struct TRegion {
    size_t Begin, End;
    std::shared_ptr<const TBlockIndex> Index;
  };
  TConditionKind FKind;
  std::u16string& FOwner;
  std::u16string_view FText;
  char16_t* FBuffer;                      // FText's characters, which JoinAhead moves
  std::optional<std::u16string> FBefore;  // the text before JoinAhead first moved any
  size_t FPos = 0;
  std::vector<std::pair<size_t, size_t>> FGaps;  // the nearest last
  std::vector<TRegion> FRegions;                 // nested; the innermost last
};

}  // namespace

void TReportRun::ProcessConditions(TConditionKind Kind, std::u16string& Text) {
  const TBlockTags& T = BlockTags(Kind);
  if (FindNoCase(Text, T.Start) == npos) return;
  TGappedText Left(Kind, Text);
  std::u16string Out;
  try {
    while (true) {
      const std::u16string_view Work = Left.Text();
      const size_t Pos = Left.Cursor(), End = Left.StretchEnd();
      const size_t S = FindNoCase(Work.substr(0, End), T.Start, Pos);
      if (S == npos) {
        if (!Left.HasGaps()) break;
        if (Left.CrossesGap(T.Start)) {
          Left.JoinAhead();
          continue;
        }
        Out.append(Work.substr(Pos, End - Pos));
        Left.SkipGap();
        continue;
      }
      Out.append(Work.substr(Pos, S - Pos));
      Left.MoveTo(S);
      TBlockParts P;
      if (!Left.FindIndexed(S, P)) {
        bool Nested = false;
        try {
          P = SearchBlock(*this, Kind, Work, S, Nested);
        } catch (const TReportException&) {
          // Searched past a gap: the text beyond it is not what is left.
          if (!Left.HasGaps()) throw;
          Left.JoinAhead();
          continue;
        }
        if (P.End + T.End.size() > End) {
          Left.JoinAhead();
          continue;
        }
        if (Nested) Left.Index(S, P.End + T.End.size());
      }
      const TDecision D = DecideBlock(*this, Kind, Work, S, P);
      Left.Decided(D.ChosenBegin, D.ChosenEnd, D.BlockEnd);
    }
  } catch (...) {
    // A text whose blocks fail is left as it was.
    Left.Undo();
    throw;
  }
  Out.append(Left.Text().substr(Left.Cursor()));
  Text = std::move(Out);
}

std::u16string TReportRun::ProcessInlineIf(std::u16string_view& Rest) {
  bool Nested = false;
  const TDecision D =
      DecideBlock(*this, ckInlineIf, Rest, 0, SearchBlock(*this, ckInlineIf, Rest, 0, Nested));
  std::u16string Branch(Rest.substr(D.ChosenBegin, D.ChosenEnd - D.ChosenBegin));
  Rest.remove_prefix(D.BlockEnd);
  return Branch;
}

std::u16string_view TReportRun::ProcessInlineIf(TBlockText& Block, std::u16string_view& Rest) {
  TBlockParts P;
  // Rest may be the first stretch of the block loop's text: a block found in it whole is the
  // block the whole text holds. One that runs on past it (only possible when a seam between
  // stretches makes a tag) is looked for in the stretches joined as far as it reaches.
  if (Block.Whole() || Rest.data() != Block.Front().data()) {
    P = LocateBlock(*this, ckInlineIf, Rest, 0, Block.InlineIfs());
  } else {
    Rest = Block.JoinUntil([&](std::u16string_view Joined) {
      if (!Block.Whole() && !StartsWithNoCase(Joined, BlockTags(ckInlineIf).Start)) return false;
      try {
        P = LocateBlock(*this, ckInlineIf, Joined, 0, Block.InlineIfs());
        return true;
      } catch (const TReportException&) {
        if (Block.Whole()) throw;
        return false;
      }
    });
  }
  const TDecision D = DecideBlock(*this, ckInlineIf, Rest, 0, P);
  const std::u16string_view Branch = Rest.substr(D.ChosenBegin, D.ChosenEnd - D.ChosenBegin);
  Rest.remove_prefix(D.BlockEnd);
  return Branch;
}
