// The block loop's text against a plain model: the rest as a string that is cut from the front
// and has branches glued in front of it, with every search run from scratch.
#include "report/block_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/utf.h"

namespace {

size_t NaiveFind(const std::u16string& Text, std::u16string_view Pattern) {
  std::u16string Upper = Text;
  for (char16_t& C : Upper)
    if (C >= u'a' && C <= u'z') C -= 32;
  std::u16string P(Pattern);
  for (char16_t& C : P)
    if (C >= u'a' && C <= u'z') C -= 32;
  return Upper.find(P);
}

TEST(BlockText, FindsAndMovesLikeAPlainStringModel) {
  // Pieces that make start tags, half start tags and tags split across a written-back branch.
  const char16_t* kPieces[] = {
      u"\\\\scan(A)\\\\", u"\\\\IIF(x)\\\\", u"\\\\",   u"sc", u"an", u"\\\\i", u"if",
      u"text ",           u"\\\\Scan",       u"\\\\iif"};
  std::mt19937 Rng(7);
  for (int Round = 0; Round < 300; ++Round) {
    std::u16string Text;
    const int N = 5 + int(Rng() % 40);
    for (int K = 0; K < N; ++K) Text += kPieces[Rng() % std::size(kPieces)];
    TBlockText Block(Text);
    std::u16string Model = Text;
    for (int Step = 0; Step < 60 && !Model.empty(); ++Step) {
      ASSERT_EQ(Block.Rest(), Model) << Round << "/" << Step;
      ASSERT_EQ(Block.NextScan(), NaiveFind(Model, u"\\\\scan")) << ToUtf8(Model);
      ASSERT_EQ(Block.NextIif(), NaiveFind(Model, u"\\\\iif")) << ToUtf8(Model);
      const size_t Cut = 1 + Rng() % Model.size();
      switch (Rng() % 3) {
        case 0:
          Block.Skip(Cut);
          Model.erase(0, Cut);
          break;
        case 1: {
          std::u16string_view Rest = Block.Rest();
          Rest.remove_prefix(Cut);
          Block.ContinueWith(Rest);
          Model.erase(0, Cut);
          break;
        }
        default: {
          // A branch taken from inside the consumed stretch, as an inline-if block gives it.
          const size_t From = Rng() % Cut;
          const size_t Length = Rng() % (Cut - From + 1);
          // Either a copy or, as the block loop gives it, a view into the loop's own text.
          const std::u16string Copy = Model.substr(From, Length);
          const std::u16string_view Branch =
              Rng() % 2 ? std::u16string_view(Copy) : Block.Rest().substr(From, Length);
          std::u16string_view Rest = Block.Rest();
          Rest.remove_prefix(Cut);
          Block.PutBack(Branch, Rest);
          Model = Copy + Model.substr(Cut);
        }
      }
    }
    ASSERT_EQ(Block.Rest(), Model);
    ASSERT_EQ(Block.Empty(), Model.empty());
  }
}

TEST(BlockText, BranchesLeftWhereTheyStandReadAsTheModel) {
  // As the block loop works: every step on the first stretch only (a branch and the rest of
  // its block's stretch, both views of it), so that branches pile up as stretches whose seams
  // make and break tags; the rest is joined only now and then.
  const char16_t* kPieces[] = {
      u"\\\\scan(A)\\\\", u"\\\\IIF(x)\\\\", u"\\\\", u"\\", u"sc", u"an", u"\\\\i", u"if",
      u"text ",           u"\\\\Scan"};
  std::mt19937 Rng(11);
  int Stretches = 0;
  for (int Round = 0; Round < 1000; ++Round) {
    std::u16string Text;
    const int N = 5 + int(Rng() % 60);
    for (int K = 0; K < N; ++K) Text += kPieces[Rng() % std::size(kPieces)];
    TBlockText Block(Text);
    std::u16string Model = Text;
    for (int Step = 0; Step < 80 && !Model.empty(); ++Step) {
      ASSERT_EQ(Block.NextScan(), NaiveFind(Model, u"\\\\scan")) << Round << "/" << Step;
      ASSERT_EQ(Block.NextIif(), NaiveFind(Model, u"\\\\iif")) << Round << "/" << Step;
      ASSERT_EQ(Block.Size(), Model.size());
      const size_t Count = Rng() % (Model.size() + 1);
      ASSERT_EQ(Block.Prefix(Count), Model.substr(0, Count));
      const std::u16string_view Front = Block.Front();
      ASSERT_EQ(Front, Model.substr(0, Front.size()));
      ASSERT_FALSE(Front.empty());
      Stretches += !Block.Whole();
      const size_t Cut = 1 + Rng() % Front.size();
      switch (Rng() % 8) {
        case 0: {
          // Across stretches, as the text before a tag that the seams made is skipped.
          const size_t Skipped = 1 + Rng() % Model.size();
          Block.Skip(Skipped);
          Model.erase(0, Skipped);
          break;
        }
        case 1:
          Block.ContinueWith(Front.substr(Cut));
          Model.erase(0, Cut);
          break;
        case 2: {
          // Joined as far as a section or block that runs past a seam reaches.
          const size_t Joined = Rng() % (Model.size() + 1);
          Block.JoinFront(Joined);
          ASSERT_GE(Block.Front().size(), Joined);
          ASSERT_EQ(Block.Front(), Model.substr(0, Block.Front().size()));
          break;
        }
        default: {
          const size_t From = Rng() % Cut;
          const size_t Length = Rng() % (Cut - From + 1);
          Block.PutBack(Front.substr(From, Length), Front.substr(Cut));
          Model = Model.substr(From, Length) + Model.substr(Cut);
        }
      }
    }
    ASSERT_EQ(Block.Prefix(Block.Size()), Model);
    ASSERT_EQ(Block.Rest(), Model);
  }
  EXPECT_GT(Stretches, 4000) << "the rest was in several stretches";
}

TEST(BlockText, BranchesLongerThanTheirBlockAndForeignRestsStillWork) {
  const std::u16string Text = u"ab\\\\iif\\\\cd";
  TBlockText Block(Text);
  Block.Skip(2);
  std::u16string_view Rest = Block.Rest();
  Rest.remove_prefix(7);
  Block.PutBack(u"a branch longer than its block \\\\scan", Rest);
  EXPECT_EQ(Block.Rest(), u"a branch longer than its block \\\\scancd");
  EXPECT_EQ(Block.NextScan(), 31u);
  const std::u16string Other = u"\\\\IIF elsewhere";
  Block.ContinueWith(Other);
  EXPECT_EQ(Block.Rest(), Other);
  EXPECT_EQ(Block.NextIif(), 0u);
  EXPECT_EQ(Block.NextScan(), std::u16string_view::npos);
}

}  // namespace
