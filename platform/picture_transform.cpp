// Fitting, resampling and rotation. The arithmetic is fixed so that results are the same to
// the bit everywhere: resampling in 16.16 fixed point with rounded multiply-divide, rotation
// with corners and samples rounded to nearest, ties to even (the FPU's default mode).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/exception.h"
#include "platform/picture.h"

// A * B must fit in 64 bits. Division truncates toward zero, so a remainder of at least half the
// divisor moves the quotient one step away from zero: 7 / 2 gives 3 remainder 1, hence 4, and -7 /
// 2 gives -3, hence -4.
int64_t MulDivRound(int64_t A, int64_t B, int64_t C) {
  const int64_t P = A * B;
  int64_t Q = P / C;
  const int64_t R = P % C;
  if (2 * (R < 0 ? -R : R) >= (C < 0 ? -C : C)) Q += ((P < 0) != (C < 0)) ? -1 : 1;
  return Q;
}

namespace {

// Halves away from zero, as the sizes of a fitted picture are rounded.
int64_t RoundHalfAway(int64_t Num, int64_t Den) {
  return MulDivRound(Num, 1, Den);
}

void RequireBitmapGraphic(const TPicture& P) {
  P.CheckTakesBitmap();
}

}  // namespace

void ResampleBitmap(const TBitmap& Source, TBitmap& Dest) {
  const int Ws = Source.Width(), Hs = Source.Height();
  const int Wd = Dest.Width(), Hd = Dest.Height();
  if (Ws == Wd && Hs == Hd) {
    Dest = Source;
    return;
  }
  if (Wd == 0 || Hd == 0 || Ws == 0 || Hs == 0) return;
  // The step is source span over target count, not target count less one, so the last target pixel
  // stops short of the source edge: from 3 to 4 pixels the step is 32768, and pixel 3 samples at
  // 98304, halfway between source pixels 1 and 2.
  const int64_t XStep = MulDivRound(Ws - 1, 65536, Wd);
  const int64_t YStep = MulDivRound(Hs - 1, 65536, Hd);
  for (int J = 0; J < Hd; ++J) {
    const int64_t Sy = J * YStep;
    const int Y0 = int(std::min<int64_t>(Sy >> 16, Hs - 1));
    const int Y1 = Y0 + 1 < Hs ? Y0 + 1 : Y0;
    const int64_t Fy = Sy & 0xFFFF;
    // The two row weights add up to 65537, and the four pixel weights split that same sum. A full
    // 255 still fits a byte: 255 * 65537 >> 16 is 255.
    const int64_t Wy0 = 65536 - Fy, Wy1 = Fy + 1;
    const uint8_t* R0 = Source.Row(Y0);
    const uint8_t* R1 = Source.Row(Y1);
    uint8_t* Out = Dest.Row(J);
    for (int I = 0; I < Wd; ++I) {
      const int64_t Sx = I * XStep;
      const int X0 = int(std::min<int64_t>(Sx >> 16, Ws - 1));
      const int X1 = X0 + 1 < Ws ? X0 + 1 : X0;
      const int64_t Fx = Sx & 0xFFFF;
      const int64_t A = MulDivRound(Fx, Wy0, 65536);
      const int64_t B = MulDivRound(Fx, Wy1, 65536);
      const int64_t W00 = Wy0 - A, W10 = A, W01 = Wy1 - B, W11 = B;
      for (int C = 0; C < 3; ++C)
        Out[3 * I + C] = uint8_t((W00 * R0[3 * X0 + C] + W10 * R0[3 * X1 + C] +
                                  W01 * R1[3 * X0 + C] + W11 * R1[3 * X1 + C]) >>
                                 16);
    }
  }
}

