// Lint: for each code a small template holding exactly that problem, with its place, and the
// same template mended linting clean; the places in RTF files; the checks against data; the
// template contract.
#include "report/lint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/utf.h"
#include "report/RTFReport2.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

namespace {

// Fixture for tests that write a template to a temporary directory, lint it through one report
// object and compare the findings as a short string. Rep, Dir and the datasets live as long as one
// test, so variables set on Rep stay in force for each later LintText call of that test.
class Lint : public ::testing::Test {
 protected:
  // The code page is state outside the fixture, so the old value is kept before it changes. Page
  // 1252 is a single-byte page, and the fixed en_US settings keep number and date formats
  // independent of the machine's locale.
  void SetUp() override {
    FSavedCodePage = AnsiCodePage();
    SetAnsiCodePage(1252);
    Rep.FormatSettings = LocaleFormatSettings("en_US");
  }
  // Needed even when a test sets the page itself: BytesAndDecodedTextGiveTheSameReport ends with
  // page 932 in force, which would otherwise leak into the next test.
  void TearDown() override { SetAnsiCodePage(FSavedCodePage); }

  // Writes Template under Name, points Rep at that file and lints it. The extension in Name goes
  // with the kind of template, .rtf or .txt. With DataSets empty, a tag such as A.Name passes
  // without any dataset behind it; the field, dataset and format findings need the datasets. Their
  // position gives the letter: the first one is A.
  TLintReport LintText(const std::string& Name, const std::string& Template,
                       std::vector<TDataSet*> DataSets = {}) {
    Rep.SetReportFile(U16(Dir.Write(Name, Template)));
    return LintTemplate(Rep, DataSets);
  }

  // "code line:column" for each problem, joined by "; ".
  static std::string Dump(const TLintReport& R) {
    // Order is kept and a clean report gives an empty string, so one comparison catches missing,
    // extra, misplaced and reordered problems. Message, Tag, Context and Severity are not in the
    // string and need checks of their own.
    std::string S;
    for (const TLintProblem& P : R.Problems)
      S += (S.empty() ? "" : "; ") + P.Code + " " + std::to_string(P.Line) + ":" +
           std::to_string(P.Column);
    return S;
  }

  // Builds an open dataset from rows whose values stand in the order of Fields. The fixture keeps
  // ownership; the returned pointer is valid until the test ends and must not be deleted.
  TMemoryDataSet* MakeDataSet(const std::vector<TFieldDef>& Fields,
                              const std::vector<std::vector<TVariant>>& Rows) {
    auto D = std::make_unique<TMemoryDataSet>(Fields);
    for (const auto& Row : Rows) D->AppendRecord(Row);
    D->Open();
    FDataSets.push_back(std::move(D));
    return FDataSets.back().get();
  }

  // Declared before Rep, so it is destroyed after it: the directory outlives the report object
  // that points into it.
  TTempDir Dir;
  DEZIDizezu2 Rep;

