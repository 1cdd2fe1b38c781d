// A stretch of template text as the tag loop reads it, kept for the run: the text between the
// tags it replaces, each tag's formatting codes and what its text decides. A scan section's
// record text comes back at every record; once its tags are known to be value tags, each
// record only evaluates them and appends, instead of searching and decoding the text again.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TValueTag;

struct TSegmentPlan {
  struct TPiece {
    size_t TextBegin = 0, TextEnd = 0;  // the text in front of the tag
    std::u16string Codes;               // the tag's formatting codes, written before its value
    std::shared_ptr<const TValueTag> Tag;
  };
  std::vector<TPiece> Pieces;
  size_t TailBegin = 0;  // the text after the last tag runs from here to the end
  // What the tags were read with; a plan serves only while both still hold.
  bool TextTemplate = false;
  int CodePage = 0;
  bool Ready = false;
};

// Plans by the text they read. A text is planned when it comes back: by then the tag loop has
// evaluated its tags once, so the value-tag cache knows which of them are value tags.
class TSegmentPlans {
 public:
  // The ready plan of Text read with these settings, or null.
  const TSegmentPlan* Find(std::u16string_view Text, bool TextTemplate, int CodePage) const {
    if (FPlans.empty() || Text.size() > kMaxText) return nullptr;
    const auto It = FPlans.find(Text);
    if (It == FPlans.end() || !It->second.Ready) return nullptr;
    const TSegmentPlan& P = It->second;
    return P.TextTemplate == TextTemplate && P.CodePage == CodePage ? &P : nullptr;
  }
  // Notes that the tag loop read Text; the second time, Plan(Text, Entry) makes its plan
  // (once: a text that cannot be planned is not tried again).
  void Seen(std::u16string_view Text,
            const std::function<void(std::u16string_view, TSegmentPlan&)>& Plan) {
    if (Text.size() > kMaxText) return;
    const auto It = FPlans.find(Text);
    if (It == FPlans.end()) {
      if (FPlans.size() < kMaxPlans) FPlans.emplace(std::u16string(Text), TEntry());
      return;
    }
    if (It->second.Tried) return;
    It->second.Tried = true;
    Plan(It->first, It->second);
  }
  void Clear() { FPlans.clear(); }

 private:
  struct THash {
    using is_transparent = void;
    size_t operator()(std::u16string_view S) const { return std::hash<std::u16string_view>()(S); }
  };
  // Equal texts compared as bytes: char16_t's own compare goes one unit at a time.
  struct TEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view A, std::u16string_view B) const {
      // An empty view may hold no pointer at all, which memcmp must not be given.
      return A.size() == B.size() &&
             (A.empty() || std::memcmp(A.data(), B.data(), A.size() * 2) == 0);
    }
  };
  struct TEntry : TSegmentPlan {
    bool Tried = false;
  };
  // Texts that come back are a section's record and the stretches around its inline-ifs:
  // a few, and short next to the report.
  static constexpr size_t kMaxPlans = 256;
  static constexpr size_t kMaxText = 16384;
  std::unordered_map<std::u16string, TEntry, THash, TEqual> FPlans;
};
