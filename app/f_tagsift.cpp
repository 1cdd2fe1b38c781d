/*
 * Builds the main window, restores its state from the settings file and runs the engine over the
 * listed files. A run clears the old results, disables the file area and works on the current row
 * of lb, which is how CheckTags and ClearThemeData learn their file. LoadProcFile adds a tab to tc
 * and a tag list to L at the same index, and tcChange shows the list of the current tab. Runs go
 * through Guarded, which turns an exception into an error box after the scope guards have cleaned
 * up.
 */
#include "app/f_tagsift.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/engine_calls.h"
#include "kit/dialogs.h"
#include "kit/xbutton.h"
#include "kit/xgroupbox.h"
#include "kit/xstrings_holder.h"
#include "platform/exception.h"
#include "platform/ui.h"
#include "propsave/prop_save_qt.h"
#include "report/theme_data.h"

namespace {

QString Q(const std::u16string& S) {
  return QString::fromStdU16String(S);
}

// The page control's tabs are 100 by 22 as designed, wider only when the UI font needs it.
class TFixedTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  QSize tabSizeHint(int Index) const override {
    return {std::max(100, QTabBar::tabSizeHint(Index).width()), 22};
  }
};

class TPageControl : public QTabWidget {
 public:
  // setTabBar is protected in QTabWidget, hence the subclass. The bar must be replaced before the
  // first tab is added.
  explicit TPageControl(QWidget* Parent) : QTabWidget(Parent) { setTabBar(new TFixedTabBar(this)); }
};

// Qt shows a lone carriage return as nothing; the messages separate their lines with one.
QString DisplayLines(const std::u16string& Message) {
  QString S = Q(Message);
  // Pairs go first: if lone returns were replaced first, "\r\n" would become two line breaks.
  // "a\r\nb\rc" ends as "a\nb\nc".
  S.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  S.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return S;
}

// Enables the file area again when a run ends, however it ends.
struct TFileAreaGuard {
  TxGroupBox* Box;
  ~TFileAreaGuard() { Box->setEnabled(true); }
};

// Ends the progress display when the scope is left, by an exception as well as normally.
struct TProgressGuard {
  ~TProgressGuard() { ShowProgress(QString(), nullptr, -1, nullptr); }
};

const int DesignWidth = 737, DesignHeight = 504;

}  // namespace

std::u16string FileNameOnly(const std::u16string& Path) {
  // Only "/" separates folders: "/t/a.rtf" gives "a.rtf", a name without a slash comes back whole,
  // and a path ending in a slash gives an empty name.
  const size_t Slash = Path.find_last_of(u'/');
  return Slash == std::u16string::npos ? Path : Path.substr(Slash + 1);
}

// The engine's type is incomplete in this source, so the default deleter of unique_ptr would not
// do; the deletion is passed to engine_calls.
void TMain::TEngineDeleter::operator()(DEZIDizezu2* Engine) const {
  DestroyReportEngine(Engine);
}

TMain::TMain(QWidget* Parent, const std::u16string& SettingsFile) : QWidget(Parent) {
  setObjectName(QStringLiteral("Main"));
  setWindowTitle(QStringLiteral("Vuvir URA tags"));
  resize(DesignWidth, DesignHeight);
  // The designed place: centred on the screen, until the settings say otherwise.
  if (QScreen* S = QGuiApplication::primaryScreen()) {
    const QRect A = S->availableGeometry();
    // With 1920 by 1080 available pixels starting at 0, 0 this gives x = 591 and y = 288. Adding
    // A.x() and A.y() keeps the window clear of panels at the left or top.
    move(A.x() + (A.width() - DesignWidth) / 2, A.y() + (A.height() - DesignHeight) / 2);
  }
  // Has to come before everything below: the control pointers have no value until this call sets
  // them.
  BuildControls();

  PropSaveFile1 = std::make_unique<TPropSaveFile>();
  if (!SettingsFile.empty()) PropSaveFile1->SetFileName(SettingsFile);
  PropSaveMain1 = new TPropSaveMain(this);
  PropSaveMain1->setObjectName(QStringLiteral("PropSaveMain1"));
  PropSaveMain1->SetPropSaveFile(PropSaveFile1.get());
  // These strings equal object names set in BuildControls, so a control renamed there must be
  // renamed here too.
  PropSaveMain1->StdCtrl()->SetComponents({"lb", "chBackup", "chExtractInnerTags"});
  // RTFRep owns the engine and frees it through TEngineDeleter; the window is only handed on as
  // the Owner argument.
  RTFRep.reset(CreateReportEngine(this));
  sh = new TxStringsHolder(this);
  sh->setObjectName(QStringLiteral("sh"));

  // The after-loading steps in design order, then the form's creation event.
  gbFiles->Loaded();
  gbButtons->Loaded();
  xGroupBox1->Loaded();
  PropSaveFile1->Loaded();
  PropSaveMain1->Loaded();
  PropSaveMain1->FormCreated();
}

