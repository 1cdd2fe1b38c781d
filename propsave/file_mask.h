// File-mask matching for section names: "*" matches any run of characters, "?" exactly one,
// "[a-c]" or "[xyz]" one character from the set, "[!...]" one character outside it. Letter
// case is ignored. A "[" without its closing "]" stands for itself.
#pragma once

#include <string_view>

bool MatchesMask(std::u16string_view Name, std::u16string_view Mask);
