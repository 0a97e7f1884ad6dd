/*
 * Turns a relief grid into stones spread over n level layers: the height of a cell picks the
 * layer, and a pair of records at the cell's centre is appended to that layer's file. A relief can
 * first be resampled to the stone pitch through a copy in memory that marks unset points as NaN.
 * Stones are added to whatever the layers hold, so old contents have to be cleared beforehand. The
 * statistics read LayerRecordCounts and not the files, so CountLevelLayers has to run between
 * filling and reporting.
 */
#include "cycles/RhinestoneRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cycles/DrillHoles.h"
#include "cycles/StoneHoles.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefStreams.h"
#include "toolpath/CamFiles.h"
#include "toolpath/PathOutput.h"

namespace quor {

namespace {

// Trailing blanks go first, then the text is cut to len, which keeps the statistics lines within
// their buffer.
std::string RasterTrimmed(i16 n, std::size_t len) {
    std::string s = MessageText(n, -kMessageTextLength);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.size() > len) s.resize(len);
    return s;
}

// The layer's file, created empty when a layer above an old layer count
// has none yet.
std::string LevelLayerFile(i32 layer) {
    const std::string file = LayerTmpName(layer);
    if (!FileExistsStr(file)) CreateEmptyFile(file);
    return file;
}

void SetLevelCount(i32 layer) {
    if (layer >= 0 && layer < kMaxLayers) LayerRecordCounts[layer] = FileSizeOf(LayerTmpName(layer)) / 13;
}

}  // namespace

i32 FirstLevelLayer() { return LayerCount / 2; }

// Rounds to the nearest of n levels: with zmin 0, zmax 1000 and n 5, height 400 gives 1.6 and so
// level 2. The two end levels therefore cover only half the height span of the inner ones. Unset
// points, a flat relief and a single level all give 0, which also avoids dividing by zero.
i32 RasterLevelOf(i32 h, i32 zmin, i32 zmax, i32 n) {
    if (n <= 1 || zmax <= zmin || h < kReliefUnsetBelow) return 0;
    const i32 k = Round(f64(h - zmin) / f64(zmax - zmin) * f64(n - 1));
    return std::clamp(k, 0, n - 1);
}

// Row 0 lies at the top, while y grows upwards: with 10 rows and dy 2, row 0 is at y 19 and row 9
// at y 1. The half steps put the point in the middle of its cell.
void RasterStonePoint(const TReliefHeader& h, i32 row, i32 column, f32& x, f32& y) {
    x = f32(column) * h.dx + h.dx / 2.0f;
    y = f32(h.rows) * h.dy - h.dy / 2.0f - f32(row) * h.dy;
}

// Reads the relief row by row and collects the stones in one buffer per level, so only one row and
// the buffers are in memory.
bool CellsToLevelLayers(const std::string& relief, i32 n, i32 first) {
    n = std::clamp(n, 1, kRasterLevelsMax);
    TReliefInStream in(relief);
    TReliefHeader h{};
    if (!in.Ok() || !in.Bytes(&h, kReliefHeaderSize)) return false;
    ValidateReliefHeader(h);
    const i32 rows = h.rows, columns = h.columns;
    std::vector<std::vector<TVectorRecord>> buffers;
    buffers.resize(static_cast<std::size_t>(n));
    for (auto& b : buffers) b.reserve(kRasterLevelBlock + 1);
    bool ok = true;
    auto flush = [&](i32 k) {
        auto& b = buffers[std::size_t(k)];
        if (b.empty()) return;
        // The append stands before "&& ok", so the remaining buffers are still written after one
        // failure, and the failure is still reported.
        ok = AppendRecordsToFile(LevelLayerFile(first + k), b.data(), i32(b.size())) && ok;
        b.clear();
    };
    std::vector<i16> row(std::size_t(std::max(columns, 1)));
    for (i32 d = 0; d < rows; ++d) {
        if (!in.Bytes(row.data(), 2 * i64(columns))) break;
        if (columns <= 1) continue;
        // The last column gets no stone: a row of 5 columns gives 4.
        for (i32 i = 0; i + 1 < columns; ++i) {
            const i32 k = RasterLevelOf(row[std::size_t(i)], h.zmin, h.zmax, n);
            auto& b = buffers[std::size_t(k)];
            // Tested before a pair is added, so a buffer never exceeds kRasterLevelBlock + 1
            // records, the size reserved above, and no pair is split between two writes.
            if (i32(b.size()) >= kRasterLevelBlock) flush(k);
            f32 x = 0.0f, y = 0.0f;
            RasterStonePoint(h, d, i, x, y);
            b.push_back(MakeRecord(11, x, y));
            b.push_back(MakeRecord(10, x, y));
        }
    }
    // Writes the partly filled buffers that never reached the block size.
    for (i32 k = 0; k < n; ++k) flush(k);
    return ok;
}

