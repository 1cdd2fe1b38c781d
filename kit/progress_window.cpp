/*
 * Maintains one shared progress window, created by the first message and discarded by an empty
 * one. ShowProgress is the path for every update: it positions the window, sets text, bar, abort
 * handler and cursor, lays out the children and then processes events so that the window is
 * painted during long work. The other two entry points call it with Percent -1, which hides the
 * bar. A click on the link reaches the caller through OnAbort.
 */
#include "kit/progress_window.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

#include "kit/dialog_layout.h"
#include "kit/dialogs.h"
#include "kitcfg/OlvexCompGlobalCfg.h"

namespace {

// Becomes null by itself when an owner takes the window down with it, and the next message then
// creates a new one.
QPointer<TProgressWindow> TheWindow;

constexpr int BarMargin = 8;

}  // namespace

TxURLLabel::TxURLLabel(const QString& Caption, QWidget* Parent) : QLabel(Caption, Parent) {
  QFont F = font();
  F.setUnderline(true);
  setFont(F);
  QPalette P = palette();
  P.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(P);
  setCursor(Qt::PointingHandCursor);
}

void TxURLLabel::mouseReleaseEvent(QMouseEvent* Event) {
  QLabel::mouseReleaseEvent(Event);
  // Releasing outside the label does not count, so a press can be called off by dragging away.
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
    emit clicked();
}

TProgressWindow::TProgressWindow(QWidget* Owner)
    : QWidget(Owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("xProgressForm");
  setWindowTitle("Information");
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Showing or updating it leaves the keyboard focus where the user had it.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(DialogFont());
  // The children do not exist yet; this is harmless as Qt holds back the resize event of a hidden
  // widget until it is shown. The layout is therefore called directly at the end of the
  // constructor.
  resize(ScaleByScreenDpi(300), ScaleByScreenDpi(120));
  FPanel = new QFrame(this);
  FPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  FPanel->setLineWidth(2);
  FLabel = new QLabel(FPanel);
  FLabel->setObjectName("lblText");
  FLabel->setAlignment(Qt::AlignCenter);
  FLabel->setWordWrap(true);
  connect(FLabel, &QLabel::linkActivated, FLabel, [this](const QString& Link) {
    if (OlvexCompConfig.xDBToolCfg.xDlg_AnchorClick)
      OlvexCompConfig.xDBToolCfg.xDlg_AnchorClick(FLabel, Link.toStdU16String());
  });
  FBar = new QProgressBar(FPanel);
  FBar->setObjectName("pbProgress");
  FBar->setRange(0, 100);
  FBar->setTextVisible(false);
  FBar->hide();
  FLink = new TxURLLabel("Abort", FPanel);
  FLink->setObjectName("lnkAbort");
  FLink->hide();
  connect(FLink, &TxURLLabel::clicked, this, [this] {
    // Copy: the handler may close the window and with it this lambda's owner.
    std::function<void()> Handler = OnAbort;
    if (Handler) Handler();
  });
  ArrangeChildren();
}

void TProgressWindow::resizeEvent(QResizeEvent*) {
  ArrangeChildren();
}

void TProgressWindow::ArrangeChildren() {
  FPanel->setGeometry(rect());
  const QRect Inner = FPanel->contentsRect();
  const int BarHeight = ScaleByScreenDpi(16);
  // The link sits beside the bar's place even while the bar itself is hidden.
  const QSize LinkSize = FLink->sizeHint();
  // isHidden reports only an explicit hide, whereas isVisible would be false for all children
  // until the window is shown. The 16 is a gap of 8 on each side of the link: with an inner area
  // from 2 to 298 and a link 30 wide, the bar spans 10 to 252 and the link 260 to 290.
  const int RightMargin = FLink->isHidden() ? BarMargin : LinkSize.width() + 16;
  const QRect BarRect(Inner.left() + BarMargin, Inner.bottom() + 1 - BarMargin - BarHeight,
                      Inner.width() - BarMargin - RightMargin, BarHeight);
  FBar->setGeometry(BarRect);
  FLink->setGeometry(BarRect.right() + 1 + 8,
                     BarRect.top() + (BarRect.height() - LinkSize.height()) / 2, LinkSize.width(),
                     LinkSize.height());
  // The label gets the full height only when both bar and link are hidden.
  const int LabelBottom =
      FBar->isHidden() && FLink->isHidden() ? Inner.bottom() + 1 : BarRect.top() - BarMargin;
  FLabel->setGeometry(Inner.left(), Inner.top(), Inner.width(), LabelBottom - Inner.top());
}

