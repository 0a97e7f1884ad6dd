// The tiling window of the tiled output: the plate's size, the start
// corner, tile size and overlap, and a preview of the tile grid over the
// job in the view.
#pragma once

#include <array>
#include <string>

#include "exchange/PlateTiling.h"
#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kTilingJobFile = "VekAR3.TMP";

struct TTilingDialogLayout {
    i16 left = 0, top = 0, right = 0, bottom = 0;
    std::array<TButtonRec, 4> corners{};  // start corners 1-4
    TButtonRec ok{}, esc{};
    i16 fieldColumn = 0;                  // character column of the number fields
    std::array<i16, 4> fieldRows{};       // width, height, overlap X, overlap Y
    i16 plateRow = 0;                     // plate width; the height below it
};
TTilingDialogLayout LayoutTilingDialog();

// Reads record 21, lets the user set the tiling and writes record 21 back
// whatever the end; true only for OK.
bool TilingDialog();

// The preview in the view: the job, the plate (double line) and the tile
// grid with overlap strips and tile numbers.
void DrawTilingPreview(const TTilingSettings& s);
// Both diagonals over a tile that is done.
void CrossOutTile(const TTilingSettings& s, const TTile& tile);

}  // namespace quor
