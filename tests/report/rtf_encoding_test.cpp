/*
 * Checks the RTF text encoder and the hex escape decoder of a report run against tables of
 * expected results, then compares the decoder with a simple reference decoder on random text. The
 * reference must pass the same table, so the random comparison rests on a rule already pinned by
 * examples. The expected characters assume code page 1252, which the fixture sets before each test
 * and puts back afterwards.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/codepage.h"
#include "report/report_run.h"

namespace {

// Widens each char to one unit without decoding, so the literals must be ASCII.
std::u16string U(const char* S) {
  return std::u16string(S, S + std::char_traits<char>::length(S));
}

// The decoding rule as written: the first "\'" of the whole text, again and again.
std::u16string RefDecode(std::u16string T) {
  // Searching from the start again lets a decoded character complete a new escape: \'5c'41 becomes
  // \'41, then A.
  for (size_t P; (P = T.find(u"\\'")) != std::u16string::npos;) {
    // At the end of the text this holds one digit or none; a single digit still counts, so \'4
    // gives U+0004.
    const std::u16string Digits = T.substr(P + 2, 2);
    int V = 0;
    bool Ok = !Digits.empty();
    for (char16_t C : Digits) {
      const int D = (C >= u'0' && C <= u'9')   ? C - u'0'
                    : (C >= u'a' && C <= u'f') ? C - u'a' + 10
                    : (C >= u'A' && C <= u'F') ? C - u'A' + 10
                                               : -1;
      if (D < 0) Ok = false;
      V = V * 16 + D;
    }
    // Also discards the value that a -1 digit has spoiled; the escape is then removed with nothing
    // in its place, as for \'00.
    if (!Ok) V = 0;
    T.erase(P, 2 + Digits.size());
    if (V > 0) {
      const char B = char(V);
      T.insert(P, DecodeAnsi(std::string_view(&B, 1)));
    }
  }
  return T;
}

class RtfEncoding : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = AnsiCodePage();
    SetAnsiCodePage(1252);
  }
  void TearDown() override { SetAnsiCodePage(Saved); }
  int Saved = 1252;
  DEZIDizezu2 Rep;
  engine::TReportRun& Run = engine::TReportRun::Of(Rep);
};

}  // namespace

TEST_F(RtfEncoding, EncodesEveryUnitFrom128AsUnicodeEscape) {
  const struct {
    std::u16string In;
    const char* Out;
  } kCases[] = {
      {u"\u00e9", "\\u233?"},
      {u"\u017d", "\\u381?"},
      {u"A", "A"},
      {u"\u20ac", "\\u8364?"},
      {u"\ufffd", "\\u65533?"},
      {u"\u0080", "\\u128?"},
      {u"\\{}\r\n", "\\{}\r\n"},
      // Control characters other than tab and line breaks are no RTF text: dropped.
      {std::u16string(u"a\0b\x01\x1f\tc\x0c", 8), "ab\tc"},
      {u"", ""},
      {u"\U0001F600", "\\u55357?\\u56832?"},
  };
  for (const auto& C : kCases) EXPECT_EQ(Run.EncodeRtfText(C.In), U(C.Out)) << C.Out;
  // With this flag set, text passes through unescaped.
  Run.FTxtTemplate = true;
  EXPECT_EQ(Run.EncodeRtfText(u"\u00e9"), u"\u00e9");
}

TEST_F(RtfEncoding, DecodesHexEscapesWithTheAnsiPage) {
  const struct {
    const char* In;
    std::u16string Out;
  } kCases[] = {
      {"caf\\'e9", u"caf\u00e9"},
      {"\\'00x", u"x"},
      {"\\'zzx", u"x"},
      {"a\\'", u"a"},
      {"a\\'4", u"a\u0004"},
      {"\\'41\\'42", u"AB"},
      {"\\'80", u"\u20ac"},
      {"\\'5c'41", u"A"},        // a decoded backslash forms a new escape with what follows
      {"\\\\'27e9", u"\u00e9"},  // ...and so does a decoded apostrophe after a backslash
      {"\\'5c\\'2741", u"A"},
  };
  for (const auto& C : kCases) {
    EXPECT_EQ(Run.DecodeRtfHexEscapes(U(C.In)), C.Out) << C.In;
    EXPECT_EQ(RefDecode(U(C.In)), C.Out) << "reference: " << C.In;
  }
  Run.FTxtTemplate = true;
  EXPECT_EQ(Run.DecodeRtfHexEscapes(u"caf\\'e9"), u"caf\\'e9");
}

TEST_F(RtfEncoding, DecodingEqualsTheRuleOnRandomText) {
  // 5c and 27 are the codes of backslash and apostrophe, so joined fragments often decode into
  // further escapes.
  static const char* const kTokens[] = {"\\", "'", "\\'", "5c",    "27",    "e9",
                                        "4",  "x", "00",  "\\'5c", "\\'27", "g"};
  // The fixed seed repeats the same texts, so the round number identifies a failing one.
  std::mt19937 Rng(7);
  std::uniform_int_distribution<int> Pick(0, std::size(kTokens) - 1), Len(0, 25);
  for (int Round = 0; Round < 5000; ++Round) {
    std::u16string T;
    for (int I = Len(Rng); I > 0; --I) T += U(kTokens[Pick(Rng)]);
    ASSERT_EQ(Run.DecodeRtfHexEscapes(T), RefDecode(T)) << Round;
  }
}