void ResizePicture(TPicture& Picture, int BoxWidth, int BoxHeight, bool Enlarge) {
  // Other formats report width 0, so without this check they would leave silently below instead of
  // throwing.
  if (Picture.Graphic() == pkOther) RequireBitmapGraphic(Picture);
  const int64_t W = Picture.Width(), H = Picture.Height();
  if (W == 0 || H == 0) return;
  int64_t NW = W;
  if (BoxWidth > 0 && (W > BoxWidth || Enlarge)) NW = BoxWidth;
  int64_t NH = RoundHalfAway(NW * H, W);
  // The height overrules the width when the result is still too tall. 400 x 300 in a 200 x 100 box
  // first becomes 200 x 150, then 133 x 100. With Enlarge, a given width has already set the
  // scale, so the height only caps it.
  if (BoxHeight > 0 && (NH > BoxHeight || (BoxWidth == 0 && Enlarge))) {
    NH = BoxHeight;
    NW = RoundHalfAway(int64_t(BoxHeight) * W, H);
  }
  if (NW == W) return;
  RequireBitmapGraphic(Picture);
  // A very flat or narrow picture would otherwise round to no pixels at all.
  NW = std::max<int64_t>(NW, 1);
  NH = std::max<int64_t>(NH, 1);
  CheckBitmapSize(NW, NH);
  TBitmap Source = Picture.ToBitmap();
  Source.Transparent = true;
  // Read before resampling, which could blend this corner with its neighbours.
  Source.TransparentColor = Source.Pixel(0, Source.Height() - 1);
  TBitmap Dest{int(NW), int(NH)};
  ResampleBitmap(Source, Dest);
  Dest.Transparent = true;
  Dest.TransparentColor = Source.TransparentColor;
  Picture.TakeOverBitmap(std::move(Dest));
}

TBitmap RotateBitmap(const TBitmap& Source, double Degrees) {
  // A NaN or infinite angle would reach the integer conversions below, where the result is
  // undefined.
  if (!std::isfinite(Degrees)) throw Exception(u"Invalid rotation angle.");
  const double Theta = Degrees * std::numbers::pi / 180;
  const double S = std::sin(Theta), C = std::cos(Theta);
  const double Wm = Source.Width() - 1, Hm = Source.Height() - 1;
  const double Corners[4][2] = {{0, 0}, {Wm, 0}, {0, Hm}, {Wm, Hm}};
  int64_t MinX = INT64_MAX, MaxX = INT64_MIN, MinY = INT64_MAX, MaxY = INT64_MIN;
  // The turned corners give the new bounds. A 3 x 2 bitmap turned by 90 degrees spans X -1..0 and
  // Y 0..2, so it becomes 2 x 3.
  for (const auto& P : Corners) {
    const int64_t X = int64_t(std::nearbyint(P[0] * C - P[1] * S));
    const int64_t Y = int64_t(std::nearbyint(P[0] * S + P[1] * C));
    MinX = std::min(MinX, X), MaxX = std::max(MaxX, X);
    MinY = std::min(MinY, Y), MaxY = std::max(MaxY, Y);
  }
  CheckBitmapSize(MaxX - MinX + 1, MaxY - MinY + 1);
  TBitmap Dest(int(MaxX - MinX + 1), int(MaxY - MinY + 1));
  Dest.Transparent = Source.Transparent;
  Dest.TransparentColor = Source.TransparentColor;
  for (int Y = 0; Y < Dest.Height(); ++Y) {
    const double V = double(MinY + Y);
    uint8_t* Out = Dest.Row(Y);
    for (int X = 0; X < Dest.Width(); ++X) {
      const double U = double(MinX + X);
      // Each target pixel is turned back to find its source pixel, so no holes appear as they
      // could when pushing source pixels forward.
      const double Sx = std::nearbyint(C * U + S * V);
      const double Sy = std::nearbyint(C * V - S * U);
      if (Sx < 0 || Sy < 0 || Sx >= Source.Width() || Sy >= Source.Height()) continue;
      const uint8_t* In = Source.Row(int(Sy)) + 3 * int(Sx);
      Out[3 * X] = In[0], Out[3 * X + 1] = In[1], Out[3 * X + 2] = In[2];
    }
  }
  return Dest;
}

void RotatePicture(TPicture& Picture, double Degrees) {
  // Needed before the width test for the same reason as in ResizePicture. An EMF with a width
  // fails at the second check, whatever the angle.
  if (Picture.Graphic() == pkOther) RequireBitmapGraphic(Picture);
  if (Picture.Width() == 0) return;
  RequireBitmapGraphic(Picture);
  Picture.TakeOverBitmap(RotateBitmap(Picture.ToBitmap(), Degrees));
}
