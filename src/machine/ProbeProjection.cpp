/*
 * Measures the workpiece surface for each block of a job and rewrites the block's paths so that
 * their depths follow it. ScanJobBlocks first copies the job and lists its blocks and profiles;
 * ProbeAndProjectBlocks then takes the blocks in turn, probing either grid points under the paths
 * or points along a profile line. The measured depths become a surface function, and
 * WriteProjectedBlock adds its value to the programmed depth along each segment. MachineErrorState
 * and CamError carry failures between these steps, so the order in which they are cleared, saved
 * and restored matters. Finished blocks are appended to one output file.
 */
#include "machine/ProbeProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/geometry/CubicSmoothing.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/MachinePositions.h"
#include "machine/SurfaceProbing.h"
#include "machine/ZrkDriver.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"

namespace quor {

namespace {

// The count is cast to u16 for BlockRead, so it must stay within 65535.
constexpr i32 kProjReadBlock = 5000;
// Steps of one segment at most: a segment longer than this many steps is
// divided coarser (only damaged records come near it).
constexpr i64 kProjMaxSteps = 100000;
// Points closer than this to a grid line mark only that line.
constexpr f64 kProjSnap = 0.05;
// Texts the projection shows through its view.
constexpr i16 kMsgProjDataError = 27246, kMsgProjPolyline = 27247, kMsgProjNoProbe = 27255,
              kMsgProjTooManyPoints = 27256, kMsgProjGridTooLarge = 27250;

// Both kinds draw a line to their point. Kind 12 brings its own depth in value, while kind 10 is
// cut at the depth set by the last kind 156 record.
bool ProjIsLine(u8 kind) { return kind == 10 || kind == 12; }

void ProjError(const TProjectionView& view, i16 message) {
    if (view.error) view.error(message);
}

// Reads records first..last of a file.
bool ProjReadRange(const std::string& name, i32 first, i32 last, std::vector<TVectorRecord>& out) {
    // An empty range is a success without records.
    out.clear();
    if (last < first) return true;
    // The caller's CamError is set aside so that errors of these file calls can be recognised, and
    // is put back at the end; a failure is told by the return value alone.
    const i32 before = CamError;
    CamError = 0;
    TFile f;
    Assign(f, name);
    Reset(f, 13, 0);
    bool ok = f.IsOpen() && CamError <= 0;
    if (ok) {
        out.resize(std::size_t(last - first + 1));
        Seek(f, first);
        i32 got = 0;
        BlockRdL(f, out.data(), i32(out.size()), got);
        // A short read is a failure. The list then still has its full length, so its contents must
        // not be used after false.
        ok = got == i32(out.size()) && CamError <= 0;
        Close(f);
    }
    CamError = before;
    return ok;
}

// An empty list succeeds without a write, because a block may leave no records.
bool ProjAppend(TFile& f, const std::vector<TVectorRecord>& records) {
    if (records.empty()) return true;
    i32 done = 0;
    BlockWrL(f, records.data(), i32(records.size()), done);
    return done == i32(records.size());
}

// These two adapters give both surfaces the same signature. The untyped pointer must point to the
// type that the chosen function casts to.
f32 ProjGridDepth(const void* s, f32 x, f32 y) { return SurfaceDepthAt(*static_cast<const TProbeGrid*>(s), x, y); }
f32 ProjProfileDepth(const void* s, f32 x, f32 y) {
    return ProfileDepthAt(*static_cast<const TDepthProfile*>(s), x, y);
}

// The grid as the working relief "TastRel" (rows reversed: the top row first).
void ProjSaveGridRelief(const TProbeGrid& g) {
    TReliefRaster raster;
    i16 lo = 32767, hi = -32768;
    for (i16 v : g.cells) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    InitReliefHeader(raster.header, g.rows, g.columns, lo, hi, g.step, g.step, g.dz, g.x0, g.y0, 0, kProbeGridName);
    // Without rows the relief is not saved; the projected records have been formed by then and do
    // not depend on it.
    if (!AllocLayerRows(raster)) return;
    for (i32 r = 0; r < g.rows; ++r)
        std::copy_n(&g.cells[std::size_t(r) * std::size_t(g.columns)], g.columns, raster.Row(r));
    WriteReliefRecord(raster, CurrentReliefFile, true);
    FreeLayer(raster);
}

// Grid mode for one block. False when the work ends (machine error, Esc,
// limits); the block is then not written.
TProjectionEnd ProjBlockOnGrid(TMachineSetup& setup, TProbeLimits& limits, const std::string& jobCopy,
                               const TProbeBlockEntry& b, bool probe, std::vector<TVectorRecord>& out,
                               const TProjectionView& view) {
    std::vector<TVectorRecord> block;
    if (!ProjReadRange(jobCopy, b.first, b.last, block)) return TProjectionEnd::FileFailed;
    // Cleared so that a value other than 0 after GridProbePoints means Esc; the empty list
    // returned then could also come from a block without lines.
    CamError = 0;
    TProbeGrid grid;
    if (!BuildProbeGrid(block, limits.ResolutionX, grid)) {
        ProjError(view, kMsgProjGridTooLarge);
        CamError = 1;
        return TProjectionEnd::Stopped;
    }
    std::vector<TProbePoint> points = GridProbePoints(block, grid, view);
    if (CamError != 0) return TProjectionEnd::Stopped;
    // The number of points is checked before the machine moves at all.
    if (i32(points.size()) > kProbePointLimit) {
        ProjError(view, kMsgProjTooManyPoints);
        CamError = 1;
        return TProjectionEnd::Stopped;
    }
    // Without probing, the points keep depth 0 and the projection leaves the programmed depths
    // unchanged.
    if (probe) {
        const i32 n = ProbePointList(setup, limits, points, view);
        if (MachineErrorState != 0) return TProjectionEnd::MachineError;
        // A count above 0 also proves that the list has a last element.
        if (n > 0) StoreLastPosition(setup, points.back().x, points.back().y);
    }
    FillProbeGrid(grid, points);
    if (!WriteProjectedBlock(block, &grid, ProjGridDepth, grid.step, false, out)) return TProjectionEnd::Stopped;
    ProjSaveGridRelief(grid);
    return TProjectionEnd::Written;
}

// Takes the depth from one probed line instead of a grid: each probed point is reduced to its
// distance from the reference point, and that depth then holds all round the reference at the same
// distance. The entry p indexes profilePoints, whereas b counts records in the job copy.
TProjectionEnd ProjBlockByProfile(TMachineSetup& setup, TProbeLimits& limits, const std::string& jobCopy,
                                  const TProbeJobTables& tables, const TProbeBlockEntry& b,
                                  const TProbeBlockEntry& p, bool probe, const TExtent2D& window, f32 profileStep,
                                  f32& surfaceOffset, std::vector<TVectorRecord>& out, const TProjectionView& view) {
    const std::vector<TVectorRecord> polyline(tables.profilePoints.begin() + p.first,
                                              tables.profilePoints.begin() + p.last + 1);
    std::vector<TProbePoint> points;
    bool moreContours = false;
    f64 spacing = 0;
    const bool usable = ResampleProfile(polyline, limits.ResolutionX, points, moreContours, spacing);
    // A second contour is only reported and the work goes on; a line that cannot be divided ends
    // it.
    if (moreContours || !usable) ProjError(view, kMsgProjPolyline);
    if (!usable) return TProjectionEnd::BadProfile;
    if (probe) {
        ProbePointList(setup, limits, points, view);
        if (MachineErrorState != 0) return TProjectionEnd::MachineError;
        // ResampleProfile returns true only with at least one point, so back() is valid here.
        StoreLastPosition(setup, points.back().x, points.back().y);
    }
    f32 m = 0;
    // The minimum starts at 0, so the offset is 0 or negative. Depths of 1.5 and 2 leave 0; depths
    // of -0.3 and 2 give -0.3, which makes the profile depths 0 and 2.3 in the end.
    for (const TProbePoint& q : points) m = std::min(m, q.depth);
    surfaceOffset = m;
    TDepthProfile profile;
    profile.refX = limits.ReferenceX;
    profile.refY = limits.ReferenceY;
    profile.window = window;
    std::vector<TVectorRecord> chain;
    chain.reserve(points.size());
    for (const TProbePoint& q : points)
        chain.push_back(MakeRecord(12, f32(std::hypot(f64(q.x) - profile.refX, f64(q.y) - profile.refY)), m - q.depth));
    // How many times the chain fits into the point limit. Below 2 there is no room for added
    // points and the probed ones are used as they are. The chain is not empty here, so the
    // division is valid.
    const int factor = kProfilePointLimit / int(chain.size());
    if (factor >= 2 && chain.size() >= 2) {
        profile.points.resize(std::size_t(kProfilePointLimit));
        i16 n = 0;
        SmoothPointChain(chain.data(), int(chain.size()), factor, n, profile.points.data(), kProfilePointLimit);
        // The count is signed; a negative one would turn into a huge size.
        profile.points.resize(std::size_t(std::max<i16>(n, 0)));
    } else {
        profile.points = chain;
    }
    std::vector<TVectorRecord> block;
    if (!ProjReadRange(jobCopy, b.first, b.last, block)) return TProjectionEnd::FileFailed;
    if (!WriteProjectedBlock(block, &profile, ProjProfileDepth, profileStep, true, out)) return TProjectionEnd::Stopped;
    return TProjectionEnd::Written;
}

}  // namespace

// Splits the value of a kind 157 record. From kProfileRoleFrom on it marks a profile, and the
// excess is its group; below that it is a normal block with the group in the hundreds and the
// station in the rest, so that 305, read this way, gives group 3 and station 5. NaN and negative
// values count as 0.
bool ProbeBlockRole(f32 value, i16& group, i16& station) {
    // Clamped before the cast, because converting a float outside the integer's range is
    // undefined.
    const i32 v = std::isfinite(value) ? i32(std::clamp(value, -1e6f, 1e6f)) : 0;
    if (v >= kProfileRoleFrom) {
        group = i16(std::min(v - kProfileRoleFrom, 32767));
        station = 0;
        return false;
    }
    const i32 a = std::max(v, 0);
    group = i16(a / 100);
    station = i16(a % 100);
    return true;
}

// Copies the job and collects its tables in a single pass. The copy has the same number of records
// in the same order, so the block entries are valid as positions in it. Only on success does
// jobFile change to the copy's name.
bool ScanJobBlocks(std::string& jobFile, TProbeJobTables& tables) {
    tables = TProbeJobTables{};
    std::string copy;
    BackupFileName(jobFile, copy);
    const i32 before = CamError;
    CamError = 0;
    TFile in, out;
    Assign(in, jobFile);
    Reset(in, 13, 0);
    bool ok = in.IsOpen() && CamError <= 0;
    if (ok) {
        Assign(out, copy);
        Rewrite(out, 13);
        ok = out.IsOpen() && CamError <= 0;
    }
    std::vector<TVectorRecord> buf(static_cast<std::size_t>(kProjReadBlock));
    // index runs on across the read buffers, since a block may begin in one and end in another.
    i32 index = 0, start = -1, profileStart = 0;
    bool normal = true, inBlock = false;
    i16 group = 0;
    while (ok) {
        u16 got = 0;
        BlockRead(in, buf.data(), u16(kProjReadBlock), got);
        if (CamError > 0) ok = false;
        for (u16 k = 0; ok && k < got; ++k, ++index) {
            TVectorRecord& r = buf[k];
            switch (r.kind) {
            // A block counts as normal and of group 0 until a kind 157 record says otherwise.
            case 1:
                start = index;
                inBlock = true;
                normal = true;
                group = 0;
                // All profiles share one point table; this remembers where the block's own points
                // would begin.
                profileStart = i32(tables.profilePoints.size());
                break;
            case 157: {
                i16 station = 0;
                normal = ProbeBlockRole(r.value, group, station);
                // The group is now in the table, so the copy keeps only the station: 305 is
                // written as 5. The record of a profile is copied unchanged.
                if (normal) r.value = f32(station);
                break;
            }
            case 10:
            case 11:
            case 12:
                // Points are collected only after the kind 157 record has made the block a
                // profile; those before it are not taken.
                if (inBlock && !normal) tables.profilePoints.push_back(r);
                break;
            case 9:
                // A normal entry holds record positions in the file, a profile entry positions in
                // profilePoints, and both ends are inclusive. A profile without points gets no
                // entry, so its last position cannot fall below its first.
                if (inBlock) {
                    if (normal) tables.blocks.push_back(TProbeBlockEntry{group, start, index});
                    else if (i32(tables.profilePoints.size()) > profileStart)
                        tables.profiles.push_back(
                            TProbeBlockEntry{group, profileStart, i32(tables.profilePoints.size()) - 1});
                }
                inBlock = false;
                break;
            default: break;
            }
        }
        // Written after the loop, because the loop changes kind 157 records in the buffer.
        if (ok && got > 0) {
            u16 done = 0;
            BlockWrite(out, buf.data(), got, done);
            ok = done == got && CamError <= 0;
        }
        // Fewer records than asked for mean the end of the file.
        if (got < u16(kProjReadBlock)) break;
    }
    if (in.IsOpen()) Close(in);
    if (out.IsOpen()) Close(out);
    ok = ok && CamError <= 0;
    // A failure leaves CamError at 1 or more, even when the cause was a short write that set no
    // error.
    CamError = ok ? before : std::max(CamError, 1);
    if (ok) jobFile = copy;
    return ok;
}

// Probes the points in list order, fills in their depths and returns how many succeeded. The first
// error ends the series, and the points after it keep the depth they came with. An empty list
// returns before any movement.
i32 ProbePointList(TMachineSetup& setup, TProbeLimits& limits, std::vector<TProbePoint>& points,
                   const TProjectionView& view) {
    if (points.empty()) return 0;
    f32 x = points[0].x, y = points[0].y, z = 0;
    DrawingToMachine(setup, x, y, z);
    MachineRapidTo(setup, x, y, z);
    // The depth at which the next probing move starts. Travel is counted from there, so an offset
    // of 2 and a travel of 1.5 mean a depth of 3.5.
    f32 offset = 0;
    i32 probed = 0;
    for (TProbePoint& p : points) {
        if (MachineErrorState != 0) break;
        f32 mx = p.x, my = p.y, mz = offset;
        DrawingToMachine(setup, mx, my, mz);
        const f32 travel = MachineProbeAt(setup, mx, my, mz);
        // A failed probe is no depth: test before anything is stored.
        if (MachineErrorState == 0 && !(travel >= 0)) MachineErrorState = kMachineErrorProbe;
        if (MachineErrorState != 0) break;
        const f32 d = travel + offset;
        if (view.showProbePoint) view.showProbePoint(p.x, p.y, d);
        // The next start depends on this travel and the path limits, so the order of the points
        // influences the moves.
        offset = AdaptProbeStart(offset, travel, limits.MinPath, limits.MaxPath);
        p.depth = d;
        // The range only widens, starting from what limits held on entry. The cast makes a copy,
        // so that no reference is bound to a member of the packed record.
        limits.LowDepth = std::min(f32(limits.LowDepth), d);
        limits.HighDepth = std::max(f32(limits.HighDepth), d);
        ++probed;
    }
    // If nothing was probed, this is the first point, over which the tool already stands.
    const TProbePoint& last = points[std::size_t(std::max(probed - 1, 0))];
    f32 lx = last.x, ly = last.y, lz = 0;
    DrawingToMachine(setup, lx, ly, lz);
    // The error is set aside and the state cleared for the move back to depth 0, then put back. If
    // there was none before, an error of this move itself remains visible.
    const u16 error = MachineErrorState;
    if (ComPortWorks()) {
        ComError = 0;
        MachineErrorState = 0;
        MachineRapidTo(setup, lx, ly, lz);
    }
    if (error != 0) MachineErrorState = error;
    return probed;
}

// Lays a grid over all points of the block with a margin round them, and chooses the height step
// from the depths in it. False for an invalid resolution, a block without finite points or a grid
// over the limits; no cells are allocated then.
bool BuildProbeGrid(const std::vector<TVectorRecord>& block, f32 resolution, TProbeGrid& grid) {
    if (!std::isfinite(resolution) || !(resolution > 0)) return false;
    // The extents start reversed, so a maximum still below its minimum later shows that nothing
    // was found.
    f64 minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30, minD = 1e30, maxD = -1e30;
    for (const TVectorRecord& r : block) {
        const bool point = r.kind == 10 || r.kind == 11 || r.kind == 17 || r.kind == 18;
        if (point && std::isfinite(r.x) && std::isfinite(r.y)) {
            minX = std::min(minX, f64(r.x));
            maxX = std::max(maxX, f64(r.x));
            minY = std::min(minY, f64(r.y));
            maxY = std::max(maxY, f64(r.y));
        }
        if (r.kind == 12 && std::isfinite(r.x) && std::isfinite(r.y)) {
            minX = std::min(minX, f64(r.x));
            maxX = std::max(maxX, f64(r.x));
            minY = std::min(minY, f64(r.y));
            maxY = std::max(maxY, f64(r.y));
        }
        if (r.kind == 12 && std::isfinite(r.value)) {
            minD = std::min(minD, f64(r.value));
            maxD = std::max(maxD, f64(r.value));
        }
        if (r.kind == 156 && std::isfinite(r.y)) maxD = std::max(maxD, f64(r.y));
    }
    if (maxX < minX || maxY < minY) return false;
    const f64 res = resolution;
    grid.step = resolution;
    // One step of margin on the low side. Points from 0 to 10 at resolution 1 start the grid at
    // -1; the width becomes 11 + 1 = 12, which makes 13 columns from -1 to 11.
    grid.x0 = f32(minX - res);
    grid.y0 = f32(minY - res);
    // The 1e-9 keeps rounding noise in the quotient from adding a column.
    const f64 width = std::ceil((maxX - grid.x0) / res - 1e-9) * res + res;
    const f64 height = std::ceil((maxY - grid.y0) / res - 1e-9) * res + res;
    const f64 cols = std::trunc(width / res + 1e-9) + 1, rows = std::trunc(height / res + 1e-9) + 1;
    // Compared as f64 before the cast, so a very large extent cannot overflow the integer counts.
    if (cols > f64(kProbeGridMaxColumns) || rows > f64(kProbeGridMaxRows) || cols * rows > f64(kProbeGridMaxCells))
        return false;
    grid.columns = i32(cols);
    grid.rows = i32(rows);
    // Measured from 0 when all depths are positive: 2 to 5 gives 5, and -3 to 150 gives 153. The
    // next line raises anything below 100 to 100.
    const f64 range = maxD >= minD ? maxD - std::min(minD, 0.0) : 0.0;
    grid.dz = HeightStepForRange(f32(std::max(range, 100.0)));
    grid.cells.assign(std::size_t(grid.columns) * std::size_t(grid.rows), kProbeCellUnset);
    return true;
}

// Marks the grid points round every line of the block and returns them as a zigzag path. On Esc it
// sets CamError and returns an empty list.
std::vector<TProbePoint> GridProbePoints(const std::vector<TVectorRecord>& block, const TProbeGrid& g,
                                         const TProjectionView& view) {
    std::vector<u8> marked(g.cells.size(), 0);
    auto lines = [&](f64 v, f64 origin, i32 count, i32& a, i32& b) {
        const i32 k = i32(std::clamp(std::trunc((v - origin) / g.step), 0.0, f64(count - 2)));
        const f64 below = v - (origin + f64(k) * g.step), above = origin + f64(k + 1) * g.step - v;
        if (std::fabs(below) < kProjSnap) a = b = k;
        else if (std::fabs(above) < kProjSnap) a = b = k + 1;
        else {
            a = k;
            b = k + 1;
        }
    };
    // Marks the corners round a position: four inside a cell, two on a grid line and one on a
    // crossing, so that the later interpolation there rests on probed corners.
    auto mark = [&](f64 x, f64 y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        i32 c0 = 0, c1 = 0, r0 = 0, r1 = 0;
        lines(x, g.x0, g.columns, c0, c1);
        lines(y, g.y0, g.rows, r0, r1);
        for (i32 r = r0; r <= r1; ++r)
            for (i32 c = c0; c <= c1; ++c) {
                u8& m = marked[std::size_t(r) * std::size_t(g.columns) + std::size_t(c)];
                // The view hears of a grid point only when it is first marked, however many
                // segments pass it.
                if (m == 0 && view.markCell) view.markCell(g.x0 + f32(c) * g.step, g.y0 + f32(r) * g.step);
                m = 1;
            }
    };
    f64 px = 0, py = 0;
    bool have = false;
    for (std::size_t k = 0; k < block.size(); ++k) {
        const TVectorRecord& r = block[k];
        if (k % 20 == 0 && KernelEscPressed()) {
            CamError = 1;
            return {};
        }
        if (r.kind == 11 && std::isfinite(r.x) && std::isfinite(r.y)) {
            px = r.x;
            py = r.y;
            have = true;
            continue;
        }
        if (!ProjIsLine(r.kind) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        // A line without a move before it starts at its own end point and marks just that place.
        if (!have) {
            px = r.x;
            py = r.y;
            have = true;
        }
        const f64 len = std::hypot(f64(r.x) - px, f64(r.y) - py);
        // The added 1 keeps the spacing below the grid step: a length of 10 at step 1 is divided
        // into 11 parts, so no cell is jumped over along an axis.
        const i64 n = len <= g.step ? 1 : i64(std::min(len / g.step, f64(kProjMaxSteps))) + 1;
        mark(px, py);
        for (i64 i = 1; i <= n; ++i) {
            const f64 t = f64(i) / f64(n);
            mark(px + (r.x - px) * t, py + (r.y - py) * t);
        }
        px = r.x;
        py = r.y;
    }
    std::vector<TProbePoint> points;
    // The direction changes only after a row that has points, so empty rows do not break the
    // zigzag. Columns 2 to 4 marked in two such rows are visited as 2, 3, 4 and then 4, 3, 2.
    bool forward = true;
    for (i32 row = 0; row < g.rows; ++row) {
        bool any = false;
        for (i32 c = 0; c < g.columns && !any; ++c) any = marked[std::size_t(row) * std::size_t(g.columns) + std::size_t(c)];
        if (!any) continue;
        for (i32 k = 0; k < g.columns; ++k) {
            const i32 c = forward ? k : g.columns - 1 - k;
            if (marked[std::size_t(row) * std::size_t(g.columns) + std::size_t(c)])
                points.push_back(TProbePoint{g.x0 + f32(c) * g.step, g.y0 + f32(row) * g.step, 0});
        }
        forward = !forward;
    }
    return points;
}

// Turns the probed depths into cell heights and spreads them to neighbours without a measurement.
// The passes go from near to far: the point and its direct neighbours, then the diagonals, and 0
// for what remains.
void FillProbeGrid(TProbeGrid& g, const std::vector<TProbePoint>& points) {
    if (g.columns < 1 || g.rows < 1) return;
    auto nearest = [&](const TProbePoint& p, i32& c, i32& r) {
        c = i32(std::clamp(std::round((f64(p.x) - g.x0) / g.step), 0.0, f64(g.columns - 1)));
        r = i32(std::clamp(std::round((f64(p.y) - g.y0) / g.step), 0.0, f64(g.rows - 1)));
    };
    auto value = [&](const TProbePoint& p) {
        // Depth counts downwards and the cells hold heights in units of dz, hence the sign: depth
        // 2 at dz 0.01 becomes -200. The clamp keeps the result within i16.
        const f64 h = std::round(-f64(p.depth) / g.dz);
        return i16(std::clamp(std::isfinite(h) ? h : 0.0, -32767.0, 32767.0));
    };
    auto setIfUnset = [&](i32 c, i32 r, i16 h) {
        if (c < 0 || r < 0 || c >= g.columns || r >= g.rows) return;
        if (g.At(c, r) == kProbeCellUnset) g.At(c, r) = h;
    };
    for (const TProbePoint& p : points) {
        i32 c = 0, r = 0;
        nearest(p, c, r);
        const i16 h = value(p);
        // Written without a test, so a measurement replaces a value spread here earlier by a
        // neighbour, while spreading itself fills only unset cells.
        g.At(c, r) = h;
        setIfUnset(c - 1, r, h);
        setIfUnset(c + 1, r, h);
        setIfUnset(c, r - 1, h);
        setIfUnset(c, r + 1, h);
    }
    // A pass of its own, so that a diagonal value cannot take a cell that a direct neighbour of a
    // later point should fill.
    for (const TProbePoint& p : points) {
        i32 c = 0, r = 0;
        nearest(p, c, r);
        const i16 h = value(p);
        setIfUnset(c - 1, r - 1, h);
        setIfUnset(c + 1, r - 1, h);
        setIfUnset(c - 1, r + 1, h);
        setIfUnset(c + 1, r + 1, h);
    }
    // Height 0 reads back as depth 0, so such cells add nothing to a path.
    for (i16& v : g.cells)
        if (v == kProbeCellUnset) v = 0;
}

// Interpolates between the four cells round a position and returns the result as a depth.
f32 SurfaceDepthAt(const TProbeGrid& g, f32 x, f32 y) {
    if (g.columns < 2 || g.rows < 2) return 0;
    const f64 u = (f64(x) - g.x0) / g.step, v = (f64(y) - g.y0) / g.step;
    // The negated comparisons also turn NaN away.
    if (!(u >= 0) || !(v >= 0)) return 0;
    const f64 cu = std::floor(u), cv = std::floor(v);
    if (cu > g.columns - 2 || cv > g.rows - 2) {
        // The last grid line itself still belongs to the grid.
        if (!(cu == g.columns - 1 && u == cu) && !(cv == g.rows - 1 && v == cv)) return 0;
    }
    // On the last line the cell before it is used with a fraction of 1: with 13 columns, u = 12
    // becomes column 11 and fu = 1.
    const i32 c = std::min(i32(cu), g.columns - 2), r = std::min(i32(cv), g.rows - 2);
    const f64 fu = u - c, fv = v - r;
    // Along x first, then along y. With fu = 0.25, heights of -100 and -200 give -125, and at dz
    // 0.01 the sign change below makes that a depth of 1.25.
    const f64 raw = (g.At(c, r) * (1 - fu) + g.At(c + 1, r) * fu) * (1 - fv) +
                    (g.At(c, r + 1) * (1 - fu) + g.At(c + 1, r + 1) * fu) * fv;
    return f32(-raw * g.dz);
}

// Looks up the depth by distance from the reference point, so equal depths lie on circles round
// it. Outside the window, beyond the last profile point or with fewer than two points the depth is
// 0.
f32 ProfileDepthAt(const TDepthProfile& p, f32 x, f32 y) {
    if (x < p.window.min.x || x > p.window.max.x || y < p.window.min.y || y > p.window.max.y) return 0;
    if (p.points.size() < 2) return 0;
    const f64 c = std::hypot(f64(x) - p.refX, f64(y) - p.refY);
    for (std::size_t i = 1; i < p.points.size(); ++i) {
        // Stops at the first point at or beyond the distance and interpolates from the one before
        // it.
        if (f64(p.points[i].x) < c) continue;
        const TVectorRecord& a = p.points[i - 1];
        const TVectorRecord& b = p.points[i];
        // The lower bound keeps the divisor above 0 when two points share a distance; nearer than
        // the first point it gives practically that point's depth. Between (10, -1) and (12, -2) a
        // distance of 11 has g = 1 and depth 1.5.
        const f64 g = std::max(c - f64(a.x), 0.0001);
        return f32(-(f64(a.y) + g * (f64(b.y) - a.y) / std::max(f64(b.x) - a.x, g)));
    }
    return 0;
}

// Places points at equal spacing along the polyline. The spacing is the length divided by a whole
// number of pieces, so it differs slightly from the resolution but reaches the end: length 10 at
// resolution 3 gives 3 pieces of 3.33 and points at 0, 3.33, 6.67 and 10.
bool ResampleProfile(const std::vector<TVectorRecord>& poly, f32 resolution, std::vector<TProbePoint>& points,
                     bool& moreContours, f64& spacing) {
    points.clear();
    moreContours = false;
    spacing = 0;
    // The segments of the polyline (line records joined to their predecessor).
    struct Seg {
        f64 x0, y0, x1, y1, len;
    };
    std::vector<Seg> segs;
    f64 length = 0, px = 0, py = 0;
    bool have = false;
    for (const TVectorRecord& r : poly) {
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        if (r.kind == 11) {
            // A move after some length starts another contour. Its segments are still appended,
            // but the gap between the two is not counted as length.
            if (length > 0) moreContours = true;
            px = r.x;
            py = r.y;
            have = true;
            continue;
        }
        if (!ProjIsLine(r.kind)) continue;
        if (have) {
            const f64 l = std::hypot(r.x - px, r.y - py);
            // Segments of no length are left out, since their length is a divisor further down.
            if (l > 0) segs.push_back(Seg{px, py, r.x, r.y, l});
            length += l;
        }
        px = r.x;
        py = r.y;
        have = true;
    }
    if (!std::isfinite(resolution) || !(resolution > 0) || segs.empty()) return false;
    const f64 pieces = std::round(length / resolution);
    // Shorter than half the resolution: no spacing (it would divide by 0).
    if (!(pieces >= 1) || pieces > kProfilePointLimit) return false;
    const f64 h = length / pieces;
    spacing = h;
    f64 along = 0;  // distance of the next point from the start
    f64 done = 0;   // length of the segments passed
    for (const Seg& s : segs) {
        // along runs on from segment to segment, so the spacing does not start again at a corner.
        // The small tolerance lets a point fall on a segment's end despite rounding.
        while (along <= done + s.len + 1e-9 && i32(points.size()) < kProfilePointLimit) {
            const f64 t = std::clamp((along - done) / s.len, 0.0, 1.0);
            points.push_back(TProbePoint{f32(s.x0 + (s.x1 - s.x0) * t), f32(s.y0 + (s.y1 - s.y0) * t), 0});
            along += h;
        }
        done += s.len;
    }
    // along has already moved on by one step. The end of the line is added only if rounding left
    // it out by more than half a spacing and the list has room.
    const f64 placed = along - h;
    if (length - placed > h / 2 && i32(points.size()) < kProfilePointLimit)
        points.push_back(TProbePoint{f32(segs.back().x1), f32(segs.back().y1), 0});
    return !points.empty();
}

// Rewrites a block with the surface depth added to its own depth. Long segments are divided so
// that they can follow the surface, and stretches of constant depth are joined again. Results are
// appended to out; after false it may hold part of the block.
bool WriteProjectedBlock(const std::vector<TVectorRecord>& block, const void* surface, TSurfaceDepthFn depthAt,
                         f32 step, bool profileMode, std::vector<TVectorRecord>& out) {
    const f64 st = std::isfinite(step) && step > 0 ? f64(step) : 1.0;
    f32 toolDepth = 0;
    f64 px = 0, py = 0, pd = 0;  // previous point and its path depth
    bool afterMove = true, havePrevious = false;
    f32 lastWritten = std::numeric_limits<f32>::quiet_NaN();
    for (std::size_t k = 0; k < block.size(); ++k) {
        if (k % 20 == 19 && KernelEscPressed()) {
            CamError = 1;
            return false;
        }
        TVectorRecord r = block[k];
        switch (r.kind) {
        // The move is only remembered and gets written when a line follows. Of several moves in a
        // row the last one counts, and one after the final line is dropped.
        case 11:
            if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
            px = r.x;
            py = r.y;
            pd = 0;
            afterMove = true;
            havePrevious = true;
            continue;
        case 156:
            toolDepth = std::isfinite(r.y) ? std::clamp(f32(r.y), -1e9f, 1e9f) : 0.0f;
            out.push_back(r);
            continue;
        case 155:
            r.x = profileMode ? 32.0f : 33.0f;
            out.push_back(r);
            continue;
        case 10:
        case 12:
            // A point that is no number is no place to cut at.
            if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
            break;
        default: out.push_back(r); continue;
        }
        // Kind 10 uses the current tool depth, so a kind 156 record must come before the lines it
        // applies to.
        f64 recDepth = r.kind == 10 ? f64(toolDepth) : f64(r.value);
        recDepth = std::isfinite(recDepth) ? std::clamp(recDepth, -1e9, 1e9) : 0.0;
        if (!havePrevious) {  // a line without a move before it starts where it is
            px = r.x;
            py = r.y;
            havePrevious = true;
        }
        const bool samePoint = f64(r.x) == px && f64(r.y) == py;
        // Writes the remembered move and then the plunge at its point. Kind 10 plunges to full
        // depth at once: tool depth 2 on a surface at 0.5 gives 2.5. Kind 12 begins at path depth
        // 0 and reaches its own depth along the segment, unless it stays on the spot.
        if (afterMove) {
            out.push_back(MakeRecord(11, f32(px), f32(py), 0));
            if (r.kind == 10 || samePoint) pd = recDepth;
            const f32 d = f32(depthAt(surface, f32(px), f32(py)) + pd);
            out.push_back(MakeRecord(12, f32(px), f32(py), d));
            lastWritten = d;
            afterMove = false;
        }
        // Without travel only the depth can change, and a record is written only if it does. This
        // also avoids repeating the plunge just written.
        if (samePoint) {
            const f32 d = f32(depthAt(surface, r.x, r.y) + recDepth);
            if (d != lastWritten) {
                out.push_back(MakeRecord(12, r.x, r.y, d));
                lastWritten = d;
            }
            pd = recDepth;
            continue;
        }
        // The longer of the two axis distances counts, so a diagonal step may be longer than st
        // while neither axis advances by more than st, up to the step limit.
        const f64 span = std::max(std::fabs(r.x - px), std::fabs(r.y - py));
        // Whole steps of the step length: a 10 mm segment at 1 mm is 10 steps.
        const i64 n = span <= st ? 1 : i64(std::ceil(std::min(span / st, f64(kProjMaxSteps)) - 1e-9));
        bool holding = false;
        TVectorRecord held{};
        for (i64 i = 1; i <= n; ++i) {
            const f64 t = f64(i) / f64(n);
            const f32 x = f32(px + (r.x - px) * t), y = f32(py + (r.y - py) * t);
            // The path depth runs evenly from the previous point's to this one's and the surface
            // is added at each step: halfway from 0 to 2 the path gives 1 plus the surface there.
            const f32 d = f32(f64(depthAt(surface, x, y)) + pd + (recDepth - pd) * t);
            const TVectorRecord rec = MakeRecord(12, x, y, d);
            // Equal depths are held back, and the last one held is written before a change so that
            // the slope begins there. After a start at depth 1, steps of 1, 1, 1 and 2 write only
            // the third and the fourth. The end point is written in any case.
            if (i == n || d != lastWritten) {
                if (holding && d != lastWritten) out.push_back(held);
                out.push_back(rec);
                lastWritten = d;
                holding = false;
            } else {
                held = rec;
                holding = true;
            }
        }
        px = r.x;
        py = r.y;
        pd = recDepth;
    }
    return true;
}

// Runs the whole job: checks, connection, then block by block, and closes the connection. The
// tables must come from ScanJobBlocks on the same copy, as their positions refer to it.
TProjectionEnd ProbeAndProjectBlocks(TMachineSetup& setup, const std::string& jobCopy, const TProbeJobTables& tables,
                                     const TExtent2D& window, f32 profileStep, f32& surfaceOffset,
                                     const TProjectionView& view) {
    surfaceOffset = 0;
    if (tables.blocks.empty()) {
        ProjError(view, kMsgProjDataError);
        CamError = 1;
        MachineErrorState = 1;
        return TProjectionEnd::NoBlocks;
    }
    // Without the probe nothing could be measured: no job with depths of 0
    // that looks projected.
    if (!IsZrkMachine(setup)) {
        ProjError(view, kMsgProjNoProbe);
        return TProjectionEnd::NoProbe;
    }
    // Done before the connection is tried, so a machine error leaves no earlier projection under
    // this name.
    CreateEmptyFile(kProjectedJobFile);
    TProbeLimits limits = ReadProbeLimits();
    MachineErrorState = 0;
    ReconnectZrk(setup);
    if (MachineErrorState == 0) ZrkPause(setup, false);
    if (MachineErrorState != 0) {
        // Kept across MachineCloseAndReport so that the caller still gets the error that ended the
        // work.
        const u16 error = MachineErrorState;
        MachineCloseAndReport(setup);
        MachineErrorState = error;
        return TProjectionEnd::MachineError;
    }
    if (view.insertProbe) view.insertProbe();

    const i32 before = CamError;
    CamError = 0;
    TFile out;
    Assign(out, kProjectedJobFile);
    Rewrite(out, 13);
    // If the output cannot be opened, the loop ends before its first block, while the closing
    // steps below still run.
    TProjectionEnd end = out.IsOpen() && CamError <= 0 ? TProjectionEnd::Written : TProjectionEnd::FileFailed;
    CamError = before;
    u16 lastError = 0;
    for (const TProbeBlockEntry& b : tables.blocks) {
        if (end != TProjectionEnd::Written) break;
        const TProbeBlockEntry* profile = nullptr;
        const TProbeBlockEntry* forAll = nullptr;
        // The first profile of the block's own group wins. Otherwise the last one with
        // kProfileGroupAll is used, and without either the block is probed on a grid.
        for (const TProbeBlockEntry& p : tables.profiles) {
            if (p.group == b.group) {
                profile = &p;
                break;
            }
            if (p.group == kProfileGroupAll) forAll = &p;
        }
        if (!profile) profile = forAll;
        std::vector<TVectorRecord> projected;
        end = profile ? ProjBlockByProfile(setup, limits, jobCopy, tables, b, *profile, true, window, profileStep,
                                           surfaceOffset, projected, view)
                      : ProjBlockOnGrid(setup, limits, jobCopy, b, true, projected, view);
        // Taken right after the block, before closing the connection can change it. limits carries
        // on to the next block with the depths found so far.
        lastError = MachineErrorState;
        if (end == TProjectionEnd::Written && !ProjAppend(out, projected)) end = TProjectionEnd::FileFailed;
    }
    // Every outcome of the loop passes here, so file and connection are closed after a failure
    // too. The blocks finished before it stay in the output.
    if (out.IsOpen()) Close(out);
    MachineCloseAndReport(setup);
    MachineErrorState = lastError;
    return end;
}

}  // namespace quor
