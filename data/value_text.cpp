/*
 * Turns text from data files into typed field values and back, and reads blob files that data
 * files name. AddValueFromText picks a parser by field type and either hands the result to the
 * data set or throws EDataSetError. The parsers return false on bad text. Dates and times travel
 * as one double, a day number that EncodeDayNumber builds and DecodeDayNumber takes apart.
 * ReadBlobFile resolves a name and checks the result against the data file's folder and a
 * process-wide root list, which a mutex guards.
 */
#include "data/value_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/utf.h"

namespace {

// Reads 1 to MaxDigits digits at S[Pos]; advances Pos.
bool ReadDigits(std::string_view S, size_t& Pos, size_t MinDigits, size_t MaxDigits, int& V) {
  // Digits beyond MaxDigits stay unread, so the caller's next check rejects them: in "12345-" a
  // four-digit read stops at "5", which is not "-". Pos has moved even when the result is false,
  // so callers give up at once.
  size_t Start = Pos;
  V = 0;
  while (Pos < S.size() && Pos - Start < MaxDigits && S[Pos] >= '0' && S[Pos] <= '9')
    V = V * 10 + (S[Pos++] - '0');
  return Pos - Start >= MinDigits;
}

constexpr int64_t kUnixEpochDay = 25569;  // 1970-01-01 as a day number from 1899-12-30

bool ParseDatePart(std::string_view S, size_t& Pos, int& Y, int& M, int& D) {
  if (!ReadDigits(S, Pos, 4, 4, Y) || Pos >= S.size() || S[Pos++] != '-') return false;
  if (!ReadDigits(S, Pos, 1, 2, M) || Pos >= S.size() || S[Pos++] != '-') return false;
  if (!ReadDigits(S, Pos, 1, 2, D)) return false;
  // The month is checked before DaysInMonth is called, so that call only sees 1 to 12.
  return Y >= 1 && M >= 1 && M <= 12 && D >= 1 && D <= DaysInMonth(Y, M);
}

bool ParseTimePart(std::string_view S, size_t& Pos, int& H, int& N, double& Sec) {
  int Whole = 0;
  Sec = 0;
  if (!ReadDigits(S, Pos, 1, 2, H) || Pos >= S.size() || S[Pos++] != ':') return false;
  if (!ReadDigits(S, Pos, 2, 2, N)) return false;
  // Seconds are optional, and a fraction is only possible after them. "9:05" and "09:05:07.25"
  // pass, "9:5" does not.
  if (Pos < S.size() && S[Pos] == ':') {
    ++Pos;
    if (!ReadDigits(S, Pos, 2, 2, Whole)) return false;
    Sec = Whole;
    if (Pos < S.size() && S[Pos] == '.') {
      ++Pos;
      double Scale = 0.1;
      size_t Start = Pos;
      while (Pos < S.size() && S[Pos] >= '0' && S[Pos] <= '9') {
        // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and then 5 * 0.01.
        Sec += (S[Pos++] - '0') * Scale;
        Scale /= 10;
      }
      if (Pos == Start) return false;
    }
  }
  return H <= 23 && N <= 59 && Whole <= 59;
}

}  // namespace

bool ParseIntegerText(std::string_view S, int64_t& V) {
  S = TrimSpacesAndTabs(S);
  // from_chars does not take a leading "+", so it is removed first.
  if (!S.empty() && S[0] == '+') S.remove_prefix(1);
  if (S.empty()) return false;
  auto [End, Ec] = std::from_chars(S.data(), S.data() + S.size(), V);
  // The end check rejects trailing text such as "12a"; a number too large for int64_t arrives as
  // an error code.
  return Ec == std::errc() && End == S.data() + S.size();
}

