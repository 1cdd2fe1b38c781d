// The adapters between the barcode tag and the barcode painter (platform/barcode.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/barcode.h"

namespace engine {
class TReportRun;
}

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

// The barcode tag's text as the tag reads it: the argument inside the parentheses (a quoted
// text or a tag) and the parameter text after the first colon. Raises the run's template error
// for unbalanced parentheses.
void SplitBarcodeTag(const engine::TReportRun& Rep, std::u16string_view TagText,
                     std::u16string& Argument, std::u16string& Params);
// Whether Item is one of the barcode's own items (type, showcode, fontname, fontsize).
bool IsBarcodeItem(std::u16string_view Item);
// The value of the type item of a parameter text, as written.
std::u16string BarcodeTypeName(std::u16string_view Params);
// The type the tag draws Text in for the type item TypeName ("CodeEANAuto" decides by the
// text's length); bcTypeUndefined with Refusal set to what the report shows instead.
TBarcodeType ChooseBarcodeType(std::u16string_view TypeName, std::u16string_view Text,
                               std::u16string& Refusal);
// The painter's message when it cannot encode Text in Type (the tag's check digit included);
// empty when it can.
std::u16string BarcodeTextRefusal(const std::u16string& Text, TBarcodeType Type);
