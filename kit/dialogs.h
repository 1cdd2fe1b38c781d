// The shared progress window, the message dialogs, the screen cursor and scaling to the
// screen's resolution, and the Qt implementation of the UI-services seam (platform/ui.h).
// The wrappers AskYesNo, ShowErrorMessage, ShowErrorWithTitle, ShowProgressText(Message) and
// ShowProgressWithAbort(Message, OnAbort) of platform/ui.h reach these once
// InstallQtUiServices has run.
#pragma once

#include <QFont>
#include <QString>
#include <exception>
#include <functional>
#include <vector>

#include "platform/ui.h"
#include "platform/variant.h"

class QWidget;
class QProgressBar;

// Call once after the QApplication exists: reads the style's colours into the library
// configuration and installs the Qt dialogs and progress window as the UI services.
void InstallQtUiServices();

// Shows or updates the one shared progress window with Message; an empty Message closes it.
// Control (or nullptr) is what the window is centred over; once placed over a control the
// window keeps its place for later updates. Percent -1 hides the bar. With OnAbort an "Abort"
// link is shown and calls it when clicked. Every call repaints the window and lets pending
// input through once, which is when OnAbort can run.
void ShowProgress(const QString& Message, QWidget* Control, int Percent,
                  std::function<void()> OnAbort);
void ShowProgressText(const QString& Message, QWidget* Control);
void ShowProgressWithAbort(const QString& Message, QWidget* Control, std::function<void()> OnAbort);
// The progress window while it exists, else nullptr.
QWidget* ProgressWindow();
// Sets the bar so that it shows Position at once rather than animating towards it.
void SetProgressBarPosition(QProgressBar* Bar, int Position, int Maximum);

// Builds and runs a modal message dialog: Kind 0..4 (none, information, question, warning,
// error), ButtonSet 0..5, Items (help context integer, "^C" caption, "@1".."@3" button
// captions, text lines with style prefixes). Returns the modal result (1 OK, 2 Cancel,
// 6 Yes, 7 No; 2 when closed from the title bar).
int ShowMessageDialog(int Kind, int ButtonSet, const std::vector<TVariant>& Items, bool WordWrap);
// Nothing once the application is terminating; else a warning sound and an error box with
// "Error description:" and the message; Terminate then asks the application to quit.
void ShowExceptionDialog(const QString& Title, const QString& Message, bool Terminate);
void ShowExceptionDialog(const QString& Title, const std::exception& E, bool Terminate);
// The rich labels of the dialogs and the progress window take a text starting with "<html>"
// or "<qt>" as markup (a link calls xDlg_AnchorClick with its target); any other text is shown
// exactly as given.
bool IsMarkupText(const QString& Text);

// Whether the application is on its way out (set by a terminating exception dialog and when
// the event loop ends).
bool ApplicationTerminating();
void SetApplicationTerminating(bool Terminating);

// The active window when it is an ordinary or stay-on-top window, else nullptr (the
// application).
QWidget* DialogOwnerForm();

enum TCursor { crDefault, crArrow, crHourGlass, crAppStart, crHandPoint, crIBeam, crCross };
// Each returns the previous screen cursor.
TCursor SetScreenCursor(TCursor Cursor);
TCursor BeginBusyCursor();
TCursor SetDefaultCursor();
TCursor ScreenCursor();

// Logical dots per inch of the primary screen (96 without a screen).
int ScreenDpi();
int ScaleByScreenDpi(int Pixels);
// The configured dialog face, 11 pixels high at 96 dpi, scaled.
QFont DialogFont();
void SetDialogFontHeight(QFont& Font);
// Height times Numerator / Denominator.
void ScaleFontHeight(QFont& Font, int Numerator, int Denominator);
