/*
 * Converts text to a zlib stream and back, in memory or by way of a file. Packing encodes the text
 * to bytes, deflates them in one call and then writes the file if one is named; unpacking picks
 * its source first, inflates in chunks and decodes last. A failed zlib or file step ends in an
 * Exception, and no state is kept between calls.
 */
#include "propsave/zlib_interface.h"

#include <zlib.h>

#include <optional>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace {

constexpr size_t kChunk = 65536;

}  // namespace

std::string DeflateBytes(std::string_view Bytes) {
  // compressBound gives the worst-case length, so the single call below has room; compress2 then
  // overwrites Size with the length used, which the resize trims to.
  uLongf Size = compressBound(uLong(Bytes.size()));
  std::string Out(Size, '\0');
  int Rc = compress2(reinterpret_cast<Bytef*>(Out.data()), &Size,
                     reinterpret_cast<const Bytef*>(Bytes.data()), uLong(Bytes.size()),
                     Z_DEFAULT_COMPRESSION);
  if (Rc != Z_OK) throw Exception(u"Compression failed.");
  Out.resize(Size);
  return Out;
}

std::string InflateBytes(std::string_view Bytes) {
  z_stream Z{};
  if (inflateInit(&Z) != Z_OK) throw Exception(u"Decompression failed.");
  Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Bytes.data()));
  Z.avail_in = uInt(Bytes.size());
  std::string Out;
  char Buf[kChunk];
  int Rc = Z_OK;
  while (Rc == Z_OK) {
    Z.next_out = reinterpret_cast<Bytef*>(Buf);
    Z.avail_out = kChunk;
    Rc = inflate(&Z, Z_NO_FLUSH);
    // The call that reports Z_STREAM_END can also deliver bytes, so append before Rc is tested:
    // 100000 bytes arrive as 65536, then 34464.
    Out.append(Buf, kChunk - Z.avail_out);
    // No progress with input left over means a damaged stream; out of input, a truncated one.
    if (Rc == Z_BUF_ERROR) break;
  }
  // Frees zlib's state before the throw below.
  inflateEnd(&Z);
  if (Rc != Z_STREAM_END) throw Exception(u"The data is not a complete zlib stream.");
  return Out;
}

std::string CompressString(std::u16string_view Text, const std::u16string& FileName) {
  std::string Packed = DeflateBytes(EncodeAnsi(Text));
  std::string Reason;
  if (!FileName.empty() && !WriteFileAtomic(FileName, Packed, &Reason))
    throw Exception(FormatMessageS(u"Cannot write file \"%s\".", FileName) + u"\n" +
                    FromUtf8(Reason));
  return Packed;
}

std::u16string DecompressString(std::string_view Compressed, const std::u16string& FileName) {
  if (FileName.empty()) return DecodeAnsi(InflateBytes(Compressed));
  std::string Reason;
  std::optional<std::string> Bytes = ReadWholeFile(FileName, TInputKind::Settings, &Reason);
  if (!Bytes)
    throw Exception(FormatMessageS(u"Cannot open file \"%s\".", FileName) + u"\n" +
                    FromUtf8(Reason));
  return DecodeAnsi(InflateBytes(*Bytes));
}
