/*
 * Lays paths onto a relief in two ways, both splitting segments into short steps, taking the
 * relief depth at each step and leaving out points inside stretches of equal depth. One way works
 * on a relief held in memory and writes a new file through a sample writer. The other reads relief
 * rows from the file, adds the path's own depth and appends to a result through a buffer that has
 * to be flushed at the end. Both hold back a move until a path record follows it, and both look
 * for Esc between blocks.
 */
#include "projection/ReliefPathProjection.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "clearing/PathSampling.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"
#include "projection/ProjectionSettings.h"
#include "projection/ReliefSampler.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i16 kReliefViewColour = 13;

}  // namespace

// ---- The whole relief in memory ------------------------------------------------------

void ProjectPathsOntoRaster(std::string_view source, std::string_view output, const TReliefRaster& relief,
                            f32 length, f32 offset, bool zSign, TReliefPathRun& run) {
    run = TReliefPathRun{};
    TReliefDepthSampler s;
    StartReliefDepthSampler(s, relief, zSign);
    const TReliefHeader& h = relief.header;
    const f64 step = std::max(std::min(f64(h.dx), f64(h.dy)), f64(length) / 8.0);
    // An offset that is no number fails this test too and counts as 0; an infinite one still
    // draws, but nothing is taken off the depths.
    const bool draw = offset >= 0.0f;
    const f64 off = draw && std::isfinite(offset) ? f64(offset) : 0.0;

    TFile in;
    GuardedReset(in, source, 13, 0);
    TSampleWriter out;
    OpenSampleWriter(out, output);
    if (!in.IsOpen() || !out.file.IsOpen()) {
        if (in.IsOpen()) GuardedClose(in);
        CloseSampleWriter(out);
        return;
    }
    if (draw) ReliefSetDrawMode(kDrawModeCopy, kReliefViewColour);

    auto put = [&](u8 kind, f64 x, f64 y, f64 z) { EmitSampledRecord(out, MakeRecord(kind, f32(x), f32(y), f32(z))); };
    std::vector<TVectorRecord> block(static_cast<std::size_t>(kReliefPathBlock));
    bool newContour = true;
    f64 px = -10.0, py = -10.0;  // the previous point
    f64 last = 0.0;              // the last depth written
    bool held = false;
    f64 hx = 0, hy = 0, hz = 0;
    for (;;) {
        i32 got = 0;
        GuardedBlockRead(in, block.data(), kReliefPathBlock, got);
        for (i32 k = 0; k < got; ++k) {
            const TVectorRecord& r = block[std::size_t(k)];
            if (r.kind == 11) {
                newContour = true;
            } else if (r.kind == 10) {
                // A contour is opened only when its first line record arrives, from the point of
                // the record before it, so a move that no line follows leaves nothing in the
                // output.
                if (newContour) {
                    put(11, px, py, 0.0);
                    newContour = false;
                    last = ReliefDepthAt(s, px, py);
                    put(12, px, py, last - off);
                    held = false;
                    if (draw) ReliefMoveTo(px, py);
                }
                const f64 ex = r.x, ey = r.y;
                if (ex != px || ey != py) {
                    const f64 ddx = ex - px, ddy = ey - py;
                    // The longer axis sets the count, and the 1 added after truncation keeps the
                    // pieces shorter than a step along it: 2.0 at step 0.5 is span 4, so 5 pieces
                    // of 0.4.
                    const f64 span = std::max(std::fabs(ddx), std::fabs(ddy)) / step;
                    // A segment too long to walk (or no number) is one step.
                    const i64 n = span < 1e7 ? i64(std::trunc(span)) + 1 : 1;
                    if (n == 1) {
                        last = ReliefDepthAt(s, ex, ey);
                        put(12, ex, ey, last - off);
                        held = false;
                    } else {
                        for (i64 i = 1; i <= n; ++i) {
                            const f64 t = f64(i) / f64(n);
                            const f64 x = i == n ? ex : px + t * ddx, y = i == n ? ey : py + t * ddy;
                            const f64 z = ReliefDepthAt(s, x, y);
                            // A sample with the depth last written is only held back. When the
                            // depth changes, the held point goes out first to end the flat
                            // stretch: after a depth of 1, samples 1, 1, 2, 2, 2 write the second,
                            // third and fifth.
                            if (i == n || z != last) {
                                if (held && z != last) put(12, hx, hy, hz - off);
                                held = false;
                                put(12, x, y, z - off);
                                last = z;
                            } else {
                                held = true;
                                hx = x;
                                hy = y;
                                hz = z;
                            }
                        }
                    }
                    if (draw) ReliefLineTo(ex, ey);
                }
            }
            // Records of other kinds move the previous point as well, which is how the point of a
            // move becomes the start of the line behind it.
            px = r.x;
            py = r.y;
        }
        if (ReliefEscPressed()) run.state = kReliefRunStopped;
        // A short block is the end of the file; a source of exactly 5000 records needs a second
        // read that brings 0.
        if (got < kReliefPathBlock || run.state != 0) break;
    }
    CloseSampleWriter(out);
    GuardedClose(in);
    run.maxDepth = f32(s.maxDepth);
    run.unsetPoints = s.unsetPoints;
}

