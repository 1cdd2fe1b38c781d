// Fitting, resampling and rotation, pixel for pixel on tiny bitmaps. The expected values
// are worked out by hand from the fixed-point rules.
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/picture.h"
#include "tests/platform/picture_samples.h"

namespace {

// Values are given row by row and must number W * H, each from 0 to 255. The same value goes into
// all three channels.
TBitmap Grey(int W, int H, std::vector<int> Values) {
  TBitmap B(W, H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const uint8_t V = uint8_t(Values[size_t(Y) * W + X]);
      B.SetPixel(X, Y, RGBColor(V, V, V));
    }
  return B;
}

// Lists one channel in the same row order that Grey takes. That is enough for grey pictures, where
// the channels are equal.
std::vector<int> Reds(const TBitmap& B) {
  std::vector<int> Out;
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X) Out.push_back(ColorR(B.Pixel(X, Y)));
  return Out;
}

}  // namespace

TEST(MulDivRound, RoundsHalvesAwayFromZero) {
  // 65536 / 3 is 21845.33 and goes down; twice that is 43690.67 and goes up.
  EXPECT_EQ(MulDivRound(1, 65536, 3), 21845);
  EXPECT_EQ(MulDivRound(2, 65536, 3), 43691);
  EXPECT_EQ(MulDivRound(1, 1, 2), 1);
  EXPECT_EQ(MulDivRound(-1, 1, 2), -1);
  // The sign of the divisor counts as well: 5 / -2 is -2.5, and the half goes away from zero to
  // -3.
  EXPECT_EQ(MulDivRound(5, 1, -2), -3);
  // The product 3 * 2^40 is far beyond 32 bits, so the calculation has to be done in 64 bits.
  EXPECT_EQ(MulDivRound(int64_t(1) << 40, 3, 2), int64_t(3) << 39);
}

TEST(ResampleBitmap, FixedPointResultsToTheBit) {
  // The step is (source - 1) / target in 1/65536 units. From 5 to 2 columns it is exactly 2, so
  // only pixels 0 and 2 are read: 10 and 30. From 3 to 5 rows it is 0.4, so row 1 is 0.4 * 90 = 36
  // and row 4, at 1.6, is 90 + 0.6 * 165, just under 189 and cut to 188.
  const struct {
    const char* What;
    int Ws, Hs;
    std::vector<int> Source;
    int Wd, Hd;
    std::vector<int> Expected;
  } kCases[] = {
      // x step 21845: weights 43691/21845 and 21846/43690 (+1 from the second row weight).
      {"2x1 to 3x1", 2, 1, {0, 255}, 3, 1, {0, 84, 170}},
      {"2x2 to 3x3", 2, 2, {0, 100, 200, 40}, 3, 3, {0, 33, 66, 66, 71, 75, 133, 108, 84}},
      {"5x1 shrinks to 2x1", 5, 1, {10, 20, 30, 40, 50}, 2, 1, {10, 30}},
      // One column wide: that column stands for both neighbours.
      {"1x3 to 2x5", 1, 3, {0, 90, 255}, 2, 5, {0, 0, 36, 36, 72, 72, 123, 123, 188, 188}},
  };
  for (const auto& C : kCases) {
    TBitmap Dest(C.Wd, C.Hd);
    ResampleBitmap(Grey(C.Ws, C.Hs, C.Source), Dest);
    EXPECT_EQ(Reds(Dest), C.Expected) << C.What;
  }
}

TEST(ResampleBitmap, ChannelsStaySeparateAndEqualSizesCopy) {
  TBitmap Source(2, 1);
  Source.SetPixel(0, 0, RGBColor(0, 255, 10));
  Source.SetPixel(1, 0, RGBColor(255, 0, 10));
  TBitmap Dest(3, 1);
  ResampleBitmap(Source, Dest);
  // Red rises and green falls, so they swap weights: 255 * 21845 / 65536 is cut to 84, and 255 *
  // 43691 / 65536 to 170. Blue is 10 on both sides and must stay 10, which needs weights that add
  // up to one.
  EXPECT_EQ(Dest.Pixel(1, 0), RGBColor(84, 170, 10));
  const TBitmap Sample = SampleBitmap(9, 4);
  TBitmap Same(9, 4);
  ResampleBitmap(Sample, Same);
  // Equal sizes need a plain copy. With the usual step, 8/9 of a pixel for 9 columns, neighbours
  // would be blended.
  EXPECT_EQ(Same, Sample);
}

