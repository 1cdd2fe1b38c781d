// Text to numbers and date-times with the given settings.
// Not strtod(): it follows the process locale; templates follow TFormatSettings.
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/utf.h"

namespace {

// The blanks a number or a date typed by a person may stand among: the line's own white space
// and the no-break space, which some locales group digits with.
bool IsNumberBlank(char16_t C) {
  return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == 0xA0;
}

std::u16string_view TrimNumberBlanks(std::u16string_view S) {
  return TrimIf(S, IsNumberBlank);
}

bool IsDigit(char16_t C) {
  return C >= u'0' && C <= u'9';
}

EConvertError Invalid(std::u16string_view S, const char* What) {
  return EConvertError("'" + ToUtf8(S) + "' is not a valid " + What);
}

}  // namespace

// Accepts a sign, digits with one optional decimal separator, and an exponent. Grouping separators
// are refused, and so are words such as "inf", since a digit is required. Value is written only on
// success.
bool TryStrToFloat(std::u16string_view S, double& Value, const TFormatSettings& FS) {
  S = TrimNumberBlanks(S);
  std::string A;  // the number re-spelled in ASCII with "." for from_chars
  size_t I = 0;
  if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) {
    // from_chars takes no leading plus, so a plus is skipped and only a minus is copied.
    if (S[I] == u'-') A += '-';
    I++;
  }
  // Counts digits on both sides of the separator, so ".5" and "5." pass while a lone separator
  // fails.
  size_t Mantissa = 0;
  while (I < S.size() && IsDigit(S[I])) A += char(S[I++]), Mantissa++;
  if (I < S.size() && S[I] == FS.DecimalSeparator) {
    A += '.';
    I++;
    while (I < S.size() && IsDigit(S[I])) A += char(S[I++]), Mantissa++;
  }
  if (Mantissa == 0) return false;
  if (I < S.size() && (S[I] == u'e' || S[I] == u'E')) {
    A += 'e';
    I++;
    if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) A += char(S[I++]);
    size_t ExpDigits = 0;
    while (I < S.size() && IsDigit(S[I])) A += char(S[I++]), ExpDigits++;
    if (ExpDigits == 0) return false;
  }
  if (I != S.size()) return false;
  double V = 0;
  auto [Ptr, Ec] = std::from_chars(A.data(), A.data() + A.size(), V);
  // Refuses numbers outside the range of a double, such as 1e999.
  if (Ec != std::errc() || Ptr != A.data() + A.size() || !std::isfinite(V)) return false;
  Value = V;
  return true;
}

double StrToFloat(std::u16string_view S, const TFormatSettings& FS) {
  double V;
  if (!TryStrToFloat(S, V, FS)) throw Invalid(S, "floating point value");
  return V;
}

// Takes decimal digits, or hexadecimal after "$" or "0x", with the sign before the prefix: "-$10"
// is -16. Value is written only on success.
bool TryStrToInt64(std::u16string_view S, int64_t& Value) {
  S = TrimNumberBlanks(S);
  bool Negative = false;
  size_t I = 0;
  if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) Negative = S[I++] == u'-';
  int Base = 10;
  if (I < S.size() && S[I] == u'$') {
    Base = 16;
    I++;
  } else if (I + 1 < S.size() && S[I] == u'0' && (S[I + 1] == u'x' || S[I + 1] == u'X')) {
    Base = 16;
    I += 2;
  }
  // Catches empty text, a lone sign and a prefix with no digits after it.
  if (I == S.size()) return false;
  uint64_t V = 0;
  // The negative side reaches one further, to 2^63. Hexadecimal obeys the same limit, so sixteen F
  // digits are refused and do not turn into -1.
  const uint64_t Limit = Negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  for (; I < S.size(); I++) {
    char16_t C = S[I];
    int D = IsDigit(C)                             ? C - u'0'
            : Base == 16 && C >= u'a' && C <= u'f' ? C - u'a' + 10
            : Base == 16 && C >= u'A' && C <= u'F' ? C - u'A' + 10
                                                   : -1;
    if (D < 0) return false;
    // Tests before multiplying, so V never wraps. At V = 922337203685477580 a positive number may
    // still take a 7, since (Limit - 7) / 10 equals V, but an 8 is refused.
    if (V > (Limit - uint64_t(D)) / uint64_t(Base)) return false;
    V = V * uint64_t(Base) + uint64_t(D);
  }
  // Negating in unsigned arithmetic lets the smallest int64_t through without signed overflow.
  Value = Negative ? int64_t(0 - V) : int64_t(V);
  return true;
}

