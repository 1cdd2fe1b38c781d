// Calculation tags and running totals: the expression grouping templates rely on, every
// operand interpretation, result formats, the aggregate functions over registered totals, and
// the errors of each.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/datetime.h"
#include "tests/report/render_fixture.h"

using engine::akGrandAvg;
using engine::akGrandCount;
using engine::akGrandSum;
using engine::akMax;
using engine::akSum;

namespace {

class Calculations : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    People = MakeDataSet({{u"Name", ftString},
                          {u"Net", ftFloat},
                          {u"Vat", ftFloat},
                          {u"Balance", ftFloat},
                          {u"Flag", ftBoolean},
                          {u"Code", ftString},
                          {u"Born", ftDate}},
                         {{u"Johnson", 7.5, 2.5, -12.25, true, u"7", u"2001-05-01"},
                          {u"Bob", 1.0, 0.25, 3.0, false, u"x", TVariant()},
                          {u"Cy", 4.0, TVariant(), 0.0, false, u"", TVariant()}},
                         u"People");
  }

  // The value of a calculation tag (the tag's text without its delimiters).
  std::u16string Calc(const std::u16string& Tag) {
    return Render(u"\\\\" + Tag + u"\\\\", {People});
  }

  // Direct use of the totals: the datasets in place as a run has them.
  void UseDataSets(std::initializer_list<TDataSet*> Sets) {
    std::copy(Sets.begin(), Sets.end(), Run.DS.begin());
  }

  // The ten aggregates of a total, as "Sum Max Min Count Avg | GrandSum ... GrandAvg".
  std::string Aggregates(const std::u16string& Name) {
    std::string Out;
    for (int Kind = akSum; Kind <= akGrandAvg; ++Kind) {
      const double V = Run.GetAggregate(Kind, Name);
      char Buf[32];
      std::snprintf(Buf, sizeof Buf, "%g", V);
      Out += (Kind == akGrandSum ? " | " : Kind == akSum ? "" : " ") + std::string(Buf);
    }
    return Out;
  }

  TMemoryDataSet* People = nullptr;
};

TEST_F(Calculations, OperatorsGroupAsTemplatesWereWrittenFor) {
  const struct {
    const char16_t* Tag;
    const char16_t* Value;
  } kCases[] = {
      {u"=A.Net+A.Vat", u"10"},
      {u"=A.Net+A.Vat:0.00", u"10.00"},
      {u"=10/(3+2)", u"2"},
      {u"=-5+2", u"-3"},
      {u"=2*3+4", u"10"},
      {u"=4+2*3", u"10"},
      {u"= 7 ", u"7"},
      // Chains of subtractions and divisions group from the right.
      {u"=10-3-2", u"9"},
      {u"=8/4/2", u"4"},
      {u"=(10-3)-2", u"5"},
      {u"=(8/4)/2", u"1"},
      {u"=6/2*3", u"9"},
      {u"=2-3*2", u"-4"},
      // A minus after "*" or "/" is a subtraction of an empty (zero) product.
      {u"=3*-4", u"-4"},
      {u"=3*(0-4)", u"-4"},
      // A minus right after "[" belongs to the bracketed argument; what follows "]" is ignored.
      {u"=abs[-5]", u"5"},
      {u"=abs[-5]-2", u"5"},
      {u"=abs[-5]+2", u"7"},
      {u"=abs[ -5]*2", u"10"},
      // Groups inside groups, written back with their sign and all their digits.
      {u"=((1+2)*(3+4))/3", u"7"},
      {u"=(1/3)*3", u"1"},
      {u"=(0.1+0.2)*10:0.0000000000", u"3.0000000000"},
  };
  for (const auto& C : kCases) EXPECT_EQ(Calc(C.Tag), C.Value) << ToUtf8(C.Tag);
}

