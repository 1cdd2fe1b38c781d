// Theme-data removal: cuts the "{\*\themedata" group that word processors append to RTF files,
// and everything after it, out of a template file. Toolkit-free; the main window and the CLI
// call it once per file.
#pragma once

#include <string>

// The backup path of Path: its extension replaced by ".bup" (appended when it has none).
std::u16string ThemeDataBackupPath(const std::u16string& Path);

// With Backup, first copies Path to ThemeDataBackupPath(Path), replacing an existing backup;
// a failed copy is ignored. Then, when the file holds the marker (exact case), replaces it with
// its bytes before the first marker followed by "}" and returns true; the bytes before the
// marker stay exactly as they were. Without the marker the file is not rewritten and the
// result is false. The new content goes to a temporary file that is renamed over the original
// (keeping its permissions), so a failed write leaves the original untouched.
// Throws Exception "Cannot open file ..." when the file cannot be read and
// "Error during saving file ..." when it cannot be written.
bool ClearThemeData(const std::u16string& Path, bool Backup);
