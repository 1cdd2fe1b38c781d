// JSON datasets (docs/data-sources.md): an array of objects whose values decide the field
// types, or {"fields":[{"name":..,"type":..}],"rows":[...]} with declared types and rows as
// arrays or objects.
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/dataset.h"
#include "data/value_text.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace {

// Objects as sorted maps: an insertion-ordered map looks keys up one by one, which makes an
// object with many fields quadratic to parse. The order of a row's keys, which decides the
// order of the fields, is taken in a separate pass (TKeyOrder).
using TJson = nlohmann::json;

// The keys of the objects directly inside a top-level array, in the order they first appear.
class TKeyOrder : public nlohmann::json_sax<TJson> {
 public:
  // Holds each row key once, so its positions can double as field numbers in LoadObjects.
  std::vector<std::string> Keys;

  bool key(string_t& K) override {
    // The depth is 1 inside the top-level array and 2 inside one of its rows. In [{"a": {"b": 1}}]
    // the key a arrives at depth 2 and is kept, while b arrives at depth 3 and is passed over. The
    // insert stands last in the test, so just row keys enter FSeen, and a key met again in a later
    // row is not added twice.
    if (FDepth == 2 && FTopIsArray && FSeen.insert(K).second) Keys.push_back(K);
    return true;
  }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  // Undoes the increment made by Open, so the next row is again seen at depth 2. The comma
  // expression yields true, which tells the parser to go on.
  bool end_object() override { return --FDepth, true; }
  bool end_array() override { return --FDepth, true; }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool Open(bool Array) {
    // The comparison uses the depth before the increment, so just the outermost container sets
    // FTopIsArray.
    if (FDepth++ == 0) FTopIsArray = Array;
    return true;
  }
  int FDepth = 0;
  bool FTopIsArray = false;
  std::unordered_set<std::string> FSeen;
};

// Turns one JSON text into an open dataset. Load parses the text and picks the layout; LoadObjects
// works out the field types from the values, LoadTyped takes them from the declaration. Both then
// build the dataset the same way: MakeDataSet, Reserve, one AddValue per field and a Post per row,
// and Open at the end. Errors go through Fail, so they carry the source name.
class TJsonLoader {
 public:
  TJsonLoader(std::u16string BaseDir, std::string Source)
      : FBaseDir(std::move(BaseDir)), FSource(std::move(Source)) {}

  // The text is parsed completely before anything is built, so a syntax error in the last row
  // leaves no partial dataset. An object that lacks "fields" or "rows", or a bare value such as 5,
  // reaches the Fail at the end.
  std::unique_ptr<TMemoryDataSet> Load(std::string_view Text, std::u16string Name) {
    TJson Doc;
    try {
      Doc = TJson::parse(Text.begin(), Text.end());
    } catch (const TJson::exception& E) {  // syntax errors, and numbers out of range
      std::string Msg = E.what();
      size_t Close = Msg.find("] ");
      Fail("invalid JSON: " + (Close == std::string::npos ? Msg : Msg.substr(Close + 2)));
    }
    try {
      if (Doc.is_array()) {
        // TJson sorts the keys of an object, so Doc no longer knows their written order. The same
        // text is read a second time, just to collect it.
        TKeyOrder Order;
        TJson::sax_parse(Text.begin(), Text.end(), &Order);
        return LoadObjects(Doc, Order.Keys, std::move(Name));
      }
      if (Doc.is_object() && Doc.contains("fields") && Doc.contains("rows"))
        return LoadTyped(Doc, std::move(Name));
    } catch (const TJson::exception& E) {
      Fail(E.what());  // not expected: every value is checked before it is read
    }
    Fail("expected an array of objects or an object with \"fields\" and \"rows\"");
  }

 private:
  [[noreturn]] void Fail(const std::string& Message) const {
    throw EDataSetError(FSource + ": " + Message + ".");
  }

  // Plural wording for the type a field already has. LoadObjects passes string, Boolean, integer
  // or float here, so what remains after the first two is a number.
  static const char* KindName(TFieldType T) {
    return T == ftString ? "strings" : T == ftBoolean ? "Booleans" : "numbers";
  }

