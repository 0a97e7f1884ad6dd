/*
 * Moves the start fields of a job to another record of its 13-byte record file, without changing
 * the file. The routines that look at records go through one block reader, which opens and closes
 * the file on each call and answers trouble with a short or empty result; the scanning loops take
 * that as the end. The steps, the contour count, the cut depth count and the picked point work
 * within job.startPath, so it must be set before them. The start at a distance and the run of one
 * path set it themselves.
 */
#include "machine/RunStartChoice.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

// The starting value of the nearest distance, so a segment this far away or farther is not picked.
constexpr i32 kRunStartSegmentBest = 9999;

bool RunStartIsMove(u8 kind) { return kind == 10 || kind == 11 || kind == 12; }
bool RunStartIsLine(u8 kind) { return kind == 10 || kind == 12; }

// Records first .. first + count - 1 of the job file (fewer near its ends;
// none before record 0).
std::vector<TVectorRecord> RunStartRead(const TMachineJob& job, i64 first, i64 count) {
    std::vector<TVectorRecord> out;
    // The part before record 0 is cut off, not shifted: first -3 with count 10 reads records 0 to
    // 6.
    if (first < 0) {
        count += first;
        first = 0;
    }
    // One call gives at most one block, whatever the caller asks for; the count must also fit the
    // u16 that BlockRead takes.
    count = std::min<i64>(count, kJobReadBlock);
    if (count <= 0 || first > i64(kJobToTheEnd) || !sys::FileExists(job.jobFile)) return out;
    TFile f;
    Assign(f, job.jobFile);
    Reset(f, 13, 0);
    if (!f.IsOpen()) return out;
    const i32 size = FileSize(f);
    if (first < size) {
        out.resize(std::size_t(std::min<i64>(count, size - first)));
        Seek(f, i32(first));
        u16 got = 0;
        BlockRead(f, out.data(), u16(out.size()), got);
        // Keeps only the records really read, so callers can trust the size and see no blank
        // records after a short read.
        out.resize(got);
    }
    Close(f);
    return out;
}

f64 RunStartDist(const TVectorRecord& a, const TVectorRecord& b) { return std::hypot(f64(b.x) - a.x, f64(b.y) - a.y); }

// Keeps the last path whose header lies before the record, which relies on headers in rising
// order. With headers at 5 and 40, record 45 belongs to path 2 and record 30 to path 1. A record
// before every header also gives 1.
i32 RunStartPathOf(const TMachineJob& job, i64 record) {
    i32 p = 1;
    const i32 n = std::min<i32>(job.pathCount, i32(job.paths.size()));
    for (i32 k = 1; k <= n; ++k)
        if (job.paths[std::size_t(k - 1)].headerRecord < record) p = k;
    return p;
}

}  // namespace

std::vector<TVectorRecord> ReadJobRecords(const TMachineJob& job, i64 first, i64 count) {
    return RunStartRead(job, first, count);
}

// A path number outside the table gives the default first record, so callers need no check of
// their own. A header at record 12 gives 20.
i32 PathFirstRecord(const TMachineJob& job, i32 p) {
    if (p < 1 || std::size_t(p) > job.paths.size()) return kJobFirstRecordDefault;
    return job.paths[std::size_t(p - 1)].headerRecord + 8;
}

