/*
 * Turns stored profile contours into tool-centre paths and holds helpers for relief slopes and
 * projection settings. The flank path goes through work files: the profile is read, wrapped in a
 * closed frame, corrected by the tool radius and clipped, so each stage needs the file of the one
 * before it. CamError is shared with the correction and decides whether its second stage runs. The
 * polyline offset works in memory on the caller's records instead, and the slope lift on the
 * caller's grid. The projection steps sit in a parameter record, which is written back when they
 * are raised.
 */
#include "relief/ProfilePaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "exchange/Clipping.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "toolpath/CorrectionInterface.h"

namespace quor {

namespace {

// Kinds 10 and 12 both end a drawn line; kind 11 is the move that starts one.
bool PpDrawn(u8 kind) { return kind == 10 || kind == 12; }

// A NaN coordinate leaves the extent as it was: comparing with it is false, and std::min and
// std::max then return their first argument, the old bound.
void PpWiden(TExtent2D& e, f32 x, f32 y) {
    e.min.x = std::min(f32(e.min.x), x);
    e.min.y = std::min(f32(e.min.y), y);
    e.max.x = std::max(f32(e.max.x), x);
    e.max.y = std::max(f32(e.max.y), y);
}

struct PpPoint {
    f64 x = 0, y = 0;
};

PpPoint PpAt(const TVectorRecord& r) { return {r.x, r.y}; }

// The left normal of a -> b times d; zero for a segment of length 0.
PpPoint PpNormal(const PpPoint& a, const PpPoint& b, f64 d) {
    const f64 ex = b.x - a.x, ey = b.y - a.y, l = std::hypot(ex, ey);
    // The negated test also catches a NaN length, which gives a zero normal too. With a = (0, 0),
    // b = (10, 0) and d = 2 the normal below is (0, 2), to the left of the direction of travel.
    if (!(l > 0)) return {};
    return {-ey / l * d, ex / l * d};
}

PpPoint PpAdd(const PpPoint& a, const PpPoint& b) { return {a.x + b.x, a.y + b.y}; }

// The point at height h on the line a -> b (a itself when the line is level).
PpPoint PpAtHeight(const PpPoint& a, const PpPoint& b, f64 h) {
    const f64 dy = b.y - a.y;
    // A level line has no single point at h, so the x of a is paired with h and no division by 0
    // takes place.
    if (dy == 0) return {a.x, h};
    const f64 t = (h - a.y) / dy;
    return {a.x + t * (b.x - a.x), h};
}

}  // namespace

namespace {

// r / cos(arctan s) - r = r (sqrt(1 + s^2) - 1), written without the
// cancellation of the difference for small slopes.
inline f64 PpLift(f64 r, f64 s2) { return r * s2 / (std::sqrt(1.0 + s2) + 1.0); }

}  // namespace

// PpLift takes the slope already squared. Radius 5 and slope 1 give 5 * 1 / (1.4142 + 1) = 2.071,
// the same as 5 / cos(45 degrees) - 5.
f32 BallSlopeLift(f32 radius, f32 s) { return f32(PpLift(radius, f64(s) * s)); }

void ParkedContoursToSelection() {
    std::vector<TVectorRecord> in, out;
    ReadRecordFile(ParkedSelectionFile, in);
    out.reserve(in.size());
    for (const TVectorRecord& r : in) {
        if (PpDrawn(r.kind)) out.push_back(MakeRecord(10, r.x, r.y, 0.0f));
        else if (r.kind == 11) out.push_back(r);
    }
    WriteRecordFile(kToolSelectionFile, out.data(), i32(out.size()));
}

// The open profile is closed into an outline that reaches d beyond it to the left, right and
// below; this is corrected, and the clipping takes away what came from the added sides. For a
// profile (0, 0) to (10, 5) and d = 2 the frame runs (-2, -2), (-2, 0), (0, 0), (10, 5), (12, 5),
// (12, -2), (-2, -2), and the clip window is x 0..12, y 2..7.
void FlankToToolPath(const std::string& source, const std::string& target, u8 risesWidens, f32 distance) {
    const f32 d = distance;
    // Written so that a NaN distance copies the source as well and never reaches the frame.
    if (!(d > 0)) {
        TransferVectorFile(source, target, kTransferReplace, -1);
        return;
    }
    std::vector<TVectorRecord> recs;
    ReadRecordFile(source, recs);
    TExtent2D extent;
    InitExtent2D(extent);
    TVectorRecord first{}, right{}, prev{};
    bool firstFlag = true, rises = false, any = false;
    auto take = [&](const TVectorRecord& p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        PpWiden(extent, p.x, p.y);
        if (firstFlag) {
            first = p;
            right = p;
            firstFlag = false;
        } else if (p.y > first.y) {
            rises = true;
        }
        // The comparison is strict, so of several points at the largest x the first one met is
        // kept.
        if (p.x > right.x) right = p;
        any = true;
    };
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) {
            prev = r;
        } else if (PpDrawn(r.kind)) {
            // A move counts only once a drawn record follows it; one replaced by another move or
            // left at the end of the file does not widen the extent.
            if (prev.kind == 11) take(prev);
            take(r);
            prev = r;
        }
    }
    if (!any) {
        CreateEmptyFile(target);
        return;
    }
    std::vector<TVectorRecord> frame;
    frame.reserve(recs.size() + 5);
    const f32 minX = extent.min.x, minY = extent.min.y, maxX = extent.max.x, maxY = extent.max.y;
    frame.push_back(MakeRecord(11, minX - d, minY - d));
    frame.push_back(MakeRecord(10, first.x - d, first.y));
    // The source's records follow B; points that are no number are left
    // out of the outline.
    for (std::size_t k = 0; k < recs.size(); ++k) {
        TVectorRecord r = recs[k];
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        // A move as first record would break the outline after B, so it becomes a line-to. The
        // size stays 2 until the first finite record is added, so this also works when leading
        // records are left out.
        if (frame.size() == 2) r.kind = 10;
        frame.push_back(r);
    }
    // The right side starts at the rightmost drawn point, which need not be the last record.
    frame.push_back(MakeRecord(10, right.x + d, right.y));
    frame.push_back(MakeRecord(10, maxX + d, minY - d));
    frame.push_back(MakeRecord(10, minX - d, minY - d));
    WriteRecordFile(kFlankFrameFile, frame.data(), i32(frame.size()));
    const f32 tolerance = CorrectionToleranceOf(d);
    // Replaces whatever earlier work left in CamError, which would otherwise decide the test
    // below. The corrected file is emptied first, so the clipping meets no path of an earlier run
    // when the second correction is left out.
    CamError = -2;
    RadiusCorrectFile(kFlankFrameFile, 0, tolerance, kFlankToolAngle, 3.1415927f);
    CreateEmptyFile(kFlankCorrectedFile);
    if (CamError < 1) RadiusCorrectToFile("VekAR10", kFlankCorrectedFile, 0, tolerance, d, 0.0f, 1, -1, 1);
    // The left limit moves out by d only when the caller asks for it and some point lies above the
    // first; otherwise the path is cut at the profile's smallest x.
    const f32 left = risesWidens != 0 && rises ? minX - d : minX;
    ClipVectorFile(kFlankCorrectedFile, target, 0, left, minY + d, maxX + d, maxY + d, 0, 0);
}

