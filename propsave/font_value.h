// A font as the settings file stores it, free of any toolkit: the Qt side copies its QFont
// into this and back.
#pragma once

#include <cstdint>
#include <string>

enum TFontStyleBit : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFontValue {
  int Charset = 1;    // 0..255; 1 is the default character set
  int32_t Color = 0;  // $BBGGRR or a system colour, as a signed 32-bit integer
  std::u16string Name;
  // Negative: character height in pixels; positive: cell height. Size follows from it.
  int Height = -11;
  int PixelsPerInch = 96;
  uint8_t Style = 0;  // TFontStyleBit values

  // Point size: -Height * 72 / PixelsPerInch, rounded half away from zero.
  int Size() const;
  void SetSize(int Points);
};
