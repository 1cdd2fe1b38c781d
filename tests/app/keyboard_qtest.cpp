// The main window from the keyboard, on the offscreen platform: adding files with Ctrl+O and
// the file dialog, Delete in the list, Tab through every button with a visible focus, labels
// that fit (the test also runs with QT_SCALE_FACTOR=2), and the command line's files.
#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>
#include <memory>

#include "app/command_line.h"
#include "app/f_tagsift.h"
#include "kit/xbutton.h"
#include "kit/xgroupbox.h"
#include "tests/support/files.h"

namespace {

QStringList Items(const QListWidget* L) {
  QStringList Out;
  for (int I = 0; I < L->count(); ++I) Out << L->item(I)->text();
  return Out;
}

}  // namespace

// Drives a real, shown window by key events. A fresh folder and window surround each test
// function, so no list or setting carries over from one to the next.
class TKeyboardTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    // A fresh folder each time: the list is kept in the settings file between windows.
    Dir = std::make_unique<TTempDir>();
    Main = std::make_unique<TMain>(nullptr, Settings());
    Main->show();
    // Shortcuts and Tab go by the active window and its focus widget, so the tests must not start
    // before activation.
    QVERIFY(QTest::qWaitForWindowActive(Main.get()));
  }
  // The window goes first: it saves its list to the settings file on destruction, and that file
  // lies in the folder removed next.
  void cleanup() {
    Main.reset();
    Dir.reset();
  }

  void CtrlOAddsTheChosenFilesAfterTheList() {
    // The dialog is in ExistingFiles mode, so the files it is to accept must be on disk.
    const QString A = Touch("a.rtf"), B = Touch("b.txt");
    QVERIFY(QDir(Folder()).mkdir("elsewhere"));
    const QString Elsewhere = Path("elsewhere");
    // Only the folder exists, not first.rtf: the list takes the path as given, and the dialog
    // needs just its folder.
    Main->AddFiles({Elsewhere + "/first.rtf"});
    Main->e->setFocus();  // the shortcut works wherever the focus is in the window
    QTest::keySequence(Main.get(), QKeySequence::Open);
    auto* Dialog = Main->findChild<QFileDialog*>("AddFilesDialog");
    QVERIFY(Dialog);
    QVERIFY(Dialog->isVisible());
    QCOMPARE(Dialog->fileMode(), QFileDialog::ExistingFiles);
    // It starts in the folder of the last listed file.
    QCOMPARE(Dialog->directory().absolutePath(), Elsewhere);
    Dialog->setDirectory(Folder());
    Dialog->selectFile(A);
    // QFileDialog declares accept() protected while QDialog has it public. The call is virtual, so
    // the file dialog's own version still runs.
    static_cast<QDialog*>(Dialog)->accept();  // the OK button
    QCOMPARE(Items(Main->lb), QStringList({Elsewhere + "/first.rtf", A}));

    QTest::keySequence(Main.get(), QKeySequence::Open);
    // Looked up again by name, because the earlier pointer belongs to a dialog that was already
    // closed.
    Dialog = Main->findChild<QFileDialog*>("AddFilesDialog");
    QVERIFY(Dialog);
    // The last listed file is now a.rtf, so the start folder has moved from "elsewhere" to the
    // test folder.
    QCOMPARE(Dialog->directory().absolutePath(), Folder());
    Dialog->selectFile(B);
    Dialog->reject();  // cancelled: nothing added
    QCOMPARE(Items(Main->lb), QStringList({Elsewhere + "/first.rtf", A}));
  }

  void CtrlODoesNothingWhileARunHoldsTheList() {
    // Disabling the file box puts the window in the state that a run gives it, without needing a
    // run.
    Main->gbFiles->setEnabled(false);
    QTest::keySequence(Main.get(), QKeySequence::Open);
    QVERIFY(!Main->findChild<QFileDialog*>("AddFilesDialog"));
  }

  void DeleteRemovesTheSelectedFilesOnlyInTheList() {
    Main->AddFiles({"/t/1.rtf", "/t/2.rtf", "/t/3.rtf", "/t/4.rtf"});
    Main->lb->item(0)->setSelected(true);
    Main->lb->item(2)->setSelected(true);
    Main->e->setFocus();
    // The key goes to the memo while two files are selected in the list; all four must survive it.
    QTest::keyClick(Main->e, Qt::Key_Delete);  // elsewhere Delete is not the list's
    QCOMPARE(Main->lb->count(), 4);
    Main->lb->setFocus();
    QTest::keyClick(Main->lb, Qt::Key_Delete);
    QCOMPARE(Items(Main->lb), QStringList({"/t/2.rtf", "/t/4.rtf"}));
  }

  void TabReachesEveryButtonWithAVisibleFocus() {
    const QList<QWidget*> Controls = {
        Main->btDelSel,           Main->btDelAll,         Main->btCheckSel, Main->btCheckAll,
        Main->chExtractInnerTags, Main->btClearThemeData, Main->chBackup};
    QSet<QWidget*> Reached;
    Main->lb->setFocus();
    // The limit of 40 key presses ends the loop when a control cannot be reached by Tab; the check
    // after the loop then names that control.
    for (int I = 0; I < 40 && Reached.size() < Controls.size(); ++I) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* F = QApplication::focusWidget();
      // Tab also stops at widgets outside the list of controls and may come round to one already
      // compared.
      if (!Controls.contains(F) || Reached.contains(F)) continue;
      Reached.insert(F);
      // Visible: the control looks different with the focus than without it.
      const QImage Focused = F->grab().toImage();
      // Focus moves to the list for the second picture and then back to F, so that the next Tab
      // goes on from F. The Tab reason matters for styles that draw a focus mark only after
      // keyboard navigation.
      Main->lb->setFocus(Qt::TabFocusReason);
      const QImage Unfocused = F->grab().toImage();
      F->setFocus(Qt::TabFocusReason);
      QVERIFY2(Focused != Unfocused, qPrintable(F->objectName() + " shows no focus"));
    }
    for (QWidget* C : Controls) QVERIFY2(Reached.contains(C), qPrintable(C->objectName()));
  }

  void LabelsFitTheirControls() {
    auto Report = [this](QWidget* C, QSize Needs) {
      return qPrintable(QString("%1: needs %2x%3, has %4x%5 (scale %6)")
                            .arg(C->objectName())
                            .arg(Needs.width())
                            .arg(Needs.height())
                            .arg(C->width())
                            .arg(C->height())
                            .arg(Main->devicePixelRatioF()));
    };
    for (QCheckBox* C : {Main->chExtractInnerTags, Main->chBackup}) {
      const QSize Hint = C->sizeHint();
      QVERIFY2(Hint.width() <= C->width() && Hint.height() <= C->height(), Report(C, Hint));
      QVERIFY2(Main->gbButtons->rect().contains(C->geometry()), qPrintable(C->objectName()));
    }
    // A button's caption fits the part of the button its style leaves for text.
    for (TxButton* B : {Main->btDelSel, Main->btDelAll, Main->btCheckSel, Main->btCheckAll,
                        Main->btClearThemeData}) {
      // The style computes the contents area from the button's current size, font and state, which
      // initFrom copies into the option.
      QStyleOptionButton Option;
      Option.initFrom(B);
      Option.text = B->text();
      const QRect Room = B->style()->subElementRect(QStyle::SE_PushButtonContents, &Option, B);
      // Measured with mnemonics interpreted, so an ampersand that marks a shortcut key adds no
      // width.
      const QSize Text = B->fontMetrics().size(Qt::TextShowMnemonic, B->text());
      QVERIFY2(Text.width() <= Room.width() && Text.height() <= Room.height(), Report(B, Text));
      QVERIFY2(Main->gbButtons->rect().contains(B->geometry()), qPrintable(B->objectName()));
    }
  }

  void CommandLine_data() {
    QTest::addColumn<QStringList>("Args");
    QTest::addColumn<QStringList>("Files");
    QTest::addColumn<bool>("Help");
    QTest::addColumn<bool>("Version");
    QTest::addColumn<QString>("Error");
    // Relative names are expected to become absolute against the current folder, wherever the test
    // is started.
    const QString Cwd = QDir::currentPath();
    QTest::newRow("absolute and relative files, in order")
        << QStringList{"/t/a.rtf", "b.txt", "./sub/../c.rtf"}
        << QStringList{"/t/a.rtf", Cwd + "/b.txt", Cwd + "/c.rtf"} << false << false << "";
    QTest::newRow("help and version")
        << QStringList{"--version", "-h"} << QStringList{} << true << true << "";
    QTest::newRow("after --, a dash name is a file")
        << QStringList{"--", "--help", "-x.rtf"} << QStringList{Cwd + "/--help", Cwd + "/-x.rtf"}
        << false << false << "";
    // An unknown option does not stop the parsing: the file after it is still collected along with
    // the error.
    QTest::newRow("unknown option")
        << QStringList{"--bogus", "a.rtf"} << QStringList{Cwd + "/a.rtf"} << false << false
        << "tagsift: unknown option --bogus (see tagsift --help)";
  }
  // Runs once for each row above; QTEST compares a result with the column of the given name.
  void CommandLine() {
    QFETCH(QStringList, Args);
    std::vector<std::string> A;
    for (const QString& S : Args) A.push_back(S.toStdString());
    const TCommandLine R = ParseCommandLine(A);
    QStringList Files;
    for (const std::string& F : R.Files) Files << QString::fromStdString(F);
    QTEST(Files, "Files");
    QTEST(R.Help, "Help");
    QTEST(R.Version, "Version");
    QTEST(QString::fromStdString(R.Error), "Error");
  }

  // Files given later follow the restored ones, and the same path given twice is listed twice.
  void CommandLineFilesJoinTheRestoredList() {
    Main->AddFiles({"/t/kept.rtf"});
    Main.reset();  // saves the list
    // Opens the same settings path as the window just destroyed, which is how the saved list comes
    // back.
    Main = std::make_unique<TMain>(nullptr, Settings());
    Main->AddFiles({"/t/given.rtf", "/t/given.rtf"});
    QCOMPARE(Items(Main->lb), QStringList({"/t/kept.rtf", "/t/given.rtf", "/t/given.rtf"}));
  }

 private:
  QString Folder() const { return QString::fromStdString(Dir->Path().string()); }
  QString Path(const QString& Name) const { return Folder() + "/" + Name; }
  std::u16string Settings() const { return Path("settings.ini").toStdU16String(); }
  // Creates an empty file, or empties an existing one, and returns its full path.
  QString Touch(const QString& Name) {
    QFile F(Path(Name));
    F.open(QIODevice::WriteOnly);
    return Path(Name);
  }

  // Declared before Main, so that even without cleanup the window would be destroyed while its
  // folder still exists.
  std::unique_ptr<TTempDir> Dir;
  std::unique_ptr<TMain> Main;
};

// Supplies main() with a Qt application. The moc file has to be included below because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TKeyboardTest)
#include "keyboard_qtest.moc"
