// The message dialogs and the progress window as real Qt windows on the offscreen platform.
// Dialogs are answered by a timer that finds the modal window and presses its buttons.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "kit/dialog_layout.h"
#include "kit/dialogs.h"
#include "kit/progress_window.h"
#include "kitcfg/OlvexCompGlobalCfg.h"

namespace {

// Runs Answer on the next modal dialog once it is up.
void WhenDialogShows(std::function<void(QDialog*)> Answer) {
  // Only the pending timer owns the poll: a function holding itself would never be freed.
  auto Poll = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> Self = Poll;
  *Poll = [Answer, Self] {
    // There is no active modal widget until the call under test has opened its dialog, so an early
    // poll finds null and tries again 5 ms later.
    if (auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      Answer(D);
      return;
    }
    // The lock succeeds because the timer callback now running holds the shared pointer; the new
    // timer then takes its own share. Once Answer has run no timer is started, so the poll ends
    // and is freed.
    if (auto Next = Self.lock()) QTimer::singleShot(5, [Next] { (*Next)(); });
  };
  // The first poll is queued rather than run, so call this before the blocking dialog call. The
  // timer then fires inside the event loop that the dialog runs.
  QTimer::singleShot(0, [Poll] { (*Poll)(); });
}

// Buttons are found by object name and counted from 1, unlike the zero-based layout tables.
// findChild returns null for a number the set does not have, and the callers use the result
// unchecked, so pass a number that exists.
QPushButton* Button(QDialog* D, int Number) {
  return D->findChild<QPushButton*>(QString("Button%1").arg(Number));
}

QLabel* Line(QDialog* D, int Number) {
  return D->findChild<QLabel*>(QString("Line%1").arg(Number));
}

// The events are posted, not sent, so nothing happens until some code processes the event queue.
// The abort tests rely on that to see which call delivers the click. The queue takes ownership of
// both events, hence the plain new.
void PostClick(QWidget* W) {
  const QPointF P(2, 2);
  QCoreApplication::postEvent(W, new QMouseEvent(QEvent::MouseButtonPress, P, W->mapToGlobal(P),
                                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(W, new QMouseEvent(QEvent::MouseButtonRelease, P, W->mapToGlobal(P),
                                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs this once, before the first test function.
  void initTestCase() { InstallQtUiServices(); }
  // Runs after each test function and each data row. An empty text with -1 closes the progress
  // window and resets the cursor; without it a window left open, as in ProgressBarVisibility,
  // would be reused by the next test.
  void cleanup() { ShowProgress(QString(), nullptr, -1, nullptr); }

  void ButtonResults_data();
  void ButtonResults();
  void AskYesNoCannotBeClosedFromTheTitleBar();
  void TitleBarCloseGivesCancel();
  void StylePrefixesShowAsFont();
  void CaptionItemAndButtonCaptions();
  void ErrorWithTitleHasBoldTitleLine();
  void DialogWithoutTextKeepsMinimumHeight();
  void MarkupLinesAndAnchors();
  void HelpKeyCallsTheHelpHook();
  void ExceptionDialogDuringShutdownShowsNothing();
  void ProgressAbortLinkRunsDuringShowProgress();
  void ProgressKeepsOneWindowAndSwitchesCursor();
  void ProgressBarVisibility_data();
  void ProgressBarVisibility();
  void ProgressCentredOverControl();
  void ProgressThroughTheUiSeam();
};

void DialogsTest::ButtonResults_data() {
  QTest::addColumn<int>("Set");
  QTest::addColumn<int>("Press");  // button number, 0 for Escape
  QTest::addColumn<int>("Result");
  QTest::newRow("ok") << 0 << 1 << 1;
  // Escape gives 1 here because the single button of set 0 is also its cancel button. The sets
  // that own a separate cancel button give 2. Sets 2 and 4 have no Escape row, since they have no
  // cancel button for it to press.
  QTest::newRow("escape on ok only") << 0 << 0 << 1;
  QTest::newRow("ok/cancel: cancel") << 1 << 2 << 2;
  QTest::newRow("ok/cancel: escape") << 1 << 0 << 2;
  QTest::newRow("yes/no: yes") << 2 << 1 << 6;
  QTest::newRow("yes/no: no") << 2 << 2 << 7;
  QTest::newRow("yes/no/cancel: cancel") << 3 << 3 << 2;
  QTest::newRow("own captions: no") << 4 << 2 << 7;
  QTest::newRow("own captions, three: escape") << 5 << 0 << 2;
}

void DialogsTest::ButtonResults() {
  QFETCH(int, Set);
  QFETCH(int, Press);
  QFETCH(int, Result);
  // Press is copied into the lambda, which runs later, from within ShowMessageDialog. That call
  // returns when the key or the click has ended the dialog.
  WhenDialogShows([Press](QDialog* D) {
    if (Press == 0)
      QTest::keyClick(D, Qt::Key_Escape);
    else
      Button(D, Press)->click();
  });
  QCOMPARE(ShowMessageDialog(2, Set, {TVariant(u"Go on?")}, true), Result);
}

void DialogsTest::AskYesNoCannotBeClosedFromTheTitleBar() {
  bool StillUp = false;
  bool HasCloseButton = true;
  // Capturing by reference works because AskYesNo does not return before this lambda has pressed a
  // button, so the locals are still alive.
  WhenDialogShows([&](QDialog* D) {
    HasCloseButton = D->windowFlags().testFlag(Qt::WindowCloseButtonHint);
    D->close();
    QTest::keyClick(D, Qt::Key_Escape);
    // Must be read between the two attempts to close and the button press: the press ends the
    // dialog and it would no longer be visible.
    StillUp = D->isVisible();
    Button(D, 1)->click();
  });
  QCOMPARE(AskYesNo(u"Try again?"), 6);
  QVERIFY(StillUp);
  QVERIFY(!HasCloseButton);
}

void DialogsTest::TitleBarCloseGivesCancel() {
  WhenDialogShows([](QDialog* D) { D->close(); });
  // Closing from the title bar gives 2 even though the only button has result 1. Escape on the
  // same set gives 1, so the two ways out are not interchangeable.
  QCOMPARE(ShowMessageDialog(1, 0, {TVariant(u"Done.")}, true), 2);
}

void DialogsTest::StylePrefixesShowAsFont() {
  QFont Bold, Plain;
  QString BoldText, PlainText;
  // Fonts and texts are copied out while the dialog is up and compared after the call, because the
  // labels belong to the dialog and cannot be relied on once it has closed.
  WhenDialogShows([&](QDialog* D) {
    Bold = Line(D, 1)->font();
    BoldText = Line(D, 1)->text();
    Plain = Line(D, 2)->font();
    PlainText = Line(D, 2)->text();
    Button(D, 1)->click();
  });
  ShowMessageDialog(3, 0, {TVariant(u"^B^I  Watch out  "), TVariant(u"^bno style")}, true);
  QVERIFY(Bold.bold());
  QVERIFY(Bold.italic());
  QCOMPARE(BoldText, QString("Watch out"));
  QVERIFY(!Plain.bold());
  QVERIFY(!Plain.italic());
  QCOMPARE(PlainText, QString("no style"));
}

void DialogsTest::CaptionItemAndButtonCaptions() {
  QString Title, First, Second;
  int Width1 = 0, Width2 = 0, ClientWidth = 0;
  WhenDialogShows([&](QDialog* D) {
    Title = D->windowTitle();
    First = Button(D, 1)->text();
    Second = Button(D, 2)->text();
    Width1 = Button(D, 1)->width();
    Width2 = Button(D, 2)->width();
    ClientWidth = D->width();
    Button(D, 2)->click();
  });
  // Set 4 leaves its captions to the @ items. The ^C item replaces the title that kind 2 would
  // give, "Question", and the ^B in front of "Discard" must not show up in the button text.
  const int R = ShowMessageDialog(
      2, 4, {TVariant(u"^C  Save changes"), TVariant(u"@1Save"), TVariant(u"@2^BDiscard")}, true);
  QCOMPARE(R, 7);
  QCOMPARE(Title, QString("Save changes"));
  QCOMPARE(First, QString("Save"));
  QCOMPARE(Second, QString("Discard"));
  // Set 4 takes its button width from the dialog: a client width of 400 gives (400 - 50) / 2 = 175
  // for both buttons.
  QCOMPARE(Width1, (ClientWidth - 50) / 2);
  QCOMPARE(Width2, Width1);
}

void DialogsTest::ErrorWithTitleHasBoldTitleLine() {
  QString Title, Text, Caption;
  bool TitleBold = false;
  WhenDialogShows([&](QDialog* D) {
    Caption = D->windowTitle();
    Title = Line(D, 1)->text();
    TitleBold = Line(D, 1)->font().bold();
    Text = Line(D, 2)->text();
    QVERIFY(D->findChild<QLabel*>("imgE"));
    Button(D, 1)->click();
  });
  QCOMPARE(ShowErrorWithTitle(u"Cannot save", u"Disk full."), 1);
  QCOMPARE(Caption, QString("Error"));
  QCOMPARE(Title, QString("Cannot save"));
  QVERIFY(TitleBold);
  QCOMPARE(Text, QString("Disk full."));
}

void DialogsTest::DialogWithoutTextKeepsMinimumHeight() {
  QSize Size;
  QRect ButtonRect;
  WhenDialogShows([&](QDialog* D) {
    Size = D->size();
    ButtonRect = Button(D, 1)->geometry();
    Button(D, 1)->click();
  });
  ShowMessageDialog(1, 0, {}, true);
  // The width of 400 and the 60 pixels above the buttons follow the screen's DPI, while the button
  // height of 38 and the margin of 10 do not. At 96 DPI the dialog is 400 by 108.
  QCOMPARE(Size, QSize(ScaleByScreenDpi(400), ScaleByScreenDpi(60) + 38 + 10));
  QCOMPARE(ButtonRect.top(), ScaleByScreenDpi(60));
  QCOMPARE(ButtonRect.size(), QSize(100, 38));
}

void DialogsTest::MarkupLinesAndAnchors() {
  std::u16string Clicked;
  // The hook is global and refers to the local Clicked, so it has to be cleared before this
  // function returns.
  OlvexCompConfig.xDBToolCfg.xDlg_AnchorClick = [&](void*, const std::u16string& Name) {
    Clicked = Name;
  };
  Qt::TextFormat PlainFormat = Qt::AutoText, RichFormat = Qt::AutoText;
  QString PlainText;
  WhenDialogShows([&](QDialog* D) {
    PlainFormat = Line(D, 1)->textFormat();
    PlainText = Line(D, 1)->text();
    RichFormat = Line(D, 2)->textFormat();
    // Emits the label's signal directly, so the test does not depend on where the link is drawn.
    emit Line(D, 2)->linkActivated("details");
    Button(D, 1)->click();
  });
  ShowMessageDialog(1, 0,
                    {TVariant(u"Tag <b>x</b> & more"),
                     TVariant(u"<html>See <a href=\"details\">details</a></html>")},
                    true);
  OlvexCompConfig.xDBToolCfg.xDlg_AnchorClick = nullptr;
  // Tags alone do not make a line rich: the first line contains a bold tag but is shown literally,
  // while the second, wrapped in an html tag, is rendered.
  QCOMPARE(PlainFormat, Qt::PlainText);
  QCOMPARE(PlainText, QString("Tag <b>x</b> & more"));
  QCOMPARE(RichFormat, Qt::RichText);
  QVERIFY(Clicked == u"details");
}

void DialogsTest::HelpKeyCallsTheHelpHook() {
  int Context = 0;
  OlvexCompConfig.Global_ProcOnHelp = [&](void*, int HelpContext) { Context = HelpContext; };
  WhenDialogShows([](QDialog* D) {
    QTest::keyClick(D, Qt::Key_F1);
    Button(D, 1)->click();
  });
  // The integer item supplies the context that F1 passes to the hook, and it adds no line of its
  // own.
  ShowMessageDialog(1, 0, {TVariant(int64_t(321)), TVariant(u"With help")}, true);
  OlvexCompConfig.Global_ProcOnHelp = nullptr;
  QCOMPARE(Context, 321);
}

void DialogsTest::ExceptionDialogDuringShutdownShowsNothing() {
  int Shown = 0;
  QTimer Watch;
  // Should a dialog appear after all, this counts it and presses its button, so that the test
  // fails on the count instead of waiting inside a modal loop.
  connect(&Watch, &QTimer::timeout, [&] {
    if (auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++Shown;
      Button(D, 1)->click();
    }
  });
  Watch.start(5);
  SetApplicationTerminating(true);
  ShowExceptionDialog("Picture", QString("Bad file"), false);
  // The flag is global. It must be off again before the second half, which expects a dialog, and
  // before later tests.
  SetApplicationTerminating(false);
  QCOMPARE(Shown, 0);
  // Otherwise the error box shows the description.
  QString Text;
  // The watcher has to stop first, or it could press the button before the answer below has read
  // the text.
  Watch.stop();
  WhenDialogShows([&](QDialog* D) {
    Text = Line(D, 2)->text();
    Button(D, 1)->click();
  });
  ShowExceptionDialog("Picture", std::runtime_error("Bad file"), false);
  QCOMPARE(Text, QString("Error description:\r\nBad file"));
}

void DialogsTest::ProgressAbortLinkRunsDuringShowProgress() {
  bool Aborted = false;
  bool InsideCall = false;
  // The callback stores InsideCall, so Aborted becomes true just when the callback runs while
  // InsideCall is set. No click is waiting yet, and Aborted must still be false afterwards.
  ShowProgressWithAbort("Processing...", nullptr, [&] { Aborted = InsideCall; });
  auto* W = qobject_cast<TProgressWindow*>(ProgressWindow());
  QVERIFY(W);
  QCOMPARE(W->windowTitle(), QString("Information"));
  QCOMPARE(W->size(), QSize(ScaleByScreenDpi(300), ScaleByScreenDpi(120)));
  QVERIFY(W->AbortLink()->isVisible());
  QVERIFY(!W->Bar()->isVisible());
  QCOMPARE(W->AbortLink()->text(), QString("Abort"));
  QVERIFY(!Aborted);

  PostClick(W->AbortLink());
  // Marks the time spent in the second call. The posted click is still queued here, so the test
  // passes if that call processes input itself; a callback run after it would store false.
  InsideCall = true;
  ShowProgressWithAbort("Processing...", nullptr, [&] { Aborted = InsideCall; });
  InsideCall = false;
  QVERIFY(Aborted);
}

void DialogsTest::ProgressKeepsOneWindowAndSwitchesCursor() {
  ShowProgressWithAbort("first", nullptr, [] {});
  QWidget* First = ProgressWindow();
  // With an abort callback the cursor stays normal; without one, as in the next call, it turns
  // into the hourglass.
  QCOMPARE(ScreenCursor(), crDefault);
  ShowProgressText("second", nullptr);
  auto* W = qobject_cast<TProgressWindow*>(ProgressWindow());
  QCOMPARE(static_cast<QWidget*>(W), First);
  QCOMPARE(W->TextLabel()->text(), QString("second"));
  QVERIFY(!W->AbortLink()->isVisible());
  QCOMPARE(ScreenCursor(), crHourGlass);
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // A long message wraps inside the same window size.
  ShowProgressText(QString("word ").repeated(200), nullptr);
  QVERIFY(W->TextLabel()->wordWrap());
  QCOMPARE(W->size(), QSize(ScaleByScreenDpi(300), ScaleByScreenDpi(120)));
  // An empty text closes the window and takes back the override cursor. overrideCursor() is null
  // just when Qt's cursor stack is empty, so the check below also shows that repeated updates left
  // no extra cursor behind.
  ShowProgressText(QString(), nullptr);
  QCOMPARE(ProgressWindow(), nullptr);
  QCOMPARE(ScreenCursor(), crDefault);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  // Closing again only resets the cursor.
  BeginBusyCursor();
  ShowProgressText(QString(), nullptr);
  QCOMPARE(ScreenCursor(), crDefault);
}

void DialogsTest::ProgressBarVisibility_data() {
  QTest::addColumn<int>("Percent");
  QTest::addColumn<bool>("Visible");
  // -1 means no bar at all, while 0 is a real value and shows an empty bar.
  QTest::newRow("none") << -1 << false;
  QTest::newRow("empty") << 0 << true;
  QTest::newRow("half") << 50 << true;
  QTest::newRow("full") << 100 << true;
}

void DialogsTest::ProgressBarVisibility() {
  QFETCH(int, Percent);
  QFETCH(bool, Visible);
  ShowProgress("Creating of report...", nullptr, Percent, nullptr);
  auto* W = qobject_cast<TProgressWindow*>(ProgressWindow());
  QCOMPARE(W->Bar()->isVisible(), Visible);
  if (Visible) {
    QCOMPARE(W->Bar()->value(), Percent);
    QCOMPARE(W->Bar()->maximum(), 100);
  }
}

void DialogsTest::ProgressCentredOverControl() {
  QWidget Form;
  Form.setGeometry(100, 100, 600, 400);
  auto* Inner = new QWidget(&Form);
  Inner->setGeometry(50, 60, 200, 100);
  Form.show();
  // The form's place on the screen has to be settled before its child's position is mapped to
  // global coordinates.
  QVERIFY(QTest::qWaitForWindowExposed(&Form));
  ShowProgressText("over the inner control", Inner);
  QWidget* W = ProgressWindow();
  const QPoint Origin = Inner->mapToGlobal(QPoint(0, 0));
  // The offset may be negative when the window is larger than the control: at 96 DPI it is 300 by
  // 120, so it starts 50 pixels left of the control and 10 above it.
  QCOMPARE(W->pos(),
           QPoint(Origin.x() + (200 - W->width()) / 2, Origin.y() + (100 - W->height()) / 2));
  // Later updates without a control keep the place.
  const QPoint Kept = W->pos();
  ShowProgressText("again", nullptr);
  QCOMPARE(ProgressWindow()->pos(), Kept);
  // Over a form: the form becomes the window's parent.
  ShowProgressText("over the form", &Form);
  // Form is a local variable, so the window, now its child, is destroyed with it when the test
  // returns, before cleanup() runs.
  QCOMPARE(ProgressWindow()->parentWidget(), &Form);
}

void DialogsTest::ProgressThroughTheUiSeam() {
  int Aborts = 0;
  ::ShowProgressWithAbort(u"from the engine", [&] { ++Aborts; });
  auto* W = qobject_cast<TProgressWindow*>(ProgressWindow());
  QVERIFY(W);
  PostClick(W->AbortLink());
  // Delivers the posted click without another progress update, so the callback has to run from
  // here, exactly once.
  Ui().ProcessPendingInput();
  QCOMPARE(Aborts, 1);
  Ui().ShowProgress(u"", -1, nullptr);
  QCOMPARE(ProgressWindow(), nullptr);
}

QTEST_MAIN(DialogsTest)
#include "dialogs_qtest.moc"
