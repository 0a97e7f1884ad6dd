/*
 * Plays a tool path as a timed milling simulation. PlaySimulationRecords gathers cuts into a batch
 * and cuts it into frames of equal path length; FlushSimulationBatch gives each batch to the
 * simulation worker, waits out the frame period, joins the worker and has the host draw. The
 * statistics step steers frame length and period by measured speed and load. The worker shares
 * SimulationBlock and the batch with this side, so both may change only while it is joined. Tool
 * header records must come before the cuts they apply to, and CamError above 0 ends the playback.
 */
#include "jobs/VirtualMilling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/SimulationWorker.h"
#include "relief/PathMilling.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

constexpr TParamRecord kSimOptionsRecord = 3;
constexpr f64 kSimCoordinateLimit = 1e6;   // mm; beyond it a record is damaged
constexpr f32 kSimMinSpan = 0.1f;          // mm
constexpr f32 kSimSpeedTolerance = 0.02f;  // m/min
constexpr i32 kSimLoadSamples = 10;        // samples before an average is taken
constexpr i32 kSimTickPolls = 100000;      // clock polls before the tick is taken as 1 ms
constexpr i16 kSimGridMessages[6] = {1051, 1043, 270, 1052, 1053, 1054};

bool SimIsCut(u8 kind) { return kind == 10 || kind == 12; }
// Kinds 11, 13 and 27 reposition without cutting: in playback each ends the running batch and
// starts the path length anew.
bool SimIsMove(u8 kind) { return kind == 11 || kind == 13 || kind == 27; }

// A host without a clock reads 0 throughout, so measured times are 0 and MeasuredFeed returns 0.
u32 SimNow(const TSim3DHost& host) { return host.tickCount ? host.tickCount() : 0u; }

}  // namespace

// ---- Options ----------------------------------------------------------------------

i16 TSimulationOptions::Get(i32 offset) const {
    i16 v = 0;
    // Copied bytewise because the value may sit at an odd offset. The offset is not checked;
    // offset and offset + 1 must lie inside bytes.
    std::memcpy(&v, bytes + offset, 2);
    return v;
}

void TSimulationOptions::Set(i32 offset, i16 value) { std::memcpy(bytes + offset, &value, 2); }
void TSimulationOptions::Load() { ReadParamRecord(kSimOptionsRecord, bytes, kSimOptionsBytes); }
void TSimulationOptions::Store() const { WriteParamRecord(kSimOptionsRecord, bytes, kSimOptionsBytes); }

// Steps downwards and wraps: 3 gives 2, 0 gives 5. A stored value out of range, such as 9, also
// comes back as 5.
i16 NextGridOption(i16 option) {
    const i16 next = i16(option - 1);
    return next < 0 || next > 5 ? i16(5) : next;
}

i16 GridOptionMessage(i16 option) { return option >= 0 && option <= 5 ? kSimGridMessages[option] : i16(1052); }

std::string GridOptionName(i16 option) { return MessageText(GridOptionMessage(option), -kMessageTextLength); }

