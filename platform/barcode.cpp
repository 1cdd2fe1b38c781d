// The barcode painter over zint. The text is checked here first, so that the usual mistakes
// get one clear message per type; zint's own errors (a bad GS1 element string, a text too
// long) come through with its message. The bars come from zint's raster output at one pixel
// per module, widened to ModuleWidth and stretched to the bar height; the human-readable text
// is zint's text line of a Code 128 symbol of the same text, cut out and placed where asked,
// so that its size does not depend on the module width.
#include "platform/barcode.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/exception.h"
#include "platform/font_text.h"
#include "platform/utf.h"

const char16_t* const kBarcodeTypeNames[bcTypeUndefined + 1] = {u"Code_2_5_interleaved",
                                                                u"Code_2_5_industrial",
                                                                u"Code_2_5_matrix",
                                                                u"Code39",
                                                                u"Code39Extended",
                                                                u"Code128A",
                                                                u"Code128B",
                                                                u"Code128C",
                                                                u"Code93",
                                                                u"Code93Extended",
                                                                u"CodeMSI",
                                                                u"CodePostNet",
                                                                u"CodeCodabar",
                                                                u"CodeEAN8",
                                                                u"CodeEAN13",
                                                                u"CodeUPC_A",
                                                                u"CodeUPC_E0",
                                                                u"CodeUPC_E1",
                                                                u"CodeUPC_Supp2",
                                                                u"CodeUPC_Supp5",
                                                                u"CodeEAN128A",
                                                                u"CodeEAN128B",
                                                                u"CodeEAN128C",
                                                                u"Undefined"};

namespace {

struct TSymbology {
  int Zint;
  bool Exact;
};

const TSymbology kSymbologies[bcTypeUndefined] = {
    {BARCODE_C25INTER, true}, {BARCODE_C25IND, true},      {BARCODE_C25STANDARD, true},
    {BARCODE_CODE39, true},   {BARCODE_EXCODE39, true},    {BARCODE_CODE128, false},
    {BARCODE_CODE128B, true}, {BARCODE_CODE128, true},     {BARCODE_CODE93, true},
    {BARCODE_CODE93, true},   {BARCODE_MSI_PLESSEY, true}, {BARCODE_POSTNET, true},
    {BARCODE_CODABAR, true},  {BARCODE_EANX, true},        {BARCODE_EANX, true},
    {BARCODE_UPCA, true},     {BARCODE_UPCE, true},        {BARCODE_UPCE, true},
    {BARCODE_EANX, true},     {BARCODE_EANX, true},        {BARCODE_GS1_128, false},
    {BARCODE_GS1_128, false}, {BARCODE_GS1_128, true}};

struct TSymbolDeleter {
  void operator()(zint_symbol* S) const { ZBarcode_Delete(S); }
};
using TSymbol = std::unique_ptr<zint_symbol, TSymbolDeleter>;

[[noreturn]] void Reject(TBarcodeType Type, const std::u16string& Why) {
  throw Exception(u"Invalid text for barcode " + std::u16string(kBarcodeTypeNames[Type]) + u": " +
                  Why + u".");
}

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}
bool AllDigits(const std::string& S) {
  return std::all_of(S.begin(), S.end(), IsDigit);
}

// The text checked for Type and turned into zint's input, with its options.
struct TZintInput {
  int Symbology;
  std::string Data;
  int InputMode = DATA_MODE;
  int Option2 = 0;
};

