// The tag check and lint against a plain baseline measured in the same run: reading the file
// and one memchr pass over it. Inputs: generated RTF of 1, 10 and 100 MB (text with control words,
// a tag every ~200 bytes, CR LF every ~80 bytes, picture groups making ~30 % of the bytes), and the
// largest files of the shared corpus. Memory is the peak resident growth of one check in a
// child process, reported as a multiple of the file size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "report/RTFReport2.h"
#include "report/lint.h"

namespace {

namespace fs = std::filesystem;

std::string GenerateRtf(size_t Size) {
  std::mt19937 Rng(42);
  std::string S = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\r\n";
  S.reserve(Size + 4096);
  size_t LineStart = S.size(), NextTag = 200, Text = 0, Pict = 0;
  static const char* const kWords[] = {"report ", "total ", "customer ", "invoice ", "amount ",
                                       "\\b ",    "\\b0 ",  "\\i ",      "\\i0 ",    "\\cf1 ",
                                       "\\par ",  "\\tab ", "\\'e9",     "order ",   "date "};
  auto Eol = [&] {
    if (S.size() - LineStart >= 80) {
      S += "\r\n";
      LineStart = S.size();
    }
  };
  while (S.size() < Size) {
    // Keep picture bytes near 30 % of the total.
    if (Pict * 10 < (Pict + Text) * 3) {
      const size_t Before = S.size();
      S += "{\\pict\\pngblip\\picw100\\pich100 ";
      const size_t Hex = 2000 + Rng() % 4000;
      for (size_t I = 0; I < Hex; ++I) {
        S += "0123456789abcdef"[Rng() & 15];
        if (I % 128 == 127) S += "\r\n";
      }
      S += "}";
      Pict += S.size() - Before;
      LineStart = S.size();
      continue;
    }
    const size_t Before = S.size();
    if (Text >= NextTag) {
      S += (Rng() % 4 == 0) ? "\\\\A.Cust\\cf1\\insrsid42 omer}\\\\" : "\\\\A.Amount\\\\";
      NextTag += 150 + Rng() % 100;
    } else {
      S += kWords[Rng() % std::size(kWords)];
    }
    Eol();
    Text += S.size() - Before;
  }
  S += "}";
  return S;
}

// The user's cache folder for the generated inputs: generating 100 MB takes longer than a check.
fs::path CacheFolder() {
  fs::path Dir;
  if (const char* Xdg = std::getenv("XDG_CACHE_HOME"); Xdg && *Xdg)
    Dir = Xdg;
  else if (const char* Home = std::getenv("HOME"); Home && *Home)
    Dir = fs::path(Home) / ".cache";
  else
    Dir = fs::temp_directory_path() / ("tagsift-" + std::to_string(::getuid()));
  Dir /= "tagsift-bench";
  fs::create_directories(Dir);
  return Dir;
}

// Generated once per user; written under a name of its own and renamed into place, so a run
// beside this one never reads a half-written file.
std::string GeneratedFile(size_t MB) {
  const fs::path Dir = CacheFolder();
  const fs::path P = Dir / ("check_" + std::to_string(MB) + "mb.rtf");
  if (fs::exists(P)) return P.string();
  std::string Temp = (Dir / "check_XXXXXX").string();
  const int Fd = ::mkstemp(Temp.data());
  if (Fd < 0) throw std::runtime_error("cannot create a file in " + Dir.string());
  const std::string Data = GenerateRtf(MB << 20);
  size_t Done = 0;
  while (Done < Data.size()) {
    const ssize_t N = ::write(Fd, Data.data() + Done, Data.size() - Done);
    if (N <= 0) break;
    Done += size_t(N);
  }
  ::close(Fd);
  if (Done != Data.size()) {
    fs::remove(Temp);
    throw std::runtime_error("cannot write " + Temp);
  }
  fs::rename(Temp, P);
  return P.string();
}

std::vector<std::string> LargestCorpusFiles(size_t Count) {
  std::vector<std::pair<uintmax_t, std::string>> Files;
  const fs::path Dir = fs::path(TAGSIFT_CORPUS) / "rtf";
  if (!fs::exists(Dir)) return {};
  for (const auto& E : fs::directory_iterator(Dir))
    if (E.path().extension() == ".rtf") Files.emplace_back(E.file_size(), E.path().string());
  std::sort(Files.rbegin(), Files.rend());
  std::vector<std::string> Out;
  for (size_t I = 0; I < Files.size() && I < Count; ++I) Out.push_back(Files[I].second);
  return Out;
}

std::u16string U16(const std::string& S) {
  return std::u16string(S.begin(), S.end());
}

void Baseline(benchmark::State& State, const std::string& Path) {
  size_t Bytes = 0;
  for (auto _ : State) {
    const auto Data = ReadWholeFile(U16(Path));
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a search over bytes, not a string
    benchmark::DoNotOptimize(std::memchr(Data->data(), 1, Data->size()));
    Bytes = Data->size();
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Bytes));
}

