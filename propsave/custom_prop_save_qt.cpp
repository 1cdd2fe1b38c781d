// TCustomPropSave: resolving the Components entries, section keys, the processing loop; and
// TPositionPropSave with the limit rectangle.
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "kitcfg/OlvexCompGlobalCfg.h"
#include "propsave/prop_save_qt.h"

namespace {

std::u16string U16(const QString& S) {
  return S.toStdU16String();
}

bool IsQtPart(const QObject* O) {
  return O->objectName().startsWith(QLatin1String("qt_"));
}

// An owner opens its own naming scope: component names are looked up, and section keys built,
// relative to it. Windows other than popups are owners by themselves; any other object becomes one
// through its PropSaveOwner property.
bool IsOwnerObject(const QObject* O) {
  if (O->property("PropSaveOwner").toBool()) return true;
  const auto* W = qobject_cast<const QWidget*>(O);
  return W && W->isWindow() && W->windowType() != Qt::Popup;
}

// Depth first in child order; the first owned object with the name wins.
QObject* FindOwnedIn(QObject* Owner, QObject* Parent, const QString& Name) {
  for (QObject* C : Parent->children()) {
    if (ComponentOwner(C) == Owner && !IsQtPart(C) &&
        C->objectName().compare(Name, Qt::CaseInsensitive) == 0)
      return C;
    // Objects below a nested owner belong to that owner, so its subtree is not searched. Qt's own
    // "qt_" parts are never a match themselves but are searched through, since named controls can
    // sit inside them.
    if (!IsOwnerObject(C))
      if (QObject* Found = FindOwnedIn(Owner, C, Name)) return Found;
  }
  return nullptr;
}

// The controls a subtree walk visits below W, in control order: pages of tab and stacked
// widgets and a scroll area's content stand in for Qt's own intermediate widgets.
std::vector<QWidget*> ChildControls(QWidget* W) {
  std::vector<QWidget*> Result;
  // Pages are taken by index, which gives tab order and leaves out the tab bar and other helper
  // children.
  if (auto* Tabs = qobject_cast<QTabWidget*>(W)) {
    for (int I = 0; I < Tabs->count(); ++I) Result.push_back(Tabs->widget(I));
    return Result;
  }
  if (auto* Stack = qobject_cast<QStackedWidget*>(W)) {
    for (int I = 0; I < Stack->count(); ++I) Result.push_back(Stack->widget(I));
    return Result;
  }
  if (auto* Scroll = qobject_cast<QScrollArea*>(W)) {
    if (Scroll->widget()) Result.push_back(Scroll->widget());
    return Result;
  }
  // Other scroll areas (lists, editors) manage their own parts.
  if (qobject_cast<QAbstractScrollArea*>(W)) return Result;
  for (QObject* C : W->children()) {
    auto* Child = qobject_cast<QWidget*>(C);
    if (!Child || Child->isWindow()) continue;
    if (IsQtPart(Child)) {
      // A Qt part is replaced by the controls found inside it, at the place where it stood.
      const std::vector<QWidget*> Inner = ChildControls(Child);
      Result.insert(Result.end(), Inner.begin(), Inner.end());
    } else {
      Result.push_back(Child);
    }
  }
  return Result;
}

}  // namespace

// The search starts at the parent, so for an object that is itself an owner this gives the next
// owner further out.
QObject* ComponentOwner(const QObject* Comp) {
  for (QObject* P = Comp ? Comp->parent() : nullptr; P; P = P->parent())
    if (IsOwnerObject(P)) return P;
  return nullptr;
}

QObject* FindOwnedComponent(QObject* Owner, const QString& Name) {
  // An empty name would otherwise match the first unnamed object.
  if (!Owner || Name.isEmpty()) return nullptr;
  return FindOwnedIn(Owner, Owner, Name);
}

TRect ClampedRect(TRect R) {
  // Far beyond any screen, and small enough that no width, height or sum can overflow.
  constexpr int kMax = 1 << 24;
  for (int* V : {&R.Left, &R.Top, &R.Right, &R.Bottom}) *V = std::clamp(*V, -kMax, kMax);
  // Raising Right and Bottom keeps the size from going negative: Left 100 with Right 50 becomes
  // Right 100, a width of 0.
  R.Right = std::max(R.Right, R.Left);
  R.Bottom = std::max(R.Bottom, R.Top);
  return R;
}

