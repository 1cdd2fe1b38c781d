// RTF to the plain text a rich-text control shows for it: the document's characters with
// paragraphs separated by CR LF, tabs as TAB, table cells separated by TAB and rows ended by
// CR LF; font tables, style sheets, pictures, field instructions and every other destination
// left out; field results kept. \'xx bytes are decoded in the code page of the current font's
// character set (else \ansicpg, else the ANSI code page); \uN gives the character and skips
// the \ucN fallback characters that follow it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

class ERtfToTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The final result of the memo's "plain" preparation: lines separated by CR LF and no line
// break after the last line (the RTF's closing \par ends the last line rather than starting
// an empty one; a text that ends with an empty paragraph keeps one CR LF). Text that does not
// start with "{\rtf" is taken as plain text, its line breaks (CR LF, CR or LF) made CR LF.
// Each character of Rtf above U+007F stands for itself. Reading ends with the outermost group;
// a group left open at the end of the text is closed there. Throws ERtfToTextError for groups
// nested deeper than 100 000 levels.
std::u16string RtfToPlainText(std::u16string_view Rtf);
