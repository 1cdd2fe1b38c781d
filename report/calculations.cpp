// Running totals: registered by a section's calc(...) option, updated once for every record
// the section writes, read back by the aggregate functions of expressions.
//
// A total registered again (an inner section expanded once more for the next outer record)
// keeps its grand values and starts a new group; its Count of 0 marks the empty group.
#include <algorithm>

#include "report/engine_internal.h"
#include "report/report_run.h"

using namespace engine;

void TReportRun::RegisterCalcFields(int DSIndex, std::u16string_view List) {
  size_t From = 0;
  while (From <= List.size()) {
    size_t To = List.find(u',', From);
    if (To == npos) To = List.size();
    std::u16string Item = UpperCase(TrimBlanks(List.substr(From, To - From)));
    From = To + 1;
    if (Item.empty()) break;
    std::u16string Name, Expression;
    const size_t Eq = Item.find(u'=');
    if (Eq != npos) {
      Name = Item.substr(0, Eq);
      Expression = Item.substr(Eq + 1);
    } else {
      // A bare field name belongs to the section's dataset.
      if (Item.find(u'.') == npos && DSIndex >= 0 && DSIndex < 26)
        Item = std::u16string(1, char16_t(u'A' + DSIndex)) + u"." + Item;
      Name = Expression = Item;
    }
    const auto Known = std::find_if(LCalcField.begin(), LCalcField.end(), [&](const auto& C) {
      return C->DSindex == DSIndex && C->Name == Name;
    });
    if (Known != LCalcField.end()) {
      TCalcField& C = **Known;
      C.Expression = std::move(Expression);
      C.Max = C.Min = C.Sum = 0;
      C.Count = 0;
      continue;
    }
    auto C = std::make_unique<TCalcField>();
    C->DSindex = DSIndex;
    C->Name = std::move(Name);
    C->Expression = std::move(Expression);
    LCalcField.push_back(std::move(C));
  }
}

void TReportRun::UpdateCalcFields(int DSIndex) {
  for (const auto& Total : LCalcField) {
    if (Total->DSindex != DSIndex) continue;
    cf = Total.get();
    TCalcField& C = *Total;
    double V = 0;
    try {
      V = EvaluateExpression(C.Expression, true);
    } catch (const std::exception&) {
      RaiseTemplateError(teFieldCalc, C.Expression);
    }
    if (!C.Init) {
      C.Max = C.GrandMax = C.Min = C.GrandMin = C.Sum = C.GrandSum = V;
      C.Count = C.GrandCount = 1;
      C.Init = true;
      continue;
    }
    if (C.Count == 0) {
      C.Max = C.Min = C.Sum = V;
      C.Count = 1;
    } else {
      C.Max = std::max(C.Max, V);
      C.Min = std::min(C.Min, V);
      C.Sum += V;
      ++C.Count;
    }
    C.GrandMax = std::max(C.GrandMax, V);
    C.GrandMin = std::min(C.GrandMin, V);
    C.GrandSum += V;
    ++C.GrandCount;
  }
}

double TReportRun::GetAggregate(int Kind, std::u16string_view Name) {
  // Names are kept upper-cased; Name is compared as it would be upper-cased, without a copy.
  const auto Found = std::find_if(LCalcField.rbegin(), LCalcField.rend(), [&](const auto& C) {
    const std::u16string& Kept = C->Name;
    if (Kept.size() != Name.size()) return false;
    for (size_t I = 0; I < Name.size(); ++I)
      if (UpperUnit(Name[I]) != Kept[I]) return false;
    return true;
  });
  if (Found == LCalcField.rend()) RaiseTemplateError(teFieldCalc, Name);
  const TCalcField& C = **Found;
  switch (TAggregateKind(Kind)) {
    case akSum:
      return C.Sum;
    case akMax:
      return C.Max;
    case akMin:
      return C.Min;
    case akCount:
      return C.Count;
    case akAvg:
      return C.Count == 0 ? 0 : C.Sum / C.Count;
    case akGrandSum:
      return C.GrandSum;
    case akGrandMax:
      return C.GrandMax;
    case akGrandMin:
      return C.GrandMin;
    case akGrandCount:
      return C.GrandCount;
    case akGrandAvg:
      return C.GrandCount == 0 ? 0 : C.GrandSum / C.GrandCount;
  }
  RaiseTemplateError(teFieldCalc, Name);
}

void TReportRun::ClearCalcFields() {
  cf = nullptr;
  while (!LCalcField.empty()) LCalcField.pop_back();
}
