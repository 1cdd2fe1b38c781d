// The user-interface services the engine and the settings file need, behind one registry.
// The default implementation is headless: no windows, messages go to stderr, a question
// answers No. The desktop program installs its Qt implementation at start-up; tests install
// a scripted one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/variant.h"

// Modal results as the dialogs return them.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class TUiServices {
 public:
  virtual ~TUiServices() = default;

  // Lets pending user input through once (abort links, repaint).
  virtual void ProcessPendingInput() {}

  // Shows or updates the shared progress window; an empty Message closes it. Percent -1 hides
  // the bar. OnAbort, when set, is offered as an "Abort" link and called from inside this
  // call (or a later ProcessPendingInput) when the user clicks it.
  virtual void ShowProgress(const std::u16string& Message, int Percent,
                            std::function<void()> OnAbort);

  // Hourglass on (true) or the default cursor (false).
  virtual void SetBusyCursor(bool Busy) { (void)Busy; }

  // Kind 0..4 (none, information, question, warning, error), button set 0..5, items as the
  // message dialog takes them (help context integers, "^C" caption, "@1".."@3" button
  // captions, style prefixes, text lines). Returns the modal result.
  virtual int ShowMessageDialog(int Kind, int ButtonSet, const std::vector<TVariant>& Items,
                                bool WordWrap);

  // Error box for an exception; nothing when the application is terminating.
  virtual void ShowExceptionDialog(const std::u16string& Title, const std::u16string& Message,
                                   bool Terminate);
};

// The installed services; never null (headless until something else is installed).
TUiServices& Ui();
// Installs Services (nullptr restores the headless default). Returns the previous one.
std::shared_ptr<TUiServices> SetUiServices(std::shared_ptr<TUiServices> Services);

// Wrappers with the dialogs' fixed kinds and button sets.
int AskYesNo(const std::u16string& Text, bool WordWrap = true);
int ShowErrorMessage(const std::u16string& Text, bool WordWrap = true);
int ShowErrorWithTitle(const std::u16string& Title, const std::u16string& Text,
                       bool WordWrap = true);
void ShowProgressText(const std::u16string& Message);
void ShowProgressWithAbort(const std::u16string& Message, std::function<void()> OnAbort);
