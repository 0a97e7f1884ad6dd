// Command 3197: a job larger than the machine's working area goes out tile
// by tile. The job is prepared once from the chosen layers; the tiling
// window sets tile size, overlap and start corner; then each tile is
// clipped from the job, moved to its own origin and, after a question,
// exported through the export menu or the NC hand-off.
#pragma once

#include <functional>

#include "exchange/PlateTiling.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kPlateTilingCommand = 3197;
constexpr const char* kTileFile = "VekAR1.TMP";

void PlateTilingExport();

// The tiles one after the other: each clipped from the prepared job into
// the tile file, shifted to the tile's lower left corner, handed to output
// (number) when it holds a line or a point, crossed out and counted. output
// returns false to end the tiling. Returns the number of tiles counted.
int RunTilingLoop(const TTilingSettings& s, const TExtent2D& plate, const std::function<bool(int number)>& output);

// The question before a tile and its export; false when the user ends the
// whole tiling.
bool OutputTile(int number);

}  // namespace quor
