// The text the block loop (ProcessBlock) walks: what is left of it, the next scan section and
// inline-if block in it, and the two ways the loop moves on. A routine consumes a section or
// block from the front of the rest; an inline-if block is replaced by its chosen branch, which
// is examined again in front of what followed the block.
//
// Every step costs time in proportion to the text it moves over once: the rest is a list of
// views (stretches) of the loop's text, the front is dropped, never erased, and a branch stays
// where it stands, a view of its own, in front of what followed its block: nothing is copied
// or shifted per decided block, however deeply blocks nest. What runs across a seam (a section
// or block that starts in a branch and ends after it, a tag the seam makes) is worked on in a
// copy of the first stretches joined only as far as it reaches, doubling the length joined until
// it holds it, so the copying too is in proportion to the text consumed. Each search remembers
// what it has seen, so a stretch without a start tag is searched once however often the loop
// passes it.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/block_index.h"

class TBlockText {
 public:
  explicit TBlockText(std::u16string_view Text);
  TBlockText(const TBlockText&) = delete;
  TBlockText& operator=(const TBlockText&) = delete;

  // What is left, as one text (the stretches are joined when there are several).
  std::u16string_view Rest() {
    JoinFront(FSize);
    return Front();
  }
  // The first stretch of what is left: the rest up to the first place where a decided block
  // dropped text.
  std::u16string_view Front() const {
    return FPieces.empty() ? std::u16string_view() : FPieces.back();
  }
  // Whether the rest is one stretch.
  bool Whole() const { return FPieces.size() <= 1; }
  // The first Count characters of the rest as one text, until the next change.
  std::u16string_view Prefix(size_t Count);
  size_t Size() const { return FSize; }
  // How many blanks the rest begins with.
  size_t LeadingBlanks() const;
  bool Empty() const { return FSize == 0; }
  // Offsets into the rest of the next "\\scan" and "\\iif" (any case); npos when none.
  size_t NextScan() { return Next(FScan); }
  size_t NextIif() { return Next(FIif); }

  // Drops the first Count characters of the rest.
  void Skip(size_t Count);
  // The rest is now Rest, which a routine made by dropping the front of Rest() or of Front()
  // (or, if it handed back some other text, a copy of that text).
  void ContinueWith(std::u16string_view Rest);
  // The rest becomes Branch followed by Rest, where Rest is what a routine left of Rest() or of
  // Front() and Branch, as an inline-if block gives it, a part of what it consumed.
  void PutBack(std::u16string_view Branch, std::u16string_view Rest);
  // Makes the first Count characters of the rest (all of it when it is shorter) one stretch; the
  // stretches after them stay where they are.
  void JoinFront(size_t Count);
  // Joins the first stretches, doubling the length joined, until Enough(Front()) holds or the
  // rest is one stretch; Enough has seen the front that is returned.
  template <class TEnough>
  std::u16string_view JoinUntil(TEnough Enough) {
    for (size_t Want = std::max(2 * Front().size(), kFirstJoin); !Enough(Front()) && !Whole();
         Want *= 2)
      JoinFront(Want);
    return Front();
  }
  // The inline-if blocks found so far in the loop's text.
  TBlockMap& InlineIfs() { return FInlineIfs; }

 private:
  struct TFinder {
    std::u16string_view Pattern;
    bool Known = false;
    size_t Found = 0;  // no occurrence starts before Found in the rest; npos or a hit
  };
  size_t Next(TFinder& F);
  size_t Search(std::u16string_view Pattern, size_t From, size_t Limit) const;
  void Skipped(TFinder& F, size_t Count);
  void Replaced(TFinder& F, size_t Begin, size_t End, size_t BlockEnd);
  void StartOver(std::u16string Text);
  bool IsTailOfFront(std::u16string_view V) const;
  void DropKeptAfter(const char16_t* Data);

  static constexpr size_t kFirstJoin = 1024;
  std::vector<std::u16string_view> FPieces;  // the stretches, back() first; none is empty
  size_t FSize = 0;
  // The joined or replaced texts, oldest first. The stretches lie in them (or in the loop's
  // text) from the oldest at the end of the rest to the newest in front, so those newer than
  // what the front lies in are no longer looked at.
  std::vector<std::unique_ptr<const std::u16string>> FKept;
  std::u16string FScratch;  // Prefix's joined text
  TFinder FScan, FIif;
  TBlockMap FInlineIfs{engine::ckInlineIf};
};
