// The component's life cycle, the template kind and the reading of the template file.
#include <cstddef>
#include <utility>

#include "kitcfg/OlvexCompGlobalCfg.h"
#include "platform/codepage.h"
#include "platform/utf.h"
#include "report/RTFReport2.h"

namespace {

// String resources: the first line of every template error and its detail lines.
constexpr std::u16string_view kBadFormat = u"Bad format of template file.";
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

char16_t UpperAscii(char16_t C) {
  return (C >= u'a' && C <= u'z') ? C - 32 : C;
}

}  // namespace

DEZIDizezu2::DEZIDizezu2(void* AOwner) : FOwner(AOwner) {
  DoOlvexCompGeneralEventSimple(this, geCreated);
}

DEZIDizezu2::~DEZIDizezu2() {
  cf = nullptr;
  LCalcField.clear();
}

void DEZIDizezu2::Loaded() {
  DoOlvexCompGeneralEventSimple(this, geLoaded);
}

void DEZIDizezu2::DetectTemplateKind() {
  switch (FTemplateFormat) {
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
  const std::size_t Slash = FReportFile.find_last_of(u"/\\");
  const std::size_t Dot = FReportFile.rfind(u'.');
  std::u16string Ext;
  if (Dot != std::u16string::npos && (Slash == std::u16string::npos || Dot > Slash))
    Ext = FReportFile.substr(Dot);
  for (auto& C : Ext) C = UpperAscii(C);
  FTxtTemplate = Ext == u".TXT";
}

void DEZIDizezu2::ReadTemplateText() {
  std::string Reason;
  std::optional<std::u16string> Text =
      ReadFileDecoded(FReportFile, AnsiCodePage(), TInputKind::Template, &Reason);
  if (!Text)
    throw Exception(FormatMessageS(kCannotOpenFile, FReportFile) + u"\r\n" +
                    std::u16string(kFileNotExist) + u"\r\n" + FromUtf8(Reason));
  RepStr = std::move(*Text);
}

void DEZIDizezu2::RaiseTemplateError(int Index, std::u16string_view Subject) const {
  std::u16string Clean;
  Clean.reserve(Subject.size());
  for (char16_t C : Subject)
    if (C != u'\\') Clean += C;
  std::u16string Format(kBadFormat);
  Format += u"\r\n";
  if (Index >= 0 && Index < int(std::size(kTemplateErrors))) Format += kTemplateErrors[Index];
  throw TReportException(FormatMessageS(Format, Clean));
}
