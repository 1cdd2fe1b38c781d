// The parts of TDataSet and TField every backend shares: the type table, the field list with
// its lookup by name, and the conversions of a field's value.
#include "data/dataset.h"

#include <cmath>

#include "data/value_text.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/utf.h"

namespace {

// Read in both directions, by name and by type. The names must stay lower case, because
// FieldTypeFromName folds only its argument. ftUnknown has no row, so "unknown" is not accepted as
// a type name.
const struct {
  TFieldType Type;
  const char* Name;
} kTypeNames[] = {
    {ftString, "string"},
    {ftWideString, "widestring"},
    {ftSmallint, "smallint"},
    {ftInteger, "integer"},
    {ftWord, "word"},
    {ftLargeint, "largeint"},
    {ftAutoInc, "autoinc"},
    {ftFloat, "float"},
    {ftCurrency, "currency"},
    {ftBCD, "bcd"},
    {ftBoolean, "boolean"},
    {ftDate, "date"},
    {ftTime, "time"},
    {ftDateTime, "datetime"},
    {ftTimeStamp, "timestamp"},
    {ftMemo, "memo"},
    {ftWideMemo, "widememo"},
    {ftFmtMemo, "fmtmemo"},
    {ftBlob, "blob"},
    {ftGraphic, "graphic"},
    {ftTypedBinary, "typedbinary"},
};

// Field names compare without regard to case, one UTF-16 unit at a time.
std::u16string FoldName(std::u16string_view Name) {
  // FindField repeats this folding in its stack buffer; the two must agree, or names stored by
  // AddField would not be found.
  std::u16string Out(Name);
  for (char16_t& C : Out) C = UpperUnit(C);
  return Out;
}

}  // namespace

// Type is written only on a match, so a caller's preset value survives a false result.
bool FieldTypeFromName(std::string_view Name, TFieldType& Type) {
  for (const auto& T : kTypeNames) {
    std::string_view N = T.Name;
    if (N.size() != Name.size()) continue;
    bool Same = true;
    for (size_t I = 0; I < N.size() && Same; ++I) {
      char C = Name[I];
      if (C >= 'A' && C <= 'Z') C = char(C + 32);
      Same = C == N[I];
    }
    if (Same) {
      Type = T.Type;
      return true;
    }
  }
  return false;
}

const char* FieldTypeName(TFieldType Type) {
  for (const auto& T : kTypeNames)
    if (T.Type == Type) return T.Name;
  return "unknown";
}

bool IsIntegerType(TFieldType T) {
  return T == ftSmallint || T == ftInteger || T == ftWord || T == ftLargeint || T == ftAutoInc;
}
bool IsFloatType(TFieldType T) {
  return T == ftFloat || T == ftCurrency || T == ftBCD;
}
bool IsDateTimeType(TFieldType T) {
  return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp;
}
bool IsTextType(TFieldType T) {
  // The three memo types are true here and in IsBlobType as well, so the order in which a caller
  // asks the two matters.
  return T == ftUnknown || T == ftString || T == ftWideString || T == ftMemo || T == ftWideMemo ||
         T == ftFmtMemo;
}
bool IsBlobType(TFieldType T) {
  return T == ftMemo || T == ftWideMemo || T == ftFmtMemo || T == ftBlob || T == ftGraphic ||
         T == ftTypedBinary;
}

// ---- TField ----

TField::TField(TDataSet& DataSet, std::u16string FieldName, TFieldType DataType)
    : FDataSet(DataSet),
      FFieldName(std::move(FieldName)),
      FDataType(DataType),
      FBlobType(DataType) {}

namespace {

[[noreturn]] void ThrowConversion(const TField& F, const std::u16string& Text, const char* What) {
  throw EDataSetError("Field \"" + ToUtf8(F.FieldName()) + "\": " + QuoteForMessage(ToUtf8(Text)) +
                      " is not a valid " + What + ".");
}

}  // namespace

std::u16string TField::AsString() const {
  return ValueText(false);
}

double TField::AsFloat() const {
  TVariant V = Value();
  switch (V.Type()) {
    case vtNull:
      return 0;
    case vtInteger:
      return double(V.Int());
    case vtFloat:
      return V.Float();
    case vtDateTime:
      return V.DateTimeValue();
    case vtBoolean:
      return V.Bool() ? 1 : 0;
    case vtString: {
      // Data files write "."; text typed by people may use the locale's separator.
      double D = 0;
      // The reading with "." goes first and wins where both parsers would accept the text, so the
      // locale cannot change what such a number means.
      if (!ParseNumberText(ToUtf8(V.Str()), D) &&
          !TryStrToFloat(V.Str(), D, DefaultFormatSettings()))
        ThrowConversion(*this, V.Str(), "number");
      return D;
    }
  }
  return 0;
}

int64_t TField::AsInteger() const {
  TVariant V = Value();
  switch (V.Type()) {
    case vtNull:
      return 0;
    case vtInteger:
      return V.Int();
    case vtBoolean:
      return V.Bool() ? 1 : 0;
    case vtString: {
      int64_t I = 0;
      if (!ParseIntegerText(ToUtf8(V.Str()), I)) ThrowConversion(*this, V.Str(), "integer");
      return I;
    }
    default: {
      double D = V.Type() == vtFloat ? V.Float() : V.DateTimeValue();
      // The negated comparison also catches NaN, for which every ordering test is false. The limit
      // lies just below 2^63 (about 9.223e18), so whatever passes fits the int64_t result of
      // llround.
      if (!(std::fabs(D) < 9.2e18)) ThrowConversion(*this, FromUtf8(PlainNumberText(D)), "integer");
      // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A date-time of 1.75 gives 2,
      // so a time from noon on counts as the next day.
      return std::llround(D);
    }
  }
}

