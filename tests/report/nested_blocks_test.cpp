// Nested if and inline-if blocks: blocks inside the chosen branch of a block, both kinds mixed,
// inside scan sections, tags that share their backslashes; every report here is the one the
// block-by-block search gave, kept as the expected value. Random block soups are decided
// against a plain model that searches the whole text again for every block.
#include <gtest/gtest.h>

#include <random>

#include "report/block_text.h"
#include "tests/report/render_fixture.h"

using engine::ckIf;
using engine::ckInlineIf;
using engine::LineBreakText;
using engine::TConditionKind;

namespace {

std::u16string U16Int(int N) {
  return FromUtf8(std::to_string(N));
}

// The blocks of Text decided one at a time, each replacing its block and the search going on
// from where it stood, with the block routines searching the whole text every time.
std::u16string ModelConditions(engine::TReportRun& R, TConditionKind Kind, std::u16string Text) {
  const std::u16string Start = Kind == ckIf ? u"\\\\if" : u"\\\\iif";
  const std::u16string Else = Kind == ckIf ? u"\\\\elseif\\\\" : u"\\\\elseiif\\\\";
  const std::u16string End = Kind == ckIf ? u"\\\\endif\\\\" : u"\\\\endiif\\\\";
  for (size_t S = engine::FindNoCase(Text, Start); S != engine::npos;
       S = engine::FindNoCase(Text, Start, S)) {
    const size_t E = R.FindBlockEnd(Kind, S + 1, Text) - 1;
    const std::u16string_view T = Text;
    const size_t Close = engine::FindNoCase(T.substr(0, E), u"\\\\", S + 2);
    const size_t Body = Close == engine::npos ? S : Close + 2;
    std::u16string Name, Condition, Rest;
    R.SplitFunction(Close == engine::npos ? u"" : T.substr(S + 2, Close - S - 2), Name, Condition,
                    Rest);
    const size_t ElseAt = R.FindElseTag(Kind, T.substr(Body, E - Body));
    std::u16string Chosen;
    if (R.EvaluateCondition(Condition))
      Chosen = T.substr(Body, (ElseAt ? Body + ElseAt - 1 : E) - Body);
    else if (ElseAt)
      Chosen = T.substr(Body + ElseAt - 1 + Else.size(), E - (Body + ElseAt - 1 + Else.size()));
    const std::u16string_view LineBreak = LineBreakText[R.FTxtTemplate];
    if (R.ExtractLineAfterIf() && engine::StartsWithNoCase(Chosen, LineBreak))
      Chosen.erase(0, LineBreak.size());
    Text = Text.substr(0, S) + Chosen + Text.substr(E + End.size());
  }
  return Text;
}

// What deciding Text gives: the text, or the message of the error it raises.
template <class F>
std::u16string Outcome(F Decide) {
  try {
    return Decide();
  } catch (const Exception& E) {
    return u"error: " + E.Message();
  }
}

// 1 to MaxPieces pieces drawn from Pieces, where a null piece stands for filler of fewer than
// Filler characters.
template <size_t Count>
std::u16string Soup(const char16_t* const (&Pieces)[Count], unsigned MaxPieces, unsigned Filler,
                    std::mt19937& Rng) {
  std::u16string Text;
  for (unsigned K = 1 + Rng() % MaxPieces; K > 0; --K) {
    const char16_t* Piece = Pieces[Rng() % Count];
    Text += Piece ? std::u16string(Piece) : std::u16string(Rng() % Filler, u'.');
  }
  return Text;
}

// What deciding the blocks of Text gives, or the message of the error it raises.
std::u16string DecidedText(engine::TReportRun& R, TConditionKind Kind, std::u16string Text) {
  return Outcome([&] {
    R.ProcessConditions(Kind, Text);
    return Text;
  });
}

class NestedBlocks : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    A = MakeDataSet({{u"X", ftInteger}, {u"Y", ftString}},
                    {{1, u"p"}, {0, u"q"}, {1, u"q"}, {2, u"p"}}, u"A");
  }
  TMemoryDataSet* A = nullptr;
};

