// TMemoryDataSet keeps each field as one typed column: integers (and Booleans) as int64,
// floats and date-times as double, texts in one UTF-16 buffer with end offsets, blobs in one
// byte buffer with end offsets, and a null flag per record. Every column has exactly one entry
// per record, so the current record is an index and reading a field is an array access.
#include <cmath>
#include <cstring>

#include "data/dataset.h"
#include "data/value_text.h"
#include "platform/codepage.h"
#include "platform/utf.h"

// Stores records by column and moves a cursor over them. A record is built with one Add call per
// field, in field order; FPending picks the column, Post counts the record and CancelRecord takes
// back a partial one. Each field object refers to its column and to a row index owned by its
// dataset, so navigation changes that index and never touches the fields. TMemoryRowsView puts
// fields of the same class over the columns of another dataset, with a row index of its own taken
// from a list of records.
enum TColumnStore { csInt, csFloat, csText, csBytes };

// Store decides which of the vectors and buffers are in use; the others stay empty. The ones in
// use have to grow and shrink together, because the same row number indexes them all.
struct TMemoryDataSet::TColumn {
  TFieldType Type;
  TColumnStore Store;
  // One entry per value, 1 for null. It is filled for every kind of store, so its length is the
  // length of the column.
  std::vector<uint8_t> Null;
  std::vector<int64_t> Ints;
  std::vector<double> Floats;
  std::u16string Text;
  std::string Bytes;
  std::vector<size_t> End;  // end offset in Text or Bytes; the start is the previous end

  size_t Size() const { return Null.size(); }
  // The texts "ab", "" and "cde" give the ends 2, 2 and 5. Row 2 starts at the end of row 1, which
  // is 2, and row 0 has no predecessor and starts at 0.
  size_t Start(int64_t Row) const { return Row == 0 ? 0 : End[size_t(Row - 1)]; }
  // The view points into the shared buffer, so it is good until the next text is added to this
  // column.
  std::u16string_view TextAt(int64_t Row) const {
    size_t S = Start(Row);
    return std::u16string_view(Text).substr(S, End[size_t(Row)] - S);
  }
  std::string_view BytesAt(int64_t Row) const {
    size_t S = Start(Row);
    return std::string_view(Bytes).substr(S, End[size_t(Row)] - S);
  }
  // Removes the newest value, posted or not; the column must not be empty.
  void PopLast() {
    Null.pop_back();
    if (Store == csInt) Ints.pop_back();
    if (Store == csFloat) Floats.pop_back();
    if (Store == csText || Store == csBytes) {
      End.pop_back();
      // With the last end gone, the new last one marks where the previous value stops: ends 2 and
      // 5 become 2, and the buffer is cut to two units.
      size_t Keep = End.empty() ? 0 : End.back();
      if (Store == csText)
        Text.resize(Keep);
      else
        Bytes.resize(Keep);
    }
  }
};

namespace {

// Types that none of the tests names are kept as text, so a new field type that is not text needs
// a case here.
TColumnStore StoreOf(TFieldType T) {
  if (IsIntegerType(T) || T == ftBoolean) return csInt;
  if (IsFloatType(T) || IsDateTimeType(T)) return csFloat;
  if (T == ftBlob || T == ftGraphic || T == ftTypedBinary) return csBytes;
  return csText;
}

// A field reading its column at the dataset's current record.
class TMemoryField final : public TField {
 public:
  // Both Col and Cur are kept as references. Whoever creates the field must keep them alive and at
  // the same address.
  TMemoryField(TDataSet& DS, const TFieldDef& Def, const TMemoryDataSet::TColumn& Col,
               const int64_t& Cur)
      : TField(DS, Def.Name, Def.Type), FCol(Col), FCur(Cur) {}

  // Without a current record a field counts as null.
  bool IsNull() const override {
    int64_t R = Row();
    return R < 0 || FCol.Null[size_t(R)];
  }

