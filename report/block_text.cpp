#include "report/block_text.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "report/engine_internal.h"

using engine::FindNoCase;
using engine::npos;

TBlockText::TBlockText(std::u16string_view Text) : FSize(Text.size()) {
  FScan.Pattern = u"\\\\scan";
  FIif.Pattern = u"\\\\iif";
  if (!Text.empty()) FPieces.push_back(Text);
}

size_t TBlockText::Next(TFinder& F) {
  if (!F.Known) {
    F.Found = Search(F.Pattern, 0, npos);
    F.Known = true;
  }
  return F.Found;
}

// The first occurrence that starts in [From, Limit) of the rest.
size_t TBlockText::Search(std::u16string_view Pattern, size_t From, size_t Limit) const {
  const size_t L = Pattern.size();
  size_t Base = 0;  // where the stretch starts in the rest
  for (size_t I = FPieces.size(); I-- > 0 && Base < Limit; Base += FPieces[I].size()) {
    const std::u16string_view P = FPieces[I];
    if (From >= Base + P.size()) continue;
    const size_t Start = From > Base ? From - Base : 0;
    const size_t Room =
        Limit - Base >= P.size() ? P.size() : std::min(P.size(), Limit - Base + L - 1);
    const size_t Hit = FindNoCase(P.substr(0, Room), Pattern, Start);
    if (Hit != npos) return Base + Hit;
    if (I == 0) break;
    // An occurrence that starts in the last characters of the stretch and runs on into the
    // next ones (which may be shorter than the pattern).
    const size_t SeamFrom = std::max(Start, P.size() - std::min(P.size(), L - 1));
    if (SeamFrom >= P.size()) continue;
    std::u16string Seam(P.substr(SeamFrom));
    const size_t Own = Seam.size();
    for (size_t J = I; J-- > 0 && Seam.size() < Own + L - 1;)
      Seam.append(FPieces[J].substr(0, Own + L - 1 - Seam.size()));
    const size_t SeamHit = FindNoCase(Seam, Pattern);
    if (SeamHit != npos && SeamHit < Own && Base + SeamFrom + SeamHit < Limit)
      return Base + SeamFrom + SeamHit;
  }
  return npos;
}

void TBlockText::Skipped(TFinder& F, size_t Count) {
  if (!F.Known || F.Found == npos) return;
  if (F.Found >= Count)
    F.Found -= Count;
  else
    F.Known = false;
}

// The rest's [0, BlockEnd) was replaced by its [Begin, End), and the search knew the rest before.
void TBlockText::Replaced(TFinder& F, size_t Begin, size_t End, size_t BlockEnd) {
  if (!F.Known) return;
  const size_t L = F.Pattern.size(), Length = End - Begin;
  // A branch taken from a stretch searched without a hit holds no occurrence either, except
  // one that now runs from its last characters into what follows it.
  const size_t Seam = Length - std::min(Length, L - 1);
  if (F.Found == npos || F.Found >= BlockEnd) {
    const size_t Hit = Search(F.Pattern, Seam, Length);
    F.Found = Hit != npos ? Hit : F.Found == npos ? npos : F.Found - BlockEnd + Length;
  } else if (F.Found >= Begin && F.Found + L <= End) {
    F.Found -= Begin;
  } else {
    const size_t Clean = F.Found <= Begin ? 0 : std::min(F.Found, End) - Begin;
    F.Found = Search(F.Pattern, std::min(Clean, Seam), npos);
  }
}

void TBlockText::Skip(size_t Count) {
  Count = std::min(Count, FSize);
  FSize -= Count;
  Skipped(FScan, Count);
  Skipped(FIif, Count);
  while (Count > 0) {
    std::u16string_view& P = FPieces.back();
    if (Count < P.size()) {
      P.remove_prefix(Count);
      break;
    }
    Count -= P.size();
    FPieces.pop_back();
  }
}

bool TBlockText::IsTailOfFront(std::u16string_view V) const {
  const std::u16string_view F = Front();
  return V.size() <= F.size() && V.data() + V.size() == F.data() + F.size();
}

