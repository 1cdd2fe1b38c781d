// The RTF reading of tag text: each kind of damage a word processor does, alone and together,
// and input no word processor writes.
#include "report/tag_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf.h"
#include "report/tag_text_shortcut.h"

namespace {

using namespace tagtext;

// Raw is what stands between the tag's delimiters, Text what it reads as, and Outside the RTF that
// has to move out, in its order. Kinds is the exact set of damage bits, with 0 for an intact tag.
struct TCase {
  const char* Name;
  std::u16string Raw;
  std::u16string Text;
  std::u16string Outside;
  unsigned Kinds;
};

TEST(TagTextTest, ReadsWhatTheAuthorTyped) {
  const TCase Cases[] = {
      {"plain", u"A.Name", u"A.Name", u"", 0},
      {"run split with LF-ended words", u"A.Pr}{\\loch\\cf17\\loch\nice}{\\loch\n:#,##0.00",
       u"A.Price:#,##0.00", u"}{\\loch\\cf17\\loch }{\\loch ", dmRunSplit | dmLineFeed},
      {"formatting word ended by a blank", u"na\\b me", u"name", u"\\b ", dmRunSplit},
      {"unicode escape with hex fallback", u"P.Mno\\u382\\'9estv\\u237\\'ed > 5",
       u"P.Mno\u017Estv\u00ED > 5", u"", dmUnicodeEscape},
      {"uc0 from AbiWord", u"Odb.I\\uc0\\u268 ", u"Odb.I\u010C", u"\\uc0 ", dmUnicodeEscape},
      {"uc2 skips two fallbacks", u"\\uc2 \\u283\\'c4\\'9bx", u"\u011Bx", u"\\uc2 ",
       dmUnicodeEscape},
      {"uc1 skips one fallback", u"\\uc1\\u382\\'9e", u"\u017E", u"\\uc1 ", dmUnicodeEscape},
      {"negative \\u counts from 65536", u"\\u-3?", u"\uFFFD", u"", dmUnicodeEscape},
      {"surrogate pair", u"\\u-10179?\\u-8704?", u"\U0001F600", u"", dmUnicodeEscape},
      {"fallback ended by a group", u"\\u268}x", u"\u010Cx", u"}", dmUnicodeEscape | dmRunSplit},
      {"hex escape through the code page", u"Po\\'e8et", u"Po\u010Det", u"", dmHexEscape},
      {"bookmark", u"if(}{\\loch\n{\\*\\bkmkstart p}A.Qty > 5}", u"if(A.Qty > 5",
       u"}{\\loch {\\*\\bkmkstart p}}", dmRunSplit | dmLineFeed | dmBookmark},
      {"tracked deletion accepted", u"A.}{\\deleted\\revauthdel1 \\loch\nOld}{\\loch\nNew",
       u"A.New", u"}{\\deleted\\revauthdel1 \\loch }{\\loch ",
       dmRunSplit | dmLineFeed | dmTrackedChange},
      {"comment group and anchor",
       u"A.Price}{{\\*\\atnid }\\chatn{\\*\\annotation{\\*\\atnref 0}x \\\\A.Price\\\\}}",
       u"A.Price", u"}{{\\*\\atnid }\\chatn{\\*\\annotation{\\*\\atnref 0}x \\\\A.Price\\\\}}",
       dmRunSplit | dmComment},
      {"nested groups", u"a{{\\b b}{\\i c}}d", u"abcd", u"{{\\b }{\\i }}", dmRunSplit},
      {"no-break space and tab read as a blank", u"DL.Cena\\~sDPH\\tab x", u"DL.Cena sDPH x", u"",
       dmOther},
      {"soft hyphen, zero-width space, line break are not part of it",
       u"DL.Odpov\\-\\u8203?\\line Osoba", u"DL.OdpovOsoba", u"\\line ", dmOther | dmUnicodeEscape},
      {"typographic quotes", u"if(A.B = \\u8222\\'84x\\u8220\\'93)", u"if(A.B = \"x\")", u"",
       dmUnicodeEscape | dmOther},
      {"AbiWord soft hyphen as a hex escape", u"Odpov\\'adn\\'e1", u"Odpovn\u00E1", u"",
       dmHexEscape | dmOther},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The code page decides the hex escapes: under 1250, \'e8 is U+010D.
    const TTagReading R = ReadTagText(C.Raw, 1250);
    EXPECT_TRUE(R.Repairable) << ToUtf8(R.Reason);
    EXPECT_EQ(ToUtf8(R.Text), ToUtf8(C.Text));
    EXPECT_EQ(ToUtf8(R.Outside), ToUtf8(C.Outside));
    EXPECT_EQ(R.Kinds, C.Kinds);
  }
}

TEST(TagTextTest, ReportsWhatItCannotRepair) {
  const struct {
    std::u16string Raw;
    unsigned Kind;
    const char* ReasonPart;
  } Cases[] = {
      {u"a{\\*\\bkmkstart x", dmOther, "not closed"},
      {u"a\\u b", dmUnicodeEscape, "without a number"},
      {u"a\\uc1000\\u268 b", dmUnicodeEscape, "skip"},
      {u"a\\bin4 xxxx", dmOther, "\\bin"},
      {u"a\\cell b", dmOther, "table-cell"},
      {u"a{\\field{\\*\\fldinst PAGE}}", dmField, "field"},
      {u"a{\\*\\shppict x}", dmPicture, "picture"},
      {u"a\\'4", dmHexEscape, "two digits"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.Raw));
    const TTagReading R = ReadTagText(C.Raw, 1252);
    EXPECT_FALSE(R.Repairable);
    // Only the expected bit is tested, since a reading may report other kinds of damage along with
    // it.
    EXPECT_TRUE(R.Kinds & C.Kind);
    EXPECT_NE(ToUtf8(R.Reason).find(C.ReasonPart), std::string::npos) << ToUtf8(R.Reason);
  }
}

