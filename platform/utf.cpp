#include "platform/utf.h"

std::u16string FromUtf8(std::string_view S) {
  std::u16string Out;
  Out.reserve(S.size());
  AppendUtf8(Out, S);
  return Out;
}

void AppendUtf8(std::u16string& Out, std::string_view S) {
  size_t I = 0, N = S.size();
  while (I < N) {
    unsigned char C = S[I];
    if (C < 0x80) {
      // Runs of ASCII, the bulk of most text, are widened in one go.
      size_t J = I + 1;
      while (J < N && static_cast<unsigned char>(S[J]) < 0x80) ++J;
      const size_t At = Out.size();
      Out.resize(At + (J - I));
      for (size_t K = I; K < J; ++K) Out[At + (K - I)] = char16_t(static_cast<unsigned char>(S[K]));
      I = J;
      continue;
    }
    int Len = (C >= 0xF0 && C < 0xF5)   ? 4
              : (C >= 0xE0) && C < 0xF0 ? 3
              : (C >= 0xC2 && C < 0xE0) ? 2
                                        : 0;
    char32_t Cp = Len == 2 ? (C & 0x1F) : Len == 3 ? (C & 0x0F) : (C & 0x07);
    bool Ok = Len != 0 && I + Len <= N;
    for (int K = 1; Ok && K < Len; ++K) {
      unsigned char D = S[I + K];
      if ((D & 0xC0) != 0x80) Ok = false;
      Cp = (Cp << 6) | (D & 0x3F);
    }
    if (Ok && ((Len == 3 && (Cp < 0x800 || (Cp >= 0xD800 && Cp < 0xE000))) ||
               (Len == 4 && (Cp < 0x10000 || Cp > 0x10FFFF))))
      Ok = false;
    if (!Ok) {
      Out.push_back(0xFFFD);
      ++I;
      continue;
    }
    if (Cp >= 0x10000) {
      Cp -= 0x10000;
      Out.push_back(char16_t(0xD800 + (Cp >> 10)));
      Out.push_back(char16_t(0xDC00 + (Cp & 0x3FF)));
    } else {
      Out.push_back(char16_t(Cp));
    }
    I += Len;
  }
}

std::string ToUtf8(std::u16string_view S) {
  std::string Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    char32_t Cp = S[I];
    if (Cp >= 0xD800 && Cp < 0xDC00 && I + 1 < S.size() && S[I + 1] >= 0xDC00 &&
        S[I + 1] < 0xE000) {
      Cp = 0x10000 + ((Cp - 0xD800) << 10) + (S[I + 1] - 0xDC00);
      ++I;
    } else if (Cp >= 0xD800 && Cp < 0xE000) {
      Cp = 0xFFFD;
    }
    if (Cp < 0x80) {
      Out.push_back(char(Cp));
    } else if (Cp < 0x800) {
      Out.push_back(char(0xC0 | (Cp >> 6)));
      Out.push_back(char(0x80 | (Cp & 0x3F)));
    } else if (Cp < 0x10000) {
      Out.push_back(char(0xE0 | (Cp >> 12)));
      Out.push_back(char(0x80 | ((Cp >> 6) & 0x3F)));
      Out.push_back(char(0x80 | (Cp & 0x3F)));
    } else {
      Out.push_back(char(0xF0 | (Cp >> 18)));
      Out.push_back(char(0x80 | ((Cp >> 12) & 0x3F)));
      Out.push_back(char(0x80 | ((Cp >> 6) & 0x3F)));
      Out.push_back(char(0x80 | (Cp & 0x3F)));
    }
  }
  return Out;
}
