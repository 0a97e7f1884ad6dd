// Commands 600, 606 and 601: offsets, distances and angles between picked
// points, a point's place within the layout limits, and a live readout from
// a kept reference point to the cursor, all in the top strip. The drawing
// is not changed (600 and 606 merge the selection into the current layer).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Mode bits of MeasureCommand.
constexpr u8 kMeasureDirections = 4;  // draw the contour directions first
constexpr u8 kMeasureAllLayers = 8;   // snap to the data of every visible layer
constexpr u8 kMeasureFrame = 1;       // sub-command: the place within the layout limits

void MeasureCommand(u8 mode);
void MeasureDistanceCommand();  // 600
void MeasureFrameCommand();     // 606
void MeasureLineCommand();      // 601

// A point picked with the prompt and snapped to the nearest record of the
// visible layers (its value too), marked with a square; false when
// cancelled.
bool PickMeasurePoint(const std::string& prompt, TVectorRecord& point);

// The two lines of command 606 for a point with its height z within the
// limits; labels are the names of the left, bottom, right and top edges.
void MeasureFrameLines(const TVectorRecord& point, const TExtent2D& limits, std::string& line1, std::string& line2);

}  // namespace quor
