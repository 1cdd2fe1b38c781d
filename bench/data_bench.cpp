// The dataset layer at 10 000 to 1 000 000 records: loading CSV and SQLite, and walking the
// records reading every field, each next to a baseline that only scans the input (memchr over
// the CSV text, stepping the SQLite statement).
//
// At a million records the loaders' buffers pass glibc's mmap threshold, so every iteration
// takes fresh pages from the kernel and pays their first-touch faults (costly on a virtual
// machine). To compare the per-record cost alone, run with
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "data/dataset.h"

namespace {

std::string MakeCsv(int64_t Records) {
  std::string S = "Id:integer,Name,Price:float,Added:date,Active:boolean\n";
  S.reserve(size_t(Records) * 48);
  for (int64_t I = 0; I < Records; ++I) {
    S += std::to_string(I);
    S += ",Customer number ";
    S += std::to_string(I % 977);
    S += ",";
    S += std::to_string(I % 1000);
    S += ".25,2024-0";
    S += char('1' + I % 9);
    S += "-1";
    S += char('0' + I % 10);
    S += I % 2 ? ",true\n" : ",false\n";
  }
  return S;
}

void BM_CsvBaselineMemchr(benchmark::State& State) {
  std::string Csv = MakeCsv(State.range(0));
  for (auto _ : State) {
    size_t Lines = 0;
    for (const char* P = Csv.data();
         (P = static_cast<const char*>(std::memchr(P, '\n', Csv.data() + Csv.size() - P))); ++P)
      ++Lines;
    benchmark::DoNotOptimize(Lines);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.SetBytesProcessed(State.iterations() * int64_t(Csv.size()));
}

void BM_CsvLoad(benchmark::State& State) {
  std::string Csv = MakeCsv(State.range(0));
  for (auto _ : State) {
    auto DS = ParseCsvDataSet(Csv, u"");
    benchmark::DoNotOptimize(DS->RecordCount());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.SetBytesProcessed(State.iterations() * int64_t(Csv.size()));
}

// Every field of every record, through field pointers resolved once (the engine's fast path).
void BM_ReadAllFieldsByPointer(benchmark::State& State) {
  auto DS = ParseCsvDataSet(MakeCsv(State.range(0)), u"");
  std::vector<TField*> Fields;
  for (int I = 0; I < DS->FieldCount(); ++I) Fields.push_back(&DS->Fields(I));
  for (auto _ : State) {
    size_t Sum = 0;
    for (DS->First(); !DS->Eof(); DS->Next()) {
      Sum += size_t(Fields[0]->AsInteger());
      Sum += Fields[1]->AsString().size();
      Sum += size_t(Fields[2]->AsFloat());
      Sum += size_t(Fields[3]->AsDateTime());
      Sum += Fields[4]->IsNull() ? 0 : 1;
    }
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0) * 5);
}

// The same with a lookup by name for every field read (what a field tag costs without caching).
void BM_ReadAllFieldsByName(benchmark::State& State) {
  auto DS = ParseCsvDataSet(MakeCsv(State.range(0)), u"");
  for (auto _ : State) {
    size_t Sum = 0;
    for (DS->First(); !DS->Eof(); DS->Next()) {
      Sum += size_t(DS->FieldByName(u"Id").AsInteger());
      Sum += DS->FieldByName(u"Name").AsString().size();
      Sum += size_t(DS->FieldByName(u"Price").AsFloat());
      Sum += size_t(DS->FieldByName(u"Added").AsDateTime());
      Sum += DS->FieldByName(u"Active").IsNull() ? 0 : 1;
    }
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0) * 5);
}

// A database file with Records rows, made once per size.
std::string MakeDatabase(int64_t Records) {
  std::string Path =
      (std::filesystem::temp_directory_path() /
       ("tagsift-bench-" + std::to_string(::getpid()) + "-" + std::to_string(Records) + ".db"))
          .string();
  if (std::filesystem::exists(Path)) return Path;
  sqlite3* Db = nullptr;
  sqlite3_open(Path.c_str(), &Db);
  sqlite3_exec(Db,
               "CREATE TABLE t (id INTEGER, name VARCHAR(40), price DECIMAL(10,2), added DATE, "
               "active BOOLEAN);"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* Ins = nullptr;
  sqlite3_prepare_v2(Db, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", -1, &Ins, nullptr);
  for (int64_t I = 0; I < Records; ++I) {
    std::string Name = "Customer number " + std::to_string(I % 977);
    std::string Date =
        "2024-0" + std::string(1, char('1' + I % 9)) + "-1" + std::string(1, char('0' + I % 10));
    sqlite3_bind_int64(Ins, 1, I);
    sqlite3_bind_text(Ins, 2, Name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(Ins, 3, double(I % 1000) + 0.25);
    sqlite3_bind_text(Ins, 4, Date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(Ins, 5, int(I % 2));
    sqlite3_step(Ins);
    sqlite3_reset(Ins);
  }
  sqlite3_finalize(Ins);
  sqlite3_exec(Db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(Db);
  return Path;
}

void BM_SqliteBaselineStep(benchmark::State& State) {
  std::string Path = MakeDatabase(State.range(0));
  for (auto _ : State) {
    sqlite3* Db = nullptr;
    sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db, "SELECT * FROM t", -1, &S, nullptr);
    size_t Sum = 0;
    while (sqlite3_step(S) == SQLITE_ROW) {
      Sum += size_t(sqlite3_column_int64(S, 0));
      Sum += size_t(sqlite3_column_bytes(S, 1));
      Sum += size_t(sqlite3_column_double(S, 2));
      Sum += size_t(sqlite3_column_bytes(S, 3));
      Sum += size_t(sqlite3_column_int(S, 4));
    }
    sqlite3_finalize(S);
    sqlite3_close(Db);
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SqliteLoad(benchmark::State& State) {
  std::string Path = MakeDatabase(State.range(0));
  for (auto _ : State) {
    auto DS = LoadSqliteQuery(std::u16string(Path.begin(), Path.end()), "SELECT * FROM t");
    benchmark::DoNotOptimize(DS->RecordCount());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

#define SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CsvBaselineMemchr) SIZES;
BENCHMARK(BM_CsvLoad) SIZES;
BENCHMARK(BM_ReadAllFieldsByPointer) SIZES;
BENCHMARK(BM_ReadAllFieldsByName) SIZES;
BENCHMARK(BM_SqliteBaselineStep) SIZES;
BENCHMARK(BM_SqliteLoad) SIZES;

}  // namespace

BENCHMARK_MAIN();
