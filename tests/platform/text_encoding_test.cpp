/*
 * Checks how the encoding of a text file is found, how its bytes become UTF-16 and how text is
 * written back. A leading mark selects UTF-8 or one of the UTF-16 orders, and bytes without a mark
 * are read in the ANSI page. The fixture sets that page to 1252 for each test, so byte E9 gives
 * the same letter on every machine. Decoded text is compared as hexadecimal units, which keeps
 * damaged text visible in a failure.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/codepage.h"

namespace {

using namespace std::string_literals;

// Writes each unit as a blank and four digits, so "a" and a lone D800 give " 0061 D800". An
// unpaired surrogate has no UTF-8 form to print.
std::string Hex(std::u16string_view S) {
  std::string Out;
  char Buf[8];
  for (const char16_t C : S) {
    std::snprintf(Buf, sizeof Buf, " %04X", unsigned(C));
    Out += Buf;
  }
  return Out;
}

// The ANSI page these cases are written for, restored afterwards.
class TextEncoding : public testing::Test {
 protected:
  void SetUp() override { SetAnsiCodePage(1252); }
  void TearDown() override { SetAnsiCodePage(Saved); }
  // Read when the fixture is constructed, before SetUp changes the page.
  const int Saved = AnsiCodePage();
};

TEST_F(TextEncoding, MarkDecidesAndEveryUnitIsKept) {
  const struct {
    const char* Label;
    // Bytes with a zero need the s suffix: FF FE c 0 E9 0 keeps its six bytes, where a plain
    // literal would stop after three. Literals are split where the next letter would extend a hex
    // escape.
    std::string Bytes;
    std::u16string Text;
    TTextEncoding Found;
  } kCases[] = {
      {"no mark: ANSI", "caf\xE9", u"caf\u00E9", teNone},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9",
       u"caf\u00E9", teUtf8},
      {"UTF-16LE mark",
       "\xFF\xFE"
       "c\0\xE9\0"s,
       u"c\u00E9", teUtf16LE},
      {"UTF-16BE mark",
       "\xFE\xFF"
       "\0c\0\xE9"s,
       u"c\u00E9", teUtf16BE},
      {"pair",
       "\xFF\xFE"
       "\x3D\xD8\x00\xDE"s,
       u"\U0001F600", teUtf16LE},
      {"mark only", "\xFE\xFF", u"", teUtf16BE},
      {"empty", "", u"", teNone},
      // Half a unit at the end is data lost: shown, not dropped.
      {"odd byte LE",
       "\xFF\xFE"
       "a\0b"s,
       u"a\uFFFD", teUtf16LE},
      {"odd byte BE",
       "\xFE\xFF"
       "\0a\0"s,
       u"a\uFFFD", teUtf16BE},
      {"odd byte alone",
       "\xFF\xFE"
       "x",
       u"\uFFFD", teUtf16LE},
      // The working text keeps every unit as it stands, an unpaired surrogate too.
      {"lone high",
       "\xFF\xFE"
       "\x00\xD8"
       "a\0"s,
       u"\xD800"
       u"a",
       teUtf16LE},
      {"lone low",
       "\xFE\xFF"
       "\xDC\x00"s,
       u"\xDC00", teUtf16BE},
      {"bad UTF-8",
       "\xEF\xBB\xBF"
       "a\xFF",
       u"a\uFFFD", teUtf8},
  };
  for (const auto& C : kCases) {
    TTextEncoding Found = teNone;
    EXPECT_EQ(Hex(DecodeTextFile(C.Bytes, Found)), Hex(C.Text)) << C.Label;
    EXPECT_EQ(Found, C.Found) << C.Label;
    EXPECT_EQ(Hex(DecodeTextFile(C.Bytes)), Hex(C.Text)) << C.Label;
  }
}

TEST_F(TextEncoding, GivenEncodingSkipsOnlyItsOwnMark) {
  const struct {
    TTextEncoding Given;
    std::string Bytes;
    std::u16string Text;
  } kCases[] = {
      {teUtf8,
       "\xEF\xBB\xBF"
       "a",
       u"a"},
      {teUtf8, "a", u"a"},
      {teUtf16LE, "a\0"s, u"a"},
      {teUtf16BE, "\xFF\xFE"s, u"\xFFFE"},  // the other order's mark is a unit like any other
      {teAnsi,
       "\xEF\xBB\xBF"
       "a",
       u"\u00EF\u00BB\u00BF"
       u"a"},
  };
  for (const auto& C : kCases) {
    // Any value but teNone on entry is an instruction, not a result, and must come back unchanged.
    TTextEncoding E = C.Given;
    EXPECT_EQ(Hex(DecodeTextFile(C.Bytes, E)), Hex(C.Text)) << C.Given;
    EXPECT_EQ(E, C.Given);
  }
}

TEST_F(TextEncoding, WrittenTextReadsBackUnitForUnit) {
  // The lone surrogate at the end survives only in the UTF-16 forms, so the round trip is limited
  // to those two.
  const std::u16string Text = u"c\u00E9 \u010D \U0001F600 \xD800!";
  for (TTextEncoding E : {teUtf16LE, teUtf16BE}) {
    const std::string Bytes = EncodeTextFile(Text, E);
    TTextEncoding Found = teNone;
    EXPECT_EQ(Hex(DecodeTextFile(Bytes, Found)), Hex(Text)) << E;
    EXPECT_EQ(Found, E);
  }
  EXPECT_EQ(EncodeTextFile(u"\u00E9", teUtf8), "\xEF\xBB\xBF\xC3\xA9");
  // The second letter is not in page 1252 and becomes a question mark; no mark is written for
  // ANSI.
  EXPECT_EQ(EncodeTextFile(u"\u00E9\u010D", teNone), "\xE9?");
  EXPECT_EQ(EncodeTextFile(u"\u00E9", teAnsi), "\xE9");
}

}  // namespace
