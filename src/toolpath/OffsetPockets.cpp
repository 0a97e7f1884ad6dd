/*
 * Builds nested rings by radius correction and appends them to an output file, with the
 * intermediate paths kept in named work files. The entry functions share RunRound, which thins a
 * base, corrects it once for the whole round and takes its rings from that one correction.
 * PassLoop repeats rounds, swapping VekAR11.TMP and VekAR8.TMP as base and ring file, so one
 * round's last ring is the next one's base. Steps report through CamError and CorrIoState, and a
 * step that follows another must check CamError first. OffsetPocket, ClearAreaByOffsets and
 * OffsetRingsDrawn make no first correction themselves: the caller must have run it.
 */
#include "toolpath/OffsetPockets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/LineClearing.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/PointCleanup.h"

namespace quor {

u8 OutlineClearingDone = 0;

namespace {

constexpr i32 kErrCrossing = 2;
// Doubles as the normal end of clearing: the loops and single rounds turn it back into 0, while
// other positive codes reach the caller.
constexpr i32 kRingNoData = 100;
constexpr i32 kErrImpossible = 103;
constexpr i32 kErrOpen = 1001;
constexpr f32 kRingPi = 3.14159265f;
constexpr f32 kDepthCornerLimit = 0.6283f;
constexpr f32 kMinFirstDistance = 0.01f;
constexpr f32 kOffsetPocketsBoxMargin = 0.01f;
constexpr i32 kMaxRingsPerRound = 100;
constexpr i32 kExtractBlock = 500;
constexpr i32 kRoundAttempts = 3;
constexpr f64 kOffsetPocketsSamePoint = 0.001;

constexpr const char* kBaseA = "VekAR11.TMP";
constexpr const char* kBaseB = "VekAR8.TMP";
constexpr const char* kOffsetPocketsThinned = "VekAR9.TMP";
constexpr const char* kOffsetPocketsScratch = "VekAR12.TMP";
constexpr const char* kOffsetPocketsExtracted = "VekAR2.TMP";
constexpr const char* kOutlineRing = "VekAR3.TMP";

enum class TOffsetPocketsRound { Plain, Drawn, Depth };

// Moves a pending file error into CamError without hiding an earlier one: with CamError 103 and
// CorrIoState 1011, 103 stays. A zero or negative CamError is replaced. The file state is cleared
// either way, so the next step is not charged with it.
void OffsetPocketsCarryIo() {
    if (CorrIoState != 0 && CamError <= 0) CamError = CorrIoState;
    CorrIoState = 0;
}

// Pass markers have kind 128 and so take no part in extents or box tests, although ring files may
// contain them.
bool IsRingPoint(u8 kind) { return kind >= 10 && kind <= 12; }

// The extent of a file's points; false when it has none or cannot be read.
bool PointExtent(const std::string& name, TExtent2D& box) {
    std::vector<TVectorRecord> recs;
    InitExtent2D(box);
    if (!ReadWholeFile(name, recs)) return false;
    bool any = false;
    for (const TVectorRecord& r : recs) {
        if (!IsRingPoint(r.kind)) continue;
        // Packed records: compare copies, never bind references to fields.
        const f32 x = r.x, y = r.y;
        if (x < box.min.x) box.min.x = x;
        if (y < box.min.y) box.min.y = y;
        if (x > box.max.x) box.max.x = x;
        if (y > box.max.y) box.max.y = y;
        any = true;
    }
    return any;
}

// An unreadable file counts as not outside here.
bool OutsideBox(const std::string& name, const TExtent2D& box) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(name, recs)) return false;
    // The comparisons are negated on purpose: with a NaN coordinate each of them is false, so such
    // a point counts as outside.
    for (const TVectorRecord& r : recs)
        if (IsRingPoint(r.kind) && (!(r.x >= box.min.x) || !(r.x <= box.max.x) || !(r.y >= box.min.y) ||
                                !(r.y <= box.max.y)))
            return true;
    return false;
}

// Leaves the file present with no records. The 13 is the length of a packed record, one byte of
// kind and three four-byte numbers.
void OffsetPocketsMakeEmpty(const std::string& name) {
    WorkFile f(name, 13, CorrIoFamily::Guarded);
    f.Rewrite();
    f.Close();
    OffsetPocketsCarryIo();
}

