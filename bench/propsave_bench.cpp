// The settings store on large inputs: reading a big hand-made file, writing it back, and a long
// string list written and deleted key by key. Baseline: one memchr pass over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/utf.h"
#include "propsave/mem_ini_file.h"
#include "propsave/prop_save_file.h"

namespace {

std::u16string MakeIniText(int Lines) {
  std::u16string T;
  for (int I = 0; I < Lines; ++I) {
    if (I % 100 == 0) T += u"[Section" + FromUtf8(std::to_string(I / 100)) + u"]\r\n";
    T += u"  Key" + FromUtf8(std::to_string(I)) + u" = some value number " +
         FromUtf8(std::to_string(I)) + u"\r\n";
  }
  return T;
}

void BM_MemchrBaseline(benchmark::State& State) {
  std::string Bytes = EncodeAnsi(MakeIniText(int(State.range(0))));
  for (auto _ : State) {
    size_t Count = 0;
    for (const char* P = Bytes.data();
         (P = static_cast<const char*>(std::memchr(P, '\n', Bytes.data() + Bytes.size() - P))); ++P)
      ++Count;
    benchmark::DoNotOptimize(Count);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Bytes.size()));
}
BENCHMARK(BM_MemchrBaseline)->Arg(10000)->Arg(100000);

void BM_ParseIni(benchmark::State& State) {
  std::u16string Text = MakeIniText(int(State.range(0)));
  for (auto _ : State) {
    TMemIniFile Ini(u"");
    Ini.SetText(Text);
    benchmark::DoNotOptimize(Ini.SectionExists(u"Section0"));
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}
BENCHMARK(BM_ParseIni)->Arg(10000)->Arg(100000);

void BM_WriteText(benchmark::State& State) {
  TMemIniFile Ini(u"");
  Ini.SetText(MakeIniText(int(State.range(0))));
  size_t Size = 0;
  for (auto _ : State) {
    std::u16string T = Ini.GetText();
    Size = T.size();
    benchmark::DoNotOptimize(T);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Size));
}
BENCHMARK(BM_WriteText)->Arg(10000)->Arg(100000);

// Per-key cost must stay flat as the list grows (no walk of the section per key).
void BM_StringListWriteDelete(benchmark::State& State) {
  std::vector<std::u16string> L(size_t(State.range(0)), u"/home/user/templates/file.rtf");
  for (auto _ : State) {
    TPropSaveFile F;
    F.SetStrings({});
    F.SetDisableAll(true);
    F.WriteStrings(u"List", L);
    F.DeleteStrings(u"List");
    benchmark::DoNotOptimize(F.SectionExists(u"List"));
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * State.range(0));
}
BENCHMARK(BM_StringListWriteDelete)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
