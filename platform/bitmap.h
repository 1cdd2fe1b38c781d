// The plain bitmap every picture routine works on: 24-bit RGB, rows top-down, no padding,
// plus the transparent colour that a PNG keeps. The codecs below turn it into and from BMP,
// PNG and JPEG bytes; they never crash on damaged input but throw Exception with a readable
// message, and they refuse pictures larger than kMaxBitmapPixels before allocating.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// 0x00BBGGRR, the component library's colour layout.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
inline TColor RGBColor(uint8_t R, uint8_t G, uint8_t B) {
  return R | (G << 8) | (B << 16);
}
inline uint8_t ColorR(TColor C) {
  return uint8_t(C);
}
inline uint8_t ColorG(TColor C) {
  return uint8_t(C >> 8);
}
inline uint8_t ColorB(TColor C) {
  return uint8_t(C >> 16);
}

// 64 million pixels (192 MB): larger claims are damaged or hostile files. The fuzz build sets
// a lower limit: a few bytes of RLE may legitimately fill the largest picture, and a fuzzer that
// keeps making such pictures slows to a few inputs a second.
#ifdef TAGSIFT_FUZZ_MAX_BITMAP_PIXELS
constexpr int64_t kMaxBitmapPixels = TAGSIFT_FUZZ_MAX_BITMAP_PIXELS;
#else
constexpr int64_t kMaxBitmapPixels = int64_t(64) << 20;
#endif

class TBitmap {
 public:
  TBitmap() = default;
  // A white bitmap of Width x Height; throws Exception when either is negative or the
  // picture exceeds kMaxBitmapPixels.
  TBitmap(int Width, int Height) { SetSize(Width, Height); }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  // Resizes to Width x Height, white; the old pixels are dropped.
  void SetSize(int Width, int Height);
  // Resizes keeping the pixels that still fit (top-left anchored); new area is white.
  void Resize(int Width, int Height);
  void Fill(TColor Color);
  // Fills the rectangle [Left, Right) x [Top, Bottom), clipped to the bitmap.
  void FillRect(int Left, int Top, int Right, int Bottom, TColor Color);

  // Pixel access; X and Y must lie inside the bitmap.
  TColor Pixel(int X, int Y) const {
    const uint8_t* P = &FData[Offset(X, Y)];
    return RGBColor(P[0], P[1], P[2]);
  }
  void SetPixel(int X, int Y, TColor C) {
    uint8_t* P = &FData[Offset(X, Y)];
    P[0] = ColorR(C);
    P[1] = ColorG(C);
    P[2] = ColorB(C);
  }
  // Row Y: Width() pixels of R, G, B bytes.
  uint8_t* Row(int Y) { return &FData[size_t(Y) * FWidth * 3]; }
  const uint8_t* Row(int Y) const { return &FData[size_t(Y) * FWidth * 3]; }

  // Marked transparent, the PNG encoder writes TransparentColor as the transparent colour.
  bool Transparent = false;
  TColor TransparentColor = clWhite;

  bool operator==(const TBitmap&) const = default;

 private:
  size_t Offset(int X, int Y) const { return (size_t(Y) * FWidth + X) * 3; }
  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint8_t> FData;
};

// Throws Exception "Picture too large (W x H)." unless 0 <= W, H and W * H <= kMaxBitmapPixels.
void CheckBitmapSize(int64_t Width, int64_t Height);

// BMP file form (file header + info header). Decodes 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed, bit fields and RLE4/RLE8, bottom-up and top-down. Encodes 24 bits, bottom-up.
TBitmap DecodeBmp(std::string_view Bytes);
std::string EncodeBmp(const TBitmap& Bmp);

// PNG of any colour type and depth; alpha is composed over white, a tRNS colour of a grey or
// RGB picture becomes the bitmap's transparent colour. Encodes 8-bit RGB (with tRNS when the
// bitmap is transparent).
TBitmap DecodePng(std::string_view Bytes);
std::string EncodePng(const TBitmap& Bmp);

// Baseline and progressive JPEG, grey, YCbCr, RGB and CMYK. Quality 1..100.
TBitmap DecodeJpeg(std::string_view Bytes);
std::string EncodeJpeg(const TBitmap& Bmp, int Quality = 100);

// Signature tests, cheap, no decoding.
bool LooksLikeBmp(std::string_view Bytes);
bool LooksLikePng(std::string_view Bytes);
bool LooksLikeJpeg(std::string_view Bytes);
