// TxGroupBox: properties, file drop, enabling children, collapsing and expanding, mouse and
// automatic toggling, scaling. Painting is in xgroupbox_paint.cpp, the child layout in
// xgroupbox_layout.cpp.
#include "kit/xgroupbox.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cmath>

#include "kit/dialogs.h"
#include "kit/kit_colors.h"

namespace {

// The file names a drag carries, in its order, local files only.
QStringList LocalFileNames(const QMimeData* Data) {
  QStringList Names;
  // Having no data counts as having no files, and the drag and drop handlers refuse an empty list.
  if (!Data || !Data->hasUrls()) return Names;
  for (const QUrl& Url : Data->urls())
    if (Url.isLocalFile()) Names.append(Url.toLocalFile());
  return Names;
}

// The controls whose state a container hands on: pages of tab and stacked widgets, the
// content of a scroll area, the children of plain containers. Composite controls (lists,
// editors, combo and spin boxes, tab bars) manage their own parts.
std::vector<QWidget*> InnerControls(QWidget* W) {
  std::vector<QWidget*> Result;
  // The order of the tests matters: QScrollArea derives from QAbstractScrollArea, so it has to be
  // tested first or its content would be left out with the composite controls, which return an
  // empty list.
  if (auto* Tabs = qobject_cast<QTabWidget*>(W)) {
    for (int i = 0; i < Tabs->count(); ++i) Result.push_back(Tabs->widget(i));
  } else if (auto* Stack = qobject_cast<QStackedWidget*>(W)) {
    for (int i = 0; i < Stack->count(); ++i) Result.push_back(Stack->widget(i));
  } else if (auto* Area = qobject_cast<QScrollArea*>(W)) {
    if (Area->widget()) Result.push_back(Area->widget());
  } else if (qobject_cast<QAbstractScrollArea*>(W) || qobject_cast<QComboBox*>(W) ||
             qobject_cast<QAbstractSpinBox*>(W) || qobject_cast<QTabBar*>(W)) {
  } else {
    // Child windows such as dialogs and menus are QWidget children too, but are not part of the
    // container's surface.
    for (QObject* O : W->children())
      if (auto* C = qobject_cast<QWidget*>(O); C && !C->isWindow()) Result.push_back(C);
  }
  return Result;
}

// Works from the innermost controls outwards and calls setEnabled on each, so a control that was
// enabled or disabled individually takes over the state given here.
void HandEnabledState(QWidget* W, bool Enabled) {
  for (QWidget* C : InnerControls(W)) {
    HandEnabledState(C, Enabled);
    C->setEnabled(Enabled);
  }
}

// Any non-zero number is true, 0.5 included. Strings are compared exactly, so "TRUE" or "yes"
// gives false, as does any type not listed.
bool VariantAsBool(const TVariant& V) {
  switch (V.Type()) {
    case vtBoolean:
      return V.Bool();
    case vtInteger:
      return V.Int() != 0;
    case vtFloat:
      return V.Float() != 0;
    case vtString:
      return V.Str() == u"True" || V.Str() == u"true" || V.Str() == u"1";
    default:
      return false;
  }
}

// Taken from the steady clock, so that setting the system time cannot shorten or lengthen the
// waits in CheckAutoMinimize. Only differences between two values mean anything.
uint64_t TickCount() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

}  // namespace

int ControlTag(const QWidget* W) {
  return W->property("Tag").toInt();
}
void SetControlTag(QWidget* W, int Tag) {
  W->setProperty("Tag", Tag);
}

void SetAlignMargins(QWidget* Child, int Left, int Top, int Right, int Bottom) {
  Child->setProperty("AlignWithMargins", true);
  Child->setProperty("MarginLeft", Left);
  Child->setProperty("MarginTop", Top);
  Child->setProperty("MarginRight", Right);
  Child->setProperty("MarginBottom", Bottom);
}

