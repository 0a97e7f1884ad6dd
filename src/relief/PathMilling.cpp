/*
 * Builds a cutter's side profile from its tool values and stamps it along path records into a
 * relief layer. MillPathFileIntoLayer reads the file in blocks and gives each record to
 * PmillRecord, which either updates the tool or collects points in the shared PmillJob; PmillFlush
 * then passes the collected points to StampAlongPath3D. A flush stamps with the curve the job
 * holds at that moment, so a block end flushes before it forgets the tool. Errors reach the walk
 * through CamError and job.aborted, which stops the reading and the last flush.
 */
#include "relief/PathMilling.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "relief/ProfileStamper.h"
#include "relief/ReliefGuardedIo.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

// The arc resolution the cutter's corner is flattened with.
constexpr i16 kPmillArcPrecision = 50;
// Points pending before a new contour starts a flush of its own.
constexpr i32 kPmillContourFlushAbove = 10;

// NaN makes every comparison with 0 false, so the range tests in BuildCutterProfile would let it
// through without this check.
bool PmillFinite(f32 a, f32 b, f32 c, f32 d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// One run of the walk over a path file.
struct PmillJob {
    // Belongs to the caller, who opens it before the walk and closes or frees it afterwards.
    TReliefRaster* layer = nullptr;
    // Sized once at the start of the walk; pending tells how many entries from the front are in
    // use.
    std::vector<TVectorRecord> points;
    i32 pending = 0;
    i32 readSoFar = 0;
    f32 zOffset = 0;
    // While this is false, a flush with two or more points ends the walk instead of stamping.
    bool toolKnown = false;
    // The z that line-to records (kind 10) get, since they are cut at the tool's FEt; 0 after a
    // block end.
    f32 depth = 0;
    std::unique_ptr<TProfileCurve> curve = std::make_unique<TProfileCurve>();
    f32 maxHeight = 0;
    // The largest distance between two stamps on a ramp, in mm.
    f32 step = 0;
    // Header records are decoded into it one after another; PmillPrepareCutter reads it once kind
    // 157 has come.
    TToolRecord tool{};
    bool aborted = false;
};

// The tool becomes the cutter: its profile file, its depth and its curve.
void PmillPrepareCutter(PmillJob& job) {
    // Set before the profile is loaded. If loading fails, both callers turn CamError into aborted,
    // so no flush follows with an empty curve.
    job.toolKnown = true;
    const std::string file = WorkDir + kCutterProfileFile;
    // The curve is read back from this file, so it must be written before LoadProfileCurve runs.
    StoreCutterProfile(job.tool, file);
    job.depth = job.tool.FEt;
    TProfileCurve& c = *job.curve;
    LoadProfileCurve(file, c.samples, c.length, c.step, c.endHeight);
    if (c.length != 0 && c.step != 0)
        ProfileMaxHeight(c, job.maxHeight);
    else
        CamError = 1;
}

void PmillFlush(PmillJob& job) {
    if (job.pending > 0) {
        ReliefProgressShow(job.readSoFar);
        if (job.toolKnown) {
            StampAlongPath3D(job.points.data(), job.pending, *job.curve, job.maxHeight, job.step, *job.layer);
            if (CamError != 0) job.aborted = true;
        } else if (job.pending > 1) {
            // A single point without a tool is dropped silently; from two points on the walk is
            // refused.
            ShowErrorNumber(u16(kMsgPathWithoutTool));
            job.aborted = true;
        }
    }
    job.pending = 0;
}

// r is a copy, so the offset reaches the stored point only and the caller's record, kept as the
// previous one, stays unshifted.
void PmillAdd(PmillJob& job, TVectorRecord r) {
    // Flushing before the write keeps the index below kPathMillPointsMax.
    if (job.pending >= kPathMillPointsMax) PmillFlush(job);
    if (r.kind == 12) r.value = f32(r.value + job.zOffset);
    job.points[std::size_t(job.pending++)] = r;
}

// A confirmed Esc ends the walk (CamError 1 is set by the poll).
void PmillPollEsc(PmillJob& job) {
    if (ReliefEscPressed()) job.aborted = true;
}

// A move that starts a contour goes in twice: as itself and as a point at
// the current depth, so that the cut plunges where the contour begins.
void PmillStartContour(PmillJob& job, const TVectorRecord& move, bool asPoint) {
    // Short contours are gathered into one flush: with 10 points pending the new move simply joins
    // them, with 11 they are stamped first.
    if (job.pending > kPmillContourFlushAbove) PmillFlush(job);
    PmillAdd(job, move);
    // The way from the move to this point has length 0, so where the two depths differ
    // StampAlongPath3D makes exactly one stamp, at the full depth.
    if (asPoint) PmillAdd(job, MakeRecord(12, move.x, move.y, job.depth));
}

// Every record becomes the previous one as it was turned here (line-to
// records and kept special records as points, dropped ones as moves).
void PmillRecord(PmillJob& job, TVectorRecord& r, const TVectorRecord& prev, bool specialAsPoints) {
    switch (r.kind) {
        case 9:
            // The flush must come before toolKnown is cleared, or the points of the finished block
            // would count as points without a tool.
            PmillFlush(job);
            job.toolKnown = false;
            job.depth = 0;
            break;
        case 10:
            // A move is not stored when it is read but only when a cut follows it, so of several
            // moves in a row just the last one starts the contour.
            if (prev.kind == 11) PmillStartContour(job, prev, true);
            r = MakeRecord(12, r.x, r.y, job.depth);
            PmillAdd(job, r);
            PmillPollEsc(job);
            break;
        case 12:
            // The point brings its own z, so the move goes in once, without a plunge point at the
            // block's depth.
            if (prev.kind == 11) PmillStartContour(job, prev, false);
            PmillAdd(job, r);
            PmillPollEsc(job);
            break;
        case 13:
        case 27:
            if (specialAsPoints) {
                r.kind = 12;
                PmillAdd(job, r);
            } else {
                // As a move it makes the next cut start a new contour from here.
                r.kind = 11;
            }
            break;
        case 150: case 151: case 152: case 153: case 154: case 155: case 156:
            DecodeToolHeaderRecord(r, job.tool);
            break;
        case 157:
            // Decoding comes first because the cutter is built from job.tool as it stands.
            DecodeToolHeaderRecord(r, job.tool);
            PmillPrepareCutter(job);
            if (CamError != 0) job.aborted = true;
            break;
        default:
            break;
    }
}

}  // namespace

