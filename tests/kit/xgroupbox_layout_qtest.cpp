// The group box's child layout on real widgets: nested boxes, named children, the one-shot
// timer, collapsed boxes and scaling.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "kit/xgroupbox.h"

namespace {

// A box whose client area is its whole rectangle, so that the numbers read like the tables.
TxGroupBox* PlainBox(QWidget* Parent, const QRect& Geometry) {
  // Parent owns the box, so the tests do not delete it.
  auto* Box = new TxGroupBox(Parent);
  Box->SetCaptionHeight(0);
  Box->SetFrameType(ftNone);
  Box->setGeometry(Geometry);
  return Box;
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void NestedBoxesByPercentages();
  void NamedChildrenByEntries_data();
  void NamedChildrenByEntries();
  void EntriesNamingNoChildMoveNothing();
  void ResizesAreCoalescedByTheTimer();
  void ZeroDelayLaysOutAtOnce();
  void ParentLaysOutNestedBoxImmediately();
  void CollapsedNestedBoxTakesTheExtentAsOriginSize();
  void NamedChildrenWaitWhileCollapsed();
  void ComponentPosRoundTrip();
  void GridIndexRules();
  void TabOrderFollowsEntries();
  void ScalingScalesBandAndSpacings();
};

void LayoutTest::NestedBoxesByPercentages() {
  QWidget Form;
  TxGroupBox* Parent = PlainBox(&Form, QRect(0, 0, 400, 300));
  TxGroupBox* Left = PlainBox(Parent, QRect(0, 0, 10, 10));
  TxGroupBox* Right = PlainBox(Parent, QRect(0, 0, 10, 10));
  // Column and row numbers start at 1. Left takes the first cell; Right takes the second column
  // and spans both rows.
  Left->AutoResizePos()->SetColumnIndexFrom(1);
  Left->AutoResizePos()->SetRowIndexTo(1);
  Left->AutoResizePos()->SetRowIndexFrom(1);
  Right->AutoResizePos()->SetColumnIndexFrom(2);
  Right->AutoResizePos()->SetRowIndexFrom(1);
  Right->AutoResizePos()->SetRowIndexTo(2);
  Form.show();
  int Passes = 0;
  // Called once for each layout pass, which is how the tests count passes.
  Parent->OnRefreshAutoPosition = [&](QObject* Sender) {
    QCOMPARE(Sender, Parent);
    ++Passes;
  };
  Parent->AutoResizeChild()->SetColWidthsPercent({"30", "70"});
  Parent->AutoResizeChild()->SetRowHeightsPercent({"50", "50"});
  QCOMPARE(Passes, 0);  // layout still off
  // The percentages set above are just stored until layout is switched on; this call then runs a
  // single pass.
  Parent->AutoResizeChild()->SetAutoResizeActive(true);
  QCOMPARE(Passes, 1);
  // W = 380: columns 114 and 266; H = 300 - 16 - 4 = 280: rows 140 and 140.
  QCOMPARE(Left->geometry(), QRect(QPoint(8, 8), QPoint(121, 147)));
  // Margins are 8 and the gap is 4, so the second column starts at 8 + 114 + 4 = 126 and ends
  // before 392. Both rows with their gap make 140 + 4 + 140 = 284, from 8 to 291; corners given as
  // points are inclusive.
  QCOMPARE(Right->geometry(), QRect(QPoint(126, 8), QPoint(391, 291)));
  // A change of a nested box's place lays the parent out again.
  Left->AutoResizePos()->SetColumnIndexTo(2);
  QCOMPARE(Passes, 2);
  QCOMPARE(Left->geometry(), QRect(QPoint(8, 8), QPoint(391, 147)));
}

void LayoutTest::NamedChildrenByEntries_data() {
  QTest::addColumn<QString>("Entry");
  QTest::addColumn<QRect>("Expected");
  // An entry reads name=code;from;to;reduction;code;reduction. With C the two numbers are a column
  // and the column count: (400 - 16 - 8) / 3 is about 125.3, so column 2 runs from 137 up to 262.
  // E then stretches the bottom to 300 - 8 and leaves the top at 20.
  QTest::newRow("middle third, down to the bottom")
      << "edX=C;2;3;0;E;0" << QRect(QPoint(137, 20), QPoint(261, 291));
  // The control keeps its size of 50 by 20 and is moved: the right edge goes to 400 - 8 - 20 = 372
  // and the bottom to 292. The name in capitals still finds edX.
  QTest::newRow("right and bottom edges")
      << "EDX=R;0;0;20;B;0" << QRect(QPoint(322, 272), QPoint(371, 291));
  QTest::newRow("unknown codes change nothing") << "edX=Q;1;1;0;Z;0" << QRect(10, 20, 50, 20);
  // Column 4 of 3 drops the whole entry: the E part, which would stretch the height, is not
  // applied either.
  QTest::newRow("column number above count is skipped")
      << "edX=C;4;3;0;E;0" << QRect(10, 20, 50, 20);
}

void LayoutTest::NamedChildrenByEntries() {
  QFETCH(QString, Entry);
  QFETCH(QRect, Expected);
  QWidget Form;
  TxGroupBox* Box = PlainBox(&Form, QRect(0, 0, 400, 300));
  auto* X = new QLineEdit(Box);
  X->setObjectName("edX");
  X->setGeometry(10, 20, 50, 20);
  Form.show();
  // Layout is already on when the entries arrive, so setting them moves the control at once and no
  // waiting is needed.
  Box->AutoResizeChild()->SetAutoResizeActive(true);
  Box->AutoResizeChild()->SetChildCompsPos({Entry});
  QCOMPARE(X->geometry(), Expected);
}

void LayoutTest::EntriesNamingNoChildMoveNothing() {
  QWidget Form;
  TxGroupBox* Box = PlainBox(&Form, QRect(0, 0, 400, 300));
  auto* List = new QLineEdit(Box);
  List->setObjectName("lb");
  List->setGeometry(3, 4, 100, 50);
  Box->AutoResizeChild()->SetChildCompsPos(
      {"cbArticleTypeID=C;1;1;20;0;0;", "edArticleName=C;1;1;20;0;0;", "edCode=C;1;1;20;0;0;"});
  Box->AutoResizeChild()->SetAutoResizeActive(true);
  Form.show();
  int Passes = 0;
  Box->OnRefreshAutoPosition = [&](QObject*) { ++Passes; };
  Box->resize(500, 350);
  // The resize only starts the layout timer, so wait for a pass to happen before checking that the
  // unnamed control did not move.
  QTRY_VERIFY(Passes > 0);
  QCOMPARE(List->geometry(), QRect(3, 4, 100, 50));
}

void LayoutTest::ResizesAreCoalescedByTheTimer() {
  QWidget Form;
  Form.resize(700, 500);
  TxGroupBox* Box = PlainBox(&Form, QRect(0, 0, 400, 300));
  auto* X = new QLineEdit(Box);
  X->setObjectName("x");
  X->setGeometry(10, 20, 50, 20);
  Box->AutoResizeChild()->SetChildCompsPos({"x=E;0;0;0;0;0"});
  Box->AutoResizeChild()->SetAutoResizeActive(true);
  Form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&Form));
  // right() is inclusive, hence the + 1. The code E moves the right edge to 400 - 8 and leaves the
  // left edge at 10.
  QCOMPARE(X->geometry().right() + 1, 392);
  int Passes = 0;
  Box->OnRefreshAutoPosition = [&](QObject*) { ++Passes; };
  Box->resize(450, 300);
  Box->resize(500, 300);
  Box->resize(600, 300);
  // The event loop has not run since the three resizes, so the pass is still pending and the
  // control is where it was.
  QVERIFY(Box->LayoutTimerActive());
  QCOMPARE(Passes, 0);
  QCOMPARE(X->geometry().right() + 1, 392);
  QTRY_COMPARE(Passes, 1);
  // The single pass uses the last width, 600 - 8, and not one of those in between.
  QCOMPARE(X->geometry().right() + 1, 592);
  QVERIFY(!Box->LayoutTimerActive());  // no second pass is on its way
}

