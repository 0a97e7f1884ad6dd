/*
 * Prepares stamp contours and turns contour records into paths at a depth. PrepareStampSource
 * thins, orients and checks the source into VekAR1.TMP, and NextContourGroup later replaces that
 * content with one group of the sorted file per call. Another part works on record lists:
 * LevelWithRamps and ContoursAtDepth compute new records in memory, and the two Append functions
 * wrap them with reading and appending files. Depths are positive downwards, with 0 as the height
 * of moves.
 */
#include "pictures/stamp/StampPaths.h"

#include <algorithm>
#include <cmath>

#include "drawing/ContourOrder.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "cycles/ContourDirection.h"
#include "cycles/ContourThinning.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/PathCrossings.h"

namespace quor {

namespace {

constexpr u8 kStampMove = 11, kStampLine = 10, kStampPoint = 12;
// Distance below which two points count as the same one, both for closed contours and for repeated
// points.
constexpr f64 kStampRepeat = 0.001;

bool StampIsPoint(u8 kind) { return kind == kStampLine || kind == kStampMove || kind == kStampPoint; }

// The contours of records: index ranges [first, last] from each move.
std::vector<std::pair<std::size_t, std::size_t>> StampContourRanges(const std::vector<TVectorRecord>& recs) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (!StampIsPoint(recs[i].kind)) continue;
        // A list that does not begin with a move still opens a contour at its first point. Records
        // of other kinds can lie inside a range, so callers that walk the indexes pass lists
        // filtered to point records.
        if (recs[i].kind == kStampMove || out.empty()) out.emplace_back(i, i);
        else out.back().second = i;
    }
    return out;
}

// Shoelace sum over the stored segments: the square (0,0), (1,0), (1,1), (0,1), (0,0) gives +1,
// the reverse order -1. No closing segment is added, and a single point gives 0.
f64 StampSignedArea(const std::vector<TVectorRecord>& recs, std::size_t first, std::size_t last) {
    f64 a = 0.0;
    for (std::size_t i = first; i < last; ++i)
        a += f64(recs[i].x) * f64(recs[i + 1].y) - f64(recs[i + 1].x) * f64(recs[i].y);
    return a / 2.0;
}

bool StampWriteAll(const std::string& name, const std::vector<TVectorRecord>& recs, bool append) {
    if (append) CreateFileIfMissing(name);
    return WriteRecordsAside(name, i32(sizeof(TVectorRecord)), recs.data(), i64(recs.size()), append);
}

f64 StampDist(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(f64(b.x) - f64(a.x), f64(b.y) - f64(a.y));
}

}  // namespace

void PrepareStampSource(f32 tolerance, u8 thinningMode, u8 crossingCheck, u8 side, bool recessed) {
    CopyThinnedVectorFile(kStampSourceFile, "VekAR1.TMP", 0, 0.0001f, -f32(thinningMode), tolerance, 0.01f);
    if (CountVectorRecords("VekAR1.TMP") <= 3) {
        CamError = ceNoData;
        CorrIoState = 1103;
        return;
    }
    CreateEmptyFile("VekAR10.TMP");
    AppendContoursOriented("VekAR1.TMP", "VekAR10.TMP", 0, 0, 1);
    // State 1 is passed on as a cancel, any other nonzero state as missing data.
    if (CorrIoState != 0) {
        CamError = CorrIoState == 1 ? ceCancelled : ceNoData;
        return;
    }
    if (crossingCheck != 0 && CheckPathCrossings("VekAR10.TMP", true, false, false)) {
        CamError = kCamErrorCrossingContours;
        return;
    }
    // The thinned file has to go first so that the oriented one can take over its name, which the
    // later steps read.
    EraseIfExists("VekAR1.TMP");
    RenameIfExists("VekAR10.TMP", "VekAR1.TMP");
    // Side and recess each flip the direction, so two flips cancel: side 1 raised and side 0
    // recessed stay as they are, side 0 raised and side 1 recessed are reversed.
    if (((side ^ 1) ^ (recessed ? 1 : 0)) != 0) ReverseContours("VekAR1.TMP", -1);
    CreateEmptyFile("VekAR2.TMP");
}

