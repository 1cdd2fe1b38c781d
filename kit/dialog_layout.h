// The message dialog's rules without widgets: scaling to the screen's resolution, the style
// prefixes of a text, the kinds and button sets, the reading of the items and the placement
// arithmetic. kit/message_dialog.cpp builds the Qt dialog from what these return.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit_types.h"
#include "platform/variant.h"

// Pixels at 96 dpi scaled to Dpi, to the nearest integer (a half to the even neighbour).
int ScaleByDpi(int Pixels, int Dpi);

// A text after its leading style prefixes ("^B" bold, "^I" italic, "^U" underline, "^L" two
// points larger, "^X" four points larger; a caret with any other character is dropped),
// trimmed of surrounding blanks.
struct TStyledText {
  bool Bold = false, Italic = false, Underline = false;
  int SizeAdd = 0;
  std::u16string Text;
  bool operator==(const TStyledText&) const = default;
};
TStyledText ParseStylePrefixes(std::u16string_view S);

// Caption of a dialog kind (0 none, 1 information, 2 question, 3 warning, 4 error).
std::u16string DialogKindCaption(int Kind);

struct TDialogButtonDef {
  std::u16string Caption;
  int ImageIndex;  // -1 for none
  int ModalResult;
  bool Default;
  bool Cancel;
};
struct TDialogButtonSet {
  std::vector<TDialogButtonDef> Buttons;
  bool NoTitleBarButtons;
  bool WidthFromDialog;
};
// Sets 0..5; anything else is treated as set 0.
TDialogButtonSet DialogButtonSet(int ButtonSet);

// What the items of a dialog ask for.
struct TDialogContent {
  int HelpContext = 0;
  std::optional<std::u16string> Caption;         // "^C"
  std::optional<TStyledText> ButtonCaptions[3];  // "@1".."@3"
  std::vector<TStyledText> Lines;                // every other text
};
// Button captions for buttons the set does not have are ignored.
TDialogContent ParseDialogItems(const std::vector<TVariant>& Items, int ButtonCount);

struct TDialogLayoutInput {
  int ClientWidth = 400;   // already scaled
  int MinButtonsTop = 60;  // already scaled
  bool HasIcon = false;
  int IconWidth = 48;
  int DesktopRight = 1920;
  // For each text line: given the width it is offered, the size the label takes (a label
  // without word wrap keeps its text's width).
  std::vector<std::function<TSize(int Width)>> Lines;
  int ButtonCount = 1;
  bool WidthFromDialog = false;
  int ButtonHeight = 38;
};
struct TDialogLayout {
  TPoint Icon;
  std::vector<TRect> Lines;
  std::vector<TRect> Buttons;
  int ClientWidth = 0;
  int ClientHeight = 0;
};
TDialogLayout LayoutMessageDialog(const TDialogLayoutInput& In);

// Top-left of a window WinW x WinH centred over a control at (X, Y) of size CtlW x CtlH;
// divisions truncate toward zero.
TPoint CenterOver(int X, int Y, int CtlW, int CtlH, int WinW, int WinH);