void AppendRingFile(const std::string& source, const std::string& dest) {
    // A state left by an earlier step would otherwise be taken for a failure of this copy.
    CorrIoState = 0;
    CopyFileBlocks(source, dest, true);
    OffsetPocketsCarryIo();
}

// Crossings of a ring file that the loop repair cannot remove: 2.
void CheckRingCrossings(const std::string& ring) {
    // The repair rewrites the ring file, so it runs only after a crossing was found, and the
    // second test decides whether it was enough.
    if (!PathHasCrossings(ring, true)) return;
    RemoveContourLoops(ring);
    OffsetPocketsCarryIo();
    if (CamError == 0 && PathHasCrossings(ring, true)) CamError = kErrCrossing;
}

}  // namespace

i32 RingsPerRound(f32 b, f32 c) {
    const f64 q = f64(b) / f64(c);
    // Written as a negated test so that 0 / 0, a NaN, gives 1 ring like any small or negative
    // ratio. A positive b over a zero c is infinite and stops at 100 below.
    if (!(q >= 1.5)) return 1;
    if (q >= kMaxRingsPerRound) return kMaxRingsPerRound;
    // Half-way counts round to the even neighbour, as every count of the
    // program does: 2.5 rings are 2.
    return Round(q);
}

namespace {

i32 ClampRings(i32 n) { return std::clamp(n, 1, kMaxRingsPerRound); }

// Sets 103 as well as returning true, so callers can just leave. A NaN step is refused too, since
// its comparison is false.
bool StepRefused(f32 step) {
    if (step >= kMinRingStep) return false;
    CamError = kErrImpossible;
    return true;
}

// The larger the angle, the bigger the cut: 40 becomes 30, 25 becomes 20, 15 becomes 13. From the
// usual upper bound of 30 two retries give 25 and then 20.
f32 RoundAngleAfterRetry(f32 a) {
    if (a > 45.0f) return 45.0f;
    if (a > 30.0f) return a - 10.0f;
    if (a > 20.0f) return a - 5.0f;
    return a - 2.0f;
}

TPathParams Clamped(const TPathParams& params) {
    TPathParams work = params;
    const f32 angle = work.A2;
    work.A2 = std::clamp(angle, 10.0f, 30.0f);
    // std::clamp hands a NaN back unchanged, and a NaN is the one value unequal to itself; it
    // becomes 20.
    if (!(work.A2 == work.A2)) work.A2 = 20.0f;
    return work;
}

// Makes up to three attempts at a round. Thinning tolerance, correction distance and rounding
// angle are changed between attempts, and only a 103 leads to another one. On a normal finish
// CamError is 0; 100 means nothing was left to offset.
void RunRound(TOffsetPocketsRound kind, const std::string& base, const std::string& ringFile, const std::string& output,
              i32 n, f32 c, f32 running, char mode, i16 colour, const TPathParams& params) {
    n = ClampRings(n);
    // The angle changes in this working copy only.
    f32 angle = params.A2;
    f32 tolerance = ThinningTolerance(c);
    // One correction must reach beyond the outermost ring. For 4 rings of step 0.5 the offset is 2
    // and the limit 2.1.
    f32 limit = RingLimit(f32(n) * c);
    const u8 side = params.GL;
    i32 i = 1;
    for (i32 attempt = 0; attempt < kRoundAttempts; ++attempt) {
        // Plain and drawn rounds keep i across attempts, so a retry goes on with the ring that
        // failed and does not append the earlier ones again.
        if (kind == TOffsetPocketsRound::Depth) i = 1;
        if (!FileExistsStr(base)) {
            CamError = kErrOpen;
            return;
        }
        CopyThinnedVectorFile(base, kOffsetPocketsThinned, colour, tolerance, -f32(params.PN), limit, c);
        OffsetPocketsCarryIo();
        if (CamError > 0) return;
        const i32 thinned = CountVectorRecords(kOffsetPocketsThinned);
        OffsetPocketsCarryIo();
        if (CamError > 0) return;
        // A triangle closed on its start already takes four records, so fewer enclose nothing. The
        // count includes records of every kind.
        if (thinned < 4) {
            CamError = kRingNoData;
            return;
        }
        TExtent2D box;
        PointExtent(kOffsetPocketsThinned, box);
        OffsetPocketsCarryIo();
        // The box is that of the thinned base, not of the base itself. The margin is fixed here
        // from this attempt's limit, so a retry with another limit gets a new box.
        const f32 grow = kind == TOffsetPocketsRound::Depth ? kOffsetPocketsBoxMargin
                         : mode == 'V'                      ? kOffsetPocketsBoxMargin
                                                            : limit;
        box.min.x -= grow;
        box.min.y -= grow;
        box.max.x += grow;
        box.max.y += grow;
        RadiusCorrectFile(kOffsetPocketsThinned, side, limit, f32(angle * kRingPi / 180.0f),
                          kind == TOffsetPocketsRound::Depth ? kDepthCornerLimit : kRingPi);
        // Negative states are not failures here, but the ring loop runs only on exactly 0.
        if (CamError < 0) CamError = 0;
        while (CamError == 0 && i <= n) {
            // Every ring is measured from the round's base, not from the ring before: step 0.5
            // gives radii 0.5, 1.0, 1.5. Errors of rebuilt rings therefore do not add up within a
            // round.
            OffsetRingWithRetry(ringFile, side, colour, f32(i) * c, limit);
            // An escaped ring is found before it is appended to the output. The 103 set here is
            // what starts the next attempt.
            if (CamError == 0 && OutsideBox(ringFile, box)) CamError = kErrImpossible;
            if (kind == TOffsetPocketsRound::Depth) {
                if (CamError != 0 && CamError != kRingNoData) break;
                // With nothing left for a ring there may still be full-depth parts at this radius,
                // so the 100 is set aside, the extraction runs, and the 100 is put back to end the
                // round.
                const bool nothingLeft = CamError == kRingNoData;
                CamError = 0;
                AppendPassMarker(ringFile, running);
                running += c;
                if (CamError == 0) DepthRing(output, side, limit, f32(i) * c, colour);
                if (nothingLeft && CamError == 0) CamError = kRingNoData;
                if (CamError == kRingNoData) return;
            } else {
                running += c;
                // Leaves before the append, so a failed ring does not reach the output.
                if (CamError != 0) break;
                if (kind == TOffsetPocketsRound::Drawn) {
                    // A transfer that fails without naming an error is reported as 1001; otherwise
                    // the round would count the ring as written.
                    if (!TransferVectorFile(ringFile, output, colour >= 0 ? kTransferDraw : 0, colour) &&
                        CamError <= 0)
                        CamError = kErrOpen;
                } else {
                    AppendRingFile(ringFile, output);
                }
            }
            if (CamError == 0) ++i;
        }
        if (CamError != kErrImpossible || attempt + 1 >= kRoundAttempts) return;
        if (kind == TOffsetPocketsRound::Depth) {
            // For one ring of step 1 the three attempts use 1.05, 1.155 and 1.05 again, the last
            // with a smaller angle and a coarser tolerance than the first.
            limit = attempt == 0 ? f32(limit * 1.1f) : f32(1.05f * c);
        } else {
            if (attempt == 0) {
                limit = f32(limit * (kind == TOffsetPocketsRound::Drawn ? 1.1f : 1.2f));
            } else {
                // The last attempt shortens the round to the ring that failed. With 4 rings of
                // step 1 stuck at the third, the limits are 4.2, then 5.04 (4.62 when drawn), then
                // 3.15 with n 3.
                limit = RingLimit(f32(i) * c);
                n = i;
            }
        }
        // The ring loop would not start again with the 103 still set.
        CamError = 0;
        angle = kind == TOffsetPocketsRound::Drawn ? ReducedRoundingAngle(angle) : RoundAngleAfterRetry(angle);
        // Small tolerances double and others grow by a tenth: 0.004 goes to 0.008 and 0.016, but
        // 0.01 to 0.011 and 0.0121.
        tolerance = tolerance < 0.01f ? f32(tolerance * 2.0f) : f32(tolerance * 1.1f);
    }
}

// The rounds a loop may run: the base's extent over the step (a round makes
// at least one ring), with the margin the contour-parallel passes allow.
i32 RoundLimit(f32 step) {
    // Measures VekAR11.TMP, which must therefore hold the first base before PassLoop starts. An
    // extent that cannot be read counts as 0 by 0 and raises no error here.
    TExtent2D box;
    f64 w = 0.0, h = 0.0;
    if (PointExtent(kBaseA, box)) {
        w = f64(box.max.x) - box.min.x;
        h = f64(box.max.y) - box.min.y;
    }
    CorrIoState = 0;
    return OffsetPassLimit(w, h, step);
}

// Runs rounds until one reports an error; 100 is the expected one. Nothing runs if CamError is
// already set on entry.
void PassLoop(TOffsetPocketsRound kind, const std::string& output, i32 n, i16 colour, const TPathParams& params,
              f32 step, f32 running) {
    if (StepRefused(step)) return;
    n = ClampRings(n);
    const TPathParams work = Clamped(params);
    OffsetPocketsMakeEmpty(kBaseB);
    const i32 limit = RoundLimit(step);
    i32 rounds = 0;
    auto round = [&](const char* from, const char* into) {
        // Guards against an endless loop: bases that never become empty would otherwise keep
        // swapping.
        if (rounds >= limit) {
            // The rings do not shrink.
            CamError = kErrImpossible;
            return;
        }
        ++rounds;
        if (kind == TOffsetPocketsRound::Depth) DepthRingRound(from, into, output, n, step, running, colour, work);
        else RingRound(from, into, output, n, step, running, 'V', colour, work);
        if (CamError != 0) return;
        // RunRound advances its own copy of the distance, so the loop must add the whole round
        // itself: 4 rings of step 0.5 move it from 0.5 to 2.5.
        running += f32(n) * step;
        // The ring file becomes the next base, so loops are removed before anything is offset from
        // it.
        CheckRingCrossings(into);
    };
    while (CamError == 0) {
        round(kBaseA, kBaseB);
        if (CamError != 0) break;
        round(kBaseB, kBaseA);
    }
    if (CamError == kRingNoData) CamError = 0;
}

// The boundary goes into the base as well as the output, so that the following rounds offset from
// it together with the first ring.
void AppendBoundaries(const std::string& output, const std::string& boundary, const TExtent2D& box, u8 side,
                      i16 colour) {
    for (const char* target : {kBaseA, output.c_str()}) {
        AppendBoundary(target, kOffsetPocketsScratch, boundary, box, side, colour);
        OffsetPocketsCarryIo();
        if (CamError != 0) return;
    }
}

void ClearOutline(bool depth, const std::string& outline, const std::string& output, const TPathParams& params,
                  i16 colour, f32 b, f32 c) {
    // Too small or NaN a distance returns with no error and leaves OutlineClearingDone at its
    // former value.
    if (!(c >= kMinFirstDistance)) return;
    OutlineClearingDone = 0;
    const f32 limit = RingLimit(c);
    AppendPassMarker(output, 2.0f * c);
    if (CamError > 0) return;
    // A non-negative colour is replaced by 12 for this run; a negative one stays, since it means
    // no drawing.
    if (colour >= 0) colour = 12;
    RadiusCorrectFile(outline, params.GL, limit, f32(params.A3 * kRingPi / 180.0f), kDepthCornerLimit);
    if (CamError > 0) return;
    if (CamError < 0) CamError = 0;
    OffsetRingWithRetry(kBaseA, params.GL, colour, c, limit);
    if (CamError == 0) CheckRingCrossings(kBaseA);
    if (CamError == 0) {
        CorrIoState = 0;
        // The copy is taken now because the loops below overwrite VekAR11.TMP with later rings.
        CopyFileBlocks(kBaseA, kOutlineRing, false);
        OffsetPocketsCarryIo();
        if (CamError == 0) AppendRingFile(kBaseA, output);
    }
    if (b > 0.01f && CamError == 0) {
        if (depth) DepthRingLoop(output, 1, colour, params, b);
        else OffsetPassLoop(output, 4, colour, params, b);
    }
    // Also reached after a failed ring or loop, so 1 does not mean success: CamError must be read
    // as well.
    OutlineClearingDone = 1;
}

}  // namespace

