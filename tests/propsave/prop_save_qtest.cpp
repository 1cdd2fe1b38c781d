// The form controller and the control handlers on small test forms, against an in-memory
// settings file whose lines are compared as text.
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>
#include <climits>
#include <functional>
#include <memory>

#include "kitcfg/OlvexCompGlobalCfg.h"
#include "propsave/prop_save_qt.h"
#include "tests/support/files.h"

namespace {

// A form named TestForm with a controller and a settings file kept in memory.
struct TTestForm {
  TTempDir Dir;
  std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
  // Declared after Form, so on its own it would be destroyed before Form and the controller inside
  // it. The destructor of this struct turns that order round.
  std::unique_ptr<TPropSaveFile> File = std::make_unique<TPropSaveFile>();
  // Not owned here: the form is its parent and deletes it. A test may delete it earlier, because
  // the fixture's teardown never uses this pointer.
  TPropSaveMain* Ctrl;

  explicit TTestForm(TPropSaveEvents Events = pseNone) {
    Form->setObjectName("TestForm");
    File->SetFileName(QString::fromStdString(Dir.File("test.ini")).toStdU16String());
    File->Loaded();
    // Nothing reaches the disk: the tests look at the memory copy.
    File->SetDisableAll(true);
    Ctrl = new TPropSaveMain(Form.get());
    Ctrl->SetPropSaveFile(File.get());
    Ctrl->SetPropSaveEvents(Events);
    // The form's own place stays out of the file by default, so the expected lines hold only
    // control sections. Tests of the form's position switch it on again.
    Ctrl->SetFormSavePos(false);
  }
  ~TTestForm() {
    // The controller goes with the form; the file after it.
    Form.reset();
  }
  // Creates a control owned by its parent, or by the form when no parent is given. The object name
  // matters: entries find the control by it, and it becomes the last part of the section name,
  // such as Memo in [TestForm.Memo].
  template <class W>
  W* Add(const char* Name, QWidget* Parent = nullptr) {
    auto* C = new W(Parent ? Parent : Form.get());
    C->setObjectName(Name);
    return C;
  }
  // Gives the settings file as text in file order. Empty lines are dropped, so blank lines between
  // sections play no part in the comparisons.
  QStringList Lines() const {
    std::vector<std::u16string> L;
    File->GetStrings(L);
    QStringList Out;
    for (const auto& S : L)
      if (!S.empty()) Out << QString::fromStdU16String(S);
    return Out;
  }
  // Entries are plain names, dotted paths or a name with ".*". A wrong entry is expected to be
  // reported by the later save or read and not here: AssertionMessages makes this call outside
  // AssertionOf.
  void Use(const QStringList& Entries) { Ctrl->StdCtrl()->SetComponents(Entries); }
};

// Runs the action and returns the message of the assertion it raised, or an empty string if it
// raised none. A missing assertion therefore shows up as a text mismatch in the caller. Exceptions
// of other types pass through.
QString AssertionOf(const std::function<void()>& Fn) {
  try {
    Fn();
  } catch (const EPropSaveAssertion& E) {
    return QString::fromStdU16String(E.Message());
  }
  return {};
}

// One control kind: build it with a first value, change it, and tell the value as text.
struct TKindCase {
  const char* Name;
  // Must give the object a name, because KindRoundTrip uses that name as the entry. The result is
  // a QObject since a button group and a menu action are not widgets.
  std::function<QObject*(TTestForm&)> Build;
  // Has to alter something that Value shows, or KindRoundTrip stops before it gets to the read.
  std::function<void(QObject*)> Change;
  std::function<QString(QObject*)> Value;
  QStringList Expected;  // the section's lines after a save
};

// The table is built at the first call and then shared by the data function and the test, so an
// index taken in one means the same case in the other.
const std::vector<TKindCase>& KindCases() {
  static const std::vector<TKindCase> Cases = {
      {"memo",
       [](TTestForm& F) {
         auto* M = F.Add<QPlainTextEdit>("Memo");
         // The line break splits the text into two items, while the tab has to fit inside one line
         // of the file and is written there as _#9_. Reading must turn both back.
         M->setPlainText("one\ttwo\nthree");
         return M;
       },
       [](QObject* C) { static_cast<QPlainTextEdit*>(C)->setPlainText("x"); },
       [](QObject* C) { return static_cast<QPlainTextEdit*>(C)->toPlainText(); },
       {"[TestForm.Memo]", "ItemsCount=2", "Item0=one_#9_two", "Item1=three"}},
      {"rich-text editor is a memo, not an edit",
       [](TTestForm& F) {
         auto* M = F.Add<QTextEdit>("Rich");
         M->setPlainText("a\nb");
         return M;
       },
       [](QObject* C) { static_cast<QTextEdit*>(C)->clear(); },
       [](QObject* C) { return static_cast<QTextEdit*>(C)->toPlainText(); },
       {"[TestForm.Rich]", "ItemsCount=2", "Item0=a", "Item1=b"}},
      {"single-selection list",
       [](TTestForm& F) {
         auto* L = F.Add<QListWidget>("List");
         L->addItems({"a", "b"});
         // With single selection the chosen row is stored as one ItemIndex. Lists with extended or
         // multiple selection get a Selected line for each item instead, as
         // ListBoxKeysAndNoStoreSuffix shows.
         L->setCurrentRow(1);
         return L;
       },
       [](QObject* C) { static_cast<QListWidget*>(C)->clear(); },
       [](QObject* C) {
         auto* L = static_cast<QListWidget*>(C);
         return QString("%1 items, row %2").arg(L->count()).arg(L->currentRow());
       },
       {"[TestForm.List]", "ItemsCount=2", "Item0=a", "Item1=b", "ItemIndex=1"}},
      {"check-list box",
       [](TTestForm& F) {
         auto* L = F.Add<QListWidget>("Checks");
         L->setProperty("CheckList", true);
         for (const char* T : {"x", "y"}) {
           // Passing the list to the constructor also appends the item to it, so no addItem call
           // is needed.
           auto* I = new QListWidgetItem(T, L);
           I->setFlags(I->flags() | Qt::ItemIsUserCheckable);
           I->setCheckState(T[0] == 'y' ? Qt::Checked : Qt::Unchecked);
         }
         L->setCurrentRow(0);
         return L;
       },
       [](QObject* C) { static_cast<QListWidget*>(C)->clear(); },
       [](QObject* C) {
         auto* L = static_cast<QListWidget*>(C);
         // Joins text and check mark, here "x-y+", so a restored item with the wrong mark fails
         // the comparison as surely as a missing item.
         QString S;
         for (int I = 0; I < L->count(); ++I)
           S += L->item(I)->text() + (L->item(I)->checkState() == Qt::Checked ? "+" : "-");
         return S;
       },
       {"[TestForm.Checks]", "ItemsCount=2", "Item0=x", "Item1=y", "ItemIndex=0", "Checked0=0",
        "Checked1=1"}},
      {"drop-down list combo box",
       [](TTestForm& F) {
         auto* C = F.Add<QComboBox>("Combo");
         C->addItems({"p", "q"});
         C->setCurrentIndex(1);
         return C;
       },
       [](QObject* C) { static_cast<QComboBox*>(C)->clear(); },
       [](QObject* C) {
         auto* B = static_cast<QComboBox*>(C);
         return QString("%1/%2").arg(B->count()).arg(B->currentText());
       },
       {"[TestForm.Combo]", "ItemsCount=2", "Item0=p", "Item1=q", "ItemIndex=1"}},
      {"editable combo box stores its text",
       [](TTestForm& F) {
         auto* C = F.Add<QComboBox>("Edited");
         C->setEditable(true);
         C->addItem("p");
         // The typed text is not among the items, so an index could not bring it back. That is why
         // this case expects a Text line where the drop-down list has ItemIndex.
         C->setEditText("typed");
         return C;
       },
       [](QObject* C) { static_cast<QComboBox*>(C)->setEditText("other"); },
       [](QObject* C) { return static_cast<QComboBox*>(C)->currentText(); },
       {"[TestForm.Edited]", "ItemsCount=1", "Item0=p", "Text=typed"}},
      {"grayed check box",
       [](TTestForm& F) {
         auto* B = F.Add<QCheckBox>("Check");
         B->setTristate(true);
         // The file's numbers differ from Qt's: the partial state is 1 in Qt but is stored as
         // State=2, while a checked box, 2 in Qt, is stored as State=1 (see
         // SubtreeEntriesAndKeys). A plain cast of the enum would swap the two.
         B->setCheckState(Qt::PartiallyChecked);
         return B;
       },
       [](QObject* C) { static_cast<QCheckBox*>(C)->setCheckState(Qt::Checked); },
       [](QObject* C) { return QString::number(static_cast<QCheckBox*>(C)->checkState()); },
       {"[TestForm.Check]", "State=2"}},
      {"radio group",
       [](TTestForm& F) {
         auto* G = new QButtonGroup(F.Form.get());
         G->setObjectName("Group");
         // The buttons have no names and get no sections. The group stores the position of the
         // checked one in buttons(), so the third gives ItemIndex=2, and changing the order of the
         // buttons changes what a stored number means.
         for (int I = 0; I < 3; ++I) G->addButton(new QRadioButton(F.Form.get()));
         G->buttons()[2]->setChecked(true);
         return G;
       },
       [](QObject* C) { static_cast<QButtonGroup*>(C)->buttons()[0]->setChecked(true); },
       [](QObject* C) {
         auto* G = static_cast<QButtonGroup*>(C);
         return QString::number(G->buttons().indexOf(G->checkedButton()));
       },
       {"[TestForm.Group]", "ItemIndex=2"}},
      {"radio button",
       [](TTestForm& F) {
         auto* B = F.Add<QRadioButton>("Radio");
         // It has to stay the only radio button under its parent: Qt refuses to uncheck the
         // checked member of an exclusive set, and the change step below would then do nothing.
         B->setChecked(true);
         return B;
       },
       [](QObject* C) { static_cast<QRadioButton*>(C)->setChecked(false); },
       [](QObject* C) { return QString::number(static_cast<QRadioButton*>(C)->isChecked()); },
       {"[TestForm.Radio]", "Checked=1"}},
      {"line edit",
       [](TTestForm& F) {
         auto* E = F.Add<QLineEdit>("Edit");
         E->setText("hello");
         return E;
       },
       [](QObject* C) { static_cast<QLineEdit*>(C)->clear(); },
       [](QObject* C) { return static_cast<QLineEdit*>(C)->text(); },
       {"[TestForm.Edit]", "Text=hello"}},
      {"spin box is an edit",
       [](TTestForm& F) {
         auto* S = F.Add<QSpinBox>("Spin");
         S->setRange(0, 100);
         // The suffix is there to show that it is not stored: the editor displays "42 px" but the
         // file gets Text=42.
         S->setSuffix(" px");
         S->setValue(42);
         return S;
       },
       [](QObject* C) { static_cast<QSpinBox*>(C)->setValue(1); },
       [](QObject* C) { return QString::number(static_cast<QSpinBox*>(C)->value()); },
       {"[TestForm.Spin]", "Text=42"}},
      {"menu item",
       [](TTestForm& F) {
         // The action belongs to a menu without a name, yet its entry and key are just miWrap
         // under the form: the menu adds nothing to the path.
         auto* Menu = new QMenu(F.Form.get());
         auto* A = Menu->addAction("Wrap");
         A->setObjectName("miWrap");
         A->setCheckable(true);
         A->setChecked(true);
         return A;
       },
       [](QObject* C) { static_cast<QAction*>(C)->setChecked(false); },
       [](QObject* C) { return QString::number(static_cast<QAction*>(C)->isChecked()); },
       {"[TestForm.miWrap]", "Checked=1"}},
      {"tab bar",
       [](TTestForm& F) {
         auto* T = F.Add<QTabBar>("Tabs");
         T->addTab("a");
         T->addTab("b");
         T->setCurrentIndex(1);
         return T;
       },
       [](QObject* C) { static_cast<QTabBar*>(C)->setCurrentIndex(0); },
       [](QObject* C) { return QString::number(static_cast<QTabBar*>(C)->currentIndex()); },
       {"[TestForm.Tabs]", "ItemIndex=1"}},
      {"stacked widget is a page control",
       [](TTestForm& F) {
         auto* S = F.Add<QStackedWidget>("Pages");
         S->addWidget(new QWidget);
         S->addWidget(new QWidget);
         S->setCurrentIndex(1);
         return S;
       },
       [](QObject* C) { static_cast<QStackedWidget*>(C)->setCurrentIndex(0); },
       [](QObject* C) { return QString::number(static_cast<QStackedWidget*>(C)->currentIndex()); },
       {"[TestForm.Pages]", "ItemIndex=1"}},
      {"colour picker",
       [](TTestForm& F) {
         auto* D = F.Add<QColorDialog>("Colour");
         // Makes the dialog an ordinary child widget of the form instead of a window of its own.
         D->setWindowFlags(Qt::Widget);
         // Red ends up in the lowest byte: 0x56 * 65536 + 0x34 * 256 + 0x12 = 5636096 + 13312 + 18
         // = 5649426, the number in the expected line.
         D->setCurrentColor(QColor(0x12, 0x34, 0x56));
         return D;
       },
       [](QObject* C) { static_cast<QColorDialog*>(C)->setCurrentColor(Qt::white); },
       [](QObject* C) { return static_cast<QColorDialog*>(C)->currentColor().name(); },
       // $BBGGRR
       {"[TestForm.Colour]", "Color=5649426"}},
      {"date editor stores the date only",
       [](TTestForm& F) {
         auto* D = F.Add<QDateTimeEdit>("When");
         // The time of 13:30 must leave no trace in the file. Value looks at the date alone, so
         // the time after a read is not compared.
         D->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 30)));
         return D;
       },
       [](QObject* C) {
         static_cast<QDateTimeEdit*>(C)->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(8, 0)));
       },
       [](QObject* C) { return static_cast<QDateTimeEdit*>(C)->date().toString("yyyy-MM-dd"); },
       {"[TestForm.When]", "Date=29.02.2024"}},
  };
  return Cases;
}

}  // namespace

class TPropSaveTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // The date line above is written with these settings.
    TFormatSettings FS;
    FS.DateSeparator = u'.';
    // The slash stands for the date separator, so with the dot set above 29 February 2024 is
    // written as 29.02.2024.
    FS.ShortDateFormat = u"dd/mm/yyyy";
    Settings = FS;
  }

  // A row carries only the index of its case, so TKindCase needs no registration as a Qt metatype.
  void KindRoundTrip_data() {
    QTest::addColumn<int>("Index");
    for (size_t I = 0; I < KindCases().size(); ++I) QTest::newRow(KindCases()[I].Name) << int(I);
  }
  // Takes one control through the whole cycle: save and compare the lines, change the control,
  // read back and compare the value, then delete and expect no lines, the section header included.
  void KindRoundTrip() {
    QFETCH(int, Index);
    const TKindCase& K = KindCases()[size_t(Index)];
    TTestForm F;
    // Set before the save, so the date text does not depend on the settings of the machine that
    // runs the test.
    F.File->FormatSettings = Settings;
    QObject* C = K.Build(F);
    F.Use({C->objectName()});
    const QString Before = K.Value(C);
    F.Ctrl->SaveProperties();
    QCOMPARE(F.Lines(), K.Expected);
    K.Change(C);
    // Without this check a change that did nothing would let the last value comparison pass even
    // if ReadProperties restored nothing.
    QVERIFY(K.Value(C) != Before);
    F.Ctrl->ReadProperties();
    QCOMPARE(K.Value(C), Before);
    F.Ctrl->DeleteProperties();
    QCOMPARE(F.Lines(), QStringList());
  }

  void ListBoxKeysAndNoStoreSuffix() {
    TTestForm F;
    auto* Files = F.Add<QListWidget>("lb");
    Files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Files->addItems({"/t/a.rtf", "/t/b\tc.rtf", "/t/d.rtf"});
    Files->item(1)->setSelected(true);
    // The suffix in the name keeps the items out of the file, but the selection is still stored.
    // The section name keeps the suffix.
    auto* Fixed = F.Add<QListWidget>("lbFixed_nostore");
    Fixed->setSelectionMode(QAbstractItemView::MultiSelection);
    Fixed->addItems({"designed 1", "designed 2"});
    Fixed->item(0)->setSelected(true);
    F.Use({"lb", "lbFixed_nostore"});
    F.Ctrl->SaveProperties();
    QCOMPARE(F.Lines(),
             QStringList({"[TestForm.lb]", "ItemsCount=3", "Item0=/t/a.rtf", "Item1=/t/b_#9_c.rtf",
                          "Item2=/t/d.rtf", "Selected0=0", "Selected1=1", "Selected2=0",
                          "[TestForm.lbFixed_nostore]", "Selected0=1", "Selected1=0"}));
    Files->clear();
    // Only the selection is cleared. The items of this list are not in the file, so a read could
    // not bring them back.
    Fixed->clearSelection();
    F.Ctrl->ReadProperties();
    QCOMPARE(Files->count(), 3);
    QCOMPARE(Files->item(1)->text(), QString("/t/b\tc.rtf"));
    QVERIFY(Files->item(1)->isSelected() && !Files->item(0)->isSelected());
    QCOMPARE(Fixed->count(), 2);
    QVERIFY(Fixed->item(0)->isSelected());
    // An empty suffix blocks nothing.
    const std::u16string Old = OlvexCompConfig.PropSaveCfg.Suffix_BlockSaveItems;
    OlvexCompConfig.PropSaveCfg.Suffix_BlockSaveItems.clear();
    F.Ctrl->SaveProperties();
    // The configuration is global to the program, so the old suffix returns before the check
    // below: a failing QVERIFY leaves the function at once and would hand the empty suffix to
    // later tests.
    OlvexCompConfig.PropSaveCfg.Suffix_BlockSaveItems = Old;
    QVERIFY(F.Lines().contains("Item1=designed 2"));
  }

  void SubtreeEntriesAndKeys() {
    TTestForm F;
    auto* Panel = F.Add<QWidget>("Panel");
    F.Add<QLineEdit>("Edit1", Panel)->setText("e");
    // Named directly, a label raises an assertion. Reached through "Panel.*" it is passed over in
    // silence.
    F.Add<QLabel>("Label1", Panel);
    // Qt builds a tab widget from an inner tab bar and an inner stacked widget. The expected lines
    // allow one section, under the name Tabs, and none for those inner parts.
    auto* Tabs = F.Add<QTabWidget>("Tabs", Panel);
    auto* Page = new QWidget;
    Page->setObjectName("Page1");
    Tabs->addTab(Page, "p");
    F.Add<QCheckBox>("OnPage", Page)->setChecked(true);
    auto* Frame = F.Add<QWidget>("Details");
    // Details has this property and its name enters the key, TestForm.Details.Street. Panel, Tabs
    // and Page1 lack it, so controls below them are keyed directly under the form, as in
    // TestForm.OnPage.
    Frame->setProperty("PropSaveOwner", true);
    F.Add<QLineEdit>("Street", Frame)->setText("Main St");
    F.Use({"Panel.*", "Details.Street"});
    F.Ctrl->SaveProperties();
    QCOMPARE(F.Lines(), QStringList({"[TestForm.Edit1]", "Text=e", "[TestForm.Tabs]", "ItemIndex=0",
                                     "[TestForm.OnPage]", "State=1", "[TestForm.Details.Street]",
                                     "Text=Main St"}));
    // The whole form through its own name with ".*".
    F.File->Clear();
    // The bare form name is refused as not found, as AssertionMessages shows; with ".*" it stands
    // for the controls on the form, nested ones included.
    F.Use({"TestForm.*"});
    F.Ctrl->SaveProperties();
    QVERIFY(F.Lines().contains("[TestForm.Details.Street]"));
    QVERIFY(F.Lines().contains("[TestForm.OnPage]"));
  }

  void AssertionMessages_data() {
    QTest::addColumn<QString>("Entry");
    QTest::addColumn<QString>("Message");
    QTest::newRow("unknown name") << "Nowhere"
                                  << "CustomPropSave: component \"Nowhere\" not found.";
    QTest::newRow("the form's own name") << "TestForm"
                                         << "CustomPropSave: component \"TestForm\" not found.";
    QTest::newRow("dotted path to nothing")
        << "Panel.Missing"
        << "CustomPropSave: component \"Panel.Missing\" not found.";
    // The lookup ignores case and also finds the label inside Panel. The message quotes the
    // component's own name, Label1, and not the entry as typed.
    QTest::newRow("a label") << "label1"
                             << "CustomPropSave: cannot save component \"Label1\".";
  }
  void AssertionMessages() {
    QFETCH(QString, Entry);
    QFETCH(QString, Message);
    TTestForm F;
    auto* Panel = F.Add<QWidget>("Panel");
    F.Add<QLabel>("Label1", Panel);
    auto* After = F.Add<QLineEdit>("After");
    After->setText("x");
    // The valid entry comes second on purpose, so that its missing section proves the save stopped
    // at the first.
    F.Use({Entry, "After"});
    QCOMPARE(AssertionOf([&] { F.Ctrl->SaveProperties(); }), Message);
    // The processing stopped at the entry: nothing after it was saved.
    QVERIFY(!F.File->SectionExists(u"TestForm.After"));
  }

  void DisabledComponentIsErasedNotRestored() {
    TTestForm F;
    auto* Keep = F.Add<QLineEdit>("Keep");
    auto* Drop = F.Add<QLineEdit>("Drop");
    F.File->WriteString(u"TestForm.Drop", u"Text", u"stored");
    F.File->WriteString(u"TestForm.Keep", u"Text", u"stored");
    F.Use({"Keep", "Drop"});
    // From here on Drop is left alone as a control, and its stored section is removed by a read as
    // well as by a save.
    F.Ctrl->StdCtrl()->DisableComponents().append(Drop);
    F.Ctrl->ReadProperties();
    QCOMPARE(Keep->text(), QString("stored"));
    QCOMPARE(Drop->text(), QString());
    QVERIFY(!F.File->SectionExists(u"TestForm.Drop"));
    Drop->setText("typed");
    F.Ctrl->SaveProperties();
    QVERIFY(!F.File->SectionExists(u"TestForm.Drop"));
  }

  void SharedKeyKeepsOnlyTheLastComponent() {
    TTestForm F;
    F.Add<QLineEdit>("A")->setText("first");
    F.Add<QCheckBox>("B")->setChecked(true);
    // The handler leaves the key as it gets it, so both controls land in the section [TestForm].
    // Each save replaces the section, and the Text line of A is gone once B is written.
    F.Ctrl->StdCtrl()->OnGetKeyString = [](QObject*, std::u16string&) {};
    F.Use({"A", "B"});
    F.Ctrl->SaveProperties();
    QCOMPARE(F.Lines(), QStringList({"[TestForm]", "State=1"}));
  }

  void ApplyLimitRectCases_data() {
    QTest::addColumn<QRect>("In");  // as left, top, right, bottom packed into a QRect's corners
    QTest::addColumn<QRect>("Out");
    // Limit 0,0 - 1000,800, minimum 120.
    QTest::newRow("inside stays") << QRect(QPoint(10, 20), QPoint(500, 400))
                                  << QRect(QPoint(10, 20), QPoint(500, 400));
    // The size is kept and the rectangle shifts: 900 to 1200 is 300 wide and becomes 700 to 1000,
    // and 700 to 900 becomes 600 to 800.
    QTest::newRow("past the right and bottom moves back")
        << QRect(QPoint(900, 700), QPoint(1200, 900)) << QRect(QPoint(700, 600), QPoint(1000, 800));
    // Here the far edges stay and the size shrinks: -100 to 300 becomes 0 to 300, so the width
    // falls from 400 to 300.
    QTest::newRow("past the left and top is cut")
        << QRect(QPoint(-100, -50), QPoint(300, 200)) << QRect(QPoint(0, 0), QPoint(300, 200));
    QTest::newRow("too small grows")
        << QRect(QPoint(10, 10), QPoint(20, 15)) << QRect(QPoint(10, 10), QPoint(130, 130));
    // Both rules meet: the width of 1110 is cut to the limit's 1000, while the height of 100 grows
    // to the minimum of 120.
    QTest::newRow("wider than the limit")
        << QRect(QPoint(-10, 0), QPoint(1100, 100)) << QRect(QPoint(0, 0), QPoint(1000, 120));
  }
  void ApplyLimitRectCases() {
    QFETCH(QRect, In);
    QFETCH(QRect, Out);
    // QRect serves only to carry four numbers. Its right() and bottom() return the corner it was
    // built from, so no value shifts by one, but its width() would not match that of the TRect.
    const TRect R = ApplyLimitRect({In.left(), In.top(), In.right(), In.bottom()},
                                   TLimitRect{0, 0, 1000, 800, 120});
    QCOMPARE(QRect(QPoint(R.Left, R.Top), QPoint(R.Right, R.Bottom)), Out);
  }

  void ZeroLimitSqueezesControls() {
    TTestForm F;
    auto* E = F.Add<QLineEdit>("Edit");
    // The stored edges are left plus width and top plus height: 50 + 200 = 250 and 60 + 25 = 85.
    // QRect's own right() would give 249.
    E->setGeometry(50, 60, 200, 25);
    F.Ctrl->CtrlPosition()->SetComponents({"Edit"});
    F.Ctrl->SaveProperties();
    QCOMPARE(F.Lines(),
             QStringList({"[TestForm.Edit_XY]", "Left=50", "Right=250", "Top=60", "Bottom=85"}));
    // No limit rectangle has been set, so the control is pressed into the corner at 0,0 and keeps
    // only a 30 by 30 size.
    F.Ctrl->CtrlPosition()->SetLimitToRect(true);
    F.Ctrl->ReadProperties();
    QCOMPARE(E->geometry(), QRect(0, 0, 30, 30));
  }

  void FormSectionOrderAndMaximizedSave() {
    TTestForm F;
    // With DisableAll the stored place would count as absent.
    F.File->SetDisableAll(false);
    F.Ctrl->SetFormSavePos(true);
    F.Form->setGeometry(40, 50, 300, 200);
    // For a window, setGeometry places the area inside the frame and move places the frame, so
    // this call is what fixes pos() at 40,50.
    F.Form->move(40, 50);
    F.Ctrl->SaveProperties();
    QCOMPARE(F.Lines(), QStringList({"[TestForm_XY]", "WinMinMax=0", "Left=40", "Right=340",
                                     "Top=50", "Bottom=250"}));
    // Maximized: the state changes, the normal rectangle stays.
    F.Form->setWindowState(Qt::WindowMaximized);
    F.Ctrl->SaveProperties();
    QCOMPARE(F.Lines(), QStringList({"[TestForm_XY]", "WinMinMax=2", "Left=40", "Right=340",
                                     "Top=50", "Bottom=250"}));
    // Reading puts the form back to normal at the stored place and arms the maximizing.
    F.Form->setWindowState(Qt::WindowNoState);
    F.Form->move(0, 0);
    F.Ctrl->ReadProperties();
    QCOMPARE(F.Form->pos(), QPoint(40, 50));
    QVERIFY(F.Ctrl->IsMaximized);
    // A delete while maximized with a stored place keeps the rectangle.
    F.Form->setWindowState(Qt::WindowMaximized);
    // Only the WinMinMax line goes. The four edges survive, so the form still has a normal place
    // to return to.
    F.Ctrl->DeleteProperties();
    QCOMPARE(F.Lines(),
             QStringList({"[TestForm_XY]", "Left=40", "Right=340", "Top=50", "Bottom=250"}));
    F.File->SetDisableAll(true);
  }

  void StoredMaximizedStateReturnsAtFirstActivation() {
    TTestForm F(pseFormCreateDestroy);
    F.File->SetDisableAll(false);
    F.Ctrl->SetFormSavePos(true);
    for (const auto& [Key, Value] : {std::pair{u"WinMinMax", 2},
                                     {u"Left", 30},
                                     {u"Right", 330},
                                     {u"Top", 40},
                                     {u"Bottom", 240}})
      F.File->WriteInteger(u"TestForm_XY", Key, Value);
    // The test plays the form's part: it calls Loaded, FormCreated and later FormDestroying
    // itself. With pseFormCreateDestroy the second call reads the settings and the last one saves
    // them.
    F.Ctrl->Loaded();
    F.Ctrl->FormCreated();
    QCOMPARE(F.Form->pos(), QPoint(30, 40));
    QVERIFY(!F.Form->isMaximized());
    F.Form->show();
    F.Form->activateWindow();
    // Activation arrives through the event loop, so the check is repeated for a while instead of
    // made once. The flag must then be off, which shows the stored state has been used up.
    QTRY_VERIFY(F.Form->isMaximized());
    QVERIFY(!F.Ctrl->IsMaximized);
    // Closing maximized keeps the normal rectangle for the next start.
    F.Ctrl->FormDestroying();
    QCOMPARE(F.Lines(), QStringList({"[TestForm_XY]", "WinMinMax=2", "Left=30", "Right=330",
                                     "Top=40", "Bottom=240"}));
    F.File->SetDisableAll(true);
  }

  void FormReadFitsExtremeCoordinatesToTheDesktop() {
    // Sizes computed from these would overflow an int.
    TTestForm F;
    F.Ctrl->SetFormSavePos(true);
    F.Ctrl->SetFormKey(u"X");
    const QRect Desk = QGuiApplication::primaryScreen()->virtualGeometry();
    for (const auto& [Key, Value] : {std::pair{u"Left", INT_MIN},
                                     {u"Right", INT_MAX},
                                     {u"Top", INT_MIN},
                                     {u"Bottom", INT_MAX}})
      F.File->WriteInteger(u"X_XY", Key, Value);
    F.Ctrl->ReadProperties();
    // The stored width alone would be INT_MAX - INT_MIN, about twice what an int holds. The result
    // must be exactly the whole virtual desktop.
    QCOMPARE(QRect(F.Form->pos(), F.Form->size()), Desk);
  }

  void FormReadFitsDesktopAndKeepsFixedSize() {
    TTestForm F;
    F.Ctrl->SetFormSavePos(true);
    F.Ctrl->SetFormKey(u"X");
    const QRect Desk = QGuiApplication::primaryScreen()->virtualGeometry();
    // The stored rectangle is 300 wide and sticks out by 250 pixels. QRect's right() is the last
    // pixel inside, hence the + 1 in the expected place: on a desktop from 0 to 1919 the left edge
    // moves from 1869 to 1920 - 300 = 1620.
    F.File->WriteInteger(u"X_XY", u"Left", Desk.right() - 50);
    F.File->WriteInteger(u"X_XY", u"Right", Desk.right() + 250);
    F.File->WriteInteger(u"X_XY", u"Top", 10);
    F.File->WriteInteger(u"X_XY", u"Bottom", 20);
    F.Ctrl->ReadProperties();
    // Moved back inside with its width, and at least 120 high.
    QCOMPARE(F.Form->pos(), QPoint(Desk.right() + 1 - 300, 10));
    QCOMPARE(F.Form->size(), QSize(300, 120));
    // A form the user cannot resize takes only the place.
    F.Form->setFixedSize(200, 150);
    // The place is still worked out with the stored width of 300 and not the form's own 200, so
    // the expected position is the same as before.
    F.Ctrl->ReadProperties();
    QCOMPARE(F.Form->size(), QSize(200, 150));
    QCOMPARE(F.Form->pos(), QPoint(Desk.right() + 1 - 300, 10));
  }

  void ControlKeysFollowFormKeyAndSavePosSwitch() {
    TTestForm F;
    // The key replaces the form's name in control sections too, giving [X.Box]. Position saving is
    // off in the fixture, so no X_XY section appears.
    F.Ctrl->SetFormKey(u"X");
    F.Add<QCheckBox>("Box")->setChecked(true);
    F.Use({"Box"});
    F.Ctrl->SaveProperties();
    QCOMPARE(F.Lines(), QStringList({"[X.Box]", "State=1"}));
  }

  void AutomaticProcessingRespectsDisableAll() {
    TTestForm F(pseFormShowHide);
    auto* E = F.Add<QLineEdit>("Edit");
    F.Use({"Edit"});
    F.File->WriteString(u"TestForm.Edit", u"Text", u"from file");
    F.Ctrl->Loaded();
    // DisableAll (set by the fixture) stops the automatic read at show...
    F.Form->show();
    QCOMPARE(E->text(), QString());
    F.Form->hide();
    // ...but not when the file allows it.
    F.File->SetDisableAll(false);
    F.Form->show();
    QCOMPARE(E->text(), QString("from file"));
    E->setText("typed");
    F.Form->hide();
    QCOMPARE(F.File->ReadString(u"TestForm.Edit", u"Text", u""), u"typed");
    F.File->SetDisableAll(true);
  }

  void DestroyedControllerIsNeverCalled() {
    TTestForm F(pseFormShowHide);
    F.Add<QLineEdit>("Edit");
    F.Use({"Edit"});
    F.File->SetDisableAll(false);
    F.Ctrl->Loaded();
    // The form lives on and gets its show and hide events without a controller. Had the hide still
    // caused a save, the Edit section would be in the file.
    delete F.Ctrl;
    F.Form->show();
    F.Form->hide();
    QCOMPARE(F.Lines(), QStringList());
    F.File->SetDisableAll(true);
  }

  void OtherHandlersOnTheFormRunToo() {
    TTestForm F;
    F.Add<QLineEdit>("Edit")->setText("v");
    auto* Extra = new TStdCtrlPropSave(F.Form.get());
    Extra->setObjectName("Extra");
    // Ties the handler to the controller, so that SaveProperties runs it too. The controller's own
    // handler has no entries here, so the saved section can only come from Extra.
    Extra->SetPropSaveMain(F.Ctrl);
    Extra->SetComponents({"Edit"});
    int Calls = 0;
    // A failing QCOMPARE leaves just this lambda, before the count goes up, so the check of Calls
    // afterwards fails as well.
    Extra->OnProcComponents = [&](TCustomPropSave* S, TPropSaveAction A) {
      QCOMPARE(S, static_cast<TCustomPropSave*>(Extra));
      QCOMPARE(A, psaSave);
      ++Calls;
    };
    F.Ctrl->SaveProperties();
    QCOMPARE(Calls, 1);
    QCOMPARE(F.Lines(), QStringList({"[TestForm.Edit]", "Text=v"}));
    // A disabled handler does nothing, its event included.
    Extra->SetDisable(true);
    F.Ctrl->SaveProperties();
    QCOMPARE(Calls, 1);
  }

 private:
  // Filled once by initTestCase before the first test and only read after that.
  TFormatSettings Settings;
};

// Supplies main() with the application object that must exist before any widget is created.
QTEST_MAIN(TPropSaveTest)
#include "prop_save_qtest.moc"
