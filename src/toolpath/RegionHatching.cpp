// Sections: the contour index; the point and link tests; the sweep over the
// regions.
#include "toolpath/RegionHatching.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/Hatching.h"

namespace quor {

namespace {

// Records per read while the index is built. A source of 70000 records is read as 30000, 30000 and
// 10000.
constexpr i32 kRegionReadBlock = 30000;
constexpr i32 kRegionRecordSize = i32(sizeof(TQ2RRecord));
constexpr i32 kRegionMinRecords = 4;
constexpr i32 kRegionPointTries = 8;
// The lift is far larger than the rounding of the f64 height, so a retry really tests another
// height, yet small beside a contour's size.
constexpr f64 kRegionPointLift = 0.0002;
// Floor for the sweep's cell size: an extent of 100 by 30 gives cells of 100 / 20 = 5 by 30 / 20 =
// 1.5, and the 1.5 is raised to 2.
constexpr f64 kRegionMinCell = 2.0;
constexpr i32 kRegionGridCells = 20;
// Start value of the nearest search in TakeRegion. The comparison there is strict, so a contour is
// chosen only when its corner lies closer than this to the cell's corner.
constexpr f64 kRegionFarAway = 10000.0;
constexpr i32 kRegionPenColour = 13;
// Points beyond this (or not numbers) are damage, as for the hatcher.
constexpr f64 kRegionMaxCoordinate = 1e9;

// Line-to (10) and point (12) records. Kind 11, the move-to, starts a contour and is not counted
// as drawn.
bool RegionDrawn(u8 kind) { return kind == 10 || kind == 12; }

// A contour without drawn records keeps its start values, min 10000 and max -9999, and fails here;
// TakeRegion then passes it over both as outer and as inner contour.
bool RegionHasExtent(const TRegionContour& c) { return c.minX <= c.maxX && c.minY <= c.maxY; }

// Reads records [first, last] of the source.
bool ReadRegionRecords(WorkFile& src, i32 first, i32 last, std::vector<TQ2RRecord>& out) {
    // Both ends are inclusive, so first 5 and last 9 give 5 records. The vector is resized to fit,
    // which lets callers reuse one buffer.
    out.resize(std::size_t(last - first + 1));
    if (!src.Seek(first)) {
        CorrIoState = 1011;
        return false;
    }
    const i32 want = i32(out.size());
    // A short read counts as a failure even when no code was set; a code that is already there is
    // kept, as it tells more than the general 1011.
    if (src.BlockRead(out.data(), want) != want) {
        if (CorrIoState == 0) CorrIoState = 1011;
        return false;
    }
    return true;
}

// Appends records to a file (created when missing).
bool AppendRegionRecords(const std::string& name, const std::vector<TQ2RRecord>& recs) {
    // Returning before the file is opened means that an empty list does not create the file.
    if (recs.empty()) return true;
    WorkFile f(name, kRegionRecordSize, CorrIoFamily::Guarded);
    if (!f.Reset()) {
        // A file that cannot be opened is taken as missing. The state is cleared so that the
        // failed open is not reported after Rewrite has created the file.
        CorrIoState = 0;
        if (!f.Rewrite()) return false;
    }
    if (!f.Seek(f.Size())) {
        CorrIoState = 1011;
        return false;
    }
    const i32 n = i32(recs.size());
    if (f.BlockWrite(recs.data(), n) != n) {
        if (CorrIoState == 0) CorrIoState = 1011;
        return false;
    }
    // The result of closing counts too: the records are reported as written only when the close
    // succeeds.
    return f.Close();
}

// The last line-to or point record of a file, searched from its end.
bool LastDrawnRecord(const std::string& name, TQ2RRecord& found) {
    // Reads backwards in blocks of up to 1000 records, so that a long hatch file need not be read
    // whole. With 2500 records the blocks start at 1500, 500 and 0.
    WorkFile f(name, kRegionRecordSize, CorrIoFamily::Guarded);
    if (!f.Reset()) {
        // A file that cannot be opened means there is no last point, not an error; AppendContours
        // then starts with a move-to.
        CorrIoState = 0;
        return false;
    }
    i64 at = f.Size();
    std::vector<TQ2RRecord> buf(1000);
    while (at > 0) {
        const i32 want = i32(std::min<i64>(1000, at));
        at -= want;
        if (!f.Seek(at) || f.BlockRead(buf.data(), want) != want) return false;
        // Going backwards inside the block as well makes the first hit the last drawn record of
        // the file.
        for (i32 k = want - 1; k >= 0; --k)
            if (RegionDrawn(buf[std::size_t(k)].kind)) {
                found = buf[std::size_t(k)];
                return true;
            }
    }
    return false;
}

}  // namespace

// --- the contour index ----------------------------------------------------------

bool IndexContours(WorkFile& source, i32& count, TContourIndex& index) {
    // Walks the records once, keeping one open entry in slot. The entry receives each record
    // number as its last one, so it is complete as soon as the next move-to arrives and needs no
    // closing step.
    count = 0;
    index.count = 0;
    InitExtent2D(index.extent);
    const i64 n = source.Size();
    // The upper limit keeps each record number within the i32 fields of the index.
    if (n < kRegionMinRecords || n > i64(0x7FFFFFFF)) {
        CorrIoState = 1011;
        return false;
    }
    if (!source.Seek(0)) {
        CorrIoState = 1011;
        return false;
    }
    std::vector<TQ2RRecord> buf(std::size_t(std::min<i64>(kRegionReadBlock, n)));
    // slot: the entry the current contour is kept in; it is counted once it
    // holds a second record (a lone move-to gives its slot to the next one).
    i32 slot = -1;
    bool counted = false;
    f32 allMinX = index.extent.min.x, allMinY = index.extent.min.y;
    f32 allMaxX = index.extent.max.x, allMaxY = index.extent.max.y;
    // Two separate tests, not an else: the start extent is reversed, so the first value must set
    // both ends. A 5 against 10000 and -9999 gives 5 and 5.
    auto widen = [](f32& lo, f32& hi, f32 v) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    };
    for (i64 at = 0; at < n;) {
        const i32 want = i32(std::min<i64>(kRegionReadBlock, n - at));
        if (source.BlockRead(buf.data(), want) != want) {
            if (CorrIoState == 0) CorrIoState = 1011;
            return false;
        }
        for (i32 k = 0; k < want; ++k) {
            const TQ2RRecord& r = buf[std::size_t(k)];
            const i32 recNo = i32(at + k);
            // The negated comparison also catches a NaN, for which every comparison is false.
            if (!(std::fabs(f64(r.x)) <= kRegionMaxCoordinate && std::fabs(f64(r.y)) <= kRegionMaxCoordinate)) {
                CorrIoState = 1011;
                return false;
            }
            // The first record of the file opens a contour whatever its kind.
            if (slot < 0 || r.kind == 11) {
                // A new slot is taken only when the current contour holds a second record. For
                // kinds 11, 11, 10 the second move-to reuses slot 0 and the line-to counts it: one
                // contour, with records 1 to 2.
                if (slot < 0 || counted) {
                    if (count >= kRegionMaxContours) {
                        // One more contour than the index may hold for the
                        // one-pass hatch: its entry is never written.
                        count = kRegionMaxContours + 1;
                        index.count = count;
                        CorrIoState = kRegionTooManyContours;
                        return false;
                    }
                    slot = count;
                }
                counted = false;
                // The whole entry is reset, because a reused slot still holds the data of the lone
                // move-to before it.
                index.contours[std::size_t(slot)] = TRegionContour{};
                index.contours[std::size_t(slot)].first = recNo;
                index.contours[std::size_t(slot)].firstX = r.x;
                index.contours[std::size_t(slot)].firstY = r.y;
            } else if (!counted) {
                counted = true;
                ++count;
            }
            TRegionContour& c = index.contours[std::size_t(slot)];
            c.last = recNo;
            // A move-to does not widen the extent; its point is kept in firstX and firstY only,
            // which TakeRegion uses for the inside test.
            if (RegionDrawn(r.kind)) {
                widen(c.minX, c.maxX, r.x);
                widen(c.minY, c.maxY, r.y);
                widen(allMinX, allMaxX, r.x);
                widen(allMinY, allMaxY, r.y);
            }
        }
        at += want;
    }
    // The file's last contour stays even when it is a lone move-to.
    if (slot >= 0 && !counted) ++count;
    index.extent.min.x = allMinX;
    index.extent.min.y = allMinY;
    index.extent.max.x = allMaxX;
    index.extent.max.y = allMaxY;
    index.count = count;
    return true;
}

