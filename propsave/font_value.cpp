#include "propsave/font_value.h"

namespace {

// A * B / C rounded half away from zero, without overflow for font-sized numbers.
int MulDivRound(int64_t A, int64_t B, int64_t C) {
  if (C == 0) return 0;
  int64_t P = A * B;
  bool Neg = (P < 0) != (C < 0);
  int64_t Q = ((P < 0 ? -P : P) * 2 + (C < 0 ? -C : C)) / (2 * (C < 0 ? -C : C));
  return int(Neg ? -Q : Q);
}

}  // namespace

int TFontValue::Size() const {
  return MulDivRound(-Height, 72, PixelsPerInch);
}

void TFontValue::SetSize(int Points) {
  Height = -MulDivRound(Points, PixelsPerInch, 72);
}
