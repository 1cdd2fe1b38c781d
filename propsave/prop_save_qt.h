// The Qt side of settings persistence: TPropSaveMain keeps a form's place, size and window
// state in a TPropSaveFile and triggers the control handlers; TCustomPropSave resolves
// component names to objects and derives their section keys; TPositionPropSave stores the
// bounds of controls and TStdCtrlPropSave the user-visible value of standard controls.
//
// Ownership. Qt has one parent chain where the settings keys need the owner of a component
// (the form, or a frame on it), not the widget it sits in. A component's owner is therefore
// its nearest ancestor that is a window (popup menus excepted) or carries the dynamic property
// "PropSaveOwner" set to true (a frame that owns its controls). So a list box inside group
// boxes on the form "Main" gets the key Main.lb, and a control inside a frame "Details" gets
// Main.Details.Street. Objects whose name starts with "qt_" are Qt's own parts: they are never
// processed, and a subtree walk passes through them.
//
// Which Qt widgets are the standard kinds, in the order they are tested (first match wins):
//   multi-line text editor  QPlainTextEdit, QTextEdit            lines as "ItemsCount"/"Item%d"
//   list box                QListWidget; a check-list box when its property "CheckList" is
//                           true or its first item has a check state
//   combo box               QComboBox ("ItemIndex" when not editable, else "Text")
//   check box               QCheckBox ("State" 0, 1, 2: cleared, ticked, grayed)
//   radio group             QButtonGroup ("ItemIndex": the checked button's place, -1 none)
//   radio button            QRadioButton ("Checked")
//   other edit control      QLineEdit, QSpinBox, QDoubleSpinBox ("Text")
//   menu item               QAction ("Checked")
//   tab control             QTabBar ("ItemIndex")
//   page control            QTabWidget, QStackedWidget ("ItemIndex")
//   colour box              QColorDialog ("Color": $BBGGRR as a signed integer)
//   date-time picker        QDateEdit, QDateTimeEdit ("Date"; Qt's editors show no check box,
//                           so "DateChecked" is never written)
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

#include "kit/kit_types.h"
#include "platform/exception.h"
#include "propsave/PropSaveMain.h"

class TPropSaveMain;
class TCustomPropSave;
class TPositionPropSave;
class TStdCtrlPropSave;

enum TPropSaveEvents { pseFormCreateDestroy, pseFormShowHide, pseNone };
enum TPropSaveAction { psaRead, psaSave, psaDelete };

using TOnReadSaveProp = std::function<void(TPropSaveFile* PSFile, const std::u16string& Key)>;
using TOnGetKeyString = std::function<void(QObject* Comp, std::u16string& Key)>;
using TOnProcComponents = std::function<void(TCustomPropSave* Sender, TPropSaveAction psAction)>;

// A Components entry that names nothing, or names a component no handler kind fits. The
// message is "CustomPropSave: component "%s" not found." or
// "CustomPropSave: cannot save component "%s".".
class EPropSaveAssertion : public Exception {
 public:
  using Exception::Exception;
};

// The owner of Comp as described above, nullptr for a top-level object.
QObject* ComponentOwner(const QObject* Comp);
// The first component owned by Owner whose name equals Name ignoring case, else nullptr.
QObject* FindOwnedComponent(QObject* Owner, const QString& Name);

struct TLimitRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int MinWidthHeight = 30;
};

// Fits R into L: a rectangle past the right or bottom edge moves back keeping its size, one
// past the left or top edge is cut, and the minimum size is enforced last.
// Each edge clamped to far beyond any screen, so that sizes cannot overflow; never negative.
TRect ClampedRect(TRect R);
TRect ApplyLimitRect(TRect R, const TLimitRect& L);

class TCustomPropSave : public QObject {
  Q_OBJECT
 public:
  // Owner: the form (or frame) the handler is placed on. Fires the general event 1101.
  explicit TCustomPropSave(QObject* Owner = nullptr);
  ~TCustomPropSave() override;

  bool Disable() const { return FDisable; }
  void SetDisable(bool V) { FDisable = V; }
  // One entry per line: a name, a dotted path, or either followed by ".*" for the subtree.
  const QStringList& Components() const { return FComponents; }
  void SetComponents(const QStringList& V) { FComponents = V; }
  // Components whose stored values are deleted instead of read or saved; destroyed ones drop
  // out by themselves.
  QList<QPointer<QObject>>& DisableComponents() { return FDisableComponents; }
  TPropSaveMain* PropSaveMain() const { return FPropSaveMain; }
  void SetPropSaveMain(TPropSaveMain* V) { FPropSaveMain = V; }

  TOnGetKeyString OnGetKeyString;
  TOnProcComponents OnProcComponents;

  // The after-loading step: fires the general event 1102.
  void Loaded();

  // The section of Comp: OnGetKeyString's answer, else the form key, ".", the owners' names
  // below the form each followed by ".", and Comp's name. Empty for an unnamed component.
  std::u16string GetKey(QObject* Comp) const;
  // Every entry of Components in order, then OnProcComponents. Throws EPropSaveAssertion.
  void ProcComps(TPropSaveAction psAction);
  // One component, and with ProcChild its whole control subtree (unknown kinds skipped).
  void ProcComp(TPropSaveAction psAction, QObject* Comp, bool ProcChild);
  // Whether GetKey(Comp) names an existing section; false on any error.
  bool PropsIsStored(QObject* Comp) const;
  virtual bool CanSave(QObject* Comp) const = 0;
  // Acts on one component under the section Key. Public so that the form controller can
  // drive a temporary position handler for the form itself.
  virtual void ProcessComponent(TPropSaveAction psAction, TPropSaveFile* PSFile, QObject* Comp,
                                const std::u16string& Key) = 0;

