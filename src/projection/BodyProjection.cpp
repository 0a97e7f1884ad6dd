/*
 * Turns path records into paths lying on a body and appends them to a result file. ProjectOntoBody
 * pulls blocks from the reader and hands their records to TCoreState, whose Point cuts the line
 * from the previous point into steps, adds the body's depth and passes on the points that are
 * needed to the buffered output. The previous position, the last written depth and a held point
 * carry over between steps or records, so records must arrive in path order. Depth limits, counts
 * and stop flags gather in the caller's run state over several files.
 */
#include "projection/BodyProjection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr i32 kBodyRecordBytes = i32(sizeof(TVectorRecord));
constexpr i32 kEscEvery = 20;

bool PointFinite(f32 x, f32 y, f32 v) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(v); }

}  // namespace

// ---- Output buffer ---------------------------------------------------------------

struct TProjectedOutput::TImpl {
    TFile f;
};

// An existing file is continued at its end, so several inputs can go into one result; a caller
// that wants a fresh file has to empty it first, as CopyRecordFile does.
TProjectedOutput::TProjectedOutput(const std::string& fileName, i32 capacity)
    : name_(fileName), capacity_(std::size_t(std::max(capacity, 1))), file_(new TImpl) {
    buffer_.reserve(capacity_);
    Assign(file_->f, fileName);
    if (FileExistsStr(fileName)) {
        Reset(file_->f, kBodyRecordBytes, 2);
        if (file_->f.IsOpen()) Seek(file_->f, FileSize(file_->f));
    } else {
        Rewrite(file_->f, kBodyRecordBytes);
    }
    open_ = file_->f.IsOpen();
}

TProjectedOutput::~TProjectedOutput() {
    Flush();
    if (open_) Close(file_->f);
    delete file_;
}

bool TProjectedOutput::PutProjectedRecord(u8 kind, f32 x, f32 y, f32 value) {
    const bool point = kind == 10 || kind == 11 || kind == 12 || kind == 27;
    if (point && !PointFinite(x, y, value)) return false;
    Put(MakeRecord(kind, x, y, value));
    return true;
}

// Flushing before the push keeps the buffer within its capacity; a full buffer waits for the next
// Put or Flush.
void TProjectedOutput::Put(const TVectorRecord& r) {
    if (buffer_.size() >= capacity_) Flush();
    buffer_.push_back(r);
}

// The count grows only here, so Written() has to be read after a flush. Without an open file the
// buffered records are dropped.
void TProjectedOutput::Flush() {
    if (buffer_.empty()) return;
    if (open_) {
        i32 done = 0;
        BlockWrL(file_->f, buffer_.data(), i32(buffer_.size()), done);
        written_ += done;
    }
    buffer_.clear();
}

// ---- Block reader ----------------------------------------------------------------

struct TRecordBlocks::TImpl {
    TFile f;
};

TRecordBlocks::TRecordBlocks(const std::string& fileName, i32 block) : file_(new TImpl), block_(std::max(block, 1)) {
    Assign(file_->f, fileName);
    if (!FileExistsStr(fileName)) return;
    Reset(file_->f, kBodyRecordBytes, 0);
    open_ = file_->f.IsOpen();
    if (open_) total_ = FileSize(file_->f);
}

TRecordBlocks::~TRecordBlocks() {
    if (open_) Close(file_->f);
    delete file_;
}

bool TRecordBlocks::Next(std::vector<TVectorRecord>& out) {
    out.clear();
    if (!open_ || done_ >= total_) return false;
    const i32 want = std::min(block_, total_ - done_);
    out.resize(std::size_t(want));
    i32 got = 0;
    BlockRdL(file_->f, out.data(), want, got);
    out.resize(std::size_t(std::max(got, 0)));
    done_ += want;
    // A short read marks the file as finished: the records that did arrive are still returned, and
    // the next call answers false.
    if (got != want) done_ = total_;
    return !out.empty();
}

// ---- The core --------------------------------------------------------------------

