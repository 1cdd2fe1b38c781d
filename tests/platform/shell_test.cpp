/*
 * Runs the shell services against small scripts that are alone on PATH, so each launch leaves its
 * arguments in a log that the tests compare whole. SetUp writes the scripts and clears the printer
 * variables, a test calls Shell() and reads the log back, and TearDown restores PATH and drops the
 * printer selection, because both belong to the process and would reach the next test. The log is
 * only appended to, so a test that checks a second launch removes it first. The last test uses no
 * scripts: it swaps the service object and puts the earlier one back.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/utf.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// Runs the real services against stand-in xdg-open, lp and lpstat programs that log every
// argument on its own line, so the tests see exactly the argument vectors passed.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Dir / "bin");
    Log = Dir / "log.txt";
    // The quotes around $@ and $a keep an argument with blanks whole, and printf logs arguments
    // such as -d or a backslash as they stand, which echo may not.
    const std::string Record =
        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + Log.string() + "'; done\n";
    // The working directory is logged as well, since a relative file name only makes sense
    // together with it. The exit status is 0 unless a test sets FAKE_OPEN_EXIT.
    Tool("xdg-open", "printf '%s\\n' \"xdg-open in $(pwd)\" >> '" + Log.string() + "'\n" + Record +
                         "exit ${FAKE_OPEN_EXIT:-0}\n");
    Tool("lp", "printf 'lp\\n' >> '" + Log.string() + "'\n" + Record);
    Tool("lpstat",
         "case \"$1\" in\n"
         "  -d) echo 'system default destination: office' ;;\n"
         "  -e) printf 'office\\nLab_Printer\\n' ;;\n"
         "  *) exit 1 ;;\n"
         "esac\n");
    SavedPath = std::getenv("PATH");
    // PATH names this folder alone, so installed tools cannot be picked up; the scripts get by
    // with shell built-ins.
    setenv("PATH", (Dir / "bin").c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    unsetenv("FAKE_OPEN_EXIT");
  }
  void TearDown() override {
    // A selection also sets LPDEST, so leaving it in place would change the default printer of the
    // next test.
    Shell().SelectPrinter(u"");
    setenv("PATH", SavedPath.c_str(), 1);
  }
  void Tool(const std::string& Name, const std::string& Body) {
    fs::path P = Dir / "bin" / Name;
    // The temporary stream closes at the end of this statement; the script has to be complete and
    // closed before it can be run.
    std::ofstream(P) << "#!/bin/sh\n" << Body;
    chmod(P.c_str(), 0755);
  }
  std::u16string File(const std::string& Name) {
    std::ofstream(Dir / Name) << "{\\rtf1 x}";
    return FromUtf8((Dir / Name).string());
  }
  std::string Logged() {
    std::stringstream S;
    // With no log file nothing is inserted and the result is empty, which is how a test sees that
    // no tool ran.
    S << std::ifstream(Log).rdbuf();
    return S.str();
  }

  // Temp must stay declared before Dir, which is initialised from it.
  TTempDir Temp;
  const fs::path Dir = Temp.Path();
  fs::path Log;
  std::string SavedPath;
};

TEST_F(ShellTest, OpenPassesTheFileNameAsOneArgument) {
  // A shell that parsed this name would split it at the blanks and the semicolon and expand both
  // substitutions, so the log would no longer show one whole line.
  const std::string Name = "a b;'c' \"$(touch pwned)\" `id`.rtf";
  std::u16string Path = File(Name);
  EXPECT_GT(Shell().Open(Path, u"", u"", false), 32);
  EXPECT_EQ(Logged(),
            "xdg-open in " + fs::current_path().string() + "\n" + (Dir / Name).string() + "\n");
  EXPECT_FALSE(fs::exists(Dir / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(ShellTest, OpenRelativeNameInFolder) {
  File("report.rtf");
  // The name is found in the folder given, passed on unchanged, and the opener starts in that
  // folder.
  EXPECT_GT(Shell().Open(u"report.rtf", u"", FromUtf8(Dir.string()), true), 32);
  EXPECT_EQ(Logged(), "xdg-open in " + Dir.string() + "\nreport.rtf\n");
}

TEST_F(ShellTest, OpenFailures) {
  EXPECT_EQ(Shell().Open(FromUtf8((Dir / "missing.rtf").string()), u"", u"", false),
            seFileNotFound);
  EXPECT_EQ(Logged(), "");  // nothing started for a missing file
  std::u16string Path = File("r.rtf");
  setenv("FAKE_OPEN_EXIT", "3", 1);
  // A failing opener and, below, an absent one give the same code.
  EXPECT_EQ(Shell().Open(Path, u"", u"", false), seNoAssociation);
  fs::remove(Dir / "bin" / "xdg-open");
  EXPECT_EQ(Shell().Open(Path, u"", u"", false), seNoAssociation);
}

TEST_F(ShellTest, SelectingAPrinterStaysInThisProcess) {
  std::u16string Path = File("r.rtf");
  EXPECT_EQ(Shell().DefaultPrinter(), u"office");
  EXPECT_GT(Shell().Print(Path), 32);
  EXPECT_EQ(Logged(), "lp\n--\n" + ToUtf8(Path) + "\n");  // the system default: no -d

  fs::remove(Log);
  EXPECT_TRUE(Shell().SelectPrinter(u"lab_printer"));  // names compare without case
  // The result has the spelling lpstat lists, not the caller's, and LPDEST gets the same one.
  EXPECT_EQ(Shell().DefaultPrinter(), u"Lab_Printer");
  ASSERT_NE(std::getenv("LPDEST"), nullptr);
  EXPECT_STREQ(std::getenv("LPDEST"), "Lab_Printer");
  EXPECT_GT(Shell().Print(Path), 32);
  EXPECT_EQ(Logged(), "lp\n-d\nLab_Printer\n--\n" + ToUtf8(Path) + "\n");

  EXPECT_FALSE(Shell().SelectPrinter(u"Nowhere"));
  EXPECT_EQ(Shell().DefaultPrinter(), u"Lab_Printer");  // unchanged by the failure

  EXPECT_TRUE(Shell().SelectPrinter(u""));  // back to the system default
  EXPECT_EQ(Shell().DefaultPrinter(), u"office");
  EXPECT_EQ(std::getenv("LPDEST"), nullptr);
}

TEST_F(ShellTest, DocumentsPrintThroughTheOfficeSuite) {
  // Only this test has soffice on PATH; without it an .rtf file goes to lp, as in the test above.
  Tool("soffice", "printf 'soffice\\n' >> '" + Log.string() + "'\n" +
                      "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + Log.string() +
                      "'; done\n");
  std::u16string Rtf = File("-r.rtf");  // a leading dash must not read as an option
  EXPECT_GT(Shell().Print(Rtf), 32);
  EXPECT_EQ(Logged(), "soffice\n--headless\n-p\n" + ToUtf8(Rtf) + "\n");
  fs::remove(Log);
  ASSERT_TRUE(Shell().SelectPrinter(u"Lab_Printer"));
  // With a printer selected the switch changes from -p to --pt followed by the printer's name.
  EXPECT_GT(Shell().Print(Rtf), 32);
  EXPECT_EQ(Logged(), "soffice\n--headless\n--pt\nLab_Printer\n" + ToUtf8(Rtf) + "\n");
  fs::remove(Log);
  std::u16string Txt = File("r.TXT");  // plain text goes straight to the print system
  EXPECT_GT(Shell().Print(Txt), 32);
  EXPECT_EQ(Logged(), "lp\n-d\nLab_Printer\n--\n" + ToUtf8(Txt) + "\n");
}

TEST_F(ShellTest, WithoutCupsToolsThereIsNoPrinter) {
  fs::remove(Dir / "bin" / "lpstat");
  fs::remove(Dir / "bin" / "lp");
  EXPECT_EQ(Shell().DefaultPrinter(), u"");
  // With no lpstat to list printers even a plausible name is refused.
  EXPECT_FALSE(Shell().SelectPrinter(u"office"));
  EXPECT_EQ(Shell().Print(File("r.rtf")), seNoAssociation);
  setenv("PRINTER", "envprinter", 1);
  EXPECT_EQ(Shell().DefaultPrinter(), u"envprinter");
  unsetenv("PRINTER");
}

TEST(ShellServicesTest, ReplaceableAndRestorable) {
  struct TFake : TShellServices {
    int Open(const std::u16string&, const std::u16string&, const std::u16string&, bool) override {
      return 7;
    }
  };
  auto Previous = SetShellServices(std::make_shared<TFake>());
  EXPECT_EQ(Shell().Open(u"x", u"", u"", false), 7);
  // A null pointer brings the built-in services back, so the answer is no longer the 7 of TFake.
  SetShellServices(nullptr);
  EXPECT_EQ(Shell().Open(u"", u"", u"", false), seFileNotFound);
  SetShellServices(Previous);
}

}  // namespace
