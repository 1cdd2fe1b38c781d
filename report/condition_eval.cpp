// The condition language of if, iif, while, skipif and case: parenthesised groups first, then
// "not", " and ", " or ", one comparison, or an atom; and the case function built on it.
//
// Operands become numbers when the expression evaluator reads them (numbers, numeric fields,
// record numbers, totals, dates), otherwise texts (quoted constants, other fields, names).
// Two numbers compare as numbers; everything else compares as text in the collation of
// CollationLocale, ignoring case (ICU at secondary strength: case does not count, accents do).
#include <unicode/ucol.h>

#include "data/dataset.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "report/RTFReport2.h"
#include "report/engine_internal.h"
#include "report/tag_functions.h"

using namespace engine;

namespace {

// The operators in the order they are looked for: the first that occurs anywhere decides.
enum TOperator {
  opSame,
  opGreaterEqual,
  opLessEqual,
  opNotEqual,
  opEqual,
  opGreater,
  opLess,
  opContains,
  opBegins
};
constexpr std::u16string_view kOperators[] = {u"==", u">=", u"<=", u"<>", u"=",
                                              u">",  u"<",  u"%%", u"%"};

constexpr std::u16string_view kTrue = u"\"TRUE\"";
constexpr std::u16string_view kFalse = u"\"FALSE\"";

// One collator, opened again only when the locale changes.
class TCollator {
 public:
  ~TCollator() { Close(); }
  // <0, 0, >0; an uppercase comparison when ICU has no collator to give.
  int Compare(const std::string& Locale, std::u16string_view A, std::u16string_view B) {
    if (!FOpened || Locale != FLocale) Open(Locale);
    if (!FCollator) {
      const std::u16string UA = UpperCase(A), UB = UpperCase(B);
      return UA.compare(UB);
    }
    return ucol_strcoll(FCollator, reinterpret_cast<const UChar*>(A.data()), int32_t(A.size()),
                        reinterpret_cast<const UChar*>(B.data()), int32_t(B.size()));
  }

 private:
  void Open(const std::string& Locale) {
    Close();
    UErrorCode Error = U_ZERO_ERROR;
    FCollator = ucol_open(Locale.empty() ? nullptr : Locale.c_str(), &Error);
    if (U_FAILURE(Error)) {
      if (FCollator) ucol_close(FCollator);
      FCollator = nullptr;
    } else {
      ucol_setStrength(FCollator, UCOL_SECONDARY);
    }
    FLocale = Locale;
    FOpened = true;
  }
  void Close() {
    if (FCollator) ucol_close(FCollator);
    FCollator = nullptr;
    FOpened = false;
  }
  UCollator* FCollator = nullptr;
  std::string FLocale;
  bool FOpened = false;
};

// One per thread: a collator is not to be shared between threads, and batch runs render
// reports on several.
TCollator& Collator() {
  thread_local TCollator C;
  return C;
}

bool AllDigits(std::u16string_view S) {
  for (char16_t C : S)
    if (C < u'0' || C > u'9') return false;
  return true;
}

int Digits(std::u16string_view S, size_t From, size_t Count) {
  int V = 0;
  for (size_t I = From; I < From + Count; ++I) V = V * 10 + (S[I] - u'0');
  return V;
}

// "#YYYYMMDD#" or "#YYYYMMDDhhmmss#" (every "#" removed) as a day number.
bool ReadDateLiteral(std::u16string_view Operand, double& Value) {
  std::u16string D;
  for (char16_t C : Operand)
    if (C != u'#') D += C;
  if ((D.size() != 8 && D.size() != 14) || !AllDigits(D)) return false;
  double Date = 0, Time = 0;
  if (!TryEncodeDate(Digits(D, 0, 4), Digits(D, 4, 2), Digits(D, 6, 2), Date)) return false;
  if (D.size() == 14 &&
      !TryEncodeTime(Digits(D, 8, 2), Digits(D, 10, 2), Digits(D, 12, 2), 0, Time))
    return false;
  Value = Date + Time;
  return true;
}

bool CompareNumbers(TOperator Op, double L, double R) {
  switch (Op) {
    case opSame:
    case opEqual:
      return L == R;
    case opGreaterEqual:
      return L >= R;
    case opLessEqual:
      return L <= R;
    case opNotEqual:
      return L != R;
    case opGreater:
      return L > R;
    default:
      return L < R;
  }
}

bool CompareTexts(const std::string& Locale, TOperator Op, std::u16string_view L,
                  std::u16string_view R) {
  switch (Op) {
    case opSame:
      return L == R;
    case opContains:
      return FindNoCase(L, R) != npos;
    case opBegins:
      return StartsWithNoCase(L, R);
    default:
      break;
  }
  const int C = Collator().Compare(Locale, L, R);
  switch (Op) {
    case opGreaterEqual:
      return C >= 0;
    case opLessEqual:
      return C <= 0;
    case opNotEqual:
      return C != 0;
    case opEqual:
      return C == 0;
    case opGreater:
      return C > 0;
    default:
      return C < 0;
  }
}

}  // namespace

