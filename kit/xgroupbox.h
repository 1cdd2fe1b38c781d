// kit/ holds the Qt widgets and dialogs the program is made of (TxGroupBox here, TxButton,
// TxStringsHolder, the progress window and message dialogs) and the Qt implementation of the
// UI-services seam. It may depend on Qt, kitcfg/ (the configuration record) and platform/;
// never on the engine (report/, data/) or on app/.
//
// TxGroupBox: a framed container with a coloured caption band that accepts files dropped from
// the desktop's file manager, collapses to its band and expands again, hands its enabled state
// to everything inside it, and can lay out its children (nested boxes by column and row
// percentages, named children by placement entries; arithmetic in kit/child_layout.h and
// kit/group_box_geometry.h).
//
// Qt widgets have no alignment property; the box keeps its own (SetAlign) for the collapse
// rules. A child counts as aligned when it is a TxGroupBox with an alignment, has the dynamic
// property "Align" (a TAlign value), or is managed by the box's QLayout. A child's tag for
// SetAllChildren is its dynamic property "Tag" (0 when unset); its alignment margins for the
// named-children layout are the properties set by SetAlignMargins.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "kit/child_layout.h"
#include "kit/group_box_geometry.h"
#include "kitcfg/OlvexCompGlobalCfg.h"

class QTimer;
class TxGroupBox;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TDropFilesEvent = std::function<void(QObject* Sender, int X, int Y)>;
// Called after painting, outside the box's own painter, so a handler may paint over the box.
using TDrawControl = std::function<void(TxGroupBox* WinControl, const QRect& Rect)>;
using TChangeScaleEvent = std::function<void(int M, int D, bool isDpiChange, double ScaleRatio)>;

// Where a box goes in its parent box's grid of columns and rows.
class TAutoResizePos {
 public:
  explicit TAutoResizePos(TxGroupBox* Owner) : FOwner(Owner) {}
  int ColumnIndexFrom() const { return FPos.ColumnIndexFrom; }
  int ColumnIndexTo() const { return FPos.ColumnIndexTo; }
  int RowIndexFrom() const { return FPos.RowIndexFrom; }
  int RowIndexTo() const { return FPos.RowIndexTo; }
  bool LastColumn() const { return FPos.LastColumn; }
  bool LastRow() const { return FPos.LastRow; }
  // Below 0 stores 0; a "From" above its "To" raises the "To", a "To" below its "From" lowers
  // the "From".
  void SetColumnIndexFrom(int V);
  void SetColumnIndexTo(int V);
  void SetRowIndexFrom(int V);
  void SetRowIndexTo(int V);
  void SetLastColumn(bool V);
  void SetLastRow(bool V);
  const TGridPosition& Position() const { return FPos; }

 private:
  void Changed();
  TxGroupBox* FOwner;
  TGridPosition FPos;
};

// How a box lays out its own children.
class TAutoResizeChild {
 public:
  explicit TAutoResizeChild(TxGroupBox* Owner) : FOwner(Owner) {}
  bool AutoResizeActive() const { return FAutoResizeActive; }
  int AutoResizeDelay() const { return FAutoResizeDelay; }
  int ColSpacing() const { return FColSpacing; }
  int RowSpacing() const { return FRowSpacing; }
  int BorderSpacing() const { return FBorderSpacing; }
  int BorderLeftAddSpacing() const { return FBorderLeftAddSpacing; }
  const QStringList& ColWidthsPercent() const { return FColWidthsPercent; }
  const QStringList& RowHeightsPercent() const { return FRowHeightsPercent; }
  const QStringList& ChildCompsPos() const { return FChildCompsPos; }
  bool AutoSetTabOrder() const { return FAutoSetTabOrder; }

  // These lay the children out again at once when the layout is on (and repaint).
  void SetAutoResizeActive(bool V);
  void SetColSpacing(int V);
  void SetRowSpacing(int V);
  void SetBorderSpacing(int V);
  void SetBorderLeftAddSpacing(int V);
  void SetColWidthsPercent(const QStringList& V);
  void SetRowHeightsPercent(const QStringList& V);
  // Lays out at once without repainting.
  void SetChildCompsPos(const QStringList& V);
  // Take effect at the next pass.
  void SetAutoResizeDelay(int V) { FAutoResizeDelay = V; }
  void SetAutoSetTabOrder(bool V) { FAutoSetTabOrder = V; }

 private:
  friend class TxGroupBox;
  void Changed(bool Repaint);
  TxGroupBox* FOwner;
  bool FAutoResizeActive = false;
  int FAutoResizeDelay = 100;
  int FColSpacing = 4, FRowSpacing = 4, FBorderSpacing = 8, FBorderLeftAddSpacing = 0;
  QStringList FColWidthsPercent, FRowHeightsPercent, FChildCompsPos;
  bool FAutoSetTabOrder = true;
};

