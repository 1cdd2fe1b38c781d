// Calculation tags: the expression evaluator and the operands it knows (numbers, fields, record
// numbers and counts, running totals, today and now, abs, strlen, strpos), and the formatting
// of a result as a number or a date.
//
// The evaluator works on the text the author wrote, the way templates have always been read:
// parenthesised groups are evaluated first and written back into the text as plain numbers;
// then the text is split once at the first "+", else the first "-", else "*", else "/", and
// both sides are evaluated the same way. So chains of subtractions and divisions group from
// the right (10-3-2 is 10-(3-2)), and a "-" whose left side ends with "[" belongs to a
// bracketed argument (abs[-5]) and is no operator.
#include <cmath>

#include "data/dataset.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "report/engine_internal.h"
#include "report/report_run.h"
#include "report/tag_functions.h"

using namespace engine;

namespace {

// The aggregate functions in TAggregateKind order.
constexpr std::u16string_view kAggregates[] = {
    u"Sum[",      u"Max[",      u"Min[",      u"Count[",      u"Avg[",
    u"GrandSum[", u"GrandMax[", u"GrandMin[", u"GrandCount[", u"GrandAvg["};

[[noreturn]] void CalculationFailed(std::u16string_view Text, std::u16string_view Cause) {
  throw Exception(FormatMessageS(u"Calculation \"%s\" failed.\r\n", Text) + std::u16string(Cause));
}

// Where each operator first stands in a text, and whether it has groups (parentheses or
// quotes), found in one pass.
struct TMarks {
  static constexpr char16_t kOperators[] = {u'+', u'-', u'*', u'/'};
  size_t First[4] = {npos, npos, npos, npos};
  bool Groups = false;
  explicit TMarks(std::u16string_view Text) {
    for (size_t I = 0; I < Text.size(); ++I) {
      const char16_t C = Text[I];
      if (C == u'(' || C == u')' || C == u'"') Groups = true;
      for (size_t K = 0; K < 4; ++K)
        if (C == kOperators[K] && First[K] == npos) First[K] = I;
    }
  }
};

// The position of the operator Text splits at, and the operator; npos for a single operand.
size_t FindOperator(std::u16string_view Text, const TMarks& Marks, char16_t& Operator) {
  for (size_t K = 0; K < 4; ++K) {
    const size_t P = Marks.First[K];
    if (P == npos) continue;
    const char16_t Op = TMarks::kOperators[K];
    if (Op == u'-') {
      const std::u16string_view Left = TrimBlanks(Text.substr(0, P));
      if (!Left.empty() && Left.back() == u'[') continue;
    }
    Operator = Op;
    return P;
  }
  return npos;
}

// The text between Prefix (at the start of Text, any case) and the next "]" when it has at
// least MinLength characters; false otherwise.
bool BracketArgument(std::u16string_view Text, std::u16string_view Prefix, size_t MinLength,
                     std::u16string_view& Argument) {
  if (!StartsWithNoCase(Text, Prefix)) return false;
  const size_t Close = Text.find(u']', Prefix.size());
  if (Close == npos || Close - Prefix.size() < MinLength) return false;
  Argument = Text.substr(Prefix.size(), Close - Prefix.size());
  return true;
}

}  // namespace

double TReportRun::EvaluateExpression(std::u16string_view Text, bool Tolerant) {
  std::u16string_view View = TrimBlanks(Text);
  if (View.empty()) return 0;
  // Text without parentheses or quotes has no group to write back: it is read where it stands.
  std::u16string T;
  TMarks Marks(View);
  if (Marks.Groups) {
    T = View;
    while (true) {
      std::u16string Name, Argument, Rest;
      SplitFunction(T, Name, Argument, Rest);
      if (Argument.empty()) break;
      const double Group = EvaluateExpression(Argument, Tolerant);
      T = Name + FixedText(Group, Owner.FormatSettings.DecimalSeparator) + Rest;
    }
    T = Trim(T);
    View = T;
    Marks = TMarks(View);
  }
  char16_t Op = 0;
  const size_t P = FindOperator(View, Marks, Op);
  if (P == npos) return EvaluateOperand(View, Tolerant);
  const double Left = EvaluateExpression(View.substr(0, P), Tolerant);
  const double Right = EvaluateExpression(View.substr(P + 1), Tolerant);
  double Result = 0;
  switch (Op) {
    case u'+':
      Result = Left + Right;
      break;
    case u'-':
      Result = Left - Right;
      break;
    case u'*':
      Result = Left * Right;
      break;
    default:
      if (Right == 0) CalculationFailed(View, u"Division by zero.");
      Result = Left / Right;
  }
  if (!std::isfinite(Result)) CalculationFailed(View, u"The result is too large.");
  return Result;
}

