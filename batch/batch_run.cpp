// The batch run. Everything that can stop the batch is decided before the first report is
// written: data loaded, groups formed, every name made and checked for collisions, queries
// prepared, the template read. Then the workers (threads) take groups from a shared counter;
// each has its own engine component, its own views over the shared records and its own
// database connection, so nothing they change is shared. Threads rather than processes: the
// engine's process-wide state (code page, format defaults, user-interface services) is only
// read during a run, and the per-thread collator and the locked picture-name record cover the
// rest.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "batch/batch.h"
#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "report/RTFReport2.h"

namespace {

// One slot per dataset letter: A is 0 and Z is 25, and the arrays below are indexed that way.
constexpr size_t kLetters = 26;

std::string Letter(int L) {
  return std::string(1, char('A' + L));
}

// A message's lines joined by "\n".
std::string MessageText(const std::u16string& Message) {
  // A "\r\n" pair and a lone "\r" each become one "\n", and a "\n" on its own passes through
  // unchanged, so "a\r\nb\rc" gives three lines.
  std::string Out;
  const std::string S = ToUtf8(Message);
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '\r') {
      if (I + 1 < S.size() && S[I + 1] == '\n') ++I;
      Out += '\n';
    } else {
      Out += S[I];
    }
  }
  return Out;
}

// A parsed --filter with its fields resolved to indexes, and the detail dataset's records grouped
// by the filter field. The index is built once in PrepareDetails and then only searched, so the
// workers can share it.
struct TFilter {
  TFilterSpec Spec;
  int DetailField = -1, BurstField = -1;
  std::unique_ptr<TRecordGroups> Index;
};

struct TDetailQuery {
  TBurstQuery Query;
  // Indexes rather than field pointers, because a pointer belongs to one view and each worker has
  // to read the fields of its own.
  std::vector<int> Fields;  // burst field indexes of the parameters
};

// What the workers share, read-only once they start.
struct TPlan {
  // -1 until FormGroups has parsed --burst; Render uses it as an array index without a check.
  int BurstLetter = -1;
  // Borrowed pointers: the plan deletes none of them, and the Sources object in RunBatch stays
  // alive while the workers run. A null entry is a letter without a dataset of its own, which may
  // still belong to a query in Queries.
  std::array<TMemoryDataSet*, kLetters> Bases{};
  // Every record index of each base dataset in order, {0, 1, 2} for three records. Render uses it
  // to take back the narrowing done for the previous report.
  std::array<std::vector<int64_t>, kLetters> AllRows;
  std::unique_ptr<TRecordGroups> Groups;
  std::vector<std::u16string> Names;  // per group
  std::vector<TFilter> Filters;
  std::vector<TDetailQuery> Queries;
  std::vector<size_t> Shard;  // the groups to render
  std::u16string Template;
  std::u16string Database;
};

// Outcome of one report. Done without Ok is a failure that Message explains; neither flag set
// means Render never reached its end.
struct TResult {
  bool Done = false, Ok = false;
  uintmax_t Bytes = 0;
  std::string Message;
};

// One thread's set of tools for rendering. It keeps a reference to the plan, and its views read
// row lists stored there, so the plan must outlive it.
class TWorker {
 public:
  TWorker(const TPlan& Plan, const TBatchOptions& O) : FPlan(Plan) {
    O.Configure(FRep);
    // The component gets the template text that ReadTemplate loaded once, so all workers render
    // from the same text.
    FRep.SetOnGetTemplateStr([&Plan](DEZIDizezu2*, std::u16string& Text) { Text = Plan.Template; });
    for (size_t L = 0; L < kLetters; ++L)
      if (Plan.Bases[L]) FViews[L] = std::make_unique<TMemoryRowsView>(*Plan.Bases[L]);
    // Prepared once per worker and run again for each group; FQueries[I] belongs to
    // Plan.Queries[I], and Render relies on the equal order.
    for (const TDetailQuery& Q : Plan.Queries)
      FQueries.push_back(std::make_unique<TPreparedQuery>(
          Plan.Database, Q.Query.Sql, u"Query" + FromUtf8(Letter(Q.Query.Letter)),
          O.QueryTimeout.value_or(kDefaultQueryTimeout)));
  }