// Marks Child's margins as counting for the named-children layout; values above 1000 mean
// 1000 minus the value (1005 is -5).
void SetAlignMargins(QWidget* Child, int Left, int Top, int Right, int Bottom);
// The dynamic "Tag" of a widget, 0 when unset.
int ControlTag(const QWidget* W);
void SetControlTag(QWidget* W, int Tag);

class TxGroupBox : public QWidget {
  Q_OBJECT
 public:
  explicit TxGroupBox(QWidget* Parent = nullptr);
  ~TxGroupBox() override;

  // Ordinary group-box properties.
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& V);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign V) { FAlign = V; }
  QMargins Padding() const { return FPadding; }
  void SetPadding(const QMargins& V);

  bool AutoEnableChildren() const { return FAutoEnableChildren; }
  void SetAutoEnableChildren(bool V) { FAutoEnableChildren = V; }
  bool AutoHint() const { return FAutoHint; }
  void SetAutoHint(bool V) { FAutoHint = V; }
  int ClientRectTop() const { return FClientRectTop; }
  void SetClientRectTop(int V);
  TFrameType FrameType() const { return FFrameType; }
  void SetFrameType(TFrameType V);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor V);
  int CaptionHeight() const { return FCaptionHeight; }
  void SetCaptionHeight(int V);
  TColor CaptionColor() const { return FCaptionColor; }
  void SetCaptionColor(TColor V);
  TColor CaptionFontColor() const { return FCaptionFontColor; }
  void SetCaptionFontColor(TColor V);
  TColor CaptionDisableFontColor() const { return FCaptionDisableFontColor; }
  void SetCaptionDisableFontColor(TColor V);
  QFont CaptionFont() const { return FCaptionFont; }
  // Clears CaptionParentFont.
  void SetCaptionFont(const QFont& V);
  bool CaptionParentFont() const { return FCaptionParentFont; }
  void SetCaptionParentFont(bool V);
  TAlignment CaptionAlignment() const { return FCaptionAlignment; }
  void SetCaptionAlignment(TAlignment V);
  TCaptionPosition CaptionPosition() const { return FCaptionPosition; }
  void SetCaptionPosition(TCaptionPosition V);
  TColor GradientColorFrom() const { return FGradientColorFrom; }
  void SetGradientColorFrom(TColor V);
  TColor GradientColorTo() const { return FGradientColorTo; }
  void SetGradientColorTo(TColor V);
  TGradientType GradientType() const { return FGradientType; }
  void SetGradientType(TGradientType V);
  TMinMaxBtnType MinMaxBtnType() const { return FMinMaxBtnType; }
  void SetMinMaxBtnType(TMinMaxBtnType V);
  QPixmap MinBtnPicture() const { return FMinBtnPicture; }
  void SetMinBtnPicture(const QPixmap& V);
  QPixmap MaxBtnPicture() const { return FMaxBtnPicture; }
  void SetMaxBtnPicture(const QPixmap& V);
  QPixmap BackgroundPicture() const { return FBackgroundPicture; }
  void SetBackgroundPicture(const QPixmap& V);
  TBackgroundPictureType BackgroundPictureType() const { return FBackgroundPictureType; }
  void SetBackgroundPictureType(TBackgroundPictureType V);
  bool UseTabColor() const { return FUseTabColor; }
  void SetUseTabColor(bool V);
  bool Minimized() const { return FMinimized; }
  // Collapses or expands; a box aligned to its parent's client area ignores this.
  void SetMinimized(bool V);
  bool MinimizeAnimate() const { return FMinimizeAnimate; }
  void SetMinimizeAnimate(bool V) { FMinimizeAnimate = V; }
  uint32_t AutoMinimizeTime() const { return FAutoMinimizeTime; }
  void SetAutoMinimizeTime(uint32_t V) { FAutoMinimizeTime = V; }
  uint32_t AutoMaximizeTime() const { return FAutoMaximizeTime; }
  void SetAutoMaximizeTime(uint32_t V) { FAutoMaximizeTime = V; }
  bool ShowSizeGrip() const { return FShowSizeGrip; }
  void SetShowSizeGrip(bool V);
  TAutoResizePos* AutoResizePos() const { return FAutoResizePos; }
  TAutoResizeChild* AutoResizeChild() const { return FAutoResizeChild; }
  bool EnableDropFile() const { return FEnableDropFile; }
  void SetEnableDropFile(bool V);

  TDropFilesEvent OnDropFiles;
  TNotifyEvent OnResize;
  TDrawControl OnDrawControl;
  TNotifyEvent OnRefreshAutoPosition;
  TNotifyEvent OnMinimizeChange;
  TChangeScaleEvent OnChangeScale;

  // Results of the last drop: the full names in the order the drag carried them.
  QString DropFileNames(int Index) const { return FDropFilesList.value(Index); }
  const QStringList& DropFileNameList() const { return FDropFilesList; }
  int DropFilesCount() const { return int(FDropFilesList.size()); }
  QPoint DropPoint() const { return FDropPoint; }
  // The first direct child whose bounds contain DropPoint, or nullptr.
  QWidget* DropControl() const;

  double ScaleRatio() const { return FScaleRatio; }
  int OriginSize() const { return FOriginSize; }
  void SetOriginSize(int V) { FOriginSize = V; }
  int ScaledCaptionHeight() const { return FScaledCaptionHeight; }
  // The button rectangle last painted (empty before).
  QRect BtnRect() const { return FBtnRect; }
  // The area inside frame and band, in widget coordinates.
  TRect ClientArea() const;

  // To be called periodically: collapses or expands after the mouse has been outside or
  // inside the box for AutoMinimizeTime or AutoMaximizeTime milliseconds.
  void CheckAutoMinimize();
  // Sets visibility (Value as Boolean), enabled state (Boolean) or colour (integer) of every
  // control inside, depth first, skipping controls tagged ExcludeTag with their contents.
  void SetAllChildren(TSetChildrenValueTypes Type, const TVariant& Value, int ExcludeTag);
  // With AutoHint, a hint becomes the caption and counts as handled.
  bool ExecuteAction(const QString& HintText);
  // Rescales by M / D (the program calls it when the screen resolution changes).
  void ChangeScale(int M, int D);
  // The "loaded" step: runs by itself before the box is first shown; a form may call it
  // earlier once its properties are set. Fires the general event 1102 once.
  void Loaded();
  bool IsOnTabPage() const;

  // Child layout.
  void RefreshAutoPosition();
  QString SetAutoResizeChildComponentPos(const QString& CompName,
                                         TxGroupBoxVerticalAlignment VerticalAlign,
                                         int ColumnIndexFrom, int ColumnIndexTo, int ReduceWidth,
                                         TxGroupBoxHorizontalAlignment HorizontalAlign,
                                         int ReduceHeight);
  bool GetAutoResizeChildComponentPos(const QString& CompName,
                                      TxGroupBoxVerticalAlignment& VerticalAlign,
                                      int& ColumnIndexFrom, int& ColumnIndexTo, int& ReduceWidth,
                                      TxGroupBoxHorizontalAlignment& HorizontalAlign,
                                      int& ReduceHeight) const;
  // Sets the bounds and lets the box lay out at the resulting resize without waiting.
  void SetBoundsImmediate(const QRect& R);
  bool LayoutTimerActive() const;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  bool event(QEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  friend class TAutoResizePos;
  friend class TAutoResizeChild;
  bool AcceptsDrops() const { return FEnableDropFile && isEnabled(); }
  void UpdateDropTarget();
  void UpdateClientMargins();
  void Realign();
  void MinimizeBox();
  void RestoreBox();
  void ToggleBox();
  void MoveToBounds(const QRect& Target, bool Sideways);
  TAlign ChildAlign(QWidget* Child) const;
  std::vector<QWidget*> ChildWidgets() const;
  void PaintBox();

  uint64_t LastTickCount = 0;
  TFrameType FFrameType = ft3D;
  TColor FFrameColor = clWindowFrame;
  int FCaptionHeight;
  int FScaledCaptionHeight;
  TColor FCaptionColor;
  TColor FCaptionFontColor;
  TColor FCaptionDisableFontColor = clBtnShadow;
  QFont FCaptionFont;
  bool FCaptionParentFont = true;
  TAlignment FCaptionAlignment = taCenter;
  TCaptionPosition FCaptionPosition = cpTop;
  TColor FGradientColorFrom = clBtnFace;
  TColor FGradientColorTo = clBtnFace;
  TGradientType FGradientType = gtNone;
  TMinMaxBtnType FMinMaxBtnType = mmbNone;
  QPixmap FMinBtnPicture, FMaxBtnPicture, FBackgroundPicture;
  TBackgroundPictureType FBackgroundPictureType = bkpNone;
  bool FUseTabColor = false;
  bool FMinimizeAnimate = false;
  bool FShowSizeGrip = false;
  QRect FBtnRect;
  bool FMinimized = false;
  bool FMinimizing = false;
  int FOriginSize = 0;
  std::vector<bool> FControlsVisibility;
  TAutoResizePos* FAutoResizePos;
  TAutoResizeChild* FAutoResizeChild;
  bool FEnableDropFile = false;
  QPoint FDropPoint;
  QStringList FDropFilesList;
  uint32_t FAutoMaximizeTime = 0;
  uint32_t FAutoMinimizeTime = 0;
  bool FAutoEnableChildren = true;
  int FClientRectTop = -1;
  bool FAutoHint = false;
  QTimer* IntTimer;
  double FScaleRatio = 1.0;
  bool FRefPosImmediately = false;

  QString FCaption;
  TAlign FAlign = alNone;
  QMargins FPadding;
  bool FLoaded = false;
  // Size limits of the collapsing dimension before the box collapsed.
  int FSavedMin = 0, FSavedMax = QWIDGETSIZE_MAX;
};