TEST_F(NestedBlocks, ReportsStayAsTheBlockSearchMadeThem) {
  const struct {
    const char16_t* Template;
    const char16_t* Report;
  } kCases[] = {
      // if blocks three deep with an else at every level.
      {u"<\\\\if(1=1)\\\\a\\\\if(1=0)\\\\b\\\\elseif\\\\c\\\\if(2=2)\\\\d\\\\elseif\\\\e"
       u"\\\\endif\\\\f\\\\endif\\\\g\\\\elseif\\\\h\\\\endif\\\\>",
       u"<acdfg>"},
      // An inline-if block inside an if block and the other way round.
      {u"\\\\if(1=1)\\\\a\\\\iif(A.X=1)\\\\b\\\\elseiif\\\\c\\\\endiif\\\\d\\\\elseif\\\\e"
       u"\\\\endif\\\\",
       u"abd"},
      {u"\\\\iif(A.X=1)\\\\a\\\\if(1=0)\\\\b\\\\elseif\\\\c\\\\endif\\\\\\\\elseiif\\\\d"
       u"\\\\endiif\\\\",
       u"ac"},
      // Both kinds in a scan section: if blocks once, inline-if blocks per record.
      {u"\\\\scan(A)\\\\[\\\\A.X\\\\\\\\iif(A.X=1)\\\\one\\\\iif(A.Y=\"p\")\\\\P\\\\elseiif"
       u"\\\\Q\\\\endiif\\\\\\\\elseiif\\\\\\\\iif(A.X=0)\\\\zero\\\\elseiif\\\\two\\\\endiif"
       u"\\\\\\\\endiif\\\\\\\\if(1=1)\\\\!\\\\elseif\\\\?\\\\endif\\\\]\\\\endscan(A)\\\\",
       u"[1oneP!][0zero!][1oneQ!][2two!]"},
      // A scan section inside an inline-if block inside a scan section.
      {u"\\\\scan(A)\\\\\\\\iif(A.X=1)\\\\<\\\\scan(B)\\\\\\\\iif(B.X=0)\\\\z\\\\elseiif\\\\n"
       u"\\\\endiif\\\\\\\\endscan(B)\\\\>\\\\endiif\\\\;\\\\endscan(A)\\\\",
       u"<nznn>;"},
      // Blocks of one kind in a row inside a branch, with elses after the nested blocks.
      {u"\\\\iif(A.X=1)\\\\\\\\iif(1=0)\\\\a\\\\endiif\\\\\\\\iif(1=1)\\\\b\\\\elseiif\\\\c"
       u"\\\\endiif\\\\\\\\elseiif\\\\d\\\\endiif\\\\",
       u"d"},
      // Tags that share a backslash pair: an end tag and an else tag, an end tag and a start
      // tag, two end tags, a start tag closed by the next start tag.
      {u"\\\\iif(1=1)\\\\\\\\iif(1=1)\\\\a\\\\endiif\\\\elseiif\\\\b\\\\endiif\\\\c"
       u"\\\\endiif\\\\",
       u"a\\\\endiifc"},
      {u"\\\\if(1=1)\\\\a\\\\endif\\\\if(1=0)\\\\b\\\\elseif\\\\c\\\\endif\\\\",
       u"aif(1=0)\\\\b\\\\elseif\\\\c\\\\endif\\\\"},
      {u"\\\\if(1=1)\\\\\\\\if(1=1)\\\\a\\\\endif\\\\endif\\\\endif\\\\b\\\\endif\\\\",
       u"aendifb\\\\endif\\\\"},
      {u"\\\\if(1=1)\\\\if(1=0)\\\\a\\\\elseif\\\\b\\\\endif\\\\c\\\\endif\\\\", u"if(1=0)\\\\a"},
      {u"\\\\iif(1=0)\\\\a\\\\elseiif\\\\elseiif\\\\b\\\\endiif\\\\", u"elseiif\\\\b"},
  };
  for (const auto& C : kCases) {
    EXPECT_EQ(Render(C.Template, {A, A}), C.Report) << ToUtf8(C.Template);
  }
}

