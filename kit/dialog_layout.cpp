/*
 * Works out a message dialog's content and geometry as plain values. ParseDialogItems sorts the
 * items into help context, captions and styled lines, and DialogButtonSet supplies the buttons and
 * their flags. LayoutMessageDialog then stacks icon, lines and buttons downwards, widening the
 * client area for long lines before it spaces the buttons.
 */
#include "kit/dialog_layout.h"

#include <cmath>

#include "platform/text.h"

int ScaleByDpi(int Pixels, int Dpi) {
  return int(std::nearbyint(double(Pixels) * Dpi / 96.0));
}

TStyledText ParseStylePrefixes(std::u16string_view S) {
  TStyledText R;
  // Prefixes add up, so "^L^XHi" gives SizeAdd 6 and the text "Hi". Trimming comes after the loop,
  // so a blank before a caret ends the prefixes, and a lone "^" stays as text.
  while (S.size() >= 2 && S[0] == u'^') {
    switch (S[1]) {
      case u'B':
        R.Bold = true;
        break;
      case u'I':
        R.Italic = true;
        break;
      case u'U':
        R.Underline = true;
        break;
      case u'L':
        R.SizeAdd += 2;
        break;
      case u'X':
        R.SizeAdd += 4;
        break;
      default:
        break;
    }
    S.remove_prefix(2);
  }
  R.Text = TrimAsciiSpace(S);
  return R;
}

std::u16string DialogKindCaption(int Kind) {
  switch (Kind) {
    case 1:
      return u"Information";
    case 2:
      return u"Question";
    case 3:
      return u"Warning";
    case 4:
      return u"Error";
    default:
      return u"";
  }
}

TDialogButtonSet DialogButtonSet(int ButtonSet) {
  enum : int { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };
  const TDialogButtonDef Ok{u"&Ok", 0, mrOk, true, false};
  const TDialogButtonDef Cancel{u"&Cancel", 1, mrCancel, false, true};
  const TDialogButtonDef Yes{u"&Yes", 0, mrYes, false, false};
  const TDialogButtonDef No{u"&No", 2, mrNo, false, false};
  switch (ButtonSet) {
    case 1:
      return {{Ok, Cancel}, false, false};
    case 2:
      // Sets 2 and 4 have no Cancel button, and they are the ones that ask for no title bar
      // buttons.
      return {{Yes, No}, true, false};
    case 3:
      return {{Yes, No, Cancel}, false, false};
    case 4:
      return {{{u"", -1, mrYes, false, false}, {u"", -1, mrNo, false, false}}, true, true};
    case 5:
      return {{{u"", -1, mrYes, false, false},
               {u"", -1, mrNo, false, false},
               {u"", -1, mrCancel, false, true}},
              false,
              true};
    default:
      return {{{u"&Ok", 0, mrOk, true, true}}, false, false};
  }
}

TDialogContent ParseDialogItems(const std::vector<TVariant>& Items, int ButtonCount) {
  TDialogContent C;
  for (const TVariant& Item : Items) {
    if (Item.Type() == vtInteger) {
      C.HelpContext = int(Item.Int());
      continue;
    }
    if (Item.Type() != vtString) continue;
    std::u16string_view S = Item.Str();
    // Must come before the style parsing, which would drop "^C" as an unknown prefix and make the
    // caption a text line.
    if (S.substr(0, 2) == u"^C") {
      C.Caption = TrimAsciiSpace(S.substr(2));
    } else if (S.size() >= 2 && S[0] == u'@' && S[1] >= u'1' && S[1] <= u'3') {
      const int Index = S[1] - u'1';
      // A caption beyond the button count is dropped, not shown as a line; "@4" fails the test
      // above and does become one.
      if (Index < ButtonCount) C.ButtonCaptions[Index] = ParseStylePrefixes(S.substr(2));
    } else {
      C.Lines.push_back(ParseStylePrefixes(S));
    }
  }
  return C;
}

TDialogLayout LayoutMessageDialog(const TDialogLayoutInput& In) {
  TDialogLayout L;
  L.ClientWidth = In.ClientWidth;
  int X = 10, Y = 10;
  if (In.HasIcon) {
    L.Icon = {X, Y};
    X += In.IconWidth + 10;
    Y += 8;
  }
  for (const auto& Measure : In.Lines) {
    // The offered width includes any widening by earlier lines, whose own rectangles are not
    // measured again.
    TSize Size = Measure(L.ClientWidth - X - 10);
    Y += Size.Height + 10;
    TRect R{X, Y - Size.Height - 10, X + Size.Width, Y - 10};
    if (Size.Width > In.DesktopRight) R.Right = R.Left + (In.DesktopRight - X - 20);
    // Keeps 10 pixels to the right of the line: one 500 wide at X 10 widens a client of 400 to
    // 520.
    if (L.ClientWidth - R.Left - 10 < R.Width()) L.ClientWidth = R.Left + R.Width() + 10;
    L.Lines.push_back(R);
  }
  Y += 10;
  if (Y < In.MinButtonsTop) Y = In.MinButtonsTop;

  const int N = In.ButtonCount;
  const int W = In.WidthFromDialog && N > 0 ? (L.ClientWidth - 50) / N : 100;
  for (int K = 1; K <= N; ++K) {
    // Equal gaps around the buttons, using the final width. Two buttons of 100 in 400 get gaps of
    // (400 - 20 - 200) / 3 = 60, so they start at 70 and 230.
    const int Left = (L.ClientWidth - 20 - N * W) / (N + 1) * K + 10 + (K - 1) * W;
    L.Buttons.push_back({Left, Y, Left + W, Y + In.ButtonHeight});
  }
  if (N > 0) Y += In.ButtonHeight + 10;
  L.ClientHeight = Y;
  return L;
}

TPoint CenterOver(int X, int Y, int CtlW, int CtlH, int WinW, int WinH) {
  return {X + (CtlW - WinW) / 2, Y + (CtlH - WinH) / 2};
}
