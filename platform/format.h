// Number and date-time formatting in the classic desktop-platform convention that report
// templates are written in: FormatFloat pictures ("#,##0.00;(#,##0.00);Zero"), FloatToStrF's
// general / fixed / number / exponent forms, FormatDateTime specifiers ("dd.mm.yyyy hh:nn"),
// edit masks ("!(999) 000-0000;0;"), and the reverse conversions from text.
//
// Nothing here reads the process locale: every routine takes a TFormatSettings, so a report
// comes out the same on every machine that uses the same settings. Date-times are day numbers
// counted from 1899-12-30, the time of day as the fraction (see platform/datetime.h).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The locale-dependent parts of formatting. A default-constructed value is en_US.
struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';  // u'\0': no thousands grouping
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  std::u16string ShortDateFormat = u"M/d/yyyy";
  std::u16string LongDateFormat = u"dddd, mmmm d, yyyy";
  std::u16string ShortTimeFormat = u"h:nn AMPM";
  std::u16string LongTimeFormat = u"h:nn:ss AMPM";
  std::u16string TimeAMString = u"AM";
  std::u16string TimePMString = u"PM";
  std::array<std::u16string, 12> ShortMonthNames = {  // January first
      u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
      u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<std::u16string, 12> LongMonthNames = {
      u"January", u"February", u"March",     u"April",   u"May",      u"June",
      u"July",    u"August",   u"September", u"October", u"November", u"December"};
  std::array<std::u16string, 7> ShortDayNames = {  // Sunday first
      u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  std::array<std::u16string, 7> LongDayNames = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                u"Thursday", u"Friday", u"Saturday"};
  // Two-digit years read back within this many years before the current year.
  int TwoDigitYearCenturyWindow = 50;
};

// The settings of "en_US", "cs_CZ" or "de_DE" (a suffix such as ".UTF-8" is ignored; only
// language and country count). Throws std::invalid_argument for any other name.
TFormatSettings LocaleFormatSettings(std::string_view LocaleName);
// True when LocaleFormatSettings knows the name.
bool IsKnownFormatLocale(std::string_view LocaleName);
// The settings chosen from the environment (LC_ALL, LC_NUMERIC, LANG): the known locale with
// the same language, else en_US.
TFormatSettings EnvironmentFormatSettings();

// Process-wide settings for callers that hold none of their own (variant text, settings
// file). Initially EnvironmentFormatSettings(). Not thread-safe, like the rest of the engine.
TFormatSettings& DefaultFormatSettings();

// Raised by the conversions from text; the message is the user-facing one.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- Numbers to text (format_float.cpp) ----

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// Precision: significant digits (at most 18 are produced). Digits: ffGeneral, ffExponent: the
// minimum number of exponent digits (0..4); ffFixed, ffNumber: the decimals (0..18).
// ffGeneral gives the shortest text: no trailing zeros, fixed notation unless the value has
// more than Precision integer digits or is below 0.0001, where it writes "1.5E-7" / "1E20".
std::u16string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                           const TFormatSettings& FS);
// General format with 15 significant digits.
std::u16string FloatToStr(double Value, const TFormatSettings& FS);

// Picture formatting: "0" and "#" digit placeholders, "." decimal point, "," thousands
// grouping, "E+ E- e+ e-" exponent with up to four "0" for its minimum digits, quoted
// literals in '...' or "...", and up to three sections "positive;negative;zero". An empty
// format (or an empty first section) gives FloatToStr.
std::u16string FormatFloat(std::u16string_view Format, double Value, const TFormatSettings& FS);

// ---- Date-times to text (format_datetime.cpp) ----

// Specifiers: c d dd ddd dddd ddddd dddddd m mm mmm mmmm (minutes when following h/hh) yy
// yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm / : and quoted literals; case does not
// matter except for the am/pm and a/p texts, which keep the case written. An empty format
// means "c".
std::u16string FormatDateTime(std::u16string_view Format, double DateTime,
                              const TFormatSettings& FS);
// Short date and long time, the time left out at exactly midnight ("c").
std::u16string DateTimeToStr(double DateTime, const TFormatSettings& FS);
std::u16string DateToStr(double DateTime, const TFormatSettings& FS);
std::u16string TimeToStr(double DateTime, const TFormatSettings& FS);

// ---- Edit masks (format_mask.cpp) ----

// Applies an edit mask "mask[;save-literals[;blank]]" to Value. With save-literals "0" the
// value holds only the characters typed into the mask's positions and the mask's literals are
// inserted; otherwise the value already holds the literals at their places. Positions the
// value does not fill become blanks (leading ones with "!" in the mask, else trailing).
std::u16string FormatMaskText(std::u16string_view EditMask, std::u16string_view Value,
                              const TFormatSettings& FS);

// ---- Text to numbers and date-times (format_parse.cpp) ----

// Decimal numbers with FS.DecimalSeparator, optional sign and exponent, surrounding blanks;
// no thousands separators.
bool TryStrToFloat(std::u16string_view S, double& Value, const TFormatSettings& FS);
// Throws EConvertError "'S' is not a valid floating point value".
double StrToFloat(std::u16string_view S, const TFormatSettings& FS);
// Decimal or "$"/"0x" hexadecimal integers, 64-bit, optional sign, surrounding blanks.
bool TryStrToInt64(std::u16string_view S, int64_t& Value);
// Throws EConvertError "'S' is not a valid integer value".
int64_t StrToInt64(std::u16string_view S);

// Dates are read in the order of FS.ShortDateFormat (day, month, year in the order their
// letters first appear), separated by FS.DateSeparator; two numbers mean the current year;
// two-digit years follow TwoDigitYearCenturyWindow. Times are h:n[:s[.z]] with
// FS.TimeSeparator and an optional AM/PM text. Date-times are a date, blanks and a time, or
// either alone.
bool TryStrToDate(std::u16string_view S, double& Value, const TFormatSettings& FS);
bool TryStrToTime(std::u16string_view S, double& Value, const TFormatSettings& FS);
bool TryStrToDateTime(std::u16string_view S, double& Value, const TFormatSettings& FS);
// Throw EConvertError "'S' is not a valid date" / "time" / "date and time".
double StrToDate(std::u16string_view S, const TFormatSettings& FS);
double StrToTime(std::u16string_view S, const TFormatSettings& FS);
double StrToDateTime(std::u16string_view S, const TFormatSettings& FS);
