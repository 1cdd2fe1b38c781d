// Conditions: the operators and their order, numeric against collated text comparison, the
// operands and atoms, groups with not/and/or; if and inline-if blocks with nesting and else
// tags, when each kind is decided, the line break after a condition tag; the case function.
#include <gtest/gtest.h>

#include "tests/report/render_fixture.h"

using engine::ckIf;
using engine::ckInlineIf;

namespace {

// Fixture with two datasets: People, which starts on Smith and has Bob as its second record, and
// Nobody, which has fields but no records. Direct tests go through Condition or fill the run's
// slots themselves, while rendering tests hand the datasets to Render.
class Conditions : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    // Names the collation, so that the expected text order and case rules do not hang on the
    // locale of the machine.
    Rep.CollationLocale = "en_US";
    // The values are picked to tell rules apart: 10 sorts before 9 as text but after it as a
    // number, and the code 007 is a text that reads as a number.
    People = MakeDataSet({{u"Name", ftString},
                          {u"Qty", ftInteger},
                          {u"Code", ftString},
                          {u"Born", ftDate},
                          {u"Active", ftBoolean},
                          {u"Empty", ftString},
                          {u"Price", ftFloat},
                          {u"Grade", ftInteger}},
                         {{u"Smith", 10, u"007", u"2001-05-01", true, u"", 2.5, 2},
                          {u"Bob", 3, u"x", u"1999-12-31", false, u"y", 1.0, 5}},
                         u"People");
    Nobody = MakeDataSet({{u"Name", ftString}}, {}, u"Nobody");
  }

  // Direct evaluation with the datasets in place as a run has them.
  bool Condition(const std::u16string& Text) {
    // Slot 0 is the dataset that conditions call A, slot 1 the one they call B.
    Run.DS[0] = People;
    Run.DS[1] = Nobody;
    return Run.EvaluateCondition(Text);
  }

  // Returns the message of the template error. When none is raised, it records a failure and
  // returns an empty text, so the caller's comparison fails as well.
  std::u16string ConditionError(const std::u16string& Text) {
    try {
      Condition(Text);
    } catch (const TReportException& E) {
      return E.Message();
    }
    ADD_FAILURE() << "no template error for " << ToUtf8(Text);
    return u"";
  }

  TMemoryDataSet* People = nullptr;
  TMemoryDataSet* Nobody = nullptr;
};

