// TxGroupBox on the offscreen platform: file drops, enabling nested controls, collapsing and
// expanding.
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "kit/xgroupbox.h"

namespace {

// Filled by an OnDropFiles handler. Calls starts at 0, so both a missing call and a repeated one
// show up.
struct TDropResult {
  bool Accepted = false;
  int Calls = 0;
  QObject* Sender = nullptr;
  QPoint Point;
};

// Sends the drag-enter, drag-move and drop events a file manager's drag produces.
bool SendFileDrop(QWidget* Target, const QStringList& Paths, const QPoint& At) {
  // The events keep only a pointer to the data, so it has to live until the drop has been handled.
  QMimeData Data;
  QList<QUrl> Urls;
  // fromLocalFile turns a path into a file URL, so the receiver has to convert it back to get the
  // plain path with its spaces and non-ASCII letters.
  for (const QString& P : Paths) Urls.append(QUrl::fromLocalFile(P));
  Data.setUrls(Urls);
  QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Enter);
  // A target that refuses the enter event gets no move and no drop in a real drag, so the sequence
  // ends here and counts as refused.
  if (!Enter.isAccepted()) return false;
  QDragMoveEvent Move(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Move);
  QDropEvent Drop(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Drop);
  return Drop.isAccepted();
}

}  // namespace

class TxGroupBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void DropDeliversNamesInOrder_data();
  void DropDeliversNamesInOrder();
  void SecondDropReplacesTheList();
  void DropControlIsTheChildUnderThePoint();
  void DropsAcceptedOnlyWhileEnabledAndSwitchedOn();
  void DisablingReachesNestedPages();
  void AutoEnableChildrenOffLeavesChildren();
  void CollapseAndExpandUpwards();
  void CollapseSidewaysWithBandOnTheLeft();
  void AnimatedCollapseEndsAtTheSameSize();
  void ClientAlignedBoxIgnoresMinimized();
  void ExpandWithoutRememberedSizeUsesChildren();
  void DoubleClickOnBandTogglesOnlyWithButton_data();
  void DoubleClickOnBandTogglesOnlyWithButton();
  void ClientMarginsFollowBandAndFrame();
  void GeneralEventFiresOnCreateAndLoad();
  void SetAllChildrenSkipsExcludedSubtrees();
  void SimpleTabColorOnTabPages();
  void AutoHintShowsStatusTips();
  void OwnCaptionFontScales();
  void CheckAutoMinimizeFollowsTheMouse();
};

void TxGroupBoxTest::DropDeliversNamesInOrder_data() {
  QTest::addColumn<QStringList>("Paths");
  // The path has 5 + 300 + 1 + 120 + 4 = 430 characters. The file needn't exist, since only its
  // name travels in the mime data.
  const QString Long = "/tmp/" + QString(300, QChar('d')) + "/" + QString(120, QChar('f')) + ".rtf";
  // The names are deliberately out of alphabetical order, so a sorted list would fail the
  // comparison by index.
  QTest::newRow("three files") << QStringList{"/tmp/b.rtf", "/tmp/a.rtf", "/tmp/c.txt"};
  QTest::newRow("path longer than 255") << QStringList{Long};
  QTest::newRow("spaces and non-ASCII")
      << QStringList{"/tmp/my templates/šablona 1.rtf", "/tmp/x y.rtf"};
}