// Only the low byte of WSt counts as the station: 256 has a low byte of 0 and gives false.
bool ToolHasShape(const TToolRecord& tool) {
    return tool.FEt >= 0 && (tool.FrS > 0 || tool.FrK > 0) && (tool.WSt & 0xFF) != 0;
}

// The profile is built downwards from a tip at y 0 and lifted at the end. With SnR 3, FrS 1, FrK 2
// and FWi 0 the tip runs to (1, 0) and the arc to (3, -2); after lifting by 2 the tip lies at 2
// and the outer point at 0.
void BuildCutterProfile(const TToolRecord& tool, TVectorRecord* records, i32& count) {
    count = 0;
    const f32 SnR = tool.SnR, FWi = tool.FWi, FrK = tool.FrK;
    f32 FrS = tool.FrS;
    if (!PmillFinite(SnR, FWi, FrK, FrS) || !std::isfinite(tool.FEt)) return;
    if (SnR <= 0 || (FWi <= 0 && FrS <= 0 && FrK <= 0)) return;
    records[count++] = MakeRecord(11, 0.0f, 0.0f, 0.0f);
    FrS = std::min(FrS, SnR);
    if (FrS > 0) records[count++] = MakeRecord(10, FrS, 0.0f, 0.0f);
    if (records[count - 1].x < SnR && FrK > 0) {
        const f64 k = (f64(SnR) - FrS) / FrK;
        // An arc turned through 90 - FWi degrees ends in the direction of the flank, so the two
        // join without a kink. FWi of 90 or more leaves no arc.
        f64 sweep = 90.0 - FWi;
        // k is the sine of the angle at which the arc reaches SnR. SnR 3, FrS 1 and FrK 4 give k =
        // 0.5, so the arc stops after 30 degrees instead of passing the outer radius.
        if (k < 1) sweep = std::min(sweep, std::asin(std::max(k, -1.0)) / kDegToRad);
        if (sweep > 0) {
            std::vector<TVectorRecord> arc(kCurveRecordsMax);
            i16 n = 0;
            // ArcPrecision is shared with other code, so it is changed for this one call and put
            // back.
            const i16 keptPrecision = ArcPrecision;
            ArcPrecision = kPmillArcPrecision;
            const TVectorRecord& last = records[count - 1];
            ArcToRecords(arc.data(), n, last.x, last.y, 0.0f, FrK, FrK, f32(kPi / 2), f32(-sweep * kDegToRad));
            ArcPrecision = keptPrecision;
            // Room is kept for the flank; the arc's end point always stays.
            const i32 room = kCutterProfileMax - 1 - count;
            for (i32 j = 0; j < n && j < room; ++j) records[count++] = arc[std::size_t(j)];
            if (n > room && room > 0) records[count - 1] = arc[std::size_t(n - 1)];
        }
    }
    const TVectorRecord last = records[count - 1];
    if (f64(SnR) - last.x > 0 && FWi > 0) {
        // The flank drops by the remaining width over the tangent: from (0, 0) to SnR 3 at 45
        // degrees it ends at y = -3.
        const f64 y = f64(last.y) - (f64(SnR) - last.x) / std::tan(f64(FWi) * kDegToRad);
        records[count++] = MakeRecord(10, SnR, f32(y), 0.0f);
    }
    // Copied first, because the loop changes the last record too.
    const f32 base = records[count - 1].y;
    for (i32 j = 0; j < count; ++j) records[j].y = f32(records[j].y - base);
    // Finite inputs can still give a height beyond the f32 range when FWi is close to 0; then
    // there is no profile at all.
    for (i32 j = 0; j < count; ++j)
        if (!std::isfinite(records[j].x) || !std::isfinite(records[j].y)) {
            count = 0;
            return;
        }
}

