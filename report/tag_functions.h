// The template functions the tag evaluator hands over to (tag_functions.cpp). Each takes the
// tag text as EvaluateTag has decoded and trimmed it (value tags without their format part).
#pragma once

#include <string>
#include <string_view>

namespace engine {

class TReportRun;

// defvar(Name, value): sets the variable; the value in quotes as written, else evaluated.
void DefineVariable(TReportRun& R, std::u16string_view TagText);
// listallfields: every dataset and its field names.
std::u16string ListAllFields(const TReportRun& R);
// seplist("sep", a, b, ...): the non-empty item values joined by the separator.
std::u16string SepList(TReportRun& R, std::u16string_view TagText);
// firstvalue(a, b, ...): the first non-empty item value.
std::u16string FirstValue(TReportRun& R, std::u16string_view TagText);
// str_part, str_partcs, str_replace, str_replacecs, str_upper, str_lower, str_proper,
// str_trim; the result RTF-escaped. Any failure is template error 4.
std::u16string StringFunction(TReportRun& R, std::u16string_view TagText);

// The value of a tag text whether or not the evaluator handled it.
std::u16string EvaluateValue(TReportRun& R, std::u16string_view TagText);

}  // namespace engine