  // Renders one group and turns the exceptions caught below into a message in Result, so that one
  // bad report does not end the worker's loop. The steps build on each other: reset the views,
  // narrow the burst view, then use its record for filters and query parameters.
  void Render(size_t Group, TResult& Result) {
    try {
      TMemoryRowsView& Burst = *FViews[size_t(FPlan.BurstLetter)];
      // The views still hold the rows of the group this worker rendered before, so each starts
      // again from its full list.
      for (size_t L = 0; L < kLetters; ++L)
        if (FViews[L]) FViews[L]->SetRows(FPlan.AllRows[L]);
      Burst.SetRows(FPlan.Groups->Rows(Group));
      // Must follow the burst view's SetRows, since the key looked up is read from this group's
      // record. Keys are compared as text, and a key that no detail record has gives an empty
      // span, so that dataset is empty in the report.
      for (const TFilter& F : FPlan.Filters)
        FViews[size_t(F.Spec.Letter)]->SetRows(
            F.Index->Find(Burst.Fields(F.BurstField).AsString()));
      // Position is the dataset letter, and Used is the highest letter in use plus one. With
      // datasets A and C, Used is 3 and the slot for B stays null.
      std::array<TDataSet*, kLetters> Slots{};
      size_t Used = 0;
      for (size_t L = 0; L < kLetters; ++L)
        if (FViews[L]) Slots[L] = FViews[L].get(), Used = L + 1;
      // Owns the query results. Slots has only raw pointers to them, so this vector must live
      // until Execute returns.
      std::vector<std::unique_ptr<TMemoryDataSet>> Details;
      for (size_t I = 0; I < FPlan.Queries.size(); ++I) {
        const TDetailQuery& Q = FPlan.Queries[I];
        TBurstQuery Bound;
        // Binds the fields of this worker's view, not those in Q.Query.Parameters, which belong to
        // the view RunBatch used for preparation.
        for (int F : Q.Fields) Bound.Parameters.push_back(&Burst.Fields(F));
        Details.push_back(FQueries[I]->Run(ParameterValues(Bound)));
        Slots[size_t(Q.Query.Letter)] = Details.back().get();
        Used = std::max(Used, size_t(Q.Query.Letter) + 1);
      }
      FRep.SetOutputFile(FPlan.Names[Group]);
      FRep.Execute(std::span<TDataSet* const>(Slots.data(), Used));
      std::error_code Ec;
      Result.Bytes = std::filesystem::file_size(PathToUtf8(FPlan.Names[Group]), Ec);
      Result.Ok = true;
    } catch (const Exception& E) {
      // Must come before the std::bad_alloc and std::exception handlers only in the sense that its
      // text needs conversion; std::bad_alloc in turn has to precede its base class std::exception
      // to get its own message.
      Result.Message = MessageText(E.Message());
    } catch (const std::bad_alloc&) {
      Result.Message = "Out of memory.";
    } catch (const std::exception& E) {
      Result.Message = E.what();
    }
    // An exception can carry an empty text; this way a failed report has a reason in the error
    // output and in the summary.
    if (!Result.Ok && Result.Message.empty()) Result.Message = "The report was not written.";
    Result.Done = true;
  }

 private:
  const TPlan& FPlan;
  DEZIDizezu2 FRep;
  std::array<std::unique_ptr<TMemoryRowsView>, kLetters> FViews;
  std::vector<std::unique_ptr<TPreparedQuery>> FQueries;
};

TMemoryDataSet* MemoryDataSet(TDataSet* D) {
  return dynamic_cast<TMemoryDataSet*>(D);
}