// Each case looks for a target and leaves it at the old start when it finds none. The scans stop
// at a record that is not a move, so a step does not run through a header block into another path,
// and startPath can stay as it is.
bool StepStartPosition(TMachineJob& job, TStartStep kind, f32 stepMm) {
    const i64 start = job.startRecord;
    i64 to = start;
    switch (kind) {
        case TStartStep::PlusPos: {
            const auto r = RunStartRead(job, start + 1, 1);
            if (r.size() == 1 && RunStartIsMove(r[0].kind)) to = start + 1;
            break;
        }
        case TStartStep::MinusPos: {
            if (start < 1) break;
            const auto r = RunStartRead(job, start - 1, 1);
            if (r.size() == 1 && RunStartIsMove(r[0].kind)) to = start - 1;
            break;
        }
        case TStartStep::PlusContour: {
            const auto r = RunStartRead(job, start + 1, kJobReadBlock);
            std::size_t k = 0;
            for (; k < r.size(); ++k) {
                if (r[k].kind == 11) {
                    to = start + 1 + i64(k);
                    break;
                }
                if (!RunStartIsMove(r[k].kind)) break;
            }
            // Only lines up to the end of what was read: the start goes to the last of these
            // records. From record 20 with lines in 21 to 25 it becomes 25.
            if (k == r.size() && !r.empty()) to = start + i64(r.size());
            break;
        }
        // The start record itself is not read. From the middle of a contour the step therefore
        // goes to that contour's own move-to, and from a move-to it goes to the one before.
        case TStartStep::MinusContour: {
            const i64 first = std::max<i64>(0, start - kJobReadBlock);
            const auto r = RunStartRead(job, first, start - first);
            for (std::size_t k = r.size(); k-- > 0;) {
                if (r[k].kind == 11) {
                    to = first + i64(k);
                    break;
                }
                if (!RunStartIsMove(r[k].kind)) break;
            }
            break;
        }
        case TStartStep::PlusMm: {
            const auto r = RunStartRead(job, start, kJobReadBlock);
            const TVectorRecord* prev = nullptr;
            f64 sum = 0;
            for (std::size_t k = 0; k < r.size(); ++k) {
                // A move-to is passed over without becoming the reference point, so the next
                // distance is measured from the last line point before it.
                if (r[k].kind == 11) continue;
                if (!RunStartIsLine(r[k].kind)) break;
                if (prev) sum += RunStartDist(*prev, r[k]);
                prev = &r[k];
                // The first record read is the start itself and is no target, even with a step of
                // 0. With line points at X 0, 4, 8 and 12 and a step of 10, the sums 4, 8 and 12
                // lead to the last one.
                if (prev != &r[0] && sum >= stepMm) {
                    to = start + i64(k);
                    break;
                }
            }
            break;
        }
        case TStartStep::MinusMm: {
            // The block ends with the start record, because the backward sum needs its position as
            // the first reference point.
            const i64 first = std::max<i64>(0, start - kJobReadBlock + 1);
            const auto r = RunStartRead(job, first, start - first + 1);
            const TVectorRecord* prev = nullptr;
            f64 sum = 0;
            bool reached = false;
            std::size_t k = r.size();
            // When the loop runs out, k wraps to the largest size_t. The test below uses this to
            // tell a fully scanned block from a stop at a record of another kind.
            while (k-- > 0) {
                if (r[k].kind == 11) continue;
                if (!RunStartIsLine(r[k].kind)) break;
                if (prev) sum += RunStartDist(*prev, r[k]);
                prev = &r[k];
                if (sum > stepMm) {
                    to = first + i64(k);
                    reached = true;
                    break;
                }
            }
            // The scan ran into the block's head: back to the path's start.
            if (!reached && !r.empty() && (k == std::size_t(-1) || k < 12))
                to = std::min<i64>(start, PathFirstRecord(job, job.startPath));
            break;
        }
    }
    // Without a move the contour number is left alone as well.
    if (to == start) return false;
    job.startRecord = i32(to);
    RecountStartContour(job);
    return true;
}

