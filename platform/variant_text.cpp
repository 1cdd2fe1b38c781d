// Variant conversions. The texts follow the platform: a float in the general 15-digit format,
// a date-time as "c" formats it, Booleans as "True"/"False".
#include <cmath>
#include <string>

#include "platform/format.h"
#include "platform/text.h"
#include "platform/utf.h"
#include "platform/variant.h"

namespace {

const char* TypeName(TVarType T) {
  switch (T) {
    case vtNull:
      return "Null";
    case vtInteger:
      return "Int64";
    case vtFloat:
      return "Double";
    case vtDateTime:
      return "Date";
    case vtBoolean:
      return "Boolean";
    default:
      return "String";
  }
}

// Returns the exception instead of throwing it; the conversions below throw it with the name of
// the type they aimed at. A null on its way to a float reads "Could not convert variant of type
// (Null) into type (Double)".
EVariantError CannotConvert(const TVariant& V, const char* Target) {
  return EVariantError(std::string("Could not convert variant of type (") + TypeName(V.Type()) +
                       ") into type (" + Target + ")");
}

// The words True and False read from a string variant with spaces around them only, as the
// variant rules have them; a tab or a line break makes the text no Boolean.
std::u16string_view TrimSpaces(std::u16string_view S) {
  return TrimIf(S, [](char16_t C) { return C == u' '; });
}

}  // namespace

std::u16string VarToStr(const TVariant& V, const TFormatSettings& FS) {
  switch (V.Type()) {
    case vtNull:
      return u"";
    case vtInteger:
      return FromUtf8(std::to_string(V.Int()));
    case vtFloat:
      return FloatToStr(V.Float(), FS);
    case vtDateTime:
      return DateTimeToStr(V.DateTimeValue(), FS);
    case vtBoolean:
      return V.Bool() ? u"True" : u"False";
    default:
      return V.Str();
  }
}

std::u16string VarToStr(const TVariant& V) {
  return VarToStr(V, DefaultFormatSettings());
}

// The shared numeric path: VarToFloat, VarToInt64, VarToBool and VarToDateTime come here once
// their own special cases are settled, and turn false into an exception. A null returns false
// before Value is touched.
bool TryVarToFloat(const TVariant& V, double& Value, const TFormatSettings& FS) {
  switch (V.Type()) {
    case vtNull:
      return false;
    case vtInteger:
      Value = double(V.Int());
      return true;
    case vtFloat:
      Value = V.Float();
      return true;
    case vtDateTime:
      Value = V.DateTimeValue();
      return true;
    case vtBoolean:
      Value = V.Bool() ? -1.0 : 0.0;
      return true;
    default: {
      // The untrimmed text is tried as a number first; the words are compared only when that
      // fails, and give the same -1 and 0 as a real Boolean.
      if (TryStrToFloat(V.Str(), Value, FS)) return true;
      std::u16string_view S = TrimSpaces(V.Str());
      if (EqualsAsciiNoCase(S, u"True")) return Value = -1.0, true;
      if (EqualsAsciiNoCase(S, u"False")) return Value = 0.0, true;
      return false;
    }
  }
}

double VarToFloat(const TVariant& V, const TFormatSettings& FS) {
  double R;
  if (!TryVarToFloat(V, R, FS)) throw CannotConvert(V, "Double");
  return R;
}

int64_t VarToInt64(const TVariant& V, const TFormatSettings& FS) {
  if (V.Type() == vtInteger) return V.Int();
  if (V.Type() == vtString) {
    int64_t I;
    // Whole numbers are read without passing through a double, which holds 53 bits exactly:
    // 9007199254740993 would come back as 9007199254740992.
    if (TryStrToInt64(V.Str(), I)) return I;
  }
  double R;
  // The bound stays just under 2^63, about 9.22e18, so that the cast below cannot overflow.
  // Written as a negated "less than", the test also rejects NaN, for which the comparison is
  // false.
  if (!TryVarToFloat(V, R, FS) || !(std::fabs(R) < 9.2e18)) throw CannotConvert(V, "Int64");
  // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
  // gives 4.
  return int64_t(std::nearbyint(R));
}

bool VarToBool(const TVariant& V, const TFormatSettings& FS) {
  if (V.Type() == vtBoolean) return V.Bool();
  if (V.Type() == vtString) {
    std::u16string_view S = TrimSpaces(V.Str());
    if (EqualsAsciiNoCase(S, u"True")) return true;
    if (EqualsAsciiNoCase(S, u"False")) return false;
  }
  double R;
  if (!TryVarToFloat(V, R, FS)) throw CannotConvert(V, "Boolean");
  return R != 0;
}

double VarToDateTime(const TVariant& V, const TFormatSettings& FS) {
  // A string is read as a date or rejected; it never falls through to the numeric path. Other
  // kinds do, so True becomes day -1, which is 1899-12-29.
  if (V.Type() == vtString) {
    double R;
    if (TryStrToDateTime(V.Str(), R, FS)) return R;
    throw CannotConvert(V, "Date");
  }
  double R;
  if (!TryVarToFloat(V, R, FS)) throw CannotConvert(V, "Date");
  return R;
}