TEST_F(Calculations, OperandInterpretations) {
  Rep.SetVariables({u"Rate=1.5", u"Word=abc", u"CommaRate=1,5"});
  const struct {
    const char16_t* Tag;
    const char16_t* Value;
  } kCases[] = {
      {u"=1,5+1.5", u"3"},
      {u"=A.#+A.##", u"4"},
      {u"=A.Flag+A.Flag", u"2"},
      {u"=A.Born", u"37012"},
      {u"=A.Code*3", u"21"},
      {u"=abs[A.Balance]", u"12.25"},
      {u"=abs[A.Balance]*2", u"24.5"},
      {u"=strlen[A.Name]", u"7"},
      {u"=strlen[Word]", u"3"},
      {u"=strpos[A.Name, \"son\"]", u"5"},
      {u"=strpos[A.Name, \"SON\"]", u"5"},
      {u"=strposcs[A.Name, \"SON\"]", u"0"},
      {u"=strposcs[A.Name, \"son\"]", u"5"},
      {u"=strpos[A.Name, Word]", u"0"},
      {u"=strpos[A.Name, \"\"]", u"0"},
      {u"=Rate*2", u"3"},
      {u"=rate*2", u"3"},
      {u"=Now[]:#yyyy#", u"1899"},
      {u"=A.Net:#", u"1/6/1900 12:00:00 PM"},
      {u"=A.Net:##", u"1/6/1900 12:00:00 PM"},
      {u"=A.Net:#yyyy-mm-dd hh:nn#", u"1900-01-06 12:00"},
  };
  for (const auto& C : kCases) EXPECT_EQ(Calc(C.Tag), C.Value) << ToUtf8(C.Tag);

  const double Day = Today();
  EXPECT_EQ(Calc(u"=Today[]:#dd.mm.yyyy#"), FormatDateTime(u"dd.mm.yyyy", Day, Rep.FormatSettings));
  EXPECT_EQ(Calc(u"=TODAY[]+30:#dd.mm.yyyy#"),
            FormatDateTime(u"dd.mm.yyyy", Day + 30, Rep.FormatSettings));
  // A number format that begins and ends with "#" is a date-time format.
  EXPECT_EQ(Calc(u"=2:#,##0.#"), FormatDateTime(u",##0.", 2, Rep.FormatSettings));
}

TEST_F(Calculations, FormatsOfResults) {
  Rep.SetDefaultCalcFormat(u"#,##0.00");
  EXPECT_EQ(Calc(u"=1234.5"), u"1,234.50");
  EXPECT_EQ(Calc(u"=1234.5:0"), u"1235");
  Rep.FormatSettings = LocaleFormatSettings("cs_CZ");
  EXPECT_EQ(Calc(u"=A.Net+A.Vat:0.00"), u"10,00");
  // Groups are written back with the locale's separator and read again.
  EXPECT_EQ(Calc(u"=(1/4)*2:0.00"), u"0,50");
  Rep.FormatSettings = LocaleFormatSettings("en_US");
  Rep.SetDefaultCalcFormat(u"");
  Rep.SetConvertScientificFormat(true);
  EXPECT_EQ(Calc(u"=1500:0.00E+00"), u"1.50 x 10\\super 3\\nosupersub ");
  Rep.SetTemplateFormat(tfRTF);
  EXPECT_EQ(Calc(u"=1500:0.00E+00"), u"1.50 x 10\\super 3\\nosupersub ");
}

