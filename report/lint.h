// Lint: every problem of a template found before a run, each with its place in the file, and
// the template-to-data contract (the fields, variables, totals and files a template reads).
// Both read the template as a run does and generate nothing; they never raise for a template
// they can read (its problems are the result), only when the file itself cannot be read.
#pragma once

#include <span>
#include <string>
#include <vector>

class DEZIDizezu2;
class TDataSet;

enum TLintSeverity { lsError, lsWarning };

struct TLintProblem {
  std::string Code;  // a name from the table in docs/templates_lint.md, e.g. "section-unclosed"
  TLintSeverity Severity = lsError;
  std::u16string Message;  // one sentence with the fix
  int Line = 0;            // of the tag's opening delimiter in the file, from 1; lines count LF
  int Column = 0;          // from 1, in characters of that line as the engine reads the file
  std::u16string Tag;      // the tag's text as a run reads it
  std::u16string Context;  // visible text around the tag, RTF codes removed
};

// One kind of problem: its code, severity and a short description (the table of the template
// reference's lint section).
struct TLintRule {
  const char* Code;
  TLintSeverity Severity;
  const char* Summary;
};
// Every code lint reports, in the reference's order.
std::span<const TLintRule> LintRules();

struct TLintReport {
  std::vector<TLintProblem> Problems;  // in the order of the file
  // With data: fields a dataset has and the template never reads, one line each ("A.Note").
  std::vector<std::u16string> UnreadFields;
};

// Lints Rep's template (ReportFile, TemplateFormat, Variables, FormatSettings as a run would
// use them). DataSets, as Execute takes them (A first), turn on the checks against the data;
// empty means the checks that need no data. Rep's run state is used and left cleared.
// Throws, as the check does, when the file cannot be read.
TLintReport LintTemplate(DEZIDizezu2& Rep, std::span<TDataSet* const> DataSets = {});

struct TTemplateContract {
  struct TFieldUse {
    std::u16string Name;
    std::vector<std::u16string> Formats;  // distinct, in order of first use
    std::string Type;                     // date, number, boolean, text, picture or any
    std::vector<int> Lines;
  };
  struct TDataSetUse {
    char16_t Letter = u'A';
    std::vector<TFieldUse> Fields;  // in order of first use
  };
  struct TNameUse {
    std::u16string Name;
    std::vector<int> Lines;
  };
  struct TTotalUse {
    std::u16string Name;  // upper case, as the engine keys totals
    std::vector<int> Registered, Read;
  };
  struct TFileUse {
    std::u16string Path;
    std::string Kind;  // include or picture
    int Line = 0;
  };
  std::vector<TDataSetUse> DataSets;  // by letter
  std::vector<TNameUse> Variables;
  std::vector<TTotalUse> Totals;
  std::vector<TFileUse> Files;
};

// What Rep's template reads; throws when the file cannot be read.
TTemplateContract ReadTemplateContract(DEZIDizezu2& Rep);
