/*
 * Runs ClearThemeData on real files, each test or table case in its own temporary folder, and
 * checks the bytes left, the backup, the permission bits and the exception messages. Inode numbers
 * show whether the path still names the same file after a call.
 */
#include "report/theme_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>

#include "platform/exception.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

namespace {

ino_t Inode(const std::string& Path) {
  struct stat St {};
  ::stat(Path.c_str(), &St);
  return St.st_ino;
}

}  // namespace

TEST(ThemeData, CutsAtTheFirstMarkerOnTheBytes) {
  // The explicit length carries the string past its embedded zero byte, where a plain C string
  // would end.
  const std::string Head = std::string("{\\rtf1\\ansi \x81\x00\xff\xe9 text\r\n", 20);
  // Everything from the first marker on gives way to one closing brace, so two markers still leave
  // Head + "}". The match is case-sensitive, and a marker at offset 0 leaves just "}".
  const struct {
    std::string In;
    bool Removed;
    std::string Out;
  } kCases[] = {
      {Head + "{\\*\\themedata 504b}{\\*\\colorschememapping 3c}}", true, Head + "}"},
      {Head + "{\\*\\themedata 1}{\\*\\themedata 2}}", true, Head + "}"},
      {Head + "{\\*\\THEMEDATA 1}}", false, Head + "{\\*\\THEMEDATA 1}}"},
      {Head + "}", false, Head + "}"},
      {"{\\*\\themedata", true, "}"},
      {"", false, ""},
  };
  for (const auto& C : kCases) {
    TTempDir Dir;
    const std::string P = Dir.Write("t.rtf", C.In);
    const ino_t Before = Inode(P);
    EXPECT_EQ(ClearThemeData(U16(P), false), C.Removed) << C.In;
    EXPECT_EQ(ReadBytes(P), C.Out) << C.In;
    if (!C.Removed) {
      EXPECT_EQ(Inode(P), Before) << "a file without the marker is not rewritten";
    }
    EXPECT_FALSE(ClearThemeData(U16(P), false)) << "the second run finds nothing";
  }
}

TEST(ThemeData, BackupIsMadeFirstAndReplacesAnOldOne) {
  const struct {
    const char* Name;
    const char* Backup;
    std::string Content;
  } kCases[] = {
      {"a.rtf", "a.bup", "{x{\\*\\themedata 1}}"},
      {"a", "a.bup", "{no theme data}"},
      {"b.x.rtf", "b.x.bup", "{x}"},
  };
  for (const auto& C : kCases) {
    TTempDir Dir;
    Dir.Write(C.Backup, "old backup");
    const std::string P = Dir.Write(C.Name, C.Content);
    // The result goes unchecked because two of the cases hold no marker; the backup is expected
    // either way.
    ClearThemeData(U16(P), true);
    // In the first case the backup must still hold the marker, which shows that the copy was taken
    // before the cut.
    EXPECT_EQ(ReadBytes(Dir.File(C.Backup)), C.Content) << C.Name;
  }
  // The dot in a folder name must not be taken for the start of an extension.
  EXPECT_EQ(ThemeDataBackupPath(u"dir.d/file"), u"dir.d/file.bup");
}

TEST(ThemeData, RewriteKeepsPermissions) {
  TTempDir Dir;
  const std::string P = Dir.Write("t.rtf", "{a{\\*\\themedata 0}}");
  ::chmod(P.c_str(), 0640);
  // Stops the test here if nothing was cut, since an untouched file would keep its mode anyway.
  ASSERT_TRUE(ClearThemeData(U16(P), false));
  struct stat St {};
  ::stat(P.c_str(), &St);
  EXPECT_EQ(St.st_mode & 0777, 0640u);
}

TEST(ThemeData, FailuresRaiseTheirMessages) {
  TTempDir Dir;
  const std::u16string Missing = U16(Dir.File("missing.rtf"));
  try {
    ClearThemeData(Missing, true);
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Cannot open file \"" + Missing +
                               u"\".\rFile not exist (probably).\rNo such file or directory.");
  }
  // A write that fails half-way (file size limit; works for root too) must leave the original
  // whole.
  const std::string Original = "{" + std::string(200, 'a') + "{\\*\\themedata 0}}";
  const std::string P = Dir.Write("t.rtf", Original);
  bool Raised = false;
  try {
    // Set only after the original is written. The 202 bytes left by the cut exceed 16, and
    // unwinding restores the limit before the catch block runs.
    const TFileSizeLimit Limit(16);
    ClearThemeData(U16(P), false);
  } catch (const Exception& E) {
    Raised = true;
    EXPECT_EQ(E.Message(), u"Error during saving file \"" + U16(P) +
                               u"\".\rYou do not have access rights, target directory does not "
                               u"exist or target file is already opened in other application.\r"
                               u"File too large.");
  }
  EXPECT_TRUE(Raised);
  EXPECT_EQ(ReadBytes(P), Original);
  // Only t.rtf was ever created here, so a second entry would be a leftover.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                          std::filesystem::directory_iterator{}),
            1)
      << "no temporary file is left behind";
}