TEST_F(Calculations, BadExpressions) {
  const struct {
    const char16_t* Tag;
    const char16_t* Message;
  } kTemplateErrors[] = {
      {u"=A.Name+1", u"Calculation error in function \"A.Name\"."},
      {u"=Nothing", u"Calculation error in function \"Nothing\"."},
      {u"=a.Net", u"Calculation error in function \"a.Net\"."},
      {u"=B.Net", u"Calculation error in function \"B.Net\"."},
      {u"=A.Missing", u"Calculation error in function \"A.Missing\"."},
      {u"=Sum[X]", u"Calculation error in function \"Sum[X]\"."},
      {u"=abs[x]", u"Calculation error in function \"abs[x]\"."},
      {u"=abs[]", u"Calculation error in function \"abs[]\"."},
      {u"=3*()", u"Calculation error in function \"()\"."},
      {u"=Sum[B.Nothing]", u"Calculation error in database field \"B.Nothing\"."},
      {u"=(1+2", u"Bracket error in function: \"=(1+2\"."},
      {u"=1+2)", u"Bracket error in function: \"=1+2)\"."},
  };
  for (const auto& C : kTemplateErrors)
    EXPECT_EQ(RenderError<TReportException>(u"\\\\" + std::u16string(C.Tag) + u"\\\\", {People}),
              u"Bad format of template file.\r\n" + std::u16string(C.Message))
        << ToUtf8(C.Tag);

  // Division by zero and overflow end the run with the general exception.
  const struct {
    const char16_t* Tag;
    const char16_t* Message;
  } kGeneralErrors[] = {
      {u"=1/0", u"Calculation \"1/0\" failed.\r\nDivision by zero."},
      {u"=1/(2-2)", u"Calculation \"1/0\" failed.\r\nDivision by zero."},
      // After "/" the minus subtracts from an empty divisor.
      {u"=12/-4", u"Calculation \"12/\" failed.\r\nDivision by zero."},
      {u"=A.Net/(A.Vat*0)", u"Calculation \"A.Net/0\" failed.\r\nDivision by zero."},
      {u"=1E300*1E300", u"Calculation \"1E300*1E300\" failed.\r\nThe result is too large."},
  };
  for (const auto& C : kGeneralErrors) {
    try {
      Render(u"\\\\" + std::u16string(C.Tag) + u"\\\\", {People});
      ADD_FAILURE() << "no error for " << ToUtf8(C.Tag);
    } catch (const TReportException& E) {
      ADD_FAILURE() << "template error for " << ToUtf8(C.Tag) << ": " << ToUtf8(E.Message());
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), C.Message) << ToUtf8(C.Tag);
    }
  }
}

TEST_F(Calculations, TotalsOfGroupsAndOfEverything) {
  auto* Lines = MakeDataSet({{u"Amount", ftFloat}}, {{5.0}, {1.0}, {3.0}, {7.0}, {9.0}}, u"Lines");
  UseDataSets({People, Lines});
  Lines->First();
  Run.RegisterCalcFields(1, u"Amount, Double=b.amount*2, , Ignored");
  ASSERT_EQ(Run.LCalcField.size(), 2u);
  EXPECT_EQ(Run.LCalcField[0]->Name, u"B.AMOUNT");
  EXPECT_EQ(Run.LCalcField[1]->Name, u"DOUBLE");
  EXPECT_EQ(Run.LCalcField[1]->Expression, u"B.AMOUNT*2");
  // Registered and never updated: all zero, the averages too.
  EXPECT_EQ(Aggregates(u"B.Amount"), "0 0 0 0 0 | 0 0 0 0 0");
  for (int I = 0; I < 3; ++I, Lines->Next()) Run.UpdateCalcFields(1);
  EXPECT_EQ(Aggregates(u"b.amount"), "9 5 1 3 3 | 9 5 1 3 3");
  EXPECT_EQ(Aggregates(u"DOUBLE"), "18 10 2 3 6 | 18 10 2 3 6");

  // Registered again (the next expansion of an inner section): a new group, the grand values
  // go on. The new group's minimum is its own even when all values are positive.
  Run.RegisterCalcFields(1, u"Amount");
  EXPECT_EQ(Run.LCalcField.size(), 2u);
  EXPECT_EQ(Aggregates(u"B.AMOUNT"), "0 0 0 0 0 | 9 5 1 3 3");
  for (int I = 0; I < 2; ++I, Lines->Next()) Run.UpdateCalcFields(1);
  EXPECT_EQ(Aggregates(u"B.AMOUNT"), "16 9 7 2 8 | 25 9 1 5 5");
  // Totals of other datasets are not touched by this dataset's update.
  Run.UpdateCalcFields(0);
  EXPECT_EQ(Aggregates(u"DOUBLE"), "50 18 2 5 10 | 50 18 2 5 10");

  // resetcalc frees them: the aggregates fail until a section registers them again.
  std::u16string Value;
  EXPECT_TRUE(Run.EvaluateTag(u"resetcalc", Value));
  EXPECT_TRUE(Run.LCalcField.empty());
  EXPECT_EQ(Run.cf, nullptr);
  try {
    Run.GetAggregate(akSum, u"Ignored");
    ADD_FAILURE();
  } catch (const TReportException& E) {
    EXPECT_EQ(E.Message(),
              u"Bad format of template file.\r\nCalculation error in database field \"Ignored\".");
  }
}