TZintInput PrepareInput(TBarcodeType Type, const std::u16string& Text, bool CheckDigit) {
  if (Type < 0 || Type >= bcTypeUndefined) throw Exception(u"Undefined barcode type.");
  if (Text.empty()) Reject(Type, u"the text is empty");
  std::string S;
  for (char16_t C : Text) {
    if (C > 127) Reject(Type, u"the character \"" + std::u16string(1, C) + u"\" is not ASCII");
    S += char(C);
  }
  TZintInput In{kSymbologies[Type].Zint, S};
  auto Digits = [&] {
    if (!AllDigits(S)) Reject(Type, u"only digits are allowed, not \"" + Text + u"\"");
  };
  auto Lengths = [&](std::initializer_list<size_t> Allowed, const char16_t* Said) {
    Digits();
    if (std::find(Allowed.begin(), Allowed.end(), S.size()) == Allowed.end())
      Reject(Type, std::u16string(u"it must have ") + Said + u" digits, not " +
                       FromUtf8(std::to_string(S.size())));
  };
  auto Charset = [&](const char* Allowed, const char16_t* Hint) {
    for (char C : S)
      if (!std::strchr(Allowed, C) || C == '\0')
        Reject(Type, u"the character \"" + std::u16string(1, char16_t(C)) +
                         u"\" cannot be encoded" + Hint);
  };
  static const char kCode39Set[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
  switch (Type) {
    case bcCode_2_5_interleaved:
    case bcCode_2_5_industrial:
    case bcCode_2_5_matrix:
    case bcCodeMSI:
      Digits();
      In.Option2 = CheckDigit ? 1 : 0;
      break;
    case bcCodePostNet:
      Digits();
      break;
    case bcCode39:
      Charset(kCode39Set, u" (use Code39Extended for lower case and symbols)");
      In.Option2 = CheckDigit ? 1 : 0;
      break;
    case bcCode39Extended:
      In.Option2 = CheckDigit ? 1 : 0;
      break;
    case bcCode93:
      Charset(kCode39Set, u" (use Code93Extended for lower case and symbols)");
      break;
    case bcCode128A:
      for (char C : S)
        if (C >= 96) Reject(Type, u"lower-case letters cannot be encoded (use Code128B)");
      break;
    case bcCode128B:
      for (char C : S)
        if (C < 32) Reject(Type, u"control characters cannot be encoded (use Code128A)");
      break;
    case bcCode128C:
      Digits();
      if (S.size() % 2) Reject(Type, u"it needs an even number of digits");
      break;
    case bcCodeCodabar: {
      auto IsStartStop = [](char C) { return C >= 'A' && C <= 'D'; };
      const bool Framed = S.size() >= 2 && IsStartStop(S.front()) && IsStartStop(S.back());
      const std::string Inner = Framed ? S.substr(1, S.size() - 2) : S;
      for (char C : Inner)
        if (!std::strchr("0123456789-$:/.+", C) || C == '\0')
          Reject(Type,
                 u"the character \"" + std::u16string(1, char16_t(C)) + u"\" cannot be encoded");
      if (!Framed) In.Data = "A" + S + "B";
      In.Option2 = CheckDigit ? 1 : 0;
      break;
    }
    case bcCodeEAN8:
      Lengths({7, 8}, u"7 or 8");
      if (S.size() == 8) In.Symbology = BARCODE_EANX_CHK;
      break;
    case bcCodeEAN13:
      Lengths({12, 13}, u"12 or 13");
      if (S.size() == 13) In.Symbology = BARCODE_EANX_CHK;
      break;
    case bcCodeUPC_A:
      Lengths({11, 12}, u"11 or 12");
      if (S.size() == 12) In.Symbology = BARCODE_UPCA_CHK;
      break;
    case bcCodeUPC_E0:
    case bcCodeUPC_E1: {
      // 6 digits, or the number system first, then optionally the check digit.
      Lengths({6, 7, 8}, u"6, 7 or 8");
      const char System = Type == bcCodeUPC_E0 ? '0' : '1';
      if (S.size() == 6) {
        In.Data = System + S;
      } else if (S[0] != System) {
        Reject(Type, std::u16string(u"the number system digit must be ") + char16_t(System));
      }
      if (S.size() == 8) In.Symbology = BARCODE_UPCE_CHK;
      break;
    }
    case bcCodeUPC_Supp2:
      Lengths({2}, u"2");
      break;
    case bcCodeUPC_Supp5:
      Lengths({5}, u"5");
      break;
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C:
      if (Type == bcCodeEAN128C && !std::all_of(S.begin(), S.end(), [](char C) {
            return IsDigit(C) || C == '(' || C == ')' || C == '[' || C == ']';
          }))
        Reject(Type, u"only digits and application identifiers are allowed, not \"" + Text + u"\"");
      In.InputMode = GS1_MODE;
      if (S[0] == '(') {
        In.InputMode |= GS1PARENS_MODE;
      } else if (S[0] != '[') {
        // A bare element string: FNC1 followed by the data, as written.
        if (S.size() < 3 || !IsDigit(S[0]) || !IsDigit(S[1]))
          Reject(Type, u"it must begin with an application identifier");
        In.Data = "[" + S.substr(0, 2) + "]" + S.substr(2);
        In.InputMode |= GS1NOCHECK_MODE;
      }
      break;
    default:
      break;
  }
  return In;
}

// zint's message without its "Error 123: " prefix.
std::u16string ZintMessage(const char* Text) {
  std::string M = Text;
  if (M.rfind("Error ", 0) == 0 || M.rfind("Warning ", 0) == 0) {
    const size_t Colon = M.find(": ");
    if (Colon != std::string::npos) M = M.substr(Colon + 2);
  }
  return FromUtf8(M);
}

// Encodes and rasterises; throws on zint's errors (warnings pass).
TSymbol Render(int Symbology, const std::string& Data, int InputMode, int Option2, float Scale,
               bool Hrt, float HeightModules, TBarcodeType Type) {
  TSymbol S(ZBarcode_Create());
  if (!S) throw Exception(u"Out of memory for the barcode.");
  S->symbology = Symbology;
  S->input_mode = InputMode;
  S->option_2 = Option2;
  S->scale = Scale;
  S->show_hrt = Hrt ? 1 : 0;
  S->height = HeightModules;
  S->output_options = BARCODE_QUIET_ZONES;
  int R = ZBarcode_Encode(S.get(), reinterpret_cast<const unsigned char*>(Data.data()),
                          int(Data.size()));
  if (R < ZINT_ERROR) R = ZBarcode_Buffer(S.get(), 0);
  if (R >= ZINT_ERROR) Reject(Type, ZintMessage(S->errtxt));
  return S;
}

bool IsInk(const zint_symbol& S, int X, int Y) {
  const unsigned char* P = S.bitmap + (size_t(Y) * S.bitmap_width + X) * 3;
  return P[0] < 128;
}

// The text line as zint draws it under a Code 128 symbol at Scale, cut to its ink.
TBitmap RenderText(const std::string& Text, float Scale) {
  TSymbol Bars = Render(BARCODE_CODE128, Text, DATA_MODE, 0, Scale, false, 1, bcCode128B);
  TSymbol Full = Render(BARCODE_CODE128, Text, DATA_MODE, 0, Scale, true, 1, bcCode128B);
  int MinX = Full->bitmap_width, MaxX = -1, MinY = Full->bitmap_height, MaxY = -1;
  for (int Y = Bars->bitmap_height; Y < Full->bitmap_height; ++Y)
    for (int X = 0; X < Full->bitmap_width; ++X)
      if (IsInk(*Full, X, Y)) {
        MinX = std::min(MinX, X), MaxX = std::max(MaxX, X);
        MinY = std::min(MinY, Y), MaxY = std::max(MaxY, Y);
      }
  if (MaxX < 0) return TBitmap();
  TBitmap Out(MaxX - MinX + 1, MaxY - MinY + 1);
  for (int Y = MinY; Y <= MaxY; ++Y)
    for (int X = MinX; X <= MaxX; ++X)
      if (IsInk(*Full, X, Y)) Out.SetPixel(X - MinX, Y - MinY, clBlack);
  return Out;
}

// Black pixels of Src painted onto Dst at (Left, Top), clipped.
void PaintInk(const TBitmap& Src, TBitmap& Dst, int Left, int Top) {
  for (int Y = 0; Y < Src.Height(); ++Y) {
    const int Ty = Top + Y;
    if (Ty < 0 || Ty >= Dst.Height()) continue;
    for (int X = 0; X < Src.Width(); ++X) {
      const int Tx = Left + X;
      if (Tx >= 0 && Tx < Dst.Width() && Src.Pixel(X, Y) == clBlack) Dst.SetPixel(Tx, Ty, clBlack);
    }
  }
}

// Wider modules than this would only overflow the pixel arithmetic.
int EffectiveModuleWidth(int ModuleWidth) {
  return std::clamp(ModuleWidth, 1, 1000);
}

}  // namespace

