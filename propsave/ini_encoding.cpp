/*
 * Converts the bytes of a settings file to UTF-16 text and back. Decoding settles the encoding
 * first, from the caller's choice or the byte order mark, then strips the mark and converts the
 * rest. Encoding writes the matching mark ahead of the text. Values without a mark of their own
 * take the ANSI path in both directions.
 */
#include "propsave/ini_encoding.h"

#include "platform/codepage.h"
#include "platform/utf.h"

namespace {

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16LE = "\xFF\xFE";
constexpr std::string_view kBomUtf16BE = "\xFE\xFF";

std::string_view MarkOf(TTextEncoding Encoding) {
  switch (Encoding) {
    case teUtf8:
      return kBomUtf8;
    case teUtf16LE:
      return kBomUtf16LE;
    case teUtf16BE:
      return kBomUtf16BE;
    default:
      return {};
  }
}

std::u16string DecodeUtf16(std::string_view Bytes, bool BigEndian) {
  std::u16string R;
  R.reserve(Bytes.size() / 2 + 1);
  size_t I = 0;
  for (; I + 1 < Bytes.size(); I += 2) {
    unsigned char A = static_cast<unsigned char>(Bytes[I]);
    unsigned char B = static_cast<unsigned char>(Bytes[I + 1]);
    // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian. They are
    // unsigned so that 0x80 and above do not sign-extend into the other half.
    R.push_back(BigEndian ? char16_t(A << 8 | B) : char16_t(B << 8 | A));
  }
  if (I < Bytes.size()) R.push_back(u'\uFFFD');  // a truncated last code unit
  return R;
}

void AppendUtf16(std::string& Out, std::u16string_view Text, bool BigEndian) {
  Out.reserve(Out.size() + Text.size() * 2);
  for (char16_t C : Text) {
    char Hi = char(C >> 8), Lo = char(C & 0xFF);
    Out.push_back(BigEndian ? Hi : Lo);
    Out.push_back(BigEndian ? Lo : Hi);
  }
}

}  // namespace

TTextEncoding DetectByteOrderMark(std::string_view Bytes) {
  if (Bytes.starts_with(kBomUtf8)) return teUtf8;
  if (Bytes.starts_with(kBomUtf16LE)) return teUtf16LE;
  if (Bytes.starts_with(kBomUtf16BE)) return teUtf16BE;
  return teNone;
}

std::u16string DecodeSettingsText(std::string_view Bytes, TTextEncoding& Encoding) {
  // A given encoding wins over the mark. With teNone the caller gets back what was detected; it
  // stays teNone when there is no mark.
  if (Encoding == teNone) Encoding = DetectByteOrderMark(Bytes);
  std::string_view Mark = MarkOf(Encoding);
  // The mark is removed only if it belongs to the chosen encoding, and its absence is no error.
  if (!Mark.empty() && Bytes.starts_with(Mark)) Bytes.remove_prefix(Mark.size());
  switch (Encoding) {
    case teUtf8:
      return FromUtf8(Bytes);
    case teUtf16LE:
      return DecodeUtf16(Bytes, false);
    case teUtf16BE:
      return DecodeUtf16(Bytes, true);
    default:
      return DecodeAnsi(Bytes);
  }
}

std::string EncodeSettingsText(std::u16string_view Text, TTextEncoding Encoding) {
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
