// The picture container and the loading and writing routines. EMF is documented in
// [MS-EMF]: the first record is EMR_HEADER (type 1) with the " EMF" signature at offset 40
// and the picture frame, in 0.01 mm, at offset 24.
#include "platform/picture.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/utf.h"

namespace {

// Holds one picture as a decoded bitmap, as the bytes of its file, or as both, and moves it
// between memory, files and optional byte fields. JPEG and PNG keep their bytes beside the bitmap
// so that an unchanged picture is saved exactly as it came; EMF and unknown formats have bytes
// only. Files are recognized by extension, fields by signature, and each save goes through
// EncodePicture. Loading and saving files also record the file name in one value for the process
// and pass it to a hook.
std::u16string& LastName() {
  static std::u16string Name;
  return Name;
}

std::function<void(const std::u16string&)>& LastNameHook() {
  static std::function<void(const std::u16string&)> Hook;
  return Hook;
}

// Batch runs load pictures on several threads; the last name is one value for the process.
void SetLastName(const std::u16string& Name) {
  static std::mutex Lock;
  // The lock is still held while the hook runs. The mutex is not recursive, so a hook must not
  // load or save picture files through these routines.
  const std::lock_guard<std::mutex> Hold(Lock);
  LastName() = Name;
  if (LastNameHook()) LastNameHook()(Name);
}

char16_t Lower(char16_t C) {
  return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C;
}

// The extension with its dot, lower case; "" when the last path part has no dot.
std::u16string LowerExtension(std::u16string_view FileName) {
  const size_t Slash = FileName.find_last_of(u"/\\");
  const size_t Dot = FileName.rfind(u'.');
  // A dot before the last slash belongs to a folder, as in "photos.old/cover".
  if (Dot == std::u16string_view::npos || (Slash != std::u16string_view::npos && Dot < Slash))
    return u"";
  std::u16string Ext(FileName.substr(Dot));
  for (char16_t& C : Ext) C = Lower(C);
  return Ext;
}

// Reads a little-endian number on any machine. There is no bounds check: At + 3 must lie inside B.
// Going through uint8_t keeps bytes above 127 from spreading their sign.
int32_t I32(std::string_view B, size_t At) {
  return int32_t(uint32_t(uint8_t(B[At])) | uint32_t(uint8_t(B[At + 1])) << 8 |
                 uint32_t(uint8_t(B[At + 2])) << 16 | uint32_t(uint8_t(B[At + 3])) << 24);
}

// The 88 bytes required here cover every header field AssignEmf reads, the last of which ends at
// byte 40.
bool LooksLikeEmf(std::string_view B) {
  return B.size() >= 88 && I32(B, 0) == 1 && I32(B, 4) >= 88 && B.substr(40, 4) == " EMF";
}

// "GIF" for ".gif"; the format named in conversion errors.
std::u16string FormatName(TPictureKind Graphic, const std::u16string& Extension) {
  if (Graphic == pkEMF) return u"an EMF picture";
  if (Extension.size() < 2) return u"a picture of unknown format";
  std::u16string Name = Extension.substr(1);
  for (char16_t& C : Name)
    if (C >= u'a' && C <= u'z') C = char16_t(C - 32);
  return u"a " + Name + u" picture";
}

void ShowError(const std::exception& E) {
  // The program's own exceptions carry UTF-16 text; the others give bytes that are read as UTF-8.
  const auto* Ours = dynamic_cast<const Exception*>(&E);
  Ui().ShowExceptionDialog(u"", Ours ? Ours->Message() : FromUtf8(E.what()), false);
}

}  // namespace

// An EMF picture has no bitmap, so its size comes from the header; for pkOther the size is unknown
// and reported as 0.
int TPicture::Width() const {
  if (FGraphic == pkEMF) return FMetaWidth;
  return FGraphic == pkOther ? 0 : FBitmap.Width();
}

int TPicture::Height() const {
  if (FGraphic == pkEMF) return FMetaHeight;
  return FGraphic == pkOther ? 0 : FBitmap.Height();
}

void TPicture::Clear() {
  // The JPEG quality is a setting and not part of the picture, so it outlives the contents.
  const int Quality = JpegQuality;
  *this = TPicture();
  JpegQuality = Quality;
}

void TPicture::AssignBitmap(TBitmap Bmp) {
  Clear();
  FGraphic = pkBMP;
  FBitmap = std::move(Bmp);
}

void TPicture::AssignBmp(std::string_view Bytes) {
  AssignBitmap(DecodeBmp(Bytes));
}

void TPicture::AssignJpeg(std::string Bytes) {
  // Decodes before clearing: if the bytes are bad, the exception leaves the old picture in place.
  // AssignPng and AssignBmp keep the same order.
  TBitmap Bmp = DecodeJpeg(Bytes);
  Clear();
  FGraphic = pkJPEG;
  FBitmap = std::move(Bmp);
  FData = std::move(Bytes);
}