void ProjectPathsOntoRelief(std::string_view source, std::string_view output, std::string_view reliefFile,
                            f32 length, f32 offset, bool zSign, TReliefPathRun& run) {
    run = TReliefPathRun{};
    if (CheckReliefFile(reliefFile) != TReliefCheck::Ok) {
        run.refused = true;
        return;
    }
    TReliefRaster relief;
    LoadReliefRecord(reliefFile, relief);
    if (relief.Rows() == 0) {
        run.refused = true;
        return;
    }
    ProjectPathsOntoRaster(source, output, relief, length, offset, zSign, run);
    FreeLayer(relief);
}

// ---- The relief body's core -------------------------------------------------------------

bool ReliefCorrectionValue(std::string_view name, f32& value) {
    constexpr std::string_view kMark = "STL #ZKORR";
    // A name shorter than the mark is cut without an error and fails the comparison, so the second
    // substr cannot start past its end. The mark alone leaves an empty text and returns false,
    // with value untouched.
    if (name.substr(0, kMark.size()) != kMark) return false;
    std::string text(name.substr(kMark.size(), 30));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    if (text.empty()) return false;
    i32 error = 0;
    const f64 v = ReliefParseFloat(text, error);
    if (error != 0 || !std::isfinite(v)) return false;
    value = f32(v);
    return true;
}

namespace {

struct TBodyOutput {
    TFile file;
    std::vector<TVectorRecord> buffer;
    bool failed = false;
    f32 maxDepth = 0;

    // A file that is not open leaves done at 0 and so counts as a failed write. The buffer is
    // emptied even then, so later records still find room, and failed stays set for the end of the
    // run.
    void Flush() {
        if (buffer.empty()) return;
        i32 done = 0;
        if (file.IsOpen()) GuardedBlockWrite(file, buffer.data(), i32(buffer.size()), done);
        if (done != i32(buffer.size())) failed = true;
        buffer.clear();
    }
    void Put(u8 kind, f64 x, f64 y, f64 z) {
        // Flushing before the push keeps the buffer within its reserved size; what is left after
        // the last record goes out only with an explicit Flush.
        if (i32(buffer.size()) >= kReliefBodyBuffer) Flush();
        buffer.push_back(MakeRecord(kind, f32(x), f32(y), f32(z)));
    }
    void PutDepth(u8 kind, f64 x, f64 y, f64 z) {
        Put(kind, x, y, z);
        if (f32(z) > maxDepth) maxDepth = f32(z);
    }
};

}  // namespace

