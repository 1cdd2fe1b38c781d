// FormatText and ReplaceText on the working text: codes, the superscript and subscript
// notation, whole words, the SeekFrom / SeekTo range, picture groups, and the use from
// OnModifyBeforeSave during a run.
#include <gtest/gtest.h>

#include <utility>

#include "tests/report/render_fixture.h"

namespace {

constexpr TRTFTextFormats kBold = 1u << frmBold, kItalic = 1u << frmItalic,
                          kUnderline = 1u << frmUnderline;

class TextPostprocess : public TRenderTest {
 protected:
  std::u16string Format(std::u16string Text, const char16_t* Word, TRTFTextFormats Formats,
                        bool Whole, const char16_t* From = u"", const char16_t* To = u"") {
    Run.RepStr = std::move(Text);
    Rep.FormatText(Word, Formats, Whole, From, To);
    return std::exchange(Run.RepStr, {});
  }
  std::u16string Replace(std::u16string Text, const char16_t* Old, const char16_t* New, bool Whole,
                         const char16_t* From = u"", const char16_t* To = u"") {
    Run.RepStr = std::move(Text);
    Rep.ReplaceText(Old, New, Whole, From, To);
    return std::exchange(Run.RepStr, {});
  }
};

TEST_F(TextPostprocess, FormatTextWrapsEveryMatchKeepingItsCase) {
  const struct {
    const char16_t *Text, *Word;
    TRTFTextFormats Formats;
    bool Whole;
    const char16_t* Result;
  } kCases[] = {
      {u"Total: 5", u"total", kBold, false, u"\\b Total\\b0 : 5"},
      {u"x TOTAL", u"Total", kBold | kItalic | kUnderline, false,
       u"x \\b \\i \\ul TOTAL\\b0 \\i0 \\ul0 "},
      {u"ab", u"a", 0, false, u"ab"},  // no formats: empty codes
      {u"summary sum (sum) sum", u"sum", kItalic, true,
       u"summary \\i sum\\i0  (\\i sum\\i0 ) \\i sum\\i0 "},
      {u"sum", u"sum", kItalic, true, u"\\i sum\\i0 "},
      {u"{sum}", u"sum", kItalic, true, u"{sum}"},            // braces are no delimiters
      {u"sum:x\tsum", u"sum", kItalic, true, u"sum:x\tsum"},  // nor are colon and tab
      {u"a_sum_b", u"sum", kItalic, true, u"a_\\i sum\\i0 _b"},
      {u"", u"sum", kBold, false, u""},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(Format(C.Text, C.Word, C.Formats, C.Whole), C.Result) << ToUtf8(C.Text);
}

TEST_F(TextPostprocess, ReplaceTextWithNotationRangesAndWholeWords) {
  const struct {
    const char16_t *Text, *Old, *New;
    bool Whole;
    const char16_t *From, *To, *Result;
  } kCases[] = {
      {u"area m2", u"m2", u"m\\^2", false, u"", u"", u"area m\\super 2\\nosupersub "},
      {u"H2O", u"H2O", u"H\\_2\\=O", false, u"", u"", u"H\\sub 2\\nosupersub O"},
      {u"x", u"x", u"a\\^b\\=c\\_d", false, u"", u"",
       u"a\\super b\\nosupersub c\\sub d\\nosupersub "},
      {u"x", u"x", u"\\^1\\^2", false, u"", u"", u"\\super 1\\^2\\nosupersub "},
      {u"aaa", u"a", u"aa", false, u"", u"", u"aaaaaa"},
      {u"AbAb", u"ab", u"", false, u"", u"", u""},
      {u"a", u"", u"b", false, u"", u"", u"a"},  // an empty text finds nothing
      // Only between SeekFrom (included) and SeekTo, even as the range grows.
      {u"a [a a] a [a]", u"a", u"bbb", false, u"[", u"]", u"a [bbb bbb] a [a]"},
      {u"a [a a] a", u"[a", u"X", false, u"[", u"", u"a X a] a"},
      {u"x ab|", u"ab", u"Y", false, u"", u"|", u"x Y|"},  // a match ending at SeekTo counts
      {u"x ab|", u"ab", u"Y", false, u"", u"b|", u"x ab|"},
      {u"a b a", u"a", u"c", false, u"missing", u"", u"c b c"},
      {u"a b a", u"a", u"c", false, u"", u"missing", u"c b c"},
      // Whole words look at the text as changed so far.
      {u"-a-a", u"-a", u"Z.", true, u"", u"", u"Z.Z."},
      {u"-a-a", u"-a", u"Z", true, u"", u"", u"Z-a"},
      {u"sum summary", u"sum", u"S", true, u"", u"", u"S summary"},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(Replace(C.Text, C.Old, C.New, C.Whole, C.From, C.To), C.Result) << ToUtf8(C.Text);
}

TEST_F(TextPostprocess, PictureGroupsAreSkippedAndEachStretchStandsAlone) {
  EXPECT_EQ(Replace(u"a{\\pict a{a}}a", u"a", u"b", false), u"b{\\pict a{a}}b");
  // SeekFrom is looked up anew in every stretch; one without it is searched whole.
  EXPECT_EQ(Replace(u"a [a{\\pict a}a [a", u"a", u"b", false, u"[", u""), u"a [b{\\pict a}a [b");
  EXPECT_EQ(Replace(u"x{\\pict a}a x", u"a", u"b", false, u"[", u""), u"x{\\pict a}b x");
  Run.RepStr = u"a{\\pict a";
  try {
    Rep.ReplaceText(u"a", u"b", false);
    ADD_FAILURE() << "no error for a picture group without its end";
  } catch (const TReportException& E) {
    EXPECT_EQ(E.Message(), u"Bad format of template file.\r\nIncorrect tag \"{pict\".");
  }
  EXPECT_EQ(Run.RepStr, u"a{\\pict a");
}

TEST_F(TextPostprocess, WorksOnTheReportDuringARunOnly) {
  // Outside a run there is no text to change.
  Rep.ReplaceText(u"a", u"b", false);
  EXPECT_EQ(Run.RepStr, u"");
  Rep.SetOnModifyBeforeSave([](DEZIDizezu2* R, std::u16string& Content) {
    EXPECT_EQ(&Content, &engine::TReportRun::Of(*R).RepStr);
    R->FormatText(u"total", kBold, false);  // a colon is no word delimiter
    R->ReplaceText(u"EUR", u"\\'80", true);
  });
  const auto Data = MakeDataSet({{u"Price", ftInteger}}, {{5}, {7}});
  EXPECT_EQ(Render(u"\\\\scan(A)\\\\Total: \\\\A.Price\\\\ EUR; \\\\endscan(A)\\\\", {Data}),
            u"\\b Total\\b0 : 5 \\'80; \\b Total\\b0 : 7 \\'80; ");
}

}  // namespace