TEST_F(NestedBlocks, BranchesMeetWhatFollowsTheirBlocks) {
  // A chosen branch is examined again in front of what followed its block: scan sections that
  // lie in a branch or run on past its block (with the line break after their end tag), tags
  // that a branch and what follows it make together, nested blocks with text after them at
  // every level, and errors met there. Every report is the one the branch written back in front
  // of the rest gave.
  const struct {
    const char16_t* Template;
    const char16_t* Report;
  } kCases[] = {
      {u"\\\\scan(A)\\\\\\\\iif(A.X=1)\\\\<\\\\scan(B)\\\\\\\\B.Y\\\\\\\\endscan(B)\\\\>"
       u"\\\\elseiif\\\\-\\\\endiif\\\\;\\\\endscan(A)\\\\",
       u"<pqqp>;-;<pqqp>;-;"},
      {u"\\\\scan(A)\\\\\\\\iif(A.X=1)\\\\\\\\scan(B);sep(+)\\\\\\\\elseiif\\\\\\\\scan(B);sep(/"
       u")\\\\\\\\endiif\\\\\\\\B.Y\\\\\\\\endscan(B)\\\\|\\\\endscan(A)\\\\",
       u"p+q+q+p|p/q/q/p|p+q+q+p|p/q/q/p|"},
      {u"\\\\iif(1=1)\\\\\\\\scan(B)\\\\x\\\\endscan(B)\\\\\\\\endiif\\\\\r\nafter", u"xxxxafter"},
      {u"\\\\iif(1=1)\\\\\\\\scan(B)\\\\x\\\\endscan(B)\\\\  \\\\endiif\\\\ \r\nafter",
       u"xxxxafter"},
      {u"\\\\iif(1=1)\\\\\\\\scan(B)\\\\x\\\\endscan(B)\\\\ y\\\\endiif\\\\\r\nafter",
       u"xxxx y\r\nafter"},
      {u"\\\\scan(A)\\\\\\\\iif(1=1)\\\\\\\\ii\\\\endiif\\\\f(A.X=1)"
       u"\\\\yes\\\\elseiif\\\\no\\\\endiif\\\\.\\\\endscan(A)\\\\",
       u"yes.no.yes.no."},
      {u"\\\\scan(A)\\\\\\\\iif(A.X=1)\\\\x\\\\sc\\\\elseiif\\\\y\\\\endiif\\\\an(B)\\\\[\\\\B."
       u"X\\\\]\\\\endscan(B)\\\\.\\\\endscan(A)\\\\",
       u"x[1][0][1][2].yan(B)\\\\[]\\\\endscan(B)\\\\.x[1][0][1][2].yan(B)\\\\[]\\\\endscan(B)"
       u"\\\\."},
      {u"\\\\scan(A)\\\\\\\\iif(A.X=1)\\\\\\\\A.\\\\elseiif\\\\\\\\B.\\\\endiif\\\\Y\\\\;"
       u"\\\\endscan(A)\\\\",
       u"p;p;q;p;"},
      {u"\\\\scan(A)\\\\\\\\iif(A.X=1)\\\\a\\\\iif(A.Y=\"p\")"
       u"\\\\b\\\\elseiif\\\\c\\\\endiif\\\\d\\\\iif(A.X>0)"
       u"\\\\e\\\\endiif\\\\f\\\\elseiif\\\\g\\\\iif(A.X=0)"
       u"\\\\h\\\\elseiif\\\\i\\\\endiif\\\\j\\\\endiif\\\\k\\\\endscan(A)\\\\",
       u"abdefkghjkacdefkgijk"},
      {u"\\\\scan(A)\\\\\\\\iif(A.X>=0)\\\\\\\\scan(B)\\\\\\\\B.X\\\\\\\\endscan(B)\\\\0\\\\iif(A."
       u"X>=1)\\\\\\\\scan(B)\\\\\\\\B.X\\\\\\\\endscan(B)\\\\1\\\\iif(A.X>=2)\\\\\\\\scan(B)"
       u"\\\\\\\\B.X\\\\\\\\endscan(B)\\\\2\\\\iif(A.X>=3)\\\\\\\\scan(B)\\\\\\\\B."
       u"X\\\\\\\\endscan(B)"
       u"\\\\3X\\\\elseiif\\\\e3\\\\endiif\\\\\\\\elseiif\\\\e2\\\\endiif\\\\\\\\elseiif\\\\e1\\\\e"
       u"ndiif\\\\\\\\elseiif\\\\e0\\\\endiif\\\\\\\\endscan(A)\\\\",
       u"1012010121e210120e11012010121e2101201012110122e3"},
      {u"\\\\iif(1=1)\\\\\\\\scan(AB)\\\\x\\\\endscan(AB)\\\\\\\\endiif\\\\",
       u"error: Bad format of template file.\r\nIncorrect dataset \"scan(AB)\", (A..Z allowed)"},
      {u"\\\\scan(A)\\\\\\\\iif(1=1)\\\\\\\\iif(A.X=1)\\\\a\\\\endiif\\\\\\\\scan(B)"
       u"\\\\x\\\\endiif\\\\",
       u"error: Bad format of template file.\r\n\"endscan(A)\" not found."},
      {u"\\\\iif(1=1)\\\\a\\\\iif(1=1)\\\\b",
       u"error: Bad format of template file.\r\n\"iif(1=1)aiif(1=1)b-endiif\" not found."},
  };
  TMemoryDataSet* B = MakeDataSet({{u"X", ftInteger}, {u"Y", ftString}},
                                  {{1, u"p"}, {0, u"q"}, {1, u"q"}, {2, u"p"}}, u"B");
  for (const auto& C : kCases) {
    EXPECT_EQ(Outcome([&] { return Render(C.Template, {A, B}); }), C.Report) << ToUtf8(C.Template);
  }
}

