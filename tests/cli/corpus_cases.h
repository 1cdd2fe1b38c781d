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

// The shell words of a corpus case's arguments: blanks separate them, single or double quotes
// keep blanks inside one.
inline std::vector<std::string> ShellWords(const std::string& Line) {
  std::vector<std::string> Words;
  std::string Word;
  bool InWord = false;
  char Quote = 0;
  for (char C : Line) {
    if (Quote) {
      if (C == Quote)
        Quote = 0;
      else
        Word += C;
    } else if (C == '\'' || C == '"') {
      Quote = C;
      InWord = true;
    } else if (C == ' ' || C == '\t') {
      if (InWord) Words.push_back(Word);
      Word.clear();
      InWord = false;
    } else {
      Word += C;
      InWord = true;
    }
  }
  if (InWord) Words.push_back(Word);
  return Words;
}

}  // namespace clitest