// Moves R back from the right and bottom limits before cutting it. With limits 0 to 1000 and a
// minimum of 100, a rectangle from 900 to 1200 moves to 700 to 1000 and keeps its width of 300.
// The left and top limits come after the right and bottom ones, so they win when R is larger than
// the area. The minimum size comes last and may reach past a limit area smaller than itself.
TRect ApplyLimitRect(TRect R, const TLimitRect& L) {
  const int Width = R.Right - R.Left, Height = R.Bottom - R.Top;
  R.Left = std::min(R.Left, L.Right - Width);
  R.Left = std::max(R.Left, L.Left);
  R.Right = std::min(R.Right, L.Right);
  R.Right = std::max(R.Right, R.Left + L.MinWidthHeight);
  R.Top = std::min(R.Top, L.Bottom - Height);
  R.Top = std::max(R.Top, L.Top);
  R.Bottom = std::min(R.Bottom, L.Bottom);
  R.Bottom = std::max(R.Bottom, R.Top + L.MinWidthHeight);
  return R;
}

TCustomPropSave::TCustomPropSave(QObject* Owner) : QObject(Owner) {
  // Sent while the derived class is not yet constructed, so virtual calls made on the object from
  // a handler do not reach the derived overrides.
  DoOlvexCompGeneralEventSimple(static_cast<QObject*>(this), geCreated);
}

TCustomPropSave::~TCustomPropSave() = default;

void TCustomPropSave::Loaded() {
  DoOlvexCompGeneralEventSimple(static_cast<QObject*>(this), geLoaded);
}

QWidget* TCustomPropSave::Form() const {
  return FPropSaveMain ? FPropSaveMain->Form() : nullptr;
}

TPropSaveFile* TCustomPropSave::File() const {
  return FPropSaveMain ? FPropSaveMain->PropSaveFile() : nullptr;
}

// Builds the section name from the form key, the names of the nested owners and the component's
// own name: with form key "Main", Edit1 inside the owner Frame1 gives "Main.Frame1.Edit1". An
// unnamed component has no key, and the result is empty.
std::u16string TCustomPropSave::GetKey(QObject* Comp) const {
  if (!Comp || Comp->objectName().isEmpty()) return {};
  const std::u16string FormKey = FPropSaveMain ? FPropSaveMain->GetFormKey() : std::u16string();
  if (OnGetKeyString) {
    std::u16string Key = FormKey;
    // The handler starts with the form key alone, and what it leaves in Key is the complete
    // section name; nothing is appended to it.
    OnGetKeyString(Comp, Key);
    return Key;
  }
  QWidget* F = Form();
  std::u16string Key = U16(Comp->objectName());
  for (QObject* O = ComponentOwner(Comp); O && O != F; O = ComponentOwner(O))
    Key = U16(O->objectName()) + u"." + Key;
  return FormKey + u"." + Key;
}

// A plain name is looked up among the form's components. For "Frame1.Edit1", Frame1 is found first
// and Edit1 is then sought among the components Frame1 owns, so Frame1 must be an owner object.
QObject* TCustomPropSave::Resolve(const QString& Entry) const {
  QWidget* F = Form();
  const QStringList Parts = Entry.split(QLatin1Char('.'));
  if (Parts.size() == 1) return FindOwnedComponent(F, Parts[0]);
  QObject* Prev = nullptr;
  for (int I = 0; I + 1 < Parts.size(); ++I) Prev = FindOwnedComponent(F, Parts[I]);
  return Prev ? FindOwnedComponent(Prev, Parts.last()) : nullptr;
}

void TCustomPropSave::ProcComps(TPropSaveAction psAction) {
  // Disabling skips OnProcComponents as well as the entries.
  if (FDisable) return;
  for (const QString& Line : FComponents) {
    QString Entry = Line;
    const bool ProcChild = Entry.endsWith(QLatin1String(".*"));
    if (ProcChild) Entry.chop(2);
    QObject* Comp = Resolve(Entry);
    // A plain entry must name an existing component. The exception ends the run: earlier entries
    // have been processed by then, later ones have not, and OnProcComponents is not called.
    if (!Comp && !ProcChild)
      throw EPropSaveAssertion(
          FormatMessageS(u"CustomPropSave: component \"%s\" not found.", U16(Line)));
    if (Comp) {
      // Resolve searches below the form and so cannot return the form itself. The branch after
      // this one handles an entry such as "MainForm.*" by comparing its last part with the form's
      // name. Any other unresolved ".*" entry is passed over silently.
      ProcComp(psAction, Comp, ProcChild);
    } else if (QWidget* F = Form();
               F &&
               Entry.section(QLatin1Char('.'), -1).compare(F->objectName(), Qt::CaseInsensitive) ==
                   0) {
      ProcComp(psAction, F, ProcChild);
    }
  }
  if (OnProcComponents) OnProcComponents(this, psAction);
}

