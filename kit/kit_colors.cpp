/*
 * Converts between integer colours and QColor, and takes the group box's default background from
 * the active style. System colours are looked up in the application palette at each call, while
 * InitKitStyleColors stores a fixed result in the shared OlvexCompConfig, which follows a later
 * style change only if it runs again.
 */
#include "kit/kit_colors.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

QColor ColorToQColor(TColor Color) {
  if (Color == clNone) return QColor();
  // The low byte selects the palette role; an index not listed gets the window colour.
  if ((Color & clSystemColor) == clSystemColor) {
    const QPalette P = QApplication::palette();
    switch (Color & 0xFF) {
      case 5:
        return P.color(QPalette::Base);
      case 6:
        return P.color(QPalette::WindowText);
      case 8:
        return P.color(QPalette::Text);
      case 15:
        return P.color(QPalette::Button);
      case 16:
        return P.color(QPalette::Dark);
      case 20:
        return P.color(QPalette::Light);
      case 24:
        return P.color(QPalette::ToolTipBase);
      default:
        return P.color(QPalette::Window);
    }
  }
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& Color) {
  // Keeps "no colour" intact in both directions; alpha is dropped for valid colours.
  if (!Color.isValid()) return clNone;
  return RgbColor(Color.red(), Color.green(), Color.blue());
}

void InitKitStyleColors() {
  TColor Result = QColorToColor(QApplication::palette().color(QPalette::Button));
  if (QStyle* Style = QApplication::style()) {
    QImage Image(128, 128, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    {
      // The inner block destroys the painter, which ends painting before the pixel is read.
      QPainter Painter(&Image);
      QStyleOption Option;
      Option.rect = Image.rect();
      Option.palette = QApplication::palette();
      Painter.fillRect(Option.rect, Option.palette.brush(QPalette::Window));
      Style->drawPrimitive(QStyle::PE_Widget, &Option, &Painter);
    }
    const QColor Pixel = Image.pixelColor(64, 64);
    // A pixel that is not fully opaque would mix in the transparent fill, so the button colour
    // stays.
    if (Pixel.alpha() == 255) Result = QColorToColor(Pixel);
  }
  OlvexCompConfig.xGroupBoxCfg.DefaultBkColor = Result;
}
