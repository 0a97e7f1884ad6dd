/*
 * Builds the records of an engraved line, writes them to file and sweeps a stored line again. Kind
 * 11 is a move, kind 12 a point with depth, and kind 10 either a spline node or, in a freehand
 * line, a pen-up link. A spline is stored with its nodes among the samples, so it can be resampled
 * later, but the nodes have to go before a sweep. The helpers on the selection file read it whole,
 * change the records in memory and replace it. TLineRecordWriter needs Start, then Add for the
 * records, then Finish.
 */
#include "relief_forms/EngravedLineForm.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "commands/SelectionCopies.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/SplineSamples.h"
#include "platform/PascalFile.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileSweep.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/EngravedLineRecord.h"
#include "relief_forms/Line3DForm.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

constexpr f64 kElgFarAway = 10000.0;

// Reflects other through end, depth included: an end depth of -2 and another of -3 give -1. It
// supplies the outer control points of a line with two nodes, where SplineAuxPoint has no third
// node to use.
TVectorRecord ElgMirror(const TVectorRecord& end, const TVectorRecord& other) {
    return MakeRecord(10, f32(2.0 * end.x - other.x), f32(2.0 * end.y - other.y),
                      f32(2.0 * end.value - other.value));
}

// A failed read returns before anything is written, so the selection file then stays as it was.
bool ElgRewriteSelection(std::vector<TVectorRecord> (*change)(const std::vector<TVectorRecord>&)) {
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(kToolSelectionFile, records)) return false;
    return ReplaceVectorFileWhole(kToolSelectionFile, change(records));
}

// The old samples are thrown away and only the nodes count. Records without a node come back
// unchanged, so there is always a first record to put the tag on below.
std::vector<TVectorRecord> ElgRebuilt(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> nodes;
    for (const TVectorRecord& r : records)
        if (r.kind == 10) nodes.push_back(r);
    if (nodes.empty()) return records;
    // The minimum of 2 lets lines of two or three nodes be resampled too, whereas the spline input
    // asks for 4.
    std::vector<TVectorRecord> out = SplineLineRecords(nodes, LineRebuildSamples(), 2);
    // The start move keeps its tag.
    if (!records.empty() && records.front().kind == 11) out.front().value = records.front().value;
    return out;
}

}  // namespace

TLineRecordWriter::TLineRecordWriter(std::string file) : file_(std::move(file)) {}

bool TLineRecordWriter::Start() {
    buffer_.clear();
    loads_.clear();
    holding_ = failed_ = false;
    last_ = TVectorRecord{};
    failed_ = !WriteVectorRecords(file_, {});
    return !failed_;
}

// Appends by reading the file back and writing it whole. A failure sticks: later loads are no
// longer written and Finish returns false.
void TLineRecordWriter::Flush() {
    if (buffer_.empty()) return;
    std::vector<TVectorRecord> file;
    if (!failed_ && ReadVectorRecords(file_, file)) {
        file.insert(file.end(), buffer_.begin(), buffer_.end());
        failed_ = !WriteVectorRecords(file_, file);
    } else {
        failed_ = true;
    }
    loads_.push_back(i32(buffer_.size()));
    buffer_.clear();
}

// A held move joins the buffer before the new record, and each of the two can fill the load. With
// 199 records buffered and a move held, the next point makes the move number 200, that load is
// written, and the point opens the next one.
void TLineRecordWriter::Add(const TVectorRecord& r) {
    last_ = r;
    if (holding_) {
        buffer_.push_back(held_);
        holding_ = false;
        if (i32(buffer_.size()) >= kLineRecordBuffer) Flush();
    }
    if (r.kind == 11) {
        held_ = r;
        holding_ = true;
        return;
    }
    buffer_.push_back(r);
    if (i32(buffer_.size()) >= kLineRecordBuffer) Flush();
}

bool TLineRecordWriter::Finish() {
    holding_ = false;
    Flush();
    return !failed_;
}

std::vector<TVectorRecord> SplineLineRecords(const std::vector<TVectorRecord>& nodes, i32 count,
                                             std::size_t minNodes) {
    std::vector<TVectorRecord> out;
    if (nodes.empty()) return out;
    const TVectorRecord& first = nodes.front();
    out.push_back(MakeRecord(11, first.x, first.y, 0.0f));
    out.push_back(MakeRecord(12, first.x, first.y, first.value));
    out.push_back(MakeRecord(10, first.x, first.y, first.value));
    const std::size_t n = nodes.size();
    // The limit never falls below 2, because the code after it reads nodes[1].
    if (n < std::max<std::size_t>(minNodes, 2)) return out;
    std::vector<TVectorRecord> ext;
    ext.reserve(n + 2);
    ext.push_back(n >= 3 ? SplineAuxPoint(nodes[0], nodes[1], nodes[2], true) : ElgMirror(nodes[0], nodes[1]));
    ext.insert(ext.end(), nodes.begin(), nodes.end());
    ext.push_back(n >= 3 ? SplineAuxPoint(nodes[n - 3], nodes[n - 2], nodes[n - 1], false)
                         : ElgMirror(nodes[1], nodes[0]));
    // ext carries one auxiliary point at each end, so four nodes give six entries and k runs from
    // 1 to 3, one pass for each span between real nodes.
    for (std::size_t k = 1; k + 2 < ext.size(); ++k) {
        SplineSegmentSamples(ext[k - 1], ext[k], ext[k + 1], ext[k + 2], count, out);
        const TVectorRecord& node = ext[k + 1];
        out.push_back(MakeRecord(10, node.x, node.y, node.value));
    }
    return out;
}