void TxGroupBoxTest::DropDeliversNamesInOrder() {
  QFETCH(QStringList, Paths);
  TxGroupBox Box;
  Box.resize(300, 200);
  Box.SetEnableDropFile(true);
  TDropResult R;
  Box.OnDropFiles = [&](QObject* Sender, int X, int Y) {
    ++R.Calls;
    R.Sender = Sender;
    R.Point = QPoint(X, Y);
  };
  Box.show();
  QVERIFY(Box.acceptDrops());
  QVERIFY(SendFileDrop(&Box, Paths, QPoint(40, 60)));
  // One drop makes one call however many files it carries; the handler gets only the point and
  // reads the names from the box.
  QCOMPARE(R.Calls, 1);
  QCOMPARE(R.Sender, &Box);
  // The point is in the box's own coordinates, both as handed to the handler and as kept in
  // DropPoint().
  QCOMPARE(R.Point, QPoint(40, 60));
  QCOMPARE(Box.DropPoint(), QPoint(40, 60));
  QCOMPARE(Box.DropFilesCount(), int(Paths.size()));
  for (int i = 0; i < Paths.size(); ++i) QCOMPARE(Box.DropFileNames(i), Paths[i]);
}

void TxGroupBoxTest::SecondDropReplacesTheList() {
  TxGroupBox Box;
  Box.resize(300, 200);
  Box.SetEnableDropFile(true);
  int Calls = 0;
  Box.OnDropFiles = [&](QObject*, int, int) { ++Calls; };
  QVERIFY(SendFileDrop(&Box, {"/tmp/1.rtf", "/tmp/2.rtf", "/tmp/3.rtf"}, QPoint(5, 30)));
  QVERIFY(SendFileDrop(&Box, {"/tmp/4.rtf"}, QPoint(7, 31)));
  QCOMPARE(Calls, 2);
  // Three names followed by one must leave one, not four, and the point moves along with the list.
  QCOMPARE(Box.DropFileNameList(), QStringList{"/tmp/4.rtf"});
  QCOMPARE(Box.DropPoint(), QPoint(7, 31));
}

void TxGroupBoxTest::DropControlIsTheChildUnderThePoint() {
  TxGroupBox Box;
  Box.resize(300, 200);
  Box.SetEnableDropFile(true);
  auto* Left = new QListWidget(&Box);
  Left->setGeometry(10, 20, 100, 100);
  auto* Over = new QPushButton(&Box);  // later in child order, overlapping
  Over->setGeometry(50, 50, 100, 30);
  QVERIFY(SendFileDrop(&Box, {"/tmp/a.rtf"}, QPoint(60, 60)));
  // The point (60, 60) lies in both children. Left, the earlier child, is reported although Over
  // is stacked above it, so the search goes by child order and not by what the user sees on top.
  QCOMPARE(Box.DropControl(), Left);
  QVERIFY(SendFileDrop(&Box, {"/tmp/a.rtf"}, QPoint(140, 60)));
  // Left ends at x 109 and Over at x 149, so at x 140 only Over is hit.
  QCOMPARE(Box.DropControl(), Over);
  QVERIFY(SendFileDrop(&Box, {"/tmp/a.rtf"}, QPoint(250, 150)));
  // A point on the bare box clears the control found by the drop before.
  QCOMPARE(Box.DropControl(), nullptr);
}

void TxGroupBoxTest::DropsAcceptedOnlyWhileEnabledAndSwitchedOn() {
  TxGroupBox Box;
  Box.resize(300, 200);
  int Calls = 0;
  Box.OnDropFiles = [&](QObject*, int, int) { ++Calls; };
  // File drops are off until switched on.
  QVERIFY(!Box.acceptDrops());
  QVERIFY(!SendFileDrop(&Box, {"/tmp/a.rtf"}, QPoint(10, 30)));
  Box.SetEnableDropFile(true);
  Box.setEnabled(false);
  // Disabling the box withdraws acceptDrops() while the drop switch stays on. Enabling it again
  // brings acceptance back without another call of SetEnableDropFile.
  QVERIFY(!Box.acceptDrops());
  QVERIFY(!SendFileDrop(&Box, {"/tmp/a.rtf"}, QPoint(10, 30)));
  Box.setEnabled(true);
  QVERIFY(Box.acceptDrops());
  QVERIFY(SendFileDrop(&Box, {"/tmp/a.rtf"}, QPoint(10, 30)));
  // Of the three drags so far only the last was accepted, so the refused ones never reached the
  // handler.
  QCOMPARE(Calls, 1);
  // A drag without local files is not taken.
  QMimeData Web;
  // The box is enabled and takes drops at this point, so the refusal can only come from the
  // content of the drag.
  Web.setUrls({QUrl("https://example.org/a.rtf")});
  QDragEnterEvent Enter(QPoint(10, 30), Qt::CopyAction, &Web, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&Box, &Enter);
  QVERIFY(!Enter.isAccepted());
}