void LayoutTest::ZeroDelayLaysOutAtOnce() {
  QWidget Form;
  TxGroupBox* Box = PlainBox(&Form, QRect(0, 0, 400, 300));
  auto* X = new QLineEdit(Box);
  X->setObjectName("x");
  X->setGeometry(10, 20, 50, 20);
  Box->AutoResizeChild()->SetAutoResizeDelay(0);
  Box->AutoResizeChild()->SetChildCompsPos({"x=E;0;0;0;0;0"});
  Box->AutoResizeChild()->SetAutoResizeActive(true);
  Form.show();
  // The form is visible, so the resize event arrives inside this call and, with a delay of 0, the
  // layout is finished when it returns.
  Box->resize(300, 300);
  QVERIFY(!Box->LayoutTimerActive());
  QCOMPARE(X->geometry().right() + 1, 292);
}

void LayoutTest::ParentLaysOutNestedBoxImmediately() {
  QWidget Form;
  TxGroupBox* Parent = PlainBox(&Form, QRect(0, 0, 400, 300));
  TxGroupBox* Nested = PlainBox(Parent, QRect(0, 0, 100, 100));
  auto* X = new QLineEdit(Nested);
  X->setObjectName("x");
  X->setGeometry(10, 20, 50, 20);
  Nested->AutoResizeChild()->SetChildCompsPos({"x=E;0;0;0;0;0"});
  Nested->AutoResizeChild()->SetAutoResizeActive(true);  // its own delay stays 100 ms
  Nested->AutoResizePos()->SetColumnIndexFrom(1);
  Form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&Form));
  Parent->AutoResizeChild()->SetColWidthsPercent({"100"});
  Parent->AutoResizeChild()->SetAutoResizeActive(true);
  // One column of 100 percent is 400 - 16 = 384 wide. No row was given, so the top and the height
  // stay as they were.
  QCOMPARE(Nested->geometry(), QRect(QPoint(8, 0), QPoint(391, 99)));
  // The new size comes from the parent's pass, which lays out the nested box in the same go
  // instead of starting its 100 ms timer. The control has followed already, to 384 - 8 in the
  // nested box's own coordinates.
  QVERIFY(!Nested->LayoutTimerActive());
  QCOMPARE(X->geometry().right() + 1, 384 - 8);
}

