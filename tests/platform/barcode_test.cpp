// The barcode painter: every type drawn and read back with zbarimg (when installed), the
// same bars as zint draws for the expected symbology and data, the box geometry, the text,
// and the texts each type rejects.
#include "platform/barcode.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <vector>

#include "platform/exception.h"
#include "platform/font_text.h"
#include "platform/utf.h"
#include "tests/support/barcode_cases.h"
#include "tests/support/barcode_reader.h"

namespace {

// The left and top margins differ, so swapped coordinates would move the bars away from where the
// tests look.
constexpr int kLeft = 20, kTop = 10, kHeight = 100;

// Draws one case on a canvas with a margin on all four sides. Text, Type and ModuleWidth must be
// set before DrawnWidth() is asked, as the canvas width is taken from it.
TBitmap DrawCase(const TBarcodeCase& C, int ModuleWidth) {
  TBarcodePainter P;
  P.Text = C.Text;
  P.Type = C.Type;
  P.CheckDigit = true;
  P.ModuleWidth = ModuleWidth;
  P.Left = kLeft;
  P.Top = kTop;
  P.Height = kHeight;
  TBitmap Canvas(P.DrawnWidth() + 2 * kLeft, kHeight + 2 * kTop);
  P.Draw(Canvas);
  return Canvas;
}

// The ink of one row, one character per module: '#' bar, '.' space.
std::string PainterRow(const TBitmap& B, int Y, int ModuleWidth, int Modules) {
  std::string Row;
  // Samples the middle pixel of each module, away from its edges: at width 3, module 4 covers
  // columns 32 to 34 and is read at 33. The first module is the first of the quiet zone, since the
  // drawn box starts at kLeft.
  for (int M = 0; M < Modules; ++M)
    Row += B.Pixel(kLeft + M * ModuleWidth + ModuleWidth / 2, Y) == clBlack ? '#' : '.';
  return Row;
}

// The zint bitmap holds three bytes per pixel, row after row, and the first of them is enough to
// tell black from white. The characters match those of PainterRow, one per module at the scale
// used below. The index is computed in size_t so that a large bitmap cannot overflow an int.
std::string ZintRow(const zint_symbol& S, int Y) {
  std::string Row;
  for (int X = 0; X < S.bitmap_width; ++X)
    Row += S.bitmap[(size_t(Y) * S.bitmap_width + X) * 3] < 128 ? '#' : '.';
  return Row;
}

}  // namespace

TEST(BarcodeTypes, NamesAndSymbologiesCoverEveryType) {
  // The enumerator bcTypeUndefined serves as the count of the real types, so a type added before
  // it without a case in the table fails here.
  EXPECT_EQ(std::size(kBarcodeCases), size_t(bcTypeUndefined));
  EXPECT_EQ(std::u16string(kBarcodeTypeNames[bcCode_2_5_interleaved]), u"Code_2_5_interleaved");
  EXPECT_EQ(std::u16string(kBarcodeTypeNames[bcCodeEAN128C]), u"CodeEAN128C");
  EXPECT_EQ(std::u16string(kBarcodeTypeNames[bcTypeUndefined]), u"Undefined");
  for (const auto& C : kBarcodeCases)
    EXPECT_EQ(BarcodeZintSymbology(C.Type), C.Symbology) << C.Type;
  // The undefined type has a name but no symbology, which -1 stands for.
  EXPECT_EQ(BarcodeZintSymbology(bcTypeUndefined), -1);
  EXPECT_FALSE(BarcodeIsExact(bcCode128A));
  EXPECT_TRUE(BarcodeIsExact(bcCode128C));
}