TMain::~TMain() {
  // The form's destruction event: the controller saves while every control still exists,
  // then the settings file writes itself to disk as it goes.
  PropSaveMain1->FormDestroying();
  // Deleted by hand because it holds a pointer to PropSaveFile1, which goes next. Left to the
  // QWidget destructor, it would outlive that file object.
  delete PropSaveMain1;
  PropSaveMain1 = nullptr;
  PropSaveFile1.reset();
}

// Creates and connects the widgets, once per window. Each belongs to its Qt parent or to the
// layout or tab control it is added to, so the members are plain pointers that are not deleted by
// hand.
void TMain::BuildControls() {
  auto* Form = new QVBoxLayout(this);
  Form->setContentsMargins(0, 0, 0, 0);
  Form->setSpacing(0);

  gbFiles = new TxGroupBox(this);
  gbFiles->setObjectName(QStringLiteral("gbFiles"));
  gbFiles->SetAlign(alTop);
  gbFiles->SetCaption(QStringLiteral("Selected files: (drag and drop files to this region) "));
  gbFiles->SetFrameColor(RgbColor(0, 0, 0));
  gbFiles->SetMinimizeAnimate(true);
  gbFiles->SetEnableDropFile(true);
  gbFiles->OnDropFiles = [this](QObject* Sender, int X, int Y) { gbFilesDropFiles(Sender, X, Y); };
  // Equal limits pin the height at 227; extra window height goes to xGroupBox1, which is added
  // with a stretch of 1.
  gbFiles->setMinimumHeight(227);
  gbFiles->setMaximumHeight(227);
  Form->addWidget(gbFiles);

  auto* FilesRow = new QHBoxLayout(gbFiles);
  FilesRow->setContentsMargins(0, 0, 0, 0);
  FilesRow->setSpacing(0);
  lb = new QListWidget(gbFiles);
  lb->setObjectName(QStringLiteral("lb"));
  lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The press that begins a double click makes its item current, and btCheckSelClick works on the
  // current row.
  connect(lb, &QListWidget::itemDoubleClicked, this, [this] { btCheckSelClick(); });
  // The keyboard's way to what a drag and the "Remove selected" button do.
  acAddFiles = new QAction(QStringLiteral("Add files…"), this);
  acAddFiles->setObjectName(QStringLiteral("acAddFiles"));
  acAddFiles->setShortcut(QKeySequence::Open);
  acAddFiles->setShortcutContext(Qt::WindowShortcut);
  connect(acAddFiles, &QAction::triggered, this, [this] { AddFilesClick(); });
  addAction(acAddFiles);
  acDelSel = new QAction(QStringLiteral("Remove selected"), lb);
  acDelSel->setObjectName(QStringLiteral("acDelSel"));
  acDelSel->setShortcut(QKeySequence::Delete);
  // Delete removes files only while the list itself has the focus, unlike the window-wide shortcut
  // of acAddFiles.
  acDelSel->setShortcutContext(Qt::WidgetShortcut);
  connect(acDelSel, &QAction::triggered, this, [this] { btDelSelClick(); });
  lb->addAction(acAddFiles);
  lb->addAction(acDelSel);
  lb->setContextMenuPolicy(Qt::ActionsContextMenu);
  FilesRow->addWidget(lb, 1);

  gbButtons = new TxGroupBox(gbFiles);
  gbButtons->setObjectName(QStringLiteral("gbButtons"));
  gbButtons->SetAlign(alRight);
  gbButtons->SetCaptionHeight(0);
  gbButtons->SetFrameType(ftNone);
  FilesRow->addWidget(gbButtons);

  int Top = 4;
  // Top is captured by reference, so the order of the calls below is the order on screen. The four
  // buttons land at 4, 33, 62 and 91, then chExtractInnerTags at 120 and btClearThemeData at 145.
  auto AddButton = [&](const char* Name, const char* Caption) {
    auto* B = new TxButton(QString::fromLatin1(Caption), gbButtons);
    B->setObjectName(QString::fromLatin1(Name));
    B->setGeometry(10, Top, 110, 25);
    Top += 29;
    return B;
  };
  int ColumnWidth = 129;
  auto AddCheckBox = [&](const char* Name, const char* Caption) {
    auto* C = new QCheckBox(QString::fromLatin1(Caption), gbButtons);
    C->setObjectName(QString::fromLatin1(Name));
    // The whole column's width, wider when the UI font needs it: a label is never cut off.
    const QSize Hint = C->sizeHint();
    C->setGeometry(4, Top, std::max(125, Hint.width()), std::max(21, Hint.height()));
    // QRect::right() is x + width - 1, hence the + 1. A width of 125 gives 129, the starting
    // value; a hint of 150 widens the column to 154.
    ColumnWidth = std::max(ColumnWidth, C->geometry().right() + 1);
    Top += 25;
    return C;
  };
  btDelSel = AddButton("btDelSel", "Remove selected");
  btDelAll = AddButton("btDelAll", "Remove all");
  btCheckSel = AddButton("btCheckSel", "Check selected");
  btCheckAll = AddButton("btCheckAll", "Check all");
  chExtractInnerTags = AddCheckBox("chExtractInnerTags", "Extract inner tags");
  btClearThemeData = AddButton("btClearThemeData", "Clear ThemeData");
  chBackup = AddCheckBox("chBackup", "Backup file");
  // Fixed only now, because each check box may still have widened the column.
  gbButtons->setFixedWidth(ColumnWidth);
  connect(btDelSel, &QPushButton::clicked, this, [this] { btDelSelClick(); });
  connect(btDelAll, &QPushButton::clicked, this, [this] { btDelAllClick(); });
  connect(btCheckSel, &QPushButton::clicked, this, [this] { btCheckSelClick(); });
  // The sender tells the shared handler which job to do.
  connect(btCheckAll, &QPushButton::clicked, this, [this] { btCheckAllClick(btCheckAll); });
  connect(btClearThemeData, &QPushButton::clicked, this,
          [this] { btCheckAllClick(btClearThemeData); });

  xGroupBox1 = new TxGroupBox(this);
  xGroupBox1->setObjectName(QStringLiteral("xGroupBox1"));
  xGroupBox1->SetAlign(alClient);
  xGroupBox1->SetCaption(QStringLiteral("Found tags:"));
  xGroupBox1->SetFrameColor(RgbColor(0, 0, 0));
  xGroupBox1->SetMinimizeAnimate(true);
  xGroupBox1->SetEnableDropFile(true);
  xGroupBox1->OnDropFiles = [this](QObject* Sender, int X, int Y) {
    gbFilesDropFiles(Sender, X, Y);
  };
  Form->addWidget(xGroupBox1, 1);

  auto* Results = new QVBoxLayout(xGroupBox1);
  Results->setContentsMargins(0, 0, 0, 0);
  pc = new TPageControl(xGroupBox1);
  pc->setObjectName(QStringLiteral("pc"));
  Results->addWidget(pc);

  tsAllTags = new QWidget;
  tsAllTags->setObjectName(QStringLiteral("tsAllTags"));
  auto* AllTags = new QVBoxLayout(tsAllTags);
  AllTags->setContentsMargins(2, 2, 2, 2);
  AllTags->setSpacing(0);
  // A bare tab bar without pages: all files share the one text box e, which tcChange refills when
  // the current tab changes.
  tc = new QTabBar(tsAllTags);
  tc->setObjectName(QStringLiteral("tc"));
  tc->setExpanding(false);
  tc->setUsesScrollButtons(true);
  connect(tc, &QTabBar::currentChanged, this, [this] { tcChange(); });
  AllTags->addWidget(tc);
  e = new QPlainTextEdit(tsAllTags);
  e->setObjectName(QStringLiteral("e"));
  e->setReadOnly(true);
  e->setLineWrapMode(QPlainTextEdit::NoWrap);
  e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  AllTags->addWidget(e, 1);
  pc->addTab(tsAllTags, QStringLiteral("All tags"));

  tsSuspicious = new QWidget;
  tsSuspicious->setObjectName(QStringLiteral("tsSuspicious"));
  auto* Suspicious = new QVBoxLayout(tsSuspicious);
  Suspicious->setContentsMargins(2, 2, 2, 2);
  // The column order here is the one AddGridRow writes and GridRows and GridReasons read by
  // number.
  vle = new QTableWidget(0, 3, tsSuspicious);
  vle->setObjectName(QStringLiteral("vle"));
  vle->setHorizontalHeaderLabels(
      {QStringLiteral("File"), QStringLiteral("Tag"), QStringLiteral("Reason")});
  vle->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vle->verticalHeader()->hide();
  vle->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  vle->horizontalHeader()->setStretchLastSection(true);
  vle->setColumnWidth(0, 200);
  vle->setColumnWidth(1, 260);
  vle->horizontalHeader()->setStyleSheet(QStringLiteral(
      "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
      "stop:0 #ffffff, stop:1 #d6d6d6); border: none; border-right: 1px solid #a0a0a0; "
      "border-bottom: 1px solid #a0a0a0; padding: 2px 4px; }"));
  Suspicious->addWidget(vle);
  pc->addTab(tsSuspicious, QStringLiteral("Suspicious tags"));

  tsProblems = new QWidget;
  tsProblems->setObjectName(QStringLiteral("tsProblems"));
  auto* Problems = new QVBoxLayout(tsProblems);
  Problems->setContentsMargins(2, 2, 2, 2);
  lvProblems = new QTableWidget(0, 4, tsProblems);
  lvProblems->setObjectName(QStringLiteral("lvProblems"));
  lvProblems->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Line"),
                                         QStringLiteral("Severity"), QStringLiteral("Message")});
  lvProblems->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvProblems->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvProblems->verticalHeader()->hide();
  lvProblems->horizontalHeader()->setStretchLastSection(true);
  lvProblems->setColumnWidth(0, 160);
  lvProblems->setColumnWidth(1, 50);
  lvProblems->setColumnWidth(2, 70);
  connect(lvProblems, &QTableWidget::cellDoubleClicked, this,
          [this](int Row, int) { lvProblemsDblClick(Row); });
  Problems->addWidget(lvProblems, 1);
  lbProblemContext = new QLabel(tsProblems);
  lbProblemContext->setObjectName(QStringLiteral("lbProblemContext"));
  lbProblemContext->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Template text may look like markup; plain format shows it literally instead of letting the
  // label interpret it.
  lbProblemContext->setTextFormat(Qt::PlainText);
  Problems->addWidget(lbProblemContext);
  pc->addTab(tsProblems, QStringLiteral("Problems"));
}

