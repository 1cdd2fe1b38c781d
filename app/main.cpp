// Starts the program: the application object with its title, the kit's Qt services, the main
// window, and the message loop until the window is closed.
#include <QApplication>

#include "app/f_tagsift.h"
#include "kit/dialogs.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QCoreApplication::setApplicationName(QString::fromStdU16String(AppTitle));
  InstallQtUiServices();
  TMain Main;
  Main.show();
  return App.exec();
}
