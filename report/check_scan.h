// The check over a template's bytes. Under a single-byte ANSI code page each byte of the file is
// one character, and all the check looks for (backslashes, braces, CR, LF, letters, digits) is
// the same ASCII in every such page: line ends are deleted, picture groups passed over and tags
// found on the bytes themselves, and only the text of each tag is decoded. A large template is
// then held once, at its own size, instead of as UTF-16 twice as large.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/report_run.h"

namespace engine {

struct TCheckBytes {
  std::string Text;  // the template's bytes; for RTF with line ends deleted as the clean-up does
  const char16_t* Table = nullptr;  // the ANSI code page's decoding of a byte
  // The picture groups ([start, end) in Text) as the line ends were deleted around them.
  std::vector<std::pair<size_t, size_t>> PictureGroups;
};

// Reads Rep's template for the check. Answers nullopt when the check has to read it as decoded
// text instead: the ANSI code page has characters of more than one byte, the file cannot be read
// (the decoded reading then reports why), or, with Extract, field pictures are to be escaped.
// Throws TReportException for an RTF template with a picture group without its end; Failed then
// holds the template as the decoded reading would (read, nothing replaced).
std::optional<TCheckBytes> ReadCheckBytes(const TReportRun& Rep, bool Extract,
                                          std::u16string& Failed);

// Adds each tag of Text to Tags and why it is suspicious to Reasons (either may be null), as the
// collect callbacks do over the stretches between picture groups; hex escapes are bytes of
// CodePage. Throws TReportException for a picture group without its end, after the tags before
// it were added; Failed then holds Text decoded.
void CollectCheckTags(const TReportRun& Rep, const TCheckBytes& Text, bool Extract, int CodePage,
                      TStrings* Tags, TStrings* Reasons, std::u16string& Failed);

}  // namespace engine
