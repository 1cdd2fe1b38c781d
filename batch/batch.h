// batch/ holds batch generation on top of the engine. It has no Qt and may depend on report/,
// data/ and platform/ only; tagsift-cli (cli/) is its user.
//
// Batch generation: one report per group of records of a dataset ("bursting"), each with its
// own detail data, in one process that reads the template and opens the data once, on several
// threads, optionally on one shard of the groups so that many machines can share a batch.
//
// The pieces below are what the run is built from; RunBatch puts them together.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/exception.h"
#include "platform/format.h"
#include "platform/variant.h"

class DEZIDizezu2;
class TDataSet;
class TField;
class TMemoryDataSet;

// A batch that cannot start: bad arguments, unknown fields, colliding names. The message says
// what to change.
class EBatchError : public Exception {
 public:
  explicit EBatchError(std::string_view Utf8Message);
};

// The records of a dataset grouped by the text of one field: records with equal text form one
// group wherever they stand (a key that comes back later joins the group it started), the
// groups come in the order their keys first appear, and each group keeps its records in their
// order. Built in one pass.
class TRecordGroups {
 public:
  // Moves DataSet's cursor over every record; Key must be a field of DataSet.
  TRecordGroups(TMemoryDataSet& DataSet, const TField& Key);

  size_t Count() const { return FKeys.size(); }
  const std::u16string& Key(size_t Group) const { return FKeys[Group]; }
  // Record indexes (from 0) of the group, in their order.
  std::span<const int64_t> Rows(size_t Group) const;
  // The records whose key is Key; empty when there are none.
  std::span<const int64_t> Find(const std::u16string& Key) const;

 private:
  std::vector<std::u16string> FKeys;
  std::vector<int64_t> FRows;
  std::vector<size_t> FStarts;  // FRows[FStarts[g], FStarts[g + 1]) is group g
  std::unordered_map<std::u16string, size_t> FByKey;
};

// "A.Field" split into its dataset index (0 for A) and field name. Raises EBatchError.
struct TFieldRef {
  int Letter = -1;
  std::u16string Field;
};
TFieldRef ParseFieldRef(std::string_view Text, std::string_view What);

// An output name pattern such as "out/invoice-{A.Number}.rtf" or "{A.Date:yyyy-mm}.rtf". The
// placeholders name fields of the burst dataset, optionally with a number or date format; they
// stand in the file name only, so the folder is the pattern's own. A value is made safe like a
// linked picture name (no folder parts, no "..", no character a file name may not hold).
class TNamePattern {
 public:
  // Raises EBatchError for a pattern without placeholders, a placeholder in the folder part,
  // an unclosed "{", another dataset than Letter, or a field DataSet does not have.
  TNamePattern(std::string_view Pattern, int Letter, const TDataSet& DataSet);

  // The folder part, "" for the current folder.
  const std::u16string& Folder() const { return FFolder; }
  // The name for DataSet's current record. Raises EBatchError when the file name comes out
  // empty, "." or "..".
  std::u16string Expand(const TFormatSettings& FS) const;

 private:
  struct TPart {
    std::u16string Text;  // literal text, or the format of a placeholder
    const TField* Field = nullptr;
  };
  std::u16string FFolder;
  std::vector<TPart> FParts;
};

// A query that names fields of the burst record as ":A.Field". Each is replaced by a numbered
// parameter ("?1", ...) that is bound per report, so a value never becomes SQL. Texts in
// quotes and comments are left alone.
struct TBurstQuery {
  int Letter = -1;  // the dataset the query fills
  std::string Sql;  // with the parameters numbered
  std::vector<const TField*> Parameters;
};
// True when the SQL of "L=SQL" names a burst field as a parameter.
bool HasBurstParameters(std::string_view LetterAndSql);
// Raises EBatchError for a parameter of another dataset or a field that Burst does not have.
TBurstQuery ParseBurstQuery(std::string_view LetterAndSql, int BurstLetter, const TDataSet& Burst);
// The values of the parameters at Burst's current record (dates as ISO text).
std::vector<TVariant> ParameterValues(const TBurstQuery& Query);

// "B=B.OrderId = A.Id": dataset B keeps, per report, the records whose OrderId has the text
// of the burst record's Id.
struct TFilterSpec {
  int Letter = -1;
  std::u16string DetailField;
  std::u16string BurstField;
};
// Raises EBatchError for anything but "L=L.Field = B.Field" with B the burst dataset.
TFilterSpec ParseFilter(std::string_view Text, int BurstLetter);

// "K/N" (0 <= K < N), or "slurm": K and N from the array task variables of the job
// (SLURM_ARRAY_TASK_ID less SLURM_ARRAY_TASK_MIN, and SLURM_ARRAY_TASK_COUNT).
struct TShard {
  size_t Index = 0, Count = 1;
};
// Raises EBatchError naming what is wrong. Env looks up an environment variable (nullptr when
// unset).
TShard ParseShard(std::string_view Text, const std::function<const char*(const char*)>& Env);

struct TBatchOptions {
  std::string Template;
  std::string Burst;   // "A.Field"
  std::string Output;  // the name pattern
  std::vector<std::string> Csv, Json, Queries, Filters;
  std::string Database;
  unsigned Jobs = 1;
  TShard Shard;
  std::string Summary;                 // JSON Lines file, "" for none
  bool Progress = false;               // a progress line on Err
  std::optional<double> QueryTimeout;  // seconds per query and report, 0: none; unset: default
  TFormatSettings FormatSettings = DefaultFormatSettings();  // for the values in names
  // Sets the engine's properties from the command line; called once per worker.
  std::function<void(DEZIDizezu2&)> Configure;
};

// Renders the batch. A report that fails is named with its key and message on Err, the rest go
// on. Returns 0 when every report of the shard was written, 2 otherwise. Raises EBatchError
// (or the data layer's and the engine's errors) when the batch cannot start, before any report
// is written.
int RunBatch(const TBatchOptions& Options, std::ostream& Err);