i32 LineInputSamples() { return std::max<i32>(1, CurveSegmentCount); }

i32 LineRebuildSamples() {
    return std::clamp<i32>(CurveSegmentCount, kLineRebuildSamplesLow, kLineRebuildSamplesHigh);
}

std::vector<TVectorRecord> LineNodesOf(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : records)
        if (r.kind == 10 || r.kind == 11) out.push_back(r);
    return out;
}

std::vector<TVectorRecord> LineWithoutNodes(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : records)
        if (r.kind != 10) out.push_back(r);
    return out;
}

bool KeepLineNodes() { return ElgRewriteSelection(LineNodesOf); }
bool DropLineNodes() { return ElgRewriteSelection(LineWithoutNodes); }
bool RebuildLineSpline() { return ElgRewriteSelection(ElgRebuilt); }

std::vector<TVectorRecord> LineSweptRecords(const std::vector<TVectorRecord>& records, u8 inputMode) {
    if (inputMode != kLineInputSpline) return records;
    // The nodes are removed last, since the samples are computed from them.
    return LineWithoutNodes(ElgRebuilt(records));
}

// Only the very first move becomes a kind-11 record; a further move, even within the same stroke,
// turns into a link. The line thus stays one run under a single tag. Records of other kinds are
// skipped.
void AppendFreehandStroke(const std::vector<TVectorRecord>& stroke, bool first, TLineRecordWriter& writer) {
    for (const TVectorRecord& r : stroke) {
        if (r.kind == 11) {
            if (first) writer.Add(MakeRecord(11, r.x, r.y, 0.0f));
            else writer.Add(MakeRecord(10, r.x, r.y, kLinePenUpLink));
            first = false;
        } else if (r.kind == 10 || r.kind == 12) {
            writer.Add(MakeRecord(12, r.x, r.y, r.value));
        }
    }
}

std::vector<TVectorRecord> LineStoredBack(const std::vector<TVectorRecord>& stored,
                                          const std::vector<TVectorRecord>& line) {
    // Both limits start at the end of the stored records, so an empty line takes nothing out. A
    // replaced object moves to the end of the layer.
    std::size_t begin = stored.size(), end = stored.size();
    if (!line.empty()) FindObjectRun(stored, line.front().value, begin, end);
    std::vector<TVectorRecord> out(stored.begin(), stored.begin() + std::ptrdiff_t(begin));
    out.insert(out.end(), stored.begin() + std::ptrdiff_t(end), stored.end());
    out.insert(out.end(), line.begin(), line.end());
    return out;
}

bool StoreLineBack() {
    std::vector<TVectorRecord> line, stored;
    if (!ReadVectorRecords(kToolSelectionFile, line) || line.empty()) return false;
    // A layer file that does not exist yet counts as empty, while one that cannot be read stops
    // the store before it is overwritten.
    if (sys::FileExists(ReliefObjectLayerFile) && !ReadVectorRecords(ReliefObjectLayerFile, stored)) return false;
    return ReplaceVectorFileWhole(ReliefObjectLayerFile, LineStoredBack(stored, line));
}

// Start moves are passed over, and found is left untouched when the result is -1.
i32 FindNearestLinePoint(const std::vector<TVectorRecord>& records, f32 x, f32 y, TVectorRecord& found) {
    f64 best = kElgFarAway;
    i32 index = -1;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const TVectorRecord& r = records[k];
        if (r.kind != 10 && r.kind != 12) continue;
        const f64 d = std::hypot(f64(r.x) - x, f64(r.y) - y);
        if (d < best) {
            best = d;
            index = i32(k);
            found = r;
        }
    }
    return index;
}

void ResolveLineProfile(std::string& name, i32 maximumLength) {
    if (!name.empty() && name[0] == '#') ResolveStandardProfile(name, maximumLength, CurveSegmentCount);
    else ResolveProjectFile(name, maximumLength);
}

void ReapplyEngravedLineObject(i32 n) {
    std::string profile;
    u8 ends = 1, inputMode = kLineInputSpline;
    TCombineMode mode = cmAdd;
    f32 base = 0;
    ReadLingraProps(n, profile, ends, mode, base, inputMode);
    if (CombineModeInactive(mode)) return;
    ResolveLineProfile(profile, 255);
    // The stored layer is tried first; the sweep below runs when it does not fit or reapplying it
    // returns 0.
    if (CachedLayerFits(n) && ReapplyObjectLayer(n, mode) != 0) return;
    // Only for splines: in a freehand line the kind-10 records are the pen-up links and have to
    // stay.
    if (inputMode == kLineInputSpline) DropLineNodes();
    // A base height that is no number sweeps at 0.
    if (!std::isfinite(base)) base = 0;
    SweepProfileCommand(profile, 0, ends, mode, base, 0, 1);
    CommitReliefBackup(n);
}

}  // namespace quor
