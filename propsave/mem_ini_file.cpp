/*
 * Holds settings as ordered sections of text lines, with hash indexes over both levels. Loading
 * decodes the file and hands the text to AddTextLines, which opens sections and appends normalised
 * lines; saving rebuilds the text with GetText and writes it out, plain or compressed. In both
 * classes the index stores positions in a vector, so a change that moves elements has to rebuild
 * the index: Compact does it for lines, Reindex for sections. Duplicate names are kept, and
 * lookups resolve to the earliest one.
 */
#include "propsave/mem_ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "platform/utf.h"
#include "propsave/ini_text.h"
#include "propsave/zlib_interface.h"

namespace {

// The name of a stored line: the text before its first "="; a line without one has none.
std::optional<std::u16string_view> LineName(std::u16string_view Line) {
  size_t Eq = Line.find(u'=');
  if (Eq == std::u16string_view::npos) return std::nullopt;
  return Line.substr(0, Eq);
}

// Reason is UTF-8 text and goes on a second line of the message; when it is empty the message
// stays a single line.
Exception OpenError(const std::u16string& FileName, const std::string& Reason) {
  std::u16string Msg = FormatMessageS(u"Cannot open file \"%s\".", FileName);
  if (!Reason.empty()) Msg += u"\n" + FromUtf8(Reason);
  return Exception(Msg);
}

}  // namespace

// --- TIniSection ---------------------------------------------------------------------------

const std::vector<size_t>* TIniSection::Positions(std::u16string_view Ident) const {
  // The returned pointer refers into the map, so it must not be kept across a deletion or Compact.
  auto It = FByName.find(IniUpperKey(Ident));
  return It == FByName.end() || It->second.empty() ? nullptr : &It->second;
}

std::optional<std::u16string_view> TIniSection::FindValue(std::u16string_view Ident) const {
  const std::vector<size_t>* P = Positions(Ident);
  if (!P) return std::nullopt;
  // Positions are stored in ascending order, so front() is the earliest line of that name. Indexed
  // lines contain "=", so find cannot fail here, and "a=b=c" gives "b=c". The result is a view
  // into FLines and dies when that line is changed or moved.
  std::u16string_view Line = FLines[P->front()];
  return Line.substr(Line.find(u'=') + 1);
}

void TIniSection::SetValue(std::u16string_view Ident, std::u16string_view Value) {
  // The new line is built completely before the old one is replaced, so Value may be a view into
  // the very line being overwritten. A replaced line keeps its position and takes the letter case
  // of Ident; the index needs no update because the upper-cased name is the same.
  std::u16string Line;
  Line.reserve(Ident.size() + 1 + Value.size());
  Line.append(Ident).push_back(u'=');
  Line.append(Value);
  if (const std::vector<size_t>* P = Positions(Ident))
    FLines[P->front()] = std::move(Line);
  else
    AppendLine(std::move(Line));
}

bool TIniSection::DeleteValue(std::u16string_view Ident) {
  auto It = FByName.find(IniUpperKey(Ident));
  if (It == FByName.end() || It->second.empty()) return false;
  size_t Pos = It->second.front();
  // Dropping the front entry brings the next duplicate forward: with "A=1" and "a=2" stored,
  // deleting "a" makes FindValue return "2".
  It->second.erase(It->second.begin());
  if (It->second.empty()) FByName.erase(It);
  FDead[Pos] = 1;
  FLines[Pos].clear();
  --FLive;
  // Compaction costs a walk over the section, so it waits until more than half of the lines are
  // dead: with 100 lines it runs when 49 are left alive. Up to 64 lines the tombstones simply
  // stay.
  if (FLines.size() > 64 && FLive < FLines.size() / 2) Compact();
  return true;
}

void TIniSection::AppendLine(std::u16string Line) {
  // FLines and FDead must grow together, and the line must be in place before IndexLine reads it
  // by position.
  FLines.push_back(std::move(Line));
  FDead.push_back(0);
  ++FLive;
  IndexLine(FLines.size() - 1);
}

// Call this with rising positions: each one goes to the end of its name's list, and lookups take
// the front as the first line.
void TIniSection::IndexLine(size_t Pos) {
  if (std::optional<std::u16string_view> Name = LineName(FLines[Pos]))
    FByName[IniUpperKey(*Name)].push_back(Pos);
}

