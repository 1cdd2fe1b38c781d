// Small pictures and hand-made file bytes for the picture and barcode tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"

// A bitmap whose every pixel differs; Smooth gives gentle gradients that JPEG keeps well.
inline TBitmap SampleBitmap(int W, int H, bool Smooth = false) {
  TBitmap B(W, H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      B.SetPixel(X, Y,
                 Smooth ? RGBColor(uint8_t(40 + 4 * X), uint8_t(60 + 5 * Y), uint8_t(100 + X + Y))
                        : RGBColor(uint8_t(X * 37 + Y), uint8_t(Y * 53 + 7), uint8_t(X * Y * 11)));
  return B;
}

inline void PutLe32(std::string& S, size_t At, uint32_t V) {
  for (int I = 0; I < 4; ++I) S[At + I] = char(V >> (8 * I));
}

inline void PutBe32(std::string& S, size_t At, uint32_t V) {
  for (int I = 0; I < 4; ++I) S[At + I] = char(V >> (8 * (3 - I)));
}

// A BMP with a 40-byte info header; Height < 0 for top-down rows. Data are the stored rows.
inline std::string MakeBmp(int W, int H, int Bpp, int Compression,
                           const std::vector<TColor>& Palette, const std::vector<uint8_t>& Data) {
  std::string S(54, '\0');
  S[0] = 'B', S[1] = 'M';
  PutLe32(S, 10, uint32_t(54 + 4 * Palette.size()));
  PutLe32(S, 14, 40);
  PutLe32(S, 18, uint32_t(W));
  PutLe32(S, 22, uint32_t(H));
  S[26] = 1;
  S[28] = char(Bpp);
  PutLe32(S, 30, uint32_t(Compression));
  PutLe32(S, 46, uint32_t(Palette.size()));
  for (TColor C : Palette) {
    S += char(ColorB(C));
    S += char(ColorG(C));
    S += char(ColorR(C));
    S += '\0';
  }
  S.append(Data.begin(), Data.end());
  PutLe32(S, 2, uint32_t(S.size()));
  return S;
}

inline uint32_t Crc32(const std::string& S, size_t From, size_t Len) {
  uint32_t C = 0xFFFFFFFF;
  for (size_t I = From; I < From + Len; ++I) {
    C ^= uint8_t(S[I]);
    for (int K = 0; K < 8; ++K) C = (C >> 1) ^ (0xEDB88320 & (0 - (C & 1)));
  }
  return ~C;
}

// Rewrites the IHDR size of a PNG, with a valid CRC, so that only the size is wrong.
inline void SetPngSize(std::string& Png, uint32_t W, uint32_t H) {
  PutBe32(Png, 16, W);
  PutBe32(Png, 20, H);
  PutBe32(Png, 29, Crc32(Png, 12, 17));
}

// Rewrites the frame size of a baseline JPEG (SOF0).
inline void SetJpegSize(std::string& Jpeg, uint16_t W, uint16_t H) {
  const size_t Sof = Jpeg.find("\xFF\xC0");
  Jpeg[Sof + 5] = char(H >> 8), Jpeg[Sof + 6] = char(H);
  Jpeg[Sof + 7] = char(W >> 8), Jpeg[Sof + 8] = char(W);
}

// An EMF header record alone, with a frame of FrameW x FrameH hundredths of a millimetre.
inline std::string MakeEmf(int FrameW, int FrameH) {
  std::string S(88, '\0');
  PutLe32(S, 0, 1);
  PutLe32(S, 4, 88);
  PutLe32(S, 16, 9), PutLe32(S, 20, 9);  // device bounds, used only without a frame
  PutLe32(S, 32, uint32_t(FrameW));
  PutLe32(S, 36, uint32_t(FrameH));
  S.replace(40, 4, " EMF");
  PutLe32(S, 44, 0x10000);
  PutLe32(S, 48, 88);
  return S;
}
