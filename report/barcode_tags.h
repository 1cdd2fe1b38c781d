// The adapters between the barcode tag and the barcode painter (platform/barcode.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/barcode.h"

// The type whose template name equals Name, ignoring case; bcTypeUndefined when none does
// (the empty name included). "CodeEANAuto" is no type: the tag decides it by the text.
TBarcodeType BarcodeTypeFromName(std::u16string_view Name);

// A rectangle in canvas pixels: left and top inside, right and bottom outside.
struct TBarcodeRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Draws Text as a barcode of Type onto Canvas inside Rect: the module width is set when the
// one given is greater than 0 (otherwise the painter's own is reported back), the barcode is
// fitted into the rectangle's width, Rect.Right becomes Left + the width drawn. A barcode
// that is wider than the canvas even at one pixel per module widens the canvas (white), so
// that no bar is cut off. Throws Exception when the painter rejects the text.
void DrawBarcodeOnCanvas(const std::u16string& Text, TBarcodeType Type, TBitmap& Canvas,
                         TBarcodeRect& Rect, int& ModuleWidth, const TBarcodeFont& Font,
                         bool AutoFontSize, bool ShowText, TShowTextPosition TextPosition,
                         bool UseCheckDigit);