TEST_F(Calculations, NamesAcrossDataSetsAndSectionsWithoutOne) {
  UseDataSets({People});
  People->First();
  Rep.SetVariables({u"Counter=4"});
  Run.RegisterCalcFields(0, u"XY=1");
  Run.RegisterCalcFields(-1, u"XY=2, Counter, Net=A.Net");
  // The same name under two datasets: two totals; the aggregate reads the last one.
  ASSERT_EQ(Run.LCalcField.size(), 4u);
  Run.UpdateCalcFields(0);
  Run.UpdateCalcFields(-1);
  EXPECT_EQ(Run.GetAggregate(akSum, u"xy"), 2);
  EXPECT_EQ(Run.GetAggregate(akSum, u"COUNTER"), 4);
  EXPECT_EQ(Run.GetAggregate(akMax, u"Net"), 7.5);
  EXPECT_EQ(Run.cf, Run.LCalcField.back().get());
  // In expressions.
  EXPECT_EQ(Run.EvaluateExpression(u"Sum[XY]*10+GrandCount[Net]"), 21);
  EXPECT_EQ(Run.EvaluateExpression(u"sum[counter]"), 4);
  EXPECT_EQ(Run.EvaluateExpression(u"Count[Net]xyz"), 1);
}

TEST_F(Calculations, TotalsCountUnreadableValuesAsZeroAndReportFailures) {
  UseDataSets({People});
  People->First();
  Run.RegisterCalcFields(0, u"Name, Code");
  Run.UpdateCalcFields(0);
  People->Next();
  Run.UpdateCalcFields(0);
  // A text that is no number counts 0; "7" counts 7.
  EXPECT_EQ(Run.GetAggregate(akGrandSum, u"A.NAME"), 0);
  EXPECT_EQ(Run.GetAggregate(akGrandCount, u"A.NAME"), 2);
  EXPECT_EQ(Run.GetAggregate(akSum, u"A.CODE"), 7);

  const struct {
    const char16_t* Item;
    const char16_t* Subject;
  } kCases[] = {
      {u"Missing", u"A.MISSING"},
      {u"R=A.Net/0", u"A.NET/0"},
      {u"R=Sum[Nope]", u"SUM[NOPE]"},
      {u"R=(A.Net", u"(A.NET"},
  };
  for (const auto& C : kCases) {
    Run.ClearCalcFields();
    Run.RegisterCalcFields(0, C.Item);
    try {
      Run.UpdateCalcFields(0);
      ADD_FAILURE() << ToUtf8(C.Item);
    } catch (const TReportException& E) {
      EXPECT_EQ(E.Message(),
                u"Bad format of template file.\r\nCalculation error in database field \"" +
                    std::u16string(C.Subject) + u"\".")
          << ToUtf8(C.Item);
    }
  }
}

TEST_F(Calculations, AggregatesEndWithTheRun) {
  UseDataSets({People});
  Run.RegisterCalcFields(0, u"Net");
  // Registered before the run: read in it, gone after it.
  EXPECT_EQ(Render(u"\\\\=Sum[A.Net]\\\\", {People}), u"0");
  EXPECT_TRUE(Run.LCalcField.empty());
  EXPECT_EQ(RenderError<TReportException>(u"\\\\=Sum[A.Net]\\\\", {People}),
            u"Bad format of template file.\r\nCalculation error in database field \"A.Net\".");
  EXPECT_TRUE(Run.LCalcField.empty());
}

}  // namespace

namespace {

// Orders and their lines through whole runs: totals registered by sections, read in records
// and footers, per order and over all orders, together with inline conditions.
class OrderTotals : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    Orders = MakeDataSet({{u"Id", ftInteger}, {u"Net", ftFloat}, {u"Vat", ftFloat}},
                         {{1, 10.0, 2.0}, {2, 20.0, 4.0}, {3, 5.0, 1.0}}, u"Orders");
    Lines = MakeDataSet(
        {{u"OrderId", ftInteger}, {u"Amount", ftFloat}, {u"Note", ftString}},
        {{1, 4.0, u"a"}, {1, 6.0, u"b"}, {2, 20.0, u"c"}, {3, 2.0, u"d"}, {3, 3.0, u"zzz"}},
        u"Lines");
  }
  TMemoryDataSet* Orders = nullptr;
  TMemoryDataSet* Lines = nullptr;
};

