// The modal message dialog: a dialog form with an icon, one label per text line and the
// buttons of the chosen set, placed by LayoutMessageDialog (kit/dialog_layout.h).
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cmath>

#include "kit/dialog_layout.h"
#include "kit/dialogs.h"
#include "kitcfg/OlvexCompGlobalCfg.h"

namespace {

// Only adds attributes: a flag that is off leaves the base font's own setting. SizeAdd is in
// points, so a font sized in pixels gets it converted: 2 points at 96 dpi are 2.67 and add 3
// pixels.
void ApplyStyle(QFont& Font, const TStyledText& S) {
  if (S.Bold) Font.setBold(true);
  if (S.Italic) Font.setItalic(true);
  if (S.Underline) Font.setUnderline(true);
  if (S.SizeAdd != 0) {
    if (Font.pixelSize() > 0)
      Font.setPixelSize(Font.pixelSize() + int(std::lround(S.SizeAdd * ScreenDpi() / 72.0)));
    else
      Font.setPointSize(Font.pointSize() + S.SizeAdd);
  }
}

// Ends in one of two ways: a button's click calls done with that button's result, or the title
// bar's close button gives 2. Escape takes the first way, through CancelButton, which
// ShowMessageDialog sets while it creates the buttons.
class TxDlgForm : public QDialog {
 public:
  TxDlgForm(QWidget* Owner, const TDialogButtonSet& Set)
      : QDialog(Owner, Set.NoTitleBarButtons
                           ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           : Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
        FSet(Set) {
    setObjectName("TxDlgForm");
  }
  int HelpContext = 0;
  QPushButton* CancelButton = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override {
    // Without a close button, a close request from the system is refused too, so the user has to
    // answer with a button.
    if (FSet.NoTitleBarButtons) {
      Event->ignore();
      return;
    }
    Event->accept();
    done(2);
  }
  // Escape presses the cancel button; a set without one ignores it.
  void reject() override {
    if (CancelButton) CancelButton->click();
  }
  void keyPressEvent(QKeyEvent* Event) override {
    // A help context of 0 means none, and F1 then goes to QDialog like other keys.
    if (Event->key() == Qt::Key_F1 && HelpContext != 0) {
      DoProcOnHelp(this, HelpContext);
      return;
    }
    QDialog::keyPressEvent(Event);
  }

 private:
  TDialogButtonSet FSet;
};

QIcon KindIcon(int Kind) {
  QStyle* S = QApplication::style();
  switch (Kind) {
    case 1:
      return S->standardIcon(QStyle::SP_MessageBoxInformation);
    case 2:
      return S->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 3:
      return S->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
      return S->standardIcon(QStyle::SP_MessageBoxCritical);
  }
}

QIcon ButtonImage(int Index) {
  QStyle* S = QApplication::style();
  switch (Index) {
    case 0:
      return S->standardIcon(QStyle::SP_DialogOkButton);
    case 1:
      return S->standardIcon(QStyle::SP_DialogCancelButton);
    case 2:
      return S->standardIcon(QStyle::SP_DialogNoButton);
    default:
      return QIcon();
  }
}

// Indexed directly by Kind; slot 0 only pads the table, so Kind must be checked to be 1 to 4
// first.
const char* const IconNames[] = {"", "imgI", "imgQ", "imgW", "imgE"};

}  // namespace

// Looks only at the very start: a leading space or a tag further on leaves the text plain, and its
// angle brackets are shown as typed.
bool IsMarkupText(const QString& Text) {
  return Text.startsWith("<html>", Qt::CaseInsensitive) ||
         Text.startsWith("<qt>", Qt::CaseInsensitive);
}

// Runs in a fixed order: parse the items, create the icon and labels, let the layout measure them,
// then place them and create the buttons. Labels must exist before the layout because it measures
// through them, while for buttons it is given only the count. All widgets are children of the
// local Dialog and go with it. Blocks until the dialog ends and returns the value passed to done.
int ShowMessageDialog(int Kind, int ButtonSet, const std::vector<TVariant>& Items, bool WordWrap) {
  const TDialogButtonSet Set = DialogButtonSet(ButtonSet);
  const TDialogContent Content = ParseDialogItems(Items, int(Set.Buttons.size()));

  TxDlgForm Dialog(DialogOwnerForm(), Set);
  Dialog.setFont(DialogFont());
  Dialog.setWindowTitle(QString::fromStdU16String(DialogKindCaption(Kind)));
  if (Content.Caption) Dialog.setWindowTitle(QString::fromStdU16String(*Content.Caption));
  Dialog.HelpContext = Content.HelpContext;

  TDialogLayoutInput In;
  In.ClientWidth = ScaleByScreenDpi(400);
  In.MinButtonsTop = ScaleByScreenDpi(60);
  // QRect::right() is the last pixel inside, so 1 is added to get an exclusive edge: a desktop of
  // pixels 0 to 1919 gives 1920.
  In.DesktopRight = QGuiApplication::primaryScreen()
                        ? QGuiApplication::primaryScreen()->availableVirtualGeometry().right() + 1
                        : 1920;
  In.ButtonCount = int(Set.Buttons.size());
  In.WidthFromDialog = Set.WidthFromDialog;

  QLabel* Icon = nullptr;
  // Any other Kind gets no icon, and the check keeps the IconNames index in range.
  if (Kind >= 1 && Kind <= 4) {
    Icon = new QLabel(&Dialog);
    Icon->setObjectName(IconNames[Kind]);
    Icon->setPixmap(KindIcon(Kind).pixmap(48, 48));
    Icon->resize(48, 48);
    In.HasIcon = true;
    In.IconWidth = Icon->width();
  }

  std::vector<QLabel*> Labels;
  for (size_t i = 0; i < Content.Lines.size(); ++i) {
    const TStyledText& Line = Content.Lines[i];
    auto* Label = new QLabel(&Dialog);
    Label->setObjectName(QString("Line%1").arg(i + 1));
    QFont F = Dialog.font();
    ApplyStyle(F, Line);
    Label->setFont(F);
    const QString Text = QString::fromStdU16String(Line.Text);
    Label->setTextFormat(IsMarkupText(Text) ? Qt::RichText : Qt::PlainText);
    Label->setText(Text);
    Label->setWordWrap(WordWrap);
    QObject::connect(Label, &QLabel::linkActivated, Label, [Label](const QString& Link) {
      if (OlvexCompConfig.xDBToolCfg.xDlg_AnchorClick)
        OlvexCompConfig.xDBToolCfg.xDlg_AnchorClick(Label, Link.toStdU16String());
    });
    Labels.push_back(Label);
    // Measures the finished label, so font, text and wrapping must be set before the layout runs.
    // A wrapped line takes the whole width offered; heightForWidth may give no positive height,
    // and the size hint's height then stands in. An unwrapped line ignores the width and reports
    // its natural size.
    In.Lines.push_back([Label, WordWrap](int Width) {
      if (WordWrap) {
        const int H = Label->heightForWidth(Width);
        return TSize{Width, H > 0 ? H : Label->sizeHint().height()};
      }
      const QSize S = Label->sizeHint();
      return TSize{S.width(), S.height()};
    });
  }

  const TDialogLayout L = LayoutMessageDialog(In);
  if (Icon) Icon->move(L.Icon.X, L.Icon.Y);
  for (size_t i = 0; i < Labels.size(); ++i) {
    const TRect& R = L.Lines[i];
    Labels[i]->setGeometry(R.Left, R.Top, R.Width(), R.Height());
  }
  for (size_t k = 0; k < Set.Buttons.size(); ++k) {
    const TDialogButtonDef& Def = Set.Buttons[k];
    auto* Button = new QPushButton(&Dialog);
    Button->setObjectName(QString("Button%1").arg(k + 1));
    QString Caption = QString::fromStdU16String(Def.Caption);
    // An own caption replaces the set's text and brings its styling; the index relies on
    // ButtonCaptions having an entry for each button of the set.
    if (const auto& Own = Content.ButtonCaptions[k]) {
      Caption = QString::fromStdU16String(Own->Text);
      QFont F = Dialog.font();
      ApplyStyle(F, *Own);
      Button->setFont(F);
    }
    Button->setText(Caption);
    if (Def.ImageIndex >= 0) {
      Button->setIcon(ButtonImage(Def.ImageIndex));
      Button->setIconSize(QSize(24, 24));
    }
    const TRect& R = L.Buttons[k];
    Button->setGeometry(R.Left, R.Top, R.Width(), R.Height());
    // Push buttons in a QDialog are auto-default, so Enter would follow the focus; turning that
    // off leaves Enter to the set's default button.
    Button->setAutoDefault(false);
    Button->setDefault(Def.Default);
    if (Def.Cancel) Dialog.CancelButton = Button;
    const int Result = Def.ModalResult;
    // Result is captured by value because it ends with this loop pass; Dialog outlives its
    // buttons, so a reference will do.
    QObject::connect(Button, &QPushButton::clicked, &Dialog,
                     [&Dialog, Result] { Dialog.done(Result); });
  }
  Dialog.setFixedSize(L.ClientWidth, L.ClientHeight);

  // A busy cursor would otherwise stay over the dialog; it comes back once exec returns.
  const TCursor Previous = SetDefaultCursor();
  const int Result = Dialog.exec();
  SetScreenCursor(Previous);
  return Result;
}

void ShowExceptionDialog(const QString& Title, const QString& Message, bool Terminate) {
  if (ApplicationTerminating()) return;
  QApplication::beep();
  const std::u16string Text = u"Error description:\r\n" + Message.toStdU16String();
  if (!Title.isEmpty())
    ShowMessageDialog(4, 0, {TVariant(u"^B" + Title.toStdU16String()), TVariant(Text)}, true);
  else
    ShowMessageDialog(4, 0, {TVariant(Text)}, true);
  // The flag is set after the dialog has closed: set earlier, it would suppress this very message,
  // and from here on it silences further ones.
  if (Terminate) {
    SetApplicationTerminating(true);
    QCoreApplication::quit();
  }
}

void ShowExceptionDialog(const QString& Title, const std::exception& E, bool Terminate) {
  ShowExceptionDialog(Title, QString::fromUtf8(E.what()), Terminate);
}
