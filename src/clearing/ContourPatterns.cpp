#include "clearing/ContourPatterns.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "clearing/ContourGroups.h"
#include "cycles/CentreSpiral.h"
#include "cycles/ClippingKernels.h"
#include "cycles/ContourDirection.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"

namespace quor {

namespace {

// The box of G and Q grows by this much on every side.
constexpr f64 kPatternBoxGrowth = 0.01;
// The middle line of U moves up by this much while it meets a vertex.
constexpr f64 kPatternMiddleRaise = 0.00002;
constexpr i32 kPatternMiddlePasses = 1000;
// Points of the contour-following spiral closer than this are dropped
// (never more than half the step-over).
constexpr f64 kPatternSpiralTolerance = 0.1;
// The join of G: the link's ends lie on contour edges, so crossings this
// close to them do not count; the inside probe beside a link that runs
// along an edge.
constexpr f64 kPatternLinkEndSlack = 1e-4;
constexpr f64 kPatternLinkProbe = 1e-3;

struct TPatternBox {
    f64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

bool PatternContourKind(u8 k) { return k == 10 || k == 11 || k == 12; }

bool PatternUsablePoint(const TVectorRecord& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::fabs(f64(r.x)) <= kGroupCoordinateLimit &&
           std::fabs(f64(r.y)) <= kGroupCoordinateLimit;
}

TPatternBox PatternBoxOf(const std::vector<TVectorRecord>& g) {
    TPatternBox b{1e300, 1e300, -1e300, -1e300};
    for (const TVectorRecord& r : g) {
        if (!PatternContourKind(r.kind) && r.kind != 27) continue;
        b.x0 = std::min(b.x0, f64(r.x));
        b.y0 = std::min(b.y0, f64(r.y));
        b.x1 = std::max(b.x1, f64(r.x));
        b.y1 = std::max(b.y1, f64(r.y));
    }
    return b;
}

bool PatternWrite(const std::string& name, const std::vector<TVectorRecord>& recs) {
    return WriteRecordsAside(name, 13, recs.empty() ? nullptr : recs.data(), i64(recs.size()), false);
}

// Twice the signed area of the records from first to last (closed).
f64 PatternSignedArea(const std::vector<TVectorRecord>& c) {
    f64 a = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const TVectorRecord& p = c[i];
        const TVectorRecord& q = c[(i + 1) % c.size()];
        a += f64(p.x) * f64(q.y) - f64(q.x) * f64(p.y);
    }
    return a;
}

// The contour of the group that the horizontal line through the middle of
// its y range meets leftmost; empty when the line meets none.
std::vector<TVectorRecord> PatternLeftmostContour(const std::vector<TVectorRecord>& g, const TPatternBox& box) {
    f64 y = (box.y0 + box.y1) / 2;
    for (i32 pass = 0; pass < kPatternMiddlePasses; ++pass) {
        bool onLine = false;
        for (const TVectorRecord& r : g)
            if (f64(r.y) == y) {
                onLine = true;
                break;
            }
        if (!onLine) break;
        y += kPatternMiddleRaise;
    }
    f64 bestX = 1e300;
    std::size_t bestFirst = 0, bestEnd = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i <= g.size(); ++i) {
        if (i < g.size() && (i == 0 || g[i].kind != 11)) continue;
        // Contour [first, i).
        for (std::size_t k = first + 1; k < i; ++k) {
            const f64 ay = g[k - 1].y, by = g[k].y;
            if ((ay < y) == (by < y)) continue;
            const f64 t = (y - ay) / (by - ay);
            const f64 x = f64(g[k - 1].x) + t * (f64(g[k].x) - f64(g[k - 1].x));
            if (x < bestX) {
                bestX = x;
                bestFirst = first;
                bestEnd = i;
            }
        }
        first = i;
    }
    if (bestEnd <= bestFirst) return {};
    return std::vector<TVectorRecord>(g.begin() + std::ptrdiff_t(bestFirst), g.begin() + std::ptrdiff_t(bestEnd));
}

// U and u: the spiral following the leftmost contour, turning
// counter-clockwise (sense +1) or clockwise; outside inward for 'A'.
void PatternContourSpiral(const std::vector<TVectorRecord>& g, const TPatternBox& box, bool counterClockwise,
                          bool inward, f64 s) {
    std::vector<TVectorRecord> c = PatternLeftmostContour(g, box);
    if (c.size() < 2) {
        PatternWrite(kGroupPatternFile, {});
        return;
    }
    if ((PatternSignedArea(c) > 0) != counterClockwise) {
        std::reverse(c.begin(), c.end());
        for (std::size_t i = 0; i < c.size(); ++i) c[i].kind = i == 0 ? 11 : 10;
    }
    const f32 minSpacing = f32(std::min(kPatternSpiralTolerance, s / 2));
    // The last ring ends on the contour; a further pass along the contour
    // itself would run on the clipping edges, where the clip cannot tell
    // inside from outside.
    WriteSpiralToContour(c.data(), i32(c.size()), kGroupPatternFile, 0, f32(s), minSpacing, false, false);
    if (CamError <= 0 && ReliefIoState <= 0 && inward) ReversePathFile(kGroupPatternFile);
}

// G: pieces that follow one another closely and whose link stays inside
// the area are joined (the move-to becomes a line-to).
void PatternJoinPieces(std::vector<TVectorRecord>& recs, const TClipPolygon& poly, f64 joinDistance) {
    bool havePrev = false;
    f64 px = 0, py = 0;
    for (TVectorRecord& r : recs) {
        if (!PatternContourKind(r.kind)) continue;
        if (r.kind == 11 && havePrev) {
            const f64 dx = f64(r.x) - px, dy = f64(r.y) - py;
            const f64 len = std::hypot(dx, dy);
            if (len <= joinDistance) {
                bool inside = len == 0;
                if (!inside) {
                    f64 cx = 0, cy = 0, d = 0;
                    const bool crosses = poly.NearestCrossing(px, py, r.x, r.y, kPatternLinkEndSlack, cx, cy, d,
                                                              len - kPatternLinkEndSlack);
                    const f64 mx = px + dx / 2, my = py + dy / 2;
                    const f64 nx = -dy / len * kPatternLinkProbe, ny = dx / len * kPatternLinkProbe;
                    inside = !crosses && (poly.InsidePieces(mx, my) || poly.InsidePieces(mx + nx, my + ny) ||
                                          poly.InsidePieces(mx - nx, my - ny));
                }
                if (inside) r.kind = 10;
            }
        }
        havePrev = true;
        px = r.x;
        py = r.y;
    }
}

// One group's pattern, clipped, into recs. False when the stage must stop.
bool PatternClearGroup(const std::vector<TVectorRecord>& g, TStrategyLetter letter, char direction, f64 joinDistance,
                       f64 angleStep, f64 s, std::vector<TVectorRecord>& recs) {
    recs.clear();
    TPatternBox box = PatternBoxOf(g);
    if (letter == 'G' || letter == 'Q') {
        box.x0 -= kPatternBoxGrowth;
        box.y0 -= kPatternBoxGrowth;
        box.x1 += kPatternBoxGrowth;
        box.y1 += kPatternBoxGrowth;
    }
    if (std::max(box.x1 - box.x0, box.y1 - box.y0) / s > kGroupPatternLineLimit) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    switch (letter) {
        case 'G': ClearRectangleByLetter('H', direction, kGroupPatternFile, box.x0, box.y0, box.x1, box.y1, s, 0); break;
        case 'Q': ClearRectangleByLetter('R', direction, kGroupPatternFile, box.x0, box.y0, box.x1, box.y1, s, 0); break;
        case 'U':
        case 'u': PatternContourSpiral(g, box, letter == 'U', direction == 'A', s); break;
        default:
            if (box.x1 - box.x0 > 0.01 || box.y1 - box.y0 > 0.01)
                BoxCornerEllipseSpiral(direction, kGroupPatternFile, box.x0, box.y0, box.x1, box.y1, s, angleStep);
            else
                PatternWrite(kGroupPatternFile, {});
            break;
    }
    if (CamError > 0 || ReliefIoState > 0) return false;
    const TClipPolygon poly(g.data(), i32(g.size()));
    if (!SplitPathsAtPolygon(poly, kGroupPatternFile, kGroupSplitFile, false)) {
        if (ReliefIoState <= 0) ReliefIoState = kReliefIoAborted;
        return false;
    }
    if (ReliefIoState > 0 || !PatternWrite(kGroupPatternFile, {})) return false;
    AppendContoursInsidePolygon(kGroupSplitFile, kGroupPatternFile, poly, -1, -1);
    if (ReliefIoState > 0 || !ReadWholeFile(kGroupPatternFile, recs)) return false;
    if (letter == 'G') PatternJoinPieces(recs, poly, joinDistance);
    return true;
}

}  // namespace

