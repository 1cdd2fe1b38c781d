// Whole-file reading straight into UTF-16. For a single-byte page the file is read in small
// chunks that are widened and appended to a result reserved at the file's size, so the only
// large buffer is the result itself (two bytes per file byte).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/utf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Widens Src[0..N) into Dest through Table; ASCII runs (identical in every supported
// single-byte page) are widened sixteen at a time.
void Widen(const unsigned char* Src, size_t N, char16_t* Dest, const char16_t* Table) {
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i Zero = _mm_setzero_si128();
  while (I + 16 <= N) {
    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + I));
    if (_mm_movemask_epi8(V) != 0) {
      for (size_t E = I + 16; I < E; ++I) Dest[I] = Table[Src[I]];
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dest + I), _mm_unpacklo_epi8(V, Zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dest + I + 8), _mm_unpackhi_epi8(V, Zero));
    I += 16;
  }
#endif
  for (; I < N; ++I) Dest[I] = Table[Src[I]];
}

}  // namespace

std::optional<std::u16string> ReadFileDecoded(const std::u16string& Path, int CodePage,
                                              TInputKind Kind, std::string* Reason) {
  const char16_t* Table = SingleByteTable(CodePage);
  if (!Table) {
    std::optional<std::string> Bytes = ReadWholeFile(Path, Kind, Reason);
    if (!Bytes) return std::nullopt;
    return DecodeCodePage(*Bytes, CodePage);
  }
  uint64_t Size = 0;
  const int Fd = OpenInputFile(ToUtf8(Path), Kind, Size, Reason);
  if (Fd < 0) return std::nullopt;
  const uint64_t Limit = MaxInputSize(Kind);
  std::u16string Out;
  Out.reserve(size_t(Size));
  // Small chunks stay in the cache between the read, the widening and the append.
  constexpr size_t kChunk = 1 << 15;
  char Buf[kChunk];
  char16_t Wide[kChunk];
  bool Ok = true;
  for (;;) {
    const ssize_t N = ::read(Fd, Buf, kChunk);
    if (N < 0) {
      if (errno == EINTR) continue;
      if (Reason) *Reason = OsReason(errno);
      Ok = false;
      break;
    }
    if (N == 0) break;
    if (Out.size() + size_t(N) > Limit) {  // grew while read
      if (Reason)
        *Reason = "The file is larger than the limit of " + std::to_string(Limit) + " bytes.";
      Ok = false;
      break;
    }
    Widen(reinterpret_cast<const unsigned char*>(Buf), size_t(N), Wide, Table);
    Out.append(Wide, size_t(N));
  }
  ::close(Fd);
  if (!Ok) return std::nullopt;
  return Out;
}