void AppendPassMarker(const std::string& name, f32 value) {
    const TVectorRecord marker = MakeRecord(kPassMarkerKind, 0.0f, 0.0f, value);
    WorkFile f(name, 13, CorrIoFamily::Guarded);
    CorrIoState = 0;
    if (!f.Reset()) {
        // A missing file fails to open, which is expected here; the state is cleared so that
        // creating it starts without an error.
        CorrIoState = 0;
        if (!f.Rewrite()) {
            OffsetPocketsCarryIo();
            return;
        }
    }
    // A short write may leave no file error behind, so 1011 is set in that case.
    if (!f.Seek(f.Size()) || f.BlockWrite(&marker, 1) < 1) {
        if (CorrIoState == 0) CorrIoState = 1011;
    }
    f.Close();
    OffsetPocketsCarryIo();
}

f32 ThinningTolerance(f32 step) {
    if (step <= 0.25f) return 0.001f;
    if (step <= 0.5f) return 0.002f;
    if (step <= 0.75f) return 0.003f;
    if (step <= 1.0f) return 0.004f;
    if (step <= 2.0f) return 0.008f;
    return 0.01f;
}

// Stays above any x from 0 up. The 0.03 rules below 0.02, x + 0.01 up to 0.2 and 1.05 x beyond:
// 0.01 gives 0.03, 0.1 gives 0.11 and 1 gives 1.05.
f32 RingLimit(f32 x) { return std::max(std::max(f32(1.05f * x), 0.03f), f32(x + 0.01f)); }