// The rows run on the Smith record. A.0 asks whether dataset A is without records, so it is false
// for People and true for the empty B; text after the 0 is ignored. A.@ asks whether A has moved
// past its end.
TEST_F(Conditions, ComparisonsOperandsAndAtoms) {
  Rep.SetVariables({u"Rate=1.5", u"City=Paris"});
  // A field text that reads as a number is rewritten, a quoted one is not: A.Code becomes 7, which
  // equals "7" but not "007". A date without a time counts as midnight, so Born on 2001-05-01 is
  // below noon of that day and not above one second past midnight.
  const struct {
    const char16_t* Condition;
    bool Answer;
  } kCases[] = {
      // Numbers compare as numbers: 10 > 9 although "10" < "9" as text.
      {u"A.Qty > 5", true},
      {u"A.Qty < 9", false},
      {u"A.Qty >= 10", true},
      {u"A.Qty <= 9", false},
      {u"A.Qty <> 10", false},
      {u"A.Qty = 10.0", true},
      {u"A.Qty == 10", true},
      {u"A.Qty > 2*4", true},
      {u"A.Price*4 = 10", true},
      {u"Rate = 1,5", true},
      {u"0.1+0.2 = 0.3", true},
      // Texts: "==" with case, the others without, ordered by collation.
      {u"A.Name = \"smith\"", true},
      {u"A.Name == \"smith\"", false},
      {u"A.Name == \"Smith\"", true},
      {u"A.Name <> \"SMITH\"", false},
      {u"A.Name > \"adams\"", true},
      {u"A.Name < \"zebra\"", true},
      {u"A.Name >= \"SMITH\"", true},
      {u"\"C\u00f4te\" = \"C\u00d4TE\"", true},
      {u"\"c\u00f4te\" = \"cote\"", false},
      {u"A.Name %% \"mi\"", true},
      {u"A.Name %% \"MI\"", true},
      {u"A.Name % \"Sm\"", true},
      {u"A.Name % \"sM\"", true},
      {u"A.Name % \"mi\"", false},
      {u"A.Name %% \"\"", true},
      {u"A.Qty %% 1", true},
      {u"A.Empty = \"\"", true},
      {u"City = \"paris\"", true},
      // A text that reads as a number takes part as that number.
      {u"A.Code = \"007\"", false},
      {u"A.Code = 7", true},
      {u"A.Code = \"7\"", true},
      // The first operator of the list that occurs anywhere decides.
      {u"A.Name = \"x>y\"", false},
      {u"A.Name <> \"a=b\"", true},
      // Dates.
      {u"A.Born >= #20000101#", true},
      {u"A.Born = #20010501#", true},
      {u"A.Born < #20010501120000#", true},
      {u"A.Born > #20010501000001#", false},
      // Atoms.
      {u"\"TRUE\"", true},
      {u" \"FALSE\" ", false},
      {u"A.Active", true},
      {u"A.0", false},
      {u"B.0", true},
      {u"B.0xyz", true},
      {u"A.@", false},
      {u"C.@", false},
      // Groups first, then not, and, or.
      {u"not A.Active", false},
      {u"NOT (A.Qty = 1)", true},
      {u"((A.Qty = 10))", true},
      {u"(A.Qty = 1) and (A.Name = \"Smith\")", false},
      {u"(A.Qty = 10) AND (A.Name = \"Smith\")", true},
      {u"A.Qty = 1 or A.Qty = 10", true},
      // " and " is split before " or ": x or y and z is (x or y) and z.
      {u"A.Qty = 10 or A.Qty = 1 and A.Qty = 2", false},
      {u"A.Qty = 2 and A.Qty = 1 or A.Qty = 10", false},
      {u"(A.Qty = 10 or A.Qty = 1) and A.Qty = 10", true},
      {u"A.Qty = 10 or (A.Qty = 1 and A.Qty = 2)", true},
      // The right side is not looked at when the left decides.
      {u"A.Qty = 1 and Unknown = 1", false},
      {u"A.Qty = 10 or Unknown = 1", true},
      // "not" takes the text up to the next "not ".
      {u"not A.Qty = 1 and not A.Qty = 2", true},
  };
  for (const auto& C : kCases) EXPECT_EQ(Condition(C.Condition), C.Answer) << ToUtf8(C.Condition);

  // The end flag after a move past the last record.
  Run.DS[0] = People;
  Run.GoLast(0);
  // Standing on the last record is not the end yet; it takes this further step to pass it.
  Run.GoNext(0);
  EXPECT_TRUE(Run.EvaluateCondition(u"A.@"));
  // A closed dataset has no records.
  People->Close();
  // The same condition was false above, while People was open with its two records.
  EXPECT_TRUE(Condition(u"A.0"));
}

