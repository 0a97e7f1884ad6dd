/*
 * Places parts one after another on a sheet kept as a grid of occupied cells, trying turned copies
 * of each part and keeping the copy with the lowest score. BuildNestParts comes first, since its
 * table tells NestingRun which records belong to a part. For a part the run then goes through
 * taking it from the table, offsetting its outline by way of temporary files, RasterisePart,
 * FindFirstFit, PlacementScore and AddPartToSheet. The sheet's rowLast and nextUsed mirror its
 * cells and stay right only while cells change through AddPartToSheet. CamError is shared by the
 * steps: a value above 0 ends the run, 0 or below lets it go on.
 */
#include "jobs/NestingRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "cycles/ContourThinning.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CorrectionInterface.h"

namespace quor {

namespace {

constexpr const char* kNestPartFile = "VekAR2.TMP";
// OffsetPartOutline also passes this name to RadiusCorrectToFile as the literal "VekAR3" without
// the extension, so the two must be changed together.
constexpr const char* kNestThinFile = "VekAR3.TMP";
constexpr const char* kNestOutlineFile = "VekAR10.TMP";
constexpr f32 kNestRoundAngle = 0.34906584f;
// Scanline attempts before a row is left without crossings.
constexpr int kNestScanAttempts = 11;

// Halves to the even neighbour, as the grid arithmetic wants.
f64 NestRound(f64 v) { return std::nearbyint(v); }

bool NestExtentFinite(const TExtent2D& e) {
    return std::isfinite(e.min.x) && std::isfinite(e.min.y) && std::isfinite(e.max.x) && std::isfinite(e.max.y);
}

// The old bound is the first argument on purpose: std::min and std::max then return it when the
// new coordinate is not a number, so such a point leaves the box as it was.
void NestGrowBox(TExtent2D& box, f32 x, f32 y) {
    // The extent is packed: its fields are read and written by value.
    const f32 x1 = box.min.x, y1 = box.min.y, x2 = box.max.x, y2 = box.max.y;
    box.min.x = std::min(x1, x);
    box.min.y = std::min(y1, y);
    box.max.x = std::max(x2, x);
    box.max.y = std::max(y2, y);
}

// Includes the renumbered kinds 201 and 202, so that a part's own records are shifted and turned
// together with the outline in front of them. Coordinates of other kinds are left alone.
bool NestPositionKind(u8 k) { return k == 10 || k == 11 || k == kNestPartLine || k == kNestPartMove; }

TExtent2D NestBoxOf(const std::vector<TVectorRecord>& recs, bool outlineOnly) {
    TExtent2D box;
    InitExtent2D(box);
    for (const TVectorRecord& r : recs) {
        const bool counts = outlineOnly ? (r.kind == 10 || r.kind == 11) : NestPositionKind(r.kind);
        if (counts) NestGrowBox(box, r.x, r.y);
    }
    return box;
}

void NestMoveRecords(std::vector<TVectorRecord>& recs, f32 dx, f32 dy) {
    for (TVectorRecord& r : recs) {
        if (!NestPositionKind(r.kind)) continue;
        r.x += dx;
        r.y += dy;
    }
}

// Last cell above 0 of a row, -1 when none.
i32 NestLastUsed(const u16* row, i32 columns) {
    for (i32 c = columns - 1; c >= 0; --c)
        if (row[c] > 0) return c;
    return -1;
}

// The spans of occupied cells of every part row, so that the fit test only
// looks where the part has cells.
struct TNestSpan {
    i32 row, from, to;
};

// Both ends of a span are inclusive: a row 0 0 100 100 0 100 gives the spans 2..3 and 5..5. Holes
// in the part produce no span, so another part's cells may lie there. A part without occupied
// cells gives an empty list and then fits at the first position tried.
std::vector<TNestSpan> NestPartSpans(const TNestGrid& part) {
    std::vector<TNestSpan> spans;
    for (i32 j = 0; j < part.rows; ++j) {
        const u16* p = part.Row(j);
        i32 k = 0;
        while (k < part.columns) {
            while (k < part.columns && p[k] == 0) ++k;
            if (k >= part.columns) break;
            const i32 from = k;
            while (k < part.columns && p[k] != 0) ++k;
            spans.push_back({j, from, k - 1});
        }
    }
    return spans;
}

// -1 when the part fits at (i, c); otherwise the column offset from which
// on the next position may fit: every offset up to it collides with the
// same sheet cell through the same span.
i32 NestCollisionSkip(const TNestGrid& sheet, const TNestGrid& part, const std::vector<TNestSpan>& spans, i32 i,
                      i32 c) {
    for (const TNestSpan& s : spans) {
        const u16* srow = sheet.Row(i + s.row) + c;
        const u16* prow = part.Row(s.row);
        // With a span starting at 2, c = 4 and a hit at k = 5, the occupied sheet cell is 9.
        // Offsets 5 to 7 would still cover it, so the result is 4 + 3 + 1 = 8, where the span
        // starts at 10.
        for (i32 k = s.from; k <= s.to; ++k)
            if (u32(srow[k]) + prow[k] > kNestCellLimit) return c + (k - s.from) + 1;
    }
    return -1;
}

// Works from right to left, carrying the nearest occupied column along. The value for "none" is
// the column count, at most 32768, which still fits 16 bits. For cells 0 100 0 the entries are 1 1
// 3.
void NestIndexRow(TNestGrid& g, i32 r) {
    const u16* cells = g.Row(r);
    u16* next = g.nextUsed.data() + std::size_t(r) * std::size_t(g.columns);
    u16 at = u16(g.columns);
    for (i32 c = g.columns - 1; c >= 0; --c) {
        if (cells[c] > 0) at = u16(c);
        next[c] = at;
    }
}

// The same as NestCollisionSkip through the sheet's index.
i32 NestIndexedSkip(const TNestGrid& sheet, const std::vector<TNestSpan>& spans, std::size_t& hint, i32 i, i32 c) {
    const std::size_t n = spans.size();
    for (std::size_t q = 0; q < n; ++q) {
        // Starts with the span that collided last time, as it often collides again one step
        // further on. The order affects only speed: a position fits only when all spans are free,
        // and no skip passes over a position that fits.
        const std::size_t idx = (hint + q) % n;
        const TNestSpan& s = spans[idx];
        const u16* next = sheet.nextUsed.data() + std::size_t(i + s.row) * std::size_t(sheet.columns);
        // The index stays inside the row because FindFirstFit keeps c + part.columns below
        // sheet.columns. For the same reason the "none" value, the column count, is greater than c
        // + s.to.
        const i32 x = next[c + s.from];
        if (x <= c + s.to) {
            hint = idx;
            return x - s.from + 1;
        }
    }
    return -1;
}

}  // namespace

void NestIndexSheet(TNestGrid& sheet) {
    // The equal sizes of nextUsed and cells are how FindFirstFit and AddPartToSheet recognise an
    // indexed grid. Part grids are left without an index and so don't pay for keeping one.
    sheet.nextUsed.assign(sheet.cells.size(), 0);
    for (i32 r = 0; r < sheet.rows; ++r) NestIndexRow(sheet, r);
}

f32 NestGridStep(f32 largerSide, i32 accuracy) {
    f64 d = 10.0;
    switch (accuracy) {
    case 1: d = 5.0; break;
    case 2: d = 10.0; break;
    case 3: d = 20.0; break;
    case 4: d = 50.0; break;
    case 5: d = 100.0; break;
    default: break;
    }
    if (!std::isfinite(largerSide) || largerSide <= 0) return 0.0f;
    // The larger side gets about 100 * d cells: a side of 1000 with accuracy 2 gives 1000 / 10 =
    // 100, a step of 1.00. A side of 4 gives 0.4, rounded to 0, and NewNestGrid refuses that step.
    return f32(NestRound(f64(largerSide) / d) / 100.0);
}

i32 NestTurnCount(i32 turning) {
    static constexpr i32 kTurns[] = {1, 2, 4, 8, 12, 18, 36};
    if (turning >= 1 && turning <= 7) return kTurns[turning - 1];
    return 4;
}

i32 NestStride(i32 stored) { return (stored >= 2 && stored <= 4) ? stored : 1; }

i32 NestStrideOfAccuracy(i32 accuracy) {
    switch (accuracy) {
    case 1:
    case 2: return 3;
    case 3: return 2;
    default: return 1;
    }
}

void ClampNestSettings(TNestSettings& s, i32 layerCount) {
    s.toolSlot = std::clamp(s.toolSlot, 0, 199);
    // The inner std::max keeps the upper bound from falling below 0, since std::clamp is undefined
    // when its bounds are reversed.
    s.targetLayer = std::clamp(s.targetLayer, 0, std::max(layerCount, 0));
    // Must come before the clamp, which would pass a NaN through unchanged.
    if (!std::isfinite(s.contourOffset)) s.contourOffset = 0.0f;
    s.contourOffset = std::clamp(s.contourOffset, -99.999f, 99.999f);
    if (!std::isfinite(s.margin)) s.margin = 0.0f;
    s.margin = std::clamp(s.margin, 0.0f, 100.0f);
    s.turning = std::clamp(s.turning, 1, 7);
    s.accuracy = std::clamp(s.accuracy, 1, 4);
    // The stored stride is overwritten, and only after accuracy has been brought into its range,
    // since it is derived from it.
    s.stride = NestStrideOfAccuracy(s.accuracy);
    s.plateMode = std::clamp(s.plateMode, 1, 4);
    s.partOrder = std::clamp(s.partOrder, 1, 3);
}

bool NewNestGrid(TNestGrid& grid, const TExtent2D& extent, f32 step) {
    // Cleared before the checks, so a refused grid has 0 rows, which SheetUsage reports as 100
    // percent.
    grid = TNestGrid{};
    // Written as a negated comparison so that a NaN step is refused too.
    if (!(step > 0.0f) || !NestExtentFinite(extent)) {
        CamError = kNestGridTooLarge;
        return false;
    }
    const f64 w = std::max(0.0, f64(extent.max.x) - extent.min.x);
    const f64 h = std::max(0.0, f64(extent.max.y) - extent.min.y);
    // The small deduction absorbs division noise: a quotient of 100.0000000001 gives 100 cells,
    // not 101.
    const f64 cols = std::ceil(w / step - 1e-9);
    const f64 rows = std::ceil(h / step - 1e-9);
    if (cols > kNestGridMaxCells || rows > kNestGridMaxCells) {
        CamError = kNestGridTooLarge;
        return false;
    }
    grid.columns = std::max(i32(cols), 1);
    grid.rows = std::max(i32(rows), 1);
    grid.step = step;
    grid.x0 = extent.min.x;
    grid.y0 = extent.min.y;
    grid.cells.assign(std::size_t(grid.rows) * std::size_t(grid.columns), 0);
    grid.rowLast.assign(std::size_t(grid.rows), -1);
    TReliefHeader& hd = grid.header;
    hd.kind = kReliefKindI16;
    hd.subKind = 0;
    // A full 32768 is stored as 0 in the header, so code in need of the size has to read grid.rows
    // and grid.columns.
    hd.rows = u16(grid.rows == kNestGridMaxCells ? 0 : grid.rows);
    hd.columns = u16(grid.columns == kNestGridMaxCells ? 0 : grid.columns);
    hd.zmin = 0;
    hd.zmax = 200;
    hd.dx = step;
    hd.dy = step;
    hd.dz = 0.001f;
    hd.x0 = grid.x0;
    hd.y0 = grid.y0;
    hd.z0 = 0;
    hd.zminMm = 0;
    hd.zmaxMm = 1.0f;
    hd.name = "Nesting";
    return true;
}

void ScanlineCrossings(const TVectorRecord* recs, i32 count, f32 y, f32 shift, std::vector<f32>& xs) {
    for (int attempt = 0; attempt < kNestScanAttempts; ++attempt) {
        xs.clear();
        const f32 ys = y - f32(attempt) * shift;
        // The loop below starts at 1 and looks at the end of each segment, so the first record
        // needs its own test.
        bool bad = count > 0 && recs[0].y == ys;
        for (i32 k = 1; k < count && !bad; ++k) {
            const TVectorRecord& b = recs[k];
            if (b.y == ys) {
                bad = true;
                break;
            }
            // A record of another kind, such as a move, draws no segment, so two contours are not
            // joined by a false edge. The vertex test above still applies to it.
            if (b.kind != 10) continue;
            const TVectorRecord& a = recs[k - 1];
            if (a.y == b.y) continue;
            const f64 t = (f64(ys) - a.y) / (f64(b.y) - a.y);
            if (t > 0.0 && t < 1.0) xs.push_back(f32(a.x + t * (f64(b.x) - a.x)));
        }
        // Closed contours are crossed an even number of times. An odd count would pair an inside
        // edge with an outside one and fill the wrong cells, so the line is tried again lower
        // down.
        if (!bad && xs.size() % 2 == 0) return;
    }
    xs.clear();
}

// Crossings 10, 8, 3 and 1 with step 1 and x0 = 0 fill cells 8..10 and 1..3 and leave 4..7 free.
// Both ends are rounded and inclusive, then cut to the grid. Cells are set, not added to, so two
// spans sharing a cell still leave it at 100.
void FillCrossingPairs(TNestGrid& grid, i32 row, std::vector<f32>& xs) {
    // Largest first; pairs of neighbours in that order are the inside spans.
    std::sort(xs.begin(), xs.end(), [](f32 a, f32 b) { return a > b; });
    u16* cells = grid.Row(row);
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        const f64 from = NestRound((f64(xs[k + 1]) - grid.x0) / grid.step);
        const f64 to = NestRound((f64(xs[k]) - grid.x0) / grid.step);
        if (from > grid.columns - 1 || to < 0) continue;
        const i32 a = i32(std::max(from, 0.0));
        const i32 b = i32(std::min(to, f64(grid.columns - 1)));
        for (i32 c = a; c <= b; ++c) cells[c] = kNestCellFull;
    }
}

