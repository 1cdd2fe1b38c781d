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
