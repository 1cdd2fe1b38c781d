// The template text as lint walks it: read as a run reads it (in an RTF template the doubled
// backslashes of field pictures escaped, CR LF pairs outside picture groups deleted), with the
// way back from a position in that text to the
// line and column in the file, and the visible text around a place.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class TReportRun;
}

class TLintSource {
 public:
  // Text: the decoded template, as in the file. Throws the run's template error for a picture group
  // without its end.
  TLintSource(const engine::TReportRun& Rep, std::u16string Text, bool Rtf);
  // The same from the file's bytes in a single-byte code page (Table: its decoding). The text
  // then stays in bytes (Table() is not null, Bytes() holds it) unless the page or the text
  // needs the decoded reading.
  TLintSource(const engine::TReportRun& Rep, std::string Bytes, const char16_t* Table, bool Rtf);

  // The decoding of Bytes(), or null when the text is Text().
  const char16_t* Table() const { return FTable; }
  std::u16string_view Text() const { return FText; }
  std::string_view Bytes() const { return FBytes; }
  // Stretches [first, second) outside picture groups, in order.
  const std::vector<std::pair<size_t, size_t>>& Segments() const { return FSegments; }

  // Line and column in the file of position P of the text. Successive calls must not go back.
  void Locate(size_t P, int& Line, int& Column);

  // About 40 characters of visible text around [Start, End), RTF codes removed, blanks folded.
  std::u16string Context(size_t Start, size_t End) const;

 private:
  struct TDeletion {
    size_t Pos;    // in FText: the removed characters stood just before this position
    size_t Total;  // characters removed up to here (less the blanks left for control words)
    size_t Lines;  // line ends removed up to here
  };
  void CleanUpDecoded();
  // The clean-up of Text in place (the decoded text or the bytes).
  template <class C>
  void CleanUp(std::basic_string<C>& Text);
  // The visible text of S, blanks folded, into Out (at most Limit characters shown).
  template <class C>
  void Visible(std::basic_string_view<C> S, size_t Limit, std::u16string& Out) const;
  template <class C>
  std::u16string Context(std::basic_string_view<C> T, size_t Start, size_t End) const;

  const engine::TReportRun& FRep;
  bool FRtf;
  const char16_t* FTable = nullptr;
  std::u16string FText;
  std::string FBytes;
  std::vector<std::pair<size_t, size_t>> FSegments;
  std::vector<TDeletion> FDeletions;
  // Where the escapes of field pictures stand, before the deletions; each is two units longer
  // than the "\\\\" it replaced.
  std::vector<size_t> FEscapes;
  // Locate's walk.
  size_t FCursor = 0, FShift = 0, FNextDeletion = 0, FDeletedLines = 0;
  size_t FEscapesBefore = 0, FEscapesBeforeLine = 0;
  size_t FNextLf = std::u16string::npos;  // the next line feed once looked for
  long long FLines = 0, FLastLf = -1;
  // Context's buffers, kept from one problem to the next.
  mutable std::u16string FShown, FDecoded, FBefore, FTag, FAfter, FJoined;
};
