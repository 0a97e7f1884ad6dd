// The tile grid of a plate that is larger than the machine's working area:
// the tiling settings of parameter record 21 and the tiles' lower left
// corners in the order they go out, from the chosen start corner.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Record 21: f32 tile width at 8, height at 12, overlap X at 16, overlap Y
// at 20, start corner (1-4) at 24.
constexpr int kTilingWidthByte = 8, kTilingHeightByte = 12, kTilingOverlapXByte = 16, kTilingOverlapYByte = 20,
              kTilingCornerByte = 24;
constexpr f32 kTileSizeMin = 10.0f, kTileSizeMax = 9999.999f;

struct TTilingSettings {
    f32 width = 300.0f, height = 300.0f;
    f32 overlapX = 10.0f, overlapY = 10.0f;
    u8 corner = 1;  // 1 top left, 2 top right, 3 bottom left, 4 bottom right
};

TTilingSettings ReadTilingSettings();
void WriteTilingSettings(const TTilingSettings& s);

// Whether the tiling can run on the settings: sizes within 10..9999.999,
// overlaps within 0..half the size, every number finite, corner 1-4. A
// damaged record would otherwise give a step of 0 or no number, and the
// tiling would never end.
bool TilingSettingsUsable(const TTilingSettings& s);

struct TTile {
    int number;  // from 1, in output order
    f32 x, y;    // lower left corner
    int column, row;
};

// The tiles over the plate in output order: row by row from the start
// corner, each row column by column. A column (row) follows while the tile
// reaches past its overlap into the plate. Nothing for unusable settings or
// a plate that is no number; a grid past kTilesMax tiles is cut there.
constexpr int kTilesMax = 100000;
std::vector<TTile> TileGrid(const TTilingSettings& s, const TExtent2D& plate);

}  // namespace quor