f32 SimulationGridFactor(i16 option) {
    static constexpr f32 kFactors[6] = {0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
    return option >= 0 && option <= 5 ? kFactors[option] : 1.0f;
}

f32 SimulationStepFactor(i16 option) {
    static constexpr f32 kSteps[6] = {2, 3, 4, 5, 7, 10};
    return option >= 0 && option <= 5 ? kSteps[option] : 4.0f;
}

// ---- Frames, statistics and the load ------------------------------------------------

f32 StepPerFrame(f32 feed, f32 factor, i32 periodMs) {
    // Feed is in m/min and the result in mm: a feed of 3 at factor 1 is 50 mm/s or 0.05 mm/ms,
    // which makes 1 mm in a 20 ms period.
    return f32(f64(feed) * factor / 0.06 / 1000.0 * periodMs);
}

void CalibrateFramePeriod(TSim3DRun& run, const TSim3DHost& host, i32 periodMs, bool shaded) {
    // The first change of the clock; a clock that stands still (a fake, or
    // the virtual clock between events) counts in 1 ms ticks.
    i32 tick = 1;
    if (host.tickCount) {
        const u32 t0 = host.tickCount();
        for (i32 k = 0; k < kSimTickPolls; ++k) {
            const u32 t = host.tickCount();
            if (t != t0) {
                // Capped at 100 ms, so that one long pause between two polls does not pass for the
                // clock's resolution.
                tick = i32(std::min<u32>(t - t0, 100));
                break;
            }
        }
    }
    run.tick = std::max(tick, 1);
    // Goes to the next multiple of the tick above periodMs, even from an exact multiple: with a
    // tick of 15, 40 gives 45 and 30 gives 45 too. The minimum is formed the same way, so period
    // and minimum are both whole ticks.
    run.period = (periodMs / run.tick + 1) * run.tick;
    const i32 m = shaded ? kSimMinPeriodShaded : kSimMinPeriodPlain;
    run.minimum = (m / run.tick + 1) * run.tick;
    run.period = std::max(run.period, run.minimum);
    run.wait = run.period;
}

f32 MeasuredFeed(const TSim3DRun& run, u32 now) {
    // Unsigned subtraction stays right when the millisecond counter wraps past zero between the
    // two readings.
    const u32 spent = now - run.toolStart;
    if (spent == 0) return 0.0f;
    return f32(run.sinceTool / f64(spent) * 1000.0 * 0.06);
}

void UpdateSimulationStatistics(TSim3DRun& run, const TSim3DHost& host) {
    const u32 now = SimNow(host);
    run.elapsedMs = now - run.start;
    run.speed = MeasuredFeed(run, now);
    const f32 target = run.feed * run.factor;
    // Nudges the frame length by half a percent per call towards the target speed; inside the
    // tolerance it stays as it is.
    if (std::fabs(run.speed - target) > kSimSpeedTolerance)
        run.frameLength *= run.speed >= target ? 0.995f : 1.005f;
    // The share of the period used up since the last frame started, in percent.
    // FlushSimulationBatch calls this before it sleeps, so the idle wait does not count as load.
    const i32 load = i32(std::lround(f64(now - run.frameStart) / std::max(run.period, 1) * 100.0));
    // Counting from 0, eleven samples are summed; the call that finds loadCount at 11 averages
    // them and puts its own sample first in the next round.
    if (run.loadCount <= kSimLoadSamples) {
        run.loadSum += load;
        ++run.loadCount;
    } else {
        run.averageLoad = run.loadSum / std::max(run.loadCount, 1);
        // Above 100 % the period grows by one tick, below 60 % it shrinks by one, within its
        // limits. The gap between keeps it from swinging to and fro. Recomputing the frame length
        // holds the speed for the new period and discards the small corrections made so far.
        if (run.averageLoad > 100) {
            run.period = std::min(run.period + run.tick, kSimPeriodMaxMs);
            run.wait = run.period;
            run.frameLength = StepPerFrame(run.feed, run.factor, run.period);
        } else if (run.averageLoad < 60) {
            run.period = std::max(run.period - run.tick, run.minimum);
            run.wait = run.period;
            run.frameLength = StepPerFrame(run.feed, run.factor, run.period);
        }
        run.loadSum = load;
        run.loadCount = 1;
    }
    if (host.statistics) host.statistics(run);
}

f64 BatchLength(const TVectorRecord* records, i32 count) {
    f64 sum = 0;
    for (i32 k = 1; k < count; ++k)
        if (SimIsCut(records[k].kind)) sum += RecordDistance(records[k - 1], records[k]);
    return sum;
}

// Measures each cut from the last cut or move before it, skipping other records in between,
// whereas BatchLength takes the direct neighbour.
f64 PathFileLength(const TVectorRecord* records, i32 count) {
    f64 sum = 0;
    const TVectorRecord* prev = nullptr;
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord& r = records[k];
        if (SimIsCut(r.kind) && prev) sum += RecordDistance(*prev, r);
        if (SimIsCut(r.kind) || SimIsMove(r.kind)) prev = &r;
    }
    return sum;
}

