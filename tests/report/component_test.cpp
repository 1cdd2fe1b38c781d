/*
 * Checks the report component piece by piece, without rendering a report: how it picks the
 * template kind, reads template text, words its template errors and calls the global event hook.
 * Tests that need the run's internal state reach it through TReportRun::Of(Rep), set a field to a
 * wrong or marked value, call one component method and look at what it left there. The ANSI code
 * page and the event hook live outside the component, so the tests that change them reset them
 * before they end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kitcfg/OlvexCompGlobalCfg.h"
#include "platform/codepage.h"
#include "report/report_run.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

// An explicit format wins over the file name, as tfText with a.rtf shows. Auto-detection looks at
// the last extension of the file name alone, in either case: a.txt.rtf and dir.txt/a are not text
// templates.
TEST(Component, TemplateKindFromFormatAndExtension) {
  const struct {
    TTemplateFormat Format;
    const char16_t* File;
    bool Txt;
  } kCases[] = {
      {tfAutoDetect, u"a.TxT", true},
      {tfAutoDetect, u"dir/a.txt", true},
      {tfAutoDetect, u"a.txt.rtf", false},
      {tfAutoDetect, u"a", false},
      {tfAutoDetect, u"a.text", false},
      {tfAutoDetect, u"dir.txt/a", false},
      {tfAutoDetect, u"", false},
      {tfRTF, u"a.txt", false},
      {tfText, u"a.rtf", true},
  };
  for (const auto& C : kCases) {
    DEZIDizezu2 Rep;
    engine::TReportRun& Run = engine::TReportRun::Of(Rep);
    // The flag starts as the opposite of the expected answer, so a call that leaves it untouched
    // fails the row.
    Run.FTxtTemplate = !C.Txt;
    Rep.SetTemplateFormat(C.Format);
    Rep.SetReportFile(C.File);
    Rep.DetectTemplateKind();
    EXPECT_EQ(Run.FTxtTemplate, C.Txt) << int(C.Format) << " " << ToUtf8(C.File);
  }
}

TEST(Component, ReadTemplateTextDecodesWithTheAnsiPage) {
  TTempDir Dir;
  const int Saved = AnsiCodePage();
  // The result depends on the page: in 1250 the byte E8 is U+010D. Byte 81 has no character there
  // and comes through as U+0081.
  SetAnsiCodePage(1250);
  DEZIDizezu2 Rep;
  engine::TReportRun& Run = engine::TReportRun::Of(Rep);
  // The explicit length of 4 keeps the zero byte and what follows it; without it the string would
  // stop after one byte.
  Rep.SetReportFile(U16(Dir.Write("t.rtf", std::string("\xe8\x00\x81x", 4))));
  Rep.ReadTemplateText();
  EXPECT_EQ(Run.RepStr, std::u16string(u"\u010d\0\u0081x", 4));
  // An empty file is a successful read, so it replaces the text of the previous one.
  Rep.SetReportFile(U16(Dir.Write("empty.rtf", "")));
  Rep.ReadTemplateText();
  EXPECT_EQ(Run.RepStr, u"");
  SetAnsiCodePage(Saved);
}

TEST(Component, UnreadableTemplateRaisesAndKeepsTheText) {
  TTempDir Dir;
  const std::string Fifo = Dir.File("fifo.rtf");
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  const struct {
    std::u16string File, Reason;
  } kCases[] = {{u"", u"No such file or directory."},
                {U16(Dir.File("missing.rtf")), u"No such file or directory."},
                {U16(Dir.Path().string()), u"Is a directory."},
                {U16(Fifo), u"Not a regular file."},  // not waited on for ever
                {u"/dev/zero", u"Not a regular file."}};
  for (const auto& C : kCases) {
    DEZIDizezu2 Rep;
    engine::TReportRun& Run = engine::TReportRun::Of(Rep);
    Run.RepStr = u"kept";
    Rep.SetReportFile(C.File);
    // Only an Exception with the exact message passes. Handlers are tried in order, so the
    // TReportException one must stay first to be told apart from the general one.
    try {
      Rep.ReadTemplateText();
      ADD_FAILURE() << "no error";
    } catch (const TReportException&) {
      ADD_FAILURE() << "a read failure is not a template error";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), u"Cannot open file \"" + C.File +
                                 u"\".\r\nFile not exist (probably).\r\n" + C.Reason);
    }
    EXPECT_EQ(Run.RepStr, u"kept");
  }
}

// The index picks the wording, and backslashes are dropped from the subject before it is inserted.
TEST(Component, TemplateErrorMessages) {
  const struct {
    int Index;
    const char16_t* Subject;
    const char16_t* Detail;
  } kCases[] = {
      {5, u"{\\pict", u"Incorrect tag \"{pict\"."},
      {0, u"f(a", u"Bracket error in function: \"f(a\"."},
      {1, u"A.Price", u"Calculation error in database field \"A.Price\"."},
      {2, u"AB", u"Incorrect dataset \"AB\", (A..Z allowed)"},
      {3, u"\\\\endscan\\\\", u"\"endscan\" not found."},
      {4, u"100%s", u"Calculation error in function \"100%s\"."},  // "%" stays literal
      {6, u"\\\\server\\printer", u"Printer \"serverprinter\" not found."},
  };
  DEZIDizezu2 Rep;
  for (const auto& C : kCases) {
    try {
      Rep.RaiseTemplateError(C.Index, C.Subject);
    } catch (const TReportException& E) {
      EXPECT_EQ(E.Message(), std::u16string(u"Bad format of template file.\r\n") + C.Detail);
    }
  }
}

// Event 1101 arrives while the component is being constructed, 1102 from Loaded.
TEST(Component, GeneralEventsOnCreateAndLoaded) {
  struct TCall {
    void* Sender;
    int Id;
    void* P1;
    void* P2;
    TVariant Value;
  };
  std::vector<TCall> Calls;
  OlvexCompConfig.Global_OnOlvexCompGeneralEvent = [&](void* S, int Id, void* P1, void* P2,
                                                       TVariant& V) {
    Calls.push_back({S, Id, P1, P2, V});
  };
  {
    DEZIDizezu2 Rep;
    // Asserted rather than expected, because the next lines index the first element.
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Sender, &Rep);
    EXPECT_EQ(Calls[0].Id, 1101);
    EXPECT_EQ(Calls[0].P1, nullptr);
    EXPECT_EQ(Calls[0].P2, nullptr);
    EXPECT_EQ(Calls[0].Value, TVariant(0));
    Rep.Loaded();
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[1].Id, 1102);
  }
  // A hook can change the defaults of every new component.
  OlvexCompConfig.Global_OnOlvexCompGeneralEvent = [](void* S, int Id, void*, void*, TVariant&) {
    // The setting lasts only if the constructor raises 1101 after applying its own defaults.
    if (Id == 1101) static_cast<DEZIDizezu2*>(S)->SetActionAfter(aaPrint);
  };
  DEZIDizezu2 Tuned;
  EXPECT_EQ(Tuned.ActionAfter(), aaPrint);
  // The hook is global and would otherwise run for components created by later tests.
  OlvexCompConfig.Global_OnOlvexCompGeneralEvent = nullptr;
}