// Passes 0 for risesWidens, so the path is cut at the profile's smallest x even when the profile
// rises.
void LoadFlankToolPath(const std::string& source, std::vector<TVectorRecord>& records, f32 distance) {
    records.clear();
    FlankToToolPath(source, kFlankToolPathFile, 0, distance);
    ReadRecordFile(kFlankToolPathFile, records);
}

bool ProfileFileRises(const std::string& name) {
    std::vector<TVectorRecord> recs;
    ReadRecordFile(name, recs);
    bool haveThreshold = false;
    f32 threshold = 0;
    for (const TVectorRecord& r : recs) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        if (!haveThreshold) {
            // A starting move may set the level although it is no drawn point. With a first y of 5
            // the limit is 5.002: a drawn point at 5.001 is no rise, one at 5.01 is.
            threshold = f32(r.y + 0.002f);
            haveThreshold = true;
        }
        if (PpDrawn(r.kind) && r.y > threshold) return true;
    }
    return false;
}

// Each inner point gives way to the meeting point of the offset lines of its two segments, and
// each end point moves by the normal of its one segment. With fewer than three records, at the
// start or once the duplicates are gone, it returns 0 and leaves the extent untouched.
i32 OffsetPolylinePoints(std::vector<TVectorRecord>& records, TExtent2D& extent, f32 distance) {
    std::size_t n = records.size();
    if (n < 3) return 0;
    // Duplicates and a run of leading moves go first.
    std::vector<TVectorRecord> p;
    p.reserve(n);
    bool atStart = true;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const TVectorRecord &a = records[k], &b = records[k + 1];
        // Of a run of leading moves only the last is kept, the one the drawing starts from.
        if (atStart && a.kind == 11 && b.kind == 11) continue;
        atStart = false;
        if (a.x != b.x || a.y != b.y) p.push_back(a);
    }
    p.push_back(records[n - 1]);
    records = p;
    n = records.size();
    if (n < 3) return 0;
    const f64 d = distance;
    std::vector<PpPoint> out;
    out.reserve(n + n / 2 + 2);
    i32 problems = 0;
    out.push_back(PpAdd(PpAt(records[0]), PpNormal(PpAt(records[0]), PpAt(records[1]), d)));
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const PpPoint prev = PpAt(records[i - 1]), cur = PpAt(records[i]), next = PpAt(records[i + 1]);
        const f64 l1 = std::hypot(cur.x - prev.x, cur.y - prev.y), l2 = std::hypot(next.x - cur.x, next.y - cur.y);
        // Equal neighbours are gone by now, so what is left for this test is a NaN length. Such a
        // corner is counted and gets no offset point.
        if (!(l1 > 0) || !(l2 > 0)) {
            ++problems;
            continue;
        }
        const PpPoint n1 = PpNormal(prev, cur, d), n2 = PpNormal(cur, next, d);
        const PpPoint p1 = PpAdd(prev, n1), c1 = PpAdd(cur, n1), c2 = PpAdd(cur, n2), q2 = PpAdd(next, n2);
        const f64 e1x = c1.x - p1.x, e1y = c1.y - p1.y, e2x = c2.x - q2.x, e2y = c2.y - q2.y;
        const f64 r = e1x * e2y - e1y * e2x;
        PpPoint ix;
        bool meets = false;
        if (r != 0) {
            const f64 wx = c2.x - p1.x, wy = c2.y - p1.y;
            // s runs along the first offset line, 0 at p1 and 1 at c1; u runs along the second, -1
            // at q2 and 0 at c2. The corner therefore meets when the point lies past p1 and not
            // beyond q2.
            const f64 s = (wx * e2y - wy * e2x) / r;
            const f64 u = (wx * e1y - wy * e1x) / r;
            ix = {p1.x + s * e1x, p1.y + s * e1y};
            meets = s > 0 && u >= -1;
        } else {
            ix = c1;
            meets = q2.x != p1.x || q2.y != p1.y;
        }
        // Positive for a left turn, which with a positive distance is the inner side of the
        // corner; there the meeting point is taken as it is.
        const f64 turn = (cur.x - prev.x) * (next.y - prev.y) - (cur.y - prev.y) * (next.x - prev.x);
        if (turn > 0) {
            if (!meets) ++problems;
            out.push_back(ix);
            continue;
        }
        const f64 h = cur.y + d;
        // An outer corner may reach at most d above its source point. For (0, 0), (10, 10), (20,
        // 0) and d = 1 the lines meet at (10, 11.414), above 11.01, so two points at height 11
        // replace it, at x 9.586 and 10.414.
        if (ix.y > h + 0.01) {
            out.push_back(PpAtHeight(p1, ix, h));
            out.push_back(PpAtHeight(q2, ix, h));
        } else {
            out.push_back(ix);
        }
    }
    out.push_back(PpAdd(PpAt(records[n - 1]), PpNormal(PpAt(records[n - 2]), PpAt(records[n - 1]), d)));
    // Loops behind inner corners: points right of a later point that lies
    // above them are dropped.
    std::vector<u8> deleted(out.size(), 0);
    for (std::size_t k = 1; k < out.size(); ++k) {
        const PpPoint& w = out[k];
        std::size_t i = k - 1;
        // Only the point directly before w is tested for height; the walk back then follows the
        // run of larger x. With (0, 0), (5, 1), (4, 2) the third point removes the second.
        if (!(w.x < out[i].x && w.y > out[i].y)) continue;
        while (i > 0 && out[i - 1].x > w.x) {
            deleted[i] = 1;
            --i;
        }
        deleted[i] = 1;
    }
    extent.min.x = extent.min.y = 10000.0f;
    extent.max.x = extent.max.y = -10000.0f;
    std::vector<TVectorRecord> result;
    result.reserve(out.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (deleted[k]) continue;
        const std::size_t at = result.size();
        // Kind and value go by the position in the result, not by the corner a point came from.
        // Cut peaks can make the result longer than the source; the surplus points become line-to
        // records with the last value.
        TVectorRecord r = at < n ? records[at] : MakeRecord(10, 0, 0, records[n - 1].value);
        r.x = f32(out[k].x);
        r.y = f32(out[k].y);
        PpWiden(extent, r.x, r.y);
        result.push_back(r);
    }
    records = std::move(result);
    return problems;
}

