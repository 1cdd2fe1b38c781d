// The tag evaluator through whole runs: which tags it handles, the functions and their
// arguments, names from Variables and the application's events, and the tags it leaves alone.
#include <gtest/gtest.h>

#include "tests/report/render_fixture.h"

namespace {

// Gives the tests three records with deliberate gaps: the first has no Zip or Mobile, the second
// no Phone and a Qty of 0, the third only Name and Qty. The odd casing of "jOHN smith" makes
// upper, lower and proper case all give different results.
class TagEvaluator : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    People = MakeDataSet(
        {{u"Name", ftString},
         {u"Street", ftString},
         {u"Zip", ftString},
         {u"City", ftString},
         {u"Phone", ftString},
         {u"Mobile", ftString},
         {u"Code", ftString},
         {u"Qty", ftInteger}},
        {{u"jOHN smith", u"1 Main St", TVariant(), u"Springfield", u"555/1234", TVariant(),
          u"AB12CD", 3},
         {u"Bob", u"2 Elm St", u"12345", u"Shelbyville", TVariant(), u"777", u"XY", 0},
         {u"Cy", TVariant(), TVariant(), TVariant(), TVariant(), TVariant(), TVariant(), 7}},
        u"People");
  }
  TMemoryDataSet* People = nullptr;
};

