// BMP file form: a 14-byte file header ("BM", size, offset of the pixels), an info header
// (12-byte core, or 40 bytes and its later extensions), an optional palette or bit-field
// masks, then rows padded to 4 bytes, bottom-up unless the height is negative. Every read is
// bounds-checked against the byte string; a damaged file throws, it never reads past the end.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/exception.h"

namespace {

[[noreturn]] void BadBmp(const char16_t* Why) {
  throw Exception(std::u16string(u"Bad BMP picture: ") + Why + u".");
}

uint32_t U32(std::string_view B, size_t At) {
  // The reads below index the view directly, so this test is their only bounds check. The uint8_t
  // casts keep a signed char from spreading its sign bit into the higher bytes.
  if (At + 4 > B.size()) BadBmp(u"the file is truncated");
  return uint32_t(uint8_t(B[At])) | uint32_t(uint8_t(B[At + 1])) << 8 |
         uint32_t(uint8_t(B[At + 2])) << 16 | uint32_t(uint8_t(B[At + 3])) << 24;
}

uint16_t U16(std::string_view B, size_t At) {
  if (At + 2 > B.size()) BadBmp(u"the file is truncated");
  return uint16_t(uint8_t(B[At]) | uint8_t(B[At + 1]) << 8);
}

// One channel of a bit-field pixel scaled to 0..255.
uint8_t Channel(uint32_t Pixel, uint32_t Mask) {
  // An absent mask gives 0; it also has to leave here because Max would be 0 and the division
  // below would fail.
  if (Mask == 0) return 0;
  const int Shift = std::countr_zero(Mask);
  const uint32_t Max = Mask >> Shift;
  const uint32_t V = (Pixel & Mask) >> Shift;
  // Adding Max / 2 rounds to nearest. With mask 0x7C00 the shift is 10 and Max is 31, so a field
  // of 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives exactly 255. The 64-bit product leaves
  // room for very wide masks.
  return uint8_t((uint64_t(V) * 255 + Max / 2) / Max);
}

enum : uint32_t { biRGB = 0, biRLE8 = 1, biRLE4 = 2, biBitFields = 3, biAlphaBitFields = 6 };

// Decodes RLE8 / RLE4 data into palette indices (bottom-up rows as stored).
void DecodeRle(std::string_view Data, bool Four, int W, int H, std::vector<uint8_t>& Index) {
  int X = 0, Y = 0;
  size_t P = 0;
  auto Put = [&](uint8_t V) {
    // Pixels outside the picture are dropped but X still advances, so an overlong run is cut at
    // the right edge and does not wrap into the next row.
    if (X < W && Y < H) Index[size_t(Y) * W + X] = V;
    ++X;
  };
  // Data that ends without an end marker simply stops the loop; what was decoded so far is kept.
  while (P + 1 < Data.size() && Y < H) {
    const uint8_t Count = uint8_t(Data[P]), Value = uint8_t(Data[P + 1]);
    P += 2;
    if (Count > 0) {
      // An encoded run repeats one byte. In RLE4 that byte holds two indices used in turn, high
      // nibble first: count 3 with value 0x12 gives 1, 2, 1.
      for (int I = 0; I < Count; ++I) Put(Four ? ((I & 1) ? (Value & 0x0F) : (Value >> 4)) : Value);
    } else if (Value == 0) {
      X = 0;
      ++Y;
    } else if (Value == 1) {
      return;
    } else if (Value == 2) {
      if (P + 1 >= Data.size()) return;
      // A delta moves the position right and up in the stored rows; the skipped pixels keep index
      // 0, which the caller put there.
      X += uint8_t(Data[P]);
      Y += uint8_t(Data[P + 1]);
      P += 2;
    } else {
      // Absolute mode: Value (3 or more) literal indices follow. RLE4 packs two to a byte, so 5
      // indices take 3 bytes.
      const size_t Bytes = Four ? (Value + 1) / 2 : Value;
      if (P + Bytes > Data.size()) return;
      for (int I = 0; I < Value; ++I) {
        const uint8_t B = uint8_t(Data[P + (Four ? I / 2 : I)]);
        Put(Four ? ((I & 1) ? (B & 0x0F) : (B >> 4)) : B);
      }
      // Literal data is padded to an even length, so those 3 bytes advance P by 4. P may then pass
      // the end by one, which the loop condition catches.
      P += (Bytes + 1) & ~size_t(1);
    }
  }
}

}  // namespace

