/*
 * Checks the report's tag scanner in two ways: tables of worked inputs with exact results, and
 * thousands of random texts on which it must agree with slow reference functions. The Ref
 * functions edit a string in place and search again after each edit, so they are easy to check by
 * eye. RandomText feeds both sides, and FakeEval stands in for tag evaluation on both. The fixture
 * owns one report and its run, points the run's tag list at its own Tags, and every scanner test
 * goes through it. The random tests leave out extraction results for texts where the RTF reading
 * may rightly differ from the reference.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "report/report_run.h"

using engine::tmCollect;
using engine::tmEvaluate;

namespace {

std::u16string U(const char* S) {
  return std::u16string(S, S + std::char_traits<char>::length(S));
}

// ---- The rules as written (repeated searches, delete and insert), for comparison ----

// Whether S[0, End) ends with a control word: an odd run of backslashes, letters, and an
// optional signed number.
bool RefEndsControlWord(const std::u16string& S, size_t End) {
  // Walks backwards from End. For "\fs24" it passes the digits, then "fs", then counts one
  // backslash, so the answer is true.
  size_t I = End;
  while (I > 0 && std::isdigit(S[I - 1])) --I;
  // A minus sign belongs to the number only when digits follow it. The I < End test makes sure at
  // least one digit was passed.
  if (I > 0 && I < End && S[I - 1] == u'-') --I;
  const size_t Letters = I;
  while (I > 0 && S[I - 1] < 128 && std::isalpha(S[I - 1])) --I;
  // This also rejects hex escapes: in "\'e9" the walk passes 9 and e, then meets the quote and
  // counts no backslash.
  if (I == Letters) return false;
  size_t Backslashes = 0;
  while (I > 0 && S[I - 1] == u'\\') --I, ++Backslashes;
  // Backslashes pair up as escaped ones, so only an odd count leaves one over to start the word.
  // "\\par" is an escaped backslash followed by plain text.
  return Backslashes % 2 == 1;
}

void RefRemoveLineBreaks(std::u16string& S) {
  // The search starts from the front after each edit, so a pair formed by a deletion is found too:
  // "\r\r\n\n" loses its middle pair, becomes "\r\n" and then nothing. Each pass shortens the
  // text, which ends the loop.
  for (size_t P; (P = S.find(u"\r\n")) != std::u16string::npos;) {
    if (RefEndsControlWord(S, P))
      S.replace(P, 2, u" ");
    else
      S.erase(P, 2);
  }
}

// Cuts codes out of C and returns them in their order. A code runs from a backslash to the next
// blank, blank included, so "\cf1\insrsid5 " moves as one piece. A backslash before a quote is a
// hex escape, part of the text, and stays.
std::u16string RefExtractRtfCodes(std::u16string& C) {
  std::u16string Codes;
  for (;;) {
    size_t B = std::u16string::npos;
    for (size_t I = 0; I + 1 < C.size(); ++I)
      if (C[I] == u'\\' && C[I + 1] != u'\'') {
        B = I;
        break;
      }
    if (B == std::u16string::npos) break;
    const size_t Sp = C.find(u' ', B);
    // Without a blank behind the first code there is none behind later ones either, so stopping
    // here loses nothing: "a\b c\d" gives "\b " and leaves "ac\d".
    if (Sp == std::u16string::npos) break;
    Codes += C.substr(B, Sp - B + 1);
    C.erase(B, Sp - B + 1);
  }
  // Braces are counted once the codes are gone. A single brace has its partner outside the tag and
  // moves out after the codes. Two or more stay where they are, even when they do not match.
  size_t N = 0, At = 0;
  for (size_t I = 0; I < C.size(); ++I)
    if (C[I] == u'{' || C[I] == u'}') ++N, At = I;
  if (N == 1) {
    Codes += C[At];
    C.erase(At, 1);
  }
  return Codes;
}

// Evaluate mode when Eval is set, else collect mode.
std::u16string RefProcessTags(std::u16string T, bool Extract, std::vector<std::u16string>* List,
                              bool (*Eval)(const std::u16string&, std::u16string&)) {
  size_t Pos = 0;
  for (;;) {
    // The pair of backslashes both opens and closes a tag. The search for the end starts at P + 2,
    // so four in a row give an empty tag.
    const size_t P = T.find(u"\\\\", Pos);
    if (P == std::u16string::npos) break;
    const size_t S = T.find(u"\\\\", P + 2);
    if (S == std::u16string::npos) break;
    std::u16string C = T.substr(P + 2, S - P - 2);
    size_t Step = 2;
    // A passed-over candidate advances by its opening pair only, so its closing pair can open the
    // next tag: "\\#x\\y\\" yields "y".
    if ((!C.empty() && (C[0] == u'#' || C[0] == u'*' || C[0] == u'@')) || C.size() > 250) {
      Pos = P + Step;
      continue;
    }
    std::u16string Codes, Repl;
    bool Handled = true;
    if (!Eval) {
      if (Extract) Codes = RefExtractRtfCodes(C);
      // The list receives the content after extraction, so with Extract set "name}" is listed as
      // "name".
      if (List) List->push_back(C);
      Repl = u"\\\\" + C + u"\\\\";
    } else {
      // Evaluation extracts codes whatever Extract says. C is a copy, so a tag that Eval refuses
      // keeps its codes in T.
      Codes = RefExtractRtfCodes(C);
      std::u16string V;
      Handled = Eval(C, V);
      for (char16_t Ch : V)
        Repl += Ch < 128 ? std::u16string(1, Ch) : u"\\u" + U(std::to_string(Ch).c_str()) + u"?";
    }
    if (Handled) {
      T.erase(P, S + 2 - P);
      T.insert(P, Codes + Repl);
      // Stepping over the whole insertion keeps a value that contains doubled backslashes from
      // being read as a tag. An unhandled tag keeps Step at 2, so its closing pair may open
      // another.
      Step = Codes.size() + Repl.size();
    }
    Pos = P + Step;
  }
  return T;
}

// The segment walk as written (no raw picture data in these texts): stretches collected into
// a new text, groups found by counting every brace.
bool RefForEachTextSegment(std::u16string& Text, void (*Cb)(std::u16string&, void*), void* Data) {
  // Stretches are taken from Rest and gathered in Result, so whatever a callback writes is not
  // searched for pictures again.
  std::u16string Result, Rest = Text;
  for (;;) {
    const size_t G = Rest.find(u"{\\pict");
    if (G == std::u16string::npos) {
      // The last stretch is passed on even when it is empty, so an empty text still gives one
      // call.
      Cb(Rest, Data);
      Result += Rest;
      break;
    }
    std::u16string Before = Rest.substr(0, G);
    Cb(Before, Data);
    Result += Before;
    // The count starts at the group's own brace, so Close first equals Open at its matching end.
    // Escaped braces count as well.
    size_t Open = 0, Close = 0, E = std::u16string::npos;
    for (size_t I = G; I < Rest.size(); ++I) {
      if (Rest[I] == u'{') ++Open;
      if (Rest[I] == u'}' && ++Close == Open) {
        E = I + 1;
        break;
      }
    }
    // Text is assigned only at the end, so a missing group end leaves it as it was, though
    // callbacks for earlier stretches have already run.
    if (E == std::u16string::npos) return false;
    Result += Rest.substr(G, E - G);
    Rest.erase(0, E);
  }
  Text = Result;
  return true;
}

// Refuses some contents so that random texts exercise both handled and unhandled tags. The added
// accent forces the escape for characters beyond ASCII.
bool FakeEval(const std::u16string& Content, std::u16string& Value) {
  if (Content.size() <= 1 || Content[0] == u'x') return false;
  Value = u"<" + Content + u"\u00e9>";
  return true;
}

// Joins up to 40 tokens. The doubled backslash is listed three times to make complete tags common.
// Pictures are only opened here; whether one closes depends on later "}" tokens, so both good and
// broken groups appear.
std::u16string RandomText(std::mt19937& Rng, bool WithPictures) {
  static const char* const kTokens[] = {"\\\\", "\\\\", "\\\\", "a", "b", " ", "{", "}", "\\b ",
                                        "\\cf1", "\\'e9", "\\'", "'", "\\", "\r\n", "\r", "\n", "#",
                                        "*", "@", "x", "name", "\\\\\\",
                                        // long enough to span the scanner's vector blocks
                                        "the quick brown fox jumps over the lazy dog"};
  std::uniform_int_distribution<int> Pick(0, std::size(kTokens) - 1), Len(0, 40), Pict(0, 30);
  std::u16string S;
  for (int I = Len(Rng); I > 0; --I) {
    if (WithPictures && Pict(Rng) == 0) S += u"{\\pict";
    S += U(kTokens[Pick(Rng)]);
  }
  return S;
}

class Scanner : public ::testing::Test {
 protected:
  DEZIDizezu2 Rep;
  // Rep must be declared before Run, since members are initialised in declaration order and Run is
  // obtained from Rep.
  engine::TReportRun& Run = engine::TReportRun::Of(Rep);
  TStrings Tags;
  // Clears Tags first, so after each call they hold that call's tags alone.
  std::u16string Collect(std::u16string_view Text, bool Extract) {
    Tags.clear();
    Run.FTagList = &Tags;
    return Run.ProcessTags(Text, tmCollect, Extract);
  }
};

}  // namespace

// In the field case, the doubled backslash before "* MERGEFORMAT" opens a candidate starting with
// "*". It is passed over, and so is nothing of the real tag behind it.
TEST_F(Scanner, CollectsTagsBetweenDoubledBackslashes) {
  const struct {
    const char* Text;
    std::vector<std::u16string> Tags;
  } kCases[] = {
      {"\\\\a\\\\\\\\b\\\\", {u"a", u"b"}},
      {"\\\\\\\\", {u""}},
      {"x \\\\\\a\\\\", {u"\\a"}},  // three backslashes: the tag starts at the first two
      {"{\\field{\\*\\fldinst { PAGE \\\\* MERGEFORMAT }}{\\fldrslt 1}} \\\\name\\\\", {u"name"}},
      {"\\\\#x\\\\y\\\\", {u"y"}},  // the passed-over candidate's end opens the next tag
      {"\\\\@a\\\\ \\\\*b\\\\", {u" "}},
      {"\\\\open only", {}},
      {"\\\\na\nme\\\\", {u"na\nme"}},
  };
  for (const auto& C : kCases) {
    // Collecting without extraction must hand the text back unchanged.
    EXPECT_EQ(Collect(U(C.Text), false), U(C.Text)) << C.Text;
    EXPECT_EQ(Tags, C.Tags) << C.Text;
  }
}

// The limit is inclusive: 250 characters make a tag, 251 do not. The longer one stands last, so
// its closing pair finds no partner and adds nothing to the list.
TEST_F(Scanner, TagLengthLimitIs250) {
  const std::u16string T250(250, u'n'), T251(251, u'n');
  Collect(u"\\\\" + T250 + u"\\\\ \\\\" + T251 + u"\\\\", false);
  EXPECT_EQ(Tags, TStrings{T250});
}

TEST_F(Scanner, ExtractionMovesCodesInFrontOfTheTag) {
  const struct {
    const char* Content;
    const char* Codes;
    const char* Rest;
  } kCases[] = {
      {"fie}{\\cf1\\insrsid5 ld", "\\cf1\\insrsid5 ", "fie}{ld"},
      {"name}", "}", "name"},
      {"na{\\b me}", "\\b ", "na{me}"},
      {"caf\\'e9", "", "caf\\'e9"},
      {"a\\b", "", "a\\b"},            // a code without a space stays
      {"a\\b c\\d", "\\b ", "ac\\d"},  // a code without a space stays, with all behind it
      {"a\\", "", "a\\"},              // a backslash at the end starts no code
      {"\\b \\i x\\b0 y", "\\b \\i \\b0 ", "xy"},
  };
  for (const auto& C : kCases) {
    std::u16string Content = U(C.Content);
    EXPECT_EQ(Run.ExtractRtfCodes(Content), U(C.Codes)) << C.Content;
    EXPECT_EQ(Content, U(C.Rest)) << C.Content;
  }
  // With FTxtTemplate set nothing is extracted, and the same content that gave "\b " above stays
  // whole.
  Run.FTxtTemplate = true;
  std::u16string Content = u"na{\\b me}";
  EXPECT_EQ(Run.ExtractRtfCodes(Content), u"");
  EXPECT_EQ(Content, u"na{\\b me}");
}

TEST_F(Scanner, CollectWithExtractionRewritesTheTag) {
  EXPECT_EQ(Collect(u"x\\\\name}\\\\y", true), u"x}\\\\name\\\\y");
  EXPECT_EQ(Tags, TStrings{u"name"});
  // Two braces: today's rules leave "na{me}"; read by RTF's rules the tag is "name".
  EXPECT_EQ(Collect(u"\\\\na{\\b me}\\\\", true), u"{\\b }\\\\name\\\\");
  EXPECT_EQ(Tags, TStrings{u"name"});
}

TEST_F(Scanner, RepairedTagsKeepTheDocumentBalanced) {
  const struct {
    const char* Name;
    std::u16string In;
    std::u16string Out;
    TStrings Tags;
  } kCases[] = {
      {"run split",
       u"{\\loch \\\\A.Pr}{\\loch\\cf17\\loch\nice}{\\loch\n:0.00\\\\ x}",
       u"{\\loch }{\\loch\\cf17\\loch }{\\loch \\\\A.Price:0.00\\\\ x}",
       {u"A.Price:0.00"}},
      {"comment with a tag of its own",
       u"\\\\A.P}{{\\*\\annotation \\\\A.P\\\\}}\\\\.",
       u"}{{\\*\\annotation \\\\A.P\\\\}}\\\\A.P\\\\.",
       {u"A.P"}},
      {"today's rules kept", u"\\\\na\\cf1 me}\\\\", u"\\cf1 }\\\\name\\\\", {u"name"}},
      {"unrepairable kept as today", u"\\\\a\\cell b\\\\", u"\\cell \\\\ab\\\\", {u"ab"}},
      {"word without its blank before the value",
       u"\\\\A.I\\uc0\\u268 \\\\1",
       u"\\uc0 \\\\A.I\u010C\\\\1",
       {u"A.I\u010C"}},
  };
  for (const auto& C : kCases) {
    EXPECT_EQ(Collect(C.In, true), C.Out) << C.Name;
    EXPECT_EQ(Tags, C.Tags) << C.Name;
  }
}

// The placeholder character splits the pattern into prefix and suffix. Pos goes in as the start
// and comes back as the 1-based position of the match, or 0 for none; starts below 1 search from
// the beginning. Deleting removes the delimiters together with the content.
TEST_F(Scanner, FindDelimited) {
  const struct {
    const char* Pattern;
    const char* Text;
    int Start;
    const char* Content;
    int Pos;
    const char* AfterDelete;
  } kCases[] = {
      {"\\\\X\\\\", "ab\\\\tag\\\\cd", 0, "tag", 3, "abcd"},
      {"\\\\X\\\\", "ab\\\\tag\\\\cd", 4, "", 0, "ab\\\\tag\\\\cd"},
      {"\\\\X\\\\", "\\\\\\\\", 1, "", 1, ""},  // empty content, told apart by the position
      {"\\info(X)\\", "x \\INFO(k=v)\\ y", -5, "k=v", 3, "x  y"},  // case ignored
      {"abs[X]", "1+ABS[2-3]", 1, "2-3", 3, "1+"},
      {"X\\\\", "a\\\\", 1, "", 0, "a\\\\"},  // empty prefix finds nothing
      {"\\\\X", "a\\\\", 1, "", 0, "a\\\\"},  // empty suffix finds nothing
      {"\\\\X\\\\", "a\\\\b", 1, "", 0, "a\\\\b"},
  };
  for (const auto& C : kCases) {
    std::u16string Text = U(C.Text);
    int Pos = C.Start;
    EXPECT_EQ(engine::TReportRun::FindDelimited(U(C.Pattern), Text, false, Pos, u'X'), U(C.Content))
        << C.Text;
    EXPECT_EQ(Pos, C.Pos) << C.Text;
    EXPECT_EQ(Text, U(C.Text));
    // The first call overwrote Pos with its result, so the start is set again.
    Pos = C.Start;
    engine::TReportRun::FindDelimited(U(C.Pattern), Text, true, Pos, u'X');
    EXPECT_EQ(Text, U(C.AfterDelete)) << C.Text;
  }
}

// In the last case the inner pair goes first, because a "\r" stands between it and \par. The
// joined pair then follows \par directly and becomes its blank.
TEST_F(Scanner, RemoveLineBreaksDeletesOnlyPairs) {
  const struct {
    const char* In;
    const char* Out;
  } kCases[] = {
      {"\\\\na\r\nme\\\\", "\\\\name\\\\"},
      {"a\rb\nc", "a\rb\nc"},
      {"\r\r\n\n", ""},
      {"\n\r", "\n\r"},
      {"", ""},
      {"\r\n\r\nx\r", "x\r"},
      // a line end that ended a control word is its blank; an escaped backslash ends none
      {"\\par\r\nFirst", "\\par First"},
      {"\\fs24\r\nx\\f-2\r\ny", "\\fs24 x\\f-2 y"},
      {"\\\\par\r\nx", "\\\\parx"},
      {"\\'e9\r\nx", "\\'e9x"},
      {"\\par\r\r\n\n", "\\par "},
  };
  for (const auto& C : kCases) {
    std::u16string S = U(C.In);
    engine::TReportRun::RemoveLineBreaks(nullptr, &Run, S);
    EXPECT_EQ(S, U(C.Out)) << C.In;
  }
}

namespace {
struct TSegLog {
  std::vector<std::u16string> Seen;
};
// The brackets show in the result where each stretch began and ended, empty ones included.
void LogAndMark(void* Data, engine::TReportRun*, std::u16string& S) {
  static_cast<TSegLog*>(Data)->Seen.push_back(S);
  S = u"[" + S + u"]";
}
}  // namespace

// The number after \bin gives how many characters to skip before braces count again: in "\bin3
// }}}x}y" three braces are data and the fourth closes the group. Between two pictures, or at
// either end of the text, an empty stretch is still passed on.
TEST_F(Scanner, SegmentsSkipPictureGroups) {
  const struct {
    const char* In;
    std::vector<std::u16string> Seen;
    const char* Out;
  } kCases[] = {
      {"a{\\pict {x}\\\\b\\\\}c", {u"a", u"c"}, "[a]{\\pict {x}\\\\b\\\\}[c]"},
      {"", {u""}, "[]"},
      {"{\\pict}", {u"", u""}, "[]{\\pict}[]"},
      {"a{\\pict \\}}}b", {u"a", u"}}b"}, "[a]{\\pict \\}[}}b]"},  // escaped brace still counts
      {"{\\pict\\bin3 }}}x}y", {u"", u"y"}, "[]{\\pict\\bin3 }}}x}[y]"},  // raw bytes skipped
      {"{\\pict\\bin2{{}z", {u"", u"z"}, "[]{\\pict\\bin2{{}[z]"},        // no delimiter space
      {"{\\pict\\\\bin2 }}x", {u"", u"}x"}, "[]{\\pict\\\\bin2 }[}x]"},   // not a control word
      {"{\\pict\\binary }x", {u"", u"x"}, "[]{\\pict\\binary }[x]"},
  };
  for (const auto& C : kCases) {
    TSegLog Log;
    std::u16string Text = U(C.In);
    Run.ForEachTextSegment(Text, LogAndMark, &Log);
    EXPECT_EQ(Log.Seen, C.Seen) << C.In;
    EXPECT_EQ(Text, U(C.Out)) << C.In;
  }
}

// The callback changes each stretch it sees, yet the text must stay as it was when the walk fails.
// Seen shows how far the walk came before the error.
TEST_F(Scanner, PictureGroupWithoutEndIsTemplateErrorAndChangesNothing) {
  const struct {
    const char* In;
    std::vector<std::u16string> Seen;
  } kCases[] = {
      {"a{\\pict {}", {u"a"}},
      {"a{\\pict}b{\\pict{", {u"a", u"b"}},
      {"{\\pict\\bin9 }", {u""}},  // binary data running past the end
  };
  for (const auto& C : kCases) {
    TSegLog Log;
    std::u16string Text = U(C.In);
    try {
      Run.ForEachTextSegment(Text, LogAndMark, &Log);
      ADD_FAILURE() << "no error for " << C.In;
    } catch (const TReportException& E) {
      EXPECT_EQ(E.Message(), u"Bad format of template file.\r\nIncorrect tag \"{pict\".");
    }
    EXPECT_EQ(Log.Seen, C.Seen) << C.In;
    EXPECT_EQ(Text, U(C.In));
  }
}

TEST_F(Scanner, GrowingStretchesAreRebuiltInOrder) {
  std::u16string Text = u"ab{\\pict 1}{\\pict 2}c";
  TSegLog Log;
  Run.ForEachTextSegment(
      Text, [](void*, engine::TReportRun*, std::u16string& S) { S += S + S + u"++"; }, &Log);
  // The empty stretch between the two pictures grows to "++" as well.
  EXPECT_EQ(Text, u"ababab++{\\pict 1}++{\\pict 2}ccc++");
}

TEST_F(Scanner, EvaluateModeReplacesHandledTagsOnly) {
  Run.FEvaluateTagStep = [](std::u16string& Content, std::u16string& Value) {
    return FakeEval(Content, Value);
  };
  // "n{\b a}" gives up its code and evaluates as "n{a}"; its two braces stay. "x1", "3" and "#"
  // are left alone, each one's closing pair opening the next candidate.
  EXPECT_EQ(Run.ProcessTags(u"1\\\\n{\\b a}\\\\2\\\\x1\\\\3\\\\#\\\\4", tmEvaluate, false),
            u"1\\b <n{a}\\u233?>2\\\\x1\\\\3\\\\#\\\\4");
  // The conditions step runs before the scan, so a tag it adds to an empty text is evaluated too.
  Run.FProcessConditionsStep = [](std::u16string& S) { S = u"\\\\if\\\\" + S; };
  EXPECT_EQ(Run.ProcessTags(u"", tmEvaluate, false), u"<if\\u233?>");
}

// Whether today's rules read this raw tag correctly and the RTF reading must agree with them:
// no braces, line ends or escapes, and every code one that ends with its blank.
bool ReadCorrectlyToday(const std::u16string& Raw) {
  for (size_t I = 0; I < Raw.size(); ++I) {
    const char16_t C = Raw[I];
    if (C == u'{' || C == u'}' || C == u'\r' || C == u'\n') return false;
    // Only "\b " is accepted. The blank must follow at once, so a code that would swallow text up
    // to a later blank is ruled out.
    if (C == u'\\' && Raw.compare(I, 3, u"\\b ") != 0) return false;
  }
  return true;
}
// One doubtful tag rules out the whole text, because results are compared as whole strings. A text
// without tags passes.
bool AllReadCorrectlyToday(const TStrings& RawTags) {
  for (const auto& T : RawTags)
    if (!ReadCorrectlyToday(T)) return false;
  return true;
}

TEST_F(Scanner, ProcessTagsEqualsTheRulesOnRandomText) {
  std::mt19937 Rng(20261215);
  Run.FEvaluateTagStep = [](std::u16string& Content, std::u16string& Value) {
    return FakeEval(Content, Value);
  };
  for (int Round = 0; Round < 3000; ++Round) {
    const std::u16string Text = RandomText(Rng, false);
    TStrings Raw;
    // A pass without extraction yields the raw contents, which decide below whether extraction can
    // be compared.
    RefProcessTags(Text, false, &Raw, nullptr);
    for (bool Extract : {false, true}) {
      // Extraction keeps today's result where today's rules read every tag correctly.
      if (Extract && !AllReadCorrectlyToday(Raw)) continue;
      TStrings Want;
      const std::u16string Expected = RefProcessTags(Text, Extract, &Want, nullptr);
      ASSERT_EQ(Collect(Text, Extract), Expected) << Round;
      ASSERT_EQ(Tags, Want) << Round;
    }
    // The reference does not read its Extract argument once an evaluator is given, so true here
    // and false on the other side do not conflict. No text is left out in this mode.
    ASSERT_EQ(Run.ProcessTags(Text, tmEvaluate, false),
              RefProcessTags(Text, true, nullptr, FakeEval))
        << Round;
    std::u16string A = Text, B = Text;
    RefRemoveLineBreaks(A);
    engine::TReportRun::RemoveLineBreaks(nullptr, &Run, B);
    ASSERT_EQ(B, A) << Round;
    std::u16string C1 = Text, C2 = Text;
    ASSERT_EQ(Run.ExtractRtfCodes(C2), RefExtractRtfCodes(C1)) << Round;
    ASSERT_EQ(C2, C1) << Round;
  }
}

TEST_F(Scanner, SegmentWalkEqualsTheRulesOnRandomText) {
  std::mt19937 Rng(99);
  for (int Round = 0; Round < 3000; ++Round) {
    const std::u16string Text = RandomText(Rng, true);
    for (bool Extract : {false, true}) {
      // Line breaks out, then tags collected, as the check does it.
      std::u16string Want = Text;
      TStrings WantTags;
      // The callbacks are plain function pointers and cannot capture, so the list and the flag
      // travel through the data pointer.
      std::pair<TStrings*, bool> Ctx(&WantTags, Extract);
      const bool Ok =
          RefForEachTextSegment(
              Want, [](std::u16string& S, void*) { RefRemoveLineBreaks(S); }, nullptr) &&
          RefForEachTextSegment(
              Want,
              [](std::u16string& S, void* D) {
                auto* P = static_cast<std::pair<TStrings*, bool>*>(D);
                S = RefProcessTags(S, P->second, P->first, nullptr);
              },
              &Ctx);
      std::u16string Got = Text;
      Tags.clear();
      Run.FTagList = &Tags;
      // Either walk may throw, and either counts as failure, just as the reference joins its two
      // walks with &&.
      bool GotOk = true;
      try {
        Run.ForEachTextSegment(Got, engine::TReportRun::RemoveLineBreaks, nullptr);
        Run.ForEachTextSegment(Got,
                               Extract ? engine::TReportRun::CollectTagsExtracting
                                       : engine::TReportRun::CollectTagsPlain,
                               nullptr);
      } catch (const TReportException&) {
        GotOk = false;
      }
      ASSERT_EQ(GotOk, Ok) << Round;
      if (!Ok) continue;
      if (Extract) {
        TStrings Raw;
        // The raw tags are taken after line breaks are out, as in the walk under test; otherwise a
        // removed break would rule out a text needlessly. The results of both calls can be
        // ignored, since Ok has shown that the groups close.
        std::u16string Plain = Text;
        RefForEachTextSegment(
            Plain, [](std::u16string& S, void*) { RefRemoveLineBreaks(S); }, nullptr);
        RefForEachTextSegment(
            Plain,
            [](std::u16string& S, void* D) {
              S = RefProcessTags(S, false, static_cast<TStrings*>(D), nullptr);
            },
            &Raw);
        if (!AllReadCorrectlyToday(Raw)) continue;
      }
      ASSERT_EQ(Got, Want) << Round;
      ASSERT_EQ(Tags, WantTags) << Round;
    }
  }
}
