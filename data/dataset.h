// data/ holds the dataset interface the engine reads and its backends. It has no Qt and may
// depend on platform/ and third-party libraries (SQLite, nlohmann-json) only; the engine
// depends on data/, never the other way.
//
// The dataset layer the report engine reads: a cursor over records with typed fields, and the
// backends that fill it (memory, CSV, JSON, SQLite). The file formats are described in
// docs/data-sources.md.
//
// A dataset owns its fields; a TField pointer stays valid as long as its dataset. Reading a
// field through its pointer costs no name lookup, so the engine resolves names once where it
// can and reads by pointer per record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/exception.h"
#include "platform/variant.h"

// The data types a field can have. The engine formats each group its own way (numbers, dates,
// strings, memos, pictures); the kinds without a group are written as their text.
enum TFieldType {
  ftUnknown,
  ftString,
  ftWideString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftLargeint,
  ftAutoInc,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftBoolean,
  ftDate,
  ftTime,
  ftDateTime,
  ftTimeStamp,
  ftMemo,
  ftWideMemo,
  ftFmtMemo,
  ftBlob,
  ftGraphic,
  ftTypedBinary,
};

// The type names of CSV headers and JSON field lists ("string", "integer", "datetime", ...),
// compared without regard to case. False for an unknown name.
bool FieldTypeFromName(std::string_view Name, TFieldType& Type);
// The lower-case name of a type ("widememo"); "unknown" for ftUnknown.
const char* FieldTypeName(TFieldType Type);

bool IsIntegerType(TFieldType Type);   // smallint, integer, word, largeint, autoinc
bool IsFloatType(TFieldType Type);     // float, currency, BCD
bool IsDateTimeType(TFieldType Type);  // date, time, date-time, timestamp
bool IsTextType(TFieldType Type);      // strings and memos (and unknown)
bool IsBlobType(TFieldType Type);      // memos, blobs, graphics, typed binary

// Every failure of the dataset layer: unknown fields, bad values, unreadable sources. The
// message names what failed (a field, a file, a line); it is the general exception class.
class EDataSetError : public Exception {
 public:
  explicit EDataSetError(std::string_view Utf8Message) : Exception(FromUtf8(Utf8Message)) {}
};

class TDataSet;

// One column of a dataset, read at the dataset's current record.
class TField {
 public:
  // Lets an application supply the text of a field (for Text and DisplayText).
  using TGetTextEvent =
      std::function<void(const TField& Sender, std::u16string& Text, bool DisplayText)>;

  TField(TDataSet& DataSet, std::u16string FieldName, TFieldType DataType);
  virtual ~TField() = default;
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TDataSet& DataSet() const { return FDataSet; }
  const std::u16string& FieldName() const { return FFieldName; }
  TFieldType DataType() const { return FDataType; }
  // Position in the dataset's field list, from 0.
  int Index() const { return FIndex; }

  // The value of the current record. A dataset without a current record (empty) reads as
  // null; a closed dataset raises EDataSetError.
  virtual bool IsNull() const = 0;
  // Null, integer, float, date-time, Boolean or string; blobs come as their text (AsString).
  virtual TVariant Value() const = 0;

  // Conversions; a null value gives 0, false or the empty text. A value that cannot be
  // converted (text that is no number) raises EDataSetError naming the value and the field.
  virtual std::u16string AsString() const;
  virtual double AsFloat() const;
  virtual int64_t AsInteger() const;
  virtual bool AsBoolean() const;
  // Day number from 1899-12-30, the time of day as its fraction.
  virtual double AsDateTime() const;
  // The raw bytes of a blob field; text fields give their UTF-8.
  virtual std::string AsBytes() const;

  // The edit text: the value as text (numbers and dates written with DefaultFormatSettings,
  // Booleans "True"/"False"), or what OnGetText makes of it. AsString is the same text
  // without OnGetText.
  std::u16string Text() const;
  // The text for display: DisplayFormat (numbers, dates), EditMask (strings), DisplayValues
  // (Booleans) applied, or what OnGetText makes of it.
  std::u16string DisplayText() const;

