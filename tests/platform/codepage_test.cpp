/*
 * Checks the conversion between UTF-16 text and the bytes of Windows code pages, in both
 * directions and for single-byte, multi-byte and UTF-8 pages. EncodeCodePage and DecodeCodePage
 * are tested against known bytes first and then serve as the reference for the in-place encoder
 * and the file reader. The ANSI functions work through a page set for the whole process, so the
 * tests that change it save the old page and put it back at the end.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/utf.h"

namespace {

// Holds each byte value once, NUL included, at the index equal to its value. The counter is an int
// because an unsigned char would wrap before reaching 256.
std::string AllBytes() {
  std::string S;
  for (int B = 0; B < 256; ++B) S += static_cast<char>(B);
  return S;
}

}  // namespace

TEST(CodePage, SingleBytePagesRoundTripEveryByte) {
  const std::string Bytes = AllBytes();
  for (int Cp : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    const std::u16string Text = DecodeCodePage(Bytes, Cp);
    ASSERT_EQ(Text.size(), 256u) << Cp;
    // Coming back to the same bytes means that no two bytes of a page share a character, which
    // includes the bytes the page leaves undefined.
    EXPECT_EQ(EncodeCodePage(Text, Cp), Bytes) << Cp;
  }
}

// An undefined byte becomes the character of the same number, as 0xAA does in 1253, and is encoded
// back to that byte instead of '?'.
TEST(CodePage, KnownCharactersAndUndefinedBytes) {
  const struct {
    int Cp;
    unsigned char Byte;
    char16_t Ch;
  } kCases[] = {
      {1252, 0x80, u'\u20AC'}, {1252, 0xE9, u'\u00E9'}, {1252, 0x81, u'\u0081'},  // undefined -> C1
      {1252, 0x9D, u'\u009D'}, {1250, 0xE8, u'\u010D'}, {1250, 0x9A, u'\u0161'},
      {1251, 0xC0, u'\u0410'}, {1253, 0xAA, u'\u00AA'}, {1253, 0xE1, u'\u03B1'},
      {874, 0xA1, u'\u0E01'},
  };
  for (const auto& C : kCases) {
    const std::string B(1, static_cast<char>(C.Byte));
    EXPECT_EQ(DecodeCodePage(B, C.Cp), std::u16string(1, C.Ch)) << C.Cp << " " << int(C.Byte);
    EXPECT_EQ(EncodeCodePage(std::u16string(1, C.Ch), C.Cp), B) << C.Cp;
  }
}

TEST(CodePage, MissingCharactersBecomeDefaultCharacter) {
  EXPECT_EQ(EncodeCodePage(u"a\u010Db", 1252), "a?b");
  EXPECT_EQ(EncodeCodePage(u"x\U0001F600y", 1252), "x?y");  // one '?' for a surrogate pair
  EXPECT_EQ(EncodeCodePage(u"\u20AC", 932), "?");
  // NUL is an ordinary character here and does not end the text.
  EXPECT_EQ(EncodeCodePage(std::u16string(1, u'\0'), 1252), std::string(1, '\0'));
}

// The report's bytes made in its own storage equal EncodeCodePage's, for every kind of
// character a single-byte page meets; other pages are left to EncodeCodePage.
TEST(CodePage, EncodingInPlaceEqualsEncoding) {
  const std::u16string kTexts[] = {
      u"",
      u"plain ASCII \\par {braces}",
      u"caf\u00e9 \u20ac \u010d\u0161",               // in 1252, in 1250, in neither
      u"x\U0001F600y\xD800z\xDC00",                   // a pair, then lone halves
      std::u16string(1, u'\0') + u"after NUL\uFFFF",  // NUL stays, a missing one becomes '?'
  };
  for (int Cp : {1250, 1252}) {
    for (const std::u16string& Text : kTexts) {
      // Works on a copy, since the call overwrites the text that the reference encoding still
      // needs.
      std::u16string InPlace = Text;
      const std::optional<size_t> Size = EncodeCodePageInPlace(InPlace, Cp);
      ASSERT_TRUE(Size.has_value()) << Cp;
      // The size returned counts bytes, packed from the start of the string's storage; the
      // char16_t units no longer hold text.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(InPlace.data()), *Size),
                EncodeCodePage(Text, Cp))
          << Cp;
    }
  }
  // For pages with more than one byte per character the call declines and has to leave the text
  // untouched, so that the caller can still encode it.
  for (int Cp : {932, 65001}) {
    std::u16string Text = u"\u65E5 stays";
    EXPECT_FALSE(EncodeCodePageInPlace(Text, Cp).has_value()) << Cp;
    EXPECT_EQ(Text, u"\u65E5 stays") << Cp;
  }
}

TEST(CodePage, MultiBytePagesRoundTrip) {
  const struct {
    int Cp;
    std::u16string Text;
    std::string Bytes;
  } kCases[] = {
      {932, u"\u65E5\u672C", "\x93\xfa\x96\x7b"},
      {936, u"\u4E2D\u6587", "\xd6\xd0\xce\xc4"},
      {949, u"\uD55C", "\xc7\xd1"},
      {950, u"\u4E2D", "\xa4\xa4"},
      {65001, u"\u010D\U0001F600", "\xc4\x8d\xf0\x9f\x98\x80"},
  };
  for (const auto& C : kCases) {
    EXPECT_EQ(EncodeCodePage(C.Text, C.Cp), C.Bytes) << C.Cp;
    EXPECT_EQ(DecodeCodePage(C.Bytes, C.Cp), C.Text) << C.Cp;
  }
}

// UTF-8 as a code page reads and writes as the program's edges do, but for what a page lacks:
// an unpaired surrogate is no character, and gets the page's default one.
TEST(CodePage, Utf8PageIsTheProgramsCodec) {
  for (const char* Bytes :
       {"caf\xc3\xa9 \xf0\x9f\x98\x80", "a\xe2\x82z", "\xff\xc0\x80", "\xf0\x9f\x98"})
    EXPECT_EQ(DecodeCodePage(Bytes, 65001), FromUtf8(Bytes)) << Bytes;
  // Each byte of the broken sequence gets its own replacement character, and the "z" after it is
  // kept.
  EXPECT_EQ(DecodeCodePage("a\xe2\x82z", 65001), u"a\uFFFD\uFFFDz");
  const std::u16string Text = u"\u010D\U0001F600 \xD800|\xDC00";
  EXPECT_EQ(EncodeCodePage(Text, 65001), "\xc4\x8d\xf0\x9f\x98\x80 ?|?");
  // Five characters remain of the seven units: U+010D and the surrogate pair give one '?' each, as
  // does each lone half.
  EXPECT_EQ(EncodeCodePage(Text, 1252), "?? ?|?");
}

// The encoding suffix has no influence, but "@latin" does: it moves Serbian from the Cyrillic page
// to 1250. A language without a country is enough, and an empty name gives 1252.
TEST(CodePage, LocaleNamesMapToWindowsPages) {
  const struct {
    const char* Locale;
    int Cp;
  } kCases[] = {
      {"cs_CZ.UTF-8", 1250}, {"pl_PL", 1250},       {"ru_RU.UTF-8", 1251},
      {"en_US.UTF-8", 1252}, {"de", 1252},          {"C", 1252},
      {"POSIX", 1252},       {"el_GR", 1253},       {"tr_TR", 1254},
      {"he_IL", 1255},       {"ar_EG", 1256},       {"lt_LT", 1257},
      {"vi_VN", 1258},       {"th_TH", 874},        {"ja_JP.UTF-8", 932},
      {"zh_CN", 936},        {"zh_TW.UTF-8", 950},  {"ko_KR", 949},
      {"sr_RS", 1251},       {"sr_RS@latin", 1250}, {"", 1252},
  };
  for (const auto& C : kCases) EXPECT_EQ(CodePageForLocale(C.Locale), C.Cp) << C.Locale;
}

TEST(CodePage, AnsiPageIsSettableAndValidated) {
  const int Saved = AnsiCodePage();
  SetAnsiCodePage(1250);
  EXPECT_EQ(DecodeAnsi("\xe8"), u"\u010D");
  EXPECT_EQ(EncodeAnsi(u"\u010D\u00E9"), "\xe8\xe9");
  EXPECT_THROW(SetAnsiCodePage(1234), std::invalid_argument);
  // The refused page must leave the earlier setting in force.
  EXPECT_EQ(AnsiCodePage(), 1250);
  EXPECT_FALSE(IsSupportedCodePage(0));
  EXPECT_TRUE(IsSupportedCodePage(65001));
  SetAnsiCodePage(Saved);
}

TEST(CodePage, ValueConversionPlacesTargetBytesAsAnsiCharacters) {
  const int Saved = AnsiCodePage();
  SetAnsiCodePage(1252);
  // c + combining caron is precomposed to U+010D, which is byte 0xE8 in 1250; in the working
  // text that byte stands as the 1252 character U+00E8.
  EXPECT_EQ(ConvertToCodePageAsAnsi(u"c\u030Ca", 1250), u"\u00E8a");
  // Encoding the working text with the ANSI page yields the bytes of the target page. U+0161 is
  // byte 0x9A in both 1250 and 1252, so it passes through unchanged, while U+010D travels as
  // U+00E8.
  EXPECT_EQ(EncodeAnsi(ConvertToCodePageAsAnsi(u"\u010D\u0161", 1250)), "\xe8\x9a");
  EXPECT_EQ(ConvertToCodePageAsAnsi(u"\u4E2D", 1250), u"?");
  SetAnsiCodePage(Saved);
}

TEST(CodePage, ReadFileDecodedMatchesDecodeOfTheBytes) {
  const std::string Dir = ::testing::TempDir();
  std::string Bytes;
  // Gives 143 blocks of all 256 bytes among 857 runs of 16 ASCII characters, 50320 bytes in total,
  // so plain runs and high bytes keep alternating over a longer file.
  for (int I = 0; I < 1000; ++I)
    Bytes += (I % 7 == 0) ? AllBytes() : std::string("plain ascii run ");
  const struct {
    const char* Name;
    std::string Content;
  } kFiles[] = {{"cp_empty.bin", ""}, {"cp_short.bin", "caf\xe9"}, {"cp_mixed.bin", Bytes}};
  for (const auto& F : kFiles) {
    const std::string Path = Dir + F.Name;
    FILE* Fp = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(Fp, nullptr);
    std::fwrite(F.Content.data(), 1, F.Content.size(), Fp);
    std::fclose(Fp);
    for (int Cp : {1250, 1252, 932}) {
      // Widening the path byte by byte is correct for ASCII paths, where each byte is one UTF-16
      // unit.
      const auto Text = ReadFileDecoded(std::u16string(Path.begin(), Path.end()), Cp);
      ASSERT_TRUE(Text.has_value()) << F.Name;
      EXPECT_EQ(*Text, DecodeCodePage(F.Content, Cp)) << F.Name << " " << Cp;
    }
  }
  EXPECT_FALSE(ReadFileDecoded(u"/nonexistent/file.rtf", 1252).has_value());
  EXPECT_FALSE(ReadFileDecoded(u"", 1252).has_value());
  // A folder can be opened for reading on Linux but has no bytes to give, and counts as a failure
  // rather than as an empty text.
  EXPECT_FALSE(ReadFileDecoded(u"/tmp", 1252).has_value());
}
