// Moving the datasets of a run. Every move keeps the engine's own end flag per dataset
// (DS_eof: the last move found no record), which field tags and conditions read, and counts
// successful moves in RecNbr (and, for dataset A, in RecNbrDS0) for progress and events.
// The navigation functions of templates and the scan sections both move datasets here.
#include "data/dataset.h"
#include "report/engine_internal.h"
#include "report/report_run.h"

using namespace engine;

namespace {

bool InRange(int Index) {
  return Index >= 0 && Index < 26;
}

}  // namespace

int TReportRun::ReadDataSetArgument(std::u16string_view Text) const {
  std::u16string Name, Argument, Rest;
  SplitFunction(Text, Name, Argument, Rest);
  const std::u16string Letter = UpperCase(TrimBlanks(Argument));
  if (Letter.empty()) return -1;
  if (Letter.size() != 1 || Letter[0] < u'A' || Letter[0] > u'Z')
    RaiseTemplateError(teDataset, Text);
  return Letter[0] - u'A';
}

bool TReportRun::DataSetActive(int Index) const {
  return InRange(Index) && DS[Index] && DS[Index]->Active();
}

bool TReportRun::HasRecord(int Index) const {
  if (Index < 0) return true;
  return DataSetActive(Index) && !DS[Index]->Eof();
}

bool TReportRun::GoFirst(int Index) {
  if (!InRange(Index)) return false;
  DS_eof[Index] = true;
  if (DataSetActive(Index)) {
    DS[Index]->First();
    DS_eof[Index] = DS[Index]->Eof();
  }
  return !DS_eof[Index];
}

bool TReportRun::GoLast(int Index) {
  if (!InRange(Index)) return false;
  DS_eof[Index] = true;
  if (DataSetActive(Index)) {
    DS[Index]->Last();
    DS_eof[Index] = DS[Index]->Bof();
  }
  return !DS_eof[Index];
}

bool TReportRun::GoNext(int Index) {
  if (!InRange(Index)) return false;
  DS_eof[Index] = true;
  if (DataSetActive(Index)) {
    DS[Index]->Next();
    DS_eof[Index] = DS[Index]->Eof();
    if (!DS_eof[Index]) {
      ++RecNbr;
      if (Index == 0) ++RecNbrDS0;
    }
  }
  return !DS_eof[Index];
}

bool TReportRun::GoPrior(int Index) {
  if (!InRange(Index)) return false;
  DS_eof[Index] = true;
  if (DataSetActive(Index)) {
    DS[Index]->Prior();
    DS_eof[Index] = DS[Index]->Bof();
    if (!DS_eof[Index]) ++RecNbr;
  }
  return !DS_eof[Index];
}

void TReportRun::SaveBookmark(int Index) {
  if (!DataSetActive(Index)) return;
  const TBookmark B = DS[Index]->GetBookmark();
  DS_Bookmarks[Index].assign(B.begin(), B.end());
}

void TReportRun::RestoreBookmark(int Index) {
  if (!DataSetActive(Index) || DS_Bookmarks[Index].empty()) return;
  const TBookmark B(DS_Bookmarks[Index].begin(), DS_Bookmarks[Index].end());
  DS[Index]->GotoBookmark(B);
  DS_eof[Index] = DS[Index]->Eof();
}

void TReportRun::FreeBookmarks() {
  for (int I = 0; I < 26; ++I) {
    if (DS_Bookmarks[I].empty()) continue;
    if (DS[I]) {
      TBookmark B(DS_Bookmarks[I].begin(), DS_Bookmarks[I].end());
      DS[I]->FreeBookmark(B);
    }
    DS_Bookmarks[I].clear();
  }
}
