/*
 * Cuts a toolpath stored as 13-byte records into depth levels and appends them one after another
 * to an output file. Larger values are deeper: a level drops points above its lower bound and caps
 * deeper ones at its upper bound. The slicers work out the bounds and hand each level to
 * LevelAppend, which clips straight into the output or, for ramps, goes through a work file that
 * AddLevelRamps reads back. The shared ReliefIoState ends the level loops after an error or an
 * abort; levels already appended stay in the output.
 */
#include "clearing/ZLevelSlicing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "clearing/PathSampling.h"
#include "foundation/base/MathConstants.h"
#include "foundation/geometry/Geometry2D.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

namespace {

// A level file being written: a buffer of 2000 records in front of a
// guarded file; with dropEqual a record equal to the last one written (kind,
// x, y, z) is left out.
struct TZLevelWriter {
    TFile file;
    std::vector<TVectorRecord> buffer;
    TVectorRecord last{};
    bool haveLast = false;
    bool dropEqual = false;
};

void LevelFlush(TZLevelWriter& w) {
    if (!w.buffer.empty() && w.file.IsOpen()) {
        i32 done = 0;
        GuardedBlockWrite(w.file, w.buffer.data(), i32(w.buffer.size()), done);
    }
    // The buffer is emptied even when the file is not open, so it cannot grow without limit after
    // a failed open.
    w.buffer.clear();
}

// The comparison uses a copy of the last accepted record, so duplicates are also caught across a
// flush. Flushing before the push keeps the buffer at kLevelBlockRecords or fewer.
void LevelPut(TZLevelWriter& w, const TVectorRecord& r) {
    if (w.dropEqual && w.haveLast && w.last.kind == r.kind && w.last.x == r.x && w.last.y == r.y &&
        w.last.value == r.value)
        return;
    if (i32(w.buffer.size()) >= kLevelBlockRecords) LevelFlush(w);
    w.buffer.push_back(r);
    w.last = r;
    w.haveLast = true;
}

// Has to run at the end of every output, since up to a full block of records may still be waiting
// in the buffer.
void LevelClose(TZLevelWriter& w) {
    LevelFlush(w);
    if (w.file.IsOpen()) GuardedClose(w.file);
}

bool LevelIsPoint(const TVectorRecord& r) { return r.kind == 12; }

f64 LevelXYDist(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(f64(b.x) - f64(a.x), f64(b.y) - f64(a.y));
}

// Opens the output for appending; a missing file is created.
void LevelOpenAppend(TFile& f, std::string_view name) {
    if (ReliefFileExists(name)) {
        GuardedReset(f, name, 13, 2);
        // The file is opened with a record size of 13, so position and size count records, not
        // bytes.
        if (f.IsOpen()) sys::Seek(f, sys::FileSize(f));
    } else {
        GuardedRewrite(f, name, 13);
    }
}

// The ramp length of a level step at the angle (degrees); 0 for none.
f32 LevelRampLength(f64 step, f32 angle) {
    f64 a = angle;
    // Angles below 5 degrees, 0 included, are raised to 5 and do not switch ramps off; only an
    // angle above 88 does. With a step of 2, 45 degrees gives a length of 2 and 5 degrees about
    // 22.9.
    if (!(a >= 5.0)) a = 5.0;  // also a number that is none
    if (a > 88.0) return 0.0f;
    const f32 t = SafeTan2(a * kDegToRad);
    return t > 0.0f ? f32(step / t) : 0.0f;
}

// The extra 0.0002 puts the bound just below the given depth, so points lying exactly on it are
// dropped: 0.5 gives 0.5002. Negative, tiny or NaN depths give 0.0002; without the flag the bound
// stays at 0 and such points are kept.
f32 LevelFirstDepth(bool flag, f32 firstDepth) {
    if (!flag) return 0.0f;
    if (!(firstDepth >= 0.00005f)) return 0.0002f;
    return firstDepth + 0.0002f;
}

void LevelClipInto(std::string_view input, TZLevelWriter& out, const TExtent3D& extent, f32 lowerBound,
                   f32 upperBound);

// One level: without ramps clipped straight onto the output's end, with
// them clipped into the work file and appended with its ramps.
void LevelAppend(std::string_view input, std::string_view output, const TExtent3D& extent, f32 lower, f32 upper,
                 f32 rampLength) {
    if (rampLength <= 0.05f) {
        TZLevelWriter out;
        LevelOpenAppend(out.file, output);
        LevelClipInto(input, out, extent, lower, upper);
        return;
    }
    // The work file is rewritten for each level, so it holds just this one when the ramps are
    // added. Note the swapped order of the bounds: the clipper takes lower then upper, the ramps
    // upper then lower.
    ClipPathToLevel(input, kLevelWorkFile, extent, lower, upper);
    AddLevelRamps(kLevelWorkFile, output, rampLength, upper, lower);
}

void SliceEqualLevels(std::string_view input, std::string_view output, const TExtent3D& extent, i32 levelCount,
                      f32 rampAngle, bool firstDepthFlag, bool stepwise, f32 firstDepth) {
    if (ReliefIoState > 0) return;
    const i32 count = std::clamp(levelCount, 1, kMaxZLevels);
    const f64 minZ = std::min(f64(extent.min.value), 0.0);
    const f64 step = (f64(extent.max.value) - minZ) / count;
    const f32 ramp = LevelRampLength(step, rampAngle);
    const f64 first = LevelFirstDepth(firstDepthFlag, firstDepth);
    ReliefProgressBegin(count);
    for (i32 k = 1; k <= count; ++k) {
        ReliefProgressShow(k);
        // Stepwise, 0 to 6 in three levels gives 0..2.01, 2..4.01 and 4..6.01 (no first depth).
        // Otherwise each level starts at the top again and repeats the path down to its own depth.
        // The 0.01 keeps points exactly on a level's floor from being altered by the cap.
        const f64 lower = (k == 1 || !stepwise) ? minZ + first : minZ + (k - 1) * step;
        const f64 upper = minZ + k * step + 0.01;
        LevelAppend(input, output, extent, f32(lower), f32(upper), ramp);
        if (ReliefIoState > 0) break;
    }
}

}  // namespace