void TxGroupBoxTest::DisablingReachesNestedPages() {
  QWidget Form;
  auto* Box = new TxGroupBox(&Form);
  auto* Tabs = new QTabWidget(Box);
  auto* Page1 = new QWidget;
  auto* Edit = new QLineEdit(Page1);
  auto* Page2 = new QWidget;
  auto* Inner = new TxGroupBox(Page2);
  auto* Check = new QCheckBox(Inner);
  auto* Stack = new QStackedWidget(Page2);
  auto* StackPage = new QWidget;
  auto* Deep = new QPushButton(StackPage);
  // The empty widget becomes the current page, which leaves StackPage and Deep behind it, just as
  // Page2 lies behind the first tab. Disabling therefore has to reach pages that aren't on show.
  Stack->addWidget(new QWidget);
  Stack->addWidget(StackPage);
  Tabs->addTab(Page1, "one");
  Tabs->addTab(Page2, "two");
  // Disabled on its own beforehand: enabling the box enables it again.
  Edit->setEnabled(false);
  Form.show();

  Box->setEnabled(false);
  // Each control is disabled in its own right, not only through its parent.
  for (QWidget* W : std::initializer_list<QWidget*>{Tabs, Page1, Edit, Page2, Inner, Check, Stack,
                                                    StackPage, Deep}) {
    // isEnabled() would be false here through the disabled parent alone. WA_ForceDisabled belongs
    // to the widget's own setEnabled(false), so it proves that the box went through its
    // descendants.
    QVERIFY2(W->testAttribute(Qt::WA_ForceDisabled), qPrintable(W->metaObject()->className()));
  }
  Box->setEnabled(true);
  for (QWidget* W : std::initializer_list<QWidget*>{Tabs, Page1, Edit, Page2, Inner, Check, Stack,
                                                    StackPage, Deep})
    QVERIFY2(W->isEnabled(), qPrintable(W->metaObject()->className()));
}

// With the switch off only Qt's own inheritance is at work: Other is disabled through its parent
// and comes back with it, while Edit, disabled by its own call, stays as it was.
void TxGroupBoxTest::AutoEnableChildrenOffLeavesChildren() {
  TxGroupBox Box;
  Box.SetAutoEnableChildren(false);
  auto* Edit = new QLineEdit(&Box);
  Edit->setEnabled(false);
  auto* Other = new QLineEdit(&Box);
  Box.setEnabled(false);
  QVERIFY(!Other->testAttribute(Qt::WA_ForceDisabled));
  Box.setEnabled(true);
  QVERIFY(Other->isEnabled());
  QVERIFY(!Edit->isEnabled());
}

