// The vector searches must find exactly what a plain loop finds, at every alignment and near
// both ends, whichever instruction set the processor offers.
#include "report/scan_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

constexpr size_t npos = std::u16string_view::npos;

size_t PlainFindAny(std::u16string_view T, size_t From, std::u16string_view Set) {
  for (size_t I = From; I < T.size(); ++I)
    if (Set.find(T[I]) != npos) return I;
  return npos;
}

size_t PlainFindPair(std::u16string_view T, size_t From, char16_t C) {
  for (size_t I = From; I + 1 < T.size(); ++I)
    if (T[I] == C && T[I + 1] == C) return I;
  return npos;
}

// Runs Check with every instruction set this processor offers the scanner.
template <class F>
void ForEachInstructionSet(F Check) {
#if TAGSIFT_SCAN_AVX2
  const bool Saved = scan_detail::UseAvx2();
  for (const bool Avx2 : {Saved, false}) {
    SCOPED_TRACE(Avx2 ? "AVX2" : "SSE2");
    scan_detail::UseAvx2() = Avx2;
    Check();
    if (!Saved) break;
  }
  scan_detail::UseAvx2() = Saved;
#else
  Check();
#endif
}

TEST(ScanText, VectorSearchesEqualPlainLoops) {
  ForEachInstructionSet([] {
    std::mt19937 Rng(7);
    // Sparse and dense hits; lengths around the 8- and 16-unit blocks.
    for (const int Density : {3, 40, 400}) {
      for (size_t Len = 0; Len < 70; ++Len) {
        std::u16string T(Len, u'a');
        for (auto& C : T) {
          const unsigned R = Rng() % Density;
          C = R == 0 ? u'\\' : R == 1 ? u'{' : R == 2 ? u'}' : char16_t(u'a' + Rng() % 3);
        }
        for (size_t From = 0; From <= Len + 1; ++From) {
          SCOPED_TRACE(testing::Message()
                       << "len " << Len << " from " << From << " density " << Density);
          ASSERT_EQ(FindChar(T, From, u'\\'), PlainFindAny(T, From, u"\\"));
          ASSERT_EQ(FindAnyOf3(T, From, u'{', u'}', u'\\'), PlainFindAny(T, From, u"{}\\"));
          ASSERT_EQ(FindCharPair(T, From, u'\\'), PlainFindPair(T, From, u'\\'));
          const size_t Text = FindText(T, From, u"{\\");
          const size_t Expected = From < T.size() ? T.find(u"{\\", From) : npos;
          ASSERT_EQ(Text, Expected);
        }
      }
    }
  });
}

TEST(ScanText, PairsAcrossBlockEdges) {
  ForEachInstructionSet([] {
    // A pair whose halves sit in two blocks, at every block position.
    for (size_t At = 0; At < 40; ++At) {
      std::u16string T(48, u'x');
      T[At] = T[At + 1] = u'\\';
      EXPECT_EQ(FindCharPair(T, 0, u'\\'), At);
      EXPECT_EQ(FindCharPair(T, At + 1, u'\\'), npos);
    }
    // Runs of three: the first two form the pair.
    std::u16string Three(20, u'x');
    Three[2] = Three[3] = Three[4] = u'\\';
    EXPECT_EQ(FindCharPair(Three, 0, u'\\'), 2u);
    EXPECT_EQ(FindCharPair(Three, 3, u'\\'), 3u);
  });
}

}  // namespace