void ProjectOntoRelief(std::string_view source, std::string_view result, std::string_view reliefFile,
                       const TReliefHeader& header, bool zSign, f32 stepX, f32 stepY, f32 startDepth,
                       TReliefBodyRun& run) {
    TReliefRowCache relief;
    TFile in;
    TBodyOutput out;
    relief.Open(reliefFile, header, zSign);
    GuardedReset(in, source, 13, 0);
    // The result is appended to: opened for writing and put at its end.
    if (ReliefFileExists(result)) {
        GuardedReset(out.file, result, 13, 2);
        if (out.file.IsOpen()) Seek(out.file, FileSize(out.file));
    } else {
        GuardedRewrite(out.file, result, 13);
    }
    if (!in.IsOpen() || !out.file.IsOpen()) {
        run.failed = true;
        if (in.IsOpen()) GuardedClose(in);
        if (out.file.IsOpen()) GuardedClose(out.file);
        return;
    }
    out.buffer.reserve(std::size_t(kReliefBodyBuffer));
    ReliefSetDrawMode(kDrawModeCopy, kReliefViewColour);
    f32 correction = 0;
    bool correctionDue = zSign && ReliefCorrectionValue(header.name.View(), correction);

    const f64 sx = stepX > 0.0f ? f64(stepX) : f64(kProjStepDefault);
    const f64 sy = stepY > 0.0f ? f64(stepY) : f64(kProjStepDefault);
    std::vector<TVectorRecord> block(static_cast<std::size_t>(kReliefBodyBlock));
    bool newContour = true;
    TVectorRecord prev{};  // kind 0: nothing before
    f64 last = 0.0;
    f64 current = startDepth;
    bool held = false;
    TVectorRecord hold{};
    while (!run.stop) {
        i32 got = 0;
        GuardedBlockRead(in, block.data(), kReliefBodyBlock, got);
        for (i32 k = 0; k < got; ++k) {
            TVectorRecord r = block[std::size_t(k)];
            switch (r.kind) {
            case 10:
            case 12:
            case 27: {
                const u8 kind = r.kind == 10 ? u8(12) : r.kind;
                // A line record takes the current depth instead of its own value. r is a copy, and
                // the depth stays with it when it becomes prev.
                if (r.kind == 10) r.value = f32(current);
                if (prev.kind == 0) break;
                if (newContour) {
                    if (correctionDue) {
                        out.Put(158, 0, 0, correction);
                        correctionDue = false;
                    }
                    ReliefMoveTo(prev.x, prev.y);
                    out.Put(11, prev.x, prev.y, 0);
                    newContour = false;
                    f64 z = relief.DepthAt(prev.x, prev.y);
                    // A line record, or a plunge on the spot, sets the depth already at the start:
                    // 1.2 of relief and 0.3 of path give 1.5. Matching prev.value makes ddz 0, so
                    // there is no ramp along the first segment and a plunge writes no second
                    // point.
                    if (r.kind == 10 || (r.x == prev.x && r.y == prev.y)) {
                        z += r.value;
                        prev.value = r.value;
                    }
                    out.PutDepth(kind, prev.x, prev.y, z);
                    last = z;
                    held = false;
                }
                const f64 ddx = f64(r.x) - prev.x, ddy = f64(r.y) - prev.y, ddz = f64(r.value) - prev.value;
                // The depth difference counts as well, so a change of depth on the spot still
                // gives one point, while a repeated point gives none.
                if (std::fabs(ddx) + std::fabs(ddy) + std::fabs(ddz) != 0.0) {
                    const f64 ax = std::fabs(ddx), ay = std::fabs(ddy);
                    // The longer axis decides, with its own step. Truncation makes the pieces no
                    // shorter than that step: 2.5 at step 1 is 2 pieces of 1.25, and anything up
                    // to one step stays whole.
                    f64 span = ax > ay ? (ax <= sx ? 1.0 : std::trunc(ax / sx)) : (ay <= sy ? 1.0 : std::trunc(ay / sy));
                    if (!(span >= 1.0 && span < 1e7)) span = 1.0;
                    const i64 n = i64(span);
                    for (i64 i = 1; i <= n; ++i) {
                        const f64 t = f64(i) / f64(n);
                        const f64 x = i == n ? f64(r.x) : prev.x + t * ddx;
                        const f64 y = i == n ? f64(r.y) : prev.y + t * ddy;
                        const f64 zi = prev.value + t * ddz;
                        ReliefLineTo(x, y);
                        const f64 z = relief.DepthAt(x, y) + zi;
                        // Compared as f32, the form the records store, so differences lost in the
                        // file do not break up a flat stretch.
                        const bool changed = f32(z) != f32(last);
                        if (i == n || changed) {
                            // A flat stretch keeps its first and last point.
                            if (held && changed) out.PutDepth(kind, hold.x, hold.y, hold.value);
                            held = false;
                            out.PutDepth(kind, x, y, z);
                            last = z;
                        } else {
                            held = true;
                            hold = MakeRecord(kind, f32(x), f32(y), f32(z));
                        }
                    }
                }
                break;
            }
            case 11: newContour = true; break;
            case 155: out.Put(155, kReliefBodyCode, r.y, r.value); break;
            case 156:
                current = r.y;
                out.Put(r.kind, r.x, r.y, r.value);
                break;
            default: out.Put(r.kind, r.x, r.y, r.value); break;
            }
            // Only path records become prev, so a header record between two points does not break
            // the segment joining them.
            if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 27) prev = r;
        }
        if (ReliefEscPressed()) run.stop = true;
        if (got < kReliefBodyBlock) break;
    }
    out.Flush();
    if (out.failed) run.failed = true;
    GuardedClose(in);
    GuardedClose(out.file);
    // The figures are merged into what the run already holds, so one run object can pass over
    // several files; if it arrives with stop set, the loop above reads nothing.
    run.maxDepth = std::max(run.maxDepth, out.maxDepth);
    run.unsetPoints += relief.UnsetPoints();
    relief.Close();
}

}  // namespace quor