// ResolveOperand writes the value over its argument and returns whether it is a number. Dates
// become day counts from 1899-12-30, with the time as a fraction: 2000-01-01 is 36526 and noon
// adds 0.5. An unknown field yields an error text and no exception here, although A.Nope as a
// whole condition raises one.
TEST_F(Conditions, OperandValues) {
  Rep.SetVariables({u"City=Paris"});
  Run.DS[0] = People;
  const struct {
    const char16_t* Operand;
    const char16_t* Value;
    bool Number;
  } kCases[] = {
      {u"\"with \"\"quotes\"\"\"", u"with quotes", false},
      {u"#20000101#", u"36526", true},
      {u"#20000101120000#", u"36526.5", true},
      {u"A.Qty*2", u"20", true},
      {u"A.Code", u"7", true},
      {u"A.Name", u"Smith", false},
      {u"City", u"Paris", false},
      {u"A.Nope", u"?Nope?Field \"Nope\" not found.?", false},
  };
  for (const auto& C : kCases) {
    // A copy, because the call overwrites it; the failure messages still need the original
    // operand.
    std::u16string Operand = C.Operand;
    EXPECT_EQ(Run.ResolveOperand(Operand), C.Number) << ToUtf8(C.Operand);
    EXPECT_EQ(Operand, C.Value) << ToUtf8(C.Operand);
  }
  Rep.SetConvertScientificFormat(true);
  std::u16string Big = u"1E20";
  double Number = 0;
  // With the conversion on, the text is turned into RTF markup that no longer parses as a number,
  // so the value itself comes back through the optional second argument.
  EXPECT_TRUE(Run.ResolveOperand(Big, &Number));
  EXPECT_EQ(Big, u"1 x 10\\super 20\\nosupersub ");
  EXPECT_EQ(Number, 1e20);
  Run.DS[1] = Nobody;
  EXPECT_TRUE(Run.EvaluateCondition(u"1E20 > 1E19"));
}

// A group is evaluated and replaced by its answer in quotes, which shows in the errors: (A.Qty =
// 10)(A.Qty = 3) is reported as "TRUE""FALSE". An empty group is an error only once it is reached,
// so it fails on the left of an "or" but goes unnoticed on the right of a true one.
TEST_F(Conditions, GroupsQuotesAndJoinedParts) {
  // Parentheses inside quotes, empty groups, groups side by side and nested, keywords inside
  // quotes and chains of joined parts: each answer ("T", "F") or error as the language gave it
  // when every group was split off its text anew.
  const struct {
    const char16_t* Condition;
    const char16_t* Outcome;
  } kCases[] = {
      {u"A.Name = \"Sm(ith\"", u"F"},
      {u"(A.Name = \"(\") or (A.Qty = 10)", u"T"},
      {u"(\"a)\" = \"a)\") and (A.Qty > 5)", u"T"},
      {u"((A.Name = \"x)(\") or ((A.Qty = 10)))", u"T"},
      {u"(((A.Qty = 10)))", u"T"},
      {u"((A.Qty = 10) and ((A.Name = \"Smith\") or (A.Qty < 0)))", u"T"},
      {u"( A.Qty = 10 )", u"T"},
      {u"\"(\" = \"(\"", u"T"},
      {u"(A.Name % \"Sm\") and (\"x(\" %% \"(\")", u"T"},
      {u"() or A.Qty = 10",
       u"Bad format of template file.\r\nCalculation error in function \"()\"."},
      {u"A.Qty = 10 or ()", u"T"},
      {u"(A.Qty = 10) and ( )",
       u"Bad format of template file.\r\nCalculation error in function \"\"."},
      {u"(A.Qty = 10) and (A.Qty = 3) or ()",
       u"Bad format of template file.\r\nCalculation error in function \"()\"."},
      {u"A.Qty = 10 and (A.Qty > 5 or A.Qty < 0) and not (A.Name = \"Bob\")", u"T"},
      {u"not (A.Qty = 10) or A.Qty = 10", u"F"},
      {u"A.Name = \"x and y\" or A.Qty = 10",
       u"Bad format of template file.\r\nBracket error in function: \"A.Name = \"x\"."},
      {u"A.Qty = 10 or A.Name = \"a or b\"", u"T"},
      {u"A.Qty = 9 or A.Name = \"a or b\"",
       u"Bad format of template file.\r\nBracket error in function: \"A.Name = \"a\"."},
      {u"A.Qty = 9 or A.Qty = 8 or (A.Qty = 10)", u"T"},
      {u"A.Qty = 10 and A.Qty = 10 and A.Qty = 9", u"F"},
      {u"A.Qty = 10 and A.Qty = 10 and A.Qty = 10 or A.Qty = 9", u"T"},
      {u"A.Qty = 9 or A.Qty = 8 or A.Qty = 7 and A.Qty = 10", u"F"},
      {u"A.Qty = 9 or (\"(\" = \")\" or A.Qty = 10)", u"T"},
      {u"(A.Qty = 10) and (A.Name = \"Smith\") and (A.Qty > 1) and (A.Qty < 100)", u"T"},
      {u"(A.Qty = 10 and (A.Name = \"Smith\" and (A.Qty > 1 and (A.Qty < 100))))", u"T"},
      {u"(A.Qty = 10)(A.Qty = 3)",
       u"Bad format of template file.\r\nCalculation error in function \"\"TRUE\"\"FALSE\"\"."},
      {u"(A.Qty = 10) x",
       u"Bad format of template file.\r\nCalculation error in function \"\"TRUE\" x\"."},
  };
  // Two rows worth tracing. In "(A.Qty = 10) and (A.Qty = 3) or ()" the split at "and" comes
  // first, so the right part is "false or ()", which reaches the empty group and fails. In "not
  // (A.Qty = 10) or A.Qty = 10" the "not" covers the whole rest, so the answer is not (true or
  // true), which is false.
  for (const auto& C : kCases) {
    std::u16string Outcome;
    try {
      Outcome = Condition(C.Condition) ? u"T" : u"F";
    } catch (const TReportException& E) {
      Outcome = E.Message();
    }
    EXPECT_EQ(Outcome, C.Outcome) << ToUtf8(C.Condition);
  }
}

