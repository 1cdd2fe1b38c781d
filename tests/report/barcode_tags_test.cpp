// Barcode tags through whole runs: every type embedded and read back with zbarimg (when it is
// installed), the picture's size, the texts that stand in for a barcode that cannot be drawn,
// and the picture parameters applied to barcodes.
#include "report/barcode_tags.h"

#include <vector>

#include "platform/barcode.h"
#include "platform/bitmap.h"
#include "tests/report/picture_groups.h"
#include "tests/report/render_fixture.h"
#include "tests/support/barcode_cases.h"
#include "tests/support/barcode_reader.h"

namespace {

// The bytes of the first PNG picture group of a report; empty when there is none.
std::string EmbeddedPng(const std::u16string& Report) {
  for (const TPictGroup& G : PictGroups(Report))
    if (G.Blip == "pngblip") return G.Bytes;
  return "";
}

class BarcodeTags : public TRenderTest {
 protected:
  // The embedded PNG of a barcode tag, decoded; an empty bitmap when the tag gave no picture.
  TBitmap Draw(const std::u16string& Text, const std::u16string& Params) {
    const std::string Png =
        EmbeddedPng(Render(u"\\\\barcode(\"" + Text + u"\"):" + Params + u";insertinrtf\\\\"));
    return Png.empty() ? TBitmap() : DecodePng(Png);
  }
};

TEST(BarcodeTypeFromName, EveryNameIgnoringCase) {
  for (int T = 0; T <= bcTypeUndefined; ++T) {
    std::u16string Name = kBarcodeTypeNames[T];
    EXPECT_EQ(BarcodeTypeFromName(Name), T);
    for (char16_t& C : Name) C = (C >= u'A' && C <= u'Z') ? char16_t(C + 32) : C;
    EXPECT_EQ(BarcodeTypeFromName(Name), T);
  }
  for (const char16_t* Name : {u"", u" Code39", u"Code39 ", u"CodeEANAuto", u"EAN13"})
    EXPECT_EQ(BarcodeTypeFromName(Name), bcTypeUndefined) << ToUtf8(Name);
}

TEST_F(BarcodeTags, EveryTypeIsDrawnAndReadsBack) {
  // Every type as the painter's tests draw it (the tag always asks for the optional check
  // character, as they do), and the automatic EAN type chosen by the text's length.
  struct TTagCase {
    const char16_t* Name;
    const char16_t* Text;
    const char* Decoded;  // nullptr: zbar cannot read that symbology
  };
  std::vector<TTagCase> Cases;
  for (const TBarcodeCase& C : kBarcodeCases)
    Cases.push_back({kBarcodeTypeNames[C.Type], C.Text, C.Decoded});
  Cases.push_back({u"CodeEANAuto", u"5901234123457", "5901234123457"});
  Cases.push_back({u"CodeEANAuto", u"1234567", "12345670"});
  const bool Zbar = HaveZbar();
  for (const auto& C : Cases) {
    const TBitmap B = Draw(C.Text, u"type=" + std::u16string(C.Name));
    ASSERT_FALSE(B.Empty()) << ToUtf8(C.Name);
    // The bars with 5 pixels above and 10 below, 5 left and 10 right.
    EXPECT_EQ(B.Height(), 125) << ToUtf8(C.Name);
    EXPECT_EQ(B.Pixel(2, 60), clWhite);
    EXPECT_EQ(B.Pixel(B.Width() - 8, 60), clWhite);
    EXPECT_EQ(B.Pixel(B.Width() / 2, 3), clWhite);
    EXPECT_EQ(B.Pixel(B.Width() / 2, 118), clWhite);
    if (!Zbar || !C.Decoded) continue;
    const std::string Png = EncodePng(B);
    EXPECT_EQ(ZbarRead(Png), C.Decoded) << ToUtf8(C.Name);
  }
  if (!Zbar) GTEST_SKIP() << "zbarimg is not installed: the barcodes were drawn, not read back";
}

TEST_F(BarcodeTags, PictureIsTheFittedWidthPlusMargins) {
  TBarcodePainter P;
  P.Text = u"Hello";
  P.Type = bcCode128B;
  P.FitToWidth(485);
  EXPECT_EQ(Draw(u"Hello", u"type=Code128B").Width(), 5 + P.DrawnWidth() + 10);
  EXPECT_LE(P.DrawnWidth(), 485);
  // A text too long for the box even at one pixel per module is drawn whole, not cut off.
  const std::u16string Long = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuv";
  const TBitmap Wide = Draw(Long, u"type=Code128B");
  ASSERT_GT(Wide.Width(), 500);
  if (HaveZbar()) {
    EXPECT_EQ(ZbarRead(EncodePng(Wide)), ToUtf8(Long));
  }
}

TEST_F(BarcodeTags, TextUnderTheBarsChangesOnlyTheBottom) {
  const TBitmap Plain = Draw(u"CODE39", u"type=Code39");
  const TBitmap Shown = Draw(u"CODE39", u"type=Code39;showcode;fontname=Arial;fontsize=10");
  const TBitmap Auto = Draw(u"CODE39", u"type=Code39;showcode");
  ASSERT_EQ(Plain.Width(), Shown.Width());
  EXPECT_FALSE(Plain == Shown);
  EXPECT_FALSE(Shown == Auto);  // a fixed font size instead of the automatic one
  // The font name reaches the painter: another face, the same bars.
  const TBitmap Mono =
      Draw(u"CODE39", u"type=Code39;showcode;fontname=DejaVu Sans Mono;fontsize=10");
  EXPECT_FALSE(Mono == Shown);
  for (int X = 0; X < Plain.Width(); ++X) EXPECT_EQ(Mono.Pixel(X, 10), Shown.Pixel(X, 10));
  for (int X = 0; X < Plain.Width(); ++X) EXPECT_EQ(Plain.Pixel(X, 10), Shown.Pixel(X, 10));
}

TEST_F(BarcodeTags, FailureTexts) {
  Rep.SetVariables({u"Code=4006381333931", u"Blank="});
  const struct {
    const char16_t* Tag;
    const char16_t* Result;
  } kCases[] = {
      {u"barcode(\"123\")", u"?undefined barcode type?"},
      {u"barcode(\"123\"):showcode", u"?undefined barcode type?"},
      {u"barcode(\"123\"):type=", u"?undefined barcode type?"},
      {u"barcode(\"123\"):type=Undefined", u"?Undefined?"},
      {u"barcode(\"123\"):type=QR", u"?QR?"},
      // Blanks around "=" belong to the name.
      {u"barcode(\"123\"):type = Code39", u"? Code39?"},
      {u"barcode(\"123\"):;type=Code39", u"?undefined barcode type?"},
      {u"barcode(\"1234567890\"):type=CodeEANAuto",
       u"Invalid text length (CodeEANAuto): 1234567890"},
      {u"barcode(\"\"):type=Code39", u""},
      {u"barcode(Blank):type=Code39", u""},
      {u"barcode(Unknown):type=Code39", u"?Unknown?"},
      {u"barcode(x):type=Code39", u"??"},
      {u"barcode(\"12A4567\"):type=CodeEAN8",
       u"Invalid text for barcode CodeEAN8: only digits are allowed, not \"12A4567\"."},
  };
  for (const auto& C : kCases) {
    EXPECT_EQ(Render(u"\\\\" + std::u16string(C.Tag) + u"\\\\"), C.Result) << ToUtf8(C.Tag);
  }
  // The text of a variable, its type chosen by its length.
  const std::string Png =
      EmbeddedPng(Render(u"\\\\barcode(Code):type=codeeanauto;insertinrtf\\\\"));
  ASSERT_FALSE(Png.empty());
  if (HaveZbar()) {
    EXPECT_EQ(ZbarRead(Png), "4006381333931");
  }
  EXPECT_THROW(Render(u"\\\\barcode(\"1\":type=Code39\\\\"), TReportException);
}

TEST_F(BarcodeTags, PictureParametersApply) {
  // Linked like any picture from outside a dataset: a bitmap without a kind as ".bmp".
  EXPECT_EQ(
      Render(
          u"\\\\barcode(\"CODE39\"):type=Code39\\\\ \\\\barcode(\"1\"):type=Code39;saveaspng\\\\"),
      u"{\\field{\\*\\fldinst { INCLUDEPICTURE \"ExtPic1.bmp\" \\\\* MERGEFORMAT \\\\d }}"
      u"{\\fldrslt {}}} {\\field{\\*\\fldinst { INCLUDEPICTURE \"ExtPic2.png\" \\\\* "
      u"MERGEFORMAT \\\\d }}{\\fldrslt {}}}");
  const TBitmap Bmp = DecodeBmp(ReadBytes(Dir.File("ExtPic1.bmp")));
  EXPECT_EQ(Bmp.Height(), 125);
  EXPECT_TRUE(LooksLikePng(ReadBytes(Dir.File("ExtPic2.png"))));

  // At most 5 cm wide: 2835 twips.
  const auto G =
      PictGroups(Render(u"\\\\barcode(\"Hello\"):type=Code128B;wcm=5;insertinrtf;saveaspng\\\\"));
  ASSERT_EQ(G.size(), 1u);
  EXPECT_EQ(G[0].Blip, "pngblip");
  EXPECT_EQ(G[0].GoalW, 2835);
  // Turned upright.
  const TBitmap Turned = Draw(u"Hello", u"type=Code128B;rotate=90");
  EXPECT_EQ(Turned.Width(), 125);
}

TEST(DrawBarcodeOnCanvas, ReportsTheModuleWidthAndRightEdge) {
  TBitmap Canvas(500, 120);
  TBarcodeRect R{5, 5, 490, 115};
  int Module = 0;
  DrawBarcodeOnCanvas(u"CODE39", bcCode39, Canvas, R, Module, TBarcodeFont(), true, false,
                      stpBottomCenter, true);
  EXPECT_EQ(Module, TBarcodePainter().ModuleWidth);
  EXPECT_GT(R.Right, 5);
  EXPECT_LE(R.Right, 490);
  EXPECT_EQ(Canvas.Width(), 500);
  // Bars from the left edge on, nothing right of the returned edge.
  bool Dark = false;
  for (int X = 5; X < R.Right; ++X) Dark = Dark || Canvas.Pixel(X, 50) == clBlack;
  EXPECT_TRUE(Dark);
  for (int X = R.Right; X < 500; ++X) ASSERT_EQ(Canvas.Pixel(X, 50), clWhite) << X;
  EXPECT_THROW(DrawBarcodeOnCanvas(u"ABC", bcCodeEAN13, Canvas, R, Module, TBarcodeFont(), true,
                                   false, stpBottomCenter, true),
               Exception);
}

}  // namespace