void OffsetRingWithRetry(const std::string& ringFile, u8 side, i16 colour, f32 b, f32 c) {
    if (colour >= 0) CorrSetDrawMode(kDrawModeCopy, colour);
    RunPathRetries(c, b,
                   [&](f32 r) { BuildPathFromCorrection(kOffsetPocketsThinned, ringFile, side, c, r, 0, colour); });
}

void RingRound(const std::string& base, const std::string& ringFile, const std::string& output, i32 n, f32 c,
               f32 running, char mode, i16 colour, const TPathParams& params) {
    RunRound(TOffsetPocketsRound::Plain, base, ringFile, output, n, c, running, mode, colour, params);
}

void RingRoundDrawn(const std::string& base, const std::string& ringFile, const std::string& output, i32 n, f32 c,
                    f32 running, char mode, i16 colour, const TPathParams& params) {
    RunRound(TOffsetPocketsRound::Drawn, base, ringFile, output, n, c, running, mode, colour, params);
}

void DepthRingRound(const std::string& base, const std::string& ringFile, const std::string& output, i32 n, f32 c,
                    f32 running, i16 colour, const TPathParams& params) {
    // The mode has no effect in a depth round, which takes the fixed box margin before the mode is
    // looked at.
    RunRound(TOffsetPocketsRound::Depth, base, ringFile, output, n, c, running, 'V', colour, params);
}

