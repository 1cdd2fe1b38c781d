/*
 * Gives a component typed settings on top of one TMemIniFileEx. Loaded and LoadFile end in
 * CreateIniFile, which builds the store and applies the compression flag; DoSaveFile writes it
 * back. Typed readers pass their default to ReadVariant, whose kind selects the parser, and
 * convert the result because a handler may have changed it; typed writers go through WriteVariant.
 * Without a store, reads work from the defaults while edits through Store() throw. FDisableAll
 * holds back writing to files and streams, not changes in memory.
 */
#include "propsave/prop_save_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <iterator>
#include <ostream>

#include "kitcfg/OlvexCompGlobalCfg.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "propsave/app_dir.h"
#include "propsave/file_mask.h"
#include "propsave/ini_values.h"
#include "propsave/zlib_interface.h"

namespace {

// Results of ReadVariant are converted to the caller's type; an OnReadValue handler may have
// changed the kind, so every kind is accepted.
std::optional<int32_t> VariantToInt(const TVariant& V) {
  switch (V.Type()) {
    case vtInteger:
      return int32_t(V.Int());
    case vtBoolean:
      return V.Bool() ? 1 : 0;
    case vtFloat:
      // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
      return int32_t(std::nearbyint(V.Float()));
    case vtString:
      return IniTextToInt(V.Str());
    default:
      return std::nullopt;
  }
}

std::u16string VariantToText(const TVariant& V, const TFormatSettings& FS) {
  switch (V.Type()) {
    case vtInteger:
      return IniIntToText(V.Int());
    case vtFloat:
      return FloatToStr(V.Float(), FS);
    case vtDateTime:
      return DateTimeToStr(V.DateTimeValue(), FS);
    case vtBoolean:
      // This wording is for callers that ask for text; WriteVariant stores booleans as 1 or 0
      // instead.
      return V.Bool() ? u"True" : u"False";
    case vtString:
      return V.Str();
    default:
      return {};
  }
}

double VariantToFloat(const TVariant& V, double Default, const TFormatSettings& FS) {
  double D = Default;
  switch (V.Type()) {
    case vtInteger:
      return double(V.Int());
    case vtFloat:
      return V.Float();
    case vtDateTime:
      return V.DateTimeValue();
    case vtBoolean:
      return V.Bool() ? 1 : 0;
    case vtString:
      // On failure Default is returned explicitly, so nothing depends on what the parser left in
      // D.
      return TryStrToFloat(V.Str(), D, FS) ? D : Default;
    default:
      return Default;
  }
}

std::u16string ItemKey(std::u16string_view Prefix, size_t Index) {
  return std::u16string(Prefix) + IniIntToText(int64_t(Index));
}

}  // namespace

TPropSaveFile::TPropSaveFile() : FormatSettings(DefaultFormatSettings()) {
  DoOlvexCompGeneralEventSimple(this, geCreated);
}

TPropSaveFile::~TPropSaveFile() {
  if (FIniFile && !FDisableAll) {
    // A destructor must not throw; what a handler raises is shown instead.
    try {
      // A handler replaces the built-in save, so it has to call SaveFile itself if the file is to
      // be written.
      if (OnSaveContent)
        OnSaveContent(this);
      else
        SaveFile();
    } catch (const Exception& E) {
      ShowErrorMessage(E.Message());
    } catch (const std::exception& E) {
      ShowErrorMessage(FromUtf8(E.what()));
    }
  }
  // Released after the handler has run, since the handler may still read and write values.
  FIniFile.reset();
  // Another instance may have become the global one meanwhile; its registration must stay.
  if (OlvexCompConfig.Global_PropSaveFile == this) OlvexCompConfig.Global_PropSaveFile = nullptr;
}

void TPropSaveFile::Loaded() {
  if (OnLoadContent) {
    // The handler starts with a new, empty store without a file name, so that it can fill it from
    // its own source.
    CreateIniFile({}, true);
    OnLoadContent(this);
  } else {
    LoadFile();
  }
  DoOlvexCompGeneralEventSimple(this, geLoaded);
}

