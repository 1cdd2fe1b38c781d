// The main window driven through its real widgets on the offscreen platform: drops, list
// commands, the check and theme-data runs with their failures and abort, and the settings
// round trip across a restart. Messages go to a recording UI instead of modal dialogs.
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "app/f_tagsift.h"
#include "kit/dialogs.h"
#include "kit/progress_window.h"
#include "kit/xbutton.h"
#include "kit/xgroupbox.h"
#include "platform/ui.h"
#include "propsave/app_dir.h"
#include "tests/support/files.h"

namespace {

// Stands in for the modal dialogs: it notes the text and answers OK at once, so a message cannot
// block a test and can be compared afterwards.
class TRecordingUi : public TUiServices {
 public:
  // Each dialog's string items joined by "|".
  QStringList Dialogs;
  int ShowMessageDialog(int, int, const std::vector<TVariant>& Items, bool) override {
    QStringList Parts;
    // Items of other types are skipped, so a dialog with a caption and a message is recorded as
    // "caption|message".
    for (const TVariant& I : Items)
      if (I.Type() == vtString) Parts << QString::fromStdU16String(I.Str());
    Dialogs << Parts.join('|');
    return mrOk;
  }
};

// The drag-enter, drag-move and drop events of a file manager's drag.
bool DropFiles(QWidget* Target, const QStringList& Paths) {
  // Sends the three events straight to the widget, in the order of a real drag. The paths travel
  // as file URLs, the form in which file managers hand them over.
  QMimeData Data;
  QList<QUrl> Urls;
  for (const QString& P : Paths) Urls << QUrl::fromLocalFile(P);
  Data.setUrls(Urls);
  const QPoint At(20, 30);
  QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Enter);
  QDragMoveEvent Move(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Move);
  QDropEvent Drop(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Drop);
  // The drop counts as taken only when the target accepted both entering and dropping; the move in
  // between is not judged.
  return Enter.isAccepted() && Drop.isAccepted();
}

QStringList Items(const QListWidget* L) {
  QStringList Out;
  for (int I = 0; I < L->count(); ++I) Out << L->item(I)->text();
  return Out;
}

QStringList Tabs(const QTabBar* T) {
  QStringList Out;
  for (int I = 0; I < T->count(); ++I) Out << T->tabText(I);
  return Out;
}

// The suspicious-tags grid as text, one "file | tag" string for each row, so that a whole grid can
// be compared at once.
QStringList Rows(const TMain& M) {
  QStringList Out;
  for (const auto& [File, Tag] : M.GridRows())
    Out << QString::fromStdU16String(File) + " | " + QString::fromStdU16String(Tag);
  return Out;
}

// Row numbers rather than texts, because the same file may be listed twice.
QStringList SelectedRows(const QListWidget* L) {
  QStringList Out;
  for (int I = 0; I < L->count(); ++I)
    if (L->item(I)->isSelected()) Out << QString::number(I);
  return Out;
}

// Trimmed lines without the blank ones; trimming also drops a carriage return left by the split at
// "\n". A file that cannot be opened gives an empty list.
QStringList IniLines(const QString& Path) {
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly)) return {};
  QStringList Out;
  for (const QByteArray& Line : F.readAll().split('\n'))
    if (!Line.trimmed().isEmpty()) Out << QString::fromLatin1(Line.trimmed());
  return Out;
}

// Sections and key names of an INI text, values dropped.
QStringList KeysOf(const QStringList& Lines) {
  // For example "Selected1=1" becomes "Selected1", while "[Main.lb]" is kept whole.
  QStringList Out;
  for (const QString& L : Lines) Out << (L.startsWith('[') ? L : L.section('=', 0, 0));
  return Out;
}

}  // namespace

