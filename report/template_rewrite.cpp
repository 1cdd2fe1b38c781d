/*
 * Turns the results of the platform's whole-file read, atomic write and copy into exceptions with
 * a readable message. The message parts are joined by carriage returns, and the read and the write
 * end with the platform's own reason. The functions share no state, so a caller that wants a
 * backup has to copy the file before replacing it.
 */
#include "report/template_rewrite.h"

#include <optional>

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace {

constexpr std::u16string_view kCannotOpenFile = u"Cannot open file \"%s\".";
constexpr std::u16string_view kFileNotExist = u"File not exist (probably).";
constexpr std::u16string_view kErrorSaving = u"Error during saving file \"%s\".";
constexpr std::u16string_view kNoAccess =
    u"You do not have access rights, target directory does not exist or target file is "
    u"already opened in other application.";

std::u16string SavingFailed(const std::u16string& Path) {
  return FormatMessageS(kErrorSaving, Path) + u"\r" + std::u16string(kNoAccess);
}

}  // namespace

std::string ReadTemplateBytes(const std::u16string& Path) {
  std::string Reason;
  std::optional<std::string> Bytes = ReadWholeFile(Path, TInputKind::Template, &Reason);
  if (!Bytes)
    throw Exception(FormatMessageS(kCannotOpenFile, Path) + u"\r" + std::u16string(kFileNotExist) +
                    u"\r" + FromUtf8(Reason));
  return std::move(*Bytes);
}

void ReplaceTemplateBytes(const std::u16string& Path, std::string_view Bytes) {
  std::string Reason;
  if (!WriteFileAtomic(Path, Bytes, &Reason))
    throw Exception(SavingFailed(Path) + u"\r" + FromUtf8(Reason));
}

void BackUpTemplate(const std::u16string& Path, const std::u16string& Backup) {
  // Only success or failure comes back from the copy, so this message names the backup path but
  // carries no further reason.
  if (!CopyFileReplace(Path, Backup)) throw Exception(SavingFailed(Backup));
}
