// The text of a field's value: its edit text (Text, AsString) and its display text, which
// applies the field's DisplayFormat, EditMask or DisplayValues.
#include "data/dataset.h"
#include "data/value_text.h"
#include "platform/utf.h"

std::u16string TField::ValueText(bool Display) const {
  TVariant V = Value();
  switch (V.Type()) {
    case vtNull: return std::u16string();
    case vtString: return V.Str();
    case vtInteger: return FromUtf8(std::to_string(V.Int()));
    case vtFloat: return FromUtf8(PlainNumberText(V.Float()));
    case vtDateTime: return FromUtf8(IsoDateTimeText(V.DateTimeValue(), DataType()));
    case vtBoolean: {
      std::u16string_view Values = FDisplayValues;
      size_t Semi = Values.find(u';');
      if (!Display || Semi == std::u16string_view::npos) return V.Bool() ? u"True" : u"False";
      return std::u16string(V.Bool() ? Values.substr(0, Semi) : Values.substr(Semi + 1));
    }
  }
  return std::u16string();
}
