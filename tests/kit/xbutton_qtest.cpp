// TxButton's disabled image list and drop-down menu, TxStringsHolder's list, and the style
// colour read at start-up.
#include <QMenu>
#include <QtTest>

#include "kit/kit_colors.h"
#include "kit/xbutton.h"
#include "kit/xstrings_holder.h"

namespace {

// One flat colour per image, so a single pixel tells which image is shown.
QPixmap Filled(const QColor& C) {
  QPixmap P(16, 16);
  P.fill(C);
  return P;
}

// Asks the icon for the mode that matches the button's state, at a device pixel ratio of 1, and
// samples the middle.
QColor ShownColor(const QPushButton& B) {
  const QIcon::Mode Mode = B.isEnabled() ? QIcon::Normal : QIcon::Disabled;
  return B.icon().pixmap(QSize(16, 16), 1.0, Mode).toImage().pixelColor(8, 8);
}

}  // namespace

class XButtonTest : public QObject {
  Q_OBJECT
 private slots:
  void DisabledListFollowsEnabledState();
  void DestroyedDisabledListIsForgotten();
  void DropDownMenuOpensAtBottomLeft();
  void SplitButtonDoesNotOpenTheMenu();
  void StringsHolderCopiesLines();
  void DefaultBackgroundComesFromTheStyle();
};

void XButtonTest::DisabledListFollowsEnabledState() {
  // Declared before Parent, so that the lists outlive the button, which Parent deletes.
  TImageList Enabled, Disabled;
  Enabled.Add(Filled(Qt::red));
  Enabled.Add(Filled(Qt::green));
  Disabled.Add(Filled(Qt::gray));
  Disabled.Add(Filled(Qt::blue));
  QWidget Parent;
  auto* Button = new TxButton("Check all", &Parent);
  TxButton& B = *Button;
  B.SetImages(&Enabled);
  B.SetImagesDisabled(&Disabled);
  // The same index is used in both lists: 1 picks green while enabled and blue while disabled.
  B.SetImageIndex(1);
  QCOMPARE(ShownColor(B), QColor(Qt::green));
  B.setEnabled(false);
  QCOMPARE(ShownColor(B), QColor(Qt::blue));
  B.setEnabled(true);
  QCOMPARE(ShownColor(B), QColor(Qt::green));
  // Disabled through its parent as well.
  Parent.setEnabled(false);
  QCOMPARE(ShownColor(B), QColor(Qt::blue));
  Parent.setEnabled(true);
  QCOMPARE(ShownColor(B), QColor(Qt::green));
}

void XButtonTest::DestroyedDisabledListIsForgotten() {
  TImageList Enabled;
  Enabled.Add(Filled(Qt::red));
  auto* Disabled = new TImageList;
  Disabled->Add(Filled(Qt::blue));
  TxButton B;
  B.SetImages(&Enabled);
  B.SetImagesDisabled(Disabled);
  B.SetImageIndex(0);
  // The button still points to the list here. It must drop the pointer by itself and, when
  // disabled, show the image from the normal list.
  delete Disabled;
  QCOMPARE(B.ImagesDisabled(), nullptr);
  B.setEnabled(false);
  QCOMPARE(ShownColor(B), QColor(Qt::red));
}

void XButtonTest::DropDownMenuOpensAtBottomLeft() {
  QWidget Form;
  Form.resize(300, 200);
  auto* B = new TxButton("More", &Form);
  B->setGeometry(20, 30, 110, 25);
  QMenu Menu;
  Menu.addAction("One");
  B->SetDropDownMenu(&Menu);
  int Clicks = 0;
  connect(B, &QPushButton::clicked, [&] { ++Clicks; });
  Form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&Form));
  // The press alone opens the menu, without waiting for the release, and the call comes back while
  // the menu is still open.
  QTest::mousePress(B, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QVERIFY(Menu.isVisible());
  // The menu's corner is the button's bottom left, one pixel further left; 25 is the button's
  // height.
  QCOMPARE(Menu.pos(), B->mapToGlobal(QPoint(-1, 25)));
  Menu.hide();
  QTest::mouseRelease(B, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mousePress(B, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QVERIFY(!Menu.isVisible());
}

void XButtonTest::SplitButtonDoesNotOpenTheMenu() {
  TxButton B("Split");
  QMenu Menu;
  Menu.addAction("One");
  B.SetDropDownMenu(&Menu);
  // In split mode a press on the button's main part must leave the attached menu closed.
  B.SetSplitButton(true);
  B.show();
  QTest::mousePress(&B, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QVERIFY(!Menu.isVisible());
  QTest::mouseRelease(&B, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

void XButtonTest::StringsHolderCopiesLines() {
  TxStringsHolder Sh;
  TStringList Lines{u"\\\\tag}\\\\", u"second"};
  // The holder takes a copy, so the line added to Lines afterwards does not reach it. Strings() in
  // turn gives access to the holder's own list, and a line pushed through it stays.
  Sh.SetStrings(Lines);
  Lines.push_back(u"not in the holder");
  QCOMPARE(Sh.Strings().size(), size_t(2));
  Sh.Strings().push_back(u"added by the engine");
  QCOMPARE(Sh.Strings().size(), size_t(3));
  QVERIFY(Sh.Strings()[2] == u"added by the engine");
}

void XButtonTest::DefaultBackgroundComesFromTheStyle() {
  QPalette P = QApplication::palette();
  P.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
  // The palette must be in place before InitKitStyleColors reads it. It is application-wide and is
  // not restored, so a test added after this one would see it.
  QApplication::setPalette(P);
  OlvexCompConfig.xGroupBoxCfg.DefaultBkColor = clBtnFace;
  InitKitStyleColors();
  // The start value clBtnFace is replaced by the style's Window colour, not by its Button colour.
  QCOMPARE(OlvexCompConfig.xGroupBoxCfg.DefaultBkColor, RgbColor(0x12, 0x34, 0x56));
  QCOMPARE(ColorToQColor(RgbColor(0x12, 0x34, 0x56)), QColor(0x12, 0x34, 0x56));
  QCOMPARE(ColorToQColor(clBtnFace), P.color(QPalette::Button));
  // clNone has no colour to map to and gives an invalid QColor.
  QVERIFY(!ColorToQColor(clNone).isValid());
}

QTEST_MAIN(XButtonTest)
#include "xbutton_qtest.moc"
