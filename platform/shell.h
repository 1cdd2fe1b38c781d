// Shell and printer services: open a file with its associated application, print it, read and
// select the default printer. The default implementation starts xdg-open, soffice, lp and lpstat
// with argument vectors (never a shell command line), so a file name is only ever one argument.
// Selecting a printer changes this process's default only (and what its children inherit
// through LPDEST), never the user's system-wide setting. Tests install their own services.
#pragma once

#include <memory>
#include <string>

// Results follow the convention callers test: above 32 is success, 32 or less a failure code.
enum : int {
  seFileNotFound = 2,    // the file does not exist
  seAccessDenied = 5,    // the program could not be started
  seNoAssociation = 31,  // no program to open or print it, or the program reported failure
  seSuccess = 42,
};

class TShellServices {
 public:
  virtual ~TShellServices() = default;

  // Opens FileName with its associated application (xdg-open) and returns without waiting for
  // the application. Folder, when not empty, is the working directory of the started program.
  // Parameters and Maximized have no counterpart in xdg-open and are ignored.
  virtual int Open(const std::u16string& FileName, const std::u16string& Parameters,
                   const std::u16string& Folder, bool Maximized);
  // Prints FileName on the process's default printer: documents through the office suite
  // (soffice --headless -p, or --pt with the selected printer), plain text files (".txt") and
  // everything when there is no office suite through lp ("-d" with the selected printer).
  virtual int Print(const std::u16string& FileName);
  // The process's default printer: the one selected here, else $LPDEST, else $PRINTER, else the
  // system default (lpstat -d); empty when there is none.
  virtual std::u16string DefaultPrinter();
  // Makes Name the process's default printer; false when no printer of that name exists
  // (lpstat -e). An empty name returns to the system default and answers true.
  virtual bool SelectPrinter(const std::u16string& Name);
  // Blocks the calling thread; tests replace it to run without waiting.
  virtual void Pause(int Milliseconds);
};

// The installed services; never null.
TShellServices& Shell();
// Installs Services (nullptr restores the default). Returns the previous one.
std::shared_ptr<TShellServices> SetShellServices(std::shared_ptr<TShellServices> Services);
