// Dot engraving of two-tone pictures: the picture held as the working
// relief becomes a dot at every pixel above the middle of its height range,
// visited row by row (or column by column) in alternating directions, into
// WLayer0.TMP behind the tool's layer header. The dither picture (command
// 1793) dots with a tool of the table, each dot a move and a line to the
// same point; the machine variant (1792, "Grittex") with a built-in tool,
// each dot a plunge and a lift, then written as an NC program.
#pragma once

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr u8 kDotDitherPicture = 0, kDotMachine = 1;
// The built-in tool of the machine variant.
constexpr i16 kMachineDotToolSlot = 1002;
// Records collected before a block write.
constexpr i32 kDotBufferRecords = 5000;
// The values of a dot and of the closing records.
constexpr f32 kDotLineValue = 0.1f, kDotPlunge = -0.1f, kDotLift = 0.1f;

// The tool of a slot: 0..199 from the table, 1002 the built-in machine tool;
// other slots leave the record as it was.
TToolRecord MachineDotTool();
void DotToolFor(TToolRecord& tool, i32 slot);
// The tool check of the engraving (field mask 30, flank angle of at least 5
// degrees, else text 3948 as information).
bool CheckDotTool(const TToolRecord& tool);
// The tool of a slot fetched and checked (the answer only informs).
bool CheckDotToolSlot(i32 slot);

// True (and the warning shown) when the raster holds more distinct heights
// than the limit; counting stops there.
bool CountPictureTones(const TReliefRaster& raster, i32 limit);

// Heights inverted in memory: zmax + zmin - h, or -h (the header's range
// negated with them) when the range exceeds 32767.
void InvertDotHeights(TReliefRaster& raster);

// Record 27's tool, order and inversion applied to the raster; false when
// the tool check failed (nothing written). DotOrder 1 walks the columns,
// every other value the rows.
bool WriteDots(TReliefRaster& raster, u8 variant);

// Texts: the warning on more than two tones (14200, the German wording
// "Warnung: Falsche Farbtiefe!"), no data.
constexpr i16 kMsgDotWrongDepth = 14200, kMsgDotNoData = 42;

}  // namespace quor
