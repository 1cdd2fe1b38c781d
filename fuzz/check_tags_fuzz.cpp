// ExtractCheckTags over arbitrary bytes: both template kinds, both extraction modes. The first
// byte picks the mode; the rest is the file. Besides crashes and hangs it checks what every
// successful check promises: the suspicious list is exactly the listed tags holding "\", "{"
// or "}", and no tag starts with "#", "*" or "@" or is longer than 250 characters. The length
// holds without extraction and in text templates: with extraction an RTF tag's 250 characters
// leave out the comments and bookmarks its end was looked for across, and a tag that cannot be
// repaired is listed with them. A picture group without its end leaves an RTF template's tag
// list unchanged (it is found before the list is cleared), unless the line breaks deleted
// first are what made its "{\pict".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "report/report_run.h"

namespace {

// The check reads a file; a plain write (no fsync) keeps the runs fast.
bool WriteTemplate(const std::u16string& Path, const uint8_t* Data, size_t Size) {
  FILE* F = std::fopen(std::string(Path.begin(), Path.end()).c_str(), "wb");
  if (!F) return false;
  const bool Ok = std::fwrite(Data, 1, Size, F) == Size;
  return std::fclose(F) == 0 && Ok;
}

std::string FilePrefix() {
  return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/tagsift_fuzz_" : "/tmp/tagsift_fuzz_";
}

const std::u16string& TemplatePath(bool Text) {
  static const std::u16string Rtf = [] {
    const std::string P = FilePrefix() + std::to_string(::getpid()) + ".rtf";
    return std::u16string(P.begin(), P.end());
  }();
  static const std::u16string Txt = [] {
    const std::string P = FilePrefix() + std::to_string(::getpid()) + ".txt";
    return std::u16string(P.begin(), P.end());
  }();
  return Text ? Txt : Rtf;
}

// Whether deleting CR LF pairs, as the check does before listing, makes a "{\pict" the text did
// not hold: a group without its end that only then appears fails after the list was cleared.
bool LineBreaksMakePictureGroup(const uint8_t* Data, size_t Size) {
  std::u16string T = DecodeAnsi(std::string_view(reinterpret_cast<const char*>(Data), Size));
  const auto Count = [&T] {
    size_t N = 0;
    for (size_t P = T.find(u"{\\pict"); P != std::u16string::npos; P = T.find(u"{\\pict", P + 1))
      ++N;
    return N;
  };
  const size_t Before = Count();
  engine::TReportRun::RemoveLineBreaks(nullptr, nullptr, T);
  return Count() > Before;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const uint8_t Mode = Data[0];
  const bool Text = Mode & 1, Extract = Mode & 2, ByFormat = Mode & 4;
  SetAnsiCodePage((Mode & 8) ? 932 : 1252);
  const std::u16string& Path = TemplatePath(Text);
  if (!WriteTemplate(Path, Data + 1, Size - 1)) std::abort();
  DEZIDizezu2 Rep;
  Rep.SetReportFile(ByFormat ? TemplatePath(false) : Path);
  if (ByFormat) {
    // The same bytes through TemplateFormat instead of the extension.
    if (!WriteTemplate(TemplatePath(false), Data + 1, Size - 1)) std::abort();
    Rep.SetTemplateFormat(Text ? tfText : tfRTF);
  }
  TStrings All{u"sentinel"}, Suspicious{u"sentinel"};
  try {
    Rep.ExtractCheckTags(&All, &Suspicious, Extract);
  } catch (const TReportException&) {
    if (!Text && All != TStrings{u"sentinel"} && !LineBreaksMakePictureGroup(Data + 1, Size - 1))
      std::abort();
    if (Suspicious != TStrings{u"sentinel"}) std::abort();
    return 0;
  }
  TStrings Expected;
  for (const auto& T : All) {
    if ((!Extract || Text) && T.size() > 250) std::abort();
    // Extraction may uncover such a first character; the raw candidate is what was tested.
    if (!Extract && !T.empty() && (T[0] == u'#' || T[0] == u'*' || T[0] == u'@')) std::abort();
    if (T.find_first_of(u"\\{}") != std::u16string::npos) Expected.push_back(T);
  }
  if (Expected != Suspicious || !engine::TReportRun::Of(Rep).RepStr.empty()) std::abort();
  return 0;
}
