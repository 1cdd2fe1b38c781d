// Field tags: the format part and width modifiers, each data type with its formats and the
// component's defaults, memo preparation, and what is written for fields that cannot be read.
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "tests/report/render_fixture.h"

namespace {

// Fills field tags from a two-record dataset and compares the text written for them. A tag is
// first split into field, widths and format; the value is then formatted by the tag's own format,
// the field's, or the component's default, in that order, and padded or cut last. Render does not
// move the dataset, so tests see the first record until they call Next or use a tag that moves it.
// Settings made on the report object carry over from one Render to the next within a test.
class FieldTags : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    Data = MakeDataSet(
        {{u"Name", ftString},
         {u"Qty", ftInteger},
         {u"Price", ftFloat},
         {u"Paid", ftBoolean},
         {u"Born", ftDate},
         {u"At", ftTime},
         {u"Stamp", ftDateTime},
         {u"Note", ftMemo},
         {u"Path", ftString},
         {u"Empty", ftString},
         {u"Big", ftFloat}},
        {{u"Johnson", 42, 1234.5, true, u"1990-05-17", u"14:05:09", u"2024-01-15 09:42:00",
          u"line one\r\nline two", u"C:\\dir\\file", TVariant(), 1500.0},
         {u"Jo", 7, -0.5, false, u"2000-01-01", u"00:00", u"2024-02-03", u"x", u"a", TVariant(),
          0.0}},
        u"Orders");
  }
  TMemoryDataSet* Data = nullptr;
};

TEST_F(FieldTags, SplitFormatPartCutsFormatAndWidths) {
  // The first colon outside parentheses starts the format part, so later colons stay in it, as in
  // "hh:nn", and those inside a function's arguments do not count. A width that is not a number is
  // cut off and counts as 0, and the colon after a width may be missing.
  const struct {
    const char16_t* Tag;
    const char16_t* Rest;
    const char16_t* Format;
    int Left, Right;
  } kCases[] = {
      {u"A.Name", u"A.Name", u"", 0, 0},
      {u"A.Name:<20:", u"A.Name", u"", 20, 0},
      {u"A.Amount:>12:#,##0.00", u"A.Amount", u"#,##0.00", 0, 12},
      {u"A.Born:dd.mm.yyyy", u"A.Born", u"dd.mm.yyyy", 0, 0},
      {u"A.At:hh:nn", u"A.At", u"hh:nn", 0, 0},
      {u"A.Name:<x:", u"A.Name", u"", 0, 0},
      {u"A.Name:<7", u"A.Name", u"", 7, 0},
      {u"str_upper(A.Name):<5:", u"str_upper(A.Name)", u"", 5, 0},
      {u"seplist(\":\", a, b)", u"seplist(\":\", a, b)", u"", 0, 0},
      {u"f(a:b)x:fmt", u"f(a:b)x", u"fmt", 0, 0},
      {u"f():fmt", u"f()", u"fmt", 0, 0},
  };
  for (const auto& C : kCases) {
    std::u16string Tag = C.Tag;
    // Starting at -1 shows that the call writes both widths, even when the tag has none.
    int L = -1, R = -1;
    // The format is returned, while the tag itself is shortened in place to the part before it.
    EXPECT_EQ(Run.SplitFormatPart(Tag, L, R), C.Format) << ToUtf8(C.Tag);
    EXPECT_EQ(Tag, C.Rest) << ToUtf8(C.Tag);
    EXPECT_EQ(L, C.Left) << ToUtf8(C.Tag);
    EXPECT_EQ(R, C.Right) << ToUtf8(C.Tag);
  }
}

