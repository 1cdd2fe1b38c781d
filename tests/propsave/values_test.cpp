// Value encodings of the settings file: how each kind is written and read back, the value
// events, string lists and fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "propsave/prop_save_file.h"
#include "propsave_test_util.h"

namespace {

// A settings file held in memory only; DisableAll keeps its destruction from writing.
class IniValues : public ::testing::Test {
 protected:
  IniValues() {
    F.SetStrings({});
    F.SetDisableAll(true);
    F.FormatSettings.DecimalSeparator = u',';
    F.FormatSettings.ThousandSeparator = u'.';
    F.FormatSettings.DateSeparator = u'.';
    F.FormatSettings.TimeSeparator = u':';
    F.FormatSettings.ShortDateFormat = u"dd.mm.yyyy";
    F.FormatSettings.LongTimeFormat = u"hh:nn:ss";
  }
  // Stores Text as it is, bypassing the value encodings.
  void Store(const std::u16string& Text) { F.WriteSection(u"S", {u"K=" + Text}); }
  std::string Stored() { return U8(F.IniFile()->ReadString(u"S", u"K", u"<none>")); }

  TPropSaveFile F;
};

TEST_F(IniValues, IntegersRead) {
  const int kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  const struct {
    const char16_t* Text;
    int Value;
  } kCases[] = {
      {u"42", 42},
      {u"-5", -5},
      {u"+5", 5},
      {u"0x1F", 31},
      {u"0X1f", 31},
      {u"$1F", 31},
      {u"$ff", 255},
      {u"-$1F", -31},
      {u"$FFFFFFFF", -1},
      {u"2147483647", kMax},
      {u"-2147483648", kMin},
      {u"007", 7},
      // Unparsable: the default.
      {u"0x", 99},
      {u"0x1G", 99},
      {u"$", 99},
      {u"$100000000", 99},
      {u"2147483648", 99},
      {u"-2147483649", 99},
      {u"12abc", 99},
      {u"", 99},
      {u"1.5", 99},
      {u"1 ", 99},
      {u"x10", 99},
      {u"--1", 99},
  };
  for (const auto& C : kCases) {
    Store(C.Text);
    EXPECT_EQ(F.ReadInteger(u"S", u"K", 99), C.Value) << U8(C.Text);
  }
  EXPECT_EQ(F.ReadInteger(u"S", u"Missing", 99), 99);
  EXPECT_EQ(F.ReadInteger(u"Missing", u"K", -3), -3);
}

TEST_F(IniValues, BooleansAndWordsReadAsIntegers) {
  const struct {
    const char16_t* Text;
    bool Value;
  } kBools[] = {{u"1", true},   {u"0", false},  {u"2", true}, {u"-1", true},
                {u"$0", false}, {u"yes", true}, {u"", true},  {u"True", true}};
  for (const auto& C : kBools) {
    Store(C.Text);
    EXPECT_EQ(F.ReadBool(u"S", u"K", true), C.Value) << U8(C.Text);
  }
  Store(u"no");
  EXPECT_FALSE(F.ReadBool(u"S", u"K", false));
  F.WriteBool(u"S", u"K", true);
  EXPECT_EQ(Stored(), "1");
  F.WriteBool(u"S", u"K", false);
  EXPECT_EQ(Stored(), "0");

  Store(u"70000");
  EXPECT_EQ(F.ReadWord(u"S", u"K", 1), 70000 & 0xFFFF);
  Store(u"-1");
  EXPECT_EQ(F.ReadWord(u"S", u"K", 1), 0xFFFF);
  F.WriteWord(u"S", u"K", 65535);
  EXPECT_EQ(Stored(), "65535");
}

TEST_F(IniValues, FloatsUseTheLocaleSettings) {
  const struct {
    double Value;
    const char* Text;
  } kWrites[] = {
      {1.5, "1,5"},                  // the locale's decimal separator
      {-1234567.25, "-1234567,25"},  // no thousands separator
      {0.1 + 0.2, "0,3"},            // 15 significant digits
      {1e20, "1E20"},                // exponent form for large magnitudes
      {1.5e-7, "1,5E-7"},            // and for small ones
      {0.0001, "0,0001"},            // the smallest without it
      {0, "0"},
  };
  for (const auto& C : kWrites) {
    F.WriteFloat(u"S", u"K", C.Value);
    EXPECT_EQ(Stored(), C.Text);
    EXPECT_DOUBLE_EQ(F.ReadFloat(u"S", u"K", -1), C.Value) << C.Text;
  }
  const struct {
    const char16_t* Text;
    double Value;
  } kReads[] = {{u"2,25", 2.25}, {u"-3", -3},  {u"1,5E3", 1500}, {u"2.25", -1},
                {u"", -1},       {u"abc", -1}, {u"1.000,5", -1}};
  for (const auto& C : kReads) {
    Store(C.Text);
    EXPECT_DOUBLE_EQ(F.ReadFloat(u"S", u"K", -1), C.Value) << U8(C.Text);
  }
}

TEST_F(IniValues, DateTimesUseTheLocaleSettings) {
  const double kDay = 45356;  // 2024-03-05
  const double kAfternoon = kDay + (14 * 3600 + 30 * 60 + 15) / 86400.0;
  F.WriteDateTime(u"S", u"K", kAfternoon);
  EXPECT_EQ(Stored(), "05.03.2024 14:30:15");
  EXPECT_NEAR(F.ReadDateTime(u"S", u"K", 0), kAfternoon, 1e-8);
  // Exactly midnight: the time is left out.
  F.WriteDateTime(u"S", u"K", kDay);
  EXPECT_EQ(Stored(), "05.03.2024");
  EXPECT_EQ(F.ReadDateTime(u"S", u"K", 0), kDay);
  for (const char16_t* Bad : {u"", u"2024-03-05", u"35.03.2024", u"soon"}) {
    Store(Bad);
    EXPECT_EQ(F.ReadDateTime(u"S", u"K", 7.5), 7.5) << U8(Bad);
  }
}

TEST_F(IniValues, TabsAreEscapedInStrings) {
  F.WriteString(u"S", u"K", u"a\tb\t");
  EXPECT_EQ(Stored(), "a_#9_b_#9_");
  EXPECT_EQ(U8(F.ReadString(u"S", u"K", u"")), "a\tb\t");
  // Text that happened to contain the escape reads back with a TAB too.
  Store(u"x_#9_y__#9_#9_");
  EXPECT_EQ(U8(F.ReadString(u"S", u"K", u"")), "x\ty_\t#9_");
  // Defaults go through the same decoding.
  EXPECT_EQ(U8(F.ReadString(u"S", u"Missing", u"d_#9_")), "d\t");
}

TEST_F(IniValues, VariantKindDecidesTheConversion) {
  Store(u"0x10");
  EXPECT_EQ(F.ReadVariant(u"S", u"K", TVariant(5)), TVariant(16));
  EXPECT_EQ(F.ReadVariant(u"S", u"K", TVariant(u"d")), TVariant(u"0x10"));
  EXPECT_EQ(F.ReadVariant(u"S", u"K", TVariant()), TVariant(u"0x10"));
  EXPECT_EQ(F.ReadVariant(u"S", u"K", TVariant(true)), TVariant(true));
  EXPECT_EQ(F.ReadVariant(u"S", u"K", TVariant(2.5)), TVariant(2.5));
  EXPECT_EQ(F.ReadVariant(u"S", u"Missing", TVariant()), TVariant(u""));
  EXPECT_EQ(F.ReadVariant(u"S", u"Missing", TVariant::DateTime(3)), TVariant::DateTime(3));

  // A null value deletes the key, and so does a write handler that turns a value into null.
  F.WriteVariant(u"S", u"K", TVariant());
  EXPECT_FALSE(F.ValueExists(u"S", u"K"));
  F.WriteInteger(u"S", u"K", 1);
  F.OnWriteValue = [](const std::u16string&, const std::u16string& Ident, TVariant& V) {
    if (Ident == u"K")
      V = TVariant();
    else
      V = TVariant(u"changed\t");
  };
  F.WriteInteger(u"S", u"K", 2);
  EXPECT_FALSE(F.ValueExists(u"S", u"K"));
  F.WriteInteger(u"S", u"Other", 2);
  EXPECT_EQ(U8(F.IniFile()->ReadString(u"S", u"Other", u"")), "changed_#9_");
  F.OnWriteValue = nullptr;

  // The read handler sees the converted value and has the last word.
  std::vector<std::string> Seen;
  F.OnReadValue = [&](const std::u16string& Section, const std::u16string& Ident, TVariant& V) {
    Seen.push_back(U8(Section) + "/" + U8(Ident) + "=" + std::to_string(V.Int()));
    V = TVariant(V.Int() + 100);
  };
  Store(u"$A");
  EXPECT_EQ(F.ReadInteger(u"S", u"K", 0), 110);
  EXPECT_EQ(Seen, (std::vector<std::string>{"S/K=10"}));
}

TEST_F(IniValues, StringLists) {
  std::vector<std::u16string> L = {u"first", u"tab\there", u""};
  F.WriteStrings(u"List", L);
  std::vector<std::u16string> Lines;
  F.ReadSection(u"List", Lines);
  EXPECT_EQ(Lines, (std::vector<std::u16string>{u"ItemsCount=3", u"Item0=first",
                                                u"Item1=tab_#9_here", u"Item2="}));
  std::vector<std::u16string> Back = {u"old"};
  F.ReadStrings(u"List", Back);
  EXPECT_EQ(Back, L);

  // A shorter list leaves the surplus item keys behind; only the count limits the reading.
  F.WriteStrings(u"List", {u"only"});
  F.ReadSection(u"List", Lines);
  EXPECT_EQ(Lines.size(), 4u);
  F.ReadStrings(u"List", Back);
  EXPECT_EQ(Back, (std::vector<std::u16string>{u"only"}));

  // Without a count the list stays as it was; a count of 0 empties it; missing items are empty.
  Back = {u"keep"};
  F.ReadStrings(u"Nothing", Back);
  EXPECT_EQ(Back, (std::vector<std::u16string>{u"keep"}));
  F.WriteSection(u"Zero", {u"ItemsCount=0", u"Item0=ignored"});
  F.ReadStrings(u"Zero", Back);
  EXPECT_TRUE(Back.empty());
  F.WriteSection(u"Short", {u"ItemsCount=2", u"Item1=b"});
  F.ReadStrings(u"Short", Back);
  EXPECT_EQ(Back, (std::vector<std::u16string>{u"", u"b"}));

  // A damaged count cannot make more items than the section has lines.
  F.WriteSection(u"Huge", {u"ItemsCount=2147483647", u"Item0=a"});
  F.ReadStrings(u"Huge", Back);
  EXPECT_EQ(Back, (std::vector<std::u16string>{u"a", u""}));
  F.DeleteStrings(u"Huge");
  EXPECT_FALSE(F.ValueExists(u"Huge", u"ItemsCount"));

  // Deleting removes the counted items and the count.
  F.DeleteStrings(u"List");
  F.ReadSection(u"List", Lines);
  EXPECT_EQ(Lines, (std::vector<std::u16string>{u"Item1=tab_#9_here", u"Item2="}));
}

TEST_F(IniValues, FontsScaleHeightAndSize) {
  TFontValue Font;
  Font.Charset = 238;
  Font.Color = int32_t(0xFF000008);
  Font.Name = u"Tahoma";
  Font.Height = -16;  // 12 points at 96 pixels per inch
  Font.Style = fsBold | fsStrikeOut;
  F.WriteFont(u"Font", Font, 1.5);
  std::vector<std::u16string> Lines;
  F.ReadSection(u"Font", Lines);
  EXPECT_EQ(Lines, (std::vector<std::u16string>{u"FontCharset=238", u"FontColor=-16777208",
                                                u"FontName=Tahoma", u"FontHeight=-11",
                                                u"FontSize=8", u"FontStyle=9"}));
  // -11 * 1.5 = -16.5 goes to the even neighbour.
  TFontValue Back;
  F.ReadFont(u"Font", Back, 1.5);
  EXPECT_EQ(Back.Charset, 238);
  EXPECT_EQ(Back.Color, Font.Color);
  EXPECT_EQ(U8(Back.Name), "Tahoma");
  EXPECT_EQ(Back.Height, -16);
  EXPECT_EQ(Back.Style, fsBold | fsStrikeOut);

  // Without a height the size is used; without a style the style stays.
  F.DeleteKey(u"Font", u"FontHeight");
  F.DeleteKey(u"Font", u"FontStyle");
  TFontValue BySize;
  BySize.Style = fsItalic;
  F.ReadFont(u"Font", BySize, 2);
  EXPECT_EQ(BySize.Size(), 16);
  EXPECT_EQ(BySize.Height, -21);
  EXPECT_EQ(BySize.Style, fsItalic);

  // An empty section changes nothing.
  TFontValue Untouched = BySize;
  F.ReadFont(u"NoFont", Untouched, 1);
  EXPECT_EQ(Untouched.Height, BySize.Height);
  EXPECT_EQ(U8(Untouched.Name), "Tahoma");

  F.DeleteFont(u"Font");
  EXPECT_FALSE(F.SectionExists(u"Font"));
}

}  // namespace