  // Singular wording for one value; null is what is left after the other kinds.
  static const char* KindName(const TJson& V) {
    if (V.is_string()) return "a string";
    if (V.is_boolean()) return "a Boolean";
    if (V.is_number()) return "a number";
    if (V.is_object()) return "an object";
    if (V.is_array()) return "an array";
    return "null";
  }

  // Array of objects: fields in the order their names first appear, types from the values.
  std::unique_ptr<TMemoryDataSet> LoadObjects(const TJson& Rows,
                                              const std::vector<std::string>& Keys,
                                              std::u16string Name) {
    // Works in two passes, because the dataset fixes its column types when it is made and a late
    // row can still change one: the values 1, 2 and 2.5 make a float field, known at the third
    // row.
    std::vector<TFieldDef> Defs;
    // Tells a field whose type came from a value from one that still has the initial ftString. A
    // field that is null in all rows keeps ftString.
    std::vector<bool> Typed(Keys.size(), false);
    std::unordered_map<std::string, size_t> Index;
    for (const std::string& Key : Keys) {
      // The number stored for a key is its position in Keys and in Defs alike; the second pass
      // relies on that when it pairs Keys[F] with Defs[F].
      Index.emplace(Key, Defs.size());
      Defs.push_back({FromUtf8(Key), ftString});
    }
    for (size_t R = 0; R < Rows.size(); ++R) {
      const TJson& Row = Rows[R];
      if (!Row.is_object())
        Fail("row " + std::to_string(R + 1) + " is " + KindName(Row) + ", not an object");
      for (const auto& [Key, V] : Row.items()) {
        // The lookup finds every key, since Keys was gathered from the same text and covers all
        // object rows.
        const size_t F = Index.at(Key);
        if (V.is_null()) continue;
        // The float test must come before is_number, which is also true for floats. So 3 counts as
        // an integer and 3.0 as a float.
        TFieldType T = V.is_string()         ? ftString
                       : V.is_boolean()      ? ftBoolean
                       : V.is_number_float() ? ftFloat
                       : V.is_number()       ? ftInteger
                                             : ftUnknown;
        if (T == ftUnknown)
          Fail("row " + std::to_string(R + 1) + ", field \"" + Key + "\": " + KindName(V) +
               " cannot be a field value (only strings, numbers, Booleans and null)");
        if (!Typed[F]) {
          Defs[F].Type = T;
          Typed[F] = true;
        } else if (Defs[F].Type != T) {
          bool Numbers = (Defs[F].Type == ftInteger || Defs[F].Type == ftFloat) &&
                         (T == ftInteger || T == ftFloat);
          if (!Numbers)
            Fail("row " + std::to_string(R + 1) + ", field \"" + Key + "\": " + KindName(V) +
                 " where earlier rows hold " + KindName(Defs[F].Type) +
                 " (declare the types with {\"fields\": [...], \"rows\": [...]})");
          // Reached when one of the two types is integer and the other float, in either order.
          // Float holds both, and a later integer leaves it at float.
          Defs[F].Type = ftFloat;
        }
      }
    }
    auto DS = MakeDataSet(Defs, std::move(Name));
    DS->Reserve(Rows.size());
    for (size_t R = 0; R < Rows.size(); ++R) {
      const TJson& Row = Rows[R];
      for (size_t F = 0; F < Defs.size(); ++F) {
        auto It = Row.find(Keys[F]);
        // A default TJson is null, so a key missing from a row gives a null value. The rows {"a":
        // 1} and {"b": "x"} become the records (1, null) and (null, "x").
        AddValue(*DS, Defs[F], It == Row.end() ? TJson() : *It, R);
      }
      DS->Post();
    }
    DS->Open();
    return DS;
  }