void TIniSection::Compact() {
  std::vector<std::u16string> Lines;
  Lines.reserve(FLive);
  // Live lines keep their order but move to lower positions, which makes all old index entries
  // stale. The index is therefore rebuilt from nothing; FLive does not change.
  for (size_t I = 0; I < FLines.size(); ++I)
    if (!FDead[I]) Lines.push_back(std::move(FLines[I]));
  FLines = std::move(Lines);
  FDead.assign(FLines.size(), 0);
  FByName.clear();
  for (size_t I = 0; I < FLines.size(); ++I) IndexLine(I);
}

// --- TMemIniFile ---------------------------------------------------------------------------

TMemIniFile::TMemIniFile(std::u16string FileName, TTextEncoding Encoding)
    : FFileName(std::move(FileName)), FEncoding(Encoding) {
  if (FFileName.empty() || !FileExists(FFileName)) return;
  std::string Reason;
  std::optional<std::string> Bytes = ReadWholeFile(FFileName, TInputKind::Settings, &Reason);
  if (!Bytes) throw OpenError(FFileName, Reason);
  SetText(DecodeTextFile(*Bytes, FEncoding));
}

TIniSection* TMemIniFile::Find(std::u16string_view Section) const {
  // Sections are held by pointer, so the result stays valid while others are added and ends when
  // its own section is erased.
  auto It = FByName.find(IniUpperKey(Section));
  return It == FByName.end() ? nullptr : FSections[It->second].get();
}

const TIniSection* TMemIniFile::FindSection(std::u16string_view Section) const {
  return Find(Section);
}

TIniSection& TMemIniFile::AddSection(std::u16string Name) {
  // try_emplace leaves an existing entry alone, so a repeated header adds a section without taking
  // over lookups from the first. This has to run before the push and the move, since it needs the
  // old size as index and Name still intact.
  FByName.try_emplace(IniUpperKey(Name), FSections.size());
  FSections.push_back(std::make_unique<TIniSection>(std::move(Name)));
  return *FSections.back();
}

TIniSection& TMemIniFile::FindOrAdd(std::u16string_view Section) {
  if (TIniSection* S = Find(Section)) return *S;
  return AddSection(std::u16string(Section));
}

// Walks in store order, so the first of several equal names wins again. Needed after each erase
// because later sections move down.
void TMemIniFile::Reindex() {
  FByName.clear();
  for (size_t I = 0; I < FSections.size(); ++I)
    FByName.try_emplace(IniUpperKey(FSections[I]->Name()), I);
}

bool TMemIniFile::SectionExists(std::u16string_view Section) const {
  const TIniSection* S = Find(Section);
  // A bare "[A]" header with no lines is reported as absent here, although FindSection returns it
  // and SectionNames lists it.
  return S && S->LineCount() > 0;
}

bool TMemIniFile::ValueExists(std::u16string_view Section, std::u16string_view Ident) const {
  const TIniSection* S = Find(Section);
  return S && S->FindValue(Ident).has_value();
}

std::u16string TMemIniFile::ReadString(std::u16string_view Section, std::u16string_view Ident,
                                       std::u16string_view Default) const {
  const TIniSection* S = Find(Section);
  std::optional<std::u16string_view> V = S ? S->FindValue(Ident) : std::nullopt;
  // A stored but empty value gives empty text; Default stands in only for a missing name or
  // section.
  return std::u16string(V ? *V : Default);
}

void TMemIniFile::WriteString(std::u16string_view Section, std::u16string_view Ident,
                              std::u16string_view Value) {
  FindOrAdd(Section).SetValue(Ident, Value);
}

void TMemIniFile::DeleteKey(std::u16string_view Section, std::u16string_view Ident) {
  if (TIniSection* S = Find(Section)) S->DeleteValue(Ident);
}

void TMemIniFile::EraseSection(std::u16string_view Section) {
  auto It = FByName.find(IniUpperKey(Section));
  if (It == FByName.end()) return;
  // Removes one section; if a second one has the same name, Reindex makes it the one that lookups
  // find.
  FSections.erase(FSections.begin() + std::ptrdiff_t(It->second));
  Reindex();
}

void TMemIniFile::EraseSectionsIf(const std::function<bool(const std::u16string&)>& Pred) {
  std::erase_if(FSections, [&](const std::unique_ptr<TIniSection>& S) { return Pred(S->Name()); });
  Reindex();
}

void TMemIniFile::Clear() {
  FSections.clear();
  FByName.clear();
}

std::vector<std::u16string> TMemIniFile::ReadSectionLines(std::u16string_view Section) const {
  std::vector<std::u16string> Lines;
  if (const TIniSection* S = Find(Section))
    S->ForEachLine([&](std::u16string_view L) { Lines.emplace_back(L); });
  return Lines;
}

