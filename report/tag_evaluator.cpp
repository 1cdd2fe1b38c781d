// The tag evaluator: decides what a tag is (navigation, picture, barcode, resetcalc, defvar,
// the field list, or a value tag: a function, a calculation, a field or a name) and produces
// its value. Also the argument parsing every function shares (SplitFunction, NextArgument)
// and the name lookup through Variables and the application's events.
//
// The functions themselves live in tag_functions.cpp, fields in field_tags.cpp.
#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/variant.h"
#include "report/engine_internal.h"
#include "report/report_run.h"
#include "report/tag_functions.h"
#include "report/value_tag_cache.h"

using namespace engine;

namespace {

// The navigation functions, in the order they are tried.
enum TMove { mvNext, mvPrior, mvFirst, mvLast, mvGetBookmark, mvGotoBookmark };
// EvaluateTag casts the index in this array to TMove, so both orders must stay the same. The
// opening parenthesis is part of each prefix, so a name like nextday is not taken for a move.
constexpr std::u16string_view kMoves[] = {u"next(", u"prev(",        u"first(",
                                          u"last(", u"getbookmark(", u"gotobookmark("};

// A text parameter of OnUserCalcParams.
TVariant TextParam(std::u16string_view Text) {
  TVariant V{std::u16string(Text)};
  return V;
}

}  // namespace

namespace {

// The evaluate-mode steps WireEvaluator installs, as named types so that a record plan can tell
// them from steps a test put in their place.
struct TOwnEvaluateTagStep {
  TReportRun* Rep;
  bool operator()(std::u16string& Content, std::u16string& Value) const {
    return Rep->EvaluateTag(Content, Value);
  }
};

struct TOwnConditionsStep {
  TReportRun* Rep;
  void operator()(std::u16string& Segment) const {
    // Only text that holds an inline-if start tag can change.
    if (FindNoCase(Segment, u"\\\\iif") != npos) Rep->ProcessConditions(ckInlineIf, Segment);
  }
};

}  // namespace

void TReportRun::WireEvaluator() {
  // Only empty steps are filled, so a step installed beforehand stays in place.
  if (!FEvaluateTagStep) FEvaluateTagStep = TOwnEvaluateTagStep{this};
  if (!FProcessConditionsStep) FProcessConditionsStep = TOwnConditionsStep{this};
}

// target returns null for a callable of another type. Comparing Rep as well rejects a step that is
// bound to a different run.
bool TReportRun::OwnEvaluateSteps() const {
  const auto* Tags = FEvaluateTagStep.target<TOwnEvaluateTagStep>();
  const auto* Conditions = FProcessConditionsStep.target<TOwnConditionsStep>();
  return Tags && Tags->Rep == this && Conditions && Conditions->Rep == this;
}

// Evaluates a tag whose text is already split, and must give what the calculation and field
// branches of EvaluateTag give. For a field, Rest "B.Name" becomes data set 1 and field "Name";
// for a calculation the leading = is dropped.
void TReportRun::EvaluateValueTag(const TValueTag& Tag, std::u16string& Value) {
  const std::u16string_view Rest = Tag.Rest;
  if (Tag.Calc)
    Value =
        FormatCalcValue(Rest.substr(1), Tag.Format.empty() ? Owner.FDefaultCalcFormat : Tag.Format);
  else
    Value = GetFieldValue(Rest[0] - u'A', Rest.substr(2), Tag.Format);
  ApplyWidth(Value, Tag.LeftWidth, Tag.RightWidth);
}