// Mirrors the depth range or shifts it to start at 0: 2..5 becomes -5..-2 in sign mode, otherwise
// 0..3. Both branches depend on the old minimum, so it is saved first or overwritten last.
void AdjustExtentForZSign(TExtent3D& extent) {
    if (PathZSignMode) {
        const f32 lo = extent.min.value;
        extent.min.value = -extent.max.value;
        extent.max.value = -lo;
    } else {
        extent.max.value = extent.max.value - extent.min.value;
        extent.min.value = 0.0f;
    }
}

void SliceByZLevels(std::string_view input, std::string_view output, const TExtent3D& extent, i32 levelCount,
                    f32 rampAngle, bool firstDepthFlag, f32 firstDepth) {
    SliceEqualLevels(input, output, extent, levelCount, rampAngle, firstDepthFlag, true, firstDepth);
}

void SliceByZLevelsEx(std::string_view input, std::string_view output, const TExtent3D& extent, i32 levelCount,
                      f32 rampAngle, bool firstDepthFlag, bool stepwise, f32 firstDepth) {
    SliceEqualLevels(input, output, extent, levelCount, rampAngle, firstDepthFlag, stepwise, firstDepth);
}

// Each fraction is a depth measured from the top of the range, not the thickness of a level.
// Stepwise, a range of 10 with 0.5, 0.8 and 1 gives levels ending at 5.01, 8.01 and 10.01, the
// later ones starting at 5 and 8.
void SliceByDepthFractions(std::string_view input, std::string_view output, const TExtent3D& extent,
                           std::span<const f32> fractions, i32 levelCount, f32 rampAngle, bool firstDepthFlag,
                           bool stepwise, f32 firstDepth) {
    if (ReliefIoState > 0 || fractions.empty()) return;
    const i32 count = std::min(std::clamp(levelCount, 1, kMaxFractionLevels), i32(fractions.size()));
    const f64 minZ = std::min(f64(extent.min.value), 0.0);
    const f64 range = f64(extent.max.value) - minZ;
    // One ramp length serves all levels, taken from the average step and not from the single
    // fractions.
    const f32 ramp = LevelRampLength(range / count, rampAngle);
    const f64 first = LevelFirstDepth(firstDepthFlag, firstDepth);
    for (i32 k = 0; k < count; ++k) {
        const f64 depth = range * fractions[std::size_t(k)];
        const f64 upper = minZ + depth + 0.01;
        const f64 lower = (stepwise && k > 0) ? minZ + range * fractions[std::size_t(k - 1)] : minZ + first;
        LevelAppend(input, output, extent, f32(lower), f32(upper), ramp);
        if (ReliefIoState > 0) break;
    }
}

