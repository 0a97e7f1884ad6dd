/*
 * Reads contours from vector files and prepares the geometry of the cycles: closed tests, hole
 * centres, single contours, offsets and helical bores. A contour begins at a start record and runs
 * to the next one. Callers walk a file with a record position that begins at 0 and becomes -1
 * after the last contour, and the file must stay unchanged meanwhile because each call reads it
 * afresh. Offsets land in kCycleOffsetFile, while bores are appended to kCyclePassFile, which the
 * caller empties beforehand.
 */
#include "cycles/PropertyCycles.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/Spirals.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CirclePaths.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/PathOutput.h"

namespace quor {

namespace {

constexpr i32 kPropCycleMaxRecords = 32765;
// Largest gap per axis at which two ends still count as meeting.
constexpr f32 kPropCycleTouch = 0.001f;

bool PropIsStart(u8 kind) { return kind == 11 || kind == 13 || kind == 27; }
bool PropIsLine(u8 kind) { return kind == 10 || kind == 12; }

// Compares each axis by itself, so the tolerance is a square and not a circle around the point.
bool PropNear(const TVectorRecord& a, const TVectorRecord& b) {
    return std::fabs(a.x - b.x) <= kPropCycleTouch && std::fabs(a.y - b.y) <= kPropCycleTouch;
}

// The records of the contour starting at pos; pos moves on to the next start.
std::vector<TVectorRecord> PropTakeContour(const std::vector<TVectorRecord>& recs, i32& pos) {
    // Takes the first record whatever its kind, then the line records up to the next start; other
    // kinds are passed over but still counted in pos. Kinds 11, 10, 10, 11, 10 from position 0
    // give three records and position 3, then two records and -1.
    std::vector<TVectorRecord> out;
    // A position outside the records, which includes an empty file, gives no contour and ends the
    // caller's loop.
    if (pos < 0 || pos >= i32(recs.size())) {
        pos = -1;
        return out;
    }
    std::size_t i = std::size_t(pos);
    out.push_back(recs[i++]);
    while (i < recs.size() && !PropIsStart(recs[i].kind)) {
        if (PropIsLine(recs[i].kind)) out.push_back(recs[i]);
        ++i;
    }
    pos = i < recs.size() ? i32(i) : -1;
    return out;
}

}  // namespace

bool SelectionIsClosedContour(const std::string& file) {
    const std::vector<TVectorRecord> r = ReadWholeFile(file);
    // Four records are the least that can enclose an area: the start and three lines, the last one
    // back at the start.
    const bool ok = r.size() >= 4 && r.size() <= std::size_t(kPropCycleMaxRecords) && r.front().kind == 11 &&
                    r.back().kind == 10 && PropNear(r.front(), r.back());
    if (!ok) ShowErrorNumber(kMsgNoSuitableContours);
    return ok;
}

void HoleCentreOfSelection(const std::string& file, TVectorRecord& rec) {
    const std::vector<TVectorRecord> r = ReadWholeFile(file);
    // A start and one line to the same spot is a drawn point: it returns as kind 10 without a
    // radius.
    if (r.size() == 2 && r[0].kind == 11 && r[1].kind == 10 && PropNear(r[0], r[1])) {
        rec = MakeRecord(10, r[0].x, r[0].y, 0.0f);
        return;
    }
    TExtent2D e{};
    FileExtent(file, true, e);
    if (r.empty() || e.min.kind == 0) {
        rec = MakeRecord(0, 0.0f, 0.0f, 0.0f);
        ShowErrorNumber(kMsgNoSuitableContours);
        return;
    }
    const f32 w = e.max.x - e.min.x, h = e.max.y - e.min.y;
    // Kind 12 tells the caller that value holds a radius. It is the mean of half the width and
    // half the height: 20 by 18 gives 9.5.
    rec = MakeRecord(12, (e.min.x + e.max.x) / 2.0f, (e.min.y + e.max.y) / 2.0f, (w + h) / 4.0f);
}

void NextContourCentre(const std::string& file, i32& pos, TVectorRecord& rec) {
    const std::vector<TVectorRecord> r = ReadWholeFile(file);
    const std::vector<TVectorRecord> c = PropTakeContour(r, pos);
    rec = MakeRecord(0, 0.0f, 0.0f, 0.0f);
    if (c.empty()) return;
    // The centre is the middle of the box around the contour's points, not their average, so
    // unevenly spaced points do not shift it.
    f32 x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const TVectorRecord& v : c) {
        const f32 x = v.x, y = v.y;  // packed records: no references to members
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    rec = MakeRecord(10, (x0 + x1) / 2.0f, (y0 + y1) / 2.0f, 0.0f);
}

void CopyNextContour(const std::string& source, const std::string& dest, i32& pos, i32& count) {
    const std::vector<TVectorRecord> r = ReadWholeFile(source);
    const std::vector<TVectorRecord> c = PropTakeContour(r, pos);
    // Emptied on every call, so dest holds this contour alone, or nothing when count is 0.
    CreateEmptyFile(dest);
    count = i32(c.size());
    if (!c.empty()) AppendRecordsToFile(dest, c.data(), count);
}

bool FirstContourOrientation(const std::string& file) {
    std::vector<TVectorRecord> r(5000);
    // Judges by the first 5000 records at most; fewer than two have no direction and count as
    // false.
    const int n = ReadFirstRecords(file, r.data(), 5000);
    if (n < 2) return false;
    return ContourOrientation(r.data(), n);
}

// The sign of d picks the side, its amount the distance; 0 falls on the side of positive values.
// The result is left in kCycleOffsetFile and the source is not replaced here.
bool OffsetClosedContour(const std::string& file, f32 d) {
    if (!SelectionIsClosedContour(file)) return false;
    CreateEmptyFile(kCycleOffsetFile);
    const f32 a = std::fabs(d);
    TExtent2D limits = LayoutLimits;
    f32 t = CorrectionTolerance(limits, a);
    // Keeps the tolerance at least 0.03 above the distance: an offset of 3 works with 3.03 or
    // more.
    t = std::max(t, a + 0.03f);
    const u8 side = d >= 0.0f ? 1 : 0;
    // Clears an earlier positive code, which the tests below would take for a failure of this
    // offset.
    CamError = -2;
    RadiusCorrectFile(file, side, t, 0.349f, f32(kPi));
    if (CamError <= 0) {
        std::string stem = file.substr(0, file.find('.'));
        if (stem.size() > 10) stem.resize(10);
        RadiusCorrectToFile(stem, kCycleOffsetFile, side, t, a, 0.0f, 1, -1, 1);
    }
    if (CamError > 0) {
        // Adding 10000 and dropping the first digit pads the code to four places: 42 becomes 10042
        // and then 0042.
        const std::string code = std::to_string(10000 + CamError % 10000).substr(1);
        ShowError(MessageText(kMsgCycleOffsetFailed, -kMessageTextLength) + " " + code);
        return false;
    }
    CamError = 0;
    // An offset can end without an error and still leave no contour, so fewer than two records
    // also count as failure.
    return FileRecordCount(kCycleOffsetFile) >= 2;
}

bool ContoursTurnOneWay(const std::string& file) {
    const std::vector<TVectorRecord> r = ReadWholeFile(file);
    int seen = -1;
    std::size_t i = 0;
    while (i < r.size()) {
        std::size_t j = i + 1;
        while (j < r.size() && r[j].kind != 11) ++j;
        // Shorter runs, such as points and single lines, enclose nothing and have no say in the
        // result. A file without longer runs therefore gives true.
        if (j - i >= 4) {
            const int o = ContourOrientation(&r[i], int(j - i)) ? 1 : 0;
            if (seen >= 0 && o != seen) return false;
            seen = o;
        }
        i = j;
    }
    return true;
}

bool FileIsClosedPath(const std::string& file) {
    const std::vector<TVectorRecord> r = ReadWholeFile(file);
    // Looser than SelectionIsClosedContour: three records are enough, the kind of the last one is
    // free, and no message appears.
    return r.size() >= 3 && r.front().kind == 11 && PropNear(r.front(), r.back());
}

bool AppendHelicalBores(int entry, const std::vector<TVectorRecord>& centres, f32 rc, f32 pitch, f32 depth) {
    // Two degrees per step, so a full turn has 180 points.
    constexpr f64 kStep = 2.0 * kDegToRad;
    for (const TVectorRecord& c : centres) {
        if (entry == 9) {
            TSpiralParams sp;
            sp.centreX = c.x;
            sp.centreY = c.y;
            // Equal start and end radius turn the spiral into a helix of constant width.
            sp.startRadius = rc;
            sp.endRadius = rc;
            sp.angleStep = f32(kStep);
            sp.depthStep = pitch;
            sp.endDepth = depth;
            if (WriteSpiralPath(kCyclePassFile, 'J', CurrentLayerColor(), sp) != 0) return false;
            continue;
        }
        // An upper estimate of the records: two spare turns, 16 extra records, and all of it
        // doubled since entry 7 runs down and up. Depth 10 at pitch 2 gives 7 turns, 1276 records
        // and, doubled, 2552.
        const f64 turns = std::ceil(f64(depth) / std::max(f64(pitch), 1e-6)) + 2.0;
        const f64 need = (turns * (kTwoPi / kStep) + 16.0) * 2.0;
        // Written as a negated comparison so that a value that is not a number is refused as well,
        // before the conversion to an integer.
        if (!(need < 2.0e8)) return false;
        TRecordBuffer b{};
        AllocRecordBufferN(b, i32(need));
        bool ok = false;
        switch (entry) {
            case 6: ok = HelixDown(b, c.x, c.y, rc, 0.0, kStep, pitch, depth); break;
            case 7: ok = HelixDownAndUp(b, c.x, c.y, rc, 0.0, kStep, pitch, depth); break;
            default: ok = HelixUpFromCentre(b, c.x, c.y, rc, 0.0, kStep, pitch, depth); break;
        }
        // Entry 6 ends with a move to the bore's centre at full depth.
        if (ok && entry == 6 && b.count < b.capacity) b.records[b.count++] = MakeRecord(12, c.x, c.y, depth);
        i32 written = 0;
        if (ok) AppendRecordBuffer(kCyclePassFile, b, written);
        // A partly written bore counts as a failure, and the buffer is freed before the return in
        // either case.
        ok = ok && written == b.count;
        FreeRecordBuffer(b);
        if (!ok) return false;
    }
    return true;
}

}  // namespace quor
