/*
 * Clips a vector file to a rectangle and removes the path blocks that lose their points.
 * ClipVectorFile feeds each record to TRectClipper::Take, the curve flattener turns curves into
 * lines and calls back into TState::Clip, and what survives reaches the sink, which writes it and
 * may draw it. The state carries the previous point and a pending pen-up move from record to
 * record, so records must arrive in file order. The empty blocks are removed in a second pass over
 * the finished target.
 */
#include "exchange/Clipping.h"

#include <cmath>
#include <memory>

#include "drawing/RecordBlocks.h"
#include "drawing/VectorFlattening.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"

namespace quor {

namespace {

constexpr i16 kClipDrawColour = 12;
constexpr i32 kClipOutputChunk = 500;
// Cohen-Sutherland moves each end at most twice; more rounds mean the
// numbers went astray, and the segment counts as empty.
constexpr int kClipRoundsMax = 8;

bool ClipRecordFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

// Kinds handed on as they stand, neither cut nor shifted. Clip drops whatever is neither listed
// here nor of kind 10, 11 or 12.
bool ClipPassesUnchanged(u8 kind) {
    return kind == 1 || kind == 5 || kind == 6 || kind == 7 || kind == 9 || kind == 128 ||
           (kind >= 150 && kind <= 157);
}

}  // namespace

// Each round moves one outside end onto one edge and renews its outcode, until both ends are
// inside. The points are changed in place, even when the result is false, so a caller that still
// needs the originals must pass copies.
bool ClipSegmentToRect(const TClipRect& rect, TClipPoint& p0, TClipPoint& p1, bool& startOutside) {
    u8 c0 = ClipOutcode(rect, p0.x, p0.y);
    u8 c1 = ClipOutcode(rect, p1.x, p1.y);
    startOutside = c0 != 0;
    for (int round = 0; c0 != 0 || c1 != 0; ++round) {
        // Both ends beyond the same edge means that no part of the segment can be inside.
        if ((c0 & c1) != 0 || round >= kClipRoundsMax) return false;
        const bool first = c0 != 0;
        const u8 c = first ? c0 : c1;
        TClipPoint q{};
        // The divisor is not zero, because the ends do not share this side and so differ in x.
        // With x from 0 to 10, the segment (-5, 0) to (5, 10) has t = 0.5 and its start moves to
        // (0, 5).
        if (c & 3) {
            const f64 bound = (c & 1) ? rect.xMin : rect.xMax;
            const f64 t = (bound - p0.x) / (p1.x - p0.x);
            q = {bound, p0.y + (p1.y - p0.y) * t, p0.z + (p1.z - p0.z) * t};
        } else {
            const f64 bound = (c & 4) ? rect.yMin : rect.yMax;
            const f64 t = (bound - p0.y) / (p1.y - p0.y);
            q = {p0.x + (p1.x - p0.x) * t, bound, p0.z + (p1.z - p0.z) * t};
        }
        if (first) {
            p0 = q;
            c0 = ClipOutcode(rect, p0.x, p0.y);
        } else {
            p1 = q;
            c1 = ClipOutcode(rect, p1.x, p1.y);
        }
    }
    return true;
}

u8 ClipOutcode(const TClipRect& rect, f64 x, f64 y) {
    u8 c = 0;
    if (x < rect.xMin)
        c |= 1;
    else if (x > rect.xMax)
        c |= 2;
    if (y < rect.yMin)
        c |= 4;
    else if (y > rect.yMax)
        c |= 8;
    return c;
}

struct TRectClipper::TState {
    TClipRect rect;
    f32 xOffset, yOffset;
    TSink sink;
    // The last point as read, before any cut.
    TClipPoint previous{0.0, 0.0, 0.0};
    bool havePrevious = false;
    // Set while the output is not at the start of the next segment; the move itself is written
    // only when a piece is kept, so stretches outside leave no moves behind.
    bool penUpPending = false;
    std::unique_ptr<TCurveFlattener> curves;

    void Write(u8 kind, const TClipPoint& p) {
        const TVectorRecord plain = MakeRecord(kind, f32(p.x), f32(p.y), f32(p.z));
        TVectorRecord shifted = plain;
        shifted.x -= xOffset;
        shifted.y -= yOffset;
        sink(shifted, plain);
    }

