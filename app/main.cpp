// Starts the program: the application object with its title, the kit's Qt services, the main
// window, and the message loop until the window is closed.
#include <QApplication>
#include <memory>

#include "app/f_tagsift.h"
#include "kit/dialogs.h"
#include "platform/exception.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  const QString Title = QString::fromStdU16String(AppTitle);
  QCoreApplication::setApplicationName(Title);
  InstallQtUiServices();
  std::unique_ptr<TMain> Main;
  try {
    Main = std::make_unique<TMain>();
  } catch (const Exception& E) {
    // An unreadable settings file, for one: say so instead of vanishing.
    ShowExceptionDialog(Title, QString::fromStdU16String(E.Message()), false);
    return 1;
  }
  Main->show();
  return App.exec();
}
