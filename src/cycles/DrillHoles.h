// Drilling kernel: hole lists of the drill patterns and the path block that
// drills them. A hole no wider than the tool (by 0.001 mm) is peck-drilled
// at its centre; a larger one is milled as a round hole (roughing and
// finishing circles in depth passes). All holes of one call form one path
// block under the header of the tool passed.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

// A pattern never holds more holes than this.
constexpr i32 kDrillHoleMax = 65536;
// Entries 9 and 10 stop collecting above this count.
constexpr i32 kDrillCollectMax = 65535;
constexpr u16 kMsgDrillPatternRefused = 27;
constexpr u16 kMsgToolWiderThanHole = 1425;

using THoleList = std::vector<TQ2RRecord>;

// Record 35, the fields the drilling reads and its dialogs edit.
struct TDrillSettings {
    f32 holeDiameter = 3.2f;      // 12
    i16 tool = 0;                 // 20
    i16 layer = 0;                // 22
    f32 endFeedPercent = 100.0f;  // 24
    f32 endFeedLength = 0.0f;     // 28
    f32 plungeAngle = 20.0f;      // 32
    u8 choice36 = 1;              // 36
    f32 firstFeedPercent = 100.0f;  // 39
    i16 drillType = 1;            // 43
    i16 value45 = 0;              // 45
    f32 angle47 = 90.0f;          // 47
    f32 value51 = 3.0f;           // 51
    f32 value55 = 0.2f;           // 55
    f32 singleFirstFeed = 1.0f;   // 59
    f32 singleRetractFeed = 1.0f; // 63
};
TDrillSettings ReadDrillSettings();
// Writes the fields back over the stored record (the other bytes kept).
void WriteDrillSettings(const TDrillSettings& s);

// The values a drilling takes from the hole dialog.
struct TDrillValues {
    f32 radius = 0.0f;
    f32 tipWidth = 0.0f;   // the tool's FrS
    f32 depth = 0.0f;      // FEt, at least 0.001
    f32 peckDepth = 0.0f;  // Smx, or the depth when below 0.01
    f32 retract = 0.0f;    // BrZ
    f32 percentage = 0.0f; // Sof, the finishing share
    f32 plungeAngle = 0.0f;
    f32 feed = 0.0f;       // VXY
    f32 offset = 0.0f;     // Off
};

// The values of a tool for a hole of the radius: depth at least 0.001, a
// peck depth below 0.01 taken as one plunge to the depth.
TDrillValues DrillValuesForTool(const TToolRecord& tool, f32 radius, f32 plungeAngle);

// Appends one path block with all holes to the layer file. Feeds, depths
// and the header come from the tool of slot `tool`; record 35 gives the
// first-plunge percentage and the drill type. False when a file failed
// (CamError is set).
bool WriteDrillHoles(std::span<const TQ2RRecord> holes, i16 layer, i16 tool, const TDrillValues& v);
// The finishing radius of a hole of the radius cut by a tool of the width:
// 0 with message 1425 when the tool is wider than the hole (by 0.001 mm).
f32 FinishingRadius(f32 radius, f32 tipWidth);
// One hole appended to the layer file: a finishing radius of 0.001 or less
// is peck-drilled at the centre, a larger one milled as a round hole
// (roughing and finishing circles, the feed reduced at its end). False when
// a file failed.
bool DrillOneHole(const std::string& layerFile, i16 colour, const TToolRecord& tool, f32 x, f32 y, f32 finishRadius,
                  const TDrillValues& v, u8 drillType, f32 firstFeedPercent);
// One path block (header value 70, extent the work area) with every hole,
// under the header of the tool passed; no undo level. beforeHole, when set,
// runs before each hole and stops the block (closed as it stands) when it
// answers false.
bool WriteHoleBlock(std::span<const TQ2RRecord> holes, i16 layer, const TToolRecord& tool, const TDrillValues& v,
                    f32 finishRadius, u8 drillType, f32 firstFeedPercent, const std::function<bool()>& beforeHole);
// The roughing radius of a milled hole with finishing radius a.
f32 RoughingRadius(f32 a, f32 tipWidth, f32 percentage);

// ---- Hole lists ------------------------------------------------------------

enum class TPatternCheck { Ok, Cancelled, Refused };

// n holes on a circle of diameter d from the start angle (degrees).
THoleList CircleHoles(f32 x0, f32 y0, f32 diameter, f32 startAngle, f32 count);
// A row (rows 1: n = columns, holes at i·(dx, dy)) or a grid in serpentine
// order. A count of 0 cancels; coincident holes, a pattern of one hole,
// 10000 mm or more each way and more than kDrillHoleMax holes are refused.
TPatternCheck CheckRowGrid(bool grid, i32 columns, i32 rows, f32 dx, f32 dy);
THoleList RowGridHoles(bool grid, f32 x0, f32 y0, i32 columns, i32 rows, f32 dx, f32 dy);

// Staggered grid: row k (in processing order) is shifted by k·shift·dx;
// xOrder 1 left to right, 2 right to left, 3 alternating; yOrder 1 from the
// top row down, 2 from y0 up. Refused as the grid, and also for dx <= 0.
TPatternCheck CheckStaggeredGrid(i32 columns, i32 rows, f32 dx, f32 dy);
THoleList StaggeredGridHoles(f32 x0, f32 y0, i32 columns, i32 rows, f32 dx, f32 dy, f32 shiftPercent, i32 xOrder,
                             i32 yOrder);

// The centre of the work area; its corners (and edge middles) inset by
// (ex, ey), counter-clockwise from the lower left.
THoleList LayoutCentreHole(const TExtent2D& limits);
THoleList LayoutCornerHoles(const TExtent2D& limits, f32 ex, f32 ey, bool edges);

// Holes from contours: starts only (vertices false), or every vertex more
// than 0.1 mm from its contour's start. capped is set when the collection
// stopped at kDrillCollectMax.
THoleList ContourHoles(std::span<const TVectorRecord> records, bool vertices, bool& capped);

}  // namespace quor