// Sends each --query one of two ways: those with burst parameters go to DetailArgs, to be run once
// per report, and the others are opened here with the files as base datasets.
void LoadData(const TBatchOptions& O, TDataSources& Sources, TPlan& P,
              std::vector<std::string>& DetailArgs) {
  for (const std::string& C : O.Csv) Sources.AddCsv(C);
  for (const std::string& J : O.Json) Sources.AddJson(J);
  for (const std::string& Q : O.Queries)
    if (HasBurstParameters(Q))
      DetailArgs.push_back(Q);
    else
      Sources.AddQuery(Q);
  if (!O.Database.empty()) Sources.SetDatabase(FromUtf8(O.Database));
  if (O.QueryTimeout) Sources.SetQueryTimeout(*O.QueryTimeout);
  P.Database = FromUtf8(O.Database);
  Sources.Open();
  const std::vector<TDataSet*> Slots = Sources.DataSets();
  for (size_t L = 0; L < Slots.size(); ++L)
    if (Slots[L]) {
      P.Bases[L] = MemoryDataSet(Slots[L]);
      // The views work on record indexes of a dataset held in memory, so a dataset of another type
      // stops the batch here.
      if (!P.Bases[L]) throw EBatchError("dataset " + Letter(int(L)) + " cannot be split.");
      P.AllRows[L].resize(size_t(P.Bases[L]->RecordCount()));
      for (size_t R = 0; R < P.AllRows[L].size(); ++R) P.AllRows[L][R] = int64_t(R);
    }
}

// Finds the burst dataset and its key field and groups the records by that key. As an empty
// dataset is refused, later steps can count on at least one group.
void FormGroups(const TBatchOptions& O, TPlan& P) {
  const TFieldRef Ref = ParseFieldRef(O.Burst, "--burst");
  P.BurstLetter = Ref.Letter;
  TMemoryDataSet* Base = P.Bases[size_t(Ref.Letter)];
  if (!Base)
    throw EBatchError("--burst " + O.Burst + ": dataset " + Letter(Ref.Letter) +
                      " has no source (--csv, --json or a --query without parameters).");
  const TField* Key = Base->FindField(Ref.Field);
  if (!Key)
    throw EBatchError("--burst " + O.Burst + ": dataset " + Letter(Ref.Letter) +
                      " has no field \"" + ToUtf8(Ref.Field) + "\".");
  if (Base->RecordCount() == 0)
    throw EBatchError("--burst " + O.Burst + ": dataset " + Letter(Ref.Letter) +
                      " has no records, so there is no report to make.");
  P.Groups = std::make_unique<TRecordGroups>(*Base, *Key);
}

std::string KeyText(const TPlan& P, size_t Group) {
  return "\"" + ToUtf8(P.Groups->Key(Group)) + "\"";
}

// Names the reports of all groups, not just those of this shard, so two groups that collide are
// found even when different processes would render them. Pattern must have been built on this same
// Burst view, because Expand reads the view's current record.
void MakeNames(const TBatchOptions& O, TPlan& P, TMemoryRowsView& Burst,
               const TNamePattern& Pattern) {
  std::unordered_map<std::u16string, size_t> Seen;
  P.Names.resize(P.Groups->Count());
  for (size_t G = 0; G < P.Groups->Count(); ++G) {
    Burst.SetRows(P.Groups->Rows(G));
    try {
      // Expand's own EBatchError is caught below too, which adds the key of the group to its
      // message.
      P.Names[G] = Pattern.Expand(O.FormatSettings);
    } catch (const Exception& E) {
      throw EBatchError("report " + KeyText(P, G) + ": " + MessageText(E.Message()));
    }
    // When the name is already there, try_emplace leaves the entry alone, so It->second is the
    // first group with that name and the message can give both keys.
    auto [It, Added] = Seen.try_emplace(P.Names[G], G);
    if (!Added)
      throw EBatchError("reports " + KeyText(P, It->second) + " and " + KeyText(P, G) +
                        " would both be written to \"" + ToUtf8(P.Names[G]) +
                        "\"; add a field that tells them apart to -o.");
  }
}

