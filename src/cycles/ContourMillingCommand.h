// The contour-milling commands: 701 and 797 (correction with optional area
// clearing), 798 (the contours taken over as a path), 702 (the current
// layer milled with its own stored settings) and the re-edit entry.
#pragma once

namespace quor {

void ContourMillingCommand();
void ContourToPathCommand();
void LayerMillingCommand();
// VekAR1.TMP holds the contours and record 32 the parameters to start the
// dialog with. True when a path block was written.
bool RerunContourMilling();

}  // namespace quor
