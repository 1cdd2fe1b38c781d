// The check: read a template the way a report run does, clean it the same way, and list its
// tags plus those still holding RTF syntax characters.
#include <optional>

#include "report/check_scan.h"
#include "report/report_run.h"
#include "report/tag_text.h"

namespace engine {

// Data points at the code page that ExtractCheckTags passes through ForEachTextSegment; a null
// pointer is read as 0. The true argument is the sole difference from CollectTagsPlain.
void TReportRun::CollectTagsExtracting(void* Data, TReportRun* Sender, std::u16string& Stretch) {
  Sender->CollectTagsInPlace(Stretch, true, Data ? *static_cast<const int*>(Data) : 0);
}

void TReportRun::CollectTagsPlain(void* Data, TReportRun* Sender, std::u16string& Stretch) {
  Sender->CollectTagsInPlace(Stretch, false, Data ? *static_cast<const int*>(Data) : 0);
}

void TReportRun::ExtractCheckTags(TStrings* AllTags, TStrings* SuspiciousTags,
                                  bool UseExtractInnerTags, TStrings* SuspiciousReasons) {
  DetectTemplateKind();
  // When this holds a value, the tags are collected from bytes and the reading and cleaning of
  // RepStr below is skipped.
  std::optional<engine::TCheckBytes> Bytes =
      engine::ReadCheckBytes(*this, UseExtractInnerTags, RepStr);
  if (!Bytes) {
    ReadTemplateText();
    if (!FTxtTemplate) {
      if (UseExtractInnerTags) tagtext::EscapeFieldPictures(RepStr);
      ForEachTextSegment(RepStr, RemoveLineBreaks, nullptr);
    }
  }
  FTagList = AllTags;
  if (AllTags) AllTags->clear();
  TStrings Reasons;
  // Reasons are gathered only when all three lists are given, because the last loop walks AllTags
  // to pair them up.
  const bool WithReasons = AllTags && SuspiciousTags && SuspiciousReasons;
  FTagReasons = WithReasons ? &Reasons : nullptr;
  int CodePage =
      Bytes ? tagtext::HexEscapeCodePage(Bytes->Text) : tagtext::HexEscapeCodePage(RepStr);
  // FTagReasons points at the local Reasons, so it must be reset on the normal path and on a throw
  // alike, or the member would outlive its target.
  try {
    if (Bytes)
      engine::CollectCheckTags(*this, *Bytes, UseExtractInnerTags, CodePage, FTagList, FTagReasons,
                               RepStr);
    else
      ForEachTextSegment(RepStr, UseExtractInnerTags ? CollectTagsExtracting : CollectTagsPlain,
                         &CodePage);
  } catch (...) {
    FTagReasons = nullptr;
    throw;
  }
  FTagReasons = nullptr;
  Bytes.reset();
  std::u16string().swap(RepStr);  // release the memory of a large template
  if (AllTags && SuspiciousTags) ExtractSuspicious(*AllTags, *SuspiciousTags);
  if (!WithReasons) return;
  SuspiciousReasons->clear();
  // Reasons runs parallel to AllTags, and the filter is the one ExtractSuspicious uses, so
  // SuspiciousReasons lines up with SuspiciousTags. If only AllTags[1] holds a brace, Reasons[1]
  // becomes entry 0. An index past the end of Reasons gives an empty reason.
  for (size_t I = 0; I < AllTags->size(); ++I)
    if ((*AllTags)[I].find_first_of(u"\\{}") != std::u16string::npos)
      SuspiciousReasons->push_back(I < Reasons.size() ? Reasons[I] : std::u16string());
}

void TReportRun::ExtractSuspicious(const TStrings& AllTags, TStrings& SuspiciousTags) {
  // The output is cleared before the input is read, so the two lists must be different objects.
  SuspiciousTags.clear();
  for (const auto& Tag : AllTags)
    if (Tag.find_first_of(u"\\{}") != std::u16string::npos) SuspiciousTags.push_back(Tag);
}

}  // namespace engine