bool RasterisePart(TNestGrid& grid, const TVectorRecord* recs, i32 outlineCount, const TExtent2D& box) {
    // A closed triangle takes four records, a move and three lines. With fewer the grid stays
    // blank and the call still succeeds.
    if (outlineCount < 4) return true;
    const f64 s = grid.step;
    auto rowOf = [&](f64 y) { return i32(std::clamp(NestRound((y - grid.y0) / s), 0.0, f64(grid.rows - 1))); };
    // Scanlines run a tenth of a step above the row positions, which keeps them off vertices lying
    // exactly on the grid. For height 10 and step 1 there are 10 rows, and the lines are 9.1, 8.1
    // down to 0.1.
    const f64 first = grid.y0 + rowOf(box.max.y) * s + s / 10.0;
    f64 last = std::max(f64(box.min.y) - s / 10.0, f64(grid.y0) - s / 10.0);
    // A box that begins above the grid is scanned with a single line.
    if (last > grid.y0 + grid.rows * s) last = first;
    std::vector<f32> xs;
    xs.reserve(64);
    for (f64 y = first; y >= last; y -= s) {
        // Ten retries of a twentieth lower the line by at most half a step, from 9.1 to 8.6 for
        // step 1. The crossings still go into the row of the unshifted y.
        ScanlineCrossings(recs, outlineCount, f32(y), f32(s / 20.0), xs);
        if (!xs.empty()) FillCrossingPairs(grid, rowOf(y), xs);
        if (KernelEscPressed()) {
            CamError = 1;
            return false;
        }
    }
    return true;
}

