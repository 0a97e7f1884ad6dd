#include "clearing/CircleSpiral.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cycles/BooleanMerge.h"
#include "cycles/ContourDirection.h"
#include "drawing/ContourEdits.h"
#include "drawing/VectorCopies.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/InscribedCircle.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CirclePaths.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/PathParams.h"

namespace quor {

namespace {

const std::string kSpiralWork2 = "VekAR2.TMP";
const std::string kSpiralPath = "VekAR3.TMP";
const std::string kSpiralContour = "VekAR4.TMP";
const std::string kSpiralPieces = "VekAR5.TMP";
const std::string kSpiralShrunk = "VekAR10.TMP";
constexpr i32 kSpiralRefusedError = 312;
constexpr f32 kSpiralToolAngle = 20.0f;
constexpr int kSpiralCurvePoints = 5;
constexpr f64 kSpiralCurveReach = 1.2;
// How near the helix's centre comes to the largest circle's (mm).
constexpr f64 kSpiralCentrePrecision = 0.005;

void SpiralEmpty(const std::string& file) { SaveRecordList(file, {}, false); }

bool CircleSpiralLineKind(u8 k) { return k == 10 || k == 12; }

// The edges of a contour file: every line-to or point record with the one
// before it (a move-to starts a new contour; other kinds are skipped).
struct TSpiralEdge {
    f64 x1, y1, x2, y2;
};

std::vector<TSpiralEdge> SpiralEdges(const std::vector<TVectorRecord>& recs) {
    std::vector<TSpiralEdge> edges;
    bool have = false;
    f64 px = 0, py = 0;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) {
            have = true;
        } else if (CircleSpiralLineKind(r.kind)) {
            if (have) edges.push_back({px, py, r.x, r.y});
            have = true;
        } else {
            continue;
        }
        px = r.x;
        py = r.y;
    }
    return edges;
}

// Parameters of the crossing of S->E with an edge; false when parallel.
bool SpiralCrossParams(f64 sx, f64 sy, f64 ex, f64 ey, const TSpiralEdge& e, f64& t, f64& u) {
    const f64 ax = ex - sx, ay = ey - sy, bx = e.x2 - e.x1, by = e.y2 - e.y1;
    const f64 det = ax * by - ay * bx;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const f64 cx = e.x1 - sx, cy = e.y1 - sy;
    t = (cx * by - cy * bx) / det;
    u = (cx * ay - cy * ax) / det;
    return true;
}

// The transition test: S->E crosses the contour with its parameter in
// [-0.01, 1.01] and the edge's in [0, 1].
bool TransitionCrosses(const std::vector<TSpiralEdge>& edges, f64 sx, f64 sy, f64 ex, f64 ey) {
    for (const TSpiralEdge& e : edges) {
        f64 t = 0, u = 0;
        if (SpiralCrossParams(sx, sy, ex, ey, e, t, u) && t >= -0.01 && t <= 1.01 && u >= 0.0 && u <= 1.0)
            return true;
    }
    return false;
}

TVectorRecord SpiralPoint(u8 kind, f64 x, f64 y, f32 value) { return MakeRecord(kind, f32(x), f32(y), value); }

}  // namespace

void ShrinkContourFile(const std::string& file, f32 distance) {
    if (!sys::FileExists(file) || !(distance >= 0.001f)) return;
    TPathParams p{};
    ReadParamRecord(kPathParamsRecord, &p, sizeof p);
    p.A2 = kSpiralToolAngle;
    p.GL = 1;
    SpiralEmpty(kSpiralPath);
    AppendContoursOriented(file, kSpiralPath, 0, 1, 0);
    ReverseContours(kSpiralPath, -1);
    SpiralEmpty(kSpiralShrunk);
    CorrectAndBuildPath(kSpiralPath, kSpiralShrunk, 0, distance, distance, p);
    if (CamError == 0) CopyOrAppendFile(kSpiralShrunk, file, false);
    if (CamError > 0) ReportCamError();
}