void TBlockText::StartOver(std::u16string Text) {
  FKept.clear();
  FKept.push_back(std::make_unique<const std::u16string>(std::move(Text)));
  FPieces.clear();
  if (!FKept.back()->empty()) FPieces.emplace_back(*FKept.back());
  FSize = FKept.back()->size();
  FScan.Known = FIif.Known = false;
  FInlineIfs.Clear();
}

// Forgets the kept texts newer than the one Data lies in (all of them when it lies in none).
void TBlockText::DropKeptAfter(const char16_t* Data) {
  const auto Holds = [Data](const std::unique_ptr<const std::u16string>& K) {
    return !K->empty() && std::less_equal<>()(K->data(), Data) &&
           std::less<>()(Data, K->data() + K->size());
  };
  size_t Keep = FKept.size();
  while (Keep > 0 && !Holds(FKept[Keep - 1])) --Keep;
  FKept.resize(Keep);
}

void TBlockText::JoinFront(size_t Count) {
  Count = std::min(Count, FSize);
  if (FPieces.empty() || Count <= FPieces.back().size()) return;
  std::u16string Text;
  Text.reserve(Count);
  while (Text.size() < Count) {
    std::u16string_view& P = FPieces.back();
    const size_t Take = std::min(P.size(), Count - Text.size());
    Text.append(P.substr(0, Take));
    if (Take < P.size())
      P.remove_prefix(Take);
    else
      FPieces.pop_back();
  }
  if (FPieces.empty())
    FKept.clear();
  else
    DropKeptAfter(FPieces.back().data());
  FKept.push_back(std::make_unique<const std::u16string>(std::move(Text)));
  FPieces.emplace_back(*FKept.back());
  // The searches count in the rest, which is the same text; the blocks indexed by address are
  // looked for again in the copy.
  FInlineIfs.Clear();
}

size_t TBlockText::LeadingBlanks() const {
  size_t Count = 0;
  for (size_t I = FPieces.size(); I-- > 0;)
    for (const char16_t C : FPieces[I]) {
      if (!engine::IsBlank(C)) return Count;
      ++Count;
    }
  return Count;
}

std::u16string_view TBlockText::Prefix(size_t Count) {
  Count = std::min(Count, FSize);
  const std::u16string_view F = Front();
  if (Count <= F.size()) return F.substr(0, Count);
  FScratch.clear();
  for (auto It = FPieces.rbegin(); FScratch.size() < Count; ++It)
    FScratch.append(It->substr(0, Count - FScratch.size()));
  return FScratch;
}

void TBlockText::ContinueWith(std::u16string_view Rest) {
  if (IsTailOfFront(Rest))
    Skip(Front().size() - Rest.size());
  else
    StartOver(std::u16string(Rest));
}

void TBlockText::PutBack(std::u16string_view Branch, std::u16string_view Rest) {
  if (FPieces.empty() || !IsTailOfFront(Rest)) {
    StartOver(std::u16string(Branch) + std::u16string(Rest));
    return;
  }
  const std::u16string_view F = Front();
  const size_t BlockEnd = F.size() - Rest.size();
  // A branch that is not a part of the consumed stretch is copied, with all that follows it.
  const auto Address = [](const char16_t* P) { return reinterpret_cast<uintptr_t>(P); };
  const uintptr_t From = Address(Branch.data()), Base = Address(F.data());
  if (From < Base || From + Branch.size() * sizeof(char16_t) > Base + BlockEnd * sizeof(char16_t)) {
    std::u16string Text(Branch);
    Text.reserve(Branch.size() + FSize - BlockEnd);
    Text.append(Rest);
    for (size_t I = FPieces.size() - 1; I-- > 0;) Text.append(FPieces[I]);
    StartOver(std::move(Text));
    return;
  }
  const size_t Begin = (From - Base) / sizeof(char16_t), End = Begin + Branch.size();
  FPieces.pop_back();
  if (!Rest.empty()) FPieces.push_back(Rest);
  if (!Branch.empty()) FPieces.push_back(Branch);
  FSize = FSize - BlockEnd + Branch.size();
  Replaced(FScan, Begin, End, BlockEnd);
  Replaced(FIif, Begin, End, BlockEnd);
}
