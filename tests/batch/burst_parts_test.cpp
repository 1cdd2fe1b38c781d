// The parts a batch is made of: groups, output names, query parameters, filters and shards.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "batch/batch.h"
#include "data/dataset.h"
#include "platform/utf.h"

namespace {

// Opens an empty dataset; each test appends its own records, with values in field order. Tests
// that need just Id and Number pass two values.
std::unique_ptr<TMemoryDataSet> Orders() {
  auto DS = std::make_unique<TMemoryDataSet>(
      std::vector<TFieldDef>{
          {u"Id", ftInteger}, {u"Number", ftString}, {u"Date", ftDate}, {u"Total", ftFloat}},
      u"Orders");
  DS->Open();
  return DS;
}

std::string Message(const Exception& E) {
  return ToUtf8(E.Message());
}

TEST(RecordGroups, KeyComingBackJoinsItsGroupAndGroupsKeepFirstAppearance) {
  auto DS = Orders();
  // Id is 1 in all five records, so Number alone can separate them. Rows count from 0: b is at 0
  // and 2, a at 1 and 4, c at 3.
  for (const char16_t* Key : {u"b", u"a", u"b", u"c", u"a"})
    DS->AppendRecord({int64_t(1), std::u16string(Key)});
  const TRecordGroups G(*DS, DS->FieldByName(u"Number"));
  // Must stop the test on a wrong count, because the loop below indexes groups 0 to 2.
  ASSERT_EQ(G.Count(), 3u);
  const std::vector<std::pair<std::u16string, std::vector<int64_t>>> Want = {
      {u"b", {0, 2}}, {u"a", {1, 4}}, {u"c", {3}}};
  for (size_t I = 0; I < Want.size(); ++I) {
    EXPECT_EQ(G.Key(I), Want[I].first);
    EXPECT_EQ(std::vector<int64_t>(G.Rows(I).begin(), G.Rows(I).end()), Want[I].second);
  }
  const auto A = G.Find(u"a");
  EXPECT_EQ(std::vector<int64_t>(A.begin(), A.end()), (std::vector<int64_t>{1, 4}));
  // An unknown key gives an empty row range rather than an exception.
  EXPECT_TRUE(G.Find(u"zz").empty());
}

TEST(NamePattern, FillsPlaceholdersFromTheCurrentRecordAndKeepsValuesInTheFolder) {
  // A value keeps what follows its last slash or backslash, so "../../etc/passwd" becomes "passwd"
  // and the long value ending in "\g" becomes "g". Dots at both ends are dropped too. The folder
  // written in the pattern itself stays, even an absolute one.
  const struct {
    const char* Pattern;
    const char16_t* Number;
    const char* Name;
  } kCases[] = {
      {"out/inv-{A.Number}.rtf", u"2024-0001", "out/inv-2024-0001.rtf"},
      {"{A.Date:yyyy-mm}-{A.Id}.rtf", u"x", "2024-01-7.rtf"},
      {"{A.Total:0.00}_{a.number}.rtf", u"N", "12.50_N.rtf"},
      {"{A.Date}.rtf", u"x", "2024-01-15.rtf"},
      // Values from data never leave the folder nor carry characters a name may not hold.
      {"out/x-{A.Number}.rtf", u"../../etc/passwd", "out/x-passwd.rtf"},
      {"out/x-{A.Number}.rtf", u"a<b>:c|d?e*\"f\\g", "out/x-g.rtf"},
      {"out/x-{A.Number}.rtf", u"..hidden..", "out/x-hidden.rtf"},
      {"/abs/{A.Number}", u"n", "/abs/n"},
  };
  for (const auto& C : kCases) {
    auto DS = Orders();
    // Day number 45306 is 2024-01-15, counted from 1899-12-30, which gives "2024-01" under
    // yyyy-mm.
    DS->AppendRecord({int64_t(7), std::u16string(C.Number), TVariant::DateTime(45306), 12.5});
    DS->First();
    // Catching here names the failing pattern and lets the remaining cases run.
    try {
      // The 0 is the index of the burst dataset's letter, A. Letters and field names match in
      // either case, as {a.number} shows.
      const TNamePattern P(C.Pattern, 0, *DS);
      EXPECT_EQ(ToUtf8(P.Expand(LocaleFormatSettings("en_US"))), C.Name) << C.Pattern;
    } catch (const Exception& E) {
      ADD_FAILURE() << C.Pattern << ": " << Message(E);
    }
  }
}

TEST(NamePattern, RejectsPatternsThatCannotNameEachReport) {
  const struct {
    const char* Pattern;
    const char* Message;
  } kCases[] = {
      {"out/invoice.rtf", "has no placeholder such as {A.Number}"},
      {"out/{A.Number}/x-{A.Id}.rtf", "placeholders belong in the file name"},
      {"{B.Number}.rtf", "only fields of the burst dataset A"},
      {"{A.Nope}.rtf", "dataset A has no field \"Nope\""},
      {"x-{A.Number.rtf", "a \"{\" without its \"}\""},
      {"{A.Number:0.00}.rtf", "a format applies to number and date fields only"},
      {"{Number}.rtf", "is not of the form L.Field"},
  };
  // The dataset stays empty: these patterns are refused in the constructor, from their text and
  // the field list, before a record is read.
  auto DS = Orders();
  for (const auto& C : kCases) {
    try {
      TNamePattern P(C.Pattern, 0, *DS);
      // Reached only when the constructor did not throw.
      ADD_FAILURE() << C.Pattern << " was accepted";
    } catch (const EBatchError& E) {
      EXPECT_NE(Message(E).find(C.Message), std::string::npos) << Message(E);
    }
  }
}

TEST(NamePattern, ValueThatLeavesNoNameIsAnError) {
  auto DS = Orders();
  DS->AppendRecord({int64_t(1), u".."});
  DS->First();
  // The pattern itself is valid, so construction succeeds. The error comes from Expand, once
  // trimming the dots of ".." leaves an empty name.
  const TNamePattern P("out/{A.Number}", 0, *DS);
  EXPECT_THROW(P.Expand(LocaleFormatSettings("en_US")), EBatchError);
}

TEST(BurstQuery, NumbersParametersOutsideQuotesAndComments) {
  auto DS = Orders();
  // A field gets its number at its first use and keeps it. In the second case :a.id becomes ?1,
  // :A.Number ?2 and the later :A.Id is ?1 again, so two fields are listed for three uses. The
  // doubled quote in 'it''s :A.Id' does not end the string.
  const struct {
    const char* Arg;
    const char* Sql;
    std::vector<const char16_t*> Fields;
  } kCases[] = {
      {"B=SELECT * FROM l WHERE o = :A.Id", "SELECT * FROM l WHERE o = ?1", {u"Id"}},
      {"b=SELECT ':A.Id', \":A.Id\", [:A.Id] FROM l -- :A.Id\nWHERE o = :a.id /* :A.Id */ AND "
       "n = :A.Number OR o = :A.Id",
       "SELECT ':A.Id', \":A.Id\", [:A.Id] FROM l -- :A.Id\nWHERE o = ?1 /* :A.Id */ AND n = ?2 "
       "OR o = ?1",
       {u"Id", u"Number"}},
      {"B=SELECT 'it''s :A.Id' WHERE x = :A.Total",
       "SELECT 'it''s :A.Id' WHERE x = ?1",
       {u"Total"}},
  };
  for (const auto& C : kCases) {
    EXPECT_TRUE(HasBurstParameters(C.Arg)) << C.Arg;
    const TBurstQuery Q = ParseBurstQuery(C.Arg, 0, *DS);
    EXPECT_EQ(Q.Letter, 1);
    EXPECT_EQ(Q.Sql, C.Sql);
    // Guards the indexing below. Parameters[I] is the field bound to ?I+1.
    ASSERT_EQ(Q.Parameters.size(), C.Fields.size()) << C.Arg;
    for (size_t I = 0; I < C.Fields.size(); ++I)
      EXPECT_EQ(Q.Parameters[I]->FieldName(), C.Fields[I]);
  }
  // A parameter that appears solely in a string or comment does not make the query depend on the
  // burst record.
  EXPECT_FALSE(HasBurstParameters("B=SELECT ':A.Id' FROM l -- :A.Id"));
}

TEST(BurstQuery, RejectsParametersTheBurstRecordCannotFill) {
  auto DS = Orders();
  const struct {
    const char* Arg;
    const char* Message;
  } kCases[] = {
      {"B=SELECT * FROM l WHERE o = :A.Nope", "parameter :A.Nope names no field of dataset A"},
      {"B=SELECT * FROM l WHERE o = :C.Id", "only fields of the burst dataset A"},
      {"1=SELECT :A.Id", "is not of the form L=SQL"},
  };
  for (const auto& C : kCases) {
    try {
      ParseBurstQuery(C.Arg, 0, *DS);
      ADD_FAILURE() << C.Arg << " was accepted";
    } catch (const EBatchError& E) {
      EXPECT_NE(Message(E).find(C.Message), std::string::npos) << Message(E);
    }
  }
}

TEST(BurstQuery, DatesGoToTheDatabaseAsIsoTextOfTheirKind) {
  auto DS = Orders();
  DS->AppendRecord({int64_t(3), u"N", TVariant::DateTime(45306), TVariant()});
  // Values come from the current record through the field pointers held in the query, so the
  // dataset must be positioned first and must outlive Q.
  DS->First();
  const TBurstQuery Q = ParseBurstQuery("B=SELECT :A.Date, :A.Id, :A.Total, :A.Number", 0, *DS);
  // The date turns into text, the integer stays an integer, and the empty Total stays null instead
  // of becoming 0 or "".
  const std::vector<TVariant> Want = {TVariant(u"2024-01-15"), TVariant(int64_t(3)), TVariant(),
                                      TVariant(u"N")};
  EXPECT_EQ(ParameterValues(Q), Want);
}

TEST(Filter, ReadsEitherOrderAndRejectsOthers) {
  const TFilterSpec F = ParseFilter("B=B.OrderId = A.Id", 0);
  EXPECT_EQ(F.Letter, 1);
  EXPECT_EQ(F.DetailField, u"OrderId");
  EXPECT_EQ(F.BurstField, u"Id");
  // The burst side may come first, and lower case and stray spaces are accepted.
  const TFilterSpec G = ParseFilter("c= a.Id=c.OrderId ", 0);
  EXPECT_EQ(G.Letter, 2);
  EXPECT_EQ(G.DetailField, u"OrderId");
  // Refused in turn: no "B=" prefix, a doubled equals sign, a side that is not the burst dataset,
  // A filtered by itself, a missing side, and fields without letters.
  for (const char* Bad : {"B.OrderId = A.Id", "B=B.OrderId == A.Id", "B=B.OrderId = C.Id",
                          "A=A.Id = A.Id", "B=B.OrderId", "B=OrderId = Id"})
    EXPECT_THROW(ParseFilter(Bad, 0), EBatchError) << Bad;
}

TEST(Shard, ReadsKOfNAndTheSlurmArrayTask) {
  // The environment is passed in as a lookup function, so the result does not depend on variables
  // set where the test runs.
  const auto NoEnv = [](const char*) -> const char* { return nullptr; };
  const struct {
    const char* Text;
    size_t Index, Count;
  } kGood[] = {{"0/1", 0, 1}, {"3/4", 3, 4}, {"0/40000", 0, 40000}};
  for (const auto& C : kGood) {
    const TShard S = ParseShard(C.Text, NoEnv);
    EXPECT_EQ(S.Index, C.Index) << C.Text;
    EXPECT_EQ(S.Count, C.Count) << C.Text;
  }
  // K counts from 0, so "2/2" is already out of range. "slurm" fails here because the lookup finds
  // no variables.
  for (const char* Bad : {"3/2", "2/2", "a/b", "1/0", "-1/2", "2", "1/2/3", "", "1/ 2", "slurm"})
    EXPECT_THROW(ParseShard(Bad, NoEnv), EBatchError) << Bad;

  // The shard index is the task ID minus the array's minimum, which counts as 0 when unset: 5 - 4
  // = 1 of 4. ID 9 with minimum 0 gives 9, which is not below 4, so it is rejected, as are a
  // missing ID and one that is not a number.
  const struct {
    std::map<std::string, std::string> Env;
    long Index;  // -1: rejected
    size_t Count;
  } kSlurm[] = {
      {{{"SLURM_ARRAY_TASK_ID", "2"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, 2, 4},
      {{{"SLURM_ARRAY_TASK_ID", "5"},
        {"SLURM_ARRAY_TASK_COUNT", "4"},
        {"SLURM_ARRAY_TASK_MIN", "4"}},
       1,
       4},
      {{{"SLURM_ARRAY_TASK_ID", "9"},
        {"SLURM_ARRAY_TASK_COUNT", "4"},
        {"SLURM_ARRAY_TASK_MIN", "0"}},
       -1,
       0},
      {{{"SLURM_ARRAY_TASK_ID", "x"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, -1, 0},
      {{{"SLURM_ARRAY_TASK_COUNT", "4"}}, -1, 0},
  };
  for (const auto& C : kSlurm) {
    // The returned pointer refers to a string inside C.Env, which stays alive and unchanged during
    // the ParseShard call.
    const auto Env = [&](const char* Name) -> const char* {
      auto It = C.Env.find(Name);
      return It == C.Env.end() ? nullptr : It->second.c_str();
    };
    if (C.Index < 0) {
      EXPECT_THROW(ParseShard("slurm", Env), EBatchError);
    } else {
      const TShard S = ParseShard("slurm", Env);
      EXPECT_EQ(S.Index, size_t(C.Index));
      EXPECT_EQ(S.Count, C.Count);
    }
  }
}

}  // namespace