// Reads the headers, validates size and format, loads the palette or masks, then converts the rows
// to top-down RGB. The checks come in this order because the stride and the buffer sizes below
// rely on them.
TBitmap DecodeBmp(std::string_view B) {
  if (!LooksLikeBmp(B)) BadBmp(u"no BMP signature");
  const uint32_t PixelOffset = U32(B, 10);
  const uint32_t HeaderSize = U32(B, 14);
  int64_t W, H;
  uint16_t Bpp;
  uint32_t Compression = biRGB, ColorsUsed = 0;
  bool Core = HeaderSize == 12;
  if (Core) {
    W = U16(B, 18);
    H = U16(B, 20);
    Bpp = U16(B, 24);
  } else if (HeaderSize >= 40 && HeaderSize <= 1024) {
    // Going through int32_t keeps the sign, and the 64-bit variable lets even the lowest int32_t
    // height be negated below.
    W = int32_t(U32(B, 18));
    H = int32_t(U32(B, 22));
    Bpp = U16(B, 28);
    Compression = U32(B, 30);
    ColorsUsed = U32(B, 46);
  } else {
    BadBmp(u"unknown header");
  }
  const bool TopDown = H < 0;
  if (TopDown) H = -H;
  if (W <= 0 || H <= 0) BadBmp(u"the picture has no pixels");
  CheckBitmapSize(W, H);

  uint32_t Masks[3] = {0, 0, 0};
  size_t PaletteAt = 14 + HeaderSize;
  if (Compression == biBitFields || Compression == biAlphaBitFields) {
    // A header of 52 bytes or more contains the masks, at 14 + 40 = 54. With a shorter one they
    // follow the header and push the palette back by three masks, or four with alpha. The alpha
    // mask itself is not read.
    const size_t MaskAt = HeaderSize >= 52 ? 54 : PaletteAt;
    for (int I = 0; I < 3; ++I) Masks[I] = U32(B, MaskAt + 4 * I);
    if (HeaderSize < 52) PaletteAt += Compression == biAlphaBitFields ? 16 : 12;
  } else if (Bpp == 16) {
    Masks[0] = 0x7C00, Masks[1] = 0x03E0, Masks[2] = 0x001F;
  } else if (Bpp == 32) {
    Masks[0] = 0xFF0000, Masks[1] = 0xFF00, Masks[2] = 0xFF;
  }

  bool Valid = (Bpp == 1 || Bpp == 4 || Bpp == 8 || Bpp == 24 || Bpp == 16 || Bpp == 32);
  // Each compression replaces the general depth test with its own: RLE needs its exact depth and
  // bottom-up rows, bit fields need 16 or 32 bits.
  if (Compression == biRLE8)
    Valid = Bpp == 8 && !TopDown;
  else if (Compression == biRLE4)
    Valid = Bpp == 4 && !TopDown;
  else if (Compression == biBitFields || Compression == biAlphaBitFields)
    Valid = Bpp == 16 || Bpp == 32;
  else if (Compression != biRGB)
    Valid = false;
  if (!Valid) BadBmp(u"unsupported bit depth or compression");

  std::vector<TColor> Palette;
  if (Bpp <= 8) {
    // Zero colours used means the full palette, 2^Bpp entries. The cap of 256 is as many as an
    // 8-bit index can reach and bounds the loop against a huge count.
    size_t Count = ColorsUsed ? ColorsUsed : (size_t(1) << Bpp);
    Count = std::min<size_t>(Count, 256);
    const size_t Entry = Core ? 3 : 4;
    for (size_t I = 0; I < Count; ++I) {
      const size_t At = PaletteAt + I * Entry;
      // A palette cut off by the end of the file is not an error: the entries read so far stay,
      // and FromPalette returns black for the others.
      if (At + 3 > B.size()) break;
      Palette.push_back(RGBColor(uint8_t(B[At + 2]), uint8_t(B[At + 1]), uint8_t(B[At])));
    }
  }
  auto FromPalette = [&](uint32_t I) { return I < Palette.size() ? Palette[I] : clBlack; };

  if (PixelOffset >= B.size()) BadBmp(u"the pixel data is missing");
  const std::string_view Data = B.substr(PixelOffset);
  const bool Rle = Compression == biRLE8 || Compression == biRLE4;
  // Rows are rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes. W and Bpp are positive by now, so Stride is never 0 in the division below.
  const size_t Stride = ((size_t(W) * Bpp + 31) / 32) * 4;
  // Checked before the picture is made: a few bytes that claim millions of pixels cost nothing.
  if (!Rle && Data.size() / Stride < size_t(H)) BadBmp(u"the file is truncated");
  TBitmap Bmp{int(W), int(H)};

  if (Rle) {
    std::vector<uint8_t> Index(size_t(W) * H, 0);
    DecodeRle(Data, Compression == biRLE4, int(W), int(H), Index);
    // Row 0 of Index is the bottom row of the picture, hence the flip.
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        Bmp.SetPixel(X, int(H - 1 - Y), FromPalette(Index[size_t(Y) * W + X]));
    return Bmp;
  }

  for (int Y = 0; Y < H; ++Y) {
    const uint8_t* Src = reinterpret_cast<const uint8_t*>(Data.data()) + size_t(Y) * Stride;
    const int Target = TopDown ? Y : int(H - 1 - Y);
    if (Bpp == 24) {
      uint8_t* Dst = Bmp.Row(Target);
      for (int X = 0; X < W; ++X)
        Dst[3 * X] = Src[3 * X + 2], Dst[3 * X + 1] = Src[3 * X + 1], Dst[3 * X + 2] = Src[3 * X];
      continue;
    }
    for (int X = 0; X < W; ++X) {
      TColor C;
      switch (Bpp) {
        case 1:
          // The leftmost pixel is the highest bit: X = 10 reads byte 1 and shifts by 7 - 2 = 5.
          C = FromPalette((Src[X >> 3] >> (7 - (X & 7))) & 1);
          break;
        case 4:
          C = FromPalette((X & 1) ? (Src[X >> 1] & 0x0F) : (Src[X >> 1] >> 4));
          break;
        case 8:
          C = FromPalette(Src[X]);
          break;
        case 24:
          C = RGBColor(Src[3 * X + 2], Src[3 * X + 1], Src[3 * X]);
          break;
        default: {
          uint32_t P;
          if (Bpp == 16) {
            P = uint32_t(Src[2 * X]) | uint32_t(Src[2 * X + 1]) << 8;
          } else {
            std::memcpy(&P, Src + 4 * X, 4);  // little-endian host
          }
          C = RGBColor(Channel(P, Masks[0]), Channel(P, Masks[1]), Channel(P, Masks[2]));
        }
      }
      Bmp.SetPixel(X, Target, C);
    }
  }
  return Bmp;
}