TEST_F(FieldTags, ValuesByDataTypeAndFormat) {
  // "#" gives the record number and "##" the record count; with a number it is a field index from
  // 0, so "#2" is Price. A width also cuts: "Johnson" at 5 becomes "Johns". A boolean format needs
  // both words, and "Yes" alone falls back to "True". A null value is empty text but is still
  // padded.
  const struct {
    const char16_t* Template;
    const char16_t* Report;
  } kCases[] = {
      {u"\\\\A.#\\\\|\\\\A.##\\\\|\\\\A.#0\\\\|\\\\A.#2\\\\", u"1|2|Johnson|1234.5"},
      {u"\\\\A.Name:label\\\\|\\\\A.Price:LABEL\\\\", u"Customer|Price"},
      {u"[\\\\A.Name:<10:\\\\][\\\\A.Name:>10:\\\\][\\\\A.Name:<5:\\\\]",
       u"[Johnson   ][   Johnson][Johns]"},
      {u"\\\\A.Price:#,##0.00\\\\|\\\\A.Price\\\\|\\\\A.Qty:000\\\\", u"1,234.50|1234.5|042"},
      {u"[\\\\A.Price:>12:#,##0.00\\\\]", u"[    1,234.50]"},
      {u"\\\\A.Paid:Yes;No\\\\|\\\\A.Paid:Yes\\\\|\\\\A.Paid\\\\", u"Yes|True|True"},
      {u"\\\\A.Born:dd.mm.yyyy\\\\|\\\\A.Born\\\\", u"17.05.1990|5/17/1990"},
      {u"\\\\A.At\\\\|\\\\A.At:hh:nn\\\\", u"2:05:09 PM|14:05"},
      {u"\\\\A.Stamp\\\\|\\\\A.Stamp:yyyy-mm-dd hh:nn\\\\",
       u"1/15/2024 9:42:00 AM|2024-01-15 09:42"},
      {u"\\\\A.Path\\\\|\\\\A.Path:|*\\\\", u"C:\\dir\\file|C:\\\\dir\\\\file"},
      {u"\\\\A.Name:LL-LLLLL\\\\", u"Jo-hnson"},
      {u"[\\\\A.Empty\\\\][\\\\A.Empty:<3:\\\\][\\\\A.Empty:label\\\\]", u"[][   ][Empty]"},
      {u"\\\\A.Note\\\\", u"line one\r\nline two"},
  };
  // Gives Name a label of its own; Price and Empty have none set and show their field names.
  Data->Fields(0).SetDisplayLabel(u"Customer");
  for (const auto& C : kCases)
    EXPECT_EQ(Render(C.Template, {Data}), C.Report) << ToUtf8(C.Template);
}

TEST_F(FieldTags, DefaultFormatsComeAfterTheTagsAndTheFieldsOwn) {
  // Applies to integers too: Qty comes out as 42.000. Price with the tag format "0" ignores it and
  // gives 1235.
  Rep.SetDefaultNumericFormat(u"0.000");
  Rep.SetDefaultDateFormat(u"dd.mm.yyyy");
  Rep.SetDefaultTimeFormat(u"hh.nn");
  Rep.SetDefaultBooleanFormat(u"ano;ne");
  EXPECT_EQ(Render(u"\\\\A.Price\\\\|\\\\A.Price:0\\\\|\\\\A.Qty\\\\|\\\\A.Paid\\\\|\\\\A.Born\\\\|"
                   u"\\\\A.At\\\\|\\\\A.Stamp\\\\",
                   {Data}),
            // Date-times take the default date format, not the time format.
            u"1234.500|1235|42.000|ano|17.05.1990|14.05|15.01.2024");
  // The field's own format now beats the default, but the format in the tag still beats both.
  Data->FieldByName(u"Price").SetDisplayFormat(u"#,##0.0");
  Data->FieldByName(u"Paid").SetDisplayValues(u"paid;open");
  EXPECT_EQ(Render(u"\\\\A.Price\\\\|\\\\A.Price:0\\\\|\\\\A.Paid\\\\", {Data}),
            u"1,234.5|1235|paid");
}

TEST_F(FieldTags, LocaleSettingsShapeNumbersAndDates) {
  // Commas and points in a format keep their roles as thousands and decimal marks; the locale
  // decides which characters are written for them.
  Rep.FormatSettings = LocaleFormatSettings("de_DE");
  EXPECT_EQ(Render(u"\\\\A.Price:#,##0.00\\\\|\\\\A.Born\\\\|\\\\A.Price\\\\", {Data}),
            u"1.234,50|17.05.1990|1234,5");
}

TEST_F(FieldTags, ConvertScientificWritesAPowerOfTen) {
  EXPECT_EQ(Render(u"\\\\A.Big:0.00E+00\\\\", {Data}), u"1.50E+03");
  // The exponent loses its plus sign and leading zeros: E+03 becomes a raised 3, also with three
  // exponent digits asked for. Values formatted without an exponent stay as they are.
  Rep.SetConvertScientificFormat(true);
  EXPECT_EQ(Render(u"\\\\A.Big:0.00E+00\\\\|\\\\A.Big:0.0E-000\\\\|\\\\A.Price\\\\", {Data}),
            u"1.50 x 10\\super 3\\nosupersub |1.5 x 10\\super 3\\nosupersub |1234.5");
  // The second record has -0.5, which is -5 times ten to the power -1. It covers a negative number
  // with a negative exponent, whose sign must be kept.
  Data->Next();
  EXPECT_EQ(Render(u"\\\\A.Price:0E+0\\\\", {Data}), u"-5 x 10\\super -1\\nosupersub ");
}

