// A compact dump of a dataset for table tests: "Name:type,..." then one line per record with
// the values separated by "|": "~" for null, dates as YYYY-MM-DD[ hh:mm:ss], blobs as
// "<n bytes>".
#pragma once

#include <string>

#include "data/dataset.h"
#include "data/value_text.h"
#include "platform/utf.h"

inline std::string DumpDataSet(TDataSet& DS) {
  std::string Out;
  for (int I = 0; I < DS.FieldCount(); ++I)
    Out += (I ? "," : "") + ToUtf8(DS.Fields(I).FieldName()) + ":" +
           FieldTypeName(DS.Fields(I).DataType());
  for (DS.First(); !DS.Eof(); DS.Next()) {
    Out += "\n";
    for (int I = 0; I < DS.FieldCount(); ++I) {
      TField& F = DS.Fields(I);
      if (I) Out += "|";
      if (F.IsNull()) {
        Out += "~";
        continue;
      }
      TVariant V = F.Value();
      if (F.DataType() == ftBlob || F.DataType() == ftGraphic)
        Out += "<" + std::to_string(F.AsBytes().size()) + " bytes>";
      else if (V.Type() == vtDateTime)
        Out += IsoDateTimeText(V.DateTimeValue(), F.DataType());
      else if (V.Type() == vtFloat)
        Out += PlainNumberText(V.Float());
      else if (V.Type() == vtBoolean)
        Out += V.Bool() ? "true" : "false";
      else if (V.Type() == vtInteger)
        Out += std::to_string(V.Int());
      else
        Out += ToUtf8(V.Str());
    }
  }
  return Out;
}