void TPicture::AssignPng(std::string Bytes) {
  TBitmap Bmp = DecodePng(Bytes);
  Clear();
  FGraphic = pkPNG;
  FBitmap = std::move(Bmp);
  FData = std::move(Bytes);
}

void TPicture::AssignEmf(std::string Bytes) {
  if (!LooksLikeEmf(Bytes)) throw Exception(u"Bad EMF picture: no metafile header.");
  // Frame in 0.01 mm shown at 96 dpi; the device bounds when the frame is empty.
  int64_t W = MulDivRound(int64_t(I32(Bytes, 32)) - I32(Bytes, 24), 96, 2540);
  // A frame 2540 units wide is one inch and gives 96 pixels. The subtraction is done in 64 bits
  // because two int32_t values can differ by more than one holds.
  int64_t H = MulDivRound(int64_t(I32(Bytes, 36)) - I32(Bytes, 28), 96, 2540);
  if (W <= 0 || H <= 0) {
    // The device bounds include both edges, so 0 to 99 is 100 pixels wide.
    W = int64_t(I32(Bytes, 16)) - I32(Bytes, 8) + 1;
    H = int64_t(I32(Bytes, 20)) - I32(Bytes, 12) + 1;
  }
  if (W <= 0 || H <= 0) W = H = 0;
  // The size is checked before the old picture is cleared and before W and H are narrowed to int.
  CheckBitmapSize(W, H);
  Clear();
  FGraphic = pkEMF;
  FData = std::move(Bytes);
  FMetaWidth = int(W);
  FMetaHeight = int(H);
}

// Nothing is decoded or checked; the extension serves to name the format in conversion errors.
void TPicture::AssignOther(std::string Bytes, std::u16string Extension) {
  Clear();
  FGraphic = pkOther;
  FData = std::move(Bytes);
  FExtension = std::move(Extension);
}

TBitmap TPicture::ToBitmap() const {
  if (FGraphic == pkEMF || FGraphic == pkOther)
    throw Exception(u"Cannot convert " + FormatName(FGraphic, FExtension) + u" to a bitmap.");
  return FBitmap;
}

void TPicture::CheckTakesBitmap() const {
  if (FGraphic == pkEMF || FGraphic == pkOther)
    throw Exception(u"Cannot convert a bitmap to " + FormatName(FGraphic, FExtension) + u".");
}

void TPicture::TakeOverBitmap(TBitmap Bmp) {
  CheckTakesBitmap();
  if (FGraphic == pkNone) FGraphic = pkBMP;
  FBitmap = std::move(Bmp);
  // The old file bytes no longer match the new bitmap. If they stayed, EncodePicture would return
  // them for a JPEG or PNG and the change would be lost on saving.
  FData.clear();
}

TPictureKind PictureKindFromExtension(std::u16string_view FileName) {
  const std::u16string Ext = LowerExtension(FileName);
  if (Ext == u".bmp") return pkBMP;
  if (Ext == u".jpg" || Ext == u".jpeg") return pkJPEG;
  if (Ext == u".png") return pkPNG;
  if (Ext == u".emf") return pkEMF;
  return pkOther;
}

std::u16string PictureKindExtension(TPictureKind Kind) {
  switch (Kind) {
    case pkBMP:
      return u".bmp";
    case pkJPEG:
      return u".jpg";
    case pkPNG:
      return u".png";
    case pkEMF:
      return u".emf";
    default:
      return u"";
  }
}

TPictureKind LoadPictureFromFile(TPicture& Picture, const std::u16string& FileName,
                                 bool ShowErrors) {
  Picture.Clear();
  // A missing file is reported by the result alone, without a dialog even when ShowErrors is set.
  if (!FileExists(FileName)) return pkUnreadable;
  const TPictureKind Kind = PictureKindFromExtension(FileName);
  try {
    std::string Reason;
    std::optional<std::string> Bytes = ReadWholeFile(FileName, TInputKind::Picture, &Reason);
    if (!Bytes)
      throw Exception(FormatMessageS(u"Cannot open file \"%s\".", FileName) + u"\r\n" +
                      FromUtf8(Reason));
    switch (Kind) {
      case pkBMP:
        Picture.AssignBmp(*Bytes);
        break;
      case pkJPEG:
        Picture.AssignJpeg(std::move(*Bytes));
        break;
      case pkPNG:
        Picture.AssignPng(std::move(*Bytes));
        break;
      case pkEMF:
        Picture.AssignEmf(std::move(*Bytes));
        break;
      default:
        if (Bytes->empty()) throw Exception(u"The picture file is empty.");
        Picture.AssignOther(std::move(*Bytes), LowerExtension(FileName));
    }
  } catch (const std::exception& E) {
    // After any failure the picture is empty, and the last file name keeps its earlier value.
    Picture.Clear();
    if (ShowErrors) ShowError(E);
    return pkUnreadable;
  }
  SetLastName(FileName);
  return Kind;
}