  TVariant Value() const override {
    int64_t R = Row();
    if (R < 0 || FCol.Null[size_t(R)]) return TVariant();
    switch (FCol.Store) {
      case csInt:
        // Booleans share the integer store, so the field type decides which kind of variant comes
        // out.
        return DataType() == ftBoolean ? TVariant(FCol.Ints[size_t(R)] != 0)
                                       : TVariant(FCol.Ints[size_t(R)]);
      case csFloat:
        return IsDateTimeType(DataType()) ? TVariant::DateTime(FCol.Floats[size_t(R)])
                                          : TVariant(FCol.Floats[size_t(R)]);
      case csText:
        return TVariant(std::u16string(FCol.TextAt(R)));
      case csBytes:
        // A variant carries blob data as text; AsBytes is the way to the unchanged bytes.
        return TVariant(BytesAsText(FCol.BytesAt(R)));
    }
    return TVariant();
  }

  // Needs no null test for text and bytes, because AddNull records an empty range and the result
  // is an empty string.
  std::u16string AsString() const override {
    if (FCol.Store == csText) {
      int64_t R = Row();
      return R < 0 ? std::u16string() : std::u16string(FCol.TextAt(R));
    }
    if (FCol.Store == csBytes) {
      int64_t R = Row();
      return R < 0 ? std::u16string() : BytesAsText(FCol.BytesAt(R));
    }
    return TField::AsString();
  }

  // Reads the column directly for both number stores; null and no record give 0.
  double AsFloat() const override {
    if (FCol.Store == csFloat || FCol.Store == csInt) {
      int64_t R = Row();
      if (R < 0 || FCol.Null[size_t(R)]) return 0;
      return FCol.Store == csFloat ? FCol.Floats[size_t(R)] : double(FCol.Ints[size_t(R)]);
    }
    return TField::AsFloat();
  }

  int64_t AsInteger() const override {
    if (FCol.Store == csInt) {
      int64_t R = Row();
      // A null needs no test here, since AddNull stored 0 for it.
      return R < 0 ? 0 : FCol.Ints[size_t(R)];
    }
    return TField::AsInteger();
  }

  // Returns the stored bytes without the decoding that AsString applies.
  std::string AsBytes() const override {
    if (FCol.Store == csBytes) {
      int64_t R = Row();
      return R < 0 ? std::string() : std::string(FCol.BytesAt(R));
    }
    return TField::AsBytes();
  }

 private:
  // The current record, or -1 on an empty dataset; a closed dataset raises.
  int64_t Row() const {
    // An index of 0 or more needs no further check, as closing the dataset sets it to -1. The cost
    // of CheckActive thus falls on the case without a record.
    if (FCur < 0) DataSet().CheckActive();
    return FCur;
  }
  // Blob bytes read as text: UTF-8 when they are valid UTF-8, else the ANSI code page.
  static std::u16string BytesAsText(std::string_view B) {
    return IsValidUtf8(B) ? FromUtf8(B) : DecodeAnsi(B);
  }

  // Owned by the TMemoryDataSet, also when the field belongs to a view.
  const TMemoryDataSet::TColumn& FCol;
  // FCur of a TMemoryDataSet or FBaseRow of a TMemoryRowsView.
  const int64_t& FCur;
};

}  // namespace

TMemoryDataSet::TMemoryDataSet(const std::vector<TFieldDef>& Fields, std::u16string Name) {
  SetName(std::move(Name));
  for (const TFieldDef& Def : Fields) {
    if (Def.Name.empty()) throw EDataSetError("A field has no name.");
    auto Col = std::make_unique<TColumn>();
    Col->Type = Def.Type;
    Col->Store = StoreOf(Def.Type);
    // The field keeps a reference to the column. Moving Col into FColumns afterwards moves the
    // pointer, not the column, so the reference holds, also when the vector grows.
    AddField(std::make_unique<TMemoryField>(*this, Def, *Col, FCur));
    FColumns.push_back(std::move(Col));
  }
}

// Defined here because destroying the columns needs the complete TColumn, which this file defines.
TMemoryDataSet::~TMemoryDataSet() = default;

// ---- building ----

TMemoryDataSet::TColumn& TMemoryDataSet::PendingColumn() {
  // FPending is both the number of values the record has so far and the index of the next field.
  // It is not advanced here: the Add methods do that after storing, so a failed Add leaves it at
  // the field that failed.
  if (FPending >= int(FColumns.size()))
    throw EDataSetError("Too many values for a record of " + std::to_string(FColumns.size()) +
                        " fields.");
  return *FColumns[size_t(FPending)];
}

