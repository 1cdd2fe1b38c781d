// Text encodings of the plain settings file: the byte-order mark decides, else the ANSI page.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "propsave/prop_save_file.h"
#include "propsave/zlib_interface.h"
#include "propsave_test_util.h"

namespace {

std::string Utf16(std::u16string_view S, bool BigEndian) {
  std::string Out;
  for (char16_t C : S) {
    char Hi = char(C >> 8), Lo = char(C & 0xFF);
    Out += BigEndian ? Hi : Lo;
    Out += BigEndian ? Lo : Hi;
  }
  return Out;
}

class IniEncoding : public TScratchTest {};

// Each file is read with the encoding its mark names and written back byte for byte.
TEST_F(IniEncoding, MarkDecidesAndIsKept) {
  const std::u16string kText = u"[S]\r\nK=\u010d\u00e8\r\n\r\n";
  const struct {
    const char* Label;
    int CodePage;
    std::string Bytes;
    const char16_t* Value;
  } kCases[] = {
      {"UTF-8", 1252, "\xEF\xBB\xBF" + ToUtf8(kText), u"\u010d\u00e8"},
      {"UTF-16LE", 1252, "\xFF\xFE" + Utf16(kText, false), u"\u010d\u00e8"},
      {"UTF-16BE", 1252, "\xFE\xFF" + Utf16(kText, true), u"\u010d\u00e8"},
      {"ANSI 1252", 1252, "[S]\r\nK=\xE8\xE9\r\n\r\n", u"\u00e8\u00e9"},
      {"ANSI 1250", 1250, "[S]\r\nK=\xE8\xE9\r\n\r\n", u"\u010d\u00e9"},
  };
  for (const auto& C : kCases) {
    SetAnsiCodePage(C.CodePage);
    WriteBytes("enc.ini", C.Bytes);
    {
      TPropSaveFile F;
      F.LoadFile(Path("enc.ini"));
      EXPECT_EQ(U8(F.ReadString(u"S", u"K", u"")), U8(C.Value)) << C.Label;
      EXPECT_TRUE(F.SaveFile()) << C.Label;
      EXPECT_EQ(ReadBytes("enc.ini"), C.Bytes) << C.Label;
      F.SetDisableAll(true);
    }
  }
  EXPECT_TRUE(Recorder->Messages.empty());
}

TEST_F(IniEncoding, NewFileIsAnsiWithoutMark) {
  {
    TPropSaveFile F;
    F.LoadFile(Path("new.ini"));
    F.WriteString(u"S", u"K", u"\u00e8 \u010d");  // the second is not in page 1252
  }
  EXPECT_EQ(ReadBytes("new.ini"), "[S]\r\nK=\xE8 ?\r\n\r\n");
}

TEST_F(IniEncoding, EventSuppliesTheEncoding) {
  // No mark in the file: the event's encoding reads it and the mark is added on writing.
  WriteBytes("ev.ini", "[S]\r\nK=\xC4\x8D\r\n");
  {
    TPropSaveFile F;
    F.OnGetIniFileEncoding = [](TTextEncoding& E) {
      EXPECT_EQ(E, teNone);
      E = teUtf8;
    };
    F.LoadFile(Path("ev.ini"));
    EXPECT_EQ(U8(F.ReadString(u"S", u"K", u"")), "\u010d");
  }
  EXPECT_EQ(ReadBytes("ev.ini"), "\xEF\xBB\xBF[S]\r\nK=\xC4\x8D\r\n\r\n");

  // Its own mark is skipped, not read as text before the first header.
  WriteBytes("ev16.ini", "\xFF\xFE" + Utf16(u"[S]\r\nK=v\r\n", false));
  TPropSaveFile F;
  F.OnGetIniFileEncoding = [](TTextEncoding& E) { E = teUtf16LE; };
  F.LoadFile(Path("ev16.ini"));
  EXPECT_EQ(U8(F.ReadString(u"S", u"K", u"")), "v");
  F.SetDisableAll(true);
}

TEST_F(IniEncoding, CompressedFormIsAnsiWhateverTheEvent) {
  {
    TPropSaveFile F;
    F.OnGetIniFileEncoding = [](TTextEncoding& E) { E = teUtf16BE; };
    F.SetCompressFile(true);
    F.LoadFile(Path("c.ini.compress"));
    F.WriteString(u"S", u"K", u"\u00e8");
  }
  EXPECT_EQ(InflateBytes(ReadBytes("c.ini.compress")), "[S]\r\nK=\xE8\r\n\r\n");
}

}  // namespace
