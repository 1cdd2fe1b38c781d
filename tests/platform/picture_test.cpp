// Picture kinds, codecs, loading and writing. Pictures are made in the tests; files go to a
// fresh temporary folder.
#include "platform/picture.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/utf.h"
#include "tests/platform/picture_samples.h"
#include "tests/support/files.h"

namespace {

// Collects the exception dialogs instead of printing them.
struct TRecordingUi : TUiServices {
  // Messages stand in the order they were shown, and tests check them by position. A test that
  // expects no dialog checks that this stays empty.
  std::vector<std::u16string> Errors;
  // Only the message is kept. The first string and the flag are ignored, so no test here can tell
  // what was passed in them.
  void ShowExceptionDialog(const std::u16string&, const std::u16string& Message, bool) override {
    Errors.push_back(Message);
  }
};

// Fixture for tests that touch files or may raise a dialog. The codec tests above the loading ones
// need neither and use plain TEST.
class PictureTest : public ::testing::Test {
 protected:
  // The recorder is shared between the fixture and the UI services, so a test can still read
  // FUi->Errors after the code under test has reported through the services.
  void SetUp() override {
    FUi = std::make_shared<TRecordingUi>();
    SetUiServices(FUi);
  }
  // Uninstalls the recorder, so that tests run later do not report into the one that belonged to
  // this test.
  void TearDown() override { SetUiServices(nullptr); }
  // Goes through UTF-8 because the picture functions take UTF-16 names while the folder is a
  // filesystem path. It only builds the name; the file need not exist.
  std::u16string Path(const char* Name) { return FromUtf8((FDir / Name).string()); }
  // Returns the full name so that a test can write a file and load it in one go. A failed write is
  // recorded but does not stop the test, so the load that follows would then fail as well.
  std::u16string Write(const char* Name, std::string_view Bytes) {
    EXPECT_TRUE(WriteFileAtomic(Path(Name), Bytes));
    return Path(Name);
  }
  std::shared_ptr<TRecordingUi> FUi;
  // Must stay declared before FDir: members are initialised in order of declaration, and FDir
  // takes its value from this one.
  TTempDir FTemp;
  const std::filesystem::path FDir = FTemp.Path();
};

}  // namespace

