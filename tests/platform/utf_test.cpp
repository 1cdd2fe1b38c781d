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