void TPropSaveFile::SetFileName(std::u16string Value) {
  FFileName = std::move(Value);
  // An empty name leaves the store's current path alone. Renaming reads nothing, so the values in
  // memory stay and go to the new path on the next save.
  if (!FFileName.empty() && FIniFile) FIniFile->Rename(FFileName);
}

void TPropSaveFile::SetCompressFile(bool Value) {
  FCompressFile = Value;
  // Only changes how the next save is written. Unlike SetCompress, it does not read the file
  // again, so values in memory survive.
  if (FIniFile) FIniFile->UseCompress = Value;
}

void TPropSaveFile::SetUseAsGlobalFile(bool Value) {
  // Registers on the change from false to true; setting true again does not take the global place
  // back from another instance.
  if (Value && !FUseAsGlobalFile) OlvexCompConfig.Global_PropSaveFile = this;
  FUseAsGlobalFile = Value;
}

TMemIniFileEx& TPropSaveFile::Store() const {
  // Edits come through here so that they fail loudly instead of being lost when no store exists.
  if (!FIniFile) throw Exception(u"The settings file has not been loaded.");
  return *FIniFile;
}

void TPropSaveFile::CreateIniFile(const std::u16string& Name, bool Recreate) {
  // Without Recreate an existing store is kept along with its unsaved changes and its file name.
  if (FIniFile && !Recreate) return;
  FIniFile.reset();
  TTextEncoding Encoding = teNone;
  if (OnGetIniFileEncoding) OnGetIniFileEncoding(Encoding);
  // The constructor reads the file as plain text; SetCompress then replaces that content with the
  // inflated one when compression is on. The encoding must be asked for first because reading
  // happens at once.
  FIniFile = std::make_unique<TMemIniFileEx>(Name, Encoding);
  FIniFile->SetCompress(FCompressFile, true);
}

// --- Files and streams ----------------------------------------------------------------------

void TPropSaveFile::LoadFile(const std::u16string& AFileName) {
  std::u16string Name = AFileName;
  // The name comes from the argument, then the current store, then FFileName, then the default
  // file. A store made without a name, as in Loaded, falls through to FFileName, where a bare
  // "a.ini" is put in the application's folder.
  if (Name.empty() && FIniFile) Name = FIniFile->FileName();
  if (Name.empty()) {
    if (!FFileName.empty())
      Name = HasDirectoryPart(FFileName) ? FFileName : AppDirectory() + FFileName;
    else
      Name = DefaultSettingsFile(FCompressFile);
  }
  CreateIniFile(Name, true);
}

bool TPropSaveFile::SaveFile(const std::u16string& AFileName) {
  return DoSaveFile(AFileName, true);
}

bool TPropSaveFile::SaveFileSilent(const std::u16string& AFileName) {
  return DoSaveFile(AFileName, false);
}

bool TPropSaveFile::DoSaveFile(const std::u16string& AFileName, bool ShowErr) {
  // Having nothing to save counts as success, as does being disabled below. The name is taken over
  // before the disabled check, so it changes even when no file is written.
  if (!FIniFile) return true;
  if (!AFileName.empty()) SetFileName(AFileName);
  if (FDisableAll) return true;
  try {
    // SetFileName may have given the store a bare name; it is completed here so that the target
    // does not depend on the current directory.
    if (!FFileName.empty() && !HasDirectoryPart(FFileName))
      FIniFile->Rename(AppDirectory() + FFileName);
    // The fallback folder of the default file may not exist yet.
    std::u16string ConfigDir = UserConfigDirectory();
    if (FIniFile->FileName().starts_with(ConfigDir)) ForceDirectories(ConfigDir);
    FIniFile->UpdateFile();
    return true;
  } catch (const std::exception&) {
    if (ShowErr)
      ShowErrorMessage(FormatMessageS(u"Error during saving file \"%s\".", FIniFile->FileName()));
    return false;
  }
}

