// Fast character searches over the working text, the inner loops of every scanner pass.
// AVX2 compares sixteen code units at a time where the processor has it, SSE2 eight; the
// results equal a plain loop's.
#pragma once

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TAGSIFT_SCAN_AVX2 1
#endif

namespace scan_detail {

#if TAGSIFT_SCAN_AVX2
// Whether the AVX2 loops run: where the processor has them. Tests switch them off to check
// the SSE2 loops on the same machine.
inline bool& UseAvx2() {
  static bool Use = __builtin_cpu_supports("avx2");
  return Use;
}
inline bool HasAvx2() {
  return UseAvx2();
}

// Advances I over blocks of sixteen units (Reach more must be readable) until one holds a
// unit for which Hit is set; returns that unit's index, or leaves I at the first unchecked
// unit and returns npos.
template <class F>
__attribute__((target("avx2"), always_inline)) inline size_t Scan16(const char16_t* P, size_t& I,
                                                                    size_t N, size_t Reach, F Hit) {
  for (; I + 16 + Reach <= N; I += 16) {
    const unsigned Mask = unsigned(_mm256_movemask_epi8(Hit(P + I)));
    if (Mask) return I + size_t(__builtin_ctz(Mask)) / 2;
  }
  return std::u16string_view::npos;
}

__attribute__((target("avx2"))) inline __m256i Load16(const char16_t* P) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P));
}

__attribute__((target("avx2"))) inline size_t FindChar16(const char16_t* P, size_t& I, size_t N,
                                                         char16_t C) {
  const __m256i Want = _mm256_set1_epi16(short(C));
  return Scan16(
      P, I, N, 0, [&](const char16_t* Q) __attribute__((target("avx2"))) {
        return _mm256_cmpeq_epi16(Load16(Q), Want);
      });
}

__attribute__((target("avx2"))) inline size_t FindAnyOf3_16(const char16_t* P, size_t& I, size_t N,
                                                            char16_t A, char16_t B, char16_t C) {
  const __m256i Va = _mm256_set1_epi16(short(A)), Vb = _mm256_set1_epi16(short(B)),
                Vc = _mm256_set1_epi16(short(C));
  return Scan16(
      P, I, N, 0, [&](const char16_t* Q) __attribute__((target("avx2"))) {
        const __m256i V = Load16(Q);
        return _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi16(V, Va), _mm256_cmpeq_epi16(V, Vb)),
            _mm256_cmpeq_epi16(V, Vc));
      });
}

__attribute__((target("avx2"))) inline size_t FindCharPair16(const char16_t* P, size_t& I, size_t N,
                                                             char16_t C) {
  const __m256i Want = _mm256_set1_epi16(short(C));
  return Scan16(
      P, I, N, 1, [&](const char16_t* Q) __attribute__((target("avx2"))) {
        return _mm256_and_si256(_mm256_cmpeq_epi16(Load16(Q), Want),
                                _mm256_cmpeq_epi16(Load16(Q + 1), Want));
      });
}

// Moves blocks of sixteen units from I down to W (W <= I) while none of them holds C;
// leaves I and W at the first block that does, or fewer than sixteen units before End.
// Each block is loaded before the store that could overlap it.
__attribute__((target("avx2"))) inline void MoveUntil16(char16_t* B, size_t& I, size_t& W,
                                                        size_t End, char16_t C) {
  const __m256i Want = _mm256_set1_epi16(short(C));
  for (; I + 16 <= End; I += 16, W += 16) {
    const __m256i V = Load16(B + I);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(V, Want))) return;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(B + W), V);
  }
}
#endif

}  // namespace scan_detail

// Index of the first C in T at or after From, or npos.
inline size_t FindChar(std::u16string_view T, size_t From, char16_t C) {
  const size_t N = T.size();
  size_t I = From;
#if TAGSIFT_SCAN_AVX2
  if (scan_detail::HasAvx2())
    if (const size_t Hit = scan_detail::FindChar16(T.data(), I, N, C); Hit != T.npos) return Hit;
#endif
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
#if TAGSIFT_SCAN_AVX2
  if (scan_detail::HasAvx2())
    if (const size_t Hit = scan_detail::FindAnyOf3_16(T.data(), I, N, A, B, C); Hit != T.npos)
      return Hit;
#endif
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

// Index of the first I at or after From with T[I] and T[I + 1] both equal to C, or npos.
// Templates have a control word every few characters, so pairs are matched eight at a time
// rather than stopping at every single backslash.
inline size_t FindCharPair(std::u16string_view T, size_t From, char16_t C) {
  const size_t N = T.size();
  size_t I = From;
#if TAGSIFT_SCAN_AVX2
  if (scan_detail::HasAvx2())
    if (const size_t Hit = scan_detail::FindCharPair16(T.data(), I, N, C); Hit != T.npos)
      return Hit;
#endif
#if defined(__SSE2__)
  const __m128i Want = _mm_set1_epi16(short(C));
  for (; I + 9 <= N; I += 8) {
    const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(T.data() + I));
    const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(T.data() + I + 1));
    const int Mask =
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(A, Want), _mm_cmpeq_epi16(B, Want)));
    if (Mask) return I + size_t(__builtin_ctz(unsigned(Mask))) / 2;
  }
#endif
  for (; I + 1 < N; ++I)
    if (T[I] == C && T[I + 1] == C) return I;
  return std::u16string_view::npos;
}

// The same over bytes (the check reads a single-byte template as its bytes), sixteen at a time.
inline size_t FindCharPair(std::string_view T, size_t From, char C) {
  const size_t N = T.size();
  size_t I = From;
#if defined(__SSE2__)
  const __m128i Want = _mm_set1_epi8(C);
  for (; I + 17 <= N; I += 16) {
    const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(T.data() + I));
    const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(T.data() + I + 1));
    const int Mask =
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(A, Want), _mm_cmpeq_epi8(B, Want)));
    if (Mask) return I + size_t(__builtin_ctz(unsigned(Mask)));
  }
#endif
  for (; I + 1 < N; ++I)
    if (T[I] == C && T[I + 1] == C) return I;
  return std::string_view::npos;
}

// Index of the first occurrence of Needle (not empty) at or after From, or npos; the first
// unit is searched with FindChar, which std::u16string::find does not vectorise.
inline size_t FindText(std::u16string_view T, size_t From, std::u16string_view Needle) {
  for (size_t I = From;; ++I) {
    I = FindChar(T, I, Needle[0]);
    if (I == std::u16string_view::npos || T.size() - I < Needle.size())
      return std::u16string_view::npos;
    if (T.compare(I, Needle.size(), Needle) == 0) return I;
  }
}
