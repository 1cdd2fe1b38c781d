// The check reads a template of a single-byte code page as its bytes; under UTF-8 it reads the
// decoded text. For ASCII templates both readings must list the same tags, reasons and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "report/report_run.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

namespace {

struct TCheckResult {
  TStrings All, Suspicious, Reasons;
  std::u16string Error, RepStrAfter;
};

TCheckResult CheckUnder(int CodePage, const std::string& Path, bool Extract) {
  const int Saved = AnsiCodePage();
  SetAnsiCodePage(CodePage);
  DEZIDizezu2 Rep;
  Rep.SetReportFile(U16(Path));
  TCheckResult R;
  R.All = {u"old"};
  try {
    Rep.ExtractCheckTags(&R.All, &R.Suspicious, Extract, &R.Reasons);
  } catch (const TReportException& E) {
    R.Error = E.Message();
  }
  R.RepStrAfter = engine::TReportRun::Of(Rep).RepStr;
  SetAnsiCodePage(Saved);
  return R;
}

}  // namespace

TEST(TagCheckBytes, ListsWhatTheDecodedReadingLists) {
  const struct {
    const char* Name;
    std::string Content;
  } kCases[] = {
      // CR LF inside and between tags, after control words, doubled and at the ends.
      {"crlf.rtf", "{\\rtf1\\ansi\\ansicpg1252 \\\\A.Na\r\nme\\\\ \\b\r\n\\\\A.X\\\\\r\n}"},
      {"joined.rtf", "\\\r\n\\A.Pair\\\r\n\\ \r\r\n\n\\\\B\\\\\r\n"},
      {"word_end.rtf", "\\\\A.P\\cf1\r\nrice\\\\ \\\\A.Q\\\\"},
      // Picture groups: passed over, with line ends and tags inside; \bin data with a brace.
      {"pict.rtf",
       "\\\\A\\\\{\\pict\\pngblip 0a\r\n\\\\B\\\\ff}\\\\C\r\n\\\\{\\pict\\bin3 }}}}\\\\D\\\\"},
      // A picture group the deletion of a line end makes, one without its end, before any tag.
      {"made.rtf", "\\\\A\\\\{\\pi\r\nct 00}\\\\B\\\\"},
      {"made_open.rtf", "\\\\A\\\\{\\pi\r\nct 00\\\\B\\\\"},
      {"open.rtf", "\\\\A\\\\{\\pict 00\\\\B\\\\"},
      {"open.txt", "\\\\A\\\\{\\pict 00\\\\B\\\\"},
      // Damaged tags: splits, escapes, comments, bookmarks, long and passed-over ones.
      {"damage.rtf",
       "{\\rtf1\\ansi\\ansicpg1250 \\\\A.Mno\\u382\\'9estv\\'ed\\\\ \\\\A.{\\*\\bkmkstart x}P\\\\"
       " \\\\A.P{\\*\\annotation \\\\A.Q\\\\}\\\\ \\\\#x\\\\ \\\\@y\\\\ \\\\" +
           std::string(300, 'z') +
           "\\\\ \\\\A.{\\b N}\\cell\\\\ \\\\A.Pr}{\\loch\\cf17\\loch\nice}\\\\}"},
      {"plain.txt", "\\\\A.P\\cf1 x}\\\\\r\n\\\\B\\\\"},
  };
  TTempDir Dir;
  for (const auto& C : kCases) {
    const std::string Path = Dir.Write(C.Name, C.Content);
    for (bool Extract : {false, true}) {
      const TCheckResult Bytes = CheckUnder(1252, Path, Extract);
      const TCheckResult Decoded = CheckUnder(65001, Path, Extract);
      const std::string Label = std::string(C.Name) + (Extract ? " extract" : "");
      EXPECT_EQ(Bytes.All, Decoded.All) << Label;
      EXPECT_EQ(Bytes.Suspicious, Decoded.Suspicious) << Label;
      EXPECT_EQ(Bytes.Reasons, Decoded.Reasons) << Label;
      EXPECT_EQ(Bytes.Error, Decoded.Error) << Label;
      EXPECT_EQ(Bytes.RepStrAfter, Decoded.RepStrAfter) << Label;
    }
  }
}