TEST_F(NestedBlocks, DeepNestingKeepsEveryLevelsOwnElse) {
  // Level I of N: then-text tI, else-text eI; conditions true down to level Stop.
  for (const int Stop : {0, 7, 63, 64}) {
    for (const bool Inline : {false, true}) {
      const std::u16string K = Inline ? u"iif" : u"if";
      std::u16string Template = Inline ? u"\\\\scan(A)\\\\" : u"", Expected;
      constexpr int N = 64;
      for (int I = 0; I < N; ++I)
        Template += u"\\\\" + K + u"(" + (I < Stop ? u"1=1" : u"1=0") + u")\\\\t" + U16Int(I);
      Template += u"X";
      for (int I = N - 1; I >= 0; --I)
        Template += u"\\\\else" + K + u"\\\\e" + U16Int(I) + u"\\\\end" + K + u"\\\\";
      if (Inline) Template += u"\\\\endscan(A)\\\\";
      for (int I = 0; I < Stop; ++I) Expected += u"t" + U16Int(I);
      Expected += Stop == N ? u"X" : u"e" + U16Int(Stop);
      if (Inline) Expected = Expected + Expected + Expected + Expected;
      EXPECT_EQ(Render(Template, {A}), Expected) << Stop << Inline;
    }
  }
}

TEST_F(NestedBlocks, RandomBlockSoupsAreDecidedAsTheModelDecidesThem) {
  // Pieces that make whole tags, tags sharing their backslashes, half tags and line breaks.
  const char16_t* kPieces[] = {u"\\\\if(1=1)\\\\",
                               u"\\\\IF(1=0)\\\\",
                               u"\\\\elseif\\\\",
                               u"\\\\ENDIF\\\\",
                               u"\\\\if(1=1)",
                               u"elseif\\\\",
                               u"endif\\\\",
                               u"\\\\",
                               u"if",
                               u"x",
                               u"\r\n",
                               u"\\\\iif(1=1)\\\\",
                               u"\\\\elseiif\\\\",
                               u"\\\\endiif\\\\",
                               u"\\\\iif(1=0)\\\\",
                               u"iif(1=1)\\\\",
                               u"endiif\\\\",
                               nullptr};  // filler of random length
  std::mt19937 Rng(15);
  int Decided = 0;
  for (int Round = 0; Round < 12000; ++Round) {
    const TConditionKind Kind = Round % 2 ? ckInlineIf : ckIf;
    Rep.SetExtractEOLAfterIf(Round % 3 == 0);
    const std::u16string Text = Soup(kPieces, 40, 1500, Rng);
    const std::u16string Expected = Outcome([&] { return ModelConditions(Run, Kind, Text); });
    const std::u16string Actual = DecidedText(Run, Kind, Text);
    ASSERT_EQ(Actual, Expected) << Round << ": " << ToUtf8(Text);
    Decided += Expected != Text && Expected.rfind(u"error: ", 0) != 0;
  }
  EXPECT_GT(Decided, 600) << "many soups decide blocks without an error";
}

