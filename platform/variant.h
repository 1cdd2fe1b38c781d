// A value as the engine, the settings file and the dialogs pass it around: null, integer,
// floating value, date-time (day number from 1899-12-30 with the time as fraction),
// Boolean or text. The kind decides how the value turns into text (variant_text.cpp).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

enum TVarType { vtNull, vtInteger, vtFloat, vtDateTime, vtBoolean, vtString };

// Distinguishes a date-time from a plain float inside the variant.
struct TDateTimeValue {
  double Value = 0;
  bool operator==(const TDateTimeValue&) const = default;
};

class TVariant {
 public:
  TVariant() = default;
  TVariant(int V) : FData(int64_t(V)) {}
  TVariant(int64_t V) : FData(V) {}
  TVariant(double V) : FData(V) {}
  TVariant(TDateTimeValue V) : FData(V) {}
  TVariant(bool V) : FData(V) {}
  TVariant(std::u16string V) : FData(std::move(V)) {}
  TVariant(const char16_t* V) : FData(std::u16string(V)) {}

  static TVariant DateTime(double V) { return TVariant(TDateTimeValue{V}); }

  TVarType Type() const { return TVarType(FData.index()); }
  bool IsNull() const { return Type() == vtNull; }

  // Direct access; the caller has checked Type().
  int64_t Int() const { return std::get<int64_t>(FData); }
  double Float() const { return std::get<double>(FData); }
  double DateTimeValue() const { return std::get<TDateTimeValue>(FData).Value; }
  bool Bool() const { return std::get<bool>(FData); }
  const std::u16string& Str() const { return std::get<std::u16string>(FData); }

  bool operator==(const TVariant&) const = default;

 private:
  std::variant<std::monostate, int64_t, double, TDateTimeValue, bool, std::u16string> FData;
};

// ---- Conversions as the platform makes them (variant_text.cpp, in pf_format) ----

struct TFormatSettings;

// Raised when a value cannot be converted: "Could not convert variant of type (String) into
// type (Double)" and the like.
class EVariantError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Null: empty; integer: decimal; float: general format with 15 significant digits; date-time:
// short date and long time (the time left out at midnight); Boolean: "True" / "False".
std::u16string VarToStr(const TVariant& V, const TFormatSettings& FS);
// The same with DefaultFormatSettings().
std::u16string VarToStr(const TVariant& V);

// Numbers: strings are read with FS (StrToFloat); True is -1 and False 0 as the platform
// counts them; a date-time is its day number; null cannot be converted.
bool TryVarToFloat(const TVariant& V, double& Value, const TFormatSettings& FS);
double VarToFloat(const TVariant& V, const TFormatSettings& FS);
// Floats round half to even, as the platform rounds them.
int64_t VarToInt64(const TVariant& V, const TFormatSettings& FS);
// Strings "True"/"False" in any case or a number; numbers are true when not 0.
bool VarToBool(const TVariant& V, const TFormatSettings& FS);
// Strings are read with StrToDateTime; numbers are day numbers.
double VarToDateTime(const TVariant& V, const TFormatSettings& FS);
