// The in-memory settings store: sections of "name=value" lines, read from and written to an
// INI-style text file (docs/settings_file.md), plus TMemIniFileEx with the compressed form.
//
// Lookups of sections and names ignore letter case and find the first match; a repeated
// section header starts a second section of the same name. Each section keeps a hash of its
// line names so that reading, writing and deleting a key does not walk the section.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text_encoding.h"

class TIniSection {
 public:
  explicit TIniSection(std::u16string Name) : FName(std::move(Name)) {}

  const std::u16string& Name() const { return FName; }
  // Number of stored lines; the section counts as existing only while this is not zero.
  size_t LineCount() const { return FLive; }

  // Text after the first "=" of the first line named Ident.
  std::optional<std::u16string_view> FindValue(std::u16string_view Ident) const;
  // Replaces the first line named Ident by Ident "=" Value, else appends that line.
  void SetValue(std::u16string_view Ident, std::u16string_view Value);
  // Removes the first line named Ident; false when there is none.
  bool DeleteValue(std::u16string_view Ident);
  // Appends a line as it is (a line without "=" has no name and is found by no lookup).
  void AppendLine(std::u16string Line);

  template <class F>
  void ForEachLine(F&& Fn) const {
    for (size_t I = 0; I < FLines.size(); ++I)
      if (!FDead[I]) Fn(std::u16string_view(FLines[I]));
  }

 private:
  const std::vector<size_t>* Positions(std::u16string_view Ident) const;
  void IndexLine(size_t Pos);
  void Compact();

  std::u16string FName;
  // Deleted lines stay as tombstones until they outnumber the live ones, so positions in the
  // name index stay valid and deleting is not a shift of the whole section.
  std::vector<std::u16string> FLines;
  std::vector<char> FDead;
  // Upper-cased name -> positions of the lines with that name, in order.
  std::unordered_map<std::u16string, std::vector<size_t>> FByName;
  size_t FLive = 0;
};

class TMemIniFile {
 public:
  // Reads FileName at once when it is not empty and exists (an absent file gives an empty
  // store). Encoding teNone means detection by byte-order mark. Throws Exception
  // ("Cannot open file ...") when an existing file cannot be read.
  explicit TMemIniFile(std::u16string FileName, TTextEncoding Encoding = teNone);
  virtual ~TMemIniFile() = default;
  TMemIniFile(const TMemIniFile&) = delete;
  TMemIniFile& operator=(const TMemIniFile&) = delete;

  const std::u16string& FileName() const { return FFileName; }
  // Retargets the store without reading anything.
  void Rename(std::u16string FileName) { FFileName = std::move(FileName); }
  TTextEncoding Encoding() const { return FEncoding; }

  bool SectionExists(std::u16string_view Section) const;
  bool ValueExists(std::u16string_view Section, std::u16string_view Ident) const;
  std::u16string ReadString(std::u16string_view Section, std::u16string_view Ident,
                            std::u16string_view Default) const;
  void WriteString(std::u16string_view Section, std::u16string_view Ident,
                   std::u16string_view Value);
  void DeleteKey(std::u16string_view Section, std::u16string_view Ident);
  void EraseSection(std::u16string_view Section);
  // Erases every section (duplicates included) for whose name Pred is true.
  void EraseSectionsIf(const std::function<bool(const std::u16string&)>& Pred);
  void Clear();

  // The stored lines of the first section named Section.
  std::vector<std::u16string> ReadSectionLines(std::u16string_view Section) const;
  // Every section's name in store order, duplicates included.
  std::vector<std::u16string> SectionNames() const;
  // The first section named Section, nullptr when absent.
  const TIniSection* FindSection(std::u16string_view Section) const;
  // Sections in store order.
  const std::vector<std::unique_ptr<TIniSection>>& Sections() const { return FSections; }

  // The plain form: per section "[" name "]", its lines, an empty line; CR LF after each.
  std::u16string GetText() const;
  std::vector<std::u16string> GetLines() const;
  // Replaces the content by reading Text (or each entry of Lines) by the file rules.
  void SetText(std::u16string_view Text);
  void SetLines(const std::vector<std::u16string>& Lines);

  // Writes the plain form to FileName in the store's encoding, replacing the file atomically.
  // Throws Exception when the file cannot be written.
  virtual void UpdateFile();

 private:
  TIniSection* Find(std::u16string_view Section) const;
  TIniSection& FindOrAdd(std::u16string_view Section);
  TIniSection& AddSection(std::u16string Name);
  void AddTextLines(std::u16string_view Text, TIniSection*& Current);
  void Reindex();

  std::u16string FFileName;
  TTextEncoding FEncoding = teNone;
  std::vector<std::unique_ptr<TIniSection>> FSections;
  // Upper-cased name -> index of the first section with that name.
  std::unordered_map<std::u16string, size_t> FByName;
};

class TMemIniFileEx : public TMemIniFile {
 public:
  using TMemIniFile::TMemIniFile;

  // UpdateFile writes the compressed form.
  bool UseCompress = false;

  // Sets UseCompress. When Compress is true and the store's file exists, its content is
  // replaced by the inflated file; when that fails the content read so far stays and, with
  // ShowErr, "Cannot open file "%s"." is shown.
  void SetCompress(bool Compress, bool ShowErr);
  void UpdateFile() override;
  std::u16string GetContentAsString() const { return GetText(); }
  void SetContentAsString(std::u16string_view S) { SetText(S); }
};
