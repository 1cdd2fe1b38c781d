// platform/ holds our stand-ins for operating-system services: code pages, format settings
// and formatters, variants, file access, shell and printers, RTF to plain text, bitmaps and
// picture codecs, fonts, barcodes and the UI-services seam, one library per concern (pf_*).
// It is the bottom of the tree: it depends on third-party libraries only (ICU, libpng,
// libjpeg, FreeType, fontconfig, zint), never on another folder of ours and never on Qt.
// This header is the one the others build on.
//
// UTF-8 <-> UTF-16 for the program's edges (command line, JSON, file names, data) and the
// code page 65001. Invalid input becomes U+FFFD, one for each byte that does not begin a
// well-formed sequence; it never throws.
#pragma once

#include <string>
#include <string_view>

std::u16string FromUtf8(std::string_view S);
// FromUtf8(S) appended to Out.
void AppendUtf8(std::u16string& Out, std::string_view S);
// Whether S is well-formed UTF-8: FromUtf8 reads it without a replacement.
bool IsValidUtf8(std::string_view S);
// An unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view S);
// An unpaired surrogate becomes Replacement (at most three bytes), as a code page writes its
// default character.
std::string ToUtf8(std::u16string_view S, std::string_view Replacement);