void TxGroupBoxTest::CollapseAndExpandUpwards() {
  QWidget Form;
  Form.resize(400, 400);
  auto* Box = new TxGroupBox(&Form);
  Box->setGeometry(10, 20, 300, 200);
  auto* InBand = new QPushButton(Box);  // not aligned, inside the collapsed height
  InBand->setGeometry(250, 2, 12, 12);
  auto* Body = new QLineEdit(Box);
  Body->setGeometry(10, 40, 100, 20);
  auto* Hidden = new QLineEdit(Box);
  Hidden->setGeometry(10, 80, 100, 20);
  // Hidden before the collapse, so expanding must not show it. The box has to tell the children it
  // hid itself from those that were hidden already.
  Hidden->hide();
  auto* Aligned = new QLineEdit(Box);
  // QLineEdit has no such property, so setProperty stores the alignment as a dynamic one on the
  // widget.
  Aligned->setProperty("Align", int(alTop));
  Aligned->setGeometry(2, 17, 296, 20);
  int Changes = 0;
  Box->OnMinimizeChange = [&](QObject*) { ++Changes; };
  Form.show();

  Box->SetMinimized(true);
  QVERIFY(Box->Minimized());
  QCOMPARE(Changes, 1);
  // The height before the collapse is kept here and is what expanding goes back to.
  QCOMPARE(Box->OriginSize(), 200);
  // Band 14 plus 5 for the 3D frame; the top-left corner stays.
  QCOMPARE(Box->geometry(), QRect(10, 20, 300, 19));
  // InBand ends at row 13, within the 19 rows that remain, and isn't aligned, so it may stay. Body
  // starts at row 40 and has to go.
  QVERIFY(!InBand->isHidden());
  QVERIFY(Body->isHidden());
  QVERIFY(Aligned->isHidden());

  Box->SetMinimized(true);  // no change
  // Setting the state it already has must not raise the event. It would also be wrong to remember
  // the collapsed 19 as the original height, which the expand below would reveal.
  QCOMPARE(Changes, 1);

  Box->SetMinimized(false);
  QVERIFY(!Box->Minimized());
  QCOMPARE(Changes, 2);
  QCOMPARE(Box->geometry(), QRect(10, 20, 300, 200));
  QVERIFY(!Body->isHidden());
  QVERIFY(!Aligned->isHidden());
  QVERIFY(Hidden->isHidden());
  QVERIFY(!InBand->isHidden());
  // The box can be resized freely again.
  Box->resize(300, 250);
  // 250 is more than the original 200, so this passes only if the collapse left no size limit
  // behind.
  QCOMPARE(Box->height(), 250);
}

void TxGroupBoxTest::CollapseSidewaysWithBandOnTheLeft() {
  QWidget Form;
  auto* Box = new TxGroupBox(&Form);
  Box->SetCaptionPosition(cpLeft);
  Box->SetFrameType(ftSingleLine);
  Box->SetCaptionHeight(20);
  Box->setGeometry(5, 5, 240, 150);
  auto* Child = new QLineEdit(Box);
  Child->setGeometry(2, 2, 20, 20);  // within the band's width, but sideways nothing stays
  Form.show();
  Box->SetMinimized(true);
  // With the band on the left the width shrinks instead of the height: 20 for the band plus 3 for
  // the single line frame.
  QCOMPARE(Box->geometry(), QRect(5, 5, 23, 150));
  QVERIFY(Child->isHidden());
  // OriginSize() holds the width here, because it remembers the dimension that collapses.
  QCOMPARE(Box->OriginSize(), 240);
  Box->SetMinimized(false);
  QCOMPARE(Box->geometry(), QRect(5, 5, 240, 150));
  QVERIFY(!Child->isHidden());
}

void TxGroupBoxTest::AnimatedCollapseEndsAtTheSameSize() {
  QWidget Form;
  auto* Box = new TxGroupBox(&Form);
  Box->SetMinimizeAnimate(true);
  // Without a frame the collapsed height is 14 + 1 = 15. From 101 that leaves 86 rows, which ten
  // equal whole steps can't cover, so the end size has to be set exactly and not just summed up.
  Box->SetFrameType(ftNone);
  Box->setGeometry(0, 0, 200, 101);
  Form.show();
  QElapsedTimer Clock;
  Clock.start();
  Box->SetMinimized(true);
  // The clock is read straight after the call, so SetMinimized has to return only when the
  // animation is over. The limit lies below the nominal 100 ms to allow for timer rounding.
  QVERIFY(Clock.elapsed() >= 90);  // ten steps of 10 ms
  QCOMPARE(Box->height(), 15);
  Box->SetMinimized(false);
  QCOMPARE(Box->height(), 101);
}

