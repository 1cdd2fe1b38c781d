// Reading a variable's value as a date or a number, so that a format on its tag can apply.
#include <charconv>

#include "platform/datetime.h"
#include "report/engine_internal.h"

namespace engine {

namespace {

bool IsDigit(char16_t C) {
  return C >= u'0' && C <= u'9';
}

// The number of Count digits at Text[At], or -1 when they are not all digits.
int Digits(std::u16string_view Text, size_t At, size_t Count) {
  // Checked first, so the loop can index without a further bounds test.
  if (At + Count > Text.size()) return -1;
  int N = 0;
  for (size_t I = At; I < At + Count; ++I) {
    if (!IsDigit(Text[I])) return -1;
    N = N * 10 + (Text[I] - u'0');
  }
  return N;
}

// The length picks the shape: 10 for "2024-05-01", 16 with " 13:45" added, 19 with " 13:45:30".
// This check must stay first, because the fixed positions below rely on at least 10 characters.
bool ReadDate(std::u16string_view T, double& Value) {
  if (T.size() != 10 && T.size() != 16 && T.size() != 19) return false;
  const int Y = Digits(T, 0, 4), M = Digits(T, 5, 2), D = Digits(T, 8, 2);
  if (Y < 0 || M < 0 || D < 0 || T[4] != u'-' || T[7] != u'-') return false;
  double Date = 0, Time = 0;
  if (!TryEncodeDate(Y, M, D, Date)) return false;
  if (T.size() > 10) {
    const int H = Digits(T, 11, 2), N = Digits(T, 14, 2);
    const int S = T.size() == 19 ? Digits(T, 17, 2) : 0;
    if (T[10] != u' ' || T[13] != u':' || H < 0 || N < 0 || S < 0) return false;
    if (T.size() == 19 && T[16] != u':') return false;
    if (!TryEncodeTime(H, N, S, 0, Time)) return false;
  }
  // Written only after all parts passed, so a refused date leaves Value as it was.
  Value = Date + Time;
  return true;
}

// Collects sign, digits and fraction in ASCII for from_chars, which takes no leading plus.
// "+12.50" is read as 12.5, while ".5", "5." and "1e3" are refused.
bool ReadNumber(std::u16string_view T, double& Value) {
  std::string A;
  size_t I = 0;
  if (I < T.size() && (T[I] == u'-' || T[I] == u'+')) {
    if (T[I] == u'-') A += '-';
    ++I;
  }
  const size_t IntStart = I;
  while (I < T.size() && IsDigit(T[I])) A += char(T[I++]);
  if (I == IntStart) return false;
  if (I < T.size() && T[I] == u'.') {
    A += '.';
    const size_t FracStart = ++I;
    while (I < T.size() && IsDigit(T[I])) A += char(T[I++]);
    if (I == FracStart) return false;
  }
  if (I != T.size()) return false;
  return std::from_chars(A.data(), A.data() + A.size(), Value).ec == std::errc();
}

}  // namespace

// The date goes first; a text that neither reader accepts in full, blanks included, stays text.
TValueKind ReadTypedValue(std::u16string_view Text, double& Value) {
  if (ReadDate(Text, Value)) return vkDate;
  if (ReadNumber(Text, Value)) return vkNumber;
  return vkText;
}

}  // namespace engine
