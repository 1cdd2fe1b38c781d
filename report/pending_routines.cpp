// Placeholders for the routines that later stages of the engine build: scan sections,
// conditions, the info block and included files, calculations, pictures, barcodes and numbers
// in words. Each stage deletes its placeholders here as it adds the real routines.
//
// A placeholder that produces text throws ERoutinePending, so the tag evaluator leaves the tag
// as written (as it does for every tag it does not handle) and the block loop leaves a
// section's or an inline-if block's start tag as written and goes on behind it. The passes
// that only change the text in place (conditions, info block, included files) change nothing.
#include "report/RTFReport2.h"
#include "report/engine_internal.h"

std::u16string DEZIDizezu2::ProcessScan(std::u16string_view&) { throw ERoutinePending{"ProcessScan"}; }

std::u16string DEZIDizezu2::ProcessInlineIf(std::u16string_view&) {
  throw ERoutinePending{"ProcessInlineIf"};
}

void DEZIDizezu2::ProcessConditions(TConditionKind, std::u16string&) {}

void DEZIDizezu2::ReadInfoBlocks() {}

void DEZIDizezu2::InsertFiles() {}

std::u16string DEZIDizezu2::EvaluateCase(std::u16string_view) { throw ERoutinePending{"EvaluateCase"}; }

std::u16string DEZIDizezu2::FormatCalcValue(std::u16string_view, std::u16string_view) {
  throw ERoutinePending{"FormatCalcValue"};
}

std::u16string DEZIDizezu2::ProcessNumToTextTag(std::u16string_view, std::u16string_view) {
  throw ERoutinePending{"ProcessNumToTextTag"};
}

std::u16string DEZIDizezu2::ProcessPictureTag(std::u16string_view) {
  throw ERoutinePending{"ProcessPictureTag"};
}

std::u16string DEZIDizezu2::ProcessBarcodeTag(std::u16string_view) {
  throw ERoutinePending{"ProcessBarcodeTag"};
}

// Complete already (the running totals hold nothing else); it belongs with the calculations.
void DEZIDizezu2::ClearCalcFields() {
  cf = nullptr;
  while (!LCalcField.empty()) LCalcField.pop_back();
}

bool DEZIDizezu2::IsPictureField(const TField&) { throw ERoutinePending{"IsPictureField"}; }

std::u16string DEZIDizezu2::BuildPictureRTF(int, TField*, std::u16string_view, TBitmap*,
                                            std::u16string_view) {
  throw ERoutinePending{"BuildPictureRTF"};
}
