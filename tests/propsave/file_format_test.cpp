// The settings file's text rules: how lines are split, trimmed, filed into sections and written.
#include <gtest/gtest.h>

#include <string>

#include "propsave/mem_ini_file.h"
#include "propsave_test_util.h"

namespace {

// The plain form with every CR LF shown as "|".
std::string Dump(const TMemIniFile& Ini) {
  std::u16string T = Ini.GetText();
  std::string Out;
  for (size_t I = 0; I < T.size(); ++I) {
    if (T[I] == u'\r' && I + 1 < T.size() && T[I + 1] == u'\n') {
      Out += '|';
      ++I;
    } else {
      Out += ToUtf8(std::u16string(1, T[I]));
    }
  }
  return Out;
}

TEST(IniFileFormat, ReadingFollowsTheLineRules) {
  const struct {
    const char16_t* Text;
    const char* Dump;
  } kCases[] = {
      {u"[A]\nx=1\n", "[A]|x=1||"},
      {u"[A]\rx=1\r\ny=2\nz=3", "[A]|x=1|y=2|z=3||"},
      {u"\r\n\r\n[A]\n\n\nx=1\r\r", "[A]|x=1||"},
      {u"  [ Sec ]  \n  key  =  value  \n", "[Sec]|key=value||"},
      {u"\t[A]\t\n\tk\t=\tv w\t\n", "[A]|k=v w||"},
      // Comments and blank lines go; so does everything before the first header.
      {u"[A]\n;comment\n\n   ; indented\nk=v\n", "[A]|k=v||"},
      {u"orphan=1\nloose\n;c\n[A]\nk=v", "[A]|k=v||"},
      {u"no header at all\nk=v\n", ""},
      // Repeated headers make separate sections, also when the case differs.
      {u"[A]\nk=1\n[B]\n[a]\nk=2\n", "[A]|k=1||[B]||[a]|k=2||"},
      {u"[A]\njust text\n", "[A]|just text||"},
      {u"[A]\nk = a=b \n=v\n", "[A]|k=a=b|=v||"},
      {u"[]\nk=v", "[]|k=v||"},
      {u"[ [x] ]\nk=v", "[[x]]|k=v||"},
      // Garbage: a header without its closing bracket or with text after it is an ordinary line.
      {u"[A]\n[B\nk=v\n[C=D\n[E] x\n", "[A]|[B|k=v|[C=D|[E] x||"},
      {u"[A]\n\u0001\u0002k=\u0003v\u0004\n\u00ff\u00fe=\n", "[A]|k=v|\u00ff\u00fe=||"},
      {u"[A", ""},
  };
  for (const auto& C : kCases) {
    TMemIniFile Ini(u"");
    Ini.SetText(C.Text);
    EXPECT_EQ(Dump(Ini), C.Dump) << U8(C.Text);
  }
}

TEST(IniFileFormat, ListOfLinesReadsLikeText) {
  TMemIniFile Ini(u"");
  Ini.SetLines({u"ignored", u"[S]", u" a = 1 ", u"; gone", u"two\r\nlines"});
  EXPECT_EQ(Dump(Ini), "[S]|a=1|two|lines||");
  EXPECT_EQ(Ini.GetLines(), (std::vector<std::u16string>{u"[S]", u"a=1", u"two", u"lines", u""}));
}

TEST(IniFileFormat, LookupsIgnoreCaseAndFindTheFirst) {
  TMemIniFile Ini(u"");
  Ini.SetText(u"[Sec]\nKey=1\nkey=2\nplain\n[SEC]\nKey=3\nOther=4\n");
  EXPECT_EQ(U8(Ini.ReadString(u"sec", u"KEY", u"d")), "1");
  EXPECT_EQ(U8(Ini.ReadString(u"SEC", u"other", u"d")), "d");  // only in the second [SEC]
  EXPECT_EQ(U8(Ini.ReadString(u"sec", u"plain", u"d")), "d");  // a line without "=" has no name
  EXPECT_EQ(U8(Ini.ReadString(u"none", u"Key", u"d")), "d");
  EXPECT_TRUE(Ini.ValueExists(u"sEc", u"kEy"));

  // Writing replaces the first line of that name, keeping its place, with the caller's case.
  Ini.WriteString(u"sec", u"KEY", u"9");
  EXPECT_EQ(Dump(Ini), "[Sec]|KEY=9|key=2|plain||[SEC]|Key=3|Other=4||");
  // Deleting removes the first; the duplicate then answers.
  Ini.DeleteKey(u"SEC", u"key");
  EXPECT_EQ(U8(Ini.ReadString(u"sec", u"Key", u"d")), "2");
  // A missing section is appended at the end, a missing name at the end of its section.
  Ini.WriteString(u"New", u"n", u"v");
  Ini.WriteString(u"sec", u"added", u"a");
  EXPECT_EQ(Dump(Ini), "[Sec]|key=2|plain|added=a||[SEC]|Key=3|Other=4||[New]|n=v||");
  // Erasing removes the first section of the name only.
  Ini.EraseSection(u"SEC");
  EXPECT_EQ(Dump(Ini), "[SEC]|Key=3|Other=4||[New]|n=v||");
  EXPECT_EQ(U8(Ini.ReadString(u"sec", u"Other", u"d")), "4");
}

TEST(IniFileFormat, SectionExistsOnlyWhileItHoldsALine) {
  TMemIniFile Ini(u"");
  Ini.SetText(u"[Empty]\n[S]\na=1\nb=2\n");
  EXPECT_FALSE(Ini.SectionExists(u"Empty"));
  EXPECT_TRUE(Ini.SectionExists(u"s"));
  Ini.DeleteKey(u"S", u"a");
  Ini.DeleteKey(u"S", u"B");
  EXPECT_FALSE(Ini.SectionExists(u"S"));
  // Still written as an empty header until erased.
  EXPECT_EQ(Dump(Ini), "[Empty]||[S]||");
  Ini.WriteString(u"s", u"c", u"3");
  EXPECT_TRUE(Ini.SectionExists(u"S"));
  EXPECT_EQ(Dump(Ini), "[Empty]||[S]|c=3||");
}

TEST(IniFileFormat, ValuesWithBlanksOrBreaksChangeOnlyThroughTheFile) {
  TMemIniFile Ini(u"");
  Ini.WriteString(u"S", u"Blanks", u"  padded  ");
  Ini.WriteString(u"S", u"Break", u"first\r\nsecond");
  EXPECT_EQ(U8(Ini.ReadString(u"S", u"Blanks", u"")), "  padded  ");
  TMemIniFile Reread(u"");
  Reread.SetText(Ini.GetText());
  EXPECT_EQ(U8(Reread.ReadString(u"S", u"Blanks", u"")), "padded");
  EXPECT_EQ(U8(Reread.ReadString(u"S", u"Break", u"")), "first");
  EXPECT_EQ(Reread.ReadSectionLines(u"S"),
            (std::vector<std::u16string>{u"Blanks=padded", u"Break=first", u"second"}));
}

TEST(IniFileFormat, ManyDeletionsKeepLookupsRight) {
  TMemIniFile Ini(u"");
  for (int I = 0; I < 1000; ++I)
    Ini.WriteString(u"S", u"K" + FromUtf8(std::to_string(I)), FromUtf8(std::to_string(I)));
  for (int I = 0; I < 1000; I += 3) Ini.DeleteKey(u"S", u"k" + FromUtf8(std::to_string(I)));
  Ini.WriteString(u"S", u"K1", u"one");
  std::vector<std::u16string> Lines = Ini.ReadSectionLines(u"S");
  ASSERT_EQ(Lines.size(), 666u);
  EXPECT_EQ(U8(Lines[0]), "K1=one");
  EXPECT_EQ(U8(Lines[665]), "K998=998");
  EXPECT_FALSE(Ini.ValueExists(u"S", u"K999"));
  EXPECT_EQ(U8(Ini.ReadString(u"S", u"K500", u"")), "500");
  // Enough deletions to make the section drop its tombstones.
  for (int I = 1; I <= 700; ++I) Ini.DeleteKey(u"S", u"K" + FromUtf8(std::to_string(I)));
  Ini.WriteString(u"S", u"K5", u"five");
  Lines = Ini.ReadSectionLines(u"S");
  ASSERT_EQ(Lines.size(), 200u);
  EXPECT_EQ(U8(Lines[0]), "K701=701");
  EXPECT_EQ(U8(Lines[199]), "K5=five");
  EXPECT_EQ(U8(Ini.ReadString(u"S", u"k998", u"")), "998");
  EXPECT_FALSE(Ini.ValueExists(u"S", u"K702"));
}

}  // namespace