void TPropSaveFile::LoadFromStream(std::istream& Source) {
  // A stream read to its end has failbit set, and seekg does nothing in that state, so the flags
  // are cleared first.
  Source.clear();
  Source.seekg(0);
  std::string Bytes{std::istreambuf_iterator<char>(Source), std::istreambuf_iterator<char>()};
  // Decoded before the store is touched, so an error in DecompressString leaves the current values
  // alone. Plain streams use the ANSI code page in both directions, whatever encoding
  // OnGetIniFileEncoding chose for files.
  std::u16string Text = FCompressFile ? DecompressString(Bytes) : DecodeAnsi(Bytes);
  CreateIniFile({}, false);
  FIniFile->SetContentAsString(Text);
}

void TPropSaveFile::SaveToStream(std::ostream& Dest) {
  if (FDisableAll || !FIniFile) return;
  std::u16string Text = FIniFile->GetContentAsString();
  std::string Bytes = FCompressFile ? CompressString(Text) : EncodeAnsi(Text);
  Dest.write(Bytes.data(), std::streamsize(Bytes.size()));
}

void TPropSaveFile::DoCompressFile(const std::u16string& OrigFileName,
                                   const std::u16string& DestFileName, bool DeleteOrigFile) {
  if (!FileExists(OrigFileName)) return;
  bool WasCompressed = FCompressFile;
  try {
    // The flag is off while the plain original is read and on before the save. SetCompressFile
    // passes it to the live store, so the same content is then written compressed. Afterwards the
    // component holds the settings of OrigFileName, and a non-empty DestFileName has become its
    // file name.
    SetCompressFile(false);
    LoadFile(OrigFileName);
    SetCompressFile(true);
    // Deleting the original after a failed save would lose the settings.
    if (SaveFile(DestFileName) && DeleteOrigFile) std::remove(PathToUtf8(OrigFileName).c_str());
  } catch (...) {
    // The caller's setting is restored on the error path as well as on the normal one.
    SetCompressFile(WasCompressed);
    throw;
  }
  SetCompressFile(WasCompressed);
}

std::u16string TPropSaveFile::GetFileName() const {
  return FIniFile ? FIniFile->FileName() : std::u16string();
}

// --- Sections -------------------------------------------------------------------------------

bool TPropSaveFile::SectionExists(const std::u16string& Section) const {
  return FIniFile && FIniFile->SectionExists(Section);
}

bool TPropSaveFile::ValueExists(const std::u16string& Section, const std::u16string& Ident) const {
  return FIniFile && FIniFile->ValueExists(Section, Ident);
}

void TPropSaveFile::ReadSection(const std::u16string& Section,
                                std::vector<std::u16string>& Strings) const {
  Strings = FIniFile ? FIniFile->ReadSectionLines(Section) : std::vector<std::u16string>();
}

void TPropSaveFile::WriteSection(const std::u16string& Section,
                                 const std::vector<std::u16string>& Strings) {
  TMemIniFileEx& S = Store();
  // Merges into the section: names that Strings does not mention stay. "a=b=c" sets a to "b=c",
  // and an entry without "=" becomes a name with an empty value. These texts go straight to the
  // store, without OnWriteValue or the TAB escape.
  for (const std::u16string& Entry : Strings) {
    size_t Eq = Entry.find(u'=');
    if (Eq == std::u16string::npos)
      S.WriteString(Section, Entry, u"");
    else
      S.WriteString(Section, std::u16string_view(Entry).substr(0, Eq),
                    std::u16string_view(Entry).substr(Eq + 1));
  }
}

void TPropSaveFile::EraseSection(const std::u16string& Section) {
  Store().EraseSection(Section);
}

void TPropSaveFile::DeleteKey(const std::u16string& Section, const std::u16string& Ident) {
  Store().DeleteKey(Section, Ident);
}

void TPropSaveFile::Clear() {
  Store().Clear();
}

void TPropSaveFile::EraseSectionWithMasks(const std::vector<std::u16string>& SectionMasks) {
  EraseSectionsByMasks(SectionMasks, true);
}

void TPropSaveFile::EraseSectionExceptMasks(const std::vector<std::u16string>& SectionMasks) {
  EraseSectionsByMasks(SectionMasks, false);
}