 private:
  int FSavedCodePage = 0;
  // Holds pointers rather than objects, so an address handed out by MakeDataSet stays valid when
  // the vector grows.
  std::vector<std::unique_ptr<TMemoryDataSet>> FDataSets;
};

// Text templates: the file holds two backslashes on each side of a tag.
TEST_F(Lint, EachCodeAtItsPlaceAndTheMendedTemplateClean) {
  // Four backslashes in a literal are two characters in the file, and columns count those
  // characters. For example, the tag scan(A) takes 2 + 7 + 2 = 11 characters, so a tag right after
  // it is found at 1:12. In the else-text row, the if tag takes 14 and the letter a one more,
  // which puts else at 1:16.
  const struct {
    // The code that each problem of the bad template must carry; a second problem of another code
    // fails the row.
    const char* Code;
    const char* Bad;
    const char* Found;  // the dump of the bad template's report
    // Must give an empty report under the same variables and files, which shows that the rule does
    // not fire on the correct form next to the wrong one.
    const char* Mended;
  } kCases[] = {
      {"section-unclosed", "Head\n\\\\scan(A)\\\\\\\\A.Name\\\\\n", "section-unclosed 2:1",
       "Head\n\\\\scan(A)\\\\\\\\A.Name\\\\\n\\\\endscan(A)\\\\"},
      {"section-unopened", "x \\\\endscan(B)\\\\", "section-unopened 1:3", "x"},
      {"section-unopened", "\\\\scanfooter(A)\\\\", "section-unopened 1:1", ""},
      {"section-same-dataset",
       "\\\\scan(A)\\\\\\\\scan(A)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\\\\\endscan(A)\\\\",
       "section-same-dataset 1:12",
       "\\\\scan(A)\\\\\\\\scan(B)\\\\\\\\A.Name\\\\\\\\endscan(B)\\\\\\\\endscan(A)\\\\"},
      {"section-option", "\\\\scan(A);sepp(,)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\",
       "section-option 1:1", "\\\\scan(A);sep(,)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\"},
      {"section-option", "\\\\scan(A);maxrows(ten)\\\\\\\\endscan(A)\\\\", "section-option 1:1",
       "\\\\scan(A);maxrows(10)\\\\\\\\endscan(A)\\\\"},
      {"block-unclosed", "a\n  \\\\if(\"TRUE\")\\\\yes", "block-unclosed 2:3",
       "a\n  \\\\if(\"TRUE\")\\\\yes\\\\endif\\\\"},
      {"block-unopened", "text\\\\endif\\\\", "block-unopened 1:5", "text"},
      {"block-unopened", "\\\\elseiif\\\\", "block-unopened 1:1", ""},
      {"condition", "\\\\scan(A)\\\\\\\\iif(A.Name = Smith)\\\\x\\\\endiif\\\\\\\\endscan(A)\\\\",
       "condition 1:12",
       "\\\\scan(A)\\\\\\\\iif(A.Name = \"Smith\")\\\\x\\\\endiif\\\\\\\\endscan(A)\\\\"},
      {"condition", "\\\\if(\"TRUE\" and)\\\\x\\\\endif\\\\", "condition 1:1",
       "\\\\if(\"TRUE\" and \"TRUE\")\\\\x\\\\endif\\\\"},
      {"unknown-function", "\\\\str_uper(A.Name)\\\\", "unknown-function 1:1",
       "\\\\str_upper(A.Name)\\\\"},
      {"unknown-function", "Sum: \\\\total(A.Qty)\\\\", "unknown-function 1:6",
       "Sum: \\\\=A.Qty\\\\"},
      {"argument-count", "\\\\str_part(A.Name, 1)\\\\", "argument-count 1:1",
       "\\\\str_part(A.Name, 1, 2)\\\\"},
      {"total-unregistered", "\\\\=Sum[Total]\\\\", "total-unregistered 1:1",
       "\\\\scan(A);calc(Total=A.Qty)\\\\\\\\endscan(A)\\\\\\\\=Sum[Total]\\\\"},
      {"total-before-section",
       "\\\\=Sum[Total]\\\\\n\\\\scan(A);calc(Total=A.Qty)\\\\\\\\endscan(A)\\\\",
       "total-before-section 1:1",
       "\\\\scan(A);calc(Total=A.Qty)\\\\\\\\endscan(A)\\\\\n\\\\=Sum[Total]\\\\"},
      {"total-name", "\\\\scan(A);calc(T=A.Qty)\\\\\\\\endscan(A)\\\\\\\\=Sum[T]\\\\",
       "total-name 1:1", "\\\\scan(A);calc(Tt=A.Qty)\\\\\\\\endscan(A)\\\\\\\\=Sum[Tt]\\\\"},
      {"include-missing", "\\\\insertfile(nope.txt)\\\\", "include-missing 1:1",
       "\\\\insertfile(part.txt)\\\\"},
      {"include-recursive", "\\\\insertfile(loop.txt)\\\\", "include-recursive 1:1",
       "\\\\insertfile(part.txt)\\\\"},
      {"picture-option", "\\\\picture(Logo):w=20;hight=30\\\\", "picture-option 1:1",
       "\\\\picture(Logo):w=20;h=30\\\\"},
      {"picture-option", "\\\\picture(Logo:wcm=two)\\\\", "picture-option 1:1",
       "\\\\picture(Logo:wcm=2,5)\\\\"},
      {"picture-option", "Logo: \\\\picture(Gone)\\\\", "picture-option 1:7",
       "Logo: \\\\picture(Logo)\\\\"},
      {"picture-option", "\\\\barcode(\"12\"):type=Code128B;showcode;rotate=left\\\\",
       "picture-option 1:1", "\\\\barcode(\"12\"):type=Code128B;showcode;rotate=90\\\\"},
      {"barcode-type", "\\\\barcode(\"4006381333931\"):type=EAN13\\\\", "barcode-type 1:1",
       "\\\\barcode(\"4006381333931\"):type=CodeEAN13\\\\"},
      {"barcode-type", "\\\\barcode(A.Code)\\\\", "barcode-type 1:1",
       "\\\\barcode(A.Code):type=Code39\\\\"},
      {"barcode-value", "\\\\barcode(\"40063813339X\"):type=CodeEAN13\\\\", "barcode-value 1:1",
       "\\\\barcode(\"400638133393\"):type=CodeEAN13\\\\"},
      {"barcode-value", "\\\\barcode(Shop):type=CodeEAN13\\\\", "barcode-value 1:1",
       "\\\\barcode(Shop):type=Code128B\\\\"},
      {"barcode-value", "\\\\barcode(\"ABC\"):type=CodeEANAuto\\\\", "barcode-value 1:1",
       "\\\\barcode(\"4006381\"):type=CodeEANAuto\\\\"},
      {"numtotext-option", "\\\\numtotext(\"12x\")\\\\", "numtotext-option 1:1",
       "\\\\numtotext(\"12\")\\\\"},
      {"numtotext-option", "\\\\numtotext(A.Qty):a;b;EN;x\\\\", "numtotext-option 1:1",
       "\\\\numtotext(A.Qty):a;b;EN\\\\"},
      {"tag-declined", "\\\\Typo.Name\\\\ costs (5 \\\\A.Name\\\\", "tag-declined 1:1",
       "\\\\A.Name\\\\ costs (5 \\\\A.Name\\\\"},
      {"bracket", "\\\\str_upper(A.Name\\\\", "bracket 1:1", "\\\\str_upper(A.Name)\\\\"},
      {"bad-dataset", "\\\\next(AB)\\\\", "bad-dataset 1:1", "\\\\next(A)\\\\"},
      {"unknown-name", "Hello \\\\Company\\\\.", "unknown-name 1:7", "Hello \\\\Shop\\\\."},
      {"unknown-name", "\\\\picture(Lgo)\\\\", "unknown-name 1:1", "\\\\picture(Logo)\\\\"},
      {"unknown-name", "\\\\barcode(Shp):type=Code128B\\\\", "unknown-name 1:1",
       "\\\\barcode(Shop):type=Code128B\\\\"},
      {"condition-field", "\\\\iif(A.Qty > 5)\\\\big\\\\endiif\\\\", "condition-field 1:1",
       "\\\\scan(A)\\\\\\\\iif(A.Qty > 5)\\\\big\\\\endiif\\\\\\\\endscan(A)\\\\"},
      {"else-text", "\\\\if(\"TRUE\")\\\\a\\\\else\\\\b\\\\endif\\\\", "else-text 1:16",
       "\\\\if(\"TRUE\")\\\\a\\\\elseif\\\\b\\\\endif\\\\"},
  };
  // Lets the mended include rows resolve. The name nope.txt is never written, which is what makes
  // its row a missing include.
  Dir.Write("part.txt", "included");
  // Closes a cycle: t.txt includes loop.txt, which includes t.txt again. It works only because the
  // loop below lints its templates under the name t.txt.
  Dir.Write("loop.txt", "\\\\insertfile(t.txt)\\\\");
  // An empty file is enough here: the picture rows that use Logo lint clean without any image
  // data.
  const std::string Logo = Dir.Write("logo.png", "");
  // Shop holds letters, so CodeEAN13 refuses it while Code128B takes it. Gone is a known variable
  // whose file does not exist, which gives picture-option; the misspelt Lgo is no variable at all,
  // which gives unknown-name.
  Rep.SetVariables({u"Shop=Tagsift", U16("Logo=" + Logo), U16("Gone=" + Dir.File("gone.png"))});
  for (const auto& C : kCases) {
    const TLintReport Bad = LintText("t.txt", C.Bad);
    EXPECT_EQ(Dump(Bad), C.Found) << C.Bad;
    for (const TLintProblem& P : Bad.Problems) {
      EXPECT_EQ(P.Code, C.Code);
      EXPECT_FALSE(P.Message.empty());
      EXPECT_FALSE(P.Tag.empty()) << C.Bad;
      // The two iterators are taken from separate calls and compared, so LintRules() has to return
      // the same container each time.
      const auto Rule = std::find_if(LintRules().begin(), LintRules().end(),
                                     [&](const TLintRule& R) { return P.Code == R.Code; });
      // Stops the test before the end iterator is dereferenced on the next line, in case a problem
      // carries a code that the rule table does not list.
      ASSERT_NE(Rule, LintRules().end()) << P.Code;
      EXPECT_EQ(P.Severity, Rule->Severity) << P.Code;
    }
    // Overwrites the bad template under the same name, so the include cycle through loop.txt still
    // leads to the template being linted.
    EXPECT_EQ(Dump(LintText("t.txt", C.Mended)), "") << C.Mended;
  }
}

TEST_F(Lint, SeveralProblemsAreAllReportedInFileOrder) {
  const TLintReport R =
      LintText("t.txt", "\\\\scan(A)\\\\\n\\\\endif\\\\ \\\\foo(1)\\\\\n\\\\=Sum[Nothing]\\\\");
  EXPECT_EQ(Dump(R),
            "section-unclosed 1:1; block-unopened 2:1; unknown-function 2:11; "
            "total-unregistered 3:1");
}

TEST_F(Lint, RtfPlacesCountTheFileAsTheEngineReadsIt) {
  // Lines count LF; columns count the characters of the line, an escape such as \'e9 as its
  // four; CR LF pairs a run deletes still count where they stand in the file.
  const struct {
    const char* Rtf;
    const char* Found;
  } kCases[] = {
      {"{\\rtf1\r\n\\'e9t\\'e9 \\\\endscan(A)\\\\}", "section-unopened 2:11"},
      {"{\\rtf1 \\\\A.Na\r\nme\\\\ \\\\endscan(B)\\\\}", "section-unopened 2:6"},
      {"{\\rtf1\r\r\n\n\\\\endif\\\\}", "block-unopened 3:1"},
      {"{\\rtf1 {\\pict\\\\endif\\\\}\n \\\\endif\\\\}", "block-unopened 2:2"},
      {"{\\rtf1 \\\\A.Na\\b me\\\\}", "tag-damaged 1:8"},
      {"{\\rtf1 \\\\a\\cell b\\\\}", "tag-unrepairable 1:8"},
      {"{\\rtf1 Code: {\\b \\\\barcode(\"1\"):type=Nope\\\\}}", "barcode-type 1:18"},
      // A field picture's escaped backslashes are no tag delimiters and keep their width.
      {"{\\rtf1 {\\field{\\*\\fldinst DATE \\\\@\"d\\\\.M\"}} \\\\endif\\\\}",
       "block-unopened 1:45"},
  };
  for (const auto& C : kCases) EXPECT_EQ(Dump(LintText("t.rtf", C.Rtf)), C.Found) << C.Rtf;
}

TEST_F(Lint, RtfTagsAreLintedAsTheRunRepairsThem) {
  // The diagnosis names what the word processor did; the other checks see the repaired text.
  const struct {
    const char* Rtf;
    // A damaged tag can appear twice at one place: first tag-damaged, then whatever its repaired
    // text gives. The split endscan(B) is reported as damaged and as section-unopened, both at
    // 1:8. Places still refer to the file as it was before the repair.
    const char* Found;
    const char* Says;  // in the first problem's message
  } kCases[] = {
      {"{\\rtf1 \\\\A.Na}{me\\\\}", "tag-damaged 1:8", "(run-split)"},
      // The line end after a control word is the blank that ends it, as the run reads it.
      {"{\\rtf1 \\\\A.}{\\loch\r\nName\\\\ \\\\endif\\\\}", "tag-damaged 1:8; block-unopened 2:8",
       "(run-split)"},
      {"{\\rtf1 \\\\if(\\u8220?TRUE\\u8221?)\\\\x\\\\endif\\\\}", "tag-damaged 1:8",
       "unicode-escape, other"},
      {"{\\rtf1 \\\\endsc{\\*\\bkmkstart m}an(B)\\\\}", "tag-damaged 1:8; section-unopened 1:8",
       "(bookmark)"},
      // The comment's own doubled backslashes do not end the tag.
      {"{\\rtf1 \\\\endif{\\*\\annotation see \\\\x\\\\}\\\\ end}",
       "tag-damaged 1:8; block-unopened 1:8", "(comment)"},
      {"{\\rtf1 x\\par \\\\a\\cell b\\\\}", "tag-unrepairable 1:14",
       "a table-cell boundary inside the tag"},
      {"{\\rtf1 \\\\A.Name\\\\}", "", ""},
  };
  for (const auto& C : kCases) {
    const TLintReport R = LintText("t.rtf", C.Rtf);
    EXPECT_EQ(Dump(R), C.Found) << C.Rtf;
    // The intact tag has no problem to look into, and as the comparison above does not stop the
    // test, this also keeps the index below in range when an expected problem is missing.
    if (R.Problems.empty()) continue;
    // Looks at the first problem only, because the damage is listed ahead of the findings on the
    // repaired text.
    EXPECT_NE(ToUtf8(R.Problems[0].Message).find(C.Says), std::string::npos)
        << C.Rtf << ": " << ToUtf8(R.Problems[0].Message);
  }
}

TEST_F(Lint, ContextShowsTheVisibleTextAroundTheTag) {
  const TLintReport R = LintText("t.rtf",
                                 "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard Dear {\\b customer}, your "
                                 "\\\\Compnay\\\\ team\\par}");
  // Stops the test when there is no problem, since the lines below index the first one.
  ASSERT_EQ(R.Problems.size(), 1u);
  EXPECT_EQ(R.Problems[0].Code, "unknown-name");
  EXPECT_EQ(R.Problems[0].Tag, u"Compnay");
  // The font table and the bold codes leave no trace. In RTF a doubled backslash is one visible
  // backslash, so the tag's delimiters appear singly here, while Tag holds the text without them.
  EXPECT_EQ(ToUtf8(R.Problems[0].Context), "Dear customer, your \\Compnay\\ team");
}

// A single-byte page is linted on the file's bytes, another page on its decoded text: an ASCII
// template gives the same report both ways, every field of every problem alike.
TEST_F(Lint, BytesAndDecodedTextGiveTheSameReport) {
  // Far more codes than visible text before and after a tag.
  std::string ManyCodes;
  while (ManyCodes.size() < 700) ManyCodes += "\\b\\i0\\cf1 ";
  // ManyCodes grows by ten characters a round and ends at 700. The rows cover line ends of several
  // kinds, split and unrepairable tags, tags inside pictures, a field picture and plain text,
  // where a position in bytes and one in decoded text could drift apart.
  const struct {
    const char* Name;
    std::string Template;
  } kCases[] = {
      {"t.rtf",
       "{\\rtf1\r\n\\pard Dear {\\b customer},\r\n your \\\\Compnay\\\\ team\\par\r\n"
       "\\\\A.Na}{me\\\\ \\\\endif\\\\\r\r\n\n\\\\Typo.Name\\\\ costs (5 "
       "\\\\A.Name\\\\ more}"},
      {"t.rtf",
       "{\\rtf1 {\\pict\\pngblip 0a1b\r\n2c\\\\endif\\\\}\\\\endif\\\\ x "
       "{\\*\\bkmkstart m}\\\\endsc{\\*\\bkmkstart m}an(B)\\\\ \\\\a\\cell b\\\\}"},
      {"t.rtf", "{\\rtf1 Head " + ManyCodes + "\\\\Nope\\\\ " + ManyCodes + " tail}"},
      {"t.rtf", "{\\rtf1 {\\field{\\*\\fldinst DATE \\\\@\"d\\\\.M\"}} \\\\endif\\\\}"},
      {"t.txt", "Head\r\n\\\\scan(A)\\\\\r\n\n\n\\\\foo(1)\\\\  \\\\Shop\\\\.\n"},
  };
  for (const auto& C : kCases) {
    // Set again in each round because the previous one left page 932 in force. Page 1252 takes the
    // path over the file's bytes, and the multi-byte page 932 the path over decoded text.
    SetAnsiCodePage(1252);
    const TLintReport Bytes = LintText(C.Name, C.Template);
    SetAnsiCodePage(932);
    const TLintReport Decoded = LintText(C.Name, C.Template);
    // Two empty reports would be equal and prove nothing about the two paths.
    ASSERT_FALSE(Bytes.Problems.empty()) << C.Template;
    // Equal dumps also mean equally many problems, so the loop below can index both reports with
    // I.
    ASSERT_EQ(Dump(Bytes), Dump(Decoded)) << C.Template;
    for (size_t I = 0; I < Bytes.Problems.size(); ++I) {
      const TLintProblem &A = Bytes.Problems[I], &B = Decoded.Problems[I];
      // Context, Tag and Message are compared one by one because the dump leaves them out.
      EXPECT_EQ(ToUtf8(A.Context), ToUtf8(B.Context)) << C.Template;
      EXPECT_EQ(ToUtf8(A.Tag), ToUtf8(B.Tag)) << C.Template;
      EXPECT_EQ(ToUtf8(A.Message), ToUtf8(B.Message)) << C.Template;
    }
  }
}

TEST_F(Lint, DeclinedTagShowsWhatBecomesATag) {
  const TLintReport R = LintText("t.txt", "\\\\Typo.Name\\\\ costs (5 \\\\A.Name\\\\ more");
  ASSERT_EQ(R.Problems.size(), 1u);
  // A text template keeps both backslashes of each delimiter in the context, unlike an RTF
  // template. Once the first tag is declined, its closing pair opens the next candidate, so the
  // message quotes the words between the two intended tags.
  EXPECT_EQ(ToUtf8(R.Problems[0].Context), "\\\\Typo.Name\\\\ costs (5 \\\\A.Name\\\\ more");
  EXPECT_NE(R.Problems[0].Message.find(u"costs (5"), std::u16string::npos);
}

TEST_F(Lint, WithDataFieldsDatasetsAndFormatsAreChecked) {
  // One field each of text, number and date type, so that a date format on Qty and a number format
  // on Born are both mismatches. It is the only dataset passed, which makes the letters B and C
  // unknown.
  TMemoryDataSet* A = MakeDataSet({{u"Name", ftString}, {u"Qty", ftInteger}, {u"Born", ftDate}},
                                  {{u"Ann", 3, u"1990-05-17"}});
  const struct {
    const char* Template;
    // A wrong field inside a condition is placed at the condition's tag, 1:12, and one inside calc
    // at the start tag of its section, 1:1.
    const char* Found;
  } kCases[] = {
      {"\\\\scan(A)\\\\\\\\A.Name\\\\ \\\\A.Qty:0.00\\\\ "
       "\\\\A.Born:dd.mm.yyyy\\\\\\\\endscan(A)\\\\",
       ""},
      {"\\\\A.Nmae\\\\", "unknown-field 1:1"},
      {"\\\\B.Name\\\\", "unknown-dataset 1:1"},
      {"\\\\scan(C)\\\\\\\\endscan(C)\\\\", "unknown-dataset 1:1"},
      {"\\\\A.Qty:dd.mm.yyyy\\\\", "bad-format 1:1"},
      {"\\\\A.Born:#,##0.00\\\\", "bad-format 1:1"},
      {"\\\\scan(A)\\\\\\\\iif(A.Nonexist > 5)\\\\x\\\\endiif\\\\\\\\endscan(A)\\\\",
       "unknown-field 1:12"},
      {"\\\\scan(A);calc(Sum=A.Qyt)\\\\\\\\endscan(A)\\\\", "unknown-field 1:1"},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(Dump(LintText("t.txt", C.Template, {A})), C.Found) << C.Template;

  const TLintReport R = LintText("t.txt", "\\\\A.Name\\\\", {A});
  // Name is read by the template and drops out; the others are listed in the dataset's field order
  // with the dataset's letter in front.
  EXPECT_EQ(R.UnreadFields, (std::vector<std::u16string>{u"A.Qty", u"A.Born"}));
}

TEST_F(Lint, WithDataBarcodeValuesAndPictureFieldsAreChecked) {
  // The codes have thirteen digits, eleven digits, and digits mixed with letters. Photo is null in
  // each record, so the picture rows test the options alone and not any image.
  TMemoryDataSet* A = MakeDataSet(
      {{u"Ean", ftString}, {u"Photo", ftGraphic}},
      {{u"4006381333931", TVariant()}, {u"40063813339", TVariant()}, {u"12AB", TVariant()}});
  const struct {
    const char* Template;
    const char* Found;
  } kCases[] = {
      {"\\\\scan(A)\\\\\\\\barcode(A.Ean):type=CodeEAN13\\\\\\\\endscan(A)\\\\",
       "barcode-value 1:12"},
      {"\\\\scan(A)\\\\\\\\barcode(A.Ean):type=Code128B\\\\\\\\endscan(A)\\\\", ""},
      {"\\\\scan(A)\\\\\\\\A.Photo:hcm=3;insertinrtf\\\\\\\\endscan(A)\\\\", ""},
      {"\\\\scan(A)\\\\\\\\A.Photo:hcm=three\\\\\\\\endscan(A)\\\\", "picture-option 1:12"},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(Dump(LintText("t.txt", C.Template, {A})), C.Found) << C.Template;
  // The first record the type cannot encode is named: the second (EAN-13 computes the check
  // digit of twelve digits, so eleven are too few).
  const TLintReport R = LintText(
      "t.txt", "\\\\scan(A)\\\\\\\\barcode(A.Ean):type=CodeEAN13\\\\\\\\endscan(A)\\\\", {A});
  // Records 2 and 3 both fail for this type, but the tag gives a single problem.
  ASSERT_EQ(R.Problems.size(), 1u);
  // The blank after the number keeps a message about record 20 or 21 from matching.
  EXPECT_NE(R.Problems[0].Message.find(u"Record 2 "), std::u16string::npos)
      << ToUtf8(R.Problems[0].Message);
}

TEST_F(Lint, BadInputIsAProblemOrAMessageNeverACrash) {
  // Groups nested this deep would exhaust the stack of a parser that used much of it for each
  // level.
  const std::string Nested(20000, '{');
  const struct {
    const char* Name;
    // A std::string rather than a character pointer, since one row contains a NUL character and
    // passes its length explicitly; a pointer would end at the NUL.
    std::string Template;
  } kCases[] = {
      {"t.rtf", Nested + "\\\\scan(A)\\\\"},
      {"t.txt", std::string(300, '\\')},
      {"t.txt", "\\\\if(((((\\\\ \\\\iif(\"\\\\ \\\\case(;;;,)\\\\ \\\\=Sum[\\\\"},
      {"t.txt", std::string("\\\\\0\xff\\\\ \\\\scan(A);calc(,,=)\\\\", 25)},
  };
  // Checks only that no exception escapes; what these reports contain is left open.
  for (const auto& C : kCases) EXPECT_NO_THROW(LintText(C.Name, C.Template));
  // A picture group that never ends raises an error, whereas the thousands of unclosed plain
  // groups above do not.
  EXPECT_THROW(LintText("t.rtf", "{\\rtf1 {\\pict 0101"), TReportException);
  // Set directly instead of through LintText, which would create the file.
  Rep.SetReportFile(U16(Dir.File("missing.rtf")));
  EXPECT_THROW(LintTemplate(Rep), Exception);
}

TEST_F(Lint, ContractListsFieldsVariablesTotalsAndFiles) {
  // The template has four lines, and the line numbers expected below refer to them. Nothing in
  // this test writes part.txt, so the contract lists an included file whether or not it exists.
  Rep.SetReportFile(
      U16(Dir.Write("t.txt",
                    "\\\\insertfile(part.txt)\\\\\n"
                    "\\\\scan(B);calc(Total=B.Price)\\\\\\\\B.Name\\\\ \\\\B.Price:#,##0.00\\\\\n"
                    "\\\\endscan(B)\\\\\\\\A.Born:dd.mm.yyyy\\\\ \\\\Shop\\\\ \\\\=Sum[Total]\\\\\n"
                    "\\\\B.Name:<10:\\\\ \\\\barcode(Shop):type=Code128B\\\\ "
                    "\\\\picture(Logo)\\\\")));
  // Logo stays without a value on purpose of the checks below: the contract lists the variables a
  // template reads, not those that are set.
  Rep.SetVariables({u"Shop=x"});
  const TTemplateContract C = ReadTemplateContract(Rep);
  ASSERT_EQ(C.DataSets.size(), 2u);
  // Datasets are ordered by letter: B is used first in the template, yet A comes first here.
  EXPECT_EQ(C.DataSets[0].Letter, u'A');
  ASSERT_EQ(C.DataSets[0].Fields.size(), 1u);
  // The type is derived from the tag's format: dd.mm.yyyy makes Born a date, and #,##0.00 makes
  // Price a number.
  EXPECT_EQ(C.DataSets[0].Fields[0].Type, "date");
  const auto& B = C.DataSets[1].Fields;
  ASSERT_EQ(B.size(), 2u);
  // Fields follow the order in which the template first reads them, and the calc option reads
  // Price before the Name tag.
  EXPECT_EQ(B[0].Name, u"Price");
  EXPECT_EQ(B[0].Lines, (std::vector<int>{2}));
  EXPECT_EQ(B[1].Name, u"Name");
  EXPECT_EQ(B[1].Lines, (std::vector<int>{2, 4}));
  EXPECT_EQ(B[1].Type, "any");
  EXPECT_EQ(C.DataSets[1].Fields[0].Type, "number");
  // Pictures and barcodes read variables too.
  ASSERT_EQ(C.Variables.size(), 2u);
  EXPECT_EQ(C.Variables[0].Lines, (std::vector<int>{3, 4}));
  EXPECT_EQ(C.Variables[1].Name, u"Logo");
  EXPECT_EQ(C.Variables[1].Lines, (std::vector<int>{4}));
  ASSERT_EQ(C.Totals.size(), 1u);
  // Total names are reported in upper case, whatever their spelling in the template.
  EXPECT_EQ(C.Totals[0].Name, u"TOTAL");
  // Registered holds the lines with a calc option for the total and Read the lines that print it,
  // so the two can be compared.
  EXPECT_EQ(C.Totals[0].Registered, (std::vector<int>{2}));
  EXPECT_EQ(C.Totals[0].Read, (std::vector<int>{3}));
  ASSERT_EQ(C.Files.size(), 1u);
  EXPECT_EQ(C.Files[0].Path, u"part.txt");
  EXPECT_EQ(C.Files[0].Line, 1);
}

}  // namespace