bool FindFirstFit(const TNestGrid& sheet, const TNestGrid& part, i32 stride, i32& row, i32& column) {
    // The part must be smaller than the sheet in both directions, as the last row and column stay
    // free. On 100 columns a part of 30 gets 69 as its last offset and covers 69..98.
    if (part.rows >= sheet.rows || part.columns >= sheet.columns) return false;
    stride = std::max(stride, 1);
    const std::vector<TNestSpan> spans = NestPartSpans(part);
    const i32 lastColumn = sheet.columns - part.columns - 1;
    const bool indexed = sheet.nextUsed.size() == sheet.cells.size() && !sheet.cells.empty();
    std::size_t hint = 0;
    for (i32 i = 0; i <= sheet.rows - part.rows - 1; ++i) {
        i32 c = 0;
        while (c <= lastColumn) {
            const i32 next = indexed ? NestIndexedSkip(sheet, spans, hint, i, c)
                                     : NestCollisionSkip(sheet, part, spans, i, c);
            if (next < 0) {
                row = i;
                column = c;
                return true;
            }
            // The next offset on the stride at or beyond the first that may fit.
            c = ((next + stride - 1) / stride) * stride;
        }
    }
    return false;
}

i64 PlacementScore(const TNestGrid& sheet, const TNestGrid& part, i32 row, i32 column) {
    const bool cached = i32(sheet.rowLast.size()) == sheet.rows;
    i64 score = 0;
    for (i32 r = 0; r < sheet.rows; ++r) {
        i32 last = cached ? sheet.rowLast[std::size_t(r)] : NestLastUsed(sheet.Row(r), sheet.columns);
        if (r >= row && r < row + part.rows) {
            const i32 p = NestLastUsed(part.Row(r - row), part.columns);
            // Only the part's own last occupied column counts, not its grid width, so a slanted
            // edge scores better than its box would.
            if (p >= 0) last = std::max(last, column + p);
        }
        // An empty row has -1 and must count as 0, or it would lower the sum.
        score += std::max(last, 0);
    }
    return score;
}

