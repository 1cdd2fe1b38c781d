// The text of a field's value. The edit text (Text, AsString) writes numbers and dates the way
// the process-wide format settings do; the display text applies the field's DisplayFormat
// (numbers, dates), EditMask (strings) or DisplayValues (Booleans).
#include "data/dataset.h"
#include "platform/format.h"
#include "platform/utf.h"

std::u16string TField::ValueText(bool Display) const {
  TVariant V = Value();
  const TFormatSettings& FS = DefaultFormatSettings();
  switch (V.Type()) {
    case vtNull:
      return std::u16string();
    case vtString:
      if (Display && !FEditMask.empty() && (FDataType == ftString || FDataType == ftWideString))
        return FormatMaskText(FEditMask, V.Str(), FS);
      return V.Str();
    case vtInteger:
      if (Display && !FDisplayFormat.empty())
        return FormatFloat(FDisplayFormat, double(V.Int()), FS);
      return FromUtf8(std::to_string(V.Int()));
    case vtFloat:
      if (Display && !FDisplayFormat.empty()) return FormatFloat(FDisplayFormat, V.Float(), FS);
      return FloatToStr(V.Float(), FS);
    case vtDateTime: {
      double D = V.DateTimeValue();
      if (Display && !FDisplayFormat.empty()) return FormatDateTime(FDisplayFormat, D, FS);
      if (FDataType == ftDate) return DateToStr(D, FS);
      if (FDataType == ftTime) return TimeToStr(D, FS);
      return DateTimeToStr(D, FS);
    }
    case vtBoolean: {
      std::u16string_view Values = FDisplayValues;
      size_t Semi = Values.find(u';');
      if (!Display || Semi == std::u16string_view::npos) return V.Bool() ? u"True" : u"False";
      return std::u16string(V.Bool() ? Values.substr(0, Semi) : Values.substr(Semi + 1));
    }
  }
  return std::u16string();
}
