// The template functions: defvar, listallfields, seplist, firstvalue and the string functions.
// Items and arguments are tag texts themselves and go through the tag evaluator, so a field
// gives its text, a name its value and any other word itself; quoted arguments of the string
// functions are literals.
#include "report/tag_functions.h"

#include <vector>

#include "data/dataset.h"
#include "report/engine_internal.h"
#include "report/report_run.h"

namespace engine {

namespace {

// Computes the replacement text of list, variable and string functions met in a template. The
// entry points first cut their argument out of the tag text with SplitFunction, and then take two
// routes: the list functions split it at bare commas, while variable definition and the string
// functions consume it piece by piece through NextArgument. Both resolve unquoted words through
// EvaluateValue, so an argument can trigger further evaluation on the same TReportRun. The state
// changed directly here is the run's variable list. String function failures travel as exceptions
// up to StringFunction, which turns them into a template error.
constexpr size_t kMaxSeparator = 255;

bool IsQuoted(std::u16string_view A) {
  return A.size() >= 2 && A.front() == u'"' && A.back() == u'"';
}

// A quoted argument without its quotes: a further pair of single quotes keeps the rest exactly
// as written, otherwise "<TAB>" stands for a tab.
std::u16string Literal(std::u16string_view A) {
  // Cuts one unit off each end without testing for quotes, so callers check IsQuoted first.
  std::u16string_view Inner = A.size() >= 2 ? A.substr(1, A.size() - 2) : std::u16string_view();
  if (!Inner.empty() && Inner.front() == u'\'')
    return std::u16string(Inner.size() >= 2 ? Inner.substr(1, Inner.size() - 2)
                                            : std::u16string_view());
  return ReplaceAll(Inner, u"<TAB>", u"\t", true);
}

// The pieces of Text between commas (all of them: quotes and parentheses do not protect).
std::vector<std::u16string_view> SplitAtCommas(std::u16string_view Text) {
  std::vector<std::u16string_view> Pieces;
  size_t From = 0;
  while (true) {
    const size_t C = Text.find(u',', From);
    if (C == npos) {
      Pieces.push_back(Text.substr(From));
      return Pieces;
    }
    Pieces.push_back(Text.substr(From, C - From));
    From = C + 1;
  }
}

std::u16string ArgumentOf(const TReportRun& R, std::u16string_view TagText) {
  std::u16string Name, Argument, Rest;
  R.SplitFunction(TagText, Name, Argument, Rest);
  return Argument;
}

// 1-based position of Needle in Text at or after the 1-based From; 0 when absent.
int PosFrom(std::u16string_view Text, std::u16string_view Needle, int From, bool IgnoreCase) {
  // A From of 0, the result of an earlier failed search, fails here too, so an absent start marker
  // also leaves the end marker absent.
  if (Needle.empty() || From < 1 || size_t(From) > Text.size()) return 0;
  const size_t P =
      IgnoreCase ? FindNoCase(Text, Needle, size_t(From - 1)) : Text.find(Needle, size_t(From - 1));
  return P == npos ? 0 : int(P + 1);
}

// A number argument: an integer as written, else the integer value of the argument evaluated.
int IntegerArgument(TReportRun& R, std::u16string_view A) {
  int V = 0;
  if (TryStrToInt(A, V)) return V;
  const std::u16string E = EvaluateValue(R, A);
  if (TryStrToInt(E, V)) return V;
  throw Exception(u"'" + E + u"' is not a valid integer value");
}

std::u16string LiteralOrValue(TReportRun& R, std::u16string_view A) {
  return IsQuoted(A) ? Literal(A) : EvaluateValue(R, A);
}

std::u16string ProperCase(std::u16string_view Text) {
  std::u16string S = LowerCase(Text);
  // Only a blank starts a new word: "mc-coy o'neil" becomes "Mc-coy O'neil".
  for (size_t I = 0; I < S.size(); ++I)
    if (I == 0 || S[I - 1] == u' ') S[I] = UpperUnit(S[I]);
  return S;
}

std::u16string StringFunctionValue(TReportRun& R, std::u16string_view TagText) {
  std::u16string Name, Argument, Rest;
  R.SplitFunction(TagText, Name, Argument, Rest);
  if (!Rest.empty()) throw Exception(Rest);
  std::vector<std::u16string> Args;
  // Ends only because NextArgument takes each argument it returns off the front of List.
  for (std::u16string List = Argument; !TrimBlanks(List).empty();)
    Args.push_back(R.NextArgument(List));
  const std::u16string_view F = TrimBlanks(Name);
  const bool Part = EqualsNoCase(F, u"str_part"), PartCs = EqualsNoCase(F, u"str_partcs");
  const bool Repl = EqualsNoCase(F, u"str_replace"), ReplCs = EqualsNoCase(F, u"str_replacecs");
  const bool OneArg = EqualsNoCase(F, u"str_upper") || EqualsNoCase(F, u"str_lower") ||
                      EqualsNoCase(F, u"str_proper") || EqualsNoCase(F, u"str_trim");
  // Name and argument count are checked before any argument is evaluated, so a refused tag has run
  // no evaluation.
  if (!Part && !PartCs && !Repl && !ReplCs && !OneArg) throw Exception(std::u16string(F));
  if (Args.empty() || ((Part || PartCs) && Args.size() != 3) || (OneArg && Args.size() != 1))
    throw Exception(std::u16string(TagText));
  std::u16string Text = EvaluateValue(R, Args[0]);

  if (Part || PartCs) {
    // Start and End are 1-based and End is exclusive, so a start marker is kept and an end marker
    // is not: "abc-def" with "b" and "-" gives 2 and 4, hence "bc". A numeric third argument is a
    // length: 2 and 3 give End 5, hence "bc-".
    const int Start =
        IsQuoted(Args[1]) ? PosFrom(Text, Literal(Args[1]), 1, Part) : IntegerArgument(R, Args[1]);
    const int End = IsQuoted(Args[2]) ? PosFrom(Text, Literal(Args[2]), Start, Part)
                                      : Start + IntegerArgument(R, Args[2]);
    // Without the Start test, a missing marker with a numeric length would wrap Start - 1 to a
    // huge offset and make substr throw. A length past the end is simply cut by substr.
    if (Start <= 0 || End <= 0 || End <= Start || size_t(Start) > Text.size()) return u"";
    return Text.substr(size_t(Start - 1), size_t(End - Start));
  }
  if (Repl || ReplCs) {
    // Old and new texts come in pairs, each applied to the previous result: "ab" with a to b, then
    // b to c, ends as "cc". A last old text without a partner is deleted.
    for (size_t K = 1; K < Args.size(); K += 2) {
      const std::u16string Old = LiteralOrValue(R, Args[K]);
      const std::u16string New = K + 1 < Args.size() ? LiteralOrValue(R, Args[K + 1]) : u"";
      if (!Old.empty()) Text = ReplaceAll(Text, Old, New, Repl);
    }
    return Text;
  }
  if (EqualsNoCase(F, u"str_upper")) return UpperCase(Text);
  if (EqualsNoCase(F, u"str_lower")) return LowerCase(Text);
  if (EqualsNoCase(F, u"str_proper")) return ProperCase(Text);
  return Trim(Text);
}

}  // namespace

std::u16string EvaluateValue(TReportRun& R, std::u16string_view TagText) {
  std::u16string Value;
  R.EvaluateTag(TagText, Value);
  return Value;
}

void DefineVariable(TReportRun& R, std::u16string_view TagText) {
  std::u16string List = ArgumentOf(R, TagText);
  const std::u16string Name = R.NextArgument(List);
  if (Name.empty()) return;
  const std::u16string Given = Trim(R.NextArgument(List));
  std::u16string Value;
  if (Given.empty() || (Given.front() == u'"' && Given.back() == u'"')) {
    // Drops inner quotes as well as the outer pair.
    for (char16_t C : Given)
      if (C != u'"') Value += C;
  } else {
    Value = EvaluateValue(R, Given);
  }
  // Runs after the value is evaluated, so a definition can still read the variable's previous
  // value. Names match without regard to case, leaving one line per name, in the latest spelling.
  std::erase_if(R.Variables(),
                [&](const std::u16string& Line) { return EqualsNoCase(LineName(Line), Name); });
  R.Variables().push_back(Name + u"=" + Value);
}

std::u16string ListAllFields(const TReportRun& R) {
  const std::u16string_view LB = LineBreakText[R.FTxtTemplate];
  std::u16string Out;
  // The slot index gives the letter: a dataset Orders in slot 1 with fields Id and Name is listed
  // as "B (Orders)", then "Id; Name; " on the next line.
  for (int I = 0; I < 26; ++I) {
    const TDataSet* D = R.DS[I];
    if (!D) continue;
    Out += LB;
    Out += char16_t(u'A' + I);
    Out += u" (";
    Out += D->Name();
    Out += u")";
    Out += LB;
    for (int F = 0; F < D->FieldCount(); ++F) {
      Out += D->Fields(F).FieldName();
      Out += u"; ";
    }
  }
  Out += LB;
  return Out;
}

std::u16string SepList(TReportRun& R, std::u16string_view TagText) {
  std::u16string Argument = ArgumentOf(R, TagText);
  std::u16string Separator;
  // The first quoted text anywhere in the argument is the separator. It is removed before the
  // split, so a comma inside it does not cut the list.
  const size_t Q1 = Argument.find(u'"');
  const size_t Q2 = Q1 == npos ? npos : Argument.find(u'"', Q1 + 1);
  if (Q2 != npos) {
    // "*|" stands for a backslash, which ExtractRtfCodes would otherwise pull out of an RTF tag as
    // the start of a code. The length limit applies before this replacement.
    Separator = ReplaceAll(
        std::u16string_view(Argument).substr(Q1 + 1, std::min(Q2 - Q1 - 1, kMaxSeparator)), u"*|",
        u"\\", false);
    Argument.erase(Q1, Q2 - Q1 + 1);
  }
  std::u16string Out;
  bool Any = false, First = true;
  for (std::u16string_view Piece : SplitAtCommas(Argument)) {
    const std::u16string_view Item = TrimBlanks(Piece);
    if (Item.empty()) {
      // Removing a leading separator leaves ", a, b", whose first piece is empty; that one is
      // skipped, while any later empty item ends the list.
      if (First) {
        First = false;
        continue;
      }
      break;
    }
    First = false;
    const std::u16string V = EvaluateValue(R, Item);
    // An empty value adds no separator either: "x", "" and "z" joined by ";" give "x;z".
    if (V.empty()) continue;
    if (Any) Out += Separator;
    Out += V;
    Any = true;
  }
  return Out;
}

std::u16string FirstValue(TReportRun& R, std::u16string_view TagText) {
  const std::u16string Argument = ArgumentOf(R, TagText);
  for (std::u16string_view Piece : SplitAtCommas(Argument)) {
    const std::u16string_view Item = TrimBlanks(Piece);
    if (Item.empty()) break;
    std::u16string V = EvaluateValue(R, Item);
    // Items after the first non-empty value are not evaluated.
    if (!V.empty()) return V;
  }
  return u"";
}

std::u16string StringFunction(TReportRun& R, std::u16string_view TagText) {
  std::u16string Value;
  // Covers argument evaluation too, so a failure inside a nested tag is reported against this
  // whole tag.
  try {
    Value = StringFunctionValue(R, TagText);
  } catch (const std::exception& E) {
    R.RaiseTemplateError(teFunctionCalc,
                         std::u16string(TagText) + u"; " +
                             FormatMessageS(u"Incorrect tag \"%s\".", ExceptionMessage(E)));
  }
  return R.EncodeRtfText(Value);
}

}  // namespace engine
