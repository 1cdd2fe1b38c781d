// The default shell services on the freedesktop and CUPS command-line tools.
#include "platform/shell.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/shell_process.h"
#include "platform/text.h"
#include "platform/utf.h"

namespace {

// xdg-open normally hands the file over and ends at once; some desktops keep it running
// with the application, which counts as opened.
constexpr int kOpenWaitMs = 3000;
constexpr int kToolTimeoutMs = 10000;

// The printer selected in this process; empty for the system default.
std::string& SelectedPrinter() {
  static std::string Name;
  return Name;
}

// LPDEST as this process found it, kept while a selection overrides it.
struct TSavedLpdest {
  bool Saved = false;
  bool Present = false;
  std::string Value;
};
TSavedLpdest& SavedLpdest() {
  static TSavedLpdest S;
  return S;
}

std::string SystemDefaultPrinter() {
  for (const char* Var : {"LPDEST", "PRINTER"}) {
    const char* V = std::getenv(Var);
    if (V && *V) return V;
  }
  TSpawnOutcome R = SpawnProgram({"lpstat", "-d"}, "", true, kToolTimeoutMs);
  if (R.Result != srExited || R.ExitCode != 0) return "";
  // "system default destination: NAME" (or "no system default destination")
  size_t Colon = R.Output.find(':');
  if (Colon == std::string::npos) return "";
  return std::string(TrimAsciiSpace(
      std::string_view(R.Output).substr(Colon + 1, R.Output.find('\n') - Colon - 1)));
}

// The exact spelling of the printer named Name (any case), or empty when there is none.
std::string FindPrinter(const std::string& Name) {
  TSpawnOutcome R = SpawnProgram({"lpstat", "-e"}, "", true, kToolTimeoutMs);
  if (R.Result != srExited || R.ExitCode != 0) return "";
  size_t Pos = 0;
  while (Pos < R.Output.size()) {
    size_t End = R.Output.find('\n', Pos);
    if (End == std::string::npos) End = R.Output.size();
    const std::string_view Line = TrimAsciiSpace(std::string_view(R.Output).substr(Pos, End - Pos));
    if (EqualsAsciiNoCase(Line, Name)) return std::string(Line);
    Pos = End + 1;
  }
  return "";
}

std::shared_ptr<TShellServices>& Installed() {
  static std::shared_ptr<TShellServices> S = std::make_shared<TShellServices>();
  return S;
}

}  // namespace

int TShellServices::Open(const std::u16string& FileName, const std::u16string& Parameters,
                         const std::u16string& Folder, bool Maximized) {
  (void)Parameters;
  (void)Maximized;
  std::string Path = ToUtf8(FileName);
  std::string Dir = ToUtf8(Folder);
  std::string Full = Path.empty() || Path[0] == '/' || Dir.empty() ? Path : Dir + "/" + Path;
  if (Path.empty() || access(Full.c_str(), F_OK) != 0) return seFileNotFound;
  TSpawnOutcome R = SpawnProgram({"xdg-open", Path}, Dir, false, kOpenWaitMs);
  switch (R.Result) {
    case srStillRunning:
      return seSuccess;
    case srExited:
      return R.ExitCode == 0 ? seSuccess : seNoAssociation;
    case srNotFound:
      return seNoAssociation;
    default:
      return seAccessDenied;
  }
}

namespace {

TSpawnOutcome PrintWithOffice(const std::string& Path) {
  std::string Absolute = Path;
  if (Absolute[0] != '/') {
    char Cwd[4096];
    if (getcwd(Cwd, sizeof Cwd)) Absolute = std::string(Cwd) + "/" + Path;
  }
  std::vector<std::string> Argv = {"soffice", "--headless"};
  if (SelectedPrinter().empty()) {
    Argv.push_back("-p");
  } else {
    Argv.push_back("--pt");
    Argv.push_back(SelectedPrinter());
  }
  Argv.push_back(Absolute);  // absolute, so it can never read as an option
  return SpawnProgram(Argv, "", false, kToolTimeoutMs);
}

TSpawnOutcome PrintWithLp(const std::string& Path) {
  std::vector<std::string> Argv = {"lp"};
  if (!SelectedPrinter().empty()) {
    Argv.push_back("-d");
    Argv.push_back(SelectedPrinter());
  }
  Argv.push_back("--");
  Argv.push_back(Path);
  return SpawnProgram(Argv, "", false, kToolTimeoutMs);
}

bool IsTextFile(const std::string& Path) {
  if (Path.size() < 4) return false;
  std::string Ext = Path.substr(Path.size() - 4);
  for (char& C : Ext) C = char(C >= 'A' && C <= 'Z' ? C + 32 : C);
  return Ext == ".txt";
}

}  // namespace

int TShellServices::Print(const std::u16string& FileName) {
  std::string Path = ToUtf8(FileName);
  if (Path.empty() || access(Path.c_str(), F_OK) != 0) return seFileNotFound;
  // Documents print through the office suite, which lays them out; the print system alone
  // only handles plain text (and would print RTF as its source).
  TSpawnOutcome R;
  R.Result = srNotFound;
  if (!IsTextFile(Path)) R = PrintWithOffice(Path);
  if (R.Result == srNotFound) R = PrintWithLp(Path);
  if (R.Result == srExited) return R.ExitCode == 0 ? seSuccess : seNoAssociation;
  if (R.Result == srStillRunning) return seSuccess;
  return R.Result == srNotFound ? seNoAssociation : seAccessDenied;
}

std::u16string TShellServices::DefaultPrinter() {
  if (!SelectedPrinter().empty()) return FromUtf8(SelectedPrinter());
  return FromUtf8(SystemDefaultPrinter());
}

bool TShellServices::SelectPrinter(const std::u16string& Name) {
  std::string N = ToUtf8(Name);
  TSavedLpdest& Saved = SavedLpdest();
  if (N.empty()) {
    SelectedPrinter().clear();
    if (Saved.Saved) {
      if (Saved.Present)
        setenv("LPDEST", Saved.Value.c_str(), 1);
      else
        unsetenv("LPDEST");
      Saved = TSavedLpdest();
    }
    return true;
  }
  std::string Found = FindPrinter(N);
  if (Found.empty()) return false;
  if (!Saved.Saved) {
    const char* V = std::getenv("LPDEST");
    Saved = {true, V != nullptr, V ? V : ""};
  }
  SelectedPrinter() = Found;
  // Programs started from here (an application that prints) follow the same choice.
  setenv("LPDEST", Found.c_str(), 1);
  return true;
}

void TShellServices::Pause(int Milliseconds) {
  if (Milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

TShellServices& Shell() {
  return *Installed();
}

std::shared_ptr<TShellServices> SetShellServices(std::shared_ptr<TShellServices> Services) {
  auto Previous = Installed();
  Installed() = Services ? std::move(Services) : std::make_shared<TShellServices>();
  return Previous;
}