template <class F>
void TMain::Guarded(F&& Body) {
  std::u16string Message;
  try {
    Body();
    return;
  } catch (const EAbort&) {
    // An abort exception ends the run without a message.
    return;
  } catch (const Exception& E) {
    Message = E.Message();
  } catch (const std::exception& E) {
    Message = QString::fromUtf8(E.what()).toStdU16String();
  }
  // Shown after the try block, when Body's guards have already run: the file area is enabled and
  // the progress display ended before the box appears.
  Ui().ShowMessageDialog(4, 0,
                         {TVariant(u"^C" + std::u16string(AppTitle)),
                          TVariant(DisplayLines(Message).toStdU16String())},
                         true);
}

void TMain::SetFileAreaEnabled(bool Enabled) {
  // Disabling the box disables its children too, so the list and the run buttons ignore input that
  // gets through during a run.
  gbFiles->setEnabled(Enabled);
}

void TMain::btDelSelClick() {
  // Goes backwards because takeItem moves later rows up: going forwards, removing row 1 would put
  // the old row 2 in its place and skip it. takeItem also gives up ownership, hence the delete.
  for (int I = lb->count() - 1; I >= 0; --I)
    if (lb->item(I)->isSelected()) delete lb->takeItem(I);
}

void TMain::btDelAllClick() {
  lb->clear();
}

