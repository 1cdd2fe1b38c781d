// The group box's geometry and timing rules without widgets.
#include "kit/group_box_geometry.h"

#include <gtest/gtest.h>

namespace {

// The frame takes 2 pixels on each side for ft3D and ftDoubleLine, 1 for ftSingleLine and 0 for
// ftNone. A band takes its height plus 1 on its own side: the default top is 2 + 14 + 1 = 17, and
// a right band of 20 without a frame ends at 200 - 21 = 179. Without a band the extra pixel goes
// too.
TEST(GroupBoxGeometry, ClientRect) {
  const struct {
    const char* Name;
    int PaddingTop, Band;
    TCaptionPosition Pos;
    TFrameType Frame;
    // -1 leaves the computed top alone; 0 already counts as a value and replaces it.
    int ClientRectTop;
    TRect Expected;
  } Cases[] = {
      {"default look", 0, 14, cpTop, ft3D, -1, {2, 17, 198, 98}},
      {"single line", 0, 14, cpTop, ftSingleLine, -1, {1, 16, 199, 99}},
      {"double line", 0, 14, cpTop, ftDoubleLine, -1, {2, 17, 198, 98}},
      {"no frame, no band", 0, 0, cpTop, ftNone, -1, {0, 0, 200, 100}},
      {"band at the bottom", 0, 14, cpBottom, ft3D, -1, {2, 2, 198, 83}},
      {"band on the left", 0, 20, cpLeft, ft3D, -1, {23, 2, 198, 98}},
      {"band on the right", 0, 20, cpRight, ftNone, -1, {0, 0, 179, 100}},
      {"top padding", 5, 14, cpTop, ft3D, -1, {2, 22, 198, 98}},
      {"client top overrides", 0, 14, cpTop, ft3D, 0, {2, 0, 198, 98}},
  };
  for (const auto& c : Cases)
    EXPECT_EQ(GroupBoxClientRect(200, 100, c.PaddingTop, c.Band, c.Pos, c.Frame, c.ClientRectTop),
              c.Expected)
        << c.Name;
}

// The collapsed size is the band plus 1 plus the frame on both sides: 14 + 1 + 2 * 2 = 19 for
// ft3D. Either a caption at the side or a left or right alignment is enough to collapse sideways.
TEST(GroupBoxGeometry, CollapsedSizeAndDirection) {
  EXPECT_EQ(CollapsedSize(14, ftNone), 15);
  EXPECT_EQ(CollapsedSize(14, ftSingleLine), 17);
  EXPECT_EQ(CollapsedSize(14, ft3D), 19);
  EXPECT_EQ(CollapsedSize(14, ftDoubleLine), 19);
  EXPECT_FALSE(CollapsesSideways(cpTop, alNone));
  EXPECT_FALSE(CollapsesSideways(cpBottom, alTop));
  EXPECT_TRUE(CollapsesSideways(cpLeft, alNone));
  EXPECT_TRUE(CollapsesSideways(cpRight, alTop));
  EXPECT_TRUE(CollapsesSideways(cpTop, alLeft));
  EXPECT_TRUE(CollapsesSideways(cpTop, alRight));
}

TEST(GroupBoxGeometry, AnimationStepsReachTheTarget) {
  const TRect Start{10, 20, 310, 220}, Target{10, 20, 310, 39};
  // Bottom: 220 - 18.1 k, rounded.
  const int Bottoms[] = {202, 184, 166, 148, 130, 111, 93, 75, 57, 39};
  for (int K = 1; K <= AnimationSteps; ++K) {
    const TRect R = AnimationStep(Start, Target, K);
    // Step 5 lands on a tie, 220 - 90.5 = 129.5, and goes to the even 130. The last step must hit
    // the target of 39 exactly.
    EXPECT_EQ(R.Bottom, Bottoms[K - 1]) << "step " << K;
    EXPECT_EQ(R.Left, 10);
    EXPECT_EQ(R.Right, 310);
  }
  // Halves go to the even neighbour: 0 + 5 / 10 * 5 = 2.5.
  EXPECT_EQ(AnimationStep({0, 0, 0, 0}, {0, 0, 5, 0}, 5).Right, 2);
  EXPECT_EQ(AnimationStep({0, 0, 0, 0}, {0, 0, 7, 0}, 5).Right, 4);  // 3.5
}

TEST(GroupBoxGeometry, FallbackOriginSize) {
  EXPECT_EQ(FallbackOriginSize(14, {}), 38);
  // The largest entry counts, wherever it stands in the list: 90 gives 98.
  EXPECT_EQ(FallbackOriginSize(14, {20, 90, 40}), 98);
}

TEST(GroupBoxGeometry, AutoMinimizeTiming) {
  // Last carries the start of the wait from call to call, with 0 meaning that no wait is running,
  // so the calls below depend on their order.
  uint64_t Last = 0;
  // Both times 0: never.
  EXPECT_FALSE(AutoMinimizeDue(false, false, 0, 0, 1000, Last));
  EXPECT_EQ(Last, 0u);
  // Expanded, mouse outside: the wait starts, then toggles after more than 500 ms.
  EXPECT_FALSE(AutoMinimizeDue(false, false, 500, 200, 1000, Last));
  EXPECT_EQ(Last, 1000u);
  // Exactly 500 ms have passed, which is not yet more than the limit.
  EXPECT_FALSE(AutoMinimizeDue(false, false, 500, 200, 1500, Last));
  EXPECT_TRUE(AutoMinimizeDue(false, false, 500, 200, 1501, Last));
  EXPECT_EQ(Last, 0u);
  // Collapsed, mouse inside: AutoMaximizeTime counts.
  EXPECT_FALSE(AutoMinimizeDue(true, true, 500, 200, 2000, Last));
  EXPECT_TRUE(AutoMinimizeDue(true, true, 500, 200, 2201, Last));
  // The mouse coming back forgets the wait.
  EXPECT_FALSE(AutoMinimizeDue(false, false, 500, 200, 3000, Last));
  EXPECT_FALSE(AutoMinimizeDue(true, false, 500, 200, 3100, Last));
  EXPECT_EQ(Last, 0u);
  // This starts a new wait at 3600, so 3700 is just 100 ms in. Had the start at 3000 been kept,
  // both calls would be due.
  EXPECT_FALSE(AutoMinimizeDue(false, false, 500, 200, 3600, Last));
  EXPECT_FALSE(AutoMinimizeDue(false, false, 500, 200, 3700, Last));
}

TEST(GroupBoxGeometry, ColorAdjustLumaLightens) {
  EXPECT_EQ(ColorAdjustLuma(0x000000, 80), 0x555555);
  EXPECT_EQ(ColorAdjustLuma(0xFFFFFF, 80), 0xFFFFFF);
  // Red sits in the low byte of these colours. Equal green and blue parts show that the hue is
  // unchanged.
  const int32_t Red = ColorAdjustLuma(0x0000FF, 80);  // pure red gets lighter, stays red
  EXPECT_EQ(Red & 0xFF, 0xFF);
  EXPECT_GT((Red >> 8) & 0xFF, 0x80);
  EXPECT_EQ((Red >> 8) & 0xFF, (Red >> 16) & 0xFF);
}

}  // namespace
