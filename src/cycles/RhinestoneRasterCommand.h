// Command 804: a picture becomes a rhinestone template. The picture is
// converted into the working relief, which serves as the stone grid; the
// user works through numbered steps in an own menu (size, pitch and
// levels, stones into the level layers, statistics, level diameters,
// circles or hole cycles, corner marks). The user's working relief is kept
// aside during the command and put back at its end.
#pragma once

#include <array>
#include <string>

#include "cycles/Rhinestones.h"
#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kRhinestoneRasterCommand = 804;
constexpr int kRasterMenuEntries = 15;

// What one run of the command holds.
struct TRasterRun {
    std::string picture;
    f32 sizeX = 0.0f, sizeY = 0.0f;  // mm
    f32 pitch = 2.0f;
    i32 levels = 0;
    i32 state = 0;
    i32 rows = 0, columns = 0;
    // The level layers hold what this run wrote: step 3 may clear them.
    bool ownLayers = false;
    // Where the menu opens: the pointer when the command was chosen, so
    // that the menu stays in place from step to step.
    i16 menuX = 0, menuY = 0;
};

// Texts of the command.
constexpr i16 kMsgRasterLevelsInUse = 4028, kMsgRasterLayersRaised = 4029, kMsgRasterLayersRaised2 = 1514;
constexpr i16 kMsgRasterMenuTitle = 4054, kMsgRasterHoleTooSmall = 1425;
constexpr i16 kMsgRasterNeedLevels = 4064, kMsgRasterStatsLate = 4065, kMsgRasterStatsEarly = 4066;
constexpr i16 kMsgRasterDiametersEarly = 4067, kMsgRasterConvertedAlready = 4068, kMsgRasterConvertEarly = 4069;
constexpr i16 kMsgRasterMarksEarly = 4070, kMsgRasterGridTooLarge = 4077;

// Command 804.
void RhinestoneRasterCommand();
// The step loop over the run (the picture converted at its start; the
// menu at the run's place).
void RhinestoneRasterMenu(TRasterRun& run, const std::string& preview);
// The menu of the state (guidance lines into lines).
void BuildRasterMenu(const TRasterRun& run, TMenuList& list, std::array<ShortString<39>, 11>& lines);
// The picture into the working relief, its preview, X and Y from its
// extent. False when the picture was refused (nothing changed).
bool LoadRasterPicture(TRasterRun& run, const std::string& preview);
// The layer count raised to 32 when below 31 (with the note), then the
// levels from LayerCount div 2 on must be empty (else message 4028).
bool CheckLevelLayers(i32 levels);

// The user's working relief copied aside for the run (RELAR2.BAK); kept
// tells whether there was one. A relief a failed give-back left there is
// put back first. False when it could not be kept: the command stops.
bool KeepRasterUserRelief(bool& kept);
// The kept relief back in the working relief's place (renamed, so a full
// disk does not stop it; copied when the rename fails); without a kept one
// the run's relief is erased. False when it could not be put back: then it
// stays in RELAR2.BAK, message 8 was shown, and the next run puts it back.
bool GiveBackRasterUserRelief(bool kept);

// One step of the menu (1..9) on the run.
void RunRasterStep(TRasterRun& run, i32 step, const std::string& preview);

// The dialogs: the raster size window (true unless cancelled), pitch and
// levels, level diameters, corner marks (true when confirmed).
bool RasterSizeWindow(f32& x, f32& y);
bool RasterPitchDialog(TRhinestoneParams& p);
bool LevelDiameterDialog(TRhinestoneParams& p, i32 levels);
bool CornerMarkDialog(TRhinestoneParams& p);
// Corner marks beside the layout limits in every level layer; true when
// written or the dialog was cancelled.
bool AddCornerMarks(i32 levels);
// The marks of the settings written: false with message 1425 (nothing
// written) when hole marks would be smaller than the tool.
bool WriteCornerMarks(i32 levels, const TRhinestoneParams& p);
// After Esc in the hole step: a stopped conversion would hand its path
// blocks' move-tos to later steps as stones, so the converted level layers
// are emptied, the state goes back to 2 and step 3 refills all levels.
void RasterHolesStopped(TRasterRun& run);
// The stones of the level layers drawn as filled 12-gons in the levels'
// colours.
void DrawLevelStones(i32 levels, i32 first, f32 pitch);

}  // namespace quor
