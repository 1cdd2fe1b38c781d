// Grouping records by a key in one pass: a hash map gives each new key the next group number,
// then the record indexes are laid out group after group (a counting sort), so that every
// group is one contiguous stretch that a view can read without copying.
#include "batch/batch.h"
#include "data/dataset.h"
#include "platform/utf.h"

EBatchError::EBatchError(std::string_view Utf8Message) : Exception(FromUtf8(Utf8Message)) {}

TRecordGroups::TRecordGroups(TMemoryDataSet& DataSet, const TField& Key) {
  std::vector<size_t> GroupOf;
  GroupOf.reserve(size_t(DataSet.RecordCount()));
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
    std::u16string Text = Key.AsString();
    auto [It, Added] = FByKey.try_emplace(Text, FKeys.size());
    if (Added) FKeys.push_back(std::move(Text));
    GroupOf.push_back(It->second);
  }
  FStarts.assign(FKeys.size() + 1, 0);
  for (size_t G : GroupOf) ++FStarts[G + 1];
  for (size_t G = 0; G < FKeys.size(); ++G) FStarts[G + 1] += FStarts[G];
  std::vector<size_t> Next(FStarts.begin(), FStarts.end() - 1);
  FRows.resize(GroupOf.size());
  for (size_t R = 0; R < GroupOf.size(); ++R) FRows[Next[GroupOf[R]]++] = int64_t(R);
}

std::span<const int64_t> TRecordGroups::Rows(size_t Group) const {
  return std::span<const int64_t>(FRows).subspan(FStarts[Group],
                                                 FStarts[Group + 1] - FStarts[Group]);
}

std::span<const int64_t> TRecordGroups::Find(const std::u16string& Key) const {
  auto It = FByKey.find(Key);
  return It == FByKey.end() ? std::span<const int64_t>() : Rows(It->second);
}

TFieldRef ParseFieldRef(std::string_view Text, std::string_view What) {
  TFieldRef Ref;
  char L = Text.empty() ? 0 : Text[0];
  if (L >= 'a' && L <= 'z') L = char(L - 32);
  if (Text.size() < 3 || L < 'A' || L > 'Z' || Text[1] != '.')
    throw EBatchError(std::string(What) + " \"" + std::string(Text) +
                      "\" is not of the form L.Field (L a letter A to Z).");
  Ref.Letter = L - 'A';
  Ref.Field = FromUtf8(Text.substr(2));
  return Ref;
}