bool TField::AsBoolean() const {
  TVariant V = Value();
  switch (V.Type()) {
    case vtNull:
      return false;
    case vtBoolean:
      return V.Bool();
    case vtInteger:
      return V.Int() != 0;
    case vtFloat:
      return V.Float() != 0;
    case vtDateTime:
      return V.DateTimeValue() != 0;
    case vtString: {
      bool B = false;
      if (!ParseBooleanText(ToUtf8(V.Str()), B)) ThrowConversion(*this, V.Str(), "Boolean");
      return B;
    }
  }
  return false;
}

double TField::AsDateTime() const {
  TVariant V = Value();
  switch (V.Type()) {
    case vtNull:
      return 0;
    case vtDateTime:
      return V.DateTimeValue();
    case vtFloat:
      return V.Float();
    case vtInteger:
      return double(V.Int());
    case vtBoolean:
      // Needs no break: ThrowConversion never returns, so control cannot run on into the string
      // case.
      ThrowConversion(*this, V.Bool() ? u"True" : u"False", "date-time");
    case vtString: {
      double D = 0;
      if (!ParseDateTimeText(ToUtf8(V.Str()), dfDate | dfTime | dfDateTime, D))
        ThrowConversion(*this, V.Str(), "date-time");
      return D;
    }
  }
  return 0;
}

std::string TField::AsBytes() const {
  // The base version goes through the virtual AsString, so an override of that changes the bytes
  // too.
  return ToUtf8(AsString());
}

std::u16string TField::Text() const {
  std::u16string S = ValueText(false);
  // The handler receives the finished text and may edit or replace it in place; if it leaves S
  // alone, the default stands. The false tells it that this is the edit text.
  if (OnGetText) OnGetText(*this, S, false);
  return S;
}

std::u16string TField::DisplayText() const {
  std::u16string S = ValueText(true);
  if (OnGetText) OnGetText(*this, S, true);
  return S;
}

// ---- TDataSet ----

void TDataSet::Open() {
  // Opening an open dataset does nothing, so the cursor keeps its place.
  if (FActive) return;
  DoOpen();
  // Set after DoOpen, so an exception there leaves the dataset closed, and before First, because
  // navigation requires an open dataset.
  FActive = true;
  First();
}

void TDataSet::Close() {
  if (!FActive) return;
  DoClose();
  FActive = false;
  // A closed dataset reports both ends, as an empty one does, so a loop that runs until Eof ends
  // at once.
  FEof = FBof = true;
}

void TDataSet::CheckActive() const {
  if (!FActive) throw EDataSetError("Dataset \"" + ToUtf8(FName) + "\" is closed.");
}

TField& TDataSet::Fields(int Index) const {
  if (Index < 0 || Index >= int(FFields.size()))
    throw EDataSetError("Field index " + std::to_string(Index) + " out of range (the dataset has " +
                        std::to_string(FFields.size()) + " fields).");
  return *FFields[size_t(Index)];
}

TField* TDataSet::FindField(std::u16string_view Name) const {
  // Compares the exact spelling, so "Name" and "NAME" take separate entries. The Index test comes
  // first because an unused entry has an empty name and index -1; without it, looking up an empty
  // name would match and index FFields with -1.
  for (const TRecentName& R : FRecent)
    if (R.Index >= 0 && std::u16string_view(R.Name) == Name) return FFields[size_t(R.Index)].get();
  // Short names fold on the stack.
  char16_t Buf[64];
  std::u16string Long;
  std::u16string_view Folded;
  // Names of up to 64 units, 64 included, avoid an allocation. Buf and Long are declared outside
  // the branches because Folded points into one of them until the find below.
  if (Name.size() <= std::size(Buf)) {
    for (size_t I = 0; I < Name.size(); ++I) Buf[I] = UpperUnit(Name[I]);
    Folded = std::u16string_view(Buf, Name.size());
  } else {
    Long = FoldName(Name);
    Folded = Long;
  }
  const auto It = FByName.find(Folded);
  if (It == FByName.end()) return nullptr;
  // The entries are replaced in turn: with 8 of them, the ninth newly found spelling overwrites
  // the first. Only hits are stored, so a missing name is folded and hashed at each call, and a
  // field added later under that name is found.
  TRecentName& Slot = FRecent[FRecentNext++ % FRecent.size()];
  Slot.Name.assign(Name);
  Slot.Index = It->second;
  return FFields[size_t(It->second)].get();
}

TField& TDataSet::FieldByName(std::u16string_view Name) const {
  TField* F = FindField(Name);
  if (!F) throw EDataSetError("Field \"" + ToUtf8(Name) + "\" not found.");
  return *F;
}

TField& TDataSet::AddField(std::unique_ptr<TField> Field) {
  // The map entry is made before the field joins the list, so its index is the position the field
  // is about to take. With two fields present, the third gets 2 in FByName, in FIndex and in
  // FFields, and these must stay equal. A duplicate, also one differing only in case, throws with
  // the list unchanged, and the rejected field is destroyed with the parameter.
  auto [It, Added] = FByName.emplace(FoldName(Field->FieldName()), int(FFields.size()));
  if (!Added) throw EDataSetError("Duplicate field name \"" + ToUtf8(Field->FieldName()) + "\".");
  Field->FIndex = int(FFields.size());
  FFields.push_back(std::move(Field));
  // The list holds pointers, so this reference stays valid when later additions make the vector
  // reallocate.
  return *FFields.back();
}
