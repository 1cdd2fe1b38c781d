// What TxGroupBox paints: band, frame, body gradient, size grip and the collapse button, read
// back from a grab of the widget.
#include <QtTest>

#include "kit/kit_colors.h"
#include "kit/xgroupbox.h"

namespace {

// Renders the widget as it stands at the call, without needing it shown. An image taken earlier
// doesn't follow later setters, so a test grabs again after changing a property.
QImage Grab(TxGroupBox& Box) {
  return Box.grab().toImage();
}

// Compares channel by channel with the tolerance included: 255 against 231 passes, 255 against 230
// fails. Gradient samples need this slack because they lie a few pixels inside the ends, where the
// colours have already begun to mix.
bool Near(const QColor& A, const QColor& B, int Tolerance = 24) {
  return std::abs(A.red() - B.red()) <= Tolerance && std::abs(A.green() - B.green()) <= Tolerance &&
         std::abs(A.blue() - B.blue()) <= Tolerance;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row and reads its values with QFETCH.
class PaintTest : public QObject {
  Q_OBJECT
 private slots:
  void BandAndFrame();
  void BandOnEachSide_data();
  void BandOnEachSide();
  void VerticalGradient();
  void SizeGripInTheCorner();
  void ButtonKindsAndCollapsedLook_data();
  void ButtonKindsAndCollapsedLook();
  void DrawControlEventAfterPainting();
};

void PaintTest::BandAndFrame() {
  TxGroupBox Box;
  Box.resize(200, 100);
  Box.SetFrameColor(RgbColor(255, 0, 0));
  const QImage I = Grab(Box);
  QCOMPARE(I.pixelColor(100, 8), QColor(128, 128, 128));   // band, default grey
  QCOMPARE(I.pixelColor(100, 16), QColor(128, 128, 128));  // band height 14 + 1 from y 2
  // The band covers rows 2 to 16, so row 18 is clear of it and must show the body.
  QVERIFY(I.pixelColor(100, 18) != QColor(128, 128, 128));
  QCOMPARE(I.pixelColor(0, 50), QColor(255, 0, 0));
  QCOMPARE(I.pixelColor(100, 0), QColor(255, 0, 0));
  Box.SetCaptionColor(RgbColor(0, 0, 200));
  // Without a frame the band moves up to row 0, and the left edge has the same colour as the body
  // five pixels further in.
  Box.SetFrameType(ftNone);
  const QImage J = Grab(Box);
  QCOMPARE(J.pixelColor(100, 0), QColor(0, 0, 200));
  QCOMPARE(J.pixelColor(0, 50), J.pixelColor(5, 50));
}

void PaintTest::BandOnEachSide_data() {
  QTest::addColumn<int>("Position");
  QTest::addColumn<QPoint>("InBand");
  QTest::addColumn<QPoint>("InBody");
  QTest::newRow("top") << int(cpTop) << QPoint(100, 5) << QPoint(100, 60);
  // For a 200 x 100 box, y 92 lies 8 pixels above the lower edge, inside a band of 14.
  QTest::newRow("bottom") << int(cpBottom) << QPoint(100, 92) << QPoint(100, 40);
  QTest::newRow("left") << int(cpLeft) << QPoint(5, 50) << QPoint(100, 50);
  QTest::newRow("right") << int(cpRight) << QPoint(192, 50) << QPoint(100, 50);
}

void PaintTest::BandOnEachSide() {
  QFETCH(int, Position);
  QFETCH(QPoint, InBand);
  QFETCH(QPoint, InBody);
  TxGroupBox Box;
  Box.resize(200, 100);
  Box.SetCaption("Selected files: (drag and drop files to this region) ");
  Box.SetCaptionPosition(TCaptionPosition(Position));
  Box.SetCaptionColor(RgbColor(0, 160, 0));
  const QImage I = Grab(Box);
  QCOMPARE(I.pixelColor(InBand), QColor(0, 160, 0));
  QVERIFY(I.pixelColor(InBody) != QColor(0, 160, 0));
}

void PaintTest::VerticalGradient() {
  TxGroupBox Box;
  Box.resize(200, 120);
  Box.SetGradientColorFrom(RgbColor(255, 0, 0));
  Box.SetGradientColorTo(RgbColor(0, 0, 255));
  Box.SetGradientType(gtVertical);
  const QImage I = Grab(Box);
  // Row 19 is just under the band and row 116 just above the lower edge of a box 120 high, so the
  // gradient has to span the body and not the whole widget height closely enough to stay within
  // the tolerance.
  QVERIFY(Near(I.pixelColor(100, 19), QColor(255, 0, 0)));
  QVERIFY(Near(I.pixelColor(100, 116), QColor(0, 0, 255)));
  Box.SetGradientType(gtHorizontal);
  const QImage J = Grab(Box);
  QVERIFY(Near(J.pixelColor(3, 60), QColor(255, 0, 0)));
  QVERIFY(Near(J.pixelColor(196, 60), QColor(0, 0, 255)));
}

void PaintTest::SizeGripInTheCorner() {
  TxGroupBox Box;
  Box.resize(200, 100);
  Box.SetFrameColor(0);  // black, lightened by 80 of 240 to a third grey
  Box.SetShowSizeGrip(true);
  const QImage I = Grab(Box);
  // The corner square of the triangle: Inner right/bottom is 197.
  QCOMPARE(I.pixelColor(195, 95), QColor(0x55, 0x55, 0x55));
  QVERIFY(I.pixelColor(189, 89) != QColor(0x55, 0x55, 0x55));  // above the diagonal
}

void PaintTest::ButtonKindsAndCollapsedLook_data() {
  QTest::addColumn<int>("Kind");
  QTest::newRow("round") << int(mmbRound);
  QTest::newRow("rect") << int(mmbRect);
  QTest::newRow("picture") << int(mmbPicture);
}

void PaintTest::ButtonKindsAndCollapsedLook() {
  QFETCH(int, Kind);
  QWidget Form;
  auto* Box = new TxGroupBox(&Form);
  Box->setGeometry(0, 0, 200, 100);
  Box->SetCaption("Found tags:");
  Box->SetCaptionAlignment(taRightJustify);
  Box->SetMinMaxBtnType(TMinMaxBtnType(Kind));
  // Two plain, different colours let a single pixel tell which picture was drawn.
  QPixmap Min(8, 8), Max(8, 8);
  Min.fill(Qt::yellow);
  Max.fill(Qt::cyan);
  Box->SetMinBtnPicture(Min);
  Box->SetMaxBtnPicture(Max);
  Form.show();
  QImage I = Box->grab().toImage();
  const QRect B = Box->BtnRect();
  QCOMPARE(B.size(), QSize(15, 15));
  // QRect::right() is the last column inside, so a 15 pixel button ending at 197 starts at 183 and
  // leaves two columns free in a box 200 wide.
  QCOMPARE(B.right(), 197);
  // The expanded box shows the Max picture and the collapsed one the Min picture.
  if (Kind == mmbPicture) QCOMPARE(I.pixelColor(B.center()), QColor(Qt::cyan));
  if (Kind == mmbRect) QCOMPARE(I.pixelColor(B.left(), B.center().y()), QColor(Qt::white));
  // A press on the button collapses; the collapsed box shows the other picture.
  QTest::mousePress(Box, Qt::LeftButton, Qt::NoModifier, B.center());
  QVERIFY(Box->Minimized());
  I = Box->grab().toImage();
  // The caption height of 14 plus 5 for the default frame.
  QCOMPARE(I.height(), 19);
  if (Kind == mmbPicture) QCOMPARE(I.pixelColor(Box->BtnRect().center()), QColor(Qt::yellow));
  // The rectangle is asked for again because the box has changed its height since B was read. The
  // press alone toggles; no release is sent.
  QTest::mousePress(Box, Qt::LeftButton, Qt::NoModifier, Box->BtnRect().center());
  QVERIFY(!Box->Minimized());
}

void PaintTest::DrawControlEventAfterPainting() {
  TxGroupBox Box;
  Box.resize(120, 80);
  QRect Seen;
  Box.OnDrawControl = [&](TxGroupBox* W, const QRect& R) {
    // A failing QCOMPARE returns only from the lambda. Seen would then stay an empty rectangle,
    // and the comparison after the grab would fail as well, just as it does when the handler isn't
    // called.
    QCOMPARE(W, &Box);
    Seen = R;
  };
  Box.grab();
  QCOMPARE(Seen, QRect(0, 0, 120, 80));
}

QTEST_MAIN(PaintTest)
#include "xgroupbox_paint_qtest.moc"