int64_t StrToInt64(std::u16string_view S) {
  int64_t V;
  if (!TryStrToInt64(S, V)) throw Invalid(S, "integer value");
  return V;
}

// ---- Dates and times ----

namespace {

enum TDateOrder { doMDY, doDMY, doYMD };

// The first day, month or year letter of the short date format settles the order; "dd.mm.yyyy"
// gives doDMY. A format with none of them counts as month first.
TDateOrder DateOrder(const TFormatSettings& FS) {
  for (char16_t C : FS.ShortDateFormat) {
    if (C == u'd' || C == u'D') return doDMY;
    if (C == u'm' || C == u'M') return doMDY;
    if (C == u'y' || C == u'Y') return doYMD;
  }
  return doMDY;
}

// Reads an unsigned number of at most 9 digits at I; Digits tells how many were read.
bool ScanNumber(std::u16string_view S, size_t& I, int& Value, int& Digits) {
  Value = 0;
  Digits = 0;
  // Nine digits always fit an int. A longer run leaves its tenth digit unread, which the caller
  // then meets as unexpected text.
  while (I < S.size() && IsDigit(S[I]) && Digits < 9)
    Value = Value * 10 + (S[I++] - u'0'), Digits++;
  return Digits > 0;
}

void SkipBlanks(std::u16string_view S, size_t& I) {
  while (I < S.size() && IsNumberBlank(S[I])) I++;
}

// Only years typed with one or two digits are expanded, so the result depends on today's date. If
// the current year is 2030 and the window 50, the pivot is 1980: 80 gives 1980, while 79 first
// gives 1979, lies before the pivot and moves to 2079.
int ExpandYear(int Y, int Digits, const TFormatSettings& FS) {
  if (Digits > 2) return Y;
  int CurrentYear, M, D;
  DecodeDate(Today(), CurrentYear, M, D);
  int Pivot = CurrentYear - FS.TwoDigitYearCenturyWindow;
  Y += Pivot / 100 * 100;
  if (FS.TwoDigitYearCenturyWindow > 0 && Y < Pivot) Y += 100;
  return Y;
}

bool ScanDate(std::u16string_view S, size_t& I, double& Value, const TFormatSettings& FS) {
  int N[3], Digits[3], Count = 0;
  SkipBlanks(S, I);
  size_t P = I;
  if (!ScanNumber(S, P, N[0], Digits[0])) return false;
  Count = 1;
  while (Count < 3 && P < S.size() && S[P] == FS.DateSeparator) {
    // Q looks ahead so that P stays on a separator no number follows; the check for a trailing
    // separator needs it there.
    size_t Q = P + 1;
    if (!ScanNumber(S, Q, N[Count], Digits[Count])) break;
    P = Q;
    Count++;
  }
  // One number alone is no date, which leaves text such as "14:30" to the time reader.
  if (Count < 2) return false;
  // A trailing separator ("15.3.") is allowed.
  if (P < S.size() && S[P] == FS.DateSeparator) P++;
  int Y, M, D, YDigits = 4;
  TDateOrder Order = DateOrder(FS);
  if (Count == 2) {
    int CurrentYear, CM, CD;
    DecodeDate(Today(), CurrentYear, CM, CD);
    // Two numbers are a day and a month of the current year, month first unless the order is
    // doDMY.
    Y = CurrentYear;
    if (Order == doDMY)
      D = N[0], M = N[1];
    else
      M = N[0], D = N[1];
  } else {
    switch (Order) {
      case doMDY:
        M = N[0], D = N[1], Y = N[2], YDigits = Digits[2];
        break;
      case doDMY:
        D = N[0], M = N[1], Y = N[2], YDigits = Digits[2];
        break;
      default:
        Y = N[0], M = N[1], D = N[2], YDigits = Digits[0];
        break;
    }
    Y = ExpandYear(Y, YDigits, FS);
  }
  if (!TryEncodeDate(Y, M, D, Value)) return false;
  // The caller's index passes the date only once the date has proved valid.
  I = P;
  return true;
}

// An empty designator matches nothing.
bool MatchNoCase(std::u16string_view S, size_t I, std::u16string_view What) {
  return !What.empty() && StartsWithAsciiNoCase(S, I, What);
}

// 0 none, 1 AM, 2 PM; advances I past the text.
int ScanAmPm(std::u16string_view S, size_t& I, const TFormatSettings& FS) {
  const std::u16string_view Am[] = {FS.TimeAMString, u"AM", u"A"};
  const std::u16string_view Pm[] = {FS.TimePMString, u"PM", u"P"};
  // The locale's own texts come first, then the English ones, the longer before the shorter: with
  // "A" tried before "AM", the "M" would be left over and the time refused.
  for (int K = 0; K < 3; K++) {
    if (MatchNoCase(S, I, Am[K])) return I += Am[K].size(), 1;
    if (MatchNoCase(S, I, Pm[K])) return I += Pm[K].size(), 2;
  }
  return 0;
}

bool ScanTime(std::u16string_view S, size_t& I, double& Value, const TFormatSettings& FS) {
  size_t P = I;
  SkipBlanks(S, P);
  // The designator may stand before or after the time; the second place is tried only when nothing
  // was found here.
  int AmPm = ScanAmPm(S, P, FS);
  SkipBlanks(S, P);
  int H, Min = 0, Sec = 0, MSec = 0, Digits;
  if (!ScanNumber(S, P, H, Digits)) return false;
  int Parts = 1;
  if (P < S.size() && S[P] == FS.TimeSeparator) {
    size_t Q = P + 1;
    if (!ScanNumber(S, Q, Min, Digits)) return false;
    P = Q;
    Parts = 2;
    if (P < S.size() && S[P] == FS.TimeSeparator) {
      Q = P + 1;
      if (!ScanNumber(S, Q, Sec, Digits)) return false;
      P = Q;
      if (P < S.size() && (S[P] == u'.' || S[P] == FS.DecimalSeparator)) {
        Q = P + 1;
        // Scales the fraction to three digits: ".5" is 500 ms, and ".1234" is cut to 123, not
        // rounded.
        if (ScanNumber(S, Q, MSec, Digits)) {
          while (Digits < 3) MSec *= 10, Digits++;
          while (Digits > 3) MSec /= 10, Digits--;
          P = Q;
        }
      }
    }
  }
  size_t Before = P;
  SkipBlanks(S, P);
  if (AmPm == 0) AmPm = ScanAmPm(S, P, FS);
  if (AmPm == 0) P = Before;
  // A bare hour such as "5" is too vague to be a time; "5 PM" or "5:00" is accepted.
  if (Parts == 1 && AmPm == 0) return false;
  if (AmPm != 0) {
    // With a designator the hour is on the 12-hour clock: 12 AM becomes 0, 12 PM stays 12 and 5 PM
    // becomes 17.
    if (H < 1 || H > 12) return false;
    if (AmPm == 1 && H == 12) H = 0;
    if (AmPm == 2 && H < 12) H += 12;
  }
  if (!TryEncodeTime(H, Min, Sec, MSec, Value)) return false;
  I = P;
  return true;
}

bool AtEnd(std::u16string_view S, size_t I) {
  SkipBlanks(S, I);
  return I == S.size();
}

}  // namespace