void AddPartToSheet(TNestGrid& sheet, const TNestGrid& part, i32 row, i32 column) {
    const bool cached = i32(sheet.rowLast.size()) == sheet.rows;
    for (i32 j = 0; j < part.rows && row + j < sheet.rows; ++j) {
        u16* s = sheet.Row(row + j) + column;
        const u16* p = part.Row(j);
        const i32 n = std::min(part.columns, sheet.columns - column);
        // The sum is capped at 65535 instead of wrapping, since a wrapped cell could look free
        // again.
        for (i32 k = 0; k < n; ++k) s[k] = u16(std::min<u32>(u32(s[k]) + p[k], 0xFFFFu));
        // Has to follow the change of the cells, because the index is rebuilt from them.
        if (sheet.nextUsed.size() == sheet.cells.size()) NestIndexRow(sheet, row + j);
        if (cached) {
            const i32 last = NestLastUsed(p, n);
            if (last >= 0) {
                i32& rl = sheet.rowLast[std::size_t(row + j)];
                rl = std::max(rl, column + last);
            }
        }
    }
}

f32 SheetUsage(const TNestGrid& sheet) {
    if (sheet.rows <= 0) return 100.0f;
    // Looks for the highest occupied row: row 149 of 200 gives 75 percent. An empty sheet counts
    // as 100, so AdjustPlateSize does not shrink a plate because of it.
    for (i32 r = sheet.rows - 1; r >= 0; --r)
        if (NestLastUsed(sheet.Row(r), sheet.columns) >= 0) return f32(r + 1) / f32(sheet.rows) * 100.0f;
    return 100.0f;
}