TEST(PictureKind, FromExtensionIgnoresCaseAndPath) {
  // Only a dot in the last path component counts, and both slashes separate components:
  // dir.png/file and C:\dir.jpg\pic have no extension. With several dots the last one decides, so
  // y.z.png is a PNG.
  const struct {
    const char16_t* Name;
    TPictureKind Kind;
  } kCases[] = {
      {u"a.bmp", pkBMP},
      {u"A.BMP", pkBMP},
      {u"x.jpg", pkJPEG},
      {u"x.Jpg", pkJPEG},
      {u"x.JPEG", pkJPEG},
      {u"x.jpeg", pkJPEG},
      {u"p.png", pkPNG},
      {u"m.EMF", pkEMF},
      {u"g.gif", pkOther},
      {u"t.tiff", pkOther},
      {u"noextension", pkOther},
      {u"dir.png/file", pkOther},
      {u"C:\\dir.jpg\\pic", pkOther},
      {u"/x/y.z.png", pkPNG},
      {u"", pkOther},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(PictureKindFromExtension(C.Name), C.Kind) << ToUtf8(C.Name);
}

// Two extensions read as JPEG, but only .jpg is given back. Kinds without a format of their own,
// pkOther among them, give an empty string.
TEST(PictureKind, ExtensionOfEachKind) {
  const struct {
    TPictureKind Kind;
    const char16_t* Ext;
  } kCases[] = {
      {pkNone, u""},    {pkUnreadable, u""}, {pkBMP, u".bmp"}, {pkJPEG, u".jpg"},
      {pkPNG, u".png"}, {pkEMF, u".emf"},    {pkOther, u""},
  };
  for (const auto& C : kCases) EXPECT_EQ(PictureKindExtension(C.Kind), C.Ext) << C.Kind;
}

TEST(PictureCodec, BmpAndPngRoundTripExactly) {
  // At three bytes per pixel a row of 7 takes 21 bytes and is padded to 24. A codec that forgot
  // the padding would shift each row after the first.
  const TBitmap Bmp = SampleBitmap(7, 5);  // odd width: BMP rows need padding
  EXPECT_EQ(DecodeBmp(EncodeBmp(Bmp)), Bmp);
  EXPECT_EQ(DecodePng(EncodePng(Bmp)), Bmp);
  TBitmap Transparent = Bmp;
  Transparent.Transparent = true;
  // No pixel of the sample has this colour, as its green values are 7, 60, 113, 166 and 219. The
  // key colour must therefore survive in the PNG by itself, not by being found among the pixels.
  Transparent.TransparentColor = RGBColor(1, 2, 3);
  EXPECT_EQ(DecodePng(EncodePng(Transparent)), Transparent);
}

TEST(PictureCodec, GreyPicturesRoundTripAsGreyPng) {
  TBitmap Grey(9, 4);
  // The nine columns run from 0 to 240, so nothing wraps. Column 2 has the value 60, which the
  // grey key below matches.
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 9; ++X)
      Grey.SetPixel(X, Y, RGBColor(uint8_t(X * 30), uint8_t(X * 30), uint8_t(X * 30)));
  const std::string Png = EncodePng(Grey);
  // The colour type is at byte 25: 8 bytes of signature, 4 of chunk length, 4 of chunk name, 4
  // each of width and height, and 1 of bit depth come before it.
  EXPECT_EQ(uint8_t(Png[25]), 0);  // IHDR colour type: grey
  EXPECT_EQ(DecodePng(Png), Grey);
  // A grey transparent colour stays grey; a coloured one keeps the picture RGB.
  for (const TColor Key : {RGBColor(60, 60, 60), RGBColor(60, 61, 60)}) {
    TBitmap T = Grey;
    T.Transparent = true;
    T.TransparentColor = Key;
    const std::string P = EncodePng(T);
    // Type 0 is grey and type 2 is RGB. A grey PNG can store only a grey key, so (60, 61, 60)
    // forces RGB although each pixel is grey.
    EXPECT_EQ(uint8_t(P[25]), Key == RGBColor(60, 60, 60) ? 0 : 2);
    EXPECT_EQ(DecodePng(P), T);
  }
  // One coloured pixel anywhere makes it RGB.
  Grey.SetPixel(8, 3, RGBColor(10, 10, 11));
  // The changed pixel is the very last one and its blue is off by just one, so a check that stops
  // early or allows a tolerance would wrongly choose grey.
  EXPECT_EQ(uint8_t(EncodePng(Grey)[25]), 2);
  EXPECT_EQ(DecodePng(EncodePng(Grey)), Grey);
}

TEST(PictureCodec, PngAlphaIsComposedOverWhite) {
  // One row: opaque red, half-transparent red, fully transparent blue.
  const uint8_t Rgba[] = {255, 0, 0, 255, 255, 0, 0, 128, 0, 0, 255, 0};
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  Image.width = 3;
  Image.height = 1;
  Image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t Size = 0;
  // With a null buffer libpng only works out the size needed. The second call writes the bytes and
  // sets Size to the length really used, hence the resize after it. A row stride of 0 means
  // tightly packed rows.
  ASSERT_TRUE(png_image_write_to_memory(&Image, nullptr, &Size, 0, Rgba, 0, nullptr));
  std::string Png(Size, '\0');
  ASSERT_TRUE(png_image_write_to_memory(&Image, Png.data(), &Size, 0, Rgba, 0, nullptr));
  Png.resize(Size);
  const TBitmap Bmp = DecodePng(Png);
  EXPECT_EQ(Bmp.Pixel(0, 0), RGBColor(255, 0, 0));
  // Alpha 128 leaves 127 of 255 for the white below: green and blue become 0 + 255 * 127 / 255 =
  // 127, while red is 255 in both layers.
  EXPECT_EQ(Bmp.Pixel(1, 0), RGBColor(255, 127, 127));
  EXPECT_EQ(Bmp.Pixel(2, 0), clWhite);
  // The alpha is used up by the blending. It does not turn into a transparent colour of the
  // bitmap.
  EXPECT_FALSE(Bmp.Transparent);
}