// Encodes the expected data with zint directly and compares the module patterns, so a wrong
// symbology, input mode or added digit shows as a different row even where no reader is installed.
TEST(BarcodeTypes, BarsAreZintsForTheExpectedData) {
  for (const auto& C : kBarcodeCases) {
    SCOPED_TRACE(ToUtf8(kBarcodeTypeNames[C.Type]));
    zint_symbol* S = ZBarcode_Create();
    S->symbology = C.Symbology;
    S->input_mode = C.InputMode;
    S->option_2 = C.Option2;
    S->scale = 0.5f;  // one pixel per module
    S->show_hrt = 0;
    // The painter's box includes the quiet zones. Without them here, the zint rows would be
    // shorter and begin at the first bar.
    S->output_options = BARCODE_QUIET_ZONES;
    // Results below ZINT_ERROR are warnings and still leave a usable bitmap. The first zero makes
    // zint take the length from the terminating NUL, the second asks for no rotation.
    ASSERT_LT(
        ZBarcode_Encode_and_Buffer(S, reinterpret_cast<const unsigned char*>(C.ZintData), 0, 0),
        ZINT_ERROR)
        << S->errtxt;
    const TBitmap B = DrawCase(C, 3);
    // The top and bottom rows are both compared, because some types, PostNet among them, carry
    // their data in the height of the bars and one row alone would not show it.
    EXPECT_EQ(PainterRow(B, kTop, 3, S->bitmap_width), ZintRow(*S, 0));
    EXPECT_EQ(PainterRow(B, kTop + kHeight - 1, 3, S->bitmap_width),
              ZintRow(*S, S->bitmap_height - 1));
    ZBarcode_Delete(S);
  }
}

