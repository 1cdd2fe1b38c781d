// The UTF-8 codec (platform/utf.h) on 4 MiB of text of three kinds: ASCII, Latin with some
// accented letters, Cyrillic and CJK. Decoding a whole text and appending short values one at
// a time (what loading a data file does), and encoding; next to a baseline that widens the
// same bytes one to one, the floor of any decoder.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/codepage.h"
#include "platform/utf.h"

namespace {

const char* const kKinds[] = {"ascii", "latin", "cyrillic+cjk"};

std::string Text(int64_t Kind) {
  const char* const kLines[] = {
      "Customer number 123, 12 Baker Street, Berlin\n",
      "Bo\xC5\x99ivoj Dvo\xC5\x99\xC3\xA1k, J\xC3\xBCrgen Wei\xC3\x9F, Praha\n",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC\n"};
  std::string S;
  while (S.size() < (size_t(1) << 22)) S += kLines[Kind];
  return S;
}

void BM_WidenBaseline(benchmark::State& State) {
  const std::string S = Text(State.range(0));
  State.SetLabel(kKinds[State.range(0)]);
  for (auto _ : State) {
    std::u16string Out(S.size(), u'\0');
    for (size_t I = 0; I < S.size(); ++I) Out[I] = char16_t(static_cast<unsigned char>(S[I]));
    benchmark::DoNotOptimize(Out.data());
  }
  State.SetBytesProcessed(State.iterations() * int64_t(S.size()));
}

void BM_FromUtf8(benchmark::State& State) {
  const std::string S = Text(State.range(0));
  State.SetLabel(kKinds[State.range(0)]);
  for (auto _ : State) benchmark::DoNotOptimize(FromUtf8(S).data());
  State.SetBytesProcessed(State.iterations() * int64_t(S.size()));
}

// Values of 20 bytes appended to one column's text; a cut through a character only costs a
// replacement or two.
void BM_AppendUtf8Values(benchmark::State& State) {
  const std::string S = Text(State.range(0));
  State.SetLabel(kKinds[State.range(0)]);
  for (auto _ : State) {
    std::u16string Out;
    Out.reserve(S.size());
    for (size_t I = 0; I + 20 <= S.size(); I += 20)
      AppendUtf8(Out, std::string_view(S).substr(I, 20));
    benchmark::DoNotOptimize(Out.data());
  }
  State.SetBytesProcessed(State.iterations() * int64_t(S.size()));
}

void BM_ToUtf8(benchmark::State& State) {
  const std::u16string T = FromUtf8(Text(State.range(0)));
  State.SetLabel(kKinds[State.range(0)]);
  for (auto _ : State) benchmark::DoNotOptimize(ToUtf8(T).data());
  State.SetItemsProcessed(State.iterations() * int64_t(T.size()));
}

// A report written in the code page 65001.
void BM_EncodeCodePage65001(benchmark::State& State) {
  const std::u16string T = FromUtf8(Text(State.range(0)));
  State.SetLabel(kKinds[State.range(0)]);
  for (auto _ : State) benchmark::DoNotOptimize(EncodeCodePage(T, 65001).data());
  State.SetItemsProcessed(State.iterations() * int64_t(T.size()));
}

}  // namespace

BENCHMARK(BM_WidenBaseline)->DenseRange(0, 2);
BENCHMARK(BM_FromUtf8)->DenseRange(0, 2);
BENCHMARK(BM_AppendUtf8Values)->DenseRange(0, 2);
BENCHMARK(BM_ToUtf8)->DenseRange(0, 2);
BENCHMARK(BM_EncodeCodePage65001)->DenseRange(0, 2);
BENCHMARK_MAIN();
