// The language-neutral driver and the entry points.
//
// The whole part and the hundredths are computed independently: the whole part is truncated,
// the hundredths are rounded. So 1.999 spells "One" and no hundredths at all; amounts are
// expected to arrive already rounded to cents.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>

#include "numtotext/NumToText.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace {

// The product Value * 100 must be exact before it is rounded: a double's 53-bit mantissa times
// 100 needs at most 60 bits. With a 64-bit (x87 extended) or wider mantissa no intermediate
// rounding can turn a value just below a half into a tie (2.675 is 2.67499999999999982...).
static_assert(LDBL_MANT_DIG >= 60, "long double must hold Value * 100 exactly");

constexpr double kUpperLimit = 1e15;

// 10^(3n) for n = 0..5, exact.
constexpr int64_t kThousandPowers[] = {1,          1000,          1000000,
                                       1000000000, 1000000000000, 1000000000000000};

// Rounds to the nearest integer with ties to even, whatever rounding mode the embedding
// application has left set.
long double RoundHalfEven(long double X) {
  const int Saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const long double R = std::nearbyintl(X);
  std::fesetround(Saved);
  return R;
}

}  // namespace

void TNumToTextUniv::AddText(std::u16string_view V) {
  if (V.empty()) return;
  if (!Text.empty()) Text += Separator;
  Text += V;
}

void TNumToTextUniv::Convert() {
  Text.clear();
  if (Value < 0) {
    AddNegative();
    Value = std::fabs(Value);
  }
  // Written so that NaN fails too.
  if (!(Value < kUpperLimit)) throw Exception(u"Number out of range");

  if (Value < 1) {
    AddZero();
  } else {
    const int64_t Whole = static_cast<int64_t>(Value);
    for (int N = 5; N >= 1; --N) {
      const int Group = static_cast<int>(Whole % kThousandPowers[N] / kThousandPowers[N - 1]);
      if (Group == 0) continue;
      if (Group >= 100) AddHundreds(Group / 100, N);
      AddTens(Group % 100, N);
      AddExp(Group, N);
    }
  }
  AddCurrency();

  const long double Cents = RoundHalfEven(static_cast<long double>(Value) * 100.0L);
  const int Hundredths = static_cast<int>(static_cast<int64_t>(Cents) % 100);
  if (Hundredths != 0) {
    AddTens(Hundredths, 0);
    AddSubCurrency();
  }
}

int TNumToTextUniv::CurrencyPluralKey() const {
  // Only called after the range check, so the truncation fits.
  return static_cast<int>(static_cast<int64_t>(Value) % 100);
}

bool TNumToTextUniv::IsCurrencyMode(std::u16string_view Mode) const {
  return EqualsAsciiNoCase(Currency, Mode);
}

std::u16string NumberToWords(const std::u16string& Language, const std::u16string& Separator,
                             const std::u16string& Currency, const std::u16string& SubCurrency,
                             double Value) {
  std::unique_ptr<TNumToTextUniv> Conv;
  if (EqualsAsciiNoCase(Language, u"CZ"))
    Conv = std::make_unique<TNumToTextCZ>();
  else
    Conv = std::make_unique<TNumToTextEN>();
  Conv->Value = Value;
  Conv->Separator = Separator;
  Conv->Currency = Currency;
  Conv->SubCurrency = SubCurrency;
  Conv->Convert();
  return std::move(Conv->Text);
}

std::u16string NumberToWordsEN(const std::u16string& Separator, const std::u16string& Currency,
                               const std::u16string& SubCurrency, double Value) {
  return NumberToWords(u"EN", Separator, Currency, SubCurrency, Value);
}

std::u16string NumberToWordsCZ(const std::u16string& Separator, const std::u16string& Currency,
                               const std::u16string& SubCurrency, double Value) {
  return NumberToWords(u"CZ", Separator, Currency, SubCurrency, Value);
}
