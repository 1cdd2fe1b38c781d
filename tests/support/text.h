// Test texts written as ASCII literals and used where the engine takes UTF-16.
#pragma once

#include <string>

inline std::u16string U16(const std::string& S) {
  return std::u16string(S.begin(), S.end());
}