QWidget* ProgressWindow() {
  return TheWindow.data();
}

void SetProgressBarPosition(QProgressBar* Bar, int Position, int Maximum) {
  if (Bar->maximum() != Maximum) Bar->setMaximum(Maximum);
  if (Bar->value() != Position) {
    // Goes one past and back, so the bar's last change is a decrease. At Position equal to Maximum
    // the first call is out of range, and QProgressBar ignores it.
    Bar->setValue(Position + 1);
    Bar->setValue(Position);
  }
}

void ShowProgress(const QString& Message, QWidget* Control, int Percent,
                  std::function<void()> OnAbort) {
  if (Message.isEmpty()) {
    SetDefaultCursor();
    if (TProgressWindow* W = TheWindow.data()) {
      W->hide();
      // Later: this may run inside the window's own abort handler.
      W->OnAbort = nullptr;
      W->deleteLater();
      // Cleared at once, so a message that arrives before the deferred deletion gets a new window.
      TheWindow = nullptr;
    }
    return;
  }
  if (!TheWindow) {
    QWidget* Owner = DialogOwnerForm();
    TheWindow = new TProgressWindow(Owner);
    const QRect Over = Owner ? Owner->frameGeometry()
                             : (QGuiApplication::primaryScreen()
                                    ? QGuiApplication::primaryScreen()->availableGeometry()
                                    : QRect(0, 0, 800, 600));
    const TPoint P = CenterOver(Over.x(), Over.y(), Over.width(), Over.height(), TheWindow->width(),
                                TheWindow->height());
    TheWindow->move(P.X, P.Y);
  }
  TProgressWindow* W = TheWindow.data();
  if (Control) {
    QPoint Origin;
    int Width = Control->width(), Height = Control->height();
    if (Control->isWindow()) {
      // Reparenting ties the window's lifetime to Control. The flags are passed again to keep it a
      // tool window, and the show() below is needed because setParent hides it.
      if (W->parentWidget() != Control) W->setParent(Control, W->windowFlags());
      Origin = Control->frameGeometry().topLeft();
      Width = Control->frameGeometry().width();
      Height = Control->frameGeometry().height();
    } else {
      // A child's own position is relative to its parent, while the window is moved in screen
      // coordinates.
      Origin = Control->mapToGlobal(QPoint(0, 0));
    }
    const TPoint P = CenterOver(Origin.x(), Origin.y(), Width, Height, W->width(), W->height());
    W->move(P.X, P.Y);
    W->ManualPosition = true;
  }
  W->TextLabel()->setTextFormat(IsMarkupText(Message) ? Qt::RichText : Qt::PlainText);
  W->TextLabel()->setText(Message);
  if (Percent >= 0) SetProgressBarPosition(W->Bar(), Percent, 100);
  W->show();
  // Replaced on each call, so an update without a handler also takes the abort link away.
  W->OnAbort = OnAbort;
  if (OnAbort) {
    W->Bar()->setVisible(true);
    // With an abort link the user has something to click, so the normal cursor is shown.
    SetDefaultCursor();
  } else {
    BeginBusyCursor();
  }
  W->Bar()->setVisible(Percent >= 0);
  W->AbortLink()->setVisible(bool(OnAbort));
  // Must follow the visibility changes, which decide the margins and the label's height.
  W->ArrangeChildren();
  W->repaint();
  // A click on the link can run the abort handler in here, and that may close the window, so W
  // must not be used after this line.
  QCoreApplication::processEvents();
}

void ShowProgressText(const QString& Message, QWidget* Control) {
  ShowProgress(Message, Control, -1, nullptr);
}

void ShowProgressWithAbort(const QString& Message, QWidget* Control,
                           std::function<void()> OnAbort) {
  ShowProgress(Message, Control, -1, std::move(OnAbort));
}