void SmoothSpiralTransitions(const std::string& piecesFile, const std::string& contourFile, i16 direction,
                             f32 pitch) {
    std::vector<TVectorRecord> recs, contour;
    if (!LoadRecordList(piecesFile, recs) || recs.size() <= 3) return;
    LoadRecordList(contourFile, contour);
    const std::vector<TSpiralEdge> edges = SpiralEdges(contour);
    const f64 step = pitch;
    std::vector<TVectorRecord> out;
    out.reserve(recs.size() + recs.size() / 4);
    const i32 n = i32(recs.size());
    bool firstMove = true;
    i32 i = 0;
    while (i < n) {
        const TVectorRecord& a = recs[i];
        if (a.kind != 11 || firstMove) {
            if (a.kind == 11) firstMove = false;
            out.push_back(a);
            ++i;
            continue;
        }
        // The target B about a pitch along the piece.
        f64 ax = a.x, ay = a.y;
        TVectorRecord b{};
        i32 target = -1;
        f64 lastD = 0;
        i32 j = i + 1;
        for (; j < n && recs[j].kind != 11; ++j) {
            const f64 d = std::hypot(f64(recs[j].x) - ax, f64(recs[j].y) - ay);
            if (d >= step) {
                const f64 f = step / d;
                b = SpiralPoint(10, ax + (recs[j].x - ax) * f, ay + (recs[j].y - ay) * f, recs[j].value);
                target = j;
                break;
            }
            lastD = d;
        }
        if (target < 0 && j - 1 > i && lastD > step / 2) {
            b = recs[j - 1];
            target = j - 1;
        }
        bool clear = false;
        f64 p1x = 0, p1y = 0;
        if (target >= 0 && b.kind == 10) {
            const f64 dx = b.x - ax, dy = b.y - ay;
            const f64 len = std::hypot(dx, dy);
            if (len > 0 && std::isfinite(len)) {
                const f64 nx = direction == 2 ? dy / len : -dy / len;
                const f64 ny = direction == 2 ? -dx / len : dx / len;
                const f64 ks[3] = {1.0, 0.7, 0.4};
                const f64 moves[3] = {0.0, 0.3, 0.6};
                for (int t = 0; t < 3 && !clear; ++t) {
                    ax += (b.x - ax) * moves[t];
                    ay += (b.y - ay) * moves[t];
                    p1x = ax + nx * ks[t] * step;
                    p1y = ay + ny * ks[t] * step;
                    const f64 p2x = b.x + nx * ks[t] * step, p2y = b.y + ny * ks[t] * step;
                    clear = !TransitionCrosses(edges, p2x, p2y, b.x, b.y) && !TransitionCrosses(edges, ax, ay, p1x, p1y) &&
                            !TransitionCrosses(edges, p1x, p1y, p2x, p2y);
                }
            }
        }
        if (!clear) {
            out.push_back(a);
            ++i;
            continue;
        }
        const TVectorRecord p1 = SpiralPoint(11, p1x, p1y, a.value);
        const TVectorRecord c =
            SpiralPoint(10, b.x + kSpiralCurveReach * (ax - b.x), b.y + kSpiralCurveReach * (ay - b.y), b.value);
        out.push_back(p1);
        TVectorRecord curve[kCurveRecordsMax];
        i16 count = 0;
        QuadBezierToRecords(p1, c, b, kSpiralCurvePoints, curve, count);
        for (i16 k = 0; k < count; ++k) {
            curve[k].kind = 10;
            curve[k].value = b.value;
            out.push_back(curve[k]);
        }
        i = target;
    }
    SaveRecordList(piecesFile, out, false);
}

