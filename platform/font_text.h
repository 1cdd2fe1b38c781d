// One line of text drawn into a TBitmap in a font named the way a desktop names it. The name
// is resolved by fontconfig, so "Arial" falls to a metric-compatible face (Liberation Sans)
// where Arial itself is not installed; FreeType draws the glyphs with anti-aliasing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/bitmap.h"

// Pixels a line of text takes: Width is the sum of the advances (with kerning), Ascent and
// Descent the face's line box above and below the baseline.
struct TTextExtent {
  int Width = 0;
  int Ascent = 0;
  int Descent = 0;
  int Height() const { return Ascent + Descent; }
};

class TTextFont {
 public:
  // The installed face that best matches Family at PixelSize (clamped to 1..2000 pixels);
  // nullopt only when the machine has no usable font file at all.
  static std::optional<TTextFont> Find(const std::u16string& Family, int PixelSize);

  int PixelSize() const { return FPixelSize; }
  // The file the face was loaded from, for diagnostics and tests.
  const std::string& File() const;

  TTextExtent Measure(const std::u16string& Text) const;
  // Draws Text with the left of its first advance at Left and its baseline at Baseline,
  // blending Color over the canvas by the glyphs' coverage; clipped to the canvas.
  void Draw(TBitmap& Canvas, int Left, int Baseline, const std::u16string& Text,
            TColor Color) const;

  struct TFace;

 private:
  TTextFont(std::shared_ptr<TFace> Face, int PixelSize)
      : FFace(std::move(Face)), FPixelSize(PixelSize) {}
  std::shared_ptr<TFace> FFace;
  int FPixelSize;
};

// The largest pixel size at which Text fits within Width x Height in Family (at least 1);
// nullopt when no font is installed.
std::optional<TTextFont> FitTextFont(const std::u16string& Family, const std::u16string& Text,
                                     int Width, int Height);
