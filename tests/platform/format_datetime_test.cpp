/*
 * Checks dates held as doubles, with the whole part counting days and the fraction giving the
 * time, and their conversion to and from text under three locales. Later inputs and expected
 * values are built with EncodeDate and EncodeTime, so those tests lean on the day-number test at
 * the top. Tables pair a format or input with its result, and Fmt wraps the UTF-16 formatter for
 * UTF-8 literals. Edit masks, which lay typed characters into a pattern, are checked at the end.
 */
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/utf.h"

namespace {

const TFormatSettings kEn = LocaleFormatSettings("en_US");
const TFormatSettings kCs = LocaleFormatSettings("cs_CZ");
const TFormatSettings kDe = LocaleFormatSettings("de_DE");

// Tuesday 2024-03-05 14:07:09.045
const double kAfternoon = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);

std::string Fmt(const char* Format, double V, const TFormatSettings& FS = kEn) {
  return ToUtf8(FormatDateTime(FromUtf8(Format), V, FS));
}

TEST(DateTimeTest, DayNumbersFrom1899_12_30) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2024, 1, 1), 45292);
  EXPECT_EQ(EncodeDate(2024, 3, 5), 45356);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  // Days run from Sunday as 1 to Saturday as 7. Day -1 is a Friday and must give 6, so the
  // remainder has to wrap for negative days.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3);  // Tuesday
  EXPECT_EQ(DayOfWeek(0), 7);                       // Saturday
  EXPECT_EQ(DayOfWeek(-1), 6);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  double V = 0;
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, V));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, V));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, V));

  int Y, M, D, H, N, S, Z;
  for (int Day : {-693593, -1, 0, 2, 45356, 2958465}) {
    DecodeDate(Day, Y, M, D);
    EXPECT_EQ(EncodeDate(Y, M, D), Day);
  }
  // Before day 0 the time is still the positive fraction: -1.25 is 1899-12-29 06:00.
  DecodeDate(-1.25, Y, M, D);
  DecodeTime(-1.25, H, N, S, Z);
  EXPECT_EQ(std::vector<int>({Y, M, D, H, N}), std::vector<int>({1899, 12, 29, 6, 0}));
  // A time just short of midnight never shows as the next day's 00:00.
  DecodeTime(45356.99999999999, H, N, S, Z);
  // The value is about a microsecond before midnight. Rounding to the nearest millisecond would
  // reach 24:00, so the result stays at the last millisecond of the day.
  EXPECT_EQ(std::vector<int>({H, N, S, Z}), std::vector<int>({23, 59, 59, 999}));
}

TEST(FormatDateTimeTest, Specifiers) {
  const double kMorning = EncodeDate(2024, 3, 5) + EncodeTime(9, 5, 3, 0);
  const double kMidnight = EncodeDate(2024, 3, 5);
  const double kNoon = kMidnight + 0.5;
  // The meaning of a letter can depend on its neighbours. In "h:nn am/pm" the h gives 2 rather
  // than 14 although the marker comes later, so the formatter must know of the marker before it
  // writes the hour. Letters that are no specifier, such as x and q, are copied.
  const struct {
    const char* Format;
    double Value;
    const char* Expected;
  } kCases[] = {
      {"c", kAfternoon, "3/5/2024 2:07:09 PM"},
      {"", kAfternoon, "3/5/2024 2:07:09 PM"},
      {"c", kMidnight, "3/5/2024"},  // no time at midnight
      {"ddddd", kAfternoon, "3/5/2024"},
      {"dddddd", kAfternoon, "Tuesday, March 5, 2024"},
      {"d dd ddd dddd", kAfternoon, "5 05 Tue Tuesday"},
      {"m mm mmm mmmm", kAfternoon, "3 03 Mar March"},
      {"y yy yyyy", kAfternoon, "24 24 2024"},
      {"h:m", kAfternoon, "14:7"},  // m after h is minutes
      {"hh:mm:ss", kAfternoon, "14:07:09"},
      {"hh' h 'mm", kAfternoon, "14 h 07"},  // a quoted literal in between keeps it minutes
      {"hh dd mm", kAfternoon, "14 05 03"},  // another specifier in between: month again
      {"HH:NN:SS.ZZZ", kAfternoon, "14:07:09.045"},
      {"s.z", kAfternoon, "9.45"},
      {"h:nn am/pm", kAfternoon, "2:07 pm"},
      {"h:nn AM/PM", kAfternoon, "2:07 PM"},
      {"h:nn Am/pM", kMorning, "9:05 Am"},  // the written case is kept
      {"h a/p", kAfternoon, "2 p"},
      {"hh:nn ampm", kMorning, "09:05 AM"},
      {"h am/pm", kMidnight, "12 am"},
      {"h am/pm", kNoon, "12 pm"},
      {"h:nn 'am/pm' h", kAfternoon, "14:07 am/pm 14"},  // quoted: no 12-hour clock
      {"t", kAfternoon, "2:07 PM"},
      {"tt", kAfternoon, "2:07:09 PM"},
      {"yyyy/mm/dd", kAfternoon, "2024/03/05"},
      {"'Day' d \"of\" mmmm", kAfternoon, "Day 5 of March"},
      {"dd.mm.yyyy", kAfternoon, "05.03.2024"},
      {"yyyy-mm-dd hh:nn", -1.25, "1899-12-29 06:00"},
      {"xq", kAfternoon, "xq"},
  };
  for (const auto& C : kCases) EXPECT_EQ(Fmt(C.Format, C.Value), C.Expected) << C.Format;
}

