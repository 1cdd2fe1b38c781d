// Fills an invoice template from records held in memory and writes the report as RTF.
// Usage: embed OUTPUT.rtf
#include <iostream>

#include "data/dataset.h"
#include "platform/utf.h"
#include "report/RTFReport2.h"
#include "report/engine_version.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: embed OUTPUT.rtf\n";
    return 2;
  }
  // Dataset A: the invoice lines, as an accounting program would hand them over.
  TMemoryDataSet Lines({{u"Item", ftString}, {u"Qty", ftInteger}, {u"Price", ftFloat}});
  Lines.AppendRecord({TVariant(u"Paper A4"), TVariant(5), TVariant(4.2)});
  Lines.AppendRecord({TVariant(u"Stapler"), TVariant(1), TVariant(12.5)});
  Lines.Open();

  DEZIDizezu2 Report;
  // The template comes from memory here; set ReportFile instead to read it from a file.
  Report.SetOnGetTemplateStr([](DEZIDizezu2*, std::u16string& Template) {
    Template =
        u"{\\rtf1\\ansi Invoice for \\\\Customer\\\\\\par "
        u"\\\\scan(A)\\\\\\\\A.Item\\\\: \\\\A.Qty\\\\ x \\\\A.Price\\\\\\par "
        u"\\\\endscan(A)\\\\}";
  });
  Report.SetVariables({u"Customer=Nowak & Sons"});
  Report.SetOutputFile(FromUtf8(argv[1]));
  Report.SetActionAfter(aaNone);  // no viewer, no printer
  try {
    Report.Execute({&Lines});
  } catch (const Exception& E) {
    std::cerr << ToUtf8(E.Message()) << '\n';
    return 1;
  }
  std::cout << "engine " << EngineVersion() << ": wrote " << argv[1] << '\n';
  return 0;
}
