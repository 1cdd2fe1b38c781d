// Which fields the engine writes as pictures, and the picture routines' last file name in the
// configuration record. Apart from the other picture tests because the configuration header
// cannot share a source with the bitmap header.
#include "kitcfg/OlvexCompGlobalCfg.h"
#include "tests/report/render_fixture.h"

namespace {

class PictureFields : public TRenderTest {
 protected:
  void TearDown() override {
    OlvexCompConfig.xDBToolCfg.BlobField_ftBlobAsMemo = true;
    TRenderTest::TearDown();
  }
};

TEST_F(PictureFields, BlobTypeHeaderConfigurationAndVariablesDecide) {
  const struct {
    TFieldType Type;
    TFieldType BlobType;  // ftUnknown: the field's own type
    bool GraphicHeader;
    bool BlobAsMemo;
    const char16_t* Variable;
    bool Picture;
  } kCases[] = {
      {ftGraphic, ftUnknown, true, true, u"", true},
      {ftGraphic, ftMemo, false, true, u"", true},
      {ftBlob, ftUnknown, true, true, u"", false},  // binary blobs are text by default
      {ftBlob, ftUnknown, true, false, u"", true},
      {ftBlob, ftUnknown, false, false, u"", false},
      {ftBlob, ftGraphic, false, true, u"", true},
      {ftBlob, ftTypedBinary, false, true, u"", true},
      {ftBlob, ftMemo, true, false, u"", false},
      {ftBlob, ftWideMemo, true, false, u"", false},
      {ftBlob, ftFmtMemo, true, false, u"", false},
      {ftBlob, ftUnknown, true, true, u"photo=Image", true},
      {ftBlob, ftMemo, true, true, u"PHOTO=image", true},
      {ftBlob, ftUnknown, true, true, u"photo=images", false},
      {ftBlob, ftUnknown, true, true, u"other=image", false},
      {ftMemo, ftUnknown, true, false, u"photo=image", false},
      {ftWideMemo, ftGraphic, true, false, u"photo=image", false},
      {ftFmtMemo, ftUnknown, true, false, u"photo=image", false},
  };
  int Row = 0;
  for (const auto& C : kCases) {
    TMemoryDataSet D({{u"Photo", C.Type}});
    TField& F = D.Fields(0);
    if (C.BlobType != ftUnknown) F.SetBlobType(C.BlobType);
    F.SetGraphicHeader(C.GraphicHeader);
    OlvexCompConfig.xDBToolCfg.BlobField_ftBlobAsMemo = C.BlobAsMemo;
    Rep.SetVariables(*C.Variable ? TStrings{C.Variable} : TStrings{});
    EXPECT_EQ(Run.IsPictureField(F), C.Picture) << "row " << Row;
    ++Row;
  }
}

TEST_F(PictureFields, LastPictureFileReachesTheConfiguration) {
  OlvexCompConfig.xDBToolCfg.xpictool_LastFileName.clear();
  EXPECT_EQ(Render(u"\\\\barcode(\"12\"):type=Code39\\\\"),
            u"{\\field{\\*\\fldinst { INCLUDEPICTURE \"ExtPic1.bmp\" \\\\* MERGEFORMAT \\\\d }}"
            u"{\\fldrslt {}}}");
  EXPECT_EQ(OlvexCompConfig.xDBToolCfg.xpictool_LastFileName, U16(Dir.File("ExtPic1.bmp")));
}

}  // namespace