// No value gives pkNone; bytes that no decoder accepts give pkUnreadable. Errors show no dialog: a
// failed decode just moves on to the next format.
TPictureKind LoadPictureFromField(const std::optional<std::string>& Data, TPicture& Picture) {
  Picture.Clear();
  if (!Data) return pkNone;
  const std::string& B = *Data;
  // Signatures first: each decoder would reject the others' files anyway, only slower.
  try {
    if (LooksLikeBmp(B)) {
      Picture.AssignBmp(B);
      return pkBMP;
    }
  } catch (const std::exception&) {
  }
  try {
    if (LooksLikeJpeg(B)) {
      Picture.AssignJpeg(B);
      return pkJPEG;
    }
  } catch (const std::exception&) {
  }
  try {
    if (LooksLikePng(B)) {
      Picture.AssignPng(B);
      return pkPNG;
    }
  } catch (const std::exception&) {
  }
  try {
    if (LooksLikeEmf(B)) {
      Picture.AssignEmf(B);
      return pkEMF;
    }
  } catch (const std::exception&) {
  }
  Picture.Clear();
  return pkUnreadable;
}

namespace {

// The bytes of Picture in Kind and the kind they are in; throws on failure.
std::string EncodePicture(const TPicture& P, TPictureKind& Kind) {
  switch (Kind) {
    case pkNone:
    case pkBMP:
      Kind = pkBMP;
      return EncodeBmp(P.ToBitmap());
    case pkJPEG:
      // Returning the original bytes avoids a second lossy compression; JpegQuality therefore
      // matters only for a picture that has to be encoded.
      if (P.Graphic() == pkJPEG && !P.Data().empty()) return P.Data();
      return EncodeJpeg(P.ToBitmap(), P.JpegQuality);
    case pkPNG:
      if (P.Graphic() == pkPNG && !P.Data().empty()) return P.Data();
      return EncodePng(P.ToBitmap());
    case pkEMF:
    case pkOther:
      // The picture writes itself in its own format; a bitmap (or nothing) as BMP.
      Kind = P.Graphic();
      if (Kind == pkEMF || Kind == pkOther) return P.Data();
      // Goes one level deeper at most, since Kind is now JPEG or PNG and those cases do not call
      // back.
      if (Kind == pkJPEG || Kind == pkPNG) return EncodePicture(P, Kind);
      Kind = pkBMP;
      return EncodeBmp(P.ToBitmap());
    default:
      throw Exception(u"Bad picture format.");
  }
}

}  // namespace

// The returned kind may differ from the one asked for: pkEMF on a plain bitmap writes BMP. Stream
// is appended to, and only after encoding has succeeded, so a failure leaves it as it was.
TPictureKind SavePictureToStream(const TPicture& Picture, std::string& Stream, TPictureKind Kind) {
  try {
    Stream += EncodePicture(Picture, Kind);
    return Kind;
  } catch (const std::exception& E) {
    ShowError(E);
    return pkNone;
  }
}

TPictureKind SavePictureToFile(const TPicture& Picture, const std::u16string& FileName,
                               TPictureKind Kind) {
  std::unique_ptr<FILE, int (*)(FILE*)> File(std::fopen(PathToUtf8(FileName).c_str(), "wb"),
                                             &std::fclose);
  if (!File) {
    ShowError(Exception(FormatMessageS(u"Cannot create file \"%s\".", FileName)));
    return pkNone;
  }
  SetLastName(FileName);
  std::string Bytes;
  Kind = SavePictureToStream(Picture, Bytes, Kind);
  if (Kind == pkNone) return pkNone;
  // Buffered data may fail only on closing, so the result of fclose counts too. release() hands
  // the file over to that call and prevents a second close; after a short write, File closes it on
  // return.
  if (std::fwrite(Bytes.data(), 1, Bytes.size(), File.get()) != Bytes.size() ||
      std::fclose(File.release()) != 0) {
    ShowError(Exception(FormatMessageS(u"Cannot write file \"%s\".", FileName)));
    return pkNone;
  }
  return Kind;
}

const std::u16string& LastPictureFileName() {
  return LastName();
}

// Replaces the earlier hook. An empty function switches it off, since SetLastName tests the hook
// before calling it.
void SetLastPictureFileNameHook(std::function<void(const std::u16string&)> Hook) {
  LastNameHook() = std::move(Hook);
}