  // {"fields":[...],"rows":[...]}.
  std::unique_ptr<TMemoryDataSet> LoadTyped(const TJson& Doc, std::u16string Name) {
    // Indexing a const object requires the key to exist; Load has checked both with contains.
    const TJson& Fields = Doc["fields"];
    const TJson& Rows = Doc["rows"];
    if (!Fields.is_array()) Fail("\"fields\" must be an array");
    if (!Rows.is_array()) Fail("\"rows\" must be an array");
    std::vector<TFieldDef> Defs;
    // Runs parallel to Defs. Label and format have to wait here because they are set on the field
    // objects, which exist after MakeDataSet.
    std::vector<std::pair<std::string, std::string>> Extras;  // label, display format
    for (size_t I = 0; I < Fields.size(); ++I) {
      const TJson& F = Fields[I];
      std::string Where = "field " + std::to_string(I + 1);
      if (!F.is_object()) Fail(Where + " must be an object with \"name\" and \"type\"");
      auto N = F.find("name");
      if (N == F.end() || !N->is_string() || N->get<std::string>().empty())
        Fail(Where + " has no \"name\"");
      // The type stays ftString when the declaration has no "type".
      TFieldDef Def{FromUtf8(N->get<std::string>()), ftString};
      auto T = F.find("type");
      if (T != F.end()) {
        if (!T->is_string() || !FieldTypeFromName(T->get<std::string>(), Def.Type))
          Fail(Where + " (\"" + N->get<std::string>() + "\"): unknown type " +
               (T->is_string() ? QuoteForMessage(T->get<std::string>()) : T->dump()) +
               " (known: string widestring smallint integer word float currency bcd autoinc "
               "boolean date time "
               "datetime timestamp memo widememo fmtmemo blob graphic)");
      }
      auto L = F.find("label");
      auto D = F.find("format");
      // A label or format that is absent or not a string becomes empty here, and empty ones are
      // not applied below.
      Extras.emplace_back(L != F.end() && L->is_string() ? L->get<std::string>() : "",
                          D != F.end() && D->is_string() ? D->get<std::string>() : "");
      Defs.push_back(std::move(Def));
    }
    auto DS = MakeDataSet(Defs, std::move(Name));
    for (size_t I = 0; I < Defs.size(); ++I) {
      TField& F = DS->Fields(int(I));
      if (!Extras[I].first.empty()) F.SetDisplayLabel(FromUtf8(Extras[I].first));
      if (!Extras[I].second.empty()) F.SetDisplayFormat(FromUtf8(Extras[I].second));
    }
    DS->Reserve(Rows.size());
    for (size_t R = 0; R < Rows.size(); ++R) {
      const TJson& Row = Rows[R];
      if (Row.is_array()) {
        // An array row is matched to the fields by position, so a shorter row is refused instead
        // of being filled up with nulls.
        if (Row.size() != Defs.size())
          Fail("row " + std::to_string(R + 1) + " has " + std::to_string(Row.size()) +
               " values for " + std::to_string(Defs.size()) +
               (Defs.size() == 1 ? " field" : " fields"));
        for (size_t F = 0; F < Defs.size(); ++F) AddValue(*DS, Defs[F], Row[F], R);
      } else if (Row.is_object()) {
        // One slot per declared field, pointing into Doc, so nothing is copied. The keys of an
        // object row may come in any order; a slot still nullptr afterwards means the key was
        // absent and gives a null.
        std::vector<const TJson*> Values(Defs.size(), nullptr);
        for (const auto& Item : Row.items()) {
          TField* F = DS->FindField(FromUtf8(Item.key()));
          if (!F) Fail("row " + std::to_string(R + 1) + ": unknown field \"" + Item.key() + "\"");
          Values[size_t(F->Index())] = &Item.value();
        }
        for (size_t F = 0; F < Defs.size(); ++F)
          AddValue(*DS, Defs[F], Values[F] ? *Values[F] : TJson(), R);
      } else {
        Fail("row " + std::to_string(R + 1) + " is " + KindName(Row) + ", not an array or object");
      }
      DS->Post();
    }
    DS->Open();
    return DS;
  }

  // The constructor's errors do not know the source, so they are caught and raised again through
  // Fail. An empty key in an array of objects ends up here; LoadTyped refuses empty names earlier.
  std::unique_ptr<TMemoryDataSet> MakeDataSet(const std::vector<TFieldDef>& Defs,
                                              std::u16string Name) {
    try {
      return std::make_unique<TMemoryDataSet>(Defs, std::move(Name));
    } catch (const EDataSetError& E) {
      Fail(MessageBody(E));
    }
  }