// Filtering in one pass erases the same sections as erasing them one by one by name.
void TPropSaveFile::EraseSectionsByMasks(const std::vector<std::u16string>& Masks, bool Matching) {
  Store().EraseSectionsIf([&](const std::u16string& Name) {
    bool Matches = false;
    for (const std::u16string& M : Masks)
      if (MatchesMask(Name, M)) {
        Matches = true;
        break;
      }
    // One comparison serves both callers: Matching true erases the sections that fit a mask, false
    // erases the rest. With no masks, the first erases nothing and the second erases all sections.
    return Matches == Matching;
  });
}

void TPropSaveFile::GetStrings(std::vector<std::u16string>& List) const {
  List = FIniFile ? FIniFile->GetLines() : std::vector<std::u16string>();
}

void TPropSaveFile::SetStrings(const std::vector<std::u16string>& List) {
  // Creates a store when there is none, so unlike the other edits this one does not throw before
  // loading.
  CreateIniFile({}, false);
  FIniFile->SetLines(List);
}

std::u16string TPropSaveFile::GetSectionFromLine(const std::u16string& Line) const {
  if (!FIniFile) return {};
  for (const auto& S : FIniFile->Sections()) {
    bool Found = false;
    // Line is the mask and the stored line the text. ForEachLine cannot stop early, so the test on
    // Found skips further matching after the first hit.
    S->ForEachLine([&](std::u16string_view L) { Found = Found || MatchesMask(L, Line); });
    if (Found) return S->Name();
  }
  return {};
}

// --- Values ---------------------------------------------------------------------------------

TVariant TPropSaveFile::ReadVariant(const std::u16string& Section, const std::u16string& Ident,
                                    const TVariant& Default) const {
  auto Raw = [&](std::u16string_view Def) {
    return FIniFile ? FIniFile->ReadString(Section, Ident, Def) : std::u16string(Def);
  };
  TVariant V;
  switch (Default.Type()) {
    case vtInteger: {
      // A missing value reads as empty text, which IniTextToInt rejects, so missing and malformed
      // numbers both end in the default.
      std::optional<int32_t> I = IniTextToInt(Raw(u""));
      V = TVariant(int64_t(I ? *I : int32_t(Default.Int())));
      break;
    }
    case vtFloat: {
      double D = 0;
      V = TryStrToFloat(Raw(u""), D, FormatSettings) ? TVariant(D) : Default;
      break;
    }
    case vtDateTime: {
      double D = 0;
      V = TryStrToDateTime(Raw(u""), D, FormatSettings) ? TVariant::DateTime(D) : Default;
      break;
    }
    case vtBoolean: {
      std::optional<int32_t> I = IniTextToInt(Raw(u""));
      // Any non-zero number is true, so "-1" gives true. The text "True" is not a number and gives
      // the default.
      V = TVariant(I ? *I != 0 : Default.Bool());
      break;
    }
    default:
      // Other kinds, null included, are read as text, so the result is a string whatever the kind
      // of Default.
      V = TVariant(DecodeIniTabs(Raw(VariantToText(Default, FormatSettings))));
      break;
  }
  // The handler runs last and also sees values that came from the default. It may change the kind,
  // which is why the typed readers convert again.
  if (OnReadValue) OnReadValue(Section, Ident, V);
  return V;
}

void TPropSaveFile::WriteVariant(const std::u16string& Section, const std::u16string& Ident,
                                 const TVariant& Value) {
  // A copy, so that the handler can change or null the value without touching the caller's. Null
  // means removing the key.
  TVariant V = Value;
  if (OnWriteValue) OnWriteValue(Section, Ident, V);
  if (V.IsNull()) {
    DeleteKey(Section, Ident);
    return;
  }
  std::u16string Text;
  switch (V.Type()) {
    case vtBoolean:
      // ReadVariant parses booleans as integers, so words such as "True" could not be read back.
      Text = V.Bool() ? u"1" : u"0";
      break;
    case vtString:
      Text = EncodeIniTabs(V.Str());
      break;
    default:
      // Floats and date-times are written with FormatSettings and parsed with it again. Changing
      // it between write and read can make stored values unreadable, and the reader then falls
      // back to its default.
      Text = VariantToText(V, FormatSettings);
      break;
  }
  Store().WriteString(Section, Ident, Text);
}

