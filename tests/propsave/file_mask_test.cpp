// Section masks: the matcher itself, and the operations that erase or find sections by mask.
#include "propsave/file_mask.h"

#include <gtest/gtest.h>

#include "propsave/prop_save_file.h"
#include "propsave_test_util.h"

namespace {

// A mask has to cover the whole name, without regard to case. The dot is an ordinary character, so
// "Main.*" does not match "Main". A star may have to give up its first try: for "abcabd" and
// "*abd" the "ab" at the start fails at "c", and the star must grow to take in "abc".
TEST(FileMask, Matches) {
  const struct {
    const char16_t* Name;
    const char16_t* Mask;
    bool Match;
  } kCases[] = {
      {u"Main_XY", u"Main_XY", true},
      {u"main_xy", u"MAIN_XY", true},
      {u"Main.lb", u"Main.*", true},
      {u"Main", u"Main.*", false},
      {u"Main.", u"Main.*", true},
      {u"anything", u"*", true},
      {u"", u"*", true},
      {u"", u"?", false},
      {u"ab", u"a?", true},
      {u"abc", u"a?", false},
      {u"Form1_XY", u"Form?_XY", true},
      {u"Form12_XY", u"Form?_XY", false},
      {u"a.b.c", u"*.c", true},
      {u"a.b.c", u"*.b", false},
      {u"aXbXc", u"*x*x*", true},
      {u"aaab", u"*a*b", true},
      {u"abcabd", u"*abd", true},
      {u"ab", u"a**b", true},
      {u"b1", u"[abc]1", true},
      {u"B1", u"[abc]1", true},
      {u"d1", u"[abc]1", false},
      {u"q", u"[a-z]", true},
      {u"Q", u"[a-z]", true},
      {u"5", u"[a-z]", false},
      {u"5", u"[!a-z]", true},
      {u"q", u"[!a-z]", false},
      {u"x-", u"x[-]", true},
      {u"Form3", u"Form[0-9]", true},
      {u"Form3a", u"Form[0-9]", false},
      {u"\u010cesk\u00fd", u"\u010dESK*", true},
      // A bracket without its end stands for itself.
      {u"[abc", u"[abc", true},
      {u"a", u"[abc", false},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(MatchesMask(C.Name, C.Mask), C.Match) << U8(C.Name) << " ~ " << U8(C.Mask);
}

// Lists the names in store order; F must already have a store, which SetStrings provides.
std::vector<std::u16string> Sections(const TPropSaveFile& F) {
  return F.IniFile()->SectionNames();
}

TEST(FileMask, EraseSectionsByMasks) {
  // Two of the names differ only in case and are still separate sections, so erasing has to reach
  // both.
  const std::vector<std::u16string> Text = {u"[Main_XY]",  u"a=1", u"[Main.lb]", u"a=1",
                                            u"[Other_XY]", u"a=1", u"[main.LB]", u"a=1",
                                            u"[Keep]",     u"a=1"};
  TPropSaveFile F;
  F.SetStrings(Text);
  F.SetDisableAll(true);  // a store without a file name has nowhere to be saved
  // One matching mask is enough to erase a section: the first takes both "main.lb" sections, the
  // second both that end in "_XY".
  F.EraseSectionWithMasks({u"main.*", u"*_xy"});
  EXPECT_EQ(Sections(F), (std::vector<std::u16string>{u"Keep"}));

  F.SetStrings(Text);
  // Here one matching mask keeps a section. Main_XY goes, because "main.*" asks for a dot.
  F.EraseSectionExceptMasks({u"main.*", u"Keep"});
  EXPECT_EQ(Sections(F), (std::vector<std::u16string>{u"Main.lb", u"main.LB", u"Keep"}));

  F.SetStrings(Text);
  // With no masks nothing is kept.
  F.EraseSectionExceptMasks({});
  EXPECT_TRUE(Sections(F).empty());
}

TEST(FileMask, SectionFromLine) {
  TPropSaveFile F;
  F.SetDisableAll(true);
  F.SetStrings({u"[Main.lb]", u"ItemsCount=2", u"Item0=/home/a/x.rtf", u"Item1=/tmp/y.rtf",
                u"[Other]", u"Item0=/tmp/y.rtf", u"note", u"[Third]", u"Path=/srv/z.rtf"});
  const struct {
    const char16_t* Mask;
    const char* Section;
  } kCases[] = {
      {u"Item?=/tmp/y.rtf", "Main.lb"},  // the first section in store order
      {u"NOTE", "Other"},                // a line without "=" is matched as stored
      {u"path=*z.rtf", "Third"},
      {u"*=/srv/*", "Third"},
      {u"ItemsCount=[0-1]", ""},
      {u"missing", ""},
  };
  // The mask is held against the whole line, name and value together, so "ItemsCount=[0-1]" misses
  // the stored 2. No match gives an empty name.
  for (const auto& C : kCases) EXPECT_EQ(U8(F.GetSectionFromLine(C.Mask)), C.Section) << U8(C.Mask);
}

}  // namespace