// The message names the smallest piece that failed: only the operand for an unquoted Smith, the
// whole comparison when one side is missing. The rows also fix that a date needs its day and a
// valid month, that the dataset letter must be a capital, and that a text field is not a condition
// by itself.
TEST_F(Conditions, ConditionsThatCannotBeEvaluated) {
  const struct {
    const char16_t* Condition;
    const char16_t* Detail;
  } kCases[] = {
      {u"A.Name = Smith", u"Calculation error in function \"Smith\"."},
      {u"A.Name =", u"Calculation error in function \"A.Name =\"."},
      {u"= 1", u"Calculation error in function \"= 1\"."},
      {u"", u"Calculation error in function \"\"."},
      {u"Banana", u"Calculation error in function \"Banana\"."},
      {u"A.Born >= #200001#", u"Calculation error in function \"#200001#\"."},
      {u"A.Born >= #20011301#", u"Calculation error in function \"#20011301#\"."},
      {u"Z.Field", u"Calculation error in function \"Z.Field\"."},
      {u"A.Nope", u"Calculation error in function \"A.Nope\"."},
      {u"A.Name", u"Calculation error in function \"A.Name\"."},
      {u"a.Active", u"Calculation error in function \"a.Active\"."},
      {u"A.Qty = 1 or ()", u"Calculation error in function \"()\"."},
      {u"(A.Qty > 5", u"Bracket error in function: \"(A.Qty > 5\"."},
      // Quotes do not protect the keywords.
      {u"A.Name = \"a and b\"", u"Bracket error in function: \"A.Name = \"a\"."},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(ConditionError(C.Condition),
              u"Bad format of template file.\r\n" + std::u16string(C.Detail))
        << ToUtf8(C.Condition);
}

TEST_F(Conditions, IfBlocksNestWithTheirOwnElseTags) {
  // The elseif tag is the plain else of an if block and takes no condition. With X=1 and Y=0 the
  // outer block keeps the part from a to d, and the inner one picks c, which gives acd. The second
  // half repeats the nesting inside the else part, with tags in capitals.
  const std::u16string Template =
      u"<\\\\if(X = 1)\\\\a\\\\if(Y = 1)\\\\b\\\\elseif\\\\c\\\\endif\\\\d"
      u"\\\\elseif\\\\e\\\\IF(Y = 1)\\\\f\\\\ELSEIF\\\\g\\\\ENDIF\\\\h\\\\endif\\\\>";
  const struct {
    const char16_t* X;
    const char16_t* Y;
    const char16_t* Report;
  } kCases[] = {
      {u"X=1", u"Y=1", u"<abd>"},
      {u"X=1", u"Y=0", u"<acd>"},
      {u"X=0", u"Y=1", u"<efh>"},
      {u"X=0", u"Y=0", u"<egh>"},
  };
  for (const auto& C : kCases) {
    Rep.SetVariables({C.X, C.Y});
    EXPECT_EQ(Render(Template), C.Report) << ToUtf8(C.X) << " " << ToUtf8(C.Y);
  }
  Rep.SetVariables({u"X=1"});
  const struct {
    const char16_t* Template;
    const char16_t* Report;
  } kMore[] = {
      {u"1\\\\if(X=1)\\\\a\\\\endif\\\\2\\\\if(X=2)\\\\b\\\\endif\\\\3", u"1a23"},
      {u"\\\\if(X=2)\\\\a\\\\endif\\\\", u""},
      // Any tag that begins with "if" opens a block; its word is not looked at.
      {u"\\\\ifnot(X = 1)\\\\a\\\\elseif\\\\b\\\\endif\\\\", u"a"},
      // Else and end tags without a block are not block tags.
      {u"a\\\\endif\\\\b\\\\elseif\\\\c", u"a\\\\endif\\\\b\\\\elseif\\\\c"},
      // Blocks of the two kinds are independent.
      {u"\\\\if(X=1)\\\\\\\\iif(X=2)\\\\a\\\\elseiif\\\\b\\\\endiif\\\\\\\\endif\\\\", u"b"},
      {u"\\\\iif(X=1)\\\\\\\\if(X=2)\\\\a\\\\elseif\\\\b\\\\endif\\\\\\\\endiif\\\\", u"b"},
      // The chosen text of an inline block holds blocks of its own.
      {u"\\\\iif(X=1)\\\\<\\\\iif(X=1)\\\\a\\\\endiif\\\\>\\\\endiif\\\\", u"<a>"},
  };
  for (const auto& C : kMore) EXPECT_EQ(Render(C.Template), C.Report) << ToUtf8(C.Template);
}

TEST_F(Conditions, IfBlocksAreDecidedBeforeTheRecordsMoveInlineIfsWhereTheyStand) {
  // All if blocks are settled while the dataset stands on Smith, so both give the capital letter,
  // even the one behind next(A). The inline block is reached after the move to Bob, whose Qty is
  // 3, and gives y.
  const std::u16string Template =
      u"\\\\if(A.Qty = 10)\\\\X\\\\elseif\\\\x\\\\endif\\\\\\\\next(A)\\\\"
      u"\\\\iif(A.Qty = 10)\\\\Y\\\\elseiif\\\\y\\\\endiif\\\\"
      u"\\\\if(A.Qty = 10)\\\\Z\\\\elseif\\\\z\\\\endif\\\\";
  EXPECT_EQ(Render(Template, {People}), u"XyZ");
  // Inline blocks inside a value that holds tags are decided with its tags.
  People->First();
  // The value needs the first record again. There the first inline block gives ten, and the
  // second, false and without an else tag, gives nothing.
  Rep.SetVariables(
      {u"Val=\\\\iif(A.Qty = 10)\\\\ten\\\\elseiif\\\\other\\\\endiif\\\\ and "
       u"\\\\iif(A.Qty = 3)\\\\three\\\\endiif\\\\."});
  EXPECT_EQ(Render(u"[\\\\Val\\\\]", {People}), u"[ten and .]");
}

TEST_F(Conditions, LineBreakAfterTheConditionTag) {
  // Only the break right after the tag that opens the chosen part is removed, be it the if or the
  // else tag. The breaks before the else tag and after the end tag stay, so "then" is still
  // followed by two of them.
  const std::u16string Template =
      u"\\\\if(X = 1)\\\\\r\nthen\r\n\\\\elseif\\\\\r\nelse\r\n\\\\endif\\\\\r\nafter";
  const struct {
    const char16_t* X;
    bool Extract;
    // The variable switches the removal on without the component's property. Its name matches in
    // either case, and of the values tried only 1 has an effect.
    const char16_t* Line;
    const char16_t* Report;
  } kCases[] = {
      {u"X=1", false, u"", u"\r\nthen\r\n\r\nafter"},
      {u"X=0", false, u"", u"\r\nelse\r\n\r\nafter"},
      {u"X=1", true, u"", u"then\r\n\r\nafter"},
      {u"X=0", true, u"", u"else\r\n\r\nafter"},
      {u"X=1", false, u"IF_ExtractLine=1", u"then\r\n\r\nafter"},
      {u"X=0", false, u"if_extractline=1", u"else\r\n\r\nafter"},
      {u"X=1", false, u"IF_ExtractLine=2", u"\r\nthen\r\n\r\nafter"},
  };
  for (const auto& C : kCases) {
    Rep.SetExtractEOLAfterIf(C.Extract);
    Rep.SetVariables({C.X, C.Line});
    EXPECT_EQ(Render(Template), C.Report) << ToUtf8(C.X) << C.Extract << ToUtf8(C.Line);
  }
  // The name may also come from the application.
  Rep.SetExtractEOLAfterIf(false);
  Rep.SetVariables({u"X=1"});
  Rep.SetOnUserCalc([](DEZIDizezu2*, std::u16string& Name, bool& Replace) {
    // The handler answers by writing over the name and setting Replace. The comma keeps both
    // assignments under the if, so other names pass through unchanged.
    if (Name == u"IF_ExtractLine") Name = u"1", Replace = true;
  });
  EXPECT_EQ(Render(Template), u"then\r\n\r\nafter");
  // In an RTF template the line break is "\par ".
  Rep.SetTemplateFormat(tfRTF);
  // The break after the opening tag goes together with its trailing space, while the one after the
  // end tag stays.
  EXPECT_EQ(Render(u"\\\\iif(X=1)\\\\\\par a\\\\endiif\\\\\\par b"), u"a\\par b");
}

// The error quotes the text from the unclosed tag onwards. In the second row the only end tag
// belongs to the inner block, which leaves the outer one open; in the third an endif does not
// close an iif.
TEST_F(Conditions, BlocksWithoutTheirEndTag) {
  Rep.SetVariables({u"X=1"});
  // Long enough to be cut. The message takes the first 100 characters from the tag on and then
  // drops the backslashes: the tag with its four backslashes has 11, which leaves 89 of the 150.
  const std::u16string Long(150, u'x');
  const struct {
    std::u16string Template;
    std::u16string Subject;
  } kCases[] = {
      {u"a\\\\if(X = 1)\\\\abc", u"if(X = 1)abc-endif"},
      {u"\\\\if(X=1)\\\\\\\\if(X=1)\\\\b\\\\endif\\\\", u"if(X=1)if(X=1)bendif-endif"},
      {u"\\\\iif(X=1)\\\\a\\\\endif\\\\", u"iif(X=1)aendif-endiif"},
      {u"\\\\if(X=1)\\\\" + Long, u"if(X=1)" + Long.substr(0, 89) + u"-endif"},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(RenderError<TReportException>(C.Template),
              u"Bad format of template file.\r\n\"" + C.Subject + u"\" not found.")
        << ToUtf8(C.Template);
  // The block is complete here, so the error comes from its condition.
  EXPECT_EQ(RenderError<TReportException>(u"\\\\if(X = )\\\\a\\\\endif\\\\"),
            u"Bad format of template file.\r\nCalculation error in function \"X =\".");
}

// Positions count from 1, and 0 means the block has no else tag of its own. In the second row the
// nested block fills positions 2 to 31 and its else tag is skipped, so the answer is the one
// behind d, at 33.
TEST_F(Conditions, FindElseTagSkipsNestedBlocks) {
  const struct {
    const char16_t* Block;
    size_t Else;
  } kCases[] = {
      {u"a\\\\elseif\\\\b", 2},
      {u"a\\\\if(x)\\\\b\\\\elseif\\\\c\\\\endif\\\\d\\\\ELSEIF\\\\e", 33},
      {u"a\\\\if(x)\\\\b\\\\elseif\\\\c\\\\endif\\\\d", 0},
      {u"\\\\if(x)\\\\\\\\if(y)"
       u"\\\\\\\\elseif\\\\\\\\endif\\\\\\\\elseif\\\\\\\\endif\\\\\\\\elseif\\\\",
       57},
      {u"abc", 0},
  };
  for (const auto& C : kCases) EXPECT_EQ(Run.FindElseTag(ckIf, C.Block), C.Else) << ToUtf8(C.Block);
  // The 2 is where the outer block's opening tag starts. The first end tag, at 22, closes the
  // inner block, so the outer one ends at 32.
  EXPECT_EQ(
      Run.FindBlockEnd(ckInlineIf, 2, u"x\\\\iif(1)\\\\\\\\iif(2)\\\\\\\\endiif\\\\\\\\endiif\\\\"),
      32u);
}

// Ten thousand blocks, each outer one holding an inner one. Every unit must give "ac.": X = 1
// keeps the outer first part, X = 2 fails and picks the inner else. One wrongly paired tag would
// spoil the text.
TEST_F(Conditions, ManyBlocksInOneText) {
  Rep.SetVariables({u"X=1"});
  std::u16string Template, Expected;
  for (int I = 0; I < 5000; ++I) {
    Template +=
        u"\\\\if(X = 1)\\\\a\\\\if(X = "
        u"2)\\\\b\\\\elseif\\\\c\\\\endif\\\\\\\\elseif\\\\d\\\\endif\\\\.";
    Expected += u"ac.";
  }
  EXPECT_EQ(Render(Template), Expected);
}

// After the tested operand come arms parted by semicolons, each with an operator and value, a
// comma and a result; the first that holds wins. A result may be a field, and 007 keeps its zeros
// there. An empty arm ends the search, even before #ELSE#. The row with the single arm ">5, x"
// gives nothing although 10 > 5. Text after a second comma is ignored, and ":<4:" cuts small to
// smal.
TEST_F(Conditions, CaseFunction) {
  const struct {
    const char16_t* Tag;
    const char16_t* First;
    const char16_t* Second;
  } kCases[] = {
      {u"case(A.Grade; =1, excellent; =2, good; #ELSE#, other)", u"good", u"other"},
      {u"case(A.Qty; <10, few; >=10, many; #else#, none)", u"many", u"few"},
      {u"case(A.Name; =\"bob\", A.Qty; %\"S\", A.Code)", u"007", u"3"},
      {u"case(A.Qty; >5, x)", u"", u""},
      {u"case(A.Qty; >50, big)", u"", u""},
      {u"case(A.Qty; ; #ELSE#, skipped)", u"", u""},
      {u"case(A.Qty)", u"", u""},
      {u"case(A.Qty; >5, big, ignored; #ELSE#,small:<4:)", u"big", u"smal"},
  };
  for (const auto& C : kCases) {
    const std::u16string Tag = u"[\\\\" + std::u16string(C.Tag) + u"\\\\]";
    // The tag stands on both sides of next(A), so one render gives the answer for Smith and then
    // for Bob.
    EXPECT_EQ(Render(Tag + u"\\\\next(A)\\\\" + Tag, {People}),
              u"[" + std::u16string(C.First) + u"][" + std::u16string(C.Second) + u"]")
        << ToUtf8(C.Tag);
    // Back to Smith, since the render has left the dataset on Bob.
    People->First();
  }
  // The value in an arm follows the operand rules of conditions, so an unquoted word raises an
  // error instead of merely not matching.
  EXPECT_EQ(RenderError<TReportException>(u"\\\\case(A.Qty; =Banana, x)\\\\", {People}),
            u"Bad format of template file.\r\nCalculation error in function \"Banana\".");
}

}  // namespace