namespace {

struct TCoreState {
    const TBodyCore& body;
    const TBodyRunHooks& hooks;
    TProjectedOutput& out;
    bool newContour = true;
    // Without a leading move record the path starts at the origin.
    TVectorRecord previous = MakeRecord(11, 0, 0, 0);
    bool held = false;
    TVectorRecord heldRecord{};
    f64 lastZ = 0;
    f32 maxZ = 0;
    f32 minZ = 3.0e38f;
    f32 startDepth = 0;
    bool failed = false;

    void Draw(u8 kind, f32 x, f32 y) const {
        if (hooks.draw) hooks.draw(kind, x, y);
    }
    void Write(u8 kind, f32 x, f32 y, f32 z) {
        if (!out.PutProjectedRecord(kind, x, y, z)) {
            failed = true;
            return;
        }
        if (kind != 11 && z > maxZ) maxZ = z;
        if (kind != 11 && z < minZ) minZ = z;
    }
    f64 Depth(f64 x, f64 y) const { return body.depth ? body.depth(x, y) : 0.0; }
    // Compares with the last written depth, not the last held one, so small changes cannot add up
    // unnoticed: with mergeDepth 0.01 and 1.000 written, 1.004 and 1.008 are held and 1.012 is
    // written.
    bool OnLastDepth(f32 z) const {
        return body.mergeDepth > 0 ? std::fabs(z - f32(lastZ)) < body.mergeDepth : z == f32(lastZ);
    }

    // A kind-10 record takes the start depth in place of its own value and leaves as kind 12. The
    // path's own depth runs linearly from the previous point to this one, and the body's depth is
    // added at every step.
    void Point(const TVectorRecord& r) {
        const u8 outKind = r.kind == 10 ? u8(12) : r.kind;
        const f32 ownZ = r.kind == 10 ? startDepth : r.value;
        f32 prevZ = previous.value;
        // The move is written only once a point follows it, so of several moves in a row just the
        // last reaches the output.
        if (newContour) {
            Draw(11, previous.x, previous.y);
            Write(11, previous.x, previous.y, 0);
            newContour = false;
            f64 z = Depth(previous.x, previous.y);
            // On the move's place, or for kind 10, the contour starts at the full own depth;
            // otherwise that depth ramps up from the move's value along the first segment.
            const bool onMove = r.kind == 10 || (r.x == previous.x && r.y == previous.y);
            if (onMove) {
                z += ownZ;
                prevZ = ownZ;
            }
            lastZ = f32(z);
            if (onMove || body.startPointAlways) Write(outKind, previous.x, previous.y, f32(z));
        }
        const f64 dx = f64(r.x) - previous.x, dy = f64(r.y) - previous.y;
        const f64 length = std::hypot(dx, dy);
        if (length > 0) {
            const f64 step = body.step;
            // One piece more than the whole steps that fit, so no piece is longer than the step:
            // length 1 with step 0.25 gives 5 pieces of 0.2.
            const i64 n = step <= 0 || length <= step ? 1 : i64(std::trunc(length / step)) + 1;
            for (i64 i = 1; i <= n && !failed; ++i) {
                const f64 t = f64(i) / f64(n);
                // The last piece takes the record's own coordinates, which keeps rounding out of
                // the segment ends.
                const f32 x = i == n ? r.x : f32(previous.x + dx * t);
                const f32 y = i == n ? r.y : f32(previous.y + dy * t);
                const f64 pz = prevZ + (f64(ownZ) - prevZ) * t;
                Draw(12, x, y);
                const f32 z = f32(Depth(x, y) + pz);
                // The end point is written whatever its depth, so no held point outlives its
                // segment. With 5 last written, following depths 5, 5, 7 write the second 5 and
                // then 7; without the held point the slope would begin too early.
                if (i == n || !OnLastDepth(z)) {
                    // The held point ends a flat run; at the segment's end
                    // on the same depth it lies on the line to the end point.
                    if (held && !OnLastDepth(z))
                        Write(heldRecord.kind, heldRecord.x, heldRecord.y, heldRecord.value);
                    held = false;
                    Write(outKind, x, y, z);
                    lastZ = z;
                } else {
                    held = true;
                    heldRecord = MakeRecord(outKind, x, y, z);
                }
            }
        } else if (ownZ != prevZ) {
            const f32 z = f32(Depth(r.x, r.y) + ownZ);
            Write(outKind, r.x, r.y, z);
            lastZ = z;
        }
        previous = r;
        // For kind 10 the depth used differs from the record's value, and the next segment must
        // ramp from the depth used.
        previous.value = ownZ;
    }

