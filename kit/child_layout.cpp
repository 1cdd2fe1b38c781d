/*
 * Turns placement texts and percentage lists into rectangles. A named child's entry is found by
 * name, split into fields and handed to PlaceNamedChild; a nested box goes from grid position and
 * percentages straight through PlaceNestedBox. Nothing is kept between calls, and an edge that no
 * rule touches keeps its value from Current. Unreadable codes and numbers turn into 0 instead of
 * raising an error.
 */
#include "kit/child_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/text.h"

namespace {

// The order must match the enums in the header: ParsePlacement casts an index to the enum and
// FormatPlacement indexes with it. "CL" is at 2, the value of gbvaColumnLeft.
const char16_t* const VerticalCodes[] = {u"0", u"C", u"CL", u"CR", u"L", u"R", u"E"};
const char16_t* const HorizontalCodes[] = {u"0", u"E", u"B"};

template <size_t N>
int CodeIndex(std::u16string_view Field, const char16_t* const (&Codes)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (EqualsNoCase(Field, Codes[i])) return int(i);
  // An unknown or empty code gets the same index as "0", which is the enums' "nothing" value.
  return 0;
}

std::u16string IntText(int V) {
  std::string S = std::to_string(V);
  return std::u16string(S.begin(), S.end());
}

// Sum over i in [From, To] of pct(i) * Extent / 100, each term truncated on its own.
int PercentSum(const std::vector<std::u16string>& Pct, int From, int To, int Extent) {
  int Sum = 0;
  // With Extent 50, two columns of 33 give 16 + 16 = 32, not the 33 that 66 percent at once would
  // give. An empty range (To below From) gives 0, which the first column relies on.
  for (int i = From; i <= To; ++i) Sum += PercentAt(Pct, i) * Extent / 100;
  return Sum;
}

}  // namespace

int ScaleValue(int X, double Ratio) {
  return int(std::nearbyint(double(X) * Ratio));
}

int MarginValue(int M) {
  return M > 1000 ? 1000 - M : M;
}

int StrToIntDef(std::u16string_view S, int Default) {
  size_t i = 0;
  while (i < S.size() && IsAsciiSpace(S[i])) ++i;
  bool Negative = false;
  if (i < S.size() && (S[i] == u'+' || S[i] == u'-')) Negative = S[i++] == u'-';
  // Blanks alone or a bare sign are not a number. Blanks after the digits are refused by the loop
  // below, so "12 " gives Default.
  if (i == S.size()) return Default;
  long long V = 0;
  for (; i < S.size(); ++i) {
    if (S[i] < u'0' || S[i] > u'9') return Default;
    V = V * 10 + (S[i] - u'0');
    // Checking at every digit keeps V from overflowing on long input. The bound is one above
    // INT_MAX so that -2147483648 can still be read; the final range check refuses the positive
    // 2147483648.
    if (V > (long long)INT_MAX + 1) return Default;
  }
  if (Negative) V = -V;
  if (V > INT_MAX || V < INT_MIN) return Default;
  return int(V);
}

TChildPlacement ParsePlacement(std::u16string_view Text) {
  std::u16string_view Rest = TrimAsciiSpace(Text);
  std::u16string_view F[6];
  // Stops at six fields, so further ones are ignored. "C;1;3" fills F[0] to F[2]; the rest stay
  // empty and read as 0.
  for (int i = 0; i < 6 && !Rest.empty(); ++i) {
    size_t Semi = Rest.find(u';');
    F[i] = Rest.substr(0, Semi);
    Rest = Semi == std::u16string_view::npos ? std::u16string_view() : Rest.substr(Semi + 1);
  }
  TChildPlacement P;
  P.VerticalAlign = TxGroupBoxVerticalAlignment(CodeIndex(F[0], VerticalCodes));
  P.ColumnIndexFrom = StrToIntDef(F[1], 0);
  P.ColumnIndexTo = StrToIntDef(F[2], 0);
  P.ReduceWidth = StrToIntDef(F[3], 0);
  P.HorizontalAlign = TxGroupBoxHorizontalAlignment(CodeIndex(F[4], HorizontalCodes));
  P.ReduceHeight = StrToIntDef(F[5], 0);
  return P;
}

