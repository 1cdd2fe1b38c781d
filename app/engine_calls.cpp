/*
 * Forwards the window's requests to the report engine; both file calls first set the engine's
 * report file, so it stays on the last file used.
 */
#include "app/engine_calls.h"

#include "report/RTFReport2.h"

DEZIDizezu2* CreateReportEngine(void* Owner) {
  auto* Engine = new DEZIDizezu2(Owner);
  Engine->Loaded();
  return Engine;
}

void DestroyReportEngine(DEZIDizezu2* Engine) {
  // The delete needs the complete type, which callers with only the forward declaration lack.
  delete Engine;
}

void ExtractFileTags(DEZIDizezu2& Engine, const std::u16string& File,
                     std::vector<std::u16string>* AllTags,
                     std::vector<std::u16string>* SuspiciousTags, bool UseExtractInnerTags,
                     std::vector<std::u16string>* Reasons) {
  Engine.SetReportFile(File);
  Engine.ExtractCheckTags(AllTags, SuspiciousTags, UseExtractInnerTags, Reasons);
}

std::vector<TLintProblem> LintFile(DEZIDizezu2& Engine, const std::u16string& File) {
  Engine.SetReportFile(File);
  return LintTemplate(Engine).Problems;
}
