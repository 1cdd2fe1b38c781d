// The group box's child layout as plain arithmetic: nested boxes by column and row percentages,
// named children by placement entries ("name=C;1;1;20;0;0"). No widgets here, so tables of
// cases can drive it; kit/xgroupbox_layout.cpp applies the results to real children.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit_types.h"

// Despite the names, the "vertical" codes place a child horizontally (left and right edges)
// and the "horizontal" ones vertically (top and bottom edges).
enum TxGroupBoxVerticalAlignment {
  gbvaNothing,
  gbvaColumn,
  gbvaColumnLeft,
  gbvaColumnRight,
  gbvaLeft,
  gbvaRight,
  gbvaExpand
};
enum TxGroupBoxHorizontalAlignment { gbhaNothing, gbhaExpand, gbhaBottom };

struct TChildPlacement {
  TxGroupBoxVerticalAlignment VerticalAlign = gbvaNothing;
  int ColumnIndexFrom = 0;
  int ColumnIndexTo = 0;
  int ReduceWidth = 0;
  TxGroupBoxHorizontalAlignment HorizontalAlign = gbhaNothing;
  int ReduceHeight = 0;
  bool operator==(const TChildPlacement&) const = default;
};

// x times Ratio to the nearest integer, a half to the even neighbour.
int ScaleValue(int X, double Ratio);
// A stored margin: itself up to 1000, 1000 - m above (1005 means -5).
int MarginValue(int M);
// A decimal integer (leading blanks and a sign allowed), or Default.
int StrToIntDef(std::u16string_view S, int Default);

// Parses the six ";"-separated fields of a placement text (trimmed as a whole first). Unknown
// codes count as nothing, non-numbers as 0, missing fields as empty.
TChildPlacement ParsePlacement(std::u16string_view Text);
// "code;from;to;reduce width;code;reduce height", no trailing ";".
std::u16string FormatPlacement(const TChildPlacement& P);

// Index of Name's "name=value" line (name compared ignoring case), or -1.
int FindPlacementEntry(const std::vector<std::u16string>& Lines, std::u16string_view Name);
// Name's placement, or the text after "*" when Name starts with "*"; nothing when there is no
// such entry or its text is empty.
std::optional<TChildPlacement> GetPlacement(const std::vector<std::u16string>& Lines,
                                            std::u16string_view Name);
// Stores Name=Text, replacing Name's existing line.
void SetPlacementEntry(std::vector<std::u16string>& Lines, std::u16string_view Name,
                       std::u16string_view Text);

// The integer in line Index (from 1), 0 when missing or not an integer.
int PercentAt(const std::vector<std::u16string>& Lines, int Index);

// Spacings already scaled.
struct TLayoutSpacing {
  int Border = 8;
  int LeftAdd = 0;
  int Col = 4;
  int Row = 4;
};

// Where a nested box sits in its parent's grid.
struct TGridPosition {
  int ColumnIndexFrom = 0, ColumnIndexTo = 0, RowIndexFrom = 0, RowIndexTo = 0;
  bool LastColumn = false, LastRow = false;
};

// The bounds of a nested box placed by percentages, starting from Current.
TRect PlaceNestedBox(const TGridPosition& Pos, const TRect& Current, const TRect& Client,
                     const std::vector<std::u16string>& ColPercents,
                     const std::vector<std::u16string>& RowPercents, const TLayoutSpacing& S);

// Margins of a child whose margins count for alignment (raw stored values).
struct TChildMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The bounds of a named child, or nothing when the entry is skipped or the result has no
// width or height. ScaleRatio scales the reductions.
std::optional<TRect> PlaceNamedChild(const TChildPlacement& P, const TRect& Current,
                                     const TRect& Client, const TLayoutSpacing& S,
                                     double ScaleRatio,
                                     const std::optional<TChildMargins>& Margins);
