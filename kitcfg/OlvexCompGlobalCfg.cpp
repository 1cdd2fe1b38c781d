/*
 * Holds the library's process-wide defaults and passes component events and help requests to the
 * application's callbacks. Both global tables are filled during static initialisation: the
 * configuration from the program's directory and the keyword list, the grid styles from a table of
 * colours. From then on they are ordinary mutable globals. The forwarding functions look up their
 * callback at each call, so one assigned later takes effect from the next event, and without one
 * they do nothing.
 */
#include "kitcfg/OlvexCompGlobalCfg.h"

#include <filesystem>
#include <system_error>

#include "platform/utf.h"

namespace {

// The compiler joins adjacent literals, so each line but the last must end with a comma; without
// it BY and CASCADE would merge into one word.
constexpr char16_t ReservedKeywords[] =
    u"ADD,ALL,ALTER,AND,ANY,AS,ASC,AUTHORIZATION,BACKUP,BEGIN,BETWEEN,BREAK,BROWSE,BULK,BY,"
    u"CASCADE,CASE,CHECK,CHECKPOINT,CLOSE,CLUSTERED,COALESCE,COLLATE,COLUMN,COMMIT,COMPUTE,"
    u"CONSTRAINT,CONTAINS,CONTAINSTABLE,CONTINUE,CONVERT,CREATE,CROSS,CURRENT,CURRENT_DATE,"
    u"CURRENT_TIME,CURRENT_TIMESTAMP,CURRENT_USER,CURSOR,DATABASE,DBCC,DEALLOCATE,DECLARE,"
    u"DEFAULT,DELETE,DENY,DESC,DISK,DISTINCT,DISTRIBUTED,DOUBLE,DROP,DUMP,ELSE,END,ERRLVL,"
    u"ESCAPE,EXCEPT,EXEC,EXECUTE,EXISTS,EXIT,EXTERNAL,FETCH,FILE,FILLFACTOR,FOR,FOREIGN,"
    u"FREETEXT,FREETEXTTABLE,FROM,FULL,FUNCTION,GOTO,GRANT,GROUP,HAVING,HOLDLOCK,IDENTITY,"
    u"IDENTITY_INSERT,IDENTITYCOL,IF,IN,INDEX,INNER,INSERT,INTERSECT,INTO,IS,JOIN,KEY,KILL,"
    u"LEFT,LIKE,LINENO,LOAD,MERGE,NATIONAL,NOCHECK,NONCLUSTERED,NOT,NULL,NULLIF,OF,OFF,"
    u"OFFSETS,ON,OPEN,OPENDATASOURCE,OPENQUERY,OPENROWSET,OPENXML,OPTION,OR,ORDER,OUTER,OVER,"
    u"PERCENT,PIVOT,PLAN,PRECISION,PRIMARY,PRINT,PROC,PROCEDURE,PUBLIC,RAISERROR,READ,"
    u"READTEXT,RECONFIGURE,REFERENCES,REPLICATION,RESTORE,RESTRICT,RETURN,REVERT,REVOKE,RIGHT,"
    u"ROLLBACK,ROWCOUNT,ROWGUIDCOL,RULE,SAVE,SCHEMA,SECURITYAUDIT,SELECT,SESSION_USER,SET,"
    u"SETUSER,SHUTDOWN,SOME,STATISTICS,SYSTEM_USER,TABLE,TABLESAMPLE,TEXTSIZE,THEN,TO,TOP,"
    u"TRAN,TRANSACTION,TRIGGER,TRUNCATE,TSEQUAL,UNION,UNIQUE,UNPIVOT,UPDATE,UPDATETEXT,USE,"
    u"USER,VALUES,VARYING,VIEW,WAITFOR,WHEN,WHERE,WHILE,WITH,WRITETEXT";

// Every style starts as a copy of the default one and overrides only what differs.
std::array<TGridLookStyleDef, GridLookStyleCount> MakeGridLookStyles() {
  std::array<TGridLookStyleDef, GridLookStyleCount> S;
  // A reference into the array, so the default entry is filled in place and later serves as the
  // template for the others.
  TGridLookStyleDef& D = S[grs_Default];
  D.StyleName = u"(default)";
  D.GradientStartColor = 0xFFFFFF;
  D.GradientEndColor = 0xD6D6D6;
  D.TitleFontColor = clWindowText;
  D.TextFontColor = clWindowText;
  D.TextBkColor = clWindow;
  D.TextBkColorActiveRow = clInfoBk;
  D.TextBkColorOddRow = clNone;

  struct TRow {
    TGridLookStyles Style;
    const char16_t* Name;
    TColor Start, End, TitleFont, TextFont, TextBk, ActiveRow, OddRow;
  };
  // The columns follow TRow's field order. Colours have blue in the high byte: 0xFDEDDD is blue
  // FD, green ED, red DD, a pale blue.
  const TRow Rows[] = {
      {grsBlueOffice, u"Blue Office", 0xFDEDDD, 0xE0C092, clWindowText, 0x333333, 0xFFEFE8,
       0x4EB3FE, clNone},
      {grsBlueNavy, u"Blue Nave", 0xE5CBA0, 0xBE8D47, clWindowText, 0xAF6900, 0xF7F3ED, 0xE4D5BE,
       0xF4EEE5},
      {grsBlueVista, u"Blue Vista", 0xC0AF85, 0x866B29, 0xFFFFFF, 0x333333, 0xFEF9F6, 0xFCEFD6,
       clNone},
      {grsSilverLight, u"Silver Light", 0xFAF4F3, 0xB79A9C, clWindowText, 0x333333, 0xF8F3F0,
       0x8DE1FD, clNone},
      {grsSilverDark, u"Silver Dark", 0xE1DBDC, 0x9F9A97, clWindowText, 0x333333, 0xF8F3F0,
       0x8DE1FD, clNone},
      {grsSilverMonochrome, u"Silver Monochrome", 0x5C5C5C, 0x444444, 0xFFFFFF, 0x333333, 0xF7F7F7,
       0x989898, 0xEBEBEB},
      {grsBlackOffice, u"Black Office", 0x9A9A9A, 0x3E403E, 0xFFFFFF, 0x333333, 0xF8F3F0, 0x8DE1FD,
       clNone},
      {grsOlive, u"Olive", 0xEEFFFB, 0x91C3B7, 0x000000, 0x333333, 0xC7E6E4, 0x69C9F7, clNone},
      {grsYellow, u"Yellow", 0x4DE7FF, 0x44D1FF, 0x1C2E8D, 0x333333, 0xFFFFFF, 0x66CCBB, clNone},
      {grsOrange, u"Orange", 0x94C6FF, 0x1274F0, 0x000000, 0x333333, 0xFFFFFF, 0x589EFA, 0xEFF3F7},
      {grsGreen, u"Green", 0xBCFDF3, 0x22B47C, 0x000000, 0x333333, 0xB2FAEC, 0x30F8C9, 0x97F9E6},
      {grsBrown, u"Brown", 0x7DD4F4, 0x4087B9, 0x275183, 0x333333, 0xBFECFD, 0x77CCEC, 0xAAE6FC},
      {grsKhaki, u"Khaki", 0x6F8897, 0x4D6372, 0xBBD9D9, 0x33444D, 0xDAEAEA, 0xA3C1CC, clNone},
  };
  // Entries are stored by enumerator, so the order of the rows does not matter. A style without a
  // row would keep an empty name and clNone for its colours. Each row replaces all eight fields,
  // so it has to spell out clNone where a style has no odd-row colour.
  for (const TRow& R : Rows) {
    TGridLookStyleDef V = D;
    V.StyleName = R.Name;
    V.GradientStartColor = R.Start;
    V.GradientEndColor = R.End;
    V.TitleFontColor = R.TitleFont;
    V.TextFontColor = R.TextFont;
    V.TextBkColor = R.TextBk;
    V.TextBkColorActiveRow = R.ActiveRow;
    V.TextBkColorOddRow = R.OddRow;
    S[R.Style] = std::move(V);
  }
  return S;
}

}  // namespace