TEST(BarcodeTypes, EveryReadableTypeDecodesBack) {
  if (!HaveZbar()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  for (const auto& C : kBarcodeCases) {
    // Types without an expected reading are left out here; their bars are still compared in the
    // test above.
    if (!C.Decoded) continue;
    EXPECT_EQ(ZbarRead(EncodePng(DrawCase(C, 2))), C.Decoded) << ToUtf8(kBarcodeTypeNames[C.Type]);
  }
}

TEST(BarcodePainter, FitsTheWidthAndPaintsOnlyItsBox) {
  TBarcodePainter P;
  P.Type = bcCode128C;
  P.Text = u"12";  // start C, 12, check, stop: 46 modules, 10 quiet on each side
  P.Left = 5;
  P.Top = 5;
  P.Height = 110;
  EXPECT_EQ(P.Modules(), 66);
  // 485 / 66 is 7.3, so 7 pixels per module fit and the box is 7 * 66 = 462 wide, not the 485
  // asked for.
  P.FitToWidth(485);
  EXPECT_EQ(P.ModuleWidth, 7);
  EXPECT_EQ(P.DrawnWidth(), 462);
  // 20 pixels are fewer than the 66 modules, and whole-number division would give 0.
  P.FitToWidth(20);
  EXPECT_EQ(P.ModuleWidth, 1);  // never below one pixel
  P.ModuleWidth = 7;

  TBitmap Canvas(500, 120);
  // A colour that is neither bar nor space makes unpainted pixels recognizable.
  Canvas.Fill(RGBColor(200, 0, 0));
  P.Draw(Canvas);
  // The extremes start outside the canvas on the opposite sides, so the first black pixel replaces
  // all four.
  int MinX = 500, MaxX = -1, MinY = 120, MaxY = -1;
  for (int Y = 0; Y < 120; ++Y)
    for (int X = 0; X < 500; ++X) {
      const TColor C = Canvas.Pixel(X, Y);
      const bool Inside = X >= 5 && X < 5 + 462 && Y >= 5 && Y < 115;
      // Works in both directions: the box must be painted completely, spaces and quiet zones
      // included, and no pixel outside it may change.
      EXPECT_EQ(C == RGBColor(200, 0, 0), !Inside) << X << "," << Y;
      if (C == clBlack)
        MinX = std::min(MinX, X), MaxX = std::max(MaxX, X), MinY = std::min(MinY, Y),
        MaxY = std::max(MaxY, Y);
      // Stops at the first wrong pixel; otherwise a shifted box could report up to 60000 of them.
      if (HasFailure()) return;
    }
  EXPECT_EQ(MinX, 5 + 10 * 7);             // after the quiet zone
  EXPECT_EQ(MaxX, 5 + (10 + 46) * 7 - 1);  // stop pattern ends with a bar
  EXPECT_EQ(MinY, 5);
  EXPECT_EQ(MaxY, 114);
}

// Rows of a drawn barcode split into bar rows (ink as wide as the widest row) and text rows
// (narrower ink); text is anti-aliased, so ink is any dark pixel.
struct TBands {
  // Row and column numbers are inclusive, and -1 means that no such ink was found.
  int BarFirst = -1, BarLast = -1;  // rows
  int TextTop = -1, TextBottom = -1, TextLeft = -1, TextRight = -1;
};

// Takes two passes, because a row can be called bar or text only once the widest row is known. The
// text must therefore be narrower than the bars from first to last; text of the same width would
// be counted as bars.
TBands FindBands(const TBitmap& B) {
  auto Dark = [&](int X, int Y) { return ColorR(B.Pixel(X, Y)) < 128; };
  // A blank row keeps -1 at both ends. Its span is then 0 and does not affect Widest.
  std::vector<std::pair<int, int>> Spans(B.Height(), {-1, -1});
  int Widest = 0;
  for (int Y = 0; Y < B.Height(); ++Y) {
    for (int X = 0; X < B.Width(); ++X)
      if (Dark(X, Y)) Spans[Y].second = X, Spans[Y].first = Spans[Y].first < 0 ? X : Spans[Y].first;
    Widest = std::max(Widest, Spans[Y].second - Spans[Y].first);
  }
  TBands R;
  for (int Y = 0; Y < B.Height(); ++Y) {
    const auto [First, Last] = Spans[Y];
    if (First < 0) continue;
    if (Last - First == Widest) {
      R.BarLast = Y, R.BarFirst = R.BarFirst < 0 ? Y : R.BarFirst;
    } else {
      R.TextBottom = Y, R.TextTop = R.TextTop < 0 ? Y : R.TextTop;
      // The left edge needs the test for -1, which would win each std::min; on the right -1 is
      // already a fitting start for std::max.
      R.TextLeft = R.TextLeft < 0 ? First : std::min(R.TextLeft, First);
      R.TextRight = std::max(R.TextRight, Last);
    }
  }
  return R;
}

// Zero Points selects automatic sizing. The canvas is exactly as large as the barcode, so callers
// can measure text positions against the canvas width.
TBitmap DrawWithText(const char16_t* Text, TShowTextPosition Pos, const char16_t* FontName,
                     int Points, int ModuleWidth, int Height) {
  TBarcodePainter P;
  P.Type = bcCode128B;
  P.Text = Text;
  P.ShowText = true;
  P.Font.Name = FontName;
  P.AutoFontSize = Points == 0;
  P.Font.Size = Points;
  P.TextPosition = Pos;
  P.ModuleWidth = ModuleWidth;
  P.Height = Height;
  TBitmap Canvas(P.DrawnWidth(), Height);
  P.Draw(Canvas);
  return Canvas;
}

TEST(BarcodePainter, TextGoesWhereAsked) {
  const struct {
    TShowTextPosition Pos;
    bool Top;
    int Align;
  } kCases[] = {
      {stpBottomCenter, false, 0}, {stpBottomLeft, false, -1}, {stpBottomRight, false, 1},
      {stpTopCenter, true, 0},     {stpTopLeft, true, -1},     {stpTopRight, true, 1},
  };
  for (const auto& C : kCases) {
    const TBitmap Canvas = DrawWithText(u"AB", C.Pos, u"DejaVu Sans", 10, 4, 100);
    const TBands B = FindBands(Canvas);
    // Both bands must exist before they are compared: a missing text has TextBottom -1, which
    // would pass as being above the bars.
    ASSERT_GE(B.TextTop, 0) << C.Pos;
    ASSERT_GE(B.BarFirst, 0) << C.Pos;
    if (C.Top) {
      EXPECT_LT(B.TextBottom, B.BarFirst) << C.Pos;
      // The bars still reach the last row of the 100, so the room for the text is taken at the top
      // only.
      EXPECT_EQ(B.BarLast, 99) << C.Pos;
    } else {
      EXPECT_GT(B.TextTop, B.BarLast) << C.Pos;
      EXPECT_EQ(B.BarFirst, 0) << C.Pos;
    }
    // 10 points is 13 pixels of line; the capitals take most of it.
    EXPECT_GE(B.TextBottom - B.TextTop + 1, 7) << C.Pos;
    EXPECT_LE(B.TextBottom - B.TextTop + 1, 13) << C.Pos;
    if (C.Align < 0) {
      // Left and right mean the edges of the box with its quiet zones, not the first and last bar.
      EXPECT_LT(B.TextLeft, 4) << C.Pos;
    } else if (C.Align > 0) {
      EXPECT_GT(B.TextRight, Canvas.Width() - 5) << C.Pos;
    } else {
      // With equal margins, the first and last ink columns add up to the width less 1: ink from 30
      // to 69 in 100 columns gives 99. A difference of 4 in the sum is 2 pixels of shift.
      EXPECT_NEAR(B.TextLeft + B.TextRight, Canvas.Width() - 1, 4) << C.Pos;
    }
  }
}

TEST(BarcodePainter, FontSizeIsHonouredOrFitsTheBarcode) {
  auto TextRows = [](const TBitmap& B) {
    const TBands R = FindBands(B);
    return R.TextBottom - R.TextTop + 1;
  };
  // A fixed size does not follow the barcode's width; 24 points against 10 is 2.4 times.
  const int Small = TextRows(DrawWithText(u"Size", stpBottomCenter, u"DejaVu Sans", 10, 2, 200));
  const int Large = TextRows(DrawWithText(u"Size", stpBottomCenter, u"DejaVu Sans", 24, 2, 200));
  // Three times the module width, with the same rows of text.
  EXPECT_EQ(TextRows(DrawWithText(u"Size", stpBottomCenter, u"DejaVu Sans", 24, 6, 200)), Large);
  // The tolerance is there because ink is counted in whole rows, which is coarse for the small
  // size.
  EXPECT_NEAR(double(Large) / Small, 2.4, 0.4);
  // Automatic sizing: the text spans most of a wide barcode, and a quarter of the height
  // caps it on a narrow one.
  for (const int Module : {1, 2, 4}) {
    const TBitmap B = DrawWithText(u"Size", stpBottomCenter, u"DejaVu Sans", 0, Module, 120);
    const TBands R = FindBands(B);
    // The quarter of the height is 30 rows for the whole line; the ink of "Size" takes fewer, so
    // half of that is accepted below as having reached the limit.
    const int LineLimit = 120 / 4;
    EXPECT_LE(R.TextBottom - R.TextTop + 1, LineLimit) << Module;
    EXPECT_LE(R.TextRight - R.TextLeft + 1, B.Width()) << Module;
    const bool ByWidth = R.TextRight - R.TextLeft + 1 >= B.Width() * 6 / 10;
    const bool ByHeight = R.TextBottom - R.TextTop + 1 >= LineLimit / 2;
    // One of the two limits has to be nearly reached. Without this, a tiny text would pass the
    // upper bounds above.
    EXPECT_TRUE(ByWidth || ByHeight) << Module;
  }
}

TEST(BarcodePainter, TextIsDrawnInTheNamedFont) {
  const auto Mono = TTextFont::Find(u"DejaVu Sans Mono", 20);
  const auto Serif = TTextFont::Find(u"DejaVu Serif", 20);
  ASSERT_TRUE(Mono && Serif) << "no font is installed";
  // Different names can be resolved to one substitute font, and then the widths could not differ.
  if (Mono->File() == Serif->File()) GTEST_SKIP() << "DejaVu Sans Mono and Serif are not installed";
  const TBitmap A = DrawWithText(u"Wii", stpBottomCenter, u"DejaVu Sans Mono", 20, 2, 150);
  const TBitmap B = DrawWithText(u"Wii", stpBottomCenter, u"DejaVu Serif", 20, 2, 150);
  const TBands Ra = FindBands(A), Rb = FindBands(B);
  // The same bars; the monospaced "Wii" is wider than the proportional one.
  EXPECT_EQ(Ra.BarFirst, Rb.BarFirst);
  EXPECT_GT(Ra.TextRight - Ra.TextLeft, Rb.TextRight - Rb.TextLeft);
}

// The exact message is compared, as it names the type and the reason. For 5901234123458 the first
// twelve digits, weighted 1 and 3 in turn, sum to 83; 7 is missing to 90, so the final 8 is
// refused.
TEST(BarcodePainter, RejectsTextsTheTypeCannotHold) {
  const struct {
    TBarcodeType Type;
    const char16_t* Text;
    const char16_t* Message;
  } kCases[] = {
      {bcCodeEAN13, u"12345678901a",
       u"Invalid text for barcode CodeEAN13: only digits are allowed, not \"12345678901a\"."},
      {bcCodeEAN8, u"123456",
       u"Invalid text for barcode CodeEAN8: it must have 7 or 8 digits, not 6."},
      {bcCodeEAN13, u"5901234123458",
       u"Invalid text for barcode CodeEAN13: Invalid check digit '8', expecting '7'."},
      {bcCodeUPC_Supp5, u"1234",
       u"Invalid text for barcode CodeUPC_Supp5: it must have 5 digits, not 4."},
      {bcCodeUPC_E0, u"1234567",
       u"Invalid text for barcode CodeUPC_E0: the number system digit must be 0."},
      {bcCode128C, u"123",
       u"Invalid text for barcode Code128C: it needs an even number of digits."},
      {bcCode39, u"abc",
       u"Invalid text for barcode Code39: the character \"a\" cannot be encoded (use "
       u"Code39Extended for lower case and symbols)."},
      {bcCode128A, u"abc",
       u"Invalid text for barcode Code128A: lower-case letters cannot be encoded (use Code128B)."},
      {bcCodeCodabar, u"12x4",
       u"Invalid text for barcode CodeCodabar: the character \"x\" cannot be encoded."},
      {bcCodeEAN128B, u"AB12",
       u"Invalid text for barcode CodeEAN128B: it must begin with an application identifier."},
      {bcCodePostNet, u"1234-5",
       u"Invalid text for barcode CodePostNet: only digits are allowed, not \"1234-5\"."},
      {bcCode128B, u"caf\u00e9",
       u"Invalid text for barcode Code128B: the character \"\u00e9\" is not ASCII."},
      {bcCode39, u"", u"Invalid text for barcode Code39: the text is empty."},
      {bcTypeUndefined, u"123", u"Undefined barcode type."},
  };
  for (const auto& C : kCases) {
    TBarcodePainter P;
    P.Type = C.Type;
    P.Text = C.Text;
    TBitmap Canvas(50, 50);
    try {
      P.Draw(Canvas);
      ADD_FAILURE() << "accepted " << ToUtf8(C.Text);
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
    // Measuring has to fail like drawing, since callers size their canvas before they draw.
    EXPECT_THROW(P.DrawnWidth(), Exception);
    // The text must be checked before the first pixel is painted: a refused barcode leaves the
    // canvas equal to a new one.
    EXPECT_EQ(Canvas, TBitmap(50, 50)) << ToUtf8(C.Text);  // nothing drawn
  }
}

TEST(BarcodePainter, LongTextsStayWithinZintsLimits) {
  TBarcodePainter P;
  P.Type = bcCode128B;
  // Asking for the module count is enough to meet the limit, with no canvas involved.
  P.Text = std::u16string(5000, u'x');
  EXPECT_THROW(P.Modules(), Exception);
}

TEST(BarcodePainter, ExtremeSizesAreClampedNotOverflowed) {
  TBarcodePainter P;
  P.Type = bcCode39;
  P.Text = u"X";
  P.ShowText = true;
  P.AutoFontSize = false;
  P.Font.Size = 1000000;
  // Multiplied by a few modules this exceeds a 32-bit int. The width expected below shows that
  // 1000 pixels per module is the most that is used.
  P.ModuleWidth = 1000000000;
  P.Left = -5;
  P.Top = -5;
  P.Height = 60;
  EXPECT_EQ(P.DrawnWidth(), P.Modules() * 1000);
  // Far smaller than the barcode, which also starts at negative coordinates, so drawing has to
  // clip on all sides.
  TBitmap Canvas(40, 40);
  P.Draw(Canvas);
  EXPECT_EQ(Canvas.Pixel(0, 0), clWhite);  // the quiet zone covers the visible corner
}
