// Records of the engine that later stages fill in: a registered running aggregate, the options
// of one scan section, and the parameters of the FormatText / ReplaceText call being applied.
// Complete types here so that the component can own them by value or by unique_ptr.
#pragma once

#include <string>

// One registered running aggregate of an expression over one dataset.
struct TCalcField {
  std::u16string Name;
};

// The parsed options of one scan section.
struct TScanInfo {
  int DataSetIndex = -1;
};

// The parameters of the FormatText or ReplaceText call being applied.
struct TSeekInfo {
  std::u16string FindText;
  std::u16string ReplaceWith;
};
