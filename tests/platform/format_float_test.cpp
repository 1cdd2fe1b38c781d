/*
 * Checks conversion between numbers and text: picture formats, general, fixed and exponent forms,
 * parsing, and the locale settings that supply separators. Inputs are binary doubles, so rounding
 * follows the stored value rather than the decimal literal. Tables drive much of the work, and
 * some fixed output is parsed back to prove that no needed digits are lost. The last test sets two
 * digit generators against each other over half a million values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/format_digits.h"
#include "platform/utf.h"

namespace {

const TFormatSettings kEn = LocaleFormatSettings("en_US");
const TFormatSettings kCs = LocaleFormatSettings("cs_CZ");
const TFormatSettings kDe = LocaleFormatSettings("de_DE");

std::string Fmt(const char* Format, double V, const TFormatSettings& FS = kEn) {
  return ToUtf8(FormatFloat(FromUtf8(Format), V, FS));
}

TEST(FormatFloatTest, DocumentedTableOfFormats) {
  // Each format applied to 1234, -1234, 0.5 and 0.
  const struct {
    // Sections separated by ";" serve positive, negative and zero values. A negative section
    // writes its own sign, so -1234 gives (1,234.00) with no minus; an empty one, as in
    // "#,##0.00;;Zero", falls back to the first section with a minus.
    const char* Format;
    const char* Results[4];
  } kCases[] = {
      {"", {"1234", "-1234", "0.5", "0"}},
      {"0", {"1234", "-1234", "1", "0"}},
      {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
      {"#.##", {"1234", "-1234", ".5", ""}},
      {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
      {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
      {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
      {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
      {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
  };
  const double kValues[4] = {1234, -1234, 0.5, 0};
  for (const auto& C : kCases)
    for (int I = 0; I < 4; I++)
      EXPECT_EQ(Fmt(C.Format, kValues[I]), C.Results[I]) << C.Format << " with " << kValues[I];
}

TEST(FormatFloatTest, PicturesLiteralsAndRounding) {
  // Rounding comes before the choice of sign and section: -0.04 at one decimal is 0.0, so it takes
  // neither a minus nor the parentheses. Digits are rounded from the exact binary value, so the
  // true tie 0.125 goes up to 0.13 while 2.675 gives 2.67. In exponent pictures the integer
  // placeholders set how many digits stand before the point: ##0.0E+0 turns 1234.5 into 123.45E+1,
  // which rounds to 123.5E+1.
  const struct {
    const char* Format;
    double Value;
    const char* Expected;
  } kCases[] = {
      {"#,##0.00", 1234.5, "1,234.50"},
      {"#,##0", 1234567890123.0, "1,234,567,890,123"},
      {"0,000", 5, "0,005"},
      {"00", 12345, "12345"},    // extra integer digits go in front
      {"00-00", 1234, "12-34"},  // literals between placeholders
      {"000-0000", 5551234, "555-1234"},
      {"'$'#,##0.00", 5, "$5.00"},
      {"#,##0.00 \"Kč\"", 1500, "1,500.00 Kč"},
      {"0 'a;b'", 3, "3 a;b"},      // a quoted ";" does not start a section
      {"0.0 'E+0'", 2, "2.0 E+0"},  // nor is a quoted E+ an exponent
      {"'$'0.00", -5, "-$5.00"},    // the sign goes in front of everything
      {"0.00", 0.125, "0.13"},      // half away from zero
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 2.675, "2.67"},  // 2.675 is 2.67499999... in binary
      {"0.00", 1e-10, "0.00"},
      {"0.0", -0.04, "0.0"},  // rounds to zero: no minus sign
      {"0.0;(0.0)", -0.04, "0.0"},
      {"0;-0;'nothing'", 0.4, "nothing"},  // zero after rounding takes the zero section
      {"0.##", 1, "1"},
      {"0.##", 1.5, "1.5"},
      {"#0.0#", 0.25, "0.25"},
      {"0.0E+000", 1500, "1.5E+003"},
      {"0.00E+00", 0.000123, "1.23E-04"},
      {"00.00E+00", 1, "10.00E-01"},
      {"##0.0E+0", 1234.5, "123.5E+1"},
      {"0.00e-00", 12345, "1.23e04"},
      {"#,##0.00", 1e25, "1E25"},  // beyond 18 digits: general format
      {"0.00", -0.0, "0.00"},
  };
  for (const auto& C : kCases) EXPECT_EQ(Fmt(C.Format, C.Value), C.Expected) << C.Format;
}

TEST(FormatFloatTest, SeparatorsComeFromTheSettings) {
  EXPECT_EQ(Fmt("#,##0.00", 1234.5, kCs), "1\u00A0234,50");
  EXPECT_EQ(Fmt("#,##0.00", 1234.5, kDe), "1.234,50");
  EXPECT_EQ(Fmt("0.000E+00", 1234, kDe), "1,234E+03");
  TFormatSettings NoGrouping = kEn;
  // A null separator switches grouping off even though the picture contains a comma.
  NoGrouping.ThousandSeparator = u'\0';
  EXPECT_EQ(Fmt("#,##0", 1234567, NoGrouping), "1234567");
}

TEST(FloatToStrTest, GeneralFormatWith15Digits) {
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as about 0.30000000000000004
  // and prints as 0.3. The form must be chosen after rounding, because 999999999999999.9 has 15
  // integer digits but rounds up to 16, which calls for 1E15.
  const struct {
    double Value;
    const char* Expected;
  } kCases[] = {
      {0, "0"},
      {1234.5, "1234.5"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1234567890123456789.0, "1.23456789012346E18"},
      {1e20, "1E20"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.5e-7, "-1.5E-7"},
      {999999999999999.9, "1E15"},  // rounding carries into a new digit
  };
  for (const auto& C : kCases) EXPECT_EQ(ToUtf8(FloatToStr(C.Value, kEn)), C.Expected) << C.Value;
  EXPECT_EQ(ToUtf8(FloatToStr(1234.5, kCs)), "1234,5");
  EXPECT_EQ(ToUtf8(FloatToStr(NAN, kEn)), "NAN");
  EXPECT_EQ(ToUtf8(FloatToStr(-INFINITY, kEn)), "-INF");
}

TEST(FloatToStrTest, FixedNumberAndExponentForms) {
  const struct {
    double Value;
    TFloatFormat Format;
    // Precision limits the significant digits. Digits counts decimals in the fixed and number
    // forms but exponent digits in the exponent form, so 0.00123 with 4 and 2 gives 1.230E-03.
    // When the integer part needs more digits than Precision, ffFixed changes to an exponent:
    // 123456 with 4 becomes 1.235E+5.
    int Precision, Digits;
    const char* Expected;
  } kCases[] = {
      {1234.5, ffFixed, 15, 2, "1234.50"},
      {1234.5, ffNumber, 15, 2, "1,234.50"},
      {1234567.891, ffNumber, 15, 0, "1,234,568"},
      {-0.5, ffFixed, 15, 0, "-1"},
      {0.004, ffFixed, 15, 2, "0.00"},
      {-0.004, ffFixed, 15, 2, "0.00"},
      // The expression evaluator asks for as much as the number holds: 18 digits.
      {10, ffFixed, 80, 40, "10.000000000000000000"},
      {-7.25, ffFixed, 80, 40, "-7.250000000000000000"},
      {1234.5, ffExponent, 15, 3, "1.23450000000000E+003"},
      {0.00123, ffExponent, 4, 2, "1.230E-03"},
      {123456, ffFixed, 4, 2, "1.235E+5"},  // more integer digits than Precision
  };
  for (const auto& C : kCases)
    EXPECT_EQ(ToUtf8(FloatToStrF(C.Value, C.Format, C.Precision, C.Digits, kEn)), C.Expected)
        << C.Value << " " << C.Format;
  EXPECT_EQ(ToUtf8(FloatToStrF(1234.5, ffNumber, 15, 2, kDe)), "1.234,50");
  // What the fixed form writes reads back to the same number.
  for (double V : {0.1, 1.0 / 3, 123456.789, -2.5e-7}) {
    double Back = 0;
    ASSERT_TRUE(TryStrToFloat(FloatToStrF(V, ffFixed, 80, 40, kCs), Back, kCs)) << V;
    // Equality is exact here. For -2.5e-7 the 18 decimals leave 12 significant digits, enough for
    // this short decimal but not for any number of that size.
    EXPECT_EQ(Back, V);
  }
}

TEST(StrToFloatTest, ReadsWithTheSettingsDecimalSeparator) {
  // A point is refused, not guessed at, when the settings use a comma: 1234.5 fails under Czech
  // settings. A number too large for a double, 1e999, is a failure rather than infinity.
  const struct {
    const char* Text;
    const TFormatSettings* FS;
    bool Ok;
    double Value;
  } kCases[] = {
      {"1234.5", &kEn, true, 1234.5}, {" -1.5e3 ", &kEn, true, -1500}, {"+.5", &kEn, true, 0.5},
      {"1.", &kEn, true, 1},          {"1234,5", &kCs, true, 1234.5},  {"1234.5", &kCs, false, 0},
      {"1,234.5", &kEn, false, 0},  // no thousands separators
      {"", &kEn, false, 0},           {"-", &kEn, false, 0},           {"1e", &kEn, false, 0},
      {"12abc", &kEn, false, 0},      {"1e999", &kEn, false, 0},
  };
  for (const auto& C : kCases) {
    double V = -99;
    EXPECT_EQ(TryStrToFloat(FromUtf8(C.Text), V, *C.FS), C.Ok) << C.Text;
    if (C.Ok) {
      EXPECT_EQ(V, C.Value) << C.Text;
    }
  }
  try {
    StrToFloat(u"abc", kEn);
    FAIL() << "no exception";
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "'abc' is not a valid floating point value");
  }
}

TEST(StrToIntTest, DecimalHexAndOverflow) {
  int64_t V = 0;
  EXPECT_TRUE(TryStrToInt64(u" -42 ", V));
  EXPECT_EQ(V, -42);
  EXPECT_TRUE(TryStrToInt64(u"$FF", V));
  EXPECT_EQ(V, 255);
  // The magnitude here is one more than INT64_MAX, so it cannot be read as a positive int64_t and
  // then negated.
  EXPECT_TRUE(TryStrToInt64(u"-9223372036854775808", V));
  EXPECT_EQ(V, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", V));
  EXPECT_FALSE(TryStrToInt64(u"1.5", V));
  EXPECT_THROW(StrToInt64(u"x"), EConvertError);
}

TEST(FormatSettingsTest, LocalesAndUnknownNames) {
  EXPECT_EQ(kEn.ShortDateFormat, u"M/d/yyyy");
  EXPECT_EQ(kEn.LongTimeFormat, u"h:nn:ss AMPM");
  EXPECT_EQ(kCs.ThousandSeparator, u'\u00A0');
  EXPECT_EQ(kCs.ShortDateFormat, u"dd.mm.yyyy");
  EXPECT_EQ(kDe.LongTimeFormat, u"hh:nn:ss");
  EXPECT_EQ(LocaleFormatSettings("de_DE.UTF-8").DecimalSeparator, u',');
  EXPECT_TRUE(IsKnownFormatLocale("cs_CZ.UTF-8"));
  EXPECT_FALSE(IsKnownFormatLocale("fr_FR"));
  // An unknown name is an error and not a silent fall back to en_US; IsKnownFormatLocale lets a
  // caller ask first.
  EXPECT_THROW(LocaleFormatSettings("fr_FR"), std::invalid_argument);
  // A default-constructed value is complete en_US, names included.
  TFormatSettings Plain;
  EXPECT_EQ(FormatDateTime(u"dddd mmmm", 45356, Plain), u"Tuesday March");
  EXPECT_EQ(Plain.LongMonthNames, kEn.LongMonthNames);
}

}  // namespace

// The exact integer path must give the general conversion's digits and exponent everywhere it
// answers: random values over its whole range, binary fractions (whose expansions end in 5, so
// rounding ties occur), prices in cents, and the edges where rounding carries into a new digit.
TEST(SignificantDigitsTest, FastPathAgreesWithGeneralConversion) {
  std::vector<double> Values = {1e-3,       0.001000000000000001,
                                0.1,        0.3,
                                2.675,      1.005,
                                999.995,    9.999999999999999e14,
                                1e15 - 0.5, 123456.5,
                                0.125,      99999999999999.99,
                                1.25,       19.99};
  std::mt19937_64 Random(20261215);
  std::uniform_real_distribution<double> Exponents(-3.0, 15.0);
  // Drawing the exponent evenly gives small and large magnitudes equal weight; drawing the value
  // itself would put nearly all samples near the top of the range.
  for (int I = 0; I < 300000; ++I) Values.push_back(std::pow(10.0, Exponents(Random)));
  for (int I = 0; I < 100000; ++I) {
    // K stays below 2^40 and the divisor is a power of two, so the quotient is exact and has a
    // finite decimal expansion.
    const auto K = double(Random() % (1ULL << 40));
    Values.push_back(K / double(1ULL << (Random() % 50)));
    Values.push_back(double(Random() % 100000000) / 100.0);
  }
  int Compared = 0;
  for (const double V : Values) {
    if (!(V > 0)) continue;
    char Fast[48], General[48];
    int FastExponent = 0, GeneralExponent = 0;
    const int FastCount = SignificantDigits(V, Fast, FastExponent);
    const int GeneralCount = SignificantDigitsGeneral(V, General, GeneralExponent);
    // Trailing zeros are dropped from both, since the two counts may differ: 125 and 12500 with
    // the same exponent are the same number.
    std::string A(Fast, size_t(FastCount)), B(General, size_t(GeneralCount));
    while (!A.empty() && A.back() == '0') A.pop_back();
    while (!B.empty() && B.back() == '0') B.pop_back();
    // Stopping at the first mismatch avoids a flood of failures, and hexfloat prints the exact
    // double to reproduce it with.
    ASSERT_EQ(A, B) << "digits of " << std::hexfloat << V;
    ASSERT_EQ(FastExponent, GeneralExponent) << "exponent of " << std::hexfloat << V;
    ++Compared;
  }
  // Of the 500014 values just the zeros are skipped, so a low count means that the samples were
  // not generated as intended.
  EXPECT_GT(Compared, 400000);
}
