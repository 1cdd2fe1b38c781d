// Scan sections: options, header and footer, separators and breaks, row limits, conditions,
// running totals, sections without a dataset, nesting, line breaks around the tags, the
// template errors of malformed sections and the limit on sections that would never end.
#include <gtest/gtest.h>

#include "tests/report/render_fixture.h"

namespace {

class ScanSections : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    People = MakeDataSet({{u"Name", ftString}, {u"Qty", ftInteger}},
                         {{u"a", 1}, {u"b", 0}, {u"c", 3}, {u"d", 0}, {u"e", 5}});
    Three = MakeDataSet({{u"Name", ftString}}, {{u"x"}, {u"y"}, {u"z"}});
    Two = MakeDataSet({{u"Name", ftString}}, {{u"p"}, {u"q"}});
    Empty = MakeDataSet({{u"Name", ftString}}, {});
  }
  TMemoryDataSet *People = nullptr, *Three = nullptr, *Two = nullptr, *Empty = nullptr;
};

TEST_F(ScanSections, OptionsShapeTheOutput) {
  // Dataset A has three records x, y, z; B two records p, q; C none.
  const struct {
    const char16_t* Template;
    const char16_t* Report;
  } kCases[] = {
      {u"\\\\scan(A);sep(, )\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", u"x, y, z"},
      {u"\\\\scan(A);newline;sep(x)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", u"xx\\line yx\\line z"},
      {u"\\\\scan(A);newpage;newpar\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", u"x\f\ry\f\rz"},
      {u"\\\\scan(A);newpar;newline\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", u"x\\par y\\par z"},
      {u"\\\\scan(A);newcol;newline\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", u"x\\column y\\column z"},
      {u"\\\\scan(A);sep( | );\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", u"x | y | z"},
      // Header and footer.
      {u"\\\\scan(A)\\\\H\\\\scanentry(A)\\\\[\\\\A.Name\\\\]\\\\scanfooter(A)\\\\F\\\\endscan(A)"
       u"\\\\",
       u"H[x][y][z]F"},
      {u"\\\\scan(C)\\\\H\\\\scanentry(C)\\\\[\\\\C.Name\\\\]\\\\scanfooter(C)\\\\F\\\\endscan(C)"
       u"\\\\",
       u"HF"},
      {u"<\\\\scan(C);noifempty\\\\H\\\\scanentry(C)\\\\R\\\\scanfooter(C)\\\\F\\\\endscan(C)"
       u"\\\\\r\n>",
       u"<>"},
      // Row limits: padding rows after the records, with the pending separator.
      {u"\\\\scan(B);minrows(5);sep(,)\\\\[\\\\B.Name\\\\]\\\\endscan(B)\\\\", u"[p],[q],[],[],[]"},
      {u"\\\\scan(C);minrows(3);sep(,)\\\\[\\\\C.Name\\\\]\\\\endscan(C)\\\\", u"[][][]"},
      {u"\\\\scan(A);maxrows(2)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\|\\\\A.Name\\\\", u"xy|z"},
      {u"\\\\scan(A);maxrows(x);minrows()\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", u"xyz"},
      // After a complete section the dataset's field tags are empty.
      {u"\\\\scan(A)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\|\\\\A.Name\\\\|", u"xyz||"},
      // Letters in either case.
      {u"\\\\scan(a)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", u"xyz"},
      {u"\\\\SCAN(a)\\\\\\\\A.Name\\\\\\\\EndScan(a)\\\\", u"xyz"},
      // Options in any case, with or without empty parentheses; the first empty item ends them.
      {u"\\\\scan(A);NewLine();SEP(-);;maxrows(1)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\",
       u"x-\\line y-\\line z"},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(Render(C.Template, {Three, Two, Empty}), C.Report) << ToUtf8(C.Template);
}

TEST_F(ScanSections, ConditionsSkipAndEnd) {
  const struct {
    const char16_t* Template;
    const char16_t* Report;
  } kCases[] = {
      // Skipped records get no separator and do not count toward maxrows.
      {u"\\\\scan(A);skipif(A.Qty = 0);sep(,)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", u"a,c,e"},
      {u"\\\\scan(A);skipif(A.Qty = 0);maxrows(2);sep(,)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\",
       u"a,c"},
      {u"\\\\scan(A);while(A.Qty > 0)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", u"a"},
      {u"\\\\scan(A);while(A.Qty > 9)\\\\H\\\\scanentry(A)\\\\\\\\A.Name\\\\\\\\scanfooter(A)\\\\F"
       u"\\\\endscan(A)\\\\",
       u"HF"},
      // A running total of the section's dataset.
      {u"\\\\scan(A);calc(Total=A.Qty)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\=\\\\=Sum[Total]\\\\",
       u"abcde=9"},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(Render(C.Template, {People}), C.Report) << ToUtf8(C.Template);
}

TEST_F(ScanSections, SectionWithoutDatasetRepeatsUntilItsConditionTurnsFalse) {
  Rep.SetVariables({u"Counter=0"});
  EXPECT_EQ(Render(u"\\\\scan();while(Counter < 3)\\\\\\\\defvar(Counter, =Counter+1)\\\\"
                   u"<\\\\Counter\\\\>\\\\endscan()\\\\"),
            u"<1><2><3>");
  EXPECT_EQ(Render(u"\\\\scan;maxrows(2);sep(+)\\\\r\\\\endscan()\\\\"), u"r+r");
}

TEST_F(ScanSections, NestedSectionsOverOtherDatasets) {
  // B restarts for every record of A; with nofirst it goes on from where it stands.
  EXPECT_EQ(Render(u"\\\\scan(A)\\\\\\\\A.Name\\\\(\\\\scan(B)\\\\\\\\B.Name\\\\\\\\endscan(B)\\\\)"
                   u"\\\\endscan(A)\\\\",
                   {Three, Two}),
            u"x(pq)y(pq)z(pq)");
  Two->First();
  EXPECT_EQ(Render(u"\\\\scan(A)\\\\\\\\A.Name\\\\(\\\\scan(B);nofirst;maxrows(1)\\\\\\\\B.Name\\\\"
                   u"\\\\endscan(B)\\\\)\\\\endscan(A)\\\\",
                   {Three, Two}),
            u"x(p)y(q)z()");
  // Over the same dataset the inner end tag closes the outer section, which leaves the inner
  // start tag without its end.
  EXPECT_EQ(RenderError<TReportException>(u"\\\\scan(A)\\\\[\\\\scan(A)\\\\\\\\A.Name\\\\"
                                          u"\\\\endscan(A)\\\\]\\\\endscan(A)\\\\",
                                          {Three}),
            u"Bad format of template file.\r\n\"endscan(A)\" not found.");
}

TEST_F(ScanSections, LineBreaksAfterTheSectionTagsAreDropped) {
  // Text template: the line break is CR LF; blanks in front of it go with it.
  EXPECT_EQ(Render(u"\\\\scan(A)\\\\\r\nH\r\n\\\\scanentry(A)\\\\ \r\n\\\\A.Name\\\\\r\n"
                   u"\\\\scanfooter(A)\\\\\r\nF\r\n\\\\endscan(A)\\\\\r\nend",
                   {Two}),
            u"H\r\np\r\nq\r\nF\r\nend");
  // RTF template: "\par " in any case.
  Rep.SetTemplateFormat(tfRTF);
  EXPECT_EQ(Render(u"{\\\\scan(A)\\\\\\PAR \\\\A.Name\\\\\\par \\\\endscan(A)\\\\\\par x}", {Two}),
            u"{p\\par q\\par x}");
  // A break after other text stays.
  Rep.SetTemplateFormat(tfText);
  EXPECT_EQ(Render(u"\\\\scan(A)\\\\-\r\n\\\\endscan(A)\\\\", {Two}), u"-\r\n-\r\n");
}

TEST_F(ScanSections, RoutinesOnTheirOwn) {
  Run.FTxtTemplate = true;
  std::u16string_view Text = u" \t\r\nrest";
  Run.RemoveLeadingLineBreak(Text, true);
  EXPECT_EQ(Text, u"rest");
  Text = u" \r\nrest";
  Run.RemoveLeadingLineBreak(Text, false);
  EXPECT_EQ(Text, u" \r\nrest");
  Text = u"x\r\nrest";
  Run.RemoveLeadingLineBreak(Text, true);
  EXPECT_EQ(Text, u"x\r\nrest");

  std::u16string_view Before, After;
  EXPECT_TRUE(Run.SplitAtTag(u"\\\\END\\\\", u"ab\\\\end\\\\\r\ncd", Before, After));
  EXPECT_EQ(Before, u"ab");
  EXPECT_EQ(After, u"cd");
  EXPECT_FALSE(Run.SplitAtTag(u"\\\\end\\\\", u"abc", Before, After));
  EXPECT_EQ(Before, u"abc");
  EXPECT_EQ(After, u"");

  std::u16string_view Tag =
      u"\\\\scan(b);while( A.X = 1 );skipif(B.Y);sep( , );newline;newcol;"
      u"newpar;newpage;noifempty;nofirst;minrows(3);maxrows( 4 )\\\\\r\nrest";
  const TScanInfo I = Run.ParseScanTag(Tag);
  EXPECT_EQ(Tag, u"rest");
  EXPECT_EQ(I.DS, u"B");
  EXPECT_EQ(I.DSindex, 1);
  EXPECT_EQ(I.WhileCond, u"A.X = 1");
  EXPECT_EQ(I.SkipCond, u"B.Y");
  EXPECT_EQ(I.Sep, u" , ");
  EXPECT_TRUE(I.NewLine && I.NewCol && I.NewPar && I.NewPage && I.NoIfEmpty && I.NoFirst);
  EXPECT_EQ(I.MinRows, 3);
  EXPECT_EQ(I.MaxRows, 4);
}

TEST_F(ScanSections, MalformedSectionsAreTemplateErrors) {
  const struct {
    const char16_t* Template;
    const char16_t* Detail;
  } kCases[] = {
      {u"\\\\scan(A)\\\\x", u"\"endscan(A)\" not found."},
      {u"\\\\scan()\\\\x\\\\endscan(A)\\\\", u"\"endscan()\" not found."},
      {u"\\\\scan(AB)\\\\x\\\\endscan(A)\\\\", u"Incorrect dataset \"scan(AB)\", (A..Z allowed)"},
      {u"\\\\scan(1)\\\\x\\\\endscan(A)\\\\", u"Incorrect dataset \"scan(1)\", (A..Z allowed)"},
      {u"\\\\scan(A);colour(red)\\\\x\\\\endscan(A)\\\\",
       u"Incorrect tag \"scan(A);colour(red)\"."},
      {u"\\\\scan(A);maxrows(2)x\\\\x\\\\endscan(A)\\\\",
       u"Incorrect tag \"scan(A);maxrows(2)x\"."},
      {u"\\\\scan(A);(2)\\\\x\\\\endscan(A)\\\\", u"Incorrect tag \"scan(A);(2)\"."},
      // The ";" always ends an item, so it cannot be a separator.
      {u"\\\\scan(A);sep(;)\\\\x\\\\endscan(A)\\\\", u"Bracket error in function: \"sep(\"."},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(RenderError<TReportException>(C.Template, {Three}),
              std::u16string(u"Bad format of template file.\r\n") + C.Detail)
        << ToUtf8(C.Template);
}

TEST_F(ScanSections, SectionLimitStopsSectionsThatWouldNeverEnd) {
  Rep.MaxSectionRows = 50;
  // No dataset and no condition that ends it; then every pass skipped.
  EXPECT_EQ(RenderError<TReportException>(u"\\\\scan()\\\\r\\\\endscan()\\\\"),
            u"Bad format of template file.\r\nSection \"scan()\" exceeded the limit of 50 rows.");
  EXPECT_EQ(RenderError<TReportException>(u"\\\\scan();skipif(1 = 1)\\\\r\\\\endscan()\\\\"),
            u"Bad format of template file.\r\nSection \"scan();skipif(1 = 1)\" exceeded the limit "
            u"of 50 rows.");
  // Sections within the limit are untouched; the limit counts each section by itself.
  EXPECT_EQ(
      Render(u"\\\\scan(A)\\\\\\\\scan(B)\\\\.\\\\endscan(B)\\\\\\\\endscan(A)\\\\", {Three, Two}),
      u"......");
  Rep.MaxSectionRows = 3;
  EXPECT_EQ(
      Render(u"\\\\scan(A)\\\\\\\\scan(B)\\\\.\\\\endscan(B)\\\\\\\\endscan(A)\\\\", {Two, Three}),
      u"......");
}

TEST_F(ScanSections, EndlessSkippedSectionStaysAbortable) {
  // Every pass is skipped, so no record part is processed; the event still fires.
  int Calls = 0;
  Rep.SetOnReportProcess([&](DEZIDizezu2*, int, bool& Abort) { Abort = ++Calls > 1000; });
  EXPECT_EQ(RenderError(u"\\\\scan();skipif(1 = 1)\\\\r\\\\endscan()\\\\"), u"Action aborted.");
  // And through the UI seam (the abort link of the progress window).
  auto Scripted = std::make_shared<TScriptedUi>();
  int Pending = 0;
  Scripted->OnPendingInput = [&] {
    if (++Pending > 1000) Rep.AbortReport();
  };
  Rep.SetOnReportProcess(nullptr);
  SetUiServices(Scripted);
  EXPECT_EQ(RenderError(u"\\\\scan();skipif(1 = 1)\\\\r\\\\endscan()\\\\"), u"Action aborted.");
}

}  // namespace

namespace {

// A record's text is read once and replayed for the records after the first; tags that are not
// plain values, and a tag step the embedding program put in place, must still run at every record.
TEST_F(ScanSections, RecordsReadOnceStillRunEveryTag) {
  // A: x, y, z; B: p, q. next(B) moves B at every record of A, so each record sees another row.
  EXPECT_EQ(
      Render(u"\\\\scan(A)\\\\[\\\\A.Name\\\\\\\\B.Name\\\\\\\\next(B)\\\\]\\\\endscan(A)\\\\",
             {Three, Two}),
      u"[xp][yq][z]");
  // An inline-if in the record is decided at every record.
  EXPECT_EQ(Render(u"\\\\scan(A)\\\\\\\\A.Name\\\\\\\\iif(A.Qty > 0)\\\\+\\\\endiif\\\\;"
                   u"\\\\endscan(A)\\\\",
                   {People}),
            u"a+;b;c+;d;e+;");
  // A step that wraps the engine's own evaluation, as an embedding program may write one.
  Run.FEvaluateTagStep = [this](std::u16string& Content, std::u16string& Value) {
    const bool Handled = Run.EvaluateTag(Content, Value);
    Value += u'!';
    return Handled;
  };
  EXPECT_EQ(Render(u"\\\\scan(A)\\\\<\\\\A.Name\\\\>\\\\endscan(A)\\\\", {Three}), u"<x!><y!><z!>");
}

}  // namespace
