/*
 * Keeps the one installed set of user-interface services and supplies the headless fallback. The
 * free functions reach it through Ui() at each call, so a replacement made by SetUiServices takes
 * effect from the next call on.
 */
#include "platform/ui.h"

#include <iostream>

#include "platform/utf.h"

namespace {

std::shared_ptr<TUiServices>& Installed() {
  static std::shared_ptr<TUiServices> Services = std::make_shared<TUiServices>();
  return Services;
}

}  // namespace

void TUiServices::ShowProgress(const std::u16string&, int, std::function<void()>) {}

int TUiServices::ShowMessageDialog(int Kind, int ButtonSet, const std::vector<TVariant>& Items,
                                   bool) {
  (void)Kind;
  for (const TVariant& Item : Items)
    if (Item.Type() == vtString && Item.Str().rfind(u"^C", 0) != 0 &&
        Item.Str().rfind(u"@", 0) != 0)
      std::cerr << ToUtf8(Item.Str()) << '\n';
  // Nobody can answer here, so the reply is the declining one where there is a choice: AskYesNo
  // passes set 2 and gets mrNo.
  switch (ButtonSet) {
    case 2:
    case 3:
    case 4:
    case 5:
      return mrNo;
    case 1:
      return mrCancel;
    default:
      return mrOk;
  }
}

void TUiServices::ShowExceptionDialog(const std::u16string& Title, const std::u16string& Message,
                                      bool) {
  std::u16string Text = u"Error description:\r\n" + Message;
  if (Title.empty())
    ShowErrorMessage(Text, true);
  else
    ShowErrorWithTitle(Title, Text, true);
}

TUiServices& Ui() {
  return *Installed();
}

std::shared_ptr<TUiServices> SetUiServices(std::shared_ptr<TUiServices> Services) {
  if (!Services) Services = std::make_shared<TUiServices>();
  // After the swap the parameter holds the previous services, and returning it hands their
  // ownership to the caller, who can install them again later.
  std::swap(Installed(), Services);
  return Services;
}

int AskYesNo(const std::u16string& Text, bool WordWrap) {
  return Ui().ShowMessageDialog(2, 2, {TVariant(Text)}, WordWrap);
}

int ShowErrorMessage(const std::u16string& Text, bool WordWrap) {
  return Ui().ShowMessageDialog(4, 0, {TVariant(Text)}, WordWrap);
}

int ShowErrorWithTitle(const std::u16string& Title, const std::u16string& Text, bool WordWrap) {
  return Ui().ShowMessageDialog(4, 0, {TVariant(u"^B" + Title), TVariant(Text)}, WordWrap);
}

void ShowProgressText(const std::u16string& Message) {
  Ui().ShowProgress(Message, -1, nullptr);
}

void ShowProgressWithAbort(const std::u16string& Message, std::function<void()> OnAbort) {
  Ui().ShowProgress(Message, -1, std::move(OnAbort));
}
