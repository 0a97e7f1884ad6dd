/*
 * Splits a stored drawing layer into single contours and works out how wide a tool's track is.
 * ReadTrackContours reads the layer in blocks, appends line records directly and curve records as
 * the points TrackSplineExpander makes of them. A move-to or the end of the file hands the
 * gathered contour to the callback, and the buffer is then emptied. Long contours spill into the
 * buffer's file, so code that wants all records has to flush first, as ContourRecords does.
 * CamError is the shared stop signal: at 1 or more the reading ends and the contour in progress is
 * not handed over.
 */
#include "jobs/TrackContours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/CubicSmoothing.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

constexpr i32 kTrackOptionsRecord = 0;
constexpr u8 kTrackBitWidthAtDepth = 4, kTrackBitExact = 8, kTrackBitFill = 0x10;
// Equal in value to kTrackBitExact, but tested in byte 113 instead of byte 114.
constexpr u8 kTrackBitKeepColour = 8;
constexpr f32 kTrackClosedGap = 0.001f;

void GrowTrackExtent(TExtent2D& e, const TVectorRecord& r) {
    const f32 x = r.x, y = r.y;
    if (x < e.min.x) e.min.x = x;
    if (y < e.min.y) e.min.y = y;
    if (x > e.max.x) e.max.x = x;
    if (y > e.max.y) e.max.y = y;
}

// The points of a chain of smoothed-curve records: kind 17 opens and
// closes it, kind 18 records lie inside. The window of the smoothing step
// starts with a phantom point mirrored through the point before the chain.
class TrackSplineExpander {
public:
    // Emits the points for r; false when r is no curve record.
    template <class Emit>
    void Take(const TVectorRecord& r, const TVectorRecord& before, Emit&& emit) {
        // Kind 17 serves for both ends of a chain, so only count_ tells them apart: at 0 the
        // record opens a chain, above 0 it closes one.
        const bool open = count_ > 0;
        if (r.kind == 17 && !open) {
            TVectorRecord phantom = r;
            phantom.x = 2.0f * before.x - r.x;
            phantom.y = 2.0f * before.y - r.y;
            state_.window[0] = phantom;
            state_.window[1] = r;
            state_.pointsPerPiece = i16(CurveSteps);
            count_ = 2;
            return;
        }
        if (!open) return;
        const bool closing = r.kind == 17;
        if (count_ < 4) {
            // Fills entries 2 and 3 behind the phantom and the opening point. With four entries
            // the first smoothing step runs, but points are emitted only from the fifth entry on.
            state_.window[count_++] = r;
            if (count_ == 4 && !closing) {
                SmoothCurveStep(state_, out_.data(), 4, 0.0f, false);
                return;
            }
            if (!closing) return;
            // A chain closed before its first piece: its points as lines.
            for (int i = 2; i < count_; ++i) emit(state_.window[i]);
            count_ = 0;
            return;
        }
        // When the fifth entry is already taken, the window moves up by one and the oldest point
        // drops out. Coming from four entries nothing moves, because index 4 is still free.
        if (count_ == 5)
            for (int i = 0; i < 4; ++i) state_.window[i] = state_.window[i + 1];
        state_.window[4] = r;
        count_ = 5;
        const i16 n = SmoothCurveStep(state_, out_.data(), 5, 0.0f, closing);
        for (i16 i = 0; i < n; ++i) emit(out_[std::size_t(i)]);
        if (closing) {
            emit(r);
            count_ = 0;
        }
    }
    // Forgets an unfinished chain. Otherwise the next kind 17 would be taken as the end of the old
    // chain instead of the start of a new one.
    void Reset() { count_ = 0; }

private:
    TSmoothState state_{};
    std::array<TVectorRecord, 2 * kSmoothPointsMax + 2> out_{};
    int count_ = 0;
};

}  // namespace

TTrackOptions TrackOptionsOf(u8 byte113, u8 byte114) {
    TTrackOptions o;
    o.widthAtDepth = (byte114 & kTrackBitWidthAtDepth) != 0;
    o.exactOffsets = (byte114 & kTrackBitExact) != 0;
    o.fillAreas = (byte114 & kTrackBitFill) != 0;
    o.keepLayerColour = (byte113 & kTrackBitKeepColour) != 0;
    return o;
}

TTrackOptions ReadTrackOptions() {
    std::array<u8, kTrackOptionBytes> bytes{};
    ReadParamRecord(kTrackOptionsRecord, bytes.data(), kTrackOptionBytes);
    return TrackOptionsOf(bytes[113], bytes[114]);
}

f32 TrackWidth(const TToolRecord& tool, const TTrackOptions& options) {
    if (tool.WSt == 0) return 0.0f;
    if (!options.widthAtDepth) return tool.FrS;
    TToolRecord copy = tool;  // the width routine marks the record
    return ToolWidthAtDepth(copy);
}

void TTrackToolTable::Load() { ReadParamRecord(kToolTableRecord, &table, i32(sizeof table)); }

// The options count only on the first call for a slot: later calls return the width kept in SnR,
// whatever options they pass, until Load reads the table again. A slot outside the table gives 0.
f32 TTrackToolTable::WidthOf(int slot, const TTrackOptions& options) {
    if (slot < 0 || slot >= kToolSlots) return 0.0f;
    TToolRecord& t = table.slots[slot];
    if (Marked(slot)) return t.SnR;
    const f32 w = TrackWidth(t, options);
    t.SnR = w;
    t.version = 255;
    return w;
}

