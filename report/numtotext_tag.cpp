// The number-to-words tag: numtotext(value):currency;subcurrency;language. The value is a
// literal number in double quotes or anything the tag evaluator can produce (a field, a
// calculation, a variable); the format picks the currency words and the language (Czech when
// it is empty or "CZ", English otherwise). Bad data never raises: it becomes "?text?".
#include <string>
#include <string_view>

#include "numtotext/NumToText.h"
#include "platform/format.h"
#include "report/engine_internal.h"
#include "report/report_run.h"

using namespace engine;

std::u16string TReportRun::ProcessNumToTextTag(std::u16string_view TagText,
                                               std::u16string_view Format) {
  std::u16string Name, Argument, Rest;
  SplitFunction(TagText, Name, Argument, Rest);  // the one error that leaves: brackets

  std::u16string Parts[3];
  for (size_t From = 0, K = 0; K < 3 && From <= Format.size(); ++K) {
    size_t To = Format.find(u';', From);
    if (To == npos) To = Format.size();
    Parts[K] = Trim(Format.substr(From, To - From));
    From = To + 1;
  }
  const bool Czech = Parts[2].empty() || EqualsNoCase(Parts[2], u"CZ");

  std::u16string Number;
  if (Argument.size() >= 2 && Argument.front() == u'"' && Argument.back() == u'"') {
    Number = Argument.substr(1, Argument.size() - 2);
  } else if (!EvaluateTag(Argument, Number)) {
    return u"??";
  }
  std::u16string Clean;
  Clean.reserve(Number.size());
  const char16_t Thousands = Owner.FormatSettings.ThousandSeparator;
  for (char16_t C : Number)
    if (C != u' ' && (Thousands == 0 || C != Thousands)) Clean += C;
  if (Clean.empty()) return Clean;

  try {
    double Value = 0;
    if (!TryStrToFloat(Clean, Value, Owner.FormatSettings)) return u"?" + Clean + u"?";
    return Czech ? NumberToWordsCZ(u" ", Parts[0], Parts[1], Value)
                 : NumberToWordsEN(u" ", Parts[0], Parts[1], Value);
  } catch (const std::exception&) {
    return u"?" + Clean + u"?";
  }
}