void CountLevelLayers(i32 n, i32 first) {
    for (i32 k = 0; k < n; ++k) SetLevelCount(first + k);
}

// The count is reset along with each file, so the statistics do not report the removed stones.
void ClearLevelLayers(i32 n, i32 first) {
    for (i32 k = 0; k < n; ++k) {
        CreateEmptyFile(LayerTmpName(first + k));
        SetLevelCount(first + k);
    }
}

// Judged by the records in the file; a single record that is not part of a stone makes the layer
// count as converted.
bool LevelLayerConverted(i32 layer) {
    const std::vector<TVectorRecord> recs = ReadWholeFile(LayerTmpName(layer));
    return !RecordsHoldOnlyStones(recs.data(), i32(recs.size()));
}

// Sets the global layout limits from the relief's header, with the upper edge one dy higher than
// the header's extent. They stay unchanged when the header cannot be read.
bool LimitsFromRelief(const std::string& relief) {
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(relief, h)) return false;
    TExtent3D e{};
    ReliefHeaderExtent(h, e, false);
    LayoutLimits.min.kind = 1;
    LayoutLimits.min.x = e.min.x;
    LayoutLimits.min.y = e.min.y;
    LayoutLimits.max.kind = 5;
    LayoutLimits.max.x = e.max.x;
    LayoutLimits.max.y = e.max.y + h.dy;
    return true;
}

// The result is assigned only after all cells were read, so a failure leaves the caller's relief
// as it was.
bool ReadFloatRelief(const std::string& name, TFloatRelief& relief) {
    if (CheckReliefFile(name) != TReliefCheck::Ok) return false;
    TReliefInStream in(name);
    TReliefHeader h{};
    if (!in.Ok() || !in.Bytes(&h, kReliefHeaderSize)) return false;
    ValidateReliefHeader(h);
    const std::size_t cells = std::size_t(h.rows) * h.columns;
    std::vector<i16> raw(cells);
    if (!in.Bytes(raw.data(), 2 * i64(cells))) return false;
    relief.header = h;
    relief.z.resize(cells);
    // Unset heights become NaN, which the resampling can recognise and which cannot be mistaken
    // for a real height.
    for (std::size_t c = 0; c < cells; ++c)
        relief.z[c] = raw[c] < kReliefUnsetBelow ? std::numeric_limits<f32>::quiet_NaN() : f32(raw[c]);
    return true;
}

// The reverse of ReadFloatRelief: NaN becomes kReliefUnset again, other values are rounded and
// limited, so 40000 is stored as 32767. The cell count is checked before the output is opened, and
// success is whatever Commit reports.
bool WriteFloatRelief(const std::string& name, const TFloatRelief& relief) {
    const TReliefHeader& h = relief.header;
    if (relief.z.size() != std::size_t(h.rows) * h.columns) return false;
    TReliefOutStream out(name);
    if (!out.Ok()) return false;
    u8 bytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, bytes);
    out.Put(bytes, kReliefHeaderSize);
    std::vector<i16> row(h.columns);
    for (i32 r = 0; r < h.rows; ++r) {
        for (i32 c = 0; c < h.columns; ++c) {
            const f32 v = relief.z[std::size_t(r) * h.columns + std::size_t(c)];
            row[std::size_t(c)] = std::isnan(v) ? kReliefUnset : i16(std::clamp(Round(v), -32766, 32767));
        }
        out.Put(row.data(), 2 * i64(h.columns));
    }
    return out.Commit();
}