// Members are initialised in the order the class declares them, so FCaptionHeight must stay
// declared before FScaledCaptionHeight, which copies it. The scale ratio starts at 1, where both
// are equal. The created event goes out last, when the helpers, the timer and the margins are in
// place.
TxGroupBox::TxGroupBox(QWidget* Parent)
    : QWidget(Parent),
      FCaptionHeight(OlvexCompConfig.xGroupBoxCfg.DefaultCaptionHeight),
      FScaledCaptionHeight(FCaptionHeight),
      FCaptionColor(OlvexCompConfig.xGroupBoxCfg.DefaultCaptionColor),
      FCaptionFontColor(OlvexCompConfig.xGroupBoxCfg.DefaultFontColor),
      FCaptionFont(font()),
      FAutoResizePos(new TAutoResizePos(this)),
      FAutoResizeChild(new TAutoResizeChild(this)),
      IntTimer(new QTimer(this)) {
  IntTimer->setSingleShot(true);
  connect(IntTimer, &QTimer::timeout, this, [this] { RefreshAutoPosition(); });
  UpdateClientMargins();
  DoOlvexCompGeneralEventSimple(static_cast<QObject*>(this), geCreated);
}

// The two helpers are not QObjects, so no parent frees them; the timer is a child of the box and
// goes with it.
TxGroupBox::~TxGroupBox() {
  delete FAutoResizePos;
  delete FAutoResizeChild;
}

void TxGroupBox::Loaded() {
  // Loaded can be called by a form and again by the Polish event; the flag lets only the first
  // call through.
  if (FLoaded) return;
  FLoaded = true;
  if (OlvexCompConfig.xGroupBoxCfg.UseSimpleTabColor && IsOnTabPage()) FUseTabColor = true;
  if (FUseTabColor) SetUseTabColor(true);
  DoOlvexCompGeneralEventSimple(static_cast<QObject*>(this), geLoaded);
}

// On a tab page or tab control, looking through enclosing group boxes.
bool TxGroupBox::IsOnTabPage() const {
  QWidget* P = parentWidget();
  while (qobject_cast<TxGroupBox*>(P)) P = P->parentWidget();
  // P is now the nearest ancestor that is not a group box, possibly the tab page itself.
  // QTabWidget keeps its pages in an inner QStackedWidget, so a page is recognised by the chain
  // page, stack, tab widget.
  if (!P) return false;
  if (qobject_cast<QTabWidget*>(P) || qobject_cast<QTabBar*>(P)) return true;
  QWidget* Stack = P->parentWidget();
  return qobject_cast<QStackedWidget*>(Stack) && Stack->parentWidget() &&
         qobject_cast<QTabWidget*>(Stack->parentWidget());
}

// Qt sends Polish before a widget is first shown, which makes it the latest moment for Loaded. A
// status tip used as the caption is reported as handled, so it does not travel on to the parent
// widgets.
bool TxGroupBox::event(QEvent* Event) {
  if (Event->type() == QEvent::Polish && !FLoaded) Loaded();
  if (Event->type() == QEvent::StatusTip && FAutoHint) {
    ExecuteAction(static_cast<QStatusTipEvent*>(Event)->tip());
    return true;
  }
  return QWidget::event(Event);
}

bool TxGroupBox::ExecuteAction(const QString& HintText) {
  if (!FAutoHint) return false;
  SetCaption(HintText);
  return true;
}

void TxGroupBox::SetCaption(const QString& V) {
  if (FCaption == V) return;
  FCaption = V;
  update();
}

void TxGroupBox::SetPadding(const QMargins& V) {
  FPadding = V;
  UpdateClientMargins();
}

TRect TxGroupBox::ClientArea() const {
  return GroupBoxClientRect(width(), height(), FPadding.top(), FScaledCaptionHeight,
                            FCaptionPosition, FFrameType, FClientRectTop);
}

