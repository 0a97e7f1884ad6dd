// Rhinestone templates from a picture: the working relief made from the
// picture serves as the stone grid; every cell but the last of a row gets
// a stone in one of n level layers by its height. Also the grid's
// resampling to the stone pitch, the level statistics and the corner marks
// that align the template sheet. The menu that runs the steps is in
// cycles/RhinestoneRasterCommand.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"

namespace quor {

constexpr i32 kRasterLevelsMax = 16;
// Stones buffered per level before they are appended to the layer file.
constexpr i32 kRasterLevelBlock = 1000;

// Files of the command in the work directory.
inline constexpr const char* kRasterPreviewFile = "_BildDat1.BMP";
inline constexpr const char* kRasterStatisticsFile = "DatLayerPkt.txt";
inline constexpr const char* kRasterUserReliefBak = "RELAR2.BAK";
inline constexpr const char* kRasterQuantiseBak = "RELAR1.BAK";

// Texts of the statistics list: the layer word, the stones, the total.
constexpr i16 kMsgRasterLayerWord = 1511, kMsgRasterStones = 4057, kMsgRasterCells = 4063;

// The first level layer: LayerCount div 2.
i32 FirstLevelLayer();

// The level of a height: round((h - zmin) / (zmax - zmin) (n - 1)), halves
// to even, within 0 .. n-1. A relief without a span (zmax = zmin) puts
// every cell into level 0; unset heights fall into level 0.
i32 RasterLevelOf(i32 h, i32 zmin, i32 zmax, i32 n);

// The stone of cell (row d, column i) of a relief of R rows: x = i dx +
// dx / 2, y = R dy - dy / 2 - d dy (the relief's origin is not used).
void RasterStonePoint(const TReliefHeader& h, i32 row, i32 column, f32& x, f32& y);

// Appends a stone point pair for every cell of the relief file (but the
// last column of each row) to level layer first + k. False when the relief
// could not be opened (nothing written).
bool CellsToLevelLayers(const std::string& relief, i32 n, i32 first);
// LayerRecordCounts of the level layers from their file sizes.
void CountLevelLayers(i32 n, i32 first);
// Empties the level layers and their counts.
void ClearLevelLayers(i32 n, i32 first);
// Whether a level layer holds anything but stone point pairs (after a
// conversion into circles or hole cycles).
bool LevelLayerConverted(i32 layer);
// LayoutLimits := the relief's extent, its upper y raised by dy. False
// without a usable relief.
bool LimitsFromRelief(const std::string& relief);

// A relief grid in memory with float heights (NaN unset).
struct TFloatRelief {
    TReliefHeader header{};
    std::vector<f32> z;  // rows x columns, the first row first
};
bool ReadFloatRelief(const std::string& name, TFloatRelief& relief);
// Rounds into i16 heights (unset stays unset); false when not written.
bool WriteFloatRelief(const std::string& name, const TFloatRelief& relief);
// Rows and columns times the factor (the spans (columns - 1) and
// (rows - 1) scaled, rounded, at least one), heights interpolated
// bilinearly between the four neighbours, steps adjusted so that the size
// stays. False (relief unchanged) for a factor that is not positive and
// finite or a grid past the relief format's limits.
bool ResampleFloatRelief(TFloatRelief& relief, f64 factor);
// The working relief resampled by |dx / pitch| so that its column step
// becomes the pitch, written back and its height range rescanned.
bool ResampleReliefToPitch(const std::string& relief, f32 pitch);

// The lines of the statistics list: one per level layer and the total.
std::vector<std::string> LevelStatisticsLines(i32 n, i32 first);
// The list written to the file (CR LF lines); false when not written.
bool WriteLevelStatisticsFile(const std::string& name, i32 n, i32 first);

// The four corner-mark points outside the limits (move-to records, value
// 0): lower left, upper left, upper right, lower right.
std::array<TVectorRecord, 4> CornerMarkPoints(const TExtent2D& limits, f32 ex, f32 ey);
// A circle of the diameter around each point appended to every level layer.
bool AppendCornerCircles(i32 n, i32 first, f32 diameter, const std::array<TVectorRecord, 4>& points);
// A path block of hole cycles at the points appended to every level layer
// (the earlier contents stay in front of it).
bool AppendCornerHoles(i32 n, i32 first, const TToolRecord& tool, f32 toolWidth, f32 finishRadius,
                       const std::array<TVectorRecord, 4>& points);

}  // namespace quor
