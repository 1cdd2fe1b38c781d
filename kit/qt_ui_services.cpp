// The Qt implementation of the UI-services seam: the engine's progress, questions and errors
// appear in the kit's windows.
#include <QApplication>

#include "kit/dialogs.h"
#include "kit/kit_colors.h"

namespace {

class TQtUiServices : public TUiServices {
 public:
  void ProcessPendingInput() override { QCoreApplication::processEvents(); }

  // The engine names no control: the window stays where it was placed, or centred on the
  // active window when new.
  void ShowProgress(const std::u16string& Message, int Percent,
                    std::function<void()> OnAbort) override {
    ::ShowProgress(QString::fromStdU16String(Message), nullptr, Percent, std::move(OnAbort));
  }

  void SetBusyCursor(bool Busy) override {
    if (Busy)
      BeginBusyCursor();
    else
      SetDefaultCursor();
  }

  int ShowMessageDialog(int Kind, int ButtonSet, const std::vector<TVariant>& Items,
                        bool WordWrap) override {
    return ::ShowMessageDialog(Kind, ButtonSet, Items, WordWrap);
  }

  void ShowExceptionDialog(const std::u16string& Title, const std::u16string& Message,
                           bool Terminate) override {
    ::ShowExceptionDialog(QString::fromStdU16String(Title), QString::fromStdU16String(Message),
                          Terminate);
  }
};

}  // namespace

void InstallQtUiServices() {
  InitKitStyleColors();
  SetUiServices(std::make_shared<TQtUiServices>());
  if (QCoreApplication* App = QCoreApplication::instance())
    QObject::connect(App, &QCoreApplication::aboutToQuit, [] { SetApplicationTerminating(true); });
}
