// Fast character searches over the working text, the inner loops of every scanner pass.
// SSE2 compares eight code units at a time; the results equal a plain loop's.
#pragma once

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Index of the first C in T at or after From, or npos.
inline size_t FindChar(std::u16string_view T, size_t From, char16_t C) {
  const size_t N = T.size();
  size_t I = From;
#if defined(__SSE2__)
  const __m128i Want = _mm_set1_epi16(short(C));
  for (; I + 8 <= N; I += 8) {
    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(T.data() + I));
    const int Mask = _mm_movemask_epi8(_mm_cmpeq_epi16(V, Want));
    if (Mask) return I + size_t(__builtin_ctz(unsigned(Mask))) / 2;
  }
#endif
  for (; I < N; ++I)
    if (T[I] == C) return I;
  return std::u16string_view::npos;
}

// Index of the first of A, B or C in T at or after From, or npos.
inline size_t FindAnyOf3(std::u16string_view T, size_t From, char16_t A, char16_t B, char16_t C) {
  const size_t N = T.size();
  size_t I = From;
#if defined(__SSE2__)
  const __m128i Va = _mm_set1_epi16(short(A)), Vb = _mm_set1_epi16(short(B)),
                Vc = _mm_set1_epi16(short(C));
  for (; I + 8 <= N; I += 8) {
    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(T.data() + I));
    const __m128i Hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(V, Va), _mm_cmpeq_epi16(V, Vb)),
                                     _mm_cmpeq_epi16(V, Vc));
    const int Mask = _mm_movemask_epi8(Hit);
    if (Mask) return I + size_t(__builtin_ctz(unsigned(Mask))) / 2;
  }
#endif
  for (; I < N; ++I)
    if (T[I] == A || T[I] == B || T[I] == C) return I;
  return std::u16string_view::npos;
}
