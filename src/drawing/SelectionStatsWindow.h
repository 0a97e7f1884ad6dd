// The statistics window of the selection (command 413 of the edit menu):
// the shape of a single contour or the counts of closed and open contours,
// then records, size, centre, minimum and drawn length, until a key or a
// mouse button.
#pragma once

#include "drawing/SelectionStats.h"
#include "ui/ScreenWindows.h"

namespace quor {

// Opens and draws the window at the right edge below the top strip.
void OpenSelectionStatistics(TScreenWindow& w, const TSelectionStats& stats);
// The whole window on the selection file, until a key or a button.
void ShowSelectionStatistics();

}  // namespace quor
