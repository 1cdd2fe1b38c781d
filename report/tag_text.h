// The RTF reading of a tag's text. A word processor writes what the author typed between two
// doubled backslashes with its own codes mixed in: run splits ("}{" and formatting words),
// Unicode and hex escapes, bare line feeds, bookmarks, comments, tracked changes. Reading the
// raw text by RTF's rules gives the characters the author typed and, apart, everything else,
// which stays in the document (in front of the tag) so that groups stay balanced and
// bookmarks and comments still exist. No Qt, no engine state: one pass over the raw text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tagtext {

// What was found inside a tag, one bit each; DamageNames gives the names the diagnosis uses.
enum TDamage : unsigned {
  dmRunSplit = 1u << 0,
  dmUnicodeEscape = 1u << 1,
  dmHexEscape = 1u << 2,
  dmLineFeed = 1u << 3,
  dmBookmark = 1u << 4,
  dmComment = 1u << 5,
  dmTrackedChange = 1u << 6,
  dmField = 1u << 7,
  dmPicture = 1u << 8,
  dmOther = 1u << 9,
};
constexpr int kDamageKinds = 10;

// "run-split", "unicode-escape", ... for each bit set in Kinds, in bit order.
std::vector<std::string> DamageNames(unsigned Kinds);

struct TTagReading {
  std::u16string Text;     // the characters the author typed, as the language reads them
  std::u16string Outside;  // all that is not text, in order, ready to stand in front of the tag
  unsigned Kinds = 0;      // TDamage bits
  bool Repairable = true;
  std::u16string Reason;  // why the tag cannot be repaired; empty when it can
  // With KeepTyped: the characters as the author typed them, before the language reads
  // blanks, quotes and invisible marks; what a rewritten file shows.
  std::u16string Typed;
};

// Reads Raw, the text between a tag's delimiters in an RTF template. Hex escapes are bytes of
// CodePage (a Windows code page). Never throws for bad input: what cannot be read makes the
// reading unrepairable with a reason.
TTagReading ReadTagText(std::u16string_view Raw, int CodePage, bool KeepTyped = false);

// Whether Raw can hold anything ReadTagText would change (a backslash, a brace, CR or LF, or a
// character the language reads differently); false means Raw is the tag's text as it stands.
bool MayNeedReading(std::u16string_view Raw);

// Index just past the "}" that closes the group opening at T[Start] ("{"), or npos when the
// text ends first. Braces are counted from the group's first character, escaped braces
// included (as picture groups always were); the N bytes after \binN are skipped.
size_t RtfGroupEnd(std::u16string_view T, size_t Start);
// The same over the bytes of a single-byte code page, whose ASCII is that of UTF-16.
size_t RtfGroupEnd(std::string_view T, size_t Start);

// Finds where a tag opened at Open (the first of its two backslashes) ends, passing over
// ignorable destination groups "{\*\...}" so that a tag inside a comment's text cannot close
// the outer tag. Ends is memo of the groups already walked (shared across the calls of one
// pass keeps the pass linear).
struct TTagEnd {
  size_t Close = std::u16string_view::npos;  // index of the closing "\\", npos when none
  size_t TextLength = 0;                     // raw length without the passed-over groups
  bool TooLong = false;  // more than MaxLength outside groups before a closing delimiter
};
TTagEnd FindTagEnd(std::u16string_view T, size_t Open, size_t MaxLength,
                   std::unordered_map<size_t, size_t>& Ends);
TTagEnd FindTagEnd(std::string_view T, size_t Open, size_t MaxLength,
                   std::unordered_map<size_t, size_t>& Ends);

// The number after the first "\ansicpg" of an RTF text, or 0 when it has none.
int DocumentCodePage(std::u16string_view Text);
int DocumentCodePage(std::string_view Text);

// Whether the text sets a Unicode fallback count other than 1 anywhere ("\uc0", "\uc2"): a
// value written as "\uN?" could then show its "?".
bool SetsUnicodeSkip(std::u16string_view Text);

// In the quoted picture of a date or number switch of a field instruction
// ({\*\fldinst DATE \\@"d\\.M\\.yyyy"}), doubled backslashes are the field's escaped
// backslashes, not tag delimiters: they are written as "\'5c" so that no tag pairs with them.
// True when Text changed.
bool EscapeFieldPictures(std::u16string& Text);
// The doubled backslashes EscapeFieldPictures rewrites, by index of the first, in order; and
// the rewrite of those (each "\\" becomes "\'5c", two units longer).
std::vector<size_t> FieldPictureBackslashes(std::u16string_view Text);
std::vector<size_t> FieldPictureBackslashes(std::string_view Text);
bool EscapeFieldPictures(std::u16string& Text, const std::vector<size_t>& Pairs);

// The code page of a document's hex escapes: its \ansicpg when that is one we convert, else
// the ANSI code page.
int HexEscapeCodePage(std::u16string_view Text);
int HexEscapeCodePage(std::string_view Text);

}  // namespace tagtext

// One tag that needed repair or cannot be repaired, where it stands in the file.
struct TTagDiagnosis {
  std::u16string Tag;  // its text when repairable, else the raw text between its delimiters
  unsigned Kinds = 0;  // tagtext::TDamage bits
  int Line = 0;        // 1-based; lines end at LF
  int Column = 0;      // 1-based, of the opening delimiter, in characters of the line
  bool Repairable = true;
  std::u16string Reason;
  size_t Offset = 0;     // index of the opening delimiter in the text read
  size_t RawLength = 0;  // units from the opening delimiter through the closing one
};

namespace tagtext {
// Lines and columns (1-based; lines end at LF) of offsets asked in increasing order, in one
// walk over the text.
class TLineCounter {
 public:
  explicit TLineCounter(std::u16string_view T) : T(T) {}
  void At(size_t Offset, int& Line, int& Column);

 private:
  std::u16string_view T;
  size_t Pos = 0, LineStart = 0;
  int Lines = 1;
};

// Whether the tag whose raw text is Raw was damaged (its reading, in Reading, finds something
// or cannot repair it); the diagnosis of one tag.
bool Damaged(std::u16string_view Raw, int CodePage, TTagReading& Reading);
// Every tag of an RTF template's text (outside picture groups) whose reading finds damage.
std::vector<TTagDiagnosis> DiagnoseText(std::u16string_view Text, int CodePage);
// What a render warns about: each tag it cannot repair and each it read by an assumption
// (tracked changes accepted, a comment kept outside), one line each; empty when none.
std::u16string RenderWarnings(const std::vector<TTagDiagnosis>& Diagnoses);
}  // namespace tagtext
