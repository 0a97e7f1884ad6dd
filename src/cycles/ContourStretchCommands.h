// Commands 614, 615, 616, 611 and 620: one stretch of a contour of the
// current layer, chosen by three picks, replaced by a straight segment, a
// corner, an arc, a curve, or deleted (record work in ContourStretch).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The command routine of all five; mode is one of the kStretch modes.
void ReplaceContourStretch(u8 mode);

void ReplaceStretchByLine();    // 614
void ReplaceStretchByCorner();  // 615
void ReplaceStretchByArc();     // 616
void ReplaceStretchByCurve();   // 611
void DeleteContourStretch();    // 620

// Appends the records to the end of the current layer file without risking
// the layer: the layer and the records are written to a scratch file that
// then replaces the layer in one step. False (the layer as it was) when a
// read or a write failed; drawn in the layer's colour when it succeeded.
bool AppendToLayerSafely(const std::vector<TVectorRecord>& records);
// The current layer file rewritten with the records the same way (not
// drawn). False (the layer as it was) when the write failed.
bool ReplaceLayerSafely(const std::vector<TVectorRecord>& records);

}  // namespace quor