TEST(ResizePicture, FitsTheBoxKeepingTheAspect) {
  // A box side of 0 sets no limit, and two zeros leave the picture alone. Otherwise the tighter
  // side decides: 200 x 50 is limited by its height, and 50 * 400 / 300 = 66.67 gives a width of
  // 67. Without Enlarge, a box larger than the picture changes nothing.
  const struct {
    int Bw, Bh;
    bool Enlarge;
    int W, H;
  } kCases[] = {
      {133, 0, false, 133, 100}, {0, 150, false, 200, 150},  {800, 0, false, 400, 300},
      {800, 0, true, 800, 600},  {0, 600, true, 800, 600},   {0, 600, false, 400, 300},
      {200, 50, false, 67, 50},  {200, 400, true, 200, 150}, {0, 0, true, 400, 300},
      {100, 100, true, 100, 75}, {401, 0, false, 400, 300},
  };
  const TBitmap Source = SampleBitmap(400, 300);
  for (const auto& C : kCases) {
    TPicture P;
    P.AssignBitmap(Source);
    ResizePicture(P, C.Bw, C.Bh, C.Enlarge);
    EXPECT_EQ(P.Width(), C.W) << C.Bw << "x" << C.Bh << " " << C.Enlarge;
    EXPECT_EQ(P.Height(), C.H) << C.Bw << "x" << C.Bh << " " << C.Enlarge;
  }
}

TEST(ResizePicture, KeepsTheKindAndMarksTheBottomLeftColourTransparent) {
  TBitmap Source = SampleBitmap(40, 20);
  // Fills the whole lower half with one colour, so that the bottom-left pixel keeps exactly this
  // colour after resampling.
  Source.FillRect(0, 10, 40, 20, RGBColor(9, 8, 7));
  TPicture Png;
  Png.AssignPng(EncodePng(Source));
  ResizePicture(Png, 20, 0, false);
  ASSERT_EQ(Png.Graphic(), pkPNG);
  // The old bytes no longer match the pixels, so they are dropped while the kind stays PNG.
  EXPECT_TRUE(Png.Data().empty());  // encoded anew when written
  std::string Bytes;
  ASSERT_EQ(SavePictureToStream(Png, Bytes, pkPNG), pkPNG);
  const TBitmap Back = DecodePng(Bytes);
  EXPECT_EQ(Back.Width(), 20);
  EXPECT_EQ(Back.Height(), 10);
  EXPECT_TRUE(Back.Transparent);
  EXPECT_EQ(Back.TransparentColor, RGBColor(9, 8, 7));

  TPicture Jpeg;
  Jpeg.AssignJpeg(EncodeJpeg(Source));
  // Taken before the resizing calls, to show that one which changes nothing keeps the original
  // bytes and does not compress them again.
  const std::string Original = Jpeg.Data();
  ResizePicture(Jpeg, 40, 0, true);  // width stays: nothing changes
  EXPECT_EQ(Jpeg.Data(), Original);
  ResizePicture(Jpeg, 10, 0, false);
  EXPECT_EQ(Jpeg.Graphic(), pkJPEG);
  EXPECT_EQ(Jpeg.Width(), 10);
  EXPECT_TRUE(Jpeg.Data().empty());
}

TEST(ResizePicture, MetafilesAndOtherFormatsCannotTakeABitmap) {
  TPicture Emf;
  Emf.AssignEmf(MakeEmf(2646, 1323));  // 100 x 50
  // The size is compared before the kind is, so a resize that changes nothing is accepted even for
  // a metafile.
  ResizePicture(Emf, 100, 0, true);    // same width: nothing to do
  EXPECT_EQ(Emf.Width(), 100);
  try {
    ResizePicture(Emf, 50, 0, false);
    ADD_FAILURE() << "an EMF picture was resized";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Cannot convert a bitmap to an EMF picture.");
  }
  EXPECT_THROW(RotatePicture(Emf, 90), Exception);
  TPicture Gif;
  Gif.AssignOther("GIF89a", u".gif");
  EXPECT_THROW(ResizePicture(Gif, 10, 10, false), Exception);
  EXPECT_THROW(RotatePicture(Gif, 90), Exception);
  TPicture None;
  // An empty picture is left as it is, without an exception.
  ResizePicture(None, 10, 10, true);
  RotatePicture(None, 45);
  EXPECT_TRUE(None.Empty());
}