// ---- One level ------------------------------------------------------------------------

namespace {

// The collinearity filter of the level clipper: A the point before last, B
// the last point (held back until the next one shows whether it is needed).
struct TLevelFilter {
    TVectorRecord a{}, b{};
    bool haveA = false, haveB = false;
    bool bPending = false;  // B not written yet
};

// The cross product of AB and BC must be exactly zero in all three components, without tolerance.
// Depth takes part, so a point where only the slope changes is kept.
bool LevelCollinear(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
    const f64 ux = f64(b.x) - a.x, uy = f64(b.y) - a.y, uz = f64(b.value) - a.value;
    const f64 vx = f64(c.x) - b.x, vy = f64(c.y) - b.y, vz = f64(c.value) - b.value;
    return ux * vy - uy * vx == 0.0 && ux * vz - uz * vx == 0.0 && uy * vz - uz * vy == 0.0;
}

// The new point decides about the one before it: B is written if A, B and C are not collinear,
// otherwise it is passed over. C itself is only held back, so the caller must write the pending
// point at the end of a piece.
void LevelFilterPoint(TLevelFilter& f, TZLevelWriter& w, const TVectorRecord& c) {
    if (f.haveB && f.b.kind == c.kind && f.b.x == c.x && f.b.y == c.y && f.b.value == c.value) return;
    if (f.haveA && f.haveB && LevelIsPoint(f.a) && LevelIsPoint(f.b) && f.bPending && !LevelCollinear(f.a, f.b, c))
        LevelPut(w, f.b);
    if (f.haveB) {
        f.a = f.b;
        f.haveA = true;
    }
    f.b = c;
    f.haveB = true;
    f.bPending = true;
}

}  // namespace

void ClipPathToLevel(std::string_view input, std::string_view output, const TExtent3D& extent, f32 lowerBound,
                     f32 upperBound) {
    TZLevelWriter out;
    GuardedRewrite(out.file, output, 13);
    LevelClipInto(input, out, extent, lowerBound, upperBound);
}

namespace {

// The clipping into an output opened by the caller (rewritten or for
// appending); closes it.
void LevelClipInto(std::string_view input, TZLevelWriter& out, const TExtent3D& extent, f32 lowerBound,
                   f32 upperBound) {
    TFile in;
    GuardedReset(in, input, 13, 0);
    if (!in.IsOpen() || !out.file.IsOpen()) {
        if (in.IsOpen()) GuardedClose(in);
        LevelClose(out);
        return;
    }
    std::vector<TVectorRecord> block(std::size_t(kLevelBlockRecords), TVectorRecord{});
    // Acts as a move-to before the first record, so a file that begins with a point still gets an
    // entry, from (-10, -10).
    TVectorRecord prev = MakeRecord(11, -10.0f, -10.0f, 0.0f);
    TLevelFilter filter;
    for (;;) {
        i32 got = 0;
        GuardedBlockRead(in, block.data(), kLevelBlockRecords, got);
        for (i32 k = 0; k < got; ++k) {
            TVectorRecord r = block[std::size_t(k)];
            // Records of kind 10 count as points at full depth, so they appear in the levels
            // capped at the upper bound.
            if (r.kind == 10) {
                r.kind = 12;
                r.value = extent.max.value;
            }
            // The NaN test is needed because the negated comparison alone would let such a value
            // through.
            if (r.kind == 12 && !(r.value < lowerBound) && !std::isnan(r.value)) {
                TVectorRecord p = r;
                if (p.value > upperBound) p.value = upperBound;
                const bool fromMove = prev.kind == 11;
                const bool fromAbove = prev.kind == 12 && prev.value < lowerBound;
                if (fromMove || fromAbove) {
                    // The last point of the piece before is still held back and must go out ahead
                    // of the new move-to.
                    if (filter.haveB && filter.bPending && LevelIsPoint(filter.b)) LevelPut(out, filter.b);
                    LevelPut(out, MakeRecord(11, prev.x, prev.y, 0.0f));
                    // After a move the entry starts at the first point's capped depth; coming from
                    // above it keeps the shallow depth. With bounds 2 and 4.01, a point at depth 1
                    // followed by one at 5 gives a line from 1 to 4.01.
                    const TVectorRecord entry = MakeRecord(12, prev.x, prev.y, fromMove ? p.value : prev.value);
                    LevelPut(out, entry);
                    // A fresh filter keeps the collinearity test from reaching across pieces. The
                    // entry is already written, hence not pending.
                    filter = TLevelFilter{};
                    filter.b = entry;
                    filter.haveB = true;
                    filter.bPending = false;
                }
                LevelFilterPoint(filter, out, p);
            }
            // Skipped records are remembered too, moves included, because the next entry starts
            // from their position. A move with no point deep enough behind it therefore leaves no
            // trace in the output.
            prev = r;
        }
        // Checked once per block. The state set here also stops the slicer's level loop, while the
        // records clipped so far are still flushed below.
        if (ReliefEscPressed()) {
            ReliefIoState = kReliefIoAborted;
            break;
        }
        if (got < kLevelBlockRecords) break;
    }
    if (filter.haveB && filter.bPending && LevelIsPoint(filter.b)) LevelPut(out, filter.b);
    LevelClose(out);
    GuardedClose(in);
}

}  // namespace