namespace {

// AppendRecord recognizes messages that begin with Field and a quote, and does not put the field
// name in front again. Both must change together.
[[noreturn]] void ThrowMisfit(const TField& F, const char* What) {
  throw EDataSetError("Field \"" + ToUtf8(F.FieldName()) + "\" (" + FieldTypeName(F.DataType()) +
                      ") cannot take " + What + ".");
}

}  // namespace

// Puts a placeholder into the value store as well, so that later records keep the same index in
// every vector.
void TMemoryDataSet::AddNull() {
  TColumn& C = PendingColumn();
  C.Null.push_back(1);
  switch (C.Store) {
    case csInt:
      C.Ints.push_back(0);
      break;
    case csFloat:
      C.Floats.push_back(0);
      break;
    case csText:
      // Repeating the current size as the end gives this record an empty range.
      C.End.push_back(C.Text.size());
      break;
    case csBytes:
      C.End.push_back(C.Bytes.size());
      break;
  }
  ++FPending;
}

// Checks the store but not the range of the field type; callers that need the check use
// AddValueFromText.
void TMemoryDataSet::AddInteger(int64_t V) {
  TColumn& C = PendingColumn();
  if (C.Store == csInt)
    C.Ints.push_back(V);
  else if (C.Store == csFloat)
    C.Floats.push_back(double(V));
  else
    ThrowMisfit(Fields(FPending), "an integer");
  // Comes after the store test, so a misfit throws before anything is added and the column keeps
  // its length.
  C.Null.push_back(0);
  ++FPending;
}

void TMemoryDataSet::AddFloat(double V) {
  TColumn& C = PendingColumn();
  // An integer column takes whole numbers: 4.0 is stored as 4, 4.5 is refused. The limit 9.2e18
  // lies just below 2^63, so the cast cannot overflow. NaN fails the trunc comparison and infinity
  // fails the limit.
  if (C.Store == csFloat)
    C.Floats.push_back(V);
  else if (C.Store == csInt && C.Type != ftBoolean && std::trunc(V) == V && std::fabs(V) < 9.2e18)
    C.Ints.push_back(int64_t(V));
  else
    ThrowMisfit(Fields(FPending), C.Store == csInt ? "a fractional number" : "a number");
  C.Null.push_back(0);
  ++FPending;
}

void TMemoryDataSet::AddText(std::u16string_view V) {
  TColumn& C = PendingColumn();
  if (C.Store != csText) ThrowMisfit(Fields(FPending), "text");
  C.Text.append(V);
  // The end is read after the append, so it includes the new text.
  C.End.push_back(C.Text.size());
  C.Null.push_back(0);
  ++FPending;
}

// Decodes straight into the column's buffer, without a UTF-16 string in between.
void TMemoryDataSet::AddTextUtf8(std::string_view V) {
  TColumn& C = PendingColumn();
  if (C.Store != csText) ThrowMisfit(Fields(FPending), "text");
  AppendUtf8(C.Text, V);
  C.End.push_back(C.Text.size());
  C.Null.push_back(0);
  ++FPending;
}

void TMemoryDataSet::AddBytes(std::string_view V) {
  TColumn& C = PendingColumn();
  if (C.Store == csBytes) {
    C.Bytes.append(V);
    C.End.push_back(C.Bytes.size());
  } else if (C.Store == csText) {
    // A text column takes the bytes as UTF-8.
    AppendUtf8(C.Text, V);
    C.End.push_back(C.Text.size());
  } else {
    ThrowMisfit(Fields(FPending), "bytes");
  }
  C.Null.push_back(0);
  ++FPending;
}

