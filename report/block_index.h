// Condition blocks of one kind matched once. Deciding a block and then the blocks inside its
// chosen branch would otherwise search the same text again for every level of nesting.
//
// TBlockIndex matches the start, else and end tags of a stretch of text in one walk with a
// stack, giving for each start tag what the block search (FindBlockEnd, FindElseTag) gives.
// TBlockMap follows a working text whose blocks are decided from the left, each chosen branch
// written back just in front of what followed its block: it knows which stretches of the
// working text are still unchanged copies of an indexed text, so a block lying wholly in one
// of them is looked up there. Any other block is searched for as before and then indexed.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "report/RTFReport2.h"

// The start (as far as it is looked for), else and end tags of a kind.
struct TBlockTags {
  std::u16string_view Start, Else, End;
};
const TBlockTags& BlockTags(TConditionKind Kind);

// The tags of one block as offsets into the text it stands in.
struct TBlockParts {
  size_t Close = 0;  // the start tag's closing "\\"; npos when there is none before End
  size_t Else = 0;   // the block's own else tag; npos when it has none
  size_t End = 0;    // its end tag
};

class TBlockIndex {
 public:
  TBlockIndex(TConditionKind Kind, std::u16string_view Text);
  // The block whose start tag stands at Start; false when no start tag stands there or it has
  // no end tag.
  bool Find(size_t Start, TBlockParts& Parts) const;

 private:
  std::vector<size_t> FStarts;       // every start tag, in order
  std::vector<TBlockParts> FBlocks;  // per start tag; End is npos when it has no end tag
};

class TBlockMap {
 public:
  explicit TBlockMap(TConditionKind Kind) : FKind(Kind) {}
  // The block whose start tag stands at S of the working text, when it lies wholly in an
  // unchanged indexed stretch. S never goes back (stretches before it are dropped).
  bool Find(size_t S, TBlockParts& Parts);
  // Block, standing at At of the working text, was just found by searching and holds nested
  // start tags.
  void Index(std::u16string_view Block, size_t At);
  // Work[Begin, End) was copied to end at BlockEnd; everything before it is done with.
  void Moved(size_t Begin, size_t End, size_t BlockEnd);
  // The working text was replaced.
  void Clear() { FPieces.clear(); }

 private:
  // Work[Begin, End) is Index's text from Begin - Offset on.
  struct TPiece {
    size_t Begin, End;
    size_t Offset;
    std::shared_ptr<const TBlockIndex> Index;
  };
  TConditionKind FKind;
  std::vector<TPiece> FPieces;  // back() first: the stretch nearest the front of the text
};