TEST_F(NestedBlocks, WhatRunsAcrossTheGapsOfDeepBlocksIsDecidedAsTheModelDecidesIt) {
  // Blocks decided several levels deep with long text before their end tags, so that their
  // branches leave gaps far apart; inside, blocks whose branch ends in half a start tag that
  // the text after them completes, and whose new block then runs across one or more gaps.
  const char16_t* kInside[] = {u"\\\\if(1=1)\\\\x\\\\i\\\\endif\\\\f(1=1)\\\\y",
                               u"\\\\if(1=0)\\\\x\\\\elseif\\\\\\\\i\\\\endif\\\\f(1=0)\\\\y",
                               u"\\\\if(1=1)\\\\\\\\i\\\\endif\\\\f",
                               u"\\\\elseif\\\\",
                               u"\\\\endif\\\\",
                               u"z"};
  const char16_t* kClosing[] = {u"", u"\\\\elseif\\\\", u"\\\\endif\\\\"};
  const size_t kFillers[] = {0, 30, 600, 2500};
  std::mt19937 Rng(23);
  int Reports = 0;
  for (int Round = 0; Round < 3000; ++Round) {
    const int Depth = 1 + int(Rng() % 5);
    std::u16string Text;
    for (int D = 0; D < Depth; ++D)
      Text += u"\\\\if(1=1)\\\\" + std::u16string(kFillers[Rng() % 4], u'a');
    for (int K = 1 + int(Rng() % 3); K > 0; --K) Text += kInside[Rng() % std::size(kInside)];
    for (int D = 0; D < Depth; ++D)
      Text += std::u16string(kFillers[Rng() % 4], u'b') + kClosing[Rng() % 3] + u"\\\\endif\\\\";
    Text += u"end";
    const std::u16string Expected = Outcome([&] { return ModelConditions(Run, ckIf, Text); });
    std::u16string Decided = Text;
    const std::u16string Actual = Outcome([&] {
      Run.ProcessConditions(ckIf, Decided);
      return Decided;
    });
    ASSERT_EQ(Actual, Expected) << Round << ": " << ToUtf8(Text);
    // The stretches moved together are put back when the blocks fail.
    if (Actual.rfind(u"error: ", 0) == 0) {
      ASSERT_EQ(Decided, Text) << Round;
    }
    Reports += Actual.rfind(u"error: ", 0) != 0;
  }
  EXPECT_GT(Reports, 1000) << "many texts are decided without an error";
}

TEST_F(NestedBlocks, TheBlockLoopDecidesInlineIfsAsTheSearchDoes) {
  // The block loop's steps alone: skip to the next inline-if block, decide it in the first
  // stretch as the loop does, examine its branch again; against deciding each block by
  // searching a plain string. Filler makes the texts longer than what is joined at first.
  const char16_t* kPieces[] = {u"\\\\iif(1=1)\\\\",
                               u"\\\\IIF(1=0)\\\\",
                               u"\\\\elseiif\\\\",
                               u"\\\\ENDIIF\\\\",
                               u"\\\\iif(1=1)",
                               u"elseiif\\\\",
                               u"endiif\\\\",
                               u"\\\\",
                               u"iif",
                               u"x",
                               u"\\\\scan",
                               nullptr};  // filler of random length
  std::mt19937 Rng(18);
  int Steps = 0;
  for (int Round = 0; Round < 6000; ++Round) {
    const std::u16string Text = Soup(kPieces, 40, 2500, Rng);
    TBlockText Block(Text);
    std::u16string Model = Text;
    while (true) {
      const size_t I = Block.NextIif();
      ASSERT_EQ(I, engine::FindNoCase(Model, u"\\\\iif")) << ToUtf8(Text);
      if (I == engine::npos) break;
      Block.Skip(I);
      Model.erase(0, I);
      std::u16string_view ModelRest = Model;
      const std::u16string Expected = Outcome([&] {
        const std::u16string Branch = Run.ProcessInlineIf(ModelRest);
        return Branch + std::u16string(ModelRest);
      });
      std::u16string_view Branch, Rest = Block.Front();
      const std::u16string Actual = Outcome([&] {
        Branch = Run.ProcessInlineIf(Block, Rest);
        // What follows the block: the rest of its stretch and the stretches after it.
        const std::u16string_view All = Block.Prefix(Block.Size());
        return std::u16string(Branch) + std::u16string(Rest) +
               std::u16string(All.substr(Block.Front().size()));
      });
      ASSERT_EQ(Actual, Expected) << Round << ": " << ToUtf8(Text);
      if (Expected.rfind(u"error: ", 0) == 0) break;
      ++Steps;
      if (Expected.size() >= Model.size()) break;  // nothing consumed: the loop steps past it
      Block.PutBack(Branch, Rest);
      Model = Expected;
      ASSERT_EQ(Block.Prefix(Block.Size()), Model) << Round << ": " << ToUtf8(Text);
    }
  }
  EXPECT_GT(Steps, 1000) << "blocks were decided";
}

