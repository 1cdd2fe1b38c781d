// What a value tag's text decides, kept per tag text during a run: a field or calculation tag
// is decoded, trimmed, told apart from the other tag kinds and split from its format part once,
// not at every record. Only the text decides these, with the template kind and the ANSI code
// page (which decode "\'hh"), so an entry is dropped when either changes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct TValueTag {
  bool Calc = false;    // "=expression" rather than a field tag
  std::u16string Rest;  // the tag text without its format part
  std::u16string Format;
  int LeftWidth = 0, RightWidth = 0;
};

class TValueTagCache {
 public:
  // Shared, so that an entry outlives a clearing by a tag evaluated while it is in use.
  std::shared_ptr<const TValueTag> Find(std::u16string_view Content, bool TextTemplate,
                                        int CodePage) const {
    if (TextTemplate != FTextTemplate || CodePage != FCodePage) return nullptr;
    const auto It = FTags.find(Content);
    return It == FTags.end() ? nullptr : It->second;
  }
  void Add(std::u16string_view Content, bool TextTemplate, int CodePage, TValueTag Tag) {
    if (TextTemplate != FTextTemplate || CodePage != FCodePage) {
      FTags.clear();
      FTextTemplate = TextTemplate;
      FCodePage = CodePage;
    }
    // A template of countless different tags gains nothing from keeping them all.
    if (FTags.size() < kMaxTags)
      FTags.emplace(std::u16string(Content), std::make_shared<const TValueTag>(std::move(Tag)));
  }
  void Clear() { FTags.clear(); }

 private:
  struct THash {
    using is_transparent = void;
    size_t operator()(std::u16string_view S) const { return std::hash<std::u16string_view>()(S); }
  };
  static constexpr size_t kMaxTags = 4096;
  std::unordered_map<std::u16string, std::shared_ptr<const TValueTag>, THash, std::equal_to<>>
      FTags;
  bool FTextTemplate = false;
  int FCodePage = 0;
};
