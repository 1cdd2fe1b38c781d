/*
 * Sizes and fills the RGB pixel buffer and recognises picture formats by their first bytes. Both
 * ways of changing the size go through SetSize, which calls CheckBitmapSize before it allocates.
 * Filling ends in SetPixel, which checks no bounds, so FillRect clips its rectangle first.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/exception.h"

void CheckBitmapSize(int64_t Width, int64_t Height) {
  // Bounding each side first keeps the product within int64_t: at the default limit it is at most
  // 2^26 * 2^26 = 2^52.
  if (Width < 0 || Height < 0 || Width > kMaxBitmapPixels || Height > kMaxBitmapPixels ||
      Width * Height > kMaxBitmapPixels)
    throw Exception(u"Picture too large (" + FromUtf8(std::to_string(Width)) + u" x " +
                    FromUtf8(std::to_string(Height)) + u").");
}

void TBitmap::SetSize(int Width, int Height) {
  CheckBitmapSize(Width, Height);
  FData.assign(size_t(Width) * Height * 3, 0xFF);
  FWidth = Width;
  FHeight = Height;
}

void TBitmap::Resize(int Width, int Height) {
  // Old takes over the pixels, because SetSize overwrites the whole buffer with white.
  TBitmap Old = std::move(*this);
  SetSize(Width, Height);
  Transparent = Old.Transparent;
  TransparentColor = Old.TransparentColor;
  const int W = std::min(Width, Old.FWidth), H = std::min(Height, Old.FHeight);
  for (int Y = 0; Y < H; ++Y) std::memcpy(Row(Y), Old.Row(Y), size_t(W) * 3);
}

void TBitmap::Fill(TColor Color) {
  FillRect(0, 0, FWidth, FHeight, Color);
}

void TBitmap::FillRect(int Left, int Top, int Right, int Bottom, TColor Color) {
  Left = std::max(Left, 0);
  Top = std::max(Top, 0);
  Right = std::min(Right, FWidth);
  Bottom = std::min(Bottom, FHeight);
  for (int Y = Top; Y < Bottom; ++Y)
    for (int X = Left; X < Right; ++X) SetPixel(X, Y, Color);
}

bool LooksLikeBmp(std::string_view B) {
  // 26 bytes hold the file header and the shortest info header, 14 + 12.
  return B.size() >= 26 && B[0] == 'B' && B[1] == 'M';
}

bool LooksLikePng(std::string_view B) {
  return B.size() >= 8 && B.substr(0, 8) == "\x89PNG\r\n\x1a\n";
}

bool LooksLikeJpeg(std::string_view B) {
  return B.size() >= 3 && uint8_t(B[0]) == 0xFF && uint8_t(B[1]) == 0xD8 && uint8_t(B[2]) == 0xFF;
}
