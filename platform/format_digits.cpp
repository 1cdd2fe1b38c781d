// Most numbers in reports are prices and quantities: for those the 18 digits come from one
// exact 128-bit product instead of the general binary-to-decimal conversion, which costs
// several times more and dominates formatting a number.
#include "platform/format_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int kDigits = 18;
using U128 = unsigned __int128;

U128 Pow10(int P) {
  U128 R = 1;
  for (int I = 0; I < P; ++I) R *= 10;
  return R;
}

// round(M x 10^P / 2^Shift), ties to even, as the general conversion rounds.
unsigned long long Scaled(unsigned long long M, int P, int Shift) {
  const U128 Product = U128(M) * Pow10(P);
  const U128 Quotient = Product >> Shift;
  const U128 Rest = Product - (Quotient << Shift);
  const U128 Half = U128(1) << (Shift - 1);
  const bool Up = Rest > Half || (Rest == Half && (Quotient & 1) != 0);
  return static_cast<unsigned long long>(Quotient + (Up ? 1 : 0));
}

}  // namespace

int SignificantDigitsGeneral(double Value, char* Buf, int& Exponent) {
  char Text[48];
  // "d.ddddddddddddddddde+XX"; to_chars is exact and does not look at the process locale.
  char* End =
      std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::scientific, kDigits - 1)
          .ptr;
  char* EPos = std::find(Text, End, 'e');
  int N = 0;
  Buf[N++] = Text[0];
  for (const char* C = Text + 2; C < EPos; ++C) Buf[N++] = *C;
  int Exp = 0;
  std::from_chars(EPos + 1 + (EPos[1] == '+'), End, Exp);
  Exponent = Exp + 1;
  return N;
}

int SignificantDigits(double Value, char* Buf, int& Exponent) {
  if (Value < 1e18 && Value == std::floor(Value)) {
    const int N = int(std::to_chars(Buf, Buf + 48, (unsigned long long)Value).ptr - Buf);
    Exponent = N;
    return N;
  }
  // Value = M x 2^-Shift with M below 2^53; in this range 10^P x M stays below 2^120.
  if (!(Value >= 1e-3 && Value < 1e15)) return SignificantDigitsGeneral(Value, Buf, Exponent);
  int BinaryExponent = 0;
  const double Fraction = std::frexp(Value, &BinaryExponent);  // Value = Fraction x 2^Exp
  const auto M = (unsigned long long)std::ldexp(Fraction, 53);
  const int Shift = 53 - BinaryExponent;
  if (Shift <= 0 || Shift > 100) return SignificantDigitsGeneral(Value, Buf, Exponent);
  int E = int(std::floor(std::log10(Value))) + 1;  // 10^(E-1) <= Value < 10^E, nearly
  constexpr unsigned long long kLow = 100000000000000000ULL, kHigh = 1000000000000000000ULL;
  for (int Tries = 0; Tries < 3; ++Tries) {
    const int P = kDigits - E;
    if (P < 0 || P > 21) break;
    // The unrounded value decides the exponent; rounding may then carry into a 19th digit.
    const U128 Whole = (U128(M) * Pow10(P)) >> Shift;
    if (Whole >= kHigh) {
      ++E;
      continue;
    }
    if (Whole < kLow) {
      --E;
      continue;
    }
    unsigned long long N = Scaled(M, P, Shift);
    if (N == kHigh) {
      N = kLow;
      ++E;
    }
    std::to_chars(Buf, Buf + 48, N);
    Exponent = E;
    return kDigits;
  }
  return SignificantDigitsGeneral(Value, Buf, Exponent);
}