void OffsetPolyline(std::vector<TVectorRecord>& records, TExtent2D& extent, f32 distance) {
    const i32 problems = OffsetPolylinePoints(records, extent, distance);
    if (problems <= 0) return;
    bool answer = false;
    // The box only informs: the records are already offset, and the answer is not used.
    AskTwoLines(MessageTextRaw(kRawMsgProblemCorners), " " + std::to_string(problems), answer);
}

bool ProjectionFilesReady(u8 both) {
    const auto present = [](const char* name) { return ReliefFileExists(name) && FileRecordCount(name) > 1; };
    if (present(kProjectionResultFile) && (both == 0 || present(kProjectionSecondFile))) return true;
    ShowError(MessageText(kMsgProjectionFilesMissing, -39));
    return false;
}

void AddSlopeLift(f32* grid, i32 rowLength, i32 rowCount, f32 stepAlongRow, f32 stepAcrossRows, u8 add,
                  f32 radius) {
    if (grid == nullptr || rowLength <= 0 || rowCount <= 0) return;
    const std::size_t cols = std::size_t(rowLength), rows = std::size_t(rowCount);
    // The lifts are collected apart from the grid, since a cell changed at once would falsify the
    // slopes of its neighbours.
    std::vector<f32> lift(cols * rows);
    const f64 r = radius, sx = stepAlongRow, sy = stepAcrossRows;
    for (std::size_t j = 0; j < rows; ++j) {
        const f32* row = grid + j * cols;
        // At an outer row the missing neighbour is the row itself and spanY is one step instead of
        // two. A single row gets spanY 0, which skips the division and leaves the slope 0.
        const f32* below = j > 0 ? grid + (j - 1) * cols : row;
        const f32* above = j + 1 < rows ? grid + (j + 1) * cols : row;
        const f64 spanY = rows < 2 ? 0.0 : (j > 0 && j + 1 < rows ? 2 * sy : sy);
        for (std::size_t i = 0; i < cols; ++i) {
            f64 gx = 0, gy = 0;
            if (cols >= 2) {
                const std::size_t a = i > 0 ? i - 1 : i, b = i + 1 < cols ? i + 1 : i;
                gx = (f64(row[b]) - row[a]) / (f64(b - a) * sx);
            }
            if (spanY > 0) gy = (f64(above[i]) - below[i]) / spanY;
            lift[j * cols + i] = f32(PpLift(r, gx * gx + gy * gy));
        }
    }
    const f32 sign = add != 0 ? 1.0f : -1.0f;
    for (std::size_t k = 0; k < lift.size(); ++k) grid[k] += sign * lift[k];
}

