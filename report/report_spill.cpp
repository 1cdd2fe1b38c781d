// The report written to its file while it grows. A report of a million rows is hundreds of MB
// as UTF-16 text; holding it whole costs twice its size in memory and a page fault per 4 KB
// touched. Going out in pieces of a fixed size, it costs one piece.
#include <optional>
#include <string>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "report/report_run.h"

namespace engine {

void TReportRun::BeginSpill(std::u16string& Report) {
  FSpill = TSpill();
  // Anything that wants the whole text after the run, or may write it elsewhere than by
  // replacing the file, keeps the report in memory.
  if (Owner.FModifyBeforeSave || Owner.ShowSaveErrorDialog() || Owner.OutputFile().empty() ||
      (FTxtTemplate && Owner.AppendToFile()) || !SingleByteTable(AnsiCodePage()))
    return;
  FSpill.Target = &Report;
  FSpill.CodePage = AnsiCodePage();
}

void TReportRun::SpillPiece(std::u16string& Out) {
  if (!FSpill.File) {
    auto File = std::make_unique<TAtomicFileWriter>();
    if (!File->Open(Owner.OutputFile())) {
      // The save at the end meets the same cause and reports it as ever.
      FSpill.Target = nullptr;
      return;
    }
    FSpill.File = std::move(File);
  }
  // A surrogate pair is one character of the page: a first half at the end waits for its second.
  const char16_t Last = Out.back();
  const bool KeepLast = Last >= 0xD800 && Last <= 0xDBFF;
  if (KeepLast) Out.pop_back();
  const size_t Chars = Out.size();
  const std::optional<size_t> Bytes = EncodeCodePageInPlace(Out, FSpill.CodePage);
  if (!FSpill.File->Write(std::string_view(reinterpret_cast<const char*>(Out.data()), *Bytes))) {
    std::string Reason;
    FSpill.File->Commit(&Reason);
    AbandonSpill();
    throw Exception(SaveErrorText(Reason));
  }
  FSpill.Written += Chars;
  Out.clear();
  if (KeepLast) Out.push_back(Last);
}

bool TReportRun::FinishSpill(std::u16string& Rest) {
  if (!FSpill.File) return false;
  const std::optional<size_t> Bytes = EncodeCodePageInPlace(Rest, FSpill.CodePage);
  FSpill.File->Write(std::string_view(reinterpret_cast<const char*>(Rest.data()), *Bytes));
  Rest = std::u16string();
  std::string Reason;
  const bool Written = FSpill.File->Commit(&Reason);
  AbandonSpill();
  if (!Written) throw Exception(SaveErrorText(Reason));
  return true;
}

void TReportRun::AbandonSpill() {
  FSpill = TSpill();
}

}  // namespace engine