    // One record after the flattening: frames, moves and points.
    void Clip(const TVectorRecord& r) {
        if (ClipPassesUnchanged(r.kind)) {
            sink(r, r);
            return;
        }
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) return;
        if (!ClipRecordFinite(r)) {
            // A point that is no number ends the path: what follows starts
            // anew from its next good point.
            havePrevious = false;
            penUpPending = true;
            return;
        }
        // A bad depth counts as 0 and does not break the path; only a bad x or y does.
        const f64 z = std::isfinite(r.value) ? f64(r.value) : 0.0;
        // The first good point after a break acts as a move whatever its kind: it sets the start
        // and draws nothing.
        if (r.kind == 11 || !havePrevious) {
            previous = {r.x, r.y, r.kind == 11 ? 0.0 : z};
            havePrevious = true;
            penUpPending = true;
            return;
        }
        TClipPoint p0 = previous, p1{r.x, r.y, z};
        // Stored before the cut, which may pull p1 onto an edge; the next segment must start from
        // the true point.
        previous = p1;
        bool startOutside = false;
        const bool kept = ClipSegmentToRect(rect, p0, p1, startOutside);
        if (startOutside) penUpPending = true;
        if (!kept) return;
        if (penUpPending) {
            Write(11, {p0.x, p0.y, 0.0});
            // The move carries no depth, so a kind-12 path gets the depth at its entry point as
            // well. From depth 0 at x = -10 to depth 4 at x = 10 with x min 0, it enters at depth
            // 2.
            if (r.kind == 12) Write(12, p0);
            penUpPending = false;
        }
        Write(r.kind, p1);
    }
};

TRectClipper::TRectClipper(const TClipRect& rect, f32 xOffset, f32 yOffset, TSink sink)
    : state_(std::make_unique<TState>()) {
    state_->rect = rect;
    state_->xOffset = xOffset;
    state_->yOffset = yOffset;
    state_->sink = std::move(sink);
    // The callback keeps a plain pointer to the state. It stays valid because the state lives on
    // the heap, owns the flattener and is never copied.
    TState* s = state_.get();
    state_->curves = std::make_unique<TCurveFlattener>(kFlattenKeepPoints, [s](const TVectorRecord& r) { s->Clip(r); });
}

// Defined here, where TState is complete, as the unique_ptr needs for deleting it.
TRectClipper::~TRectClipper() = default;

void TRectClipper::Take(const TVectorRecord& r) {
    // Moves and lines go straight to the clip; curves through the
    // flattening, which needs to see the points they start from.
    state_->curves->Take(r);
}

bool ClipVectorFile(const std::string& source, const std::string& target, u8 draw, f32 xMin, f32 yMin, f32 xMax,
                    f32 yMax, f32 xOffset, f32 yOffset) {
    bool whole = false;
    TRecordWriter out;
    if (out.Open(target, false, kClipOutputChunk)) {
        TRecordReader in;
        const bool opened = in.Open(source, 0, kRecordBlock);
        // A source that exists but does not open leaves this false, which keeps callers from
        // replacing a layer with an empty file.
        whole = !opened && !FileExistsWild(source);
        if (opened) {
            const TTransferViewHooks& view = TransferViewHooks;
            const bool drawing = draw != 0 && view.drawRecord != nullptr;
            if (drawing) {
                if (view.begin) view.begin();
                if (view.blockStyle) view.blockStyle(kClipDrawColour);
            }
            TRectClipper clipper({xMin, yMin, xMax, yMax}, xOffset, yOffset,
                                 [&](const TVectorRecord& shifted, const TVectorRecord& plain) {
                                     out.Put(shifted);
                                     if (drawing) view.drawRecord(plain);
                                 });
            TVectorRecord r;
            while (in.Next(r)) clipper.Take(r);
            if (drawing && view.end) view.end();
            whole = !in.Failed();
        }
        // Close stands first so that it is called even after a failed read.
        whole = out.Close() && whole;
    }
    // Loads the target by name, so it has to wait until the writer is closed.
    RemoveEmptyPathBlocks(target);
    return whole;
}

// Compacts in place: w never runs ahead of i, so no unread record is overwritten. Kinds 1, 5, 9
// leave nothing, while 1, 11, 9 stay whole. A block without its kind-9 record is kept, and a
// second kind 1 before the 9 starts the block anew.
i32 RemoveEmptyPathBlocksIn(TVectorRecord* records, i32 count) {
    i32 w = 0, blockStart = 0;
    bool inBlock = false, points = false;
    for (i32 i = 0; i < count; ++i) {
        const TVectorRecord r = records[i];
        switch (r.kind) {
            case 1:
                blockStart = w;
                inBlock = true;
                points = false;
                records[w++] = r;
                break;
            case 9:
                if (!inBlock || points) {
                    records[w++] = r;
                } else {
                    // Going back to the block's start discards all that was copied since, and the
                    // kind-9 record is not written either.
                    w = blockStart;
                }
                if (inBlock) points = false;
                inBlock = false;
                break;
            default:
                records[w++] = r;
                if (r.kind == 10 || r.kind == 11 || r.kind == 12) points = true;
                break;
        }
    }
    return w;
}

void RemoveEmptyPathBlocks(const std::string& fileName) {
    const i32 size = FileRecordCount(fileName);
    if (size <= 0) return;
    TRecordBuffer b;
    LoadVectorFile(fileName, b);
    // Saving a partial load would cut the file short, so it is given up here.
    if (b.count != size || b.records == nullptr) {
        FreeRecordBuffer(b);
        return;
    }
    const i32 kept = RemoveEmptyPathBlocksIn(b.records, b.count);
    if (kept != b.count) {
        b.count = kept;
        i32 written = 0;
        SaveVectorFile(fileName, b, written);
    }
    FreeRecordBuffer(b);
}

}  // namespace quor
