// The program's one UTF-8 codec (the code page module's 65001 uses it too). Written out rather
// than through ICU's converters: loading data appends one short value at a time, and this
// widens a value's ASCII in one go at about twice ICU's speed per call. Ill-formed input is
// replaced byte by byte: each byte that does not begin a well-formed sequence becomes U+FFFD.
#include "platform/utf.h"

#include <algorithm>

namespace {

// The length of the well-formed sequence that starts at S[I] (a byte of 0x80 or more) and its
// code point; length 0 when none does. One pass over the bytes with a flag, without an early
// return: decoding Latin and CJK text runs about twice as fast written so.
int SequenceAt(std::string_view S, size_t I, char32_t& Cp) {
  const unsigned char C = S[I];
  const int Len = (C >= 0xF0 && C < 0xF5)   ? 4
                  : (C >= 0xE0 && C < 0xF0) ? 3
                  : (C >= 0xC2 && C < 0xE0) ? 2
                                            : 0;
  Cp = Len == 2 ? (C & 0x1F) : Len == 3 ? (C & 0x0F) : (C & 0x07);
  bool Ok = Len != 0 && I + Len <= S.size();
  for (int K = 1; Ok && K < Len; ++K) {
    const unsigned char D = S[I + K];
    if ((D & 0xC0) != 0x80) Ok = false;
    Cp = (Cp << 6) | (D & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode are no characters.
  if (Ok && ((Len == 3 && (Cp < 0x800 || (Cp >= 0xD800 && Cp < 0xE000))) ||
             (Len == 4 && (Cp < 0x10000 || Cp > 0x10FFFF))))
    Ok = false;
  return Ok ? Len : 0;
}

// The end of the run of ASCII bytes that starts at I.
size_t AsciiRunEnd(std::string_view S, size_t I) {
  while (I < S.size() && static_cast<unsigned char>(S[I]) < 0x80) ++I;
  return I;
}

bool IsLead(char16_t C) {
  return C >= 0xD800 && C < 0xDC00;
}
bool IsTrail(char16_t C) {
  return C >= 0xDC00 && C < 0xE000;
}

}  // namespace

std::u16string FromUtf8(std::string_view S) {
  std::u16string Out;
  Out.reserve(S.size());
  AppendUtf8(Out, S);
  return Out;
}

void AppendUtf8(std::u16string& Out, std::string_view S) {
  size_t I = 0;
  while (I < S.size()) {
    if (static_cast<unsigned char>(S[I]) < 0x80) {
      // Runs of ASCII, the bulk of most text, are widened in one go.
      const size_t J = AsciiRunEnd(S, I);
      const size_t At = Out.size();
      Out.resize(At + (J - I));
      for (size_t K = I; K < J; ++K) Out[At + (K - I)] = char16_t(static_cast<unsigned char>(S[K]));
      I = J;
      continue;
    }
    char32_t Cp = 0;
    const int Len = SequenceAt(S, I, Cp);
    if (Len == 0) {
      Out.push_back(0xFFFD);
      ++I;
    } else if (Cp >= 0x10000) {
      Out.push_back(char16_t(0xD800 + ((Cp - 0x10000) >> 10)));
      Out.push_back(char16_t(0xDC00 + ((Cp - 0x10000) & 0x3FF)));
      I += Len;
    } else {
      Out.push_back(char16_t(Cp));
      I += Len;
    }
  }
}

bool IsValidUtf8(std::string_view S) {
  char32_t Cp = 0;
  for (size_t I = AsciiRunEnd(S, 0); I < S.size(); I = AsciiRunEnd(S, I)) {
    const int Len = SequenceAt(S, I, Cp);
    if (Len == 0) return false;
    I += Len;
  }
  return true;
}

std::string ToUtf8(std::u16string_view S, std::string_view Replacement) {
  // At most three bytes a unit (a pair makes four from two), so one pass sizes the result.
  size_t Bound = 0;
  for (const char16_t C : S) Bound += C < 0x80 ? 1 : C < 0x800 ? 2 : 3;
  std::string Out(Bound, '\0');
  char* P = Out.data();
  for (size_t I = 0; I < S.size(); ++I) {
    char32_t Cp = S[I];
    if (Cp < 0x80) {
      *P++ = char(Cp);
      continue;
    }
    if (IsLead(S[I]) && I + 1 < S.size() && IsTrail(S[I + 1])) {
      Cp = 0x10000 + ((Cp - 0xD800) << 10) + (S[++I] - 0xDC00);
    } else if (IsLead(S[I]) || IsTrail(S[I])) {
      P = std::copy(Replacement.begin(), Replacement.end(), P);
      continue;
    }
    if (Cp < 0x800) {
      *P++ = char(0xC0 | (Cp >> 6));
    } else if (Cp < 0x10000) {
      *P++ = char(0xE0 | (Cp >> 12));
      *P++ = char(0x80 | ((Cp >> 6) & 0x3F));
    } else {
      *P++ = char(0xF0 | (Cp >> 18));
      *P++ = char(0x80 | ((Cp >> 12) & 0x3F));
      *P++ = char(0x80 | ((Cp >> 6) & 0x3F));
    }
    *P++ = char(0x80 | (Cp & 0x3F));
  }
  Out.resize(size_t(P - Out.data()));
  return Out;
}

std::string ToUtf8(std::u16string_view S) {
  return ToUtf8(S, "\xEF\xBF\xBD");
}
