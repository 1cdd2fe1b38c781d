// Whole-file reading straight into UTF-16. For a single-byte page the file's bytes are read
// into the upper half of the result buffer and widened front to back: character I is written
// at bytes 2I..2I+1, which never reach the unread byte at N+I+1, so no second buffer exists.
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

bool ReadFully(int Fd, char* Dest, size_t Size, size_t& Got) {
  Got = 0;
  while (Got < Size) {
    const ssize_t N = ::read(Fd, Dest + Got, Size - Got);
    if (N < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (N == 0) break;
    Got += size_t(N);
  }
  return true;
}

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

std::optional<std::u16string> ReadFileDecoded(const std::u16string& Path, int CodePage) {
  const char16_t* Table = SingleByteTable(CodePage);
  if (!Table) {
    std::optional<std::string> Bytes = ReadWholeFile(Path);
    if (!Bytes) return std::nullopt;
    return DecodeCodePage(*Bytes, CodePage);
  }
  const std::string P = ToUtf8(Path);
  if (P.empty()) return std::nullopt;
  const int Fd = ::open(P.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return std::nullopt;
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || S_ISDIR(St.st_mode)) {
    ::close(Fd);
    return std::nullopt;
  }
  const size_t Size = St.st_size > 0 ? size_t(St.st_size) : 0;
  std::u16string Out(Size, u'\0');
  char* Raw = reinterpret_cast<char*>(Out.data()) + Size;  // upper half of the buffer
  size_t Got = 0;
  bool Ok = ReadFully(Fd, Raw, Size, Got);
  // The file may have grown since fstat (or be a pipe-like file without a size).
  std::string Tail;
  if (Ok) {
    char Buf[1 << 16];
    for (;;) {
      const ssize_t N = ::read(Fd, Buf, sizeof Buf);
      if (N < 0) {
        if (errno == EINTR) continue;
        Ok = false;
        break;
      }
      if (N == 0) break;
      Tail.append(Buf, size_t(N));
    }
  }
  ::close(Fd);
  if (!Ok) return std::nullopt;
  Widen(reinterpret_cast<const unsigned char*>(Raw), Got, Out.data(), Table);
  Out.resize(Got);
  if (!Tail.empty()) Out += DecodeCodePage(Tail, CodePage);
  return Out;
}