void DepthRing(const std::string& output, u8 side, f32 c, f32 b, i16 colour) {
    // Only the parts of at least the full-depth ratio are kept, so a contour
    // needs room for that much of the ring's distance.
    RadiusCorrectToFile(kOffsetPocketsThinned, kOffsetPocketsExtracted, side, c, b, 0.0f, 0, colour, 1,
                        kFullDepthRatio * b);
    if (CamError == 0 || CamError == kRingNoData) {
        // ExtractFullDepthParts needs CamError at 0 to show its own failure. Its error wins;
        // otherwise the earlier 100 returns, and RunRound ends the round on it.
        const i32 before = CamError;
        CamError = 0;
        ExtractFullDepthParts(kOffsetPocketsExtracted, output, colour);
        if (CamError == 0) CamError = before;
    }
}

// Walks the points with one flag, inside, telling whether the current stretch is being kept. Where
// the value passes 0.49 between two points, a cut point is worked out and written. The flag and
// the previous points live outside the block loop, so a contour split between two blocks of 500
// goes on unbroken.
void ExtractFullDepthParts(const std::string& source, const std::string& output, i16 colour) {
    WorkFile in(source, 13, CorrIoFamily::Guarded);
    WorkFile out(output, 13, CorrIoFamily::Guarded);
    CorrIoState = 0;
    if (!in.Reset()) {
        OffsetPocketsCarryIo();
        return;
    }
    if (!out.Reset()) {
        CorrIoState = 0;
        if (!out.Rewrite()) {
            OffsetPocketsCarryIo();
            return;
        }
    }
    out.Seek(out.Size());
    if (colour >= 0) CorrSetDrawMode(kDrawModeCopy, colour);
    std::vector<TVectorRecord> block(kExtractBlock), written;
    bool inside = false, haveLast = false, havePrev = false;
    TVectorRecord prev{}, last{};
    auto put = [&](u8 kind, f64 x, f64 y) {
        const TVectorRecord r = MakeRecord(kind, f32(x), f32(y), 0.0f);
        // Drops a point within 0.001 of the last written one on both axes. This holds for move-tos
        // too, so a stretch starting where the last one ended simply continues it.
        if (haveLast && std::fabs(f64(r.x) - last.x) <= kOffsetPocketsSamePoint &&
            std::fabs(f64(r.y) - last.y) <= kOffsetPocketsSamePoint)
            return;
        written.push_back(r);
        last = r;
        haveLast = true;
        if (colour >= 0) {
            if (kind == 11) CorrMoveTo(r.x, r.y);
            else CorrLineTo(r.x, r.y);
        }
    };
    auto crossing = [&](const TVectorRecord& q, const TVectorRecord& p, f64& x, f64& y) {
        const f64 dv = f64(p.value) - q.value;
        // Linear interpolation to 0.49: values 0.29 at x 0 and 0.69 at x 10 give t 0.5 and x 5.
        // The clamp keeps rounding from placing the cut outside the segment.
        const f64 t = dv != 0.0 ? std::clamp((f64(kFullDepthRatio) - q.value) / dv, 0.0, 1.0) : 0.0;
        x = q.x + t * (f64(p.x) - q.x);
        y = q.y + t * (f64(p.y) - q.y);
    };
    for (;;) {
        const i32 n = in.BlockRead(block.data(), kExtractBlock);
        for (i32 k = 0; k < n; ++k) {
            const TVectorRecord& p = block[std::size_t(k)];
            // Skipped records do not become prev, so the next cut is interpolated from the last
            // usable point.
            if (!IsRingPoint(p.kind) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.value)) continue;
            const bool full = p.value >= kFullDepthRatio;
            // A contour start has no segment leading to it, so no cut is worked out from the
            // previous contour's last point.
            if (p.kind == 11 || !havePrev) {
                if (full) put(11, p.x, p.y);
                inside = full;
            } else if (inside) {
                if (full) put(10, p.x, p.y);
                else {
                    f64 x, y;
                    crossing(prev, p, x, y);
                    put(10, x, y);
                    inside = false;
                }
            } else if (full) {
                f64 x, y;
                // The stretch begins at the cut, not at p, so the kept part of the segment is not
                // lost.
                crossing(prev, p, x, y);
                put(11, x, y);
                put(10, p.x, p.y);
                inside = true;
            }
            prev = p;
            havePrev = true;
        }
        if (!written.empty()) {
            const i32 m = i32(written.size());
            if (out.BlockWrite(written.data(), m) < m && CorrIoState == 0) CorrIoState = 1011;
            written.clear();
        }
        // A block that is not full marks the end of the file. A file of exactly 500 records takes
        // a second, empty read.
        if (n < kExtractBlock || CorrIoState != 0) break;
    }
    in.Close();
    out.Close();
    OffsetPocketsCarryIo();
}

