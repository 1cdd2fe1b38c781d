// The cut works on the file's bytes: the marker is ASCII, so finding it in the bytes equals
// finding it in the decoded text, and the bytes before it never pass through a code page.
#include "report/theme_data.h"

#include <optional>
#include <string_view>

#include "platform/files.h"
#include "report/template_rewrite.h"

namespace {

constexpr std::string_view kMarker = "{\\*\\themedata";

}  // namespace

std::u16string ThemeDataBackupPath(const std::u16string& Path) {
  const size_t Slash = Path.find_last_of(u"/\\");
  const size_t Dot = Path.rfind(u'.');
  if (Dot != std::u16string::npos && (Slash == std::u16string::npos || Dot > Slash))
    return Path.substr(0, Dot) + u".bup";
  return Path + u".bup";
}

bool ClearThemeData(const std::u16string& Path, bool Backup) {
  if (Backup) CopyFileReplace(Path, ThemeDataBackupPath(Path));  // a failed copy is ignored
  std::string Bytes = ReadTemplateBytes(Path);
  const size_t At = Bytes.find(kMarker);
  if (At == std::string::npos) return false;
  Bytes.resize(At);
  Bytes += '}';
  ReplaceTemplateBytes(Path, Bytes);
  return true;
}
