// Picture tags and picture fields through whole runs: the embedded group (sizes, rotation,
// resolution, blip), the linked files (names, numbering, formats, the folder they stay in),
// fields from memory, SQLite and CSV datasets, the application's bitmaps, and the failure
// texts placed in the report.
#include "report/picture_tags.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

#include "platform/bitmap.h"
#include "platform/picture.h"
#include "tests/platform/picture_samples.h"
#include "tests/report/picture_groups.h"
#include "tests/report/render_fixture.h"

namespace {

using TPict = TPictGroup;
// Groups of an unexpected shape are missing from the result, so callers assert the size before
// they index it.
std::vector<TPict> Picts(const std::u16string& Report) {
  return PictGroups(Report);
}

// The exact field text expected for a linked picture; Name carries no folder, so a match proves
// the report refers to the bare name.
std::u16string Link(const std::string& Name) {
  return u"{\\field{\\*\\fldinst { INCLUDEPICTURE \"" + U16(Name) +
         u"\" \\\\* MERGEFORMAT \\\\d }}{\\fldrslt {}}}";
}

// An EMF of only its header record, 2 x 1 cm.
std::string MakeEmf() {
  // Unset header fields stay zero. Offsets 0 and 4 hold the record type and its size, 88, which is
  // the whole string.
  std::string S(88, '\0');
  PutLe32(S, 0, 1);
  PutLe32(S, 4, 88);
  // Right and bottom edge of the frame in hundredths of a millimetre: 2000 is 20 mm, 1000 is 10
  // mm.
  PutLe32(S, 32, 2000);
  PutLe32(S, 36, 1000);
  S.replace(40, 4, " EMF");
  return S;
}

// Dir serves both directions: source pictures are written there for the variable to point at, and
// linked pictures are read back from it.
class PictureTags : public TRenderTest {
 protected:
  // Writes Bytes as Name in the test folder and maps the variable Logo to it.
  void UseLogo(const std::string& Name, const std::string& Bytes) {
    Rep.SetVariables({u"Logo=" + U16(Dir.Write(Name, Bytes))});
  }
  TBitmap ReadPicture(const std::string& Name) {
    TPicture P;
    // An EXPECT, since gtest's fatal ASSERT macros need a void function; after a failure the
    // caller still gets whatever bitmap P holds.
    EXPECT_NE(LoadPictureFromFile(P, U16(Dir.File(Name)), false), pkUnreadable) << Name;
    return P.Bitmap();
  }
};

TEST_F(PictureTags, EmbeddedSizesFollowTheParameters) {
  // Without a size the goal is 20 twips a pixel: 400 gives 8000. A given w is in points, so w=100
  // is 2000 twips and the height follows as 2000 * 300 / 400 = 1500. Quality is a percentage of
  // the pixels, held between 10 and 100: 5 gives 40 x 30 and 500 changes nothing. Auto derives the
  // pixels from the goal, 2000 / 20 = 100.
  const struct {
    int W, H;
    const char* Params;
    // Pixels stored in the group; w and h alone leave them as they are, while rotation and quality
    // can change them.
    int PicW, PicH;
    long GoalW, GoalH;
  } kCases[] = {
      {400, 300, "insertinrtf", 400, 300, 8000, 6000},
      {400, 300, "w=100;insertinrtf", 400, 300, 2000, 1500},
      {400, 300, "insertinrtf:w=100", 400, 300, 8000, 6000},  // behind a second colon
      // Points: w=4000 is 80000 twips, larger than the picture, which only grows with enlarge.
      {100, 50, "w=4000;insertinrtf", 100, 50, 2000, 1000},
      {100, 50, "w=4000;insertinrtf;enlarge", 100, 50, 80000, 40000},
      {100, 50, "w=20;insertinrtf", 100, 50, 400, 200},
      {100, 50, "w=20;insertinrtf;enlarge", 100, 50, 400, 200},
      // 2.5 x 567 = 1417.5, half to even.
      {100, 50, "wcm=2,5;insertinrtf", 100, 50, 1418, 709},
      {100, 50, "wcm=2.5;insertinrtf", 100, 50, 1418, 709},
      {100, 50, "wcm=1.000,5;insertinrtf", 100, 50, 2000, 1000},  // a thousands separator
      {100, 50, "w=abc;insertinrtf", 100, 50, 2000, 1000},
      {100, 50, "w=12.5;insertinrtf", 100, 50, 2000, 1000},
      {100, 50, "insertinrtf;w=50;;h=20", 100, 50, 1000, 500},  // nothing after ";;",
      {100, 50, "INSERTINRTF;H=20", 100, 50, 800, 400},
      {100, 50, "insertinrtf;hcm=1", 100, 50, 1134, 567},
      // With enlarge and both sizes the height wins, even past the width.
      {100, 50, "insertinrtf;enlarge;w=60;h=60", 100, 50, 2400, 1200},
      {100, 50, "insertinrtf;w=60;h=60", 100, 50, 1200, 600},
      {400, 300, "quality=50;insertinrtf", 200, 150, 4000, 3000},
      {400, 300, "quality=5;insertinrtf", 40, 30, 800, 600},
      {400, 300, "quality=500;insertinrtf", 400, 300, 8000, 6000},
      {400, 300, "quality=abc;insertinrtf", 400, 300, 8000, 6000},
      {400, 300, "quality=auto;w=100;insertinrtf", 100, 75, 2000, 1500},
      {400, 300, "quality=AUTOmatic;h=30;insertinrtf", 40, 30, 800, 600},
      {40, 20, "rotate=90;insertinrtf", 20, 40, 400, 800},
      {40, 20, "rotate=180;insertinrtf", 40, 20, 800, 400},
      {40, 20, "rotate=x;insertinrtf", 40, 20, 800, 400},
  };
  for (const auto& C : kCases) {
    UseLogo("logo.png", EncodePng(SampleBitmap(C.W, C.H)));
    const auto P = Picts(Render(u"\\\\picture(Logo):" + U16(C.Params) + u"\\\\"));
    ASSERT_EQ(P.size(), 1u) << C.Params;
    EXPECT_EQ(P[0].W, C.PicW) << C.Params;
    EXPECT_EQ(P[0].H, C.PicH) << C.Params;
    EXPECT_EQ(P[0].GoalW, C.GoalW) << C.Params;
    EXPECT_EQ(P[0].GoalH, C.GoalH) << C.Params;
    EXPECT_EQ(P[0].Blip, "pngblip") << C.Params;
    const TBitmap Decoded = DecodePng(P[0].Bytes);
    EXPECT_EQ(Decoded.Width(), C.PicW) << C.Params;
  }
}

TEST_F(PictureTags, ParametersInsideTheParentheses) {
  UseLogo("logo.png", EncodePng(SampleBitmap(400, 300)));
  // Parameters behind the variable's name inside the parentheses count as well: 120 points are
  // 2400 twips, and 2400 * 300 / 400 is 1800.
  const auto P = Picts(Render(u"\\\\picture(Logo:w=120;insertinrtf)\\\\"));
  ASSERT_EQ(P.size(), 1u);
  EXPECT_EQ(P[0].GoalW, 2400);
  EXPECT_EQ(P[0].GoalH, 1800);
}

TEST_F(PictureTags, EmbeddedDataKeepsThePicture) {
  // An unchanged JPEG goes in as read; a PNG's pixels survive; a BMP is embedded as PNG, and
  // as JPEG when asked.
  const std::string Jpeg = EncodeJpeg(SampleBitmap(64, 48, true), 90);
  UseLogo("photo.JPEG", Jpeg);
  auto P = Picts(Render(u"\\\\picture(Logo):insertinrtf\\\\"));
  ASSERT_EQ(P.size(), 1u);
  EXPECT_EQ(P[0].Blip, "jpegblip");
  // JPEG is lossy, so equal bytes show that the picture was not decoded and encoded again.
  EXPECT_EQ(P[0].Bytes, Jpeg);

  const TBitmap Sample = SampleBitmap(30, 20);
  UseLogo("pic.bmp", EncodeBmp(Sample));
  P = Picts(Render(u"\\\\picture(Logo):insertinrtf\\\\"));
  ASSERT_EQ(P.size(), 1u);
  EXPECT_EQ(P[0].Blip, "pngblip");
  EXPECT_TRUE(DecodePng(P[0].Bytes) == Sample);

  P = Picts(Render(u"\\\\picture(Logo):saveasjpg;insertinrtf\\\\"));
  ASSERT_EQ(P.size(), 1u);
  EXPECT_EQ(P[0].Blip, "jpegblip");
  EXPECT_EQ(DecodeJpeg(P[0].Bytes).Width(), 30);

  // Rotated by 45 degrees: the box of the turned corners, white in the corners.
  P = Picts(Render(u"\\\\picture(Logo):rotate=45;insertinrtf\\\\"));
  ASSERT_EQ(P.size(), 1u);
  const TBitmap Turned = DecodePng(P[0].Bytes);
  // The turned box is about (30 + 20) * 0.707 = 35 pixels wide; the exact rounding is left to
  // RotateBitmap.
  EXPECT_EQ(Turned.Width(), RotateBitmap(Sample, 45).Width());
  EXPECT_GT(Turned.Width(), 30);
  EXPECT_EQ(Turned.Pixel(0, 0), clWhite);
}

TEST_F(PictureTags, LinkedPicturesAreWrittenBesideTheReport) {
  UseLogo("logo.png", EncodePng(SampleBitmap(400, 300)));
  std::u16string Report = Render(u"a\\\\picture(Logo):w=100\\\\b\\\\picture(Logo)\\\\c");
  EXPECT_EQ(Report, u"a" + Link("ExtPic1.png") + u"b" + Link("ExtPic2.png") + u"c");
  // 2000 twips div 15 = 133 pixels, the height by the aspect ratio.
  TBitmap First = ReadPicture("ExtPic1.png");
  EXPECT_EQ(First.Width(), 133);
  EXPECT_EQ(First.Height(), 100);
  EXPECT_EQ(ReadPicture("ExtPic2.png").Width(), 400);
  // The full path here, although the report holds the bare name.
  EXPECT_EQ(LastPictureFileName(), U16(Dir.File("ExtPic2.png")));

  // The numbering starts again with every run.
  Report = Render(u"\\\\picture(Logo):h=30\\\\");
  EXPECT_EQ(Report, Link("ExtPic1.png"));
  // 30 points are 600 twips, and 600 / 15 = 40 rows. The first run left 100 rows under this name,
  // so the old file was overwritten.
  EXPECT_EQ(ReadPicture("ExtPic1.png").Height(), 40);

  // A JPEG is linked as JPEG, or in the format asked for.
  UseLogo("photo.jpg", EncodeJpeg(SampleBitmap(50, 40, true)));
  // One counter serves both extensions, so the PNG is number 2 behind the JPEG.
  EXPECT_EQ(Render(u"\\\\picture(Logo)\\\\ \\\\picture(Logo):saveaspng\\\\"),
            Link("ExtPic1.jpg") + u" " + Link("ExtPic2.png"));
  EXPECT_TRUE(LooksLikeJpeg(ReadBytes(Dir.File("ExtPic1.jpg"))));
  EXPECT_TRUE(LooksLikePng(ReadBytes(Dir.File("ExtPic2.png"))));
}

TEST_F(PictureTags, MetafilesAndForeignFormatsAreLinkedAsTheyAre) {
  const std::string Emf = MakeEmf();
  UseLogo("chart.emf", Emf);
  EXPECT_EQ(Render(u"\\\\picture(Logo)\\\\"), Link("ExtPic1.emf"));
  EXPECT_EQ(ReadBytes(Dir.File("ExtPic1.emf")), Emf);
  EXPECT_EQ(Render(u"\\\\picture(Logo):insertinrtf\\\\"), u"Bad picture format.");
  EXPECT_EQ(Render(u"\\\\picture(Logo):insertinrtf;saveaspng\\\\"), u"Bad picture format.");
  // Rotation works on a bitmap, and the result cannot go back into the source's metafile format,
  // so the message takes the picture's place.
  EXPECT_EQ(Render(u"\\\\picture(Logo):rotate=90\\\\"),
            u"Cannot convert a bitmap to an EMF picture.");

  const std::string Gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
  UseLogo("anim.GIF", Gif);
  EXPECT_EQ(Render(u"\\\\picture(Logo)\\\\"), Link("ExtPic1.gif"));
  EXPECT_EQ(ReadBytes(Dir.File("ExtPic1.gif")), Gif);
  EXPECT_EQ(Render(u"\\\\picture(Logo):insertinrtf\\\\"), u"Bad picture format.");
  EXPECT_EQ(Render(u"\\\\picture(Logo):w=10\\\\"), u"Cannot convert a bitmap to a GIF picture.");
}

TEST_F(PictureTags, FailuresBecomeTheirTextInTheReport) {
  // Shared with the engine, so the test can still look at the recorded dialogs after the renders.
  auto Ui = std::make_shared<TScriptedUi>();
  SetUiServices(Ui);
  const std::string Missing = Dir.File("missing.png");
  // Forty bytes keep the PNG signature and header chunk (8 + 25 bytes) but cut off what follows,
  // so the file looks like a PNG and fails in the decoder.
  Rep.SetVariables(
      {u"Logo=" + U16(Missing), u"Empty=",
       u"Broken=" + U16(Dir.Write("broken.png", EncodePng(SampleBitmap(9, 9)).substr(0, 40))),
       u"Zero=" + U16(Dir.Write("zero.jpg", ""))});
  EXPECT_EQ(Render(u"\\\\picture(Logo)\\\\"), u"File \"" + U16(Missing) + u"\" not found.");
  EXPECT_EQ(Render(u"\\\\picture(Empty)\\\\"), u"Error in input parameters.");
  // Must stand before the broken picture, which adds a dialog; a missing file and an empty
  // variable add none.
  EXPECT_TRUE(Ui->Dialogs.empty());
  EXPECT_EQ(Render(u"\\\\picture(Broken):insertinrtf\\\\"), u"Bad picture format.");
  ASSERT_EQ(Ui->Dialogs.size(), 1u);  // the decoder's error was shown first
  EXPECT_EQ(Render(u"\\\\picture(Zero)\\\\"), u"Bad picture format.");
  // Neither a variable nor a calculation nor drawn: no trace.
  EXPECT_EQ(Render(u"<\\\\picture(Nothing):w=10\\\\>"), u"<>");
  // The unclosed bracket breaks the template itself, so the run throws instead of placing a text.
  EXPECT_THROW(Render(u"\\\\picture(Logo:w=10\\\\"), TReportException);
}

TEST_F(PictureTags, ApplicationBitmapsAreEmbeddedOrLinkedAsBmp) {
  const TBitmap Drawn = SampleBitmap(12, 8);
  std::vector<std::u16string> Asked;
  Rep.SetVariables({u"Sign=signature of Ann"});
  // The handler receives the variable's value when the name has one, as for Sign, and otherwise
  // the name itself. Leaving Bmp untouched means nothing was drawn.
  Rep.SetOnGetPictureContent([&](DEZIDizezu2*, const std::u16string& FuncName, TBitmap* Bmp) {
    Asked.push_back(FuncName);
    if (FuncName != u"none") *Bmp = Drawn;
  });
  const std::u16string Report =
      Render(u"\\\\picture(Sign):insertinrtf\\\\|\\\\picture(other)\\\\|\\\\picture(none)\\\\");
  EXPECT_EQ(Asked, (std::vector<std::u16string>{u"signature of Ann", u"other", u"none"}));
  const auto P = Picts(Report);
  ASSERT_EQ(P.size(), 1u);
  EXPECT_TRUE(DecodePng(P[0].Bytes) == Drawn);
  EXPECT_NE(Report.find(u"|" + Link("ExtPic1.bmp") + u"|"), std::u16string::npos);
  EXPECT_TRUE(DecodeBmp(ReadBytes(Dir.File("ExtPic1.bmp"))) == Drawn);
  // "none" is a name without a value: nothing drawn, nothing to load.
  EXPECT_EQ(Report.substr(Report.size() - 1), u"|");
}

TEST_F(PictureTags, PictureFieldsAreNamedAfterDatasetRecordAndField) {
  const std::string Png = EncodePng(SampleBitmap(20, 10));
  const std::string Jpeg = EncodeJpeg(SampleBitmap(20, 10, true));
  auto MakePhotos = [&] {
    auto D = std::make_unique<TMemoryDataSet>(
        std::vector<TFieldDef>{{u"ID", ftInteger}, {u"Photo", ftGraphic}, {u"Dir", ftString}});
    // Rows count from 0 and records from 1: R == 1 is record 2 with the null, R == 2 is record 3,
    // R == 6 is record 7 with the JPEG.
    for (int R = 0; R < 7; ++R) {
      D->AddInteger(40 + R);
      if (R == 1)
        D->AddNull();
      else if (R == 2)
        D->AddBytes("random bytes that are no picture");
      else
        D->AddBytes(R == 6 ? Jpeg : Png);
      D->AddText(R == 0 ? u"../../etc/pass<wd>" : u"x");
      D->Post();
    }
    D->Open();
    return D;
  };
  // Equal content in both, so the letter in a file name can come only from the position in Sets,
  // which holds plain pointers to these two owners.
  auto A = MakePhotos(), B = MakePhotos();
  std::vector<TDataSet*> Sets{A.get(), B.get()};
  // Runs leave the datasets where the tags moved them.
  auto Render = [&](const std::u16string& Template, std::vector<TDataSet*> DataSets) {
    A->First();
    B->First();
    // Qualified because the lambda hides the fixture's method of the same name.
    return TRenderTest::Render(Template, DataSets);
  };

  // Default name: dataset letter, current record number, underscore, field name; the extension
  // follows the picture's format.
  EXPECT_EQ(Render(u"\\\\A.Photo\\\\", Sets), Link("A1_Photo.png"));
  EXPECT_EQ(Render(u"\\\\A.Photo:namefield=ID\\\\", Sets), Link("40.png"));
  // Quoted text and field values are joined. The ".x" does not count as an extension, so .png is
  // still added.
  EXPECT_EQ(Render(u"\\\\A.Photo:namefield=\"pic_\" + ID + \".x\"\\\\", Sets),
            Link("pic_40.x.png"));
  // Data cannot send the file out of the report's folder.
  EXPECT_EQ(Render(u"\\\\A.Photo:namefield=\"pic_\" + ID + Dir\\\\", Sets), Link("passwd.png"));
  // The joined name is "pic_40../../etc/pass<wd>"; what follows the last slash stays and loses <
  // and >, which leaves passwd.
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "../../etc/pass<wd>.png"));
  EXPECT_TRUE(std::filesystem::exists(Dir.File("passwd.png")));

  // Record 2 is null: empty; record 3 no picture.
  EXPECT_EQ(Render(u"[\\\\next(A)\\\\\\\\A.Photo\\\\]", Sets), u"[]");
  EXPECT_EQ(Render(u"\\\\next(A)\\\\\\\\next(A)\\\\\\\\A.Photo\\\\", Sets), u"Bad picture format.");
  // Record 7 of the second dataset holds a JPEG.
  std::u16string Moves;
  for (int I = 0; I < 6; ++I) Moves += u"\\\\next(B)\\\\";
  EXPECT_EQ(Render(Moves + u"\\\\B.Photo\\\\", Sets), Link("B7_Photo.jpg"));
  EXPECT_TRUE(LooksLikeJpeg(ReadBytes(Dir.File("B7_Photo.jpg"))));

  // The name asked of the application.
  Rep.SetOnUserCalc([](DEZIDizezu2*, std::u16string& CalcStr, bool& Replace) {
    // Replace tells the engine to take the new text; other strings pass unchanged. Of "from/app"
    // the part behind the slash becomes the name.
    if (CalcStr == u"???") CalcStr = u"from/app", Replace = true;
  });
  EXPECT_EQ(Render(u"\\\\A.Photo:namefield=???\\\\", Sets), Link("app.png"));
  // A picture tag has no dataset to read a field from.
  Rep.SetVariables({u"Logo=" + U16(Dir.Write("logo.png", Png))});
  EXPECT_EQ(Render(u"\\\\picture(Logo):namefield=ID\\\\", {}), Link("unknown dataset.png"));
}

