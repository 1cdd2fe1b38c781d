#include "platform/utf.h"

#include <gtest/gtest.h>

TEST(Utf, RoundTripsBmpAndSurrogatePairs) {
  const std::u16string Text = u"P\u0159\u00edli\u0161 \U0001F600 end";
  EXPECT_EQ(FromUtf8(ToUtf8(Text)), Text);
  EXPECT_EQ(ToUtf8(u"\u010d"), "\xc4\x8d");
}

TEST(Utf, InvalidBytesBecomeReplacementCharacter) {
  const struct {
    const char* In;
    std::u16string Out;
  } kCases[] = {
      {"a\xff"
       "b",
       u"a\uFFFDb"},
      {"\xc0\x80", u"\uFFFD\uFFFD"},            // overlong NUL
      {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xe2\x82", u"\uFFFD\uFFFD"},            // truncated sequence
  };
  for (const auto& C : kCases) EXPECT_EQ(FromUtf8(C.In), C.Out) << C.In;
}

// Well-formed exactly when FromUtf8 needs no replacement: data that is not UTF-8 is read in
// the ANSI code page instead.
TEST(Utf, ValidityMatchesWhatDecodingReplaces) {
  const struct {
    const char* In;
    bool Valid;
  } kCases[] = {
      {"", true},
      {"plain", true},
      {"\xc4\x8d \xe2\x82\xac \xf0\x9f\x98\x80", true},
      {"\xef\xbf\xbd", true},       // U+FFFD itself
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF, the last code point
      {"\xc0\x80", false},          // overlong NUL
      {"\xe0\x80\x80", false},      // overlong, three bytes
      {"\xf0\x80\x80\x80", false},  // overlong, four bytes
      {"\xed\xa0\x80", false},      // encoded surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xe2\x82", false},          // truncated at the end
      {"\xe2\x82z", false},         // truncated before ASCII
      {"\x80", false},              // a continuation byte alone
      {"caf\xe9", false},           // a single-byte page
  };
  for (const auto& C : kCases) {
    EXPECT_EQ(IsValidUtf8(C.In), C.Valid) << C.In;
    const std::u16string Text = FromUtf8(C.In);
    const bool Replaced = Text.find(u'\uFFFD') != std::u16string::npos;
    EXPECT_EQ(!Replaced || std::string_view(C.In) == "\xef\xbf\xbd", C.Valid) << C.In;
  }
}

TEST(Utf, UnpairedSurrogatesBecomeTheReplacementGiven) {
  const std::u16string Text =
      u"a\xD800"
      u"b\xDC00\U0001F600\xDBFF";
  EXPECT_EQ(ToUtf8(Text),
            "a\xef\xbf\xbd"
            "b\xef\xbf\xbd\xf0\x9f\x98\x80\xef\xbf\xbd");
  EXPECT_EQ(ToUtf8(Text, "?"), "a?b?\xf0\x9f\x98\x80?");
  EXPECT_EQ(ToUtf8(u"\u07FF\u0800\uFFFF"), "\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf");
}
