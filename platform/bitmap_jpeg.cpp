// JPEG through libjpeg(-turbo). Its default error manager exits the process, so ours records
// the message and longjmps back to the setjmp in the coding function, which destroys the
// codec and throws. Only libjpeg's C frames lie between the two, so no destructor is skipped.
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/bitmap.h"
#include "platform/exception.h"

namespace {

struct TJpegError {
  // Must stay the first member: OnJpegError casts the Info->err pointer back to the whole
  // TJpegError.
  jpeg_error_mgr Manager;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX] = "";
};

void OnJpegError(j_common_ptr Info) {
  auto* E = reinterpret_cast<TJpegError*>(Info->err);
  (*Info->err->format_message)(Info, E->Message);
  // libjpeg requires that error_exit does not return. The jump is valid only while the function
  // that called setjmp is still running.
  longjmp(E->Jump, 1);
}

// A file that ends early decodes as grey below the cut; treat it as damaged instead.
void OnJpegMessage(j_common_ptr Info, int Level) {
  // Negative levels are warnings. Only the premature end of the data becomes an error; other
  // warnings and trace messages are dropped, and decoding goes on.
  if (Level < 0 && Info->err->msg_code == JWRN_JPEG_EOF) Info->err->error_exit(Info);
}

struct TDecompressGuard {
  jpeg_decompress_struct Info{};
  bool Created = false;
  ~TDecompressGuard() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
};

struct TCompressGuard {
  jpeg_compress_struct Info{};
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  bool Created = false;
  ~TCompressGuard() {
    if (Created) jpeg_destroy_compress(&Info);
    // jpeg_mem_dest allocates the buffer with malloc, so it is released with free and not delete.
    free(Buffer);
  }
};

}  // namespace

TBitmap DecodeJpeg(std::string_view Bytes) {
  if (!LooksLikeJpeg(Bytes)) throw Exception(u"Bad JPEG picture: no JPEG signature.");
  // Err is declared before G and so outlives it: Info.err still points to a live object when the
  // guard destroys the codec.
  TJpegError Err;
  TDecompressGuard G;
  TBitmap Bmp;
  std::vector<uint8_t> Line;
  G.Info.err = jpeg_std_error(&Err.Manager);
  Err.Manager.error_exit = OnJpegError;
  Err.Manager.emit_message = OnJpegMessage;
  // Has to run before the first libjpeg call that can fail, since the error handler jumps to
  // whatever Err.Jump holds.
  if (setjmp(Err.Jump)) throw Exception(u"Bad JPEG picture: " + FromUtf8(Err.Message) + u".");
  jpeg_create_decompress(&G.Info);
  G.Created = true;
  // Info.mem exists only once the codec is created. The cap matters mostly for progressive files,
  // whose coefficients are held for the whole picture.
  G.Info.mem->max_memory_to_use = 512L << 20;
  // libjpeg reads straight from Bytes without copying, so the caller's data must stay valid until
  // decoding ends.
  jpeg_mem_src(&G.Info, reinterpret_cast<const unsigned char*>(Bytes.data()),
               static_cast<unsigned long>(Bytes.size()));
  jpeg_read_header(&G.Info, TRUE);
  // The size is known from the header alone, so an oversized picture is refused before
  // jpeg_start_decompress sets up its buffers.
  CheckBitmapSize(G.Info.image_width, G.Info.image_height);
  const bool Cmyk = G.Info.jpeg_color_space == JCS_CMYK || G.Info.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so those two are converted by hand below;
  // everything else is requested as RGB.
  G.Info.out_color_space = Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&G.Info);
  const int W = int(G.Info.output_width), H = int(G.Info.output_height);
  const int Channels = G.Info.output_components;
  // The scanlines are written into buffers sized for this channel count; a different one would
  // overrun them.
  if (Channels != (Cmyk ? 4 : 3)) throw Exception(u"Bad JPEG picture: unsupported colours.");
  Bmp.SetSize(W, H);
  Line.resize(size_t(W) * Channels);
  // Adobe writes CMYK inverted; the marker tells which.
  const bool Inverted = G.Info.saw_Adobe_marker;
  while (G.Info.output_scanline < G.Info.output_height) {
    // Read before jpeg_read_scanlines, which advances output_scanline.
    const int Y = int(G.Info.output_scanline);
    JSAMPROW Row = Cmyk ? Line.data() : Bmp.Row(Y);
    jpeg_read_scanlines(&G.Info, &Row, 1);
    if (Cmyk) {
      uint8_t* Dst = Bmp.Row(Y);
      for (int X = 0; X < W; ++X) {
        unsigned C = Line[4 * X], M = Line[4 * X + 1], Ye = Line[4 * X + 2], K = Line[4 * X + 3];
        // From here on 255 means no ink, so each colour is simply scaled by black: C = 200 with K
        // = 128 gives 200 * 128 / 255 = 100.
        if (!Inverted) C = 255 - C, M = 255 - M, Ye = 255 - Ye, K = 255 - K;
        Dst[3 * X] = uint8_t(C * K / 255);
        Dst[3 * X + 1] = uint8_t(M * K / 255);
        Dst[3 * X + 2] = uint8_t(Ye * K / 255);
      }
    }
  }
  jpeg_finish_decompress(&G.Info);
  return Bmp;
}

std::string EncodeJpeg(const TBitmap& Bmp, int Quality) {
  if (Bmp.Empty()) throw Exception(u"Cannot write an empty picture as JPEG.");
  if (Bmp.Width() > JPEG_MAX_DIMENSION || Bmp.Height() > JPEG_MAX_DIMENSION)
    throw Exception(u"Cannot write JPEG: the picture is too large.");
  TJpegError Err;
  TCompressGuard G;
  G.Info.err = jpeg_std_error(&Err.Manager);
  Err.Manager.error_exit = OnJpegError;
  Err.Manager.emit_message = OnJpegMessage;
  if (setjmp(Err.Jump)) throw Exception(u"Cannot write JPEG: " + FromUtf8(Err.Message) + u".");
  jpeg_create_compress(&G.Info);
  G.Created = true;
  jpeg_mem_dest(&G.Info, &G.Buffer, &G.Size);
  G.Info.image_width = JDIMENSION(Bmp.Width());
  G.Info.image_height = JDIMENSION(Bmp.Height());
  G.Info.input_components = 3;
  G.Info.in_color_space = JCS_RGB;
  // Picks its settings from in_color_space, so that must be set first; the quality comes
  // afterwards because the defaults would reset it.
  jpeg_set_defaults(&G.Info);
  jpeg_set_quality(&G.Info, Quality < 1 ? 1 : Quality > 100 ? 100 : Quality, TRUE);
  jpeg_start_compress(&G.Info, TRUE);
  while (G.Info.next_scanline < G.Info.image_height) {
    // libjpeg's row type is not const, but the compressor only reads the pixels.
    JSAMPROW Row = const_cast<JSAMPROW>(Bmp.Row(int(G.Info.next_scanline)));
    jpeg_write_scanlines(&G.Info, &Row, 1);
  }
  jpeg_finish_compress(&G.Info);
  // Buffer and Size are final only after jpeg_finish_compress. The string is a copy, as the guard
  // frees the buffer on return.
  return std::string(reinterpret_cast<const char*>(G.Buffer), G.Size);
}