std::vector<std::u16string> TMemIniFile::SectionNames() const {
  std::vector<std::u16string> Names;
  Names.reserve(FSections.size());
  for (const auto& S : FSections) Names.push_back(S->Name());
  return Names;
}

std::u16string TMemIniFile::GetText() const {
  std::u16string Text;
  for (const auto& S : FSections) {
    Text.append(u"[").append(S->Name()).append(u"]\r\n");
    S->ForEachLine([&](std::u16string_view L) { Text.append(L).append(u"\r\n"); });
    // AddTextLines skips empty lines, so this separator does not come back as data on the next
    // load.
    Text.append(u"\r\n");
  }
  return Text;
}

std::vector<std::u16string> TMemIniFile::GetLines() const {
  std::vector<std::u16string> Lines;
  for (const auto& S : FSections) {
    Lines.push_back(u"[" + S->Name() + u"]");
    S->ForEachLine([&](std::u16string_view L) { Lines.emplace_back(L); });
    Lines.emplace_back();
  }
  return Lines;
}

// Splits Text at CR LF, CR or LF and files each line by the format's rules.
void TMemIniFile::AddTextLines(std::u16string_view Text, TIniSection*& Current) {
  size_t Pos = 0;
  // The bound includes Text.size() so that the piece after the last line break is handled too. Pos
  // then becomes size + 1 and ends the loop.
  while (Pos <= Text.size()) {
    size_t End = Text.find_first_of(u"\r\n", Pos);
    if (End == std::u16string_view::npos) End = Text.size();
    std::u16string_view Line = TrimBlanks(Text.substr(Pos, End - Pos));
    if (End < Text.size() && Text[End] == u'\r' && End + 1 < Text.size() && Text[End + 1] == u'\n')
      ++End;
    Pos = End + 1;

    // Comment lines are not stored, so loading a file and saving it again drops them.
    if (Line.empty() || Line[0] == u';') continue;
    // Tested before "=" is looked for, so "[a=b]" is a header. "[]" opens a section with an empty
    // name.
    if (Line.size() >= 2 && Line.front() == u'[' && Line.back() == u']') {
      Current = &AddSection(std::u16string(TrimBlanks(Line.substr(1, Line.size() - 2))));
      continue;
    }
    // Lines ahead of the first header belong to no section and are dropped.
    if (!Current) continue;
    size_t Eq = Line.find(u'=');
    if (Eq == std::u16string_view::npos) {
      Current->AppendLine(std::u16string(Line));
    } else {
      // Blanks go from around the first "=" and the line's ends only: " a = b = c " is stored as
      // "a=b = c".
      std::u16string Stored(TrimBlanks(Line.substr(0, Eq)));
      Stored.push_back(u'=');
      Stored.append(TrimBlanks(Line.substr(Eq + 1)));
      Current->AppendLine(std::move(Stored));
    }
  }
}

void TMemIniFile::SetText(std::u16string_view Text) {
  Clear();
  TIniSection* Current = nullptr;
  AddTextLines(Text, Current);
}

void TMemIniFile::SetLines(const std::vector<std::u16string>& Lines) {
  Clear();
  // Current carries over from entry to entry, so a header in one entry governs the lines of those
  // after it.
  TIniSection* Current = nullptr;
  for (const std::u16string& L : Lines) AddTextLines(L, Current);
}

void TMemIniFile::UpdateFile() {
  if (!WriteFileAtomic(FFileName, EncodeTextFile(GetText(), FEncoding)))
    throw Exception(FormatMessageS(u"Cannot write file \"%s\".", FFileName));
}

// --- TMemIniFileEx -------------------------------------------------------------------------

void TMemIniFileEx::SetCompress(bool Compress, bool ShowErr) {
  UseCompress = Compress;
  if (!Compress || FileName().empty() || !FileExists(FileName())) return;
  try {
    // Inflating finishes before SetContentAsString clears the store, which is why a failure leaves
    // the earlier content in place.
    SetContentAsString(DecompressString({}, FileName()));
  } catch (const std::exception&) {
    if (ShowErr) ShowErrorMessage(FormatMessageS(u"Cannot open file \"%s\".", FileName()));
  }
}

void TMemIniFileEx::UpdateFile() {
  if (UseCompress)
    CompressString(GetContentAsString(), FileName());
  else
    TMemIniFile::UpdateFile();
}
