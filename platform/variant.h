// A value as the engine, the settings file and the dialogs pass it around: null, integer,
// floating value, date-time (day number from 1899-12-30 with the time as fraction),
// Boolean or text. The kind decides how the value turns into text (variant_text.cpp).
#pragma once

#include <cstdint>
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