// Tries the cache with the undecoded text, then the commands, then the value tags; the first match
// wins. A true result means the tag was handled, even when Value is empty, as after a move.
bool TReportRun::EvaluateTag(std::u16string_view Content, std::u16string& Value) {
  Value.clear();
  if (!FValueTags) FValueTags = std::make_shared<TValueTagCache>();
  const int CodePage = AnsiCodePage();
  // A hit skips decoding and all prefix tests. Template kind and code page go into the lookup
  // along with the text, so they must match those passed to Add below.
  if (const std::shared_ptr<const TValueTag> Tag =
          FValueTags->Find(Content, FTxtTemplate, CodePage)) {
    EvaluateValueTag(*Tag, Value);
    return true;
  }
  std::u16string Text = DecodeRtfHexEscapes(Content);
  if (!Text.empty() && (IsBlank(Text.front()) || IsBlank(Text.back()))) Text = Trim(Text);
  // Empty or one-character text is no tag; Value is still empty at this point.
  if (Text.size() <= 1) return false;
  for (size_t M = 0; M < std::size(kMoves); ++M) {
    if (!StartsWithNoCase(Text, kMoves[M])) continue;
    const int Index = ReadDataSetArgument(Text);
    // A negative index ends the tag as handled, with no value and no data set moved.
    if (Index < 0) return true;
    switch (TMove(M)) {
      case mvNext:
        GoNext(Index);
        break;
      case mvPrior:
        GoPrior(Index);
        break;
      case mvFirst:
        GoFirst(Index);
        break;
      case mvLast:
        GoLast(Index);
        break;
      case mvGetBookmark:
        SaveBookmark(Index);
        break;
      case mvGotoBookmark:
        RestoreBookmark(Index);
        break;
    }
    return true;
  }
  // This is a prefix test, so any name starting with picture ends here and is never looked up as a
  // variable. The same holds for barcode and defvar, while resetcalc and listallfields must match
  // in full.
  if (StartsWithNoCase(Text, u"picture")) {
    Value = ProcessPictureTag(Text);
    return true;
  }
  if (StartsWithNoCase(Text, u"barcode")) {
    Value = ProcessBarcodeTag(Text);
    return true;
  }
  if (EqualsNoCase(Text, u"resetcalc")) {
    ClearCalcFields();
    return true;
  }
  if (StartsWithNoCase(Text, u"defvar")) {
    DefineVariable(*this, Text);
    return true;
  }
  if (EqualsNoCase(Text, u"listallfields")) {
    Value = ListAllFields(*this);
    return true;
  }

  // A value tag.
  std::u16string Rest = Text;
  int LeftWidth = 0, RightWidth = 0;
  const std::u16string Format = SplitFormatPart(Rest, LeftWidth, RightWidth);
  bool Handled = true;
  if (Rest.empty()) {
    // nothing: an empty value
  } else if (StartsWithNoCase(Rest, u"seplist")) {
    Value = SepList(*this, Rest);
  } else if (StartsWithNoCase(Rest, u"firstvalue")) {
    Value = FirstValue(*this, Rest);
  } else if (StartsWithNoCase(Rest, u"case(")) {
    Value = EvaluateCase(Rest);
  } else if (StartsWithNoCase(Rest, u"numtotext")) {
    Value = ProcessNumToTextTag(Rest, Format);
  } else if (StartsWithNoCase(Rest, u"str_")) {
    Value = StringFunction(*this, Rest);
  } else if (Rest[0] == u'=' || IsFieldTagText(Rest)) {
    // Kept before the value is made: what the text decided holds even when the value fails.
    const bool Calc = Rest[0] == u'=';
    // Stores the parts of the tag and not its value, so a later hit still evaluates against the
    // current data. Functions and variable names are not cached.
    FValueTags->Add(Content, FTxtTemplate, CodePage, {Calc, Rest, Format, LeftWidth, RightWidth});
    if (Calc)
      Value = FormatCalcValue(std::u16string_view(Rest).substr(1),
                              Format.empty() ? Owner.FDefaultCalcFormat : Format);
    else
      Value = GetFieldValue(Rest[0] - u'A', std::u16string_view(Rest).substr(2), Format);
  } else {
    // On failure Value still holds the name, and the width is applied to it all the same.
    Handled = GetVariableValue(Rest, Value);
    // A format applies as it would to a field of the type the value reads as.
    double Typed = 0;
    if (Handled && !Format.empty()) switch (ReadTypedValue(Value, Typed)) {
        case vkNumber:
          Value = ConvertScientific(FormatFloat(Format, Typed, Owner.FormatSettings));
          break;
        case vkDate:
          Value = FormatDateTime(Format, Typed, Owner.FormatSettings);
          break;
        case vkText:
          break;
      }
    // A value without a doubled backslash holds no tag and no inline-if block.
    if (Handled && Value.find(u"\\\\") != std::u16string::npos)
      Value = ProcessTags(Value, tmEvaluate, true);
  }
  ApplyWidth(Value, LeftWidth, RightWidth);
  return Handled;
}

