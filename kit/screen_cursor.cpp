// The screen cursor, the screen's resolution and the dialog font.
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "kit/dialog_layout.h"
#include "kit/dialogs.h"
#include "kitcfg/OlvexCompGlobalCfg.h"

namespace {

TCursor CurrentCursor = crDefault;
bool Terminating = false;

Qt::CursorShape ShapeOf(TCursor Cursor) {
  switch (Cursor) {
    case crHourGlass:
      return Qt::WaitCursor;
    case crAppStart:
      return Qt::BusyCursor;
    case crHandPoint:
      return Qt::PointingHandCursor;
    case crIBeam:
      return Qt::IBeamCursor;
    case crCross:
      return Qt::CrossCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace

// The screen cursor is one override cursor of the application, present while the cursor is
// anything but the default, so that other overrides stay untouched.
TCursor SetScreenCursor(TCursor Cursor) {
  const TCursor Previous = CurrentCursor;
  // Requests are not counted: two calls for crHourGlass are undone by a single return to
  // crDefault.
  if (Cursor == Previous) return Previous;
  // Without a QApplication there is no cursor to change, and only the value is remembered.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    if (Cursor == crDefault)
      QApplication::restoreOverrideCursor();
    else if (Previous == crDefault)
      QApplication::setOverrideCursor(QCursor(ShapeOf(Cursor)));
    else
      QApplication::changeOverrideCursor(QCursor(ShapeOf(Cursor)));
  }
  CurrentCursor = Cursor;
  return Previous;
}

TCursor BeginBusyCursor() {
  return SetScreenCursor(crHourGlass);
}
TCursor SetDefaultCursor() {
  return SetScreenCursor(crDefault);
}
TCursor ScreenCursor() {
  return CurrentCursor;
}

bool ApplicationTerminating() {
  return Terminating;
}
void SetApplicationTerminating(bool Value) {
  Terminating = Value;
}

// Tool windows and popups are passed over, so the progress window does not become the owner of a
// dialog that would vanish with it. Null leaves the dialog without a parent.
QWidget* DialogOwnerForm() {
  QWidget* Active = QApplication::activeWindow();
  if (!Active) return nullptr;
  const Qt::WindowType Type = Active->windowType();
  if (Type == Qt::Window || Type == Qt::Dialog) return Active;
  return nullptr;
}

int ScreenDpi() {
  if (QScreen* Screen = QGuiApplication::primaryScreen())
    return int(std::lround(Screen->logicalDotsPerInch()));
  return 96;
}

int ScaleByScreenDpi(int Pixels) {
  return ScaleByDpi(Pixels, ScreenDpi());
}

// Sizes the font in pixels, after which pointSize() is -1; code that resizes it has to check
// pixelSize() first, as ScaleFontHeight does.
void SetDialogFontHeight(QFont& Font) {
  Font.setPixelSize(ScaleByScreenDpi(11));
}

// Multiplies before dividing to keep precision: 11 pixels by 3/2 give 16, whereas 3/2 alone would
// truncate to 1. The result is held at 1 or more because Qt rejects a pixel size of 0. A zero
// denominator leaves the font as it is.
void ScaleFontHeight(QFont& Font, int Numerator, int Denominator) {
  if (Denominator == 0) return;
  if (Font.pixelSize() > 0)
    Font.setPixelSize(std::max(1, Font.pixelSize() * Numerator / Denominator));
  else if (Font.pointSizeF() > 0)
    Font.setPointSizeF(Font.pointSizeF() * Numerator / Denominator);
}

QFont DialogFont() {
  QFont Font(QString::fromStdU16String(OlvexCompConfig.xDBToolCfg.xDlg_DefaultFont));
  if (OlvexCompConfig.xDBToolCfg.xDlg_DefaultSize > 0)
    Font.setPointSize(OlvexCompConfig.xDBToolCfg.xDlg_DefaultSize);
  SetDialogFontHeight(Font);
  return Font;
}
