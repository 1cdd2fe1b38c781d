// Blob and graphic cells may name files only in the data file's folder or below it, so that a
// data file from elsewhere cannot put any file of the machine into a report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data/dataset.h"
#include "platform/utf.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// root/secret.txt beside root/data/ with the data file, a picture below it, a link inside
// and a link out, a FIFO.
class BlobFiles : public ::testing::Test {
 protected:
  // A link's target is resolved from the link's own folder, so "../secret.txt" in data/ means the
  // secret beside it. The FIFO lies inside the folder, so its place alone gives no ground for
  // refusal.
  void SetUp() override {
    fs::create_directories(Root / "data" / "pics");
    std::ofstream(Root / "secret.txt") << "secret";
    std::ofstream(Root / "data" / "pics" / "a.png") << "picture";
    fs::create_symlink("pics/a.png", Root / "data" / "inside-link");
    fs::create_symlink("../secret.txt", Root / "data" / "outside-link");
    ::mkfifo((Root / "data" / "fifo").c_str(), 0600);
  }
  // The roots are set by a free function and outlive a data set, so they are emptied lest one
  // test's roots reach the next.
  void TearDown() override { SetBlobFileRoots({}); }
  std::u16string DataDir() const { return FromUtf8((Root / "data").string()); }
  TTempDir Temp;
  const fs::path Root = Temp.Path();
};

TEST_F(BlobFiles, NamesInsideTheFolderAreRead) {
  // What counts is where a name ends up: the second one contains ".." but stays inside, and the
  // link leads to a file inside.
  for (const char* Name : {"pics/a.png", "./pics/../pics/a.png", "inside-link"}) {
    auto DS = ParseCsvDataSet(std::string("P:graphic\n") + Name + "\n", DataDir(), u"t.csv");
    EXPECT_EQ(DS->Fields(0).AsBytes(), "picture") << Name;
  }
}

TEST_F(BlobFiles, NamesLeavingTheFolderAreRefusedNamingTheCell) {
  const std::string Secret = (Root / "secret.txt").string();
  // The link is refused for its target although its own name lies in the folder. Only the FIFO
  // passes the folder rule and fails for its file type.
  const struct {
    std::string Cell;
    std::string Why;
  } kCases[] = {
      {"../secret.txt", "it is not in the data file's folder or below it."},
      {"pics/../../secret.txt", "it is not in the data file's folder or below it."},
      {"outside-link", "it is not in the data file's folder or below it."},
      {Secret, "it is not in the data file's folder or below it."},
      {"/dev/zero", "it is not in the data file's folder or below it."},
      {"fifo", "Not a regular file."},
  };
  for (const auto& C : kCases) {
    try {
      ParseCsvDataSet("Id,P:blob\n1,pics/a.png\n2," + C.Cell + "\n", DataDir(), u"t.csv");
      ADD_FAILURE() << "read: " << C.Cell;
    } catch (const EDataSetError& E) {
      EXPECT_EQ(E.what(),
                "t.csv, line 3: field \"P\": cannot read file \"" + C.Cell + "\": " + C.Why);
    }
    try {
      ParseJsonDataSet(R"({"fields":[{"name":"P","type":"graphic"}],"rows":[["pics/a.png"],[")" +
                           C.Cell + "\"]]}",
                       DataDir(), u"t.json");
      ADD_FAILURE() << "read: " << C.Cell;
    } catch (const EDataSetError& E) {
      // Only the part naming row and field is compared here; the reasons are checked in full with
      // the CSV above.
      EXPECT_NE(std::string(E.what()).find("row 2, field \"P\": cannot read file"),
                std::string::npos)
          << E.what();
    }
  }
}

TEST_F(BlobFiles, AnApplicationCanAddRoots) {
  // With the parent folder added, three names that the previous test saw refused can be read,
  // though the data folder is unchanged.
  SetBlobFileRoots({FromUtf8(Root.string())});
  const std::string Secret = (Root / "secret.txt").string();
  for (const std::string& Cell :
       {std::string("../secret.txt"), Secret, std::string("outside-link")}) {
    auto DS = ParseCsvDataSet("P:blob\n" + Cell + "\n", DataDir(), u"t.csv");
    EXPECT_EQ(DS->Fields(0).AsBytes(), "secret") << Cell;
  }
  try {
    // An added root opens only its own tree; an absolute path elsewhere must still throw.
    ParseCsvDataSet("P:blob\n/etc/hostname\n", DataDir(), u"t.csv");
    ADD_FAILURE() << "a file outside every root was read";
  } catch (const EDataSetError&) {
  }
}

}  // namespace
