// A report with embedded and linked pictures and a barcode, opened by a real RTF reader:
// LibreOffice converts it to PDF and to PNG headless. Skipped when LibreOffice is absent.
#include <algorithm>
#include <filesystem>

#include "platform/bitmap.h"
#include "tests/platform/picture_samples.h"
#include "tests/report/render_fixture.h"
#include "tests/support/process.h"

namespace {

std::string Office() {
  for (const char* Name : {"soffice", "libreoffice"})
    if (HaveProgram(Name)) return Name;
  return "";
}

class PictureOffice : public TRenderTest {};

TEST_F(PictureOffice, ReportOpensWithItsPictures) {
  const std::string Soffice = Office();
  if (Soffice.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  Rep.SetTemplateFormat(tfRTF);
  Rep.SetOutputFile(U16(Dir.File("report.rtf")));
  Rep.SetVariables({u"Logo=" + U16(Dir.Write("logo.png", EncodePng(SampleBitmap(120, 80, true))))});
  Render(
      u"{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0 Embedded: "
      u"\\\\picture(Logo):insertinrtf\\\\\\par "
      u"Linked: \\\\picture(Logo):w=60\\\\\\par "
      u"Barcode: \\\\barcode(\"CODE39\"):type=Code39;showcode;insertinrtf;saveaspng\\\\\\par }");
  const TRunOptions InFolder = {.Cwd = Dir.Path(), .Env = {"HOME=" + Dir.Path().string()}};
  for (const char* Format : {"pdf", "png"}) {
    const TRun R = RunProgram(
        {"timeout", "120", Soffice, "--headless", "--convert-to", Format, "report.rtf"}, InFolder);
    ASSERT_EQ(R.Status, 0) << Format << ": " << R.Out << R.Err;
  }
  // LibreOffice exits with 0 even when a filter is missing; the files themselves tell.
  ASSERT_TRUE(std::filesystem::exists(Dir.File("report.pdf")));
  ASSERT_TRUE(std::filesystem::exists(Dir.File("report.png")))
      << "the PNG export filter comes with libreoffice-draw";
  const std::string Pdf = ReadBytes(Dir.File("report.pdf"));
  // Three pictures: embedded, linked (ExtPic1.png beside the report) and the barcode.
  size_t Images = 0;
  for (const char* Key : {"/Subtype/Image", "/Subtype /Image"})
    for (size_t P = Pdf.find(Key); P != std::string::npos; P = Pdf.find(Key, P + 1)) ++Images;
  EXPECT_GE(Images, 3u);
  // The page as a picture: dark pixels where the bars are, coloured ones where the two
  // pictures are (the page is about 96 dpi, so each shows thousands of its pixels).
  const TBitmap Page = DecodePng(ReadBytes(Dir.File("report.png")));
  size_t Dark = 0, Coloured = 0;
  for (int Y = 0; Y < Page.Height(); ++Y)
    for (int X = 0; X < Page.Width(); ++X) {
      const TColor C = Page.Pixel(X, Y);
      const int R = ColorR(C), G = ColorG(C), B = ColorB(C);
      Dark += R < 64 && G < 64 && B < 64;
      Coloured += std::max({R, G, B}) - std::min({R, G, B}) > 80;
    }
  EXPECT_GT(Coloured, 5000u);
  EXPECT_GT(Dark, 100u);
}

}  // namespace
