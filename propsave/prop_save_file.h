// TPropSaveFile: the component that owns one settings file. It loads the file after the
// owning form has been loaded, offers typed reads and writes on sections and keys (all on a
// memory copy), and writes the file back when it is destroyed. The file's rules are in
// docs/settings_file.md; the in-memory store is TMemIniFileEx (mem_ini_file.h).
//
// Reads made before a store exists give their defaults; writes and erasures throw Exception.
// Failures to write are reported through the UI-services seam (platform/ui.h), never thrown:
// "Error during saving file "%s".", and "Cannot open file "%s"." for a compressed file that
// cannot be inflated.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/text_encoding.h"
#include "platform/variant.h"
#include "propsave/font_value.h"
#include "propsave/mem_ini_file.h"

class TPropSaveFile;

using TPropSaveNotifyEvent = std::function<void(TPropSaveFile* Sender)>;
// Encoding enters as teNone; leaving it so means detection by byte-order mark.
using TGetEncodingEvent = std::function<void(TTextEncoding& Encoding)>;
// The handler may replace Value: the value read is what it leaves, the value written too
// (a null value deletes the key).
using TReadValueEvent = std::function<void(const std::u16string& Section,
                                           const std::u16string& Ident, TVariant& Value)>;
using TWriteValueEvent = TReadValueEvent;

class TPropSaveFile {
 public:
  // Fires the library's general event 1101.
  TPropSaveFile();
  // Unless DisableAll: OnSaveContent, or else SaveFile(""), when a store exists. Withdraws the
  // global registration.
  virtual ~TPropSaveFile();
  TPropSaveFile(const TPropSaveFile&) = delete;
  TPropSaveFile& operator=(const TPropSaveFile&) = delete;

  // The after-loading step, called by the owning form once its design values are set:
  // fills the store (OnLoadContent, else LoadFile("")), then fires general event 1102.
  void Loaded();

  // --- Properties ---
  bool DisableAll() const { return FDisableAll; }
  void SetDisableAll(bool Value) { FDisableAll = Value; }
  const std::u16string& FileName() const { return FFileName; }
  // A non-empty name retargets an existing store without re-reading.
  void SetFileName(std::u16string Value);
  bool CompressFile() const { return FCompressFile; }
  // Also sets the store's UseCompress.
  void SetCompressFile(bool Value);
  bool UseAsGlobalFile() const { return FUseAsGlobalFile; }
  // True (from False) registers this component as OlvexCompConfig.Global_PropSaveFile.
  void SetUseAsGlobalFile(bool Value);

  TGetEncodingEvent OnGetIniFileEncoding;
  TPropSaveNotifyEvent OnLoadContent;
  TPropSaveNotifyEvent OnSaveContent;
  TReadValueEvent OnReadValue;
  TWriteValueEvent OnWriteValue;

  // Decimal separator and date/time formats for floats and date-times; initially the
  // process's DefaultFormatSettings().
  TFormatSettings FormatSettings;

  // The store; null until the first load.
  TMemIniFileEx* IniFile() const { return FIniFile.get(); }

  // --- Files and streams ---
  // Name: AFileName; else the current store's name; else FileName (in AppDirectory when it
  // has no directory part); else DefaultSettingsFile(CompressFile). Rebuilds the store from
  // that file. An existing file that cannot be read throws.
  void LoadFile(const std::u16string& AFileName = {});
  // Write the store; false (with a message, for SaveFile) when writing fails. A non-empty
  // AFileName becomes FileName for good.
  bool SaveFile(const std::u16string& AFileName = {});
  bool SaveFileSilent(const std::u16string& AFileName = {});
  // The whole stream from its start, ANSI text (inflated first with CompressFile).
  void LoadFromStream(std::istream& Source);
  // Unless DisableAll: the plain text in ANSI, deflated with CompressFile.
  void SaveToStream(std::ostream& Dest);
  // Loads the plain file OrigFileName and saves it compressed as DestFileName, to which the
  // component stays bound; the original is deleted (when asked) only after a good save.
  void DoCompressFile(const std::u16string& OrigFileName, const std::u16string& DestFileName,
                      bool DeleteOrigFile);
  // The store's file name, empty without a store.
  std::u16string GetFileName() const;