std::u16string FormatPlacement(const TChildPlacement& P) {
  // The parentheses make a string first, because two character pointers cannot be added.
  return VerticalCodes[P.VerticalAlign] + (u";" + IntText(P.ColumnIndexFrom)) + u";" +
         IntText(P.ColumnIndexTo) + u";" + IntText(P.ReduceWidth) + u";" +
         HorizontalCodes[P.HorizontalAlign] + u";" + IntText(P.ReduceHeight);
}

int FindPlacementEntry(const std::vector<std::u16string>& Lines, std::u16string_view Name) {
  for (size_t i = 0; i < Lines.size(); ++i) {
    std::u16string_view L = Lines[i];
    size_t Eq = L.find(u'=');
    // The first matching line wins and lines without "=" are passed over. The name ends at the
    // first "=", so a value may contain more of them.
    if (Eq != std::u16string_view::npos && EqualsNoCase(L.substr(0, Eq), Name)) return int(i);
  }
  return -1;
}

std::optional<TChildPlacement> GetPlacement(const std::vector<std::u16string>& Lines,
                                            std::u16string_view Name) {
  std::u16string_view Text;
  if (!Name.empty() && Name.front() == u'*') {
    Text = Name.substr(1);
  } else {
    int i = FindPlacementEntry(Lines, Name);
    if (i < 0) return std::nullopt;
    Text = std::u16string_view(Lines[i]).substr(Lines[i].find(u'=') + 1);
  }
  if (Text.empty()) return std::nullopt;
  return ParsePlacement(Text);
}

void SetPlacementEntry(std::vector<std::u16string>& Lines, std::u16string_view Name,
                       std::u16string_view Text) {
  // Built before Lines changes, so Name and Text may be views into Lines. Of several lines with
  // this name, the first is replaced.
  std::u16string Line = std::u16string(Name) + u"=" + std::u16string(Text);
  int i = FindPlacementEntry(Lines, Name);
  if (i >= 0)
    Lines[i] = std::move(Line);
  else
    Lines.push_back(std::move(Line));
}

int PercentAt(const std::vector<std::u16string>& Lines, int Index) {
  if (Index < 1 || Index > int(Lines.size())) return 0;
  return StrToIntDef(Lines[Index - 1], 0);
}

TRect PlaceNestedBox(const TGridPosition& Pos, const TRect& Current, const TRect& Client,
                     const std::vector<std::u16string>& ColPercents,
                     const std::vector<std::u16string>& RowPercents, const TLayoutSpacing& S) {
  const int nC = int(ColPercents.size()), nR = int(RowPercents.size());
  int cf = Pos.ColumnIndexFrom, ct = Pos.ColumnIndexTo;
  int rf = Pos.RowIndexFrom, rt = Pos.RowIndexTo;
  // The end is cut to the grid only when a start column is given. With a start of 0, an end past
  // the last column is kept, because it asks for alignment to the far edge below.
  if (cf > 0 && ct > nC) ct = nC;
  if (rf > 0 && rt > nR) rt = nR;
  TRect R = Current;

  if (cf >= 1 && cf <= nC && cf <= 255 && PercentAt(ColPercents, cf) > 0) {
    // W is what the columns share after borders, LeftAdd and gaps. For a client 420 wide at 0,
    // border 8, gap 4 and columns of 25 and 75 percent, W is 400; column 2 runs from 8 + 4 + 100 =
    // 112 to 412.
    const int W = Client.Width() - 2 * S.Border - S.LeftAdd - S.Col * (nC - 1);
    R.Left = Client.Left + S.Border + S.LeftAdd + S.Col * (cf - 1) +
             PercentSum(ColPercents, 1, cf - 1, W);
    // A box over several columns also covers the gaps between them. An end before the start adds
    // nothing, so Right equals Left.
    R.Right = R.Left + (ct > cf ? S.Col * (ct - cf) : 0) + PercentSum(ColPercents, cf, ct, W);
  }
  // The far edge goes to the border, keeping at least 10 pixels of width.
  if (Pos.LastColumn) {
    R.Right = std::max(R.Left + 10, Client.Right - S.Border);
  } else if (cf == 0 && ct > nC) {
    // Moves the box to the right border with its width unchanged.
    const int Width = R.Width();
    R.Right = Client.Right - S.Border;
    R.Left = R.Right - Width;
  }

  // Rows follow the column rules, except that LeftAdd has no counterpart. A start row out of range
  // or with no positive percentage leaves Top and Bottom to the LastRow and far-edge rules.
  if (rf >= 1 && rf <= nR && rf <= 255 && PercentAt(RowPercents, rf) > 0) {
    const int H = Client.Height() - 2 * S.Border - S.Row * (nR - 1);
    R.Top = Client.Top + S.Border + S.Row * (rf - 1) + PercentSum(RowPercents, 1, rf - 1, H);
    R.Bottom = R.Top + (rt > rf ? S.Row * (rt - rf) : 0) + PercentSum(RowPercents, rf, rt, H);
  }
  if (Pos.LastRow) {
    R.Bottom = std::max(R.Top + 10, Client.Bottom - S.Border);
  } else if (rf == 0 && rt > nR) {
    const int Height = R.Height();
    R.Bottom = Client.Bottom - S.Border;
    R.Top = R.Bottom - Height;
  }
  return R;
}