bool SimulationRecordsUsable(const TVectorRecord* records, i32 count) {
    auto fine = [](f32 v) { return std::isfinite(v) && std::fabs(f64(v)) <= kSimCoordinateLimit; };
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord& r = records[k];
        if (SimIsCut(r.kind) || SimIsMove(r.kind) || r.kind == 9 || r.kind == 156) {
            if (!fine(r.x) || !fine(r.y)) return false;
            // The value of a kind 10 record is not tested, because playback replaces it with the
            // tool's depth.
            if ((r.kind == 11 || r.kind == 12 || r.kind == 27 || r.kind == 13) && !fine(r.value)) return false;
        }
    }
    return true;
}

bool SimulationExtent(const TVectorRecord* records, i32 count, const TExtent2D& layout, f32 toolDepth,
                      TExtent3D& extent) {
    // Starting from the layout, the result covers at least the layout, and zmin is never above 0.
    f64 x1 = layout.min.x, y1 = layout.min.y, x2 = layout.max.x, y2 = layout.max.y;
    f64 zmin = 0, zmax = toolDepth;
    for (i32 k = 0; k < count; ++k) {
        const TVectorRecord& r = records[k];
        if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 27) {
            x1 = std::min(x1, f64(r.x));
            y1 = std::min(y1, f64(r.y));
            x2 = std::max(x2, f64(r.x));
            y2 = std::max(y2, f64(r.y));
            // Kind 10 carries no depth of its own; its depth comes from the y of a kind 156
            // record, which is taken into zmax below.
            if (r.kind != 10) {
                zmin = std::min(zmin, f64(r.value));
                zmax = std::max(zmax, f64(r.value));
            }
        } else if (r.kind == 156) {
            zmax = std::max(zmax, f64(r.y));
        }
    }
    for (const f64 v : {x1, y1, x2, y2, zmin, zmax})
        if (!std::isfinite(v)) return false;
    if (!(x2 - x1 >= kSimMinSpan) || !(y2 - y1 >= kSimMinSpan)) return false;
    extent.min = MakeRecord(1, f32(x1), f32(y1), f32(zmin));
    extent.max = MakeRecord(5, f32(x2), f32(y2), f32(zmax));
    return true;
}

// ---- Tool set-up -------------------------------------------------------------------

namespace {

void SimBuildToolProfile(const TToolRecord& tool) {
    StoreCutterProfile(tool, kCutterProfileFile);
    TProfileCurve& curve = SimulationBlock.profile;
    LoadProfileCurve(kCutterProfileFile, curve.samples, curve.length, curve.step, curve.endHeight);
    if (curve.length != 0 && curve.step != 0 && std::isfinite(curve.length)) {
        ProfileMaxHeight(curve, SimulationBlock.profileMaximum);
    } else {
        CamError = 1;  // a tool that gives no profile ends the simulation
    }
}

// Works on a copy, since ToolWidthAtDepth marks the record it is given. For an FEt of 0.1 or less
// the width is taken at 1.0 instead and is at least FrS + FrK. One grid step is added in either
// case.
f32 SimulationMargin(const TToolRecord& tool, f32 gridStep) {
    TToolRecord t = tool;
    if (t.FEt <= 0.1f) {
        t.FEt = 1.0f;
        const f32 width = ToolWidthAtDepth(t);
        return std::max(width, f32(t.FrS + t.FrK)) + gridStep;
    }
    return ToolWidthAtDepth(t) + gridStep;
}

}  // namespace