std::string EncodeBmp(const TBitmap& Bmp) {
  const int W = Bmp.Width(), H = Bmp.Height();
  // This gives the same row length as Stride in DecodeBmp; 3 pixels make 9 bytes, padded to 12.
  const size_t Stride = (size_t(W) * 3 + 3) & ~size_t(3);
  const size_t DataSize = Stride * H;
  std::string Out;
  Out.reserve(54 + DataSize);
  auto Put16 = [&](uint32_t V) { Out += char(V & 0xFF), Out += char((V >> 8) & 0xFF); };
  auto Put32 = [&](uint32_t V) { Put16(V & 0xFFFF), Put16(V >> 16); };
  Out += "BM";
  Put32(uint32_t(54 + DataSize));
  Put32(0);
  Put32(54);
  Put32(40);
  Put32(uint32_t(W));
  // The positive height declares bottom-up rows, so the loop below must start with the last row.
  Put32(uint32_t(H));
  Put16(1);
  Put16(24);
  Put32(biRGB);
  Put32(uint32_t(DataSize));
  Put32(3780);  // 96 dots per inch
  Put32(3780);
  Put32(0);
  Put32(0);
  // Zero-filling here also sets the padding bytes, which the row loop never writes.
  Out.resize(54 + DataSize, '\0');
  char* Dst = Out.data() + 54;
  for (int Y = H - 1; Y >= 0; --Y, Dst += Stride) {
    const uint8_t* Src = Bmp.Row(Y);
    for (int X = 0; X < W; ++X) {
      Dst[3 * X] = char(Src[3 * X + 2]);
      Dst[3 * X + 1] = char(Src[3 * X + 1]);
      Dst[3 * X + 2] = char(Src[3 * X]);
    }
  }
  return Out;
}
