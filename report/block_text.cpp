#include "report/block_text.h"

#include <algorithm>
#include <cstdint>

#include "report/engine_internal.h"

using engine::FindNoCase;
using engine::npos;

TBlockText::TBlockText(std::u16string_view Text) : FAll(Text) {
  FScan.Pattern = u"\\\\scan";
  FIif.Pattern = u"\\\\iif";
}

size_t TBlockText::Next(TFinder& F) {
  if (!F.Known || FPos < F.From || FPos > F.Found) {
    F.Found = FindNoCase(FAll, F.Pattern, FPos);
    F.From = FPos;
    F.Known = true;
  }
  return F.Found == npos ? npos : F.Found - FPos;
}

// FAll[Begin, End) was rewritten with what stood at From (npos: with text from elsewhere), and
// FAll from End on is as it was.
void TBlockText::Rewritten(TFinder& F, size_t Begin, size_t End, size_t From) {
  size_t Low = Begin;
  // A copy of a stretch already searched without a hit holds no occurrence either, except one
  // that now runs from its last characters into what follows it.
  if (From != npos && F.Known && F.From <= From &&
      (F.Found == npos || From + End - Begin <= F.Found))
    Low = std::max(Begin, End - std::min(End, F.Pattern.size() - 1));
  // An occurrence may start in the rewritten stretch and run past its end.
  const size_t Limit = std::min(FAll.size(), End + F.Pattern.size() - 1);
  const size_t Inside = FindNoCase(FAll.substr(0, Limit), F.Pattern, Low);
  if (Inside != npos)
    F.Found = Inside;
  else if (!F.Known || F.From > End || F.Found < End)
    F.Found = FindNoCase(FAll, F.Pattern, End);
  F.From = Begin;
  F.Known = true;
}

void TBlockText::StartOver(std::u16string Text) {
  FOwn = std::move(Text);
  FAll = FOwn;
  FPos = 0;
  FScan.Known = FIif.Known = false;
  FInlineIfs.Clear();
}

void TBlockText::ContinueWith(std::u16string_view Rest) {
  if (IsTailOfAll(Rest))
    FPos = FAll.size() - Rest.size();
  else
    StartOver(std::u16string(Rest));
}

void TBlockText::PutBack(std::u16string_view Branch, std::u16string_view Rest) {
  if (!IsTailOfAll(Rest) || FAll.size() - Rest.size() < FPos ||
      Branch.size() > FAll.size() - Rest.size() - FPos) {
    std::u16string Text(Branch);
    Text.append(Rest);
    StartOver(std::move(Text));
    return;
  }
  const size_t End = FAll.size() - Rest.size();
  // A branch taken from the loop's own text moves, with what is known of its blocks.
  const auto Address = [](const char16_t* P) { return reinterpret_cast<uintptr_t>(P); };
  const uintptr_t From = Address(Branch.data()), Base = Address(FAll.data());
  size_t Source = npos;
  if (From >= Base && From + Branch.size() * sizeof(char16_t) <= Base + End * sizeof(char16_t)) {
    Source = (From - Base) / sizeof(char16_t);
    FInlineIfs.Moved(Source, Source + Branch.size(), End);
  } else {
    FInlineIfs.Clear();
  }
  if (FAll.data() != FOwn.data()) {
    // Branch may point into the text being copied; the copy keeps its offsets.
    const std::u16string Copy(Branch);
    FOwn.assign(FAll);
    FAll = FOwn;
    std::copy(Copy.begin(), Copy.end(), FOwn.begin() + ptrdiff_t(End - Copy.size()));
  } else {
    // Branch may lie inside FOwn before End: copy_backward is safe for the overlap of a
    // stretch moving towards the end.
    std::copy_backward(Branch.begin(), Branch.end(), FOwn.begin() + ptrdiff_t(End));
  }
  FPos = End - Branch.size();
  Rewritten(FScan, FPos, End, Source);
  Rewritten(FIif, FPos, End, Source);
}
