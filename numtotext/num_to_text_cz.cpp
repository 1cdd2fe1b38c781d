// Czech words, all lower case. The units take gender forms by group (jedna/jeden, dvě/dva),
// the powers of a thousand and the currency take the plural forms for 1, 2 to 4 and the rest.
#include "numtotext/NumToText.h"

namespace {

// Entries 0 to 2 stay blank: AddDigit picks the gendered words for 1 and 2 itself, and 0 must add
// nothing.
constexpr std::u16string_view kUnits[] = {
    u"",        u"",        u"",         u"tři",      u"čtyři",    u"pět",       u"šest",
    u"sedm",    u"osm",     u"devět",    u"deset",    u"jedenáct", u"dvanáct",   u"třináct",
    u"čtrnáct", u"patnáct", u"šestnáct", u"sedmnáct", u"osmnáct",  u"devatenáct"};

// Indexed by the tens digit; 0 and 1 are never looked up, since AddTens sends numbers below 20 to
// AddDigit.
constexpr std::u16string_view kTens[] = {u"",         u"",         u"dvacet",  u"třicet",
                                         u"čtyřicet", u"padesát",  u"šedesát", u"sedmdesát",
                                         u"osmdesát", u"devadesát"};

// 0 for one, 1 for two to four, 2 for the rest (zero included).
int PluralForm(int Num) {
  // The whole number is compared, not its last digit, so 22 takes form 2.
  if (Num == 1) return 0;
  if (Num >= 2 && Num <= 4) return 1;
  return 2;
}

}  // namespace

void TNumToTextCZ::AddCurrency() {
  if (Currency.empty()) return;
  const bool Long = IsCurrencyMode(u"long");
  if (!Long && !IsCurrencyMode(u"short")) {
    AddText(Currency);
    return;
  }
  static constexpr std::u16string_view kNoun[] = {u"koruna", u"koruny", u"korun"};
  static constexpr std::u16string_view kAdjective[] = {u"česká", u"české", u"českých"};
  // The key is the whole part modulo 100: 102 gives 2 and so "koruny", while 0 or 100 gives
  // "korun".
  const int Form = PluralForm(CurrencyPluralKey());
  AddText(kNoun[Form]);
  if (Long) AddText(kAdjective[Form]);
}

void TNumToTextCZ::AddSubCurrency() {
  AddText(SubCurrency.empty() ? u"haléřů" : SubCurrency);
}

void TNumToTextCZ::AddNegative() {
  AddText(u"mínus");
}

// Exp is the group being spelled: 0 for the hundredths, 1 for the units, 2 for thousands and so
// on. It matters only for 1 and 2; a 0 adds no word.
void TNumToTextCZ::AddDigit(int Num, int Exp) {
  switch (Num) {
    case 1:
      // Feminine for the hundredths, the units (koruna) and miliarda; masculine for the rest.
      if (Exp == 0 || Exp == 1 || Exp == 4)
        AddText(u"jedna");
      else if (Exp == 2 || Exp == 3 || Exp == 5)
        AddText(u"jeden");
      break;
    case 2:
      AddText(Exp == 1 || Exp == 4 ? u"dvě" : u"dva");
      break;
    default:
      if (Num >= 3 && Num <= 19) AddText(kUnits[Num]);
      break;
  }
}

void TNumToTextCZ::AddTens(int Num, int Exp) {
  if (Num < 20) {
    AddDigit(Num, Exp);
    return;
  }
  if (Num > 99) return;
  AddText(kTens[Num / 10]);
  // Exp 0 drops the group's gender after a tens word: 2 in the units group is "dvě", but 22 is
  // "dvacet dva".
  AddDigit(Num % 10, 0);
}

void TNumToTextCZ::AddHundreds(int Num, int /*Exp*/) {
  // Exp 1 forces the form "dvě", giving "dvě stě" in every group; a single hundred is just "sto".
  if (Num >= 2) AddDigit(Num, 1);
  if (Num == 1)
    AddText(u"sto");
  else if (Num == 2)
    AddText(u"stě");
  else if (Num == 3 || Num == 4)
    AddText(u"sta");
  else if (Num >= 5 && Num <= 9)
    AddText(u"set");
}

void TNumToTextCZ::AddExp(int Num, int Exp) {
  // Num is the full group of up to three digits, so 2000 ends in "tisíce" but 102000 in "tisíc".
  const int Form = PluralForm(Num);
  switch (Exp) {
    case 2:
      AddText(Form == 1 ? u"tisíce" : u"tisíc");
      break;
    case 3: {
      static constexpr std::u16string_view kWords[] = {u"milión", u"milióny", u"miliónů"};
      AddText(kWords[Form]);
      break;
    }
    case 4: {
      static constexpr std::u16string_view kWords[] = {u"miliarda", u"miliardy", u"miliard"};
      AddText(kWords[Form]);
      break;
    }
    case 5: {
      static constexpr std::u16string_view kWords[] = {u"bilión", u"bilióny", u"biliónů"};
      AddText(kWords[Form]);
      break;
    }
    default:
      break;
  }
}

// Stands in for the whole part when Value is below 1, so 0.50 still gets "nula" and the currency
// before "padesát".
void TNumToTextCZ::AddZero() {
  AddText(u"nula");
}
