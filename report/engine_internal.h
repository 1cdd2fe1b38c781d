// Helpers shared by the report engine's sources (not part of the component's contract): the
// case-insensitive text operations the template language is defined with, and the signal of a
// routine that a later stage of the engine fills in.
//
// Case-insensitive means: both sides upper-cased one UTF-16 code unit at a time (UpperUnit of
// platform/text.h: ICU, the locale-independent mapping, length-preserving).
#pragma once

#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/text.h"
#include "report/scan_text.h"

namespace tagtext {
struct TTagReading;
}

namespace engine {

class TReportRun;

inline constexpr size_t npos = std::u16string_view::npos;

using ::LowerUnit;
using ::UpperUnit;

inline std::u16string UpperCase(std::u16string_view S) {
  std::u16string R(S);
  for (char16_t& C : R) C = UpperUnit(C);
  return R;
}

inline std::u16string LowerCase(std::u16string_view S) {
  std::u16string R(S);
  for (char16_t& C : R) C = LowerUnit(C);
  return R;
}

using ::EqualsNoCase;

inline bool StartsWithNoCase(std::u16string_view Text, std::u16string_view Prefix) {
  return Text.size() >= Prefix.size() && EqualsNoCase(Text.substr(0, Prefix.size()), Prefix);
}

// First occurrence of Needle in Text at or after From, ignoring case; npos when none.
inline size_t FindNoCase(std::u16string_view Text, std::u16string_view Needle, size_t From = 0) {
  if (Needle.empty()) return From <= Text.size() ? From : npos;
  if (Needle.size() > Text.size()) return npos;
  const char16_t First = UpperUnit(Needle[0]);
  const char16_t FirstLower = LowerUnit(Needle[0]);
  const size_t Last = Text.size() - Needle.size();
  const bool Caseless = First == FirstLower;
  // Every tag pattern starts with a doubled backslash: jump from pair to pair, not from one
  // control word's backslash to the next.
  const bool Paired = Caseless && Needle.size() >= 2 && Needle[1] == First;
  for (size_t I = From; I <= Last; ++I) {
    if (Paired) {
      I = FindCharPair(Text, I, First);
      if (I == npos || I > Last) return npos;
    } else if (Caseless) {
      // A first character without case (a backslash, as every tag pattern has): jump to it.
      I = FindChar(Text, I, First);
      if (I == npos || I > Last) return npos;
    }
    const char16_t C = Text[I];
    if (C != First && C != FirstLower && UpperUnit(C) != First) continue;
    size_t K = 1;
    while (K < Needle.size() &&
           (Text[I + K] == Needle[K] || UpperUnit(Text[I + K]) == UpperUnit(Needle[K])))
      ++K;
    if (K == Needle.size()) return I;
  }
  return npos;
}

// Blanks are platform/text.h's: every code unit up to the space.
using ::IsBlank;
using ::TrimBlanks;

inline std::u16string Trim(std::u16string_view S) {
  return std::u16string(TrimBlanks(S));
}

// The value of a tag option item "name=value": the text between its first "=" and the next
// one (or its end), as written; empty without "=".
inline std::u16string_view ItemValue(std::u16string_view Item) {
  const size_t Eq = Item.find(u'=');
  if (Eq == std::u16string_view::npos) return {};
  const size_t Next = Item.find(u'=', Eq + 1);
  return Item.substr(Eq + 1, Next == std::u16string_view::npos ? Next : Next - Eq - 1);
}

// Calls Visit for each item of a tag option list: the texts between ";", trimmed, up to the
// first empty one, which ends the list.
template <class F>
void ForEachOptionItem(std::u16string_view Text, F&& Visit) {
  for (size_t From = 0; From <= Text.size();) {
    size_t To = Text.find(u';', From);
    if (To == std::u16string_view::npos) To = Text.size();
    const std::u16string_view Item = TrimBlanks(Text.substr(From, To - From));
    From = To + 1;
    if (Item.empty()) return;
    Visit(Item);
  }
}

// A number written fixed-point with as many digits as it needs to read back unchanged, the
// given decimal separator and no thousands separator.
std::u16string FixedText(double Value, char16_t DecimalSeparator);

// A number as templates write it, spelled for the locale's number reading: "." and "," both
// stand for the decimal separator; when both occur, the first of them is taken as a thousands
// separator (the locale's), which no number reading accepts.
std::u16string NormalizeDecimalSeparator(std::u16string_view Text, char16_t DecimalSeparator,
                                         char16_t ThousandSeparator);

// Replaces every occurrence of Old (not empty) by New, left to right, in one pass.
std::u16string ReplaceAll(std::u16string_view Text, std::u16string_view Old,
                          std::u16string_view New, bool IgnoreCase);

// Whole decimal integer with optional sign and surrounding blanks, as the platform's StrToInt
// reads it; false when the text is no such number or does not fit.
bool TryStrToInt(std::u16string_view Text, int& Value);

inline std::u16string IntToStr(long long V) {
  const std::string S = std::to_string(V);
  return std::u16string(S.begin(), S.end());
}

// The name part of a "Name=value" line (empty for a line without "=") and its value.
inline std::u16string_view LineName(std::u16string_view Line) {
  const size_t Eq = Line.find(u'=');
  return Eq == npos ? std::u16string_view() : Line.substr(0, Eq);
}
inline std::u16string_view LineValue(std::u16string_view Line) {
  const size_t Eq = Line.find(u'=');
  return Eq == npos ? std::u16string_view() : Line.substr(Eq + 1);
}

// What a variable's value reads as when its tag carries a format: a date "YYYY-MM-DD"
// (optionally " hh:mm" or " hh:mm:ss"), a number (digits, optional sign and "." decimals), or
// text. Value is the date-time or the number; the "." is fixed so that a value given on the
// command line reads the same in every locale.
enum TValueKind { vkText, vkNumber, vkDate };
TValueKind ReadTypedValue(std::u16string_view Text, double& Value);

// How a run reads the raw text between an RTF tag's delimiters before evaluating it: Content
// is the tag's text, Codes what is not text and stands in front of the tag (no longer than Raw
// together). Hex escapes are bytes of CodePage. Reading, when given, is Raw's
// tagtext::ReadTagText, already made. In report/tag_scanner.cpp.
void RepairRtfTag(const TReportRun& Rep, std::u16string_view Raw, int CodePage,
                  std::u16string& Codes, std::u16string& Content,
                  const tagtext::TTagReading* Reading = nullptr);

// Whether B[Dest, W) ends with an RTF control word that is not itself escaped: a line end
// deleted there becomes the blank that ends the word. In report/tag_scanner.cpp.
bool EndsRtfControlWord(const char16_t* B, size_t Dest, size_t W);
bool EndsRtfControlWord(const char* B, size_t Dest, size_t W);

// The tag loop passes over a text between delimiters that is longer than a tag can be or that
// starts with "#", "*" or "@".
inline constexpr size_t kMaxTagLength = 250;
template <class C>
bool PassedOverTag(std::basic_string_view<C> Content) {
  if (Content.size() > kMaxTagLength) return true;
  return !Content.empty() && (Content[0] == '#' || Content[0] == '*' || Content[0] == '@');
}

// Deletes the CR LF pairs of the Len bytes at B + Src while moving them to B + Dest, as the
// clean-up deletes them from a stretch of text; returns their new length. For the bytes of a
// single-byte code page. In report/tag_scanner.cpp.
size_t CompactLineBreaks(char* B, size_t Dest, size_t Src, size_t Len);

// Why the check lists a tag as suspicious, for the window's grid: the damage a reading of Raw
// finds and, unless Extracted, that extraction repairs it; or why it cannot be repaired; empty
// when nothing explains it. In report/tag_scanner.cpp.
std::u16string SuspicionReason(std::u16string_view Raw, int CodePage, bool Extracted);

// The message of any exception, as UTF-16.
std::u16string ExceptionMessage(const std::exception& E);

}  // namespace engine