// --- the point and link tests ---------------------------------------------------

bool ContourContainsPoint(const std::vector<TQ2RRecord>& contour, f64 x, f64 y) {
    // Counts the contour's crossings left of the point. For a square from 0 to 10 in x and y, the
    // point (5, 5) has one crossing at x = 0, so it is inside; (15, 5) has two, at 0 and 10, so it
    // is outside.
    i32 crossings = 0;
    for (i32 attempt = 0; attempt < kRegionPointTries; ++attempt) {
        crossings = 0;
        bool onVertex = false;
        for (std::size_t i = 0; i < contour.size() && !onVertex; ++i) {
            if (f64(contour[i].y) == y) onVertex = true;
            // The segment ends at record i, so a move-to there joins nothing and is left out.
            if (i == 0 || !RegionDrawn(contour[i].kind)) continue;
            const f64 y0 = contour[i - 1].y, y1 = contour[i].y;
            // A horizontal segment is never crossed by a horizontal line, and t would be divided
            // by zero.
            if (y1 == y0) continue;
            const f64 t = (y - y0) / (y1 - y0);
            if (!(t > 0.0 && t < 1.0)) continue;
            const f64 cx = f64(contour[i - 1].x) + t * (f64(contour[i].x) - f64(contour[i - 1].x));
            if (cx < x) ++crossings;
        }
        // The count holds only when the loop ran through without meeting a vertex at this height,
        // since a vertex would belong to two segments at once.
        if (!onVertex) break;
        y += kRegionPointLift;
    }
    return crossings % 2 == 1;
}

