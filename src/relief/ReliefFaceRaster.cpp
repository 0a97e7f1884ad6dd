/*
 * Turns four-sided faces into heights of a relief layer and smooths such a layer. A face is five
 * records whose successive pairs form four edges, so its outline closes when the fifth repeats the
 * first. Single faces and faces streamed from a work file both go through FaceScan, which steps
 * down the grid rows, intersects each with the edges and fills the layer between paired crossings.
 * The median filter is a separate pass that changes the layer in place.
 */
#include "relief/ReliefFaceRaster.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/PascalFile.h"
#include "relief/ContourFill.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/TriangleRaster.h"

namespace quor {

namespace {

constexpr i32 kFaceReadBlock = 4995;
// Retries after the first attempt; at a twentieth of a row each, a scan line moves down by half a
// row at most.
constexpr i32 kFaceNudgeTries = 10;
constexpr i32 kFaceEscEvery = 1000;
constexpr u8 kFaceStartKind = 11;

struct TFaceCrossing {
    f64 x, z;
};

// The crossings of the horizontal line y with the face's four edges;
// false when the line passes through a corner.
bool FaceCrossings(const TVectorRecord* p, f64 y, std::vector<TFaceCrossing>& out) {
    out.clear();
    // A line through a corner would meet two edges at one point and spoil the pairing, so it is
    // refused and the caller tries a slightly lower one.
    for (i32 k = 0; k < 5; ++k)
        if (f64(p[k].y) == y) return false;
    for (i32 k = 1; k < 5; ++k) {
        const f64 ya = p[k - 1].y, yb = p[k].y;
        // A level edge cannot cross the line, as its corners were just found not to lie on it;
        // skipping it also avoids a division by zero.
        if (yb - ya == 0) continue;
        const f64 t = (y - ya) / (yb - ya);
        if (t < 0 || t >= 1) continue;
        // Height is interpolated like x: an edge from (0, 0) with value 10 to (4, 8) with value 30
        // meets y = 2 at t = 0.25, giving x = 1 and z = 15.
        out.push_back({p[k - 1].x + t * (f64(p[k].x) - p[k - 1].x), p[k - 1].value + t * (f64(p[k].value) - p[k - 1].value)});
    }
    return true;
}

void FaceScan(TReliefRaster& layer, const TVectorRecord* p, std::vector<TFaceCrossing>& crossings, TFaceScan scan) {
    TExtent2D bounds{};
    bounds.min.x = bounds.max.x = p[0].x;
    bounds.min.y = bounds.max.y = p[0].y;
    for (i32 k = 1; k < 5; ++k) {
        // Packed records: their fields are read by value.
        const f32 x = p[k].x, y = p[k].y;
        if (x < bounds.min.x) bounds.min.x = x;
        if (x > bounds.max.x) bounds.max.x = x;
        if (y < bounds.min.y) bounds.min.y = y;
        if (y > bounds.max.y) bounds.max.y = y;
    }
    const TReliefHeader& h = layer.header;
    const f64 step = h.dy, nudge = f64(h.dy) / 20.0;
    // Written as a negation so that a NaN step is refused too; the loop below ends only with a
    // positive step.
    if (!(step > 0)) return;
    f64 first = 0, last = 0;
    if (scan == TFaceScan::FloatRangeFirstSpan) {
        f32 top = 0, bottom = 0;
        FloatScanRange(top, bottom, h, bounds);
        first = top;
        last = bottom;
    } else {
        GridScanRange(first, last, h, bounds);
    }
    const f64 lift = f64(0.1f * h.dy);
    for (f64 y = first; y >= last; y -= step) {
        f64 at = y;
        // A grid row on the face's top edge: its scan line, a tenth of a
        // row above it, misses the face; the row is scanned at the edge
        // (nudged into the face), so the top row of a grid of faces stays.
        if (scan == TFaceScan::GridRangeTwoSpans && at > f64(bounds.max.y) &&
            at - lift <= f64(bounds.max.y) + 1e-6 * step)
            at = bounds.max.y;
        bool ok = false;
        // Only at is nudged, never y, so the rows stay one step apart; the row filled is the one
        // SelectLayerRow gives for the nudged line.
        for (i32 attempt = 0; attempt <= kFaceNudgeTries; ++attempt, at -= nudge) {
            if (FaceCrossings(p, at, crossings) && crossings.size() % 2 == 0) {
                ok = true;
                break;
            }
        }
        if (!ok || crossings.size() < 2) continue;
        i32 rowIndex = 0;
        i16* row = SelectLayerRow(layer, rowIndex, at);
        // Spans pair neighbouring crossings, so these must run from left to right.
        std::sort(crossings.begin(), crossings.end(), [](const TFaceCrossing& a, const TFaceCrossing& b) { return a.x < b.x; });
        FillTriangleSpan(layer, row, f32(crossings[0].x), f32(crossings[1].x), f32(crossings[0].z), f32(crossings[1].z));
        // A face with a notch can be cut four times. Crossings at 1, 2, 5 and 6 fill 1..2 and 5..6
        // and leave the gap; the other scan fills the first pair alone.
        if (crossings.size() > 3 && scan == TFaceScan::GridRangeTwoSpans)
            FillTriangleSpan(layer, row, f32(crossings[2].x), f32(crossings[3].x), f32(crossings[2].z), f32(crossings[3].z));
    }
}

bool FaceFinite(const TVectorRecord* p) {
    for (i32 k = 0; k < 5; ++k)
        if (!std::isfinite(p[k].x) || !std::isfinite(p[k].y) || !std::isfinite(p[k].value)) return false;
    return true;
}

}  // namespace

void RasterizeFace(TReliefRaster& layer, const TVectorRecord* face, TFaceScan scan) {
    std::vector<TFaceCrossing> crossings;
    FaceScan(layer, face, crossings, scan);
}

// Gives the number of faces scanned, without those that hold a non-finite value. After Esc the
// faces already drawn stay in the layer and are counted.
i32 RasterizeFaceFile(std::string_view workName, TReliefRaster& layer) {
    TFile f;
    GuardedReset(f, workName, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return 0;
    const i64 total = sys::FileSize(f);
    ReliefProgressBegin(i32(std::min<i64>(total, 2147483647)));
    std::vector<TVectorRecord> buffer(std::size_t(kFaceReadBlock) + kFaceRecords);
    std::vector<TFaceCrossing> crossings;
    i32 have = 0, read = 0, faces = 0, seen = 0;
    i64 position = 0;
    bool atEnd = false;
    // The unread records are those from read up to have. They move to the front before more are
    // appended, so a face split between two reads becomes contiguous. Calls come only when less
    // than one face is unread, which leaves room for the read.
    auto refill = [&] {
        if (atEnd) return;
        if (read > 0) {
            std::move(buffer.begin() + read, buffer.begin() + have, buffer.begin());
            have -= read;
            read = 0;
        }
        i32 done = 0;
        GuardedBlockRead(f, buffer.data() + have, i32(buffer.size()) - have, done);
        if (done <= 0) atEnd = true;
        have += std::max(0, done);
        position += std::max(0, done);
    };
    for (;;) {
        // The next face start.
        for (;;) {
            if (read >= have) refill();
            if (read >= have) break;
            if (buffer[std::size_t(read)].kind == kFaceStartKind) break;
            ++read;
        }
        if (have - read < kFaceRecords) refill();
        if (have - read < 2) break;
        const i32 n = std::min(kFaceRecords, have - read);
        TVectorRecord p[kFaceRecords];
        // A face cut off by the end of the data is filled up with its last record: with three left
        // the corners are 0, 1, 2, 2, 2.
        for (i32 k = 0; k < kFaceRecords; ++k) p[k] = buffer[std::size_t(read + std::min(k, n - 1))];
        read += n;
        if (FaceFinite(p)) {
            FaceScan(layer, p, crossings, TFaceScan::GridRangeTwoSpans);
            ++faces;
        }
        // Refused faces count here as well, so progress and the Esc test go on through a run of
        // them.
        if (++seen % kFaceEscEvery == 0) {
            ReliefProgressShow(i32(std::min<i64>(position, 2147483647)));
            if (ReliefEscPressed()) break;
        }
        if (n < kFaceRecords) break;
    }
    GuardedClose(f);
    return faces;
}

// The first and last rows are filtered along the row only, the others also across rows; the first
// and last columns keep their values.
void MedianFilterLayer(TReliefRaster& layer) {
    if (CamError > 0) return;
    const i32 rows = layer.Rows(), cols = layer.Columns();
    if (cols < 3 || rows < 1) return;
    std::vector<i16> scratch(std::size_t(cols), 0);
    auto alongRow = [&](i16* row) {
        // The medians read the copy, since row[i - 1] has already been replaced when column i is
        // reached.
        std::copy(row, row + cols, scratch.begin());
        for (i32 i = 1; i < cols - 1; ++i) row[i] = MedianOfThree(scratch[std::size_t(i - 1)], scratch[std::size_t(i)], scratch[std::size_t(i + 1)]);
    };
    alongRow(layer.Row(0));
    for (i32 j = 1; j < rows - 1; ++j) {
        i16* row = layer.Row(j);
        // The row above is already filtered, the one below is not yet, so the result depends on
        // working from the top down.
        const i16* above = layer.Row(j - 1);
        const i16* below = layer.Row(j + 1);
        std::copy(row, row + cols, scratch.begin());
        for (i32 i = 1; i < cols - 1; ++i) {
            const i16 h = MedianOfThree(scratch[std::size_t(i - 1)], scratch[std::size_t(i)], scratch[std::size_t(i + 1)]);
            // With 3, 50, 4 along the row h is 4; with 10 above and 12 below the point becomes 10,
            // and the spike of 50 is gone.
            row[i] = MedianOfThree(above[i], h, below[i]);
        }
    }
    // The test keeps a layer of one row from being filtered twice.
    if (rows > 1) alongRow(layer.Row(rows - 1));
}

}  // namespace quor