bool ResampleFloatRelief(TFloatRelief& relief, f64 factor) {
    if (!std::isfinite(factor) || factor <= 0.0) return false;
    TReliefHeader& h = relief.header;
    const i32 c0 = h.columns, r0 = h.rows;
    if (c0 < 1 || r0 < 1 || relief.z.size() != std::size_t(c0) * std::size_t(r0)) return false;
    const f64 cs = std::round(f64(c0 - 1) * factor), rs = std::round(f64(r0 - 1) * factor);
    // Checked while still f64, because a huge factor would overflow the conversion to i32 below;
    // rows also have to fit a u16.
    if (cs + 1.0 > f64(kReliefMaxColumns) || rs + 1.0 > 65535.0) return false;
    const i32 c1 = i32(cs) + 1, r1 = i32(rs) + 1;
    // Grids beyond a quarter of a billion cells are refused rather than
    // taking the memory of the whole machine.
    if (f64(c1) * f64(r1) > 2.5e8) return false;
    std::vector<f32> z(std::size_t(c1) * std::size_t(r1));
    // Old steps per new step. A single new column or row gets 0 and so takes its values from the
    // first old one.
    const f64 fx = c1 > 1 ? f64(c0 - 1) / f64(c1 - 1) : 0.0;
    const f64 fy = r1 > 1 ? f64(r0 - 1) / f64(r1 - 1) : 0.0;
    auto at = [&](i32 r, i32 c) { return relief.z[std::size_t(r) * std::size_t(c0) + std::size_t(c)]; };
    for (i32 r = 0; r < r1; ++r) {
        const f64 sy = f64(r) * fy;
        const i32 ry = std::min(i32(sy), r0 - 1);
        // On the last row there is no next one, so the row itself is used twice; the columns do
        // the same.
        const i32 ry1 = std::min(ry + 1, r0 - 1);
        const f64 ty = sy - f64(ry);
        for (i32 c = 0; c < c1; ++c) {
            const f64 sx = f64(c) * fx;
            const i32 cx = std::min(i32(sx), c0 - 1);
            const i32 cx1 = std::min(cx + 1, c0 - 1);
            const f64 tx = sx - f64(cx);
            const f32 a = at(ry, cx), b = at(ry, cx1), d = at(ry1, cx), e = at(ry1, cx1);
            f32 v = 0.0f;
            if (std::isnan(a) || std::isnan(b) || std::isnan(d) || std::isnan(e)) {
                // Next to an unset point the nearest sample is taken.
                v = at(ty < 0.5 ? ry : ry1, tx < 0.5 ? cx : cx1);
            } else {
                // Weights the four neighbours by their closeness: tx 0.25 takes three quarters
                // from the left column and one quarter from the right.
                v = f32((1.0 - ty) * ((1.0 - tx) * a + tx * b) + ty * ((1.0 - tx) * d + tx * e));
            }
            z[std::size_t(r) * std::size_t(c1) + std::size_t(c)] = v;
        }
    }
    // The spacing grows as the steps shrink: 100 steps of 0.2 become 50 steps of 0.4. With a
    // single sample left there is no step, and the old spacing stays.
    if (c1 > 1) h.dx = f32(f64(h.dx) * f64(c0 - 1) / f64(c1 - 1));
    if (r1 > 1) h.dy = f32(f64(h.dy) * f64(r0 - 1) / f64(r1 - 1));
    h.columns = u16(c1);
    h.rows = u16(r1);
    relief.z = std::move(z);
    return true;
}

// The factor comes from dx alone and applies to both directions. As the columns are whole, the
// pitch is met only approximately: 102 columns at 0.5 with pitch 2 give 25 steps of 2.02. The
// rescan follows because interpolation can change the height range on which the levels depend.
bool ResampleReliefToPitch(const std::string& relief, f32 pitch) {
    TFloatRelief g;
    if (!(pitch > 0.0f) || !ReadFloatRelief(relief, g)) return false;
    const f64 factor = std::fabs(f64(g.header.dx) / f64(pitch));
    if (!ResampleFloatRelief(g, factor) || !WriteFloatRelief(relief, g)) return false;
    return RescanReliefRange(relief) == TReliefCheck::Ok;
}