// On Linux /proc/self/exe links to the running executable, so the result does not depend on the
// directory the program was started from: /opt/app/tool gives /opt/app/. The error-code overloads
// do not throw. If the link cannot be read the current directory is used, and if that fails too
// the result is a single slash.
std::u16string ProgramDirectory() {
  std::error_code Ec;
  std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Ec);
  std::filesystem::path Dir = Ec ? std::filesystem::current_path(Ec) : Exe.parent_path();
  std::u16string Result = FromUtf8(Dir.string());
  if (Result.empty() || Result.back() != u'/') Result += u'/';
  return Result;
}

TOlvexCompConfig MakeStartupConfig() {
  TOlvexCompConfig C;
  const std::u16string AppDir = ProgramDirectory();
  // Plain concatenation relies on the trailing slash: /opt/app/ becomes /opt/app/help/.
  C.Global_HelpDirectory = AppDir + u"help/";
  C.xDBSortCfg.DefaultPath = AppDir;
  C.xDBToolCfg.SQLScript_ReservedKeywords = ReservedKeywords;
  return C;
}

// Both are built before main starts. The order relative to globals in other source files is not
// fixed, so the initialisers of such globals must not read them.
TOlvexCompConfig OlvexCompConfig = MakeStartupConfig();
std::array<TGridLookStyleDef, GridLookStyleCount> GridLookStyles = MakeGridLookStyles();

// Calling an empty std::function would throw, hence the test. Without a hook Value stays as the
// caller set it, so the caller's preset acts as the default answer.
void DoOlvexCompGeneralEvent(void* Sender, int EventID, void* Param1, void* Param2,
                             TVariant& Value) {
  if (OlvexCompConfig.Global_OnOlvexCompGeneralEvent)
    OlvexCompConfig.Global_OnOlvexCompGeneralEvent(Sender, EventID, Param1, Param2, Value);
}

void DoOlvexCompGeneralEventSimple(void* Sender, int EventID) {
  // The hook takes the value by reference, so it needs a variable even though the answer is not
  // used.
  TVariant Value(0);
  DoOlvexCompGeneralEvent(Sender, EventID, nullptr, nullptr, Value);
}

// Form and HelpContext are passed on unchanged; with no help callback set the request is silently
// dropped.
void DoProcOnHelp(void* Form, int HelpContext) {
  if (OlvexCompConfig.Global_ProcOnHelp) OlvexCompConfig.Global_ProcOnHelp(Form, HelpContext);
}

bool GetConfig_OnOffAuto(int CfgValue, bool AutoValue) {
  if (CfgValue == -1) return false;
  if (CfgValue == 1) return true;
  return AutoValue;
}
