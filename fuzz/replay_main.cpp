// Runs a fuzz target once over each input file (a folder: every file in it, in name order)
// without libFuzzer, so that every build replays the seed corpora, under the sanitizers in the
// sanitizer build. Exits 1 when no input was found, so that a lost corpus does not pass.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> Inputs;
  for (int I = 1; I < argc; ++I) {
    const fs::path P = argv[I];
    if (fs::is_directory(P)) {
      for (const auto& E : fs::directory_iterator(P))
        if (E.is_regular_file()) Inputs.push_back(E.path());
    } else if (fs::is_regular_file(P)) {
      Inputs.push_back(P);
    }
  }
  std::sort(Inputs.begin(), Inputs.end());
  for (const fs::path& P : Inputs) {
    std::ifstream In(P, std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
  }
  std::printf("%zu inputs replayed\n", Inputs.size());
  return Inputs.empty() ? 1 : 0;
}
