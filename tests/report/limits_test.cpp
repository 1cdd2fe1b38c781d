// Limits that stop runaway templates: report size, nesting depth; and values that must not
// put raw control characters into an RTF report.
#include <gtest/gtest.h>

#include "report/report_run.h"
#include "tests/report/render_fixture.h"

namespace {

class Limits : public TRenderTest {
 protected:
  TDataSet* Rows(int N, const std::u16string& Text) {
    std::vector<std::vector<TVariant>> R(size_t(N), {TVariant(Text)});
    return MakeDataSet({{u"Name", ftString}}, R);
  }
};

TEST_F(Limits, ReportSizeStopsTheRunWhereverTheTextGrows) {
  const std::u16string Limit =
      u"The report is larger than the report size limit of 1000 characters.";
  Rep.MaxReportSize = 1000;
  TDataSet* A = Rows(100, std::u16string(20, u'x'));
  // Records of a scan section.
  EXPECT_EQ(RenderError(u"\\\\scan(A)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", {A}), Limit);
  // Padding rows, which need no data.
  EXPECT_EQ(RenderError(u"\\\\scan(B);minrows(1000000)\\\\row\\\\endscan(B)\\\\"), Limit);
  // Included files.
  const std::string Part = Dir.Write("part.txt", std::string(300, 'p'));
  std::u16string Template;
  for (int I = 0; I < 10; ++I) Template += u"\\\\insertrtffile(" + U16(Part) + u")\\\\";
  EXPECT_EQ(RenderError(Template), Limit);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("out.txt"))) << "nothing is written";
  // Up to the limit the report is written.
  Rep.MaxReportSize = 2000;
  EXPECT_EQ(Render(u"\\\\scan(A)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\", {A}).size(), 2000u);
  Rep.MaxReportSize = 0;  // no limit
  EXPECT_EQ(Render(Template).size(), 3000u + 10 * 2);
}

// A width modifier past the limit: such a value could never be written, so it is not built at
// that width (two thousand million blanks take 4 GB), even for a tag the run then declines.
TEST_F(Limits, WidthsPastTheReportSizeLimitAreNotBuilt) {
  Rep.MaxReportSize = 1000;
  const std::u16string Declined = u"a \\\\Nobody:>2000000000\\\\ b";
  EXPECT_EQ(Render(Declined), Declined);
  Rep.SetVariables({u"V=x"});
  EXPECT_EQ(RenderError(u"\\\\V:<2000000000\\\\"),
            u"The report is larger than the report size limit of 1000 characters.");
  const engine::TReportRun& Run = engine::TReportRun::Of(Rep);
  std::u16string Value = u"x";
  Run.ApplyWidth(Value, 0, 2000000000);
  EXPECT_EQ(Value.size(), 1001u);
  // Widths within the limit, and any width without one, are as written.
  Value = u"x";
  Run.ApplyWidth(Value, 4, 0);
  EXPECT_EQ(Value, u"x   ");
  Rep.MaxReportSize = 0;
  Value = u"abcdef";
  Run.ApplyWidth(Value, 0, 3000);
  EXPECT_EQ(Value.size(), 3000u);
}

TEST_F(Limits, NestingDepthStopsDeeplyNestedSections) {
  std::vector<TDataSet*> Sets;
  std::u16string Open, Close;
  for (char16_t L = u'A'; L < u'A' + 8; ++L) {
    Sets.push_back(Rows(1, std::u16string(1, L)));
    Open += u"\\\\scan(" + std::u16string(1, L) + u")\\\\";
    Close = u"\\\\endscan(" + std::u16string(1, L) + u")\\\\" + Close;
  }
  const std::u16string Template = Open + u"\\\\H.Name\\\\" + Close;
  Rep.MaxNestingDepth = 8;
  EXPECT_EQ(RenderError<TReportException>(Template, Sets),
            u"Bad format of template file.\r\nSections are nested deeper than the nesting limit "
            u"of 8 levels.");
  Rep.MaxNestingDepth = 9;  // the template's own level and eight sections
  EXPECT_EQ(Render(Template, Sets), u"H");
}

// Parentheses in a condition are no sections: conditions that nested deeper than the limit
// always worked, and their groups cost no call stack, so the limit does not apply to them.
TEST_F(Limits, NestingDepthLeavesParenthesesInConditionsAlone) {
  const auto Nested = [](int Levels, const std::u16string& Inner) {
    return std::u16string(size_t(Levels), u'(') + Inner + std::u16string(size_t(Levels), u')');
  };
  const std::u16string If = u"\\\\if", Then = u"\\\\yes\\\\elseif\\\\no\\\\endif\\\\";
  Rep.MaxNestingDepth = 8;
  EXPECT_EQ(Render(If + Nested(10, u"1=1") + Then), u"yes");
  EXPECT_EQ(Render(If + Nested(10, u"1=0") + Then), u"no");
  // Groups side by side and chains of joined comparisons.
  std::u16string Wide = u"(1=1)";
  for (int I = 0; I < 300; ++I) Wide += u" and (" + Nested(7, u"2>1") + u")";
  EXPECT_EQ(Render(If + u"(" + Wide + u")" + Then), u"yes");
  // Deeper than any call stack would hold, at the default limit.
  Rep.MaxNestingDepth = 256;
  EXPECT_EQ(Render(If + Nested(200000, u"1=0 or 2>1") + Then), u"yes");
  // An unbalanced group is still a bracket error at any depth.
  EXPECT_EQ(RenderError<TReportException>(If + u"(" + Nested(3000, u"1=1") + Then).substr(0, 55),
            u"Bad format of template file.\r\nBracket error in function");
}

TEST_F(Limits, ControlCharactersInValuesNeverReachAnRtfReport) {
  Rep.SetTemplateFormat(tfRTF);
  TDataSet* A = Rows(1, std::u16string(u"a\0b\x01"
                                       u"c\td",
                                       7));
  const std::string Out = EncodeAnsi(Render(u"{\\rtf1 \\\\A.Name\\\\}", {A}));
  EXPECT_EQ(Out.find('\0'), std::string::npos);
  EXPECT_EQ(Out, "{\\rtf1 abc\td}");
}

}  // namespace