// The block loop over one plain string: every section and inline-if block worked on in the whole
// rest, a chosen branch glued in front of what followed its block, a start tag that consumes
// nothing written as it stands up to its closing delimiter.
std::u16string ModelBlockLoop(engine::TReportRun& R, std::u16string Text) {
  std::u16string Out;
  do {
    const size_t S = engine::FindNoCase(Text, u"\\\\scan");
    const size_t I = engine::FindNoCase(Text, u"\\\\iif");
    const bool ScanFirst = I == engine::npos || (S != engine::npos && S < I);
    const size_t Stop = ScanFirst ? std::min(S, Text.size()) : I;
    R.ProcessTagsInto(std::u16string_view(Text).substr(0, Stop), Out);
    Text.erase(0, Stop);
    if (ScanFirst && S == engine::npos) break;
    std::u16string_view Rest = Text;
    bool Moved = false;
    if (ScanFirst) {
      const size_t Written = Out.size();
      R.ProcessScanInto(Rest, Out);
      if ((Moved = Rest.size() < Text.size()))
        Text = std::u16string(Rest);
      else
        Out.resize(Written);
    } else {
      const std::u16string Branch = R.ProcessInlineIf(Rest);
      if ((Moved = Branch.size() + Rest.size() < Text.size())) Text = Branch + std::u16string(Rest);
    }
    if (!Moved) {
      const size_t Close = Text.find(u"\\\\", 2);
      const size_t End = Close != std::u16string::npos ? Close + 2 : ScanFirst ? 6 : 5;
      Out.append(Text.substr(0, End));
      Text.erase(0, End);
    }
  } while (!Text.empty());
  return Out;
}

TEST_F(NestedBlocks, TheBlockLoopWritesWhatAPlainStringLoopWrites) {
  // Sections that start in a branch and end after its block, tags that a branch and what
  // follows it make together, line breaks after end tags; long filler, so that what runs past
  // a branch is joined in steps that cut tags and line breaks anywhere.
  const char16_t* kPieces[] = {
      u"\\\\scan(A)\\\\",
      u"\\\\endscan(A)\\\\",
      u"\\\\scan(B",
      u")\\\\",
      u"\\\\endscan(B)\\\\",
      u"\\\\iif(A.X=1)\\\\",
      u"\\\\IIF(1=0)\\\\",
      u"\\\\elseiif\\\\",
      u"\\\\endiif\\\\",
      u"\\\\ii",
      u"f(1=1)\\\\",
      u"\\\\sc",
      u"an(B)\\\\",
      u"\\\\",
      u"\\\\A.Y\\\\",
      u"\\\\iif(1=1)\\\\\\\\scan(B)\\\\\\\\endiif\\\\",
      u"\\\\iif(A.X=1)\\\\\\\\ii\\\\elseiif\\\\\\\\sc\\\\endiif\\\\",
      u"\\\\iif(1=1)\\\\\\\\scan(B)\\\\\\\\B.Y\\\\\\\\endscan(B)\\\\\\\\endiif\\\\",
      u" ",
      u"\\par ",
      u"\r\n",
      nullptr,  // filler of random length
      nullptr};
  TMemoryDataSet* B =
      MakeDataSet({{u"X", ftInteger}, {u"Y", ftString}}, {{1, u"p"}, {0, u"q"}}, u"B");
  Run.DS[0] = A;
  Run.DS[1] = B;
  std::mt19937 Rng(21);
  int Reports = 0;
  for (int Round = 0; Round < 8000; ++Round) {
    Run.FTxtTemplate = Round % 2 != 0;
    const std::u16string Text = Soup(kPieces, 30, 2500, Rng);
    // Tags before a section read the current record.
    const std::u16string Expected = Outcome([&] {
      Run.GoFirst(0);
      Run.GoFirst(1);
      return ModelBlockLoop(Run, Text);
    });
    const std::u16string Actual = Outcome([&] {
      Run.GoFirst(0);
      Run.GoFirst(1);
      return Run.ProcessBlock(Text);
    });
    ASSERT_EQ(Actual, Expected) << Round << ": " << ToUtf8(Text);
    Reports += Expected.rfind(u"error: ", 0) != 0;
  }
  EXPECT_GT(Reports, 800) << "many texts make a report";
}

}  // namespace