  // The label shown for the field: DisplayLabel when set, else the field name.
  std::u16string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(std::u16string V) { FDisplayLabel = std::move(V); }
  const std::u16string& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(std::u16string V) { FDisplayFormat = std::move(V); }
  const std::u16string& EditMask() const { return FEditMask; }
  void SetEditMask(std::u16string V) { FEditMask = std::move(V); }
  // Booleans: "true text;false text"; empty means "True;False".
  const std::u16string& DisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(std::u16string V) { FDisplayValues = std::move(V); }
  // Blob fields: the kind of data the blob holds (its own data type unless set) and whether a
  // picture in it may carry a header. Both decide whether a blob is written as a picture.
  TFieldType BlobType() const { return FBlobType; }
  void SetBlobType(TFieldType V) { FBlobType = V; }
  bool GraphicHeader() const { return FGraphicHeader; }
  void SetGraphicHeader(bool V) { FGraphicHeader = V; }
  TGetTextEvent OnGetText;

 private:
  friend class TDataSet;
  std::u16string ValueText(bool Display) const;

  TDataSet& FDataSet;
  std::u16string FFieldName;
  TFieldType FDataType;
  int FIndex = -1;
  std::u16string FDisplayLabel, FDisplayFormat, FEditMask, FDisplayValues;
  TFieldType FBlobType;
  bool FGraphicHeader = true;
};

// A bookmark is an opaque byte string; empty means none.
using TBookmark = std::string;

// A cursor over records. Navigation follows the usual dataset rules: First sets Bof, Last
// sets Eof, Next on the last record sets Eof and stays there, Prior on the first sets Bof and
// stays there; an empty dataset has both flags set. Navigating a closed dataset raises.
class TDataSet {
 public:
  TDataSet() = default;
  virtual ~TDataSet() = default;
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // The component name (listed by the engine's field list).
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string V) { FName = std::move(V); }

  bool Active() const { return FActive; }
  // Opening moves to the first record.
  void Open();
  void Close();

  virtual int RecordCount() const = 0;
  // The current record's number from 1; 0 when there is none.
  virtual int RecNo() const = 0;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }

  // The current position, to come back to with GotoBookmark; empty when there is no record.
  virtual TBookmark GetBookmark() const = 0;
  // An empty bookmark changes nothing. Raises EDataSetError for a bookmark this dataset did
  // not make or that no longer fits.
  virtual void GotoBookmark(const TBookmark& Bookmark) = 0;
  virtual bool BookmarkValid(const TBookmark& Bookmark) const = 0;
  // Hands a bookmark back; the bytes need no release here, backends may override.
  virtual void FreeBookmark(TBookmark& Bookmark) { Bookmark.clear(); }

  int FieldCount() const { return int(FFields.size()); }
  // The field at Index (from 0); raises EDataSetError when out of range.
  TField& Fields(int Index) const;
  // Lookup by name without regard to case; nullptr when missing.
  TField* FindField(std::u16string_view Name) const;
  // As FindField, but a missing field raises EDataSetError: Field "Name" not found.
  TField& FieldByName(std::u16string_view Name) const;

  // Raises EDataSetError unless the dataset is open.
  void CheckActive() const;

 protected:
  // Takes the field into the list (its Index is set); raises on a duplicate name.
  TField& AddField(std::unique_ptr<TField> Field);
  virtual void DoOpen() {}
  virtual void DoClose() {}
  void SetFlags(bool Eof, bool Bof) {
    FEof = Eof;
    FBof = Bof;
  }

 private:
  std::u16string FName;
  bool FActive = false;
  bool FEof = true, FBof = true;
  std::vector<std::unique_ptr<TField>> FFields;
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view S) const { return std::hash<std::u16string_view>()(S); }
  };
  // folded name -> index; looked up by view, so a lookup folds into a buffer of its own
  std::unordered_map<std::u16string, int, TNameHash, std::equal_to<>> FByName;
  // The last names found, as written: tags name the same few fields at every record, and
  // comparing a short name costs far less than folding and hashing it. Fields are never
  // removed, so an entry stays true. (A dataset, cursor and all, serves one thread.)
  struct TRecentName {
    std::u16string Name;
    int Index = -1;
  };
  mutable std::array<TRecentName, 8> FRecent;
  mutable unsigned FRecentNext = 0;
};

// A field definition for TMemoryDataSet.
struct TFieldDef {
  std::u16string Name;
  TFieldType Type = ftString;
};