bool TryStrToDate(std::u16string_view S, double& Value, const TFormatSettings& FS) {
  size_t I = 0;
  double D;
  if (!ScanDate(S, I, D, FS) || !AtEnd(S, I)) return false;
  Value = D;
  return true;
}

bool TryStrToTime(std::u16string_view S, double& Value, const TFormatSettings& FS) {
  size_t I = 0;
  double T;
  if (!ScanTime(S, I, T, FS) || !AtEnd(S, I)) return false;
  Value = T;
  return true;
}

bool TryStrToDateTime(std::u16string_view S, double& Value, const TFormatSettings& FS) {
  size_t I = 0;
  double D, T = 0;
  if (ScanDate(S, I, D, FS)) {
    if (!AtEnd(S, I)) {
      // The date and the time need a blank between them.
      if (I >= S.size() || !IsNumberBlank(S[I]) || !ScanTime(S, I, T, FS) || !AtEnd(S, I))
        return false;
    }
    // In a negative date the time is the size of the fraction, so it is subtracted: day -2 at 6:00
    // is -2.25, not -1.75.
    Value = D < 0 ? D - T : D + T;
    return true;
  }
  // Text that does not start with a date may still be a time alone.
  return TryStrToTime(S, Value, FS);
}

double StrToDate(std::u16string_view S, const TFormatSettings& FS) {
  double V;
  if (!TryStrToDate(S, V, FS)) throw Invalid(S, "date");
  return V;
}

double StrToTime(std::u16string_view S, const TFormatSettings& FS) {
  double V;
  if (!TryStrToTime(S, V, FS)) throw Invalid(S, "time");
  return V;
}

double StrToDateTime(std::u16string_view S, const TFormatSettings& FS) {
  double V;
  if (!TryStrToDateTime(S, V, FS)) throw Invalid(S, "date and time");
  return V;
}
