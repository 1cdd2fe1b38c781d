// The detail data of each report: queries that take fields of the burst record as bound
// parameters, and filters that keep the matching records of a file dataset.
#include "batch/batch.h"
#include "data/dataset.h"
#include "data/value_text.h"
#include "platform/text.h"
#include "platform/utf.h"

namespace {

// Bytes from 0x80 up are parts of UTF-8 characters, so a field name with accented letters is taken
// whole. The cast is needed because char may be signed.
bool IsIdentifierByte(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' ||
         static_cast<unsigned char>(C) >= 0x80;
}

bool IsLetter(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Calls Found(start, length) for every ":L.Field" of Sql outside quotes and comments; what
// Found returns replaces it. Returns the rewritten SQL.
template <typename TFound>
std::string ForEachParameter(std::string_view Sql, TFound&& Found) {
  std::string Out;
  size_t I = 0;
  // Copies up to and including End. If End does not occur, the rest of the SQL is copied and the
  // scan is over.
  auto CopyUntil = [&](std::string_view End) {
    const size_t Stop = Sql.find(End, I);
    const size_t To = Stop == std::string_view::npos ? Sql.size() : Stop + End.size();
    Out.append(Sql.substr(I, To - I));
    I = To;
  };
  while (I < Sql.size()) {
    const char C = Sql[I];
    // A doubled quote needs no special case: 'it''s' is read as two quoted strings side by side,
    // and the copied text is the same.
    if (C == '\'' || C == '"' || C == '`' || C == '[') {
      Out += C;
      ++I;
      CopyUntil(C == '[' ? "]" : std::string_view(&C, 1));
    } else if (Sql.substr(I, 2) == "--") {
      CopyUntil("\n");
    } else if (Sql.substr(I, 2) == "/*") {
      Out += "/*";
      I += 2;
      // At least one name byte must follow the dot. A plain :Name or a lone colon does not match
      // and is copied as it stands.
      CopyUntil("*/");
    } else if (C == ':' && I + 3 < Sql.size() && IsLetter(Sql[I + 1]) && Sql[I + 2] == '.' &&
               IsIdentifierByte(Sql[I + 3])) {
      size_t End = I + 3;
      while (End < Sql.size() && IsIdentifierByte(Sql[End])) ++End;
      // Found gets the name without its colon: for ":A.Id)" that is "A.Id", and the scan goes on
      // at the bracket.
      Out += Found(Sql.substr(I + 1, End - I - 1));
      I = End;
    } else {
      Out += C;
      ++I;
    }
  }
  return Out;
}

// The letter and SQL of "L=SQL".
int QueryLetter(std::string_view LetterAndSql, std::string_view& Sql) {
  char L = LetterAndSql.empty() ? 0 : LetterAndSql[0];
  if (L >= 'a' && L <= 'z') L = char(L - 32);
  if (LetterAndSql.size() < 3 || LetterAndSql[1] != '=' || L < 'A' || L > 'Z')
    throw EBatchError("--query \"" + std::string(LetterAndSql) +
                      "\" is not of the form L=SQL (L a letter A to Z).");
  Sql = LetterAndSql.substr(2);
  return L - 'A';
}

}  // namespace

// Uses the same scan as ParseBurstQuery, so both agree on what a parameter is, and throws the
// rewritten SQL away. The form L=SQL is not checked here; the length is limited only so that
// substr does not throw on text shorter than two characters.
bool HasBurstParameters(std::string_view LetterAndSql) {
  bool Found = false;
  ForEachParameter(LetterAndSql.substr(std::min<size_t>(2, LetterAndSql.size())),
                   [&](std::string_view Name) {
                     Found = true;
                     return std::string(Name);
                   });
  return Found;
}

// Rewrites each :L.Field to a numbered parameter and collects the fields in number order. With
// burst dataset A, ":A.Id, :A.Year, :A.Id" becomes "?1, ?2, ?1" with two entries in Parameters.
TBurstQuery ParseBurstQuery(std::string_view LetterAndSql, int BurstLetter, const TDataSet& Burst) {
  TBurstQuery Q;
  std::string_view Sql;
  Q.Letter = QueryLetter(LetterAndSql, Sql);
  const std::string Letter(1, char('A' + Q.Letter));
  Q.Sql = ForEachParameter(Sql, [&](std::string_view Name) {
    const TFieldRef Ref = ParseFieldRef(Name, "parameter");
    if (Ref.Letter != BurstLetter)
      throw EBatchError("--query " + Letter + ": parameter :" + std::string(Name) +
                        " names dataset " + std::string(1, char('A' + Ref.Letter)) +
                        "; only fields of the burst dataset " +
                        std::string(1, char('A' + BurstLetter)) + " can be parameters.");
    const TField* Field = Burst.FindField(Ref.Field);
    if (!Field)
      throw EBatchError("--query " + Letter + ": parameter :" + std::string(Name) +
                        " names no field of dataset " + std::string(1, char('A' + BurstLetter)) +
                        ".");
    // Looks for the field among those already numbered, so a repeated field keeps its number and
    // is bound once. Numbers start at 1, positions in Parameters at 0.
    size_t N = 0;
    while (N < Q.Parameters.size() && Q.Parameters[N] != Field) ++N;
    if (N == Q.Parameters.size()) Q.Parameters.push_back(Field);
    return "?" + std::to_string(N + 1);
  });
  return Q;
}

// Reads the values from the current record of the dataset the fields belong to, so that has to be
// positioned first. The order is that of Parameters: Values[0] is for ?1.
std::vector<TVariant> ParameterValues(const TBurstQuery& Query) {
  std::vector<TVariant> Values;
  Values.reserve(Query.Parameters.size());
  for (const TField* F : Query.Parameters) {
    const TFieldType T = F->DataType();
    // Tested before the type, so an empty date stays null instead of being turned into the text of
    // some date.
    if (F->IsNull())
      Values.emplace_back();
    else if (IsDateTimeType(T))
      // As the database holds dates: ISO text of the field's kind (date, time or both).
      Values.push_back(TVariant(FromUtf8(IsoDateTimeText(F->AsDateTime(), T))));
    else
      Values.push_back(F->Value());
  }
  return Values;
}

// Reads, for burst dataset A, "B=B.OrderId = A.Id" into letter B, detail field OrderId and burst
// field Id. Whether the fields exist is left to PrepareDetails.
TFilterSpec ParseFilter(std::string_view Text, int BurstLetter) {
  const std::string Quoted = "--filter \"" + std::string(Text) + "\"";
  const std::string Form =
      " is not of the form L=L.Field = " + std::string(1, char('A' + BurstLetter)) + ".Field.";
  char L = Text.empty() ? 0 : Text[0];
  if (L >= 'a' && L <= 'z') L = char(L - 32);
  if (Text.size() < 3 || Text[1] != '=' || L < 'A' || L > 'Z') throw EBatchError(Quoted + Form);
  TFilterSpec F;
  F.Letter = L - 'A';
  const std::string_view Condition = Text.substr(2);
  const size_t Eq = Condition.find('=');
  // Exactly one equals sign may stand in the condition, so "==" is refused instead of becoming
  // part of a field name.
  if (Eq == std::string_view::npos || Condition.find('=', Eq + 1) != std::string_view::npos)
    throw EBatchError(Quoted + Form);
  TFieldRef Left = ParseFieldRef(TrimSpacesAndTabs(Condition.substr(0, Eq)), "--filter field");
  TFieldRef Right = ParseFieldRef(TrimSpacesAndTabs(Condition.substr(Eq + 1)), "--filter field");
  // The two sides may come in either order; after this the detail field is on the left if it was
  // given at all.
  if (Left.Letter != F.Letter) std::swap(Left, Right);
  // The last test refuses a filter on the burst dataset itself. "A=A.X = A.Y" with burst A passes
  // the first two, and Render would then replace the rows of the group with the filter's.
  if (Left.Letter != F.Letter || Right.Letter != BurstLetter || F.Letter == BurstLetter)
    throw EBatchError(Quoted + Form);
  F.DetailField = Left.Field;
  F.BurstField = Right.Field;
  return F;
}
