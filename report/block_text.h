// The text the block loop (ProcessBlock) walks: what is left of it, the next scan section and
// inline-if block in it, and the two ways the loop moves on. A routine consumes a section or
// block from the front of the rest; an inline-if block is replaced by its chosen branch, which
// is examined again in front of what followed the block.
//
// Every step costs time in proportion to the text it moves over once: the rest is a view (the
// front is dropped, never erased), a branch is written back into the loop's own copy just in
// front of what follows its block (a branch is a part of its block, so it fits) and no tail
// is shifted, and each search remembers what it has seen, so a stretch without a start tag is
// searched once however often the loop passes it.
#pragma once

#include <string>
#include <string_view>

#include "report/block_index.h"

class TBlockText {
 public:
  explicit TBlockText(std::u16string_view Text);
  TBlockText(const TBlockText&) = delete;
  TBlockText& operator=(const TBlockText&) = delete;

  // What is left, and where it stands in the loop's text.
  std::u16string_view Rest() const { return FAll.substr(FPos); }
  size_t Position() const { return FPos; }
  bool Empty() const { return FPos >= FAll.size(); }
  // Offsets into Rest() of the next "\\scan" and "\\iif" (any case); npos when none.
  size_t NextScan() { return Next(FScan); }
  size_t NextIif() { return Next(FIif); }

  // Drops the first Count characters of the rest.
  void Skip(size_t Count) { FPos += Count; }
  // The rest is now Rest, which a routine made by dropping the front of Rest() (or, if it
  // handed back some other text, a copy of that text).
  void ContinueWith(std::u16string_view Rest);
  // The rest becomes Branch followed by Rest, where Rest is what a routine left of Rest().
  void PutBack(std::u16string_view Branch, std::u16string_view Rest);
  // The inline-if blocks found so far, in the loop's text (positions as Position() counts).
  TBlockMap& InlineIfs() { return FInlineIfs; }

 private:
  struct TFinder {
    std::u16string_view Pattern;
    bool Known = false;
    size_t From = 0, Found = 0;  // no occurrence in [From, Found); Found is npos or a hit
  };
  size_t Next(TFinder& F);
  void Rewritten(TFinder& F, size_t Begin, size_t End, size_t From);
  void StartOver(std::u16string Text);
  bool IsTailOfAll(std::u16string_view V) const {
    return V.data() + V.size() == FAll.data() + FAll.size() && V.size() <= FAll.size();
  }

  std::u16string FOwn;  // the loop's copy, once a branch was written back
  std::u16string_view FAll;
  size_t FPos = 0;
  TFinder FScan, FIif;
  TBlockMap FInlineIfs{ckInlineIf};
};
