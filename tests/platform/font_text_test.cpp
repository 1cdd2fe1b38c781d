/*
 * Checks that text measuring, drawing and size fitting agree with one another on real fonts.
 * Measured extents serve as the expected box for the drawn pixels, and fitted sizes are checked by
 * measuring again. Font looks up a face by family name and size in pixels, and the lookup may
 * answer with another face than the one named.
 */
#include "platform/font_text.h"

#include <gtest/gtest.h>

namespace {

TTextFont Font(const char16_t* Family, int Pixels) {
  auto F = TTextFont::Find(Family, Pixels);
  if (!F) throw std::runtime_error("no font is installed");
  return *F;
}

TEST(TextFont, MeasuresWithTheNamedFace) {
  const TTextFont Mono = Font(u"DejaVu Sans Mono", 20);
  const TTextFont Sans = Font(u"DejaVu Sans", 20);
  // One file for both names means the lookup substituted a face, so the fixed-width comparison
  // below would prove nothing.
  if (Mono.File() == Sans.File()) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
  EXPECT_EQ(Mono.Measure(u"iiii").Width, Mono.Measure(u"WWWW").Width);
  EXPECT_LT(Sans.Measure(u"iiii").Width, Sans.Measure(u"WWWW").Width);
  // Width grows with the text and the size; the line box with the size only.
  EXPECT_EQ(Sans.Measure(u"").Width, 0);
  EXPECT_LT(Sans.Measure(u"ab").Width, Sans.Measure(u"abab").Width);
  const TTextExtent Big = Font(u"DejaVu Sans", 40).Measure(u"ab");
  EXPECT_NEAR(Big.Height(), 2 * Sans.Measure(u"ab").Height(), 2);
  EXPECT_GT(Big.Ascent, Big.Descent);
}

TEST(TextFont, DrawsInsideItsLineBoxInTheGivenColour) {
  const TTextFont F = Font(u"DejaVu Sans", 24);
  const std::u16string Text = u"Hg\U0001F600x";  // a surrogate pair with no glyph among letters
  const TTextExtent E = F.Measure(Text);
  TBitmap Canvas(E.Width + 40, E.Height() + 40);
  Canvas.Fill(clWhite);
  // The vertical argument is the baseline, so adding Ascent puts the top of the line box at row
  // 20.
  F.Draw(Canvas, 20, 20 + E.Ascent, Text, RGBColor(255, 0, 0));
  int Ink = 0, Full = 0;
  for (int Y = 0; Y < Canvas.Height(); ++Y)
    for (int X = 0; X < Canvas.Width(); ++X) {
      const TColor C = Canvas.Pixel(X, Y);
      if (C == clWhite) continue;
      ++Ink;
      Full += C == RGBColor(255, 0, 0);
      EXPECT_EQ(ColorR(C), 255) << X << "," << Y;  // red blended over white keeps full red
      // Red at half coverage over white leaves about 127 in both green and blue, so the two must
      // stay equal at any coverage.
      EXPECT_EQ(ColorG(C), ColorB(C));
      EXPECT_GE(X, 20 - 1);
      EXPECT_LE(X, 20 + E.Width);
      EXPECT_GE(Y, 20);
      EXPECT_LT(Y, 20 + E.Height());
      if (HasFailure()) return;
    }
  EXPECT_GT(Ink, 100);
  EXPECT_GT(Full, 20);  // stems are solid, edges anti-aliased
}

TEST(TextFont, DrawingOffTheCanvasIsClipped) {
  const TTextFont F = Font(u"DejaVu Sans", 30);
  TBitmap Canvas(20, 20);
  Canvas.Fill(clWhite);
  const TBitmap Blank = Canvas;
  for (const auto& [Left, Baseline] : {std::pair{-1000, 10}, {1000, 10}, {0, -100}, {0, 1000}})
    F.Draw(Canvas, Left, Baseline, u"Clipped", clBlack);
  EXPECT_EQ(Canvas, Blank);
  // The baseline is below the 20 rows, but the tall capitals reach up into them.
  F.Draw(Canvas, -10, 25, u"WW", clBlack);  // partly on the canvas
  EXPECT_NE(Canvas, Blank);
}

TEST(TextFont, FitFindsTheLargestSizeThatFits) {
  const struct { int Width, Height; } kBoxes[] = {{300, 30}, {60, 200}, {1, 1}, {5000, 5000}};
  for (const auto& B : kBoxes) {
    const auto F = FitTextFont(u"DejaVu Sans", u"12345", B.Width, B.Height);
    ASSERT_TRUE(F);
    const TTextExtent E = F->Measure(u"12345");
    // Size 1 is the floor: a 1 by 1 box still yields a font, though its text need not fit.
    if (F->PixelSize() > 1) {
      EXPECT_LE(E.Width, B.Width) << B.Width;
      EXPECT_LE(E.Height(), B.Height) << B.Width;
    }
    if (F->PixelSize() < 2000) {  // one size larger would not fit
      const TTextExtent Next = Font(u"DejaVu Sans", F->PixelSize() + 1).Measure(u"12345");
      EXPECT_TRUE(Next.Width > B.Width || Next.Height() > B.Height) << B.Width;
    }
  }
}

}  // namespace