// Layouts inside the box keep to the client area through the contents margins.
void TxGroupBox::UpdateClientMargins() {
  // Margins are distances from the edges, so they are read off a trial box of 200 by 200 instead
  // of the real size. If R.Right is 197 and the right padding 5, the right margin is 200 - 197 + 5
  // = 8. The top padding is already an argument of GroupBoxClientRect, so it is not added again.
  const TRect R = GroupBoxClientRect(200, 200, FPadding.top(), FScaledCaptionHeight,
                                     FCaptionPosition, FFrameType, FClientRectTop);
  setContentsMargins(R.Left + FPadding.left(), R.Top, 200 - R.Right + FPadding.right(),
                     200 - R.Bottom + FPadding.bottom());
}

// The width is nudged by one pixel and back so that the children align again.
void TxGroupBox::Realign() {
  UpdateClientMargins();
  // While the box collapses or expands, MoveToBounds sets the size, and the nudge would interfere
  // with its steps.
  if (!FMinimizing) {
    const QSize S = size();
    resize(S.width() + 1, S.height());
    resize(S);
  }
  update();
}

void TxGroupBox::SetClientRectTop(int V) {
  if (FClientRectTop == V) return;
  FClientRectTop = V;
  Realign();
}
void TxGroupBox::SetFrameType(TFrameType V) {
  if (FFrameType == V) return;
  FFrameType = V;
  Realign();
}
void TxGroupBox::SetCaptionHeight(int V) {
  // Clamped before the comparison, so setting 300 twice stores 255 once and the second call does
  // nothing. FCaptionHeight keeps the unscaled value; the scaled one is derived from it.
  V = std::clamp(V, 0, 255);
  if (FCaptionHeight == V) return;
  FCaptionHeight = V;
  FScaledCaptionHeight = ScaleValue(V, FScaleRatio);
  Realign();
}
void TxGroupBox::SetCaptionPosition(TCaptionPosition V) {
  if (FCaptionPosition == V) return;
  FCaptionPosition = V;
  Realign();
}

// For properties that change only the painting. One that moves the client area, such as the frame
// type or caption position, needs a setter that calls Realign instead.
#define REPAINTING_SETTER(Name, Type)  \
  void TxGroupBox::Set##Name(Type V) { \
    F##Name = V;                       \
    update();                          \
  }
REPAINTING_SETTER(FrameColor, TColor)
REPAINTING_SETTER(CaptionColor, TColor)
REPAINTING_SETTER(CaptionFontColor, TColor)
REPAINTING_SETTER(CaptionDisableFontColor, TColor)
REPAINTING_SETTER(CaptionAlignment, TAlignment)
REPAINTING_SETTER(GradientColorFrom, TColor)
REPAINTING_SETTER(GradientColorTo, TColor)
REPAINTING_SETTER(GradientType, TGradientType)
REPAINTING_SETTER(MinMaxBtnType, TMinMaxBtnType)
REPAINTING_SETTER(MinBtnPicture, const QPixmap&)
REPAINTING_SETTER(MaxBtnPicture, const QPixmap&)
REPAINTING_SETTER(BackgroundPicture, const QPixmap&)
REPAINTING_SETTER(BackgroundPictureType, TBackgroundPictureType)
REPAINTING_SETTER(ShowSizeGrip, bool)
#undef REPAINTING_SETTER

void TxGroupBox::SetCaptionFont(const QFont& V) {
  FCaptionFont = V;
  // Without this the next FontChange event would replace the font just set with the widget's own.
  FCaptionParentFont = false;
  update();
}

void TxGroupBox::SetCaptionParentFont(bool V) {
  FCaptionParentFont = V;
  if (V) FCaptionFont = font();
  update();
}

void TxGroupBox::SetUseTabColor(bool V) {
  FUseTabColor = V;
  if (V) {
    QPalette P = palette();
    P.setColor(QPalette::Window, ColorToQColor(OlvexCompConfig.xGroupBoxCfg.DefaultBkColor));
    setPalette(P);
  }
  setAutoFillBackground(V);
  update();
}