  // Adds the value for the next field of the pending record, so callers must go through the fields
  // in order. Row counts from zero and is reported from one.
  void AddValue(TMemoryDataSet& DS, const TFieldDef& Def, const TJson& V, size_t Row) {
    try {
      AddConverted(DS, Def.Type, V);
    } catch (const EDataSetError& E) {
      // Takes back the values this record has already put into earlier columns, so the columns
      // keep equal lengths.
      DS.CancelRecord();
      Fail("row " + std::to_string(Row + 1) + ", field \"" + ToUtf8(Def.Name) +
           "\": " + MessageBody(E));
    }
  }

  // The order of the tests matters: null fits any type, strings are converted by field type, and
  // text fields take numbers and Booleans as written before the stricter rules for the other types
  // apply.
  void AddConverted(TMemoryDataSet& DS, TFieldType Type, const TJson& V) {
    if (V.is_null()) return DS.AddNull();
    if (V.is_object() || V.is_array())
      throw EDataSetError(std::string(KindName(V)) + " cannot be a field value.");
    if (V.is_string()) {
      const std::string& S = V.get_ref<const std::string&>();
      // For a binary blob field a non-empty string names a file to read, with FBaseDir as the base
      // folder. It is not the content itself.
      if (IsBlobType(Type) && !IsTextType(Type) && !S.empty())
        return DS.AddBytes(ReadBlobFile(FBaseDir, S));
      return AddValueFromText(DS, Type, S);
    }
    if (IsTextType(Type))
      return DS.AddText(
          FromUtf8(V.is_number_float() ? PlainNumberText(V.get<double>()) : V.dump()));
    if (V.is_boolean()) {
      if (Type == ftBoolean) return DS.AddBoolean(V.get<bool>());
      throw EDataSetError("a Boolean does not fit " + FieldPhrase(Type) + ".");
    }
    // A number.
    if (V.is_number_float()) {
      double D = V.get<double>();
      // Date-time columns store doubles too, so the number goes in unchanged.
      if (IsFloatType(Type) || IsDateTimeType(Type)) return DS.AddFloat(D);
      if (IsIntegerType(Type) && D == double(int64_t(D)))
        return AddValueFromText(DS, Type, std::to_string(int64_t(D)));
      throw EDataSetError(PlainNumberText(D) + " does not fit " + FieldPhrase(Type) + ".");
    }
    // The parser keeps non-negative integers as unsigned 64-bit. 9223372036854775808 would turn
    // negative in the conversion below, so it is refused. Text fields were served earlier and keep
    // such digits.
    if (V.is_number_unsigned() && V.get<uint64_t>() > uint64_t(INT64_MAX))
      throw EDataSetError(V.dump() + " is too large.");
    int64_t I = V.get<int64_t>();
    if (Type == ftBoolean && (I == 0 || I == 1)) return DS.AddBoolean(I == 1);
    if (IsIntegerType(Type)) return AddValueFromText(DS, Type, std::to_string(I));  // range checks
    if (IsFloatType(Type) || IsDateTimeType(Type)) return DS.AddFloat(double(I));
    throw EDataSetError(V.dump() + " does not fit " + FieldPhrase(Type) + ".");
  }

  // Passed to ReadBlobFile along with the name found in a blob value.
  std::u16string FBaseDir;
  // Starts each message from Fail: the path for a file, the dataset name for text given directly.
  std::string FSource;
};

}  // namespace

std::unique_ptr<TMemoryDataSet> ParseJsonDataSet(std::string_view Text,
                                                 const std::u16string& BaseDir,
                                                 std::u16string Name) {
  // The name is converted for messages here, before the next line moves it away.
  TJsonLoader Loader(BaseDir, ToUtf8(Name));
  return Loader.Load(Text, std::move(Name));
}

std::unique_ptr<TMemoryDataSet> LoadJsonDataSet(const std::u16string& Path) {
  std::string Reason;
  std::optional<std::string> Text = ReadWholeFile(Path, TInputKind::Data, &Reason);
  if (!Text) throw EDataSetError("Cannot open file \"" + ToUtf8(Path) + "\".\n" + Reason);
  // File names in blob values are taken relative to the folder of the JSON file, and the dataset
  // is named after the file's stem. Text stays alive through Load, which reads it as a view.
  TJsonLoader Loader(FolderOf(Path), ToUtf8(Path));
  return Loader.Load(*Text, StemOf(Path));
}
