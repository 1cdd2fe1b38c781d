// Whole-file reads that refuse what is not a plain file of sane size, and the replace and
// append that never leave a target half-written or destroyed.
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

namespace fs = std::filesystem;

namespace {

// Lists the folder by bare names, so a test can compare its entire content and notice a temporary
// file left behind.
std::set<std::string> Names(const TTempDir& Dir) {
  std::set<std::string> N;
  for (const auto& E : fs::directory_iterator(Dir.Path())) N.insert(E.path().filename().string());
  return N;
}

struct TLimitGuard {
  // Puts the one value read from Other back for all kinds, which fits as long as they share a
  // limit when the guard is made. It must be declared before the first limit is changed.
  ~TLimitGuard() { SetMaxInputSizeForAll(Saved); }
  uint64_t Saved = MaxInputSize(TInputKind::Other);
};

}  // namespace

TEST(ReadWholeFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  TTempDir Dir;
  const std::string Fifo = Dir.File("fifo");
  // Opening a FIFO for reading normally waits until somebody opens it for writing, and nobody does
  // here.
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  const std::string Sock = Dir.File("sock");
  const int S = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un Addr{};
  Addr.sun_family = AF_UNIX;
  // The copy stops one byte short of the array, and Addr was zeroed, so the path stays terminated.
  std::strncpy(Addr.sun_path, Sock.c_str(), sizeof Addr.sun_path - 1);
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(::bind(S, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr), 0);
  const struct {
    std::string Path;
    const char* Reason;
  } kCases[] = {
      {"/dev/zero", "Not a regular file."},  // would grow without end
      {Fifo, "Not a regular file."},         // would wait for a writer for ever
      {Sock, "No such device or address."},
      {Dir.Path().string(), "Is a directory."},
      {Dir.File("missing"), "No such file or directory."},
  };
  for (const auto& C : kCases) {
    std::string Reason;
    EXPECT_FALSE(ReadWholeFile(U16(C.Path), TInputKind::Data, &Reason)) << C.Path;
    EXPECT_EQ(Reason, C.Reason) << C.Path;
    // Cleared so that the second call has to supply the reason itself.
    Reason.clear();
    EXPECT_FALSE(ReadFileDecoded(U16(C.Path), 1252, TInputKind::Template, &Reason)) << C.Path;
    EXPECT_EQ(Reason, C.Reason) << C.Path;
  }
  ::close(S);
}

TEST(ReadWholeFile, HoldsEachKindToItsLimit) {
  TLimitGuard Guard;
  TTempDir Dir;
  const std::string P = Dir.Write("ten", "0123456789");
  // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9.
  SetMaxInputSize(TInputKind::Picture, 10);
  SetMaxInputSize(TInputKind::Data, 9);
  // A failed read turns into an empty string and shows as a plain mismatch.
  EXPECT_EQ(ReadWholeFile(U16(P), TInputKind::Picture).value_or(""), "0123456789");
  std::string Reason;
  EXPECT_FALSE(ReadWholeFile(U16(P), TInputKind::Data, &Reason));
  EXPECT_EQ(Reason, "The file is larger than the limit of 9 bytes.");
  SetMaxInputSize(TInputKind::Template, 9);
  EXPECT_FALSE(ReadFileDecoded(U16(P), 1252, TInputKind::Template));
  // UTF-8 is tried besides a single-byte page, so the limit is shown to hold for both kinds of
  // decoding.
  EXPECT_FALSE(ReadFileDecoded(U16(P), 65001, TInputKind::Template));
  EXPECT_EQ(MaxInputSize(TInputKind::Settings), uint64_t(64) << 20) << "the others keep theirs";
}

