// The group box's child layout: the one-shot timer after resizes, nested boxes by column and
// row percentages (phase 1) and named children by placement entries (phase 2). The arithmetic
// is in child_layout.cpp.
#include <QResizeEvent>
#include <QTimer>
#include <cmath>
#include <memory>

#include "kit/xgroupbox.h"

namespace {

// Keeps the order and the empty strings, so an index means the same entry in both lists.
std::vector<std::u16string> ToLines(const QStringList& L) {
  std::vector<std::u16string> Lines;
  Lines.reserve(L.size());
  for (const QString& S : L) Lines.push_back(S.toStdU16String());
  return Lines;
}

// QRect::right() is left + width - 1, while TRect's Right and Bottom lie one past the last pixel.
// A box at x 10 and 5 wide has right() 14 and becomes Left 10, Right 15; without the + 1 each
// round trip through ToQRect would lose a pixel.
TRect ToTRect(const QRect& R) {
  return {R.left(), R.top(), R.right() + 1, R.bottom() + 1};
}
QRect ToQRect(const TRect& R) {
  return QRect(R.Left, R.Top, R.Width(), R.Height());
}

}  // namespace

// Keeps 0 <= From <= To by moving the other end along: with 1..2, setting From to 4 gives 4..4.
// Because of this a caller can set both ends of a valid range in either order.
void TAutoResizePos::SetColumnIndexFrom(int V) {
  FPos.ColumnIndexFrom = std::max(V, 0);
  if (FPos.ColumnIndexFrom > FPos.ColumnIndexTo) FPos.ColumnIndexTo = FPos.ColumnIndexFrom;
  Changed();
}
// The mirror case lowers From: with 2..4, setting To to 1 gives 1..1.
void TAutoResizePos::SetColumnIndexTo(int V) {
  FPos.ColumnIndexTo = std::max(V, 0);
  if (FPos.ColumnIndexTo < FPos.ColumnIndexFrom) FPos.ColumnIndexFrom = FPos.ColumnIndexTo;
  Changed();
}
void TAutoResizePos::SetRowIndexFrom(int V) {
  FPos.RowIndexFrom = std::max(V, 0);
  if (FPos.RowIndexFrom > FPos.RowIndexTo) FPos.RowIndexTo = FPos.RowIndexFrom;
  Changed();
}
void TAutoResizePos::SetRowIndexTo(int V) {
  FPos.RowIndexTo = std::max(V, 0);
  if (FPos.RowIndexTo < FPos.RowIndexFrom) FPos.RowIndexFrom = FPos.RowIndexTo;
  Changed();
}
void TAutoResizePos::SetLastColumn(bool V) {
  FPos.LastColumn = V;
  Changed();
}
void TAutoResizePos::SetLastRow(bool V) {
  FPos.LastRow = V;
  Changed();
}

// The position describes the owner inside its parent, so the parent has to lay out again, not the
// owner. Until the owner is loaded nothing happens, which spares a layout pass for each property
// set before that. A parent that is no group box, or no parent at all, gives a null cast and is
// ignored.
void TAutoResizePos::Changed() {
  if (!FOwner->FLoaded) return;
  if (auto* Parent = qobject_cast<TxGroupBox*>(FOwner->parentWidget()))
    Parent->RefreshAutoPosition();
}

// These settings govern the owner's own children, so the owner itself lays out, at once and
// without the resize delay.
void TAutoResizeChild::Changed(bool Repaint) {
  if (FAutoResizeActive) FOwner->RefreshAutoPosition();
  if (Repaint) FOwner->update();
}
// The flag is stored before Changed reads it: switching on lays out at once, switching off leaves
// the children where they are.
void TAutoResizeChild::SetAutoResizeActive(bool V) {
  FAutoResizeActive = V;
  Changed(true);
}
void TAutoResizeChild::SetColSpacing(int V) {
  FColSpacing = V;
  Changed(true);
}
void TAutoResizeChild::SetRowSpacing(int V) {
  FRowSpacing = V;
  Changed(true);
}
void TAutoResizeChild::SetBorderSpacing(int V) {
  FBorderSpacing = V;
  Changed(true);
}
void TAutoResizeChild::SetBorderLeftAddSpacing(int V) {
  FBorderLeftAddSpacing = V;
  Changed(true);
}
void TAutoResizeChild::SetColWidthsPercent(const QStringList& V) {
  FColWidthsPercent = V;
  Changed(true);
}
void TAutoResizeChild::SetRowHeightsPercent(const QStringList& V) {
  FRowHeightsPercent = V;
  Changed(true);
}
void TAutoResizeChild::SetChildCompsPos(const QStringList& V) {
  FChildCompsPos = V;
  Changed(false);
}

