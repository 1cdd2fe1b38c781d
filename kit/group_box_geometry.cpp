/*
 * Turns box sizes, the caption band, the frame type and clock ticks into rectangles, sizes and
 * yes/no answers, and shifts the lightness of colours. The functions work only on their arguments;
 * AutoMinimizeDue alone carries state between calls, in the LastTick that its caller owns. Sizes
 * are not clamped, so a box smaller than its band and frame gets a client rectangle with crossed
 * edges.
 */
#include "kit/group_box_geometry.h"

#include <algorithm>
#include <cmath>

// With 200 x 100, no padding, a top band of 20 and ft3D, the edges start as {1, 1, 199, 99}, the
// band moves the top to 22, and the frame makes it {2, 23, 198, 98}.
TRect GroupBoxClientRect(int Width, int Height, int PaddingTop, int ScaledBand,
                         TCaptionPosition Position, TFrameType Frame, int ClientRectTop) {
  // The ordinary group box insets by one pixel, and once more for its 3D look; the band and
  // the frame below replace the second inset.
  TRect R{1, 1, Width - 1, Height - 1};
  R.Top = PaddingTop + 1;
  if (ScaledBand > 0) {
    switch (Position) {
      case cpTop:
        R.Top += ScaledBand + 1;
        break;
      case cpBottom:
        R.Bottom -= ScaledBand + 1;
        break;
      case cpLeft:
        R.Left += ScaledBand + 1;
        break;
      case cpRight:
        R.Right -= ScaledBand + 1;
        break;
    }
  }
  if (Frame == ft3D || Frame == ftDoubleLine) {
    R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  } else if (Frame == ftNone) {
    R = {R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1};
  }
  // Applied last, so an override is taken exactly, with no padding, band or frame added.
  if (ClientRectTop >= 0) R.Top = ClientRectTop;
  return R;
}

bool CollapsesSideways(TCaptionPosition Position, TAlign Align) {
  return Position == cpLeft || Position == cpRight || Align == alLeft || Align == alRight;
}

// Matches GroupBoxClientRect: without padding, a top band of 20 and ft3D put the client top at 23
// and its bottom at Height - 2, so a height of 25 leaves exactly no client area.
int CollapsedSize(int ScaledBand, TFrameType Frame) {
  switch (Frame) {
    case ftNone:
      return ScaledBand + 1;
    case ftSingleLine:
      return ScaledBand + 3;
    case ft3D:
    case ftDoubleLine:
      return ScaledBand + 5;
  }
  return ScaledBand + 5;
}

TRect AnimationStep(const TRect& Start, const TRect& Target, int K) {
  auto Edge = [K](int From, int To) {
    // Each step starts from the original edge, so rounding does not add up. Halves go to the even
    // number in the default rounding mode: from 100 to 25, step 1 is 92.5 and gives 92, step 3 is
    // 77.5 and gives 78.
    return int(std::nearbyint(From + double(To - From) / AnimationSteps * K));
  };
  return {Edge(Start.Left, Target.Left), Edge(Start.Top, Target.Top),
          Edge(Start.Right, Target.Right), Edge(Start.Bottom, Target.Bottom)};
}

int FallbackOriginSize(int ScaledBand, const std::vector<int>& ChildFarEdges) {
  int Size = ScaledBand + 16;
  for (int Edge : ChildFarEdges) Size = std::max(Size, Edge);
  return Size + 8;
}

bool AutoMinimizeDue(bool MouseInside, bool Minimized, uint32_t AutoMinimizeTime,
                     uint32_t AutoMaximizeTime, uint64_t Now, uint64_t& LastTick) {
  if (AutoMinimizeTime == 0 && AutoMaximizeTime == 0) return false;
  // A wait runs only while the mouse is outside an expanded box or inside a collapsed one; any
  // other state drops it.
  if (MouseInside != Minimized) {
    LastTick = 0;
    return false;
  }
  if (LastTick == 0) {
    LastTick = Now == 0 ? 1 : Now;
    return false;
  }
  const uint64_t Wait = Minimized ? AutoMaximizeTime : AutoMinimizeTime;
  if (Now - LastTick > Wait) {
    LastTick = 0;
    return true;
  }
  return false;
}

namespace {

constexpr int HlsMax = 240;

// Rises from N1 to N2 up to hue 40, stays at N2 up to 120, falls back by 160 and then stays at N1.
// Callers shift the hue by at most 80, so one wrap is enough.
int HueToRgb(int N1, int N2, int Hue) {
  if (Hue < 0) Hue += HlsMax;
  if (Hue > HlsMax) Hue -= HlsMax;
  if (Hue < HlsMax / 6) return N1 + ((N2 - N1) * Hue + HlsMax / 12) / (HlsMax / 6);
  if (Hue < HlsMax / 2) return N2;
  if (Hue < HlsMax * 2 / 3)
    return N1 + ((N2 - N1) * (HlsMax * 2 / 3 - Hue) + HlsMax / 12) / (HlsMax / 6);
  return N1;
}

}  // namespace

// Pure red (255, 0, 0) has L 120, S 240 and H 0; Amount 60 makes L 180, M2 240 and M1 120, which
// gives (255, 128, 128).
int32_t ColorAdjustLuma(int32_t Rgb, int Amount) {
  const int R = Rgb & 0xFF, G = (Rgb >> 8) & 0xFF, B = (Rgb >> 16) & 0xFF;
  const int Max = std::max({R, G, B}), Min = std::min({R, G, B});
  int L = ((Max + Min) * HlsMax + 255) / 510;
  int H = 0, S = 0;
  // Greys skip this, as Diff would be a zero divisor; S stays 0 and selects the grey branch below.
  if (Max != Min) {
    const int Sum = Max + Min, Diff = Max - Min;
    S = L <= HlsMax / 2 ? (Diff * HlsMax + Sum / 2) / Sum
                        : (Diff * HlsMax + (510 - Sum) / 2) / (510 - Sum);
    const int Rd = ((Max - R) * (HlsMax / 6) + Diff / 2) / Diff;
    const int Gd = ((Max - G) * (HlsMax / 6) + Diff / 2) / Diff;
    const int Bd = ((Max - B) * (HlsMax / 6) + Diff / 2) / Diff;
    if (R == Max)
      H = Bd - Gd;
    else if (G == Max)
      H = HlsMax / 3 + Rd - Bd;
    else
      H = HlsMax * 2 / 3 + Gd - Rd;
    if (H < 0) H += HlsMax;
    if (H > HlsMax) H -= HlsMax;
  }
  L = std::clamp(L + Amount, 0, HlsMax);
  int NR, NG, NB;
  if (S == 0) {
    NR = NG = NB = L * 255 / HlsMax;
  } else {
    const int M2 = L <= HlsMax / 2 ? (L * (HlsMax + S) + HlsMax / 2) / HlsMax
                                   : L + S - (L * S + HlsMax / 2) / HlsMax;
    const int M1 = 2 * L - M2;
    NR = (HueToRgb(M1, M2, H + HlsMax / 3) * 255 + HlsMax / 2) / HlsMax;
    NG = (HueToRgb(M1, M2, H) * 255 + HlsMax / 2) / HlsMax;
    NB = (HueToRgb(M1, M2, H - HlsMax / 3) * 255 + HlsMax / 2) / HlsMax;
  }
  return std::clamp(NR, 0, 255) | (std::clamp(NG, 0, 255) << 8) | (std::clamp(NB, 0, 255) << 16);
}
