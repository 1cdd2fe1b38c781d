// The barcode painter: draws a one-dimensional barcode (black bars on white, optional
// human-readable text) into a TBitmap, with zint doing the encoding. The report engine sets
// the properties below, asks the painter to fit a width, reads back the width drawn and has
// it draw; see TBarcodePainter for the order.
//
// Texts the symbology cannot hold (letters in a digits-only type, a wrong length, a bad check
// digit, characters outside the symbology's set) throw Exception with a message that names
// the type and the reason; nothing is drawn then.
#pragma once

#include <memory>
#include <string>

#include "platform/bitmap.h"

struct zint_symbol;

// The symbologies, in the order of the template names below.
enum TBarcodeType {
  bcCode_2_5_interleaved,
  bcCode_2_5_industrial,
  bcCode_2_5_matrix,
  bcCode39,
  bcCode39Extended,
  bcCode128A,
  bcCode128B,
  bcCode128C,
  bcCode93,
  bcCode93Extended,
  bcCodeMSI,
  bcCodePostNet,
  bcCodeCodabar,
  bcCodeEAN8,
  bcCodeEAN13,
  bcCodeUPC_A,
  bcCodeUPC_E0,
  bcCodeUPC_E1,
  bcCodeUPC_Supp2,
  bcCodeUPC_Supp5,
  bcCodeEAN128A,
  bcCodeEAN128B,
  bcCodeEAN128C,
  bcTypeUndefined
};

// The name a template uses for each type, indexed by TBarcodeType ("Code39", ...,
// "Undefined"); compare them ignoring case.
extern const char16_t* const kBarcodeTypeNames[bcTypeUndefined + 1];

// Where the human-readable text goes.
enum TShowTextPosition {
  stpTopLeft,
  stpTopRight,
  stpTopCenter,
  stpBottomLeft,
  stpBottomRight,
  stpBottomCenter
};

struct TBarcodeFont {
  // A family name as a desktop knows it; the best installed match draws the text.
  std::u16string Name = u"Verdana";
  int Size = 10;  // points, at 96 pixels per inch
};

// Usage, as the report engine draws a barcode into a box:
//   TBarcodePainter P;  P.Text = ...; P.Type = ...; (other properties)
//   P.Left = 5; P.Top = 5; P.Height = 110;
//   P.FitToWidth(485);               // chooses ModuleWidth
//   int Right = P.Left + P.DrawnWidth();
//   P.Draw(Canvas);
// Every operation that needs the encoding throws Exception when the text is rejected.
class TBarcodePainter {
 public:
  std::u16string Text;
  TBarcodeType Type = bcCode128B;
  // Adds the optional check character of the 2-of-5 codes, Code 39, MSI and Codabar. Code
  // 128, Code 93, PostNet, EAN, UPC and EAN-128 always carry theirs; EAN and UPC take the
  // text without it (the painter computes it) or with it (the painter verifies it).
  bool CheckDigit = false;
  bool ShowText = false;
  TBarcodeFont Font;
  // Chooses the text size from the barcode's width and height instead of Font.Size.
  bool AutoFontSize = true;
  TShowTextPosition TextPosition = stpBottomCenter;
  // Pixels of the narrowest bar; drawn as 1 when smaller, 1000 when larger.
  int ModuleWidth = 1;
  // The barcode's box on the canvas; its width follows from ModuleWidth.
  int Left = 0;
  int Top = 0;
  int Height = 100;

  // The number of modules across the barcode, quiet zones included.
  int Modules() const;
  // Sets ModuleWidth to the largest that keeps the barcode within Width pixels (1 when even
  // that is too wide).
  void FitToWidth(int Width);
  // Modules() x ModuleWidth: the width Draw paints.
  int DrawnWidth() const;
  // Paints the box (Left, Top, DrawnWidth(), Height) white, then the bars and the text;
  // whatever falls outside the canvas is clipped.
  void Draw(TBitmap& Canvas) const;

 private:
  // The bars at one pixel per module for the text, type and check digit they were made for,
  // so that fitting, measuring and drawing encode once.
  const zint_symbol& Bars() const;
  mutable std::shared_ptr<zint_symbol> FBars;
  mutable std::u16string FBarsText;
  mutable TBarcodeType FBarsType = bcTypeUndefined;
  mutable bool FBarsCheckDigit = false;
};

// The zint symbology drawn for a type (BARCODE_... of zint.h), and whether it is the same
// code or the nearest one (see the README's barcode notes). -1 for bcTypeUndefined.
int BarcodeZintSymbology(TBarcodeType Type);
bool BarcodeIsExact(TBarcodeType Type);
