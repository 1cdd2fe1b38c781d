// The shortcut of the tag repair for the common split (report/tag_text.h reads the rest).
#pragma once

#include <string_view>

namespace tagtext {

// Whether Raw holds nothing but text and formatting words each ended by a blank (or by the next
// word of a run that ends with one), with at most one brace: the kind of split the old rules
// already read correctly, with the same text as ReadTagText would give.
bool OnlyBlankEndedCodes(std::u16string_view Raw);

}  // namespace tagtext
