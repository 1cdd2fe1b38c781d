/*
 * Converts stored text to 32-bit integers and back, and swaps TAB characters for a printable code.
 * Number parsing is all or nothing: one stray character or an overflow gives an empty result
 * rather than a partial value. The TAB encoder and decoder share one constant for the code.
 */
#include "propsave/ini_values.h"

#include "platform/text.h"

namespace {

constexpr std::u16string_view kTabCode = u"_#9_";

}  // namespace

std::optional<int32_t> IniTextToInt(std::u16string_view S) {
  bool Hex0x = S.size() > 2 && S[0] == u'0' && (S[1] == u'x' || S[1] == u'X');
  size_t I = 0;
  while (I < S.size() && S[I] == u' ') ++I;
  bool Neg = false;
  if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) Neg = S[I++] == u'-';
  bool Hex = false;
  if (I < S.size() && S[I] == u'$') {
    Hex = true;
    ++I;
  } else if (Hex0x && I == 0) {
    Hex = true;
    I = 2;
  }
  if (I >= S.size()) return std::nullopt;
  uint64_t V = 0;
  for (; I < S.size(); ++I) {
    int D = Hex ? HexDigitValue(S[I]) : (S[I] >= u'0' && S[I] <= u'9' ? S[I] - u'0' : -1);
    if (D < 0) return std::nullopt;
    V = V * (Hex ? 16 : 10) + uint64_t(D);
    // Checked after each digit, so V stays within 32 bits and the next multiplication cannot wrap
    // the 64-bit type.
    if (V > 0xFFFFFFFFull) return std::nullopt;
  }
  if (Hex) {
    // Hexadecimal is taken as a bit pattern. Negating it unsigned keeps "-$80000000" from
    // overflowing.
    int32_t R = int32_t(uint32_t(V));
    return Neg ? int32_t(0u - uint32_t(R)) : R;
  }
  // The decimal limits differ by sign: 2147483648 passes only with a minus.
  if (Neg ? V > 0x80000000ull : V > 0x7FFFFFFFull) return std::nullopt;
  return Neg ? int32_t(-int64_t(V)) : int32_t(V);
}

std::u16string IniIntToText(int64_t V) {
  std::string A = std::to_string(V);
  return std::u16string(A.begin(), A.end());
}

std::u16string EncodeIniTabs(std::u16string_view S) {
  std::u16string R;
  R.reserve(S.size());
  for (char16_t C : S) {
    if (C == u'\t')
      R.append(kTabCode);
    else
      R.push_back(C);
  }
  return R;
}

std::u16string DecodeIniTabs(std::u16string_view S) {
  std::u16string R;
  R.reserve(S.size());
  size_t I = 0;
  while (I < S.size()) {
    size_t P = S.find(kTabCode, I);
    if (P == std::u16string_view::npos) P = S.size();
    R.append(S.substr(I, P - I));
    if (P == S.size()) break;
    R.push_back(u'\t');
    I = P + kTabCode.size();
  }
  return R;
}
