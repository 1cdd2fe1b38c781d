/*
 * Checks how JSON text becomes a typed dataset, and how bad text is refused. The input has two
 * forms: a plain array of objects, whose field types are worked out from the values, and an object
 * whose "fields" list declares the types for its "rows". Good input is compared through a compact
 * dump, bad input through the exact message. The parsing is done in memory, with an empty folder
 * name and t.json as the name in messages.
 */
#include <gtest/gtest.h>

#include "data/dataset.h"
#include "tests/data/dump.h"

namespace {

TEST(JsonDataSet, ReadsBothForms) {
  // In the plain form the fields are gathered over all rows: city first appears with Bob, so Ann
  // gets null there. In the declared form a row may be an array by position or an object by name,
  // where "id" finds Id and absent fields become null. The number 45322.5 in a date field counts
  // days, with day 45322 being 2024-01-31; the half day is not shown.
  const struct {
    const char* Name;
    const char* Json;
    const char* Dump;
  } kCases[] = {
      {"types from the values, fields in order of appearance",
       R"([{"name":"Ann","age":31,"score":1.5,"member":true},{"age":40,"name":"Bob","city":"Oslo"}])",
       "name:string,age:integer,score:float,member:boolean,city:string\nAnn|31|1.5|true|~\nBob|40|~"
       "|~|Oslo"},
      {"integers and floats mix into float", R"([{"v":1},{"v":2.5},{"v":null}])",
       "v:float\n1\n2.5\n~"},
      {"a field with only nulls is a string", R"([{"x":null}])", "x:string\n~"},
      {"empty array", "[]", ""},
      {"declared types, rows as arrays and objects",
       R"({"fields":[{"name":"Id","type":"autoinc"},{"name":"When","type":"date"},{"name":"Ok","type":"boolean"},
                     {"name":"Price","type":"currency"},{"name":"Note"}],
           "rows":[[1,"2024-01-31",true,9.99,"a"],{"id":2,"ok":0,"note":"b"},[3,45322.5,"false","2.5",null]]})",
       "Id:autoinc,When:date,Ok:boolean,Price:currency,Note:string\n1|2024-01-31|true|9.99|a\n2|~|"
       "false|~|b\n"
       "3|2024-01-31|false|2.5|~"},
      {"numbers into string fields become their text",
       R"({"fields":[{"name":"S","type":"string"}],"rows":[[12],[0.5]]})", "S:string\n12\n0.5"},
  };
  for (const auto& C : kCases) {
    try {
      auto DS = ParseJsonDataSet(C.Json, u"", u"t.json");
      std::string Expected = C.Dump;
      std::string Got = DumpDataSet(*DS);
      // An empty array gives no fields at all, so this case checks the field count instead of the
      // dump.
      if (Expected.empty())
        EXPECT_EQ(DS->FieldCount(), 0) << C.Name;
      else
        EXPECT_EQ(Got, Expected) << C.Name;
    } catch (const std::exception& E) {
      ADD_FAILURE() << C.Name << ": " << E.what();
    }
  }
}

TEST(JsonDataSet, LabelsAndFormatsFromTheFieldList) {
  // Label and format are optional keys of a declared field; the format is stored as written and
  // does not change the value.
  auto DS = ParseJsonDataSet(
      R"({"fields":[{"name":"Total","type":"float","label":"Total amount","format":"#,##0.00"}],"rows":[[2]]})",
      u"", u"t.json");
  EXPECT_EQ(DS->Fields(0).DisplayLabel(), u"Total amount");
  EXPECT_EQ(DS->Fields(0).DisplayFormat(), u"#,##0.00");
}

TEST(JsonDataSet, BadInputIsExplained) {
  // Rows and fields are counted from 1 in the messages. In the plain form earlier rows fix a
  // field's type, so "x" after 1 is an error and not a change to string. After "invalid JSON:"
  // comes the JSON library's own wording, so a new library version may require new texts here. The
  // first input has nine characters, hence the unexpected end at column 10.
  const struct {
    const char* Json;
    const char* Message;
  } kCases[] = {
      {"[{\"a\":1},",
       "t.json: invalid JSON: parse error at line 1, column 10: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal."},
      {"{\"a\":1}",
       "t.json: expected an array of objects or an object with \"fields\" and \"rows\"."},
      {"[1,2]", "t.json: row 1 is a number, not an object."},
      {R"([{"a":1},{"a":"x"}])",
       "t.json: row 2, field \"a\": a string where earlier rows hold numbers (declare the types "
       "with {\"fields\": [...], "
       "\"rows\": [...]})."},
      {R"([{"a":{"b":1}}])",
       "t.json: row 1, field \"a\": an object cannot be a field value (only strings, numbers, "
       "Booleans and null)."},
      {R"({"fields":[{"name":"a","type":"money"}],"rows":[]})",
       "t.json: field 1 (\"a\"): unknown type \"money\" (known: string widestring smallint integer "
       "word float "
       "currency bcd autoinc boolean date time datetime timestamp memo widememo fmtmemo blob "
       "graphic)."},
      {R"({"fields":[{"type":"integer"}],"rows":[]})", "t.json: field 1 has no \"name\"."},
      {R"({"fields":[{"name":"a"},{"name":"A"}],"rows":[]})",
       "t.json: Duplicate field name \"A\"."},
      {R"({"fields":[{"name":"a","type":"integer"}],"rows":[[1,2]]})",
       "t.json: row 1 has 2 values for 1 field."},
      {R"({"fields":[{"name":"a","type":"integer"}],"rows":[{"b":1}]})",
       "t.json: row 1: unknown field \"b\"."},
      {R"({"fields":[{"name":"a","type":"integer"}],"rows":[[1.5]]})",
       "t.json: row 1, field \"a\": 1.5 does not fit an integer field."},
      {R"({"fields":[{"name":"a","type":"smallint"}],"rows":[[99999]]})",
       "t.json: row 1, field \"a\": 99999 is out of range for a smallint field."},
      {R"({"fields":[{"name":"a","type":"date"}],"rows":[["31.1.2024"]]})",
       "t.json: row 1, field \"a\": \"31.1.2024\" is not a valid date (YYYY-MM-DD)."},
      {R"({"fields":[{"name":"a","type":"float"}],"rows":[[true]]})",
       "t.json: row 1, field \"a\": a Boolean does not fit a float field."},
      // Former bugs
      {"[{\"a\":1E400}]", "t.json: invalid JSON: number overflow parsing '1E400'."},
  };
  for (const auto& C : kCases) {
    try {
      ParseJsonDataSet(C.Json, u"", u"t.json");
      // Reached only if the parser accepted the text. Exceptions of other types are not caught
      // here and fail the test, so bad input has to end in EDataSetError.
      ADD_FAILURE() << "accepted: " << C.Json;
    } catch (const EDataSetError& E) {
      EXPECT_EQ(E.what(), std::string(C.Message)) << C.Json;
    }
  }
}

}  // namespace