void StoreCutterProfile(const TToolRecord& tool, std::string_view fileName) {
    std::vector<TVectorRecord> records(kCutterProfileMax);
    i32 count = 0;
    BuildCutterProfile(tool, records.data(), count);
    TFile f;
    GuardedRewrite(f, fileName, i32(sizeof(TVectorRecord)));
    if (!f.IsOpen()) return;
    i32 done = 0;
    if (count > 0) GuardedBlockWrite(f, records.data(), count, done);
    GuardedClose(f);
}

void StampAlongPath3D(const TVectorRecord* records, i32 count, const TProfileCurve& curve, f32 maxHeight,
                      f32 step, TReliefRaster& layer) {
    bool havePrev = false;
    TVectorRecord prev{};
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord& r = records[k];
        if (r.kind == 10 || r.kind == 12) {
            if (havePrev) {
                // The move is stamped only once a cut leaves it, so a move followed by another
                // move leaves no mark.
                if (prev.kind == 11 && prev.value > 0) StampToolAtPointAbove(prev, curve, layer, maxHeight);
                if (r.value != prev.value) {
                    // A ramp: the depth changes along the cut, so it is
                    // stamped point by point at most a step apart.
                    const f64 ex = f64(r.x) - prev.x, ey = f64(r.y) - prev.y, ez = f64(r.value) - prev.value;
                    const f64 length = std::hypot(ex, ey);
                    // Length 10 with step 4 gives q = 2 and so n = 3 stamps, about 3.33 apart. A
                    // step of 0 leaves one stamp at the end.
                    f64 q = step > 0 ? std::trunc(length / step) : 0.0;
                    // Written as a negation so that NaN also becomes 0.
                    if (!(q >= 0)) q = 0;
                    // q is limited before the cast, since converting an f64 beyond the i64 range
                    // is undefined.
                    const i64 n = std::min(i64(std::min(q, 1e15)) + 1, kPathMillRampStepsMax);
                    // The start is left out, because a cut that ended at prev has already stamped
                    // it; j = n lands on r itself.
                    for (i64 j = 1; j <= n; ++j) {
                        const f64 t = f64(j) / f64(n);
                        const TVectorRecord p =
                            MakeRecord(12, f32(prev.x + t * ex), f32(prev.y + t * ey), f32(prev.value + t * ez));
                        StampToolAtPointAbove(p, curve, layer, maxHeight);
                    }
                } else {
                    StampToolAlongSegmentAbove(prev, r, layer, maxHeight, curve);
                }
            }
            prev = r;
            havePrev = true;
        } else if (r.kind == 11 || r.kind == 13 || r.kind == 27) {
            prev = r;
            havePrev = true;
        }
    }
}