void RecountStartContour(TMachineJob& job) {
    const i64 first = PathFirstRecord(job, job.startPath);
    if (job.startRecord <= first) {
        job.startContour = 1;
        return;
    }
    i32 count = 0;
    for (i64 at = first; at <= job.startRecord; at += kJobReadBlock) {
        // One record more: the line after a move-to at the start.
        const auto r = RunStartRead(job, at, std::min<i64>(kJobReadBlock + 1, job.startRecord - at + 2));
        if (r.empty()) break;
        bool ended = false;
        for (std::size_t k = 0; k < r.size() && at + i64(k) <= job.startRecord; ++k) {
            if (k >= std::size_t(kJobReadBlock)) break;
            if (!RunStartIsMove(r[k].kind)) {
                ended = true;
                break;
            }
            // A move-to with no line after it opens no contour: in the kinds 11, 10, 11, 11, 10
            // the second move-to is not counted and the result is 2.
            if (r[k].kind == 11 && k + 1 < r.size() && RunStartIsLine(r[k + 1].kind)) ++count;
        }
        if (ended) break;
    }
    job.startContour = count;
}

// A path depth of 3 with tool depths 1, 2, 3 and 5 gives 3, since only 1 and 2 lie below the path
// depth and the final cut adds one. Without a tool or path entry the answer is 1.
i32 CountCutDepths(const TMachineJob& job) {
    const std::size_t p = std::size_t(std::max<i32>(job.startPath, 1) - 1);
    if (p >= job.tools.size() || p >= job.paths.size()) return 1;
    i32 n = 1;
    for (int k = 0; k < 4; ++k) n += job.tools[p].depth[k] < job.paths[p].pathDepth;
    return n;
}

void RestoreSavedStart(TMachineJob& job) {
    job.startRecord = job.savedStartRecord;
    job.startPath = job.savedStartPath;
    job.startCutDepth = job.savedStartCutDepth;
    job.startContour = job.savedStartContour;
    job.startColumn = job.savedStartColumn;
    job.startRow = job.savedStartRow;
    // There is no saved copy of the end record. It is reset because the run of a single path may
    // have narrowed it.
    job.endRecord = kJobToTheEnd;
}

// Walks the file from record 0 and adds up the length, keeping the latest usable line or point as
// the candidate. The candidate is thus already the answer if the file ends before the distance is
// reached, and the job is written only after the walk.
bool StartAtDistance(TMachineJob& job, f64 distance) {
    f64 length = 0;
    f32 plunge = 0;
    i32 contours = 0;
    bool firstLine = false;
    TVectorRecord prev{};
    i64 candidate = -1;
    i32 candidateContour = 0;
    bool found = false;
    for (i64 at = 0; !found; at += kJobReadBlock) {
        const auto r = RunStartRead(job, at, kJobReadBlock);
        for (std::size_t k = 0; k < r.size(); ++k) {
            const TVectorRecord& q = r[k];
            if (q.kind == 11) {
                prev = q;
                ++contours;
                firstLine = true;
            } else if (q.kind == 156) {
                plunge = std::isfinite(q.y) ? q.y : 0.0f;
            } else if (q.kind == 10 || q.kind == 12) {
                if (q.kind == 10) {
                    if (firstLine) length += plunge;
                    length += RunStartDist(prev, q);
                } else {
                    // A kind-12 record carries its own depth, so the length is taken in space;
                    // after another kind the depth starts from 0. A move of 4 across and 3 down
                    // adds 5.
                    const f64 dz = f64(q.value) - f64(prev.kind == 12 ? prev.value : 0.0f);
                    length += std::sqrt(RunStartDist(prev, q) * RunStartDist(prev, q) + dz * dz);
                }
                firstLine = false;
                prev = q;
                // A record with coordinates that are not numbers is no start.
                if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
                candidate = at + i64(k);
                candidateContour = contours;
                if (length >= distance) {
                    found = true;
                    break;
                }
            }
        }
        // A block that is not full means the end of the file or a failed read; without this stop
        // the loop would not end when the distance is never reached.
        if (r.size() < std::size_t(kJobReadBlock)) break;
    }
    if (candidate < 0) return false;
    job.startRecord = i32(candidate);
    job.startContour = candidateContour;
    // The run takes the tool, feeds and depths of the path it starts in.
    job.startPath = i16(RunStartPathOf(job, candidate));
    job.startCutDepth = 1;
    return true;
}

