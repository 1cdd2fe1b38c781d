/*
 * Checks how amounts are spelled in English and Czech words, at two levels. The language tables go
 * through Words(), which converts the UTF-8 case data, calls NumberToWords and converts the result
 * back for comparison; the tests of separators, hundredths and range call the free functions
 * directly. Below these, TRecorder puts plain marks in place of words, so the order in which
 * Convert() calls its operations can be compared as one string. A converter object needs Separator
 * and Value set before Convert(), and its result is then read from Text.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "numtotext/NumToText.h"
#include "platform/exception.h"
#include "platform/utf.h"

namespace {

// One row holds the arguments of a conversion and the text it must give. An empty Currency puts no
// word after the whole part, while an empty SubCurrency still gives nonzero hundredths the
// language's own word. Words is compared in full, so a doubled or trailing blank in it counts.
struct TWordsCase {
  const char* Lang;
  double Value;
  const char* Currency;
  const char* SubCurrency;
  const char* Words;  // UTF-8, words separated by one blank
};

// The order of arguments changes here: a row has the value second, NumberToWords takes it last,
// after the separator and both currency texts.
std::string Words(const TWordsCase& C, const char* Separator = " ") {
  return ToUtf8(NumberToWords(FromUtf8(C.Lang), FromUtf8(Separator), FromUtf8(C.Currency),
                              FromUtf8(C.SubCurrency), C.Value));
}

// -- English -------------------------------------------------------------------------------

const TWordsCase kEnglish[] = {
    {"EN", 1234.56, "long", "", "One Thousand Two Hundred Thirty Four Dollars Fifty Six Cents"},
    {"EN", 0, "", "", "Zero"},
    {"EN", 0.5, "short", "", "Zero Dollars Fifty Cents"},
    {"EN", 1, "short", "", "One Dollar"},
    {"EN", 2, "long", "", "Two Dollars"},
    {"EN", 13, "", "", "Thirteen"},
    {"EN", 19, "", "", "Nineteen"},
    {"EN", 20, "", "", "Twenty"},
    {"EN", 40, "", "", "Forty"},
    {"EN", 99, "", "", "Ninety Nine"},
    {"EN", 100, "", "", "One Hundred"},
    {"EN", 110, "", "", "One Hundred Ten"},
    {"EN", 999, "", "", "Nine Hundred Ninety Nine"},
    {"EN", 1000, "", "", "One Thousand"},
    {"EN", 1001, "short", "", "One Thousand One Dollar"},
    {"EN", 12345, "", "", "Twelve Thousand Three Hundred Forty Five"},
    {"EN", 999999, "", "", "Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine"},
    {"EN", 1000000, "", "", "One Million"},
    {"EN", 1000005, "", "", "One Million Five"},
    {"EN", 1e9, "", "", "One Billion"},
    {"EN", 2000300000, "", "", "Two Billion Three Hundred Thousand"},
    // The power name of 10^12 carries a blank of its own.
    {"EN", 1e12, "", "", "One Trillion "},
    {"EN", 1e12 + 1, "", "", "One Trillion  One"},
    {"EN", 3e12, "short", "", "Three Trillion  Dollars"},
    {"EN", 999999999999999, "", "",
     "Nine Hundred Ninety Nine Trillion  Nine Hundred Ninety Nine Billion Nine Hundred Ninety "
     "Nine Million Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine"},
    // The currency's number follows the last two digits of the whole part.
    {"EN", 101, "short", "", "One Hundred One Dollar"},
    {"EN", 111, "short", "", "One Hundred Eleven Dollars"},
    {"EN", 1.5, "SHORT", "", "One Dollar Fifty Cents"},
    {"EN", 2, "Long", "", "Two Dollars"},
    {"EN", -5, "short", "", "minus Five Dollars"},
    {"EN", -0.25, "", "", "minus Zero Twenty Five Cents"},
    // No currency word, but the hundredths still get theirs.
    {"EN", 0.07, "", "", "Zero Seven Cents"},
    {"EN", 4.01, "", "Pence", "Four One Pence"},
    // A custom currency is used unchanged whatever the amount.
    {"EN", 1, "EUR", "", "One EUR"},
    {"EN", 2.3, "EUR", "Cent", "Two EUR Thirty Cent"},
    {"EN", 0, "shorter", "", "Zero shorter"},
};

// The keywords "short" and "long" match in any letter case, but "shorter" is taken as a custom
// currency. The singular depends on Value modulo 100: 1001 and 101 end in 01 and give "Dollar",
// 111 ends in 11 and gives "Dollars".
TEST(NumberToWordsEN, SpellsTableOfValues) {
  for (const auto& C : kEnglish) EXPECT_EQ(Words(C), C.Words) << C.Value << " " << C.Currency;
}

// -- Czech ---------------------------------------------------------------------------------

const TWordsCase kCzech[] = {
    {"CZ", 1234.56, "long", "",
     "jeden tisíc dvě stě třicet čtyři korun českých padesát šest haléřů"},
    {"CZ", 0, "", "", "nula"},
    {"CZ", 1, "short", "", "jedna koruna"},
    {"CZ", 2, "short", "", "dvě koruny"},
    {"CZ", 4, "short", "", "čtyři koruny"},
    {"CZ", 5, "short", "", "pět korun"},
    {"CZ", 11, "short", "", "jedenáct korun"},
    {"CZ", 21, "short", "", "dvacet jedna korun"},
    {"CZ", 22, "short", "", "dvacet dva korun"},
    {"CZ", 101, "short", "", "sto jedna koruna"},
    {"CZ", 1, "long", "", "jedna koruna česká"},
    {"CZ", 3, "long", "", "tři koruny české"},
    {"CZ", 12, "long", "", "dvanáct korun českých"},
    {"CZ", 19, "", "", "devatenáct"},
    {"CZ", 100, "", "", "sto"},
    {"CZ", 200, "", "", "dvě stě"},
    {"CZ", 300, "", "", "tři sta"},
    {"CZ", 400, "", "", "čtyři sta"},
    {"CZ", 500, "", "", "pět set"},
    {"CZ", 999, "", "", "devět set devadesát devět"},
    {"CZ", 1000, "", "", "jeden tisíc"},
    {"CZ", 2000, "", "", "dva tisíce"},
    {"CZ", 3000, "", "", "tři tisíce"},
    {"CZ", 5000, "", "", "pět tisíc"},
    // The power name follows the whole group value, a unit after tens its own form.
    {"CZ", 21000, "", "", "dvacet jedna tisíc"},
    {"CZ", 22000, "", "", "dvacet dva tisíc"},
    {"CZ", 102000, "", "", "sto dva tisíc"},
    {"CZ", 1e6, "", "", "jeden milión"},
    {"CZ", 2e6, "", "", "dva milióny"},
    {"CZ", 5e6, "", "", "pět miliónů"},
    {"CZ", 1e9, "", "", "jedna miliarda"},
    {"CZ", 2e9, "", "", "dvě miliardy"},
    {"CZ", 5e9, "", "", "pět miliard"},
    {"CZ", 1e12, "", "", "jeden bilión"},
    {"CZ", 2e12, "", "", "dva bilióny"},
    {"CZ", 7e12, "", "", "sedm biliónů"},
    {"CZ", 2002002, "short", "", "dva milióny dva tisíce dvě koruny"},
    {"CZ", 1001001001, "", "", "jedna miliarda jeden milión jeden tisíc jedna"},
    {"CZ", 999999999999999, "", "",
     "devět set devadesát devět biliónů devět set devadesát devět miliard devět set devadesát "
     "devět miliónů devět set devadesát devět tisíc devět set devadesát devět"},
    {"CZ", 0.01, "long", "", "nula korun českých jedna haléřů"},
    {"CZ", 0.02, "", "", "nula dva haléřů"},
    {"CZ", 0.5, "", "", "nula padesát haléřů"},
    {"CZ", 15.3, "", "hal.", "patnáct třicet hal."},
    {"CZ", -5, "short", "", "mínus pět korun"},
    {"CZ", 1, "EUR", "", "jedna EUR"},
    {"CZ", 7, "Kč", "", "sedm Kč"},
};

// Currency forms follow the last two digits: 101 gives 01 and so "koruna", 21 gives "korun". Power
// names follow the whole group of three digits instead: 2000 has group 2 and gives "tisíce",
// 102000 has group 102 and gives "tisíc". The default word for hundredths has one form, so even
// 0.01 ends in "haléřů".
TEST(NumberToWordsCZ, SpellsTableOfValues) {
  for (const auto& C : kCzech) EXPECT_EQ(Words(C), C.Words) << C.Value << " " << C.Currency;
}

// The code must match as a whole and in any letter case; everything else in the table, the empty
// code and the longer "CZE" included, falls back to English. The value 2 shows the language in a
// single word.
TEST(NumberToWords, LanguageCodeSelectsCzechOnlyForCZ) {
  const struct {
    const char* Lang;
    const char* Words;
  } kCases[] = {
      {"CZ", "dvě"}, {"cz", "dvě"}, {"Cz", "dvě"},  {"EN", "Two"},
      {"", "Two"},   {"DE", "Two"}, {"CZE", "Two"},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(ToUtf8(NumberToWords(FromUtf8(C.Lang), u" ", u"", u"", 2)), C.Words) << C.Lang;
  // The functions for one language take the same arguments without the code and must agree with
  // the dispatching one.
  EXPECT_EQ(NumberToWordsEN(u" ", u"", u"", 2), u"Two");
  EXPECT_EQ(NumberToWordsCZ(u" ", u"", u"", 2), u"dvě");
}

TEST(NumberToWords, SeparatorGoesBetweenWordsOnly) {
  // Currency words are joined like number words, so with an empty separator nothing at all stands
  // between "One" and "Dollars".
  EXPECT_EQ(NumberToWordsEN(u"", u"short", u"", 21.5), u"TwentyOneDollarsFiftyCents");
  // The blank after "Trillion" belongs to the power name, not to the separator, and therefore
  // stays in front of the comma.
  EXPECT_EQ(NumberToWordsEN(u", ", u"", u"", 1e12 + 5), u"One, Trillion , Five");
  // A currency of two words gets the separator inside it too, not a fixed blank.
  EXPECT_EQ(ToUtf8(NumberToWordsCZ(u"-", u"long", u"", 2)), "dvě-koruny-české");
}

// -- Hundredths ----------------------------------------------------------------------------

// The whole part is truncated; the hundredths are Value * 100 rounded to nearest, ties to
// even. The doubles below are the nearest to their decimal literals, not the decimals.
const struct {
  // For 0.375 the product is exactly 37.5 and goes to the even 38; for 8.345 it lies just above
  // 834.5 and goes to 835, which leaves 35. For 1.999 it is 199.9 and rounds to 200: the
  // hundredths are then 0 and get no words, while the whole part stays 1.
  double Value;
  const char* Words;
} kHundredths[] = {
    {0.125, "Zero Twelve Cents"},        // exact tie, to even
    {0.375, "Zero Thirty Eight Cents"},  // exact tie, to even
    {0.625, "Zero Sixty Two Cents"},     // exact tie, to even
    {2.675, "Two Sixty Seven Cents"},    // 2.67499999999999982...
    {8.345, "Eight Thirty Five Cents"},  // 8.34500000000000063...
    {1.005, "One"},                      // 1.00499999999999989...: no hundredths
    // Rounding a product formed in double precision would give 2, 2 and 0 here.
    {0.015, "Zero One Cents"},    // 0.01499999999999999944...
    {0.025, "Zero Three Cents"},  // 0.02500000000000000138...
    {0.005, "Zero One Cents"},    // 0.00500000000000000010...
    {1234.56, "One Thousand Two Hundred Thirty Four Fifty Six Cents"},
    {0.0049, "Zero"},
    {999999999999999.875,
     "Nine Hundred Ninety Nine Trillion  Nine Hundred Ninety Nine Billion "
     "Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine Thousand "
     "Nine Hundred Ninety Nine Eighty Eight Cents"},
    // A fraction that rounds up to a whole unit is not carried into the whole part.
    {1.999, "One"},
    {0.996, "Zero"},
};

TEST(NumberToWords, HundredthsRoundHalfToEvenWholePartTruncated) {
  for (const auto& C : kHundredths)
    EXPECT_EQ(ToUtf8(NumberToWordsEN(u" ", u"", u"", C.Value)), C.Words) << C.Value;
}

TEST(NumberToWords, HundredthsIgnoreTheCallersRoundingMode) {
  const int Saved = std::fegetround();
  // These are the directed modes. Rounding to nearest is the mode a C++ program starts in, and the
  // test above covers it.
  for (int Mode : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(Mode), 0);
    // Depending on the caller's mode, 12.5 would become 13 under FE_UPWARD.
    EXPECT_EQ(NumberToWordsEN(u" ", u"", u"", 0.125), u"Zero Twelve Cents") << Mode;
    // Here the other two modes would show: 37.5 cut downward or toward zero is 37, not 38.
    EXPECT_EQ(NumberToWordsEN(u" ", u"", u"", 0.375), u"Zero Thirty Eight Cents") << Mode;
    // The product is just under 267.5, so FE_UPWARD would give 68.
    EXPECT_EQ(NumberToWordsEN(u" ", u"", u"", 2.675), u"Two Sixty Seven Cents") << Mode;
    // Read after three conversions, so a mode left changed by one of them is noticed.
    EXPECT_EQ(std::fegetround(), Mode) << "the caller's mode is restored";
  }
  // The rounding mode belongs to the thread and would otherwise leak into the tests that run
  // later.
  std::fesetround(Saved);
}

// -- Range ---------------------------------------------------------------------------------

TEST(NumberToWords, RejectsMagnitudesFromTenToTheFifteen) {
  const double kInf = std::numeric_limits<double>::infinity();
  // NaN has its own entry because each ordered comparison with it is false: a check written as
  // "magnitude >= limit" would let it pass.
  const double kRejected[] = {1e15, -1e15, 1e300,
                              kInf, -kInf, std::numeric_limits<double>::quiet_NaN()};
  for (const char* Lang : {"EN", "CZ"}) {
    for (double V : kRejected) {
      try {
        NumberToWords(FromUtf8(Lang), u" ", u"long", u"", V);
        // Reached when nothing was thrown; the catch below checks the message of the other
        // outcome.
        ADD_FAILURE() << V << " was converted";
      } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"Number out of range") << V;
      }
    }
  }
  // The largest double below the limit still converts.
  const double Below = std::nextafter(1e15, 0.0);
  // Doubles of this size are 0.125 apart, so Below is 999999999999999.875. It is less than the
  // limit even though its hundredths, 87.5, are rounded up to 88.
  EXPECT_NO_THROW(NumberToWordsCZ(u" ", u"", u"", Below));
  EXPECT_NO_THROW(NumberToWordsCZ(u" ", u"", u"", -Below));
}

// -- The driver ----------------------------------------------------------------------------

static_assert(std::is_abstract_v<TNumToTextUniv>, "the base class has no words of its own");

// Records the driver's calls instead of words, so the call order and arguments show.
class TRecorder : public TNumToTextUniv {
 protected:
  void AddCurrency() override { AddText(u"C"); }
  void AddSubCurrency() override { AddText(u"S"); }
  void AddNegative() override { AddText(u"N"); }
  void AddDigit(int Num, int Exp) override { Call(u"D", Num, Exp); }
  void AddTens(int Num, int Exp) override { Call(u"T", Num, Exp); }
  void AddHundreds(int Num, int Exp) override { Call(u"H", Num, Exp); }
  void AddExp(int Num, int Exp) override { Call(u"E", Num, Exp); }
  void AddZero() override { AddText(u"Z"); }

 private:
  // Writes one call as a single word, such as "T45,1", and hands it to AddText, so the separator
  // between calls comes from the code under test.
  void Call(const char16_t* Op, int Num, int Exp) {
    AddText(Op + FromUtf8(std::to_string(Num) + "," + std::to_string(Exp)));
  }
};

// The second number is the group: 0 for hundredths, 1 for the lowest three digits, 2 for
// thousands, 3 for millions. 1002345.67 splits into 1, 002, 345 and 67. A zero hundreds digit
// gives no H, but a group of 300 still gets T0 before its E, and E receives the whole group value.
// In 5e12 + 20 the three empty groups between are passed over. No D appears, since the last two
// digits go to AddTens together, even for 7.
TEST(NumToTextUniv, ConvertCallsTheOperationsInOrder) {
  const struct {
    double Value;
    const char* Calls;
  } kCases[] = {
      {0, "Z C"},
      {0.42, "Z C T42,0 S"},
      {-7, "N T7,1 E7,1 C"},
      {300, "H3,1 T0,1 E300,1 C"},
      {1002345.67, "T1,3 E1,3 T2,2 E2,2 H3,1 T45,1 E345,1 C T67,0 S"},
      {5e12 + 20, "T5,5 E5,5 T20,1 E20,1 C"},
  };
  for (const auto& C : kCases) {
    TRecorder R;
    // The expected strings rely on this blank to part the calls.
    R.Separator = u" ";
    R.Value = C.Value;
    R.Convert();
    EXPECT_EQ(ToUtf8(R.Text), C.Calls) << C.Value;
  }
}

TEST(NumToTextUniv, ConvertClearsTextAndMakesValuePositive) {
  TNumToTextEN Conv;
  Conv.Separator = u" ";
  // Text from an earlier use must not end up in front of the new words.
  Conv.Text = u"left over";
  Conv.Value = -12;
  Conv.Convert();
  EXPECT_EQ(Conv.Text, u"minus Twelve");
  // The sign is spelled first and then dropped from Value itself, so converting again without
  // setting Value gives no "minus".
  EXPECT_EQ(Conv.Value, 12);
  Conv.Convert();
  EXPECT_EQ(Conv.Text, u"Twelve");
}

TEST(NumToTextUniv, AddTextSkipsEmptyWordsAndLeadingSeparator) {
  TNumToTextCZ Conv;
  Conv.Separator = u", ";
  // An empty word adds neither text nor separator. Text is still empty after this call, so the "a"
  // that follows gets no separator in front.
  Conv.AddText(u"");
  Conv.AddText(u"a");
  Conv.AddText(u"");
  Conv.AddText(u"b");
  EXPECT_EQ(Conv.Text, u"a, b");
}

}  // namespace