// Solves a + t * d = p + u * e for each segment. The link (0, 0) to (10, 0) and the segment (5,
// -5) to (5, 5) give den 100, t 0.5 and u 0.5: they cross.
bool LinkCrossesContour(f64 ax, f64 ay, f64 bx, f64 by, const std::vector<TQ2RRecord>& region) {
    const f64 dx = bx - ax, dy = by - ay;
    const std::size_t n = region.size();
    // The first and the last segment are left out. AppendContours ends its link on record 0, where
    // both of them meet when the region is a single closed contour.
    for (std::size_t i = 2; i + 1 < n; ++i) {
        if (!RegionDrawn(region[i].kind)) continue;
        const f64 px = region[i - 1].x, py = region[i - 1].y;
        const f64 ex = f64(region[i].x) - px, ey = f64(region[i].y) - py;
        const f64 den = dx * ey - dy * ex;
        // Parallel lines, or a link or segment of length zero, have no single crossing point and
        // count as not crossing.
        if (den == 0.0) continue;
        const f64 t = ((px - ax) * ey - (py - ay) * ex) / den;
        const f64 u = ((px - ax) * dy - (py - ay) * dx) / den;
        if (t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0) return true;
    }
    return false;
}

// --- the sweep over the regions ---------------------------------------------------

namespace {

// State of one sweep. Most members are references to what HatchByRegions and its caller own, so
// the sweep must not outlive that call; the states in the index record which contours are
// finished.
struct TRegionSweep {
    WorkFile& src;
    TContourIndex& index;
    const std::string& dest;
    i16 colour;
    THatchParams& params;
    u8 flags;
    u8& error;
    i32 progress = 0;
    std::vector<TQ2RRecord> buffer;  // the region's records, when in memory
    std::vector<TQ2RRecord> scratch;

