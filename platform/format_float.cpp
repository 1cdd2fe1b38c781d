// Numbers to text. Every form starts from the same decimal expansion: 18 significant digits of
// the binary value (as the platform's extended type gives them), rounded half away from zero
// to the digits the form asks for. Rounding works on those decimal digits, so 0.125 gives 0.13
// and 2.675 (really 2.67499999...) gives 2.67.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/format.h"
#include "platform/format_digits.h"

namespace {

// Turns a double into UTF-16 text in two ways: FloatToStrF follows a format kind, FormatFloat
// follows a pattern of placeholders with up to three sections. Both get their digits from
// ToDecimal, which does all the rounding; the code after it only places digits, signs and
// separators. FormatFloat scans a section before it rounds, because the placeholder counts decide
// how many digits to keep, and only then walks the same section again to write the text. Values
// too large for a pattern without an exponent go back to FloatToStr.
constexpr int kMaxPrecision = 18;

// Value = 0.Digits x 10^Exponent; Digits has no trailing zeros and is empty for zero.
struct TDecimal {
  bool Negative = false;
  bool Infinite = false;
  bool NaN = false;
  int Exponent = 0;
  std::string Digits;
};

// Keeps at most Precision significant digits and at most Decimals digits after the point.
// The rounding works in a stack buffer: most results are short enough for the string's own
// storage, so formatting a number allocates nothing.
TDecimal ToDecimal(double Value, int Precision, int Decimals) {
  TDecimal R;
  // The sign bit is set for -0.0 too, so Negative alone must not lead to a minus: callers also
  // test that Digits is not empty.
  R.Negative = std::signbit(Value);
  if (std::isnan(Value)) {
    R.NaN = true;
    return R;
  }
  if (std::isinf(Value)) {
    R.Infinite = true;
    return R;
  }
  if (Value == 0) return R;
  char Buf[48];
  size_t Size = size_t(SignificantDigits(std::fabs(Value), Buf, R.Exponent));

  if (Precision < 1) Precision = 1;
  if (Precision > kMaxPrecision) Precision = kMaxPrecision;
  // Exponent digits stand before the point, so Exponent + Decimals is where the decimals end. For
  // 1234.567 with two decimals that is 4 + 2 = 6: "123456" stays, the 7 rounds it up to "123457".
  // Callers that pass 9999 leave the limit to Precision alone.
  const long long KeepL = std::min<long long>(Precision, (long long)R.Exponent + Decimals);
  // Below zero, the value is less than a tenth of the last wanted place and becomes zero. At
  // exactly zero the first digit still decides: 0.006 with two decimals keeps no digit, rounds up
  // on the 6 and ends as "1" with Exponent -1, which is 0.01.
  if (KeepL < 0) {
    Size = 0;
  } else if (size_t(KeepL) < Size) {
    const size_t Keep = size_t(KeepL);
    const bool Up = Buf[Keep] >= '5';
    Size = Keep;
    if (Up) {
      size_t I = Keep;
      while (I > 0 && Buf[I - 1] == '9') Buf[--I] = '0';
      // The carry ran through every kept digit, so the value reaches the next power of ten: 9.996
      // to two decimals goes from "999" with Exponent 1 to "100" with Exponent 2, that is 10.
      if (I == 0) {
        // The carried digit replaces a trailing zero: "999" becomes "100".
        if (Size == 0) Size = 1;
        Buf[0] = '1';
        for (size_t K = 1; K < Size; ++K) Buf[K] = '0';
        R.Exponent++;
      } else {
        Buf[I - 1]++;
      }
    }
  }
  while (Size > 0 && Buf[Size - 1] == '0') --Size;
  // A value rounded away to nothing must look just like a true zero, or a leftover Exponent would
  // misplace the digits the callers write.
  if (Size == 0)
    R.Exponent = 0;
  else
    R.Digits.assign(Buf, Size);
  return R;
}

// For NaN or infinite values only. NaN never shows a sign, even when its sign bit is set.
void AppendSpecial(std::u16string& Out, const TDecimal& D) {
  if (D.NaN) {
    Out += u"NAN";
  } else {
    if (D.Negative) Out += u'-';
    Out += u"INF";
  }
}

// Writes the sign and the digits but not the "E", which the callers put out first. MinDigits pads
// and never cuts: with 2, an exponent of 5 gives "05" and 123 stays "123".
void AppendExponent(std::u16string& Out, int Exp, bool AlwaysSign, int MinDigits) {
  if (Exp < 0)
    Out += u'-';
  else if (AlwaysSign)
    Out += u'+';
  std::string E = std::to_string(Exp < 0 ? -Exp : Exp);
  for (int I = int(E.size()); I < MinDigits; I++) Out += u'0';
  for (char C : E) Out += char16_t(C);
}

// d.dddE+x with Precision digits in all (trailing zeros kept).
std::u16string ExponentForm(const TDecimal& D, int Precision, int ExpDigits,
                            const TFormatSettings& FS) {
  std::u16string Out;
  if (D.Negative && !D.Digits.empty()) Out += u'-';
  std::string Mantissa = D.Digits;
  if (Mantissa.empty()) Mantissa = "0";
  // Rounding left at most Precision digits, so this only pads: 1500 with Precision 3 has the
  // digits "15" and becomes "1.50E+3".
  Mantissa.resize(size_t(std::max(Precision, 1)), '0');
  Out += char16_t(Mantissa[0]);
  if (Mantissa.size() > 1) {
    Out += FS.DecimalSeparator;
    for (size_t I = 1; I < Mantissa.size(); I++) Out += char16_t(Mantissa[I]);
  }
  Out += u'E';
  // TDecimal puts the point before the first digit and this form puts it after, hence one less.
  // Zero has no first digit to shift past and gets exponent 0.
  AppendExponent(Out, D.Digits.empty() ? 0 : D.Exponent - 1, true, ExpDigits);
  return Out;
}

// Integer digits of D (zero-padded to Exponent), with grouping when asked.
void AppendInteger(std::u16string& Out, const TDecimal& D, char16_t Thousands) {
  if (D.Exponent <= 0) {
    Out += u'0';
    return;
  }
  for (int I = 0; I < D.Exponent; I++) {
    Out += I < int(D.Digits.size()) ? char16_t(D.Digits[I]) : u'0';
    // Place counts the integer digits still to come. In 1234567 it is 6 after the "1" and 3 after
    // the "4", giving 1,234,567; the last digit has Place 0 and gets no separator.
    int Place = D.Exponent - 1 - I;
    if (Thousands && Place > 0 && Place % 3 == 0) Out += Thousands;
  }
}

int Clamp(int V, int Lo, int Hi) {
  return V < Lo ? Lo : V > Hi ? Hi : V;
}

}  // namespace