void TxGroupBoxTest::ClientAlignedBoxIgnoresMinimized() {
  TxGroupBox Box;
  Box.SetAlign(alClient);
  Box.resize(200, 150);
  Box.SetMinimized(true);
  // The request is dropped as a whole: neither the flag nor the size changes.
  QVERIFY(!Box.Minimized());
  QCOMPARE(Box.size(), QSize(200, 150));
}

void TxGroupBoxTest::ExpandWithoutRememberedSizeUsesChildren() {
  QWidget Form;
  auto* Box = new TxGroupBox(&Form);
  Box->setGeometry(0, 0, 200, 150);
  auto* Child = new QLineEdit(Box);
  Child->setGeometry(10, 60, 50, 40);
  Form.show();
  Box->SetMinimized(true);
  // The limit is 14 + 4 = 18, so a remembered 10 is too small to be used.
  Box->SetOriginSize(10);  // below band + 4: recomputed from the children
  Box->SetMinimized(false);
  // The child ends at 60 + 40 = 100, and 8 are added for the space below it. The result is 108 and
  // not the former 150. The child counts even though the collapse hid it.
  QCOMPARE(Box->height(), 100 + 8);
}

void TxGroupBoxTest::DoubleClickOnBandTogglesOnlyWithButton_data() {
  QTest::addColumn<int>("ButtonType");
  QTest::addColumn<bool>("Toggles");
  // Without a button the band doesn't react, so a box can't be collapsed by accident when nothing
  // on it offers that.
  QTest::newRow("no button") << int(mmbNone) << false;
  QTest::newRow("round button") << int(mmbRound) << true;
  QTest::newRow("rect button") << int(mmbRect) << true;
}

void TxGroupBoxTest::DoubleClickOnBandTogglesOnlyWithButton() {
  QFETCH(int, ButtonType);
  QFETCH(bool, Toggles);
  QWidget Form;
  auto* Box = new TxGroupBox(&Form);
  Box->setGeometry(0, 0, 200, 150);
  Box->SetMinMaxBtnType(TMinMaxBtnType(ButtonType));
  Form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&Form));
  // Left part of the band, away from the button.
  QTest::mouseDClick(Box, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
  QCOMPARE(Box->Minimized(), Toggles);
  if (ButtonType != mmbNone) {
    // The double click has collapsed the box by now, so the button has to keep a valid place in
    // the collapsed band too.
    QVERIFY(Box->BtnRect().isValid());
    QVERIFY(Box->BtnRect().width() <= 15);
  }
}

void TxGroupBoxTest::ClientMarginsFollowBandAndFrame() {
  TxGroupBox Box;
  Box.resize(200, 100);
  // The frame takes 2 on each side, giving right 198 and bottom 98. The top is 2 + 14 for the band
  // + 1 = 17.
  QCOMPARE(Box.ClientArea(), (TRect{2, 17, 198, 98}));
  auto* Layout = new QVBoxLayout(&Box);
  // With the layout's own margins at zero, the child's position shows the margins of the box
  // alone.
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Child = new QListWidget;
  Layout->addWidget(Child);
  Box.show();
  QCOMPARE(Child->geometry().top(), 17);
  Box.SetCaptionHeight(0);
  Box.SetFrameType(ftNone);
  // A layout reacts to changed margins through a posted event, so the child moves only once the
  // event loop has run.
  QCoreApplication::processEvents();
  // With a caption height of 0 the extra row of the band goes too, so the top is 0 and not 1.
  QCOMPARE(Box.ClientArea(), (TRect{0, 0, 200, 100}));
  QCOMPARE(Child->geometry().top(), 0);
}

