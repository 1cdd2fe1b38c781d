// The library configuration as start-up leaves it, the style table and the hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "kitcfg/OlvexCompGlobalCfg.h"

namespace {

// Works on a configuration of its own and not on the shared OlvexCompConfig, which other tests
// change.
TEST(OlvexCompGlobalCfg, StartupValues) {
  const TOlvexCompConfig C = MakeStartupConfig();
  EXPECT_EQ(C.Global_PropSaveFile, nullptr);
  EXPECT_FALSE(C.Global_OnOlvexCompGeneralEvent);
  const std::u16string Dir = ProgramDirectory();
  // back() on an empty string is undefined, so the test has to stop here if there is no directory.
  ASSERT_FALSE(Dir.empty());
  // The trailing slash is part of the value, because paths such as the help directory are made by
  // plain concatenation.
  EXPECT_EQ(Dir.back(), u'/');
  EXPECT_EQ(C.Global_HelpDirectory, Dir + u"help/");
  EXPECT_EQ(C.xDBSortCfg.DefaultPath, Dir);
  EXPECT_EQ(C.PropSaveCfg.Suffix_BlockSaveItems, u"_nostore");
  EXPECT_TRUE(C.PropSaveCfg.FieldList_UseNewWidth.empty());
  EXPECT_FALSE(C.PropSaveCfg.Grids_UseGlobalSetting);
  EXPECT_EQ(C.xGroupBoxCfg.DefaultCaptionColor, 0x808080);
  EXPECT_EQ(C.xGroupBoxCfg.DefaultFontColor, 0xFFFFFF);
  EXPECT_EQ(C.xGroupBoxCfg.DefaultCaptionHeight, 14);
  EXPECT_FALSE(C.xGroupBoxCfg.UseSimpleTabColor);
  EXPECT_EQ(C.xDBToolCfg.SQLScript_StringFieldQuotes, u"'");
  EXPECT_EQ(C.xDBToolCfg.SQLScript_CommandSeparator, u"GO");
  EXPECT_EQ(C.xDBToolCfg.xDlg_DefaultFont, u"Tahoma");
  EXPECT_EQ(C.xDBToolCfg.xDlg_DefaultSize, 8);
  EXPECT_EQ(C.xDBToolCfg.xDlg_GridDrawingStyle, gdsGradient);
  EXPECT_TRUE(C.xDBToolCfg.BlobField_ftBlobAsMemo);
  EXPECT_EQ(C.xDBToolCfg.FileDialog_Options,
            uint32_t(fdoNoChangeDir | fdoFileMustExist | fdoEnableSizing));
  EXPECT_EQ(C.xDBFieldDefaultsCfg.DefaultFloatDisplayFormat, u"#,##0.00");
  EXPECT_EQ(C.xDBFieldDefaultsCfg.DefaultBoolDisplayFormat, u"Yes;No");
  EXPECT_EQ(C.xDBFieldDefaultsCfg.DefaultTimeDisplayFormat, u"h:nn");
  EXPECT_EQ(C.xDBFieldDefaultsCfg.InternalLogSeparator, u";");
}

TEST(OlvexCompGlobalCfg, ReservedKeywords) {
  // Binding a const reference to a member of a returned temporary keeps the whole object alive
  // until the end of the test.
  const std::u16string& K = MakeStartupConfig().xDBToolCfg.SQLScript_ReservedKeywords;
  // 180 words need 179 commas, which leaves 1148 characters for the words themselves. Adding or
  // removing a keyword changes this number and the count below.
  EXPECT_EQ(K.size(), 1327u);
  std::vector<std::u16string> Words;
  size_t Start = 0;
  // Cuts the text at the commas. For "A,B" the comma is found at 1, "A" is stored and Start moves
  // to 2; the next search finds nothing and ends the loop.
  for (size_t Comma; (Comma = K.find(u',', Start)) != std::u16string::npos; Start = Comma + 1)
    Words.push_back(K.substr(Start, Comma - Start));
  // No comma follows the last word, so it is added separately.
  Words.push_back(K.substr(Start));
  ASSERT_EQ(Words.size(), 180u);
  EXPECT_EQ(Words.front(), u"ADD");
  EXPECT_EQ(Words.back(), u"WRITETEXT");
  // A set drops duplicates, so the same count means that no keyword occurs twice.
  EXPECT_EQ(std::set<std::u16string>(Words.begin(), Words.end()).size(), 180u);
  for (const auto& W : Words)
    EXPECT_TRUE(std::all_of(W.begin(), W.end(),
                            [](char16_t C) { return (C >= u'A' && C <= u'Z') || C == u'_'; }));
}

TEST(OlvexCompGlobalCfg, GridLookStyles) {
  EXPECT_EQ(GridLookStyles[grs_Default].StyleName, u"(default)");
  EXPECT_EQ(GridLookStyles[grsBlueNavy].StyleName, u"Blue Nave");
  EXPECT_EQ(GridLookStyles[grsKhaki].StyleName, u"Khaki");
  // Copied from the default where the table shows no change.
  EXPECT_EQ(GridLookStyles[grsBlueOffice].TitleFontColor, clWindowText);
  // clNone is the value found here for a style without a separate colour for odd rows.
  EXPECT_EQ(GridLookStyles[grsBlueOffice].TextBkColorOddRow, clNone);
  EXPECT_EQ(GridLookStyles[grsBlueNavy].TextFontColor, 0xAF6900);
  EXPECT_EQ(GridLookStyles[grsSilverMonochrome].TextBkColorOddRow, 0xEBEBEB);
  EXPECT_EQ(GridLookStyles[grsYellow].TitleFontColor, 0x1C2E8D);
  EXPECT_EQ(GridLookStyles[grs_Default].TextBkColorActiveRow, clInfoBk);
  std::set<std::u16string> Names;
  for (const auto& S : GridLookStyles) Names.insert(S.StyleName);
  // Two styles with the same name would make the set smaller than the table.
  EXPECT_EQ(Names.size(), size_t(GridLookStyleCount));
}

// 0 hands back the second argument, while -1 and 1 decide on their own: -1 gives false despite
// true, and 1 gives true despite false.
TEST(OlvexCompGlobalCfg, OnOffAuto) {
  EXPECT_TRUE(GetConfig_OnOffAuto(0, true));
  EXPECT_FALSE(GetConfig_OnOffAuto(0, false));
  EXPECT_FALSE(GetConfig_OnOffAuto(-1, true));
  EXPECT_TRUE(GetConfig_OnOffAuto(1, false));
  EXPECT_TRUE(GetConfig_OnOffAuto(2, true));
}

TEST(OlvexCompGlobalCfg, HooksAreCalledOnlyWhenAssigned) {
  // This relies on both hooks being empty at the start, so a test that assigns one has to clear it
  // again.
  DoOlvexCompGeneralEventSimple(nullptr, geCreated);  // no hook: nothing happens
  DoProcOnHelp(nullptr, 5);
  int Calls = 0;
  int Sender = 0;
  OlvexCompConfig.Global_OnOlvexCompGeneralEvent = [&](void* S, int Id, void* P1, void* P2,
                                                       TVariant& Value) {
    ++Calls;
    // Only the address of Sender matters: it has to arrive unchanged as the untyped pointer.
    EXPECT_EQ(S, &Sender);
    EXPECT_EQ(Id, 1101);
    EXPECT_EQ(P1, nullptr);
    EXPECT_EQ(P2, nullptr);
    EXPECT_EQ(Value, TVariant(0));
    Value = TVariant(99);  // discarded by the simple form
  };
  DoOlvexCompGeneralEventSimple(&Sender, geCreated);
  EXPECT_EQ(Calls, 1);
  // The lambda refers to local variables, so it must not outlive this test.
  OlvexCompConfig.Global_OnOlvexCompGeneralEvent = nullptr;

  // Starts as a null pointer and 0, so the comparison below fails if the hook isn't called or the
  // arguments are swapped or lost.
  std::pair<void*, int> Help{};
  OlvexCompConfig.Global_ProcOnHelp = [&](void* Form, int Context) { Help = {Form, Context}; };
  DoProcOnHelp(&Sender, 17);
  EXPECT_EQ(Help, (std::pair<void*, int>{&Sender, 17}));
  OlvexCompConfig.Global_ProcOnHelp = nullptr;
}

}  // namespace
