// Figures of the selection for its statistics window: the record count,
// the extent of the point records, the drawn length, 2D or 3D, closed and
// open contours, and the shape a construction command marked on a single
// contour.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

// Message texts of the statistics window.
constexpr u16 kMsgShapeFree = 2727, kMsgShapeCircle = 2728, kMsgShapeCircularArc = 2729, kMsgShapeArc = 2730,
              kMsgShapeEllipse = 1279, kMsgShapePolygon = 1305, kMsgShapeRectangle = 1278;
constexpr u16 kMsgStatsTitle = 2731, kMsgStatsClosed = 2732, kMsgStatsOpen = 2733, kMsgStatsRecords = 2734,
              kMsgStatsWidth = 2735, kMsgStatsHeight = 2736, kMsgStatsCentreX = 2737, kMsgStatsCentreY = 2738,
              kMsgStatsMinX = 1461, kMsgStatsMinY = 1462, kMsgStatsLength = 3315;

struct TSelectionStats {
    i32 records = 0;
    bool hasExtent = false;  // some record of kind 10, 11 or 12
    f32 minX = 0, minY = 0, maxX = 0, maxY = 0;
    f64 length = 0;          // of the segments ending in kinds 10 and 12
    bool is3D = false;       // some kind-12 record
    i32 contours = 0, closed = 0, open = 0;
    // Of the last contour: the value of its first draw record (the first of
    // its last run of equal kinds 10 or 12), when it has one, and whether it
    // ends within 0.001 of its start.
    bool hasShapeValue = false;
    f32 shapeValue = 0;
    bool lastClosed = false;
};

// One line of the window: a label (message text and a suffix) and a value
// (a count, a length in mm, or none).
struct TStatsLine {
    enum Kind : u8 { Label, Count, Length };
    u16 message = 0;
    std::string suffix;
    Kind kind = Label;
    f64 value = 0;
};

// Reads a vector file in blocks.
void CollectSelectionStats(const std::string& file, TSelectionStats& stats);
// The message naming a single contour's shape by its construction value;
// 0 when the value names none.
u16 ShapeMessage(f32 value, bool closed);
// The window's lines: the shape of a single contour (none for a value that
// names no shape) or the closed and open counts, then records, width,
// height, centre, minimum and length.
std::vector<TStatsLine> SelectionStatsLines(const TSelectionStats& stats);

}  // namespace quor
