// The widgets of the shared progress window (kit/dialogs.h has the routines that drive it).
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

class QFrame;
class QProgressBar;

// A label drawn as a link that reports a left click.
class TxURLLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TxURLLabel(const QString& Caption, QWidget* Parent = nullptr);
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;
};

// A tool window without title-bar buttons: a panel with the message, a bar along the bottom
// and the "Abort" link beside the bar.
class TProgressWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressWindow(QWidget* Owner);

  QLabel* TextLabel() const { return FLabel; }
  QProgressBar* Bar() const { return FBar; }
  TxURLLabel* AbortLink() const { return FLink; }
  bool ManualPosition = false;
  std::function<void()> OnAbort;

  // Places the label, the bar and the link for the current visibility of bar and link.
  void ArrangeChildren();

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QFrame* FPanel;
  QLabel* FLabel;
  QProgressBar* FBar;
  TxURLLabel* FLink;
};