namespace {

i32 NestTakeLargest(std::vector<TNestPart>& parts, i32 last, int field) {
    i32 best = -1;
    f32 value = 0.0f;
    const i32 n = std::min(last, i32(parts.size()) - 1);
    for (i32 k = 0; k <= n; ++k) {
        const TNestPart& p = parts[std::size_t(k)];
        if (p.toPlace != 1) continue;
        // The table is packed: the value is read by copy.
        const f32 v = field == 0 ? f32(p.area) : field == 1 ? f32(p.width) : f32(p.height);
        if (v > value) {
            value = v;
            best = k;
        }
    }
    // Clearing the flag here uses up one part per pass of the run's loop, which is what makes the
    // loop end.
    if (best >= 0) parts[std::size_t(best)].toPlace = 0;
    return best;
}

}  // namespace

i32 TakeLargestArea(std::vector<TNestPart>& parts, i32 last) { return NestTakeLargest(parts, last, 0); }
i32 TakeLargestWidth(std::vector<TNestPart>& parts, i32 last) {
    return NestTakeLargest(parts, last, 1);
}
i32 TakeLargestHeight(std::vector<TNestPart>& parts, i32 last) {
    return NestTakeLargest(parts, last, 2);
}

i32 BuildNestParts(std::vector<TVectorRecord>& recs, std::vector<TNestPart>& parts) {
    parts.clear();
    i32 index = -1;
    TNestPart cur;
    InitExtent2D(cur.box);
    cur.first = -1;
    auto close = [&]() {
        // Returning without resetting cur is what joins a short group to the next one. Its own
        // slot stays blank with count 0 and toPlace 0. A short group at the end of the file has no
        // successor and is not placed, though the returned index still covers its slot.
        if (index < 0 || cur.count < 3) return;
        TNestPart& p = parts[std::size_t(index)];
        p = cur;
        p.width = cur.box.max.x - cur.box.min.x;
        p.height = cur.box.max.y - cur.box.min.y;
        p.area = p.width * p.height;
        p.toPlace = 1;
        cur = TNestPart{};
        InitExtent2D(cur.box);
        cur.first = -1;
    };
    for (std::size_t k = 0; k < recs.size(); ++k) {
        TVectorRecord& r = recs[k];
        if (r.kind == 12) r.kind = 10;
        if (r.kind == 10 || r.kind == 11) {
            if (cur.first < 0) cur.first = i32(k);
            NestGrowBox(cur.box, r.x, r.y);
            ++cur.count;
        } else if (r.kind == 128) {
            close();
            // The table is left partly filled here, so a caller must check for -2 before using it.
            if (index + 1 >= kNestPartCapacity) return -2;
            ++index;
            parts.resize(std::size_t(index) + 1);
            parts[std::size_t(index)] = TNestPart{};
        }
    }
    close();
    return index;
}