// Ten thousand nested groups would strain a reader that recursed once per brace. All 20000 braces
// must land in Outside, leaving "ab" as the text.
TEST(TagTextTest, DeepNestingAndLongInputEndWithoutCrash) {
  std::u16string Deep = u"a" + std::u16string(10000, u'{') + u"b" + std::u16string(10000, u'}');
  TTagReading R = ReadTagText(Deep, 1252);
  EXPECT_TRUE(R.Repairable);
  EXPECT_EQ(ToUtf8(R.Text), "ab");
  EXPECT_EQ(R.Outside.size(), 20000u);
  // None of these groups closes, so the search for the outer end has to run through the whole
  // input and report npos.
  std::u16string Open = u"{\\*\\x " + std::u16string(10000, u'{');
  std::unordered_map<size_t, size_t> Ends;
  EXPECT_EQ(RtfGroupEnd(Open, 0), std::u16string_view::npos);
  EXPECT_FALSE(ReadTagText(Open, 1252).Repairable);
}

// The doubled backslashes inside the annotation must not end the tag. Close is the index of the
// closing pair, and TextLength counts "A.Price" alone, without the group.
TEST(TagTextTest, TagEndPassesOverDestinationGroups) {
  std::unordered_map<size_t, size_t> Ends;
  const std::u16string T = u"\\\\A.Price{\\*\\annotation \\\\A.Price\\\\}\\\\ rest";
  const TTagEnd E = FindTagEnd(T, 0, 250, Ends);
  EXPECT_EQ(E.Close, T.find(u"}\\\\") + 1);
  EXPECT_EQ(E.TextLength, 7u);
  // The length limit counts the text outside the groups only.
  const std::u16string Long = u"\\\\" + std::u16string(251, u'x') + u"\\\\";
  EXPECT_TRUE(FindTagEnd(Long, 0, 250, Ends).TooLong);
  const std::u16string Limit = u"\\\\" + std::u16string(250, u'x') + u"\\\\";
  // Two backslashes and 250 characters put the closing pair at index 252.
  EXPECT_EQ(FindTagEnd(Limit, 0, 250, Ends).Close, 252u);
  // An escaped brace opens no group; a destination without its end is plain text.
  const std::u16string Escaped = u"\\\\a\\{\\*\\x b\\\\";
  EXPECT_EQ(FindTagEnd(Escaped, 0, 250, Ends).Close, Escaped.size() - 2);
}

TEST(TagTextTest, DiagnosisGivesLineAndColumnOfDamagedTagsOnly) {
  const std::u16string T =
      u"{\\rtf1\\ansi\\ansicpg1250\n\\\\A.Name\\\\ x\n  \\\\A.}{\\b Qty\\\\"
      u"{\\pict \\\\in.pict}\\\\\\uc1000\\u1 \\\\";
  const int Page = HexEscapeCodePage(T);
  EXPECT_EQ(Page, 1250);
  const auto D = DiagnoseText(T, Page);
  ASSERT_EQ(D.size(), 2u);
  EXPECT_EQ(ToUtf8(D[0].Tag), "A.Qty");
  EXPECT_EQ(D[0].Line, 3);
  EXPECT_EQ(D[0].Column, 3);
  EXPECT_EQ(DamageNames(D[0].Kinds), std::vector<std::string>{"run-split"});
  EXPECT_FALSE(D[1].Repairable);
  EXPECT_EQ(D[1].Line, 3);
  const std::u16string W = RenderWarnings(D);
  EXPECT_NE(ToUtf8(W).find("on line 3: cannot be repaired"), std::string::npos) << ToUtf8(W);
}

// The shortcut for splits the old rules read correctly must never take a tag the full
// reading would read differently.
TEST(TagTextTest, ShortcutOnlyForBlankEndedCodes) {
  // The refused cases are those where moving everything up to the next blank goes wrong: "a\cf1b
  // c" would lose the b, "a\tab b" would lose the blank that \tab stands for, and "a\deleted b"
  // would keep deleted text. A lone brace at the end does no harm.
  const struct {
    std::u16string Raw;
    bool Shortcut;
  } Cases[] = {
      {u"A.Cust\\cf1\\insrsid42 omer}", true},
      {u"na\\b me", true},
      {u"a\\cf1b c", false},
      {u"a\\b", false},
      {u"a{\\b b}", false},
      {u"a\\'e9", false},
      {u"a\\u268 b", false},
      {u"a\\tab b", false},
      {u"a\\deleted b", false},
      {u"a\\~b", false},
      {u"a\u00a0b", false},
      {u"a\nb", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(OnlyBlankEndedCodes(C.Raw), C.Shortcut) << ToUtf8(C.Raw);
}

TEST(TagTextTest, DetectsFallbackCountsOtherThanOne) {
  EXPECT_FALSE(SetsUnicodeSkip(u"{\\uc1\\u268?}"));
  EXPECT_TRUE(SetsUnicodeSkip(u"{\\uc0\\u268 }"));
  EXPECT_TRUE(SetsUnicodeSkip(u"\\uc2 x"));
  EXPECT_FALSE(SetsUnicodeSkip(u"\\\\uc0 is text"));
  EXPECT_FALSE(SetsUnicodeSkip(u"\\ucx"));
}

}  // namespace
