// Date-times as the platform counts them: a double whose integer part is the day number from
// 1899-12-30 (day 0) and whose fraction is the time of day. Days before 1899-12-30 are
// negative; their time is still the positive fraction (-1.25 is 1899-12-29 06:00).
#pragma once

#include <cstdint>

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(double DateTime);
bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);

// The proleptic Gregorian calendar as day numbers from 1970-01-01 (era arithmetic, constant
// time, any year), for the conversions of this module and of data files.
int64_t DaysFromCivil(int64_t Year, int Month, int Day);
void CivilFromDays(int64_t Days, int& Year, int& Month, int& Day);

// Years 1..9999; false (and Value untouched) for an impossible date or time.
bool TryEncodeDate(int Year, int Month, int Day, double& Value);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, double& Value);
// Throw EConvertError "Invalid argument to date encode" / "time encode".
double EncodeDate(int Year, int Month, int Day);
double EncodeTime(int Hour, int Min, int Sec, int MSec);

// Out-of-range values (outside years 1..9999, NaN) decode to all zeros.
void DecodeDate(double DateTime, int& Year, int& Month, int& Day);
// The time is rounded to the millisecond; a time that rounds up to midnight reads 23:59:59.999
// so that it never shows as the next day's 00:00 under the old date.
void DecodeTime(double DateTime, int& Hour, int& Min, int& Sec, int& MSec);

// The local date and time now, and today's date at midnight.
double Now();
double Today();