void TxGroupBoxTest::GeneralEventFiresOnCreateAndLoad() {
  std::vector<int> Ids;
  OlvexCompConfig.Global_OnOlvexCompGeneralEvent = [&](void*, int Id, void* P1, void* P2,
                                                       TVariant& Value) {
    // Only events with empty pointers and a value of 0 are recorded, so the lists below check the
    // arguments as well as the order.
    if (!P1 && !P2 && Value == TVariant(0)) Ids.push_back(Id);
  };
  {
    TxGroupBox Box;
    QCOMPARE(Ids, std::vector<int>{1101});
    Box.show();
    QCOMPARE(Ids, (std::vector<int>{1101, 1102}));
    Box.hide();
    Box.show();
    // The second event belongs to the first show only; hiding and showing again adds nothing.
    QCOMPARE(Ids.size(), size_t(2));
  }
  // The hook is global and its lambda refers to the local Ids. Left in place, it would be called
  // by boxes of later tests after Ids is gone.
  OlvexCompConfig.Global_OnOlvexCompGeneralEvent = nullptr;
}

void TxGroupBoxTest::SetAllChildrenSkipsExcludedSubtrees() {
  TxGroupBox Box;
  auto* Edit = new QLineEdit(&Box);
  auto* Skipped = new QWidget(&Box);
  // The tag matches the last argument of the SetAllChildren calls below, which leave out a control
  // with that tag together with what is inside it.
  SetControlTag(Skipped, 7);
  auto* InsideSkipped = new QLineEdit(Skipped);
  auto* Tabs = new QTabWidget(&Box);
  auto* Page = new QWidget;
  auto* OnPage = new QCheckBox(Page);
  Tabs->addTab(Page, "page");
  Box.show();

  Box.SetAllChildren(chvSetEnability, TVariant(false), 7);
  QVERIFY(!Edit->isEnabled());
  // OnPage sits below the tab widget and its page, so the walk goes down through containers and
  // not just over direct children.
  QVERIFY(!OnPage->isEnabled());
  QVERIFY(Skipped->isEnabled());
  QVERIFY(InsideSkipped->isEnabled());
  // The change applies to what is inside the box, not to the box itself.
  QVERIFY(Box.isEnabled());

  Box.SetAllChildren(chvSetVisibility, TVariant(false), 7);
  QVERIFY(Edit->isHidden());
  // isHidden() reports the widget's own state, so a hidden parent alone wouldn't make this true.
  QVERIFY(OnPage->isHidden());
  QVERIFY(!Skipped->isHidden());
  Box.SetAllChildren(chvSetVisibility, TVariant(true), 7);
  QVERIFY(!Edit->isHidden());

  Box.SetAllChildren(chvSetColor, TVariant(int(RgbColor(10, 20, 30))), 7);
  // For an edit field the colour has to arrive in the Base role, which paints the area behind the
  // text.
  QCOMPARE(Edit->palette().color(QPalette::Base), QColor(10, 20, 30));
  QVERIFY(InsideSkipped->palette().color(QPalette::Base) != QColor(10, 20, 30));
  // The data-source kind changes nothing here.
  Box.SetAllChildren(chvSetDataSource, TVariant(true), 0);
  // Edit is still disabled from the first call. Were the value true applied as enabling, this
  // would fail.
  QVERIFY(!Edit->isEnabled());
}

void TxGroupBoxTest::SimpleTabColorOnTabPages() {
  // The settings are global and have to be in place before the boxes are created and shown.
  OlvexCompConfig.xGroupBoxCfg.UseSimpleTabColor = true;
  OlvexCompConfig.xGroupBoxCfg.DefaultBkColor = RgbColor(1, 2, 3);
  QTabWidget Tabs;
  auto* Page = new QWidget;
  Tabs.addTab(Page, "page");
  auto* Outer = new TxGroupBox(Page);
  auto* Nested = new TxGroupBox(Outer);
  QWidget Elsewhere;
  auto* Plain = new TxGroupBox(&Elsewhere);
  Tabs.show();
  Elsewhere.show();
  // The defaults return before the checks, so a failing check can't carry the settings into later
  // tests. The checks then hold only because the boxes have already taken over what they need.
  OlvexCompConfig.xGroupBoxCfg.UseSimpleTabColor = false;
  OlvexCompConfig.xGroupBoxCfg.DefaultBkColor = clBtnFace;
  QVERIFY(Outer->UseTabColor());
  // Nested has another group box as its parent, so the tab page has to be found through more than
  // the direct parent.
  QVERIFY(Nested->UseTabColor());
  QVERIFY(!Plain->UseTabColor());
  QVERIFY(Outer->autoFillBackground());
  QCOMPARE(Outer->palette().color(QPalette::Window), QColor(1, 2, 3));
}

