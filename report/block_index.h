// Condition blocks of one kind matched once. Deciding a block and then the blocks inside its
// chosen branch would otherwise search the same text again for every level of nesting.
//
// TBlockIndex matches the start, else and end tags of a stretch of text in one walk with a
// stack, giving for each start tag what the block search (FindBlockEnd, FindElseTag) gives.
// TBlockMap serves a working text made of views of one unchanging storage, whose blocks are
// decided from the left, each chosen branch staying where it stands: a block found by searching
// is indexed by the addresses of its text, so a block inside its branch, at the same address,
// is looked up there. Any other block is searched for as before and then indexed.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "report/report_run.h"

// The start (as far as it is looked for), else and end tags of a kind.
struct TBlockTags {
  std::u16string_view Start, Else, End;
};
const TBlockTags& BlockTags(engine::TConditionKind Kind);

// The tags of one block as offsets into the text it stands in.
struct TBlockParts {
  size_t Close = 0;  // the start tag's closing "\\"; npos when there is none before End
  size_t Else = 0;   // the block's own else tag; npos when it has none
  size_t End = 0;    // its end tag
};

class TBlockIndex {
 public:
  TBlockIndex(engine::TConditionKind Kind, std::u16string_view Text);
  // The block whose start tag stands at Start; false when no start tag stands there or it has
  // no end tag.
  bool Find(size_t Start, TBlockParts& Parts) const;

 private:
  std::vector<size_t> FStarts;       // every start tag, in order
  std::vector<TBlockParts> FBlocks;  // per start tag; End is npos when it has no end tag
};

class TBlockMap {
 public:
  explicit TBlockMap(engine::TConditionKind Kind) : FKind(Kind) {}
  // The block whose start tag stands at Text[S], when an indexed stretch holds it and it lies
  // wholly in Text. Text is a view of the same unchanging storage as the indexed stretches, and
  // later calls look at later places in it (stretches that end before S are dropped).
  bool Find(std::u16string_view Text, size_t S, TBlockParts& Parts);
  // Text[S, S + Length), a block found by searching, holds nested start tags.
  void Index(std::u16string_view Text, size_t S, size_t Length);
  // The indexed storage is gone.
  void Clear() { FRegions.clear(); }

 private:
  // The indexed stretch [Begin, End) by address.
  struct TRegion {
    uintptr_t Begin, End;
    std::shared_ptr<const TBlockIndex> Index;
  };
  engine::TConditionKind FKind;
  std::vector<TRegion> FRegions;  // the latest last
};