void LinkSpiralPieces(const std::string& piecesFile, const std::string& destination, const std::string& contourFile,
                      i16 colour, f32 linkDistance) {
    (void)colour;
    std::vector<TVectorRecord> recs;
    LoadRecordList(piecesFile, recs);
    std::vector<TSpiralPiece> pieces;
    bool linkable = true;
    if (recs.size() < 4) {
        CorrIoState = kSpiralTooFewRecords;
        linkable = false;
    } else {
        const i32 n = i32(recs.size());
        for (i32 i = 0; i < n;) {
            if (recs[i].kind != 11) {
                ++i;
                continue;
            }
            i32 j = i + 1;
            while (j < n && recs[j].kind != 11) ++j;
            if (j - i > 1) {
                TSpiralPiece e;
                e.first = i;
                e.last = j - 1;
                e.startX = recs[i].x;
                e.startY = recs[i].y;
                e.endX = recs[j - 1].x;
                e.endY = recs[j - 1].y;
                InitExtent2D(e.extent);
                for (i32 k = i; k < j; ++k) {
                    e.extent.min.x = std::min(f32(e.extent.min.x), f32(recs[k].x));
                    e.extent.min.y = std::min(f32(e.extent.min.y), f32(recs[k].y));
                    e.extent.max.x = std::max(f32(e.extent.max.x), f32(recs[k].x));
                    e.extent.max.y = std::max(f32(e.extent.max.y), f32(recs[k].y));
                }
                pieces.push_back(e);
                if (i32(pieces.size()) > kSpiralPieceLimit) {
                    CorrIoState = kSpiralTooManyPieces;
                    linkable = false;
                    break;
                }
            }
            i = j;
        }
    }
    if (!linkable) {
        // The pieces are kept, unlinked, each opened by its move-to.
        if (!recs.empty()) SaveRecordList(destination, recs, true);
        EraseIfExists(piecesFile);
        return;
    }
    std::vector<TVectorRecord> contour;
    LoadRecordList(contourFile, contour);
    const std::vector<TSpiralEdge> edges = SpiralEdges(contour);
    const i32 np = i32(pieces.size());
    std::vector<u8> state(np, 0);  // 0 free, 1 refused for now, 255 written
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    f64 cx = np > 0 ? pieces[0].startX : 0.0, cy = np > 0 ? pieces[0].startY : 0.0;
    i32 current = -1;
    bool newChain = true;
    i32 written = 0;
    const auto linkOk = [&](i32 k) {
        const TSpiralPiece& e = pieces[k];
        const f64 d = std::hypot(e.startX - cx, e.startY - cy);
        if (!(d <= linkDistance)) return false;
        for (const TSpiralEdge& ed : edges) {
            f64 t = 0, u = 0;
            if (SpiralCrossParams(cx, cy, e.startX, e.startY, ed, t, u) && t > 0 && t < 1 && u > 0 && u < 1)
                return false;
        }
        const f64 lx0 = std::min<f64>(cx, e.startX), lx1 = std::max<f64>(cx, e.startX);
        const f64 ly0 = std::min<f64>(cy, e.startY), ly1 = std::max<f64>(cy, e.startY);
        for (i32 q = 0; q < np; ++q) {
            if (q == k || state[q] != 0) continue;
            const TSpiralPiece& o = pieces[q];
            if (o.extent.max.x < lx0 || o.extent.min.x > lx1 || o.extent.max.y < ly0 || o.extent.min.y > ly1)
                continue;
            for (i32 r = o.first + 1; r <= o.last; ++r) {
                if (!CircleSpiralLineKind(recs[r].kind)) continue;
                const TSpiralEdge ed{recs[r - 1].x, recs[r - 1].y, recs[r].x, recs[r].y};
                f64 t = 0, u = 0;
                if (SpiralCrossParams(cx, cy, e.startX, e.startY, ed, t, u) && t >= 0 && t <= 1 && u >= 0 && u <= 1)
                    return false;
            }
        }
        return true;
    };
    const auto writePiece = [&](i32 k, bool linked) {
        const TSpiralPiece& e = pieces[k];
        i32 from = e.first;
        if (linked) {
            const u8 next = recs[e.first + 1].kind;
            if (next == 10 || next == 11) {
                TVectorRecord link = recs[e.first];
                link.kind = 10;
                out.push_back(link);
            }
            from = e.first + 1;
        }
        for (i32 r = from; r <= e.last; ++r) out.push_back(recs[r]);
        state[k] = 255;
        current = k;
        cx = e.endX;
        cy = e.endY;
        ++written;
    };
    while (written < np) {
        i32 cand = -1;
        for (i32 k = 0; k < np; ++k)
            if (state[k] != 255) {
                cand = k;
                break;
            }
        if (newChain) {
            writePiece(cand, false);
            newChain = false;
            continue;
        }
        i32 accepted = -1;
        if (cand > current && linkOk(cand)) {
            accepted = cand;
        } else {
            state[cand] = 1;
            for (;;) {
                i32 best = -1;
                f64 bestD = 0;
                for (i32 k = 0; k < np; ++k) {
                    if (state[k] != 0) continue;
                    const f64 d = std::hypot(pieces[k].startX - cx, pieces[k].startY - cy);
                    if (best < 0 || d < bestD) {
                        best = k;
                        bestD = d;
                    }
                }
                if (best < 0) break;
                if (best > current && linkOk(best)) {
                    accepted = best;
                    break;
                }
                state[best] = 1;
            }
            for (u8& s : state)
                if (s == 1) s = 0;
        }
        if (accepted >= 0) {
            writePiece(accepted, true);
        } else {
            newChain = true;
            for (i32 k = 0; k < np; ++k)
                if (state[k] != 255) {
                    cx = pieces[k].startX;
                    cy = pieces[k].startY;
                    break;
                }
        }
    }
    SaveRecordList(destination, out, true);
    EraseIfExists(piecesFile);
}

