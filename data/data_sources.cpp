// The command line's data sources: "L=FILE" and "L=SQL" arguments, loaded into 26 slots.
#include "data/dataset.h"
#include "data/value_text.h"
#include "platform/utf.h"

// Every check runs before the push_back, so a rejected argument leaves FSources as it was.
void TDataSources::Add(TKind Kind, std::string_view Arg) {
  size_t Eq = Arg.find('=');
  char L = Arg.empty() ? 0 : Arg[0];
  if (L >= 'a' && L <= 'z') L = char(L - 32);
  const char* What = Kind == skQuery ? "SQL" : "FILE";
  // Testing for "=" at index 1 covers several bad forms at once: "AB=x" gives 2, "=x" gives 0 and
  // text without "=" gives npos. Since find stops at the first "=", later ones stay in the value,
  // as in "A=SELECT 1=1".
  if (Eq != 1 || L < 'A' || L > 'Z')
    throw EDataSetError(QuoteForMessage(Arg) + " is not of the form L=" + What +
                        " (L a letter A to Z).");
  if (Arg.size() == 2)
    throw EDataSetError("Dataset " + std::string(1, L) + ": the " + What +
                        " after \"=\" is empty.");
  for (const TSource& S : FSources)
    if (S.Letter == L - 'A')
      throw EDataSetError("Dataset " + std::string(1, L) + " is given twice.");
  FSources.push_back({L - 'A', Kind, std::string(Arg.substr(2))});
}

void TDataSources::AddCsv(std::string_view Arg) {
  Add(skCsv, Arg);
}
void TDataSources::AddJson(std::string_view Arg) {
  Add(skJson, Arg);
}
void TDataSources::AddQuery(std::string_view Arg) {
  Add(skQuery, Arg);
}

void TDataSources::Open() {
  FSlots.clear();
  FSlots.resize(26);
  for (const TSource& S : FSources) {
    std::string Letter(1, char('A' + S.Letter));
    try {
      switch (S.Kind) {
        case skCsv:
          FSlots[size_t(S.Letter)] = LoadCsvDataSet(FromUtf8(S.Value));
          break;
        case skJson:
          FSlots[size_t(S.Letter)] = LoadJsonDataSet(FromUtf8(S.Value));
          break;
        case skQuery:
          // Checked at load time, so SetDatabase may be called after AddQuery.
          if (FDatabase.empty()) throw EDataSetError("a query needs a database file.");
          FSlots[size_t(S.Letter)] =
              LoadSqliteQuery(FDatabase, S.Value, u"Query" + FromUtf8(Letter), FQueryTimeout);
          break;
      }
    } catch (const EDataSetError& E) {
      // One failed source drops the ones already loaded, so DataSets then returns an empty list,
      // not a partial one.
      FSlots.clear();
      throw EDataSetError("Dataset " + Letter + ": " + E.what());
    }
  }
}

std::vector<TDataSet*> TDataSources::DataSets() const {
  std::vector<TDataSet*> Out;
  for (size_t I = 0; I < FSlots.size(); ++I)
    if (FSlots[I]) {
      // Growing only at a filled slot leaves out trailing empty letters: sources B and D give four
      // entries, with nullptr at 0 and 2. FSlots keeps ownership, so the pointers end with the
      // next Open.
      Out.resize(I + 1, nullptr);
      Out[I] = FSlots[I].get();
    }
  return Out;
}
