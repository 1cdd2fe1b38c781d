// The barcode tag: the text to encode comes from a quoted literal or a tag, the barcode is
// drawn by the painter into a bitmap that is then handed to the picture worker, so every
// picture parameter (size, rotation, embedding, saveas, file name) applies to barcodes too.
#include "report/barcode_tags.h"

#include "report/engine_internal.h"
#include "report/report_run.h"

using namespace engine;

// Matches case-insensitively by position, so the name table must follow the enum's order and have
// an entry at bcTypeUndefined too. An unknown name gives bcTypeUndefined.
TBarcodeType BarcodeTypeFromName(std::u16string_view Name) {
  for (int T = 0; T <= bcTypeUndefined; ++T)
    if (EqualsNoCase(Name, kBarcodeTypeNames[T])) return TBarcodeType(T);
  return bcTypeUndefined;
}

// Rect and ModuleWidth are in-out: Rect.Right comes back as the right edge really drawn, and a
// ModuleWidth of 0 or less is replaced by the painter's default.
void DrawBarcodeOnCanvas(const std::u16string& Text, TBarcodeType Type, TBitmap& Canvas,
                         TBarcodeRect& Rect, int& ModuleWidth, const TBarcodeFont& Font,
                         bool AutoFontSize, bool ShowText, TShowTextPosition TextPosition,
                         bool UseCheckDigit) {
  TBarcodePainter Painter;
  Painter.Text = Text;
  Painter.Type = Type;
  Painter.CheckDigit = UseCheckDigit;
  Painter.ShowText = ShowText;
  Painter.Font = Font;
  Painter.AutoFontSize = AutoFontSize;
  Painter.TextPosition = TextPosition;
  if (ModuleWidth > 0)
    Painter.ModuleWidth = ModuleWidth;
  else
    ModuleWidth = Painter.ModuleWidth;
  Painter.Top = Rect.Top;
  Painter.Left = Rect.Left;
  Painter.Height = Rect.Bottom - Rect.Top;
  // The width is fitted before DrawnWidth is asked, and the canvas is widened before drawing so
  // that the bars have room. Only the width grows; the height stays the caller's concern.
  Painter.FitToWidth(Rect.Right - Rect.Left);
  Rect.Right = Rect.Left + Painter.DrawnWidth();
  if (Rect.Right > Canvas.Width()) Canvas.Resize(Rect.Right, Canvas.Height());
  Painter.Draw(Canvas);
}

namespace {

struct TBarcodeParams {
  std::u16string TypeName;
  bool ShowCode = false;
  std::u16string FontName = u"Verdana";
  int FontSize = 0;  // 0: chosen from the barcode's size
};

// Reads one of the barcode's own items into P; false for any other item (the picture
// parameters among them are the worker's).
bool ReadBarcodeItem(std::u16string_view Item, TBarcodeParams& P) {
  if (StartsWithNoCase(Item, u"type")) {
    P.TypeName = std::u16string(ItemValue(Item));
  } else if (EqualsNoCase(Item, u"showcode")) {
    P.ShowCode = true;
  } else if (StartsWithNoCase(Item, u"fontname")) {
    P.FontName = std::u16string(ItemValue(Item));
  } else if (StartsWithNoCase(Item, u"fontsize")) {
    // An unreadable number falls back to 0, the automatic size.
    if (!TryStrToInt(ItemValue(Item), P.FontSize)) P.FontSize = 0;
  } else {
    return false;
  }
  return true;
}

// Items that are not the barcode's own are skipped, and a repeated item overrides the earlier one.
TBarcodeParams ReadBarcodeParams(std::u16string_view Text) {
  TBarcodeParams P;
  ForEachOptionItem(Text, [&](std::u16string_view Item) { ReadBarcodeItem(Item, P); });
  return P;
}

}  // namespace

// Runs the real reader on a throwaway record, so recognising an item and reading it cannot drift
// apart.
bool IsBarcodeItem(std::u16string_view Item) {
  TBarcodeParams P;
  return ReadBarcodeItem(Item, P);
}

std::u16string BarcodeTypeName(std::u16string_view Params) {
  return ReadBarcodeParams(Params).TypeName;
}

