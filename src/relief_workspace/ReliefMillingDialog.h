// The dialogs of relief milling: the three-stage dialog of command 1757
// and the single-stage dialog of commands 1788 and 1787, both over the
// stage records of parameter record 25 (ReliefMilling.h), and the rules
// they share: the letters allowed with and without a boundary contour,
// which rows apply to a strategy, and the check of the stage tools.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "relief_workspace/ReliefMilling.h"
#include "ui/ParamDialog.h"

namespace quor {

// F2 in a stage dialog (the parameter dialog's result 9) opens the strategy
// menu on a strategy row, the side menu on a side row, the tool table on a
// tool row and the options elsewhere; the "Parameter" row opens the options.
constexpr u8 kStageDialogCancelled = 3, kStageDialogConfirmed = 8, kStageDialogOptions = 9;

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

// The options sub-dialog (F2 in both dialogs): the ramp angle (record 0
// f32 at 67, 5..90), the roughing allowance (record 0 at 95, 0..10), the
// spiral angle step (record 5 at 82, degrees 0..30), smoothing the
// finishing envelope (stage 2 byte 27), the finishing switch (stage 3 byte
// 27), reducing the relief for stage 1 (stage 1 byte 28) and the first
// depth (record 0 at 99, 0..0.1). On confirmation records 0 and 5 are
// written, stage 1's byte 27 is cleared; the record 25 changes stay in
// the stages given. True when confirmed.
bool ReliefMillingOptions(TReliefStages& stages);

// The three-stage dialog on record 25 and its tools; the tool record of
// each active stage is taken from the tool table when it ends. Returns 8
// confirmed or 3 cancelled (CamError 1).
u8 ReliefStagesDialog(TReliefStages& stages, std::array<TToolRecord, 3>& tools, u8 boundary);
// Where the three-stage dialog puts its window and fields as it opens on
// these stages (field 6k + 1 the tool of stage k + 1, then strategy, side,
// step-over, pre-pass, layers; field 19 the "Parameter" row).
TParamDialogLayout ReliefStagesDialogLayout(const TReliefStages& stages, u8 boundary);
// The single-stage dialog on a work stage (lastStage 1 for 1787).
u8 ReliefStageDialog(TReliefStages& stages, TReliefStage& work, TToolRecord& tool, u8 boundary, u8 lastStage,
                     i16 title, i16 command, u8 blockY);

// Texts.
// The tool-size refusal and the two stepper titles have numbers of their own
// (the numbers the dialogs were first given hold other texts).
constexpr i16 kMsgStagesTitle = 686, kMsgStageSizes = 12001, kMsgClearingTitle = 3796, kMsgFinishingTitle = 3795;
constexpr i16 kMsgPathAngleTitle = 12003, kMsgDistanceTitle = 12004, kMsgParameterRow = 1456;
constexpr i16 kMsgSideInside = 3770, kMsgSideOutside = 3771, kMsgSideMenuInside = 1841, kMsgSideMenuOutside = 1842;
constexpr i16 kMsgOptionsTitle = 2373, kMsgOptRamp = 1881, kMsgOptAllowance = 2371, kMsgOptSpiral = 2372,
              kMsgOptSmooth = 2434, kMsgOptFinishing = 2579, kMsgOptReduce = 2599, kMsgOptFirstDepth = 3339;
constexpr i16 kMsgRowTool = 682, kMsgRowStrategy = 1843, kMsgRowSide = 1844, kMsgRowStep = 1845,
              kMsgRowPrePass = 1846, kMsgRowLayers = 1847;

}  // namespace quor
