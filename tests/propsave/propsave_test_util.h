// Shared fixtures of the settings-file tests: a scratch folder, a UI that records messages.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/ui.h"
#include "platform/utf.h"
#include "tests/support/files.h"

// Records every message dialog's text lines instead of showing them.
class TRecordingUi : public TUiServices {
 public:
  std::vector<std::u16string> Messages;
  int ShowMessageDialog(int, int, const std::vector<TVariant>& Items, bool) override {
    std::u16string Text;
    for (const TVariant& I : Items)
      if (I.Type() == vtString) Text += I.Str();
    Messages.push_back(Text);
    return mrOk;
  }
};

// A fresh folder per test, the recording UI installed and the ANSI page fixed at 1252.
class TScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OldCodePage = AnsiCodePage();
    SetAnsiCodePage(1252);
    Recorder = std::make_shared<TRecordingUi>();
    OldUi = SetUiServices(Recorder);
  }
  void TearDown() override {
    SetUiServices(OldUi);
    SetAnsiCodePage(OldCodePage);
  }

  std::u16string Path(const std::string& Name) const { return FromUtf8(Dir + "/" + Name); }
  void WriteBytes(const std::string& Name, const std::string& Bytes) const {
    std::ofstream(Dir + "/" + Name, std::ios::binary) << Bytes;
  }
  std::string ReadBytes(const std::string& Name) const {
    std::ifstream In(Dir + "/" + Name, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  bool Exists(const std::string& Name) const { return std::filesystem::exists(Dir + "/" + Name); }

  TTempDir Temp;
  const std::string Dir = Temp.Path().string();
  std::shared_ptr<TRecordingUi> Recorder;

 private:
  int OldCodePage = 1252;
  std::shared_ptr<TUiServices> OldUi;
};

inline std::string U8(std::u16string_view S) {
  return ToUtf8(S);
}
