// The two passes that prepare a template before anything is evaluated: the info block
// (\\info(Key=value)\\ lines for the application and a few settings of the component) and the
// included files (\\insertfile(path)\\, a text file filled in at once, and
// \\insertrtffile(path)\\, a fragment that becomes part of the template).
//
// Both passes walk the working text once and build the result by appending. An included text
// goes in front of what is left to search, because include tags inside it are replaced in
// turn; it is written into free room kept before the unsearched rest, so nothing behind it is
// shifted. A file that includes itself would make the pass run forever: nesting deeper than
// 32 levels, or more than 10 000 inclusions in one run, is a template error naming the file.
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/text_encoding.h"
#include "platform/utf.h"
#include "report/engine_internal.h"
#include "report/report_run.h"

using namespace engine;

namespace {

constexpr std::u16string_view kInfoPrefix = u"\\\\info(";
constexpr std::u16string_view kTagSuffix = u")\\\\";
constexpr std::u16string_view kInsertFile = u"\\\\insertfile(";
constexpr std::u16string_view kInsertRtfFile = u"\\\\insertrtffile(";
constexpr std::u16string_view kFileNotFound = u"File \"%s\" not found.";
constexpr std::u16string_view kCannotOpenFile = u"Cannot open file \"%s\".";
constexpr std::u16string_view kTooDeep = u"Included file \"%s\" nests more than 32 levels deep.";
constexpr std::u16string_view kTooMany =
    u"Included file \"%s\" goes beyond 10000 inclusions in one report.";
constexpr size_t kMaxIncludeDepth = 32;
constexpr int kMaxInclusions = 10000;

[[noreturn]] void RaiseIncludeError(std::u16string_view Detail, std::u16string_view Path) {
  throw TReportException(u"Bad format of template file.\r\n" + FormatMessageS(Detail, Path));
}

// The text still to be searched, with room in front of it for included texts.
class TFrontBuffer {
 public:
  explicit TFrontBuffer(std::u16string Text) : FBuf(std::move(Text)) {}
  std::u16string_view Rest() const { return std::u16string_view(FBuf).substr(FPos); }
  void Skip(size_t Count) { FPos += Count; }
  void Prepend(std::u16string_view Text) {
    if (Text.size() > FPos) {
      // Room for this text and as much again, so a chain of inclusions costs linear time.
      const size_t Room = Text.size() * 2 + 64;
      std::u16string Grown(Room, u'\0');
      Grown.append(FBuf, FPos, std::u16string::npos);
      FBuf = std::move(Grown);
      FPos = Room;
    }
    FPos -= Text.size();
    FBuf.replace(FPos, Text.size(), Text);
  }

 private:
  std::u16string FBuf;
  size_t FPos = 0;
};

// The text as a list of lines (ended by CR, LF or CR LF) joined by CR LF, with CR LF after
// the last line.
std::u16string AsLines(std::u16string_view Text) {
  std::u16string Out;
  Out.reserve(Text.size() + 2);
  for (size_t I = 0; I < Text.size(); ++I) {
    const char16_t C = Text[I];
    if (C == u'\r' || C == u'\n') {
      Out += u"\r\n";
      if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') ++I;
    } else {
      Out += C;
    }
  }
  if (!Text.empty() && Text.back() != u'\r' && Text.back() != u'\n') Out += u"\r\n";
  return Out;
}

}  // namespace

