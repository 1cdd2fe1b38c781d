// The cut works on the file's bytes: the marker is ASCII, so finding it in the bytes equals
// finding it in the decoded text, and the bytes before it never pass through a code page.
#include "report/theme_data.h"

#include <optional>
#include <string_view>

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace {

constexpr std::string_view kMarker = "{\\*\\themedata";
constexpr std::u16string_view kCannotOpenFile = u"Cannot open file \"%s\".";
constexpr std::u16string_view kFileNotExist = u"File not exist (probably).";
constexpr std::u16string_view kErrorSaving = u"Error during saving file \"%s\".";
constexpr std::u16string_view kNoAccess =
    u"You do not have access rights, target directory does not exist or target file is "
    u"already opened in other application.";

}  // namespace

std::u16string ThemeDataBackupPath(const std::u16string& Path) {
  const size_t Slash = Path.find_last_of(u"/\\");
  const size_t Dot = Path.rfind(u'.');
  if (Dot != std::u16string::npos && (Slash == std::u16string::npos || Dot > Slash))
    return Path.substr(0, Dot) + u".bup";
  return Path + u".bup";
}

bool ClearThemeData(const std::u16string& Path, bool Backup) {
  if (Backup) CopyFileReplace(Path, ThemeDataBackupPath(Path));
  std::string Reason;
  std::optional<std::string> Bytes = ReadWholeFile(Path, TInputKind::Template, &Reason);
  if (!Bytes)
    throw Exception(FormatMessageS(kCannotOpenFile, Path) + u"\r" + std::u16string(kFileNotExist) +
                    u"\r" + FromUtf8(Reason));
  const size_t At = Bytes->find(kMarker);
  if (At == std::string::npos) return false;
  Bytes->resize(At);
  *Bytes += '}';
  if (!WriteFileAtomic(Path, *Bytes, &Reason))
    throw Exception(FormatMessageS(kErrorSaving, Path) + u"\r" + std::u16string(kNoAccess) + u"\r" +
                    FromUtf8(Reason));
  return true;
}
