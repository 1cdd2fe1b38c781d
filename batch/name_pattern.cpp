// Output names from a pattern: literal text and {L.Field[:format]} placeholders, filled from a
// group's first record. Values come from data, so each is made safe the way linked picture
// names are; the folder is the pattern's own and no value can leave it.
#include "batch/batch.h"
#include "data/dataset.h"
#include "data/value_text.h"
#include "platform/utf.h"
#include "report/picture_tags.h"

// Splits the pattern into parts once and checks all of it, so a mistake is reported before any
// name is made. The parts keep pointers to fields of DataSet, which must therefore outlive the
// pattern.
TNamePattern::TNamePattern(std::string_view Pattern, int Letter, const TDataSet& DataSet) {
  const std::u16string Text = FromUtf8(Pattern);
  // The last slash ends the folder: "out/{A.No}.rtf" gives "out", and "/x{A.No}" keeps "/" as its
  // folder. A slash inside a format splits there too, which leaves the opening brace in the folder
  // part, and the test below refuses it.
  const size_t Slash = Text.rfind(u'/');
  std::u16string_view Name(Text);
  if (Slash != std::u16string::npos) {
    FFolder = Text.substr(0, Slash == 0 ? 1 : Slash);
    Name.remove_prefix(Slash + 1);
    if (FFolder.find(u'{') != std::u16string::npos)
      throw EBatchError("-o \"" + std::string(Pattern) +
                        "\": placeholders belong in the file name, not in its folder.");
  }
  bool HasPlaceholder = false;
  std::u16string Literal;
  for (size_t I = 0; I < Name.size(); ++I) {
    // Only an opening brace is special; a closing one without it is ordinary text.
    if (Name[I] != u'{') {
      Literal += Name[I];
      continue;
    }
    const size_t Close = Name.find(u'}', I);
    if (Close == std::u16string_view::npos)
      throw EBatchError("-o \"" + std::string(Pattern) + "\": a \"{\" without its \"}\".");
    const std::u16string_view Inside = Name.substr(I + 1, Close - I - 1);
    // The first colon ends the field name and later ones belong to the format, so "{A.Time:hh:nn}"
    // has the format "hh:nn". Without a colon, substr takes everything inside the braces.
    const size_t Colon = Inside.find(u':');
    const TFieldRef Ref = ParseFieldRef(ToUtf8(Inside.substr(0, Colon)), "-o placeholder");
    if (Ref.Letter != Letter)
      throw EBatchError("-o placeholder {" + ToUtf8(Inside) +
                        "}: only fields of the burst dataset " +
                        std::string(1, char('A' + Letter)) + " can name a report.");
    const TField* Field = DataSet.FindField(Ref.Field);
    if (!Field)
      throw EBatchError("-o placeholder {" + ToUtf8(Inside) + "}: dataset " +
                        std::string(1, char('A' + Letter)) + " has no field \"" +
                        ToUtf8(Ref.Field) + "\".");
    std::u16string Format;
    if (Colon != std::u16string_view::npos) {
      Format = std::u16string(Inside.substr(Colon + 1));
      const TFieldType T = Field->DataType();
      if (!IsIntegerType(T) && !IsFloatType(T) && !IsDateTimeType(T))
        throw EBatchError("-o placeholder {" + ToUtf8(Inside) +
                          "}: a format applies to number and date fields only.");
    }
    // Text collected so far goes in before the field to keep the order: "INV-{A.No}.rtf" becomes
    // "INV-", the field and ".rtf".
    if (!Literal.empty()) FParts.push_back({std::move(Literal), nullptr});
    // A string that was moved from has no guaranteed content, so it is emptied before more text is
    // added.
    Literal.clear();
    FParts.push_back({std::move(Format), Field});
    HasPlaceholder = true;
    // Lands on the closing brace; the loop's own step then moves past it.
    I = Close;
  }
  if (!Literal.empty()) FParts.push_back({std::move(Literal), nullptr});
  if (!HasPlaceholder)
    throw EBatchError("-o \"" + std::string(Pattern) +
                      "\" has no placeholder such as {A.Number}: every report would get the "
                      "same name.");
}

namespace {

// The text of one field before it is made fit for a file name. Null gives an empty text whatever
// the format is.
std::u16string ValueText(const TField& F, const std::u16string& Format, const TFormatSettings& FS) {
  if (F.IsNull()) return u"";
  const TFieldType T = F.DataType();
  if (IsDateTimeType(T))
    return Format.empty() ? FromUtf8(IsoDateTimeText(F.AsDateTime(), T))
                          : FormatDateTime(Format, F.AsDateTime(), FS);
  // Dates are dealt with above and the constructor refuses formats on other types, so a format
  // here means a number. Integers are formatted through their floating-point value as well.
  if (!Format.empty()) return FormatFloat(Format, F.AsFloat(), FS);
  if (IsIntegerType(T)) return FromUtf8(std::to_string(F.AsInteger()));
  if (IsFloatType(T)) return FromUtf8(PlainNumberText(F.AsFloat()));
  return F.AsString();
}

}  // namespace

// Builds the name from whichever record the dataset is on, so the caller moves it first. Text
// means two things: the literal itself in a part without a field, and the format in one with a
// field.
std::u16string TNamePattern::Expand(const TFormatSettings& FS) const {
  std::u16string Name;
  for (const TPart& P : FParts)
    Name += P.Field ? SafePictureFileName(ValueText(*P.Field, P.Text, FS)) : P.Text;
  // Tested before the folder is added, because "out/.." would no longer look empty or special but
  // would still name a folder.
  if (Name.empty() || Name == u"." || Name == u"..")
    throw EBatchError("the report name comes out as \"" + ToUtf8(Name) +
                      "\", which is no file name.");
  if (FFolder.empty()) return Name;
  // The root folder already ends in a slash, so a second one is not added.
  return FFolder == u"/" ? u"/" + Name : FFolder + u"/" + Name;
}