bool ParseNumberText(std::string_view S, double& V) {
  S = TrimSpacesAndTabs(S);
  if (!S.empty() && S[0] == '+') S.remove_prefix(1);
  if (S.empty() || S[0] == '+') return false;
  // Not strtod(): it follows the process locale; data files always use ".".
  auto [End, Ec] = std::from_chars(S.data(), S.data() + S.size(), V, std::chars_format::general);
  // from_chars also reads "inf" and "nan"; isfinite keeps them out of the data.
  return Ec == std::errc() && End == S.data() + S.size() && std::isfinite(V);
}

bool ParseBooleanText(std::string_view S, bool& V) {
  S = TrimSpacesAndTabs(S);
  if (EqualsAsciiNoCase(S, "true") || S == "1") {
    V = true;
    return true;
  }
  if (EqualsAsciiNoCase(S, "false") || S == "0") {
    V = false;
    return true;
  }
  return false;
}

double EncodeDayNumber(int Year, int Month, int Day, int Hour, int Minute, double Second) {
  double Date = double(DaysFromCivil(Year, Month, Day) + kUnixEpochDay);
  double Time = (Hour * 3600.0 + Minute * 60.0 + Second) / 86400.0;
  // Before day 0 the time is subtracted, so that the whole part still names the day: day -1 at
  // 06:00 is -1 - 0.25 = -1.25. Adding would give -0.75, which decodes as day 0 at 18:00.
  return Date < 0 ? Date - Time : Date + Time;
}

void DecodeDayNumber(double V, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second,
                     int& Milli) {
  // Truncation goes toward zero, matching the encoding: -1.25 splits into day -1 and 0.25, not day
  // -2 and 0.75.
  double WholeDays = std::trunc(V);
  double Fraction = std::fabs(V - WholeDays);
  int64_t Days = int64_t(WholeDays);
  int64_t Ms = std::llround(Fraction * 86400000.0);
  // Rounding can reach a full day: a fraction of 0.999999999999 becomes 86400000 ms. Without the
  // carry the hour would be 24.
  if (Ms >= 86400000) {
    Ms -= 86400000;
    ++Days;
  }
  CivilFromDays(Days - kUnixEpochDay, Year, Month, Day);
  Hour = int(Ms / 3600000);
  Minute = int(Ms / 60000 % 60);
  Second = int(Ms / 1000 % 60);
  Milli = int(Ms % 1000);
}

bool ParseDateTimeText(std::string_view S, int Forms, double& V) {
  S = TrimSpacesAndTabs(S);
  size_t Pos = 0;
  int Y = 0, M = 0, D = 0, H = 0, N = 0;
  double Sec = 0;
  // The shortest date, "2024-1-5", has 8 characters, and the size test also keeps S[4] in range.
  // Text without "-" there can only be a time.
  bool HasDate = S.size() >= 8 && S[4] == '-';
  if (HasDate) {
    if (!ParseDatePart(S, Pos, Y, M, D)) return false;
    if (Pos == S.size()) {
      if (!(Forms & (dfDate | dfDateTime))) return false;
      V = EncodeDayNumber(Y, M, D, 0, 0, 0);
      return true;
    }
    // S[Pos] exists here, because the text ending after the date was handled above.
    if (!(Forms & dfDateTime) || (S[Pos] != ' ' && S[Pos] != 'T')) return false;
    ++Pos;
    if (!ParseTimePart(S, Pos, H, N, Sec) || Pos != S.size()) return false;
    V = EncodeDayNumber(Y, M, D, H, N, Sec);
    return true;
  }
  if (!(Forms & dfTime) || !ParseTimePart(S, Pos, H, N, Sec) || Pos != S.size()) return false;
  // A time alone is a fraction of day 0: "06:00" gives 21600 / 86400 = 0.25.
  V = (H * 3600.0 + N * 60.0 + Sec) / 86400.0;
  return true;
}

int DateTimeFormsOf(TFieldType Type) {
  switch (Type) {
    case ftDate:
      return dfDate;
    case ftTime:
      return dfTime;
    default:
      return dfDate | dfDateTime;
  }
}

