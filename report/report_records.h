// Records of the engine that later stages fill in: a registered running aggregate, the options
// of one scan section, and the parameters of the FormatText / ReplaceText call being applied.
// Complete types here so that the run state (report_run.h) can own them by value or by
// unique_ptr.
#pragma once

#include <cstdint>
#include <string>

// One registered running aggregate of an expression over one dataset. The group is the
// stretch since the total was last registered (Count 0: empty); the Grand values run from the
// first registration.
struct TCalcField {
  bool Init = false;          // the total has received its first value
  int DSindex = -1;           // dataset whose section updates it; -1 for a section without one
  std::u16string Name;        // as registered, upper case
  std::u16string Expression;  // upper case
  double Max = 0, GrandMax = 0;
  double Min = 0, GrandMin = 0;
  double Sum = 0, GrandSum = 0;
  int Count = 0, GrandCount = 0;
};

// The parsed options of one scan section (the start tag's options; see docs/templates.md).
struct TScanInfo {
  std::u16string DS;         // the dataset letter of the closing tags; empty for none
  int DSindex = -1;          // 0..25, -1 for a section without a dataset
  std::u16string WhileCond;  // false before a record ends the section
  std::u16string SkipCond;   // true skips the record
  std::u16string Sep;        // written between two records, before the break
  bool NewLine = false;
  bool NewPar = false;
  bool NewCol = false;
  bool NewPage = false;
  bool NoIfEmpty = false;  // nothing at all when the dataset has no record
  bool NoFirst = false;    // the dataset is not moved to its first record first
  int MinRows = 0;         // padded with empty rows up to this many
  int MaxRows = 0;         // 0: no limit
};

// The parameters of the FormatText or ReplaceText call being applied.
struct TSeekInfo {
  uint8_t Action = 0;  // 1 format, 2 replace
  std::u16string OldText;
  std::u16string NewText;      // replace: the replacement, notation converted
  std::u16string SeekFrom;     // the search in a stretch starts at its first occurrence
  std::u16string SeekTo;       // and ends where this text first follows
  std::u16string SetFrmStart;  // format: codes written before each match
  std::u16string SetFrmStop;   // and after it
  bool WholeWord = false;
};
