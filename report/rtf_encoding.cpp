// Between the working text and the characters of values and tag texts: RTF Unicode escapes
// out, RTF hex escapes in. Text templates pass through both unchanged.
#include <string>

#include "platform/codepage.h"
#include "platform/text.h"
#include "report/report_run.h"

using engine::TReportRun;

namespace {

// The byte value of up to two characters read as a hexadecimal number; 0 when they are not one.
int HexValue(std::u16string_view Digits) {
  if (Digits.empty()) return 0;
  int V = 0;
  for (char16_t C : Digits) {
    const int D = HexDigitValue(C);
    if (D < 0) return 0;
    V = V * 16 + D;
  }
  return V;
}

}  // namespace

std::u16string TReportRun::EncodeRtfText(std::u16string_view Text) const {
  if (FTxtTemplate) return std::u16string(Text);
  std::u16string Out;
  Out.reserve(Text.size());
  bool Open = false;
  for (char16_t C : Text) {
    // Other control characters (a NUL above all) are not RTF text: readers reject or cut the
    // document there, so they are dropped.
    if (C < 0x20 && C != u'\t' && C != u'\n' && C != u'\r') continue;
    if (C < 128) {
      if (Open) Out += u'}';
      Open = false;
      Out += C;
      continue;
    }
    if (FWrapUnicode && !Open) {
      // A group of its own keeps the one fallback, whatever \uc the template set around it.
      Out += u"{\\uc1";
      Open = true;
    }
    Out += u"\\u";
    const std::string Digits = std::to_string(unsigned(C));
    Out.append(Digits.begin(), Digits.end());
    Out += u'?';
  }
  if (Open) Out += u'}';
  return Out;
}

std::u16string TReportRun::DecodeRtfHexEscapes(std::u16string_view Text) const {
  std::u16string Out;
  DecodeRtfHexEscapes(Text, Out);
  return Out;
}

void TReportRun::DecodeRtfHexEscapes(std::u16string_view Text, std::u16string& Out) const {
  if (FTxtTemplate) {
    Out.assign(Text);
    return;
  }
  // The rule decodes the first "\'" of the whole text again and again, so a decoded
  // character can form a new escape with its neighbours. Out never holds a "\'" pair; a decoded
  // character is put back in front of the unread input (Pending) and read like any other, which
  // gives the same result in one walk.
  Out.clear();
  Out.reserve(Text.size());
  // A single-byte page decodes a byte by its table, without a string per escape.
  const char16_t* const Table = SingleByteTable(AnsiCodePage());
  size_t I = 0;
  bool HasPending = false;
  char16_t Pending = 0;
  auto Peek = [&](size_t K) -> int {  // K-th unread character, or -1
    if (HasPending) {
      if (K == 0) return Pending;
      --K;
    }
    return I + K < Text.size() ? int(Text[I + K]) : -1;
  };
  auto Take = [&] {
    if (HasPending) {
      HasPending = false;
      return Pending;
    }
    return Text[I++];
  };
  auto DecodeAfterApostrophe = [&] {
    const size_t K = std::min<size_t>(2, Text.size() - I);
    const int V = HexValue(Text.substr(I, K));
    I += K;
    if (V > 0) {
      const char Byte = char(V);
      if (Table) {
        Pending = Table[static_cast<unsigned char>(Byte)];
        HasPending = true;
        return;
      }
      const std::u16string Ch = DecodeAnsi(std::string_view(&Byte, 1));
      if (!Ch.empty()) {
        // A multi-unit decoding cannot arise from one byte in the supported pages.
        Pending = Ch[0];
        HasPending = true;
      }
    }
  };
  while (Peek(0) >= 0) {
    const char16_t C = Take();
    if (C == u'\'' && !Out.empty() && Out.back() == u'\\') {
      Out.pop_back();
      DecodeAfterApostrophe();
    } else if (C == u'\\' && Peek(0) == u'\'') {
      Take();
      DecodeAfterApostrophe();
    } else {
      Out += C;
    }
  }
}
