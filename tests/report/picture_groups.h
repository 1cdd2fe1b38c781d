// Reading the "{\pict ...}" groups of a report back: sizes, blip and the picture's bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/utf.h"

struct TPictGroup {
  long W = -1, H = -1, GoalW = -1, GoalH = -1;
  std::string Blip;
  std::string Bytes;
};

// Every picture group as the engine writes it, in order; a group of another shape is skipped.
inline std::vector<TPictGroup> PictGroups(const std::u16string& Report) {
  static const std::string kHead =
      "{\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0";
  const std::string T = ToUtf8(Report);
  std::vector<TPictGroup> Out;
  for (size_t P = T.find(kHead); P != std::string::npos; P = T.find(kHead, P + 1)) {
    size_t I = P + kHead.size();
    auto Number = [&](const std::string& Word) -> long {
      const std::string W = "\\" + Word;
      if (T.compare(I, W.size(), W) != 0) return -1;
      I += W.size();
      long V = 0;
      while (I < T.size() && T[I] >= '0' && T[I] <= '9') V = V * 10 + (T[I++] - '0');
      return V;
    };
    TPictGroup G;
    G.W = Number("picw");
    G.H = Number("pich");
    G.GoalW = Number("picwgoal");
    G.GoalH = Number("pichgoal");
    const size_t Space = T.find(' ', I);
    const size_t End = T.find('}', I);
    if (G.GoalH < 0 || T[I] != '\\' || Space == std::string::npos || End < Space) continue;
    G.Blip = T.substr(I + 1, Space - I - 1);
    auto Hex = [](char C) { return C <= '9' ? C - '0' : C - 'A' + 10; };
    for (size_t K = Space + 1; K + 1 < End; K += 2) G.Bytes += char(Hex(T[K]) * 16 + Hex(T[K + 1]));
    Out.push_back(std::move(G));
  }
  return Out;
}
