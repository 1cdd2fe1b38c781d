// Starts the program: the command line, the application object with its title, the kit's Qt
// services, the main window with the files given on the command line, and the message loop
// until the window is closed.
#include <QApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/f_tagsift.h"
#include "kit/dialogs.h"
#include "platform/exception.h"
#include "tagsift_version.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version need no display, so they are answered before Qt starts.
  const TCommandLine Early = ParseCommandLine(Arguments(argc, argv));
  if (Early.Help) {
    std::cout << CommandLineHelp();
    return 0;
  }
  if (Early.Version) {
    std::cout << "tagsift " TAGSIFT_VERSION "\n";
    return 0;
  }
  QApplication App(argc, argv);
  // Qt has taken its own options out of argv by now.
  const TCommandLine Line = ParseCommandLine(Arguments(argc, argv));
  if (!Line.Error.empty()) {
    std::cerr << Line.Error << '\n';
    return 2;
  }
  const QString Title = QString::fromStdU16String(AppTitle);
  QCoreApplication::setApplicationName(Title);
  QCoreApplication::setApplicationVersion(QStringLiteral(TAGSIFT_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tagsift.Tagsift"));
  InstallQtUiServices();
  std::unique_ptr<TMain> Main;
  try {
    Main = std::make_unique<TMain>();
  } catch (const Exception& E) {
    // An unreadable settings file, for one: say so instead of vanishing.
    ShowExceptionDialog(Title, QString::fromStdU16String(E.Message()), false);
    return 1;
  }
  QStringList Files;
  for (const std::string& F : Line.Files) Files << QString::fromStdString(F);
  Main->AddFiles(Files);
  Main->show();
  return App.exec();
}
