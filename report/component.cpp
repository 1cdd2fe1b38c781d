// The component's life cycle and its public operations, each handed to the run state made
// with it; the template kind and the reading of the template file.
#include <cstddef>
#include <utility>

#include "kitcfg/OlvexCompGlobalCfg.h"
#include "platform/codepage.h"
#include "platform/utf.h"
#include "report/report_run.h"

namespace {

// String resources: the first line of every template error and its detail lines.
constexpr std::u16string_view kBadFormat = u"Bad format of template file.";
// RaiseTemplateError picks an entry by its position, so the order is part of the contract: a new
// text goes at the end, and moving one changes the message of each index after it. The "%s" in
// each entry takes the cleaned subject.
constexpr std::u16string_view kTemplateErrors[] = {
    u"Bracket error in function: \"%s\".",
    u"Calculation error in database field \"%s\".",
    u"Incorrect dataset \"%s\", (A..Z allowed)",
    u"\"%s\" not found.",
    u"Calculation error in function \"%s\".",
    u"Incorrect tag \"%s\".",
    u"Printer \"%s\" not found.",
};
constexpr std::u16string_view kCannotOpenFile = u"Cannot open file \"%s\".";
constexpr std::u16string_view kFileNotExist = u"File not exist (probably).";

// Characters outside a..z come back unchanged, which is enough for comparing with an ASCII
// extension.
char16_t UpperAscii(char16_t C) {
  return (C >= u'a' && C <= u'z') ? C - 32 : C;
}

}  // namespace

using engine::TReportRun;

// The run state keeps a reference to this component and is built in the initializer list, so it
// exists before the created event is sent from the body.
DEZIDizezu2::DEZIDizezu2(void* AOwner) : FOwner(AOwner), FRun(std::make_unique<TReportRun>(*this)) {
  DoOlvexCompGeneralEventSimple(this, geCreated);
}

// Deleting FRun through its unique_ptr needs the complete type of TReportRun, which is known here.
DEZIDizezu2::~DEZIDizezu2() = default;

void DEZIDizezu2::Loaded() {
  DoOlvexCompGeneralEventSimple(this, geLoaded);
}

// Sets a flag and returns at once; nothing is unwound or freed here.
void DEZIDizezu2::AbortReport() {
  FRun->Aborted = true;
}

void DEZIDizezu2::DetectTemplateKind() {
  FRun->DetectTemplateKind();
}

void DEZIDizezu2::ReadTemplateText() {
  FRun->ReadTemplateText();
}

void DEZIDizezu2::RaiseTemplateError(int Index, std::u16string_view Subject) const {
  FRun->RaiseTemplateError(Index, Subject);
}

void DEZIDizezu2::ExtractCheckTags(TStrings* AllTags, TStrings* SuspiciousTags,
                                   bool UseExtractInnerTags) {
  FRun->ExtractCheckTags(AllTags, SuspiciousTags, UseExtractInnerTags, nullptr);
}

void DEZIDizezu2::ExtractCheckTags(TStrings* AllTags, TStrings* SuspiciousTags,
                                   bool UseExtractInnerTags, TStrings* SuspiciousReasons) {
  FRun->ExtractCheckTags(AllTags, SuspiciousTags, UseExtractInnerTags, SuspiciousReasons);
}

std::vector<TTagDiagnosis> DEZIDizezu2::DiagnoseTags() {
  return FRun->DiagnoseTags();
}

void DEZIDizezu2::Execute(std::span<TDataSet* const> DataSets) {
  FRun->Execute(DataSets);
}

// The span only views the list's array, which is not kept alive beyond the caller's expression, so
// the run must not hold on to it after Execute returns.
void DEZIDizezu2::Execute(std::initializer_list<TDataSet*> DataSets) {
  FRun->Execute(std::span<TDataSet* const>(DataSets.begin(), DataSets.size()));
}

std::u16string DEZIDizezu2::GetFieldTagValue(std::u16string_view FieldTag) {
  return FRun->GetFieldTagValue(FieldTag);
}

void DEZIDizezu2::FormatText(std::u16string_view TextToFormat, TRTFTextFormats FormatTypes,
                             bool WholeWordOnly, std::u16string_view SeekFrom,
                             std::u16string_view SeekTo) {
  FRun->FormatText(TextToFormat, FormatTypes, WholeWordOnly, SeekFrom, SeekTo);
}

void DEZIDizezu2::ReplaceText(std::u16string_view OldText, std::u16string_view NewText,
                              bool WholeWordOnly, std::u16string_view SeekFrom,
                              std::u16string_view SeekTo) {
  FRun->ReplaceText(OldText, NewText, WholeWordOnly, SeekFrom, SeekTo);
}

namespace engine {

// Called while the component is still being constructed: members of AOwner declared after FRun are
// not initialised yet and must not be read from here.
TReportRun::TReportRun(DEZIDizezu2& AOwner) : Owner(AOwner) {
  WireEvaluator();
}

TReportRun::~TReportRun() {
  cf = nullptr;
  LCalcField.clear();
}

// An explicit format wins over the file name; only auto-detection looks at the extension.
void TReportRun::DetectTemplateKind() {
  switch (Owner.FTemplateFormat) {
    case tfRTF:
      FTxtTemplate = false;
      return;
    case tfText:
      FTxtTemplate = true;
      return;
    case tfAutoDetect:
      break;
  }
  // The extension starts at the last dot after the last path separator.
  const std::u16string& File = Owner.FReportFile;
  const std::size_t Slash = File.find_last_of(u"/\\");
  const std::size_t Dot = File.rfind(u'.');
  std::u16string Ext;
  // "report.v2.txt" gives ".txt". A name without a dot, or with one only in a directory, leaves
  // Ext empty.
  if (Dot != std::u16string::npos && (Slash == std::u16string::npos || Dot > Slash))
    Ext = File.substr(Dot);
  for (auto& C : Ext) C = UpperAscii(C);
  // Anything but ".TXT" in any case, an empty extension included, counts as RTF.
  FTxtTemplate = Ext == u".TXT";
}

void TReportRun::ReadTemplateText() {
  const std::u16string& File = Owner.FReportFile;
  std::string Reason;
  std::optional<std::u16string> Text =
      ReadFileDecoded(File, AnsiCodePage(), TInputKind::Template, &Reason);
  // Throws before RepStr is assigned, so a failed read leaves the earlier template text in place.
  // The cause reported by the reader becomes the last line of the message.
  if (!Text)
    throw Exception(FormatMessageS(kCannotOpenFile, File) + u"\r\n" +
                    std::u16string(kFileNotExist) + u"\r\n" + FromUtf8(Reason));
  RepStr = std::move(*Text);
}

// Always throws; condition code such as ResolveOperand ends in this call without returning a
// value. Backslashes are dropped from the subject, so tag delimiters do not show: index 3 with the
// subject \\if(A gives the general first line, then "if(A" not found.
void TReportRun::RaiseTemplateError(int Index, std::u16string_view Subject) const {
  std::u16string Clean;
  Clean.reserve(Subject.size());
  for (char16_t C : Subject)
    if (C != u'\\') Clean += C;
  std::u16string Format(kBadFormat);
  Format += u"\r\n";
  // An index outside the table leaves the general first line without a detail text.
  if (Index >= 0 && Index < int(std::size(kTemplateErrors))) Format += kTemplateErrors[Index];
  throw TReportException(FormatMessageS(Format, Clean));
}

}  // namespace engine
