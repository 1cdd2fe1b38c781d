// Master-detail reports end to end: orders and their lines read from the example shop database
// (examples/shop.sql) with SQLite queries, a detail section that follows its order through
// nofirst and while, running totals per order and over all orders, inline conditions and the
// amount in words; as a text template and as an RTF template. The catalogue example adds
// pictures from a GRAPHIC column and barcodes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/bitmap.h"
#include "platform/files.h"
#include "tests/report/render_fixture.h"
#include "tests/support/files.h"

namespace {

const std::string kExamples = std::string(TAGSIFT_TEST_DATA) + "/../../examples/";

class MasterDetail : public TRenderTest {
 protected:
  static void SetUpTestSuite() {
    DbDir = std::make_unique<TTempDir>();
    DbPath = DbDir->File("shop.db");
    const std::optional<std::string> Script = ReadWholeFile(FromUtf8(kExamples + "shop.sql"));
    ASSERT_TRUE(Script);
    sqlite3* H = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath.c_str(), &H), SQLITE_OK);
    char* Err = nullptr;
    const int Rc = sqlite3_exec(H, Script->c_str(), nullptr, nullptr, &Err);
    sqlite3_close(H);
    ASSERT_EQ(Rc, SQLITE_OK) << (Err ? Err : "");
  }
  static void TearDownTestSuite() { DbDir.reset(); }

  void SetUp() override {
    TRenderTest::SetUp();
    Orders = LoadSqliteQuery(FromUtf8(DbPath),
                             "SELECT o.id, o.number, c.name AS customer, o.paid FROM orders o "
                             "JOIN customers c ON c.id = o.customer_id ORDER BY o.id",
                             u"Orders");
    Lines = LoadSqliteQuery(FromUtf8(DbPath), "SELECT * FROM invoice_lines ORDER BY order_id, code",
                            u"Lines");
  }

  static inline std::unique_ptr<TTempDir> DbDir;
  static inline std::string DbPath;
  std::unique_ptr<TMemoryDataSet> Orders, Lines;
};

TEST_F(MasterDetail, TextTemplateWithTotalsConditionsAndWords) {
  SetAnsiCodePage(1250);  // the Central European page holds every customer's name
  const std::u16string Template =
      u"\\\\info(DefaultCalcFormat=0.00)\\\\Orders\r\n"
      u"\\\\scan(A);sep(--\r\n)\\\\\r\n"
      u"\\\\A.number\\\\ \\\\A.customer\\\\\\\\iif(A.paid)\\\\ paid\\\\elseiif\\\\ "
      u"open\\\\endiif\\\\\r\n"
      u"\\\\scan(B);nofirst;while(B.order_id = A.id);calc(Total=B.line_total)\\\\\r\n"
      u"  \\\\B.code\\\\ \\\\B.qty:>3:\\\\ \\\\B.line_total:0.00\\\\\r\n"
      u"\\\\endscan(B)\\\\\r\n"
      u"  = \\\\=Sum[Total]\\\\ (\\\\numtotext(=Sum[Total]):long;;EN\\\\)\r\n"
      u"\\\\endscan(A)\\\\\r\n"
      u"All \\\\=GrandSum[Total]\\\\ in \\\\=GrandCount[Total]:0\\\\ lines\r\n";
  EXPECT_EQ(Render(Template, {Orders.get(), Lines.get()}),
            u"Orders\r\n"
            u"2024-0001 Alice Johnson paid\r\n"
            u"  NBK-03   5 31.00\r\n"
            u"  PEN-01   2 49.80\r\n"
            u"  STK-07   1 3.20\r\n"
            u"  = 84.00 (Eighty Four Dollars)\r\n"
            u"--\r\n"
            u"2024-0002 Bořivoj Dvořák paid\r\n"
            u"  BAG-05   1 15.75\r\n"
            u"  MUG-02   4 34.00\r\n"
            u"  = 49.75 (Forty Nine Dollars Seventy Five Cents)\r\n"
            u"--\r\n"
            u"2024-0003 Alice Johnson open\r\n"
            u"  CAL-06   1 19.99\r\n"
            u"  INK-04   3 31.35\r\n"
            u"  = 51.34 (Fifty One Dollars Thirty Four Cents)\r\n"
            u"--\r\n"
            u"2024-0004 Jürgen Weiß paid\r\n"
            u"  GFT-08   2 100.00\r\n"
            u"  NBK-03  10 55.80\r\n"
            u"  PEN-01   1 24.90\r\n"
            u"  = 180.70 (One Hundred Eighty Dollars Seventy Cents)\r\n"
            u"--\r\n"
            u"2024-0005 Zoë Martin open\r\n"
            u"  BAG-05   1 14.18\r\n"
            u"  MUG-02   2 15.30\r\n"
            u"  STK-07   3 8.64\r\n"
            u"  = 38.12 (Thirty Eight Dollars Twelve Cents)\r\n"
            u"--\r\n"
            u"2024-0006 Emma O'Brien open\r\n"
            u"  NBK-03   1 6.20\r\n"
            u"  PEN-01   1 24.90\r\n"
            u"  = 31.10 (Thirty One Dollars Ten Cents)\r\n"
            u"All 435.01 in 15 lines\r\n");
}