// Starting a running timer restarts it, so a burst of resizes ends in one layout after the last of
// them. With a delay, OnResize is called while the children still have their old places.
void TxGroupBox::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  if (FRefPosImmediately || FAutoResizeChild->FAutoResizeDelay <= 0)
    RefreshAutoPosition();
  else
    IntTimer->start(FAutoResizeChild->FAutoResizeDelay);
  if (OnResize) OnResize(this);
}

bool TxGroupBox::LayoutTimerActive() const {
  return IntTimer->isActive();
}

// The flag must be set before setGeometry, because a resizeEvent sent from within that call reads
// it to skip the delay. This lets nested boxes settle together with their parent instead of each
// level waiting for its own timer.
void TxGroupBox::SetBoundsImmediate(const QRect& R) {
  FRefPosImmediately = true;
  setGeometry(R);
}

// Runs both phases against the same client area and scaled spacings. An inactive box returns
// early, without calling OnRefreshAutoPosition.
void TxGroupBox::RefreshAutoPosition() {
  // Reset before the early return, so that even an inactive box drops the immediate mode. Stopping
  // the timer keeps a pending delayed layout from repeating this one.
  FRefPosImmediately = false;
  IntTimer->stop();
  const TAutoResizeChild& A = *FAutoResizeChild;
  if (!A.FAutoResizeActive) return;
  const TRect C = ClientArea();
  TLayoutSpacing S;
  S.Border = ScaleValue(A.FBorderSpacing, FScaleRatio);
  S.LeftAdd = ScaleValue(A.FBorderLeftAddSpacing, FScaleRatio);
  S.Col = ScaleValue(A.FColSpacing, FScaleRatio);
  S.Row = ScaleValue(A.FRowSpacing, FScaleRatio);
  const std::vector<std::u16string> Cols = ToLines(A.FColWidthsPercent);
  const std::vector<std::u16string> Rows = ToLines(A.FRowHeightsPercent);

  for (QWidget* W : ChildWidgets()) {
    auto* Box = qobject_cast<TxGroupBox*>(W);
    if (!Box) continue;
    const TRect Current = ToTRect(Box->geometry());
    const TRect R = PlaceNestedBox(Box->FAutoResizePos->Position(), Current, C, Cols, Rows, S);
    if (!Box->Minimized()) {
      Box->SetBoundsImmediate(ToQRect(R));
      continue;
    }
    // A collapsed box keeps its collapsed dimension; the new extent is what it expands to.
    if (CollapsesSideways(Box->FCaptionPosition, Box->FAlign)) {
      // FOriginSize is kept unscaled: a new width of 300 at a scale ratio of 1.5 is stored as 200.
      // Left and width stay as they are, while top and height follow the grid.
      Box->FOriginSize = int(std::nearbyint(R.Width() / Box->FScaleRatio));
      Box->setGeometry(Current.Left, R.Top, Current.Width(), R.Height());
    } else {
      Box->FOriginSize = int(std::nearbyint(R.Height() / Box->FScaleRatio));
      Box->setGeometry(R.Left, Current.Top, R.Width(), Current.Height());
    }
  }

  // A collapsed or collapsing box leaves its named children where they are, since its client area
  // is not the one their entries are meant for.
  if (!FMinimized && !FMinimizing) {
    const std::vector<std::u16string> Entries = ToLines(A.FChildCompsPos);
    const std::vector<QWidget*> Children = ChildWidgets();
    QWidget* PreviousInTabOrder = nullptr;
    // The keyboard order follows the entries. Qt 6.4 ignores a move after the last widget of a
    // window's focus chain, so a hidden stand-in holds that place while the order is set.
    std::unique_ptr<QWidget> TabEnd;
    for (const std::u16string& Entry : Entries) {
      // Only the name before the equals sign is used here; an entry without one is skipped.
      const size_t Eq = Entry.find(u'=');
      if (Eq == std::u16string::npos) continue;
      const QString Name = QString::fromStdU16String(Entry.substr(0, Eq));
      QWidget* Child = nullptr;
      // Names match without regard to case, and the first matching child wins.
      for (QWidget* W : Children)
        if (W->objectName().compare(Name, Qt::CaseInsensitive) == 0) {
          Child = W;
          break;
        }
      if (!Child) continue;
      // Entries a, b, c produce the moves (a, b) and (b, c). A child that takes no focus is left
      // out of the chain but still placed. This comes before the placement check, so an entry that
      // yields no placement still counts for the tab order.
      if (A.FAutoSetTabOrder && Child->focusPolicy() != Qt::NoFocus) {
        if (PreviousInTabOrder) {
          // Made only once there is a pair to order; the unique_ptr deletes it when this phase
          // ends.
          if (!TabEnd) {
            TabEnd.reset(new QWidget(window()));
            TabEnd->setFocusPolicy(Qt::TabFocus);
          }
          QWidget::setTabOrder(PreviousInTabOrder, Child);
        }
        PreviousInTabOrder = Child;
      }
      const std::optional<TChildPlacement> P = GetPlacement(Entries, Name.toStdU16String());
      if (!P) continue;
      // Margins come from dynamic properties. A property that was never set reads as false or 0,
      // so such a child gets no margins.
      std::optional<TChildMargins> Margins;
      if (Child->property("AlignWithMargins").toBool())
        Margins = TChildMargins{
            Child->property("MarginLeft").toInt(), Child->property("MarginTop").toInt(),
            Child->property("MarginRight").toInt(), Child->property("MarginBottom").toInt()};
      // An empty result leaves the child's geometry untouched.
      if (const auto R =
              PlaceNamedChild(*P, ToTRect(Child->geometry()), C, S, FScaleRatio, Margins))
        Child->setGeometry(ToQRect(*R));
    }
  }
  if (OnRefreshAutoPosition) OnRefreshAutoPosition(this);
}

