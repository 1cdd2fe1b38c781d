// The three locales the command line offers, and the process-wide default.
#include <cstdlib>
#include <string>

#include "platform/format.h"

namespace {

// Builds the settings of three locales in code, without asking the system's locale data, and picks
// one by name or from the environment. A name given by the caller must be known or an exception is
// thrown, while an unknown environment falls back to en_US. The process-wide default is chosen
// once, on first use, and handed out by reference, so a change made through it is seen by later
// users.
TFormatSettings EnUs() {
  return TFormatSettings();
}  // the member defaults are en_US

TFormatSettings CsCz() {
  TFormatSettings S;
  S.DecimalSeparator = u',';
  // The no-break space keeps a grouped number on one line when text is wrapped.
  S.ThousandSeparator = u'\u00A0';
  S.DateSeparator = u'.';
  S.TimeSeparator = u':';
  S.ShortDateFormat = u"dd.mm.yyyy";
  S.LongDateFormat = u"d. mmmm yyyy";
  S.ShortTimeFormat = u"h:nn";
  S.LongTimeFormat = u"h:nn:ss";
  S.TimeAMString = u"dop.";
  S.TimePMString = u"odp.";
  S.ShortMonthNames = {u"led", u"úno", u"bře", u"dub", u"kvě", u"čvn",
                       u"čvc", u"srp", u"zář", u"říj", u"lis", u"pro"};
  S.LongMonthNames = {u"leden",    u"únor",  u"březen", u"duben", u"květen",   u"červen",
                      u"červenec", u"srpen", u"září",   u"říjen", u"listopad", u"prosinec"};
  // The day lists start with Sunday here and in DeDe; the order must stay the same.
  S.ShortDayNames = {u"ne", u"po", u"út", u"st", u"čt", u"pá", u"so"};
  S.LongDayNames = {u"neděle", u"pondělí", u"úterý", u"středa", u"čtvrtek", u"pátek", u"sobota"};
  return S;
}

TFormatSettings DeDe() {
  TFormatSettings S;
  S.DecimalSeparator = u',';
  S.ThousandSeparator = u'.';
  S.DateSeparator = u'.';
  S.TimeSeparator = u':';
  S.ShortDateFormat = u"dd.mm.yyyy";
  S.LongDateFormat = u"dddd, d. mmmm yyyy";
  S.ShortTimeFormat = u"hh:nn";
  S.LongTimeFormat = u"hh:nn:ss";
  S.TimeAMString = u"AM";
  S.TimePMString = u"PM";
  S.ShortMonthNames = {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun",
                       u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
  S.LongMonthNames = {u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                      u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
  S.ShortDayNames = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};
  S.LongDayNames = {u"Sonntag",    u"Montag",  u"Dienstag", u"Mittwoch",
                    u"Donnerstag", u"Freitag", u"Samstag"};
  return S;
}

// "cs_CZ.UTF-8@euro" -> "cs_CZ"; "de-DE" -> "de_DE".
std::string BaseName(std::string_view Name) {
  // Letter case is kept, so "cs_cz" does not match "cs_CZ".
  std::string R;
  for (char C : Name) {
    if (C == '.' || C == '@') break;
    R += C == '-' ? '_' : C;
  }
  return R;
}

}  // namespace

// These names must match the branches and the error text of LocaleFormatSettings.
bool IsKnownFormatLocale(std::string_view LocaleName) {
  std::string B = BaseName(LocaleName);
  return B == "en_US" || B == "cs_CZ" || B == "de_DE";
}

TFormatSettings LocaleFormatSettings(std::string_view LocaleName) {
  std::string B = BaseName(LocaleName);
  if (B == "en_US") return EnUs();
  if (B == "cs_CZ") return CsCz();
  if (B == "de_DE") return DeDe();
  throw std::invalid_argument("Unknown locale \"" + std::string(LocaleName) +
                              "\" (known: en_US, cs_CZ, de_DE)");
}

TFormatSettings EnvironmentFormatSettings() {
  // In the POSIX order of precedence. The first variable that is set and not empty decides alone:
  // LC_ALL=C gives en_US even when LANG is Czech.
  for (const char* Var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* V = std::getenv(Var);
    if (!V || !*V) continue;
    // Only the language counts, so "de_AT" gets the German settings.
    std::string Lang = BaseName(V).substr(0, 2);
    if (Lang == "cs") return CsCz();
    if (Lang == "de") return DeDe();
    return EnUs();
  }
  return EnUs();
}

TFormatSettings& DefaultFormatSettings() {
  // Initialized on the first call, safely across threads; later changes to the environment have no
  // effect.
  static TFormatSettings S = EnvironmentFormatSettings();
  return S;
}
