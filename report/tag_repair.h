// Writing the tag repair back into a template file: each tag a word processor damaged becomes
// one clean run of its typed text, and everything that was inside it and is not text (formatting
// codes, "}{" splits, bookmarks, comments) stands in front of it, as a render reads the tag.
// The file then renders the same report and shows the same text in a word processor, and the
// old rules read its tags too. Toolkit-free; the CLI's repair command calls it per file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/tag_text.h"

struct TTemplateRepair {
  std::string Bytes;  // the repaired file; empty when nothing was rewritten
  int Repaired = 0;   // tags rewritten
  // Tags left as they stand, each with its reason: those the reading cannot repair, those whose
  // text cannot be written inside a tag, and tags in hyperlink addresses.
  std::vector<TTagDiagnosis> Left;
};

// Repairs the bytes of an RTF template read with the ANSI code page (its hex escapes through
// its \ansicpg, as a render reads them). A file that is no RTF text is left alone.
TTemplateRepair RepairTemplateBytes(std::string_view File);

// Reads Path, repairs it and, unless DryRun or nothing was rewritten, replaces it atomically
// (a backup to ThemeDataBackupPath first when Backup; a failed backup stops before the write).
// Throws Exception "Cannot open file ..." or "Error during saving file ..." as the theme-data
// removal does.
TTemplateRepair RepairTemplateFile(const std::u16string& Path, bool Backup, bool DryRun);