std::string IsoDateTimeText(double V, TFieldType Type) {
  int Y, M, D, H, N, S, Ms;
  // The milliseconds are decoded but not written, so 12:30:59.7 is shown as 12:30:59.
  DecodeDayNumber(V, Y, M, D, H, N, S, Ms);
  char Buf[64];
  if (Type == ftDate)
    std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d", Y, M, D);
  else if (Type == ftTime)
    std::snprintf(Buf, sizeof Buf, "%02d:%02d:%02d", H, N, S);
  else
    std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d %02d:%02d:%02d", Y, M, D, H, N, S);
  return Buf;
}

std::string PlainNumberText(double V) {
  char Buf[64];
  auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, V);
  // to_chars writes no terminating zero, so the string is built from the range up to End.
  return Ec == std::errc() ? std::string(Buf, End) : std::string("0");
}

std::string QuoteForMessage(std::string_view S) {
  constexpr size_t kMax = 60;
  if (S.size() <= kMax) return "\"" + std::string(S) + "\"";
  // S[60] exists because S is longer than kMax. If a three-byte character fills bytes 59 to 61,
  // Cut steps back to 59 and the whole character is dropped.
  size_t Cut = kMax;
  while (Cut > 0 && (static_cast<unsigned char>(S[Cut]) & 0xC0) == 0x80) --Cut;  // whole characters
  return "\"" + std::string(S.substr(0, Cut)) + "...\"";
}

void AddValueFromText(TMemoryDataSet& DS, TFieldType Type, std::string_view Utf8) {
  if (IsTextType(Type)) {
    DS.AddTextUtf8(Utf8);
    return;
  }
  if (IsBlobType(Type)) {
    DS.AddBytes(Utf8);
    return;
  }
  // Text and blob types have already returned, so blanks in them are kept; for the remaining types
  // a blank value is null, not a parse error.
  if (TrimSpacesAndTabs(Utf8).empty()) {
    DS.AddNull();
    return;
  }
  if (IsIntegerType(Type)) {
    int64_t V = 0;
    if (!ParseIntegerText(Utf8, V))
      throw EDataSetError(QuoteForMessage(Utf8) + " is not a valid integer.");
    // The value is parsed at full width first, so 40000 is reported as out of range for
    // ftSmallint, not as malformed, and is accepted for ftWord.
    bool Fits = Type == ftSmallint ? V >= -32768 && V <= 32767
                : Type == ftWord   ? V >= 0 && V <= 65535
                                   : true;
    if (!Fits)
      throw EDataSetError(std::to_string(V) + " is out of range for " + FieldPhrase(Type) + ".");
    DS.AddInteger(V);
  } else if (IsFloatType(Type)) {
    double V = 0;
    if (!ParseNumberText(Utf8, V))
      throw EDataSetError(
          QuoteForMessage(Utf8) +
          " is not a valid number (write it with \".\" and no thousands separator).");
    DS.AddFloat(V);
  } else if (Type == ftBoolean) {
    bool V = false;
    if (!ParseBooleanText(Utf8, V))
      throw EDataSetError(QuoteForMessage(Utf8) + " is not a valid Boolean (true, false, 1 or 0).");
    DS.AddBoolean(V);
  } else if (IsDateTimeType(Type)) {
    double V = 0;
    if (!ParseDateTimeText(Utf8, DateTimeFormsOf(Type), V)) {
      const char* Expected = Type == ftDate   ? "YYYY-MM-DD"
                             : Type == ftTime ? "hh:mm or hh:mm:ss"
                                              : "YYYY-MM-DD hh:mm[:ss]";
      throw EDataSetError(QuoteForMessage(Utf8) + " is not a valid " + FieldTypeName(Type) + " (" +
                          Expected + ").");
    }
    DS.AddFloat(V);
  } else {
    DS.AddText(FromUtf8(Utf8));
  }
}

