/*
 * Keeps the tiling settings in a few bytes of the shared export record and computes from them the
 * grid of overlapping tiles that covers a plate. TileGrid checks the settings itself, since
 * ReadTilingSettings returns whatever the record holds.
 */
#include "exchange/PlateTiling.h"

#include <array>
#include <cmath>
#include <cstring>

#include "exchange/ExportSettings.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

using TTilingRecord = std::array<u8, kExportSettingsSize>;

TTilingRecord ReadTilingRecord() {
    TTilingRecord r{};
    ReadParamRecord(kExportSettingsRecord, r.data(), kExportSettingsSize);
    return r;
}

// The fields are copied by memcpy because the record is a plain byte array.
f32 TilingF32(const TTilingRecord& r, int at) {
    f32 v;
    std::memcpy(&v, r.data() + at, 4);
    return v;
}

void PutTilingF32(TTilingRecord& r, int at, f32 v) { std::memcpy(r.data() + at, &v, 4); }

bool TilingFinite(f32 v) { return std::isfinite(v); }

}  // namespace

TTilingSettings ReadTilingSettings() {
    const TTilingRecord r = ReadTilingRecord();
    TTilingSettings s;
    s.width = TilingF32(r, kTilingWidthByte);
    s.height = TilingF32(r, kTilingHeightByte);
    s.overlapX = TilingF32(r, kTilingOverlapXByte);
    s.overlapY = TilingF32(r, kTilingOverlapYByte);
    s.corner = r[kTilingCornerByte];
    return s;
}

void WriteTilingSettings(const TTilingSettings& s) {
    // The record is read first so that its other bytes go back unchanged.
    TTilingRecord r = ReadTilingRecord();
    PutTilingF32(r, kTilingWidthByte, s.width);
    PutTilingF32(r, kTilingHeightByte, s.height);
    PutTilingF32(r, kTilingOverlapXByte, s.overlapX);
    PutTilingF32(r, kTilingOverlapYByte, s.overlapY);
    r[kTilingCornerByte] = s.corner;
    WriteParamRecord(kExportSettingsRecord, r.data(), kExportSettingsSize);
}

bool TilingSettingsUsable(const TTilingSettings& s) {
    for (f32 v : {s.width, s.height, s.overlapX, s.overlapY})
        if (!TilingFinite(v)) return false;
    // An overlap of at most half the size keeps each step at half a tile or more: width 300 with
    // overlap 150 still advances by 150.
    return s.width >= kTileSizeMin && s.width <= kTileSizeMax && s.height >= kTileSizeMin &&
           s.height <= kTileSizeMax && s.overlapX >= 0.0f && s.overlapX <= s.width / 2 && s.overlapY >= 0.0f &&
           s.overlapY <= s.height / 2 && s.corner >= 1 && s.corner <= 4;
}

std::vector<TTile> TileGrid(const TTilingSettings& s, const TExtent2D& plate) {
    std::vector<TTile> tiles;
    if (!TilingSettingsUsable(s)) return tiles;
    const f64 minX = plate.min.x, minY = plate.min.y, maxX = plate.max.x, maxY = plate.max.y;
    for (f64 v : {minX, minY, maxX, maxY})
        if (!std::isfinite(v)) return tiles;
    const f64 w = s.width, h = s.height, ox = s.overlapX, oy = s.overlapY;
    const bool right = s.corner == 1 || s.corner == 3;  // columns go to the right
    const bool up = s.corner == 3 || s.corner == 4;     // rows go up
    // A tile is placed by its lower left corner, so a start at the right or top edge has to go
    // back by one tile size.
    const f64 firstX = right ? minX : maxX - w, firstY = up ? minY : maxY - h;
    const f64 stepX = right ? w - ox : -(w - ox), stepY = up ? h - oy : -(h - oy);
    f64 y = firstY;
    int row = 0;
    // Both loops test at the end, so a tiny plate still gets one tile. For a plate from 0 to 500,
    // width 300, overlap 10 and corner 1, x runs 0, 290; at 580 the test 590 <= 500 fails, which
    // leaves two columns. Downwards y runs 200, -90; at -380 the top less the overlap is -90,
    // below 0, and the rows end.
    do {
        f64 x = firstX;
        int column = 0;
        do {
            tiles.push_back({int(tiles.size()) + 1, f32(x), f32(y), column, row});
            x += stepX;
            ++column;
        } while (x + ox <= maxX && x + w - ox >= minX && int(tiles.size()) < kTilesMax);
        y += stepY;
        ++row;
    } while (y + oy <= maxY && y + h - oy >= minY && int(tiles.size()) < kTilesMax);
    return tiles;
}

}  // namespace quor