// Needed before each further run with the same table, because a run clears the flags. Slots with
// fewer than three records are blank and stay out.
void ResetNestParts(std::vector<TNestPart>& parts, i32 last) {
    for (i32 k = 0; k <= last && k < i32(parts.size()); ++k)
        if (parts[std::size_t(k)].count >= 3) parts[std::size_t(k)].toPlace = 1;
}

bool OffsetPartOutline(const std::vector<TVectorRecord>& part, f32 g, std::vector<TVectorRecord>& outline) {
    outline.clear();
    if (!WriteRecordsAside(kNestPartFile, 13, part.data(), i64(part.size()), false)) {
        if (CamError <= 0) CamError = kNestOutlineTooShort;
        return false;
    }
    CopyThinnedVectorFile(kNestPartFile, kNestThinFile, 0, 0.01f, g, -2.0f, 0.0001f);
    const f32 ag = std::fabs(g);
    f32 t = CorrectionTolerance(LayoutLimits, ag);
    // The tolerance is kept at least 0.03 above the gap; for a gap of 7 that is 7.03.
    t = std::max(t, ag + 0.03f);
    CamError = -2;
    CreateEmptyFile(kNestOutlineFile);
    const u8 outward = g >= 0 ? 1 : 0;
    RadiusCorrectFile(kNestThinFile, outward, t, kNestRoundAngle, f32(kPi));
    if (CamError <= 0) RadiusCorrectToFile("VekAR3", kNestOutlineFile, outward, t, ag, 0.0f, 0, -1, 1);
    if (CamError > 0) return false;
    std::vector<TVectorRecord> all;
    if (!ReadWholeFile(kNestOutlineFile, all)) {
        CamError = kNestOutlineTooShort;
        return false;
    }
    for (TVectorRecord r : all) {
        // ScanlineCrossings counts only segments ending in kind 10, so a kind 12 left here would
        // open a hole in the contour.
        if (r.kind == 12) r.kind = 10;
        if (r.kind == 10 || r.kind == 11) outline.push_back(r);
    }
    if (outline.size() <= 2) {
        CamError = kNestOutlineTooShort;
        return false;
    }
    // Success comes back as a negative CamError, which the loop in NestingRun treats as go on.
    if (CamError == 0) CamError = -2;
    return true;
}

