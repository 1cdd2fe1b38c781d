// FormatDateTime walks the format once. Letters are specifiers whatever their case; a run of
// the same letter is one specifier ("dddd"). "m" right after an hour specifier (only
// non-letters such as ":" or a quoted literal in between) means minutes. An hour specifier
// uses the 12-hour clock when an am/pm specifier follows it before the next hour specifier.
// "c", "ddddd", "dddddd", "t" and "tt" expand the settings' own formats, two levels deep at
// most, so a format that names itself cannot recurse for ever.
#include <string>

#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

// Pads with zeros on the left up to MinDigits and never cuts: 7 with MinDigits 2 gives "07", 123
// stays "123".
void AppendNumber(std::u16string& Out, int Value, int MinDigits) {
  std::string S = std::to_string(Value);
  for (int I = int(S.size()); I < MinDigits; I++) Out += u'0';
  for (char C : S) Out += char16_t(C);
}

// Holds one date-time, split into its parts once by the constructor, so the formats nested inside
// a format all print the same moment. FS is kept as a reference and must outlive the formatter.
struct TDateTimeFormatter {
  const TFormatSettings& FS;
  double Value;
  int Year, Month, Day, Hour, Min, Sec, MSec;

  TDateTimeFormatter(const TFormatSettings& S, double V) : FS(S), Value(V) {
    DecodeDate(V, Year, Month, Day);
    DecodeTime(V, Hour, Min, Sec, MSec);
  }

  // True when an am/pm specifier follows position I before the next hour specifier.
  bool Uses12HourClock(std::u16string_view F, size_t I) const {
    bool InQuote = false;
    char16_t Quote = 0;
    for (; I < F.size(); I++) {
      char16_t C = F[I];
      // Letters inside quotes are literal text, so an "h" or "a" there must not decide the clock.
      if (InQuote) {
        if (C == Quote) InQuote = false;
        continue;
      }
      if (C == u'\'' || C == u'"') {
        InQuote = true;
        Quote = C;
      } else if (C == u'a' || C == u'A') {
        // The first unquoted "a" settles the answer, whether or not it starts an am/pm specifier.
        return StartsWithAsciiNoCase(F, I, u"AM/PM") || StartsWithAsciiNoCase(F, I, u"A/P") ||
               StartsWithAsciiNoCase(F, I, u"AMPM");
      } else if (C == u'h' || C == u'H') {
        return false;
      }
    }
    return false;
  }