// The first pass checks the balance over the whole text and finds the first unquoted opening
// parenthesis; the second finds its partner. For f(a(b),")")x, Name is f, Argument is a(b),")" and
// Rest is x, because the quoted parenthesis is not counted.
void TReportRun::SplitFunction(std::u16string_view Text, std::u16string& Name,
                               std::u16string& Argument, std::u16string& Rest) const {
  int Depth = 0;
  bool InQuotes = false;
  size_t Open = npos;
  for (size_t I = 0; I < Text.size(); ++I) {
    const char16_t C = Text[I];
    // A doubled quote toggles the state twice and so leaves it unchanged.
    if (C == u'"') {
      InQuotes = !InQuotes;
    } else if (!InQuotes) {
      if (C == u'(') {
        if (Open == npos) Open = I;
        ++Depth;
      } else if (C == u')') {
        --Depth;
      }
    }
  }
  if (Depth != 0 || InQuotes) RaiseTemplateError(teBracket, Text);
  Argument.clear();
  Rest.clear();
  // Without a parenthesis the whole text is the name, and Argument and Rest stay empty.
  if (Open == npos) {
    Name.assign(Text);
    return;
  }
  Name.assign(Text.substr(0, Open));
  Depth = 1;
  InQuotes = false;
  size_t I = Open + 1;
  for (; I < Text.size(); ++I) {
    const char16_t C = Text[I];
    if (C == u'"') {
      InQuotes = !InQuotes;
    } else if (!InQuotes) {
      if (C == u'(') ++Depth;
      if (C == u')' && --Depth == 0) break;
    }
  }
  Argument.assign(Text.substr(Open + 1, I - Open - 1));
  if (I < Text.size()) Rest.assign(Text.substr(I + 1));
}

// Cuts the first argument off List and returns it; List keeps what follows the separator. With
// List "a""b";C.X and separator ; the result is "a"b" and List becomes C.X.
std::u16string TReportRun::NextArgument(std::u16string& List, char16_t Separator) const {
  const std::u16string_view L = TrimBlanks(List);
  // After may point into Holder, so Holder has to live until List is assigned at the end.
  std::u16string Arg, Holder;
  std::u16string_view After;
  if (!L.empty() && L[0] == u'"') {
    // Quoted: "" inside stands for one quote; the argument keeps its outer quotes.
    Arg = u"\"";
    size_t I = 1;
    while (true) {
      const size_t Q = L.find(u'"', I);
      if (Q == npos) throw Exception(std::u16string(L));
      Arg.append(L.substr(I, Q - I));
      Arg += u'"';
      if (Q + 1 < L.size() && L[Q + 1] == u'"') {
        I = Q + 2;
        continue;
      }
      After = L.substr(Q + 1);
      break;
    }
  } else if (StartsWithNoCase(L, u"str_")) {
    std::u16string Name, Argument;
    // The check in SplitFunction covers the whole remaining list, so an unbalanced bracket in a
    // later argument already raises here.
    SplitFunction(L, Name, Argument, Holder);
    Arg = Name + u"(" + Argument + u")";
    After = Holder;
  } else {
    int Depth = 0;
    bool InQuotes = false;
    size_t I = 0;
    for (; I < L.size(); ++I) {
      const char16_t C = L[I];
      if (C == u'"') {
        InQuotes = !InQuotes;
      } else if (!InQuotes) {
        // A separator inside brackets or quotes belongs to the argument: Sum(A;B);3 splits into
        // Sum(A;B) and 3.
        if (C == u'(' || C == u'[')
          ++Depth;
        else if (C == u')' || C == u']')
          --Depth;
        else if (C == Separator && Depth <= 0)
          break;
      }
    }
    Arg = Trim(L.substr(0, I));
    After = L.substr(I);
  }
  const std::u16string_view T = TrimBlanks(After);
  // Only blanks may stand between an argument and its separator; a quoted argument followed
  // directly by other text throws.
  if (!T.empty() && T[0] != Separator) throw Exception(std::u16string(T));
  // T is a view that may point into List, so a new string is built before List is replaced. A
  // trailing separator leaves List empty, just as the last argument does.
  List = T.empty() ? std::u16string() : std::u16string(T.substr(1));
  return Arg;
}

