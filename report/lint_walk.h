// The walk behind lint and the template contract: every tag as the run's evaluate pass meets
// it, with what it is and where it stands. Internal to the engine.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "report/lint.h"
#include "report/lint_source.h"

class DEZIDizezu2;
class TDataSet;

// What a tag is to the run.
enum TTagRole {
  trInfo,
  trInclude,
  trIf,
  trElseIf,
  trEndIf,
  trIif,
  trElseIif,
  trEndIif,
  trScan,
  trScanEntry,
  trScanFooter,
  trEndScan,
  trMove,
  trPicture,
  trBarcode,
  trResetCalc,
  trDefVar,
  trListAllFields,
  trFormatOnly,
  trSepList,
  trFirstValue,
  trCase,
  trNumToText,
  trString,
  trCalc,
  trField,
  trVariable,
  trUnknownName,
  trUnknownFunction,
  trElse,
  trShort,
  trBracket,
};

struct TLintTag {
  size_t Start = 0, End = 0;  // in the source text: opening delimiter, past the closing one
  std::u16string Text;        // as the evaluator reads it: codes out, escapes decoded, trimmed
  std::u16string Name;        // without its format part (value tags)
  std::u16string Format;      // the format part (value tags)
  TTagRole Role = trShort;
  unsigned Damage = 0;      // what a word processor did to it (tagtext::TDamage bits)
  bool Unreadable = false;  // the repair cannot read it: the run takes it as written
  std::u16string Reason;    // why not
  bool PassedOver = false;  // its text after the repair is none the evaluate pass reads
  int Line = 0, Column = 0;
};

// Walks Rep's template and fills Problems (with data when DataSets is not empty) and Contract.
// Either may be null.
void WalkTemplate(DEZIDizezu2& Rep, std::span<TDataSet* const> DataSets, TLintReport* Report,
                  TTemplateContract* Contract);