void Check(DEZIDizezu2& Rep, const std::string& Path, bool Extract, TStrings& All,
           TStrings& Suspicious) {
  Rep.SetReportFile(U16(Path));
  Rep.ExtractCheckTags(&All, &Suspicious, Extract);
}

long RssKb() {
  long Pages = 0, Resident = 0;
  if (FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) Resident = 0;
    std::fclose(F);
  }
  return Resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Peak resident growth (bytes) of one check, run in a child so that earlier peaks do not count.
double PeakGrowth(const std::string& Path, bool Extract) {
  int Fd[2];
  if (::pipe(Fd) != 0) return -1;
  const pid_t Pid = ::fork();
  if (Pid == 0) {
    ::close(Fd[0]);
    const long Before = RssKb();
    DEZIDizezu2 Rep;
    TStrings All, Suspicious;
    Check(Rep, Path, Extract, All, Suspicious);
    rusage U{};
    ::getrusage(RUSAGE_SELF, &U);
    const long Growth = (U.ru_maxrss - Before) * 1024;
    if (::write(Fd[1], &Growth, sizeof Growth) != sizeof Growth) _exit(1);
    _exit(0);
  }
  ::close(Fd[1]);
  long Growth = -1;
  if (::read(Fd[0], &Growth, sizeof Growth) != sizeof Growth) Growth = -1;
  ::close(Fd[0]);
  ::waitpid(Pid, nullptr, 0);
  return double(Growth);
}

void CheckBench(benchmark::State& State, const std::string& Path, bool Extract) {
  DEZIDizezu2 Rep;
  TStrings All, Suspicious;
  for (auto _ : State) Check(Rep, Path, Extract, All, Suspicious);
  const double Size = double(fs::file_size(Path));
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Size));
  State.counters["tags"] = double(All.size());
  State.counters["suspicious"] = double(Suspicious.size());
  State.counters["peak_mem_x_size"] = PeakGrowth(Path, Extract) / Size;
}

// Lint of the same file, beside the check with extraction (the clean-up a run does).
void LintBench(benchmark::State& State, const std::string& Path) {
  DEZIDizezu2 Rep;
  size_t Problems = 0;
  for (auto _ : State) {
    Rep.SetReportFile(U16(Path));
    Problems = LintTemplate(Rep).Problems.size();
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(fs::file_size(Path)));
  State.counters["problems"] = double(Problems);
}

}  // namespace

int main(int argc, char** argv) {
  SetAnsiCodePage(1252);
  std::vector<std::string> Inputs{GeneratedFile(1), GeneratedFile(10), GeneratedFile(100)};
  for (const auto& F : LargestCorpusFiles(3)) Inputs.push_back(F);
  for (const auto& Path : Inputs) {
    const std::string Name = fs::path(Path).filename().string();
    benchmark::RegisterBenchmark(("baseline_read_memchr/" + Name).c_str(), Baseline, Path)
        ->Unit(benchmark::kMillisecond);
    for (bool Extract : {false, true})
      benchmark::RegisterBenchmark(
          ("check" + std::string(Extract ? "_extract/" : "/") + Name).c_str(), CheckBench, Path,
          Extract)
          ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("lint/" + Name).c_str(), LintBench, Path)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
