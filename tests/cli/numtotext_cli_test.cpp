// tagsift-cli numtotext end to end: the real binary, its stdout, stderr and exit status.
#include <gtest/gtest.h>
#include <locale.h>

#include <string>
#include <vector>

#include "tests/support/run_cli.h"

namespace {

using clitest::RunTagsiftCli;

// Runs the numtotext command on single values and checks the words on stdout, the message on
// stderr and the exit status. Good values must give status 0 and an empty stderr; refused ones
// give status 2 and an empty stdout. One test repeats a value under locales with a decimal comma,
// passing the locale through the child's environment. The bracketed argument list built here
// labels failures, so that an empty argument or a leading blank stays visible.
std::string Describe(const std::vector<std::string>& Args) {
  std::string S;
  for (const auto& A : Args) S += "[" + A + "] ";
  return S;
}

TEST(NumToTextCli, PrintsWordsAndExitsZero) {
  // Outputs are compared exactly, including the blank after "Trillion", which leaves one at the
  // end and two before "Nine Hundred". The double nearest to 2.675 lies just below it, which fits
  // 67 cents rather than 68. The last row is the largest whole number accepted: adding one gives
  // 1e15, which is refused further down.
  const struct {
    std::vector<std::string> Args;
    const char* Out;
  } kCases[] = {
      {{"numtotext", "1234.56", "--lang", "EN", "--currency", "long"},
       "One Thousand Two Hundred Thirty Four Dollars Fifty Six Cents\n"},
      {{"numtotext", "1234.56", "--currency", "long"},
       "jeden tisíc dvě stě třicet čtyři korun českých padesát šest haléřů\n"},
      // Defaults: Czech, no currency word, the default sub-currency word, one blank.
      {{"numtotext", "2.5"}, "dvě padesát haléřů\n"},
      {{"numtotext", "-5", "--lang", "en", "--currency", "short"}, "minus Five Dollars\n"},
      {{"numtotext", "+21", "--currency", "short"}, "dvacet jedna korun\n"},
      {{"numtotext", "3.2", "--lang", "EN", "--currency", "EUR", "--subcurrency", "Cent"},
       "Three EUR Twenty Cent\n"},
      {{"numtotext", "101", "--separator", "_", "--currency", "short"}, "sto_jedna_koruna\n"},
      {{"numtotext", "42", "--separator", ""}, "čtyřicetdva\n"},
      {{"numtotext", "1000000000000", "--lang", "EN"}, "One Trillion \n"},
      {{"numtotext", "2.675", "--lang", "EN"}, "Two Sixty Seven Cents\n"},
      {{"numtotext", "1.5e3", "--lang", "EN"}, "One Thousand Five Hundred\n"},
      {{"numtotext", "999999999999999", "--lang", "EN"},
       "Nine Hundred Ninety Nine Trillion  Nine Hundred Ninety Nine Billion Nine Hundred "
       "Ninety Nine Million Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine\n"},
  };
  for (const auto& C : kCases) {
    const TRun R = RunTagsiftCli(C.Args);
    EXPECT_EQ(R.Status, 0) << Describe(C.Args) << R.Err;
    EXPECT_EQ(R.Out, C.Out) << Describe(C.Args);
    EXPECT_EQ(R.Err, "") << Describe(C.Args);
  }
}

// Only meaningful where a locale with a decimal comma is installed.
TEST(NumToTextCli, ValueUsesDotWhateverTheLocale) {
  int Tried = 0;
  for (const char* Name : {"cs_CZ.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    // Only probes whether the locale is installed, so the object is freed at once. The test
    // process keeps its own locale; the command gets the name through LC_ALL.
    locale_t Loc = newlocale(LC_ALL_MASK, Name, nullptr);
    if (!Loc) continue;
    freelocale(Loc);
    ++Tried;
    const std::string Env = std::string("LC_ALL=") + Name;
    const TRun Dot = RunTagsiftCli({"numtotext", "12.5", "--lang", "EN"}, {.Env = {Env}});
    EXPECT_EQ(Dot.Status, 0) << Name;
    EXPECT_EQ(Dot.Out, "Twelve Fifty Cents\n") << Name;
    // The comma must be refused even where the locale writes decimals with one, so a script
    // behaves the same on any of these systems.
    const TRun Comma = RunTagsiftCli({"numtotext", "12,5", "--lang", "EN"}, {.Env = {Env}});
    EXPECT_EQ(Comma.Status, 2) << Name;
    EXPECT_EQ(Comma.Out, "") << Name;
  }
  // Without this, a machine with none of the three locales would report a pass although nothing
  // was compared.
  if (Tried == 0) GTEST_SKIP() << "no locale with a decimal comma is installed";
}

TEST(NumToTextCli, BadValuesGoToStderrWithExitTwo) {
  // The range limit holds on both sides of zero. Infinity and 1e400, which is too big for a
  // double, count as out of range and not as malformed. Trailing letters, a leading blank and an
  // empty value are malformed: the whole argument has to be the number.
  const struct {
    std::vector<std::string> Args;
    const char* ErrContains;
  } kCases[] = {
      {{"numtotext", "1e15"}, "Number out of range\n"},
      {{"numtotext", "-1000000000000000", "--lang", "EN"}, "Number out of range\n"},
      {{"numtotext", "inf"}, "Number out of range\n"},
      {{"numtotext", "1e400"}, "Number out of range\n"},
      {{"numtotext", "12,5"}, "\"12,5\" is not a number"},
      {{"numtotext", "twelve"}, "\"twelve\" is not a number"},
      {{"numtotext", "12.5x"}, "\"12.5x\" is not a number"},
      {{"numtotext", " 5"}, "\" 5\" is not a number"},
      {{"numtotext", ""}, "\"\" is not a number"},
      {{"numtotext", "5", "--lang", "DE"}, "DE"},
      {{"numtotext"}, "VALUE"},
  };
  for (const auto& C : kCases) {
    const TRun R = RunTagsiftCli(C.Args);
    EXPECT_EQ(R.Status, 2) << Describe(C.Args);
    EXPECT_EQ(R.Out, "") << Describe(C.Args);
    // Searches for a part of the message only, because some rows give just a key word, such as the
    // refused language or the name of the missing argument.
    EXPECT_NE(R.Err.find(C.ErrContains), std::string::npos) << Describe(C.Args) << R.Err;
  }
}

}  // namespace
