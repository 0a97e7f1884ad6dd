// Help lines: up to 50 vertical lines (at given x) and 50 horizontal lines
// (at given y) that point input snaps to. They live in parameter record 1
// and last as long as the settings. This file holds the record layout and
// the computations on a table; the commands, the drawing and the snapping
// of the cursor are in HelpLineCommands.
//
// Slots count from 1: slot k of a direction is the float at index k - 1.
// A list ends at its first entry of -10000 or less; slots 51-55 always hold
// -10000, so a list never runs past slot 50. Lists have no gaps.
#pragma once

#include <cstddef>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "platform/Pascal.h"

namespace quor {

constexpr TParamRecord kHelpLineRecord = 1;
constexpr int kHelpLineSlots = 55;     // floats per direction in the record
constexpr int kHelpLinesMax = 50;      // lines per direction
constexpr f32 kNoHelpLine = -10000.0f; // a free slot; also ends a list
// Lines this far from a point or farther are never the nearest.
constexpr f32 kHelpLineFar = 10000.0f;

// Natural alignment puts every field at its record offset; the record
// itself is the first 443 bytes.
struct THelpLineTable {
    f32 vertical[kHelpLineSlots];    // x of the vertical lines (mm)
    f32 horizontal[kHelpLineSlots];  // y of the horizontal lines (mm)
    u8 shown;                        // help lines are drawn
    u8 snap;                         // points snap to them
    u8 spare;                        // not used by help lines; kept as it is
};
constexpr i32 kHelpLineRecordBytes = 443;
static_assert(sizeof(THelpLineTable) >= kHelpLineRecordBytes);
static_assert(offsetof(THelpLineTable, horizontal) == 220);
static_assert(offsetof(THelpLineTable, shown) == 440);
static_assert(offsetof(THelpLineTable, snap) == 441);
static_assert(offsetof(THelpLineTable, spare) == 442);

// The table of the parameter store, and back.
void ReadHelpLineTable(THelpLineTable& table);
void WriteHelpLineTable(const THelpLineTable& table);

// Entries before the end of a direction's list (0..55).
int HelpLineCount(const THelpLineTable& table, bool vertical);

// x and y snap on their own: x goes to the vertical line nearest to it when
// that line lies strictly closer than r (the earlier entry on equal
// distances), y likewise to the horizontal lines. A moved coordinate sets
// the kind to 10. bestDx and bestDy are the distances found, r when none.
void SnapToHelpLineTable(const THelpLineTable& table, TQ2RRecord& point, f32& bestDx, f32& bestDy, f32 r);

// All 110 entries free, shown and snap cleared (the spare byte stays).
void DeleteAllHelpLines(THelpLineTable& table);
// The position into the first free slot of 1..50; false when all are taken.
int AddHelpLine(THelpLineTable& table, bool vertical, f32 position);
// Removes the line of slot (1..50): the lines behind it move forward and
// slot 50 becomes free.
void DeleteHelpLine(THelpLineTable& table, bool vertical, int slot);
// The nearest vertical line by |x - line| and the nearest horizontal one by
// |y - line| (slots 1..50, lines 10000 mm or farther ignored); the nearer
// of the two, the horizontal one on equal distances. False when neither
// direction has a line.
bool NearestHelpLine(const THelpLineTable& table, const TQ2RRecord& point, f32& position, bool& vertical, int& slot);

// Moves the extent so that one of its edges or its middle line lies on a
// help line, in x and in y on their own: the smallest distance of the three
// below r wins, on equal distances the maximum edge before the middle and
// the middle before the minimum edge.
void SnapExtentToHelpLineTable(const THelpLineTable& table, TExtent2D& extent, f32 r);

}  // namespace quor
