// kitcfg/ holds the configuration record, apart from kit/ because it has no Qt: the engine
// (report/), the settings file (propsave/) and the Qt kit (kit/) all use it. It may depend on
// platform/ only.
//
// The component library's process-wide configuration record and its general event hook.
// Toolkit-free: the engine and the settings file fire the hook and register here; the Qt kit
// fills the colours from the active style at start-up (InitKitStyleColors, kit/kit_colors.h).
// An application changes the library's defaults by assigning to OlvexCompConfig before it
// creates its windows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/variant.h"

// Colours as plain integers: $BBGGRR (red in the low byte), or a system colour (high byte
// $FF, low byte the system colour index), or clNone. The Qt side resolves system colours
// through the application palette (ColorToQColor in kit/kit_colors.h).
using TColor = int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clSystemColor = int32_t(0xFF000000);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor RgbColor(int R, int G, int B) {
  return TColor(R | (G << 8) | (B << 16));
}

// Sender, event id, two object parameters, in/out value.
using TOlvexCompGeneralEvent =
    std::function<void(void* Sender, int EventID, void* Param1, void* Param2, TVariant& Value)>;
// Form, help context.
using TProcOnHelp = std::function<void(void* Form, int HelpContext)>;
// Sender, name of the clicked anchor.
using TAnchorClickEvent = std::function<void(void* Sender, const std::u16string& LinkName)>;

// Ids fired by every library component.
enum : int { geCreated = 1101, geLoaded = 1102 };

struct TPropSaveCfg {
  // A list control whose name contains this keeps its items out of the settings file.
  std::u16string Suffix_BlockSaveItems = u"_nostore";
  std::u16string FieldList_UseNewWidth;
  bool Grids_UseGlobalSetting = false;
};

struct TxGroupBoxCfg {
  TColor DefaultCaptionColor = 0x808080;
  TColor DefaultFontColor = 0xFFFFFF;
  int DefaultCaptionHeight = 14;
  // Button face until the kit reads the active style's window background.
  TColor DefaultBkColor = clBtnFace;
  bool UseSimpleTabColor = false;
};

// Options of the file dialogs, as a set of bits.
enum TFileDialogOption : uint32_t {
  fdoNoChangeDir = 1u << 0,
  fdoFileMustExist = 1u << 1,
  fdoEnableSizing = 1u << 2,
  fdoOverwritePrompt = 1u << 3,
  fdoAllowMultiSelect = 1u << 4,
};

enum TGridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };

struct TxDBToolCfg {
  std::u16string SQLScript_StringFieldQuotes = u"'";
  std::u16string SQLScript_CommandSeparator = u"GO";
  std::u16string SQLScript_BooleanTrueValue = u"1";
  std::u16string SQLScript_BooleanFalseValue = u"0";
  // 180 reserved words, upper case, comma-separated without blanks.
  std::u16string SQLScript_ReservedKeywords;
  uint32_t FileDialog_Options = fdoNoChangeDir | fdoFileMustExist | fdoEnableSizing;
  std::function<void()> FileDialog_InitDialogEvent;
  std::u16string xDlg_DefaultFont = u"Tahoma";
  int xDlg_DefaultSize = 8;
  TAnchorClickEvent xDlg_AnchorClick;
  TGridDrawingStyle xDlg_GridDrawingStyle = gdsGradient;
  bool xDlg_BlockStoringGridFields = false;
  // The picture routines remember the last picture file here.
  std::u16string xpictool_LastFileName;
  // Binary blob fields count as text, not as pictures.
  bool BlobField_ftBlobAsMemo = true;
};

struct TxDBFieldDefaultsCfg {
  std::u16string DefaultFloatDisplayFormat = u"#,##0.00";
  std::u16string DefaultFloatEditFormat = u"0.00";
  std::u16string DefaultBoolDisplayFormat = u"Yes;No";
  std::u16string DefaultDateTimeDisplayFormat;
  std::u16string DefaultTimeDisplayFormat = u"h:nn";
  std::function<void(void* DataSet)> LoadFieldsPropsProc;
  std::vector<std::u16string>* InternalSQLLog = nullptr;  // not owned
  std::u16string InternalLogSeparator = u";";
};

