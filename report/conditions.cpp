// If and inline-if blocks: finding a block's own else and end tags among nested blocks of the
// same kind, deciding its condition and putting the chosen branch in place of the block.
//
// Deciding every block of a text reads it once from the left. The chosen branch is always a
// part of its block, so it is written back just in front of what followed the block (no tail
// is shifted) and examined again from there: blocks inside it are decided next, exactly as if
// the search had started from the beginning of the text again. A block with nested blocks is
// indexed when it is found (report/block_index.h), so the blocks inside its branch are looked
// up rather than searched for again, level after level.
#include <algorithm>

#include "report/RTFReport2.h"
#include "report/block_index.h"
#include "report/block_text.h"
#include "report/engine_internal.h"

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
size_t DEZIDizezu2::FindBlockEnd(TConditionKind Kind, size_t Start, std::u16string_view Text,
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

size_t DEZIDizezu2::FindBlockEnd(TConditionKind Kind, size_t Start,
                                 std::u16string_view Text) const {
  bool Nested = false;
  return FindBlockEnd(Kind, Start, Text, Nested);
}

size_t DEZIDizezu2::FindElseTag(TConditionKind Kind, std::u16string_view Block) const {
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

bool DEZIDizezu2::ExtractLineAfterIf() {
  if (FExtractEOLAfterIf) return true;
  std::u16string Value;
  return GetVariableValue(u"IF_ExtractLine", Value) && Value == u"1";
}

namespace {

// The block whose start tag stands at S in Text, searched for; Nested as FindBlockEnd gives it.
TBlockParts SearchBlock(const DEZIDizezu2& R, TConditionKind Kind, std::u16string_view Text,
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

// The block whose start tag stands at S in Text, which stands at Base of the working text that
// Map follows: looked up, or searched for and, when it holds nested blocks, indexed.
TBlockParts LocateBlock(const DEZIDizezu2& R, TConditionKind Kind, std::u16string_view Text,
                        size_t S, TBlockMap& Map, size_t Base) {
  TBlockParts P;
  if (Map.Find(Base + S, P)) {
    if (P.Close != npos) P.Close -= Base;
    if (P.Else != npos) P.Else -= Base;
    P.End -= Base;
    return P;
  }
  bool Nested = false;
  P = SearchBlock(R, Kind, Text, S, Nested);
  if (Nested) Map.Index(Text.substr(S, P.End + BlockTags(Kind).End.size() - S), Base + S);
  return P;
}

// Decides the block whose tags P gives, its start tag at S in Text.
TDecision DecideBlock(DEZIDizezu2& R, TConditionKind Kind, std::u16string_view Text, size_t S,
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

void DEZIDizezu2::ProcessConditions(TConditionKind Kind, std::u16string& Text) {
  const std::u16string_view Start = BlockTags(Kind).Start;
  size_t S = FindNoCase(Text, Start);
  if (S == npos) return;
  std::u16string Work(Text), Out;
  TBlockMap Map(Kind);
  size_t Pos = 0;
  while (S != npos) {
    Out.append(Work, Pos, S - Pos);
    const TDecision D =
        DecideBlock(*this, Kind, Work, S, LocateBlock(*this, Kind, Work, S, Map, 0));
    // The branch moves towards the end of the text: copy_backward handles the overlap.
    std::copy_backward(Work.begin() + ptrdiff_t(D.ChosenBegin),
                       Work.begin() + ptrdiff_t(D.ChosenEnd), Work.begin() + ptrdiff_t(D.BlockEnd));
    Map.Moved(D.ChosenBegin, D.ChosenEnd, D.BlockEnd);
    Pos = D.BlockEnd - (D.ChosenEnd - D.ChosenBegin);
    S = FindNoCase(Work, Start, Pos);
  }
  Out.append(Work, Pos);
  Text = std::move(Out);
}

std::u16string DEZIDizezu2::ProcessInlineIf(std::u16string_view& Rest) {
  bool Nested = false;
  const TDecision D =
      DecideBlock(*this, ckInlineIf, Rest, 0, SearchBlock(*this, ckInlineIf, Rest, 0, Nested));
  std::u16string Branch(Rest.substr(D.ChosenBegin, D.ChosenEnd - D.ChosenBegin));
  Rest.remove_prefix(D.BlockEnd);
  return Branch;
}

std::u16string_view DEZIDizezu2::ProcessInlineIf(TBlockText& Block, std::u16string_view& Rest) {
  const TDecision D =
      DecideBlock(*this, ckInlineIf, Rest, 0,
                  LocateBlock(*this, ckInlineIf, Rest, 0, Block.InlineIfs(), Block.Position()));
  const std::u16string_view Branch = Rest.substr(D.ChosenBegin, D.ChosenEnd - D.ChosenBegin);
  Rest.remove_prefix(D.BlockEnd);
  return Branch;
}