TEST(PictureCodec, JpegAtQuality100StaysClose) {
  // At this size the gradients do not wrap: red ends at 40 + 4 * 31 = 164, green at 60 + 5 * 15 =
  // 135 and blue at 100 + 31 + 15 = 146. A wrap would make a hard edge, which JPEG keeps badly.
  const TBitmap Bmp = SampleBitmap(32, 16, /*Smooth=*/true);
  const TBitmap Back = DecodeJpeg(EncodeJpeg(Bmp));
  ASSERT_EQ(Back.Width(), 32);
  ASSERT_EQ(Back.Height(), 16);
  int Worst = 0;
  // Compares the raw row bytes, three per pixel, so one loop covers all channels whatever their
  // order. The sizes are asserted first because Row is read up to the full width.
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 32 * 3; ++X)
      Worst = std::max(Worst, std::abs(Back.Row(Y)[X] - Bmp.Row(Y)[X]));
  EXPECT_LE(Worst, 12);
  EXPECT_LT(EncodeJpeg(Bmp, 10).size(), EncodeJpeg(Bmp, 100).size());
}

namespace {

// A 2 x 1 JPEG of the given colour space written with libjpeg directly.
std::string WriteJpeg(J_COLOR_SPACE Space, int Components, const std::vector<uint8_t>& Pixels) {
  jpeg_compress_struct Info{};
  jpeg_error_mgr Err{};
  // The error manager must be in place before the compressor is created. The standard one ends the
  // process on a fatal error, so a wrong call here stops the whole test program.
  Info.err = jpeg_std_error(&Err);
  jpeg_create_compress(&Info);
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  // Starting from a null buffer, libjpeg allocates the memory itself. Buffer and Size are final
  // only after jpeg_finish_compress, and freeing the buffer is left to this function.
  jpeg_mem_dest(&Info, &Buffer, &Size);
  Info.image_width = 2;
  Info.image_height = 1;
  Info.input_components = Components;
  Info.in_color_space = Space;
  // The defaults depend on in_color_space, so that is set before. They also reset the quality, so
  // jpeg_set_quality has to come after.
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, 100, TRUE);
  jpeg_start_compress(&Info, TRUE);
  // libjpeg wants a pointer to mutable samples but only reads them. Pixels must hold 2 *
  // Components bytes for the single row.
  JSAMPROW Row = const_cast<JSAMPROW>(Pixels.data());
  jpeg_write_scanlines(&Info, &Row, 1);
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  // Copies the bytes out before the buffer is freed.
  std::string Out(reinterpret_cast<char*>(Buffer), Size);
  free(Buffer);
  return Out;
}

// Allows 3 steps per channel for the rounding in the JPEG transform and colour conversion, even at
// quality 100.
bool Near(TColor A, TColor B) {
  return std::abs(ColorR(A) - ColorR(B)) <= 3 && std::abs(ColorG(A) - ColorG(B)) <= 3 &&
         std::abs(ColorB(A) - ColorB(B)) <= 3;
}

}  // namespace

TEST(PictureCodec, GreyAndCmykJpegsBecomeRgb) {
  const TBitmap Grey = DecodeJpeg(WriteJpeg(JCS_GRAYSCALE, 1, {40, 200}));
  EXPECT_TRUE(Near(Grey.Pixel(0, 0), RGBColor(40, 40, 40)));
  EXPECT_TRUE(Near(Grey.Pixel(1, 0), RGBColor(200, 200, 200)));
  // CMYK with the Adobe marker stores inverted values: 255 is no ink.
  const TBitmap Cmyk = DecodeJpeg(WriteJpeg(JCS_CMYK, 4, {255, 0, 255, 255, 255, 255, 255, 128}));
  // The first pixel, 255 0 255 255, has full magenta and no other ink, which gives red and blue
  // but no green. The second has only black ink at 128, which leaves a middle grey.
  EXPECT_TRUE(Near(Cmyk.Pixel(0, 0), RGBColor(255, 0, 255)));
  EXPECT_TRUE(Near(Cmyk.Pixel(1, 0), RGBColor(128, 128, 128)));
}