    void Record(const TVectorRecord& in) {
        TVectorRecord r = in;
        switch (r.kind) {
        case 10:
        case 12:
        case 27: Point(r); return;
        case 11:
            newContour = true;
            previous = r;
            return;
        case 155:
            r.x = body.bodyCode;
            out.Put(r);
            break;
        case 156:
            startDepth = r.y;
            out.Put(r);
            break;
        default: out.Put(r); break;
        }
        previous = r;
    }
};

}  // namespace

bool ProjectOntoBody(const std::string& input, const std::string& output, f32 startDepth, const TBodyCore& body,
                     const TBodyRunHooks& hooks, TBodyRunState& run) {
    // A run already stopped refuses further files. The input is opened before the output, so a
    // missing input does not create a result file.
    if (run.aborted || run.nonFinite) return false;
    TRecordBlocks blocks(input, body.block);
    if (!blocks.IsOpen()) return false;
    TProjectedOutput out(output, body.block);
    if (!out.IsOpen()) return false;
    TCoreState st{body, hooks, out};
    st.startDepth = startDepth;
    std::vector<TVectorRecord> block;
    i64 count = 0;
    // Bounded by the input's length: every pass takes a block or ends.
    while (!run.aborted && !st.failed && blocks.Next(block)) {
        for (const TVectorRecord& r : block) {
            st.Record(r);
            ++run.recordsIn;
            if (st.failed) break;
            if (++count % kEscEvery == 0 && hooks.escPressed && hooks.escPressed()) {
                run.aborted = true;
                break;
            }
        }
        if (i32(block.size()) < body.block) break;
    }
    // Records projected before a stop are written too, and the flush must precede Written() for
    // the count to include them.
    out.Flush();
    run.recordsOut += out.Written();
    if (st.failed) run.nonFinite = true;
    run.zMax = std::max(run.zMax, st.maxZ);
    run.zMin = std::min(run.zMin, st.minZ);
    return !run.aborted && !run.nonFinite;
}

bool CopyRecordFile(const std::string& from, const std::string& to) {
    constexpr i32 kCopyBlock = 5000;
    TRecordBlocks blocks(from, kCopyBlock);
    if (!blocks.IsOpen()) return false;
    // The output class appends, so the target has to be emptied first; the source is already open
    // by then, and a missing one leaves the target alone.
    CreateEmptyFile(to);
    TProjectedOutput out(to, kCopyBlock);
    if (!out.IsOpen()) return false;
    std::vector<TVectorRecord> block;
    while (blocks.Next(block))
        for (const TVectorRecord& r : block) out.Put(r);
    out.Flush();
    return CamError == 0;
}

bool ToolUsableForProjection(const TToolRecord& tool, void (*notice)()) {
    const f32 depth = tool.FEt, tip = tool.FrS, corner = tool.FrK, feed = tool.VXY, plunge = tool.EVZ;
    const bool usable = depth >= 0 && (tip > 0 || corner > 0) && feed > 0 && tool.WSt != 0;
    if (plunge < 0.001f && notice) notice();
    return usable;
}

// The bytes are copied because field offsets such as 2687 are not multiples of four. The offset is
// not checked: all four bytes must lie inside the record.
f32 ProjectionFieldF32(const TProjectionSettings& s, i32 offset) {
    f32 v = 0;
    std::memcpy(&v, reinterpret_cast<const u8*>(&s) + offset, sizeof v);
    return v;
}

void SetProjectionFieldF32(TProjectionSettings& s, i32 offset, f32 value) {
    std::memcpy(reinterpret_cast<u8*>(&s) + offset, &value, sizeof value);
}

u8 ProjectionFieldByte(const TProjectionSettings& s, i32 offset) { return reinterpret_cast<const u8*>(&s)[offset]; }

void SetProjectionFieldByte(TProjectionSettings& s, i32 offset, u8 value) {
    reinterpret_cast<u8*>(&s)[offset] = value;
}

}  // namespace quor
