// Pictures and barcodes in reports: 1 000 embedded 640 x 480 JPEG pictures read from a SQLite
// BLOB column, and 10 000 barcodes, each next to the codec or painter work alone (decoding
// the JPEGs, decoding and re-encoding them; drawing the barcodes and encoding them as PNG),
// so that the engine's share (hexadecimal digits, the report text, writing it) shows as a
// ratio measured in one run. One iteration each: the machine is shared.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "platform/barcode.h"
#include "platform/bitmap.h"
#include "platform/picture.h"
#include "platform/utf.h"
#include "report/RTFReport2.h"

namespace {

// Measures reports full of pictures or barcodes beside the bare codec and painter work on the same
// material. The JPEGs are made in memory and stored in a SQLite table; the picture report loads
// that table and renders it, while the decode benchmarks take the same JPEGs straight from memory.
// Both reports go through RenderToFile and overwrite one output file in a work folder of this
// process, which main removes after the last benchmark.
constexpr int kPictures = 1000;
// Rows and decode loops cycle through these by index modulo 8, so 1000 pictures use each one 125
// times.
constexpr int kDistinct = 8;
constexpr int kBarcodes = 10000;

// The folder is created on the first call and its path kept for the whole process; the process id
// keeps parallel runs apart.
std::filesystem::path WorkDir() {
  static const std::filesystem::path P = [] {
    auto D = std::filesystem::temp_directory_path() /
             ("tagsift_pictures_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(D);
    return D;
  }();
  return P;
}

// A photo-like 640 x 480 picture: smooth gradients with some texture, varied by Seed.
std::string MakeJpeg(int Seed) {
  TBitmap B(640, 480);
  // Channel sums may pass 255 and wrap in the cast: at X = 639, Y = 0, Seed = 7 the red sum is 213
  // + 217 = 430, stored as 174. The result depends on Seed alone, so runs are comparable.
  for (int Y = 0; Y < 480; ++Y)
    for (int X = 0; X < 640; ++X)
      B.SetPixel(X, Y,
                 RGBColor(uint8_t((X / 3 + Seed * 31) ^ (Y & 7)), uint8_t(Y / 2 + Seed * 17),
                          uint8_t((X + Y) / 5 + ((X * Y + Seed) % 13))));
  return EncodeJpeg(B, 85);
}

// Built on first use and never changed afterwards, so references and data pointers into it stay
// valid until the program ends.
const std::vector<std::string>& Jpegs() {
  static const std::vector<std::string> J = [] {
    std::vector<std::string> V;
    for (int I = 0; I < kDistinct; ++I) V.push_back(MakeJpeg(I));
    return V;
  }();
  return J;
}

// A database with kPictures rows of (id, photo BLOB).
std::string MakeDatabase() {
  const std::string Path = (WorkDir() / "photos.db").string();
  // Starts from an empty file, because the benchmark function can run more than once in a process
  // and CREATE TABLE would then fail.
  std::filesystem::remove(Path);
  sqlite3* Db = nullptr;
  sqlite3_open(Path.c_str(), &Db);
  sqlite3_exec(Db, "CREATE TABLE photos(id INTEGER, photo BLOB); BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* S = nullptr;
  sqlite3_prepare_v2(Db, "INSERT INTO photos VALUES(?, ?)", -1, &S, nullptr);
  for (int I = 0; I < kPictures; ++I) {
    const std::string& J = Jpegs()[size_t(I % kDistinct)];
    sqlite3_bind_int(S, 1, I + 1);
    // No copy is made: the bytes belong to the static vector behind Jpegs(), which outlives the
    // statement.
    sqlite3_bind_blob(S, 2, J.data(), int(J.size()), SQLITE_STATIC);
    sqlite3_step(S);
    // A stepped statement must be reset before new values can be bound for the next row.
    sqlite3_reset(S);
  }
  sqlite3_finalize(S);
  sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(Db);
  return Path;
}

// Renders Template (an RTF template held in memory) into the work folder; the report's size.
int64_t RenderToFile(const std::u16string& Template, std::vector<TDataSet*> Sets,
                     const TStrings& Variables) {
  DEZIDizezu2 Rep;
  Rep.SetActionAfter(aaNone);
  Rep.SetTemplateFormat(tfRTF);
  Rep.SetVariables(Variables);
  const std::string Out = (WorkDir() / "report.rtf").string();
  Rep.SetOutputFile(FromUtf8(Out));
  // The callback holds Template by reference, which is enough because Execute runs before this
  // function returns.
  Rep.SetOnGetTemplateStr([&](DEZIDizezu2*, std::u16string& T) { T = Template; });
  Rep.Execute(Sets);
  return int64_t(std::filesystem::file_size(Out));
}

void BM_ReportEmbeddedJpegsFromSqlite(benchmark::State& State) {
  const std::string Db = MakeDatabase();
  std::u16string Template = u"{\\rtf1\\ansi ";
  // One picture tag and one next(A) per row, written out instead of a scan section. The six
  // backslashes before par become three in the template: two close the tag and the third starts
  // the RTF control word.
  for (int I = 0; I < kPictures; ++I)
    Template += u"\\\\A.photo:insertinrtf\\\\\\\\next(A)\\\\\\par ";
  Template += u"}";
  int64_t Bytes = 0;
  for (auto _ : State) {
    // Loading sits inside the timed loop, so the query counts towards the result. Photos owns the
    // data set and must live until RenderToFile returns, since only a raw pointer is passed.
    auto Photos = LoadSqliteQuery(FromUtf8(Db), "SELECT id, photo FROM photos");
    Bytes = RenderToFile(Template, {Photos.get()}, {u"photo=image"});
  }
  State.SetItemsProcessed(State.iterations() * kPictures);
  State.counters["report_MB"] = double(Bytes) / 1e6;
}

void BM_JpegDecodeOnly(benchmark::State& State) {
  for (auto _ : State)
    for (int I = 0; I < kPictures; ++I)
      benchmark::DoNotOptimize(DecodeJpeg(Jpegs()[size_t(I % kDistinct)]).Width());
  State.SetItemsProcessed(State.iterations() * kPictures);
}

// Encodes at quality 100, although the source pictures were made at 85.
void BM_JpegDecodeAndEncodeOnly(benchmark::State& State) {
  for (auto _ : State)
    for (int I = 0; I < kPictures; ++I)
      benchmark::DoNotOptimize(EncodeJpeg(DecodeJpeg(Jpegs()[size_t(I % kDistinct)]), 100).size());
  State.SetItemsProcessed(State.iterations() * kPictures);
}

void BM_ReportBarcodes(benchmark::State& State) {
  std::u16string Template = u"{\\rtf1\\ansi ";
  // Numbers run from 100000 to 109999, so each barcode holds six digits; the painter benchmark
  // draws the same texts.
  for (int I = 0; I < kBarcodes; ++I)
    Template += u"\\\\barcode(\"" + FromUtf8(std::to_string(100000 + I)) +
                u"\"):type=Code128B;showcode;insertinrtf\\\\\\par ";
  Template += u"}";
  int64_t Bytes = 0;
  for (auto _ : State) Bytes = RenderToFile(Template, {}, {});
  State.SetItemsProcessed(State.iterations() * kBarcodes);
  State.counters["report_MB"] = double(Bytes) / 1e6;
}

void BM_BarcodeDrawAndPngOnly(benchmark::State& State) {
  for (auto _ : State) {
    for (int I = 0; I < kBarcodes; ++I) {
      TBitmap B(500, 120);
      TBarcodePainter P;
      P.Text = FromUtf8(std::to_string(100000 + I));
      P.Type = bcCode128B;
      P.ShowText = true;
      P.Left = P.Top = 5;
      P.Height = 110;
      // With Left at 5, a width of 485 ends at 490, inside the 500-pixel bitmap; 5 + 110 likewise
      // stays within the height of 120.
      P.FitToWidth(485);
      P.Draw(B);
      // Sizes the bitmap to the drawn bars before encoding: a drawn width of 300 would give 5 +
      // 300 + 10 = 315 pixels.
      B.Resize(P.Left + P.DrawnWidth() + 10, 125);
      benchmark::DoNotOptimize(EncodePng(B).size());
    }
  }
  State.SetItemsProcessed(State.iterations() * kBarcodes);
}

// Benchmarks run in the order registered here, so the bare work comes before the report it is
// compared with.
BENCHMARK(BM_JpegDecodeOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecodeAndEncodeOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportEmbeddedJpegsFromSqlite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarcodeDrawAndPngOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportBarcodes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Must follow the last benchmark, as the database and report live there. WorkDir creates the
  // folder if no benchmark did, so this also works when a filter selects none.
  std::filesystem::remove_all(WorkDir());
  return 0;
}
