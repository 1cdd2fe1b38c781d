// Where the program lives and where its settings file goes by default.
#pragma once

#include <string>
#include <string_view>

// The running executable's full path, from /proc/self/exe (or the override below).
std::u16string ExecutablePath();
// Replaces what ExecutablePath returns, for tests; an empty Path restores /proc/self/exe.
void OverrideExecutablePath(std::u16string Path);

// The executable's directory ending with "/", letter case as on disk.
std::u16string AppDirectory();

// True when a name has a directory part (contains "/").
bool HasDirectoryPart(std::u16string_view Name);

// True when Dir exists and the process may create files in it (access rights, ACLs and
// read-only mounts considered).
bool IsDirectoryWritable(const std::u16string& Dir);

// $XDG_CONFIG_HOME/tagsift/, or ~/.config/tagsift/ when that variable is unset or relative.
std::u16string UserConfigDirectory();

// True for the folders installed programs live in (/usr/bin/, /usr/local/bin/, /bin/, and the
// sbin folders beside them).
bool IsSystemProgramFolder(std::u16string_view Dir);

// The default settings file: the executable's path plus ".ini" (".ini.compress" when
// Compressed). When the executable is an installed program (in a system program folder, or
// in a folder that is not writable), the same name inside UserConfigDirectory().
std::u16string DefaultSettingsFile(bool Compressed);

// Creates Dir and its missing parents. False when it does not exist afterwards.
bool ForceDirectories(const std::u16string& Dir);