// Measures the distance from the picked point to every segment read from the start path and keeps
// the nearest. The job's start is written only after the scan, except when the file does not
// exist.
bool StartAtPickedPoint(TMachineJob& job, f32 px, f32 py, bool segmentStart) {
    const i32 p = std::max<i32>(job.startPath, 1);
    const i64 first = PathFirstRecord(job, p);
    i64 last = kJobToTheEnd;
    if (std::size_t(p) < job.paths.size() && p < job.pathCount) last = job.paths[std::size_t(p)].headerRecord - 6;
    if (!sys::FileExists(job.jobFile)) {
        job.startRecord = i32(first);
        job.startContour = 0;
        return false;
    }
    f64 best = kRunStartSegmentBest;
    i64 bestRecord = -1, bestContourStart = -1;
    i32 bestContour = 0, contour = 0;
    i64 contourStart = first;
    // Gives the first line a start point at the origin if the path does not begin with a move-to.
    TVectorRecord prev = MakeRecord(11, 0, 0);
    for (i64 at = first; at <= last; at += kJobReadBlock) {
        const auto r = RunStartRead(job, at, std::min<i64>(kJobReadBlock, last - at + 1));
        for (std::size_t k = 0; k < r.size(); ++k) {
            const TVectorRecord& q = r[k];
            if (q.kind == 11) {
                ++contour;
                contourStart = at + i64(k);
                prev = q;
            } else if (RunStartIsLine(q.kind)) {
                const f64 a = std::hypot(f64(px) - prev.x, f64(py) - prev.y);
                const f64 b = std::hypot(f64(px) - q.x, f64(py) - q.y);
                const f64 s = RunStartDist(prev, q);
                f64 d = std::min(a, b);
                // If neither end is farther away than the segment is long, the foot of the
                // perpendicular lies on the segment and the distance to the line applies.
                // Otherwise the nearer end counts.
                if (a <= s && b <= s) {
                    const f64 cross = (f64(q.x) - prev.x) * (f64(py) - prev.y) - (f64(q.y) - prev.y) * (f64(px) - prev.x);
                    // The cross product over the length is the distance to the line; the lower
                    // bound avoids a division by zero when the point lies on the segment's start.
                    // For a segment from (0,0) to (10,0) and the point (4,3), a is 5, cross is 30
                    // and d is 3.
                    d = a * (std::fabs(cross) / std::max(a * s, 1e-4));
                }
                // Strictly smaller, so of two equally near segments the earlier one stays.
                if (d < best) {
                    best = d;
                    bestRecord = at + i64(k);
                    bestContour = contour;
                    bestContourStart = contourStart;
                }
                prev = q;
            }
        }
        if (r.size() < std::size_t(kJobReadBlock)) break;
    }
    if (bestRecord < 0) return false;
    job.startContour = bestContour;
    // bestRecord is the record at the segment's far end, since a line record holds only its end
    // point.
    job.startRecord = i32(segmentStart ? bestRecord : bestContourStart);
    return true;
}

void StartOnePath(TMachineJob& job, i32 k) {
    const i32 n = std::min<i32>(job.pathCount, i32(job.paths.size()));
    // An index out of range is moved to the nearest path. With no paths k becomes 0, the start
    // path 1 and the start record the default.
    k = std::clamp<i32>(k, 0, std::max(n - 1, 0));
    job.startPath = i16(k + 1);
    job.startCutDepth = 1;
    job.startContour = 1;
    job.startRecord = PathFirstRecord(job, k + 1);
    // The walk stops when it reaches the end record: the first record of
    // the next path's header block (4 records before its kind-150 record),
    // so the path's last record is milled whether or not an end record
    // separates the blocks.
    job.endRecord = k + 1 < n ? job.paths[std::size_t(k + 1)].headerRecord - 4 : kJobToTheEnd;
}

}  // namespace quor
