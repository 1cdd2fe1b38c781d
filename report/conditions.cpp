// If and inline-if blocks: finding a block's own else and end tags among nested blocks of the
// same kind, deciding its condition and putting the chosen branch in place of the block.
//
// Deciding every block of a text reads it once from the left. The chosen branch is always a
// part of its block, so it is written back just in front of what followed the block (no tail
// is shifted) and examined again from there: blocks inside it are decided next, exactly as if
// the search had started from the beginning of the text again.
#include <algorithm>

#include "report/RTFReport2.h"
#include "report/engine_internal.h"

using namespace engine;

namespace {

struct TBlockTags {
  std::u16string_view Start, Else, End;
};

const TBlockTags& TagsOf(TConditionKind Kind) {
  static const TBlockTags kIf{u"\\\\if", u"\\\\elseif\\\\", u"\\\\endif\\\\"};
  static const TBlockTags kInlineIf{u"\\\\iif", u"\\\\elseiif\\\\", u"\\\\endiif\\\\"};
  return Kind == ckIf ? kIf : kInlineIf;
}

constexpr size_t kSubjectLength = 100;

// A decided block of a text: the chosen branch [ChosenBegin, ChosenEnd) and the end of the
// block's end tag, as offsets into the text.
struct TDecision {
  size_t ChosenBegin = 0, ChosenEnd = 0, BlockEnd = 0;
};

}  // namespace

size_t DEZIDizezu2::FindBlockEnd(TConditionKind Kind, size_t Start,
                                 std::u16string_view Text) const {
  const TBlockTags& T = TagsOf(Kind);
  const size_t S = Start - 1;
  const auto Missing = [&] {
    RaiseTemplateError(
        teNotFound, std::u16string(Text.substr(S, kSubjectLength)) + u"-" + std::u16string(T.End));
  };
  size_t E = FindNoCase(Text, T.End, S);
  if (E == npos) Missing();
  // Every start tag of the same kind before the end tag found so far opens a nested block,
  // which takes that end tag for itself.
  for (size_t Nested = S;;) {
    Nested = FindNoCase(Text.substr(0, E), T.Start, Nested + T.Start.size());
    if (Nested == npos) break;
    E = FindNoCase(Text, T.End, E + T.End.size());
    if (E == npos) Missing();
  }
  return E + 1;
}

size_t DEZIDizezu2::FindElseTag(TConditionKind Kind, std::u16string_view Block) const {
  const TBlockTags& T = TagsOf(Kind);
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

// Decides the block whose start tag stands at S in Text.
TDecision DecideBlock(DEZIDizezu2& R, TConditionKind Kind, std::u16string_view Text, size_t S) {
  const TBlockTags& T = TagsOf(Kind);
  const size_t E = R.FindBlockEnd(Kind, S + 1, Text) - 1;
  // The start tag runs to the next doubled backslash inside the block.
  std::u16string_view Content;
  size_t Body = S;
  const size_t Close = FindNoCase(Text.substr(0, E), u"\\\\", S + 2);
  if (Close != npos) {
    Content = Text.substr(S + 2, Close - S - 2);
    Body = Close + 2;
  }
  std::u16string Name, Condition, Rest;
  R.SplitFunction(Content, Name, Condition, Rest);
  const size_t Else = R.FindElseTag(Kind, Text.substr(Body, E - Body));

  TDecision D;
  D.BlockEnd = E + T.End.size();
  if (R.EvaluateCondition(Condition)) {
    D.ChosenBegin = Body;
    D.ChosenEnd = Else ? Body + Else - 1 : E;
  } else {
    D.ChosenBegin = D.ChosenEnd = E;
    if (Else) D.ChosenBegin = Body + Else - 1 + T.Else.size();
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
  const std::u16string_view Start = TagsOf(Kind).Start;
  size_t S = FindNoCase(Text, Start);
  if (S == npos) return;
  std::u16string Work(Text), Out;
  size_t Pos = 0;
  while (S != npos) {
    Out.append(Work, Pos, S - Pos);
    const TDecision D = DecideBlock(*this, Kind, Work, S);
    // The branch moves towards the end of the text: copy_backward handles the overlap.
    std::copy_backward(Work.begin() + ptrdiff_t(D.ChosenBegin),
                       Work.begin() + ptrdiff_t(D.ChosenEnd), Work.begin() + ptrdiff_t(D.BlockEnd));
    Pos = D.BlockEnd - (D.ChosenEnd - D.ChosenBegin);
    S = FindNoCase(Work, Start, Pos);
  }
  Out.append(Work, Pos);
  Text = std::move(Out);
}

std::u16string DEZIDizezu2::ProcessInlineIf(std::u16string_view& Rest) {
  const TDecision D = DecideBlock(*this, ckInlineIf, Rest, 0);
  std::u16string Branch(Rest.substr(D.ChosenBegin, D.ChosenEnd - D.ChosenBegin));
  Rest.remove_prefix(D.BlockEnd);
  return Branch;
}
