/*
 * Checks what a variant becomes as text, number, Boolean or date, and what the exception says when
 * it cannot be converted. Each call is given its format settings, so the decimal separator and the
 * date order follow that argument, here American or Czech. Dates are day counts with the time as
 * the fraction, which is why they pass to and from plain numbers unchanged.
 */
#include "platform/variant.h"

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/utf.h"

namespace {

const TFormatSettings kEn = LocaleFormatSettings("en_US");
const TFormatSettings kCs = LocaleFormatSettings("cs_CZ");

TEST(VariantTest, TextOfEachKind) {
  const double kDay = EncodeDate(2024, 3, 5);
  // The large integer is one beyond 2^53 in size, which a double cannot hold, so it would print
  // wrongly if it passed through one. A third shows the limit of 15 significant digits, and a date
  // without a fraction prints without a time.
  const struct {
    TVariant Value;
    const TFormatSettings* FS;
    const char* Expected;
  } kCases[] = {
      {TVariant(), &kEn, ""},
      {TVariant(int64_t(-9007199254740993)), &kEn, "-9007199254740993"},
      {TVariant(1234.5), &kEn, "1234.5"},
      {TVariant(1234.5), &kCs, "1234,5"},
      {TVariant(1.0 / 3), &kEn, "0.333333333333333"},
      {TVariant(1e20), &kEn, "1E20"},
      {TVariant::DateTime(kDay + 0.5), &kEn, "3/5/2024 12:00:00 PM"},
      {TVariant::DateTime(kDay), &kCs, "05.03.2024"},
      {TVariant(true), &kEn, "True"},
      {TVariant(false), &kCs, "False"},
      {TVariant(u"text"), &kEn, "text"},
  };
  for (const auto& C : kCases) EXPECT_EQ(ToUtf8(VarToStr(C.Value, *C.FS)), C.Expected);
}

TEST(VariantTest, NumbersFromEachKind) {
  EXPECT_EQ(VarToFloat(TVariant(u"12,5"), kCs), 12.5);
  EXPECT_EQ(VarToFloat(TVariant(u" 12.5 "), kEn), 12.5);
  EXPECT_EQ(VarToFloat(TVariant(true), kEn), -1);  // the platform's True
  EXPECT_EQ(VarToFloat(TVariant(int64_t(7)), kEn), 7);
  EXPECT_EQ(VarToFloat(TVariant::DateTime(2.25), kEn), 2.25);
  EXPECT_EQ(VarToInt64(TVariant(2.5), kEn), 2);  // half to even
  EXPECT_EQ(VarToInt64(TVariant(3.5), kEn), 4);
  // A leading $ marks hexadecimal, so "$10" is 16.
  EXPECT_EQ(VarToInt64(TVariant(u"$10"), kEn), 16);
  EXPECT_TRUE(VarToBool(TVariant(u"TRUE"), kEn));
  EXPECT_FALSE(VarToBool(TVariant(u"0"), kEn));
  // Anything other than zero is true; rounding 0.5 to an integer first would give false.
  EXPECT_TRUE(VarToBool(TVariant(0.5), kEn));
  EXPECT_EQ(VarToDateTime(TVariant(u"3/5/2024"), kEn), EncodeDate(2024, 3, 5));
  EXPECT_EQ(VarToDateTime(TVariant(45356.5), kEn), 45356.5);
}

TEST(VariantTest, ConversionsThatFailNameBothTypes) {
  // The message names the type held and the type wanted; 1e300 is a valid number but lies beyond
  // the Int64 range.
  const struct {
    TVariant Value;
    int Target;  // 0 float, 1 integer, 2 Boolean, 3 date
    const char* Message;
  } kCases[] = {
      {TVariant(u"abc"), 0, "Could not convert variant of type (String) into type (Double)"},
      {TVariant(), 0, "Could not convert variant of type (Null) into type (Double)"},
      {TVariant(1e300), 1, "Could not convert variant of type (Double) into type (Int64)"},
      {TVariant(u"yes"), 2, "Could not convert variant of type (String) into type (Boolean)"},
      {TVariant(u"13/45/2024"), 3, "Could not convert variant of type (String) into type (Date)"},
  };
  for (const auto& C : kCases) {
    try {
      if (C.Target == 0) VarToFloat(C.Value, kEn);
      if (C.Target == 1) VarToInt64(C.Value, kEn);
      if (C.Target == 2) VarToBool(C.Value, kEn);
      if (C.Target == 3) VarToDateTime(C.Value, kEn);
      // Reached only when the conversion did not throw; the loop then goes on to the remaining
      // cases.
      ADD_FAILURE() << "no exception: " << C.Message;
    } catch (const EVariantError& E) {
      EXPECT_STREQ(E.what(), C.Message);
    }
  }
}

}  // namespace