bool DEZIDizezu2::ResolveOperand(std::u16string& Operand, double* Number) {
  const std::u16string Original = Trim(Operand);
  const std::u16string_view O = Original;
  if (!O.empty() && O.front() == u'"' && O.back() == u'"') {
    Operand.clear();
    for (char16_t C : DecodeRtfHexEscapes(O))
      if (C != u'"') Operand += C;
    return false;
  }
  double Value = 0;
  if (O.size() >= 2 && O.front() == u'#' && O.back() == u'#') {
    if (ReadDateLiteral(O, Value)) {
      Operand = FixedText(Value, FormatSettings.DecimalSeparator);
      if (Number) *Number = Value;
      return true;
    }
  } else {
    try {
      Value = EvaluateExpression(O, false);
      // Compared as written in the general format, as the text comparison sees it.
      const std::u16string General = FloatToStr(Value, FormatSettings);
      TryStrToFloat(General, Value, FormatSettings);
      Operand = ConvertScientific(General);
      if (Number) *Number = Value;
      return true;
    } catch (const std::exception&) {
    }
  }
  if (IsFieldTagText(O)) {
    Operand = GetFieldValue(O[0] - u'A', O.substr(2), u"");
    return false;
  }
  std::u16string Found;
  if (GetVariableValue(O, Found)) {
    Operand = std::move(Found);
    return false;
  }
  RaiseTemplateError(teFunctionCalc, O);
}

bool DEZIDizezu2::EvaluateCondition(std::u16string_view Text) {
  std::u16string T(Text);
  // Groups first, from the left, each replaced by its answer.
  while (true) {
    std::u16string Name, Argument, Rest;
    SplitFunction(T, Name, Argument, Rest);
    if (Argument.empty()) break;
    T = Name;
    T += EvaluateCondition(Argument) ? kTrue : kFalse;
    T += Rest;
  }
  const std::u16string_view C = TrimView(T);

  if (StartsWithNoCase(C, u"not ")) {
    const std::u16string_view Negated = C.substr(4);
    return !EvaluateCondition(Negated.substr(0, FindNoCase(Negated, u"not ")));
  }
  // Looked for before trimming, so "x and " still splits (and then fails only when x is true).
  for (const std::u16string_view Joiner : {u" and ", u" or "}) {
    const size_t P = FindNoCase(T, Joiner);
    if (P == npos) continue;
    const std::u16string_view Whole = T;
    const bool Left = EvaluateCondition(Whole.substr(0, P));
    const std::u16string_view Right = Whole.substr(P + Joiner.size());
    return Joiner == u" and " ? Left && EvaluateCondition(Right) : Left || EvaluateCondition(Right);
  }

  for (size_t Op = 0; Op < std::size(kOperators); ++Op) {
    const size_t P = C.find(kOperators[Op]);
    if (P == npos) continue;
    std::u16string Left = Trim(C.substr(0, P)), Right = Trim(C.substr(P + kOperators[Op].size()));
    // An empty side is no operand (the empty text is written as "").
    if (Left.empty() || Right.empty()) RaiseTemplateError(teFunctionCalc, C);
    double L = 0, R = 0;
    const bool LeftNumber = ResolveOperand(Left, &L);
    const bool RightNumber = ResolveOperand(Right, &R);
    if (LeftNumber && RightNumber && Op <= opLess) return CompareNumbers(TOperator(Op), L, R);
    return CompareTexts(CollationLocale, TOperator(Op), Left, Right);
  }

  if (C == kTrue) return true;
  if (C == kFalse) return false;
  if (C.size() >= 3 && C[1] == u'.' && C[0] >= u'A' && C[0] <= u'Z') {
    const int Index = C[0] - u'A';
    if (C[2] == u'@') return DS_eof[Index];
    if (TDataSet* D = DS[Index]) {
      if (C[2] == u'0') return !D->Active() || D->RecordCount() == 0;
      try {
        return D->FieldByName(C.substr(2)).AsBoolean();
      } catch (const std::exception&) {
      }
    }
  }
  RaiseTemplateError(teFunctionCalc, C);
}

std::u16string DEZIDizezu2::EvaluateCase(std::u16string_view TagText) {
  std::u16string Name, Argument, Rest;
  SplitFunction(TagText, Name, Argument, Rest);
  const std::u16string_view A = Argument;
  size_t From = A.find(u';');
  if (From == npos) return u"";
  const std::u16string_view Selector = A.substr(0, From);
  while (From != npos) {
    const size_t To = A.find(u';', From + 1);
    const std::u16string_view Piece = A.substr(From + 1, To == npos ? npos : To - From - 1);
    From = To;
    if (TrimView(Piece).empty()) break;
    const size_t Comma = Piece.find(u',');
    const std::u16string_view Value = Piece.substr(0, Comma);
    std::u16string_view Result;
    if (Comma != npos) {
      const size_t Second = Piece.find(u',', Comma + 1);
      Result = Piece.substr(Comma + 1, Second == npos ? npos : Second - Comma - 1);
    }
    const std::u16string_view V = TrimView(Value);
    if (EqualsNoCase(V, u"#ELSE#") ||
        (!V.empty() && EvaluateCondition(std::u16string(Selector) + std::u16string(Value))))
      return EvaluateValue(*this, Result);
  }
  return u"";
}