  // Appends to Out, so a nested call continues the same text. LastToken is local: an hour in the
  // outer format does not turn an "m" in a nested one into minutes. The top call has Depth 0; a
  // call at depth 3 adds nothing.
  void Format(std::u16string& Out, std::u16string_view F, int Depth) {
    if (Depth > 2) return;
    char16_t LastToken = 0;
    bool Hour12 = false;
    for (size_t I = 0; I < F.size();) {
      const char16_t Starter = F[I];
      char16_t Token = AsciiUpper(Starter);
      if (Token >= u'A' && Token <= u'Z') {
        // In "hh:mm m" the colon leaves LastToken at H, so "mm" becomes minutes; LastToken is then
        // N, and the last "m" is the month.
        if (Token == u'M' && LastToken == u'H') Token = u'N';
        LastToken = Token;
      }
      size_t Count = 1;
      auto TakeRun = [&] {
        while (I + Count < F.size() && F[I + Count] == Starter) Count++;
      };
      switch (Token) {
        case u'Y':
          TakeRun();
          if (Count <= 2)
            AppendNumber(Out, Year % 100, 2);
          else
            AppendNumber(Out, Year, 4);
          break;
        case u'M':
          TakeRun();
          // Count doubles as the minimum width: March is "3" for "m" and "03" for "mm".
          if (Count <= 2)
            AppendNumber(Out, Month, int(Count));
          else if (Month >= 1)
            Out += Count == 3 ? FS.ShortMonthNames[Month - 1] : FS.LongMonthNames[Month - 1];
          break;
        case u'D':
          TakeRun();
          if (Count <= 2)
            AppendNumber(Out, Day, int(Count));
          else if (Count == 3)
            Out += FS.ShortDayNames[DayOfWeek(Value) - 1];
          else if (Count == 4)
            Out += FS.LongDayNames[DayOfWeek(Value) - 1];
          else if (Count == 5)
            Format(Out, FS.ShortDateFormat, Depth + 1);
          else
            Format(Out, FS.LongDateFormat, Depth + 1);
          break;
        case u'H': {
          TakeRun();
          // The search starts behind this run, since its own "h" would end it at once. It sees
          // only F, so an am/pm in the enclosing format has no effect here.
          Hour12 = Uses12HourClock(F, I + Count);
          int H = Hour;
          // Hour 0 becomes 12, 12 stays 12 and 15 becomes 3.
          if (Hour12) H = H == 0 ? 12 : H > 12 ? H - 12 : H;
          AppendNumber(Out, H, Count >= 2 ? 2 : 1);
          break;
        }
        case u'N':
          TakeRun();
          AppendNumber(Out, Min, Count >= 2 ? 2 : 1);
          break;
        case u'S':
          TakeRun();
          AppendNumber(Out, Sec, Count >= 2 ? 2 : 1);
          break;
        case u'Z':
          TakeRun();
          // Milliseconds are printed as a whole number, not as a decimal fraction: 7 gives "7",
          // "07" or "007" for one, two or three letters.
          AppendNumber(Out, MSec, Count >= 3 ? 3 : int(Count));
          break;
        case u'T':
          TakeRun();
          Format(Out, Count == 1 ? FS.ShortTimeFormat : FS.LongTimeFormat, Depth + 1);
          break;
        case u'C':
          TakeRun();
          Format(Out, FS.ShortDateFormat, Depth + 1);
          if (Hour != 0 || Min != 0 || Sec != 0 || MSec != 0) {
            Out += u' ';
            Format(Out, FS.LongTimeFormat, Depth + 1);
          }
          break;
        case u'A':
          if (StartsWithAsciiNoCase(F, I, u"AM/PM")) {
            // The text is copied from the format itself, which keeps its case: at hour 15 "am/pm"
            // gives "pm", found 3 characters in.
            Out.append(F.substr(Hour >= 12 ? I + 3 : I, 2));
            Count = 5;
          } else if (StartsWithAsciiNoCase(F, I, u"A/P")) {
            Out += F[Hour >= 12 ? I + 2 : I];
            Count = 3;
          } else if (StartsWithAsciiNoCase(F, I, u"AMPM")) {
            Out += Hour >= 12 ? FS.TimePMString : FS.TimeAMString;
            // The four-letter name has to be tested before "AAA", which is also its prefix.
            Count = 4;
          } else if (StartsWithAsciiNoCase(F, I, u"AAAA")) {
            Out += FS.LongDayNames[DayOfWeek(Value) - 1];
            Count = 4;
          } else if (StartsWithAsciiNoCase(F, I, u"AAA")) {
            Out += FS.ShortDayNames[DayOfWeek(Value) - 1];
            Count = 3;
          } else {
            Out += Starter;
          }
          break;
        case u'/':
          Out += FS.DateSeparator;
          break;
        case u':':
          Out += FS.TimeSeparator;
          break;
        case u'\'':
        case u'"': {
          size_t End = F.find(Starter, I + 1);
          if (End == std::u16string_view::npos) End = F.size();
          Out.append(F.substr(I + 1, End - I - 1));
          Count = End < F.size() ? End - I + 1 : End - I;
          break;
        }
        default:
          Out += Starter;
          break;
      }
      // Count is at least 1 in every case, so the loop always moves on.
      I += Count;
    }
  }
};

}  // namespace

std::u16string FormatDateTime(std::u16string_view Format, double DateTime,
                              const TFormatSettings& FS) {
  std::u16string Out;
  TDateTimeFormatter F(FS, DateTime);
  F.Format(Out, Format.empty() ? std::u16string_view(u"c") : Format, 0);
  return Out;
}

std::u16string DateTimeToStr(double DateTime, const TFormatSettings& FS) {
  return FormatDateTime(u"c", DateTime, FS);
}

// Five letters select FS.ShortDateFormat, expanded one level down.
std::u16string DateToStr(double DateTime, const TFormatSettings& FS) {
  return FormatDateTime(u"ddddd", DateTime, FS);
}

std::u16string TimeToStr(double DateTime, const TFormatSettings& FS) {
  return FormatDateTime(u"tt", DateTime, FS);
}
