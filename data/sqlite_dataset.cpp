// SQLite datasets (docs/data-sources.md): the rows of one query, read into a TMemoryDataSet so
// that the engine can move both ways and keep bookmarks. The database is opened read-only and
// the query text runs as written; no SQL is ever built from data.
//
// Field types come from the declared column types. Columns without one (expressions) are typed
// from their values, which takes a first pass over the rows before they are read.
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cmath>

#include "data/dataset.h"
#include "data/value_text.h"
#include "platform/utf.h"

namespace {

std::string UpperAscii(std::string_view S) {
  std::string U(S);
  for (char& C : U)
    if (C >= 'a' && C <= 'z') C = char(C - 32);
  return U;
}

// The field type of a declared column type such as "VARCHAR(40)" or "DECIMAL(10,2)"; false
// when the declaration says nothing we can use.
bool TypeFromDeclaration(const char* Decl, TFieldType& T) {
  if (!Decl) return false;
  std::string D = UpperAscii(Decl);
  size_t Paren = D.find('(');
  if (Paren != std::string::npos) D.resize(Paren);
  while (!D.empty() && D.back() == ' ') D.pop_back();
  while (!D.empty() && D.front() == ' ') D.erase(0, 1);
  static const struct {
    const char* Name;
    TFieldType Type;
  } kNames[] = {
      {"INTEGER", ftInteger},   {"INT", ftInteger},
      {"BIGINT", ftInteger},    {"MEDIUMINT", ftInteger},
      {"TINYINT", ftSmallint},  {"SMALLINT", ftSmallint},
      {"REAL", ftFloat},        {"FLOAT", ftFloat},
      {"DOUBLE", ftFloat},      {"DOUBLE PRECISION", ftFloat},
      {"NUMERIC", ftBCD},       {"DECIMAL", ftBCD},
      {"MONEY", ftCurrency},    {"CURRENCY", ftCurrency},
      {"BOOLEAN", ftBoolean},   {"BOOL", ftBoolean},
      {"DATE", ftDate},         {"TIME", ftTime},
      {"DATETIME", ftDateTime}, {"TIMESTAMP", ftTimeStamp},
      {"TEXT", ftString},       {"VARCHAR", ftString},
      {"CHAR", ftString},       {"CHARACTER", ftString},
      {"STRING", ftString},     {"NVARCHAR", ftWideString},
      {"NCHAR", ftWideString},  {"MEMO", ftMemo},
      {"CLOB", ftMemo},         {"BLOB", ftBlob},
      {"GRAPHIC", ftGraphic},   {"IMAGE", ftGraphic},
  };
  for (const auto& N : kNames)
    if (D == N.Name) {
      T = N.Type;
      return true;
    }
  // Other declarations by SQLite's own affinity rules.
  if (D.find("INT") != std::string::npos)
    T = ftInteger;
  else if (D.find("CHAR") != std::string::npos || D.find("CLOB") != std::string::npos ||
           D.find("TEXT") != std::string::npos)
    T = ftString;
  else if (D.find("BLOB") != std::string::npos)
    T = ftBlob;
  else if (D.find("REAL") != std::string::npos || D.find("FLOA") != std::string::npos ||
           D.find("DOUB") != std::string::npos)
    T = ftFloat;
  else
    return false;
  return true;
}

constexpr double kJulianDayOfZero = 2415018.5;  // 1899-12-30 00:00 as a Julian day
constexpr double kUnixEpochDay = 25569;         // 1970-01-01 as a day number

class TSqliteQuery {
 public:
  TSqliteQuery(const std::u16string& Path, const std::string& Sql, double TimeoutSeconds)
      : FPath(ToUtf8(Path)), FSql(Sql), FTimeout(TimeoutSeconds) {
    try {
      Prepare();
    } catch (...) {
      sqlite3_finalize(FStmt);
      sqlite3_close(FDb);
      throw;
    }
  }