double TReportRun::EvaluateOperand(std::u16string_view Text, bool Tolerant) {
  double Number = 0;
  if (TryStrToNumber(Text, Number)) return Number;

  // A field, record number or record count of a given dataset.
  if (Text.size() >= 3 && Text[1] == u'.' && Text[0] >= u'A' && Text[0] <= u'Z' &&
      DS[Text[0] - u'A']) {
    TDataSet& D = *DS[Text[0] - u'A'];
    const std::u16string_view Spec = Text.substr(2);
    if (D.Active()) {
      if (Spec == u"#") return D.RecNo();
      if (Spec == u"##") return D.RecordCount();
      if (TField* F = D.FindField(Spec)) {
        try {
          if (F->DataType() == ftBoolean) return F->AsBoolean() ? 1 : 0;
          return F->AsFloat();
        } catch (const std::exception&) {
          if (Tolerant) return 0;
        }
      }
    }
  }

  for (size_t Kind = 0; Kind < std::size(kAggregates); ++Kind) {
    std::u16string_view Name;
    if (BracketArgument(Text, kAggregates[Kind], 2, Name)) return GetAggregate(int(Kind), Name);
  }

  if (EqualsNoCase(Text, u"Today[]")) return Today();
  if (EqualsNoCase(Text, u"Now[]")) {
    const double N = Now();
    return N - std::floor(N);
  }

  std::u16string_view Argument;
  if (BracketArgument(Text, u"abs[", 1, Argument)) {
    try {
      return std::fabs(EvaluateExpression(Argument, false));
    } catch (const std::exception&) {
    }
  }
  if (BracketArgument(Text, u"strlen[", 2, Argument)) {
    try {
      return double(EvaluateValue(*this, Argument).size());
    } catch (const std::exception&) {
    }
  }
  const bool CaseSensitive = !StartsWithNoCase(Text, u"strpos[");
  if (BracketArgument(Text, CaseSensitive ? u"strposcs[" : u"strpos[", 2, Argument)) {
    try {
      std::u16string List(Argument);
      const std::u16string Within = EvaluateValue(*this, NextArgument(List));
      const std::u16string Search = NextArgument(List);
      const std::u16string What = !Search.empty() && Search[0] == u'"'
                                      ? Search.substr(1, Search.size() >= 2 ? Search.size() - 2 : 0)
                                      : EvaluateValue(*this, Search);
      if (What.empty()) return 0;
      const size_t P = CaseSensitive ? Within.find(What) : FindNoCase(Within, What);
      return P == npos ? 0 : double(P + 1);
    } catch (const std::exception&) {
    }
  }

  std::u16string Value;
  try {
    if (GetVariableValue(Text, Value) && TryStrToFloat(Value, Number, Owner.FormatSettings))
      return Number;
  } catch (const std::exception&) {
  }
  RaiseTemplateError(teFunctionCalc, Text);
}

std::u16string TReportRun::FormatCalcValue(std::u16string_view Expression,
                                           std::u16string_view Format) {
  const double Value = EvaluateExpression(Expression, false);
  if (!Format.empty() && Format.front() == u'#' && Format.back() == u'#')
    return FormatDateTime(Format.size() >= 2 ? Format.substr(1, Format.size() - 2) : u"", Value,
                          Owner.FormatSettings);
  return ConvertScientific(FormatFloat(Format, Value, Owner.FormatSettings));
}
