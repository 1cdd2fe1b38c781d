// A large report goes to its file in pieces while it is made: the same bytes as a report held
// whole, the size limit counting what already went out, and a failed run leaving the target as
// it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/report/render_fixture.h"

namespace {

class SpillReport : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    std::vector<std::vector<TVariant>> OrderRows, LineRows;
    // Characters the page lacks: a surrogate pair, and one split between two records (a
    // piece may end after the first half).
    const std::u16string High(1, char16_t(0xD83D)), Low(1, char16_t(0xDE00));
    const std::u16string Names[] = {Low + u"caf\u00e9", u"\u20ac rate", u"smile \U0001F600",
                                    u"plain text" + High};
    for (int I = 1; I <= 60; ++I) {
      OrderRows.push_back({I, TVariant(Names[I % 4])});
      for (int L = 1; L <= I % 3; ++L) LineRows.push_back({I, L * 1.25});
    }
    Orders = MakeDataSet({{u"Id", ftInteger}, {u"Name", ftString}}, OrderRows, u"Orders");
    Lines = MakeDataSet({{u"OrderId", ftInteger}, {u"Amount", ftFloat}}, LineRows, u"Lines");
    Rep.SetOnReportProcess([this](DEZIDizezu2*, int, bool&) { SeeTemporaryFiles(); });
  }

  // The files in the output folder other than the report, while the run goes on.
  void SeeTemporaryFiles() {
    for (const auto& E : std::filesystem::directory_iterator(Dir.Path()))
      if (E.path().filename() != "out.txt") Seen.insert(E.path().filename().string());
  }

  // The report's bytes, made whole in memory (an event that wants the whole text) or in pieces.
  std::string Bytes(const std::u16string& Template, bool Pieces) {
    Seen.clear();
    Run.SpillPieceChars = 7;  // odd: pieces end anywhere, inside surrogate pairs too
    if (Pieces)
      Rep.SetOnModifyBeforeSave(nullptr);
    else
      Rep.SetOnModifyBeforeSave([](DEZIDizezu2*, std::u16string&) {});
    // The lines section follows the orders without going back to the first line.
    Lines->First();
    Render(Template, {Orders, Lines});
    EXPECT_EQ(Seen.empty(), !Pieces) << "pieces go to a temporary file beside the report";
    return ReadBytes(Dir.File("out.txt"));
  }

  TMemoryDataSet* Orders = nullptr;
  TMemoryDataSet* Lines = nullptr;
  std::set<std::string> Seen;
};

TEST_F(SpillReport, PiecesGiveTheBytesOfTheWholeReport) {
  const struct {
    TTemplateFormat Format;
    std::u16string Template;
  } kCases[] = {
      {tfText, u"\\\\scan(A)\\\\\\\\A.Name\\\\\\\\endscan(A)\\\\"},
      {tfText, u"head\r\n\\\\scan(A)\\\\\\\\A.Id\\\\ \\\\A.Name\\\\\r\n\\\\endscan(A)\\\\tail"},
      // Master-detail with totals, a footer and padding rows after the data.
      {tfText,
       u"\\\\scan(A);calc(Id)\\\\#\\\\A.Id\\\\ \\\\A.Name\\\\:"
       u"\\\\scan(B);nofirst;while(B.OrderId = A.Id)\\\\ \\\\B.Amount:0.00\\\\\\\\endscan(B)\\\\"
       u"\r\n\\\\scanfooter(A)\\\\sum \\\\=Sum[A.Id]\\\\\r\n\\\\endscan(A)\\\\"
       u"\\\\scan(C);minrows(40)\\\\pad \\\\endscan(C)\\\\"},
      {tfRTF,
       u"{\\rtf1\\ansi\\ansicpg1252 \\\\scan(A)\\\\\\\\A.Name\\\\"
       u"\\\\iif(A.Id > 30)\\\\ late\\\\endiif\\\\\\par \\\\endscan(A)\\\\}"},
  };
  for (const auto& C : kCases) {
    Rep.SetTemplateFormat(C.Format);
    const std::string Whole = Bytes(C.Template, false);
    EXPECT_GT(Whole.size(), 300u);
    EXPECT_EQ(Bytes(C.Template, true), Whole) << ToUtf8(C.Template);
  }
}

// One row per order: enough for many pieces of 16 characters.
constexpr std::u16string_view kRows =
    u"\\\\scan(A)\\\\\\\\A.Id\\\\ \\\\A.Name\\\\\r\n\\\\endscan(A)\\\\";

TEST_F(SpillReport, SizeLimitCountsWhatWentOut) {
  Run.SpillPieceChars = 16;
  Rep.MaxReportSize = 500;
  EXPECT_EQ(RenderError(std::u16string(kRows), {Orders}),
            u"The report is larger than the report size limit of 500 characters.");
  EXPECT_FALSE(Seen.empty());
  EXPECT_TRUE(std::filesystem::is_empty(Dir.Path())) << "nothing written, nothing left";
}

// Stopped half-way, by an abort or by a write that fails: the earlier report stays, the pieces
// are gone, and a failed write says why as a save always did.
TEST_F(SpillReport, AStoppedRunLeavesTheEarlierReport) {
  Dir.Write("out.txt", "earlier report");
  const auto ExpectOnlyTheEarlierReport = [this] {
    EXPECT_EQ(ReadBytes(Dir.File("out.txt")), "earlier report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
  };
  Run.SpillPieceChars = 16;
  Rep.SetOnReportProcess([this](DEZIDizezu2*, int RecNbr, bool& Abort) {
    SeeTemporaryFiles();
    Abort = RecNbr == 40;
  });
  EXPECT_EQ(RenderError(std::u16string(kRows), {Orders}), u"Action aborted.");
  EXPECT_FALSE(Seen.empty());
  ExpectOnlyTheEarlierReport();

  Rep.SetOnReportProcess([this](DEZIDizezu2*, int, bool&) { SeeTemporaryFiles(); });
  Seen.clear();
  std::u16string Message;
  {
    const TFileSizeLimit Limit(100);
    Message = RenderError(std::u16string(kRows), {Orders});
  }
  EXPECT_EQ(Message, u"Error during saving file \"" + Rep.OutputFile() +
                         u"\".\r\nYou do not have access rights, target directory does not exist "
                         u"or target file is already opened in other application.\r\nFile too "
                         u"large.");
  EXPECT_FALSE(Seen.empty());
  ExpectOnlyTheEarlierReport();
}

}  // namespace