void LayoutTest::CollapsedNestedBoxTakesTheExtentAsOriginSize() {
  QWidget Form;
  TxGroupBox* Parent = PlainBox(&Form, QRect(0, 0, 400, 300));
  auto* Nested = new TxGroupBox(Parent);
  Nested->setGeometry(0, 0, 100, 100);
  Nested->AutoResizePos()->SetColumnIndexFrom(1);
  Nested->AutoResizePos()->SetRowIndexFrom(1);
  Form.show();
  Nested->SetMinimized(true);
  // Taken from the box itself, since the collapsed height depends on its band and frame.
  const int Collapsed = Nested->height();
  Parent->AutoResizeChild()->SetColWidthsPercent({"100"});
  Parent->AutoResizeChild()->SetRowHeightsPercent({"50", "50"});
  Parent->AutoResizeChild()->SetAutoResizeActive(true);
  // Upwards collapse: left and width are set, the height stays collapsed.
  QCOMPARE(Nested->height(), Collapsed);
  QCOMPARE(Nested->geometry().left(), 8);
  QCOMPARE(Nested->width(), 384);
  // Half of 300 - 16 - 4 is 140. The collapsed box cannot take that height now, so it is kept as
  // the size to return to, and expanding below applies it.
  QCOMPARE(Nested->OriginSize(), 140);
  Nested->SetMinimized(false);
  QCOMPARE(Nested->height(), 140);
}

void LayoutTest::NamedChildrenWaitWhileCollapsed() {
  QWidget Form;
  auto* Box = new TxGroupBox(&Form);
  Box->setGeometry(0, 0, 400, 300);
  auto* X = new QPushButton(Box);
  X->setObjectName("x");
  X->setGeometry(10, 40, 50, 20);
  Box->AutoResizeChild()->SetAutoResizeDelay(0);
  Box->AutoResizeChild()->SetAutoResizeActive(true);
  Form.show();
  Box->SetMinimized(true);
  // Even with a delay of 0 the entry is just stored while the box is collapsed; the control must
  // not be placed against the small rectangle.
  Box->AutoResizeChild()->SetChildCompsPos({"x=R;0;0;0;0;0"});
  QCOMPARE(X->geometry(), QRect(10, 40, 50, 20));
  Box->SetMinimized(false);  // expanding lays out
  // This box has its default frame, so the client area ends at 398 and the margin brings that to
  // 390. The control keeps its width of 50 and runs from 340 to 389.
  QCOMPARE(X->geometry(), QRect(QPoint(340, 40), QPoint(389, 59)));
}

void LayoutTest::ComponentPosRoundTrip() {
  QWidget Form;
  TxGroupBox* Box = PlainBox(&Form, QRect(0, 0, 400, 300));
  auto* X = new QLineEdit(Box);
  X->setObjectName("edName");
  X->setGeometry(10, 20, 50, 20);
  Box->AutoResizeChild()->SetAutoResizeActive(true);
  Form.show();
  // With an empty name the call only returns the encoded text; no entry is stored.
  QCOMPARE(Box->SetAutoResizeChildComponentPos("", gbvaColumn, 1, 1, 20, gbhaNothing, 0),
           QString("C;1;1;20;0;0"));
  QVERIFY(Box->AutoResizeChild()->ChildCompsPos().isEmpty());
  QCOMPARE(Box->SetAutoResizeChildComponentPos("edName", gbvaColumn, 1, 1, 20, gbhaNothing, 0),
           QString("C;1;1;20;0;0"));
  QCOMPARE(X->geometry(), QRect(QPoint(8, 20), QPoint(371, 39)));
  // The name is matched without regard to case, so this replaces the entry for edName and keeps
  // the new spelling. The list must still hold one entry.
  Box->SetAutoResizeChildComponentPos("EDNAME", gbvaLeft, 0, 0, 0, gbhaBottom, 4);
  QCOMPARE(Box->AutoResizeChild()->ChildCompsPos(), QStringList{"EDNAME=L;0;0;0;B;4"});

  TxGroupBoxVerticalAlignment V = gbvaNothing;
  TxGroupBoxHorizontalAlignment H = gbhaNothing;
  int From = -1, To = -1, RW = -1, RH = -1;
  QVERIFY(Box->GetAutoResizeChildComponentPos("edname", V, From, To, RW, H, RH));
  QCOMPARE(int(V), int(gbvaLeft));
  QCOMPARE(int(H), int(gbhaBottom));
  QCOMPARE(RH, 4);
  // A leading asterisk means that the text itself is decoded and no stored entry is looked up.
  QVERIFY(Box->GetAutoResizeChildComponentPos("*CR;2;5;1;E;3", V, From, To, RW, H, RH));
  QCOMPARE(int(V), int(gbvaColumnRight));
  QCOMPARE(From, 2);
  QCOMPARE(To, 5);
  // A name without an entry makes the call return false.
  QVERIFY(!Box->GetAutoResizeChildComponentPos("other", V, From, To, RW, H, RH));
}