// Checks the per-report queries and the filters against the data before any worker exists. Burst
// serves only to look up fields here, so it does not matter which group it was left on.
void PrepareDetails(const TBatchOptions& O, TPlan& P, const TMemoryRowsView& Burst,
                    const std::vector<std::string>& DetailArgs) {
  std::array<bool, kLetters> Taken{};
  // Letters of base datasets count as taken, so a query with parameters cannot replace one; each
  // accepted query then takes its own letter.
  for (size_t L = 0; L < kLetters; ++L) Taken[L] = P.Bases[L] != nullptr;
  for (const std::string& Arg : DetailArgs) {
    TDetailQuery D;
    D.Query = ParseBurstQuery(Arg, P.BurstLetter, Burst);
    const std::string L = Letter(D.Query.Letter);
    if (Taken[size_t(D.Query.Letter)]) throw EBatchError("Dataset " + L + " is given twice.");
    Taken[size_t(D.Query.Letter)] = true;
    if (P.Database.empty()) throw EBatchError("Dataset " + L + ": a query needs a database file.");
    try {
      // A trial preparation, discarded at once: an SQL error appears here instead of in every
      // report. The workers prepare their own copies.
      TPreparedQuery Check(P.Database, D.Query.Sql);
      // Only :L.Field parameters were rewritten and counted. Another kind left in the SQL, such as
      // :Min, makes the counts differ and would have no value to bind. The error is thrown inside
      // the try so that it also gets the "Dataset L" prefix.
      if (Check.ParameterCount() != int(D.Query.Parameters.size()))
        throw EBatchError("its parameters must all be fields of the burst dataset, as :" +
                          Letter(P.BurstLetter) + ".Field.");
    } catch (const Exception& E) {
      throw EBatchError("Dataset " + L + ": " + MessageText(E.Message()));
    }
    for (const TField* F : D.Query.Parameters) D.Fields.push_back(F->Index());
    P.Queries.push_back(std::move(D));
  }
  for (const std::string& Arg : O.Filters) {
    TFilter F;
    F.Spec = ParseFilter(Arg, P.BurstLetter);
    const std::string L = Letter(F.Spec.Letter);
    // Only base datasets are found here. The letter of a query with parameters has no entry in
    // Bases, so a filter on it is refused.
    TMemoryDataSet* Detail = P.Bases[size_t(F.Spec.Letter)];
    if (!Detail)
      throw EBatchError("--filter " + Arg + ": dataset " + L +
                        " has no source (--csv, --json or a --query without parameters).");
    // Render calls SetRows once per filter, so a second filter on the same dataset would replace
    // the first instead of narrowing it further.
    for (const TFilter& Other : P.Filters)
      if (Other.Spec.Letter == F.Spec.Letter)
        throw EBatchError("--filter: dataset " + L + " is filtered twice.");
    const TField* DetailField = Detail->FindField(F.Spec.DetailField);
    const TField* BurstField = Burst.FindField(F.Spec.BurstField);
    if (!DetailField)
      throw EBatchError("--filter " + Arg + ": dataset " + L + " has no field \"" +
                        ToUtf8(F.Spec.DetailField) + "\".");
    if (!BurstField)
      throw EBatchError("--filter " + Arg + ": dataset " + Letter(P.BurstLetter) +
                        " has no field \"" + ToUtf8(F.Spec.BurstField) + "\".");
    F.DetailField = DetailField->Index();
    F.BurstField = BurstField->Index();
    // Built before the threads start because the constructor steps through the dataset itself and
    // so moves its current record.
    F.Index = std::make_unique<TRecordGroups>(*Detail, *DetailField);
    P.Filters.push_back(std::move(F));
  }
}

// Sets up a throwaway component with the same options as the workers, to learn which template they
// would use and to test it.
void ReadTemplate(const TBatchOptions& O, TPlan& P) {
  DEZIDizezu2 Proto;
  O.Configure(Proto);
  // A template that cannot be read or whose picture groups do not end fails every report:
  // found here, it stops the batch before anything is written.
  Proto.ExtractCheckTags(nullptr, nullptr, false);
  // Read as the component reads it: the file's bytes in the ANSI code page.
  std::string Reason;
  std::optional<std::u16string> Text =
      ReadFileDecoded(Proto.ReportFile(), AnsiCodePage(), TInputKind::Template, &Reason);
  if (!Text)
    throw EBatchError("The template \"" + PathToUtf8(Proto.ReportFile()) +
                      "\" cannot be read: " + Reason);
  P.Template = std::move(*Text);
}