void TMain::gbFilesDropFiles(QObject* Sender, int, int) {
  // The names are read from the box that received the drop, so one handler serves both group
  // boxes; the position is not used.
  if (auto* Box = qobject_cast<TxGroupBox*>(Sender)) AddFiles(Box->DropFileNameList());
}

void TMain::AddFiles(const QStringList& Names) {
  for (const QString& Name : Names) lb->addItem(Name);
}

void TMain::AddFilesClick() {
  if (!gbFiles->isEnabled()) return;  // the list is fixed while a run goes on
  auto* Dialog = new QFileDialog(this, QStringLiteral("Add files"));
  Dialog->setObjectName(QStringLiteral("AddFilesDialog"));
  // open() below returns at once, so the dialog lives on the heap and frees itself when closed.
  // The chosen files arrive later through filesSelected.
  Dialog->setAttribute(Qt::WA_DeleteOnClose);
  Dialog->setFileMode(QFileDialog::ExistingFiles);
  Dialog->setNameFilters(
      {QStringLiteral("Templates (*.rtf *.RTF *.txt *.TXT)"), QStringLiteral("All files (*)")});
  // Start where the last listed file is: templates tend to live together.
  if (lb->count() > 0)
    Dialog->setDirectory(QFileInfo(lb->item(lb->count() - 1)->text()).absolutePath());
  connect(Dialog, &QFileDialog::filesSelected, this, [this](const QStringList& F) { AddFiles(F); });
  Dialog->open();
}

