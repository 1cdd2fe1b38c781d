// English words: capitalised (except the minus word), each word appended on its own, with no
// "and" between hundreds and tens and no hyphen between tens and units.
#include "numtotext/NumToText.h"

namespace {

constexpr std::u16string_view kUnits[] = {
    u"",         u"One",     u"Two",     u"Three",     u"Four",     u"Five",    u"Six",
    u"Seven",    u"Eight",   u"Nine",    u"Ten",       u"Eleven",   u"Twelve",  u"Thirteen",
    u"Fourteen", u"Fifteen", u"Sixteen", u"Seventeen", u"Eighteen", u"Nineteen"};

constexpr std::u16string_view kTens[] = {u"",      u"",      u"Twenty",  u"Thirty", u"Forty",
                                         u"Fifty", u"Sixty", u"Seventy", u"Eighty", u"Ninety"};

}  // namespace

void TNumToTextEN::AddCurrency() {
  if (Currency.empty()) return;
  if (IsCurrencyMode(u"short") || IsCurrencyMode(u"long"))
    AddText(CurrencyPluralKey() == 1 ? u"Dollar" : u"Dollars");
  else
    AddText(Currency);
}

void TNumToTextEN::AddSubCurrency() {
  AddText(SubCurrency.empty() ? u"Cents" : SubCurrency);
}

void TNumToTextEN::AddNegative() {
  AddText(u"minus");
}

void TNumToTextEN::AddDigit(int Num, int /*Exp*/) {
  if (Num >= 1 && Num <= 19) AddText(kUnits[Num]);
}

void TNumToTextEN::AddTens(int Num, int Exp) {
  if (Num < 20) {
    AddDigit(Num, Exp);
    return;
  }
  if (Num > 99) return;
  AddText(kTens[Num / 10]);
  AddDigit(Num % 10, 0);
}

void TNumToTextEN::AddHundreds(int Num, int /*Exp*/) {
  AddDigit(Num, 1);
  AddText(u"Hundred");
}

void TNumToTextEN::AddExp(int /*Num*/, int Exp) {
  switch (Exp) {
    case 2:
      AddText(u"Thousand");
      break;
    case 3:
      AddText(u"Million");
      break;
    case 4:
      AddText(u"Billion");
      break;
    // The trailing blank is part of the word: the text keeps it, at the end or before the
    // separator that follows.
    case 5:
      AddText(u"Trillion ");
      break;
    default:
      break;
  }
}

void TNumToTextEN::AddZero() {
  AddText(u"Zero");
}