void MakeOutputFolder(const std::u16string& Folder) {
  // With no folder in -o the names are relative, so the current directory is the one to test.
  const std::string Path = Folder.empty() ? "." : PathToUtf8(Folder);
  std::error_code Ec;
  std::filesystem::create_directories(Path, Ec);
  // A folder that exists already is no error for create_directories, so the right to write in it
  // has to be asked for separately.
  if (Ec || access(Path.c_str(), W_OK) != 0)
    throw EBatchError("The output folder \"" + Path + "\" cannot be written.");
}

// Hours, minutes and seconds after rounding to whole seconds: 3725.4 gives 3725 and so "1:02:05".
// Hours are not wrapped into days.
std::string Duration(double Seconds) {
  const long S = std::lround(Seconds);
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%ld:%02ld:%02ld", S / 3600, S / 60 % 60, S % 60);
  return Buf;
}

// Writes one JSON object per line for each group of this shard, in shard order. Results[I] belongs
// to Shard[I], not to group I.
void WriteSummary(const TBatchOptions& O, const TPlan& P, const std::vector<TResult>& Results) {
  std::string Lines;
  for (size_t I = 0; I < P.Shard.size(); ++I) {
    const size_t G = P.Shard[I];
    const TResult& R = Results[I];
    nlohmann::json J;
    J["key"] = ToUtf8(P.Groups->Key(G));
    J["file"] = ToUtf8(P.Names[G]);
    J["bytes"] = R.Ok ? R.Bytes : 0;
    J["status"] = R.Ok ? "ok" : R.Done ? "failed" : "not run";
    J["message"] = R.Message;
    // Invalid UTF-8 in a message would make dump throw; with this handler the bad bytes are
    // replaced and the summary is still written.
    Lines += J.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Lines += '\n';
  }
  if (!WriteFileAtomic(FromUtf8(O.Summary), Lines))
    throw EBatchError("The summary \"" + O.Summary + "\" cannot be written.");
}

}  // namespace