// Digits has two meanings. For ffFixed and ffNumber it is the exact number of decimals written, 0
// to 18; for the other formats it is the least number of exponent digits, 0 to 4.
std::u16string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                           const TFormatSettings& FS) {
  Precision = Clamp(Precision, 1, kMaxPrecision);
  std::u16string Out;
  if (Format == ffFixed || Format == ffNumber) {
    Digits = Clamp(Digits, 0, kMaxPrecision);
    // Either limit may bite first: 123456.789 with Precision 7 and two decimals is cut to 1234568
    // and shown as 123456.80.
    TDecimal D = ToDecimal(Value, Precision, Digits);
    if (D.NaN || D.Infinite) {
      AppendSpecial(Out, D);
      return Out;
    }
    // Tested after rounding, because a carry can add an integer digit: 999.7 with Precision 3
    // becomes 1000, which needs four, and is written as 1.00E+3.
    if (D.Exponent > Precision) return ExponentForm(D, Precision, 0, FS);
    if (D.Negative && !D.Digits.empty()) Out += u'-';
    AppendInteger(Out, D, Format == ffNumber ? FS.ThousandSeparator : u'\0');
    if (Digits > 0) {
      Out += FS.DecimalSeparator;
      for (int I = 0; I < Digits; I++) {
        // Negative for the zeros between the point and the first digit: 0.05 has Digits "5" and
        // Exponent -1, so the indexes are -1 (a zero) and 0 (the 5).
        int Index = D.Exponent + I;  // position in D.Digits
        Out += Index >= 0 && Index < int(D.Digits.size()) ? char16_t(D.Digits[Index]) : u'0';
      }
    }
    return Out;
  }

  Digits = Clamp(Digits, 0, 4);
  TDecimal D = ToDecimal(Value, Precision, 9999);
  if (D.NaN || D.Infinite) {
    AppendSpecial(Out, D);
    return Out;
  }
  if (Format == ffExponent) return ExponentForm(D, Precision, Digits, FS);

  // ffGeneral
  if (D.Digits.empty()) return u"0";
  if (D.Negative) Out += u'-';
  // With 15 digits, 0.0001 (Exponent -3) is still written out while 0.00001 becomes 1E-5. This
  // form drops trailing zeros and the plus sign, unlike ExponentForm.
  if (D.Exponent > Precision || D.Exponent < -3) {
    Out += char16_t(D.Digits[0]);
    if (D.Digits.size() > 1) {
      Out += FS.DecimalSeparator;
      for (size_t I = 1; I < D.Digits.size(); I++) Out += char16_t(D.Digits[I]);
    }
    Out += u'E';
    AppendExponent(Out, D.Exponent - 1, false, Digits);
    return Out;
  }
  AppendInteger(Out, D, u'\0');
  if (int(D.Digits.size()) > D.Exponent) {
    Out += FS.DecimalSeparator;
    for (int I = D.Exponent; I < 0; I++) Out += u'0';
    for (size_t I = size_t(std::max(D.Exponent, 0)); I < D.Digits.size(); I++)
      Out += char16_t(D.Digits[I]);
  }
  return Out;
}

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives 0.3.
std::u16string FloatToStr(double Value, const TFormatSettings& FS) {
  return FloatToStrF(Value, ffGeneral, 15, 0, FS);
}