void AdjustPlateSize(i32 plateMode, bool trialFailed, TPlateStep& p) {
    // Once the plate has been shrunk, a failed trial no longer enlarges it, so growing and
    // shrinking cannot alternate forever. Setting used to 101 below also keeps the shrink step out
    // of the same call.
    if (trialFailed && !p.shrunk) {
        if (plateMode == 2) {
            p.width *= 1.12f;
            p.height *= 1.12f;
        } else if (plateMode == 3) {
            p.width *= 1.25f;
        } else {
            p.height *= 1.25f;
        }
        p.used = 101.0f;
        ++p.adjustments;
    }
    // Shrinking aims at 94, just above the limit of 93, so the same layout would not trigger it
    // again. In mode 4 a used height of 47 gives f = 0.5 and halves the height.
    if (p.used < 93.0f) {
        p.shrunk = true;
        const f32 f = p.used / 94.0f;
        // Both sides change, so each takes the square root and the area shrinks by f: for f = 0.5
        // each side is multiplied by about 0.707.
        if (plateMode == 2) {
            p.width *= std::sqrt(f);
            p.height *= std::sqrt(f);
        } else if (plateMode == 3) {
            p.width *= f;
        } else {
            p.height *= f;
        }
        ++p.adjustments;
    }
}

void NestingRun(TNestSettings settings, f32 toolRadius, std::vector<TVectorRecord>& groupRecs,
                std::vector<TNestPart>& parts, const std::string& output, i16 colour, f32& usedHeight,
                const TExtent2D& sheetArea, i32 lastPart, f32 largerPlateSide, const TNestRunIo& io) {
    usedHeight = 100.0f;
    const f32 step = NestGridStep(largerPlateSide, settings.accuracy);
    // The offset is raised to at least one cell, which also replaces a negative one. Radius 3 and
    // offset 1 then give a gap of 7.
    if (settings.contourOffset < step) settings.contourOffset = step;
    const f32 g = 2.0f * toolRadius + settings.contourOffset;
    if (!std::isfinite(g) || g > 100.0f) CamError = kNestGapTooWide;
    const i32 turns = NestTurnCount(settings.turning);
    const i32 stride = NestStride(settings.stride);
    TNestGrid sheet;
    if (CamError <= 0 && NewNestGrid(sheet, sheetArea, step)) NestIndexSheet(sheet);
    if (CamError > 0) {
        usedHeight = SheetUsage(sheet);
        return;
    }
    CamError = 0;
    KernelProgressBeginPart(lastPart + 1);
    const TNestOutlineProc outlineOf = io.outline ? io.outline : OffsetPartOutline;
    std::vector<TVectorRecord> partRecs, outline, work, best;
    i32 taken = 0;
    while (CamError < 1) {
        KernelProgressShow(taken);
        i32 k = -1;
        if (settings.partOrder == 2) k = TakeLargestWidth(parts, lastPart);
        else if (settings.partOrder == 3) k = TakeLargestHeight(parts, lastPart);
        else k = TakeLargestArea(parts, lastPart);
        if (k < 0) break;
        ++taken;
        const TNestPart& part = parts[std::size_t(k)];
        partRecs.clear();
        // Counts the collected records instead of taking a fixed range, because a part joined from
        // a short group has a kind-128 record between its points.
        for (i32 r = part.first; r < i32(groupRecs.size()) && i32(partRecs.size()) < part.count; ++r) {
            const TVectorRecord& rec = groupRecs[std::size_t(r)];
            if (rec.kind == 10 || rec.kind == 11) partRecs.push_back(rec);
        }
        // The outline, then the part's own records behind it.
        if (!outlineOf(partRecs, g, outline)) {
            if (CamError <= 0) CamError = kNestOutlineTooShort;
            break;
        }
        const i32 outlineCount = i32(outline.size());
        std::vector<TVectorRecord> base = outline;
        for (TVectorRecord r : partRecs) {
            // The new kinds keep the part's own contour out of the outline box and mark which
            // records to restore on output.
            if (r.kind == 10) r.kind = kNestPartLine;
            else if (r.kind == 11) r.kind = kNestPartMove;
            base.push_back(r);
        }
        {
            const TExtent2D ob = NestBoxOf(base, true);
            NestMoveRecords(base, -ob.min.x, -ob.min.y);
        }
        bool found = false;
        // A score stays below this start value: 32768 rows times the last column 32767 is
        // 1073709056, about half of it.
        i64 bestScore = std::numeric_limits<i32>::max();
        i32 bestRow = 0, bestColumn = 0;
        TNestGrid bestGrid;
        for (i32 i = 0; i < turns; ++i) {
            work = base;
            // Orientation 0 skips the rotation and so keeps its coordinates free of rounding. With
            // 12 turns, i = 1 is 30 degrees.
            if (i > 0) {
                const f64 angle = f64(i) * (360.0 / turns) * (kPi / 180.0);
                const f64 ca = std::cos(angle), sa = std::sin(angle);
                for (TVectorRecord& r : work) {
                    if (!NestPositionKind(r.kind)) continue;
                    const f64 x = r.x, y = r.y;
                    r.x = f32(x * ca - y * sa);
                    r.y = f32(x * sa + y * ca);
                }
                // Turning about the origin moves points to negative coordinates, so the copy is
                // shifted back until its box starts at 0, 0.
                const TExtent2D wb = NestBoxOf(work, false);
                NestMoveRecords(work, -wb.min.x, -wb.min.y);
            }
            const TExtent2D box = NestBoxOf(work, false);
            TNestGrid grid;
            // A failure here or in RasterisePart sets CamError, so the check after the loop ends
            // the run before "no place" can be reported. A turn that merely finds no position goes
            // on to the next one.
            if (!NewNestGrid(grid, box, step)) break;
            if (!RasterisePart(grid, work.data(), outlineCount, box)) break;
            i32 row = 0, column = 0;
            if (!FindFirstFit(sheet, grid, stride, row, column)) continue;
            const i64 score = PlacementScore(sheet, grid, row, column);
            // Strictly less, so the earlier orientation wins a tie.
            if (score < bestScore) {
                found = true;
                bestScore = score;
                bestRow = row;
                bestColumn = column;
                bestGrid = std::move(grid);
                best = work;
            }
        }
        if (CamError > 0) break;
        if (!found) {
            CamError = kNestNoPlace;
            break;
        }
        // A placement in column 0 scores 0 and is a placement all the same.
        AddPartToSheet(sheet, bestGrid, bestRow, bestColumn);
        // Turns cells back into plate coordinates: with the sheet at 0, margin 3, step 0.5 and
        // column 40 the part moves to x = 23.
        NestMoveRecords(best, sheetArea.min.x + settings.margin + f32(bestColumn) * step,
                        sheetArea.min.y + settings.margin + f32(bestRow) * step);
        if (io.drawPart) io.drawPart(best, colour);
        if (!output.empty()) {
            std::vector<TVectorRecord> out;
            out.reserve(best.size());
            // Starts behind the outline, which served only for the fit, and gives the part's own
            // records their kinds 10 and 11 back.
            for (std::size_t r = std::size_t(outlineCount); r < best.size(); ++r) {
                TVectorRecord rec = best[r];
                if (rec.kind == kNestPartLine) rec.kind = 10;
                else if (rec.kind == kNestPartMove) {
                    rec.kind = 11;
                    rec.value = 0.0f;
                }
                out.push_back(rec);
            }
            // A failed write that left CamError at 0 or below is turned into 1, so the run cannot
            // pass as completed.
            if (!WriteRecordsAside(output, 13, out.data(), i64(out.size()), true)) {
                if (CamError <= 0) CamError = 1;
                break;
            }
        }
        if (KernelEscPressed()) CamError = 1;
    }
    // Also reached after an error or Esc, so the value then describes the parts placed up to that
    // point.
    usedHeight = SheetUsage(sheet);
}

}  // namespace quor
