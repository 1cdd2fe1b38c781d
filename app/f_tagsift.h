// app/ holds the desktop program tagsift: start-up (main.cpp, the command line) and its one
// window TMain, which reaches the engine only through app/engine_calls.h. It may use everything
// below it (kit/, propsave/, the engine in report/ and what that stands on) and Qt Widgets;
// nothing depends on app/.
//
// TMain: the program's one window. The user gathers template files in the list (dropped on
// either group box), checks the focused file or all of them with the report engine, and reads
// every file's tags on its own tab, the suspicious ones in the grid and what lint finds on the
// "Problems" tab; "Clear ThemeData"
// strips the theme-data block from every listed file instead. The list, its selection, the two
// check boxes and the window's place are kept in the settings file beside the executable.
//
// Every run is synchronous on the user-interface thread. Pending input gets through only when
// the progress window is shown for a file, which is when "Abort" can set Aborted. A failure
// ends the run: the clean-up steps run, earlier tabs and rows stay, and the message is shown
// in an error box captioned with the application title.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

// This header and f_tagsift.cpp reach the engine only through app/engine_calls.h.
class DEZIDizezu2;
using TStrings = std::vector<std::u16string>;

struct TLintProblem;

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTabBar;
class QTabWidget;
class QTableWidget;
class TPropSaveFile;
class TPropSaveMain;
class TxButton;
class TxGroupBox;
class TxStringsHolder;

// The application's title: the error boxes' caption.
inline constexpr char16_t AppTitle[] = u"RTF Template check";

// The file name without its folder: the tab captions and the grid's first column.
std::u16string FileNameOnly(const std::u16string& Path);

class TMain : public QWidget {
  Q_OBJECT
 public:
  // Builds the window at its design size, then reads the settings file (its default place,
  // or SettingsFile when given) and restores the list, the check boxes and the window's place.
  explicit TMain(QWidget* Parent = nullptr, const std::u16string& SettingsFile = {});
  // Saves the window's state into the settings file, which then writes itself to disk.
  ~TMain() override;

  // Controls, in the window's order; their object names equal these names.
  TxGroupBox* gbFiles;
  QListWidget* lb;
  TxGroupBox* gbButtons;
  TxButton* btDelSel;
  TxButton* btDelAll;
  TxButton* btCheckSel;
  TxButton* btCheckAll;
  QCheckBox* chExtractInnerTags;
  TxButton* btClearThemeData;
  QCheckBox* chBackup;
  TxGroupBox* xGroupBox1;
  QTabWidget* pc;
  QWidget* tsAllTags;
  QTabBar* tc;
  QPlainTextEdit* e;
  QWidget* tsSuspicious;
  QTableWidget* vle;
  QWidget* tsProblems;
  QTableWidget* lvProblems;  // file, line, severity, message; a double click shows the context
  QLabel* lbProblemContext;
  // Keyboard commands: "Add files…" (Ctrl+O, a file dialog) and "Remove selected" (Delete in
  // the list); both are also on the list's context menu.
  QAction* acAddFiles;
  QAction* acDelSel;
  // Non-visual components.
  std::unique_ptr<TPropSaveFile> PropSaveFile1;
  TPropSaveMain* PropSaveMain1;
  struct TEngineDeleter {
    void operator()(DEZIDizezu2* Engine) const;
  };
  std::unique_ptr<DEZIDizezu2, TEngineDeleter> RTFRep;
  TxStringsHolder* sh;

  // State of the current run.
  bool Aborted = false;
  std::u16string FReportFile;
  // One tag list per file tab, in tab order.
  std::vector<std::unique_ptr<TStrings>> L;
  // Beside sh's suspicious tags of the file being checked: why each one is suspicious.
  std::vector<std::u16string> SuspiciousReasons;

  // Handlers. Each Click handler shows a failure in the error box; the methods below them
  // let exceptions pass to their caller.
  void btDelSelClick();
  void btDelAllClick();
  void btCheckSelClick();
  // Sender btCheckAll checks every listed file; any other sender (btClearThemeData) clears
  // their theme data.
  void btCheckAllClick(QObject* Sender);
  void gbFilesDropFiles(QObject* Sender, int X, int Y);
  // Appends Names to the file list as a drop does (no check for duplicates or existence).
  void AddFiles(const QStringList& Names);
  // Opens the file dialog (non-modal); the files chosen are added with AddFiles.
  void AddFilesClick();
  void tcChange();
  void OnAbort() { Aborted = true; }
  void FreeAll();
  void LoadProcFile();
  void CheckTags();
  // The focused file without its theme-data block (backup when "Backup file" is ticked);
  // true when the block was found and removed.
  bool ClearThemeData();

  // The Problems grid's double click: the problem's context under the grid.
  void lvProblemsDblClick(int Row);

  // Grid rows as (file, tag) pairs, for the program's own checks and tests.
  std::vector<std::pair<std::u16string, std::u16string>> GridRows() const;
  // The grid's third column, row by row: why each tag is suspicious.
  std::vector<std::u16string> GridReasons() const;

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  void BuildControls();
  void FormClose();
  void SetFileAreaEnabled(bool Enabled);
  void AddGridRow(const std::u16string& File, const std::u16string& Tag,
                  const std::u16string& Reason = {});
  void AddProblemRows(const std::u16string& File, const std::vector<TLintProblem>& Problems);
  // Runs Body; an exception is shown in the error box with the application title.
  template <class F>
  void Guarded(F&& Body);
};
