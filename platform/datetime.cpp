// Day numbers from 1899-12-30 in the proleptic Gregorian calendar, through the days-from-civil
// arithmetic (era of 400 years), so that every conversion is constant time.
#include "platform/datetime.h"

#include <cmath>
#include <ctime>

#include "platform/format.h"

namespace {

// Day number of 1899-12-30 counted from 1970-01-01.
constexpr int64_t kUnixOfDayZero = -25569;
constexpr double kMinDateTime = -693593.0;  // 0001-01-01
constexpr double kMaxDateTime = 2958466.0;  // 10000-01-01 (exclusive)
constexpr int64_t kMSecsPerDay = 86400000;

// NaN needs no special care from callers: it fails here, before a decoder casts the value to an
// integer, which would be undefined for it.
bool InRange(double DateTime) {
  return !std::isnan(DateTime) && DateTime >= kMinDateTime && DateTime < kMaxDateTime;
}

}  // namespace

// Years are counted from March, so the leap day falls at the end and month lengths follow one
// formula. For 1970-01-01, Y becomes 1969, Era 4, Yoe 369, Doy 306 and Doe 135080; 4 * 146097 +
// 135080 - 719468 gives 0.
int64_t DaysFromCivil(int64_t Y, int M, int D) {
  Y -= M <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down; Yoe then
  // stays within 0..399.
  const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t Yoe = Y - Era * 400;
  const int64_t Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  return Era * 146097 + Doe - 719468;
}

// The inverse of DaysFromCivil, again with March as month 0.
void CivilFromDays(int64_t Z, int& Year, int& Month, int& Day) {
  Z += 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t Doe = Z - Era * 146097;
  // The corrections take out the leap days before dividing by 365; the last one keeps day 146096,
  // the end of an era, in year 399 instead of 400.
  const int64_t Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const int64_t Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  const int64_t Mp = (5 * Doy + 2) / 153;
  Day = int(Doy - (153 * Mp + 2) / 5 + 1);
  Month = int(Mp < 10 ? Mp + 3 : Mp - 9);
  // January and February belong to the March-based year before, so they get the one back that
  // DaysFromCivil took off.
  Year = int(Yoe + Era * 400 + (Month <= 2));
}

bool IsLeapYear(int Year) {
  return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInMonth(int Year, int Month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return kDays[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

bool TryEncodeDate(int Year, int Month, int Day, double& Value) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInMonth(Year, Month))
    return false;
  Value = double(DaysFromCivil(Year, Month, Day) - kUnixOfDayZero);
  return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, double& Value) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
    return false;
  Value = double(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / double(kMSecsPerDay);
  return true;
}

double EncodeDate(int Year, int Month, int Day) {
  double V;
  if (!TryEncodeDate(Year, Month, Day, V)) throw EConvertError("Invalid argument to date encode");
  return V;
}

double EncodeTime(int Hour, int Min, int Sec, int MSec) {
  double V;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, V))
    throw EConvertError("Invalid argument to time encode");
  return V;
}

void DecodeDate(double DateTime, int& Year, int& Month, int& Day) {
  if (!InRange(DateTime)) {
    Year = Month = Day = 0;
    return;
  }
  CivilFromDays(int64_t(std::trunc(DateTime)) + kUnixOfDayZero, Year, Month, Day);
}

void DecodeTime(double DateTime, int& Hour, int& Min, int& Sec, int& MSec) {
  if (!InRange(DateTime)) {
    Hour = Min = Sec = MSec = 0;
    return;
  }
  double Fraction = std::fabs(DateTime - std::trunc(DateTime));
  int64_t Ms = std::llround(Fraction * double(kMSecsPerDay));
  if (Ms >= kMSecsPerDay) Ms = kMSecsPerDay - 1;
  MSec = int(Ms % 1000);
  Ms /= 1000;
  Sec = int(Ms % 60);
  Ms /= 60;
  Min = int(Ms % 60);
  Hour = int(Ms / 60);
}

int DayOfWeek(double DateTime) {
  // Day 0 (1899-12-30) was a Saturday.
  int64_t Day = InRange(DateTime) ? int64_t(std::trunc(DateTime)) : 0;
  // Day 0 gives 6, hence 7 for Saturday. The remainder can be negative for earlier days: day -8
  // gives -2, is raised to 5 and answers 6, Friday.
  int64_t R = (Day + 6) % 7;
  if (R < 0) R += 7;
  return int(R) + 1;
}

double Now() {
  std::timespec Ts;
  std::timespec_get(&Ts, TIME_UTC);
  std::tm Local;
  localtime_r(&Ts.tv_sec, &Local);
  double D =
      double(DaysFromCivil(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday) - kUnixOfDayZero);
  double T = 0;
  // A leap second (60) would be rejected by TryEncodeTime and leave T at 0, turning the time into
  // midnight, so it counts as 59.
  TryEncodeTime(Local.tm_hour, Local.tm_min, Local.tm_sec > 59 ? 59 : Local.tm_sec,
                int(Ts.tv_nsec / 1000000), T);
  return D + T;
}

double Today() {
  return std::trunc(Now());
}
