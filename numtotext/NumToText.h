// numtotext/ holds numbers and amounts in words. It may depend on platform/ only, and has
// no Qt; the engine's number-to-words tag and tagsift-cli numtotext use it.
//
// Numbers and amounts spelled out in words, in English and in Czech.
//
// TNumToTextUniv::Convert is the language-neutral driver: it cuts the whole part into groups of
// three digits and calls eight virtual operations, one per kind of word; a language class
// supplies the words and the grammar (gender and plural forms) by overriding them. A new
// language is one more derived class. No shared state: each conversion uses its own instance.
#pragma once

#include <string>
#include <string_view>

class TNumToTextUniv {
 public:
  TNumToTextUniv() = default;
  virtual ~TNumToTextUniv() = default;

  // The number to spell out. Convert replaces a negative value by its absolute value.
  double Value = 0;
  // The result; Convert clears it first and appends word by word.
  std::u16string Text;
  // Put between two consecutive words; empty runs the words together.
  std::u16string Separator;
  // "short" or "long" (any case) select the language's own currency words; any other
  // non-empty text is appended unchanged as the currency word; empty means none.
  std::u16string Currency;
  // The word after the spelled-out hundredths; empty selects the language's default.
  std::u16string SubCurrency;

  // Appends V, preceded by Separator unless Text is still empty. An empty V adds nothing.
  void AddText(std::u16string_view V);

  // Fills Text from Value, Currency and SubCurrency: minus word, groups from the highest to
  // the lowest (hundreds, tens and units, power name), currency words, hundredths and the
  // sub-currency word. The whole part is truncated; the hundredths are rounded to nearest,
  // ties to even, and spelled only when not zero. Throws Exception (platform/exception.h)
  // "Number out of range" when the magnitude is 10^15 or more, infinite or not a number.
  void Convert();

 protected:
  // The eight operations a language overrides. The exp argument numbers the three-digit
  // groups: 0 the hundredths, 1 the units group, 2 thousands, 3 millions, 4 the group of
  // 10^9, 5 the group of 10^12; it selects grammatical forms.
  virtual void AddCurrency() = 0;
  virtual void AddSubCurrency() = 0;
  virtual void AddNegative() = 0;
  // The word for 1 to 19; anything else appends nothing.
  virtual void AddDigit(int Num, int Exp) = 0;
  // The words for 0 to 99.
  virtual void AddTens(int Num, int Exp) = 0;
  // The words for Num hundreds (1 to 9) in the group Exp.
  virtual void AddHundreds(int Num, int Exp) = 0;
  // The name of the power of a thousand Exp, in the form the group value Num (1 to 999) needs.
  virtual void AddExp(int Num, int Exp) = 0;
  virtual void AddZero() = 0;

  // The last two digits of the whole part, which decide the currency's grammatical number.
  int CurrencyPluralKey() const;
  // Currency is "short" or "long", compared without regard to ASCII case.
  bool IsCurrencyMode(std::u16string_view Mode) const;
};

// English: capitalised words, no "and" and no hyphen; "Dollar(s)" and "Cents".
class TNumToTextEN : public TNumToTextUniv {
 protected:
  void AddCurrency() override;
  void AddSubCurrency() override;
  void AddNegative() override;
  void AddDigit(int Num, int Exp) override;
  void AddTens(int Num, int Exp) override;
  void AddHundreds(int Num, int Exp) override;
  void AddExp(int Num, int Exp) override;
  void AddZero() override;
};

// Czech: lower-case words with gender and plural forms; "koruna (česká)" and "haléřů".
class TNumToTextCZ : public TNumToTextUniv {
 protected:
  void AddCurrency() override;
  void AddSubCurrency() override;
  void AddNegative() override;
  void AddDigit(int Num, int Exp) override;
  void AddTens(int Num, int Exp) override;
  void AddHundreds(int Num, int Exp) override;
  void AddExp(int Num, int Exp) override;
  void AddZero() override;
};

// Spells Value out in Czech when Language is "CZ" (any case), in English for every other code
// (the empty one included), with the given separator, currency mode or word and sub-currency
// word. Throws Exception "Number out of range" as Convert does; the instance is gone by then.
std::u16string NumberToWords(const std::u16string& Language, const std::u16string& Separator,
                             const std::u16string& Currency, const std::u16string& SubCurrency,
                             double Value);
std::u16string NumberToWordsEN(const std::u16string& Separator, const std::u16string& Currency,
                               const std::u16string& SubCurrency, double Value);
std::u16string NumberToWordsCZ(const std::u16string& Separator, const std::u16string& Currency,
                               const std::u16string& SubCurrency, double Value);