// Argument comes from the part before the first colon, Params from between the first and second
// colon. Without a colon the whole tag is the head and Params is empty.
void SplitBarcodeTag(const TReportRun& Rep, std::u16string_view TagText, std::u16string& Argument,
                     std::u16string& Params) {
  const size_t Colon = TagText.find(u':');
  const std::u16string_view Head = TagText.substr(0, Colon);
  Params.clear();
  if (Colon != npos) {
    // In "f(A.B):x:y" the colons stand at 6 and 8, so the length 8 - 6 - 1 = 1 gives "x"; the rest
    // is dropped.
    const size_t Second = TagText.find(u':', Colon + 1);
    Params = TagText.substr(Colon + 1, Second == npos ? npos : Second - Colon - 1);
  }
  std::u16string Name, Rest;
  Rep.SplitFunction(Head, Name, Argument, Rest);
}

// Returns a usable type with Refusal empty, or bcTypeUndefined with Refusal holding the text to
// show. CodeEANAuto picks by length, with or without the check digit: 7 or 8 characters give
// EAN-8, 12 or 13 give EAN-13, and 10 are refused.
TBarcodeType ChooseBarcodeType(std::u16string_view TypeName, std::u16string_view Text,
                               std::u16string& Refusal) {
  Refusal.clear();
  TBarcodeType Type = BarcodeTypeFromName(TypeName);
  if (EqualsNoCase(TypeName, u"CodeEANAuto")) {
    if (Text.size() == 7 || Text.size() == 8)
      Type = bcCodeEAN8;
    else if (Text.size() == 12 || Text.size() == 13)
      Type = bcCodeEAN13;
    else
      Refusal = u"Invalid text length (CodeEANAuto): " + std::u16string(Text);
  } else if (Type == bcTypeUndefined) {
    Refusal =
        u"?" + (TypeName.empty() ? u"undefined barcode type" : std::u16string(TypeName)) + u"?";
  }
  return Refusal.empty() ? Type : bcTypeUndefined;
}

// Encodes the text without drawing it and discards the modules; the painter's exception message is
// the answer, empty when the text can be encoded.
std::u16string BarcodeTextRefusal(const std::u16string& Text, TBarcodeType Type) {
  TBarcodePainter Painter;
  Painter.Text = Text;
  Painter.Type = Type;
  Painter.CheckDigit = true;  // as the tag draws it
  try {
    Painter.Modules();
  } catch (const Exception& E) {
    return E.Message();
  }
  return {};
}

// A bad type or a text that cannot be encoded becomes the tag's output instead of stopping the
// run. The argument is evaluated outside the try block, so exceptions thrown there pass to the
// caller.
std::u16string TReportRun::ProcessBarcodeTag(std::u16string_view TagText) {
  std::u16string Argument, ParamText;
  SplitBarcodeTag(*this, TagText, Argument, ParamText);

  std::u16string Text;
  // The length test keeps a lone quote, which is both first and last character, from counting as a
  // literal.
  if (Argument.size() >= 2 && Argument.front() == u'"' && Argument.back() == u'"')
    Text = Argument.substr(1, Argument.size() - 2);
  else if (!EvaluateTag(Argument, Text))
    return u"?" + Text + u"?";
  // Tested before the type is chosen, so an empty value leaves nothing in the report, even with a
  // wrong type.
  if (Text.empty()) return u"";

  const TBarcodeParams P = ReadBarcodeParams(ParamText);
  try {
    TBitmap Bmp(500, 120);
    TBarcodeFont Font;
    Font.Name = P.FontName;
    // Zero or a negative size keeps the font's own default here; only zero also turns on automatic
    // sizing below.
    if (P.FontSize > 0) Font.Size = P.FontSize;
    std::u16string Refusal;
    const TBarcodeType Type = ChooseBarcodeType(P.TypeName, Text, Refusal);
    if (!Refusal.empty()) return Refusal;
    // Leaves 485 by 110 pixels for drawing. With 200 pixels drawn, Right becomes 205 and the
    // bitmap is cut to 215 by 125.
    TBarcodeRect Rect{5, 5, 490, 115};
    int ModuleWidth = 2;
    DrawBarcodeOnCanvas(Text, Type, Bmp, Rect, ModuleWidth, Font, P.FontSize == 0, P.ShowCode,
                        stpBottomCenter, true);
    // The barcode with 5 pixels left and above, 10 right and below.
    Bmp.Resize(Rect.Right + 10, 125);
    return BuildPictureRTF(-1, nullptr, ParamText, &Bmp, u"");
  } catch (const Exception& E) {
    return E.Message();
  }
}