// Defaults of database components this program carries but does not use; they hold only what
// the start-up code sets.
struct TxDBComponentsCfg {};
struct TxDBGridCfg {};
struct TxDBFieldsCfg {};
struct TxDBFilterCfg {};
struct TxDBFindCfg {};
struct TxDBGridPropsCfg {};
struct TxDBExportCfg {};
struct TxDBPrintCfg {};
struct TxDBPrintDirectCfg {};
struct TxDBSortCfg {
  std::u16string DefaultPath;  // the program's directory
};
struct TRTFRepDlgCfg {};

struct TOlvexCompConfig {
  // Object references are untyped here; their users cast them back.
  void* Global_CustomGlyphs = nullptr;
  void* Global_PropSaveFile = nullptr;
  TProcOnHelp Global_ProcOnHelp;
  std::u16string Global_HelpDirectory;
  void* Global_HTMLHintComponent = nullptr;
  void* Global_HTMLHintPicture = nullptr;
  TOlvexCompGeneralEvent Global_OnOlvexCompGeneralEvent;
  TPropSaveCfg PropSaveCfg;
  TxGroupBoxCfg xGroupBoxCfg;
  TxDBComponentsCfg xDBComponentsCfg;
  TxDBGridCfg xDBGridCfg;
  TxDBToolCfg xDBToolCfg;
  TxDBFieldDefaultsCfg xDBFieldDefaultsCfg;
  TxDBFieldsCfg xDBFieldsCfg;
  TxDBFilterCfg xDBFilterCfg;
  TxDBFindCfg xDBFindCfg;
  TxDBGridPropsCfg xDBGridPropsCfg;
  TxDBExportCfg xDBExportCfg;
  TxDBPrintCfg xDBPrintCfg;
  TxDBPrintDirectCfg xDBPrintDirectCfg;
  TxDBSortCfg xDBSortCfg;
  TRTFRepDlgCfg RTFRepDlgCfg;
};

// The record as start-up fills it (also what OlvexCompConfig holds before anyone changes it).
TOlvexCompConfig MakeStartupConfig();

extern TOlvexCompConfig OlvexCompConfig;

// The directory of the running program, ending with a path separator.
std::u16string ProgramDirectory();

void DoOlvexCompGeneralEvent(void* Sender, int EventID, void* Param1, void* Param2,
                             TVariant& Value);
// Fires EventID with no object parameters and the value 0; the value the hook leaves is dropped.
void DoOlvexCompGeneralEventSimple(void* Sender, int EventID);
void DoProcOnHelp(void* Form, int HelpContext);
// False for -1, true for 1, AutoValue otherwise.
bool GetConfig_OnOffAuto(int CfgValue, bool AutoValue);

// Grid look styles.
enum TGridLookStyles {
  grs_Default,
  grsBlueOffice,
  grsBlueNavy,
  grsBlueVista,
  grsSilverLight,
  grsSilverDark,
  grsSilverMonochrome,
  grsBlackOffice,
  grsOlive,
  grsYellow,
  grsOrange,
  grsGreen,
  grsBrown,
  grsKhaki,
};
enum TGlyphLookStyles { glsStandard, glsFlatBlack, glsFlatGray };

struct TGridLookStyleDef {
  std::u16string StyleName;
  TColor GradientStartColor = clNone;
  TColor GradientEndColor = clNone;
  TColor TitleFontColor = clNone;
  TColor TextFontColor = clNone;
  TColor TextBkColor = clNone;
  TColor TextBkColorActiveRow = clNone;
  TColor TextBkColorOddRow = clNone;
};

constexpr int GridLookStyleCount = 14;
extern std::array<TGridLookStyleDef, GridLookStyleCount> GridLookStyles;