TEST(FormatDateTimeTest, LocaleNamesAndSeparators) {
  EXPECT_EQ(Fmt("c", kAfternoon, kCs), "05.03.2024 14:07:09");
  EXPECT_EQ(Fmt("c", kAfternoon, kDe), "05.03.2024 14:07:09");
  EXPECT_EQ(Fmt("dddd d. mmmm", kAfternoon, kCs), "úterý 5. březen");
  EXPECT_EQ(Fmt("ddd dd mmm", kAfternoon, kDe), "Di 05 Mrz");
  EXPECT_EQ(Fmt("dddddd", kAfternoon, kDe), "Dienstag, 5. März 2024");
  // Slash and colon stand for the separators in the settings, so German output gets dots for the
  // slashes.
  EXPECT_EQ(Fmt("yyyy/mm/dd hh:nn", kAfternoon, kDe), "2024.03.05 14:07");
  // ampm takes its text from the settings, while am/pm is copied as written.
  EXPECT_EQ(Fmt("h:nn ampm", kAfternoon, kCs), "2:07 odp.");
  EXPECT_EQ(ToUtf8(DateTimeToStr(kAfternoon, kEn)), "3/5/2024 2:07:09 PM");
  EXPECT_EQ(ToUtf8(DateToStr(kAfternoon, kCs)), "05.03.2024");
  EXPECT_EQ(ToUtf8(TimeToStr(kAfternoon, kDe)), "14:07:09");
}

TEST(FormatDateTimeTest, DocumentedMeetingExample) {
  // The two-digit year 95 is read as 1995, whereas 24 in the parsing table below becomes 2024.
  const double When = StrToDateTime(u"2/15/95 10:30am", kEn);
  EXPECT_EQ(Fmt("\"The meeting is on \"dddd, mmmm d, yyyy\" at \"hh:mm AM/PM", When),
            "The meeting is on Wednesday, February 15, 1995 at 10:30 AM");
}

TEST(FormatDateTimeTest, SelfReferringSettingsDoNotRecurse) {
  TFormatSettings Odd = kEn;
  // ddddd expands to ShortDateFormat and c includes it too, so this setting names itself twice.
  // Expansion has to stop somewhere; a non-empty result is required, not a certain text.
  Odd.ShortDateFormat = u"ddddd c";
  EXPECT_FALSE(FormatDateTime(u"c", kAfternoon, Odd).empty());
}