bool IsContourPatternLetter(TStrategyLetter letter) {
    return letter == 'G' || letter == 'Q' || letter == 'U' || letter == 'u' || letter == 'q';
}

i32 ClearContourGroups(const std::string& contourName, TStrategyLetter letter, char direction,
                       const std::string& outputName, f64 joinDistance, f64 angleStep, f64 stepOver) {
    ReliefIoState = 0;
    TFile out;
    auto failed = [&](i16 state) -> i32 {
        if (state > 0) ReliefIoState = state;
        const i16 keep = ReliefIoState;
        if (out.IsOpen()) GuardedClose(out);
        TFile empty;
        GuardedRewrite(empty, outputName, 13);
        if (empty.IsOpen()) GuardedClose(empty);
        ReliefIoState = keep;
        return 0;
    };
    if (!IsContourPatternLetter(letter)) return failed(kReliefIoUnknownStrategy);
    const f64 s = stepOver;
    if (!std::isfinite(s) || s <= 0) return failed(kReliefIoRefused);
    std::vector<TVectorRecord> recs;
    if (ReliefFileExists(contourName) && !ReadWholeFile(contourName, recs)) return failed(0);
    if (i32(recs.size()) > kGroupContourFileMax) return failed(kReliefIoGroupFileTooLong);
    if (recs.size() <= 3) return failed(kReliefIoRefused);
    for (const TVectorRecord& r : recs)
        if (PatternContourKind(r.kind) && !PatternUsablePoint(r)) return failed(kReliefIoRefused);
    const f64 join = std::isfinite(joinDistance) ? std::max(joinDistance, 1.05 * s) : 1.05 * s;
    if (!PatternWrite(kGroupContourFile, recs)) return failed(0);
    recs.clear();
    if (!SortContoursIntoGroups(kGroupContourFile, kGroupContourFile, kGroupOrientFile,
                                TGroupOrientation::OneSenseReversed))
        return failed(0);
    TContourGroupReader groups(kGroupContourFile);
    if (groups.Failed()) return failed(0);
    GuardedRewrite(out, outputName, 13);
    if (!out.IsOpen()) return failed(0);
    i32 cleared = 0;
    std::vector<TVectorRecord> g;
    while (CamError <= 0 && groups.Next(g)) {
        if (std::none_of(g.begin(), g.end(), [](const TVectorRecord& r) { return PatternContourKind(r.kind); }))
            continue;
        if (ReliefEscPressed()) return failed(kReliefIoAborted);
        if (!PatternClearGroup(g, letter, direction, join, angleStep, s, recs)) return failed(0);
        for (std::size_t at = 0; at < recs.size(); at += std::size_t(kRecordBlock)) {
            const i32 n = i32(std::min<std::size_t>(std::size_t(kRecordBlock), recs.size() - at));
            i32 done = 0;
            GuardedBlockWrite(out, recs.data() + at, n, done);
            if (done != n) return failed(0);
        }
        ++cleared;
    }
    if (CamError > 0) return failed(0);
    GuardedClose(out);
    if (ReliefIoState > 0) return failed(0);
    return cleared;
}

}  // namespace quor
