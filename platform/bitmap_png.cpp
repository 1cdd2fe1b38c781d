// PNG through libpng's low-level interface, which reports errors by longjmp: the error
// handler records the message and jumps back to the setjmp in the decoding function, which
// frees libpng's state and throws. Between setjmp and the jump only C frames and callbacks
// with trivial locals run, so no C++ destructor is skipped.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/bitmap.h"
#include "platform/exception.h"

namespace {

// One object serves libpng as both error pointer and I/O pointer. Reading uses In and Pos, writing
// uses Out, and Error carries the message across the jump.
struct TPngIo {
  std::string_view In;
  size_t Pos = 0;
  std::string* Out = nullptr;
  char Error[200] = "";
};

void OnPngError(png_structp Png, png_const_charp Message) {
  auto* Io = static_cast<TPngIo*>(png_get_error_ptr(Png));
  // Error starts zeroed and its last byte is never written, so a longer message is cut at 199
  // characters and stays terminated.
  std::strncpy(Io->Error, Message, sizeof(Io->Error) - 1);
  png_longjmp(Png, 1);
}

// With no handler given, libpng would print its warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp Png, png_bytep Data, png_size_t Length) {
  auto* Io = static_cast<TPngIo*>(png_get_io_ptr(Png));
  // Pos never exceeds In.size(), so the subtraction cannot wrap. png_error does not return, so the
  // copy below runs only when all the bytes are there.
  if (Length > Io->In.size() - Io->Pos) png_error(Png, "the file is truncated");
  std::memcpy(Data, Io->In.data() + Io->Pos, Length);
  Io->Pos += Length;
}

void WriteToString(png_structp Png, png_bytep Data, png_size_t Length) {
  auto* Io = static_cast<TPngIo*>(png_get_io_ptr(Png));
  Io->Out->append(reinterpret_cast<const char*>(Data), Length);
}

// Needed although it does nothing: with a null flush callback libpng falls back to its own, which
// takes the I/O pointer for a FILE.
void FlushNothing(png_structp) {}

struct TReadGuard {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  // Also runs when creation failed; libpng ignores a null Png, and Info is passed only if it was
  // made.
  ~TReadGuard() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

struct TWriteGuard {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~TWriteGuard() { png_destroy_write_struct(&Png, Info ? &Info : nullptr); }
};

std::u16string PngMessage(const char* Why) {
  return u"Bad PNG picture: " + FromUtf8(Why) + u".";
}

// Scales a sample of Depth bits to 8 bits.
uint8_t To8(unsigned V, int Depth) {
  // Keeps the high byte, as png_set_strip_16 does for the pixels, so the transparent colour still
  // matches them.
  if (Depth == 16) return uint8_t(V >> 8);
  if (Depth == 8) return uint8_t(V);
  // Stretches the depth's range to 0..255: at depth 2 the value 2 becomes 2 * 255 / 3 = 170. For
  // depths 1, 2 and 4 the division is exact.
  return uint8_t(V * 255 / ((1u << Depth) - 1));
}

}  // namespace