std::u16string TPropSaveFile::ReadString(const std::u16string& Section, const std::u16string& Ident,
                                         const std::u16string& Default) const {
  return VariantToText(ReadVariant(Section, Ident, TVariant(Default)), FormatSettings);
}

void TPropSaveFile::WriteString(const std::u16string& Section, const std::u16string& Ident,
                                const std::u16string& Value) {
  WriteVariant(Section, Ident, TVariant(Value));
}

int TPropSaveFile::ReadInteger(const std::u16string& Section, const std::u16string& Ident,
                               int Default) const {
  return VariantToInt(ReadVariant(Section, Ident, TVariant(Default))).value_or(Default);
}

void TPropSaveFile::WriteInteger(const std::u16string& Section, const std::u16string& Ident,
                                 int Value) {
  WriteVariant(Section, Ident, TVariant(Value));
}

uint16_t TPropSaveFile::ReadWord(const std::u16string& Section, const std::u16string& Ident,
                                 uint16_t Default) const {
  // Keeps the low 16 bits: a stored 65537 reads as 1 and -1 as 65535.
  return uint16_t(ReadInteger(Section, Ident, Default) & 0xFFFF);
}

void TPropSaveFile::WriteWord(const std::u16string& Section, const std::u16string& Ident,
                              uint16_t Value) {
  WriteVariant(Section, Ident, TVariant(int(Value)));
}

bool TPropSaveFile::ReadBool(const std::u16string& Section, const std::u16string& Ident,
                             bool Default) const {
  TVariant V = ReadVariant(Section, Ident, TVariant(Default));
  // A handler may have replaced the boolean: the text "0" then gives false, and text that is no
  // number gives Default.
  if (V.Type() == vtBoolean) return V.Bool();
  std::optional<int32_t> I = VariantToInt(V);
  return I ? *I != 0 : Default;
}

void TPropSaveFile::WriteBool(const std::u16string& Section, const std::u16string& Ident,
                              bool Value) {
  WriteVariant(Section, Ident, TVariant(Value));
}

double TPropSaveFile::ReadFloat(const std::u16string& Section, const std::u16string& Ident,
                                double Default) const {
  return VariantToFloat(ReadVariant(Section, Ident, TVariant(Default)), Default, FormatSettings);
}

void TPropSaveFile::WriteFloat(const std::u16string& Section, const std::u16string& Ident,
                               double Value) {
  WriteVariant(Section, Ident, TVariant(Value));
}

double TPropSaveFile::ReadDateTime(const std::u16string& Section, const std::u16string& Ident,
                                   double Default) const {
  TVariant V = ReadVariant(Section, Ident, TVariant::DateTime(Default));
  // Text set by a handler is parsed as a date-time here; VariantToFloat would try it as a plain
  // number.
  if (V.Type() == vtString) {
    double D = 0;
    return TryStrToDateTime(V.Str(), D, FormatSettings) ? D : Default;
  }
  return VariantToFloat(V, Default, FormatSettings);
}

void TPropSaveFile::WriteDateTime(const std::u16string& Section, const std::u16string& Ident,
                                  double Value) {
  WriteVariant(Section, Ident, TVariant::DateTime(Value));
}

// --- String lists and fonts -----------------------------------------------------------------

void TPropSaveFile::WriteStrings(const std::u16string& Key, const std::vector<std::u16string>& L) {
  // Two strings give ItemsCount=2, Item0 and Item1. Items left from a longer list stay in the
  // section, but ReadStrings stops at the new count.
  WriteInteger(Key, u"ItemsCount", int(L.size()));
  for (size_t I = 0; I < L.size(); ++I) WriteString(Key, ItemKey(u"Item", I), L[I]);
}