// The file is read anew on each call and position, a record index, is the only state between
// calls; start it at 0. For move, line, line, separator, move, line, line the first call leaves 4,
// the second 7, and the third returns false. An unreadable file also returns false, with its error
// state cleared.
bool NextContourGroup(const std::string& sorted, const std::string& work, i32& position, bool& enclosing) {
    enclosing = true;
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(sorted, recs)) {
        CorrIoState = 0;
        return false;
    }
    // The turn of the first group's enclosing contour stands for the outer
    // shapes of the job.
    f64 firstTurn = 0.0;
    {
        std::vector<TVectorRecord> head;
        for (const TVectorRecord& r : recs) {
            if (r.kind == kGroupSeparator) break;
            if (StampIsPoint(r.kind)) head.push_back(r);
        }
        const auto ranges = StampContourRanges(head);
        // The last contour of a group is taken as its enclosing one, so this relies on the order
        // the sorting left within the group.
        if (!ranges.empty()) firstTurn = StampSignedArea(head, ranges.back().first, ranges.back().second);
    }
    std::vector<TVectorRecord> group;
    std::size_t i = std::size_t(std::max<i32>(position, 0));
    for (; i < recs.size(); ++i) {
        if (recs[i].kind == kGroupSeparator) {
            ++i;
            // A separator ends the group only once points were collected, so leading or doubled
            // separators yield no empty group. It is consumed before the break, so the next call
            // starts behind it.
            if (!group.empty()) break;
            continue;
        }
        if (StampIsPoint(recs[i].kind)) group.push_back(recs[i]);
    }
    position = i32(i);
    if (group.empty()) return false;
    const auto ranges = StampContourRanges(group);
    const f64 turn = StampSignedArea(group, ranges.back().first, ranges.back().second);
    // Compares only the signs; an area of 0 counts as positive.
    enclosing = (turn >= 0.0) == (firstTurn >= 0.0);
    StampWriteAll(work, group, false);
    return true;
}

void LinkClearingToLayer(u8 entry, i16 slot, f32 step) { OrderWLayerContours(entry, slot, step); }

// Splits each segment into level equal parts by inserting level - 1 points: at level 4 a line from
// x 0 to 8 gains points at 2, 4 and 6. The original vertices stay, so the shape does not change. A
// level of 1 or less leaves the file untouched.
void RefineContours(const std::string& name, u8 side, i32 level, i32 mode) {
    (void)side;
    (void)mode;
    if (level <= 1) return;
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(name, recs)) return;
    std::vector<TVectorRecord> out;
    // The cap of 64 limits only the memory reserved in advance, not the number of points inserted.
    out.reserve(recs.size() * std::size_t(std::min(level, 64)));
    const TVectorRecord* prev = nullptr;
    for (const TVectorRecord& r : recs) {
        if ((r.kind == kStampLine || r.kind == kStampPoint) && prev) {
            for (i32 k = 1; k < level; ++k) {
                const f32 t = f32(k) / f32(level);
                TVectorRecord m = r;
                m.x = prev->x + (r.x - prev->x) * t;
                m.y = prev->y + (r.y - prev->y) * t;
                // Point records carry their own depth, so it is interpolated along with x and y;
                // inserted line records keep the value of the segment's end.
                if (r.kind == kStampPoint) m.value = prev->value + (r.value - prev->value) * t;
                out.push_back(m);
            }
        }
        out.push_back(r);
        // A record of another kind breaks the chain, so no points are inserted across it.
        prev = StampIsPoint(r.kind) ? &r : nullptr;
    }
    StampWriteAll(name, out, false);
}