// A stone is two records, so 240 records are reported as 120 stones. This holds only while the
// layers still contain stones, not circles or hole cycles. The last line is the total over the n
// levels.
std::vector<std::string> LevelStatisticsLines(i32 n, i32 first) {
    std::vector<std::string> lines;
    const std::string layerWord = RasterTrimmed(kMsgRasterLayerWord, 10);
    const std::string stones = RasterTrimmed(kMsgRasterStones, 29);
    i64 total = 0;
    char buf[160];
    for (i32 k = 0; k < n; ++k) {
        const i32 layer = first + k;
        const i64 count = (layer >= 0 && layer < kMaxLayers ? LayerRecordCounts[layer] : 0) / 2;
        total += count;
        std::snprintf(buf, sizeof buf, "%s%2d  %s =%6lld", layerWord.c_str(), layer, stones.c_str(),
                      static_cast<long long>(count));
        lines.emplace_back(buf);
    }
    std::snprintf(buf, sizeof buf, "%s  =%6lld", RasterTrimmed(kMsgRasterCells, 29).c_str(),
                  static_cast<long long>(total));
    lines.emplace_back(buf);
    return lines;
}

bool WriteLevelStatisticsFile(const std::string& name, i32 n, i32 first) {
    std::string text;
    for (const std::string& line : LevelStatisticsLines(n, first)) text += line + "\r\n";
    TReliefOutStream out(name);
    if (!out.Ok()) return false;
    out.PutText(text);
    return out.Commit();
}

// Starts at the lower left corner and goes round by the upper left, each point moved outwards:
// limits 0 to 100 with ex 5 give x -5 and 105.
std::array<TVectorRecord, 4> CornerMarkPoints(const TExtent2D& l, f32 ex, f32 ey) {
    return {MakeRecord(11, l.min.x - ex, l.min.y - ey), MakeRecord(11, l.min.x - ex, l.max.y + ey),
            MakeRecord(11, l.max.x + ex, l.max.y + ey), MakeRecord(11, l.max.x + ex, l.min.y - ey)};
}

// Shifts the circle template to each point and appends the same circles to all n layers, so the
// marks coincide from level to level.
bool AppendCornerCircles(i32 n, i32 first, f32 diameter, const std::array<TVectorRecord, 4>& points) {
    const std::vector<TVectorRecord> tmpl = StoneCircleTemplate(diameter);
    std::vector<TVectorRecord> circle(tmpl.size());
    bool ok = true;
    for (i32 k = 0; k < n; ++k) {
        for (const TVectorRecord& p : points) {
            for (std::size_t j = 0; j < tmpl.size(); ++j) {
                // Copies the whole record first, so everything except x and y stays as in the
                // template.
                circle[j] = tmpl[j];
                circle[j].x = tmpl[j].x + p.x;
                circle[j].y = tmpl[j].y + p.y;
            }
            ok = AppendRecordsToFile(LevelLayerFile(first + k), circle.data(), i32(circle.size())) && ok;
        }
        SetLevelCount(first + k);
    }
    return ok;
}

// The hole counterpart of AppendCornerCircles, with the four points handed over as one hole list
// per layer.
bool AppendCornerHoles(i32 n, i32 first, const TToolRecord& tool, f32 toolWidth, f32 finishRadius,
                       const std::array<TVectorRecord, 4>& points) {
    THoleList holes;
    for (const TVectorRecord& p : points) holes.push_back(TQ2RRecord{10, p.x, p.y});
    bool ok = true;
    for (i32 k = 0; k < n; ++k) {
        // Called only to make sure the layer's file exists before the holes are written.
        LevelLayerFile(first + k);
        ok = StoneHoleBlock(holes, i16(first + k), tool, toolWidth, finishRadius) && ok;
        SetLevelCount(first + k);
    }
    return ok;
}

}  // namespace quor