TEST_F(FieldTags, FieldsThatCannotBeReadBecomeMarkers) {
  // An unknown name, an index one past the last field (they run from 0 to 10), an index that is no
  // number, and two letters without a dataset.
  const std::u16string Template =
      u"\\\\A.Nope\\\\|\\\\A.#11\\\\|\\\\A.#x\\\\|\\\\B.Name\\\\|\\\\Z.#\\\\";
  EXPECT_EQ(Render(Template, {Data}),
            u"?Nope?Field \"Nope\" not found.?|?#11?Field index 11 out of range (the dataset has "
            u"11 fields).?|?#x?'x' is not a valid integer value?|unknown dataset|unknown dataset");
  // Replaces the markers of fields that cannot be read. Missing datasets keep their own text.
  Rep.SetFieldNotFoundValue(u"n/a");
  EXPECT_EQ(Render(Template, {Data}), u"n/a|n/a|n/a|unknown dataset|unknown dataset");
  // Wins over the replacement text, which is still set: the run stops at the first bad field.
  Rep.RaiseUnknownField = true;
  EXPECT_EQ(RenderError<TReportException>(Template, {Data}),
            u"Bad format of template file.\r\nCalculation error in database field \"Nope\".");
  // A field whose reading fails is one that cannot be read as well.
  Rep.RaiseUnknownField = false;
  Rep.SetFieldNotFoundValue(u"");
  Data->Fields(0).OnGetText = [](const TField&, std::u16string&, bool) {
    throw EDataSetError("reading failed");
  };
  // The second dataset shows that the run goes on after the failed field, since its value follows
  // the marker.
  auto* Texts = MakeDataSet({{u"N", ftInteger}}, {{1}});
  EXPECT_EQ(Render(u"\\\\A.Name\\\\|\\\\B.N\\\\", {Data, Texts}), u"?Name?reading failed?|1");
  // A dataset that is not open, and one whose last move ran past the end.
  Texts->Close();
  EXPECT_EQ(Render(u"\\\\B.N\\\\|\\\\B.#\\\\", {Data, Texts}), u"closed dataset|closed dataset");
  // Past the end, fields and the record number are both empty, with no marker and no error,
  // because the dataset itself is still open.
  EXPECT_EQ(Render(u"\\\\last(A)\\\\\\\\next(A)\\\\[\\\\A.Name\\\\][\\\\A.#\\\\]", {Data}),
            u"[][]");
}

TEST_F(FieldTags, LineBreaksBecomeParagraphMarksInRtf) {
  Rep.SetTemplateFormat(tfRTF);
  // The break inside the value turns into "\par " because a raw line end means nothing in RTF. The
  // text template below keeps it.
  EXPECT_EQ(Render(u"{\\\\A.Note\\\\}", {Data}), u"{line one\\par line two}");
  Rep.SetTemplateFormat(tfText);
  EXPECT_EQ(Render(u"{\\\\A.Note\\\\}", {Data}), u"{line one\r\nline two}");
}