void TReportRun::ReadInfoBlocks() {
  std::u16string Out;
  size_t Copied = 0;
  for (size_t Pos = 0;;) {
    const size_t P = FindNoCase(RepStr, kInfoPrefix, Pos);
    if (P == npos) break;
    const size_t S = FindNoCase(RepStr, kTagSuffix, P + kInfoPrefix.size());
    if (S == npos) break;
    const std::u16string_view Content =
        std::u16string_view(RepStr).substr(P + kInfoPrefix.size(), S - P - kInfoPrefix.size());
    Out.append(RepStr, Copied, P - Copied);
    Copied = Pos = S + kTagSuffix.size();
    if (Content.empty()) break;
    Owner.FExtendedInfo.emplace_back(Content);
  }
  if (Copied > 0) {
    Out.append(RepStr, Copied, std::u16string::npos);
    RepStr = std::move(Out);
  }

  if (Owner.FOnReadInfo) Owner.FOnReadInfo(&Owner);

  for (const std::u16string& Line : Owner.FExtendedInfo) {
    const size_t Eq = Line.find(u'=');
    const std::u16string_view Key = TrimBlanks(std::u16string_view(Line).substr(0, Eq));
    std::u16string_view Value;
    if (Eq != npos) {
      Value = std::u16string_view(Line).substr(Eq + 1);
      Value = Value.substr(0, Value.find(u'='));
    }
    if (EqualsNoCase(Key, u"SetPrinterName"))
      Owner.PrinterName = Value;
    else if (EqualsNoCase(Key, u"DefaultCalcFormat"))
      Owner.FDefaultCalcFormat = Value;
    else if (EqualsNoCase(Key, u"DefaultNumericFormat"))
      Owner.FDefaultNumericFormat = Value;
    else if (EqualsNoCase(Key, u"DefaultBooleanFormat"))
      Owner.FDefaultBooleanFormat = Value;
    else if (EqualsNoCase(Key, u"DefaultDateFormat"))
      Owner.FDefaultDateFormat = Value;
    else if (EqualsNoCase(Key, u"DefaultTimeFormat"))
      Owner.FDefaultTimeFormat = Value;
    else if (EqualsNoCase(Key, u"ConvertScientificFormat"))
      Owner.FConvertScientificFormat = Value == u"1";
    else if (EqualsNoCase(Key, u"FieldNotFoundValue"))
      Owner.FFieldNotFoundValue = Value;
  }
}

void TReportRun::InsertFiles() {
  // The template's folder, with its closing separator.
  const size_t Slash = Owner.FReportFile.find_last_of(u"/\\");
  const std::u16string Folder =
      Slash == std::u16string::npos ? std::u16string() : Owner.FReportFile.substr(0, Slash + 1);
  // A path with backslashes is a Windows-style path used as written; an absolute path too;
  // any other path is relative to the template's folder.
  const auto Resolve = [&](std::u16string_view Path) {
    std::u16string P(Path);
    if (P.find(u'\\') != std::u16string::npos) {
      for (char16_t& C : P)
        if (C == u'\\') C = u'/';
      return P;
    }
    return P[0] == u'/' ? P : Folder + P;
  };
  int Inclusions = 0;

  for (const std::u16string_view Prefix : {kInsertFile, kInsertRtfFile}) {
    const bool TextFile = Prefix == kInsertFile;
    TFrontBuffer Text(std::move(RepStr));
    RepStr.clear();
    std::u16string Out;
    // For every included text still being searched: the length of what follows it.
    std::vector<size_t> Open;
    while (true) {
      const std::u16string_view Rest = Text.Rest();
      const size_t P = FindNoCase(Rest, Prefix);
      const size_t S = P == npos ? npos : FindNoCase(Rest, kTagSuffix, P + Prefix.size());
      if (S == npos) break;
      const std::u16string Path(Rest.substr(P + Prefix.size(), S - P - Prefix.size()));
      Out.append(Rest.substr(0, P));
      const size_t TagRemaining = Rest.size() - P;
      while (!Open.empty() && TagRemaining <= Open.back()) Open.pop_back();
      const size_t Depth = Open.size() + 1;
      Text.Skip(S + kTagSuffix.size());
      if (Path.empty()) break;
      const size_t Remaining = Text.Rest().size();
      while (!Open.empty() && Remaining <= Open.back()) Open.pop_back();

      const std::u16string File = Resolve(Path);
      if (Depth > kMaxIncludeDepth) RaiseIncludeError(kTooDeep, File);
      if (++Inclusions > kMaxInclusions) RaiseIncludeError(kTooMany, File);
      std::u16string Included;
      if (!FileExists(File)) {
        Included = FormatMessageS(kFileNotFound, File);
      } else {
        std::string Reason;
        const std::optional<std::string> Bytes = ReadWholeFile(File, TInputKind::Include, &Reason);
        if (!Bytes)
          throw Exception(FormatMessageS(kCannotOpenFile, File) + u"\r\n" + FromUtf8(Reason));
        Included = AsLines(DecodeTextFile(*Bytes));
      }
      if (TextFile) Included = ProcessBlock(EncodeRtfText(Included));
      Open.push_back(Remaining);
      Text.Prepend(Included);
      CheckReportSize(uint64_t(Out.size()) + Text.Rest().size());
    }
    Out.append(Text.Rest());
    RepStr = std::move(Out);
  }
}
