// Throughput of the formatters that every field tag goes through, and of RTF to plain text on
// the largest corpus file next to a memchr scan of the same text (the baseline).
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/rtf2text.h"
#include "platform/utf.h"

namespace {

// Times three formatters on a value that grows with each iteration, and one RTF conversion beside
// a plain scan of the same text. The formatter benchmarks share these settings, built once at
// start-up so that building them is not timed. The two text benchmarks load and decode their input
// before the loop and skip themselves when it is empty.
const TFormatSettings kFS = LocaleFormatSettings("cs_CZ");

void BM_FormatFloatPicture(benchmark::State& State) {
  double V = 0;
  for (auto _ : State) benchmark::DoNotOptimize(FormatFloat(u"#,##0.00", V += 1.37, kFS));
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FormatFloatPicture);

void BM_FloatToStrGeneral(benchmark::State& State) {
  double V = 0;
  for (auto _ : State) benchmark::DoNotOptimize(FloatToStr(V += 1.37, kFS));
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FloatToStrGeneral);

void BM_FormatDateTime(benchmark::State& State) {
  // Steps of 0.01 change the fraction on each call and the whole part about once in 100 calls.
  double V = 45000;
  for (auto _ : State)
    benchmark::DoNotOptimize(FormatDateTime(u"dd.mm.yyyy hh:nn", V += 0.01, kFS));
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FormatDateTime);

std::u16string LargeRtf() {
  auto Bytes =
      ReadWholeFile(FromUtf8(std::string(TAGSIFT_CORPUS) + "/rtf/word_ru_cp1251_large_tables.rtf"));
  // An unreadable file gives an empty string, which callers test before timing. Page 1252 is
  // single-byte, so the decoded length can stand for the file's byte count.
  return Bytes ? DecodeCodePage(*Bytes, 1252) : std::u16string();
}

void BM_RtfToPlainText(benchmark::State& State) {
  std::u16string Rtf = LargeRtf();
  if (Rtf.empty()) return State.SkipWithError("corpus not present");
  for (auto _ : State) benchmark::DoNotOptimize(RtfToPlainText(Rtf));
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Rtf.size()));
}
BENCHMARK(BM_RtfToPlainText)->Unit(benchmark::kMillisecond);

void BM_BaselineScanForBackslash(benchmark::State& State) {
  std::u16string Rtf = LargeRtf();
  if (Rtf.empty()) return State.SkipWithError("corpus not present");
  for (auto _ : State) {
    size_t Count = 0;
    // Adds 0 or 1 per UTF-16 unit, so the whole text is visited.
    for (char16_t C : Rtf) Count += C == u'\\';
    benchmark::DoNotOptimize(Count);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Rtf.size()));
}
BENCHMARK(BM_BaselineScanForBackslash)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