int BarcodeZintSymbology(TBarcodeType Type) {
  return Type >= 0 && Type < bcTypeUndefined ? kSymbologies[Type].Zint : -1;
}

bool BarcodeIsExact(TBarcodeType Type) {
  return Type >= 0 && Type < bcTypeUndefined && kSymbologies[Type].Exact;
}

const zint_symbol& TBarcodePainter::Bars() const {
  if (!FBars || FBarsText != Text || FBarsType != Type || FBarsCheckDigit != CheckDigit) {
    FBars.reset();
    const TZintInput In = PrepareInput(Type, Text, CheckDigit);
    // Scale 0.5 is one pixel per module.
    FBars = Render(In.Symbology, In.Data, In.InputMode, In.Option2, 0.5f, false, 50, Type);
    FBarsText = Text;
    FBarsType = Type;
    FBarsCheckDigit = CheckDigit;
  }
  return *FBars;
}

int TBarcodePainter::Modules() const {
  return Bars().bitmap_width;
}

void TBarcodePainter::FitToWidth(int Width) {
  ModuleWidth = std::max(1, Width / Modules());
}

int TBarcodePainter::DrawnWidth() const {
  return Modules() * EffectiveModuleWidth(ModuleWidth);
}

namespace {

// The human-readable line: in a real font where one is installed, else zint's bitmap text.
struct TLabel {
  std::optional<TTextFont> Font;
  std::u16string Text;
  TTextExtent Extent;
  TBitmap ZintInk;
  int Width() const { return Font ? Extent.Width : ZintInk.Width(); }
  int Height() const { return Font ? Extent.Height() : ZintInk.Height(); }
  bool Empty() const { return Width() == 0 || Height() == 0; }
  void Paint(TBitmap& Canvas, int Left, int Top) const {
    if (Font)
      Font->Draw(Canvas, Left, Top + Extent.Ascent, Text, clBlack);
    else
      PaintInk(ZintInk, Canvas, Left, Top);
  }
};

// Font sizes are points at 96 pixels per inch; larger than 1000 points is no longer text.
int PointsToPixels(int Points) {
  return (std::clamp(Points, 1, 1000) * 96 + 36) / 72;
}

TLabel MakeLabel(const std::u16string& Text, const TBarcodeFont& Font, bool AutoFontSize, int Width,
                 int Height) {
  TLabel L;
  L.Text = Text;
  // Automatic sizing fills the barcode's width with the text, up to a quarter of its height.
  L.Font = AutoFontSize ? FitTextFont(Font.Name, Text, Width, std::max(1, Height / 4))
                        : TTextFont::Find(Font.Name, PointsToPixels(Font.Size));
  if (L.Font) {
    L.Extent = L.Font->Measure(Text);
    return L;
  }
  // zint's text is about 7 pixels high per unit of scale; the largest half step that fits
  // is chosen from the size at scale 1.
  const std::string Readable = ToUtf8(Text);
  const TBitmap Unit = RenderText(Readable, 1);
  float Scale = 1;
  if (AutoFontSize && !Unit.Empty()) {
    const float Fit =
        std::min(float(Width) / Unit.Width(), float(std::max(1, Height / 4)) / Unit.Height());
    Scale = std::clamp(std::floor(Fit * 2) / 2, 1.0f, 20.0f);
  } else if (!AutoFontSize && !Unit.Empty()) {
    // The digits fill about 70 % of the font size.
    const float CapPixels = PointsToPixels(Font.Size) * 0.7f;
    Scale = std::clamp(std::round(CapPixels / Unit.Height() * 2) / 2, 1.0f, 20.0f);
  }
  L.ZintInk = Scale == 1 ? Unit : RenderText(Readable, Scale);
  return L;
}

}  // namespace

