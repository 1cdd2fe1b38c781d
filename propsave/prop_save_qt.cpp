// TPropSaveMain: the form's place, size and window state in the section form key + "_XY",
// then the control handlers. The form's show, hide and activation reach the controller
// through an event filter; creation and destruction through FormCreated / FormDestroying.
#include "propsave/prop_save_qt.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "kitcfg/OlvexCompGlobalCfg.h"

namespace {

// 0 normal, 1 minimized, 2 maximized.
int WindowStateNumber(const QWidget* F) {
  if (F->windowState() & Qt::WindowMinimized) return 1;
  if (F->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return 2;
  return 0;
}

// The bounding rectangle of all screens, right and bottom exclusive.
TRect DesktopRect() {
  QScreen* S = QGuiApplication::primaryScreen();
  if (!S) return {0, 0, 1 << 20, 1 << 20};
  const QRect R = S->virtualGeometry();
  return {R.x(), R.y(), R.x() + R.width(), R.y() + R.height()};
}

// Forms whose user cannot resize them take only their place from the file.
bool IsResizable(const QWidget* F) {
  if (F->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) return false;
  return F->minimumSize() != F->maximumSize();
}

QWidget* AsForm(QObject* O) {
  auto* W = qobject_cast<QWidget*>(O);
  return W && W->isWindow() ? W : nullptr;
}

}  // namespace

TPropSaveMain::TPropSaveMain(QObject* Owner)
    : QObject(Owner),
      FCtrlPosition(new TPositionPropSave(this)),
      FStdCtrl(new TStdCtrlPropSave(this)) {
  FCtrlPosition->setObjectName(QStringLiteral("CtrlPosition"));
  FCtrlPosition->SetPropSaveMain(this);
  FStdCtrl->setObjectName(QStringLiteral("StdCtrl"));
  FStdCtrl->SetPropSaveMain(this);
  SetParent(Owner, false);
  DoOlvexCompGeneralEventSimple(static_cast<QObject*>(this), geCreated);
}

TPropSaveMain::~TPropSaveMain() {
  UnhookFormEvents();
}

void TPropSaveMain::SetParent(QObject* AParent, bool UseFormEvent) {
  UnhookFormEvents();
  OwnForm = AsForm(AParent);
  if (!OwnForm && AParent) {
    // A controller placed on a widget serves that widget's window.
    if (auto* W = qobject_cast<QWidget*>(AParent))
      OwnForm = W->window();
    else
      OwnForm = AsForm(ComponentOwner(AParent));
  }
  if (UseFormEvent) HookFormEvents();
}

void TPropSaveMain::Loaded() {
  HookFormEvents();
  DoOlvexCompGeneralEventSimple(static_cast<QObject*>(this), geLoaded);
}

void TPropSaveMain::HookFormEvents() {
  if (!OwnForm || FHooked || FPropSaveEvents == pseNone) return;
  OwnForm->installEventFilter(this);
  FHooked = true;
}

void TPropSaveMain::UnhookFormEvents() {
  if (OwnForm && FHooked) OwnForm->removeEventFilter(this);
  FHooked = false;
}

void TPropSaveMain::FormCreated() {
  if (FHooked && FPropSaveEvents == pseFormCreateDestroy) DoFormRead();
}

void TPropSaveMain::FormDestroying() {
  if (FHooked && FPropSaveEvents == pseFormCreateDestroy) DoFormSave();
  UnhookFormEvents();
}

bool TPropSaveMain::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == OwnForm.data()) {
    switch (Event->type()) {
      case QEvent::Show:
        if (FPropSaveEvents == pseFormShowHide) DoFormRead();
        break;
      case QEvent::Hide:
        if (FPropSaveEvents == pseFormShowHide) DoFormSave();
        break;
      case QEvent::WindowActivate:
        DoFormActivate();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(Watched, Event);
}

void TPropSaveMain::DoFormRead() {
  if (!WasRead) ProcessProperties(psaRead, false);
  WasRead = true;
}

void TPropSaveMain::DoFormSave() {
  ProcessProperties(psaSave, false);
  WasRead = false;
}

void TPropSaveMain::DoFormActivate() {
  if (!OwnForm) return;
  if (WasFormPosSaved) {
    WasFormPosSaved = false;
    OwnForm->move(FormPosRect.Left, FormPosRect.Top);
    OwnForm->resize(FormPosRect.Width(), FormPosRect.Height());
  }
  if (IsMaximized) {
    IsMaximized = false;
    OwnForm->setWindowState(OwnForm->windowState() | Qt::WindowMaximized);
  }
}

std::u16string TPropSaveMain::GetFormKey() const {
  if (!FFormKey.empty()) return FFormKey;
  return OwnForm ? OwnForm->objectName().toStdU16String() : std::u16string();
}

bool TPropSaveMain::FormIsSaved() const {
  return FPropSaveFile && !FPropSaveFile->DisableAll() &&
         FPropSaveFile->SectionExists(GetFormKey() + u"_XY");
}

void TPropSaveMain::ProcessProperties(TPropSaveAction psAction, bool Force) {
  WasFormPosSaved = false;
  if (!OwnForm || !FPropSaveFile || (!Force && FPropSaveFile->DisableAll())) return;
  if (FFormSavePos) ProcessFormPosition(psAction);
  FCtrlPosition->ProcComps(psAction);
  FStdCtrl->ProcComps(psAction);
  // Further handlers on the same form that name this controller, in the form's order.
  QObject* Owner = ComponentOwner(this);
  if (!Owner) Owner = OwnForm;
  const QList<TCustomPropSave*> Handlers = Owner->findChildren<TCustomPropSave*>();
  for (TCustomPropSave* H : Handlers)
    if (H != FCtrlPosition && H != FStdCtrl && H->PropSaveMain() == this &&
        ComponentOwner(H) == Owner)
      H->ProcComps(psAction);
  if (psAction == psaRead && OnReadProperties) OnReadProperties(FPropSaveFile, GetFormKey());
  if (psAction == psaSave && OnSaveProperties) OnSaveProperties(FPropSaveFile, GetFormKey());
}

void TPropSaveMain::ProcessFormPosition(TPropSaveAction psAction) {
  QWidget* F = OwnForm;
  WasFormPosSaved = FormIsSaved();
  TPositionPropSave Temp;
  Temp.SetPropSaveMain(this);
  Temp.SetLimitToRect(FFormLimitToScreen);
  const TRect Desk = DesktopRect();
  Temp.LimitRect() = TLimitRect{Desk.Left, Desk.Top, Desk.Right, Desk.Bottom, 120};
  const std::u16string Section = GetFormKey() + u"_XY";
  switch (psAction) {
    case psaSave:
      FPropSaveFile->WriteInteger(Section, u"WinMinMax", WindowStateNumber(F));
      break;
    case psaDelete:
      FPropSaveFile->DeleteKey(Section, u"WinMinMax");
      break;
    case psaRead:
      if (WasFormPosSaved) {
        // A form moved before it is shown keeps that place (Qt sets WA_Moved), which is the
        // toolkit's "designed position"; only the state needs to go back to normal.
        if (WindowStateNumber(F) != 0)
          F->setWindowState(F->windowState() &
                            ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        const int State = FPropSaveFile->ReadInteger(Section, u"WinMinMax", WindowStateNumber(F));
        IsMaximized = (State & 0xFF) == 2;
      }
      break;
  }
  const QSize Designed = F->size();
  const bool Normal = WindowStateNumber(F) == 0;
  // A save while maximized or minimized keeps the stored normal-state rectangle.
  if (psAction == psaRead || Normal || !WasFormPosSaved)
    Temp.ProcessComponent(psAction, FPropSaveFile, F, GetFormKey());
  if (psAction == psaRead && Normal && !IsResizable(F)) F->resize(Designed);
  FormPosRect = {F->x(), F->y(), F->x() + F->width(), F->y() + F->height()};
}
