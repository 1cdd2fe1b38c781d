// The message dialog's rules without widgets: scaling, style prefixes, items, button sets and
// the placement arithmetic.
#include "kit/dialog_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogLayout, ScaleByDpiRoundsHalvesToEven) {
  const struct {
    int Pixels, Dpi, Expected;
  } Cases[] = {
      {400, 96, 400},  {400, 120, 500}, {11, 120, 14},  // 13.75
      {300, 144, 450}, {1, 144, 2},                     // 1.5 -> 2
      {3, 144, 4},                                      // 4.5 -> 4
      {5, 144, 8},                                      // 7.5 -> 8
      {60, 120, 75},   {11, 96, 11},    {10, 72, 8},    // 7.5 -> 8
      {14, 72, 10},                                     // 10.5 -> 10
  };
  for (const auto& c : Cases)
    EXPECT_EQ(ScaleByDpi(c.Pixels, c.Dpi), c.Expected) << c.Pixels << " at " << c.Dpi;
}

// Codes are taken off the front one after another until the text no longer starts with a caret and
// a letter, and what is left is trimmed. An unknown or lower-case code is removed without setting
// a style and the scan goes on, so ^Q^B still ends up bold. A lone caret, or a code in the middle
// of the text, stays as text.
TEST(DialogLayout, StylePrefixes) {
  const struct {
    const char16_t* In;
    TStyledText Expected;
  } Cases[] = {
      {u"^B^IWarning text", {true, true, false, 0, u"Warning text"}},
      {u"^U  under  ", {false, false, true, 0, u"under"}},
      {u"^L^Xbig", {false, false, false, 6, u"big"}},
      {u"^bsmall b is dropped", {false, false, false, 0, u"small b is dropped"}},
      {u"^Q^Bbold after unknown", {true, false, false, 0, u"bold after unknown"}},
      {u"plain ^B inside", {false, false, false, 0, u"plain ^B inside"}},
      {u"^", {false, false, false, 0, u"^"}},
      {u"  ", {}},
  };
  for (const auto& c : Cases) EXPECT_EQ(ParseStylePrefixes(c.In), c.Expected);
}

// Results lists the modal results in button order and CancelIndex is a zero-based position. Sets 2
// and 4 have no cancel button, and those same sets ask for no title bar buttons. Sets 4 and 5
// repeat the results of 2 and 3 but take the button width from the dialog.
TEST(DialogLayout, ButtonSets) {
  const struct {
    int Set;
    std::vector<int> Results;
    int CancelIndex;  // -1 none
    bool NoTitleBarButtons, WidthFromDialog;
  } Cases[] = {
      {0, {1}, 0, false, false},       {1, {1, 2}, 1, false, false}, {2, {6, 7}, -1, true, false},
      {3, {6, 7, 2}, 2, false, false}, {4, {6, 7}, -1, true, true},  {5, {6, 7, 2}, 2, false, true},
  };
  for (const auto& c : Cases) {
    const TDialogButtonSet S = DialogButtonSet(c.Set);
    std::vector<int> Results;
    // Stays -1 when no button of the set is marked Cancel, which matches the "none" value in the
    // table.
    int Cancel = -1;
    for (size_t i = 0; i < S.Buttons.size(); ++i) {
      Results.push_back(S.Buttons[i].ModalResult);
      if (S.Buttons[i].Cancel) Cancel = int(i);
    }
    EXPECT_EQ(Results, c.Results) << "set " << c.Set;
    EXPECT_EQ(Cancel, c.CancelIndex) << "set " << c.Set;
    EXPECT_EQ(S.NoTitleBarButtons, c.NoTitleBarButtons) << "set " << c.Set;
    EXPECT_EQ(S.WidthFromDialog, c.WidthFromDialog) << "set " << c.Set;
  }
  EXPECT_EQ(DialogButtonSet(3).Buttons[0].Caption, u"&Yes");
  EXPECT_EQ(DialogButtonSet(3).Buttons[2].ImageIndex, 1);
  EXPECT_EQ(DialogButtonSet(2).Buttons[1].ImageIndex, 2);
  // Set 4 brings neither caption nor image; its captions are expected from items such as "@1Save".
  EXPECT_TRUE(DialogButtonSet(4).Buttons[0].Caption.empty());
  EXPECT_EQ(DialogButtonSet(4).Buttons[0].ImageIndex, -1);
  EXPECT_TRUE(DialogButtonSet(1).Buttons[0].Default);
}

// The type of an item decides its role: the integer becomes the help context, while the bool and
// the double are dropped without adding a line. The second argument is the number of buttons, so
// "@3" has no button to go to.
TEST(DialogLayout, ItemsInOrder) {
  const std::vector<TVariant> Items = {
      TVariant(u"^C  My caption  "), TVariant(42),
      TVariant(u"^Bfirst line"),     TVariant(true),
      TVariant(u"@2^INever"),        TVariant(u"@3Skipped: no third"),
      TVariant(u"second"),           TVariant(1.5),
      TVariant(u"@1  Always ")};
  const TDialogContent C = ParseDialogItems(Items, 2);
  EXPECT_EQ(C.HelpContext, 42);
  ASSERT_TRUE(C.Caption);
  EXPECT_EQ(*C.Caption, u"My caption");
  ASSERT_EQ(C.Lines.size(), 2u);
  EXPECT_EQ(C.Lines[0], (TStyledText{true, false, false, 0, u"first line"}));
  EXPECT_EQ(C.Lines[1].Text, u"second");
  // The slots are zero-based while the @ numbers start at 1. "@2" comes before "@1" in the list,
  // so the number and not the order must pick the slot.
  ASSERT_TRUE(C.ButtonCaptions[0]);
  EXPECT_EQ(C.ButtonCaptions[0]->Text, u"Always");
  ASSERT_TRUE(C.ButtonCaptions[1]);
  EXPECT_TRUE(C.ButtonCaptions[1]->Italic);
  EXPECT_EQ(C.ButtonCaptions[1]->Text, u"Never");
  EXPECT_FALSE(C.ButtonCaptions[2]);
}