void TxGroupBox::SetEnableDropFile(bool V) {
  FEnableDropFile = V;
  UpdateDropTarget();
}

// Has to run whenever either half of AcceptsDrops changes: the property, or the enabled state,
// which changeEvent reports.
void TxGroupBox::UpdateDropTarget() {
  setAcceptDrops(AcceptsDrops());
}

void TxGroupBox::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::EnabledChange) {
    // Qt also sends EnabledChange when an ancestor is switched, so isEnabled() is the effective
    // state and not just the box's own setting.
    if (FAutoEnableChildren) HandEnabledState(this, isEnabled());
    UpdateDropTarget();
    update();
  } else if (Event->type() == QEvent::FontChange && FCaptionParentFont) {
    FCaptionFont = font();
  }
  QWidget::changeEvent(Event);
}

void TxGroupBox::dragEnterEvent(QDragEnterEvent* Event) {
  if (AcceptsDrops() && !LocalFileNames(Event->mimeData()).isEmpty())
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TxGroupBox::dragMoveEvent(QDragMoveEvent* Event) {
  // Tested again on each move, because the box can be disabled while a drag is over it.
  if (AcceptsDrops() && !LocalFileNames(Event->mimeData()).isEmpty())
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TxGroupBox::dropEvent(QDropEvent* Event) {
  if (!AcceptsDrops()) {
    Event->ignore();
    return;
  }
  const QStringList Names = LocalFileNames(Event->mimeData());
  if (Names.isEmpty()) {
    Event->ignore();
    return;
  }
  // The results are stored before the handler runs, so it can read the names, DropPoint and
  // DropControl. A refused drop leaves the previous results untouched.
  FDropFilesList = Names;
  FDropPoint = Event->position().toPoint();
  Event->acceptProposedAction();
  if (OnDropFiles) OnDropFiles(this, FDropPoint.x(), FDropPoint.y());
}

// Direct children only, in Qt's child order. MinimizeBox and RestoreBox match this list with
// FControlsVisibility by index.
std::vector<QWidget*> TxGroupBox::ChildWidgets() const {
  std::vector<QWidget*> Result;
  for (QObject* O : children())
    if (auto* W = qobject_cast<QWidget*>(O); W && !W->isWindow()) Result.push_back(W);
  return Result;
}

QWidget* TxGroupBox::DropControl() const {
  // Child geometry and FDropPoint are both in the box's coordinates, so they compare directly.
  // Visibility is not checked.
  for (QWidget* W : ChildWidgets())
    if (W->geometry().contains(FDropPoint)) return W;
  return nullptr;
}

TAlign TxGroupBox::ChildAlign(QWidget* Child) const {
  // A nested box answers with its own alignment even when a layout manages it or it has an "Align"
  // property. The collapse code only asks whether the result is alNone, so alClient for layout
  // members simply means aligned.
  if (auto* Box = qobject_cast<TxGroupBox*>(Child)) return Box->Align();
  const QVariant A = Child->property("Align");
  if (A.isValid()) return TAlign(A.toInt());
  if (layout() && layout()->indexOf(Child) >= 0) return alClient;
  return alNone;
}

void TxGroupBox::SetMinimized(bool V) {
  if (V == FMinimized) return;
  if (V)
    MinimizeBox();
  else
    RestoreBox();
}

void TxGroupBox::ToggleBox() {
  if (FMinimized)
    RestoreBox();
  else
    MinimizeBox();
}

// Moves to Target, step by step when animated. The collapsing dimension's size limits follow
// each step so that a layout holding the box keeps to the new size.
void TxGroupBox::MoveToBounds(const QRect& Target, bool Sideways) {
  auto Apply = [this, Sideways](const QRect& R) {
    // Fixing the size overwrites both the minimum and the maximum, which is why MinimizeBox saves
    // them first and RestoreBox puts them back afterwards.
    if (Sideways)
      setFixedWidth(R.width());
    else
      setFixedHeight(R.height());
    setGeometry(R);
  };
  if (FMinimizeAnimate) {
    const QRect G = geometry();
    // QRect's right and bottom are the last pixel inside, while TRect here gets the edge after it:
    // left 10 and width 100 give right() 109, so the edge is 110.
    const TRect Start{G.left(), G.top(), G.right() + 1, G.bottom() + 1};
    const TRect End{Target.left(), Target.top(), Target.right() + 1, Target.bottom() + 1};
    for (int K = 1; K <= AnimationSteps; ++K) {
      const TRect S = AnimationStep(Start, End, K);
      Apply(QRect(S.Left, S.Top, S.Width(), S.Height()));
      // The loop holds up the event loop, so update() would show nothing until the end; repaint()
      // draws each step at once.
      repaint();
      QThread::msleep(AnimationStepMs);
    }
  } else {
    Apply(Target);
  }
}

void TxGroupBox::MinimizeBox() {
  if (FAlign == alClient || FMinimized || FMinimizing) return;
  FMinimizing = true;
  const std::vector<QWidget*> Children = ChildWidgets();
  FControlsVisibility.clear();
  // isHidden() tells a child's own setting; isVisible() would be false for every child while the
  // box itself is not on screen.
  for (QWidget* C : Children) FControlsVisibility.push_back(!C->isHidden());
  for (QWidget* C : Children)
    if (ChildAlign(C) != alNone) C->hide();

  const bool Sideways = CollapsesSideways(FCaptionPosition, FAlign);
  // Stored without the scale, so that a ChangeScale while collapsed still leads to the right size:
  // a height of 300 at ratio 1.5 is kept as 200, and RestoreBox applies the ratio of its own time.
  FOriginSize = int(std::nearbyint((Sideways ? width() : height()) / FScaleRatio));
  FSavedMin = Sideways ? minimumWidth() : minimumHeight();
  FSavedMax = Sideways ? maximumWidth() : maximumHeight();
  const int Size = CollapsedSize(FScaledCaptionHeight, FFrameType);
  const QRect G = geometry();
  MoveToBounds(
      Sideways ? QRect(G.x(), G.y(), Size, G.height()) : QRect(G.x(), G.y(), G.width(), Size),
      Sideways);

  // Set after the move, whereas RestoreBox clears it before its move, so Minimized() is false
  // during both animations.
  FMinimized = true;
  // Controls placed in the band stay visible when the box collapses upwards.
  for (QWidget* C : Children) {
    // bottom() is the last row inside, hence the + 1: a child at y 2 with height 18 ends at 20 and
    // still fits a band of 20.
    const bool InBand = !Sideways && ChildAlign(C) == alNone && C->geometry().bottom() + 1 <= Size;
    if (!InBand) C->hide();
  }
  update();
  // FMinimizing is still set here, so a handler that tries to toggle the box back is ignored.
  if (OnMinimizeChange) OnMinimizeChange(this);
  FMinimizing = false;
}

void TxGroupBox::RestoreBox() {
  if (FAlign == alClient || !FMinimized || FMinimizing) return;
  FMinimizing = true;
  const bool Sideways = CollapsesSideways(FCaptionPosition, FAlign);
  const std::vector<QWidget*> Children = ChildWidgets();
  // An origin size barely above the band would expand to almost nothing. With a scaled caption
  // height of 20, anything below 24 is replaced by a size worked out from the children's far
  // edges.
  if (FOriginSize < FScaledCaptionHeight + 4) {
    std::vector<int> Edges;
    for (QWidget* C : Children)
      Edges.push_back(Sideways ? C->geometry().right() + 1 : C->geometry().bottom() + 1);
    FOriginSize = FallbackOriginSize(FScaledCaptionHeight, Edges);
  }
  FMinimized = false;
  const int Size = ScaleValue(FOriginSize, FScaleRatio);
  const QRect G = geometry();
  MoveToBounds(
      Sideways ? QRect(G.x(), G.y(), Size, G.height()) : QRect(G.x(), G.y(), G.width(), Size),
      Sideways);
  // Only now, since MoveToBounds leaves the size fixed at the target.
  if (Sideways) {
    setMinimumWidth(FSavedMin);
    setMaximumWidth(FSavedMax);
  } else {
    setMinimumHeight(FSavedMin);
    setMaximumHeight(FSavedMax);
  }
  // Stops at the shorter list, so children appended while the box was collapsed keep their own
  // visibility.
  for (size_t i = 0; i < Children.size() && i < FControlsVisibility.size(); ++i)
    Children[i]->setVisible(FControlsVisibility[i]);
  if (OnMinimizeChange) OnMinimizeChange(this);
  // Cleared before the layout pass, which skips the named children while collapsing.
  FMinimizing = false;
  RefreshAutoPosition();
}

void TxGroupBox::mousePressEvent(QMouseEvent* Event) {
  if (FMinMaxBtnType != mmbNone && FBtnRect.contains(Event->position().toPoint())) {
    ToggleBox();
    return;
  }
  QWidget::mousePressEvent(Event);
}

void TxGroupBox::mouseDoubleClickEvent(QMouseEvent* Event) {
  const QRect Band(0, 0, width(), FScaledCaptionHeight);
  if (FMinMaxBtnType != mmbNone && Band.contains(Event->position().toPoint())) {
    ToggleBox();
    return;
  }
  QWidget::mouseDoubleClickEvent(Event);
}

void TxGroupBox::CheckAutoMinimize() {
  // QCursor::pos() is in screen coordinates, so the box is mapped to the screen before the two are
  // compared.
  const QRect Screen(mapToGlobal(QPoint(0, 0)), size());
  if (AutoMinimizeDue(Screen.contains(QCursor::pos()), FMinimized, FAutoMinimizeTime,
                      FAutoMaximizeTime, TickCount(), LastTickCount))
    ToggleBox();
}

void TxGroupBox::SetAllChildren(TSetChildrenValueTypes Type, const TVariant& Value,
                                int ExcludeTag) {
  std::function<void(QWidget*)> Walk = [&](QWidget* W) {
    for (QWidget* C : InnerControls(W)) {
      // An untagged control has tag 0, so an ExcludeTag of 0 skips all untagged controls and
      // everything inside them.
      if (ControlTag(C) == ExcludeTag) continue;
      switch (Type) {
        case chvSetVisibility:
          C->setVisible(VariantAsBool(Value));
          break;
        case chvSetEnability:
          C->setEnabled(VariantAsBool(Value));
          break;
        case chvSetColor:
          // A colour given as any other type is ignored. Three roles are set because plain
          // containers, editors and buttons take their background from different ones.
          if (Value.Type() == vtInteger) {
            QPalette P = C->palette();
            const QColor Color = ColorToQColor(TColor(Value.Int()));
            P.setColor(QPalette::Window, Color);
            P.setColor(QPalette::Base, Color);
            P.setColor(QPalette::Button, Color);
            C->setPalette(P);
            C->setAutoFillBackground(true);
          }
          break;
        case chvSetDataSource:
          break;
      }
      Walk(C);
    }
  };
  Walk(this);
}

void TxGroupBox::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  // The ratio accumulates over calls: 120 / 96 makes 1.0 into 1.25, and a later 96 / 120 brings it
  // back. The caption height is recomputed from the unscaled value, so its rounding does not add
  // up.
  FScaleRatio = FScaleRatio * M / D;
  FScaledCaptionHeight = ScaleValue(FCaptionHeight, FScaleRatio);
  // A caption font that follows the widget's is left alone here; it changes through the FontChange
  // event.
  if (!FCaptionParentFont) ScaleFontHeight(FCaptionFont, M, D);
  UpdateClientMargins();
  update();
  if (OnChangeScale) OnChangeScale(M, D, false, FScaleRatio);
}