// Lets libpng bring every colour type to 8-bit RGB or RGBA, then reads the rows directly into the
// bitmap or through a buffer that is composed over white.
TBitmap DecodePng(std::string_view Bytes) {
  if (!LooksLikePng(Bytes)) throw Exception(PngMessage("no PNG signature"));
  TPngIo Io;
  Io.In = Bytes;
  TReadGuard G;
  G.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Io, OnPngError, OnPngWarning);
  if (!G.Png) throw Exception(PngMessage("out of memory"));
  G.Info = png_create_info_struct(G.Png);
  if (!G.Info) throw Exception(PngMessage("out of memory"));
  TBitmap Bmp;
  std::vector<uint8_t> Pixels;
  std::vector<png_bytep> Rows;
  // The objects above are constructed before this point, so the throw after a jump unwinds them
  // normally. Later libpng calls must not run in a function that has not armed its own setjmp.
  if (setjmp(png_jmpbuf(G.Png))) throw Exception(PngMessage(Io.Error));

  png_set_read_fn(G.Png, &Io, ReadFromMemory);
  // These limits must be in place before png_read_info: they bound each side and the memory for a
  // single chunk, while CheckBitmapSize afterwards bounds the pixel count.
  png_set_user_limits(G.Png, 1u << 24, 1u << 24);
  png_set_chunk_malloc_max(G.Png, 64u << 20);
  png_read_info(G.Png, G.Info);
  png_uint_32 W, H;
  int Depth, ColorType, Interlace;
  png_get_IHDR(G.Png, G.Info, &W, &H, &Depth, &ColorType, &Interlace, nullptr, nullptr);
  CheckBitmapSize(W, H);

  bool Transparent = false;
  TColor TransparentColor = clWhite;
  png_color_16p TransValue = nullptr;
  const bool HasTrns = png_get_valid(G.Png, G.Info, PNG_INFO_tRNS);
  // In a palette picture tRNS holds alpha values per entry, not one colour, so it is left to the
  // alpha conversion below.
  if (HasTrns && !(ColorType & PNG_COLOR_MASK_PALETTE) &&
      png_get_tRNS(G.Png, G.Info, nullptr, nullptr, &TransValue) && TransValue) {
    Transparent = true;
    // The stored value has the file's own depth and needs the same scaling as the pixels; a grey
    // picture has a single sample, used for all three channels.
    TransparentColor = ColorType == PNG_COLOR_TYPE_GRAY
                           ? RGBColor(To8(TransValue->gray, Depth), To8(TransValue->gray, Depth),
                                      To8(TransValue->gray, Depth))
                           : RGBColor(To8(TransValue->red, Depth), To8(TransValue->green, Depth),
                                      To8(TransValue->blue, Depth));
  }
  if (ColorType == PNG_COLOR_TYPE_PALETTE) {
    // The transformations from here to png_read_update_info only register what libpng should do to
    // each row; they have no effect on the values already fetched above.
    png_set_palette_to_rgb(G.Png);
    if (HasTrns) png_set_tRNS_to_alpha(G.Png);
  }
  if (ColorType == PNG_COLOR_TYPE_GRAY && Depth < 8) png_set_expand_gray_1_2_4_to_8(G.Png);
  if (Depth == 16) png_set_strip_16(G.Png);
  if (!(ColorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(G.Png);
  png_set_interlace_handling(G.Png);
  // Makes the channel count and row size below describe the transformed rows; asked earlier, they
  // would describe the file's layout.
  png_read_update_info(G.Png, G.Info);
  const int Channels = png_get_channels(G.Png, G.Info);
  const size_t RowBytes = png_get_rowbytes(G.Png, G.Info);
  if (Channels < 3 || RowBytes < size_t(W) * Channels)
    throw Exception(PngMessage("unsupported pixel layout"));
  Bmp.SetSize(int(W), int(H));
  Rows.resize(H);
  // Three channels go straight into the bitmap; alpha needs a buffer to compose from.
  const bool Direct = Channels == 3 && RowBytes == size_t(W) * 3;
  // One block holds all rows, since an interlaced picture is filled in several passes and every
  // row must stay available until the last.
  if (!Direct) Pixels.resize(RowBytes * H);
  for (png_uint_32 Y = 0; Y < H; ++Y)
    Rows[Y] = Direct ? Bmp.Row(int(Y)) : Pixels.data() + Y * RowBytes;
  // The row pointers lead into Bmp or Pixels, so neither may be resized between filling Rows and
  // this call.
  png_read_image(G.Png, Rows.data());

  for (png_uint_32 Y = 0; !Direct && Y < H; ++Y) {
    const uint8_t* Src = Rows[Y];
    uint8_t* Dst = Bmp.Row(int(Y));
    for (png_uint_32 X = 0; X < W; ++X, Src += Channels, Dst += 3) {
      if (Channels == 4) {
        // Over white: c * a + 255 * (1 - a), rounded.
        const unsigned A = Src[3];
        // With c = 100 and a = 128 this is (12800 + 32385 + 127) / 255 = 177. Alpha 0 gives 255
        // and alpha 255 gives c unchanged.
        for (int C = 0; C < 3; ++C) Dst[C] = uint8_t((Src[C] * A + 255 * (255 - A) + 127) / 255);
      } else {
        std::memcpy(Dst, Src, 3);
      }
    }
  }
  Bmp.Transparent = Transparent;
  Bmp.TransparentColor = TransparentColor;
  return Bmp;
}

namespace {

bool IsGrey(TColor C) {
  return ColorR(C) == ColorG(C) && ColorG(C) == ColorB(C);
}

// Stops at the first coloured pixel, so only a picture that is grey throughout, or nearly so,
// costs a full scan.
bool IsGrey(const TBitmap& Bmp) {
  for (int Y = 0; Y < Bmp.Height(); ++Y) {
    const uint8_t* P = Bmp.Row(Y);
    for (int X = 0; X < Bmp.Width(); ++X, P += 3)
      if (P[0] != P[1] || P[1] != P[2]) return false;
  }
  return true;
}

}  // namespace

std::string EncodePng(const TBitmap& Bmp) {
  if (Bmp.Empty()) throw Exception(u"Cannot write an empty picture as PNG.");
  std::string Out;
  TPngIo Io;
  Io.Out = &Out;
  // Declared before setjmp: a libpng error jumps back over everything declared after it.
  std::vector<uint8_t> GreyRow;
  TWriteGuard G;
  G.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Io, OnPngError, OnPngWarning);
  if (!G.Png) throw Exception(u"Cannot write PNG: out of memory.");
  G.Info = png_create_info_struct(G.Png);
  if (!G.Info) throw Exception(u"Cannot write PNG: out of memory.");
  if (setjmp(png_jmpbuf(G.Png))) throw Exception(u"Cannot write PNG: " + FromUtf8(Io.Error));

  // Pictures without colour (barcodes, scans) are written as grey: a third of the data to
  // filter and compress, the same pixels when read back.
  const bool Grey = IsGrey(Bmp) && (!Bmp.Transparent || IsGrey(Bmp.TransparentColor));
  png_set_write_fn(G.Png, &Io, WriteToString, FlushNothing);
  png_set_IHDR(G.Png, G.Info, Bmp.Width(), Bmp.Height(), 8,
               Grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_16 Trans{};
  if (Bmp.Transparent) {
    Trans.red = ColorR(Bmp.TransparentColor);
    Trans.green = ColorG(Bmp.TransparentColor);
    Trans.blue = ColorB(Bmp.TransparentColor);
    // Red stands for all three channels here; the value is used only for grey output, where they
    // are equal.
    Trans.gray = Trans.red;
    png_set_tRNS(G.Png, G.Info, nullptr, 0, &Trans);
  }
  // Writes the header chunks, so the size, colour type and transparent colour must all be set by
  // now.
  png_write_info(G.Png, G.Info);
  GreyRow.resize(Grey ? size_t(Bmp.Width()) : 0);
  for (int Y = 0; Y < Bmp.Height(); ++Y) {
    if (Grey) {
      const uint8_t* Src = Bmp.Row(Y);
      // One channel is enough, as IsGrey found all three equal in every pixel.
      for (size_t X = 0; X < GreyRow.size(); ++X) GreyRow[X] = Src[X * 3];
      png_write_row(G.Png, GreyRow.data());
    } else {
      png_write_row(G.Png, const_cast<png_bytep>(Bmp.Row(Y)));
    }
  }
  // Flushes the compressed data and writes the closing chunk; Out is a complete PNG only after
  // this.
  png_write_end(G.Png, nullptr);
  return Out;
}