TEST_F(MasterDetail, SectionOptionsOnTheDetail) {
  // Only lines of more than one piece, at most two per order, padded to two rows. A padding
  // row shows the record the detail stopped at: the next order's first line after the while
  // condition ended the section, nothing after the end of the data.
  const std::u16string Template =
      u"\\\\scan(A);newline\\\\\\\\A.id\\\\:"
      u"\\\\scan(B);nofirst;while(B.order_id = A.id);skipif(B.qty < 2);maxrows(2);minrows(2);"
      u"sep(,)\\\\[\\\\B.code\\\\]\\\\endscan(B)\\\\"
      // maxrows may stop early: move on to the next order's first line.
      u"\\\\scan(B);nofirst;while(B.order_id = A.id)\\\\\\\\endscan(B)\\\\"
      u"\\\\endscan(A)\\\\";
  EXPECT_EQ(Render(Template, {Orders.get(), Lines.get()}),
            u"1:[NBK-03],[PEN-01]\\line 2:[MUG-02],[CAL-06]\\line 3:[INK-04],[GFT-08]\\line "
            u"4:[GFT-08],[NBK-03]"
            u"\\line 5:[MUG-02],[STK-07]\\line 6:[][]");
}

TEST_F(MasterDetail, RtfTemplateEscapesValuesAndKeepsItsCodes) {
  Rep.SetTemplateFormat(tfRTF);
  Rep.SetDefaultCharset(238);
  const std::u16string Template =
      u"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}}\r\n"
      u"\\\\scan(A);noifempty;newpar\\\\{\\b \\\\A.customer\\\\}\\par \r\n"
      u"\\\\scan(B);nofirst;while(B.order_id = A.id);calc(Tot=B.line_total)\\\\"
      u"\\\\B.product\\\\\\tab \\\\B.line_total:#,##0.00\\\\\\line \r\n"
      u"\\\\endscan(B)\\\\\\\\iif(Sum[Tot] > 100)\\\\\\i large\\i0 "
      u"\\\\endiif\\\\\\\\endscan(A)\\\\}";
  const std::u16string Report = Render(Template, {Orders.get(), Lines.get()});
  EXPECT_TRUE(
      Report.starts_with(u"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Arial;}}{\\b Alice Johnson}"))
      << ToUtf8(Report);
  EXPECT_NE(Report.find(u"{\\b Bo\\u345?ivoj Dvo\\u345?\\u225?k}\\par "
                        u"Canvas tote bag\\tab 15.75\\line Coffee mug \"Tagsift\"\\tab 34.00\\line "
                        u"\\par {\\b Alice Johnson}\\par "),
            std::u16string::npos)
      << ToUtf8(Report);
  EXPECT_NE(Report.find(u"pen\\tab 24.90\\line \\i large\\i0 \\par {\\b Zo\\u235? Martin}"),
            std::u16string::npos)
      << ToUtf8(Report);
  EXPECT_TRUE(
      Report.ends_with(u"\\par {\\b Emma O'Brien}\\par Notebook A5, dotted\\tab 6.20\\line "
                       u"Fountain pen\\tab 24.90\\line }"))
      << ToUtf8(Report);
}

size_t Count(std::u16string_view Text, std::u16string_view What) {
  size_t N = 0;
  for (size_t P = Text.find(What); P != std::u16string_view::npos; P = Text.find(What, P + 1)) ++N;
  return N;
}

TEST_F(MasterDetail, CatalogueExampleEmbedsAndLinksPicturesAndBarcodes) {
  Rep.SetTemplateFormat(tfRTF);
  const auto Products = LoadSqliteQuery(
      FromUtf8(DbPath), "SELECT code, name, price, picture FROM products ORDER BY id", u"Products");
  const std::optional<std::string> Template = ReadWholeFile(FromUtf8(kExamples + "catalog.rtf"));
  ASSERT_TRUE(Template);
  const std::u16string Report = Render(DecodeAnsi(*Template), {Products.get()});
  // Three of the eight products have a picture: embedded once and linked once each; every
  // product gets its barcode.
  EXPECT_EQ(Count(Report, u"\\pngblip"), 3u + 8u);
  EXPECT_EQ(Count(Report, u"INCLUDEPICTURE"), 3u);
  for (const char* Name : {"A1_picture.png", "A2_picture.png", "A3_picture.png"}) {
    EXPECT_NE(Report.find(u"INCLUDEPICTURE \"" + FromUtf8(Name) + u"\""), std::u16string::npos)
        << Name;
    // The 16-pixel pictures enlarged to 0.8 cm (30 pixels at 96 per inch).
    EXPECT_EQ(DecodePng(ReadBytes(Dir.File(Name))).Height(), 30) << Name;
  }
  EXPECT_FALSE(std::filesystem::exists(Dir.File("A4_picture.png")));  // a null picture
  EXPECT_NE(Report.find(u"{\\b Gift card}\\tab 50.00\\par"), std::u16string::npos);
}

}  // namespace