    // Gathers the region of the contour nearest to the cell's top-left
    // corner into the region file; false when no contour qualifies.
    bool TakeRegion(f64 left, f64 top, f64 right, f64 bottom, bool& ok, i32& records) {
        // The result and ok say different things: false means that the cell has nothing left, true
        // with ok false means that a work file failed and the sweep must stop.
        ok = true;
        records = 0;
        i32 chosen = -1;
        f64 best = kRegionFarAway;
        for (i32 i = 0; i < index.count; ++i) {
            const TRegionContour& c = index.contours[std::size_t(i)];
            if (c.state != 0 || !RegionHasExtent(c)) continue;
            // Only the lower and the right edge are tested. Pending contours above or to the left
            // of the cell still qualify, so none is lost between cells.
            if (f64(c.maxY) < bottom || f64(c.minX) > right) continue;
            const f64 d = std::hypot(f64(c.minX) - left, f64(c.maxY) - top);
            // At equal distance the contour that comes first in the source wins.
            if (d < best) {
                best = d;
                chosen = i;
            }
        }
        if (chosen < 0) return false;
        TRegionContour& outer = index.contours[std::size_t(chosen)];
        // Marked before the inner search, which would otherwise find the contour inside its own
        // extent and write it twice.
        outer.state = 255;
        CorrProgressShow(++progress);
        std::vector<TQ2RRecord> outerRecs;
        WorkFile out(kRegionContoursFile, kRegionRecordSize, CorrIoFamily::Guarded);
        if (!ReadRegionRecords(src, outer.first, outer.last, outerRecs) || !out.Rewrite()) {
            ok = false;
            return true;
        }
        // Counts the records only after a complete write, so records matches the region file;
        // SaveContours relies on this number to read it back.
        auto put = [&](const std::vector<TQ2RRecord>& recs) {
            const i32 k = i32(recs.size());
            if (out.BlockWrite(recs.data(), k) != k) {
                if (CorrIoState == 0) CorrIoState = 1011;
                return false;
            }
            records += k;
            return true;
        };
        if (!put(outerRecs)) {
            ok = false;
            return true;
        }
        for (i32 i = 0; i < index.count; ++i) {
            TRegionContour& c = index.contours[std::size_t(i)];
            if (c.state != 0 || !RegionHasExtent(c)) continue;
            // The cheap extent test comes first and spares the walk over the outer contour's
            // records for contours that cannot lie inside.
            if (c.minX < outer.minX || c.minY < outer.minY || c.maxX > outer.maxX || c.maxY > outer.maxY) continue;
            // The first point stands for the whole contour, which holds as long as contours do not
            // cross. Contours at any depth join the same region, also those inside a hole.
            if (!ContourContainsPoint(outerRecs, c.firstX, c.firstY)) continue;
            c.state = 255;
            CorrProgressShow(++progress);
            if (!ReadRegionRecords(src, c.first, c.last, scratch) || !put(scratch)) {
                ok = false;
                return true;
            }
        }
        // Closed here because SaveContours and HatchQ2R open the file again by its name.
        ok = out.Close();
        return true;
    }

    // Saves the region's contours (memory or the saved file) and, with
    // flag 2, turns the lines along the region's longer side.
    bool SaveContours(i32 records, bool& inMemory) {
        // 29999 records are kept in memory, 30000 go to the saved file.
        inMemory = records < kRegionBufferLimit;
        if (!inMemory) {
            buffer.clear();
            CopyFileBlocks(kRegionContoursFile, kRegionSavedFile, false);
            return CorrIoState == 0;
        }
        WorkFile f(kRegionContoursFile, kRegionRecordSize, CorrIoFamily::Guarded);
        if (!f.Reset() || !ReadRegionRecords(f, 0, records - 1, buffer)) return false;
        f.Close();
        if (flags & kRegionAnglePerRegion) {
            f64 x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
            for (std::size_t i = 1; i < buffer.size(); ++i) {
                x0 = std::min(x0, f64(buffer[i].x));
                x1 = std::max(x1, f64(buffer[i].x));
                y0 = std::min(y0, f64(buffer[i].y));
                y1 = std::max(y1, f64(buffer[i].y));
            }
            // Angle 0 for regions at least as wide as high, else a quarter turn: 80 by 30 gives 0,
            // 30 by 80 gives pi / 2. It is written to the shared parameters, so HatchQ2R must run
            // after this.
            params.angle = (y1 - y0 > x1 - x0) ? f32(std::numbers::pi / 2.0) : 0.0f;
        }
        return true;
    }

    // Appends the saved contours after the region's hatch; from memory the
    // first one goes on without a lift when the link from the hatch's last
    // point crosses none of the region's segments.
    void AppendContours(bool inMemory, bool hatched) {
        if (!inMemory) {
            CopyFileBlocks(kRegionSavedFile, dest, true);
            return;
        }
        if (buffer.empty()) return;
        // Starts as a move-to; only when all the tests below pass does the first record become a
        // line-to and join the hatch to the contour.
        u8 kind = 11;
        TQ2RRecord last{};
        // The order matters: LastDrawnRecord fills last, which the crossing test then uses.
        if (params.linkSegments == 1 && hatched && LastDrawnRecord(kRegionHatchFile, last) &&
            !LinkCrossesContour(last.x, last.y, buffer[0].x, buffer[0].y, buffer))
            kind = 10;
        buffer[0].kind = kind;
        AppendRegionRecords(dest, buffer);
    }