TEST(PictureCodec, BmpVariantsDecode) {
  // 2 x 2 pictures: palette indices or packed pixels as a writer would store them.
  const TBitmap Expected = [] {
    TBitmap B(2, 2);
    B.SetPixel(0, 0, RGBColor(255, 0, 0));
    B.SetPixel(1, 0, RGBColor(0, 255, 0));
    B.SetPixel(0, 1, RGBColor(0, 0, 255));
    B.SetPixel(1, 1, clWhite);
    return B;
  }();
  // The order matters: the data below refer to red, green, blue and white as 0, 1, 2 and 3. The
  // top row is thus 0 1 and the bottom row 2 3, each padded to 4 bytes when uncompressed.
  const std::vector<TColor> Palette = {RGBColor(255, 0, 0), RGBColor(0, 255, 0),
                                       RGBColor(0, 0, 255), clWhite};
  // Bottom-up rows: the last picture row comes first.
  EXPECT_EQ(DecodeBmp(MakeBmp(2, 2, 8, 0, Palette, {2, 3, 0, 0, 0, 1, 0, 0})), Expected);
  // A negative height means top-down storage, so the same two rows come in picture order and must
  // give the same picture.
  EXPECT_EQ(DecodeBmp(MakeBmp(2, -2, 8, 0, Palette, {0, 1, 0, 0, 2, 3, 0, 0})), Expected);
  // Two pixels share a byte with the left one in the high half: 0x23 is blue then white.
  EXPECT_EQ(DecodeBmp(MakeBmp(2, 2, 4, 0, Palette, {0x23, 0, 0, 0, 0x01, 0, 0, 0})), Expected);
  // RLE8: two runs of one pixel per row, end of line, end of picture.
  EXPECT_EQ(DecodeBmp(MakeBmp(2, 2, 8, 1, Palette, {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1})),
            Expected);
  // 16 bits, 5-5-5.
  EXPECT_EQ(DecodeBmp(MakeBmp(2, 2, 16, 0, {}, {0x1F, 0, 0xFF, 0x7F, 0, 0x7C, 0xE0, 0x03})),
            Expected);
  // 1 bit: black and white.
  TBitmap Mono(2, 1);
  // Only the left pixel is set. The comparison relies on a new bitmap being white for the right
  // one.
  Mono.SetPixel(0, 0, clBlack);
  // The leftmost pixel is the highest bit: 0x40 is 01000000 in binary, so index 0 (black) comes
  // first and then index 1 (white).
  EXPECT_EQ(DecodeBmp(MakeBmp(2, 1, 1, 0, {clBlack, clWhite}, {0x40, 0, 0, 0})), Mono);
}

TEST(PictureCodec, DamagedInputsThrowAndNeverCrash) {
  const TBitmap Bmp = SampleBitmap(16, 16);
  const std::string Files[] = {EncodeBmp(Bmp), EncodePng(Bmp), EncodeJpeg(Bmp)};
  using TDecoder = TBitmap (*)(std::string_view);
  // Must be in the same order as Files, since K picks from both.
  const TDecoder Decoders[] = {DecodeBmp, DecodePng, DecodeJpeg};
  for (int K = 0; K < 3; ++K) {
    const std::string& File = Files[K];
    // Every proper prefix is a truncated file; a PNG whose pixels are complete may lack its
    // closing 12-byte IEND chunk.
    const size_t Cut = K == 1 ? File.size() - 12 : File.size();
    // The BMP is cut at each length, the other two at every seventh, starting with an empty input.
    for (size_t Len = 0; Len < Cut; Len += (K == 0 ? 1 : 7))
      EXPECT_THROW(Decoders[K](File.substr(0, Len)), Exception) << K << " " << Len;
    // Random damage after the signature: either decodes or throws Exception.
    std::mt19937 Random(K);
    for (int Round = 0; Round < 200; ++Round) {
      std::string Damaged = File;
      // The first 8 bytes stay intact, which keeps the PNG signature whole so the damage gets past
      // that check. The generators have fixed seeds, so a failing round can be repeated.
      for (int I = 0; I < 4; ++I) Damaged[8 + Random() % (Damaged.size() - 8)] = char(Random());
      try {
        // The result does not matter. An exception of another type is not caught here and fails
        // the test.
        Decoders[K](Damaged);
      } catch (const Exception&) {
      }
    }
  }
  std::mt19937 Random(42);
  std::string Noise(5000, '\0');
  for (char& C : Noise) C = char(Random());
  for (const TDecoder D : Decoders) EXPECT_THROW(D(Noise), Exception);
}

