/*
 * Draws path files into relief grids and turns text point lists into vector files.
 * ReliefFromPathFile checks the target header, the extent and the path size, then passes the
 * records through DrawPathStep into a raster, fills gaps and unset points and saves it.
 * DrawPathStep works on PfState and the global ReliefRowBuffer, so both must be set up before it
 * draws. The point list functions share PfPointList, which reads lines, parses their numbers and
 * lets a join rule split contours. Errors and Esc are reported through the global ReliefIoState,
 * which also ends the loops.
 */
#include "relief/ReliefPathFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/files/FileChannels.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasters.h"

namespace quor {

namespace {

// Kind 12 brings its own depth in value, while kind 10 uses the depth that the last record of kind
// 156 carried in its y field.
constexpr u8 kPfLineTo = 10, kPfMoveTo = 11, kPfPointZ = 12, kPfPoint = 27, kPfToolValues = 156;
constexpr i32 kPfRecordSize = 13;

// The drawing state of one path conversion.
struct TPfDrawState {
    TReliefRaster* raster = nullptr;
    u8 mode = 0;
    u8 kind = kPfMoveTo;
    // column, row and height describe the last drawn point, from which the next step starts.
    // currentRow must name the row that was last selected, because PfSelectRow trusts it.
    i32 column = 0, row = 0, currentRow = 0;
    f32 height = 0;
};
TPfDrawState PfState;

// The inner max keeps the upper bound at 0 or more, since std::clamp needs ordered bounds even
// when count is 0.
i32 PfClamp(i32 v, i32 count) { return std::clamp(v, 0, std::max(count - 1, 0)); }

// Round(height / dz) within -32766..32767; false for a height that is no
// number.
bool PfRawValue(f32 height, f32 dz, i16& v) {
    // A dz of 0 gives infinity or no number here and is rejected below, before the conversion to
    // i16. With dz 0.5 a height of 10 becomes 20.
    const f64 units = f64(height) / f64(dz);
    if (!std::isfinite(units)) return false;
    v = i16(Round(std::clamp(units, f64(kReliefUnsetBelow), 32767.0)));
    return true;
}

// Selects a row only when it changes, since neighbouring points of a flat segment often share one.
void PfSelectRow(i32 row) {
    if (row == PfState.currentRow) return;
    PfState.currentRow = row;
    SelectRasterRow(*PfState.raster, row);
}

// Writes to the row selected by PfSelectRow. Float rasters compare heights directly, while the
// others go through ReliefRowBuffer in units of dz. A mode other than the two known ones writes
// nothing.
void PfWrite(i32 column, f32 height) {
    TReliefRaster& r = *PfState.raster;
    if (r.IsFloat()) {
        f32& p = r.FloatRow(PfState.currentRow)[column];
        // Unset float points are recognised by a threshold, so the first height to arrive is taken
        // in both modes, whatever its size.
        const bool unset = p <= kFloatReliefUnset;
        if ((PfState.mode == kPathKeepHigher && (unset || height > p)) ||
            (PfState.mode == kPathKeepLower && (unset || height < p)))
            p = height;
        return;
    }
    if (PfState.mode == kPathKeepHigher) KeepHigherGridValue(height, column, r.header.dz);
    else if (PfState.mode == kPathKeepLower) KeepLowerGridValue(height, column, r.header.dz);
}

bool PfFinite(const TVectorRecord& rec) {
    const f32 x = rec.x, y = rec.y, z = rec.value;
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

}  // namespace

void KeepHigherGridValue(f32 height, i32 column, f32 dz) {
    i16 v = 0;
    if (ReliefRowBuffer == nullptr || !PfRawValue(height, dz, v)) return;
    // No test for unset is needed: the raw value -32767 lies below every value PfRawValue can
    // return, so the first height wins by itself.
    if (v > ReliefRowBuffer[column]) ReliefRowBuffer[column] = v;
}

void KeepLowerGridValue(f32 height, i32 column, f32 dz) {
    i16 v = 0;
    if (ReliefRowBuffer == nullptr || !PfRawValue(height, dz, v)) return;
    // Here unset needs its own test, because as the smallest raw value it would otherwise beat
    // every height and the point would stay unset.
    if (v < ReliefRowBuffer[column] || ReliefRowBuffer[column] == kReliefUnset) ReliefRowBuffer[column] = v;
}

// Walks from the point in PfState to the new one in equal steps along the longer axis. From (0, 0)
// to column 10, row 5 there are 10 steps; step 4 has t = 0.4 and writes column 4, row 2 with 40
// percent of the height change.
void DrawPathStep(u8 kind, i32 column, i32 row, f32 height) {
    if (PfState.raster == nullptr || !std::isfinite(height)) return;
    const TReliefRaster& r = *PfState.raster;
    column = PfClamp(column, r.Columns());
    row = PfClamp(row, r.Rows());
    const i32 dc = column - PfState.column, dr = row - PfState.row;
    // Stepping along the longer axis leaves no holes in the line; the shorter axis would skip grid
    // points on it.
    const i32 n = std::abs(dc) > std::abs(dr) ? dc : dr;
    const i32 steps = std::abs(n);
    // The start point was already written by the step before, and the end point is written after
    // the loop with its exact height.
    for (i32 m = 1; m < steps; ++m) {
        const f64 t = f64(m) / f64(steps);
        PfSelectRow(PfClamp(Round(f64(PfState.row) + t * dr), r.Rows()));
        const i32 c = PfClamp(Round(f64(PfState.column) + t * dc), r.Columns());
        PfWrite(c, f32(f64(PfState.height) + t * (f64(height) - f64(PfState.height))));
    }
    PfSelectRow(row);
    PfWrite(column, height);
    PfState.kind = kind;
    PfState.column = column;
    PfState.row = row;
    PfState.height = height;
}

void ReliefFromPathFile(std::string_view pathFile, const TExtent3D& extent, std::string_view target,
                        std::string_view name, f32 fillValue, i32 rowGapLimit, i32 columnGapLimit, u8 mode) {
    ReliefIoState = 0;
    TReliefRaster raster;
    ReadReliefFileHeader(target, raster.header);
    if (ReliefIoState != 0) return;
    const i32 columns = raster.header.columns, rows = raster.header.rows;
    const f64 minX = extent.min.x, minY = extent.min.y;
    // The extent spans one step fewer than there are points: 101 columns over a width of 50 give a
    // step of 0.5.
    const f64 sx = (f64(extent.max.x) - minX) / f64(columns - 1), sy = (f64(extent.max.y) - minY) / f64(rows - 1);
    // A grid of one column or row, or an extent without width or height,
    // gives no steps to map a path with: refused, the target as it was.
    if (columns < 2 || rows < 2 || !std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0 ||
        !std::isfinite(extent.max.value) || !std::isfinite(extent.min.value)) {
        ReliefIoState = kPathIoRefused;
        return;
    }
    TFile path;
    // A record size of 1 makes FileSize count bytes, so an incomplete record at the end shows up
    // in the remainder test. The file is reopened with whole records for reading.
    GuardedReset(path, pathFile, 1, 0);
    if (ReliefIoState != 0) return;
    const i64 bytes = sys::FileSize(path);
    IOResult();
    GuardedClose(path);
    if (bytes % kPfRecordSize != 0) {
        ReliefIoState = kPathIoDamaged;
        return;
    }
    raster.header.name = name.substr(0, 63);
    if (!AllocRaster(raster)) return;
    FillRaster(raster, fillValue);
    // The target is first written here, after the checks on grid, extent and path size have passed
    // and the raster has been allocated.
    WriteReliefFileHeader(target, raster.header);
    if (ReliefIoState != 0) return;

    GuardedReset(path, pathFile, kPfRecordSize, 0);
    if (ReliefIoState != 0) return;
    const i32 total = i32(std::min<i64>(bytes / kPfRecordSize, 0x7FFFFFFF));
    ReliefProgressBegin(total);
    // The row buffer pointer is shared by the program, so it is put back once drawing into the
    // local raster has ended.
    i16* const savedRow = ReliefRowBuffer;
    PfState = TPfDrawState{};
    PfState.raster = &raster;
    PfState.mode = mode;
    // The fresh state says row 0 is current, so that row must really be selected: PfSelectRow
    // would skip it and the first heights would go to another row.
    SelectRasterRow(raster, 0);
    const f32 top = extent.max.value;
    f32 depth = 0;
    std::vector<TVectorRecord> block(kPointReadBlock);
    // Starting with a full block lets the loop begin. A short block ends it, and a file of exactly
    // 5000 records takes a second read that returns 0.
    i32 done = kPointReadBlock, read = 0;
    while (done == kPointReadBlock && ReliefIoState == 0) {
        GuardedBlockRead(path, block.data(), kPointReadBlock, done);
        read += done;
        ReliefProgressShow(read);
        for (i32 k = 0; k < done && ReliefIoState == 0; ++k) {
            const TVectorRecord rec = block[std::size_t(k)];
            if (PfFinite(rec)) {
                // Limiting the value before rounding keeps a distant coordinate from overflowing
                // i32. The -1 and columns that remain are moved to the border by PfClamp, so
                // points outside the extent are drawn on the edge.
                const i32 c = Round(std::clamp((f64(rec.x) - minX) / sx, -1.0, f64(columns)));
                const i32 r = Round(std::clamp((f64(rec.y) - minY) / sy, -1.0, f64(rows)));
                switch (rec.kind) {
                // The record's own value is ignored; with a top of 20 and a depth of 3 the line
                // ends at height 17.
                case kPfLineTo: DrawPathStep(kPfLineTo, c, r, top - depth); break;
                case kPfPointZ: DrawPathStep(kPfPointZ, c, r, top - rec.value); break;
                case kPfMoveTo:
                case kPfPoint: {
                    // A negative value gives height 0 instead of a height above the top.
                    const f32 h = rec.value >= 0 ? top - rec.value : 0.0f;
                    // The position is set to the point itself before drawing, so DrawPathStep
                    // finds no distance to cover and writes one point without a line from the
                    // previous position.
                    PfState.kind = rec.kind;
                    PfState.column = PfClamp(c, columns);
                    PfState.row = PfClamp(r, rows);
                    PfState.height = h;
                    DrawPathStep(rec.kind, c, r, h);
                    break;
                }
                // The depth holds for the line-to records that follow, until another record of
                // this kind replaces it.
                case kPfToolValues: depth = rec.y; break;
                default: break;
                }
            }
            // Esc is polled at every sixteenth record of a block; the state it sets ends both
            // loops before anything is saved.
            if (k % 16 == 15 && ReliefEscPressed()) ReliefIoState = kReliefIoAborted;
        }
    }
    GuardedClose(path);
    // Drops the pointer to the local raster, after which DrawPathStep returns at once.
    PfState = TPfDrawState{};
    ReliefRowBuffer = savedRow;
    if (ReliefIoState != 0) return;
    // One limit above 2 is enough to run both directions with the limits given; otherwise gaps are
    // filled along rows with a limit of 2.
    if (rowGapLimit > 2 || columnGapLimit > 2) {
        FillRasterRowGaps(raster, rowGapLimit);
        FillRasterColumnGaps(raster, columnGapLimit);
    } else {
        FillRasterRowGaps(raster, 2);
    }
    // Must follow the gap filling, which would find no unset points to interpolate once the base
    // height is in them.
    FillRasterUnset(raster, f32(f64(extent.min.value) - f64(raster.header.z0)));
    RasterMinMax(raster);
    SaveRaster(raster, target, true);
    FreeReliefRecordRows(raster);
}

// ---- Point lists ---------------------------------------------------------------------

bool IsNumberChar(char c) {
    // A comma is no number char, so "1,5" reads as the two numbers 1 and 5.
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

bool ParseNumberField(std::string& line, f64& value) {
    std::size_t start = 0;
    while (start < line.size() && !IsNumberChar(line[start])) ++start;
    if (start == line.size()) {
        line.clear();
        return false;
    }
    std::size_t end = start;
    while (end < line.size() && IsNumberChar(line[end])) ++end;
    i32 error = 0;
    const f64 v = ReliefParseFloat(std::string_view(line).substr(start, end - start), error);
    // Taken off before the result is checked, so a bad run is gone from the line as well.
    // "X12.5Y3" yields 12.5 and leaves "3".
    line.erase(0, std::min(end + 1, line.size()));
    if (error != 0 || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Works on its own copy, so the caller's line stays whole. "M03 1 2 3" loses "M03", sets
// newContour and returns 3 with 1, 2 and 3. Text after the third number is ignored, and a failed
// field ends the reading.
i32 ParsePointLine(std::string line, f64 numbers[3], bool& newContour) {
    i32 count = 0;
    while (!line.empty() && count < 3) {
        if (line[0] == ' ') {
            line.erase(0, 1);
        } else if (line[0] == 'M') {
            line.erase(0, std::min<std::size_t>(3, line.size()));
            newContour = true;
        } else if (line[0] == 'N') {
            // A line holding just "N" is allowed here, since compare accepts a start position
            // equal to the length.
            if (line.compare(1, 5, "EWROW") == 0) {
                line.erase(0, 6);
                newContour = true;
            } else {
                line.erase(0, 1);
            }
        } else {
            f64 v = 0;
            if (!ParseNumberField(line, v)) break;
            numbers[count++] = v;
        }
    }
    return count;
}

void AppendPointRecord(TPointRecordOutput& out, u8 kind, f32 x, f32 y, f32 value) {
    out.pending.push_back(TVectorRecord{kind, x, y, value});
    // Full blocks are written at once; a partly filled one waits, so the caller must flush before
    // closing the file.
    if (i32(out.pending.size()) >= kPointReadBlock) FlushPointRecords(out);
}

void FlushPointRecords(TPointRecordOutput& out) {
    if (out.pending.empty() || out.file == nullptr) return;
    i32 done = 0;
    GuardedBlockWrite(*out.file, out.pending.data(), i32(out.pending.size()), done);
    out.written += done;
    out.pending.clear();
}

// One line of a point list: up to a line feed, a carriage return (a line
// feed right after it belongs to the same end: afterCr carries that to the
// next call) or the end of the file; characters beyond the first 255 are
// read and dropped. False at the end of the file with nothing read.
bool ReadPointListLine(TTextFile& f, std::string& line, bool& afterCr) {
    line.clear();
    // Tells an empty line, which returns true, from the end of the file, which returns false.
    bool any = false;
    for (;;) {
        if (sys::Eof(f)) {
            IOResult();
            return any;
        }
        const char c = sys::ReadChar(f);
        if (IOResult() != 0) {
            ReliefIoState = kReliefIoReadLine;
            return any;
        }
        // A line feed that completes the previous line end does not count as read, so a file
        // ending in both characters yields no extra empty line.
        const bool skip = afterCr && c == '\n';
        afterCr = false;
        if (skip) continue;
        any = true;
        if (c == '\n') return true;
        if (c == '\r') {
            afterCr = true;
            return true;
        }
        if (i32(line.size()) < kPointLineMax) line += c;
    }
}

namespace {

// What a reader decides for a point that moved away from the remembered
// one: true starts a new contour; false continues; writes nothing when
// skip is set.
using TPfJoinRule = bool (*)(u8 rule, f64 x, f64 y, f64 px, f64 py, bool& skip);

// The comparisons are strict, so an equal coordinate continues the contour. An unknown rule drops
// moved points unless a mark or the start of the list opens a contour.
bool PfJoinContour(u8 rule, f64 x, f64 y, f64 px, f64 py, bool& skip) {
    switch (rule) {
    case 1: return false;
    case 2: return x < px;
    case 3: return x > px;
    case 4: return y < py;
    case 5: return y > py;
    default: skip = true; return false;
    }
}

// Changes below 0.001 count as the same row or column: y going from 10 to 10.0005 stays in the
// contour.
bool PfJoinGrid(u8 rule, f64 x, f64 y, f64 px, f64 py, bool& skip) {
    switch (rule) {
    case 1: return !(std::fabs(y - py) < 0.001);
    case 2: return !(std::fabs(x - px) < 0.001);
    default: skip = true; return false;
    }
}

void PfPointList(std::string_view textFile, std::string_view vectorFile, u8 rule, const f32 factors[3],
                 TPfJoinRule join, i32& count, i32& contours) {
    ReliefIoState = 0;
    count = 0;
    contours = 0;
    TFile probe;
    sys::Assign(probe, textFile);
    // FileMode is global; 0 opens the probe for reading only, and the old mode returns right after
    // the Reset.
    const u8 fileMode = FileMode;
    FileMode = 0;
    sys::Reset(probe, 1);
    FileMode = fileMode;
    // Stays -1 when the probe does not open, which passes the length test and leaves the error to
    // ResetTextGuarded.
    i64 size = -1;
    if (IOResult() == 0) {
        size = sys::FileSize(probe);
        sys::Close(probe);
    }
    IOResult();
    if (size >= 0 && size < 2) {
        ReliefIoState = kPathIoDamaged;
        return;
    }
    TTextFile text;
    if (!ResetTextGuarded(text, textFile)) return;
    TFile vectors;
    GuardedRewrite(vectors, vectorFile, kPfRecordSize);
    if (ReliefIoState != 0) {
        sys::Close(text);
        IOResult();
        return;
    }
    ReliefProgressBegin(i32(std::min<i64>(size, 0x7FFFFFFF)));
    TPointRecordOutput out;
    out.file = &vectors;
    // True from the start, so the first point opens a contour without a mark, and heading lines
    // before it are accepted.
    bool pending = true;
    f64 px = 0, py = 0;
    i64 position = 0;
    std::string line;
    bool afterCr = false;
    while (ReliefIoState == 0 && ReadPointListLine(text, line, afterCr)) {
        if (line.empty()) continue;
        // The 2 stands for a line end of two characters; the sum serves the progress display
        // alone.
        position += i64(line.size()) + 2;
        ReliefProgressShow(i32(std::min<i64>(position, 0x7FFFFFFF)));
        f64 n[3] = {0, 0, 0};
        bool mark = false;
        const bool point = ParsePointLine(line, n, mark) == 3;
        pending = pending || mark;
        if (!point) {
            if (!pending) ReliefIoState = kPointIoFormat;
        } else {
            const f32 x = f32(n[0] * factors[0]), y = f32(n[1] * factors[1]), z = f32(n[2] * factors[2]);
            bool start = pending, skip = false;
            // Measured from the last written point, not the last read one, so small moves add up:
            // with steps of 0.0006 the first is dropped and the second, at 0.0012, is written.
            const bool moved = std::fabs(f64(x) - px) > 0.001 || std::fabs(f64(y) - py) > 0.001;
            if (!start && moved) start = join(rule, x, y, px, py, skip);
            if (start || (moved && !skip)) {
                if (start) {
                    // The move-to carries no height, so the same point follows as a kind 12
                    // record; a contour's first point thus takes two records.
                    AppendPointRecord(out, kPfMoveTo, x, y, 0.0f);
                    ++contours;
                }
                AppendPointRecord(out, kPfPointZ, x, y, z);
                px = x;
                py = y;
                pending = false;
            }
        }
        if (ReliefEscPressed()) ReliefIoState = kReliefIoAborted;
    }
    // Writes the last partial block, which must happen before the file closes and before written
    // is taken as the count.
    FlushPointRecords(out);
    // A list that held no point at all is no point list.
    if (ReliefIoState == 0 && contours == 0) ReliefIoState = kPointIoFormat;
    GuardedClose(vectors);
    sys::Close(text);
    IOResult();
    count = ReliefIoState > 0 ? 0 : out.written;
}

}  // namespace

void PointFileToVectors(std::string_view textFile, std::string_view vectorFile, u8 rule, f32 fx, f32 fy, f32 fz,
                        i32& count) {
    const f32 factors[3] = {fx, fy, fz};
    i32 contours = 0;
    PfPointList(textFile, vectorFile, rule, factors, PfJoinContour, count, contours);
}

void PointFileToVectorsUniform(std::string_view textFile, std::string_view vectorFile, f32 factor, u8 rule,
                               i32& count) {
    PointFileToVectors(textFile, vectorFile, rule, factor, factor, factor, count);
}

void PointGridFileToVectors(std::string_view textFile, std::string_view vectorFile, u8 rule, f32 factor, i32& count,
                            i32& contours) {
    const f32 factors[3] = {factor, factor, factor};
    PfPointList(textFile, vectorFile, rule, factors, PfJoinGrid, count, contours);
}

}  // namespace quor