  void Prepare() {
    // A connection serves one thread, so it needs no lock of its own.
    if (sqlite3_open_v2(FPath.c_str(), &FDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
      throw EDataSetError("Cannot open database \"" + FPath + "\": " + DbMessage() + ".");
    sqlite3_busy_timeout(FDb, 5000);
    if (FTimeout > 0) {
      StartClock();
      // Every few thousand virtual machine steps; a non-zero answer interrupts the query.
      sqlite3_progress_handler(
          FDb, 10000,
          [](void* Self) {
            return std::chrono::steady_clock::now() > static_cast<TSqliteQuery*>(Self)->FDeadline
                       ? 1
                       : 0;
          },
          this);
    }
    const char* Tail = nullptr;
    if (sqlite3_prepare_v2(FDb, FSql.data(), int(FSql.size()), &FStmt, &Tail) != SQLITE_OK)
      Fail(DbMessage());
    if (!FStmt) Fail("the query is empty");
    if (Tail && *Tail) {
      sqlite3_stmt* Next = nullptr;
      int Rc = sqlite3_prepare_v2(FDb, Tail, -1, &Next, nullptr);
      sqlite3_finalize(Next);
      if (Rc != SQLITE_OK || Next) Fail("only one statement can be run for a dataset");
    }
    if (!sqlite3_stmt_readonly(FStmt))
      Fail("the statement would change the database; a dataset only reads");
    if (sqlite3_column_count(FStmt) == 0) Fail("the statement returns no columns");
  }
  ~TSqliteQuery() {
    sqlite3_finalize(FStmt);
    sqlite3_close(FDb);
  }
  TSqliteQuery(const TSqliteQuery&) = delete;
  TSqliteQuery& operator=(const TSqliteQuery&) = delete;

  sqlite3_stmt* Stmt() const { return FStmt; }
  // Steps to the next row; false after the last.
  bool Step() {
    int Rc = sqlite3_step(FStmt);
    if (Rc == SQLITE_ROW) return true;
    if (Rc == SQLITE_DONE) return false;
    if (Rc == SQLITE_INTERRUPT && FTimeout > 0)
      Fail("the query ran longer than the query time limit of " + PlainNumberText(FTimeout) +
           " seconds");
    Fail(DbMessage());
  }
  void Rewind() { sqlite3_reset(FStmt); }
  // A statement of transaction control (BEGIN, COMMIT) on this connection.
  void Exec(const char* Sql) {
    if (sqlite3_exec(FDb, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(DbMessage());
  }
  // Whether a transaction is open; SQLite ends one by itself when a statement is interrupted.
  bool InTransaction() const { return sqlite3_get_autocommit(FDb) == 0; }
  // The time limit counts from here: a query prepared once and run again gets it per run.
  void StartClock() {
    FDeadline = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(FTimeout));
  }

  [[noreturn]] void Fail(const std::string& Message) const {
    throw EDataSetError(FPath + ", query " + QuoteForMessage(FSql) + ": " + Message + ".");
  }

 private:
  std::string DbMessage() const { return FDb ? sqlite3_errmsg(FDb) : "out of memory"; }

  std::string FPath, FSql;
  double FTimeout;
  std::chrono::steady_clock::time_point FDeadline;
  sqlite3* FDb = nullptr;
  sqlite3_stmt* FStmt = nullptr;
};

std::string_view ColumnText(sqlite3_stmt* S, int C) {
  const unsigned char* P = sqlite3_column_text(S, C);
  return std::string_view(reinterpret_cast<const char*>(P), size_t(sqlite3_column_bytes(S, C)));
}

std::string_view ColumnBlob(sqlite3_stmt* S, int C) {
  const void* P = sqlite3_column_blob(S, C);
  return std::string_view(static_cast<const char*>(P), size_t(sqlite3_column_bytes(S, C)));
}

// The type of an undeclared column from the values it holds.
TFieldType TypeFromValues(bool Int, bool Real, bool Text, bool Blob) {
  if (Text) return ftString;
  if (Blob) return ftBlob;
  if (Real) return ftFloat;
  if (Int) return ftInteger;
  return ftString;
}

void AddSqlValue(TMemoryDataSet& DS, TFieldType Type, sqlite3_stmt* S, int C) {
  int Kind = sqlite3_column_type(S, C);
  if (Kind == SQLITE_NULL) return DS.AddNull();
  if (IsTextType(Type)) {
    if (Kind == SQLITE_INTEGER)
      return DS.AddText(FromUtf8(std::to_string(sqlite3_column_int64(S, C))));
    if (Kind == SQLITE_FLOAT)
      return DS.AddText(FromUtf8(PlainNumberText(sqlite3_column_double(S, C))));
    if (Kind == SQLITE_BLOB) return DS.AddBytes(ColumnBlob(S, C));
    return DS.AddText(FromUtf8(ColumnText(S, C)));
  }
  if (IsBlobType(Type)) {
    if (Kind == SQLITE_BLOB) return DS.AddBytes(ColumnBlob(S, C));
    if (Kind == SQLITE_TEXT) return DS.AddBytes(ColumnText(S, C));
    throw EDataSetError("a number does not fit " + FieldPhrase(Type) + ".");
  }
  if (Kind == SQLITE_TEXT) return AddValueFromText(DS, Type, ColumnText(S, C));
  if (Kind == SQLITE_BLOB) throw EDataSetError("a blob does not fit " + FieldPhrase(Type) + ".");
  if (IsDateTimeType(Type)) {
    // SQLite's own conventions: REAL is a Julian day number, INTEGER is Unix time.
    if (Kind == SQLITE_FLOAT) return DS.AddFloat(sqlite3_column_double(S, C) - kJulianDayOfZero);
    return DS.AddFloat(kUnixEpochDay + double(sqlite3_column_int64(S, C)) / 86400.0);
  }
  if (Type == ftBoolean)
    return DS.AddBoolean(Kind == SQLITE_INTEGER ? sqlite3_column_int64(S, C) != 0
                                                : sqlite3_column_double(S, C) != 0);
  if (IsFloatType(Type)) return DS.AddFloat(sqlite3_column_double(S, C));
  if (Kind == SQLITE_FLOAT) {
    double D = sqlite3_column_double(S, C);
    if (std::trunc(D) != D) throw EDataSetError(PlainNumberText(D) + " is not an integer.");
    return AddValueFromText(DS, Type, std::to_string(int64_t(D)));
  }
  if (Type == ftSmallint || Type == ftWord)
    return AddValueFromText(DS, Type, std::to_string(sqlite3_column_int64(S, C)));
  DS.AddInteger(sqlite3_column_int64(S, C));
}

}  // namespace

namespace {

// The rows of the prepared (and bound) statement of Q as an open dataset.
std::unique_ptr<TMemoryDataSet> ReadRows(TSqliteQuery& Q, std::u16string Name) {
  sqlite3_stmt* S = Q.Stmt();
  int Count = sqlite3_column_count(S);
  std::vector<TFieldDef> Defs(static_cast<size_t>(Count));
  std::vector<bool> Declared(static_cast<size_t>(Count), false);
  bool AllDeclared = true;
  for (int C = 0; C < Count; ++C) {
    const char* ColName = sqlite3_column_name(S, C);
    std::u16string Base =
        FromUtf8(ColName && *ColName ? ColName : "Column" + std::to_string(C + 1));
    // Joins often return the same name twice; the later ones get a number.
    std::u16string FieldName = Base;
    for (int N = 1;; ++N) {
      bool Taken = false;
      for (int P = 0; P < C && !Taken; ++P) Taken = Defs[size_t(P)].Name == FieldName;
      if (!Taken) break;
      FieldName = Base + u"_" + FromUtf8(std::to_string(N));
    }
    Defs[size_t(C)].Name = FieldName;
    Declared[size_t(C)] = TypeFromDeclaration(sqlite3_column_decltype(S, C), Defs[size_t(C)].Type);
    AllDeclared = AllDeclared && Declared[size_t(C)];
  }
  if (!AllDeclared) {
    std::vector<std::array<bool, 4>> Seen(size_t(Count), {false, false, false, false});
    while (Q.Step())
      for (int C = 0; C < Count; ++C) {
        int K = sqlite3_column_type(S, C);
        if (K != SQLITE_NULL)
          Seen[size_t(C)][size_t(K - 1)] = true;  // 1..4: integer, float, text, blob
      }
    for (int C = 0; C < Count; ++C)
      if (!Declared[size_t(C)]) {
        const auto& K = Seen[size_t(C)];
        Defs[size_t(C)].Type = TypeFromValues(K[0], K[1], K[2], K[3]);
      }
    Q.Rewind();
  }
  std::unique_ptr<TMemoryDataSet> DS;
  try {
    DS = std::make_unique<TMemoryDataSet>(Defs, std::move(Name));
  } catch (const EDataSetError& E) {
    Q.Fail(MessageBody(E));
  }
  int64_t Row = 0;
  while (Q.Step()) {
    ++Row;
    for (int C = 0; C < Count; ++C) {
      try {
        AddSqlValue(*DS, Defs[size_t(C)].Type, S, C);
      } catch (const EDataSetError& E) {
        DS->CancelRecord();
        Q.Fail("row " + std::to_string(Row) + ", field \"" + ToUtf8(Defs[size_t(C)].Name) + "\" (" +
               FieldTypeName(Defs[size_t(C)].Type) + "): " + MessageBody(E));
      }
    }
    DS->Post();
  }
  DS->Open();
  return DS;
}

}  // namespace

void LeaveSqliteMemoryUncounted() {
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);  // refused once SQLite is in use, which is fine
}

std::unique_ptr<TMemoryDataSet> LoadSqliteQuery(const std::u16string& DatabasePath,
                                                const std::string& Sql, std::u16string Name,
                                                double TimeoutSeconds) {
  TSqliteQuery Q(DatabasePath, Sql, TimeoutSeconds);
  return ReadRows(Q, std::move(Name));
}

// Runs share one read transaction, ended by the first run that finishes kTransactionTime after
// it began. A run in a transaction of its own takes and drops the file's read lock and checks
// the database for changes, several system calls each time, and parallel workers' connections
// contend for the one lock; ending it soon lets writers in between runs.
constexpr auto kTransactionTime = std::chrono::milliseconds(50);

struct TPreparedQuery::TImpl {
  TImpl(const std::u16string& Path, const std::string& Sql, double TimeoutSeconds)
      : Query(Path, Sql, TimeoutSeconds) {}
  TSqliteQuery Query;
  std::u16string Name;
  std::chrono::steady_clock::time_point Began;
};

TPreparedQuery::TPreparedQuery(const std::u16string& DatabasePath, const std::string& Sql,
                               std::u16string Name, double TimeoutSeconds)
    : F(std::make_unique<TImpl>(DatabasePath, Sql, TimeoutSeconds)) {
  F->Name = std::move(Name);
}

TPreparedQuery::~TPreparedQuery() = default;

int TPreparedQuery::ParameterCount() const {
  return sqlite3_bind_parameter_count(F->Query.Stmt());
}

std::unique_ptr<TMemoryDataSet> TPreparedQuery::Run(std::span<const TVariant> Values) {
  sqlite3_stmt* S = F->Query.Stmt();
  F->Query.Rewind();
  F->Query.StartClock();
  if (!F->Query.InTransaction()) {
    F->Query.Exec("BEGIN");
    F->Began = std::chrono::steady_clock::now();
  }
  sqlite3_clear_bindings(S);
  for (size_t I = 0; I < Values.size(); ++I) {
    const TVariant& V = Values[I];
    const int P = int(I + 1);
    int Rc = SQLITE_OK;
    switch (V.Type()) {
      case vtNull:
        Rc = sqlite3_bind_null(S, P);
        break;
      case vtInteger:
        Rc = sqlite3_bind_int64(S, P, V.Int());
        break;
      case vtFloat:
        Rc = sqlite3_bind_double(S, P, V.Float());
        break;
      case vtBoolean:
        Rc = sqlite3_bind_int(S, P, V.Bool() ? 1 : 0);
        break;
      case vtDateTime: {
        const std::string Text = IsoDateTimeText(V.DateTimeValue(), ftDateTime);
        Rc = sqlite3_bind_text(S, P, Text.data(), int(Text.size()), SQLITE_TRANSIENT);
        break;
      }
      case vtString: {
        const std::string Text = ToUtf8(V.Str());
        Rc = sqlite3_bind_text(S, P, Text.data(), int(Text.size()), SQLITE_TRANSIENT);
        break;
      }
    }
    if (Rc != SQLITE_OK) F->Query.Fail("parameter " + std::to_string(P) + " cannot be bound");
  }
  std::unique_ptr<TMemoryDataSet> Rows = ReadRows(F->Query, F->Name);
  if (F->Query.InTransaction() && std::chrono::steady_clock::now() - F->Began >= kTransactionTime) {
    F->Query.Rewind();
    F->Query.Exec("COMMIT");
  }
  return Rows;
}