TEST(DialogLayout, KindCaptions) {
  EXPECT_EQ(DialogKindCaption(0), u"");
  EXPECT_EQ(DialogKindCaption(1), u"Information");
  EXPECT_EQ(DialogKindCaption(2), u"Question");
  EXPECT_EQ(DialogKindCaption(3), u"Warning");
  EXPECT_EQ(DialogKindCaption(4), u"Error");
}

// A label that wraps to a fixed number of 13-pixel lines, or without wrap keeps a fixed width.
std::function<TSize(int)> Wrapping(int Lines) {
  return [Lines](int Width) { return TSize{Width, 13 * Lines}; };
}
// Ignores the width it is offered, which lets a test force a line wider than the client area.
std::function<TSize(int)> Fixed(int Width, int Height) {
  return [Width, Height](int) { return TSize{Width, Height}; };
}

TEST(DialogLayout, IconOneLineOneButton) {
  TDialogLayoutInput In;
  In.HasIcon = true;
  In.Lines = {Wrapping(1)};
  const TDialogLayout L = LayoutMessageDialog(In);
  EXPECT_EQ(L.Icon, (TPoint{10, 10}));
  ASSERT_EQ(L.Lines.size(), 1u);
  // x = 10 + 48 + 10, y = 18; width 400 - 68 - 10.
  EXPECT_EQ(L.Lines[0], (TRect{68, 18, 390, 31}));
  // y = 18 + 13 + 10 + 10 = 51, raised to 60.
  ASSERT_EQ(L.Buttons.size(), 1u);
  // One button is centred between the 10-pixel margins: 10 + (400 - 20 - 100) / 2 = 150. It is 38
  // high, so it ends at 98 and the client height adds 10 below it.
  EXPECT_EQ(L.Buttons[0], (TRect{150, 60, 250, 98}));
  EXPECT_EQ(L.ClientWidth, 400);
  EXPECT_EQ(L.ClientHeight, 108);
}

TEST(DialogLayout, NoTextStillLeavesRoomAboveButtons) {
  TDialogLayoutInput In;
  In.HasIcon = true;
  In.ButtonCount = 2;
  const TDialogLayout L = LayoutMessageDialog(In);
  EXPECT_EQ(L.ClientHeight, 60 + 38 + 10);
  // (400 - 20 - 200) / 3 = 60: buttons at 70 and 230.
  EXPECT_EQ(L.Buttons[0].Left, 70);
  EXPECT_EQ(L.Buttons[1].Left, 230);
}

TEST(DialogLayout, ManyLinesPushButtonsDown) {
  TDialogLayoutInput In;
  In.Lines = {Wrapping(2), Wrapping(3)};
  In.ButtonCount = 3;
  const TDialogLayout L = LayoutMessageDialog(In);
  // Without an icon the text starts at the left margin. Two lines of 13 end at 36, a gap of 10
  // follows, and three lines of 13 then run from 46 to 85.
  EXPECT_EQ(L.Lines[0], (TRect{10, 10, 390, 36}));
  EXPECT_EQ(L.Lines[1], (TRect{10, 46, 390, 85}));
  // y = 95 + 10 = 105; (400 - 20 - 300) / 4 = 20.
  EXPECT_EQ(L.Buttons[0], (TRect{30, 105, 130, 143}));
  EXPECT_EQ(L.Buttons[2], (TRect{270, 105, 370, 143}));
  EXPECT_EQ(L.ClientHeight, 153);
}

TEST(DialogLayout, WideUnwrappedLineWidensTheDialog) {
  TDialogLayoutInput In;
  In.Lines = {Fixed(600, 13), Wrapping(1)};
  In.ButtonCount = 2;
  In.WidthFromDialog = true;
  const TDialogLayout L = LayoutMessageDialog(In);
  // The client width grows to the line plus a margin on both sides: 10 + 600 + 10.
  EXPECT_EQ(L.ClientWidth, 620);
  EXPECT_EQ(L.Lines[0], (TRect{10, 10, 610, 23}));
  // The next line gets the wider client area.
  EXPECT_EQ(L.Lines[1].Width(), 600);
  // Width from the dialog: (620 - 50) / 2 = 285; (620 - 20 - 570) / 3 = 10.
  EXPECT_EQ(L.Buttons[0], (TRect{20, 66, 305, 104}));
  EXPECT_EQ(L.Buttons[1], (TRect{315, 66, 600, 104}));
}

TEST(DialogLayout, LineWiderThanDesktopIsCut) {
  TDialogLayoutInput In;
  In.DesktopRight = 1000;
  In.Lines = {Fixed(1500, 13)};
  const TDialogLayout L = LayoutMessageDialog(In);
  EXPECT_EQ(L.Lines[0].Width(), 1000 - 10 - 20);
  EXPECT_EQ(L.ClientWidth, 10 + 970 + 10);
}

TEST(DialogLayout, CenterOverTruncatesTowardZero) {
  // 737 - 300 = 437 halves to 218.5, cut to 218, and 100 + 218 = 318; vertically 50 + (504 - 120)
  // / 2 = 242.
  EXPECT_EQ(CenterOver(100, 50, 737, 504, 300, 120), (TPoint{318, 242}));
  // (100 - 301) / 2 = -100 (not -101).
  EXPECT_EQ(CenterOver(0, 0, 100, 20, 301, 121), (TPoint{-100, -50}));
}

}  // namespace