// Each setter keeps From <= To and both at 0 or more by moving the other end: From = 4 pulls To up
// to 4, and To = 2 then pulls From down to 2. Setting To to -1 is raised to 0 and takes From with
// it.
void LayoutTest::GridIndexRules() {
  TxGroupBox Box;
  TAutoResizePos& P = *Box.AutoResizePos();
  P.SetColumnIndexFrom(-3);
  QCOMPARE(P.ColumnIndexFrom(), 0);
  P.SetColumnIndexFrom(4);
  QCOMPARE(P.ColumnIndexTo(), 4);
  P.SetColumnIndexTo(2);
  QCOMPARE(P.ColumnIndexFrom(), 2);
  P.SetRowIndexTo(3);
  P.SetRowIndexFrom(5);
  QCOMPARE(P.RowIndexTo(), 5);
  P.SetRowIndexTo(-1);
  QCOMPARE(P.RowIndexFrom(), 0);
  QCOMPARE(P.RowIndexTo(), 0);
}

void LayoutTest::TabOrderFollowsEntries() {
  QWidget Form;
  TxGroupBox* Box = PlainBox(&Form, QRect(0, 0, 400, 300));
  auto* A = new QLineEdit(Box);
  A->setObjectName("a");
  auto* B = new QLineEdit(Box);
  B->setObjectName("b");
  auto* C = new QLineEdit(Box);
  C->setObjectName("c");
  // Codes of 0 move nothing, but the order of the entries still sets the tab order. It differs
  // from the order of creation, a, b, c, so the chain cannot be right by accident.
  Box->AutoResizeChild()->SetChildCompsPos({"c=0;0;0;0;0;0", "a=0;0;0;0;0;0", "b=0;0;0;0;0;0"});
  Box->AutoResizeChild()->SetAutoResizeActive(true);
  QCOMPARE(C->nextInFocusChain(), A);
  QCOMPARE(A->nextInFocusChain(), B);
}

void LayoutTest::ScalingScalesBandAndSpacings() {
  QWidget Form;
  auto* Box = new TxGroupBox(&Form);
  Box->setGeometry(0, 0, 400, 300);
  Box->SetFrameType(ftNone);
  auto* X = new QLineEdit(Box);
  X->setObjectName("x");
  X->setGeometry(10, 40, 50, 20);
  Box->AutoResizeChild()->SetChildCompsPos({"x=R;0;0;10;0;0"});
  Box->AutoResizeChild()->SetAutoResizeActive(true);
  std::vector<double> Seen;
  Box->OnChangeScale = [&](int M, int D, bool Dpi, double Ratio) {
    QCOMPARE(M, 3);
    QCOMPARE(D, 2);
    QVERIFY(!Dpi);
    Seen.push_back(Ratio);
  };
  Form.show();
  Box->ChangeScale(3, 2);
  // One call of ChangeScale reports its ratio exactly once.
  QCOMPARE(Seen, std::vector<double>{1.5});
  QCOMPARE(Box->ScaleRatio(), 1.5);
  // The caption band of 14 becomes 14 * 1.5 = 21, and without a frame the client area starts one
  // pixel below it.
  QCOMPARE(Box->ScaledCaptionHeight(), 21);
  QCOMPARE(Box->ClientArea().Top, 22);
  // Runs the layout now instead of waiting for the timer. The margin of 8 and the entry's
  // reduction of 10 are scaled to 12 and 15, while the box itself is still 400 wide.
  Box->RefreshAutoPosition();
  // Right edge 400 - 12 - 15.
  QCOMPARE(X->geometry().right() + 1, 373);
}

QTEST_MAIN(LayoutTest)
#include "xgroupbox_layout_qtest.moc"