  // --- Sections ---
  bool SectionExists(const std::u16string& Section) const;
  bool ValueExists(const std::u16string& Section, const std::u16string& Ident) const;
  // Strings receives the section's stored lines ("name=value").
  void ReadSection(const std::u16string& Section, std::vector<std::u16string>& Strings) const;
  // Stores each "name=value" entry as it is (no TAB escape, no OnWriteValue).
  void WriteSection(const std::u16string& Section, const std::vector<std::u16string>& Strings);
  void EraseSection(const std::u16string& Section);
  void DeleteKey(const std::u16string& Section, const std::u16string& Ident);
  void Clear();
  void EraseSectionWithMasks(const std::vector<std::u16string>& SectionMasks);
  void EraseSectionExceptMasks(const std::vector<std::u16string>& SectionMasks);
  // The plain form's lines: headers, stored lines, an empty line after each section.
  void GetStrings(std::vector<std::u16string>& List) const;
  void SetStrings(const std::vector<std::u16string>& List);
  // The first section (store order) holding a stored line that matches the mask Line.
  std::u16string GetSectionFromLine(const std::u16string& Line) const;

  // --- Values ---
  // Default's kind decides the conversion; missing or unparsable entries give Default.
  TVariant ReadVariant(const std::u16string& Section, const std::u16string& Ident,
                       const TVariant& Default) const;
  void WriteVariant(const std::u16string& Section, const std::u16string& Ident,
                    const TVariant& Value);
  std::u16string ReadString(const std::u16string& Section, const std::u16string& Ident,
                            const std::u16string& Default) const;
  void WriteString(const std::u16string& Section, const std::u16string& Ident,
                   const std::u16string& Value);
  int ReadInteger(const std::u16string& Section, const std::u16string& Ident, int Default) const;
  void WriteInteger(const std::u16string& Section, const std::u16string& Ident, int Value);
  uint16_t ReadWord(const std::u16string& Section, const std::u16string& Ident,
                    uint16_t Default) const;
  void WriteWord(const std::u16string& Section, const std::u16string& Ident, uint16_t Value);
  bool ReadBool(const std::u16string& Section, const std::u16string& Ident, bool Default) const;
  void WriteBool(const std::u16string& Section, const std::u16string& Ident, bool Value);
  double ReadFloat(const std::u16string& Section, const std::u16string& Ident,
                   double Default) const;
  void WriteFloat(const std::u16string& Section, const std::u16string& Ident, double Value);
  // Date-times are day numbers from 1899-12-30 with the time of day as the fraction.
  double ReadDateTime(const std::u16string& Section, const std::u16string& Ident,
                      double Default) const;
  void WriteDateTime(const std::u16string& Section, const std::u16string& Ident, double Value);

  // Section Key: "ItemsCount" and "Item0".."Item<n-1>". ReadStrings leaves L untouched when
  // the count is absent.
  void WriteStrings(const std::u16string& Key, const std::vector<std::u16string>& L);
  void ReadStrings(const std::u16string& Key, std::vector<std::u16string>& L) const;
  void DeleteStrings(const std::u16string& Key);
  // "ItemsCount" of section Key, at most the section's number of lines; -1 when absent.
  int ItemsCount(const std::u16string& Key) const;
  // Section Key: FontCharset, FontColor, FontName, FontHeight, FontSize, FontStyle; heights
  // and sizes are stored divided by ScaleRatio and read back multiplied by it.
  void WriteFont(const std::u16string& Key, const TFontValue& Font, double ScaleRatio);
  void ReadFont(const std::u16string& Key, TFontValue& Font, double ScaleRatio) const;
  void DeleteFont(const std::u16string& Key);

 private:
  void CreateIniFile(const std::u16string& Name, bool Recreate);
  bool DoSaveFile(const std::u16string& AFileName, bool ShowErr);
  void EraseSectionsByMasks(const std::vector<std::u16string>& Masks, bool Matching);
  TMemIniFileEx& Store() const;

  std::unique_ptr<TMemIniFileEx> FIniFile;
  std::u16string FFileName;
  bool FDisableAll = false;
  bool FCompressFile = false;
  bool FUseAsGlobalFile = false;
};
