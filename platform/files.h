// File access the way the engine and the settings file need it. Paths are UTF-16 like every
// other text of the engine; they go to the file system as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reads the whole file (shared with other readers and writers: Linux never locks).
// Empty optional when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::u16string& Path);

// Replaces Path with Bytes through a temporary file in the same folder, renamed over the
// original only when complete; an existing file keeps its permissions. On failure the
// original is untouched, the temporary file is removed, and false is returned.
bool WriteFileAtomic(const std::u16string& Path, std::string_view Bytes);

// Appends Bytes to Path, creating it when missing. False on failure.
bool AppendToFile(const std::u16string& Path, std::string_view Bytes);

bool FileExists(const std::u16string& Path);
bool DirectoryExists(const std::u16string& Path);
// Copies Source over Target (replacing it). False on failure.
bool CopyFileReplace(const std::u16string& Source, const std::u16string& Target);

std::string PathToUtf8(const std::u16string& Path);
