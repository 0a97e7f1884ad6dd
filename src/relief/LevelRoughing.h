// Z-level roughing of a relief: the reduced relief RELAR1.TMR is cut at
// equally spaced heights, each cut becomes contours (the set area grown by
// one pixel, so the passes keep clear of the material), the area outside
// the relief at that height is cleared with one of three strategies, and
// the passes of every level are appended to a stage path file. Beside it
// the small helpers the relief milling and the tool commands share.
//
// The user's scan raster and the scanner settings in memory (and record 8)
// survive a roughing run.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

// 'S' the contours of each level only, 'J' contour-parallel offset passes,
// 'N' hatching.
using TLevelStrategy = char;
constexpr TLevelStrategy kLevelContours = 'S', kLevelOffsets = 'J', kLevelHatching = 'N';

constexpr const char* kRoughingRelief = "RELAR1.TMR";
constexpr i32 kRoughingMaxLevels = 1000;
constexpr f32 kRoughingBoxTolerance = 0.02f;
constexpr i16 kMsgRoughingLevel = 851;

// One roughing run: its settings, the boxes derived from the level extent
// and the level in work.
struct TLevelRoughingRun {
    std::string stageFile;
    bool passBoundary = false;
    TLevelStrategy strategy = kLevelContours;
    i16 colour = 0;
    TReliefHeader header{};
    TExtent3D extent{};       // min z at most 0
    f32 hatchAngle = 0, toolWidth = 0, offsetPerLevel = 0;
    TExtent2D outer{}, inner{};
    f32 lowerZ = 0, levelZ = 0, cutZ = 0;
    i16 cutResult = 0;        // of the level's slice
    bool absolute = false;    // heights with z0 (the display's ZSignMode)
    std::string frameFile;    // the frame the offset passes clear within, or none
};

// The level extent's boxes: outer x +-0.02, y from min y - 0.02 - 1.5 dy to
// max y + 0.02; inner x -+0.02, y from min y + 0.02 + 1.5 dy to max y - 0.02.
void LevelRoughingBoxes(const TExtent3D& extent, f32 dy, TExtent2D& outer, TExtent2D& inner);

// Roughs n (at most 1000) levels of the level extent (min z above 0 taken
// as 0) into the stage file. allowance raises each cut above its level;
// hatchAngle in degrees; toolWidth the spacing of the passes. The caller
// passes the display's ZSignMode as absolute (the extent's z then include
// z0) and the frame file of the view (FrameFileName) for the offset
// passes. Returns the CamError that ended it, reported.
//
// The relief's layer milling (1760, 1761) reads the levels as depths below
// the relief's top (the stage files' Z, downwards; TLevelDepths): the slice
// of each level is then taken at the height topHeight - cut (-cut with
// absolute), and its outline run cuts the last level one height step above
// the bottom (halfway between the last level and the bottom, at most).
//
// A confirmed Esc between two levels stops the run: CamError 1, so that
// the caller never takes the levels cut so far for a whole run.
struct TLevelDepths {
    bool depths = false;
    f32 topHeight = 0;
    bool halfwayLastCut = false;
};
i32 ReliefLevelRoughing(const std::string& stageFile, bool passBoundary, TLevelStrategy strategy, i16 colour,
                        const TReliefHeader& header, const TExtent3D& levelExtent, i32 levelCount, f32 allowance,
                        f32 hatchAngle, f32 toolWidth, bool absolute = false, const std::string& frameFile = {},
                        const TLevelDepths& depths = {});
// The progress line of a level: text 851, " i/n" and the level in mm.
void ShowRoughingLevel(i32 i, i32 n, f32 levelZ);
// One level of the run (its levelZ, cutZ and lowerZ set).
void RoughOneLevel(TLevelRoughingRun& run);
void LevelContourPasses(TLevelRoughingRun& run);
void LevelOffsetPasses(TLevelRoughingRun& run);
void LevelHatchPasses(TLevelRoughingRun& run);

// Clamps x and y of every record of kind 10, 11 and 12 into the box, in
// place. False when the file failed.
bool ClampContoursToBox(const std::string& name, const TExtent2D& box);
// Creates PLayer<n>.TMP with the first 12 path header records of the tool
// in the slot (path kind 40). False when it could not be written.
bool StartStagePathFile(i32 n, i32 toolSlot);
// The same with the tool record itself (guarded I/O: a failure raises
// ReliefIoState).
bool StartStagePathFile(i32 n, const TToolRecord& tool);
// (c + b) p / 100.
f32 PercentOfSum(f32 p, f32 b, f32 c);
// Both values grow by 2 max(b, c) for tool kinds below 2, else by max(b, c).
void AddToolAllowance(f32& value1, f32& value2, i32 toolKind, f32 b, f32 c);
// 1 shows message 28, 2, 3 and 4 (any other I/O code) message 58, 0
// nothing.
void ReportReliefResult(u8 result);
constexpr i16 kMsgReliefWriteStopped = 28, kMsgReliefRefused = 58;
// Parameter record 5: the top Z of the milled relief as f32 at byte 13 and
// the mark that the stage path files were made by a relief command (byte
// 2723 := 1). ClearMillingMark sets the mark to 0 (a failed milling run,
// the projection workspace's commands).
void SetMillingTopZ(f32 value);
void ClearMillingMark();
constexpr i32 kReliefViewRecord = 5, kReliefViewRecordBytes = 2862;
// The f32 at byte 67 of parameter record 0 (degrees).
f32 ReliefAngleSetting();

}  // namespace quor