// The data set handed to Render is addressed as A, and no template here navigates, so every value
// comes from the first record.
TEST_F(TagEvaluator, ValueTagsAndFunctions) {
  // A variable's text may hold tags of its own: Company is expanded to "jOHN smith Ltd" when it is
  // used. Sep ends in a blank so that str_trim has something to remove.
  Rep.SetVariables({u"Company=\\\\A.Name\\\\ Ltd", u"Plain=just text", u"Sep=; "});
  // Some cases traced. "<4" pads 3 to "3   " but also cuts "jOHN smith" to "jOHN", while the
  // unreadable width in ">x" is ignored. seplist drops the null Zip together with its separator.
  // In str_part positions count from 1, so start 3 and length 2 in "AB12CD" give "12"; a quoted
  // end stops before its match, so start 3 and "d" give "12C". str_replace takes pairs, and a last
  // search text without a partner is deleted: "s" turns "smith" into "mith".
  const struct {
    const char16_t* Template;
    const char16_t* Report;
  } kCases[] = {
      {u"[\\\\A.Name\\\\]", u"[jOHN smith]"},
      {u"[\\\\ A.Name \\\\]", u"[jOHN smith]"},
      {u"[\\\\A.Qty:<4:\\\\]", u"[3   ]"},
      {u"[\\\\A.Qty:>4:\\\\]", u"[   3]"},
      {u"[\\\\A.Name:<4:\\\\]", u"[jOHN]"},
      {u"[\\\\A.Name:>x:\\\\]", u"[jOHN smith]"},
      {u"[\\\\Plain:<12:\\\\]", u"[just text   ]"},
      {u"\\\\Company\\\\", u"jOHN smith Ltd"},
      {u"\\\\company\\\\", u"jOHN smith Ltd"},
      // Names nobody knows, one-character tags and words of other stages stay as written.
      {u"\\\\Unknown\\\\", u"\\\\Unknown\\\\"},
      {u"\\\\x\\\\", u"\\\\x\\\\"},
      {u"\\\\a.Name\\\\", u"\\\\a.Name\\\\"},
      {u"\\\\endscan(A)\\\\", u"\\\\endscan(A)\\\\"},
      {u"\\\\\\\\", u"\\\\\\\\"},
      // An empty value tag: only a format.
      {u"[\\\\:<3:\\\\]", u"[   ]"},
      {u"\\\\seplist(\", \", A.Street, A.Zip, A.City)\\\\", u"1 Main St, Springfield"},
      {u"\\\\seplist(\"*|par \", A.Street, A.City)\\\\", u"1 Main St\\par Springfield"},
      {u"\\\\seplist(\"-\", A.Zip, A.Phone, A.Zip)\\\\", u"555/1234"},
      {u"\\\\seplist(\"-\", A.Street, , A.City)\\\\", u"1 Main St"},
      {u"\\\\firstvalue(A.Mobile, A.Phone, none)\\\\", u"555/1234"},
      {u"\\\\firstvalue(A.Mobile, A.Zip, none)\\\\", u"none"},
      {u"\\\\firstvalue(A.Mobile, A.Zip, \"none\")\\\\", u"\"none\""},
      {u"\\\\str_part(A.Phone, 1, \"/\")\\\\", u"555"},
      {u"\\\\str_part(A.Code, 3, 2)\\\\", u"12"},
      {u"\\\\str_part(A.Code, \"b1\", 2)\\\\", u"B1"},
      {u"\\\\str_partcs(A.Code, \"b1\", 2)\\\\", u""},
      {u"\\\\str_part(A.Code, A.Qty, \"d\")\\\\", u"12C"},
      {u"\\\\str_part(A.Code, 9, 2)\\\\", u""},
      {u"\\\\str_replace(A.Name, \"O\", \"0\", \"s\", \"$\")\\\\", u"j0HN $mith"},
      {u"\\\\str_replacecs(A.Name, \"O\", \"0\", \"s\")\\\\", u"j0HN mith"},
      {u"\\\\str_replace(A.Name, \" \", \"<TAB>\")\\\\", u"jOHN\tsmith"},
      {u"\\\\str_replace(A.Name, \" \", \"'<TAB>'\")\\\\", u"jOHN<TAB>smith"},
      {u"\\\\str_replace(A.Name, A.Name, Plain)\\\\", u"just text"},
      {u"\\\\str_proper(A.Name)\\\\", u"John Smith"},
      {u"\\\\str_upper(A.Name)\\\\", u"JOHN SMITH"},
      {u"\\\\str_lower(str_upper(A.Name))\\\\", u"john smith"},
      {u"[\\\\str_trim(Sep)\\\\]", u"[;]"},
      {u"[\\\\str_upper(A.Name):<6:\\\\]", u"[JOHN S]"},
      {u"\\\\listallfields\\\\",
       u"\r\nA (People)\r\nName; Street; Zip; City; Phone; Mobile; Code; Qty; \r\n"},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(Render(C.Template, {People}), C.Report) << ToUtf8(C.Template);
}

// "." and "," both read as the locale's decimal separator; with both, the first is a thousands
// separator and the text is no number. Nothing else stands for a separator: a NUL is no
// thousands separator even where that separator is a blank the reading trims.
TEST_F(TagEvaluator, NumbersReadWithEitherSeparator) {
  // Text is a string object because two cases contain a NUL, and a plain pointer would end there;
  // their lengths are given explicitly for the same reason. The literal "\0" is kept apart from
  // "3" because together they would form the single octal escape \03.
  const struct {
    std::u16string Text;
    char16_t Decimal, Thousands;
    bool Reads;
    double Value;
  } kCases[] = {
      {u"1.5", u'.', u',', true, 1.5},
      {u"1,5", u'.', u',', true, 1.5},
      {u" -2,25 ", u',', u'\u00A0', true, -2.25},
      {u"1.234,5", u'.', u',', false, 0},
      {u"1,234.5", u',', u'.', false, 0},
      {u"7", u'.', 0, true, 7},
      {std::u16string(u"1,5\0", 4), u',', u'\u00A0', false, 0},
      {std::u16string(u"\0"
                      u"3",
                      2),
       u'.', u' ', false, 0},
  };
  for (const auto& C : kCases) {
    // The reading takes its separators from Rep's settings at the time of the call, so both are
    // set anew for each case.
    Rep.FormatSettings.DecimalSeparator = C.Decimal;
    Rep.FormatSettings.ThousandSeparator = C.Thousands;
    double Number = 0;
    EXPECT_EQ(Run.TryStrToNumber(C.Text, Number), C.Reads) << ToUtf8(C.Text);
    // What Number holds after a failed reading is not part of the contract, so it is compared only
    // on success. Exact comparison works because 1.5, -2.25 and 7 have exact binary forms.
    if (C.Reads) {
      EXPECT_EQ(Number, C.Value) << ToUtf8(C.Text);
    }
  }
}

TEST_F(TagEvaluator, FormatsApplyToVariablesThatReadAsDatesOrNumbers) {
  // Values are recognised by a fixed shape, not by the locale: 1234.5 is a number under de_DE as
  // well, whereas "1,5", "1.", ".5" and " 12" stay plain text. 2026-02-30 has the shape of a date
  // but names no day, so it stays text too.
  Rep.SetVariables({u"Date=2026-12-01", u"Stamp=2026-12-01 14:05", u"Full=2026-12-01 14:05:09",
                    u"Amount=1234.5", u"Neg=-7", u"Plus=+3.25", u"Word=abc", u"BadDay=2026-02-30",
                    u"Comma=1,5", u"Dot=1.", u"Lead=.5", u"Spaced= 12", u"Wide=12"});
  // In a format "," and "." are placeholders for the locale's separators, hence 1,234.50 and
  // 1.234,50 from one template. The section after ";" serves negative numbers and gets them
  // without their sign: -7 becomes "minus 7.00". With ">6:0.0" the number format comes first, and
  // the resulting "12.0" is then padded to six characters. Only the first colon after the name
  // splits off the format, so "hh:nn" stays whole.
  const struct {
    const char16_t* Template;
    const char* Locale;
    const char16_t* Report;
  } kCases[] = {
      {u"\\\\Date:dd.mm.yyyy\\\\", "en_US", u"01.12.2026"},
      {u"\\\\Date:d mmmm yyyy\\\\", "cs_CZ", u"1 prosinec 2026"},
      {u"\\\\Stamp:hh:nn\\\\", "en_US", u"14:05"},
      {u"\\\\Full:yyyy-mm-dd hh:nn:ss\\\\", "en_US", u"2026-12-01 14:05:09"},
      {u"\\\\Amount:#,##0.00\\\\", "en_US", u"1,234.50"},
      {u"\\\\Amount:#,##0.00\\\\", "de_DE", u"1.234,50"},
      {u"\\\\Neg:0.00;minus 0.00\\\\", "en_US", u"minus 7.00"},
      {u"\\\\Plus:0.0\\\\", "en_US", u"3.3"},
      {u"\\\\Wide:>6:0.0\\\\", "en_US", u"  12.0"},
      // Values that read as neither keep the format ignored.
      {u"\\\\Word:#,##0.00\\\\", "en_US", u"abc"},
      {u"\\\\BadDay:dd.mm.yyyy\\\\", "en_US", u"2026-02-30"},
      {u"\\\\Comma:0.00\\\\", "en_US", u"1,5"},
      {u"\\\\Dot:0.00\\\\", "en_US", u"1."},
      {u"\\\\Lead:0.00\\\\", "en_US", u".5"},
      {u"\\\\Spaced:0.00\\\\", "en_US", u" 12"},
      // Without a format the value is as given.
      {u"\\\\Date\\\\", "en_US", u"2026-12-01"},
      {u"\\\\Amount\\\\", "en_US", u"1234.5"},
  };
  for (const auto& C : kCases) {
    // Replaces the settings as a whole, since a date format needs the locale's month names as well
    // as its separators: "prosinec" comes from cs_CZ.
    Rep.FormatSettings = LocaleFormatSettings(C.Locale);
    EXPECT_EQ(Render(C.Template), C.Report) << ToUtf8(C.Template) << " " << C.Locale;
  }
}

TEST_F(TagEvaluator, DefvarStoresQuotedTextsAndEvaluatedValues) {
  // An existing variable is matched without regard to case, removed, and the new entry is added at
  // the end: "count=old" in front becomes "Count=5" behind Company. An unquoted 5 is evaluated as
  // a name, is not found and gives an empty value. Quotes around the name are kept as part of it,
  // quotes around the value are not. An empty name stores nothing and leaves the list as it was.
  const struct {
    const char16_t* Template;
    std::vector<std::u16string> Variables;
  } kCases[] = {
      {u"\\\\defvar(Count, \"5\")\\\\", {u"Company=\\\\A.Name\\\\ Ltd", u"Count=5"}},
      {u"\\\\defvar(Count, 5)\\\\", {u"Company=\\\\A.Name\\\\ Ltd", u"Count="}},
      {u"\\\\defvar(Count)\\\\", {u"Company=\\\\A.Name\\\\ Ltd", u"Count="}},
      {u"\\\\defvar(City, A.City)\\\\",
       {u"count=old", u"Company=\\\\A.Name\\\\ Ltd", u"City=Springfield"}},
      {u"\\\\defvar(\"Q\", \"a\"\"b\")\\\\",
       {u"count=old", u"Company=\\\\A.Name\\\\ Ltd", u"\"Q\"=ab"}},
      {u"\\\\defvar(Who, Company)\\\\",
       {u"count=old", u"Company=\\\\A.Name\\\\ Ltd", u"Who=jOHN smith Ltd"}},
      {u"\\\\defvar(, 1)\\\\", {u"count=old", u"Company=\\\\A.Name\\\\ Ltd"}},
  };
  for (const auto& C : kCases) {
    // defvar changes Rep's own list, and the change outlasts the run, so each case needs a fresh
    // one.
    Rep.SetVariables({u"count=old", u"Company=\\\\A.Name\\\\ Ltd"});
    EXPECT_EQ(Render(C.Template, {People}), u"") << ToUtf8(C.Template);
    EXPECT_EQ(Rep.Variables(), C.Variables) << ToUtf8(C.Template);
  }
  // Defined variables are read by later tags of the same run.
  EXPECT_EQ(Render(u"\\\\defvar(Nr, \"x\")\\\\[\\\\Nr\\\\]\\\\defvar(Nr, A.Qty)\\\\[\\\\Nr\\\\]",
                   {People}),
            u"[x][3]");
}

TEST_F(TagEvaluator, NavigationMovesTheDataSetAndItsEndFlag) {
  // The letter is accepted in either case, as prev(a) shows. Stepping past the last record makes
  // fields read as empty, and first(A) recovers from that. A.# gives the record number: the
  // bookmark is taken on record 2, so returning from the last record prints 2. A missing bookmark,
  // an empty argument and a letter without a data set all leave the position alone.
  const struct {
    const char16_t* Template;
    const char16_t* Report;
  } kCases[] = {
      {u"\\\\A.Name\\\\,\\\\next(A)\\\\\\\\A.Name\\\\", u"jOHN smith,Bob"},
      {u"\\\\last(A)\\\\\\\\A.Name\\\\,\\\\prev(a)\\\\\\\\A.Name\\\\", u"Cy,Bob"},
      {u"\\\\last(A)\\\\\\\\next(A)\\\\[\\\\A.Name\\\\]\\\\first(A)\\\\\\\\A.Name\\\\",
       u"[]jOHN smith"},
      {u"\\\\next(A)\\\\\\\\getbookmark(A)\\\\\\\\last(A)\\\\\\\\gotobookmark(A)\\\\\\\\A.#\\\\",
       u"2"},
      {u"\\\\gotobookmark(A)\\\\\\\\A.#\\\\", u"1"},
      {u"\\\\next()\\\\\\\\A.#\\\\", u"1"},
      {u"\\\\next(B)\\\\\\\\A.#\\\\", u"1"},
  };
  for (const auto& C : kCases) {
    // The cases move the data set, and each expectation counts from the first record.
    People->First();
    EXPECT_EQ(Render(C.Template, {People}), C.Report) << ToUtf8(C.Template);
  }
}

TEST_F(TagEvaluator, ResetcalcLeavesNothing) {
  // The brackets show that the tag is replaced by nothing, whereas an unknown name would stay as
  // written.
  EXPECT_EQ(Render(u"[\\\\resetcalc\\\\]"), u"[]");
}

TEST_F(TagEvaluator, UserCalcEventsAnswerUnknownNames) {
  std::vector<std::u16string> Asked;
  Rep.SetOnUserCalc([&](DEZIDizezu2*, std::u16string& CalcStr, bool& Replace) {
    Asked.push_back(CalcStr);
    if (CalcStr == u"Known") {
      CalcStr = u"value \\\\A.Code\\\\";
      Replace = true;
    }
  });
  EXPECT_EQ(Render(u"\\\\Known\\\\ \\\\Other\\\\ \\\\Total(A.Qty;2)\\\\", {People}),
            u"value AB12CD \\\\Other\\\\ \\\\Total(A.Qty;2)\\\\");
  // Each unknown tag is asked about once, in document order; A.Qty inside Total's arguments causes
  // no question of its own.
  EXPECT_EQ(Asked, (std::vector<std::u16string>{u"Known", u"Other", u"Total(A.Qty;2)"}));

  // With OnUserCalcParams assigned, OnUserCalc is never asked.
  std::vector<TVariant> Got;
  // Overwritten on each call, so after a run it holds the last name asked, here Other.
  std::u16string Func;
  Asked.clear();
  // The first handler stays installed, which is what makes the empty Asked list below meaningful.
  Rep.SetOnUserCalcParams([&](DEZIDizezu2*, const std::u16string& FuncName,
                              const std::vector<TVariant>& Params, TVariant& Result,
                              bool& Replace) {
    Func = FuncName;
    Got = Params;
    if (FuncName == u"Total") {
      Result = TVariant(2.5);
      Replace = true;
    }
  });
  EXPECT_EQ(Render(u"\\\\Total(A.Qty;2;;\"a;b\";A.Nope; x )\\\\|\\\\Other\\\\", {People}),
            u"2.5|\\\\Other\\\\");
  EXPECT_TRUE(Asked.empty());
  EXPECT_EQ(Func, u"Other");
  // Rendered again without \\Other\\, whose call would have replaced the parameters stored in Got.
  // The field arrives as the integer 3, the literal 2 as a floating-point number, and the unknown
  // A.Nope as its own text.
  EXPECT_EQ(Render(u"\\\\Total(A.Qty;2;;\"a;b\";A.Nope; x )\\\\", {People}), u"2.5");
  // Pieces split at every ";" (quotes do not protect), empty ones skipped, not trimmed.
  EXPECT_EQ(Got, (std::vector<TVariant>{TVariant(int64_t(3)), TVariant(2.0), TVariant(u"\"a"),
                                        TVariant(u"b\""), TVariant(u"A.Nope"), TVariant(u" x ")}));
  // Text behind the closing bracket makes the tag an error instead of a question to the handler.
  EXPECT_EQ(RenderError<TReportException>(u"\\\\Total(1)x\\\\"),
            u"Bad format of template file.\r\nIncorrect tag \"Total(1)x\".");
}

TEST_F(TagEvaluator, BadTagsRaiseTemplateErrors) {
  Rep.SetVariables({u"V=1"});
  // An unclosed quote is reported as a bracket error too. Data set letters are checked before any
  // move, so AB and 1 are refused. Failures inside a function are wrapped in a calculation error
  // that repeats the call and then gives the inner message. For str_part(A.Name, x, 2) that
  // message quotes '' because the unknown x evaluates to an empty text before it is converted to
  // an integer.
  const struct {
    const char16_t* Template;
    const char16_t* Message;
  } kCases[] = {
      {u"\\\\str_upper(A.Name\\\\", u"Bracket error in function: \"str_upper(A.Name\"."},
      {u"\\\\A.Name(\\\\", u"Bracket error in function: \"A.Name(\"."},
      {u"\\\\say \"hi\\\\", u"Bracket error in function: \"say \"hi\"."},
      {u"\\\\next(AB)\\\\", u"Incorrect dataset \"next(AB)\", (A..Z allowed)"},
      {u"\\\\first(1)\\\\", u"Incorrect dataset \"first(1)\", (A..Z allowed)"},
      {u"\\\\str_upper(A.Name, x)\\\\",
       u"Calculation error in function \"str_upper(A.Name, x); Incorrect tag \"str_upper(A.Name, "
       u"x)\".\"."},
      {u"\\\\str_foo(A.Name)\\\\",
       u"Calculation error in function \"str_foo(A.Name); Incorrect tag \"str_foo\".\"."},
      {u"\\\\str_part(A.Name, 1)\\\\",
       u"Calculation error in function \"str_part(A.Name, 1); Incorrect tag \"str_part(A.Name, "
       u"1)\".\"."},
      {u"\\\\str_part(A.Name, x, 2)\\\\",
       u"Calculation error in function \"str_part(A.Name, x, 2); Incorrect tag \"'' is not a "
       u"valid integer value\".\"."},
      {u"\\\\str_upper(\"a\" b)\\\\",
       u"Calculation error in function \"str_upper(\"a\" b); Incorrect tag \"b\".\"."},
      {u"\\\\str_upper()\\\\",
       u"Calculation error in function \"str_upper(); Incorrect tag \"str_upper()\".\"."},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(RenderError<TReportException>(C.Template, {People}),
              std::u16string(u"Bad format of template file.\r\n") + C.Message)
        << ToUtf8(C.Template);
  // A defvar whose arguments cannot be read fails with the general exception and the rest.
  const std::u16string Message = RenderError(u"\\\\defvar(\"a\" x, 1)\\\\", {People});
  // The message is just the unread remainder, starting after the quoted "a" and the blank behind
  // it.
  EXPECT_EQ(Message, u"x, 1");
}

TEST_F(TagEvaluator, RtfTemplatesDecodeTagsAndEscapeValues) {
  Rep.SetTemplateFormat(tfRTF);
  auto* Names = MakeDataSet({{u"N\u00e1zev", ftString}}, {{u"caf\u00e9\r\n{x}\\"}});
  // The tag's hex escape is decoded before the field is looked up; the value's characters
  // above 127 are escaped, its line break becomes a paragraph mark, braces and backslashes
  // stay.
  EXPECT_EQ(Render(u"{\\rtf1 \\\\A.N\\'e1zev\\\\}", {Names}), u"{\\rtf1 caf\\u233?\\par {x}\\}");
  // Formatting codes inside a tag move in front of it.
  EXPECT_EQ(Render(u"{\\rtf1 \\\\A.N\\'e1\\b zev\\\\}", {Names}),
            u"{\\rtf1 \\b caf\\u233?\\par {x}\\}");
  // The case change works on the character, not on its escape: é (233) becomes É (201) and is
  // escaped afterwards. Escaping first would have kept the number 233.
  EXPECT_EQ(Render(u"{\\rtf1 \\\\str_upper(A.N\\'e1zev)\\\\}", {Names}),
            u"{\\rtf1 CAF\\u201?\\PAR {X}\\}");
}

// A tag's reading is kept between records; it must follow what decides it: the template kind
// and the code page that decode its "\'hh" escapes.
TEST_F(TagEvaluator, TagReadingsFollowTemplateKindAndCodePage) {
  // Byte E8 is è under 1252 and č under 1250. Both fields exist, so a stale reading would print
  // the wrong column's word instead of failing. Two records make the scan use the same tag twice,
  // and Q tells them apart.
  auto* Names = MakeDataSet({{u"N\u00e8", ftString}, {u"N\u010d", ftString}, {u"Q", ftInteger}},
                            {{u"grave", u"caron", 1}, {u"grave", u"caron", 2}});
  const std::u16string Template =
      u"\\\\scan(A)\\\\[\\\\A.N\\'e8\\\\ \\\\A.Q:00\\\\]\\\\endscan(A)\\\\";
  // All three runs use the same Rep and the same tag text, so a kept reading is there to be reused
  // wrongly if the kind or the code page is not taken into account.
  Rep.SetTemplateFormat(tfRTF);
  EXPECT_EQ(Render(u"{\\rtf1 " + Template + u"}", {Names}), u"{\\rtf1 [grave 01][grave 02]}");
  SetAnsiCodePage(1250);  // byte E8 is c with caron there
  EXPECT_EQ(Render(u"{\\rtf1 " + Template + u"}", {Names}), u"{\\rtf1 [caron 01][caron 02]}");
  // A text template reads no escapes: the field name keeps its backslash and is unknown.
  Rep.SetTemplateFormat(tfText);
  const std::u16string Text = Render(Template, {Names});
  // rfind with position 0 can match only at the start, so this checks that the text begins with
  // the marker for an unknown field.
  EXPECT_EQ(Text.rfind(u"[?N\\'e8?", 0), 0u) << ToUtf8(Text);
  // The second record was still reached and its number formatted, so the unknown field did not
  // stop the scan.
  EXPECT_NE(Text.find(u" 02]"), std::u16string::npos) << ToUtf8(Text);
}

}  // namespace