void TMemoryDataSet::Post() {
  // A record with missing values is refused and stays pending, so the caller can still cancel it.
  if (FPending != int(FColumns.size()))
    throw EDataSetError("A record got " + std::to_string(FPending) + " values for " +
                        std::to_string(FColumns.size()) + " fields.");
  FPending = 0;
  ++FCount;
  // With the record count known, the first records tell how much text and blob data the
  // rest will need: reserving it once saves the copies of a growing buffer.
  if (FCount == kSampleRecords && FExpected > 2 * kSampleRecords)
    for (auto& C : FColumns) {
      double PerRecord =
          double(C->Store == csText ? C->Text.size() : C->Bytes.size()) / double(kSampleRecords);
      // With an average of 20 units per record and 1000 expected records this asks for 22000, a
      // tenth more than the estimate. For number columns the average is 0 and neither buffer is
      // reserved.
      size_t Want = size_t(PerRecord * double(FExpected) * 1.1);
      if (C->Store == csText) C->Text.reserve(Want);
      if (C->Store == csBytes) C->Bytes.reserve(Want);
    }
}

void TMemoryDataSet::CancelRecord() {
  // The columns before FPending hold one value more than the rest, so just these are shortened.
  // With nothing pending the call does nothing.
  for (int I = 0; I < FPending; ++I) FColumns[size_t(I)]->PopLast();
  FPending = 0;
}

void TMemoryDataSet::Reserve(size_t Count) {
  // Remembered for the estimate in Post, because the size of texts and blobs cannot be told from
  // the count. A wrong count costs memory or speed, not correctness.
  FExpected = int64_t(Count);
  for (auto& C : FColumns) {
    C->Null.reserve(Count);
    if (C->Store == csInt) C->Ints.reserve(Count);
    if (C->Store == csFloat) C->Floats.reserve(Count);
    if (C->Store == csText || C->Store == csBytes) C->End.reserve(Count);
  }
}

// Adds a whole record or nothing. Missing values at the end become null, surplus ones are an
// error.
void TMemoryDataSet::AppendRecord(const std::vector<TVariant>& Values) {
  if (Values.size() > FColumns.size())
    throw EDataSetError(std::to_string(Values.size()) + " values for a record of " +
                        std::to_string(FColumns.size()) + " fields.");
  // Drops a record left half built by earlier Add calls, so that the first value lands in the
  // first field.
  CancelRecord();
  try {
    for (size_t I = 0; I < FColumns.size(); ++I) {
      const TColumn& C = *FColumns[I];
      const TVariant V = I < Values.size() ? Values[I] : TVariant();
      switch (V.Type()) {
        case vtNull:
          AddNull();
          break;
        case vtString:
          if (C.Store == csText)
            AddText(V.Str());
          else if (C.Store == csBytes)
            AddBytes(ToUtf8(V.Str()));
          else
            AddValueFromText(*this, C.Type, ToUtf8(V.Str()));
          break;
        case vtInteger:
          // Text fields take the digits. Boolean and date-time fields refuse plain numbers here,
          // although AddInteger itself would store them.
          if (C.Store == csText)
            AddText(FromUtf8(std::to_string(V.Int())));
          else if (C.Type == ftBoolean || IsDateTimeType(C.Type))
            ThrowMisfit(Fields(int(I)), "an integer");
          else
            AddValueFromText(*this, C.Type, std::to_string(V.Int()));  // range checks
          break;
        case vtFloat:
          // Same rules as for integers, except that AddFloat decides whether the number is whole
          // enough for an integer field.
          if (C.Store == csText)
            AddText(FromUtf8(PlainNumberText(V.Float())));
          else if (C.Type == ftBoolean || IsDateTimeType(C.Type))
            ThrowMisfit(Fields(int(I)), "a number");
          else
            AddFloat(V.Float());
          break;
        case vtDateTime:
          // A date-time fits a date-time field, or a text field in ISO form; a plain float field
          // does not take it.
          if (C.Store == csText)
            AddText(FromUtf8(IsoDateTimeText(V.DateTimeValue(), ftDateTime)));
          else if (IsDateTimeType(C.Type))
            AddFloat(V.DateTimeValue());
          else
            ThrowMisfit(Fields(int(I)), "a date-time");
          break;
        case vtBoolean:
          if (C.Store == csText)
            AddText(V.Bool() ? u"True" : u"False");
          else if (C.Type == ftBoolean)
            AddBoolean(V.Bool());
          else
            ThrowMisfit(Fields(int(I)), "a Boolean");
          break;
      }
    }
    Post();
  } catch (const EDataSetError& E) {
    // Must be read before CancelRecord resets it. As FPending advances after a successful Add, it
    // is the index of the field that failed.
    int Failed = FPending;
    CancelRecord();
    std::string Msg = E.what();
    // A message that names its field already, or a failure outside the fields, is passed on
    // unchanged.
    if (Msg.rfind("Field \"", 0) == 0 || Failed >= FieldCount()) throw;
    throw EDataSetError("Field \"" + ToUtf8(Fields(Failed).FieldName()) + "\": " + Msg);
  }
}

