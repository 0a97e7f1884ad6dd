// The dialogs of relief milling: the three-stage dialog of command 1757
// and the single-stage dialog of commands 1788 and 1787, both over the
// stage records of parameter record 25 (ReliefMilling.h), and the rules
// they share: the letters allowed with and without a boundary contour,
// which rows apply to a strategy, and the check of the stage tools.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "relief_workspace/ReliefMilling.h"

namespace quor {

constexpr u8 kStageDialogCancelled = 3, kStageDialogConfirmed = 8;

// The letters a stage may hold: with a boundary "AaZzDEFGQqU" (default A);
// without one "RKLBbYMNOPTC" (default B) in both dialogs.
constexpr const char* kLettersWithBoundary = "AaZzDEFGQqU";
constexpr const char* kLettersWithoutBoundary = "RKLBbYMNOPTC";

// The letter as the dialogs open it: with a boundary a letter from C to X
// other than D, E, F, G, Q, S, U becomes A; without one A, D, Z, a, z
// become R; a stored code 72 or 86 is shown as B; then a letter outside
// the allowed string becomes the default. y stays in the finishing dialog
// with a boundary (blockY).
char NormaliseStageLetter(char letter, bool boundary, bool blockY = false);

// One entry of the strategy menus: caption text, icon keyword, the letter
// it stores and the value asked after it (0 none, 1 the path angle, 2 the
// spiral distance).
struct TStrategyMenuEntry {
    i16 caption;
    const char* icon;
    char letter;
    u8 input;
};
constexpr u8 kAskNothing = 0, kAskPathAngle = 1, kAskDistance = 2;
// The entries offered: without a boundary R K L B b M N O P T C (R with the
// last stage's caption and icon in the last stage); with one A a Z z D E F
// G Q q U, and y when blockY is set.
std::vector<TStrategyMenuEntry> StrategyMenuEntries(bool boundary, bool lastStage, bool blockY);
// The caption of a stage's strategy (the strategy row): R's differs in the
// last stage; y has a fixed one.
std::string StrategyCaption(char letter, bool lastStage);
// The entry's caption as the menu shows it: with the path angle (3
// decimals and a degree sign) or the distance (and mm) after ": ".
std::string StrategyMenuCaption(const TStrategyMenuEntry& e, const TReliefStage& s);

// The strategy menu as an icon list over the stage: the chosen letter is
// stored, then the path angle (-359.999..359.999) or the spiral distance
// (0.1..1000) is asked in a stepper window. A closed menu changes nothing.
// True when a letter was chosen.
bool RunStrategyMenu(TReliefStage& s, bool boundary, bool lastStage, bool blockY);
// The side menu: inside (A) or outside (I).
bool RunSideMenu(TReliefStage& s);

// Rows of a stage column: 3 strategy, 4 side, 5 step-over, 6 pre-pass.
// Whether a row applies to the stage's strategy (the others are drawn in
// colour 260 and, for y, skipped).
bool StageRowApplies(int row, char letter, char side, bool boundary, bool lastStage);

// FrS + FrK of a tool.
f32 StageToolSize(const TToolRecord& tool);
// The confirmation check over the tools of the active stages (stage set
// 1 + 2 + 4): 1 alone or 3 alone need a size above 0; 1 and 3 need
// size 3 <= size 1; 1, 2 and 3 need size 2 <= size 1 and size 3 <= size 2;
// any other set is refused. Every active stage needs a size above 0.
bool CheckStageTools(const TReliefStages& stages, const std::array<TToolRecord, 3>& tools);

// The options sub-dialog (the "Parameter" button of both dialogs): the ramp angle (record 0
// f32 at 67, 5..90), the roughing allowance (record 0 at 95, 0..10), the
// spiral angle step (record 5 at 82, degrees 0..30), smoothing the
// finishing envelope (stage 2 byte 27), the finishing switch (stage 3 byte
// 27), reducing the relief for stage 1 (stage 1 byte 28) and the first
// depth (record 0 at 99, 0..0.1). On confirmation records 0 and 5 are
// written, stage 1's byte 27 is cleared; the record 25 changes stay in
// the stages given. True when confirmed.
bool ReliefMillingOptions(TReliefStages& stages);

// The stage dialogs: their own windows, the three-stage one 720 x 287
// pixels at y 160 with a column per stage, the single-stage one 496 wide
// with one column. Rows of a column: 1 tool number, 2 the tool's profile,
// 3 strategy, 4 side, 5 step-over, 6 pre-pass, 7 Z layers; the "Parameter"
// button opens the options. Keys: Enter, Tab and Down the next row (going
// on from row 7 to the next stage's tool), Up the previous one (from row 1
// to the previous stage's row 6), PgDn and PgUp the next and the previous
// stage column, F1 confirms, Esc or a right click cancels. Tab in the tool
// row, or a click on a profile, opens the tool table on that stage's tool;
// Enter, F2 or a click in a strategy or side row opens its menu; "/" in the
// tool row switches the stage off. A stage without a tool shows blanks and
// keeps the selection in its first two rows. The number rows show their
// help picture below the window while they are edited; the right column
// shows the layer depth (mm and per cent of the tool's size) and the
// step-over in mm of the stage worked on.
//
// The three-stage dialog on record 25 and its tools; the tool record of
// each active stage is taken from the tool table when it ends (after
// CheckStageTools). Returns 8 confirmed or 3 cancelled (CamError 1).
u8 ReliefStagesDialog(TReliefStages& stages, std::array<TToolRecord, 3>& tools, u8 boundary);
// The single-stage dialog on a work stage (lastStage 1 for 1787); the help
// button shows the command's help.
u8 ReliefStageDialog(TReliefStages& stages, TReliefStage& work, TToolRecord& tool, u8 boundary, u8 lastStage,
                     i16 title, i16 command, u8 blockY);

// Where a stage dialog of 3 or 1 stage columns lies: the window, its
// buttons, the profile boxes and the first text column of each stage
// column (scripts and tests click by it).
struct TStageDialogLayout {
    TButtonRec window{}, ok{}, cancel{}, help{}, parameter{};
    std::array<TButtonRec, 3> profile{};
    std::array<i16, 3> column{};
    i16 rightColumn = 0;
    int stages = 3;
};
TStageDialogLayout StageDialogLayout(int stages);
// The rectangle of a stage column's row (1..7) that a click selects.
TButtonRec StageRowRect(const TStageDialogLayout& layout, int stage, int row);

// A stage's caption over its column as the dialog draws it: the whole text
// in the small font where the column and its gap hold it, else in a
// narrower glyph width (down to 4); only a caption the narrowest does not
// hold is cut.
struct TStageCaptionFit {
    std::string text;
    i16 width = 6;  // the glyph width of the small font
};
TStageCaptionFit StageCaptionFit(int stage);

// The right column's figures of a stage: the layer depth in mm (the relief's
// height range over the layers), that depth in per cent of FrS + FrK of the
// stage's tool (0 when the stage has no tool or the tool no size) and the
// step-over in mm.
std::array<f32, 3> StageColumnFigures(const TReliefStage& stage, const TToolRecord& tool, f32 reliefRange);

// Texts.
// The tool-size refusal, the two stepper titles, stage 1's caption and the
// right column's step-over have numbers of their own (the numbers the
// dialogs were first given hold other texts: 685, 48, 117, 688, 210).
constexpr i16 kMsgStageCaption[3] = {12000, 689, 690};
constexpr i16 kMsgWithBoundary = 2223, kMsgWithoutBoundary = 2224, kMsgLayerDepthMm = 1799,
              kMsgLayerDepthPercent = 1800, kMsgStepMm = 12007;
constexpr i16 kMsgLayersPicture = 3763, kMsgPrePassPicture = 3764;
constexpr i16 kMsgStagesTitle = 686, kMsgStageSizes = 12001, kMsgClearingTitle = 3796, kMsgFinishingTitle = 3795;
// The fixed caption of strategy y (paths between the Z layers).
constexpr i16 kMsgLayerPathsCaption = 12008;
constexpr i16 kMsgPathAngleTitle = 12003, kMsgDistanceTitle = 12004, kMsgParameterRow = 1456;
constexpr i16 kMsgSideInside = 3770, kMsgSideOutside = 3771, kMsgSideMenuInside = 1841, kMsgSideMenuOutside = 1842;
constexpr i16 kMsgOptionsTitle = 2373, kMsgOptRamp = 1881, kMsgOptAllowance = 2371, kMsgOptSpiral = 2372,
              kMsgOptSmooth = 2434, kMsgOptFinishing = 2579, kMsgOptReduce = 2599, kMsgOptFirstDepth = 3339;
constexpr i16 kMsgRowTool = 682, kMsgRowStrategy = 1843, kMsgRowSide = 1844, kMsgRowStep = 1845,
              kMsgRowPrePass = 1846, kMsgRowLayers = 1847;

}  // namespace quor
