/*
 * Turns the bytes of a text file into UTF-16 and back. Decoding settles the encoding first, from
 * the caller or else from the byte-order mark, then drops the mark and converts the rest. Encoding
 * writes the mark first and the converted text after it, so its UTF-8 and UTF-16 output is
 * recognised again by DetectByteOrderMark.
 */
#include "platform/text_encoding.h"

#include "platform/codepage.h"
#include "platform/utf.h"

namespace {

constexpr std::string_view kMarkUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kMarkUtf16LE = "\xFF\xFE";
constexpr std::string_view kMarkUtf16BE = "\xFE\xFF";

std::string_view MarkOf(TTextEncoding Encoding) {
  switch (Encoding) {
    case teUtf8:
      return kMarkUtf8;
    case teUtf16LE:
      return kMarkUtf16LE;
    case teUtf16BE:
      return kMarkUtf16BE;
    default:
      return {};
  }
}

std::u16string FromUtf16(std::string_view Bytes, bool BigEndian) {
  std::u16string Text;
  Text.reserve(Bytes.size() / 2 + 1);
  size_t I = 0;
  // Testing I + 1 rather than subtracting from the size keeps empty input from wrapping around. An
  // odd last byte stays for the check below.
  for (; I + 1 < Bytes.size(); I += 2) {
    const auto A = static_cast<unsigned char>(Bytes[I]);
    const auto B = static_cast<unsigned char>(Bytes[I + 1]);
    // The bytes 41 00 give U+0041 in little-endian order and U+4100 in big-endian order.
    Text.push_back(BigEndian ? char16_t(A << 8 | B) : char16_t(B << 8 | A));
  }
  // Half a unit is data lost; the replacement character keeps that visible.
  if (I < Bytes.size()) Text.push_back(u'\uFFFD');
  return Text;
}

void AppendUtf16(std::string& Out, std::u16string_view Text, bool BigEndian) {
  Out.reserve(Out.size() + Text.size() * 2);
  for (const char16_t C : Text) {
    const char Hi = char(C >> 8), Lo = char(C & 0xFF);
    Out.push_back(BigEndian ? Hi : Lo);
    Out.push_back(BigEndian ? Lo : Hi);
  }
}

}  // namespace

TTextEncoding DetectByteOrderMark(std::string_view Bytes) {
  if (Bytes.starts_with(kMarkUtf8)) return teUtf8;
  if (Bytes.starts_with(kMarkUtf16LE)) return teUtf16LE;
  if (Bytes.starts_with(kMarkUtf16BE)) return teUtf16BE;
  return teNone;
}

std::u16string DecodeTextFile(std::string_view Bytes, TTextEncoding& Encoding) {
  // An encoding the caller has set wins over whatever mark the bytes carry.
  if (Encoding == teNone) Encoding = DetectByteOrderMark(Bytes);
  const std::string_view Mark = MarkOf(Encoding);
  // Only the mark of the chosen encoding is removed; another encoding's mark is decoded as
  // content.
  if (!Mark.empty() && Bytes.starts_with(Mark)) Bytes.remove_prefix(Mark.size());
  switch (Encoding) {
    case teUtf8:
      return FromUtf8(Bytes);
    case teUtf16LE:
      return FromUtf16(Bytes, false);
    case teUtf16BE:
      return FromUtf16(Bytes, true);
    default:
      return DecodeAnsi(Bytes);
  }
}

std::u16string DecodeTextFile(std::string_view Bytes) {
  TTextEncoding Encoding = teNone;
  return DecodeTextFile(Bytes, Encoding);
}

std::string EncodeTextFile(std::u16string_view Text, TTextEncoding Encoding) {
  std::string Out(MarkOf(Encoding));
  switch (Encoding) {
    case teUtf8:
      Out += ToUtf8(Text);
      break;
    case teUtf16LE:
      AppendUtf16(Out, Text, false);
      break;
    case teUtf16BE:
      AppendUtf16(Out, Text, true);
      break;
    default:
      Out += EncodeAnsi(Text);
      break;
  }
  return Out;
}