void OffsetPassLoop(const std::string& output, i32 n, i16 colour, const TPathParams& params, f32 step) {
    PassLoop(TOffsetPocketsRound::Plain, output, n, colour, params, step, step);
}

void DepthRingLoop(const std::string& output, i32 n, i16 colour, const TPathParams& params, f32 step) {
    // The first marker lies a tenth of a step further out: with step 1 and one ring per round the
    // markers are 1.1, 2.1, 3.1.
    PassLoop(TOffsetPocketsRound::Depth, output, n, colour, params, step, f32(1.1f * step));
}

void OffsetPocket(const std::string& output, const std::string& boundary, u8 noBoundary, i16 colour,
                  const TExtent2D& box, const TPathParams& params, f32 b, f32 c, f32 d, f32 e) {
    if (!(d >= kMinFirstDistance)) return;
    if (StepRefused(c)) return;
    // Written before the first ring so that the marker precedes its points; a first distance of
    // 0.5 gives 1.0.
    AppendPassMarker(output, 2.0f * d);
    if (CamError > 0) return;
    OffsetRingWithRetry(kBaseA, params.GL, colour, d, e);
    if (CamError != 0) return;
    if (noBoundary == 0) AppendBoundaries(output, boundary, box, params.GL, colour);
    if (CamError == 0) OffsetPassLoop(output, RingsPerRound(b, c), colour, params, c);
}