std::optional<TRect> PlaceNamedChild(const TChildPlacement& P, const TRect& Current,
                                     const TRect& Client, const TLayoutSpacing& S,
                                     double ScaleRatio,
                                     const std::optional<TChildMargins>& Margins) {
  TRect R = Current;
  // Taken from Current before R changes, for the alignments that keep the child's size.
  const int w = Current.Width(), h = Current.Height();
  const int RW = ScaleValue(P.ReduceWidth, ScaleRatio);
  const int RH = ScaleValue(P.ReduceHeight, ScaleRatio);
  // For the column codes ColumnIndexTo is the number of equal columns, not an end column: "C;2;3"
  // means the second of three.
  const int cf = P.ColumnIndexFrom, n = P.ColumnIndexTo;

  switch (P.VerticalAlign) {
    case gbvaColumn:
    case gbvaColumnLeft:
    case gbvaColumnRight: {
      if (!(cf > 0 && n > 0 && cf <= n)) return std::nullopt;
      const int Span = Client.Width() - 2 * S.Border - S.LeftAdd - S.Col * (n - 1);
      // For a client 220 wide at 0, border 8, gap 4 and three columns, Span is 196 and column 2
      // starts at 8 + 4 + 65 = 77, ending at 142 less the reduction.
      R.Left = Client.Left + S.Border + S.LeftAdd + S.Col * (cf - 1) + (cf - 1) * Span / n;
      R.Right = R.Left + Span / n - RW;
      // The child's own width replaces the column's, so the reduction has no effect here. For
      // gbvaColumnRight below it still shifts the right edge the child is set against.
      if (P.VerticalAlign == gbvaColumnLeft) R.Right = R.Left + w;
      if (P.VerticalAlign == gbvaColumnRight) R.Left = R.Right - w;
      break;
    }
    case gbvaLeft:
      R.Left = Client.Left + S.Border + S.LeftAdd;
      R.Right = R.Left + w;
      break;
    case gbvaRight:
      R.Right = Client.Right - S.Border - RW;
      R.Left = R.Right - w;
      break;
    case gbvaExpand:
      // Left stays where Current has it; only the right edge is stretched.
      R.Right = Client.Right - S.Border - RW;
      break;
    case gbvaNothing:
      break;
  }
  switch (P.HorizontalAlign) {
    case gbhaExpand:
      R.Bottom = Client.Bottom - S.Border - RH;
      break;
    case gbhaBottom:
      R.Bottom = Client.Bottom - S.Border - RH;
      R.Top = R.Bottom - h;
      break;
    case gbhaNothing:
      break;
  }

  if (Margins) {
    const int ML = MarginValue(Margins->Left), MT = MarginValue(Margins->Top);
    const int MR = MarginValue(Margins->Right), MB = MarginValue(Margins->Bottom);
    const TxGroupBoxVerticalAlignment V = P.VerticalAlign;
    if (V != gbvaNothing) {
      R.Left += ML;
      // Left-aligned children move by the left margin instead of shrinking by it; the right margin
      // then comes off their width. With margins 5 and 3, a child 100 wide moves 5 and becomes 97
      // wide.
      if (V == gbvaColumnLeft || V == gbvaLeft) R.Right += ML;
      R.Right -= MR;
      if (V == gbvaColumnRight || V == gbvaRight) R.Left -= MR;
    }
    if (P.HorizontalAlign != gbhaNothing) {
      R.Bottom -= MB;
      if (P.HorizontalAlign == gbhaBottom) R.Top += MT;
    }
  }
  if (R.Top < R.Bottom && R.Left < R.Right) return R;
  return std::nullopt;
}
