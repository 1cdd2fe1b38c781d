/*
 * Tests a name against a file mask, ignoring letter case. ParseMask turns the mask into
 * upper-cased tokens, the name is upper-cased to suit, and MatchesMask walks both from left to
 * right. TokenMatches judges the tokens that take one character; runs are left to the walk itself.
 */
#include "propsave/file_mask.h"

#include <vector>

#include "platform/text.h"
#include "propsave/ini_text.h"

namespace {

enum TMaskTokenKind { mkLiteral, mkAnyRun, mkOneChar, mkSet };

struct TMaskToken {
  TMaskTokenKind Kind = mkLiteral;
  char16_t Char = 0;  // mkLiteral, upper-cased
  bool Negate = false;
  std::vector<std::pair<char16_t, char16_t>> Ranges;  // mkSet, upper-cased bounds
};

std::vector<TMaskToken> ParseMask(std::u16string_view Mask) {
  std::vector<TMaskToken> Tokens;
  for (size_t I = 0; I < Mask.size(); ++I) {
    TMaskToken T;
    char16_t C = Mask[I];
    if (C == u'*') {
      // Consecutive stars behave as one; keeping one keeps the matcher's backtracking short.
      if (!Tokens.empty() && Tokens.back().Kind == mkAnyRun) continue;
      T.Kind = mkAnyRun;
    } else if (C == u'?') {
      T.Kind = mkOneChar;
    } else if (C == u'[' && Mask.find(u']', I + 1) != std::u16string_view::npos) {
      size_t Close = Mask.find(u']', I + 1);
      std::u16string_view Body = Mask.substr(I + 1, Close - I - 1);
      T.Kind = mkSet;
      // With nothing after it, "[!]" excludes nothing and matches any one character, while "[]"
      // matches none.
      if (!Body.empty() && Body[0] == u'!') {
        T.Negate = true;
        Body.remove_prefix(1);
      }
      for (size_t J = 0; J < Body.size(); ++J) {
        char16_t Lo = UpperUnit(Body[J]), Hi = Lo;
        // A "-" makes a range only with a character on both sides; in "[a-]" it stands for itself.
        if (J + 2 < Body.size() && Body[J + 1] == u'-') {
          Hi = UpperUnit(Body[J + 2]);
          J += 2;
        }
        T.Ranges.emplace_back(Lo, Hi);
      }
      // The loop's own increment then steps past the "]".
      I = Close;
    } else {
      T.Char = UpperUnit(C);
    }
    Tokens.push_back(std::move(T));
  }
  return Tokens;
}

bool TokenMatches(const TMaskToken& T, char16_t UpperC) {
  switch (T.Kind) {
    case mkLiteral:
      return T.Char == UpperC;
    case mkOneChar:
      return true;
    case mkSet: {
      bool In = false;
      for (const auto& [Lo, Hi] : T.Ranges)
        if (UpperC >= Lo && UpperC <= Hi) {
          In = true;
          break;
        }
      return In != T.Negate;
    }
    case mkAnyRun:
      break;
  }
  return false;
}

}  // namespace

bool MatchesMask(std::u16string_view Name, std::u16string_view Mask) {
  std::vector<TMaskToken> Tokens = ParseMask(Mask);
  std::u16string Upper = IniUpperKey(Name);
  // Greedy walk that falls back to the last star: every other token consumes exactly one
  // character, so retrying from the last star is enough.
  size_t N = 0, T = 0;
  size_t StarToken = std::u16string::npos, StarName = 0;
  while (N < Upper.size()) {
    if (T < Tokens.size() && Tokens[T].Kind == mkAnyRun) {
      StarToken = T++;
      StarName = N;
    } else if (T < Tokens.size() && TokenMatches(Tokens[T], Upper[N])) {
      ++T;
      ++N;
    } else if (StarToken != std::u16string::npos) {
      // Lets the last star take one more character and retries from there. For "ABAC" and "*AC",
      // the A at 0 fits but B is not C; the star grows to "AB" and the rest matches.
      T = StarToken + 1;
      N = ++StarName;
    } else {
      return false;
    }
  }
  while (T < Tokens.size() && Tokens[T].Kind == mkAnyRun) ++T;
  // The name is used up here, so any token left over other than a star means no match.
  return T == Tokens.size();
}
