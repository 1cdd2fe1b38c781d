// Records of the engine that later stages fill in: a registered running aggregate, the options
// of one scan section, and the parameters of the FormatText / ReplaceText call being applied.
// Complete types here so that the component can own them by value or by unique_ptr.
#pragma once

#include <string>

// One registered running aggregate of an expression over one dataset. The group is the
// stretch since the total was last registered (Count 0: empty); the Grand values run from the
// first registration.
struct TCalcField {
  bool Init = false;    // the total has received its first value
  int DSindex = -1;     // dataset whose section updates it; -1 for a section without one
  std::u16string Name;  // as registered, upper case
  std::u16string Expression;  // upper case
  double Max = 0, GrandMax = 0;
  double Min = 0, GrandMin = 0;
  double Sum = 0, GrandSum = 0;
  int Count = 0, GrandCount = 0;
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