    // One region: false stops the sweep.
    bool Region(i32 records) {
        const bool withContours = flags & kRegionAppendContours;
        bool inMemory = false;
        if (withContours && !SaveContours(records, inMemory)) return false;
        HatchQ2R(kRegionContoursFile, kRegionHatchFile, colour, params, error);
        const bool hatched = error == heNone && CorrIoState == 0;
        // Kept because appending the contours can clear CorrIoState when the destination has to be
        // created; the hatch's code is put back below unless a newer one is set.
        const i16 hatchState = CorrIoState;
        if (hatched) CopyFileBlocks(kRegionHatchFile, dest, true);
        if (withContours) AppendContours(inMemory, hatched);
        if (CorrIoState == 0) CorrIoState = hatchState;
        return error == heNone && CorrIoState == 0;
    }

    void Run() {
        const f64 minX = index.extent.min.x, maxX = index.extent.max.x;
        const f64 minY = index.extent.min.y, maxY = index.extent.max.y;
        f64 w = (maxX - minX) / kRegionGridCells, h = (maxY - minY) / kRegionGridCells;
        // Written as a negated comparison so that a negative or NaN width becomes the minimum as
        // well.
        if (!(w >= kRegionMinCell)) w = kRegionMinCell;
        if (!(h >= kRegionMinCell)) h = kRegionMinCell;
        CorrSetDrawMode(kDrawModeCopy, kRegionPenColour);
        CorrProgressBeginPart(index.count);
        // At most 21 rows and columns fit the extent; the counts also keep
        // far-off coordinates (where adding a cell changes nothing) finite.
        for (i32 row = 0; row <= kRegionGridCells; ++row) {
            const f64 top = maxY - row * h;
            if (!(top >= minY)) break;
            for (i32 col = 0; col <= kRegionGridCells; ++col) {
                const f64 left = minX + col * w;
                if (!(left <= maxX)) break;
                bool ok = true;
                i32 records = 0;
                // Stays on the cell until no contour qualifies. Each pass marks at least one
                // contour as done, so the loop ends.
                while (TakeRegion(left, top, left + w, top - h, ok, records)) {
                    if (!ok) return;
                    if (!Region(records)) return;
                }
            }
        }
    }
};

}  // namespace

// Tries the index first and sweeps the regions when it fits; only the code for too many contours
// leads on to the single pass, any other failure ends with an empty destination.
void HatchByRegions(const std::string& source, const std::string& dest, i16 colour, THatchParams& params, u8 flags,
                    u8& error) {
    CorrIoState = 0;
    error = heNone;
    TContourIndex index;
    i32 count = 0;
    {
        WorkFile src(source, kRegionRecordSize, CorrIoFamily::Guarded);
        bool indexed = src.Reset() && IndexContours(src, count, index);
        // Remembered before the destination is emptied, so that the reason for a failed index
        // survives that file operation.
        const i16 state = CorrIoState;
        MakeEmptyFile(dest);
        if (indexed) {
            TRegionSweep sweep{src, index, dest, colour, params, flags, error, 0, {}, {}};
            sweep.Run();
            // Run has no result: failures reach the caller through error and CorrIoState, so this
            // tidying also follows a sweep that stopped early.
            DeleteFileIfExists(kRegionContoursFile);
            DeleteFileIfExists(kRegionHatchFile);
            DeleteFileIfExists(kRegionSavedFile);
            return;
        }
        CorrIoState = state;
        if (state != kRegionTooManyContours) return;
    }
    // Too many contours for the index: one pass over the whole file.
    const bool withContours = flags & kRegionAppendContours;
    if (withContours) CopyFileBlocks(source, kRegionSavedFile, false);
    HatchQ2R(source, dest, colour, params, error);
    if (withContours) {
        CopyFileBlocks(kRegionSavedFile, dest, true);
        DeleteFileIfExists(kRegionSavedFile);
    }
    // The caller learns of the single pass even when it went well, but a real failure keeps its
    // own code.
    if (CorrIoState == 0) CorrIoState = kRegionTooManyContours;
}

}  // namespace quor