// Looks in the Variables first, then asks one event: OnUserCalc gets its turn only when
// OnUserCalcParams is not assigned. Value starts as the name, so an unresolved name comes back as
// itself with a false result.
bool TReportRun::GetVariableValue(std::u16string_view Name, std::u16string& Value) {
  Value.assign(Name);
  bool Found = false;
  for (const std::u16string& Line : Owner.FVariables) {
    // Names match without regard to case, and the first of several equal names wins.
    if (EqualsNoCase(LineName(Line), Name)) {
      Value.assign(LineValue(Line));
      Found = true;
      break;
    }
  }
  if (!Found && Owner.FOnUserCalcParams) {
    std::u16string FuncName, Argument, Rest;
    SplitFunction(Name, FuncName, Argument, Rest);
    if (!Rest.empty()) RaiseTemplateError(teIncorrectTag, Name);
    std::vector<TVariant> Params;
    for (size_t From = 0; From <= Argument.size();) {
      size_t To = Argument.find(u';', From);
      if (To == npos) To = Argument.size();
      const std::u16string_view Piece = std::u16string_view(Argument).substr(From, To - From);
      From = To + 1;
      // Empty pieces are dropped and not passed as blanks, so 1;;2 gives two parameters.
      if (Piece.empty()) continue;
      // The length test keeps a lone quote from counting as both ends. Quoted text skips the field
      // and number tests, so "12" arrives as text.
      if (Piece.size() >= 2 && Piece.front() == u'"' && Piece.back() == u'"') {
        Params.push_back(TextParam(Piece.substr(1, Piece.size() - 2)));
        continue;
      }
      // With an active data set and an existing field the parameter is the field's value;
      // otherwise the piece falls through to the number and text tests.
      if (IsFieldTagText(Piece)) {
        const int Index = Piece[0] - u'A';
        if (DataSetActive(Index)) {
          if (TField* F = DS[Index]->FindField(Piece.substr(2))) {
            Params.push_back(F->Value());
            continue;
          }
        }
      }
      double Number = 0;
      if (TryStrToNumber(Piece, Number))
        Params.emplace_back(Number);
      else
        Params.push_back(TextParam(Piece));
    }
    TVariant Result{std::u16string()};
    bool Replace = false;
    Owner.FOnUserCalcParams(&Owner, FuncName, Params, Result, Replace);
    if (Replace) {
      Value = VarToStr(Result, Owner.FormatSettings);
      Found = true;
    }
  } else if (!Found && Owner.FOnUserCalc) {
    std::u16string CalcStr(Name);
    bool Replace = false;
    Owner.FOnUserCalc(&Owner, CalcStr, Replace);
    if (Replace) {
      Value = std::move(CalcStr);
      Found = true;
    }
  }
  // Applies to every outcome, including a name that was not found.
  if (Owner.FTxtCodePage != 0) Value = ConvertToCodePageAsAnsi(Value, Owner.FTxtCodePage);
  return Found;
}

bool TReportRun::TryStrToNumber(std::u16string_view Text, double& Number) const {
  // A number starts, after blanks and a sign, with a digit or a separator; most operands are
  // names, which fail here without a copy.
  size_t First = 0;
  while (First < Text.size() && IsBlank(Text[First])) ++First;
  if (First < Text.size() && (Text[First] == u'+' || Text[First] == u'-')) ++First;
  if (First < Text.size()) {
    const char16_t C = Text[First];
    const bool Letter = (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'[';
    // A letter is let through when it is the decimal separator itself. On this early return Number
    // is left unchanged.
    if (Letter && C != Owner.FormatSettings.DecimalSeparator) return false;
  }
  const TFormatSettings& FS = Owner.FormatSettings;
  return TryStrToFloat(NormalizeDecimalSeparator(Text, FS.DecimalSeparator, FS.ThousandSeparator),
                       Number, FS);
}