// ---- navigation ----

void TMemoryDataSet::DoOpen() {
  FCur = -1;
}

void TMemoryDataSet::DoClose() {
  FCur = -1;
}

void TMemoryDataSet::First() {
  CheckActive();
  FCur = FCount > 0 ? 0 : -1;
  // The first flag stands for the end, the second for the beginning. An empty dataset is at both.
  SetFlags(FCount == 0, true);
}

void TMemoryDataSet::Last() {
  CheckActive();
  // Gives -1 for an empty dataset, the index for no record.
  FCur = FCount - 1;
  SetFlags(true, FCount == 0);
}

void TMemoryDataSet::Next() {
  CheckActive();
  if (FCount == 0) return SetFlags(true, true);
  if (FCur + 1 < FCount) {
    ++FCur;
    SetFlags(false, false);
  } else {
    // The end flag comes with the step past the last record, not on reaching it. With three
    // records the third Next after First sets it, and the cursor stays on the last record.
    SetFlags(true, false);
  }
}

void TMemoryDataSet::Prior() {
  CheckActive();
  if (FCount == 0) return SetFlags(true, true);
  if (FCur > 0) {
    --FCur;
    SetFlags(false, false);
  } else {
    // Stays on the first record and reports the beginning; this also covers the index -1 right
    // after opening.
    FCur = 0;
    SetFlags(false, true);
  }
}

// A bookmark is the record index as 8 little-endian bytes.
TBookmark TMemoryDataSet::GetBookmark() const {
  if (!Active() || FCur < 0) return TBookmark();
  TBookmark B(8, '\0');
  // The lowest byte goes first: record 258 becomes the bytes 2, 1 and six zeros.
  for (int I = 0; I < 8; ++I) B[size_t(I)] = char((uint64_t(FCur) >> (8 * I)) & 0xFF);
  return B;
}

bool TMemoryDataSet::BookmarkValid(const TBookmark& Bookmark) const {
  if (Bookmark.size() != 8) return false;
  uint64_t R = 0;
  // The cast to unsigned char keeps bytes from 128 up from being sign-extended over the higher
  // ones.
  for (int I = 0; I < 8; ++I)
    R |= uint64_t(static_cast<unsigned char>(Bookmark[size_t(I)])) << (8 * I);
  // Compared as unsigned, so a pattern that would be a negative index is refused too.
  return R < uint64_t(FCount);
}

void TMemoryDataSet::GotoBookmark(const TBookmark& Bookmark) {
  CheckActive();
  // GetBookmark returns an empty bookmark when there is no record; going to one leaves the cursor
  // where it is.
  if (Bookmark.empty()) return;
  if (!BookmarkValid(Bookmark))
    throw EDataSetError("Record not found: the bookmark does not belong to this data.");
  uint64_t R = 0;
  for (int I = 0; I < 8; ++I)
    R |= uint64_t(static_cast<unsigned char>(Bookmark[size_t(I)])) << (8 * I);
  FCur = int64_t(R);
  // Both flags are cleared even if the record is the first or last one.
  SetFlags(false, false);
}

// ---- views over chosen records ----