TEST(PictureCodec, HugeDimensionsAreRefusedBeforeAllocating) {
  // 100000 x 100000 claimed by each format's header.
  std::string Bmp = EncodeBmp(SampleBitmap(4, 4));
  PutLe32(Bmp, 18, 100000);
  PutLe32(Bmp, 22, 100000);
  std::string Png = EncodePng(SampleBitmap(4, 4));
  SetPngSize(Png, 100000, 100000);
  std::string Jpeg = EncodeJpeg(SampleBitmap(4, 4));
  // JPEG stores its sizes in 16 bits, so 100000 would not fit. 60000 does, and is still below the
  // limit of 65500 that libjpeg itself sets, so the refusal has to come from the decoder's own
  // check.
  SetJpegSize(Jpeg, 60000, 60000);
  EXPECT_THROW(DecodeBmp(Bmp), Exception);
  EXPECT_THROW(DecodePng(Png), Exception);
  try {
    DecodeJpeg(Jpeg);
    // Without this line a decoder that returned normally would pass the test.
    ADD_FAILURE() << "huge JPEG decoded";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Picture too large (60000 x 60000).");
  }
}

TEST_F(PictureTest, LoadsFilesByExtension) {
  const TBitmap Bmp = SampleBitmap(6, 4);
  const struct {
    const char* Name;
    std::string Bytes;
    TPictureKind Kind;
  } kCases[] = {
      {"a.bmp", EncodeBmp(Bmp), pkBMP},
      {"a.PNG", EncodePng(Bmp), pkPNG},
      {"a.Jpeg", EncodeJpeg(Bmp), pkJPEG},
      {"a.emf", MakeEmf(2646, 1323), pkEMF},
      {"a.gif", "GIF89a whatever follows", pkOther},
  };
  for (const auto& C : kCases) {
    TPicture P;
    const std::u16string Name = Write(C.Name, C.Bytes);
    EXPECT_EQ(LoadPictureFromFile(P, Name, true), C.Kind) << C.Name;
    EXPECT_EQ(LastPictureFileName(), Name);
    // BMP and PNG are lossless, so the pixels are compared. The other kinds must hold the file's
    // bytes unchanged; the GIF text is not a real picture, which shows that pkOther is not
    // decoded.
    if (C.Kind == pkBMP || C.Kind == pkPNG) {
      EXPECT_EQ(P.Bitmap(), Bmp) << C.Name;
    } else {
      EXPECT_EQ(P.Data(), C.Bytes) << C.Name;
    }
  }
  TPicture Emf;
  LoadPictureFromFile(Emf, Path("a.emf"), true);
  // 2646 hundredths are 26.46 mm, and 26.46 / 25.4 * 96 is 100.006, rounded to 100. The height of
  // 13.23 mm gives 50 in the same way. The file is the one the loop wrote.
  EXPECT_EQ(Emf.Width(), 100);  // 26.46 mm at 96 dpi
  EXPECT_EQ(Emf.Height(), 50);
  EXPECT_TRUE(FUi->Errors.empty());
}

