// TStdCtrlPropSave: the user-visible value of the standard controls, one kind at a time in the
// order listed in prop_save_qt.h. Reads default to the control's current value, so a missing
// or unparsable entry leaves the control as it is.
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <string>
#include <vector>

#include "kitcfg/OlvexCompGlobalCfg.h"
#include "propsave/prop_save_qt.h"

namespace {

// The outcome of KindOf, which picks the branch in ProcessComponent. The values are not written to
// the file, so they can be renumbered; a new kind needs both a test in KindOf and a case in
// ProcessComponent. Radio groups and menu items are not widgets, which is why the shared helpers
// take a plain QObject.
enum TCtrlKind {
  ckNone,
  ckMemo,
  ckListBox,
  ckComboBox,
  ckCheckBox,
  ckRadioGroup,
  ckRadioButton,
  ckEdit,
  ckMenuItem,
  ckTabControl,
  ckPageControl,
  ckColorBox,
  ckDateTimePicker
};

// qobject_cast also accepts subclasses, so a QTextBrowser counts as a memo and a QDateEdit as a
// date-time picker. A null pointer fails each cast and ends as ckNone. The casts in
// ProcessComponent rely on this answer and are not tested again there.
TCtrlKind KindOf(QObject* C) {
  if (qobject_cast<QPlainTextEdit*>(C) || qobject_cast<QTextEdit*>(C)) return ckMemo;
  if (qobject_cast<QListWidget*>(C)) return ckListBox;
  if (qobject_cast<QComboBox*>(C)) return ckComboBox;
  if (qobject_cast<QCheckBox*>(C)) return ckCheckBox;
  if (qobject_cast<QButtonGroup*>(C)) return ckRadioGroup;
  if (qobject_cast<QRadioButton*>(C)) return ckRadioButton;
  if (qobject_cast<QLineEdit*>(C) || qobject_cast<QSpinBox*>(C) || qobject_cast<QDoubleSpinBox*>(C))
    return ckEdit;
  if (qobject_cast<QAction*>(C)) return ckMenuItem;
  if (qobject_cast<QTabBar*>(C)) return ckTabControl;
  if (qobject_cast<QTabWidget*>(C) || qobject_cast<QStackedWidget*>(C)) return ckPageControl;
  if (qobject_cast<QColorDialog*>(C)) return ckColorBox;
  if (qobject_cast<QDateTimeEdit*>(C)) return ckDateTimePicker;
  return ckNone;
}

using TLines = std::vector<std::u16string>;

std::u16string U16(const QString& S) {
  return S.toStdU16String();
}
QString Q(const std::u16string& S) {
  return QString::fromStdU16String(S);
}
// Builds numbered keys: Indexed(u"Selected", 3) gives "Selected3".
std::u16string Indexed(const char16_t* Name, int I) {
  return Name + U16(QString::number(I));
}

// The list box or combo box keeps its items out of the file.
bool BlocksItems(QObject* C) {
  const std::u16string& Suffix = OlvexCompConfig.PropSaveCfg.Suffix_BlockSaveItems;
  // The suffix counts wherever it stands in the object name, and case matters. The empty test is
  // needed because find reports a match at position 0 for an empty string, which would block the
  // items of every list.
  return !Suffix.empty() && U16(C->objectName()).find(Suffix) != std::u16string::npos;
}

// A memo's lines are its text blocks; an empty editor has none.
TLines MemoLines(QObject* C) {
  QTextDocument* Doc = nullptr;
  if (auto* P = qobject_cast<QPlainTextEdit*>(C)) Doc = P->document();
  if (auto* T = qobject_cast<QTextEdit*>(C)) Doc = T->document();
  TLines Lines;
  // An empty document still holds one empty block, so without this test a blank editor would be
  // saved as one empty line instead of none.
  if (!Doc || Doc->isEmpty()) return Lines;
  for (QTextBlock B = Doc->begin(); B.isValid(); B = B.next()) Lines.push_back(U16(B.text()));
  return Lines;
}

// Replaces the whole content as plain text, so a QTextEdit loses its character formatting. Joining
// with line feeds mirrors MemoLines: the lines "a" and "" become "a\n", which is again two blocks.
void SetMemoLines(QObject* C, const TLines& Lines) {
  QStringList L;
  for (const auto& S : Lines) L << Q(S);
  if (auto* P = qobject_cast<QPlainTextEdit*>(C)) P->setPlainText(L.join(QLatin1Char('\n')));
  if (auto* T = qobject_cast<QTextEdit*>(C)) T->setPlainText(L.join(QLatin1Char('\n')));
}

// The property lets a list that is still empty count as a check-list box, since there is no first
// item to ask for its check state.
bool IsCheckList(QListWidget* L) {
  return L->property("CheckList").toBool() ||
         (L->count() > 0 && L->item(0)->data(Qt::CheckStateRole).isValid());
}

// Single selection and no selection both give false; such lists store one "ItemIndex" instead of a
// "Selected" flag for each item.
bool IsMultiSelect(QListWidget* L) {
  const auto M = L->selectionMode();
  return M == QAbstractItemView::MultiSelection || M == QAbstractItemView::ExtendedSelection ||
         M == QAbstractItemView::ContiguousSelection;
}

TLines ListItems(QListWidget* L) {
  TLines Items;
  for (int I = 0; I < L->count(); ++I) Items.push_back(U16(L->item(I)->text()));
  return Items;
}

void ProcessListBox(TPropSaveAction A, TPropSaveFile* F, QListWidget* L,
                    const std::u16string& Key) {
  // Both answers are taken before a read clears the list. Asked afterwards, a check-list box
  // recognised only by its first item would no longer be known as one.
  const bool Checks = IsCheckList(L);
  const bool Multi = IsMultiSelect(L);
  switch (A) {
    case psaSave:
      if (!BlocksItems(L)) F->WriteStrings(Key, ListItems(L));
      if (Multi)
        for (int I = 0; I < L->count(); ++I)
          F->WriteBool(Key, Indexed(u"Selected", I), L->item(I)->isSelected());
      else
        F->WriteInteger(Key, u"ItemIndex", L->currentRow());
      if (Checks)
        for (int I = 0; I < L->count(); ++I)
          F->WriteBool(Key, Indexed(u"Checked", I), L->item(I)->checkState() == Qt::Checked);
      break;
    case psaRead:
      // The items are rebuilt before selection and ticks are read, because "Selected" and
      // "Checked" are numbered by row and must meet the restored rows.
      if (!BlocksItems(L) && F->ValueExists(Key, u"ItemsCount")) {
        // Starting from the current items means that a ReadStrings call that leaves the list
        // untouched rebuilds the same rows instead of emptying the box.
        TLines Items = ListItems(L);
        F->ReadStrings(Key, Items);
        L->clear();
        for (const auto& S : Items) {
          // Passing the list to the constructor appends the item and makes the list its owner.
          auto* Item = new QListWidgetItem(Q(S), L);
          if (Checks) {
            Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
            // An item without check-state data shows no box at all. This gives it one, and it also
            // becomes the default for the "Checked" loop below, so a rebuilt row with no stored
            // flag stays unticked.
            Item->setCheckState(Qt::Unchecked);
          }
        }
      }
      if (Multi) {
        for (int I = 0; I < L->count(); ++I)
          L->item(I)->setSelected(
              F->ReadBool(Key, Indexed(u"Selected", I), L->item(I)->isSelected()));
      } else {
        L->setCurrentRow(F->ReadInteger(Key, u"ItemIndex", L->currentRow()));
      }
      if (Checks)
        for (int I = 0; I < L->count(); ++I) {
          const bool On =
              F->ReadBool(Key, Indexed(u"Checked", I), L->item(I)->checkState() == Qt::Checked);
          L->item(I)->setCheckState(On ? Qt::Checked : Qt::Unchecked);
        }
      break;
    case psaDelete: {
      // The count must be read before DeleteStrings removes it. The larger of the two counts also
      // covers flags of rows the list no longer has: with 5 items stored and 3 shown, N is 5 and
      // the flags 0 to 5 go. Both flag kinds are deleted whatever the current mode, so a changed
      // selection mode leaves none behind.
      const int N = std::max(F->ItemsCount(Key), L->count());
      for (int I = 0; I <= N; ++I) {
        F->DeleteKey(Key, Indexed(u"Selected", I));
        F->DeleteKey(Key, Indexed(u"Checked", I));
      }
      F->DeleteKey(Key, u"ItemIndex");
      F->DeleteStrings(Key);
      break;
    }
  }
}

void ProcessComboBox(TPropSaveAction A, TPropSaveFile* F, QComboBox* C, const std::u16string& Key) {
  const bool Items = !BlocksItems(C);
  switch (A) {
    case psaSave: {
      if (Items) {
        TLines L;
        for (int I = 0; I < C->count(); ++I) L.push_back(U16(C->itemText(I)));
        F->WriteStrings(Key, L);
      }
      if (C->isEditable())
        F->WriteString(Key, u"Text", U16(C->currentText()));
      else
        F->WriteInteger(Key, u"ItemIndex", C->currentIndex());
      break;
    }
    case psaRead:
      if (Items && F->ValueExists(Key, u"ItemsCount")) {
        TLines L;
        F->ReadStrings(Key, L);
        // clear() empties the edit field too, and the first item added to an empty combo box
        // becomes current and puts its own text there. The user's text is therefore kept aside and
        // put back after the items, where it also serves as the default for "Text" below.
        const QString Text = C->currentText();
        C->clear();
        for (const auto& S : L) C->addItem(Q(S));
        if (C->isEditable()) C->setEditText(Text);
      }
      if (C->isEditable())
        C->setEditText(Q(F->ReadString(Key, u"Text", U16(C->currentText()))));
      else
        C->setCurrentIndex(F->ReadInteger(Key, u"ItemIndex", C->currentIndex()));
      break;
    case psaDelete:
      F->DeleteKey(Key, C->isEditable() ? u"Text" : u"ItemIndex");
      if (Items) F->DeleteStrings(Key);
      break;
  }
}

// The check box states as the file numbers them: 0 cleared, 1 ticked, 2 grayed.
int StateNumber(Qt::CheckState S) {
  // Qt numbers these states differently (1 is partially checked, 2 is checked), so a plain cast
  // would turn a ticked box into a grayed one.
  return S == Qt::Checked ? 1 : S == Qt::PartiallyChecked ? 2 : 0;
}
// The reverse of StateNumber. A number outside 0 to 2, such as 7, gives Default, which the caller
// sets to the box's present state.
Qt::CheckState StateFromNumber(int N, Qt::CheckState Default) {
  switch (N) {
    case 0:
      return Qt::Unchecked;
    case 1:
      return Qt::Checked;
    case 2:
      return Qt::PartiallyChecked;
    default:
      return Default;
  }
}

int CheckedIndex(QButtonGroup* G) {
  const QList<QAbstractButton*> Buttons = G->buttons();
  // With no button checked, indexOf looks for a null pointer and gives -1. The index is the place
  // in the group's button list, not the button's id, so adding buttons in another order changes
  // what a stored index means.
  return int(Buttons.indexOf(G->checkedButton()));
}

// Index -1 unchecks the current button; any other index outside the list, such as 5 with three
// buttons, changes nothing.
void SetCheckedIndex(QButtonGroup* G, int Index) {
  const QList<QAbstractButton*> Buttons = G->buttons();
  if (Index >= 0 && Index < Buttons.size()) {
    Buttons[Index]->setChecked(true);
  } else if (Index == -1 && G->checkedButton()) {
    // An exclusive group refuses to uncheck its last button.
    const bool Exclusive = G->exclusive();
    G->setExclusive(false);
    G->checkedButton()->setChecked(false);
    G->setExclusive(Exclusive);
  }
}

// Text of the edits that are neither memos nor pickers.
QString EditText(QObject* C) {
  if (auto* E = qobject_cast<QLineEdit*>(C)) return E->text();
  // cleanText leaves out prefix and suffix, so a box showing "12 mm" with the suffix " mm" stores
  // "12", which SetEditText can parse again.
  if (auto* S = qobject_cast<QSpinBox*>(C)) return S->cleanText();
  if (auto* D = qobject_cast<QDoubleSpinBox*>(C)) return D->cleanText();
  return {};
}

void SetEditText(QObject* C, const QString& Text) {
  if (auto* E = qobject_cast<QLineEdit*>(C)) {
    E->setText(Text);
  } else if (auto* S = qobject_cast<QSpinBox*>(C)) {
    bool Ok = false;
    // The stored text is in the box's own number format, so it is parsed with the box's locale.
    // Text that does not parse leaves the value alone, and setValue keeps the result within the
    // box's range.
    const int V = S->locale().toInt(Text, &Ok);
    if (Ok) S->setValue(V);
  } else if (auto* D = qobject_cast<QDoubleSpinBox*>(C)) {
    bool Ok = false;
    const double V = D->locale().toDouble(Text, &Ok);
    if (Ok) D->setValue(V);
  }
}

// Call this only for an object that KindOf reports as ckPageControl: the second cast is used
// without a test. SetPageIndex has the same condition.
int PageIndex(QObject* C) {
  if (auto* T = qobject_cast<QTabWidget*>(C)) return T->currentIndex();
  return qobject_cast<QStackedWidget*>(C)->currentIndex();
}

void SetPageIndex(QObject* C, int I) {
  if (auto* T = qobject_cast<QTabWidget*>(C))
    T->setCurrentIndex(I);
  else
    qobject_cast<QStackedWidget*>(C)->setCurrentIndex(I);
}

// Dates travel as day numbers from 1899-12-30.
const QDate DayZero(1899, 12, 30);

}  // namespace