namespace {

std::mutex& RootsMutex() {
  static std::mutex M;
  return M;
}

// Hold RootsMutex() for as long as the returned reference is used.
std::vector<std::u16string>& Roots() {
  static std::vector<std::u16string> R;
  return R;
}

// The path with every symbolic link, "." and ".." resolved; empty with errno set when it
// does not resolve.
std::string RealPath(const std::string& P) {
  // Given a null buffer, realpath allocates the result, which must be released with free.
  char* Real = ::realpath(P.c_str(), nullptr);
  if (!Real) return {};
  std::string R = Real;
  std::free(Real);
  return R;
}

bool IsBelow(const std::string& Path, const std::string& Dir) {
  // RealPath gives an empty string for a folder that does not resolve; such a folder contains
  // nothing.
  if (Dir.empty()) return false;
  if (Dir == "/") return true;
  // The "/" after the prefix matters: "/data/inbox" starts with "/data/in" but is not below it.
  // Both paths must already be resolved.
  return Path.size() > Dir.size() && Path.compare(0, Dir.size(), Dir) == 0 &&
         Path[Dir.size()] == '/';
}

}  // namespace

void SetBlobFileRoots(std::vector<std::u16string> NewRoots) {
  std::lock_guard<std::mutex> Lock(RootsMutex());
  Roots() = std::move(NewRoots);
}

std::string ReadBlobFile(const std::u16string& BaseDir, std::string_view Name) {
  const std::string Base = BaseDir.empty() ? std::string(".") : ToUtf8(BaseDir);
  const std::string Named(Name);
  // Built before the path is resolved, so that this work cannot disturb errno before it is
  // reported.
  const std::string Cannot = "cannot read file " + QuoteForMessage(Name) + ": ";
  const bool Absolute = !Named.empty() && Named[0] == '/';
  const std::string Real = RealPath(Absolute ? Named : Base + "/" + Named);
  if (Real.empty()) throw EDataSetError(Cannot + OsReason(errno));
  // An absolute name is only for the roots an application adds.
  bool Inside = !Absolute && IsBelow(Real, RealPath(Base));
  if (!Inside) {
    std::lock_guard<std::mutex> Lock(RootsMutex());
    for (const std::u16string& Root : Roots())
      if ((Inside = IsBelow(Real, RealPath(ToUtf8(Root))))) break;
  }
  if (!Inside) throw EDataSetError(Cannot + "it is not in the data file's folder or below it.");
  std::string Reason;
  // Opens the resolved path that was checked, not the name as given.
  std::optional<std::string> Bytes = ReadWholeFile(FromUtf8(Real), TInputKind::Data, &Reason);
  if (!Bytes) throw EDataSetError(Cannot + Reason);
  return std::move(*Bytes);
}

std::u16string FolderOf(const std::u16string& Path) {
  size_t Slash = Path.rfind(u'/');
  // For a file directly under the root the slash is kept: "/a.csv" gives "/", since an empty
  // result means a bare name.
  return Slash == std::u16string::npos ? std::u16string() : Path.substr(0, Slash == 0 ? 1 : Slash);
}

std::u16string StemOf(const std::u16string& Path) {
  size_t Slash = Path.rfind(u'/');
  std::u16string Name = Slash == std::u16string::npos ? Path : Path.substr(Slash + 1);
  size_t Dot = Name.rfind(u'.');
  // Only the last extension goes, "a.tar.gz" to "a.tar", and a leading dot is part of the name:
  // ".profile" stays whole.
  return Dot == std::u16string::npos || Dot == 0 ? Name : Name.substr(0, Dot);
}

std::string MessageBody(const std::exception& E) {
  std::string M = E.what();
  // Removes a single full stop, so a message ending in "..." keeps two.
  if (!M.empty() && M.back() == '.') M.pop_back();
  return M;
}

std::string FieldPhrase(TFieldType Type) {
  std::string Name = FieldTypeName(Type);
  bool Vowel = std::string_view("aeiou").find(Name[0]) != std::string_view::npos;
  return (Vowel ? "an " : "a ") + Name + " field";
}