// Needs tool, feed and depth already set. The statistics call comes after the counters are
// cleared, so the new tool starts with a speed of 0.
void BeginToolSimulation(TSim3DRun& run, const TSim3DHost& host) {
    run.toolStart = SimNow(host);
    run.loadSum = 0;
    run.loadCount = 0;
    run.sinceTool = 0;
    if (host.toolChanged) host.toolChanged(run);
    UpdateSimulationStatistics(run, host);
    if (ToolHasShape(run.tool)) SimBuildToolProfile(run.tool);
    f32 margin = SimulationMargin(run.tool, run.gridStep);
    if (!std::isfinite(margin) || margin < 0) margin = 0;
    run.margin = margin;
    const f32 scale = host.viewScale > 0 ? host.viewScale : 1.0f;
    // The cap at 1e6 keeps the rounded number inside i32 before the clamp to 3..20 pixels. A
    // margin of 0.5 mm at scale 2 rounds to 1 pixel, becomes 3, and markerMm is then 1.5 mm.
    run.markerPixels = std::clamp(i32(std::lround(std::min<f64>(f64(margin) * scale, 1e6))), 3, 20);
    run.markerMm = std::max(margin, f32(run.markerPixels) / scale);
    run.frameLength = StepPerFrame(run.feed, run.factor, run.period);
    // The extent drawn in by the marker's size on all four sides, so a marker centred inside this
    // box stays within the extent.
    run.markerBox = run.extent;
    run.markerBox.min.x += run.markerMm;
    run.markerBox.min.y += run.markerMm;
    run.markerBox.max.x -= run.markerMm;
    run.markerBox.max.y -= run.markerMm;
    SimulationBlock.margin = margin;
}

// ---- The record loop ------------------------------------------------------------------

namespace {

// Never grows the batch: SimulationBlock.points holds its address, which a reallocation would
// invalidate. A record that finds no room is dropped, but the loop flushes at kSimulationBatchMax,
// before the spare entries run out.
void SimAppend(TSim3DRun& run, const TVectorRecord& r) {
    if (run.count < i32(run.batch.size())) run.batch[std::size_t(run.count++)] = r;
}

// Runs one frame. The worker mills the batch while this side does the statistics and sleeps; only
// after the join are the bounds read and the batch rewritten.
void FlushSimulationBatch(TSim3DRun& run, const TSim3DHost& host, bool marker) {
    if (run.count < 2) return;
    TSimulationThreadGuard joinAlways;  // an exception on this side still joins the worker
    BeginSimulation(run.batch.data(), run.count);
    const f64 length = BatchLength(run.batch.data(), run.count);
    run.processed += length;
    run.sinceTool += length;
    UpdateSimulationStatistics(run, host);
    const u32 spent = SimNow(host) - run.frameStart;
    if (host.sleep && spent < u32(run.wait)) host.sleep(i32(u32(run.wait) - spent));
    // Taken before the join, so time spent waiting for the worker and drawing counts towards the
    // next frame's load.
    run.frameStart = SimNow(host);
    JoinSimulationThread();
    ++run.frames;
    if (host.drawFrame) host.drawFrame(SimulationBlock.bounds);
    // The last point opens the next batch twice, as a move and as a cut at the same place, so the
    // path continues without a gap. The pair has no length, so nothing is added twice to
    // processed.
    TVectorRecord last = run.batch[std::size_t(run.count - 1)];
    last.kind = 11;
    run.batch[0] = last;
    last.kind = 12;
    run.batch[1] = last;
    run.count = 2;
    if (marker && host.marker) host.marker(run, last.x, last.y);
}

void SimPollKeys(TSim3DRun& run, const TSim3DHost& host) {
    const u8 k = host.key ? host.key() : 0;
    if (k == kSimKeyEsc) {
        if (!host.confirmAbort || host.confirmAbort()) CamError = 1;
    } else if (k == kSimKeyFactor) {
        f32 factor = run.factor;
        if (host.askFeedFactor && host.askFeedFactor(factor)) run.factor = std::clamp(factor, kSimFactorMin, kSimFactorMax);
        // Cleared whether or not a new factor was given, so playback goes on after the question.
        CamError = 0;
        run.frameLength = StepPerFrame(run.feed, run.factor, run.period);
    }
}

}  // namespace