// ---- FormatFloat ----

namespace {

// What one section asks for, counted by ScanSection. "#,##0.00" gives DigitCount 6, DecimalIndex
// 4, FirstZero 3, LastZero 6 and Thousands set.
struct TSectionInfo {
  int DigitCount = 0;     // all "0" and "#" placeholders (not those of the exponent)
  int DecimalIndex = -1;  // placeholders before the decimal point
  int FirstZero = 32767;  // index of the first "0" placeholder
  int LastZero = 0;       // index after the last "0" placeholder
  bool Thousands = false;
  bool Scientific = false;
};

bool IsQuote(char16_t C) {
  return C == u'\'' || C == u'"';
}

// Index after the quoted literal that starts at I (or the end when unterminated).
size_t SkipQuoted(std::u16string_view S, size_t I) {
  // Only the same kind of mark closes the literal, so an apostrophe may stand inside double
  // quotes.
  size_t End = S.find(S[I], I + 1);
  return End == std::u16string_view::npos ? S.size() : End + 1;
}

// Must split the section into quotes, placeholders and exponent just as ApplySection does; if the
// two disagree, digits land on the wrong placeholders.
TSectionInfo ScanSection(std::u16string_view S) {
  TSectionInfo R;
  for (size_t I = 0; I < S.size();) {
    char16_t C = S[I];
    if (IsQuote(C)) {
      I = SkipQuoted(S, I);
      continue;
    }
    if (C == u'#') {
      R.DigitCount++;
    } else if (C == u'0') {
      if (R.DigitCount < R.FirstZero) R.FirstZero = R.DigitCount;
      R.DigitCount++;
      R.LastZero = R.DigitCount;
    } else if (C == u'.') {
      if (R.DecimalIndex < 0) R.DecimalIndex = R.DigitCount;
    } else if (C == u',') {
      R.Thousands = true;
    } else if ((C == u'E' || C == u'e') && I + 1 < S.size() &&
               (S[I + 1] == u'+' || S[I + 1] == u'-')) {
      // An "E" without a sign after it is plain text. The zeros after the sign are skipped here so
      // that they do not count as digits: "0.00E+00" has three placeholders.
      R.Scientific = true;
      I += 2;
      while (I < S.size() && S[I] == u'0') I++;
      continue;
    }
    I++;
  }
  if (R.DecimalIndex < 0) R.DecimalIndex = R.DigitCount;
  return R;
}

// With an exponent, the placeholders count significant digits; without one, only those after the
// point limit the rounding.
TDecimal RoundForSection(double Value, const TSectionInfo& Info) {
  if (Info.Scientific) return ToDecimal(Value, std::max(Info.DigitCount, 1), 9999);
  return ToDecimal(Value, kMaxPrecision, Info.DigitCount - Info.DecimalIndex);
}

std::u16string ApplySection(std::u16string_view S, const TSectionInfo& Info, const TDecimal& D,
                            bool Minus, const TFormatSettings& FS) {
  const int N = Info.DecimalIndex;
  std::string Int, Frac;
  int Exp = 0;
  if (Info.Scientific) {
    if (!D.Digits.empty()) {
      // The first N digits go before the point and the exponent makes up for it: 12345 in
      // "0.00E+00" has the digits "123", Exponent 5 and N 1, so it is written as 1.23E+04.
      std::string Padded = D.Digits;
      if (int(Padded.size()) < N) Padded.resize(size_t(N), '0');
      Int = Padded.substr(0, size_t(N));
      Frac = Padded.substr(size_t(N));
      Exp = D.Exponent - N;
    }
  } else if (D.Exponent > 0) {
    Int = D.Digits.substr(0, size_t(D.Exponent));
    Int.resize(size_t(D.Exponent), '0');
    if (int(D.Digits.size()) > D.Exponent) Frac = D.Digits.substr(size_t(D.Exponent));
  } else if (!D.Digits.empty()) {
    Frac = std::string(size_t(-D.Exponent), '0') + D.Digits;
  }
  const int L = int(Int.size());
  const char16_t Sep = Info.Thousands ? FS.ThousandSeparator : u'\0';

  std::u16string Out;
  if (Minus) Out += u'-';
  bool IntEmitted = false;
  auto EmitInt = [&](char16_t Digit, int Place) {
    Out += Digit;
    IntEmitted = true;
    if (Sep && Place > 0 && Place % 3 == 0) Out += Sep;
  };

  int Placeholder = 0;
  bool PointSeen = false;
  for (size_t I = 0; I < S.size();) {
    char16_t C = S[I];
    if (IsQuote(C)) {
      size_t End = SkipQuoted(S, I);
      // An unterminated literal runs to the end and has no closing mark to leave out. A lone quote
      // at the very end must not be taken as its own closing mark.
      size_t ContentEnd = End <= S.size() && End > I + 1 && S[End - 1] == C ? End - 1 : End;
      Out.append(S.substr(I + 1, ContentEnd - I - 1));
      I = End;
      continue;
    }
    if (C == u'0' || C == u'#') {
      if (Placeholder < N) {
        int J = Placeholder;
        // A number longer than its placeholders is not cut: its extra leading digits all go out at
        // the first one. 1234 in "0" writes 1, 2 and 3 here, then the 4 below.
        if (J == 0)
          for (int K = 0; K < L - N; K++) EmitInt(char16_t(Int[K]), L - 1 - K);
        // Aligns the digits to the right. 7 in "#00" gives -2, -1 and 0: nothing for the "#", then
        // "0", then "7". From the first "0" on, a "#" is also filled with a zero.
        int Index = L - N + J;
        int Place = N - 1 - J;
        if (Index >= 0)
          EmitInt(char16_t(Int[Index]), Place);
        else if (C == u'0' || J >= Info.FirstZero || (Info.Scientific && J == N - 1 && !IntEmitted))
          EmitInt(u'0', Place);
      } else {
        // Missing decimals are filled only up to the last "0": 1.5 gives 1.50 in "0.00#" but 1.5
        // in "0.0##".
        int K = Placeholder - N;
        if (K < int(Frac.size()))
          Out += char16_t(Frac[K]);
        else if (Placeholder < Info.LastZero)
          Out += u'0';
      }
      Placeholder++;
    } else if (C == u'.') {
      // The point appears only when a decimal follows it, so 3 in "0.##" is plain 3.
      if (!PointSeen && (!Frac.empty() || Info.LastZero > N)) Out += FS.DecimalSeparator;
      PointSeen = true;
    } else if (C == u',') {
      // only switches grouping on
    } else if ((C == u'E' || C == u'e') && I + 1 < S.size() &&
               (S[I + 1] == u'+' || S[I + 1] == u'-')) {
      bool AlwaysSign = S[I + 1] == u'+';
      I += 2;
      int Zeros = 0;
      while (I < S.size() && S[I] == u'0') {
        Zeros++;
        I++;
      }
      Out += C;
      AppendExponent(Out, Exp, AlwaysSign, std::min(Zeros, 4));
      continue;
    } else {
      Out += C;
    }
    I++;
  }
  return Out;
}

}  // namespace