TEST(WriteFileAtomic, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  TTempDir Dir;
  const std::string Target = Dir.Write("real.rtf", "old");
  const std::string Link = Dir.File("link.rtf");
  // The link names its target relative to its own folder, so it has to be resolved from there and
  // not from the current directory.
  ASSERT_EQ(::symlink("real.rtf", Link.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(U16(Link), "new"));
  // Renaming a new file over the link's own name would have turned the link into a regular file
  // and left the real one old.
  EXPECT_TRUE(fs::is_symlink(Link));
  EXPECT_EQ(ReadBytes(Target), "new");
  EXPECT_EQ(Names(Dir), (std::set<std::string>{"real.rtf", "link.rtf"}));
}

TEST(WriteFileAtomic, RefusesTargetsItWouldDestroyOrSplit) {
  TTempDir Dir;
  const std::string Fifo = Dir.File("fifo");
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  const std::string A = Dir.Write("a", "shared");
  const std::string B = Dir.File("b");
  // Two names for one file. Replacing by rename would give "a" a new file while "b" kept the old
  // content.
  ASSERT_EQ(::link(A.c_str(), B.c_str()), 0);
  const struct {
    std::string Path;
    const char* Reason;
  } kCases[] = {
      {Fifo, "Not a regular file."},
      {A, "The file has other hard links; replacing it would separate them."},
      {Dir.Path().string(), "Is a directory."},
  };
  for (const auto& C : kCases) {
    std::string Reason;
    EXPECT_FALSE(WriteFileAtomic(U16(C.Path), "x", &Reason)) << C.Path;
    EXPECT_EQ(Reason, C.Reason) << C.Path;
  }
  EXPECT_TRUE(fs::is_fifo(Fifo));
  EXPECT_EQ(ReadBytes(B), "shared");
  EXPECT_EQ(fs::hard_link_count(A), 2u);
  // A refusal must come without leaving a temporary file in the folder.
  EXPECT_EQ(Names(Dir), (std::set<std::string>{"fifo", "a", "b"}));
  // /dev/null stays the way to discard a report.
  EXPECT_TRUE(WriteFileAtomic(u"/dev/null", "discarded"));
  // The device is written to directly; replacing it would put a regular file in its place.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(WriteFileAtomic, KeepsModeAndTakesNamesUpToTheLongest) {
  TTempDir Dir;
  const std::string P = Dir.Write("m.rtf", "old");
  ::chmod(P.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomic(U16(P), "new"));
  struct stat St {};
  ::stat(P.c_str(), &St);
  // The mask drops the file type and keeps the permission and special bits. The new content
  // arrives in a new file, so the mode has to be carried over.
  EXPECT_EQ(St.st_mode & 07777, 0640u);

  const long NameMax = ::pathconf(Dir.Path().c_str(), _PC_NAME_MAX);
  // A name of the greatest length leaves no room for a suffix, so the temporary name cannot be the
  // target's name with something added. The first write creates the file, the second replaces it.
  const std::string Longest = Dir.File(std::string(size_t(NameMax), 'n'));
  EXPECT_TRUE(WriteFileAtomic(U16(Longest), "one"));
  EXPECT_TRUE(WriteFileAtomic(U16(Longest), "two"));
  EXPECT_EQ(ReadBytes(Longest), "two");
}

// A burst writes new reports from several threads at once. Each file must get the mode the
// umask gives, and the process's umask must stay what it was.
TEST(WriteFileAtomic, NewFilesTakeTheUmaskWhileOtherThreadsWrite) {
  TTempDir Dir;
  // New files ask for 0666, and taking away 027 leaves the 0640 expected below.
  const mode_t Saved = ::umask(027);
  constexpr int kThreads = 4, kFiles = 1500;
  std::vector<std::thread> Threads;
  for (int T = 0; T < kThreads; ++T)
    Threads.emplace_back([&Dir, T] {
      // Each thread needs its own deferral. It spares the thousands of writes a sync and a search
      // through the growing folder.
      const TDeferredSync Deferred;
      for (int I = 0; I < kFiles; ++I)
        WriteFileAtomic(U16(Dir.File(std::to_string(T) + "-" + std::to_string(I))), "x");
    });
  for (std::thread& T : Threads) T.join();
  // The umask can be read only by setting another, so restoring the old value also returns the one
  // to check. The threads must have ended by then.
  const mode_t After = ::umask(Saved);
  EXPECT_EQ(After, mode_t(027));
  int Files = 0, Wrong = 0;
  for (const auto& E : fs::directory_iterator(Dir.Path())) {
    struct stat St {};
    ::stat(E.path().c_str(), &St);
    ++Files;
    // Wrong modes are counted rather than reported one by one, as there are 6000 files.
    Wrong += (St.st_mode & 07777) != 0640;
  }
  EXPECT_EQ(Files, kThreads * kFiles);
  EXPECT_EQ(Wrong, 0);
}

TEST(WriteFileAtomic, FailureKeepsTheOriginalAndSaysWhy) {
  TTempDir Dir;
  const std::string P = Dir.Write("r.rtf", "original");
  std::string Reason;
  {
    // The limit stays in force for this block only, so the checks that follow are not affected by
    // it.
    TFileSizeLimit Limit(4);
    EXPECT_FALSE(WriteFileAtomic(U16(P), std::string(100, 'x'), &Reason));
  }
  EXPECT_EQ(Reason, "File too large.");
  EXPECT_EQ(ReadBytes(P), "original");
  EXPECT_EQ(Names(Dir), std::set<std::string>{"r.rtf"}) << "the temporary file is removed";

  const struct {
    std::string Path;
    const char* Reason;
  } kCases[] = {
      {Dir.File("no/such/folder.rtf"), "No such file or directory."},
      {Dir.File(std::string(300, 'n')), "File name too long."},
  };
  for (const auto& C : kCases) {
    // Both targets fail before any data is written: one has no folder to hold it, the other has a
    // name of 300 characters.
    EXPECT_FALSE(WriteFileAtomic(U16(C.Path), "x", &Reason));
    EXPECT_EQ(Reason, C.Reason);
  }
  EXPECT_EQ(Names(Dir), std::set<std::string>{"r.rtf"});
}

// Written in pieces: the target changes only at Commit, and a writer given up, or one whose
// write failed half-way, leaves the target as it was and no temporary file.
TEST(AtomicFileWriter, ReplacesOnlyWhenCommitted) {
  TTempDir Dir;
  const std::string P = Dir.Write("r.rtf", "original");
  {
    TAtomicFileWriter W;
    ASSERT_TRUE(W.Open(U16(P)));
    EXPECT_TRUE(W.Write("one "));
    EXPECT_TRUE(W.Write("two"));
    // The pieces go to the temporary file, so a reader of the target still sees the old content.
    EXPECT_EQ(ReadBytes(P), "original");
    EXPECT_EQ(Names(Dir).size(), 2u) << "the temporary file beside the target";
  }
  EXPECT_EQ(ReadBytes(P), "original") << "given up without Commit";
  // Destroying the writer removes its temporary file.
  EXPECT_EQ(Names(Dir), std::set<std::string>{"r.rtf"});

  // This one object is opened again and again below, after a commit as well as after a failure.
  TAtomicFileWriter W;
  ASSERT_TRUE(W.Open(U16(P)));
  EXPECT_TRUE(W.Write("one "));
  EXPECT_TRUE(W.Write("two"));
  EXPECT_TRUE(W.Commit());
  EXPECT_EQ(ReadBytes(P), "one two");
  EXPECT_EQ(Names(Dir), std::set<std::string>{"r.rtf"});

  std::string Reason;
  {
    TFileSizeLimit Limit(6);
    ASSERT_TRUE(W.Open(U16(P)));
    EXPECT_TRUE(W.Write("1234"));
    // Four bytes are in the file and the limit is 6, so the second piece of four does not fit.
    EXPECT_FALSE(W.Write("5678"));
    EXPECT_FALSE(W.Write("9")) << "a failed writer stays failed";
    // Commit gives the reason of the write that failed first, so a caller may write without
    // checking each piece and ask once at the end.
    EXPECT_FALSE(W.Commit(&Reason));
  }
  EXPECT_EQ(Reason, "File too large.");
  EXPECT_EQ(ReadBytes(P), "one two");
  EXPECT_EQ(Names(Dir), std::set<std::string>{"r.rtf"});

  EXPECT_FALSE(W.Open(U16(Dir.File("no/such/folder.rtf")), &Reason));
  EXPECT_EQ(Reason, "No such file or directory.");
  ASSERT_TRUE(W.Open(u"/dev/null"));
  EXPECT_TRUE(W.Write("discarded"));
  EXPECT_TRUE(W.Commit());
}

TEST(WriteFileAtomic, RemovesOnlyItsOwnLeftoversForTheSameTarget) {
  TTempDir Dir;
  const std::string P = Dir.Write("t.rtf", "old");
  // A temporary name is this prefix, which depends on the target's name, and six more characters.
  // The seven in one of the names below are therefore foreign.
  const std::string Prefix = TemporaryFilePrefix("t.rtf");
  const std::string Orphan = Dir.Write(Prefix + "a1B2c3", "left by a killed run");
  const std::string Busy = Dir.Write(Prefix + "zzzzzz", "a write still running");
  const std::string Others[] = {
      Dir.Write(TemporaryFilePrefix("u.rtf") + "a1B2c3", "another target's"),
      Dir.Write(Prefix + "a1B2c3x", "not our pattern"),
      Dir.Write("t.rtf.tmpa1B2c3", "someone else's"),
  };
  const int BusyFd = ::open(Busy.c_str(), O_RDONLY);
  // The lock marks a write in progress. It belongs to this open descriptor, so it also holds
  // against another descriptor in the same process, and it must last until the write below is
  // done.
  ASSERT_EQ(::flock(BusyFd, LOCK_EX), 0);
  ASSERT_TRUE(WriteFileAtomic(U16(P), "new"));
  ::close(BusyFd);
  EXPECT_FALSE(fs::exists(Orphan));
  EXPECT_TRUE(fs::exists(Busy));
  for (const std::string& O : Others) EXPECT_TRUE(fs::exists(O)) << O;
  EXPECT_EQ(ReadBytes(P), "new");
}

// A batch defers the search for leftovers (and the sync) of its writes and sweeps the folder
// once instead: every target's leftovers go, running writes and foreign names stay.
TEST(WriteFileAtomic, DeferredWritesLeaveLeftoversToOneSweepOfTheFolder) {
  TTempDir Dir;
  const std::string P = Dir.Write("t.rtf", "old");
  const std::string Orphans[] = {
      Dir.Write(TemporaryFilePrefix("t.rtf") + "a1B2c3", "left by a killed run"),
      Dir.Write(TemporaryFilePrefix("u.rtf") + "a1B2c3", "another target's"),
  };
  const std::string Busy = Dir.Write(TemporaryFilePrefix("v.rtf") + "zzzzzz", "still running");
  // An empty one may be a write of another process that has not locked its file yet; an old
  // empty one is a leftover.
  const std::string JustMade = Dir.Write(TemporaryFilePrefix("w.rtf") + "a1B2c3", "");
  const std::string OldEmpty = Dir.Write(TemporaryFilePrefix("x.rtf") + "a1B2c3", "");
  // Age decides for empty files without a lock: two hours make this one a leftover, while the one
  // just made is spared.
  fs::last_write_time(OldEmpty, fs::last_write_time(OldEmpty) - std::chrono::hours(2));
  // The second name has the right length, but its sixteen-character part ends in "g", which is not
  // a hexadecimal digit.
  const std::string Foreign[] = {
      Dir.Write(TemporaryFilePrefix("t.rtf") + "a1B2c3x", "not our pattern"),
      Dir.Write(".tagsift-0123456789abcdeg.a1B2c3", "not a hash"),
      Dir.Write("t.rtf.tmpa1B2c3", "someone else's"),
  };
  {
    const TDeferredSync Deferred;
    ASSERT_TRUE(WriteFileAtomic(U16(P), "new"));
    EXPECT_TRUE(fs::exists(Orphans[0])) << "a deferred write does not search the folder";
    // The deferral belongs to its thread: another thread's write searches as always.
    std::thread([&] { EXPECT_TRUE(WriteFileAtomic(U16(P), "newer")); }).join();
    // The search by the other thread covers its own target only; the leftover of "u.rtf" waits for
    // the sweep.
    EXPECT_FALSE(fs::exists(Orphans[0]));
  }
  EXPECT_EQ(ReadBytes(P), "newer");
  const int BusyFd = ::open(Busy.c_str(), O_RDONLY);
  // Locked before the sweep, because without the lock this nonempty file would count as a
  // leftover.
  ASSERT_EQ(::flock(BusyFd, LOCK_EX), 0);
  RemoveWriteLeftovers(U16(Dir.Path().string()));
  ::close(BusyFd);
  for (const std::string& O : Orphans) EXPECT_FALSE(fs::exists(O)) << O;
  EXPECT_FALSE(fs::exists(OldEmpty));
  EXPECT_TRUE(fs::exists(Busy));
  EXPECT_TRUE(fs::exists(JustMade));
  for (const std::string& F : Foreign) EXPECT_TRUE(fs::exists(F)) << F;
  std::string Reason;
  EXPECT_TRUE(SyncFileSystem(U16(Dir.Path().string()), &Reason)) << Reason;
  // A missing folder cannot be synced, and the reason is passed on as for the writes.
  EXPECT_FALSE(SyncFileSystem(U16(Dir.File("missing")), &Reason));
  EXPECT_EQ(Reason, "No such file or directory.");
}

TEST(AppendToFile, AppendsWholeOrLeavesTheFileAsItWas) {
  TTempDir Dir;
  const std::string P = Dir.Write("log.txt", "first\n");
  ASSERT_TRUE(AppendToFile(U16(P), "second\n"));
  EXPECT_EQ(ReadBytes(P), "first\nsecond\n");
  std::string Reason;
  {
    TFileSizeLimit Limit(20);
    // The file has 13 bytes, so 7 more would fit under the limit of 20 before the write fails.
    // They have to be cut off again.
    EXPECT_FALSE(AppendToFile(U16(P), std::string(100, 'x'), &Reason));
  }
  EXPECT_EQ(Reason, "File too large.");
  EXPECT_EQ(ReadBytes(P), "first\nsecond\n") << "the partial append is cut off";

  const std::string New = Dir.File("new.txt");
  {
    TFileSizeLimit Limit(20);
    EXPECT_FALSE(AppendToFile(U16(New), std::string(100, 'x'), &Reason));
  }
  // Cutting back to the old length would leave an empty file here, so a file made by the failed
  // call is removed instead.
  EXPECT_FALSE(fs::exists(New)) << "a file that was not there is not left half-made";
  const std::string Fifo = Dir.File("fifo");
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  EXPECT_FALSE(AppendToFile(U16(Fifo), "x", &Reason));
  EXPECT_EQ(Reason, "No such device or address.") << "a FIFO without a reader is not waited on";
}