// Records held in memory, column by column (one typed array per field), so a million
// records cost little more than their data. The CSV, JSON and SQLite backends load into it.
//
// Building: AppendRecord with variants, or, for loaders, one Add... call per field in field
// order followed by Post. Records may be added before or after Open; Open (or First) puts the
// cursor on the first record.
class TMemoryDataSet : public TDataSet {
 public:
  explicit TMemoryDataSet(const std::vector<TFieldDef>& Fields, std::u16string Name = u"");
  ~TMemoryDataSet() override;

  // Values in field order; missing trailing values are null. Each value is converted to its
  // field's type (numbers from text with ".", dates from YYYY-MM-DD[ hh:mm[:ss]], a string
  // into a blob as UTF-8); a value that does not fit raises EDataSetError naming the field.
  void AppendRecord(const std::vector<TVariant>& Values);

  // Low-level building, one call per field in order, then Post. AddText and AddBytes fit
  // text and blob fields; AddInteger integer, float and Boolean fields; AddFloat float and
  // date-time fields. A call that does not fit the field's storage raises.
  void AddNull();
  void AddInteger(int64_t V);
  void AddFloat(double V);
  void AddBoolean(bool V) { AddInteger(V ? 1 : 0); }
  void AddText(std::u16string_view V);
  // AddText of UTF-8 text, decoded straight into the column.
  void AddTextUtf8(std::string_view V);
  void AddBytes(std::string_view V);
  // Ends the record; raises when it did not get exactly one value per field.
  void Post();
  // Drops a record under construction (after a failed conversion).
  void CancelRecord();
  // Index of the field the next Add... call fills.
  int PendingField() const { return FPending; }
  // Reserves room for Count records (and, once the first records show their size, for the
  // text and blob data of all of them).
  void Reserve(size_t Count);

  int RecordCount() const override { return int(FCount); }
  int RecNo() const override { return int(FCur + 1); }
  void First() override;
  void Last() override;
  void Next() override;
  void Prior() override;
  TBookmark GetBookmark() const override;
  void GotoBookmark(const TBookmark& Bookmark) override;
  bool BookmarkValid(const TBookmark& Bookmark) const override;

  struct TColumn;

 protected:
  friend class TMemoryRowsView;
  void DoOpen() override;
  void DoClose() override;

 private:
  TColumn& PendingColumn();

  std::vector<std::unique_ptr<TColumn>> FColumns;
  int64_t FCount = 0;
  int64_t FCur = -1;  // current record index; -1 when closed or empty
  int FPending = 0;
  int64_t FExpected = 0;  // the record count given to Reserve
  static constexpr int64_t kSampleRecords = 1024;
};

// Chosen records of a TMemoryDataSet, in the order given: one burst group, the detail rows of
// one report. The view reads the base's columns in place and never moves the base, so several
// views (one per thread) may read one base at once while nothing changes it. Fields keep the
// base's names, types and display settings. The base must outlive the view.
class TMemoryRowsView : public TDataSet {
 public:
  explicit TMemoryRowsView(const TMemoryDataSet& Base, std::u16string Name = u"");

  // Points the view at Rows (record indexes of the base, from 0; they must stay alive while
  // the view reads them) and opens it on the first of them.
  void SetRows(std::span<const int64_t> Rows);

  int RecordCount() const override { return int(FRows.size()); }
  int RecNo() const override { return int(FPos + 1); }
  void First() override;
  void Last() override;
  void Next() override;
  void Prior() override;
  TBookmark GetBookmark() const override;
  void GotoBookmark(const TBookmark& Bookmark) override;
  bool BookmarkValid(const TBookmark& Bookmark) const override;

 private:
  void MoveTo(int64_t Pos);

  std::span<const int64_t> FRows;
  int64_t FPos = -1;      // position in FRows; -1 when there is none
  int64_t FBaseRow = -1;  // the base record the fields read
};

// Loaders. Each returns an open dataset named after its source, or raises EDataSetError with
// a message naming the file, and the line, column or field where the input went wrong.