void TxGroupBoxTest::AutoHintShowsStatusTips() {
  TxGroupBox Box;
  Box.SetCaption("Found tags:");
  auto* Button = new QPushButton(&Box);
  QStatusTipEvent Tip("Removes the selected files");
  // Qt passes a status tip event up from the widget under the mouse through its parents, which is
  // how a tip of the button can reach the box.
  QCoreApplication::sendEvent(Button, &Tip);
  QCOMPARE(Box.Caption(), QString("Found tags:"));
  Box.SetAutoHint(true);
  QCoreApplication::sendEvent(Button, &Tip);
  QCOMPARE(Box.Caption(), QString("Removes the selected files"));
}

void TxGroupBoxTest::OwnCaptionFontScales() {
  TxGroupBox Box;
  QFont F = Box.font();
  F.setPixelSize(12);
  Box.SetCaptionFont(F);
  // Setting a caption font of its own ends the link to the parent's font.
  QVERIFY(!Box.CaptionParentFont());
  Box.ChangeScale(5, 4);
  // 12 * 5 / 4 = 15.
  QCOMPARE(Box.CaptionFont().pixelSize(), 15);
  QCOMPARE(Box.ScaledCaptionHeight(), 18);  // 14 * 1.25 = 17.5, to the even 18
  QCOMPARE(Box.ScaleRatio(), 1.25);
}

void TxGroupBoxTest::CheckAutoMinimizeFollowsTheMouse() {
  QWidget Form;
  Form.setGeometry(100, 100, 400, 300);
  auto* Box = new TxGroupBox(&Form);
  Box->setGeometry(10, 10, 200, 150);
  Form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&Form));
  // The box is 200 x 150, so (300, 250) in its coordinates is outside it but still over the form.
  const QPoint Outside = Box->mapToGlobal(QPoint(300, 250));
  QCursor::setPos(Outside);
  if (QCursor::pos() != Outside) QSKIP("the platform does not move the cursor");

  // The check as the program's timer makes it, again and again while the mouse stays.
  const auto MinimizedAfterCheck = [Box] {
    Box->CheckAutoMinimize();
    return Box->Minimized();
  };
  // With both times at 0 the automatic is off. A check before the wait and one after it must both
  // leave the box open.
  MinimizedAfterCheck();  // both times 0: nothing
  // Nothing to wait for here: only time passing shows that nothing comes of it.
  QTest::qWait(30);
  QVERIFY(!MinimizedAfterCheck());

  Box->SetAutoMinimizeTime(20);
  Box->SetAutoMaximizeTime(20);
  QVERIFY(!MinimizedAfterCheck());  // the wait starts
  // QTRY_VERIFY evaluates its expression again and again while events run, so it plays the part of
  // the timer until the 20 ms have passed.
  QTRY_VERIFY(MinimizedAfterCheck());

  // The collapsed box is only a band high. A point further down, inside the box when it was open,
  // would now count as outside.
  QCursor::setPos(Box->mapToGlobal(QPoint(100, 5)));  // inside the collapsed band
  // The first check with the mouse back over the box only starts the other wait, so the box is
  // still collapsed.
  QVERIFY(MinimizedAfterCheck());
  QTRY_VERIFY(!MinimizedAfterCheck());
}

QTEST_MAIN(TxGroupBoxTest)
#include "xgroupbox_qtest.moc"