bool TStdCtrlPropSave::CanSave(QObject* Comp) const {
  return Comp && KindOf(Comp) != ckNone;
}

void TStdCtrlPropSave::ProcessComponent(TPropSaveAction A, TPropSaveFile* F, QObject* C,
                                        const std::u16string& Key) {
  if (!F || !C) return;
  switch (KindOf(C)) {
    case ckNone:
      return;
    case ckMemo:
      if (A == psaSave) F->WriteStrings(Key, MemoLines(C));
      if (A == psaDelete) F->DeleteStrings(Key);
      // Without a stored count the editor is not touched at all; even setting the same lines again
      // would drop formatting and undo history.
      if (A == psaRead && F->ValueExists(Key, u"ItemsCount")) {
        TLines Lines = MemoLines(C);
        F->ReadStrings(Key, Lines);
        SetMemoLines(C, Lines);
      }
      return;
    case ckListBox:
      ProcessListBox(A, F, qobject_cast<QListWidget*>(C), Key);
      return;
    case ckComboBox:
      ProcessComboBox(A, F, qobject_cast<QComboBox*>(C), Key);
      return;
    case ckCheckBox: {
      auto* B = qobject_cast<QCheckBox*>(C);
      if (A == psaSave) F->WriteInteger(Key, u"State", StateNumber(B->checkState()));
      if (A == psaDelete) F->DeleteKey(Key, u"State");
      if (A == psaRead) {
        const Qt::CheckState S = StateFromNumber(
            F->ReadInteger(Key, u"State", StateNumber(B->checkState())), B->checkState());
        // Restoring a grayed state makes the box three-state, and it stays so: the user's later
        // clicks pass through grayed as well.
        if (S == Qt::PartiallyChecked) B->setTristate(true);
        B->setCheckState(S);
      }
      return;
    }
    case ckRadioGroup: {
      auto* G = qobject_cast<QButtonGroup*>(C);
      if (A == psaSave) F->WriteInteger(Key, u"ItemIndex", CheckedIndex(G));
      if (A == psaDelete) F->DeleteKey(Key, u"ItemIndex");
      if (A == psaRead) SetCheckedIndex(G, F->ReadInteger(Key, u"ItemIndex", CheckedIndex(G)));
      return;
    }
    case ckRadioButton: {
      auto* B = qobject_cast<QRadioButton*>(C);
      if (A == psaSave) F->WriteBool(Key, u"Checked", B->isChecked());
      if (A == psaDelete) F->DeleteKey(Key, u"Checked");
      // Qt refuses to uncheck the checked button of an exclusive group, so a stored False may have
      // no effect by itself. With A ticked and the file holding A False and B True, A stays ticked
      // until B is read, and ticking B then clears A.
      if (A == psaRead) B->setChecked(F->ReadBool(Key, u"Checked", B->isChecked()));
      return;
    }
    case ckEdit:
      if (A == psaSave) F->WriteString(Key, u"Text", U16(EditText(C)));
      if (A == psaDelete) F->DeleteKey(Key, u"Text");
      if (A == psaRead) SetEditText(C, Q(F->ReadString(Key, u"Text", U16(EditText(C)))));
      return;
    case ckMenuItem: {
      auto* Act = qobject_cast<QAction*>(C);
      if (A == psaSave) F->WriteBool(Key, u"Checked", Act->isChecked());
      if (A == psaDelete) F->DeleteKey(Key, u"Checked");
      // setChecked emits toggled on a change but not triggered, so slots connected to triggered do
      // not run during a restore.
      if (A == psaRead) Act->setChecked(F->ReadBool(Key, u"Checked", Act->isChecked()));
      return;
    }
    case ckTabControl: {
      auto* T = qobject_cast<QTabBar*>(C);
      if (A == psaSave) F->WriteInteger(Key, u"ItemIndex", T->currentIndex());
      if (A == psaDelete) F->DeleteKey(Key, u"ItemIndex");
      if (A == psaRead) T->setCurrentIndex(F->ReadInteger(Key, u"ItemIndex", T->currentIndex()));
      return;
    }
    case ckPageControl:
      if (A == psaSave) F->WriteInteger(Key, u"ItemIndex", PageIndex(C));
      if (A == psaDelete) F->DeleteKey(Key, u"ItemIndex");
      // Qt ignores an index without a page, such as 4 in a control with three pages, so the
      // current page stays.
      if (A == psaRead) SetPageIndex(C, F->ReadInteger(Key, u"ItemIndex", PageIndex(C)));
      return;
    case ckColorBox: {
      auto* D = qobject_cast<QColorDialog*>(C);
      const QColor Cur = D->currentColor();
      const TColor Value = RgbColor(Cur.red(), Cur.green(), Cur.blue());
      if (A == psaSave) F->WriteInteger(Key, u"Color", Value);
      if (A == psaDelete) F->DeleteKey(Key, u"Color");
      if (A == psaRead) {
        const TColor V = F->ReadInteger(Key, u"Color", Value);
        // Red is the low byte: 16744448 is $FF8000, giving red 0, green 128 and blue 255. The
        // masks drop anything above the blue byte. No alpha is stored, so the restored colour is
        // opaque.
        D->setCurrentColor(QColor(V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF));
      }
      return;
    }
    case ckDateTimePicker: {
      auto* E = qobject_cast<QDateTimeEdit*>(C);
      // A whole number, as only the date is stored: 2000-01-01 gives 36526. On a read it is also
      // the default, so a missing entry sets the same date again.
      const double Day = double(DayZero.daysTo(E->date()));
      if (A == psaSave) F->WriteDateTime(Key, u"Date", Day);
      if (A == psaDelete) F->DeleteKey(Key, u"Date");
      if (A == psaRead) {
        const double V = F->ReadDateTime(Key, u"Date", Day);
        // The date part truncates towards zero (before 1899 the fraction counts forward);
        // the time of day stays the editor's own.
        E->setDate(DayZero.addDays(qint64(V)));
      }
      return;
    }
  }
}