void StampAlongPath2D(const TVectorRecord* records, i32 count, f32 depth, const TProfileCurve& curve,
                      TReliefRaster& layer) {
    bool havePrev = false;
    TVectorRecord prev{};
    for (i32 k = 0; k < count; ++k) {
        TVectorRecord r = records[k];
        if (r.kind == 10 || r.kind == 12) {
            // r is a copy here, so the caller's records keep their z.
            if (r.kind == 10) r.value = 0.0f;
            if (havePrev) {
                // A first cut that stays within 0.001 mm of the move gets no stamp of its own; the
                // segment below covers the spot.
                const bool leaves = std::hypot(f64(r.x) - prev.x, f64(r.y) - prev.y) > 0.001;
                if (prev.kind == 11 && leaves) StampToolAtPoint(prev, 0, 0, layer, curve, depth, 0.0f);
                StampToolAlongSegment(prev, r, layer, curve, 0, 0, depth, 0.0f, 1);
            }
            prev = r;
            havePrev = true;
        } else if (r.kind == 11 || r.kind == 13 || r.kind == 27) {
            prev = r;
            // Without this the height of a move, say 5, would be added to the depth and cut into
            // the layer.
            if (r.kind == 11) prev.value = 0.0f;
            havePrev = true;
        }
    }
}

void MillPathFileIntoLayer(TReliefRaster& layer, const TToolRecord& tool, std::string_view pathFile, i32& rowIndex,
                           const TExtent3D& extent, f32 zOffset, bool specialAsPoints, bool& aborted) {
    (void)rowIndex;
    (void)extent;
    CamError = 0;
    aborted = false;
    PmillJob job;
    job.layer = &layer;
    job.points.resize(std::size_t(kPathMillPointsMax) + 1);
    job.zOffset = zOffset;
    // Four grid cells: at dx 0.1 a ramp is stamped at most 0.4 mm apart.
    job.step = f32(4.0f * layer.header.dx);
    std::vector<TVectorRecord> block(std::size_t(kPathMillReadBlock) + 1);
    if (ToolHasShape(tool)) {
        job.tool = tool;
        // If this fails the read loop never starts, and aborted is still handed back at the end.
        PmillPrepareCutter(job);
        if (CamError != 0) job.aborted = true;
    }
    TFile f;
    GuardedReset(f, pathFile, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) {
        aborted = true;
        return;
    }
    const i32 total = i32(std::min<i64>(FileSizeOf(pathFile) / i64(sizeof(TVectorRecord)), 0x7FFFFFFF));
    ReliefProgressBeginPart(total);
    TVectorRecord prev{};
    while (!job.aborted) {
        i32 done = 0;
        GuardedBlockRead(f, block.data(), kPathMillReadBlock, done);
        for (i32 k = 0; k < done && !job.aborted; ++k) {
            ++job.readSoFar;
            // Copied because PmillRecord rewrites the record, and the rewritten form becomes prev.
            TVectorRecord r = block[std::size_t(k)];
            PmillRecord(job, r, prev, specialAsPoints);
            if (r.kind == 157) ReliefProgressBeginPart(total);
            prev = r;
        }
        // A short read is the end of the file. With exactly 10000 records the third read returns 0
        // and ends the loop.
        if (done < kPathMillReadBlock) break;
    }
    // The file may end without a block end, so the last points are stamped here.
    if (!job.aborted) PmillFlush(job);
    GuardedClose(f);
    aborted = job.aborted;
}

}  // namespace quor
