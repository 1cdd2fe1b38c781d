// Reading and replacing a template file for the commands that rewrite templates in place
// (theme-data removal, tag repair), with the messages both give when that fails.
#pragma once

#include <string>
#include <string_view>

// The file's bytes. Throws Exception "Cannot open file ..." with the reason.
std::string ReadTemplateBytes(const std::u16string& Path);

// Replaces the file with Bytes through a temporary file renamed over it (keeping its
// permissions), so a failed write leaves the original untouched. Throws Exception
// "Error during saving file ..." with the reason.
void ReplaceTemplateBytes(const std::u16string& Path, std::string_view Bytes);

// Copies the file to its backup, replacing an older one. Throws Exception "Error during saving
// file ..." naming the backup when the copy fails.
void BackUpTemplate(const std::u16string& Path, const std::u16string& Backup);
