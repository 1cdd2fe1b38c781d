// The info block (keys applied, lines kept for the application, OnReadInfo) and included files
// (path rule, encodings, lines, missing files, text files filled at once, fragments filled with
// the template, and the stop for files that include themselves).
#include <gtest/gtest.h>

#include "platform/utf.h"
#include "tests/report/render_fixture.h"

namespace {

class IncludesInfo : public TRenderTest {
 protected:
  void SetUp() override {
    TRenderTest::SetUp();
    Rep.SetReportFile(U16(Dir.File("template.txt")));
    Names = MakeDataSet(
        {{u"Name", ftString}, {u"Born", ftDate}, {u"Big", ftFloat}},
        {{u"x", u"2024-12-31", 1500.0}, {u"y", u"2024-01-02", 2.0}, {u"z", u"2024-01-03", 3.0}});
  }
  std::u16string Folder() const { return U16(Dir.Path().string()) + u"/"; }
  TMemoryDataSet* Names = nullptr;
};

TEST_F(IncludesInfo, InfoKeysAreAppliedAndStayAfterTheRun) {
  EXPECT_EQ(Render(u"[\\\\info(DefaultDateFormat=dd.mm.yyyy)\\\\\\\\A.Born\\\\]", {Names}),
            u"[31.12.2024]");
  EXPECT_EQ(Rep.DefaultDateFormat(), u"dd.mm.yyyy");
  // The value is not trimmed; the key is.
  EXPECT_EQ(Render(u"\\\\info( defaultdateformat = dd.mm.yyyy)\\\\[\\\\A.Born\\\\]", {Names}),
            u"[ 31.12.2024]");
  // A second "=" ends the value.
  Render(u"\\\\INFO(FieldNotFoundValue=a=b)\\\\");
  EXPECT_EQ(Rep.FieldNotFoundValue(), u"a");

  const struct {
    const char16_t* Value;
    bool On;
  } kScientific[] = {{u"1", true}, {u"true", false}, {u"0", false}, {u" 1", false}, {u"", false}};
  for (const auto& C : kScientific) {
    Rep.SetConvertScientificFormat(!C.On);
    Render(std::u16string(u"\\\\info(ConvertScientificFormat=") + C.Value + u")\\\\");
    EXPECT_EQ(Rep.ConvertScientificFormat(), C.On) << ToUtf8(C.Value);
  }

  Render(
      u"\\\\info(SetPrinterName=Office)\\\\\\\\info(DefaultCalcFormat=0.00)\\\\"
      u"\\\\info(DefaultNumericFormat=#,##0)\\\\\\\\info(DefaultBooleanFormat=yes;no)\\\\"
      u"\\\\info(DefaultTimeFormat=hh:nn)\\\\\\\\info(DefaultTimeFormat=hh)\\\\");
  EXPECT_EQ(Rep.PrinterName, u"Office");
  EXPECT_EQ(Rep.DefaultCalcFormat(), u"0.00");
  EXPECT_EQ(Rep.DefaultNumericFormat(), u"#,##0");
  EXPECT_EQ(Rep.DefaultBooleanFormat(), u"yes;no");
  EXPECT_EQ(Rep.DefaultTimeFormat(), u"hh");  // the last one wins
}

TEST_F(IncludesInfo, InfoLinesReachTheApplicationBeforeTheyAreApplied) {
  TStrings Seen;
  Rep.SetOnReadInfo([&](DEZIDizezu2* Sender) {
    Seen = Sender->ExtendedInfo();
    Sender->ExtendedInfo().push_back(u"FieldNotFoundValue=from handler");
  });
  EXPECT_EQ(Render(u"a\\\\info(Title=Monthly sales)\\\\b\\\\info(x)\\\\c"), u"abc");
  EXPECT_EQ(Seen, (TStrings{u"Title=Monthly sales", u"x"}));
  EXPECT_EQ(Rep.ExtendedInfo(),
            (TStrings{u"Title=Monthly sales", u"x", u"FieldNotFoundValue=from handler"}));
  EXPECT_EQ(Rep.FieldNotFoundValue(), u"from handler");
  // An empty info tag ends the reading: later ones stay in the text (a tag nobody handles).
  Rep.SetOnReadInfo(nullptr);
  EXPECT_EQ(Render(u"a\\\\info(K=1)\\\\b\\\\info()\\\\c\\\\info(K=2)\\\\d"),
            u"abc\\\\info(K=2)\\\\d");
  EXPECT_EQ(Rep.ExtendedInfo(), (TStrings{u"K=1"}));
}

TEST_F(IncludesInfo, PathsAreResolvedAgainstTheTemplatesFolder) {
  std::filesystem::create_directories(Dir.Path() / "parts");
  Dir.Write("parts/head.txt", "head");
  Dir.Write("abs.txt", "abs");
  const struct {
    std::u16string Tag, Report;
  } kCases[] = {
      {u"\\\\insertrtffile(parts/head.txt)\\\\", u"head\r\n"},
      {u"\\\\InsertRtfFile(" + Folder() + u"abs.txt)\\\\", u"abs\r\n"},
      // Backslashes make a Windows-style path, used as written with "/" in their place.
      {u"\\\\insertfile(" + Folder() + u"parts\\head.txt)\\\\", u"head\r\n"},
      {u"\\\\insertfile(parts/none.txt)\\\\",
       u"File \"" + Folder() + u"parts/none.txt\" not found."},
      {u"\\\\insertrtffile(none.txt)\\\\", u"File \"" + Folder() + u"none.txt\" not found."},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(Render(u"<" + C.Tag + u">"), u"<" + C.Report + u">") << ToUtf8(C.Tag);
}

TEST_F(IncludesInfo, FilesAreReadAsLinesInTheirEncoding) {
  using namespace std::string_literals;
  const struct {
    std::string Bytes;
    const char16_t* Text;
  } kCases[] = {
      {"a\nb", u"a\r\nb\r\n"},
      {"a\rb\r\n", u"a\r\nb\r\n"},
      {"\n", u"\r\n"},
      {"", u""},
      {"caf\xE9", u"caf\u00E9\r\n"},  // no mark: the ANSI code page (1252)
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       u"caf\u00E9\r\n"},  // UTF-8 mark
      {"\xFF\xFE"
       "c\0\xE9\0"s,
       u"c\u00E9\r\n"},  // UTF-16, little end first
      {"\xFE\xFF"
       "\0c\0\xE9"s,
       u"c\u00E9\r\n"},  // UTF-16, big end first
      {"\xFF\xFE"
       "a\0b"s,
       u"a?\r\n"},  // half a unit at the end: U+FFFD, which page 1252 writes as "?"
  };
  for (const auto& C : kCases) {
    Dir.Write("f.txt", C.Bytes);
    EXPECT_EQ(Render(u"\\\\insertrtffile(f.txt)\\\\"), C.Text) << C.Bytes;
  }
  // A text file in an RTF template is escaped; a fragment is not.
  Rep.SetTemplateFormat(tfRTF);
  Dir.Write("f.txt", "\xEF\xBB\xBF{caf\xC3\xA9}");
  EXPECT_EQ(Render(u"\\\\insertfile(f.txt)\\\\|\\\\insertrtffile(f.txt)\\\\"),
            u"{caf\\u233?}\r\n|{caf\u00E9}\r\n");
}

TEST_F(IncludesInfo, TextFilesAreFilledAtOnceFragmentsWithTheTemplate) {
  Dir.Write("row.txt", "<\\\\A.Name\\\\>");
  EXPECT_EQ(Render(u"\\\\scan(A)\\\\\\\\insertfile(row.txt)\\\\\\\\endscan(A)\\\\", {Names}),
            u"<x>\r\n<x>\r\n<x>\r\n");
  EXPECT_EQ(Render(u"\\\\scan(A)\\\\\\\\insertrtffile(row.txt)\\\\\\\\endscan(A)\\\\", {Names}),
            u"<x>\r\n<y>\r\n<z>\r\n");
  // Nested includes, both kinds: a text file's include tags survive its filling.
  Dir.Write("a.txt", "A\\\\insertfile(b.txt)\\\\");
  Dir.Write("b.txt", "B\\\\insertrtffile(c.txt)\\\\");
  Dir.Write("c.txt", "C");
  EXPECT_EQ(Render(u"\\\\insertfile(a.txt)\\\\."), u"ABC\r\n\r\n\r\n.");
  // The text files are all in by the time fragments come in: theirs stay as written.
  EXPECT_EQ(Render(u"\\\\insertrtffile(a.txt)\\\\."), u"A\\\\insertfile(b.txt)\\\\\r\n.");
  // An empty include tag ends the pattern.
  EXPECT_EQ(Render(u"\\\\insertrtffile()\\\\\\\\insertrtffile(c.txt)\\\\"),
            u"\\\\insertrtffile(c.txt)\\\\");
}

TEST_F(IncludesInfo, SelfInclusionStopsWithATemplateError) {
  const std::u16string Self = Folder() + u"self.txt";
  for (const char* Kind : {"insertfile", "insertrtffile"}) {
    Dir.Write("self.txt", std::string("x\\\\") + Kind + "(self.txt)\\\\");
    EXPECT_EQ(RenderError<TReportException>(u"\\\\" + U16(Kind) + u"(self.txt)\\\\"),
              u"Bad format of template file.\r\nIncluded file \"" + Self +
                  u"\" nests more than 32 levels deep.")
        << Kind;
  }
  // Through a second file as well; 32 levels are allowed.
  Dir.Write("one.txt", "\\\\insertrtffile(two.txt)\\\\");
  Dir.Write("two.txt", "\\\\insertrtffile(one.txt)\\\\");
  EXPECT_NE(RenderError<TReportException>(u"\\\\insertrtffile(one.txt)\\\\").find(u"nests more"),
            std::u16string::npos);
  for (int I = 1; I < 32; ++I)
    Dir.Write("l" + std::to_string(I) + ".txt",
              "\\\\insertrtffile(l" + std::to_string(I + 1) + ".txt)\\\\");
  Dir.Write("l32.txt", "end");
  std::u16string Deepest = u"end\r\n";
  for (int I = 1; I < 32; ++I) Deepest += u"\r\n";
  EXPECT_EQ(Render(u"\\\\insertrtffile(l1.txt)\\\\"), Deepest);
}

TEST_F(IncludesInfo, InclusionsAreCountedPerRun) {
  Dir.Write("e.txt", "");
  std::u16string Template;
  for (int I = 0; I < 10000; ++I) Template += u"\\\\insertrtffile(e.txt)\\\\";
  EXPECT_EQ(Render(Template + u"."), u".");
  EXPECT_EQ(RenderError<TReportException>(Template + u"\\\\insertfile(e.txt)\\\\"),
            u"Bad format of template file.\r\nIncluded file \"" + Folder() +
                u"e.txt\" goes beyond 10000 inclusions in one report.");
}

}  // namespace
