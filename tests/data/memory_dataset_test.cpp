/*
 * Drives the in-memory dataset from filling it to reading it back: records are appended whole, or
 * added value by value and then posted, the dataset is opened, and the cursor, field values and
 * error texts are compared with literals. Tests build their own dataset or take a fresh one from
 * the shared three-person helper, so no cursor position carries over between them. The default
 * format settings and the ANSI code page lie outside the datasets, so tests that depend on them
 * set them before reading text. Messages are compared whole, which makes their wording part of
 * what is checked.
 */
#include <gtest/gtest.h>

#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/utf.h"

namespace {

// Returns the dataset open on its first record. Ann has every value, Bob has explicit nulls for
// Age and Born, and Cy gives only a name, so AppendRecord must fill the other four fields with
// nulls.
std::unique_ptr<TMemoryDataSet> ThreePeople() {
  auto DS = std::make_unique<TMemoryDataSet>(std::vector<TFieldDef>{{u"Name", ftString},
                                                                    {u"Age", ftInteger},
                                                                    {u"Score", ftFloat},
                                                                    {u"Member", ftBoolean},
                                                                    {u"Born", ftDate}},
                                             u"People");
  DS->AppendRecord({u"Ann", 31, 1.5, true, u"1990-05-17"});
  DS->AppendRecord({u"Bob", TVariant(), 2.25, false, TVariant()});
  DS->AppendRecord({u"Cy"});
  DS->Open();
  return DS;
}

// A compact dump of the cursor: record number, flags and the first field.
std::string Where(const TDataSet& DS) {
  // A flag is printed only when set, so an expectation such as "2 Bob" also checks that both Bof
  // and Eof are clear.
  return std::to_string(DS.RecNo()) + (DS.Bof() ? " bof" : "") + (DS.Eof() ? " eof" : "") + " " +
         ToUtf8(DS.Fields(0).AsString());
}

// The steps run in order on one dataset, so each expectation depends on where the earlier steps
// left the cursor. Arriving at Cy with Next leaves Eof clear; it takes one more Next, which cannot
// move, to set it. Prior mirrors this with Bof at Ann, and a move to another record clears the
// flag.
TEST(MemoryDataSet, NavigationFlagsFollowTheDatasetRules) {
  auto DS = ThreePeople();
  TDataSet& D = *DS;
  const struct {
    // Plain function pointers are enough here because lambdas without captures convert to them.
    void (*Move)(TDataSet&);
    const char* Expected;
  } kSteps[] = {
      {[](TDataSet&) {}, "1 bof Ann"},
      {[](TDataSet& S) { S.Next(); }, "2 Bob"},
      {[](TDataSet& S) { S.Next(); }, "3 Cy"},
      {[](TDataSet& S) { S.Next(); }, "3 eof Cy"},  // stays on the last record
      {[](TDataSet& S) { S.Next(); }, "3 eof Cy"},
      {[](TDataSet& S) { S.Prior(); }, "2 Bob"},
      {[](TDataSet& S) { S.Prior(); }, "1 Ann"},
      {[](TDataSet& S) { S.Prior(); }, "1 bof Ann"},
      {[](TDataSet& S) { S.Last(); }, "3 eof Cy"},  // Last sets Eof
      {[](TDataSet& S) { S.First(); }, "1 bof Ann"},
  };
  for (size_t I = 0; I < std::size(kSteps); ++I) {
    kSteps[I].Move(D);
    // The step number is needed on failure, since several steps expect the same text.
    EXPECT_EQ(Where(D), kSteps[I].Expected) << "step " << I;
  }
  EXPECT_EQ(D.RecordCount(), 3);
}

// Without records RecNo is 0, and Next and Last leave both flags set instead of throwing. The
// fields still exist and read as null. AsFloat turns that null into 0, so only IsNull tells a null
// from a stored zero.
TEST(MemoryDataSet, EmptyDatasetHasBothFlagsAndNullFields) {
  TMemoryDataSet DS({{u"Name", ftString}, {u"N", ftInteger}});
  DS.Open();
  EXPECT_TRUE(DS.Bof());
  EXPECT_TRUE(DS.Eof());
  EXPECT_EQ(DS.RecNo(), 0);
  DS.Next();
  DS.Last();
  EXPECT_TRUE(DS.Bof() && DS.Eof());
  EXPECT_TRUE(DS.FieldByName(u"N").IsNull());
  EXPECT_EQ(DS.FieldByName(u"N").AsFloat(), 0);
  EXPECT_EQ(DS.GetBookmark(), "");
}

TEST(MemoryDataSet, ClosedDatasetRefusesNavigationAndValues) {
  auto DS = ThreePeople();
  DS->Close();
  EXPECT_FALSE(DS->Active());
  EXPECT_THROW(DS->Next(), EDataSetError);
  // Caught by hand because EXPECT_THROW checks the type but not the message, which must name the
  // dataset.
  try {
    (void)DS->FieldByName(u"Name").AsString();
    FAIL() << "read a field of a closed dataset";
  } catch (const EDataSetError& E) {
    EXPECT_EQ(ToUtf8(E.Message()), "Dataset \"People\" is closed.");
  }
  // Closing keeps the records: reopening finds them again and starts at the first one.
  DS->Open();
  EXPECT_EQ(Where(*DS), "1 bof Ann");
}

TEST(MemoryDataSet, BookmarksReturnToTheRecord) {
  auto DS = ThreePeople();
  DS->Next();
  TBookmark B = DS->GetBookmark();
  DS->Last();
  ASSERT_TRUE(DS->BookmarkValid(B));
  DS->GotoBookmark(B);
  EXPECT_EQ(Where(*DS), "2 Bob");  // flags cleared
  // A bookmark of a longer dataset, or no bookmark, is refused with a message.
  TMemoryDataSet Small({{u"X", ftInteger}});
  Small.AppendRecord({1});
  Small.Open();
  DS->Last();
  TBookmark Third = DS->GetBookmark();
  // The bookmark stands for record 3, and Small has one record. BookmarkValid reports this by
  // returning false, whereas GotoBookmark throws, so a caller unsure of a bookmark has to ask
  // first.
  EXPECT_FALSE(Small.BookmarkValid(Third));
  EXPECT_THROW(Small.GotoBookmark(Third), EDataSetError);
  try {
    Small.GotoBookmark(std::string(3, 'x'));
    FAIL() << "a malformed bookmark was accepted";
  } catch (const EDataSetError& E) {
    EXPECT_STREQ(E.what(), "Record not found: the bookmark does not belong to this data.");
  }
  // No bookmark (taken on an empty dataset) leaves the position alone.
  Small.GotoBookmark(TBookmark());
  EXPECT_EQ(Small.RecNo(), 1);
}

TEST(MemoryDataSet, ValuesKeepTheirTypes) {
  auto DS = ThreePeople();
  EXPECT_EQ(DS->FieldByName(u"Name").Value(), TVariant(u"Ann"));
  // The record was appended with a plain int; the field's value compares equal to a 64-bit integer
  // variant.
  EXPECT_EQ(DS->FieldByName(u"Age").Value(), TVariant(int64_t(31)));
  EXPECT_EQ(DS->FieldByName(u"Score").Value(), TVariant(1.5));
  EXPECT_EQ(DS->FieldByName(u"Member").Value(), TVariant(true));
  // 1990-05-17 is day 33010 from 1899-12-30.
  EXPECT_EQ(DS->FieldByName(u"Born").Value(), TVariant::DateTime(33010));
  EXPECT_EQ(DS->FieldByName(u"Age").AsFloat(), 31.0);
  // Truncation would give 1 here. The value does not tell rounding up from rounding to even, as
  // both turn 1.5 into 2.
  EXPECT_EQ(DS->FieldByName(u"Score").AsInteger(), 2);  // rounded
  // The settings change how values become text, not what is stored: the same date and number now
  // read in German form.
  DefaultFormatSettings() = LocaleFormatSettings("de_DE");
  EXPECT_EQ(DS->FieldByName(u"Born").AsString(), u"17.05.1990");
  EXPECT_EQ(DS->FieldByName(u"Score").AsString(), u"1,5");
  DS->Next();
  EXPECT_TRUE(DS->FieldByName(u"Age").IsNull());
  EXPECT_TRUE(DS->FieldByName(u"Age").Value().IsNull());
  // A stored false is a value, so it must not be reported as null.
  EXPECT_FALSE(DS->FieldByName(u"Member").IsNull());
  EXPECT_FALSE(DS->FieldByName(u"Member").AsBoolean());
  DS->Next();  // Cy: every value after the name left out is null
  for (int I = 1; I < DS->FieldCount(); ++I) EXPECT_TRUE(DS->Fields(I).IsNull()) << I;
  // A null float reads as empty text, not as "0".
  EXPECT_EQ(DS->FieldByName(u"Score").AsString(), u"");
}

TEST(MemoryDataSet, FieldsByNameIgnoreCaseAndByPosition) {
  auto DS = ThreePeople();
  // Comparing addresses shows that both lookups return the same field object, so a setting made
  // through one is seen through the other.
  EXPECT_EQ(&DS->FieldByName(u"nAmE"), &DS->Fields(0));
  EXPECT_EQ(DS->FindField(u"AGE")->Index(), 1);
  // FindField reports an unknown name with nullptr, where FieldByName throws.
  EXPECT_EQ(DS->FindField(u"Agee"), nullptr);
  TMemoryDataSet Accented({{u"Čísla", ftInteger}});
  // Case is ignored beyond ASCII too, and the lookup works although this dataset was never opened.
  EXPECT_NE(Accented.FindField(u"čÍSLA"), nullptr);
}

TEST(MemoryDataSet, MissingFieldMessagesNameTheField) {
  auto DS = ThreePeople();
  try {
    DS->FieldByName(u"Salary");
    FAIL();
  } catch (const EDataSetError& E) {
    EXPECT_EQ(ToUtf8(E.Message()), "Field \"Salary\" not found.");
  }
  try {
    // Positions start at 0, so 4 is the last valid one and 5 the first to be refused.
    DS->Fields(5);
    FAIL();
  } catch (const EDataSetError& E) {
    EXPECT_EQ(ToUtf8(E.Message()), "Field index 5 out of range (the dataset has 5 fields).");
  }
}

TEST(MemoryDataSet, AppendRecordRejectsValuesThatDoNotFit) {
  // The cases cover text that does not parse, numbers outside the type's range (a smallint ends at
  // 32767), a fraction for an integer field and a Boolean for a float field. 1990-02-30 has the
  // right shape but is no calendar day, so the date check must go beyond the pattern.
  const struct {
    TFieldType Type;
    TVariant Value;
    const char* Message;
  } kCases[] = {
      {ftInteger, u"12x", "Field \"F\": \"12x\" is not a valid integer."},
      {ftSmallint, 40000, "Field \"F\": 40000 is out of range for a smallint field."},
      {ftWord, -1, "Field \"F\": -1 is out of range for a word field."},
      {ftInteger, 1.5, "Field \"F\" (integer) cannot take a fractional number."},
      {ftBoolean, u"yes", "Field \"F\": \"yes\" is not a valid Boolean (true, false, 1 or 0)."},
      {ftDate, u"17.5.1990", "Field \"F\": \"17.5.1990\" is not a valid date (YYYY-MM-DD)."},
      {ftDate, u"1990-02-30", "Field \"F\": \"1990-02-30\" is not a valid date (YYYY-MM-DD)."},
      {ftTime, u"24:00", "Field \"F\": \"24:00\" is not a valid time (hh:mm or hh:mm:ss)."},
      {ftFloat, u"1,5",
       "Field \"F\": \"1,5\" is not a valid number (write it with \".\" and no thousands "
       "separator)."},
      {ftFloat, true, "Field \"F\" (float) cannot take a Boolean."},
  };
  for (const auto& C : kCases) {
    TMemoryDataSet DS({{u"F", C.Type}, {u"G", ftString}});
    try {
      // The second value is valid, so a record stored in part would show up in the count or the
      // text checked below.
      DS.AppendRecord({C.Value, u"kept?"});
      ADD_FAILURE() << "accepted " << C.Message;
    } catch (const EDataSetError& E) {
      EXPECT_EQ(ToUtf8(E.Message()), C.Message);
    }
    // The failed record left nothing behind.
    DS.AppendRecord({TVariant(), u"next"});
    DS.Open();
    EXPECT_EQ(DS.RecordCount(), 1);
    EXPECT_EQ(DS.Fields(1).AsString(), u"next");
  }
}

TEST(MemoryDataSet, ConversionsOfTextFieldsExplainFailures) {
  TMemoryDataSet DS({{u"T", ftString}});
  DS.AppendRecord({u"12.5"});
  DS.AppendRecord({u"abc"});
  DS.Open();
  // Text in a string field is converted when it is read, not when it is appended. That is why
  // "abc" was accepted above and fails only at AsFloat.
  EXPECT_EQ(DS.Fields(0).AsFloat(), 12.5);
  DS.Next();
  try {
    DS.Fields(0).AsFloat();
    FAIL();
  } catch (const EDataSetError& E) {
    EXPECT_EQ(ToUtf8(E.Message()), "Field \"T\": \"abc\" is not a valid number.");
  }
}

TEST(MemoryDataSet, BlobsKeepTheirBytes) {
  TMemoryDataSet DS({{u"Pic", ftGraphic}, {u"Notes", ftMemo}});
  // The length is given because the data ends in two zero bytes; built from the bare literal, the
  // string would stop after 8 bytes.
  std::string Png("\x89PNG\r\n\x1a\n\0\0", 10);
  // Values are added in field order, the bytes for Pic and the text for Notes, and Post turns them
  // into one record.
  DS.AddBytes(Png);
  DS.AddText(u"line 1\r\nline 2");
  DS.Post();
  DS.Open();
  EXPECT_EQ(DS.Fields(0).AsBytes(), Png);
  EXPECT_EQ(DS.Fields(0).BlobType(), ftGraphic);
  EXPECT_EQ(DS.Fields(1).AsString(), u"line 1\r\nline 2");
  EXPECT_THROW(DS.Post(), EDataSetError);  // a record without values
}

// Blob bytes read as text are UTF-8 only when well-formed; anything else is the ANSI page's,
// byte for byte, rather than replacement characters.
TEST(MemoryDataSet, BlobTextIsUtf8OnlyWhenWellFormed) {
  // Put back at the end, so that tests running later in the process do not read text with page
  // 1252.
  const int Saved = AnsiCodePage();
  SetAnsiCodePage(1252);
  // The first two cases reach the same text by different routes: C3 A9 is well-formed UTF-8 for
  // U+00E9, while a lone E9 is not and goes through page 1252. In the truncated case E2 announces
  // three bytes but two are there, so each is mapped by itself, to U+00E2 and U+201A.
  const struct {
    const char* Bytes;
    std::u16string Text;
  } kCases[] = {
      {"caf\xc3\xa9", u"caf\u00E9"},
      {"caf\xe9", u"caf\u00E9"},
      {"\xe2\x82", u"\u00E2\u201A"},                      // truncated
      {"\xed\xa0\x80", u"\u00ED\u00A0\u20AC"},            // an encoded surrogate
      {"\xe0\x80\x80", u"\u00E0\u20AC\u20AC"},            // overlong
      {"\xf4\x90\x80\x80", u"\u00F4\u0090\u20AC\u20AC"},  // beyond U+10FFFF
  };
  for (const auto& C : kCases) {
    TMemoryDataSet DS({{u"Notes", ftBlob}});
    DS.AddBytes(C.Bytes);
    DS.Post();
    DS.Open();
    EXPECT_EQ(DS.Fields(0).AsString(), C.Text) << C.Bytes;
  }
  SetAnsiCodePage(Saved);
}

TEST(MemoryDataSet, DisplayTextAppliesTheFieldFormats) {
  DefaultFormatSettings() = LocaleFormatSettings("en_US");
  TMemoryDataSet DS(
      {{u"Amount", ftFloat}, {u"Qty", ftInteger}, {u"At", ftDateTime}, {u"Phone", ftString}});
  DS.AppendRecord({1234.5, 7, u"2024-03-05 14:30", u"5551234567"});
  DS.Open();
  TField& Amount = DS.Fields(0);
  EXPECT_EQ(Amount.DisplayText(), u"1234.5");
  Amount.SetDisplayFormat(u"#,##0.00");
  EXPECT_EQ(Amount.DisplayText(), u"1,234.50");
  EXPECT_EQ(Amount.Text(), u"1234.5");  // the edit text ignores the display format
  DS.Fields(1).SetDisplayFormat(u"000");
  EXPECT_EQ(DS.Fields(1).DisplayText(), u"007");
  EXPECT_EQ(DS.Fields(2).DisplayText(), u"3/5/2024 2:30:00 PM");
  // In this format mm is the month and nn the minutes, giving 03 and 30.
  DS.Fields(2).SetDisplayFormat(u"dd.mm.yyyy hh:nn");
  EXPECT_EQ(DS.Fields(2).DisplayText(), u"05.03.2024 14:30");
  // The mask adds brackets, blank and dash for display only; the edit text keeps the ten digits as
  // stored.
  DS.Fields(3).SetEditMask(u"(000) 000-0000;0;_");
  EXPECT_EQ(DS.Fields(3).DisplayText(), u"(555) 123-4567");
  EXPECT_EQ(DS.Fields(3).Text(), u"5551234567");
}

TEST(MemoryDataSet, LabelsAndTextHandler) {
  auto DS = ThreePeople();
  TField& Name = DS->FieldByName(u"Name");
  EXPECT_EQ(Name.DisplayLabel(), u"Name");
  Name.SetDisplayLabel(u"Full name");
  EXPECT_EQ(Name.DisplayLabel(), u"Full name");
  // The handler supplies both texts, and Display tells which one is wanted. It reads the value
  // with AsString, since Text and DisplayText lead back to the handler.
  Name.OnGetText = [](const TField& F, std::u16string& Text, bool Display) {
    Text = (Display ? u"[" : u"(") + F.AsString() + (Display ? u"]" : u")");
  };
  EXPECT_EQ(Name.Text(), u"(Ann)");
  EXPECT_EQ(Name.DisplayText(), u"[Ann]");
  TField& Member = DS->FieldByName(u"Member");
  // The first word stands for true, and only the display text uses it.
  Member.SetDisplayValues(u"Yes;No");
  EXPECT_EQ(Member.DisplayText(), u"Yes");
  EXPECT_EQ(Member.Text(), u"True");
}

}  // namespace