TEST_F(OrderTotals, TotalsPerOrderAndOverAllOrders) {
  const std::u16string Template =
      u"\\\\scan(A);calc(Gross=A.Net+A.Vat)\\\\\r\n"
      u"#\\\\A.Id\\\\ \\\\=Sum[Gross]\\\\:"
      u"\\\\scan(B);nofirst;while(B.OrderId = A.Id);calc(Amount, Len=strlen[B.Note])\\\\"
      u" \\\\B.Amount\\\\\\\\iif(B.Amount > 5)\\\\!\\\\endiif\\\\=\\\\=Sum[B.Amount]\\\\"
      u"\\\\scanfooter(B)\\\\"
      u" | \\\\=Sum[B.Amount]\\\\ \\\\=Min[B.Amount]\\\\ \\\\=Max[B.Amount]\\\\ "
      u"\\\\=Avg[B.Amount]\\\\"
      u" \\\\=GrandSum[B.Amount]\\\\ \\\\=GrandMin[B.Amount]\\\\ \\\\=GrandCount[Len]\\\\"
      u"\r\n\\\\endscan(B)\\\\"
      u"\\\\scanfooter(A)\\\\"
      u"gross \\\\=Sum[Gross]:0.00\\\\ avg \\\\=Avg[Gross]:0.0\\\\ lines "
      u"\\\\=GrandSum[B.Amount]\\\\"
      u" chars \\\\=Sum[Len]\\\\\r\n"
      u"\\\\endscan(A)\\\\";
  EXPECT_EQ(Render(Template, {Orders, Lines}),
            u"#1 12: 4=4 6!=10 | 10 4 6 5 10 4 2\r\n"
            u"#2 36: 20!=20 | 20 20 20 20 30 4 3\r\n"
            u"#3 42: 2=2 3=5 | 5 2 3 2.5 35 2 5\r\n"
            u"gross 42.00 avg 14.0 lines 35 chars 4\r\n");
}

TEST_F(OrderTotals, SkippedRecordsAreNotCountedAndEmptySectionsAverageZero) {
  EXPECT_EQ(Render(u"\\\\scan(B);skipif(B.Amount < 4);calc(Amount)\\\\\\\\B.Note\\\\"
                   u"\\\\scanfooter(B)\\\\ \\\\=Count[B.Amount]\\\\ \\\\=Sum[B.Amount]\\\\"
                   u"\\\\endscan(B)\\\\",
                   {Orders, Lines}),
            u"abc 3 30");
  auto* None = MakeDataSet({{u"Amount", ftFloat}}, {}, u"None");
  EXPECT_EQ(Render(u"\\\\scan(A);calc(Amount)\\\\x\\\\scanfooter(A)\\\\"
                   u"\\\\=Avg[A.Amount]\\\\ \\\\=Count[A.Amount]\\\\\\\\endscan(A)\\\\",
                   {None}),
            u"0 0");
}

TEST_F(OrderTotals, FailingTotalsAndResetcalc) {
  EXPECT_EQ(
      RenderError<TReportException>(
          u"\\\\scan(B);calc(R=B.Amount/(B.OrderId-1))\\\\x\\\\endscan(B)\\\\", {Orders, Lines}),
      u"Bad format of template file.\r\nCalculation error in database field "
      u"\"B.AMOUNT/(B.ORDERID-1)\".");
  EXPECT_EQ(
      RenderError<TReportException>(
          u"\\\\scan(B);calc(Amount)\\\\\\\\endscan(B)\\\\\\\\resetcalc\\\\\\\\=Sum[B.Amount]\\\\",
          {Orders, Lines}),
      u"Bad format of template file.\r\nCalculation error in database field \"B.Amount\".");
}

}  // namespace
