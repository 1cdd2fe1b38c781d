// The check: read a template the way a report run does, clean it the same way, and list its
// tags plus those still holding RTF syntax characters.
#include "report/RTFReport2.h"

void DEZIDizezu2::CollectTagsExtracting(void* Data, DEZIDizezu2* Sender, std::u16string& Stretch) {
  Sender->CollectTagsInPlace(Stretch, true, Data ? *static_cast<const int*>(Data) : 0);
}

void DEZIDizezu2::CollectTagsPlain(void*, DEZIDizezu2* Sender, std::u16string& Stretch) {
  Sender->CollectTagsInPlace(Stretch, false);
}

void DEZIDizezu2::ExtractCheckTags(TStrings* AllTags, TStrings* SuspiciousTags,
                                   bool UseExtractInnerTags) {
  DetectTemplateKind();
  ReadTemplateText();
  if (!FTxtTemplate) {
    if (UseExtractInnerTags) tagtext::EscapeFieldPictures(RepStr);
    ForEachTextSegment(RepStr, RemoveLineBreaks, nullptr);
  }
  FTagList = AllTags;
  if (AllTags) AllTags->clear();
  int CodePage = tagtext::HexEscapeCodePage(RepStr);
  ForEachTextSegment(RepStr, UseExtractInnerTags ? CollectTagsExtracting : CollectTagsPlain,
                     &CodePage);
  std::u16string().swap(RepStr);  // release the memory of a large template
  if (AllTags && SuspiciousTags) ExtractSuspicious(*AllTags, *SuspiciousTags);
}

void DEZIDizezu2::ExtractSuspicious(const TStrings& AllTags, TStrings& SuspiciousTags) {
  SuspiciousTags.clear();
  for (const auto& Tag : AllTags)
    if (Tag.find_first_of(u"\\{}") != std::u16string::npos) SuspiciousTags.push_back(Tag);
}