TEST(StrToDateTimeTest, ReadsInTheSettingsOrder) {
  const double kDay = EncodeDate(2024, 3, 5);
  // Field order follows the settings: 3/5 is March 5 in English, and 5.3. is the same day in
  // German. 12 AM is hour 0, so that row equals the bare date. An impossible day such as 2/30 is
  // refused, not rolled into March, and a time alone yields a bare fraction.
  const struct {
    const char* Text;
    const TFormatSettings* FS;
    bool Ok;
    double Value;
  } kCases[] = {
      {"3/5/2024", &kEn, true, kDay},
      {"05.03.2024", &kCs, true, kDay},
      {"5.3.24", &kDe, true, kDay},
      {"5.3.2024 14:07:09", &kDe, true, kDay + EncodeTime(14, 7, 9, 0)},
      {"3/5/2024 2:07 PM", &kEn, true, kDay + EncodeTime(14, 7, 0, 0)},
      {"3/5/2024 12:00:00 AM", &kEn, true, kDay},
      {" 3/5/2024 ", &kEn, true, kDay},
      {"2/30/2024", &kEn, false, 0},
      {"3//2024", &kEn, false, 0},
      {"3/5/2024x", &kEn, false, 0},
      {"3/5/2024 25:00", &kEn, false, 0},
      {"14:07", &kCs, true, EncodeTime(14, 7, 0, 0)},
      {"", &kEn, false, 0},
  };
  for (const auto& C : kCases) {
    // A start value that no row expects shows up a success that stored nothing.
    double V = -99;
    EXPECT_EQ(TryStrToDateTime(FromUtf8(C.Text), V, *C.FS), C.Ok) << C.Text;
    if (C.Ok) {
      EXPECT_DOUBLE_EQ(V, C.Value) << C.Text;
    }
  }
  double V = 0;
  EXPECT_TRUE(TryStrToDate(u"05.03.2024", V, kDe));
  EXPECT_FALSE(TryStrToDate(u"05.03.2024 10:00", V, kDe));
  EXPECT_TRUE(TryStrToTime(u"2:07:09.5 pm", V, kEn));
  EXPECT_DOUBLE_EQ(V, EncodeTime(14, 7, 9, 500));
  EXPECT_FALSE(TryStrToTime(u"14", V, kEn));
  // Two numbers: day and month of the current year.
  int Year, M, D;
  DecodeDate(Today(), Year, M, D);
  EXPECT_TRUE(TryStrToDate(u"5.3.", V, kCs));
  EXPECT_EQ(V, EncodeDate(Year, 3, 5));
  try {
    StrToDate(u"32.1.2024", kCs);
    FAIL() << "no exception";
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "'32.1.2024' is not a valid date");
  }
}

TEST(StrToDateTimeTest, ShortFormRoundTripsInEveryLocale) {
  for (const TFormatSettings* FS : {&kEn, &kCs, &kDe}) {
    // The short form writes no milliseconds, so the samples hold whole seconds. December 31 at
    // midnight prints without a time, while one second past midnight must keep it.
    for (double V : {EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0), EncodeDate(1999, 12, 31),
                     EncodeDate(2024, 3, 5) + EncodeTime(0, 0, 1, 0)}) {
      double Back = 0;
      ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(V, *FS), Back, *FS))
          << ToUtf8(DateTimeToStr(V, *FS));
      EXPECT_DOUBLE_EQ(Back, V);
    }
  }
}

TEST(FormatMaskTextTest, MasksWithoutSavedLiterals) {
  // With 0 in the second field the value holds just the typed characters and the mask supplies the
  // literals. Filling runs from the left, or from the right with "!": 123456 in !00-00 puts 34-56
  // at the end and leaves 12 in front. The third field is the character for unfilled places, as in
  // 12*-***.
  const struct {
    const char* Mask;
    const char* Value;
    const TFormatSettings* FS;
    const char* Expected;
  } kCases[] = {
      {"!(999) 000-0000;0;", "5551234567", &kEn, "(555) 123-4567"},
      {"(999) 000-0000;0;", "5551234", &kEn, "(555) 123-4   "},  // trailing blanks
      {"!999;0;", "5", &kEn, "  5"},                             // leading blanks with "!"
      {"!00-00;0;", "123456", &kEn, "1234-56"},                  // the unused head stays in front
      {"00-00;0;", "123456", &kEn, "12-3456"},
      {">LLL;0;", "abc", &kEn, "ABC"},
      {">L<lll;0;", "jOHN", &kEn, "John"},
      {">ll<>ll;0;", "abCD", &kEn, "ABCD"},
      {">LL;0;", "čř", &kEn, "ČŘ"},
      {"00/00/0000;0;", "12052024", &kEn, "12/05/2024"},
      {"00/00/0000;0;", "12052024", &kDe, "12.05.2024"},
      {"00:00;0;", "1230", &kEn, "12:30"},
      {"\\0-000;0;", "123", &kEn, "0-123"},
      {"000_000;0;", "123456", &kEn, "123 456"},
      {"000-000;0;*", "12", &kEn, "12*-***"},
      {"", "text", &kEn, "text"},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(ToUtf8(FormatMaskText(FromUtf8(C.Mask), FromUtf8(C.Value), *C.FS)), C.Expected)
        << C.Mask << " " << C.Value;
}

TEST(FormatMaskTextTest, MasksWithSavedLiterals) {
  EXPECT_EQ(FormatMaskText(u"000-000;1;_", u"123-456", kEn), u"123-456");
  // The dash in the value matches the one in the mask here, and the missing second digit appears
  // as the blank character.
  EXPECT_EQ(FormatMaskText(u">LL-00;1;_", u"ab-1", kEn), u"AB-1_");
}

}  // namespace
