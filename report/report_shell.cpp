// The shell and printer steps of a run, with the messages the user sees when they fail.
#include "report/report_shell.h"

#include <vector>

#include "platform/exception.h"
#include "platform/shell.h"
#include "platform/ui.h"
#include "platform/variant.h"

namespace {

constexpr int kLastFailureCode = 32;
constexpr int kMilliSecondsBetweenCopies = 1000;
// Message dialog kinds and button sets (platform/ui.h).
constexpr int kKindError = 4;
constexpr int kButtonsYesNo = 2;

}  // namespace

int OpenDocument(const std::u16string& FileName, const std::u16string& Parameters,
                 const std::u16string& Folder, bool ShowErrorBox, TShowCommand Show) {
  const int Result = Shell().Open(FileName, Parameters, Folder, Show == swMaximized);
  if (Result <= kLastFailureCode) {
    const std::u16string Message = FormatMessageS(u"Cannot open file \"%s\".", FileName);
    if (!ShowErrorBox) throw Exception(Message);
    ShowErrorMessage(Message, true);
  }
  return Result;
}

int PrintDocument(const std::u16string& FileName) {
  const int Result = Shell().Print(FileName);
  if (Result <= kLastFailureCode) {
    const std::vector<TVariant> Items = {
        TVariant(u"^CError"),
        TVariant(u"^B" + FormatMessageS(u"Cannot print file \"%s\".", FileName)),
        TVariant(FormatMessageS(u"Open file \"%s\"?", FileName)),
    };
    if (Ui().ShowMessageDialog(kKindError, kButtonsYesNo, Items, true) == mrYes)
      OpenDocument(FileName, u"", u"", true, swNormal);
  }
  return Result;
}

std::u16string ReadDefaultPrinter() {
  return Shell().DefaultPrinter();
}

bool SelectDefaultPrinter(const std::u16string& PrinterName, bool) {
  // The selection is the process's own, so there is nobody to tell about it.
  return Shell().SelectPrinter(PrinterName);
}

void WaitBetweenCopies() {
  Shell().Pause(kMilliSecondsBetweenCopies);
}