// Changes the caller's records: kind 10 becomes kind 12 at the depth of the current tool. Nothing
// is played when CamError is already above 0.
void PlaySimulationRecords(TSim3DRun& run, const TSim3DHost& host, TVectorRecord* records, i32 count) {
    TSimulationThreadGuard joinAlways;
    run.batch.assign(kSimulationBatchMax + 4, TVectorRecord{});
    run.count = 0;
    run.prev = TVectorRecord{};
    run.along = run.alongPrev = 0;
    run.boundary = run.frameLength;
    ShadeMaximum = 0;
    SimulationBlock.points = run.batch.data();
    for (i32 k = 0; k < count && CamError <= 0; ++k) {
        if (host.progress) host.progress(k);
        TVectorRecord& r = records[k];
        if (SimIsCut(r.kind)) {
            const bool afterMove = SimIsMove(run.prev.kind);
            if (afterMove) SimAppend(run, run.prev);
            if (r.kind == 10) {
                r.kind = 12;
                r.value = run.depth;
                // After a move the tool first goes straight down: the start point is appended
                // again at cutting depth. prev now lies at that depth, so the plunge does not
                // count in along.
                if (afterMove) {
                    run.prev.value = run.depth;
                    run.prev.kind = 12;
                    SimAppend(run, run.prev);
                }
            }
            run.along += RecordDistance(run.prev, r);
            // Frame boundaries inside the segment; a frame length that is
            // not positive puts every record in a frame of its own.
            // A damaged feed cannot make a segment endless: at most 10000
            // frames a segment.
            const f64 span0 = run.along - run.alongPrev;
            const f64 step = run.frameLength > 0 ? std::max(f64(run.frameLength), span0 / 10000.0) : 0.0;
            // Cuts the segment at each boundary by interpolating from its start. With a frame
            // length of 4 and a 10 mm segment after a move, frames end at 4 and 8 mm; the last 2
            // mm stay in the batch and the next boundary is 12.
            while (step > 0 && run.along >= run.boundary && CamError <= 0) {
                const f64 span = run.along - run.alongPrev;
                const f64 t = span > 0 ? (run.boundary - run.alongPrev) / span : 1.0;
                const TVectorRecord p = MakeRecord(12, f32(run.prev.x + t * (f64(r.x) - run.prev.x)),
                                                   f32(run.prev.y + t * (f64(r.y) - run.prev.y)),
                                                   f32(run.prev.value + t * (f64(r.value) - run.prev.value)));
                SimAppend(run, p);
                FlushSimulationBatch(run, host, true);
                // Reads frameLength again because the flush may have changed it; the lower limit
                // of 0.001 mm keeps the boundary advancing.
                run.boundary += std::max({f64(run.frameLength), step, 1e-3});
            }
            SimAppend(run, r);
            if (run.count >= kSimulationBatchMax) FlushSimulationBatch(run, host, true);
            run.alongPrev = run.along;
            run.prev = r;
        } else if (SimIsMove(r.kind)) {
            FlushSimulationBatch(run, host, true);
            // Discards the two carried records, otherwise the next cut would be joined to the
            // place where the last one ended.
            run.count = 0;
            run.along = run.alongPrev = 0;
            run.boundary = run.frameLength;
            run.prev = r;
            if (host.redrawAll) host.redrawAll();
        } else if (r.kind == 9) {
            FlushSimulationBatch(run, host, false);
            run.count = 0;
        } else if (r.kind == 128) {
            // Shows what has been gathered but keeps the carried point, so a cut that follows goes
            // on from there.
            FlushSimulationBatch(run, host, true);
        } else if (r.kind >= 150 && r.kind <= 157) {
            DecodeToolHeaderRecord(r, run.tool);
            if (r.kind == 156) {
                run.feed = r.x;
                run.depth = r.y;
            } else if (r.kind == 157) {
                // Kind 157 starts the tool, so the records 150 to 156 that describe it have to
                // stand before it.
                BeginToolSimulation(run, host);
            }
        }
        if (CamError > 0) break;
        SimPollKeys(run, host);
    }
    // Runs after an abort as well, so cuts already gathered are still milled and drawn. The join
    // that follows also covers a batch too short to flush.
    FlushSimulationBatch(run, host, false);
    JoinSimulationThread();
}

}  // namespace quor
