// The word-processor templates of the shared corpus: each case's template and the render
// arguments cases.tsv gives it (shell words, as written there, paths relative to the folder).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace clitest {

struct TCorpusCase {
  std::string Template;
  std::string Args;
};

inline std::filesystem::path CorpusTemplates() {
  return std::filesystem::path(TAGSIFT_CORPUS) / "templates";
}

// Empty when the corpus is absent (tests then skip, naming CorpusTemplates()).
inline std::vector<TCorpusCase> CorpusCases() {
  std::vector<TCorpusCase> Cases;
  std::ifstream In(CorpusTemplates() / "cases.tsv");
  for (std::string Line; std::getline(In, Line);) {
    if (Line.empty() || Line[0] == '#') continue;
    const size_t Tab1 = Line.find('\t'), Tab2 = Line.find('\t', Tab1 + 1);
    if (Tab1 == std::string::npos) continue;
    Cases.push_back({Line.substr(0, Tab1), Line.substr(Tab1 + 1, Tab2 - Tab1 - 1)});
  }
  return Cases;
}

}  // namespace clitest