bool TCustomPropSave::IsDisabledComponent(QObject* Comp) const {
  // Entries whose object has been destroyed hold null and match nothing here, as ProcComp passes a
  // live component.
  return std::any_of(FDisableComponents.begin(), FDisableComponents.end(),
                     [Comp](const QPointer<QObject>& P) { return P.data() == Comp; });
}

void TCustomPropSave::ProcComp(TPropSaveAction psAction, QObject* Comp, bool ProcChild) {
  // An unnamed object has no section key. In a subtree walk it also ends its branch, so named
  // controls below it are not reached.
  if (!Comp || Comp->objectName().isEmpty()) return;
  const bool Known = CanSave(Comp);
  if (!ProcChild && !Known)
    throw EPropSaveAssertion(
        FormatMessageS(u"CustomPropSave: cannot save component \"%s\".", U16(Comp->objectName())));
  TPropSaveFile* PSFile = File();
  // In a subtree, kinds this handler does not store are passed over, sections untouched.
  if (Known && PSFile) {
    const std::u16string Key = GetKey(Comp);
    // A disabled component has its stored section erased whatever action was asked for, a read
    // included.
    const TPropSaveAction Effective = IsDisabledComponent(Comp) ? psaDelete : psAction;
    // A save starts from an empty section so that no stale entries stay behind.
    if (Effective != psaRead) PSFile->EraseSection(Key);
    // Runs for a delete too, because a handler may keep entries outside the section just erased:
    // TPositionPropSave writes to Key + "_XY".
    ProcessComponent(Effective, PSFile, Comp, Key);
  }
  // Children receive the requested action, not Effective, so disabling a container does not
  // disable the controls in it.
  if (ProcChild)
    if (auto* W = qobject_cast<QWidget*>(Comp))
      for (QWidget* Child : ChildControls(W)) ProcComp(psAction, Child, true);
}

bool TCustomPropSave::PropsIsStored(QObject* Comp) const {
  // The question never throws: an exception, for instance from an OnGetKeyString handler, counts
  // as not stored.
  try {
    TPropSaveFile* PSFile = File();
    const std::u16string Key = GetKey(Comp);
    return PSFile && !Key.empty() && PSFile->SectionExists(Key);
  } catch (...) {
    return false;
  }
}

bool TPositionPropSave::CanSave(QObject* Comp) const {
  return qobject_cast<QWidget*>(Comp);
}

void TPositionPropSave::ProcessComponent(TPropSaveAction psAction, TPropSaveFile* PSFile,
                                         QObject* Comp, const std::u16string& Key) {
  auto* W = qobject_cast<QWidget*>(Comp);
  if (!W || !PSFile) return;
  const std::u16string Section = Key + u"_XY";
  // A window's pos() is its frame's place, geometry() its client area's.
  const QRect G = W->isWindow() ? QRect(W->pos(), W->size()) : W->geometry();
  // Right and Bottom lie one past the last pixel: x 10 with width 100 gives 110, where
  // QRect::right() would say 109.
  TRect R{G.x(), G.y(), G.x() + G.width(), G.y() + G.height()};
  switch (psAction) {
    case psaSave:
      PSFile->WriteInteger(Section, u"Left", R.Left);
      PSFile->WriteInteger(Section, u"Right", R.Right);
      PSFile->WriteInteger(Section, u"Top", R.Top);
      PSFile->WriteInteger(Section, u"Bottom", R.Bottom);
      break;
    case psaDelete:
      for (const char16_t* Name : {u"Left", u"Right", u"Top", u"Bottom"})
        PSFile->DeleteKey(Section, Name);
      break;
    case psaRead:
      // The current edges serve as defaults, so an entry missing from the file leaves that edge
      // where it is. Clamping comes before the limit rectangle, whose width and height
      // subtractions rely on bounded values.
      R = ClampedRect({PSFile->ReadInteger(Section, u"Left", R.Left),
                       PSFile->ReadInteger(Section, u"Top", R.Top),
                       PSFile->ReadInteger(Section, u"Right", R.Right),
                       PSFile->ReadInteger(Section, u"Bottom", R.Bottom)});
      if (FLimitToRect) R = ApplyLimitRect(R, FLimitRect);
      if (W->isWindow()) {
        // Mirrors how the rectangle was taken: move() places the frame, as pos() reports it, and
        // resize() sets the client size. setGeometry() would put the client area at the frame's
        // position.
        W->move(R.Left, R.Top);
        W->resize(R.Width(), R.Height());
      } else {
        W->setGeometry(R.Left, R.Top, R.Width(), R.Height());
      }
      break;
  }
}
