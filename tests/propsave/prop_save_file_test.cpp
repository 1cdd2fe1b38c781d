// TPropSaveFile on disk: where the file goes, the compressed form, failures and the messages
// they show, the component's life cycle, streams, and reading back what was written.
#include "propsave/prop_save_file.h"

#include <gtest/gtest.h>

#include "kitcfg/OlvexCompGlobalCfg.h"
#include "platform/exception.h"
#include "propsave/app_dir.h"
#include "propsave/zlib_interface.h"
#include "propsave_test_util.h"

namespace {

class PropSaveFile : public TScratchTest {
 protected:
  void SetUp() override {
    TScratchTest::SetUp();
    OverrideExecutablePath(Path("app"));
  }
  void TearDown() override {
    OverrideExecutablePath({});
    TScratchTest::TearDown();
  }
  std::u16string Message(const char* Pattern, const std::u16string& File) {
    return FormatMessageS(FromUtf8(Pattern), File);
  }
};

// Fills F with one value of every kind (all within code page 1252).
void WriteSample(TPropSaveFile& F) {
  F.WriteString(u"Main_XY", u"Caption", u"Tab\there \u00e9t\u00e9");
  F.WriteInteger(u"Main_XY", u"Left", -120);
  F.WriteBool(u"Main.chBackup", u"State", true);
  // This ratio and the date below are exact in binary, so they can be compared for equality after
  // a trip through text.
  F.WriteFloat(u"Numbers", u"Ratio", 0.125);
  F.WriteDateTime(u"Numbers", u"When", 45356.5);
  // The empty last entry checks that the list keeps its length.
  F.WriteStrings(u"Main.lb", {u"/home/u/a.rtf", u"/home/u/b c.rtf", u""});
  TFontValue Font;
  Font.Name = u"Sans";
  F.WriteFont(u"Font", Font, 1);
  // ExpectSample does not read this section; only the comparison of all lines covers it.
  F.WriteSection(u"Raw", {u"line without equals", u"k=v"});
}

// The scalar reads pass defaults that differ from the expected values, so a lost key cannot go
// unnoticed.
void ExpectSample(const TPropSaveFile& F) {
  EXPECT_EQ(U8(F.ReadString(u"main_xy", u"caption", u"")), "Tab\there \u00e9t\u00e9");
  EXPECT_EQ(F.ReadInteger(u"Main_XY", u"Left", 0), -120);
  EXPECT_TRUE(F.ReadBool(u"Main.chBackup", u"State", false));
  EXPECT_EQ(F.ReadFloat(u"Numbers", u"Ratio", 0), 0.125);
  EXPECT_EQ(F.ReadDateTime(u"Numbers", u"When", 0), 45356.5);
  std::vector<std::u16string> L;
  F.ReadStrings(u"Main.lb", L);
  EXPECT_EQ(L, (std::vector<std::u16string>{u"/home/u/a.rtf", u"/home/u/b c.rtf", u""}));
  TFontValue Font;
  F.ReadFont(u"Font", Font, 1);
  EXPECT_EQ(U8(Font.Name), "Sans");
}

TEST_F(PropSaveFile, WrittenFileReadsBackIdentically) {
  for (bool Compressed : {false, true}) {
    const std::string Name = Compressed ? "app.ini.compress" : "app.ini";
    std::vector<std::u16string> Written;
    {
      TPropSaveFile F;
      F.SetCompressFile(Compressed);
      // SetCompressFile comes first because Loaded uses the setting to choose the file name and
      // the way of reading.
      F.Loaded();
      EXPECT_EQ(U8(F.GetFileName()), U8(Path(Name)));
      WriteSample(F);
      // The lines are taken while the store lives; the file itself is written when F is destroyed
      // at the end of the block.
      F.GetStrings(Written);
    }
    ASSERT_TRUE(Exists(Name));
    std::string FirstBytes = ReadBytes(Name);
    if (Compressed) {
      EXPECT_FALSE(InflateBytes(FirstBytes).empty());
    }
    {
      TPropSaveFile F;
      F.SetCompressFile(Compressed);
      F.Loaded();
      std::vector<std::u16string> Reread;
      F.GetStrings(Reread);
      // Compares every line in order, which also catches lines that no typed read asks for.
      EXPECT_EQ(Reread, Written) << Name;
      ExpectSample(F);
    }
    // Saving what was read changes nothing on disk.
    EXPECT_EQ(ReadBytes(Name), FirstBytes) << Name;
  }
  EXPECT_TRUE(Recorder->Messages.empty());
}

TEST_F(PropSaveFile, PlainFileLayout) {
  {
    TPropSaveFile F;
    F.Loaded();
    F.WriteInteger(u"A", u"x", 1);
    F.WriteString(u"B", u"y", u"two");
    // A section keeps the place of its first write, so this key joins [A] ahead of [B]. A blank
    // line follows each section.
    F.WriteString(u"A", u"z", u"3");
  }
  EXPECT_EQ(ReadBytes("app.ini"), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=two\r\n\r\n");
}

TEST_F(PropSaveFile, HandEditedFileIsCleanedOnSave) {
  using namespace std::string_literals;
  // What comes before [S] is dropped. Control characters are trimmed from the ends of a line but
  // kept inside it, so the zero within "bin" and "ary" stays, as does the FF byte. The lone CR
  // ends the "[broken" line, which has no closing bracket and is kept as text of [S].
  WriteBytes("app.ini",
             "\x01\x02garbage before\n; note\n[S]\nk = v \r\n\x00\x01"
             "bin\x00"
             "ary \xff\n[broken\r"
             "[T]  \n;gone\nother=1"s);
  {
    // Nothing is changed here, yet destroying F rewrites the file in its tidied form.
    TPropSaveFile F;
    F.Loaded();
    EXPECT_EQ(U8(F.ReadString(u"S", u"K", u"")), "v");
    EXPECT_EQ(F.ReadInteger(u"t", u"OTHER", 0), 1);
  }
  EXPECT_EQ(ReadBytes("app.ini"),
            "[S]\r\nk=v\r\nbin\x00"
            "ary \xff\r\n[broken\r\n\r\n[T]\r\nother=1\r\n\r\n"s);
}

TEST_F(PropSaveFile, FileNameWithoutDirectoryGoesToAppDirectoryInItsCase) {
  std::filesystem::create_directory(Dir + "/MixedCase");
  OverrideExecutablePath(Path("MixedCase/App"));
  EXPECT_EQ(U8(AppDirectory()), Dir + "/MixedCase/");
  {
    TPropSaveFile F;
    // A bare name is joined to the program's folder for the actual path, while FileName() still
    // returns it as given.
    F.SetFileName(u"settings.ini");
    F.Loaded();
    EXPECT_EQ(U8(F.GetFileName()), Dir + "/MixedCase/settings.ini");
    F.WriteInteger(u"S", u"K", 1);
    // A name given to SaveFile sticks: later saves go there too.
    EXPECT_TRUE(F.SaveFile(u"other.ini"));
    EXPECT_EQ(U8(F.FileName()), "other.ini");
    // Written by the destructor to other.ini, so settings.ini never comes into being.
    F.WriteInteger(u"S", u"K", 2);
  }
  EXPECT_FALSE(Exists("MixedCase/settings.ini"));
  EXPECT_EQ(ReadBytes("MixedCase/other.ini"), "[S]\r\nK=2\r\n\r\n");
}

TEST_F(PropSaveFile, UnwritableProgramFolderFallsBackToUserConfig) {
  // A program folder below a plain file can take no new files, whoever runs the test.
  WriteBytes("plainfile", "x");
  // The program's name, tagsift, gives both the folder and the file name under the user's
  // configuration directory.
  OverrideExecutablePath(Path("plainfile/tagsift"));
  const char* OldXdg = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because setenv may invalidate the pointer; afterwards OldXdg only tells
  // whether the variable was set.
  std::string SavedXdg = OldXdg ? OldXdg : "";
  ::setenv("XDG_CONFIG_HOME", (Dir + "/xdg").c_str(), 1);
  {
    TPropSaveFile F;
    F.Loaded();
    EXPECT_EQ(U8(F.GetFileName()), Dir + "/xdg/tagsift/tagsift.ini");
    F.WriteInteger(u"S", u"K", 5);
  }
  // The folders below xdg did not exist before and were created on the way.
  EXPECT_EQ(ReadBytes("xdg/tagsift/tagsift.ini"), "[S]\r\nK=5\r\n\r\n");
  {
    TPropSaveFile F;
    F.SetCompressFile(true);
    F.Loaded();
    EXPECT_EQ(U8(F.GetFileName()), Dir + "/xdg/tagsift/tagsift.ini.compress");
    // Keeps the destructor from writing the file; many tests below end with the same call for that
    // reason.
    F.SetDisableAll(true);
  }
  // An installed program writes no settings beside itself, even where it could (as root).
  OverrideExecutablePath(u"/usr/bin/tagsift");
  EXPECT_EQ(U8(DefaultSettingsFile(false)), Dir + "/xdg/tagsift/tagsift.ini");
  // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
  const char* OldHome = std::getenv("HOME");
  std::string SavedHome = OldHome ? OldHome : "";
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", (Dir + "/home").c_str(), 1);
  EXPECT_EQ(U8(DefaultSettingsFile(false)), Dir + "/home/.config/tagsift/tagsift.ini");
  ::setenv("HOME", SavedHome.c_str(), 1);
  // A variable that was unset must be removed again, since an empty one is a different state.
  if (OldXdg)
    ::setenv("XDG_CONFIG_HOME", SavedXdg.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(Recorder->Messages.empty());
}

TEST_F(PropSaveFile, LoadingWithoutNameReloadsAndRenamingDoesNotRead) {
  WriteBytes("a.ini", "[S]\r\nK=1\r\n");
  WriteBytes("b.ini", "[S]\r\nK=2\r\n");
  TPropSaveFile F;
  F.LoadFile(Path("a.ini"));
  // This 5 stays in memory only, and the file is then changed to 3 behind the store's back, so the
  // next read tells which of the two won.
  F.WriteInteger(u"S", u"K", 5);
  WriteBytes("a.ini", "[S]\r\nK=3\r\n");
  F.LoadFile();  // the store's own file again, changes in memory dropped
  EXPECT_EQ(F.ReadInteger(u"S", u"K", 0), 3);
  F.SetFileName(Path("b.ini"));  // retargets without reading
  EXPECT_EQ(U8(F.GetFileName()), U8(Path("b.ini")));
  EXPECT_EQ(F.ReadInteger(u"S", u"K", 0), 3);
  // The 3 held in memory replaces the 2 in b.ini, which was never read.
  EXPECT_TRUE(F.SaveFile());
  EXPECT_EQ(ReadBytes("b.ini"), "[S]\r\nK=3\r\n\r\n");
  F.SetDisableAll(true);
}

TEST_F(PropSaveFile, FailedSaveShowsMessageAndKeepsMemory) {
  TPropSaveFile F;
  F.SetFileName(Path("missing/dir/s.ini"));
  F.Loaded();
  F.WriteInteger(u"S", u"K", 1);
  // The silent form reports failure through its result alone, so the single message counted below
  // comes from SaveFile.
  EXPECT_FALSE(F.SaveFileSilent());
  EXPECT_TRUE(Recorder->Messages.empty());
  EXPECT_FALSE(F.SaveFile());
  ASSERT_EQ(Recorder->Messages.size(), 1u);
  EXPECT_EQ(U8(Recorder->Messages[0]),
            U8(Message("Error during saving file \"%s\".", Path("missing/dir/s.ini"))));
  EXPECT_EQ(F.ReadInteger(u"S", u"K", 0), 1);
  // The directory is not created behind the user's back.
  EXPECT_FALSE(Exists("missing"));
  F.SetDisableAll(true);
}

TEST_F(PropSaveFile, InterruptedWriteLeavesTheOldFile) {
  const std::string Old = "[S]\r\nK=old\r\n\r\n";
  WriteBytes("app.ini", Old);
  TPropSaveFile F;
  F.Loaded();
  // One byte for each character in the ANSI page, so the file needs far more than the 4096 bytes
  // allowed below.
  F.WriteString(u"S", u"K", std::u16string(200000, u'x'));
  // The file-size limit makes the write fail half way, as a full disk would.
  bool Saved = false;
  {
    // The limit covers the save alone and ends with the block, before the checks run.
    const TFileSizeLimit Limit(4096);
    Saved = F.SaveFile();
  }
  EXPECT_FALSE(Saved);
  ASSERT_EQ(Recorder->Messages.size(), 1u);
  EXPECT_EQ(U8(Recorder->Messages[0]),
            U8(Message("Error during saving file \"%s\".", Path("app.ini"))));
  // The old content can only survive if the new content is finished elsewhere before it takes the
  // file's name.
  EXPECT_EQ(ReadBytes("app.ini"), Old);
  size_t Files = 0;
  for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Dir)) ++Files;
  EXPECT_EQ(Files, 1u);  // no temporary file left behind
  F.SetDisableAll(true);
}

TEST_F(PropSaveFile, UnreadableExistingFileThrows) {
  // Reading /proc/self/mem at offset 0 fails although the file exists.
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  TPropSaveFile F;
  try {
    F.LoadFile(u"/proc/self/mem");
    FAIL() << "no exception";
  } catch (const Exception& E) {
    // A result of 0 from rfind with start 0 means the message begins with this text; what follows
    // the line break is left open.
    EXPECT_EQ(U8(E.Message()).rfind("Cannot open file \"/proc/self/mem\".\n", 0), 0u)
        << U8(E.Message());
  }
  EXPECT_EQ(F.IniFile(), nullptr);  // nothing left to be saved over it
}

TEST_F(PropSaveFile, CompressedFileThatIsNotZlib) {
  const std::string Packed = CompressString(u"[S]\r\nK=packed\r\n");
  // Each case shows one message and then falls back to reading the bytes as plain text. That finds
  // K=plain in the first case and nothing usable in the others, so the default "d" comes back.
  const struct {
    const char* Label;
    std::string Bytes;
    const char* Value;  // what reading the file as plain text gave
  } kCases[] = {
      {"plain text", "[S]\r\nK=plain\r\n", "plain"},
      {"truncated stream", Packed.substr(0, Packed.size() / 2), "d"},
      {"empty file", "", "d"},
      {"random bytes", "\x78\x9c\xff\xff\xff\x00garbage", "d"},
  };
  for (const auto& C : kCases) {
    // The recorder serves all the rounds, so it is emptied to count the messages of this one.
    Recorder->Messages.clear();
    WriteBytes("app.ini.compress", C.Bytes);
    TPropSaveFile F;
    F.SetCompressFile(true);
    F.Loaded();
    ASSERT_EQ(Recorder->Messages.size(), 1u) << C.Label;
    EXPECT_EQ(U8(Recorder->Messages[0]),
              U8(Message("Cannot open file \"%s\".", Path("app.ini.compress"))));
    EXPECT_EQ(U8(F.ReadString(u"S", u"K", u"d")), C.Value) << C.Label;
    F.SetDisableAll(true);
  }
  // A good stream replaces what the plain reading found.
  Recorder->Messages.clear();
  WriteBytes("app.ini.compress", Packed);
  TPropSaveFile F;
  F.SetCompressFile(true);
  F.Loaded();
  EXPECT_EQ(U8(F.ReadString(u"S", u"K", u"d")), "packed");
  EXPECT_TRUE(Recorder->Messages.empty());
  F.SetDisableAll(true);
}

TEST_F(PropSaveFile, LargeCompressedFileInflatesWhole) {
  // Each line has at least 36 characters, so 20000 lines make over 720000, well above the size
  // asked for below. Reading the first and the last key shows that neither end was cut off.
  std::u16string Big = u"[S]\r\n";
  for (int I = 0; I < 20000; ++I)
    Big += u"Key" + FromUtf8(std::to_string(I)) + u"=some value to fill the chunks\r\n";
  WriteBytes("app.ini.compress", CompressString(Big));
  TPropSaveFile F;
  F.SetCompressFile(true);
  F.Loaded();
  EXPECT_GT(Big.size(), 3u * 65536);
  EXPECT_EQ(U8(F.ReadString(u"S", u"Key0", u"")), "some value to fill the chunks");
  EXPECT_EQ(U8(F.ReadString(u"S", u"Key19999", u"")), "some value to fill the chunks");
  F.SetDisableAll(true);
}

TEST_F(PropSaveFile, DisableAllWritesNothing) {
  const std::string Old = "[S]\r\nK=old\r\n\r\n";
  WriteBytes("app.ini", Old);
  {
    TPropSaveFile F;
    F.Loaded();
    F.SetDisableAll(true);
    F.WriteString(u"S", u"K", u"new");
    // Being disabled does not count as a failure: the save reports success, and values in memory
    // can still be changed and read.
    EXPECT_TRUE(F.SaveFile());
    EXPECT_EQ(U8(F.ReadString(u"S", u"K", u"")), "new");
    std::ostringstream Out;
    F.SaveToStream(Out);
    EXPECT_TRUE(Out.str().empty());
  }
  EXPECT_EQ(ReadBytes("app.ini"), Old);
}

TEST_F(PropSaveFile, LifeCycleEventsAndGlobalRegistration) {
  std::vector<int> Events;
  // The handler is global and refers to the local Events, so it has to be cleared before this test
  // returns.
  OlvexCompConfig.Global_OnOlvexCompGeneralEvent = [&](void*, int Id, void*, void*, TVariant& V) {
    EXPECT_EQ(V, TVariant(0));
    Events.push_back(Id);
  };
  std::vector<std::string> Calls;
  {
    TPropSaveFile F;
    // The constructor sends 1101 and Loaded sends 1102.
    EXPECT_EQ(Events, (std::vector<int>{1101}));
    // With this handler set no file is opened, so the file name is empty and the content is
    // whatever the handler supplies.
    F.OnLoadContent = [&](TPropSaveFile* Sender) {
      EXPECT_EQ(Sender, &F);
      EXPECT_EQ(U8(Sender->GetFileName()), "");
      Sender->SetStrings({u"[S]", u"K=from handler"});
      Calls.push_back("load");
    };
    // Called when F is destroyed, while its lines can still be read; L[0] is the header and L[1]
    // the only key.
    F.OnSaveContent = [&](TPropSaveFile* Sender) {
      std::vector<std::u16string> L;
      Sender->GetStrings(L);
      Calls.push_back("save " + U8(L[1]));
    };
    F.Loaded();
    EXPECT_EQ(Events, (std::vector<int>{1101, 1102}));
    EXPECT_EQ(U8(F.ReadString(u"S", u"K", u"")), "from handler");

    F.SetUseAsGlobalFile(true);
    EXPECT_EQ(OlvexCompConfig.Global_PropSaveFile, &F);
    // Clearing the flag leaves the global pointer in place; it becomes null only when F is
    // destroyed, as checked after the block.
    F.SetUseAsGlobalFile(false);  // only the flag changes
    EXPECT_EQ(OlvexCompConfig.Global_PropSaveFile, &F);
  }
  OlvexCompConfig.Global_OnOlvexCompGeneralEvent = nullptr;
  EXPECT_EQ(Calls, (std::vector<std::string>{"load", "save K=from handler"}));
  EXPECT_EQ(OlvexCompConfig.Global_PropSaveFile, nullptr);
  EXPECT_FALSE(Exists("app.ini"));  // the handler took the place of the file
}

TEST_F(PropSaveFile, WithoutStoreNothingIsWritten) {
  {
    // Without Loaded, LoadFile or SetStrings there is no store: saving succeeds and does nothing,
    // reads return their defaults, and a write throws because the value has nowhere to go.
    TPropSaveFile F;
    EXPECT_TRUE(F.SaveFile(u"x.ini"));
    EXPECT_EQ(U8(F.GetFileName()), "");
    EXPECT_FALSE(F.SectionExists(u"S"));
    EXPECT_EQ(F.ReadInteger(u"S", u"K", 4), 4);
    EXPECT_THROW(F.WriteInteger(u"S", u"K", 1), Exception);
  }
  EXPECT_FALSE(Exists("app.ini"));
  EXPECT_FALSE(Exists("x.ini"));
}

TEST_F(PropSaveFile, StreamsRoundTrip) {
  for (bool Compressed : {false, true}) {
    std::stringstream Buffer;
    std::vector<std::u16string> Written;
    {
      TPropSaveFile F;
      F.SetCompressFile(Compressed);
      // An empty list still creates the store that WriteSample needs.
      F.SetStrings({});
      WriteSample(F);
      F.GetStrings(Written);
      F.SaveToStream(Buffer);
      F.SetDisableAll(true);
    }
    if (Compressed) {
      EXPECT_FALSE(InflateBytes(Buffer.str()).empty());
    }
    TPropSaveFile F;
    F.SetCompressFile(Compressed);
    // No such file exists; the call gives the store a name, which loading from the stream must not
    // replace.
    F.LoadFile(Path("named.ini"));
    Buffer.seekg(0, std::ios::end);  // the whole stream is read from its start
    F.LoadFromStream(Buffer);
    std::vector<std::u16string> Reread;
    F.GetStrings(Reread);
    EXPECT_EQ(Reread, Written);
    ExpectSample(F);
    EXPECT_EQ(U8(F.GetFileName()), U8(Path("named.ini")));  // the store keeps its name
    F.SetDisableAll(true);
  }
}

TEST_F(PropSaveFile, CompressingAPlainFile) {
  const std::string Plain = "[S]\r\nK=v\r\n\r\n";
  WriteBytes("plain.ini", Plain);
  TPropSaveFile F;
  // The last argument asks for the original to be removed, which may happen only after the packed
  // file has been written.
  F.DoCompressFile(Path("plain.ini"), Path("packed.ini.compress"), true);
  EXPECT_FALSE(Exists("plain.ini"));
  EXPECT_EQ(InflateBytes(ReadBytes("packed.ini.compress")), Plain);
  // The setting reads false although a compressed file was just written, while the file name does
  // move to the new file.
  EXPECT_FALSE(F.CompressFile());
  EXPECT_EQ(U8(F.FileName()), U8(Path("packed.ini.compress")));

  // A missing original does nothing.
  F.DoCompressFile(Path("none.ini"), Path("other.compress"), true);
  EXPECT_FALSE(Exists("other.compress"));

  // When the compressed file cannot be written, the original survives.
  WriteBytes("plain.ini", Plain);
  F.DoCompressFile(Path("plain.ini"), Path("missing/packed.compress"), true);
  EXPECT_EQ(ReadBytes("plain.ini"), Plain);
  // This is the only message of the whole test, so the original that did not exist was passed over
  // in silence.
  EXPECT_EQ(Recorder->Messages.size(), 1u);
  F.SetDisableAll(true);
}

}  // namespace