TEST_F(PictureTags, BinaryBlobsArePicturesOnlyWhenMarked) {
  const std::string Png = EncodePng(SampleBitmap(8, 8));
  auto D = std::make_unique<TMemoryDataSet>(std::vector<TFieldDef>{{u"Data", ftBlob}});
  D->AddBytes(Png);
  D->Post();
  D->Open();
  // Written as memo text by default (the PNG signature's "PNG" shows).
  EXPECT_NE(Render(u"\\\\A.Data\\\\", {D.get()}).find(u"PNG"), std::u16string::npos);
  // The variable carries the field's name and the value image; both match without regard to case.
  Rep.SetVariables({u"data=IMAGE"});
  EXPECT_EQ(Render(u"\\\\A.Data\\\\", {D.get()}), Link("A1_Data.png"));
}

TEST_F(PictureTags, FieldsFromSqliteAndCsv) {
  const std::string Jpeg = EncodeJpeg(SampleBitmap(32, 24, true));
  const std::string Db = Dir.File("pics.db");
  sqlite3* H = nullptr;
  ASSERT_EQ(sqlite3_open(Db.c_str(), &H), SQLITE_OK);
  sqlite3_exec(H, "CREATE TABLE p(id INTEGER, photo BLOB, logo GRAPHIC)", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* S = nullptr;
  sqlite3_prepare_v2(H, "INSERT INTO p VALUES(1, ?, ?)", -1, &S, nullptr);
  // SQLITE_STATIC makes SQLite use the caller's buffer without a copy, so Jpeg must stay unchanged
  // until the step is done.
  sqlite3_bind_blob(S, 1, Jpeg.data(), int(Jpeg.size()), SQLITE_STATIC);
  sqlite3_bind_blob(S, 2, Jpeg.data(), int(Jpeg.size()), SQLITE_STATIC);
  ASSERT_EQ(sqlite3_step(S), SQLITE_DONE);
  sqlite3_finalize(S);
  sqlite3_close(H);
  auto Q = LoadSqliteQuery(U16(Db), "SELECT id, photo, logo FROM p");
  // Needed for photo, declared BLOB; logo is declared GRAPHIC and is a picture without it.
  Rep.SetVariables({u"photo=image"});
  auto P = Picts(Render(u"\\\\A.photo:insertinrtf\\\\\\\\A.logo:insertinrtf;w=16\\\\", {Q.get()}));
  ASSERT_EQ(P.size(), 2u);
  EXPECT_EQ(P[0].Bytes, Jpeg);
  // 16 points are 320 twips, half the natural 32 * 20 = 640.
  EXPECT_EQ(P[1].GoalW, 320);

  Dir.Write("face.png", EncodePng(SampleBitmap(5, 4)));
  // The cell holds a bare file name, found beside the CSV; the header's ":graphic" makes the
  // column a picture field.
  Dir.Write("faces.csv", "Name,Face:graphic\nAnn,face.png\n");
  auto Csv = LoadCsvDataSet(U16(Dir.File("faces.csv")));
  P = Picts(Render(u"\\\\A.Face:insertinrtf\\\\", {Csv.get()}));
  ASSERT_EQ(P.size(), 1u);
  EXPECT_TRUE(DecodePng(P[0].Bytes) == SampleBitmap(5, 4));
}

TEST(SafePictureFileName, KeepsTheNameInsideItsFolder) {
  // The part behind the last slash or backslash is kept, then pairs of dots, the tab and
  // characters such as : * ? are removed. Single dots inside a name stay, as in win.ini, while
  // "x/.." leaves an empty string.
  const struct {
    const char16_t* In;
    const char16_t* Out;
  } kCases[] = {
      {u"photo", u"photo"},
      {u"../../etc/passwd", u"passwd"},
      {u"..\\..\\win.ini", u"win.ini"},
      {u"a..b", u"ab"},
      {u"...", u""},
      {u"..", u""},
      {u"x/..", u""},
      {u"a:b*c?d\"e<f>g|h", u"abcdefgh"},
      {u"tab\there", u"tabhere"},
      {u"Žluťoučký kůň 1.5", u"Žluťoučký kůň 1.5"},
  };
  for (const auto& C : kCases) EXPECT_EQ(SafePictureFileName(C.In), C.Out) << ToUtf8(C.In);
}

}  // namespace