// Each test function gets a new window, a new recording UI and the same four template files. The
// folder is shared by all of them, so cleanup empties it.
class TMainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    Ui = std::make_shared<TRecordingUi>();
    // Installed before the window exists, so that messages from its construction would be recorded
    // too; the previous services are kept for cleanup.
    OldUi = SetUiServices(Ui);
    Good = Write("good.txt", "Dear \\\\A.Name\\\\, order \\\\A.Order\\\\.\r\n");
    // The second tag is split by a bold group, na{\b me}, which reads as "name" once the
    // formatting is left out.
    Bad = Write("bad.rtf", "{\\rtf1\\ansi \\\\A.Name\\\\ \\\\na{\\b me}\\\\\\par}");
    // A second group follows the theme data, which lets a test see that the cut takes everything
    // after the marker as well.
    Themed = Write("themed.rtf", "{\\rtf1 text\\par{\\*\\themedata 0123}{\\*\\more}}");
    Plain = Write("plain.rtf", "{\\rtf1 no theme here\\par}");
    Main = std::make_unique<TMain>(nullptr, Path("settings.ini").toStdU16String());
    Main->show();
  }
  void cleanup() {
    // The window saves its settings while being destroyed, so it must go before the files are
    // deleted; otherwise settings.ini would reappear and feed the next test.
    Main.reset();
    SetUiServices(OldUi);
    for (const QString& F : QDir(Path("")).entryList(QDir::Files)) QFile::remove(Path(F));
  }

  void StartsAtDesignSizeWithNamedControls() {
    QCOMPARE(Main->objectName(), QString("Main"));
    QCOMPARE(Main->windowTitle(), QString("Vuvir URA tags"));
    QCOMPARE(Main->size(), QSize(737, 504));
    QCOMPARE(Main->gbFiles->height(), 227);
    // 129 as designed, wider only by what a check box's label needs to show whole.
    QCOMPARE(Main->gbButtons->width(),
             std::max({129, Main->chExtractInnerTags->geometry().right() + 1,
                       Main->chBackup->geometry().right() + 1}));
    // The designed 125, or more where the font and style in use need it for the label.
    QCOMPARE(Main->chExtractInnerTags->width(),
             std::max(125, Main->chExtractInnerTags->sizeHint().width()));
    QCOMPARE(Main->gbFiles->Caption(),
             QString("Selected files: (drag and drop files to this region) "));
    QCOMPARE(Main->xGroupBox1->Caption(), QString("Found tags:"));
    for (TxButton* B : {Main->btDelSel, Main->btDelAll, Main->btCheckSel, Main->btCheckAll,
                        Main->btClearThemeData})
      QCOMPARE(B->size(), QSize(110, 25));
    QCOMPARE(Main->pc->tabText(0), QString("All tags"));
    QCOMPARE(Main->pc->tabText(1), QString("Suspicious tags"));
    QCOMPARE(Main->vle->horizontalHeaderItem(0)->text(), QString("File"));
    QCOMPARE(Main->vle->horizontalHeaderItem(1)->text(), QString("Tag"));
    // Object names are more than labels: the settings sections are built from them, as in
    // "[Main.lb]", so a renamed control would lose its saved state.
    for (const char* Name : {"gbFiles", "lb", "btDelSel", "btDelAll", "btCheckSel", "btCheckAll",
                             "chExtractInnerTags", "btClearThemeData", "chBackup", "xGroupBox1",
                             "pc", "tc", "e", "vle", "PropSaveMain1", "sh"})
      QVERIFY2(Main->findChild<QObject*>(Name), Name);
  }

  // Both boxes feed the same list. The paths need not exist, and /t/a.rtf dropped a second time is
  // listed a second time.
  void DropsOnBothBoxesAppendInOrder() {
    QVERIFY(DropFiles(Main->gbFiles, {"/t/a.rtf", "/t/b.rtf"}));
    QVERIFY(DropFiles(Main->xGroupBox1, {"/u/c.txt", "/t/a.rtf"}));
    QCOMPARE(Items(Main->lb), QStringList({"/t/a.rtf", "/t/b.rtf", "/u/c.txt", "/t/a.rtf"}));
  }

  void RemoveSelectedAndAll() {
    Main->lb->addItems({"0", "1", "2", "3"});
    // Making row 1 current may also select it, so the next line deselects it. Row 1 is then
    // current but unselected, which shows that the button goes by selection: 0 and 2 leave, 1
    // stays.
    Main->lb->setCurrentRow(1);
    Main->lb->item(1)->setSelected(false);
    Main->lb->item(0)->setSelected(true);
    Main->lb->item(2)->setSelected(true);
    QTest::mouseClick(Main->btDelSel, Qt::LeftButton);
    QCOMPARE(Items(Main->lb), QStringList({"1", "3"}));
    QTest::mouseClick(Main->btDelAll, Qt::LeftButton);
    QCOMPARE(Main->lb->count(), 0);
  }

  void CheckAllFillsTabsMemoAndGrid_data() {
    QTest::addColumn<bool>("Inner");
    QTest::addColumn<QString>("Tag");
    QTest::addColumn<bool>("Suspicious");
    QTest::newRow("codes kept in the tag") << false << "na{\\b me}" << true;
    // Extraction reads the split tag by RTF's rules: its text is whole and nothing is suspicious.
    QTest::newRow("inner tags extracted") << true << "name" << false;
  }
  // Checks a clean file and one with a split tag, then follows the results through the file tabs,
  // the memo and the grid.
  void CheckAllFillsTabsMemoAndGrid() {
    QFETCH(bool, Inner);
    QFETCH(QString, Tag);
    QFETCH(bool, Suspicious);
    Main->chExtractInnerTags->setChecked(Inner);
    Main->lb->addItems({Good, Bad});
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    QVERIFY(Ui->Dialogs.isEmpty());
    // The tabs show the bare file names in list order, and the tab of the last file checked is the
    // current one.
    QCOMPARE(Tabs(Main->tc), QStringList({"good.txt", "bad.rtf"}));
    QCOMPARE(Main->tc->currentIndex(), 1);
    // The memo holds the tags of the current tab only, one to a line; switching to tab 0 below
    // replaces them with those of good.txt.
    QCOMPARE(Main->e->toPlainText(), "A.Name\n" + Tag);
    QCOMPARE(Rows(*Main), Suspicious ? QStringList({"bad.rtf | " + Tag}) : QStringList());
    // A finished run turns to this page even when the grid is empty, as in the row with
    // extraction.
    QCOMPARE(Main->pc->currentWidget(), Main->tsSuspicious);
    QVERIFY(Main->gbFiles->isEnabled());
    QVERIFY(!ProgressWindow());
    Main->tc->setCurrentIndex(0);
    QCOMPARE(Main->e->toPlainText(), QString("A.Name\nA.Order"));
    // A new run starts from empty results.
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    QCOMPARE(Main->tc->count(), 2);
    QCOMPARE(Rows(*Main).size(), Suspicious ? 1 : 0);
  }

  // The third column says why a tag is suspicious: what extraction would repair, and what no
  // reading can.
  void SuspiciousGridSaysWhy_data() {
    QTest::addColumn<bool>("Inner");
    QTest::addColumn<QStringList>("Reasons");
    QTest::newRow("without extraction")
        << false
        << QStringList({"run-split; extracting inner tags repairs it",
                        "cannot be repaired: a table-cell boundary inside the tag"});
    QTest::newRow("with extraction")
        << true << QStringList({"cannot be repaired: a table-cell boundary inside the tag"});
  }
  void SuspiciousGridSaysWhy() {
    QFETCH(bool, Inner);
    QFETCH(QStringList, Reasons);
    Main->chExtractInnerTags->setChecked(Inner);
    // Two broken tags: the first is only split by a bold group, the second has \cell inside it.
    // Extraction can join the first, so with it only the second is left in the grid.
    Main->lb->addItem(Write("cell.rtf", "{\\rtf1 \\\\na{\\b me}\\\\ \\\\a}{b\\cell\\\\}"));
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    QStringList Got;
    for (const std::u16string& R : Main->GridReasons()) Got << QString::fromStdU16String(R);
    QCOMPARE(Got, Reasons);
  }

  void CheckAlsoListsLintProblemsWithTheirContext() {
    const QString Problems =
        Write("problems.txt", "Dear \\\\Compnay\\\\, thanks for your order.\n\\\\scan(A)\\\\\n");
    Main->lb->addItems({Good, Problems});
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    QVERIFY(Ui->Dialogs.isEmpty());
    QCOMPARE(Main->pc->tabText(2), QString("Problems"));
    QTableWidget* G = Main->lvProblems;
    QCOMPARE(G->rowCount(), 2);
    // File, line, severity and the end of the message. The message is compared only by its closing
    // rule name, so its wording may change.
    const QStringList Expected[] = {
        {"problems.txt", "1", "warning", "[unknown-name]"},
        {"problems.txt", "2", "error", "[section-unclosed]"},
    };
    for (int R = 0; R < 2; ++R) {
      for (int C = 0; C < 3; ++C) QCOMPARE(G->item(R, C)->text(), Expected[R][C]);
      QVERIFY(G->item(R, 3)->text().endsWith(Expected[R][3]));
    }
    // The context stays empty until a problem is double-clicked, even though the grid is already
    // filled.
    QVERIFY(Main->lbProblemContext->text().isEmpty());
    Main->pc->setCurrentWidget(Main->tsProblems);
    // The cell's position is asked for only once the page is on screen, because the clicks below
    // need a visible, laid-out grid.
    QTRY_VERIFY(G->viewport()->isVisible());
    const QRect Cell = G->visualRect(G->model()->index(0, 3));
    // An item view takes a double click only on the cell its press went to.
    QTest::mouseClick(G->viewport(), Qt::LeftButton, Qt::NoModifier, Cell.center());
    QTest::mouseDClick(G->viewport(), Qt::LeftButton, Qt::NoModifier, Cell.center());
    // The context stops 20 characters after the tag, inside the word "order": ", thanks for your
    // or" is exactly 20 long.
    QCOMPARE(Main->lbProblemContext->text(), QString("Dear \\\\Compnay\\\\, thanks for your or"));
    // The two tabs of before keep their content.
    QCOMPARE(Rows(*Main), QStringList());
    QCOMPARE(Tabs(Main->tc), QStringList({"good.txt", "problems.txt"}));
    // A new run starts from an empty list.
    Main->lb->clear();
    Main->lb->addItem(Good);
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    QCOMPARE(G->rowCount(), 0);
    QVERIFY(Main->lbProblemContext->text().isEmpty());
  }

  void CheckAllOnEmptyListShowsEmptySuspiciousPage() {
    // The first run leaves a tab, a memo text and a grid row, so the empty run has something to
    // clear.
    Main->lb->addItem(Bad);
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    Main->lb->clear();
    // Leaves the suspicious page, so that finding it current at the end proves that the empty run
    // switched to it.
    Main->pc->setCurrentWidget(Main->tsAllTags);
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    QCOMPARE(Main->tc->count(), 0);
    QCOMPARE(Main->vle->rowCount(), 0);
    QCOMPARE(Main->e->toPlainText(), QString());
    QCOMPARE(Main->pc->currentWidget(), Main->tsSuspicious);
  }

  void CheckSelectedChecksOnlyTheFocusedFile() {
    Main->lb->addItems({Good, Bad, Good});
    Main->lb->selectAll();
    // Moves only the current item to row 1. NoUpdate keeps all three rows selected, which
    // separates the focused file from the selected ones.
    Main->lb->selectionModel()->setCurrentIndex(Main->lb->model()->index(1, 0),
                                                QItemSelectionModel::NoUpdate);
    QTest::mouseClick(Main->btCheckSel, Qt::LeftButton);
    QCOMPARE(Tabs(Main->tc), QStringList({"bad.rtf"}));
    QCOMPARE(Rows(*Main).size(), 1);
    QCOMPARE(Main->pc->currentWidget(), Main->tsSuspicious);
    // The selection is the user's and stays.
    QCOMPARE(SelectedRows(Main->lb), QStringList({"0", "1", "2"}));
  }

  void CheckSelectedWithNothingFocusedDoesNothing() {
    Main->lb->addItems({Good, Bad});
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    // Row -1 leaves the list without a current item, the case in which the button has no file to
    // check.
    Main->lb->setCurrentRow(-1);
    Main->pc->setCurrentWidget(Main->tsAllTags);
    QTest::mouseClick(Main->btCheckSel, Qt::LeftButton);
    // Not even the earlier results were cleared.
    QCOMPARE(Main->tc->count(), 2);
    QCOMPARE(Rows(*Main).size(), 1);
    QCOMPARE(Main->pc->currentWidget(), Main->tsAllTags);
  }

  void FileAreaIsDisabledDuringARun() {
    Main->lb->addItems({Good, Bad});
    // Filled in by the timer during the run and judged after it, since the click returns only when
    // the run is over.
    bool SeenDisabled = false, ResultsEnabled = false;
    // Runs when the progress window lets input through for the first file.
    QTimer::singleShot(0, this, [&] {
      SeenDisabled = !Main->gbFiles->isEnabled() && !Main->lb->isEnabled() &&
                     !Main->btCheckAll->isEnabled() && !Main->chBackup->isEnabled();
      // The results box stays enabled during the run; only the file area is locked.
      ResultsEnabled = Main->xGroupBox1->isEnabled();
    });
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    QVERIFY(SeenDisabled);
    QVERIFY(ResultsEnabled);
    QVERIFY(Main->lb->isEnabled() && Main->btCheckAll->isEnabled());
  }

  void MissingFileStopsTheRun() {
    const QString Missing = Path("missing.rtf");
    // The missing file stands in the middle, so the test sees both what is kept from before the
    // failure and that nothing after it is checked.
    Main->lb->addItems({Bad, Missing, Good});
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    // Caption and message in one recorded string. The message names the full path and ends with
    // the system's reason.
    QCOMPARE(Ui->Dialogs, QStringList({"^CRTF Template check|Cannot open file \"" + Missing +
                                       "\".\nFile not exist (probably).\nNo such file or "
                                       "directory."}));
    // Earlier tabs and rows stay, the failed file keeps its tab, the last file was not reached.
    QCOMPARE(Tabs(Main->tc), QStringList({"bad.rtf", "missing.rtf"}));
    QCOMPARE(Rows(*Main), QStringList({"bad.rtf | na{\\b me}"}));
    QVERIFY(Main->gbFiles->isEnabled());
    QVERIFY(!ProgressWindow());
    // The page switch at the end was skipped.
    QCOMPARE(Main->pc->currentWidget(), Main->tsAllTags);
  }

  void AbortBetweenFiles() {
    Main->lb->addItems({Good, Bad, Good});
    // Clicks "Abort" while the first file's progress window lets input through.
    QTimer::singleShot(0, this, [] {
      // A failed QVERIFY here leaves only the lambda, but it still marks the test as failed.
      auto* W = qobject_cast<TProgressWindow*>(ProgressWindow());
      QVERIFY(W && W->AbortLink()->isVisible());
      QTest::mouseClick(W->AbortLink(), Qt::LeftButton);
    });
    QTest::mouseClick(Main->btCheckAll, Qt::LeftButton);
    // The abort takes effect between files: good.txt is finished and keeps its tab, and bad.rtf is
    // not started.
    QVERIFY(Main->Aborted);
    QCOMPARE(Tabs(Main->tc), QStringList({"good.txt"}));
    // Unlike a failure, an abort still ends with the switch to the suspicious page and shows no
    // message.
    QCOMPARE(Main->pc->currentWidget(), Main->tsSuspicious);
    QVERIFY(Ui->Dialogs.isEmpty());
  }

  void ClearThemeDataListsOnlyChangedFiles_data() {
    QTest::addColumn<bool>("Backup");
    QTest::newRow("without backup") << false;
    QTest::newRow("with backup") << true;
  }
  void ClearThemeDataListsOnlyChangedFiles() {
    QFETCH(bool, Backup);
    Main->chBackup->setChecked(Backup);
    Main->lb->addItems({Plain, Themed});
    QTest::mouseClick(Main->btClearThemeData, Qt::LeftButton);
    QVERIFY(Ui->Dialogs.isEmpty());
    // The grid doubles as the report of this command: a file without the marker, such as
    // plain.rtf, gets no row.
    QCOMPARE(Rows(*Main), QStringList({"themed.rtf | Theme data removed."}));
    QCOMPARE(Main->tc->count(), 0);
    QCOMPARE(Main->e->toPlainText(), QString());
    QCOMPARE(Main->pc->currentWidget(), Main->tsSuspicious);
    // The bytes before the marker, "{\rtf1 text\par", stay, and one "}" closes the outer group
    // again. The group after the theme data goes with it.
    QCOMPARE(Read(Themed), QByteArray("{\\rtf1 text\\par}"));
    QCOMPARE(QFile::exists(Path("themed.bup")), Backup);
    // The copy is made before the file is searched for the marker, so plain.rtf gets a backup
    // although it is not changed.
    QCOMPARE(QFile::exists(Path("plain.bup")), Backup);
    // Read before the second run, which with backup switched on copies the already shortened file
    // over this one.
    if (Backup)
      QCOMPARE(Read(Path("themed.bup")),
               QByteArray("{\\rtf1 text\\par{\\*\\themedata 0123}{\\*\\more}}"));
    // A second run finds nothing left to remove.
    QTest::mouseClick(Main->btClearThemeData, Qt::LeftButton);
    QCOMPARE(Main->vle->rowCount(), 0);
  }

  void SettingsRoundTripAcrossRestart() {
    const QString Ini = Path("settings.ini");
    // The third path contains a tab character, which cannot stand as it is in the settings text
    // and is expected there as "_#9_".
    Main->lb->addItems({Good, Bad, "/t/with\ttab.rtf"});
    Main->lb->item(1)->setSelected(true);
    // Only this box is changed, so after the restart one box must come back checked and the other
    // unchecked.
    Main->chBackup->setChecked(true);
    Main->move(30, 40);
    Main->resize(700, 480);
    // Destroying the window writes the settings, so the file can be read from here on.
    Main.reset();
    const QStringList Lines = IniLines(Ini);
    // Compares names and order but not values, since the coordinates depend on the platform; the
    // values that matter are checked one by one below.
    QCOMPARE(KeysOf(Lines), QStringList({"[Main_XY]", "WinMinMax", "Left", "Right", "Top", "Bottom",
                                         "[Main.lb]", "ItemsCount", "Item0", "Item1", "Item2",
                                         "Selected0", "Selected1", "Selected2", "[Main.chBackup]",
                                         "State", "[Main.chExtractInnerTags]", "State"}));
    QVERIFY(Lines.contains("Selected1=1") && Lines.contains("Selected0=0"));
    QVERIFY(Lines.contains("Item2=/t/with_#9_tab.rtf"));

    // A second window on the same file must show the same list, selection, boxes, position and
    // size.
    Main = std::make_unique<TMain>(nullptr, Ini.toStdU16String());
    Main->show();
    QCOMPARE(Items(Main->lb), QStringList({Good, Bad, "/t/with\ttab.rtf"}));
    QCOMPARE(SelectedRows(Main->lb), QStringList({"1"}));
    QVERIFY(Main->chBackup->isChecked());
    QVERIFY(!Main->chExtractInnerTags->isChecked());
    QCOMPARE(Main->pos(), QPoint(30, 40));
    QCOMPARE(Main->size(), QSize(700, 480));
  }

  void SettingsFileLivesBesideTheExecutable() {
    Main.reset();
    // With no settings path given, the window takes the executable's: "tagsift" in the test folder
    // leads to "tagsift.ini" beside it.
    OverrideExecutablePath(Path("tagsift").toStdU16String());
    {
      // The inner block destroys this window, and so saves its list, while the override is still
      // in force.
      TMain M;
      M.lb->addItem(Good);
    }
    // The override outlives the window, so it is cleared here to keep it from reaching later
    // tests.
    OverrideExecutablePath({});
    QVERIFY(IniLines(Path("tagsift.ini")).contains("Item0=" + Good));
  }

 private:
  // An empty name gives the folder itself, which is how cleanup lists the files to remove.
  QString Path(const QString& Name) const {
    return QString::fromStdString((Dir.Path() / Name.toStdString()).string());
  }
  // Replaces existing content. The file is closed when F goes out of scope, so the bytes are on
  // disk before the caller uses the returned path.
  QString Write(const QString& Name, const QByteArray& Content) {
    QFile F(Path(Name));
    if (F.open(QIODevice::WriteOnly)) F.write(Content);
    return Path(Name);
  }
  // A file that cannot be opened reads as empty, so a comparison with expected content fails
  // instead of crashing.
  QByteArray Read(const QString& File) {
    QFile F(File);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }

  // One folder for the whole test object, declared before Main so that it is removed after the
  // window is gone.
  TTempDir Dir;
  std::shared_ptr<TRecordingUi> Ui;
  // The services found at init, put back by cleanup after the window is destroyed.
  std::shared_ptr<TUiServices> OldUi;
  std::unique_ptr<TMain> Main;
  QString Good, Bad, Themed, Plain;
};

QTEST_MAIN(TMainWindowTest)
#include "main_window_qtest.moc"
