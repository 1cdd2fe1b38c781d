// The main window's calls into the report engine, in a unit of their own, so the window's
// sources include only Qt and the kit.
#pragma once

#include <string>
#include <vector>

#include "report/lint.h"

class DEZIDizezu2;

// A DEZIDizezu2 with default settings, its after-loading step done. Delete with
// DestroyReportEngine.
DEZIDizezu2* CreateReportEngine(void* Owner);
void DestroyReportEngine(DEZIDizezu2* Engine);

// Sets the engine's ReportFile to File and fills AllTags and SuspiciousTags with the file's
// tags, and Reasons with why each suspicious tag is one (ExtractCheckTags). The lists stay the
// caller's. Throws as ExtractCheckTags does.
void ExtractFileTags(DEZIDizezu2& Engine, const std::u16string& File,
                     std::vector<std::u16string>* AllTags,
                     std::vector<std::u16string>* SuspiciousTags, bool UseExtractInnerTags,
                     std::vector<std::u16string>* Reasons);

// The problems of File as lint finds them without data (LintTemplate). Throws when the file
// cannot be read.
std::vector<TLintProblem> LintFile(DEZIDizezu2& Engine, const std::u16string& File);