// With an empty CompName this only formats and returns the text. Otherwise it writes the list
// directly, not through SetChildCompsPos, and then asks for the layout itself.
QString TxGroupBox::SetAutoResizeChildComponentPos(const QString& CompName,
                                                   TxGroupBoxVerticalAlignment VerticalAlign,
                                                   int ColumnIndexFrom, int ColumnIndexTo,
                                                   int ReduceWidth,
                                                   TxGroupBoxHorizontalAlignment HorizontalAlign,
                                                   int ReduceHeight) {
  const std::u16string Text = FormatPlacement(
      {VerticalAlign, ColumnIndexFrom, ColumnIndexTo, ReduceWidth, HorizontalAlign, ReduceHeight});
  if (!CompName.isEmpty()) {
    std::vector<std::u16string> Lines = ToLines(FAutoResizeChild->FChildCompsPos);
    SetPlacementEntry(Lines, CompName.toStdU16String(), Text);
    QStringList L;
    for (const std::u16string& S : Lines) L.append(QString::fromStdU16String(S));
    FAutoResizeChild->FChildCompsPos = L;
    RefreshAutoPosition();
  }
  return QString::fromStdU16String(Text);
}

// On false the output arguments keep the values the caller gave them.
bool TxGroupBox::GetAutoResizeChildComponentPos(const QString& CompName,
                                                TxGroupBoxVerticalAlignment& VerticalAlign,
                                                int& ColumnIndexFrom, int& ColumnIndexTo,
                                                int& ReduceWidth,
                                                TxGroupBoxHorizontalAlignment& HorizontalAlign,
                                                int& ReduceHeight) const {
  const auto P = GetPlacement(ToLines(FAutoResizeChild->FChildCompsPos), CompName.toStdU16String());
  if (!P) return false;
  VerticalAlign = P->VerticalAlign;
  ColumnIndexFrom = P->ColumnIndexFrom;
  ColumnIndexTo = P->ColumnIndexTo;
  ReduceWidth = P->ReduceWidth;
  HorizontalAlign = P->HorizontalAlign;
  ReduceHeight = P->ReduceHeight;
  return true;
}