// ---- Ramps ------------------------------------------------------------------------------

namespace {

// State of the ramp pass. While runOpen is set, the start of a piece collects in run, with
// runLength as its XY length, until half the ramp length is reached; after that points go straight
// to the output.
struct TRampState {
    TZLevelWriter out;
    std::vector<TVectorRecord> run;
    f64 runLength = 0;
    bool runOpen = false;
    TVectorRecord pendingMove{};
    bool newPiece = false;
    bool moveFirst = false;
    f64 half = 0, upper = 0, lower = 0, threshold = 0;
};

TVectorRecord RampPoint(const TVectorRecord& r, f64 z) { return MakeRecord(12, r.x, r.y, f32(z)); }

// Descends along the run forth and back, then follows it once more at the real depths. With length
// 5, lower bound 2 and points at depth 4, the tool is at 3 at the far end, at 4 back at the start,
// and then cuts forward at 4.
void RampBuild(TRampState& s) {
    const std::vector<TVectorRecord>& p = s.run;
    const std::size_t n = p.size();
    s.runOpen = false;
    if (n == 0) return;
    if (s.moveFirst) LevelPut(s.out, MakeRecord(11, p[0].x, p[0].y, 0.0f));
    if (n == 1) {
        // A piece of one point: the point itself, not only its move-to.
        LevelPut(s.out, RampPoint(p[0], p[0].value));
    } else if (s.runLength < 0.01) {
        // A run with practically no XY length leaves no room to descend and would make the
        // division by twice the length meaningless.
        for (std::size_t i = 1; i < n; ++i) LevelPut(s.out, RampPoint(p[i], p[i].value));
    } else {
        LevelPut(s.out, RampPoint(p[0], std::min(f64(p[0].value), s.lower)));
        const f64 twice = 2.0 * s.runLength;
        f64 travelled = 0;
        std::size_t at = 0;
        auto visit = [&](std::size_t i) {
            travelled += LevelXYDist(p[at], p[i]);
            at = i;
            const f64 zi = p[i].value;
            // The minimum keeps the ramp from going deeper than the path itself where a point lies
            // above the lower bound.
            const f64 z = std::min(s.lower + travelled / twice * (zi - s.lower), zi);
            LevelPut(s.out, RampPoint(p[i], z));
        };
        for (std::size_t i = 1; i < n; ++i) visit(i);
        for (std::size_t i = n - 1; i-- > 0;) visit(i);
        for (std::size_t i = 1; i < n; ++i) LevelPut(s.out, RampPoint(p[i], p[i].value));
    }
    s.run.clear();
    s.runLength = 0;
}

void RampEndRun(TRampState& s) {
    if (s.runOpen) RampBuild(s);
}

void RampPointIn(TRampState& s, const TVectorRecord& p, bool isLine) {
    if (s.newPiece) {
        s.newPiece = false;
        // A piece starting deep gets a ramp from the move's position. A shallow start directly at
        // the move also opens a run, with the point as its first entry; any other shallow start is
        // copied without a ramp.
        if (f64(p.value) > s.threshold) {
            TVectorRecord m = s.pendingMove;
            m.value = p.value;
            s.run.assign(1, m);
            s.runLength = 0;
            s.runOpen = true;
        } else if (LevelXYDist(p, s.pendingMove) <= 0.005) {
            s.run.assign(1, p);
            s.runLength = 0;
            s.runOpen = true;
            return;
        } else {
            LevelPut(s.out, s.pendingMove);
        }
    }
    if (!s.runOpen) {
        LevelPut(s.out, p);
        return;
    }
    const TVectorRecord& last = s.run.back();
    const f64 d = LevelXYDist(last, p);
    if (s.runLength + d >= s.half) {
        // Cuts the segment where the run reaches half the ramp length: with half 5, 3 already
        // collected and a segment of 4, the cut is at 0.5. The point is computed before the push,
        // since last refers into the vector.
        const f64 f = d > 0.0 ? std::clamp((s.half - s.runLength) / d, 0.0, 1.0) : 0.0;
        TVectorRecord q = MakeRecord(12, f32(last.x + f * (f64(p.x) - last.x)), f32(last.y + f * (f64(p.y) - last.y)),
                                     isLine ? f32(s.upper) : f32(last.value + f * (f64(p.value) - last.value)));
        s.run.push_back(q);
        s.runLength = s.half;
        RampBuild(s);
        LevelPut(s.out, p);
        return;
    }
    // A piece that ends before half the ramp length is ramped over the length it has, and so more
    // steeply than the angle asks.
    s.run.push_back(p);
    s.runLength += d;
    if (i32(s.run.size()) >= kLevelBlockRecords) RampBuild(s);
}

}  // namespace

