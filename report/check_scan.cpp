// The check over a template's bytes (report/check_scan.h).
#include "report/check_scan.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "report/engine_internal.h"
#include "report/scan_text.h"
#include "report/tag_text.h"

using engine::TReportRun;

namespace {

constexpr std::string_view kPictStart = "{\\pict";
constexpr size_t npos = std::string_view::npos;

using TGroups = std::vector<std::pair<size_t, size_t>>;

// The picture groups of T as [start, end) pairs, in order; Fault is where a group without its
// end starts (npos when none), and no group after it is looked for. Known, in order, are groups
// already measured (a group moved unchanged keeps its length).
TGroups PictureGroups(std::string_view T, size_t& Fault, const TGroups& Known = {}) {
  TGroups Groups;
  Fault = npos;
  size_t K = 0;
  for (size_t Pos = 0;;) {
    const size_t G = T.find(kPictStart, Pos);
    if (G == npos) break;
    while (K < Known.size() && Known[K].first < G) ++K;
    const size_t E =
        K < Known.size() && Known[K].first == G ? Known[K].second : tagtext::RtfGroupEnd(T, G);
    if (E == npos) {
      Fault = G;
      break;
    }
    Groups.emplace_back(G, E);
    Pos = E;
  }
  return Groups;
}

void Decode(std::string_view Bytes, const char16_t* Table, std::u16string& Out) {
  Out.resize(Bytes.size());
  for (size_t I = 0; I < Bytes.size(); ++I) Out[I] = Table[static_cast<unsigned char>(Bytes[I])];
}

// Deletes the line ends of every stretch between picture groups, the groups kept as they are;
// returns where the groups stand afterwards.
TGroups DeleteLineBreaks(const TReportRun& Rep, std::string& Text, const char16_t* Table,
                         std::u16string& Failed) {
  size_t Fault;
  TGroups Groups = PictureGroups(Text, Fault);
  if (Fault != npos) {
    Decode(Text, Table, Failed);
    Rep.RaiseTemplateError(teIncorrectTag, u"{\\pict");
  }
  size_t W = 0, R = 0;
  for (auto& [G, E] : Groups) {
    W += engine::CompactLineBreaks(Text.data(), W, R, G - R);
    if (W != G) std::memmove(Text.data() + W, Text.data() + G, E - G);
    R = E;
    E = W + (E - G);
    G = W;
    W = E;
  }
  W += engine::CompactLineBreaks(Text.data(), W, R, Text.size() - R);
  Text.resize(W);
  return Groups;
}

// The tags of one stretch, found as the collect callbacks find them; the text is only read,
// since a rewritten tag never moves the text that is still to be searched.
void CollectStretch(const TReportRun& Rep, std::string_view Text, const char16_t* Table,
                    bool Extract, int CodePage, TStrings* Tags, TStrings* Reasons) {
  const bool Read = Extract && !Rep.FTxtTemplate;
  std::unordered_map<size_t, size_t> GroupEnds;
  std::u16string Raw, Content, Codes;
  for (size_t Pos = 0;;) {
    const size_t P = FindCharPair(Text, Pos, '\\');
    if (P == npos) break;
    size_t S;
    if (Read) {
      // Comments and bookmarks inside a tag are passed over while its end is looked for.
      const tagtext::TTagEnd End = tagtext::FindTagEnd(Text, P, engine::kMaxTagLength, GroupEnds);
      if (End.TooLong) {
        Pos = P + 2;
        continue;
      }
      S = End.Close;
    } else {
      S = FindCharPair(Text, P + 2, '\\');
    }
    if (S == npos) break;
    const std::string_view RawBytes = Text.substr(P + 2, S - P - 2);
    if (engine::PassedOverTag(Read ? RawBytes.substr(0, 1) : RawBytes)) {
      Pos = P + 2;
      continue;
    }
    Decode(RawBytes, Table, Raw);
    if (Read) {
      engine::RepairRtfTag(Rep, Raw, CodePage, Codes, Content);
    } else {
      Content = Raw;
      if (Extract) Rep.ExtractRtfCodes(Content);
    }
    if (Tags) Tags->push_back(Content);
    if (Reasons)
      Reasons->push_back(Rep.FTxtTemplate ? std::u16string()
                                          : engine::SuspicionReason(Raw, CodePage, Read));
    Pos = S + 2;
  }
}

}  // namespace

std::optional<engine::TCheckBytes> engine::ReadCheckBytes(const TReportRun& Rep, bool Extract,
                                                          std::u16string& Failed) {
  const char16_t* Table = SingleByteTable(AnsiCodePage());
  if (!Table) return std::nullopt;
  std::optional<std::string> Bytes = ReadWholeFile(Rep.Owner.ReportFile(), TInputKind::Template);
  if (!Bytes) return std::nullopt;
  std::vector<std::pair<size_t, size_t>> Groups;
  if (!Rep.FTxtTemplate) {
    // Escaping field pictures makes the text longer; the decoded reading does that.
    if (Extract && !tagtext::FieldPictureBackslashes(*Bytes).empty()) return std::nullopt;
    Groups = DeleteLineBreaks(Rep, *Bytes, Table, Failed);
  }
  return TCheckBytes{std::move(*Bytes), Table, std::move(Groups)};
}

void engine::CollectCheckTags(const TReportRun& Rep, const TCheckBytes& Text, bool Extract,
                              int CodePage, TStrings* Tags, TStrings* Reasons,
                              std::u16string& Failed) {
  const std::string_view T = Text.Text;
  size_t Fault;
  const auto Groups = PictureGroups(T, Fault, Text.PictureGroups);
  size_t R = 0;
  for (const auto& [G, E] : Groups) {
    CollectStretch(Rep, T.substr(R, G - R), Text.Table, Extract, CodePage, Tags, Reasons);
    R = E;
  }
  if (Fault != npos) {
    CollectStretch(Rep, T.substr(R, Fault - R), Text.Table, Extract, CodePage, Tags, Reasons);
    Decode(T, Text.Table, Failed);
    Rep.RaiseTemplateError(teIncorrectTag, u"{\\pict");
  }
  CollectStretch(Rep, T.substr(R), Text.Table, Extract, CodePage, Tags, Reasons);
}
