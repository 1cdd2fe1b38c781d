#include "platform/rtf2text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace {

std::string Plain(const std::string& Rtf) {
  return ToUtf8(RtfToPlainText(FromUtf8(Rtf)));
}

TEST(RtfToPlainTextTest, Documents) {
  const struct {
    const char* Rtf;
    const char* Text;
  } kCases[] = {
      {R"({\rtf1\ansi Hello\par World\par })", "Hello\r\nWorld"},
      {R"({\rtf1 Hello})", "Hello"},
      {R"({\rtf1 a\par\par })", "a\r\n"},  // an empty last paragraph keeps its line break
      {R"({\rtf1 one\line two\tab three})", "one\r\ntwo\tthree"},
      {R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red0\green0\blue0;})"
       R"({\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}\f0\fs20 Body\par})",
       "Body"},
      {R"({\rtf1 x{\*\unknowndest hidden}y})", "xy"},
      {R"({\rtf1 a{\b bold}{\i  italic} b})", "abold italic b"},
      {"{\\rtf1 line\r\nbreaks\nin\rsource}", "linebreaksinsource"},
      {R"({\rtf1 \{braces\} and \\backslash})", "{braces} and \\backslash"},
      {R"({\rtf1 a\~b\-c\_d\emdash\endash\bullet})", "a\u00A0bc\u2011d\u2014\u2013\u2022"},
      {R"({\rtf1 \lquote q\rquote  \ldblquote d\rdblquote})", "\u2018q\u2019 \u201Cd\u201D"},
      // Hex escapes in the document's page and in a font's character set.
      {R"({\rtf1\ansi\ansicpg1252 caf\'e9})", "café"},
      {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset238 Arial CE;}})"
       R"(\f0 \'e8 \f1 \'e8\'f8\'9e})",
       "è čřž"},
      {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При"},
      {R"({\rtf1\ansi\ansicpg932 \'82\'a0})", "あ"},  // a double-byte pair decoded together
      // \u with its fallback characters skipped, \uc changing their number per group.
      {R"({\rtf1 \u269?\u345\'3f!})", "čř!"},
      {R"({\rtf1\uc2 \u269??x{\uc0\u345 y}\u382 ab})", "čxřyž"},
      {R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600"},  // surrogate pair written as negatives
      {R"({\rtf1 \u269{?}x})", "č?x"},                 // a group ends the fallback
      // Fields: the instruction is left out, the result kept.
      {R"({\rtf1 see {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt{\ul link}}} now})",
       "see link now"},
      {R"({\rtf1 p{\field{\fldinst PAGE}{\fldrslt 3}}})", "p3"},
      // Pictures, including raw \bin data holding braces.
      {"{\\rtf1 a{\\pict\\pngblip 89504e47}b{\\pict\\bin4 }{\\}}c}", "abc"},
      // Tables: cells separated by TAB, rows by CR LF.
      {R"({\rtf1\trowd\cellx1000\cellx2000\intbl A\cell B\cell\row\trowd\intbl C\cell D\cell\row)"
       R"(\pard after\par})",
       "A\tB\r\nC\tD\r\nafter"},
      {R"({\rtf1 {\header head\par}{\footnote note}body{\*\bkmkstart b}})", "body"},
      {R"({\rtf1 {\pntext\f1 1.\tab}item\par})", "item"},
      // Malformed input is read as far as it goes.
      {R"({\rtf1 open {\b never closed)", "open never closed"},
      {R"({\rtf1 ends here\par}} after})", "ends here"},
  };
  for (const auto& C : kCases) EXPECT_EQ(Plain(C.Rtf), C.Text) << C.Rtf;
}

TEST(RtfToPlainTextTest, TextThatIsNotRtf) {
  EXPECT_EQ(Plain("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(Plain("plain {\\b text}"), "plain {\\b text}");
  EXPECT_EQ(Plain(""), "");
}

TEST(RtfToPlainTextTest, HostileNestingIsAnErrorNotACrash) {
  std::string Deep = "{\\rtf1 " + std::string(200000, '{') + "x";
  EXPECT_THROW(Plain(Deep), ERtfToTextError);
  std::string Fine = "{\\rtf1 " + std::string(1000, '{') + "x" + std::string(1000, '}') + "}";
  EXPECT_EQ(Plain(Fine), "x");
}

// Every corpus file converts; the known ones give their text without RTF syntax.
TEST(RtfToPlainTextTest, CorpusFiles) {
  std::filesystem::path Dir = std::filesystem::path(TAGSIFT_CORPUS) / "rtf";
  if (!std::filesystem::is_directory(Dir)) GTEST_SKIP() << "corpus not present: " << Dir;
  int Files = 0;
  for (const auto& E : std::filesystem::directory_iterator(Dir)) {
    if (E.path().extension() != ".rtf") continue;
    std::string Bytes = ReadWholeFile(FromUtf8(E.path().string())).value_or("");
    std::u16string Text;
    ASSERT_NO_THROW(Text = RtfToPlainText(DecodeCodePage(Bytes, 1252))) << E.path();
    std::string Utf8 = ToUtf8(Text);
    if (Bytes.rfind("{\\rtf", 0) != 0) continue;  // not RTF: read as plain text
    if (E.path().filename() == "phprtflite_sections_fields.rtf") continue;  // quotes RTF source
    EXPECT_EQ(Utf8.find("fonttbl"), std::string::npos) << E.path();
    EXPECT_EQ(Utf8.find("\\par"), std::string::npos) << E.path();
    Files++;
  }
  EXPECT_GT(Files, 40);

  const struct {
    const char* File;
    const char* Contains;
  } kKnown[] = {
      {"word2010_cs_czech_chars.rtf", "č"},
      {"word_ru_cp1251_large_tables.rtf", "\xD0"},  // some Cyrillic
      {"ted_hello_world.rtf", "ello"},
  };
  for (const auto& K : kKnown) {
    std::string Bytes = ReadWholeFile(FromUtf8((Dir / K.File).string())).value_or("");
    std::string Utf8 = ToUtf8(RtfToPlainText(DecodeCodePage(Bytes, 1252)));
    EXPECT_NE(Utf8.find(K.Contains), std::string::npos) << K.File << ": " << Utf8.substr(0, 300);
  }
}

}  // namespace