std::u16string FormatFloat(std::u16string_view Format, double Value, const TFormatSettings& FS) {
  std::u16string_view Sections[3];
  int Count = 0;
  size_t Start = 0;
  // Runs one step past the end so that the last section is closed too. A ";" inside quotes does
  // not split, and text after the third section is ignored.
  for (size_t I = 0; I <= Format.size() && Count < 3;) {
    if (I < Format.size() && IsQuote(Format[I])) {
      I = SkipQuoted(Format, I);
      continue;
    }
    if (I == Format.size() || Format[I] == u';') {
      Sections[Count++] = Format.substr(Start, I - Start);
      Start = I + 1;
    }
    I++;
  }
  if (Sections[0].empty()) return FloatToStr(Value, FS);

  TSectionInfo Info = ScanSection(Sections[0]);
  TDecimal D = RoundForSection(Value, Info);
  if (D.NaN || D.Infinite) {
    std::u16string Out;
    AppendSpecial(Out, D);
    return Out;
  }
  if (!Info.Scientific && D.Exponent > kMaxPrecision) return FloatToStr(Value, FS);

  // The choice uses the value as rounded by the first section: -0.004 in "0.00;(0.00);nil" counts
  // as zero and gives nil. An empty or absent section falls back to the first.
  int Chosen = 0;
  if (D.Digits.empty()) {
    if (Count > 2 && !Sections[2].empty()) Chosen = 2;
  } else if (Value < 0) {
    if (Count > 1 && !Sections[1].empty()) Chosen = 1;
  }
  if (Chosen != 0) {
    // The chosen section has its own placeholders, so the number is rounded afresh from Value. The
    // sign is dropped because a negative section shows it its own way: -5 in "0.00;(0.00)" gives
    // (5.00).
    Info = ScanSection(Sections[Chosen]);
    D = RoundForSection(std::fabs(Value), Info);
    if (!Info.Scientific && D.Exponent > kMaxPrecision) return FloatToStr(Value, FS);
    return ApplySection(Sections[Chosen], Info, D, false, FS);
  }
  return ApplySection(Sections[0], Info, D, Value < 0 && !D.Digits.empty(), FS);
}
