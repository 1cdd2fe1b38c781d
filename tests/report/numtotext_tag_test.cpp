// The number-to-words tag: the format's currency, sub-currency and language, literal and
// evaluated arguments, the locale's separators, and the markers for what cannot be read.
#include <gtest/gtest.h>

#include "tests/report/render_fixture.h"

namespace {

// Checks the wording of numbers on two levels: direct calls of ProcessNumToTextTag with the tag
// and its format as separate strings, then whole templates in which the format follows the tag's
// colon. Locale separators and variables are set on Rep before the call that depends on them.
// Results are compared as complete strings, so spacing and capitals count too.
class NumToTextTag : public TRenderTest {};

TEST_F(NumToTextTag, FormatChoosesCurrencyAndLanguage) {
  // Format is split at semicolons into currency, sub-currency and language: "long;pennies;GB"
  // words the 12 of 12.5 with dollars and the .5 as "Fifty pennies".
  const struct {
    const char16_t *Tag, *Format, *Words;
  } kCases[] = {
      {u"numtotext(\"12\")", u"", u"dvanáct"},
      {u"numtotext(\"12.5\")", u"", u"dvanáct padesát haléřů"},
      {u"numtotext(\"12\")", u"long;;EN", u"Twelve Dollars"},
      {u"numtotext(\"12\")", u"long", u"dvanáct korun českých"},
      {u"numtotext(\"12\")", u" long ; ; cz ", u"dvanáct korun českých"},
      {u"numtotext(\"12\")", u";;EN", u"Twelve"},
      {u"numtotext(\"12.5\")", u"long;pennies;GB", u"Twelve Dollars Fifty pennies"},
      {u"numtotext(\"12\")", u"EUR;;EN;extra", u"Twelve EUR"},
      {u"NumToText(\"1,250.50\")", u";;EN", u"One Thousand Two Hundred Fifty Fifty Cents"},
      {u"numtotext(\" 1 000 000 \")", u";;en", u"One Million"},
      // What cannot be read.
      {u"numtotext(\"\")", u"", u""},
      {u"numtotext(\" , \")", u"", u""},
      {u"numtotext(\"12x\")", u"", u"?12x?"},
      {u"numtotext(\"1e15\")", u";;EN", u"?1e15?"},
      {u"numtotext(NoSuchName)", u";;EN", u"??"},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(Run.ProcessNumToTextTag(C.Tag, C.Format), C.Words)
        << ToUtf8(C.Tag) << " " << ToUtf8(C.Format);
}

TEST_F(NumToTextTag, LocaleWithADecimalComma) {
  Rep.FormatSettings.DecimalSeparator = u',';
  Rep.FormatSettings.ThousandSeparator = u'\u00A0';
  EXPECT_EQ(Run.ProcessNumToTextTag(u"numtotext(\"1 250,50\")", u";;EN"),
            u"One Thousand Two Hundred Fifty Fifty Cents");
  EXPECT_EQ(Run.ProcessNumToTextTag(u"numtotext(\"1\u00A0250,50\")", u";;EN"),
            u"One Thousand Two Hundred Fifty Fifty Cents");
  // The dot is no separator under these settings, so the argument comes back between question
  // marks.
  EXPECT_EQ(Run.ProcessNumToTextTag(u"numtotext(\"12.5\")", u";;EN"), u"?12.5?");
}

TEST_F(NumToTextTag, TagsInReports) {
  Rep.SetVariables({u"Amount=7"});
  const auto Data = MakeDataSet({{u"Price", ftFloat}}, {{1250.5}, {3.0}});
  // The scan words 1250.5 and 3.0 with "/" between them, =2*3 is calculated first, and <12 pads
  // the five letters of Seven with seven spaces.
  EXPECT_EQ(Render(u"\\\\scan(A);sep(/)\\\\\\\\numtotext(A.Price):long;;EN\\\\\\\\endscan(A)\\\\|"
                   u"\\\\NUMTOTEXT(=2*3):;;EN\\\\|\\\\numtotext(Amount):<12:;;EN\\\\|",
                   {Data}),
            u"One Thousand Two Hundred Fifty Dollars Fifty Cents/Three Dollars|Six|Seven       |");
  EXPECT_EQ(RenderError<TReportException>(u"\\\\numtotext((\"1\")\\\\"),
            u"Bad format of template file.\r\nBracket error in function: \"numtotext((\"1\")\".");
}

}  // namespace
