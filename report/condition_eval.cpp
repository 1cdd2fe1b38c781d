// The condition language of if, iif, while, skipif and case: parenthesised groups first, then
// "not", " and ", " or ", one comparison, or an atom; and the case function built on it.
//
// Operands become numbers when the expression evaluator reads them (numbers, numeric fields,
// record numbers, totals, dates), otherwise texts (quoted constants, other fields, names).
// Two numbers compare as numbers; everything else compares as text in the collation of
// CollationLocale, ignoring case (ICU at secondary strength: case does not count, accents do).
#include <unicode/ucol.h>

#include <algorithm>
#include <vector>

#include "data/dataset.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "report/engine_internal.h"
#include "report/report_run.h"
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

bool TReportRun::ResolveOperand(std::u16string& Operand, double* Number) {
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
      Operand = FixedText(Value, Owner.FormatSettings.DecimalSeparator);
      if (Number) *Number = Value;
      return true;
    }
  } else {
    try {
      Value = EvaluateExpression(O, false);
      // Compared as written in the general format, as the text comparison sees it.
      const std::u16string General = FloatToStr(Value, Owner.FormatSettings);
      TryStrToFloat(General, Value, Owner.FormatSettings);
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

namespace {

// Whether Text has an even number of double quotes.
bool QuotesClosed(std::u16string_view Text) {
  return std::count(Text.begin(), Text.end(), u'"') % 2 == 0;
}

// A condition whose groups are decided: negation, conjunction, disjunction, comparison or atom.
// Plain tells that T is balanced and holds no parenthesis outside quotes, so a part of it cut at
// a keyword outside quotes needs no group pass: a chain of joined conditions is then walked in
// a loop, each part looked at once, instead of a call per link.
bool EvaluateDecided(TReportRun& R, std::u16string_view T, bool Plain) {
  bool NoAnd = false;  // T, a tail of what was searched, holds no " and "
  while (true) {
    const std::u16string_view C = TrimBlanks(T);
    if (StartsWithNoCase(C, u"not ")) {
      const std::u16string_view Negated = C.substr(4);
      return !R.EvaluateCondition(Negated.substr(0, FindNoCase(Negated, u"not ")));
    }
    // Looked for before trimming, so "x and " still splits (and then fails only when x is true).
    bool Split = false;
    for (const std::u16string_view Joiner : {u" and ", u" or "}) {
      const bool And = Joiner == u" and ";
      if (And && NoAnd) continue;
      const size_t P = FindNoCase(T, Joiner);
      if (P == npos) {
        NoAnd = NoAnd || And;
        continue;
      }
      const std::u16string_view Left = T.substr(0, P);
      const bool L = R.EvaluateCondition(Left);
      if (L != And) return L;
      T.remove_prefix(P + Joiner.size());
      if (!Plain || !QuotesClosed(Left)) return R.EvaluateCondition(T);
      Split = true;
      break;
    }
    if (Split) continue;

    for (size_t Op = 0; Op < std::size(kOperators); ++Op) {
      const size_t P = C.find(kOperators[Op]);
      if (P == npos) continue;
      std::u16string Left = Trim(C.substr(0, P)), Right = Trim(C.substr(P + kOperators[Op].size()));
      // An empty side is no operand (the empty text is written as "").
      if (Left.empty() || Right.empty()) R.RaiseTemplateError(teFunctionCalc, C);
      double LeftValue = 0, RightValue = 0;
      const bool LeftNumber = R.ResolveOperand(Left, &LeftValue);
      const bool RightNumber = R.ResolveOperand(Right, &RightValue);
      if (LeftNumber && RightNumber && Op <= opLess)
        return CompareNumbers(TOperator(Op), LeftValue, RightValue);
      return CompareTexts(R.Owner.CollationLocale, TOperator(Op), Left, Right);
    }

    if (C == kTrue) return true;
    if (C == kFalse) return false;
    if (C.size() >= 3 && C[1] == u'.' && C[0] >= u'A' && C[0] <= u'Z') {
      const int Index = C[0] - u'A';
      if (C[2] == u'@') return R.DS_eof[Index];
      if (TDataSet* D = R.DS[Index]) {
        if (C[2] == u'0') return !D->Active() || D->RecordCount() == 0;
        try {
          return D->FieldByName(C.substr(2)).AsBoolean();
        } catch (const std::exception&) {
        }
      }
    }
    R.RaiseTemplateError(teFunctionCalc, C);
  }
}

// A parenthesised group being decided, or the text it stands in: the condition up to End,
// decided from its beginning up to Pos, which part is in Out with its groups replaced.
struct TGroup {
  TGroup(size_t Begin, size_t E) : Pos(Begin), End(E) {}
  size_t Pos, End;
  size_t Close = npos;  // the closing parenthesis of the inner group being decided
  bool Plain = true;    // Out will hold no parenthesis outside quotes
  std::u16string Out;
};

}  // namespace

bool TReportRun::EvaluateCondition(std::u16string_view Text) {
  // Where each parenthesis outside quotes closes, in one pass, as SplitFunction pairs them; and
  // its balance check (a parenthesis without a partner, or an open quote, fails).
  std::vector<size_t> Closing;
  {
    std::vector<size_t> Opened;
    int Depth = 0;
    bool InQuotes = false;
    for (size_t I = 0; I < Text.size(); ++I) {
      const char16_t C = Text[I];
      if (C == u'"') {
        InQuotes = !InQuotes;
      } else if (!InQuotes && C == u'(') {
        if (Closing.empty()) Closing.assign(Text.size(), npos);
        Opened.push_back(I);
        ++Depth;
      } else if (!InQuotes && C == u')') {
        --Depth;
        if (!Opened.empty()) {
          Closing[Opened.back()] = I;
          Opened.pop_back();
        }
      }
    }
    if (Depth != 0 || InQuotes) RaiseTemplateError(teBracket, Text);
  }
  if (Closing.empty()) return EvaluateDecided(*this, Text, true);

  // Groups first, from the left, each replaced by its answer: a group is decided as a condition
  // of its own, its groups first. The groups being decided are kept on a stack of our own, so
  // that deep nesting costs no call depth, and each character is looked at on one level only.
  std::vector<TGroup> Groups;
  Groups.emplace_back(0, Text.size());
  bool Answer = false;
  while (true) {
    TGroup& G = Groups.back();
    // The next group from Pos (which is outside quotes).
    size_t Open = npos;
    bool InQuotes = false;
    for (size_t I = G.Pos; I < G.End && Open == npos; ++I) {
      if (Text[I] == u'"')
        InQuotes = !InQuotes;
      else if (!InQuotes && Text[I] == u'(')
        Open = I;
    }
    // A group without a partner runs to the end; an empty one stops the replacing.
    const size_t ArgumentEnd = Open == npos || Closing[Open] == npos ? G.End : Closing[Open];
    if (Open != npos && ArgumentEnd > Open + 1) {
      G.Out.append(Text.substr(G.Pos, Open - G.Pos));
      G.Close = Closing[Open];
      const std::u16string_view Argument = Text.substr(Open + 1, ArgumentEnd - Open - 1);
      std::u16string Name, Inner, Rest;
      if (G.Close == npos) SplitFunction(Argument, Name, Inner, Rest);  // its balance check
      Groups.emplace_back(Open + 1, ArgumentEnd);
      continue;
    }
    if (Open != npos) G.Plain = false;
    G.Out.append(Text.substr(G.Pos, G.End - G.Pos));
    Answer = EvaluateDecided(*this, G.Out, G.Plain);
    Groups.pop_back();
    if (Groups.empty()) return Answer;
    TGroup& Outer = Groups.back();
    Outer.Out += Answer ? kTrue : kFalse;
    if (Outer.Close != npos) {
      Outer.Pos = Outer.Close + 1;
    } else {
      // Nothing follows a group without a partner: what it leaves is checked again.
      Outer.Pos = Outer.End;
      std::u16string Name, Inner, Rest;
      SplitFunction(Outer.Out, Name, Inner, Rest);
    }
  }
}

std::u16string TReportRun::EvaluateCase(std::u16string_view TagText) {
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
    if (TrimBlanks(Piece).empty()) break;
    const size_t Comma = Piece.find(u',');
    const std::u16string_view Value = Piece.substr(0, Comma);
    std::u16string_view Result;
    if (Comma != npos) {
      const size_t Second = Piece.find(u',', Comma + 1);
      Result = Piece.substr(Comma + 1, Second == npos ? npos : Second - Comma - 1);
    }
    const std::u16string_view V = TrimBlanks(Value);
    if (EqualsNoCase(V, u"#ELSE#") ||
        (!V.empty() && EvaluateCondition(std::u16string(Selector) + std::u16string(Value))))
      return EvaluateValue(*this, Result);
  }
  return u"";
}
