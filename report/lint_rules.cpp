// The codes lint reports. The names are part of the command line's output and of SARIF rule
// ids: keep them.
#include "report/lint.h"

namespace {

// One row per code, in the order LintRules hands out. A row pairs the code with its severity and
// summary; four are warnings, the rest errors. Summaries that start with "with data:" belong to
// checks that need the datasets given to LintTemplate, and "without data:" marks the opposite
// case. The texts are string literals, so the pointers in a TLintRule stay valid for the whole
// run. A new code goes at the place where the reference lists it, since nothing sorts the table.
constexpr TLintRule kRules[] = {
    {"section-unclosed", lsError, "a scan without its endscan"},
    {"section-unopened", lsError, "an endscan, scanentry or scanfooter without its scan"},
    {"section-same-dataset", lsError, "a section inside a section over the same dataset"},
    {"section-option", lsError, "an unknown scan option, or an option with a bad argument"},
    {"block-unclosed", lsError, "an if/iif without its end tag"},
    {"block-unopened", lsError, "an elseif, endif, elseiif or endiif outside its block"},
    {"condition", lsError, "a condition that cannot be read (operators, quotes, brackets)"},
    {"unknown-function", lsError, "a tag that reads as a function call of no known function"},
    {"argument-count", lsError, "a function with the wrong number of arguments"},
    {"bad-format", lsError, "a format that the value's type cannot take"},
    {"total-unregistered", lsError,
     "Sum[...] and its relatives over a name no section's calc(...) registers"},
    {"total-before-section", lsError, "a total read before the section that registers it"},
    {"total-name", lsError, "a running-total name shorter than two characters"},
    {"include-missing", lsError, "an included file that does not exist or cannot be read"},
    {"include-recursive", lsError, "a file that includes itself, directly or not"},
    {"picture-option", lsError,
     "an unknown or unreadable picture option, a picture file that does not exist"},
    {"barcode-type", lsError, "an unknown barcode type"},
    {"barcode-value", lsError,
     "a barcode text the type cannot encode (with data: the first failing record)"},
    {"numtotext-option", lsError,
     "a number-to-words tag with more than three option parts, or a constant that is no number"},
    {"tag-damaged", lsWarning, "a tag the repair reads only after repairing"},
    {"tag-unrepairable", lsError, "a tag the repair cannot read"},
    {"tag-declined", lsError,
     "a tag the evaluator will not take, so that its closing delimiter opens another tag"},
    {"bracket", lsError, "a tag whose parentheses or quotes do not pair up"},
    {"bad-dataset", lsError, "a dataset argument that is not one letter A to Z"},
    {"unknown-name", lsWarning, "a name that is no variable, no function and no field tag"},
    {"unknown-dataset", lsError, "with data: a dataset letter that no data flag supplies"},
    {"unknown-field", lsError, "with data: a field the dataset does not have"},
    {"condition-field", lsWarning,
     "without data: a condition on a field of a dataset never scanned or moved"},
    {"else-text", lsWarning, "a tag else (not a keyword; elseif is meant)"},
};

}  // namespace

// The span looks straight into the constant table: nothing is copied, callers cannot change a row,
// and the result may be kept for as long as the program runs. Its length comes from the array
// itself, so adding or removing a row needs no count to be updated.
std::span<const TLintRule> LintRules() {
  return kRules;
}