 protected:
  // The served form and its settings file, through PropSaveMain (null without one).
  QWidget* Form() const;
  TPropSaveFile* File() const;

 private:
  QObject* Resolve(const QString& Entry) const;
  bool IsDisabledComponent(QObject* Comp) const;

  bool FDisable = false;
  QStringList FComponents;
  QList<QPointer<QObject>> FDisableComponents;
  QPointer<TPropSaveMain> FPropSaveMain;
};

class TPositionPropSave : public TCustomPropSave {
  Q_OBJECT
 public:
  using TCustomPropSave::TCustomPropSave;
  bool LimitToRect() const { return FLimitToRect; }
  void SetLimitToRect(bool V) { FLimitToRect = V; }
  TLimitRect& LimitRect() { return FLimitRect; }

  // Any widget.
  bool CanSave(QObject* Comp) const override;
  // Section Key + "_XY": "Left", "Right", "Top", "Bottom" (the bounds within the parent; a
  // window's left and top are its frame's place on the screen, width and height its client
  // size, so that a round trip lands where it started).
  void ProcessComponent(TPropSaveAction psAction, TPropSaveFile* PSFile, QObject* Comp,
                        const std::u16string& Key) override;

 private:
  bool FLimitToRect = false;
  TLimitRect FLimitRect;
};

class TStdCtrlPropSave : public TCustomPropSave {
  Q_OBJECT
 public:
  using TCustomPropSave::TCustomPropSave;
  // One of the twelve kinds listed at the top of this file.
  bool CanSave(QObject* Comp) const override;
  void ProcessComponent(TPropSaveAction psAction, TPropSaveFile* PSFile, QObject* Comp,
                        const std::u16string& Key) override;
};

class TPropSaveMain : public QObject {
  Q_OBJECT
 public:
  // Owner: the form, or a widget on it (the form is then its window). Fires event 1101.
  explicit TPropSaveMain(QObject* Owner = nullptr);
  // Forgets the form: its event filter goes with this object.
  ~TPropSaveMain() override;

  const std::u16string& FormKey() const { return FFormKey; }
  void SetFormKey(std::u16string V) { FFormKey = std::move(V); }
  // Not owned; the form that owns both must keep the file alive while this controller may
  // read or save (i.e. until FormDestroying has run).
  TPropSaveFile* PropSaveFile() const { return FPropSaveFile; }
  void SetPropSaveFile(TPropSaveFile* V) { FPropSaveFile = V; }
  bool FormSavePos() const { return FFormSavePos; }
  void SetFormSavePos(bool V) { FFormSavePos = V; }
  bool FormLimitToScreen() const { return FFormLimitToScreen; }
  void SetFormLimitToScreen(bool V) { FFormLimitToScreen = V; }
  TPropSaveEvents PropSaveEvents() const { return FPropSaveEvents; }
  void SetPropSaveEvents(TPropSaveEvents V) { FPropSaveEvents = V; }
  TPositionPropSave* CtrlPosition() const { return FCtrlPosition; }
  TStdCtrlPropSave* StdCtrl() const { return FStdCtrl; }

  TOnReadSaveProp OnSaveProperties;
  TOnReadSaveProp OnReadProperties;

  // The served form: AParent if it is a window, else its owner if that is one, else none.
  // With UseFormEvent the form's events are hooked at once.
  void SetParent(QObject* AParent, bool UseFormEvent);
  QWidget* Form() const { return OwnForm; }
  // FormKey, else the form's object name.
  std::u16string GetFormKey() const;
  // A file is assigned, not DisableAll, and the section form key + "_XY" exists.
  bool FormIsSaved() const;
  // Forced processing: works even with the file's DisableAll set.
  void ReadProperties() { ProcessProperties(psaRead, true); }
  void SaveProperties() { ProcessProperties(psaSave, true); }
  void DeleteProperties() { ProcessProperties(psaDelete, true); }

  // The after-loading step: hooks the form's events (show, hide and activation arrive through
  // an event filter), then fires event 1102.
  void Loaded();
  // A Qt form has no creation and destruction events to chain into: with pseFormCreateDestroy
  // the form calls these at the end of its constructor and at the start of its destructor
  // (before the widgets and the settings file go). FormDestroying also unhooks the form.
  void FormCreated();
  void FormDestroying();

  // The form is to be maximized at its next activation.
  bool IsMaximized = false;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void HookFormEvents();
  void UnhookFormEvents();
  void DoFormRead();
  void DoFormSave();
  void DoFormActivate();
  void ProcessProperties(TPropSaveAction psAction, bool Force);
  void ProcessFormPosition(TPropSaveAction psAction);

  bool WasRead = false;
  bool WasFormPosSaved = false;
  bool FHooked = false;
  std::u16string FFormKey;
  TRect FormPosRect;
  TPropSaveFile* FPropSaveFile = nullptr;
  bool FFormLimitToScreen = true;
  bool FFormSavePos = true;
  TPropSaveEvents FPropSaveEvents = pseFormCreateDestroy;
  TPositionPropSave* FCtrlPosition;
  TStdCtrlPropSave* FStdCtrl;
  QPointer<QWidget> OwnForm;
};