int TPropSaveFile::ItemsCount(const std::u16string& Key) const {
  // -1 stands for a list that was never stored and 0 for a stored empty one; ReadStrings treats
  // them differently.
  const int Count = ReadInteger(Key, u"ItemsCount", -1);
  if (Count <= 0) return Count;
  // A section cannot hold more items than it has lines: a damaged count must not make the
  // program build (or delete) millions of empty items.
  const TIniSection* S = FIniFile ? FIniFile->FindSection(Key) : nullptr;
  // A count of 1000000 in a section of 4 lines becomes 4. The limit also counts lines that are not
  // items, so it may exceed the real number; such items read as empty text.
  return int(std::min<size_t>(size_t(Count), S ? S->LineCount() : 0));
}

void TPropSaveFile::ReadStrings(const std::u16string& Key, std::vector<std::u16string>& L) const {
  const int Count = ItemsCount(Key);
  // With no stored list L keeps the caller's strings as defaults, whereas a stored count of 0
  // empties it.
  if (Count == -1) return;
  L.clear();
  for (int I = 0; I < Count; ++I) L.push_back(ReadString(Key, ItemKey(u"Item", size_t(I)), u""));
}

void TPropSaveFile::DeleteStrings(const std::u16string& Key) {
  const int Count = ItemsCount(Key);
  // Count is fixed before the loop, so the shrinking section does not lower the limit halfway. For
  // a missing list it is -1 and the loop does not run.
  for (int I = Count - 1; I >= 0; --I) DeleteKey(Key, ItemKey(u"Item", size_t(I)));
  DeleteKey(Key, u"ItemsCount");
}

void TPropSaveFile::WriteFont(const std::u16string& Key, const TFontValue& Font,
                              double ScaleRatio) {
  // nearbyint rounds a half to the even neighbour in the default rounding mode.
  WriteInteger(Key, u"FontCharset", Font.Charset);
  WriteInteger(Key, u"FontColor", Font.Color);
  WriteString(Key, u"FontName", Font.Name);
  // Sizes are stored free of scaling: a height of -18 at ratio 1.5 is saved as -12 and read at
  // ratio 2 as -24. ScaleRatio must not be zero.
  WriteInteger(Key, u"FontHeight", int(std::nearbyint(Font.Height / ScaleRatio)));
  WriteInteger(Key, u"FontSize", int(std::nearbyint(Font.Size() / ScaleRatio)));
  WriteInteger(Key, u"FontStyle", Font.Style);
}

void TPropSaveFile::ReadFont(const std::u16string& Key, TFontValue& Font, double ScaleRatio) const {
  // The current fields serve as defaults, so a key that is missing leaves its field as it was,
  // apart from the mask to one byte here.
  Font.Charset = ReadInteger(Key, u"FontCharset", Font.Charset) & 0xFF;
  Font.Color = ReadInteger(Key, u"FontColor", Font.Color);
  Font.Name = ReadString(Key, u"FontName", Font.Name);
  // Presence is checked first because scaling a default would multiply the current height again.
  // FontHeight wins when both are stored; FontSize is used only without it.
  if (ValueExists(Key, u"FontHeight"))
    Font.Height = int(std::nearbyint(ReadInteger(Key, u"FontHeight", Font.Height) * ScaleRatio));
  else if (ValueExists(Key, u"FontSize"))
    Font.SetSize(int(std::nearbyint(ReadInteger(Key, u"FontSize", Font.Size()) * ScaleRatio)));
  int Style = ReadInteger(Key, u"FontStyle", -1);
  // -1 marks a missing style and leaves the field alone. Otherwise the low four bits are kept, so
  // 31 becomes 15.
  if (Style != -1) Font.Style = uint8_t(Style & 0x0F);
}

void TPropSaveFile::DeleteFont(const std::u16string& Key) {
  // Must name the same keys as WriteFont; one added there and not here would stay behind.
  for (const char16_t* Ident :
       {u"FontCharset", u"FontColor", u"FontName", u"FontHeight", u"FontSize", u"FontStyle"})
    DeleteKey(Key, Ident);
}
