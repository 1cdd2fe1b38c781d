// The child layout's arithmetic: placement entries, nested boxes by percentages, named
// children by placement codes.
#include "kit/child_layout.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup in the namespace of TRect, so it has to stay
// outside the unnamed namespace below.
void PrintTo(const TRect& R, std::ostream* Os) {
  *Os << "{" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << "}";
}

namespace {

std::vector<std::u16string> Lines(std::initializer_list<const char16_t*> L) {
  return std::vector<std::u16string>(L.begin(), L.end());
}

TEST(ChildLayout, ParsesPlacementFields) {
  // The fields are the gbva code, column, column count, width reduction, gbha code and height
  // reduction. Despite their names, gbva codes place a child across the width and gbha codes down
  // the height. Codes ignore case, blanks around the whole text are dropped, and missing or
  // unreadable numbers become 0.
  const struct {
    const char16_t* Text;
    TChildPlacement Expected;
  } Cases[] = {
      {u"C;1;1;20;0;0;", {gbvaColumn, 1, 1, 20, gbhaNothing, 0}},
      {u"  cl;2;3;0;e;5  ", {gbvaColumnLeft, 2, 3, 0, gbhaExpand, 5}},
      {u"CR;1;2;-4;B;7", {gbvaColumnRight, 1, 2, -4, gbhaBottom, 7}},
      {u"L;;;;;", {gbvaLeft, 0, 0, 0, gbhaNothing, 0}},
      {u"r;x;1;2", {gbvaRight, 0, 1, 2, gbhaNothing, 0}},
      {u"E", {gbvaExpand, 0, 0, 0, gbhaNothing, 0}},
      // Codes outside the tables and fields with blanks after the number count as nothing.
      {u"Q;1;1;1;Z;1", {gbvaNothing, 1, 1, 1, gbhaNothing, 1}},
      {u" C ;1 ;1;1;B;1", {gbvaNothing, 0, 1, 1, gbhaBottom, 1}},
      {u"", {}},
  };
  for (const auto& c : Cases) EXPECT_EQ(ParsePlacement(c.Text), c.Expected);
}

TEST(ChildLayout, FormatsPlacementWithoutTrailingSeparator) {
  EXPECT_EQ(FormatPlacement({gbvaColumn, 1, 1, 20, gbhaNothing, 0}), u"C;1;1;20;0;0");
  EXPECT_EQ(FormatPlacement({gbvaColumnRight, 2, 3, -5, gbhaBottom, 12}), u"CR;2;3;-5;B;12");
  // Round trip through the parser for every code.
  for (int V = gbvaNothing; V <= gbvaExpand; ++V)
    for (int H = gbhaNothing; H <= gbhaBottom; ++H) {
      // The four numbers differ, so a formatter or parser that mixed up two fields would break the
      // round trip.
      const TChildPlacement P{TxGroupBoxVerticalAlignment(V),   3, 4, 5,
                              TxGroupBoxHorizontalAlignment(H), 6};
      EXPECT_EQ(ParsePlacement(FormatPlacement(P)), P);
    }
}

TEST(ChildLayout, FindsEntriesIgnoringCaseAndStarText) {
  std::vector<std::u16string> L =
      Lines({u"cbArticleTypeID=C;1;1;20;0;0;", u"edName=R;0;0;20;B;0", u"bad line"});
  // The result is an index from 0, or -1 when nothing matches; the whole name must match, so
  // "edNam" does not find edName.
  EXPECT_EQ(FindPlacementEntry(L, u"EDNAME"), 1);
  EXPECT_EQ(FindPlacementEntry(L, u"edNam"), -1);
  ASSERT_TRUE(GetPlacement(L, u"cbarticletypeid"));
  EXPECT_EQ(GetPlacement(L, u"cbarticletypeid")->ReduceWidth, 20);
  EXPECT_FALSE(GetPlacement(L, u"missing"));
  // A name starting with * carries its placement in its own text and needs no entry in the list.
  EXPECT_EQ(GetPlacement(L, u"*E;0;0;3;E;4"),
            (TChildPlacement{gbvaExpand, 0, 0, 3, gbhaExpand, 4}));
  EXPECT_FALSE(GetPlacement(L, u"*"));
  L.push_back(u"empty=");
  // An entry without text gives no placement at all, unlike ParsePlacement, which turns empty text
  // into a default one.
  EXPECT_FALSE(GetPlacement(L, u"empty"));

  // An existing entry is found regardless of case and replaced where it stands, taking the new
  // spelling of the name; an unknown name is appended.
  SetPlacementEntry(L, u"EdName", u"L;0;0;0;0;0");
  EXPECT_EQ(L[1], u"EdName=L;0;0;0;0;0");
  SetPlacementEntry(L, u"newOne", u"E;0;0;0;E;0");
  EXPECT_EQ(L.back(), u"newOne=E;0;0;0;E;0");
}

TEST(ChildLayout, PercentagesAndMargins) {
  const auto P = Lines({u"30", u"x", u" 70", u""});
  // Positions count from 1. Text that is no number, and positions outside the list such as 0 and
  // 5, give 0.
  EXPECT_EQ(PercentAt(P, 1), 30);
  EXPECT_EQ(PercentAt(P, 2), 0);
  EXPECT_EQ(PercentAt(P, 3), 70);
  EXPECT_EQ(PercentAt(P, 4), 0);
  EXPECT_EQ(PercentAt(P, 5), 0);
  EXPECT_EQ(PercentAt(P, 0), 0);
  EXPECT_EQ(MarginValue(3), 3);
  EXPECT_EQ(MarginValue(1000), 1000);
  // Values above 1000 stand for negative margins: 1000 - 1003 = -3. Exactly 1000 stays as it is.
  EXPECT_EQ(MarginValue(1003), -3);
  EXPECT_EQ(MarginValue(1005), -5);
}

TEST(ChildLayout, ScaleValueRoundsHalvesToEven) {
  EXPECT_EQ(ScaleValue(8, 1.0), 8);
  EXPECT_EQ(ScaleValue(5, 1.5), 8);     // 7.5
  // The cases 4.5, 12.5 and -4.5 are the telling ones: rounding halves away from zero would give
  // 5, 13 and -5.
  EXPECT_EQ(ScaleValue(3, 1.5), 4);     // 4.5
  EXPECT_EQ(ScaleValue(14, 1.25), 18);  // 17.5
  EXPECT_EQ(ScaleValue(10, 1.25), 12);  // 12.5
  EXPECT_EQ(ScaleValue(-3, 1.5), -4);   // -4.5
}

TEST(ChildLayout, NestedBoxesByPercentages) {
  const TRect Client{0, 0, 400, 300};
  const TLayoutSpacing S;  // border 8, columns and rows 4
  const auto Cols = Lines({u"30", u"70"});
  const auto Rows = Lines({u"50", u"25", u"25"});
  const TRect Current{1, 2, 51, 42};
  // A position holds the first and last column, then the first and last row, counted from 1, with
  // 0 for none; the two flags stretch the box to the far edge. An axis without a position keeps
  // its current coordinates. For row two, top = 8 + 138 + 4 = 150 and bottom = 150 + 69 = 219; row
  // three then ends at 219 + 4 + 69 = 292, the border.
  const struct {
    const char* Name;
    TGridPosition Pos;
    TRect Expected;
  } Cases[] = {
      // W = 400 - 16 - 0 - 4 = 380; left = 8 + 4 + 114; right = 126 + 266.
      {"second column", {2, 2, 0, 0}, {126, 2, 392, 42}},
      {"first column", {1, 1, 0, 0}, {8, 2, 122, 42}},
      {"both columns", {1, 2, 0, 0}, {8, 2, 392, 42}},
      {"to beyond the count is cut", {1, 9, 0, 0}, {8, 2, 392, 42}},
      // H = 300 - 16 - 8 = 276; rows 138, 69, 69.
      {"second row", {0, 0, 2, 2}, {1, 150, 51, 219}},
      {"rows two and three", {0, 0, 2, 3}, {1, 150, 51, 292}},
      {"column outside the count", {3, 3, 0, 0}, {1, 2, 51, 42}},
      {"no column, to beyond count: right edge", {0, 5, 0, 0}, {342, 2, 392, 42}},
      {"no row, to beyond count: bottom edge", {0, 0, 0, 4}, {1, 252, 51, 292}},
      {"last column", {1, 1, 0, 0, true, false}, {8, 2, 392, 42}},
      {"last row", {0, 0, 1, 1, false, true}, {1, 8, 51, 292}},
  };
  for (const auto& c : Cases)
    EXPECT_EQ(PlaceNestedBox(c.Pos, Current, Client, Cols, Rows, S), c.Expected) << c.Name;
}

TEST(ChildLayout, NestedBoxWithZeroPercentKeepsItsPlace) {
  const TRect Current{1, 2, 51, 42};
  const auto Cols = Lines({u"0", u"100"});
  // A share of 0 percent leaves the whole rectangle alone instead of shrinking it to nothing.
  EXPECT_EQ(PlaceNestedBox({1, 1, 0, 0}, Current, {0, 0, 400, 300}, Cols, {}, {}), Current);
  // The left addition shifts columns but not rows.
  TLayoutSpacing S;
  // The width to share is 400 - 16 - 10 - 4 = 370. Column two starts at 8 + 10 + 0 + 4 = 22 and
  // ends at 392, while the row still starts at 8.
  S.LeftAdd = 10;
  EXPECT_EQ(PlaceNestedBox({2, 2, 1, 1}, Current, {0, 0, 400, 300}, Cols, Lines({u"100"}), S),
            (TRect{22, 8, 392, 292}));
}

TEST(ChildLayout, NamedChildren) {
  const TRect Client{0, 0, 400, 300};
  const TRect Current{10, 20, 60, 40};  // 50 x 20
  const TLayoutSpacing S;
  // Column two starts at 8 + 125 + 4 = 137 and ends at 262; CR keeps the width of 50 and starts at
  // 262 - 50 = 212. No value means the child gets no rectangle, either because its column or count
  // is invalid or because the reduction uses up the width.
  const struct {
    const char* Name;
    const char16_t* Entry;
    std::optional<TRect> Expected;
  } Cases[] = {
      // S = 400 - 16 - 8 = 376; a third is 125.
      {"middle third, expanded down", u"C;2;3;0;E;0", TRect{137, 20, 262, 292}},
      {"first of one, reduced", u"C;1;1;20;0;0", TRect{8, 20, 372, 40}},
      {"column, left-aligned keeps width", u"CL;2;3;0;0;0", TRect{137, 20, 187, 40}},
      {"column, right-aligned keeps width", u"CR;2;3;0;0;0", TRect{212, 20, 262, 40}},
      {"left edge", u"L;0;0;0;0;0", TRect{8, 20, 58, 40}},
      {"right edge, bottom edge", u"R;0;0;20;B;0", TRect{322, 272, 372, 292}},
      {"expand right", u"E;0;0;10;0;0", TRect{10, 20, 382, 40}},
      {"expand down with reduction", u"0;0;0;0;E;30", TRect{10, 20, 60, 262}},
      {"nothing", u"0;0;0;0;0;0", TRect{10, 20, 60, 40}},
      {"column 0 is skipped", u"C;0;3;0;E;0", std::nullopt},
      {"count 0 is skipped", u"C;1;0;0;E;0", std::nullopt},
      {"column above count is skipped", u"C;4;3;0;E;0", std::nullopt},
      {"no width left", u"C;1;1;400;0;0", std::nullopt},
  };
  for (const auto& c : Cases)
    EXPECT_EQ(PlaceNamedChild(ParsePlacement(c.Entry), Current, Client, S, 1.0, std::nullopt),
              c.Expected)
        << c.Name;
}

TEST(ChildLayout, NamedChildMarginsAndScale) {
  const TRect Client{0, 0, 400, 300};
  const TRect Current{10, 20, 60, 40};
  const TLayoutSpacing S;
  const TChildMargins M{2, 3, 1003, 4};  // right margin -3
  // Left is 8 + 2 = 10 and right is 10 + 50 + 3 = 63, as the negative margin widens the child.
  // Bottom is 292 - 4 = 288 and top 292 - 20 + 3 = 275.
  EXPECT_EQ(PlaceNamedChild(ParsePlacement(u"L;0;0;0;B;0"), Current, Client, S, 1.0, M),
            (TRect{10, 275, 63, 288}));
  // Right is 392 + 3 = 395 and left 395 - 50 + 2 = 347. With no gbha code the top and bottom
  // margins have no effect.
  EXPECT_EQ(PlaceNamedChild(ParsePlacement(u"R;0;0;0;0;0"), Current, Client, S, 1.0, M),
            (TRect{347, 20, 395, 40}));
  // Reductions scale; spacings arrive scaled.
  TLayoutSpacing S2{ScaleValue(8, 1.5), 0, ScaleValue(4, 1.5), ScaleValue(4, 1.5)};
  // The border is now 12, and the reductions grow to 30 and 15: right = 400 - 12 - 30 = 358 and
  // bottom = 300 - 12 - 15 = 273. The child's own 50 by 20 is not scaled.
  EXPECT_EQ(
      PlaceNamedChild(ParsePlacement(u"R;0;0;20;B;10"), Current, Client, S2, 1.5, std::nullopt),
      (TRect{308, 253, 358, 273}));
}

}  // namespace
