// Rendering a template held in memory through Execute, with fixed locale settings (en_US),
// code page 1252, no action after the run, and the output file in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/ui.h"
#include "platform/utf.h"
#include "report/engine_internal.h"
#include "report/report_run.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

class TRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSavedCodePage = AnsiCodePage();
    SetAnsiCodePage(1252);
    Rep.FormatSettings = LocaleFormatSettings("en_US");
    Rep.SetActionAfter(aaNone);
    Rep.SetTemplateFormat(tfText);
    Rep.SetOutputFile(U16(Dir.File("out.txt")));
  }
  void TearDown() override {
    SetAnsiCodePage(FSavedCodePage);
    SetUiServices(nullptr);
  }

  // The report of Template (a text template unless the test chose otherwise) over DataSets.
  std::u16string Render(const std::u16string& Template, std::vector<TDataSet*> DataSets = {}) {
    Rep.SetOnGetTemplateStr([Template](DEZIDizezu2*, std::u16string& T) { T = Template; });
    Rep.Execute(DataSets);
    return DecodeAnsi(ReadBytes(Dir.File("out.txt")));
  }

  // The message of the exception Render raises; fails the test when it raises none.
  template <class E = Exception>
  std::u16string RenderError(const std::u16string& Template, std::vector<TDataSet*> DataSets = {}) {
    try {
      Render(Template, DataSets);
    } catch (const E& X) {
      return X.Message();
    }
    ADD_FAILURE() << "no error for " << ToUtf8(Template);
    return u"";
  }

  // An open dataset with the given fields and rows.
  TMemoryDataSet* MakeDataSet(const std::vector<TFieldDef>& Fields,
                              const std::vector<std::vector<TVariant>>& Rows,
                              std::u16string Name = u"Data") {
    auto D = std::make_unique<TMemoryDataSet>(Fields, std::move(Name));
    for (const auto& Row : Rows) D->AppendRecord(Row);
    D->Open();
    FDataSets.push_back(std::move(D));
    return FDataSets.back().get();
  }

  TTempDir Dir;
  DEZIDizezu2 Rep;
  // The state of Rep's runs, for the tests that look inside.
  engine::TReportRun& Run = engine::TReportRun::Of(Rep);

 private:
  int FSavedCodePage = 0;
  std::vector<std::unique_ptr<TMemoryDataSet>> FDataSets;
};

// A UI whose yes/no answers are scripted and whose calls are recorded.
class TScriptedUi : public TUiServices {
 public:
  std::vector<int> Answers;  // taken in order; No when they run out
  std::vector<std::u16string> Dialogs;
  std::vector<std::u16string> Progress;
  std::vector<bool> Cursor;
  int PendingInput = 0;
  std::function<void()> OnPendingInput;
  std::function<void()> OnDialog;

  void ProcessPendingInput() override {
    ++PendingInput;
    if (OnPendingInput) OnPendingInput();
  }
  void SetBusyCursor(bool Busy) override { Cursor.push_back(Busy); }
  void ShowProgress(const std::u16string& Message, int Percent, std::function<void()>) override {
    Progress.push_back(Message + u"|" + FromUtf8(std::to_string(Percent)));
  }
  int ShowMessageDialog(int, int, const std::vector<TVariant>& Items, bool) override {
    std::u16string Text;
    for (const TVariant& I : Items)
      if (I.Type() == vtString) Text += (Text.empty() ? u"" : u"|") + I.Str();
    Dialogs.push_back(Text);
    if (OnDialog) OnDialog();
    if (Answers.empty()) return mrNo;
    const int A = Answers.front();
    Answers.erase(Answers.begin());
    return A;
  }
};