bool ViewRecordMarked(u8 value) {
    std::vector<u8> record(kProjectionParamBytes);
    ReadParamRecord(kProjectionParamRecord, record.data(), kProjectionParamBytes);
    return record[kViewRecordMark] == value;
}

void RaiseProjectionSteps(u8* settings) {
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    f32 stepX = 0, stepY = 0;
    // The steps lie at odd byte offsets, so they are copied out and back rather than reached
    // through a float pointer.
    std::memcpy(&stepX, settings + kProjectionStepX, 4);
    std::memcpy(&stepY, settings + kProjectionStepY, 4);
    // One finer step is enough to replace both. With dx = dy = 0.1, steps of 0.05 and 0.5 both
    // become 0.1, so the coarser one gets finer. A refused question leaves settings and record
    // unchanged.
    if (!(stepX < h.dx || stepY < h.dy)) return;
    if (settings[kProjectionRaiseSilently] == 0) {
        const std::string question = MessageText(kMsgStepsFiner1, -39).substr(0, 29) + "\r\n" +
                                     MessageText(kMsgStepsFiner2, -39) + "\r\n" + MessageText(kMsgStepsFiner3, -39);
        if (!AskQuestion(question)) return;
    }
    const f32 dx = h.dx, dy = h.dy;
    std::memcpy(settings + kProjectionStepX, &dx, 4);
    std::memcpy(settings + kProjectionStepY, &dy, 4);
    WriteParamRecord(kProjectionParamRecord, settings, kProjectionParamBytes);
}

}  // namespace quor
