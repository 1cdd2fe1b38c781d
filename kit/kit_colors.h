// Conversion between the configuration's integer colours and Qt colours, and the start-up step
// that reads the active style.
#pragma once

#include <QColor>

#include "kitcfg/OlvexCompGlobalCfg.h"

// A $BBGGRR colour, or a system colour resolved through the application palette. clNone gives
// an invalid QColor.
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor& Color);

// Fills OlvexCompConfig.xGroupBoxCfg.DefaultBkColor from the active style's window background
// (drawn into a 128 x 128 image and read at its centre), the button face when the style draws
// nothing. Needs a QApplication; InstallQtUiServices calls it.
void InitKitStyleColors();