TMemoryRowsView::TMemoryRowsView(const TMemoryDataSet& Base, std::u16string Name) {
  if (Name.empty()) Name = Base.Name();
  SetName(std::move(Name));
  // The new fields read the base's columns in place, so Base must outlive the view. FBaseRow
  // belongs to the view, which can therefore move without disturbing the cursor of Base.
  for (int I = 0; I < Base.FieldCount(); ++I) {
    const TField& From = Base.Fields(I);
    TFieldDef Def{From.FieldName(), From.DataType()};
    TField& F =
        AddField(std::make_unique<TMemoryField>(*this, Def, *Base.FColumns[size_t(I)], FBaseRow));
    // Label, formats and the other settings are taken over once, at construction, whereas the data
    // is read from the base's columns at each access.
    F.SetDisplayLabel(From.DisplayLabel() == From.FieldName() ? u"" : From.DisplayLabel());
    F.SetDisplayFormat(From.DisplayFormat());
    F.SetEditMask(From.EditMask());
    F.SetDisplayValues(From.DisplayValues());
    F.SetBlobType(From.BlobType());
    F.SetGraphicHeader(From.GraphicHeader());
  }
}

void TMemoryRowsView::SetRows(std::span<const int64_t> Rows) {
  // A span does not own its elements: the caller keeps the list alive and unchanged while the view
  // uses it. Its entries must be record indexes of the base, which are not checked here.
  FRows = Rows;
  // First raises on a closed view, so opening has to come before it.
  if (!Active()) Open();
  First();
}

// Keeps the position in the list and the base record in step. With the rows 4 and 9, position 1
// selects base record 9. Pos must be below the length of the list, and -1 means no record.
void TMemoryRowsView::MoveTo(int64_t Pos) {
  FPos = Pos;
  FBaseRow = Pos < 0 ? -1 : FRows[size_t(Pos)];
}

void TMemoryRowsView::First() {
  CheckActive();
  const int64_t N = int64_t(FRows.size());
  MoveTo(N > 0 ? 0 : -1);
  SetFlags(N == 0, true);
}

void TMemoryRowsView::Last() {
  CheckActive();
  const int64_t N = int64_t(FRows.size());
  // For an empty list this is MoveTo(-1), so the fields read as null.
  MoveTo(N - 1);
  SetFlags(true, N == 0);
}

void TMemoryRowsView::Next() {
  CheckActive();
  const int64_t N = int64_t(FRows.size());
  if (N == 0) return SetFlags(true, true);
  if (FPos + 1 < N) {
    MoveTo(FPos + 1);
    SetFlags(false, false);
  } else {
    // As in the base dataset, the position stays on the last row and just the end flag changes.
    SetFlags(true, false);
  }
}

void TMemoryRowsView::Prior() {
  CheckActive();
  if (FRows.empty()) return SetFlags(true, true);
  if (FPos > 0) {
    MoveTo(FPos - 1);
    SetFlags(false, false);
  } else {
    MoveTo(0);
    SetFlags(false, true);
  }
}

// A bookmark is the position in the view as 8 little-endian bytes.
TBookmark TMemoryRowsView::GetBookmark() const {
  if (!Active() || FPos < 0) return TBookmark();
  TBookmark B(8, '\0');
  // Saves FPos and not the base record, so a bookmark has a meaning for the list it was taken
  // from.
  for (int I = 0; I < 8; ++I) B[size_t(I)] = char((uint64_t(FPos) >> (8 * I)) & 0xFF);
  return B;
}

bool TMemoryRowsView::BookmarkValid(const TBookmark& Bookmark) const {
  if (Bookmark.size() != 8) return false;
  uint64_t R = 0;
  for (int I = 0; I < 8; ++I)
    R |= uint64_t(static_cast<unsigned char>(Bookmark[size_t(I)])) << (8 * I);
  // Tests against the length of the current list; a bookmark from an earlier list can pass and
  // then select another record.
  return R < uint64_t(FRows.size());
}

void TMemoryRowsView::GotoBookmark(const TBookmark& Bookmark) {
  CheckActive();
  if (Bookmark.empty()) return;
  if (!BookmarkValid(Bookmark))
    throw EDataSetError("Record not found: the bookmark does not belong to this data.");
  uint64_t R = 0;
  for (int I = 0; I < 8; ++I)
    R |= uint64_t(static_cast<unsigned char>(Bookmark[size_t(I)])) << (8 * I);
  // Goes through MoveTo, since setting the position alone would leave the fields on the old base
  // record.
  MoveTo(int64_t(R));
  SetFlags(false, false);
}