TEST_F(FieldTags, MemoFormatsAndReplacements) {
  std::u16string Rtf = u"{\\rtf1\\ansi\\viewkind4\\uc1 \\pard First\\par\r\n Second\\par }\r\n";
  // Two zero characters after the closing brace. None of the results below has them, not even
  // those that leave the RTF otherwise unchanged.
  Rtf.append(2, u'\0');
  auto* Memos = MakeDataSet({{u"M", ftMemo}}, {{Rtf}, {u"a\tb=c\r\nX marks"}});
  // The format in the tag outranks the default. "rtf" drops \viewkind4 and the raw line breaks,
  // "rtfline" the last \par as well, and "plain" all codes. An unknown word such as "other" leaves
  // the memo as text and does not fall back to the default.
  const struct {
    TMemoFormat Default;
    const char16_t* Template;
    const char16_t* Report;
  } kCases[] = {
      {mfAutoDetect, u"\\\\A.M\\\\", u"{\\rtf1\\ansi\\uc1 \\pard First\\par Second\\par }"},
      {mfAutoDetect, u"\\\\A.M:rtfline\\\\", u"{\\rtf1\\ansi\\uc1 \\pard First\\par Second}"},
      {mfText, u"\\\\A.M\\\\",
       u"{\\rtf1\\ansi\\viewkind4\\uc1 \\pard First\\par\r\n Second\\par }\r\n"},
      {mfText, u"\\\\A.M:RTF\\\\", u"{\\rtf1\\ansi\\uc1 \\pard First\\par Second\\par }"},
      {mfRTFLine, u"\\\\A.M\\\\", u"{\\rtf1\\ansi\\uc1 \\pard First\\par Second}"},
      {mfPlain, u"\\\\A.M\\\\", u"First\r\n Second"},
      {mfAutoDetect, u"\\\\A.M:plain\\\\", u"First\r\n Second"},
      {mfAutoDetect, u"\\\\A.M:other\\\\",
       u"{\\rtf1\\ansi\\viewkind4\\uc1 \\pard First\\par\r\n Second\\par }\r\n"},
  };
  for (const auto& C : kCases) {
    Rep.SetDefaultMemoFormat(C.Default);
    EXPECT_EQ(Render(C.Template, {Memos}), C.Report) << ToUtf8(C.Template) << " " << C.Default;
  }
  Memos->Next();
  Rep.SetDefaultMemoFormat(mfAutoDetect);
  // Applied to "a", tab, "b=c", line break, "X marks": X becomes y whatever its case, the tab gets
  // a bar after it, and b becomes c, as a second "=" ends the replacement. An entry with nothing
  // before "=" is skipped.
  Rep.SetMemoReplaces({u"x=y", u"<tab>=<TAB>|", u"b=c=d", u"=ignored"});
  EXPECT_EQ(Render(u"\\\\A.M\\\\", {Memos}), u"a\t|c=c\r\ny marks");
}

TEST_F(FieldTags, TagsInsideMemosAreFilledIn) {
  // The memo of dataset A names a field of B and a variable, so its text has to be searched for
  // tags again after it is inserted.
  auto* Memos = MakeDataSet({{u"M", ftMemo}}, {{u"Dear \\\\B.Name\\\\, \\\\Greeting\\\\"}});
  Rep.SetVariables({u"Greeting=hello"});
  EXPECT_EQ(Render(u"\\\\A.M\\\\", {Memos, Data}), u"Dear Johnson, hello");
}

TEST_F(FieldTags, TxtCodePageConvertsFieldAndVariableValues) {
  auto* Czech = MakeDataSet({{u"N", ftString}}, {{u"\u0158\u00e1d"}});
  Rep.SetVariables({u"Var=\u010d"});
  Rep.SetTxtCodePage(1250);
  // The 1250 bytes of 'Ř' 'á' and 'č' arrive in the file unchanged, through a 1252 text.
  Render(u"\\\\A.N\\\\|\\\\Var\\\\|\u0161", {Czech});
  // The literal is split after \xE1 because the "d" would otherwise be read as another hex digit.
  // The last byte comes from the template's own text, which does not go through page 1250.
  EXPECT_EQ(ReadBytes(Dir.File("out.txt")),
            "\xD8\xE1"
            "d|\xE8|\x9A");
}

TEST_F(FieldTags, GetFieldTagValueReadsTheLastRunsDataSets) {
  EXPECT_EQ(Rep.GetFieldTagValue(u"A.Name"), u"unknown dataset");
  Render(u"x", {Data});
  EXPECT_EQ(Rep.GetFieldTagValue(u"A.Name"), u"Johnson");
  Data->Next();
  // No new run in between: the call reads the dataset's current record, not a value kept from the
  // run.
  EXPECT_EQ(Rep.GetFieldTagValue(u"A.Name"), u"Jo");
  EXPECT_EQ(Rep.GetFieldTagValue(u"A.Price"), u"-0.5");
  // A small letter, a missing field name, a missing dot and an empty string are not field tags and
  // give empty text, not a marker.
  for (const char16_t* NotAFieldTag : {u"a.Name", u"A.", u"AName", u""})
    EXPECT_EQ(Rep.GetFieldTagValue(NotAFieldTag), u"") << ToUtf8(NotAFieldTag);
}

}  // namespace