// Returns 0 when every report of the shard was written and synced, and 2 when a report failed or
// the sync did. Errors in the preparation leave as exceptions. The calls below depend on their
// order, as each fills parts of the plan that the next ones read.
int RunBatch(const TBatchOptions& O, std::ostream& Err) {
  TPlan P;
  TDataSources Sources;
  std::vector<std::string> DetailArgs;
  LoadData(O, Sources, P, DetailArgs);
  FormGroups(O, P);
  // Used by this thread only, for the names and for field lookups. Pattern keeps pointers to its
  // fields.
  TMemoryRowsView Burst(*P.Bases[size_t(P.BurstLetter)]);
  Burst.SetRows(P.AllRows[size_t(P.BurstLetter)]);
  const TNamePattern Pattern(O.Output, P.BurstLetter, Burst);
  MakeNames(O, P, Burst, Pattern);
  PrepareDetails(O, P, Burst, DetailArgs);
  // Every Count-th group, starting at Index: shard 1 of 3 with eight groups takes 1, 4 and 7.
  // Count must be at least 1 or the loop would not advance. An Index past the last group leaves
  // the shard empty.
  for (size_t G = O.Shard.Index; G < P.Groups->Count(); G += O.Shard.Count) P.Shard.push_back(G);
  ReadTemplate(O, P);
  MakeOutputFolder(Pattern.Folder());
  // Each report is still replaced atomically, but synced with the others at the end: a sync per
  // small report costs many times the report, and a folder of thousands would be searched for
  // leftovers at every write.
  RemoveWriteLeftovers(Pattern.Folder());

  std::vector<TResult> Results(P.Shard.size());
  // No more workers than reports, but at least one: 8 jobs for 3 reports give 3, and an empty
  // shard gives one worker that finds nothing to do.
  const size_t WorkerCount = std::max<size_t>(1, std::min<size_t>(O.Jobs, P.Shard.size()));
  std::vector<std::unique_ptr<TWorker>> Workers;
  // Built on this thread before any other starts, so an error in setting up a worker leaves
  // RunBatch as an ordinary exception with no thread to join.
  for (size_t W = 0; W < WorkerCount; ++W) Workers.push_back(std::make_unique<TWorker>(P, O));

  std::atomic<size_t> Next{0}, Done{0};
  std::mutex Lock;
  std::condition_variable Finished;
  size_t Failed = 0;
  auto Work = [&](TWorker& W) {
    // Lives as long as this worker's loop, so it covers all reports the worker writes;
    // SyncFileSystem makes up for the postponed syncs after the join.
    const TDeferredSync Deferred;
    // fetch_add gives each position to exactly one worker, so Results[I] is written without the
    // lock, and a worker with short reports simply takes more of them.
    for (size_t I; (I = Next.fetch_add(1)) < P.Shard.size();) {
      W.Render(P.Shard[I], Results[I]);
      // Guards Failed and Err, and keeps messages and the progress line from mixing. Rendering
      // stays outside it, so workers wait for each other only during this bookkeeping.
      const std::lock_guard<std::mutex> Hold(Lock);
      if (!Results[I].Ok) {
        ++Failed;
        // The escape sequence clears the progress line, so that the message does not run into its
        // remains.
        Err << (O.Progress ? "\r\033[K" : "") << "report " << KeyText(P, P.Shard[I]) << " ("
            << ToUtf8(P.Names[P.Shard[I]]) << "): " << Results[I].Message << '\n';
      }
      ++Done;
      Finished.notify_all();
    }
  };
  const auto Start = std::chrono::steady_clock::now();
  std::vector<std::thread> Threads;
  // Starts at 1: worker 0 runs on this thread, or on one of its own when progress is shown.
  for (size_t W = 1; W < WorkerCount; ++W) Threads.emplace_back(Work, std::ref(*Workers[W]));
  if (O.Progress) {
    // The first worker is a thread as well, so that this one can draw the progress line.
    Threads.emplace_back(Work, std::ref(*Workers[0]));
    std::unique_lock<std::mutex> Hold(Lock);
    // The lock is held except inside wait_for, so a count raised between the test and the wait
    // cannot be missed. The loop redraws after a finished report, a timeout or a spurious wakeup
    // alike, and ends only by the count.
    while (Done < P.Shard.size()) {
      Finished.wait_for(Hold, std::chrono::milliseconds(250));
      const double Seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
      // With 40 of 100 reports done in 8 seconds the rate is 5 per second, and the 60 left take 12
      // seconds, shown as "0:00:12". Until the first report is done the rate is 0, and the time
      // left is set to 0 instead of dividing by it.
      const double Rate = Seconds > 0 ? double(Done) / Seconds : 0;
      const double Left = Rate > 0 ? double(P.Shard.size() - Done) / Rate : 0;
      char Line[160];
      std::snprintf(Line, sizeof Line, "\r\033[K%zu/%zu reports, %.0f/s, %s left", Done.load(),
                    P.Shard.size(), Rate, Duration(Left).c_str());
      Err << Line << std::flush;
    }
    Err << '\n';
  } else {
    Work(*Workers[0]);
  }
  // Results and Failed are read below without the lock, and the sync must follow the last write,
  // so all threads have to end first.
  for (std::thread& T : Threads) T.join();
  std::string Reason;
  const bool Synced = SyncFileSystem(Pattern.Folder(), &Reason);
  if (!Synced)
    Err << "The reports in \"" << (Pattern.Folder().empty() ? "." : PathToUtf8(Pattern.Folder()))
        << "\" could not be synced to disk: " << Reason << '\n';
  // Written even when reports failed or the sync did, since it records the outcome of each one.
  if (!O.Summary.empty()) WriteSummary(O, P, Results);
  return Failed > 0 || !Synced ? 2 : 0;
}