// Leaves b.previous as it is, so the last record handled outlives the change of contour; a reader
// that starts on a new layer clears it itself.
void ResetContourBuffer(TContourBuffer& b) {
    CreateEmptyFile(b.file);
    b.held.clear();
    b.count = 0;
    b.failed = false;
    InitExtent2D(b.extent);
    b.start = TVectorRecord{};
}

// Once set, failed stays set until the buffer is reset, so a later good write still returns false.
// The held records are dropped even after a short write, while count keeps counting them.
bool FlushContourBuffer(TContourBuffer& b) {
    if (b.held.empty()) return !b.failed;
    i32 written = 0;
    AppendRecordBuffer(b.file, RecordBufferOver(b.held), written);
    if (written != i32(b.held.size())) b.failed = true;
    b.held.clear();
    return !b.failed;
}

void AppendContourRecord(TContourBuffer& b, const TVectorRecord& r) {
    // Applies only while the lone move-to is still in memory. count stays 1, and the extent starts
    // again from r so that the replaced position does not widen it.
    if (b.count == 1 && b.held.size() == 1 && b.held.front().kind == 11 && r.kind == 11) {
        b.held.front() = r;
        InitExtent2D(b.extent);
        GrowTrackExtent(b.extent, r);
        return;
    }
    // Flushing before the push keeps held at kTrackContourBlock records at most.
    if (i32(b.held.size()) >= kTrackContourBlock) FlushContourBuffer(b);
    b.held.push_back(r);
    ++b.count;
    GrowTrackExtent(b.extent, r);
}

std::vector<TVectorRecord> ContourRecords(TContourBuffer& b) {
    FlushContourBuffer(b);
    TRecordBuffer rb;
    LoadVectorFile(b.file, rb);
    std::vector<TVectorRecord> out(rb.records, rb.records + rb.count);
    FreeRecordBuffer(rb);
    return out;
}

bool ContourClosed(TContourBuffer& b) {
    if (b.count < 2) return false;
    TVectorRecord first{}, last{};
    // With every record still in memory the file is not needed. Otherwise the rest is flushed
    // first: with 5001 records, 5000 are in the file and the last one, index 5000, can be loaded
    // only after the flush.
    if (!b.held.empty() && i32(b.held.size()) == b.count) {
        first = b.held.front();
        last = b.held.back();
    } else {
        FlushContourBuffer(b);
        TRecordBuffer rb;
        i32 got = 0;
        LoadVectorRange(b.file, 0, 1, rb, got);
        if (rb.count == 1) first = rb.records[0];
        FreeRecordBuffer(rb);
        LoadVectorRange(b.file, b.count - 1, 1, rb, got);
        if (rb.count == 1) last = rb.records[0];
        FreeRecordBuffer(rb);
    }
    return std::hypot(f64(first.x) - f64(last.x), f64(first.y) - f64(last.y)) <= kTrackClosedGap;
}

bool ReadTrackContours(const std::string& file, TContourBuffer& b, const std::function<void(TContourBuffer&)>& finish,
                       const std::function<bool()>& esc) {
    TFile f;
    Assign(f, file);
    Reset(f, 13, 0);
    if (!f.IsOpen()) return false;
    ResetContourBuffer(b);
    b.previous = TVectorRecord{};
    TrackSplineExpander spline;
    auto finishContour = [&] {
        // A lone record, such as a move-to followed directly by another, is dropped without
        // reaching the callback.
        if (b.count > 1) finish(b);
        ResetContourBuffer(b);
    };
    std::vector<TVectorRecord> block(static_cast<std::size_t>(kTrackLayerBlock));
    i32 remaining = FileSize(f);
    bool stopped = false;
    while (remaining > 0) {
        if (esc && esc()) {
            CamError = 1;
            stopped = true;
            break;
        }
        i32 got = 0;
        BlockRdL(f, block.data(), std::min(remaining, kTrackLayerBlock), got);
        if (got <= 0) break;
        remaining -= got;
        for (i32 k = 0; k < got && CamError < 1; ++k) {
            const TVectorRecord& r = block[std::size_t(k)];
            switch (r.kind) {
                case 10:
                case 12:
                    AppendContourRecord(b, r);
                    break;
                case 11:
                    spline.Reset();
                    // The old contour has to be finished before r is appended, and start is set
                    // last because the reset inside finishContour clears it.
                    finishContour();
                    AppendContourRecord(b, r);
                    b.start = r;
                    break;
                case 17:
                case 18:
                    // b.previous is still the record before r here; an opening kind 17 needs it as
                    // the mirror point. The emitted points become line records of kind 10.
                    spline.Take(r, b.previous, [&](const TVectorRecord& p) {
                        TVectorRecord q = p;
                        q.kind = 10;
                        AppendContourRecord(b, q);
                    });
                    break;
                default:
                    // Leaves the switch and the loop turn at once, so a skipped record does not
                    // become b.previous.
                    continue;  // not a record of the contour
            }
            b.previous = r;
        }
        if (CamError >= 1) {
            stopped = true;
            break;
        }
    }
    Close(f);
    if (!stopped) finishContour();
    return true;
}

}  // namespace quor