std::vector<TVectorRecord> LevelWithRamps(const std::vector<TVectorRecord>& level, f32 previous, f32 depth,
                                          f32 rampAngle) {
    std::vector<TVectorRecord> out;
    // A point record keeps its own depth (cone paths), a line record lies
    // at the level's depth.
    auto own = [depth](const TVectorRecord& r) { return r.kind == kStampPoint ? r.value : depth; };
    auto at = [](const TVectorRecord& r, u8 kind, f32 z) { return MakeRecord(kind, r.x, r.y, z); };
    // Angles above 89 degrees, and NaN through the negated test, mean no ramp: points go straight
    // to their depth.
    if (!(rampAngle <= 89.0f)) {
        for (const TVectorRecord& r : level) {
            if (r.kind == kStampMove) out.push_back(at(r, kStampMove, 0.0f));
            else if (r.kind == kStampLine || r.kind == kStampPoint) out.push_back(at(r, kStampPoint, own(r)));
        }
        return out;
    }
    const f64 drop = std::max(0.0, f64(depth) - f64(previous));
    // Path length needed for the descent: from 1 to 2.5 at 45 degrees it is 1.5. Holding the angle
    // at 1 degree or more keeps the tangent above 0.
    const f64 length = drop / std::tan(std::max(f64(rampAngle), 1.0) * kDegToRad);
    std::vector<TVectorRecord> pts;
    for (const TVectorRecord& r : level)
        if (StampIsPoint(r.kind)) pts.push_back(r);
    for (const auto& [first, last] : StampContourRanges(pts)) {
        out.push_back(at(pts[first], kStampMove, 0.0f));
        out.push_back(at(pts[first], kStampPoint, std::min(previous, own(pts[first]))));
        if (last == first) {
            out.push_back(at(pts[first], kStampPoint, own(pts[first])));
            continue;
        }
        const bool closed = StampDist(pts[first], pts[last]) < kStampRepeat;
        f64 run = 0.0;
        std::size_t reached = last;  // the first vertex past the ramp's end
        TVectorRecord rampEnd = pts[last];
        // With nothing to descend the ramp counts as finished at once, which also avoids the
        // division by length below.
        bool ended = length <= 0.0;
        if (ended) reached = first + 1;
        for (std::size_t i = first + 1; i <= last; ++i) {
            const f64 seg = StampDist(pts[i - 1], pts[i]);
            // The ramp ends within this segment, so a point is inserted there. With length 1.5 on
            // a unit square from (0,0), the first corner (1,0) lies at depth 2 and the end falls
            // at (1,0.5) with depth 2.5. It takes the shallower depth of the two neighbours, so a
            // cone path is not cut deeper there than at either of them.
            if (!ended && run + seg >= length) {
                const f64 t = seg > 0.0 ? (length - run) / seg : 1.0;
                rampEnd = MakeRecord(kStampPoint, f32(pts[i - 1].x + (pts[i].x - pts[i - 1].x) * t),
                                     f32(pts[i - 1].y + (pts[i].y - pts[i - 1].y) * t),
                                     std::min(own(pts[i - 1]), own(pts[i])));
                out.push_back(rampEnd);
                reached = i;
                ended = true;
            }
            if (ended) {
                out.push_back(at(pts[i], kStampPoint, own(pts[i])));
            } else {
                run += seg;
                const f32 z = f32(f64(previous) + drop * (run / length));
                // The smaller value keeps the ramp from going below the point's own depth where a
                // cone path runs shallow.
                out.push_back(at(pts[i], kStampPoint, std::min(z, own(pts[i]))));
            }
        }
        if (!ended) {
            // A contour shorter than the ramp: down at its end.
            out.push_back(at(pts[last], kStampPoint, own(pts[last])));
        } else if (closed && length > 0.0) {
            // The stretch under the ramp was cut too shallow, so a closed contour runs over it
            // again at full depth up to the ramp's end. It starts at first + 1 because the last
            // point already lies on the first; in the example it adds (1,0) and (1,0.5).
            for (std::size_t i = first + 1; i < reached; ++i) out.push_back(at(pts[i], kStampPoint, own(pts[i])));
            out.push_back(rampEnd);
        }
    }
    return out;
}

void AppendLevelWithRamps(const std::string& level, const std::string& path, f32 previous, f32 depth,
                          f32 rampAngle) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(level, recs)) {
        // A level file that cannot be read counts as a level without contours, so the path stays
        // as it is and no error remains.
        CorrIoState = 0;
        return;
    }
    const std::vector<TVectorRecord> out = LevelWithRamps(recs, previous, depth, rampAngle);
    if (!out.empty()) StampWriteAll(path, out, true);
}

std::vector<TVectorRecord> ContoursAtDepth(const std::vector<TVectorRecord>& contours, f32 depth) {
    std::vector<TVectorRecord> out;
    const TVectorRecord* last = nullptr;
    for (const TVectorRecord& r : contours) {
        if (!StampIsPoint(r.kind)) continue;
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        if (r.kind == kStampMove) {
            out.push_back(MakeRecord(kStampMove, r.x, r.y, 0.0f));
            // A second record at the same place takes the tool from the move height down to depth
            // before the contour begins.
            out.push_back(MakeRecord(kStampPoint, r.x, r.y, depth));
        } else {
            // last is the last point written, not the last one read, so tiny steps add up: at x 0,
            // 0.0006 and 0.0012 the second is dropped and the third kept.
            if (last && std::fabs(r.x - last->x) < kStampRepeat && std::fabs(r.y - last->y) < kStampRepeat) continue;
            out.push_back(MakeRecord(kStampPoint, r.x, r.y, depth));
        }
        last = &r;
    }
    return out;
}

void AppendAtDepth(const std::string& contours, const std::string& path, f32 depth) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(contours, recs)) {
        CorrIoState = 0;
        return;
    }
    const std::vector<TVectorRecord> out = ContoursAtDepth(recs, depth);
    if (!out.empty()) StampWriteAll(path, out, true);
}

}  // namespace quor
