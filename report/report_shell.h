// The shell and printer steps of a run: opening the finished report with its associated
// application, printing it, and reading and selecting the default printer. They stand on the
// replaceable shell of platform/shell.h, so tests watch them without starting anything.
#pragma once

#include <string>

// Show commands of OpenDocument.
enum TShowCommand { swNormal, swMaximized };

// Opens FileName with its associated application. A shell result of 32 or less is a failure:
// with ShowErrorBox the error box "Cannot open file "%s"." is shown and the code returned,
// otherwise Exception is raised with that text.
int OpenDocument(const std::u16string& FileName, const std::u16string& Parameters,
                 const std::u16string& Folder, bool ShowErrorBox, TShowCommand Show);
// Prints FileName through its associated application. On failure asks (error kind, Yes/No)
// whether to open the file instead, and opens it on Yes. Returns the shell's result.
int PrintDocument(const std::u16string& FileName);
std::u16string ReadDefaultPrinter();
// False when the printer is unknown.
bool SelectDefaultPrinter(const std::u16string& PrinterName, bool Broadcast);
// The fixed pause between two printed copies.
void WaitBetweenCopies();
