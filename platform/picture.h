// The picture container and the picture routines the report engine uses: load a picture from
// a file (decoder chosen by extension) or from a field's bytes (decoders tried in turn), write
// it in a chosen encoding, fit it into a box by bilinear resampling, rotate it by degrees.
//
// A TPicture holds one graphic: a bitmap (BMP file or a bitmap the application drew), a JPEG
// or PNG (decoded pixels plus the original bytes while unchanged), an EMF metafile or a file
// of another format (bytes only: nothing here can draw them, so converting, resizing or
// rotating them throws). Errors are Exception with a readable message; the routines that
// show errors do so through Ui().ShowExceptionDialog (platform/ui.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bitmap.h"

// The encoding of a loaded or requested picture, in this order.
enum TPictureKind { pkNone, pkUnreadable, pkBMP, pkJPEG, pkPNG, pkEMF, pkOther };

class TPicture {
 public:
  // The graphic held: pkNone when empty, pkBMP for any bitmap, else the file format.
  TPictureKind Graphic() const { return FGraphic; }
  bool Empty() const { return FGraphic == pkNone; }
  // Pixels; for EMF the size its header gives at 96 dpi; 0 for other formats.
  int Width() const;
  int Height() const;

  // The pixels of a BMP, JPEG or PNG graphic (empty bitmap otherwise).
  const TBitmap& Bitmap() const { return FBitmap; }
  // The bytes as read: JPEG and PNG while unchanged, EMF and other always; else empty.
  const std::string& Data() const { return FData; }
  // For pkOther: the file's extension with its dot, lower case ("" when it had none).
  const std::u16string& Extension() const { return FExtension; }

  // Quality used when a JPEG is encoded (1..100). An unchanged JPEG is written back as read.
  int JpegQuality = 100;

  void Clear();
  void AssignBitmap(TBitmap Bmp);
  // These decode or check the bytes and throw Exception when they are damaged; the picture
  // is unchanged then.
  void AssignBmp(std::string_view Bytes);
  void AssignJpeg(std::string Bytes);
  void AssignPng(std::string Bytes);
  void AssignEmf(std::string Bytes);
  void AssignOther(std::string Bytes, std::u16string Extension);

  // The picture drawn into a new bitmap. Throws for EMF and other formats.
  TBitmap ToBitmap() const;
  // Takes Bmp as the new pixels in the picture's own kind: a JPEG or PNG is encoded anew
  // when written, a bitmap (or an empty picture) becomes that bitmap. Throws for EMF and
  // other formats, which cannot take a bitmap.
  void TakeOverBitmap(TBitmap Bmp);
  // Throws the error TakeOverBitmap gives an EMF or other picture; nothing otherwise.
  void CheckTakesBitmap() const;

 private:
  TPictureKind FGraphic = pkNone;
  TBitmap FBitmap;
  std::string FData;
  std::u16string FExtension;
  int FMetaWidth = 0;
  int FMetaHeight = 0;
};

// ".bmp" BMP; ".jpg" and ".jpeg" JPEG; ".png" PNG; ".emf" EMF, ignoring case; anything else,
// no extension included, pkOther.
TPictureKind PictureKindFromExtension(std::u16string_view FileName);
// ".bmp", ".jpg", ".png", ".emf"; "" for none, unreadable and other.
std::u16string PictureKindExtension(TPictureKind Kind);

// Loads FileName by its extension: BMP, JPEG and PNG decoded, EMF checked and kept as bytes,
// any other extension kept as bytes. Returns the kind, or pkUnreadable when the file does not
// exist or cannot be read or decoded; in the latter cases, with ShowErrors, the error is shown
// in the exception dialog first. On failure the picture is left empty.
TPictureKind LoadPictureFromFile(TPicture& Picture, const std::u16string& FileName,
                                 bool ShowErrors);

// A field's bytes (nullopt for a null field): pkNone and an empty picture for a null field;
// otherwise the first of the BMP, JPEG, PNG and EMF decoders that accepts the bytes decides
// the kind; pkUnreadable (empty picture) when none does. Never throws for bad bytes.
TPictureKind LoadPictureFromField(const std::optional<std::string>& Data, TPicture& Picture);

// Appends the picture to Stream in Kind: pkNone is written as BMP; BMP, JPEG (quality
// Picture.JpegQuality, an unchanged JPEG as read) and PNG through a bitmap when needed; EMF
// and other make the picture write itself in its own format. Returns the kind written, or
// pkNone after showing the error in the exception dialog (pkUnreadable gives "Bad picture
// format."; an EMF or other picture asked for pixels fails). Nothing is appended on failure.
TPictureKind SavePictureToStream(const TPicture& Picture, std::string& Stream, TPictureKind Kind);
// Creates or truncates FileName, records it as the last picture file, writes through
// SavePictureToStream. pkNone after the error dialog when the file cannot be created or
// written; a file created before the failure stays (empty).
TPictureKind SavePictureToFile(const TPicture& Picture, const std::u16string& FileName,
                               TPictureKind Kind);

// Fits the picture into a box of BoxWidth x BoxHeight pixels (0: not given), only shrinking
// unless Enlarge, keeping the aspect ratio; the pixels are resampled with ResampleBitmap and
// a PNG keeps the bottom-left colour as its transparent colour. Nothing happens for a picture
// of width 0 or when the width stays. Throws Exception for EMF (when the size would change)
// and other formats, and when the new size exceeds kMaxBitmapPixels.
void ResizePicture(TPicture& Picture, int BoxWidth, int BoxHeight, bool Enlarge);

// Fills Dest (its size already set) from Source by bilinear resampling in 16.16 fixed point;
// a copy when the sizes are equal. Deterministic to the bit.
void ResampleBitmap(const TBitmap& Source, TBitmap& Dest);

// Rotates the picture by Degrees (positive: clockwise on the page) with nearest-neighbour
// sampling; the new bitmap spans the turned corners and is white outside the source. Nothing
// happens for a picture of width 0. Throws Exception for EMF and other formats.
void RotatePicture(TPicture& Picture, double Degrees);
// The rotation alone, on a bitmap.
TBitmap RotateBitmap(const TBitmap& Source, double Degrees);

// Windows-style multiply-then-divide of 64-bit products, rounded to nearest (halves away
// from zero). Divisor must not be 0.
int64_t MulDivRound(int64_t A, int64_t B, int64_t C);

// The last picture file loaded successfully or opened for writing (the component library's
// xpictool_LastFileName). The hook, when set, is called with every new value so that the
// global configuration record can keep its copy.
const std::u16string& LastPictureFileName();
void SetLastPictureFileNameHook(std::function<void(const std::u16string&)> Hook);