TEST_F(PictureTest, UnreadableFilesShowTheErrorWhenAsked) {
  // The extension alone chooses the decoder, so a valid BMP under a .png name is an error and is
  // not recognised by its content.
  const std::u16string Png = Write("bad.png", EncodeBmp(SampleBitmap(2, 2)));  // BMP bytes
  const std::u16string Empty = Write("empty.gif", "");
  const std::u16string Emf = Write("bad.emf", "not a metafile");
  // A copy: the name as it was, to see below that failed loads leave it.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::u16string Last = LastPictureFileName();
  TPicture P;
  // Starts with a picture in place, so that the check for Empty below proves a failed load clears
  // it.
  P.AssignBitmap(SampleBitmap(2, 2));
  EXPECT_EQ(LoadPictureFromFile(P, Path("missing.png"), true), pkUnreadable);
  EXPECT_TRUE(FUi->Errors.empty());  // a missing file is the caller's message
  EXPECT_TRUE(P.Empty());
  EXPECT_EQ(LoadPictureFromFile(P, Png, false), pkUnreadable);
  EXPECT_TRUE(FUi->Errors.empty());
  // This order fixes the order of the three messages checked below.
  for (const auto& Name : {Png, Empty, Emf})
    EXPECT_EQ(LoadPictureFromFile(P, Name, true), pkUnreadable);
  ASSERT_EQ(FUi->Errors.size(), 3u);
  EXPECT_EQ(FUi->Errors[0], u"Bad PNG picture: no PNG signature.");
  EXPECT_EQ(FUi->Errors[1], u"The picture file is empty.");
  EXPECT_EQ(FUi->Errors[2], u"Bad EMF picture: no metafile header.");
  EXPECT_EQ(LastPictureFileName(), Last);
}

TEST_F(PictureTest, FieldBytesAreTriedAgainstEachDecoder) {
  const TBitmap Bmp = SampleBitmap(3, 3);
  std::mt19937 Random(7);
  std::string Noise(300, '\0');
  for (char& C : Noise) C = char(Random());
  // A null field is an absent picture (pkNone), while an empty one is unreadable. Here a GIF is
  // unreadable too, though a .gif file loads as pkOther. Its length of 10 is given because the
  // bytes contain zeros. The truncated PNG ends 7 bytes into the chunk after its header.
  const struct {
    const char* What;
    std::optional<std::string> Data;
    TPictureKind Kind;
  } kCases[] = {
      {"null", std::nullopt, pkNone},
      {"empty", std::string(), pkUnreadable},
      {"bmp", EncodeBmp(Bmp), pkBMP},
      {"jpeg", EncodeJpeg(Bmp), pkJPEG},
      {"png", EncodePng(Bmp), pkPNG},
      {"emf", MakeEmf(254, 254), pkEMF},
      {"random", Noise, pkUnreadable},
      {"truncated png", EncodePng(Bmp).substr(0, 40), pkUnreadable},
      {"gif", std::string("GIF89a\x01\0\x01\0", 10), pkUnreadable},
  };
  for (const auto& C : kCases) {
    TPicture P;
    P.AssignBitmap(Bmp);
    EXPECT_EQ(LoadPictureFromField(C.Data, P), C.Kind) << C.What;
    // P held a bitmap before the call, so this also shows that both failing kinds clear the old
    // picture.
    EXPECT_EQ(P.Empty(), C.Kind == pkNone || C.Kind == pkUnreadable) << C.What;
  }
}

TEST_F(PictureTest, WritesEachKindAndKeepsAnUnchangedJpeg) {
  const TBitmap Bmp = SampleBitmap(8, 6, true);
  TPicture Jpeg;
  Jpeg.AssignJpeg(EncodeJpeg(Bmp, 75));
  std::string Out;
  EXPECT_EQ(SavePictureToStream(Jpeg, Out, pkJPEG), pkJPEG);
  EXPECT_EQ(Out, Jpeg.Data());  // no recompression

  TPicture Drawn;
  Drawn.AssignBitmap(Bmp);
  // A bitmap asked for as a kind that has no encoder for pixels falls back to BMP, and the return
  // value tells the caller which kind was written.
  const struct {
    TPictureKind Asked, Written;
  } kCases[] = {
      {pkNone, pkBMP},  {pkBMP, pkBMP}, {pkPNG, pkPNG},
      {pkJPEG, pkJPEG}, {pkEMF, pkBMP}, {pkOther, pkBMP},
  };
  for (const auto& C : kCases) {
    // The bytes are appended, not put in place of what is there: the picture must start at offset
    // 6, after the prefix.
    std::string S = "prefix";
    EXPECT_EQ(SavePictureToStream(Drawn, S, C.Asked), C.Written) << C.Asked;
    ASSERT_GT(S.size(), 6u);
    TPicture Back;
    EXPECT_EQ(LoadPictureFromField(S.substr(6), Back), C.Written) << C.Asked;
    if (C.Written != pkJPEG) {
      EXPECT_EQ(Back.Bitmap(), Bmp) << C.Asked;
    }
  }
  // A JPEG written as PNG is encoded from its pixels.
  std::string Png;
  EXPECT_EQ(SavePictureToStream(Jpeg, Png, pkPNG), pkPNG);
  // Compared with the pixels decoded from the JPEG, not with Bmp, because the JPEG at quality 75
  // has already lost some detail.
  EXPECT_EQ(DecodePng(Png), Jpeg.Bitmap());
  // The JPEG quality applies when a JPEG is encoded.
  Drawn.JpegQuality = 20;
  std::string Low;
  SavePictureToStream(Drawn, Low, pkJPEG);
  EXPECT_LT(Low.size(), EncodeJpeg(Bmp, 100).size());
  EXPECT_TRUE(FUi->Errors.empty());
}

