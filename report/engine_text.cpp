// Text helpers of the engine (report/engine_internal.h).
#include <charconv>
#include <climits>

#include "report/engine_internal.h"

namespace engine {

std::u16string FixedText(double Value, char16_t DecimalSeparator) {
  char Buffer[400];  // the largest double in fixed notation has 309 digits
  const auto [End, Ec] =
      std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed);
  if (Ec != std::errc()) return u"0";
  std::u16string Text;
  for (const char* P = Buffer; P != End; ++P) Text += *P == '.' ? DecimalSeparator : char16_t(*P);
  return Text;
}

std::u16string NormalizeDecimalSeparator(std::u16string_view Text, char16_t DecimalSeparator,
                                         char16_t ThousandSeparator) {
  const size_t Dot = Text.find(u'.'), Comma = Text.find(u',');
  const bool Both = Dot != npos && Comma != npos;
  // Whichever stands first counts as thousands: with "." as decimal and "," as thousands
  // separator, "1.234,5" becomes "1,234.5", while "1,5" becomes "1.5".
  const char16_t Thousands = Dot < Comma ? u'.' : u',';
  std::u16string Out(Text);
  for (char16_t& C : Out) {
    if (Both && C == Thousands)
      C = ThousandSeparator;
    else if (C == u'.' || C == u',')
      C = DecimalSeparator;
  }
  return Out;
}

std::u16string ReplaceAll(std::u16string_view Text, std::u16string_view Old,
                          std::u16string_view New, bool IgnoreCase) {
  std::u16string Out;
  // An empty Old would match at From without moving it on, so the loop would never end.
  if (Old.empty()) return std::u16string(Text);
  size_t From = 0;
  while (true) {
    const size_t P = IgnoreCase ? FindNoCase(Text, Old, From) : Text.find(Old, From);
    if (P == npos) break;
    if (Out.empty()) Out.reserve(Text.size());
    Out.append(Text, From, P - From);
    Out.append(New);
    // The search resumes behind the match in Text, so New is never searched itself and replacing
    // "a" by "aa" ends.
    From = P + Old.size();
  }
  if (From == 0) return std::u16string(Text);
  Out.append(Text, From);
  return Out;
}

bool TryStrToInt(std::u16string_view Text, int& Value) {
  const std::u16string_view T = TrimBlanks(Text);
  size_t I = 0;
  bool Negative = false;
  if (I < T.size() && (T[I] == u'+' || T[I] == u'-')) Negative = T[I++] == u'-';
  if (I == T.size()) return false;
  long long V = 0;
  for (; I < T.size(); ++I) {
    if (T[I] < u'0' || T[I] > u'9') return false;
    V = V * 10 + (T[I] - u'0');
    // One more than INT_MAX passes here because the sign is applied later; stopping at once also
    // keeps long digit strings from overflowing V.
    if (V > (long long)INT_MAX + 1) return false;
  }
  if (Negative) V = -V;
  // "2147483648" fails here, but "-2147483648" is INT_MIN and passes; Value stays untouched on
  // every failure.
  if (V > INT_MAX || V < INT_MIN) return false;
  Value = int(V);
  return true;
}

std::u16string ExceptionMessage(const std::exception& E) {
  // An Exception hands over its own message; what() of the others is read as UTF-8.
  if (const auto* X = dynamic_cast<const Exception*>(&E)) return X->Message();
  return FromUtf8(E.what());
}

}  // namespace engine