void TMain::btCheckSelClick() {
  // Goes by the current row, not the selection: with rows 2, 3 and 5 selected and 5 current, only
  // row 5 is checked.
  const int Focused = lb->currentRow();
  // Tested before FreeAll, so a click with no current row leaves the earlier results on screen.
  if (Focused < 0 || Focused >= lb->count()) return;
  Guarded([this] {
    Aborted = false;
    FreeAll();
    pc->setCurrentWidget(tsAllTags);
    SetFileAreaEnabled(false);
    TFileAreaGuard Enable{gbFiles};
    CheckTags();
    // Needed because LoadProcFile blocks the tab bar's signals. An exception in CheckTags skips
    // this and the switch to the suspicious tags, but the guard still enables the file area.
    tcChange();
    pc->setCurrentWidget(tsSuspicious);
  });
}

void TMain::btCheckAllClick(QObject* Sender) {
  Guarded([this, Sender] {
    Aborted = false;
    FreeAll();
    pc->setCurrentWidget(tsAllTags);
    SetFileAreaEnabled(false);
    TFileAreaGuard Enable{gbFiles};
    // Taken once, so rows appended later are not part of this run.
    const int Count = lb->count();
    for (int I = 0; I < Count; ++I) {
      // Focus only: the user's selection stays as it was.
      lb->selectionModel()->setCurrentIndex(lb->model()->index(I, 0),
                                            QItemSelectionModel::NoUpdate);
      // Tested between files: an abort lets the file in progress finish, and the steps after the
      // loop still run.
      if (Aborted) break;
      if (Sender == btCheckAll)
        CheckTags();
      else if (ClearThemeData())
        AddGridRow(FileNameOnly(FReportFile), u"Theme data removed.");
    }
    // After a theme-data run there are no tabs, so this returns without touching the text box.
    tcChange();
    pc->setCurrentWidget(tsSuspicious);
  });
}

void TMain::CheckTags() {
  ShowProgress(QStringLiteral("Processing..."), this, -1, [this] { OnAbort(); });
  TProgressGuard Close;
  LoadProcFile();
  // LoadProcFile has left the new tab current, so its caption is the short name of this file.
  const QString File = tc->tabText(tc->currentIndex());
  const auto& Tags = sh->Strings();
  // Tags and reasons are paired by index. With three tags and two reasons, the third row gets an
  // empty reason.
  for (size_t I = 0; I < Tags.size(); ++I)
    AddGridRow(File.toStdU16String(), Tags[I],
               I < SuspiciousReasons.size() ? SuspiciousReasons[I] : std::u16string());
}

void TMain::LoadProcFile() {
  FReportFile = lb->item(lb->currentRow())->text().toStdU16String();
  {
    // Programmatic tab changes are not the user's: tcChange runs when the run ends.
    QSignalBlocker Quiet(tc);
    tc->addTab(Q(FileNameOnly(FReportFile)));
    tc->setCurrentIndex(tc->count() - 1);
  }
  // Keeps L as long as the tab bar: with two files done, the new tab has index 2, L grows to 3 and
  // back() is L[2].
  L.resize(size_t(tc->count()));
  // Stored before the engine runs, so if extraction throws, the tab that stays behind still has a
  // list.
  L.back() = std::make_unique<TStrings>();
  // The suspicious tags and their reasons go into objects shared by all files, so CheckTags copies
  // them into the grid before the next file is loaded.
  ExtractFileTags(*RTFRep, FReportFile, L.back().get(), &sh->Strings(),
                  chExtractInnerTags->isChecked(), &SuspiciousReasons);
  // Comes before CheckTags fills its grid: if lint throws, this file's tag list stays but it gets
  // no suspicious rows.
  AddProblemRows(FileNameOnly(FReportFile), LintFile(*RTFRep, FReportFile));
}

