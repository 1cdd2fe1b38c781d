#include "report/block_index.h"

#include <algorithm>

#include "report/engine_internal.h"

using engine::ckIf;
using engine::FindNoCase;
using engine::npos;
using engine::TConditionKind;

const TBlockTags& BlockTags(TConditionKind Kind) {
  static const TBlockTags kIf{u"\\\\if", u"\\\\elseif\\\\", u"\\\\endif\\\\"};
  static const TBlockTags kInlineIf{u"\\\\iif", u"\\\\elseiif\\\\", u"\\\\endiif\\\\"};
  return Kind == ckIf ? kIf : kInlineIf;
}

// The block search takes every start tag after a block's own (start tags cannot overlap), the
// first end tag at or after it and then each next end tag after the end of the one before. No
// start tag stands inside a pair of overlapping end tags, so the end tags any block search
// meets are those of one chain taken the same way from the front of the text: with the start
// tags, a stack pairs each start tag with the end tag that search finds. The else tag search
// takes the first else tag (any of them) not inside a nested block that starts before it.
TBlockIndex::TBlockIndex(TConditionKind Kind, std::u16string_view Text) {
  const TBlockTags& T = BlockTags(Kind);
  for (size_t P = FindNoCase(Text, T.Start); P != npos;
       P = FindNoCase(Text, T.Start, P + T.Start.size()))
    FStarts.push_back(P);
  std::vector<size_t> Ends, Elses;
  for (size_t P = FindNoCase(Text, T.End); P != npos; P = FindNoCase(Text, T.End, P + T.End.size()))
    Ends.push_back(P);
  for (size_t P = FindNoCase(Text, T.Else); P != npos; P = FindNoCase(Text, T.Else, P + 1))
    Elses.push_back(P);

  FBlocks.assign(FStarts.size(), TBlockParts{npos, npos, npos});
  std::vector<size_t> Open;
  size_t Next = 0;
  for (const size_t E : Ends) {
    while (Next < FStarts.size() && FStarts[Next] < E) Open.push_back(Next++);
    if (Open.empty()) continue;
    FBlocks[Open.back()].End = E;
    Open.pop_back();
  }

  for (size_t I = 0; I < FStarts.size(); ++I) {
    TBlockParts& B = FBlocks[I];
    if (B.End == npos) continue;
    // The start tag runs to the next doubled backslash inside the block. These stretches do not
    // overlap: a start tag begins with a doubled backslash.
    B.Close = FindNoCase(Text.substr(0, B.End), u"\\\\", FStarts[I] + 2);
    const size_t Body = B.Close == npos ? FStarts[I] : B.Close + 2;
    const auto NextElse = [&](size_t From) {
      const auto It = std::lower_bound(Elses.begin(), Elses.end(), From);
      return It == Elses.end() || *It + T.Else.size() > B.End ? npos : *It;
    };
    size_t R = NextElse(Body);
    // Each nested block passed over here is one directly inside this one.
    for (size_t Current = Body; R != npos;) {
      const size_t K =
          size_t(std::lower_bound(FStarts.begin(), FStarts.end(), Current) - FStarts.begin());
      if (K == FStarts.size() || FStarts[K] >= R) break;
      Current = FBlocks[K].End;
      if (Current == npos) {
        B.End = npos;  // cannot happen in a closed block; left to the search if it did
        break;
      }
      if (R < Current) R = NextElse(Current);
    }
    B.Else = R;
  }
}

bool TBlockIndex::Find(size_t Start, TBlockParts& Parts) const {
  const auto It = std::lower_bound(FStarts.begin(), FStarts.end(), Start);
  if (It == FStarts.end() || *It != Start) return false;
  const TBlockParts& B = FBlocks[size_t(It - FStarts.begin())];
  if (B.End == npos) return false;
  Parts = B;
  return true;
}

namespace {

uintptr_t Address(const char16_t* P) {
  return reinterpret_cast<uintptr_t>(P);
}

}  // namespace

bool TBlockMap::Find(std::u16string_view Text, size_t S, TBlockParts& Parts) {
  const uintptr_t At = Address(Text.data() + S);
  while (!FRegions.empty() && FRegions.back().End <= At) FRegions.pop_back();
  if (FRegions.empty() || FRegions.back().Begin > At) return false;
  const TRegion& R = FRegions.back();
  const size_t Offset = (At - R.Begin) / sizeof(char16_t);
  TBlockParts B;
  if (!R.Index->Find(Offset, B)) return false;
  // The whole block, end tag included, must be in Text (it is in the region).
  if (S + (B.End - Offset) + BlockTags(FKind).End.size() > Text.size()) return false;
  Parts.Close = B.Close == npos ? npos : B.Close - Offset + S;
  Parts.Else = B.Else == npos ? npos : B.Else - Offset + S;
  Parts.End = B.End - Offset + S;
  return true;
}

void TBlockMap::Index(std::u16string_view Text, size_t S, size_t Length) {
  const std::u16string_view Block = Text.substr(S, Length);
  FRegions.push_back({Address(Block.data()), Address(Block.data() + Block.size()),
                      std::make_shared<const TBlockIndex>(FKind, Block)});
}
