/*
 * Finds the running program's path and derives from it where the settings file goes. The path
 * comes from the override if one is set, otherwise from the /proc link, and is looked up anew on
 * each call, so an override takes effect at once. DefaultSettingsFile joins the pieces: beside the
 * executable when that folder is writable and not a system one, else in the user's configuration
 * folder. Directories are passed around with their closing "/", so names are appended directly.
 */
#include "propsave/app_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/utf.h"

namespace {

std::u16string& ExePathOverride() {
  static std::u16string Path;
  return Path;
}

std::u16string DirectoryOf(const std::u16string& Path) {
  size_t Slash = Path.rfind(u'/');
  return Slash == std::u16string::npos ? std::u16string(u"./") : Path.substr(0, Slash + 1);
}

}  // namespace

std::u16string ExecutablePath() {
  if (!ExePathOverride().empty()) return ExePathOverride();
  std::error_code Ec;
  std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Ec);
  return Ec ? std::u16string() : FromUtf8(Exe.string());
}

void OverrideExecutablePath(std::u16string Path) {
  ExePathOverride() = std::move(Path);
}

std::u16string AppDirectory() {
  return DirectoryOf(ExecutablePath());
}

bool HasDirectoryPart(std::u16string_view Name) {
  return Name.find(u'/') != std::u16string_view::npos;
}

bool IsDirectoryWritable(const std::u16string& Dir) {
  std::string P = PathToUtf8(Dir);
  // Creating an entry in a directory takes search permission as well as write permission, hence
  // X_OK beside W_OK.
  return !P.empty() && DirectoryExists(Dir) && ::access(P.c_str(), W_OK | X_OK) == 0;
}

std::u16string UserConfigDirectory() {
  std::string Base;
  if (const char* Xdg = std::getenv("XDG_CONFIG_HOME"); Xdg && Xdg[0] == '/') {
    Base = Xdg;
  } else {
    const char* Home = std::getenv("HOME");
    if (!Home || !*Home)
      if (const passwd* Pw = ::getpwuid(::getuid())) Home = Pw->pw_dir;
    Base = std::string(Home ? Home : "") + "/.config";
  }
  // Adds the slash only where it is missing: "/cfg" and "/cfg/" both lead to "/cfg/tagsift/".
  if (Base.empty() || Base.back() != '/') Base += '/';
  return FromUtf8(Base + "tagsift/");
}

bool IsSystemProgramFolder(std::u16string_view Dir) {
  // Whole strings are compared, so Dir needs its closing "/", and folders below these do not
  // count.
  for (std::u16string_view System :
       {u"/usr/bin/", u"/usr/local/bin/", u"/bin/", u"/usr/sbin/", u"/usr/local/sbin/", u"/sbin/"})
    if (Dir == System) return true;
  return false;
}

std::u16string DefaultSettingsFile(bool Compressed) {
  std::u16string Exe = ExecutablePath();
  std::u16string Ext = Compressed ? u".ini.compress" : u".ini";
  std::u16string Dir = DirectoryOf(Exe);
  // An installed program never writes into the system's program folder, even run by root.
  if (!IsSystemProgramFolder(Dir) && IsDirectoryWritable(Dir)) return Exe + Ext;
  // Dir is a prefix of Exe, so cutting its length leaves the bare file name: "/usr/bin/app" gives
  // "app".
  return UserConfigDirectory() + Exe.substr(Dir.size()) + Ext;
}

bool ForceDirectories(const std::u16string& Dir) {
  std::error_code Ec;
  std::filesystem::create_directories(std::filesystem::path(PathToUtf8(Dir)), Ec);
  // The answer comes from looking at the directory, not from Ec, so one that was already there
  // counts as success.
  return DirectoryExists(Dir);
}
