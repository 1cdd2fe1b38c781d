// TxButton: a push button with a second image list for its disabled state and an optional
// drop-down menu; TImageList: a list of same-sized images the buttons share.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <vector>

class TImageList : public QObject {
  Q_OBJECT
 public:
  explicit TImageList(int Width = 16, int Height = 16, QObject* Owner = nullptr)
      : QObject(Owner), FWidth(Width), FHeight(Height) {}
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return int(FImages.size()); }
  // Returns the new image's index.
  int Add(const QPixmap& Image);
  // An empty pixmap for an index out of range.
  QPixmap Image(int Index) const;

 private:
  int FWidth, FHeight;
  std::vector<QPixmap> FImages;
};

class TxButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TxButton(QWidget* Parent = nullptr);
  explicit TxButton(const QString& Caption, QWidget* Parent = nullptr);

  // The ordinary image list; it is the one shown while enabled. The lists stay their owners';
  // a destroyed list is forgotten.
  TImageList* Images() const { return FImagesEnabled; }
  void SetImages(TImageList* List);
  TImageList* ImagesDisabled() const { return FImagesDisabled; }
  void SetImagesDisabled(TImageList* List);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Index);
  // A menu opened at the button's bottom-left corner when the left button is pressed (not
  // for a split button).
  QMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(QMenu* Menu) { FDropDownMenu = Menu; }
  bool SplitButton() const { return FSplitButton; }
  void SetSplitButton(bool V) { FSplitButton = V; }

 protected:
  void changeEvent(QEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;

 private:
  void UpdateImage();
  QPointer<TImageList> FImagesEnabled;
  QPointer<TImageList> FImagesDisabled;
  int FImageIndex = -1;
  QPointer<QMenu> FDropDownMenu;
  bool FSplitButton = false;
};