// CSV (UTF-8, RFC 4180) with a header of "Name" or "Name:type" cells. Blob and graphic cells
// name a file relative to the CSV file.
std::unique_ptr<TMemoryDataSet> LoadCsvDataSet(const std::u16string& Path);
// The same from text in memory; BaseDir resolves blob file names.
std::unique_ptr<TMemoryDataSet> ParseCsvDataSet(std::string_view Text,
                                                const std::u16string& BaseDir,
                                                std::u16string Name = u"CSV");

// JSON: an array of objects (types from the values) or {"fields":[{"name":..,"type":..}],
// "rows":[...]} with rows as arrays or objects.
std::unique_ptr<TMemoryDataSet> LoadJsonDataSet(const std::u16string& Path);
std::unique_ptr<TMemoryDataSet> ParseJsonDataSet(std::string_view Text,
                                                 const std::u16string& BaseDir,
                                                 std::u16string Name = u"JSON");

// The rows of one SQL query against a SQLite database file, opened read-only. The query is
// run as the caller wrote it; declared column types decide the field types. A query that
// runs longer than TimeoutSeconds (0: no limit) is stopped with an EDataSetError naming the
// limit; the default is far beyond any report's query.
constexpr double kDefaultQueryTimeout = 600;
std::unique_ptr<TMemoryDataSet> LoadSqliteQuery(const std::u16string& DatabasePath,
                                                const std::string& Sql,
                                                std::u16string Name = u"Query",
                                                double TimeoutSeconds = kDefaultQueryTimeout);

// Blob and graphic cells of CSV and JSON data name files in the data file's folder or below
// it, by relative names. An application that wants more sets other folders here (absolute
// paths): files below them may be named too, by absolute path or relative to the data file.
// None by default.
void SetBlobFileRoots(std::vector<std::u16string> Roots);

// For a program that owns its process and reads databases from several threads: SQLite then
// keeps no count of the memory it holds, a count that takes one process-wide lock on every
// allocation. Has effect only before SQLite's first use in the process.
void LeaveSqliteMemoryUncounted();

// One query prepared once against a database kept open (read-only), run again for every set of
// parameter values. The values are bound to the statement's parameters ("?1", "?2", ... or any
// other form SQLite numbers), never pasted into the SQL. One object serves one thread.
class TPreparedQuery {
 public:
  // Raises EDataSetError as LoadSqliteQuery does (database, syntax, more than one statement,
  // a statement that writes). The time limit applies to each run.
  TPreparedQuery(const std::u16string& DatabasePath, const std::string& Sql,
                 std::u16string Name = u"Query", double TimeoutSeconds = kDefaultQueryTimeout);
  ~TPreparedQuery();
  TPreparedQuery(const TPreparedQuery&) = delete;
  TPreparedQuery& operator=(const TPreparedQuery&) = delete;

  int ParameterCount() const;
  // The rows for Values (Values[i] bound to parameter i + 1; dates as ISO text, Booleans as 0
  // or 1), as an open dataset. Raises EDataSetError naming the query.
  std::unique_ptr<TMemoryDataSet> Run(std::span<const TVariant> Values);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};

// Data sources as the command line names them: "L=FILE" for CSV and JSON, "L=SQL" for queries
// against one database file; L is a letter A to Z. Letters without a source stay empty.
class TDataSources {
 public:
  // Each raises EDataSetError for a malformed argument or a letter given twice.
  void AddCsv(std::string_view LetterAndFile);
  void AddJson(std::string_view LetterAndFile);
  void AddQuery(std::string_view LetterAndSql);
  void SetDatabase(const std::u16string& Path) { FDatabase = Path; }
  // Time limit of each query in seconds; 0 for none.
  void SetQueryTimeout(double Seconds) { FQueryTimeout = Seconds; }

  // Loads every source. Queries need a database. Raises EDataSetError naming the letter.
  void Open();
  // Slot i holds the dataset of letter 'A' + i or nullptr, up to the last letter used.
  std::vector<TDataSet*> DataSets() const;

 private:
  enum TKind { skCsv, skJson, skQuery };
  struct TSource {
    int Letter;
    TKind Kind;
    std::string Value;
  };
  void Add(TKind Kind, std::string_view Arg);

  std::vector<TSource> FSources;
  std::u16string FDatabase;
  double FQueryTimeout = kDefaultQueryTimeout;
  std::vector<std::unique_ptr<TDataSet>> FSlots;
};