void AddLevelRamps(std::string_view levelFile, std::string_view output, f32 rampLength, f32 upperBound,
                   f32 lowerBound) {
    TFile in;
    GuardedReset(in, levelFile, 13, 0);
    if (!in.IsOpen()) return;
    TRampState s;
    LevelOpenAppend(s.out.file, output);
    if (!s.out.file.IsOpen()) {
        GuardedClose(in);
        return;
    }
    // The passes of a ramp meet in common points, which would otherwise be written twice.
    s.out.dropEqual = true;
    s.half = f64(rampLength) / 2.0;
    s.upper = upperBound;
    s.lower = lowerBound;
    // A start counts as deep beyond a fifth of the level's height, at least 0.05: bounds 2 and
    // 4.01 give 2.402.
    s.threshold = s.lower + std::max((s.upper - s.lower) / 5.0, 0.05);
    std::vector<TVectorRecord> block(std::size_t(kLevelBlockRecords), TVectorRecord{});
    bool first = true;
    for (;;) {
        i32 got = 0;
        GuardedBlockRead(in, block.data(), kLevelBlockRecords, got);
        for (i32 k = 0; k < got; ++k) {
            TVectorRecord r = block[std::size_t(k)];
            if (first) {
                s.moveFirst = r.kind == 11;
                first = false;
            }
            if (r.kind == 11) {
                RampEndRun(s);
                // The move is held until the first point shows whether the piece needs a ramp. A
                // move directly followed by another is dropped.
                s.pendingMove = r;
                s.newPiece = true;
            } else if (r.kind == 12 || r.kind == 10) {
                const bool isLine = r.kind == 10;
                if (isLine) {
                    r.kind = 12;
                    r.value = upperBound;
                }
                RampPointIn(s, r, isLine);
            } else {
                RampEndRun(s);
                LevelPut(s.out, r);
            }
        }
        if (got < kLevelBlockRecords) break;
    }
    // The last piece has no move behind it to end its run, so it is built here, before the output
    // is closed.
    RampEndRun(s);
    LevelClose(s.out);
    GuardedClose(in);
}

}  // namespace quor