void ClearAreaByOffsets(const std::string& output, const std::string& boundary, u8 noBoundary, i16 colour,
                        const TExtent2D& box, const TPathParams& params, f32 unused, f32 b, f32 c, f32 d) {
    (void)unused;
    if (!(c >= kMinFirstDistance)) return;
    // Tests twice b because that is the step the depth loop gets.
    if (StepRefused(2.0f * b)) return;
    AppendPassMarker(output, 2.0f * c);
    if (CamError > 0) return;
    OffsetRingWithRetry(kBaseA, params.GL, colour, c, d);
    if (CamError != 0) return;
    if (noBoundary == 0) AppendBoundaries(output, boundary, box, params.GL, colour);
    if (CamError == 0) DepthRingLoop(output, 1, colour, params, 2.0f * b);
}

void ClearOutlineByRings(const std::string& outline, const std::string& output, const TPathParams& params,
                         i16 colour, f32 b, f32 c) {
    ClearOutline(false, outline, output, params, colour, b, c);
}

void ClearOutlineByDepthRings(const std::string& outline, const std::string& output, const TPathParams& params,
                              i16 colour, f32 b, f32 c) {
    ClearOutline(true, outline, output, params, colour, b, c);
}

void OffsetRingsFromContours(const std::string& contours, const std::string& output, const TPathParams& params,
                             i16 colour, f32 b, f32 c) {
    if (StepRefused(c)) return;
    const i32 n = RingsPerRound(b, c);
    const TPathParams work = Clamped(params);
    OffsetPocketsMakeEmpty(kBaseB);
    if (CamError > 0) return;
    CamError = 0;
    if (work.GL == 0) {
        // Done before the copy and the round, so that the output and the rings get the contours in
        // the same sense. The contours file itself is changed.
        ReverseContours(contours, -1);
        OffsetPocketsCarryIo();
        if (CamError != 0) return;
    }
    CorrIoState = 0;
    CopyFileBlocks(contours, output, false);
    OffsetPocketsCarryIo();
    if (CamError != 0) return;
    // Mode 'E' because these rings may lie outside the contours, where the narrow box of 'V' would
    // refuse them.
    RingRound(contours, kBaseB, output, n, c, c, 'E', colour, work);
    if (CamError == kRingNoData) CamError = 0;
    AppendRingFile(contours, kBaseB);
}

void OffsetRingsDrawn(const std::string& unused, const std::string& output, const TPathParams& params, i16 colour,
                      i32 n, f32 step, f32 first, f32 limit, char mode) {
    (void)unused;
    if (StepRefused(step)) return;
    // Uses the correction the caller has already run at distance limit.
    OffsetRingWithRetry(kBaseA, params.GL, colour, first, limit);
    if (CamError != 0) return;
    const TPathParams work = Clamped(params);
    OffsetPocketsMakeEmpty(kBaseB);
    if (CamError != 0) return;
    RingRoundDrawn(kBaseA, kBaseB, output, n, step, step, mode, colour, work);
    // Running out of room before n rings is a normal result, not an error.
    if (CamError == kRingNoData) CamError = 0;
}

// VekAR11.TMP must already hold the base; the last ring is left in VekAR8.TMP.
void SingleRingRound(const std::string& output, i32 n, i16 colour, const TPathParams& params, f32 step) {
    if (StepRefused(step)) return;
    const TPathParams work = Clamped(params);
    OffsetPocketsMakeEmpty(kBaseB);
    if (CamError != 0) return;
    RingRound(kBaseA, kBaseB, output, n, step, step, 'V', colour, work);
    if (CamError == kRingNoData) CamError = 0;
}

void InitOffsetPockets() { OutlineClearingDone = 0; }

}  // namespace quor