void CircleSpiralClear(const std::string& source, const std::string& destination, i16 direction, f32 pitch,
                       f32 startRadius, f32 angleStep, f32 helixDepthPerTurn, f32 finalDepth, f32 linkDistance) {
    CamError = 0;
    // A spiral that never widens, or never turns, would never end.
    if (!(pitch > 0.0f) || !std::isfinite(pitch) || !(angleStep > 0.0f) || !std::isfinite(angleStep) ||
        !(startRadius > 0.0f) || !std::isfinite(startRadius) || !std::isfinite(finalDepth) ||
        !std::isfinite(helixDepthPerTurn) || !std::isfinite(linkDistance)) {
        CamError = kSpiralRefusedError;
        return;
    }
    CopyOrAppendFile(source, kSpiralContour, false);
    ShrinkContourFile(kSpiralContour, kSpiralShrink);
    TExtent2D ext{};
    FileExtent2D(kSpiralContour, ext);
    const bool hasExtent = ext.max.x >= ext.min.x && ext.max.y >= ext.min.y;
    // The helix needs a place where its circle lies inside the shrunk
    // contour: the centre of the largest circle inside it (the middle of the
    // extent where that is as good, as for a square or a circle). The
    // spiral turns about the same centre out to the extent's farthest
    // corner.
    TInscribedCircle pole;
    if (hasExtent) {
        std::vector<TVectorRecord> shrunk;
        LoadRecordList(kSpiralContour, shrunk);
        pole = LargestInscribedCircle(shrunk, kSpiralCentrePrecision, (f64(ext.min.x) + ext.max.x) / 2.0,
                                      (f64(ext.min.y) + ext.max.y) / 2.0);
    }
    const f64 mx = pole.x, my = pole.y;
    const f64 reachX = std::max(mx - ext.min.x, ext.max.x - mx), reachY = std::max(my - ext.min.y, ext.max.y - my);
    const f64 reach = std::hypot(reachX, reachY);
    // A spiral the cut could not take as one operand (far-out or damaged
    // points) is refused rather than written in part; so is a contour too
    // narrow for the helix.
    const f64 points = (reach - startRadius) / pitch * 360.0 / angleStep;
    const bool spiralFits = std::isfinite(reach) && points < f64(kMergeOperandLimit) && pole.radius >= startRadius;
    if (!spiralFits && hasExtent) CamError = kSpiralRefusedError;
    if (spiralFits && hasExtent) {
        const f64 a = direction == 1 ? f64(angleStep) : -f64(angleStep);
        const f64 h = a * 10.0 / startRadius;

        SpiralEmpty(kSpiralPath);
        TSpiralParams sp;
        sp.centreX = f32(mx);
        sp.centreY = f32(my);
        sp.startRadius = startRadius;
        sp.endRadius = f32(reach);
        sp.startAngle = 0.0f;
        sp.angleStep = f32(a * kDegToRad);
        sp.radiusStep = pitch;
        sp.depthStep = 0.0f;
        sp.startDepth = finalDepth;
        sp.endDepth = finalDepth;
        WriteSpiralPath(kSpiralPath, 'N', -1, sp);
        // The spiral starts at depth, so its first point is written as a
        // point record; the cut needs it to open the path as a move-to.
        {
            std::vector<TVectorRecord> spiral;
            if (LoadRecordList(kSpiralPath, spiral) && !spiral.empty() && spiral[0].kind != 11) {
                spiral[0].kind = 11;
                SaveRecordList(kSpiralPath, spiral, false);
            }
        }

        BooleanMergeContours(kSpiralPath, kSpiralContour, kSpiralPieces, kClipKeepInside, kClipNothing, false);
        SmoothSpiralTransitions(kSpiralPieces, source, direction, pitch);

        SpiralEmpty(kSpiralPath);
        TSpiralParams hp;
        hp.centreX = f32(mx);
        hp.centreY = f32(my);
        hp.startRadius = startRadius;
        hp.endRadius = startRadius;
        hp.startAngle = 0.0f;
        hp.angleStep = f32(h * kDegToRad);
        hp.radiusStep = 0.0f;
        hp.depthStep = helixDepthPerTurn;
        hp.startDepth = 0.0f;
        hp.endDepth = finalDepth;
        WriteSpiralPath(kSpiralPath, 'N', -1, hp);
        CopyOrAppendFile(kSpiralPath, destination, true);

        if (linkDistance < kSpiralLinkMin) CopyOrAppendFile(kSpiralPieces, destination, true);
        else LinkSpiralPieces(kSpiralPieces, destination, source, -1, linkDistance);
    }
    SpiralEmpty(kSpiralWork2);
    SpiralEmpty(kSpiralPath);
    SpiralEmpty(kSpiralContour);
    SpiralEmpty(kSpiralPieces);
}

}  // namespace quor
