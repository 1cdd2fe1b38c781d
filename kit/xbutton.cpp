/*
 * A push button whose picture comes from image lists by index. The setters and a change of the
 * enabled state all lead to UpdateImage, which rebuilds the icon from scratch. Adding a picture to
 * a list notifies no button, so fill the list before handing it over.
 */
#include "kit/xbutton.h"

#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>

int TImageList::Add(const QPixmap& Image) {
  FImages.push_back(Image);
  return int(FImages.size()) - 1;
}

// An index out of range, such as -1, gives a null pixmap, which UpdateImage turns into no icon.
QPixmap TImageList::Image(int Index) const {
  if (Index < 0 || Index >= Count()) return QPixmap();
  return FImages[Index];
}

TxButton::TxButton(QWidget* Parent) : QPushButton(Parent) {}
TxButton::TxButton(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent) {}

void TxButton::SetImages(TImageList* List) {
  FImagesEnabled = List;
  UpdateImage();
}

void TxButton::SetImagesDisabled(TImageList* List) {
  FImagesDisabled = List;
  UpdateImage();
}

void TxButton::SetImageIndex(int Index) {
  FImageIndex = Index;
  UpdateImage();
}

// The enabled list while enabled, the disabled list (when there is one) while disabled.
void TxButton::UpdateImage() {
  TImageList* List = FImagesEnabled;
  if (!List) {
    setIcon(QIcon());
    return;
  }
  if (!isEnabled() && FImagesDisabled) List = FImagesDisabled;
  const QPixmap Image = List->Image(FImageIndex);
  if (Image.isNull()) {
    setIcon(QIcon());
    return;
  }
  // The same image for every icon mode, so that Qt does not grey it out by itself.
  QIcon Icon;
  Icon.addPixmap(Image, QIcon::Normal);
  Icon.addPixmap(Image, QIcon::Disabled);
  setIcon(Icon);
  setIconSize(QSize(List->Width(), List->Height()));
}

void TxButton::changeEvent(QEvent* Event) {
  // isEnabled() already returns the new state when this event arrives.
  if (Event->type() == QEvent::EnabledChange) UpdateImage();
  QPushButton::changeEvent(Event);
}

void TxButton::mousePressEvent(QMouseEvent* Event) {
  // popup() returns at once, unlike exec(), so the normal press handling still follows. A split
  // button does not open its menu here.
  if (Event->button() == Qt::LeftButton && FDropDownMenu && !FSplitButton)
    FDropDownMenu->popup(mapToGlobal(QPoint(-1, height())));
  QPushButton::mousePressEvent(Event);
}
