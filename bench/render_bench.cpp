// Report generation speed: a field-heavy record part (ten field tags of every common type)
// rendered once per record, as a scan section does, over 10 000, 100 000 and 1 000 000
// records from memory and from SQLite, for a text and an RTF template. The baseline reads the
// same rows (every field's text) without a template. Counters: records/s and field tags/s;
// growth is linear when records/s stays flat as the count grows tenfold.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "report/report_run.h"

namespace {

// Has to equal the number of field tags in both parts below, since it only scales the tags/s
// counter and nothing checks it against them. Both hold ten: the record number, the seven fields,
// and Name and Qty a second time with a width.
constexpr int kTagsPerRecord = 10;

// A tag stands between pairs of backslashes, and C++ escaping doubles them again, so four in the
// source are two in the template. The tags cover plain fields, a number format, a yes;no choice, a
// date format and padded widths.
const std::u16string kTextPart =
    u"\\\\A.#\\\\;\\\\A.Code\\\\;\\\\A.Name\\\\;\\\\A.Qty\\\\;\\\\A.Price:#,##0.00\\\\;"
    u"\\\\A.Paid:yes;no\\\\;\\\\A.Ordered:dd.mm.yyyy\\\\;\\\\A.City\\\\;\\\\A.Name:<12:\\\\;"
    u"\\\\A.Qty:>6:\\\\\r\n";
// The same ten tags in the same order inside a table row, so the two kinds of template can be
// compared. Six backslashes before "cell" are three in the text: two close the tag and the third
// starts \cell.
const std::u16string kRtfPart =
    u"\\trowd\\cellx1000\\cellx3000 \\\\A.#\\\\\\cell \\\\A.Code\\\\\\cell \\\\A.Name\\\\"
    u"\\cell \\\\A.Qty\\\\\\cell {\\b \\\\A.Price:#,##0.00\\\\}\\cell \\\\A.Paid:yes;no\\\\"
    u"\\cell \\\\A.Ordered:dd.mm.yyyy\\\\\\cell \\\\A.City\\\\\\cell \\\\A.Name:<12:\\\\"
    u"\\cell \\\\A.Qty:>6:\\\\\\cell \\row\r\n";

// The order is a contract with MemoryRows, whose Add calls fill a row by position and not by name.
// A field added or moved here needs the same change there.
std::vector<TFieldDef> Fields() {
  return {{u"Code", ftString},  {u"Name", ftString},  {u"Qty", ftInteger}, {u"Price", ftFloat},
          {u"Paid", ftBoolean}, {u"Ordered", ftDate}, {u"City", ftString}};
}

const char16_t* kCities[] = {u"Praha", u"Berlin", u"M\u00fcnchen", u"Cork", u"Paris"};

std::unique_ptr<TMemoryDataSet> MemoryRows(int N) {
  auto D = std::make_unique<TMemoryDataSet>(Fields(), u"Orders");
  D->Reserve(size_t(N));
  for (int I = 0; I < N; ++I) {
    // A letter and a digit that cycle separately: row 27 gives 27 % 26 = 1 and 27 % 10 = 7, so its
    // code is "CB-7".
    D->AddText(u"C" + std::u16string(1, char16_t(u'A' + I % 26)) + u"-" +
               std::u16string(1, char16_t(u'0' + I % 10)));
    // Every third row, starting with row 0, gets a name with characters that code page 1252 lacks,
    // so the text work is not all plain ASCII.
    D->AddText(I % 3 ? u"Alice Johnson" : u"Bo\u0159ivoj Dvo\u0159\u00e1k");
    D->AddInteger(I % 97);
    D->AddFloat(I * 1.25);
    D->AddBoolean(I % 2);
    // The date column is filled as a float. The value runs from 45000 to 47999 and then starts
    // again.
    D->AddFloat(45000 + I % 3000);
    D->AddText(kCities[I % 5]);
    D->Post();
  }
  D->Open();
  return D;
}

// A database file with N rows, made once per size.
std::string SqliteFile(int N) {
  // Lives as long as the process, so the benchmarks that ask for the same N share one file.
  static std::map<int, std::string> Made;
  auto It = Made.find(N);
  if (It != Made.end()) return It->second;
  const std::string Path =
      (std::filesystem::temp_directory_path() /
       ("tagsift_render_bench_" + std::to_string(getpid()) + "_" + std::to_string(N) + ".db"))
          .string();
  // A leftover file of the same name would already hold table o and make CREATE TABLE fail.
  std::filesystem::remove(Path);
  sqlite3* Db = nullptr;
  sqlite3_open(Path.c_str(), &Db);
  // BEGIN puts all the inserts into one transaction. Without it SQLite would commit each row on
  // its own, which is very slow for a million rows.
  sqlite3_exec(Db,
               "CREATE TABLE o (Code VARCHAR(8), Name VARCHAR(40), Qty INTEGER, Price REAL, "
               "Paid BOOLEAN, Ordered DATE, City VARCHAR(20));"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* S = nullptr;
  sqlite3_prepare_v2(Db, "INSERT INTO o VALUES (?,?,?,?,?,?,?)", -1, &S, nullptr);
  for (int I = 0; I < N; ++I) {
    const std::string Code = "C" + std::string(1, char('A' + I % 26)) + "-" + char('0' + I % 10);
    // Code dies at the end of this pass, so SQLite is told to take its own copy. The literals
    // bound below outlive the statement and go in without one.
    sqlite3_bind_text(S, 1, Code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(S, 2, I % 3 ? "Alice Johnson" : "Bo\xC5\x99ivoj Dvo\xC5\x99\xC3\xA1k", -1,
                      SQLITE_STATIC);
    sqlite3_bind_int(S, 3, I % 97);
    sqlite3_bind_double(S, 4, I * 1.25);
    sqlite3_bind_int(S, 5, I % 2);
    sqlite3_bind_text(S, 6, "2023-03-14", -1, SQLITE_STATIC);
    sqlite3_bind_text(S, 7, I % 2 ? "Praha" : "Cork", -1, SQLITE_STATIC);
    sqlite3_step(S);
    // A stepped statement must be reset before new values can be bound for the next row.
    sqlite3_reset(S);
  }
  // Must come before sqlite3_close, which refuses to close a connection that still has a prepared
  // statement.
  sqlite3_finalize(S);
  sqlite3_exec(Db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(Db);
  Made[N] = Path;
  return Path;
}

std::unique_ptr<TDataSet> Rows(bool FromSqlite, int N) {
  if (!FromSqlite) return MemoryRows(N);
  return LoadSqliteQuery(FromUtf8(SqliteFile(N)), "SELECT * FROM o", u"Orders");
}

// The record part once per record, as a section over A expands it.
size_t RenderRecords(DEZIDizezu2& Rep, TDataSet& D, const std::u16string& Part) {
  engine::TReportRun& Run = engine::TReportRun::Of(Rep);
  // Empties all data set slots and their end flags first, so that slot 0, which the template calls
  // A, is the only one filled.
  Run.DS.fill(nullptr);
  Run.DS_eof.fill(false);
  Run.DS[0] = &D;
  std::u16string Out;
  // The output of all records is kept in one growing string, so its memory growth is part of the
  // measured time.
  for (Run.GoFirst(0); Run.HasRecord(0); Run.GoNext(0)) Out += Run.ProcessBlock(Part);
  return Out.size();
}

void Render(benchmark::State& State, bool FromSqlite, bool Rtf) {
  // Fixed here, as are the en_US formats below, so the result does not depend on the locale of the
  // machine.
  SetAnsiCodePage(1252);
  const int N = int(State.range(0));
  // Memory rows are built once, before the timed loop. For SQLite this stays null and the loop
  // loads its own rows, so exactly one of Preloaded and Loaded is set.
  std::unique_ptr<TDataSet> Preloaded = FromSqlite ? nullptr : Rows(false, N);
  for (auto _ : State) {
    // SQLite runs include the query; memory runs start from loaded rows.
    std::unique_ptr<TDataSet> Loaded = FromSqlite ? Rows(true, N) : nullptr;
    TDataSet& D = FromSqlite ? *Loaded : *Preloaded;
    DEZIDizezu2 Rep;
    Rep.FormatSettings = LocaleFormatSettings("en_US");
    // The part is passed as a string, not read from a template file, so its kind is set directly.
    engine::TReportRun::Of(Rep).FTxtTemplate = !Rtf;
    benchmark::DoNotOptimize(RenderRecords(Rep, D, Rtf ? kRtfPart : kTextPart));
  }
  // N is the count for one iteration; the library multiplies it by the iterations and divides by
  // the time. With N = 10000 and 0.05 s per iteration this shows 200000 records/s, and 2000000
  // tags/s below.
  State.counters["records/s"] =
      benchmark::Counter(double(N), benchmark::Counter::kIsIterationInvariantRate);
  State.counters["tags/s"] =
      benchmark::Counter(double(N) * kTagsPerRecord, benchmark::Counter::kIsIterationInvariantRate);
}

// Reading every field's text of every row: what any report of these rows costs at least.
void Baseline(benchmark::State& State, bool FromSqlite) {
  const int N = int(State.range(0));
  std::unique_ptr<TDataSet> Preloaded = FromSqlite ? nullptr : Rows(false, N);
  for (auto _ : State) {
    std::unique_ptr<TDataSet> Loaded = FromSqlite ? Rows(true, N) : nullptr;
    TDataSet& D = FromSqlite ? *Loaded : *Preloaded;
    // The sum gives the loop a result that is used, so the compiler cannot drop the reads.
    size_t Chars = 0;
    for (D.First(); !D.Eof(); D.Next())
      for (int F = 0; F < D.FieldCount(); ++F) Chars += D.Fields(F).Text().size();
    benchmark::DoNotOptimize(Chars);
  }
  State.counters["records/s"] =
      benchmark::Counter(double(N), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TextMemory(benchmark::State& S) {
  Render(S, false, false);
}
void BM_RtfMemory(benchmark::State& S) {
  Render(S, false, true);
}
void BM_TextSqlite(benchmark::State& S) {
  Render(S, true, false);
}
void BM_RtfSqlite(benchmark::State& S) {
  Render(S, true, true);
}
void BM_BaselineMemory(benchmark::State& S) {
  Baseline(S, false);
}
void BM_BaselineSqlite(benchmark::State& S) {
  Baseline(S, true);
}

// Starts with an arrow because it continues the BENCHMARK(...) expression before it. Iterations(1)
// makes one pass per size, as a pass over a million records is long enough to time alone.
#define SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BaselineMemory) SIZES;
BENCHMARK(BM_TextMemory) SIZES;
BENCHMARK(BM_RtfMemory) SIZES;
BENCHMARK(BM_BaselineSqlite) SIZES;
BENCHMARK(BM_TextSqlite) SIZES;
BENCHMARK(BM_RtfSqlite) SIZES;

}  // namespace

BENCHMARK_MAIN();