bool TMain::ClearThemeData() {
  FReportFile = lb->item(lb->currentRow())->text().toStdU16String();
  // The leading "::" is required: without it the name finds this method, which takes no arguments,
  // and the call does not compile.
  return ::ClearThemeData(FReportFile, chBackup->isChecked());
}

void TMain::tcChange() {
  const int I = tc->currentIndex();
  // Covers an empty tab bar, whose index is -1, and a tab without a list; the text box then keeps
  // what it shows.
  if (I < 0 || size_t(I) >= L.size() || !L[size_t(I)]) return;
  QStringList Lines;
  for (const std::u16string& Tag : *L[size_t(I)]) Lines << Q(Tag);
  e->setPlainText(Lines.join(QLatin1Char('\n')));
}

void TMain::FreeAll() {
  e->clear();
  {
    // Removing tabs changes the current one, which would otherwise call tcChange and fill e again
    // from lists about to be freed.
    QSignalBlocker Quiet(tc);
    while (tc->count() > 0) tc->removeTab(tc->count() - 1);
  }
  L.clear();
  // Drops the rows with their items but keeps the column headers.
  vle->setRowCount(0);
  lvProblems->setRowCount(0);
  lbProblemContext->clear();
}

void TMain::AddGridRow(const std::u16string& File, const std::u16string& Tag,
                       const std::u16string& Reason) {
  const int Row = vle->rowCount();
  vle->insertRow(Row);
  // Every cell gets an item, even for empty text, because GridRows and GridReasons use item()
  // without a null test. The table owns the items.
  vle->setItem(Row, 0, new QTableWidgetItem(Q(File)));
  vle->setItem(Row, 1, new QTableWidgetItem(Q(Tag)));
  vle->setItem(Row, 2, new QTableWidgetItem(Q(Reason)));
}

void TMain::AddProblemRows(const std::u16string& File, const std::vector<TLintProblem>& Problems) {
  for (const TLintProblem& P : Problems) {
    const int Row = lvProblems->rowCount();
    lvProblems->insertRow(Row);
    auto* FileItem = new QTableWidgetItem(Q(File));
    // The context travels with the row for the double click.
    FileItem->setData(Qt::UserRole, Q(P.Context));
    lvProblems->setItem(Row, 0, FileItem);
    lvProblems->setItem(Row, 1, new QTableWidgetItem(QString::number(P.Line)));
    // Any severity other than lsError is shown as a warning.
    lvProblems->setItem(Row, 2,
                        new QTableWidgetItem(P.Severity == lsError ? QStringLiteral("error")
                                                                   : QStringLiteral("warning")));
    // The code follows in brackets: message "Bad tag" with code "T1" reads "Bad tag [T1]".
    lvProblems->setItem(Row, 3,
                        new QTableWidgetItem(Q(P.Message) + QStringLiteral(" [") +
                                             QString::fromUtf8(P.Code) + QStringLiteral("]")));
  }
}

void TMain::lvProblemsDblClick(int Row) {
  if (Row < 0 || Row >= lvProblems->rowCount()) return;
  // Column 0 carries the context that AddProblemRows stored. The label keeps it until another
  // double click or FreeAll.
  lbProblemContext->setText(lvProblems->item(Row, 0)->data(Qt::UserRole).toString());
}

// Reads back what the grid shows, so after a theme-data run the second value of a pair is the
// removal notice, not a tag.
std::vector<std::pair<std::u16string, std::u16string>> TMain::GridRows() const {
  std::vector<std::pair<std::u16string, std::u16string>> Rows;
  for (int R = 0; R < vle->rowCount(); ++R)
    Rows.emplace_back(vle->item(R, 0)->text().toStdU16String(),
                      vle->item(R, 1)->text().toStdU16String());
  return Rows;
}

// Same row order as GridRows, so equal indexes belong together.
std::vector<std::u16string> TMain::GridReasons() const {
  std::vector<std::u16string> Reasons;
  for (int R = 0; R < vle->rowCount(); ++R)
    Reasons.push_back(vle->item(R, 2)->text().toStdU16String());
  return Reasons;
}

void TMain::FormClose() {
  FreeAll();
}

void TMain::closeEvent(QCloseEvent* Event) {
  // Clears only the results; the file list and check boxes must survive closing, since the
  // destructor saves them later.
  FormClose();
  QWidget::closeEvent(Event);
}