void TBarcodePainter::Draw(TBitmap& Canvas) const {
  const zint_symbol* Bars = &this->Bars();
  const int M = EffectiveModuleWidth(ModuleWidth);
  const int Width = Bars->bitmap_width * M;

  TLabel Label;
  if (ShowText) {
    // zint's readable text carries what the bars hold (check digits, Code 39's stars).
    const std::u16string Readable =
        Bars->text[0] ? FromUtf8(reinterpret_cast<const char*>(Bars->text)) : Text;
    Label = MakeLabel(Readable, Font, AutoFontSize, Width, Height);
  }
  const int Gap = Label.Empty() ? 0 : std::max(1, Label.Height() / 8);
  const int BarHeight = std::max(1, Height - (Label.Empty() ? 0 : Label.Height() + Gap));
  const bool TextOnTop = TextPosition <= stpTopCenter;
  const int BarTop = Top + (TextOnTop && !Label.Empty() ? Label.Height() + Gap : 0);

  Canvas.FillRect(Left, Top, Left + Width, Top + Height, clWhite);
  // Only the rows that lie on the canvas.
  const int FirstRow = std::max(0, -BarTop);
  const int EndRow = int(std::min<int64_t>(BarHeight, int64_t(Canvas.Height()) - BarTop));
  for (int Y = FirstRow; Y < EndRow; ++Y) {
    const int Ty = BarTop + Y;
    // Rows of the raster stretched to the bar height, nearest row.
    const int Sy = int(int64_t(Y) * Bars->bitmap_height / BarHeight);
    for (int X = 0; X < Bars->bitmap_width; ++X)
      if (IsInk(*Bars, X, Sy))
        Canvas.FillRect(Left + X * M, Ty, Left + (X + 1) * M, Ty + 1, clBlack);
  }
  if (Label.Empty()) return;
  int TextLeft = Left + (Width - Label.Width()) / 2;
  if (TextPosition == stpTopLeft || TextPosition == stpBottomLeft) TextLeft = Left;
  if (TextPosition == stpTopRight || TextPosition == stpBottomRight)
    TextLeft = Left + Width - Label.Width();
  const int TextTop = TextOnTop ? Top : BarTop + BarHeight + Gap;
  Label.Paint(Canvas, TextLeft, TextTop);
}