TEST_F(PictureTest, MetafilesWriteThemselvesAndCannotBecomePixels) {
  TPicture Emf;
  Emf.AssignEmf(MakeEmf(2540, 2540));
  TPicture Gif;
  Gif.AssignOther("GIF89a-bytes", u".gif");
  std::string S;
  EXPECT_EQ(SavePictureToStream(Emf, S, pkEMF), pkEMF);
  EXPECT_EQ(S, Emf.Data());
  // Saving appends, so S is emptied before each new result is compared.
  S.clear();
  EXPECT_EQ(SavePictureToStream(Gif, S, pkOther), pkOther);
  EXPECT_EQ(S, "GIF89a-bytes");
  S.clear();
  // A refused conversion returns pkNone, reports a message and leaves the output untouched. That
  // is why S is still empty after all three calls.
  EXPECT_EQ(SavePictureToStream(Emf, S, pkPNG), pkNone);
  EXPECT_EQ(SavePictureToStream(Gif, S, pkBMP), pkNone);
  EXPECT_EQ(SavePictureToStream(Emf, S, pkUnreadable), pkNone);
  EXPECT_EQ(S, "");
  EXPECT_EQ(FUi->Errors, (std::vector<std::u16string>{u"Cannot convert an EMF picture to a bitmap.",
                                                      u"Cannot convert a GIF picture to a bitmap.",
                                                      u"Bad picture format."}));
}

TEST_F(PictureTest, SavesFilesAndRecordsTheName) {
  TPicture P;
  P.AssignBitmap(SampleBitmap(5, 5));
  const std::u16string Name = Path("out.png");
  EXPECT_EQ(SavePictureToFile(P, Name, pkPNG), pkPNG);
  EXPECT_EQ(LastPictureFileName(), Name);
  TPicture Back;
  EXPECT_EQ(LoadPictureFromFile(Back, Name, true), pkPNG);
  EXPECT_EQ(Back.Bitmap(), P.Bitmap());

  std::u16string Seen;
  // The hook refers to the local Seen, so it has to be removed before the test ends. The removal
  // stands before the ASSERT below, which could otherwise leave early and keep a dangling
  // reference.
  SetLastPictureFileNameHook([&](const std::u16string& N) { Seen = N; });
  EXPECT_EQ(SavePictureToFile(P, Path("no/such/dir/x.bmp"), pkBMP), pkNone);
  EXPECT_EQ(Seen, u"");  // never opened
  TPicture Emf;
  Emf.AssignEmf(MakeEmf(100, 100));
  EXPECT_EQ(SavePictureToFile(Emf, Path("emf.jpg"), pkJPEG), pkNone);
  // The name is recorded when the file opens, not when the save succeeds, so a failed conversion
  // still changes it and leaves a file behind.
  EXPECT_EQ(Seen, Path("emf.jpg"));  // opened for writing, then the conversion failed
  EXPECT_TRUE(FileExists(Path("emf.jpg")));
  SetLastPictureFileNameHook(nullptr);
  ASSERT_EQ(FUi->Errors.size(), 2u);
  EXPECT_EQ(FUi->Errors[0], u"Cannot create file \"" + Path("no/such/dir/x.bmp") + u"\".");
}