TEST(ResizePicture, NeverRoundsToNothingNorGrowsPastTheLimit) {
  TPicture Flat;
  Flat.AssignBitmap(SampleBitmap(400, 1));
  // The height would be 1 * 100 / 400 = 0.25, which rounds to 0, so it is raised to 1.
  ResizePicture(Flat, 100, 0, false);
  EXPECT_EQ(Flat.Width(), 100);
  EXPECT_EQ(Flat.Height(), 1);
  TPicture Big;
  Big.AssignBitmap(SampleBitmap(4, 3));
  EXPECT_THROW(ResizePicture(Big, 2000000, 0, true), Exception);
  // The exception comes before the picture is touched, so the caller still has the old one.
  EXPECT_EQ(Big.Width(), 4);
}

TEST(RotatePicture, QuarterAndHalfTurns) {
  const TBitmap Source = SampleBitmap(40, 20);
  TPicture P;
  P.AssignBitmap(Source);
  // Width and height change places. Pixel (X, Y) of the result comes from (Y, 19 - X), so (19, 0)
  // takes the source's (0, 0).
  RotatePicture(P, 90);
  ASSERT_EQ(P.Width(), 20);
  ASSERT_EQ(P.Height(), 40);
  // Clockwise: the top-left pixel goes to the top-right corner.
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 20; ++X) ASSERT_EQ(P.Bitmap().Pixel(X, Y), Source.Pixel(Y, 19 - X));
  TPicture Half;
  Half.AssignBitmap(Source);
  RotatePicture(Half, 180);
  ASSERT_EQ(Half.Width(), 40);
  ASSERT_EQ(Half.Height(), 20);
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 40; ++X) ASSERT_EQ(Half.Bitmap().Pixel(X, Y), Source.Pixel(39 - X, 19 - Y));
  TPicture Back;
  Back.AssignBitmap(Source);
  // Two opposite quarter turns must restore each pixel, which holds only if quarter turns move
  // pixels without blending them.
  RotatePicture(Back, -90);
  RotatePicture(Back, 90);
  EXPECT_EQ(Back.Bitmap(), Source);
}

TEST(RotatePicture, ObliqueTurnsSpanTheCornersWithWhiteOutside) {
  // Each source pixel has its own value 10 * (index + 1); 0 stands for white.
  const struct {
    int W, H;
    double Degrees;
    int Wd, Hd;
    std::vector<int> Index;
  } kCases[] = {
      {3, 3, 45, 3, 4, {0, 1, 0, 4, 5, 2, 8, 5, 6, 0, 9, 0}},
      {3, 2, 30, 3, 3, {1, 2, 0, 4, 2, 3, 0, 6, 0}},
  };
  for (const auto& C : kCases) {
    std::vector<int> Values;
    // The values reach at most 90, so they cannot be mistaken for the white 255 outside the turned
    // picture.
    for (int I = 0; I < C.W * C.H; ++I) Values.push_back(10 * (I + 1));
    const TBitmap Turned = RotateBitmap(Grey(C.W, C.H, Values), C.Degrees);
    // The size is checked first, as a list of pixels alone would not tell a 3 x 4 result from a 4
    // x 3 one.
    ASSERT_EQ(Turned.Width(), C.Wd) << C.Degrees;
    ASSERT_EQ(Turned.Height(), C.Hd) << C.Degrees;
    std::vector<int> Expected;
    for (int I : C.Index) Expected.push_back(I == 0 ? 255 : 10 * I);
    EXPECT_EQ(Reds(Turned), Expected) << C.Degrees;
  }
}
