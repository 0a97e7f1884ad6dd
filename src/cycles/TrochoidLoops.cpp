/*
 * Lays chains of small loops along paths and builds the outline swept by a round cutter. A unit
 * shape is scaled, shifted, turned and copied to each loop centre by an output helper that also
 * enforces the record limit. The two path variants share one walk and differ in how radius and
 * step are chosen, while the single-segment variant lays its loops along the x axis and turns them
 * afterwards. The swept outline takes a separate route through scratch files, merging one
 * segment's stadium at a time.
 */
#include "cycles/TrochoidLoops.h"

#include <algorithm>
#include <cmath>

#include "cycles/BooleanMerge.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i32 kTrochoidSegmentPoints = 100;
// Step change per unit of slope. With base step 1 and a value rising from 2 to 3 over length 10,
// the step is 1 - 0.1 * 0.68 = 0.932; falling as much gives 1.19.
constexpr f64 kTrochoidGrowSlope = 0.68;
constexpr f64 kTrochoidShrinkSlope = 1.9;
constexpr f64 kTrochoidLeastStep = 0.1;  // of the base step
// 26 points make 25 steps of 2 pi / 50, a half turn; this count and the 50 in SegmentStadium must
// change together.
constexpr i32 kStadiumArcPoints = 26;
const std::string kSweepOutline = "VekAR3.TMP";
const std::string kSweepStadium = "VekAR4.TMP";
const std::string kSweepMerged = "VekAR5.TMP";

f64 TrochoidRound(f64 v) { return std::nearbyint(v); }

// The loop output of one call: records up to the limit, then CamError 2.
struct TTrochoidOut {
    std::vector<TVectorRecord>& out;
    bool full = false;

    // Asks for n records at once, so a shape is written whole or not at all. Once refused, full
    // stays set and smaller requests fail too.
    bool Room(std::size_t n) {
        if (full) return false;
        if (out.size() + n > std::size_t(kTrochoidOutputLimit)) {
            full = true;
            CamError = ceTooManyPathVectors;
            return false;
        }
        return true;
    }
    void Move(f64 x, f64 y) {
        if (Room(1)) out.push_back(MakeRecord(11, f32(x), f32(y)));
    }
    // The unit shape at (px, py): scaled by r, shifted sideways, turned by
    // the travel angle.
    void Place(const std::vector<TTrochoidPoint>& unit, f64 px, f64 py, f64 r, f64 angle, f64 shift) {
        if (!Room(unit.size())) return;
        const f64 c = std::cos(angle), s = std::sin(angle);
        for (const TTrochoidPoint& u : unit) {
            // The shift comes before the turn, so positive y is left of the travel direction.
            // Shifted by r, a circle touches the path line instead of being centred on it.
            const f64 x = u.x * r, y = u.y * r + shift;
            out.push_back(MakeRecord(10, f32(px + x * c - y * s), f32(py + x * s + y * c)));
        }
    }
};

void TrochoidDraw(const std::vector<TVectorRecord>& out, i32 colour) {
    if (colour < 0) return;
    CorrSetDrawMode(kDrawModeCopy, colour);
    for (const TVectorRecord& r : out) r.kind == 11 ? CorrMoveTo(r.x, r.y) : CorrLineTo(r.x, r.y);
}

f64 TrochoidShift(i32 side, f64 r) {
    if (side == kTrochoidSideLeft) return r;
    if (side == kTrochoidSideRight) return -r;
    return 0.0;
}

// Keeps the previous point in p and places a loop whenever the distance since the last one reaches
// the step. Line-to records before the first move-to are ignored. With fixed set, radiusScale is
// itself the radius and the point values play no part.
void TrochoidWalk(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& output, i32& outputCount,
                  f32 radiusScale, f32 baseStep, i32 pointsPerTurn, bool ccw, i32 shapeArg, i32 colour, bool fixed) {
    output.clear();
    outputCount = 0;
    if (!(baseStep > 0.0f) || !std::isfinite(baseStep) || pointsPerTurn < 1) return;
    // The shape code sits in the low 4 bits and the side in bits 8 to 15: 0x0201 is a circle
    // shifted to the right.
    const std::vector<TTrochoidPoint> unit = TrochoidUnitShape(shapeArg & 0x0F, pointsPerTurn, ccw);
    const i32 side = (shapeArg >> 8) & 0xFF;
    TTrochoidOut o{output};
    TVectorRecord p{};
    bool pending = false, havePrev = false;
    f64 carried = 0.0;
    auto radiusOf = [&](f64 value) { return fixed ? f64(radiusScale) : value * radiusScale; };
    for (i32 i = 0; i < count && !o.full; ++i) {
        const TVectorRecord& r = records[i];
        if (r.kind == 11) {
            carried = 0.0;
            p = r;
            // The move-to waits for a first segment, which gives the loop its angle; a start with
            // nothing after it leaves no record.
            pending = true;
            havePrev = true;
        } else if ((r.kind == 10 || r.kind == 12) && havePrev) {
            const TVectorRecord c = r;
            const f64 a = std::atan2(f64(c.y) - p.y, f64(c.x) - p.x);
            if (pending) {
                o.Move(p.x, p.y);
                if (fixed || c.value > 0.0f) {
                    const f64 rr = radiusOf(c.value);
                    o.Place(unit, p.x, p.y, rr, a, TrochoidShift(side, rr));
                }
                pending = false;
            }
            f64 len = std::hypot(f64(c.x) - p.x, f64(c.y) - p.y);
            f64 step = baseStep;
            if (!fixed && len > 0.0) {
                const f64 slope = std::fabs(f64(c.value) - p.value) / len;
                if (c.value > p.value) step = baseStep - slope * kTrochoidGrowSlope;
                else if (c.value < p.value) step = baseStep + slope * kTrochoidShrinkSlope;
                // A steep rise would make the step zero or negative: slope 2 at base step 1 gives
                // -0.36, raised here to 0.1.
                step = std::max(step, baseStep * kTrochoidLeastStep);
            }
            if (!std::isfinite(len)) len = 0.0;
            f64 px = p.x, py = p.y, pv = p.value;
            while (len + carried >= step && !o.full) {
                // f is the remaining length over the distance to the next loop, so x, y and value
                // advance by the same share. With step 1, 0.4 carried and length 2, loops fall at
                // 0.6 and 1.6, and 0.4 is carried on.
                const f64 f = len / (step - carried);
                px += (c.x - px) / f;
                py += (c.y - py) / f;
                pv += (c.value - pv) / f;
                const f64 rr = radiusOf(pv);
                o.Place(unit, px, py, rr, a, TrochoidShift(side, rr));
                // Needs the old carried value, so it must come before the reset.
                len = carried + len - step;
                carried = 0.0;
            }
            carried += len;
            p = c;
        }
    }
    outputCount = i32(output.size());
    TrochoidDraw(output, colour);
}

}  // namespace

std::vector<TTrochoidPoint> TrochoidUnitShape(i32 shape, i32 pointsPerTurn, bool ccw) {
    std::vector<TTrochoidPoint> u;
    if (pointsPerTurn < 1) return u;
    const f64 n = pointsPerTurn, da = (ccw ? 1.0 : -1.0) * kTwoPi / n;
    // Angles are relative to the travel direction, since Place turns the shape; sx therefore
    // squeezes it along the path.
    auto arc = [&](f64 startDeg, i64 points, f64 sx) {
        for (i64 i = 0; i < points; ++i) {
            const f64 a = startDeg * kPi / 180.0 + f64(i) * da;
            u.push_back({sx * std::cos(a), std::sin(a)});
        }
    };
    const i64 full = i64(n) + 1;
    switch (shape) {
        case tsCircle: arc(-180.0, full, 1.0); break;
        // For n = 100 this is 67 + 2 = 69 points, or 68 steps of 3.6 degrees: 244.8 degrees of
        // arc.
        case tsArc: arc(-120.0, i64(TrochoidRound(n * 240.0 / 360.0)) + 2, 1.0); break;
        case tsArcUpper: arc(60.0, i64(TrochoidRound(n * 240.0 / 360.0)) + 2, 1.0); break;
        case tsTwoArcs: {
            const i64 k = i64(TrochoidRound(n * 60.0 / 360.0)) + 2;
            arc(60.0, k, 1.0);
            arc(-120.0, k, 1.0);
            break;
        }
        case tsEllipse: arc(-180.0, full, 0.6); break;
        default: break;
    }
    return u;
}

void TrochoidLoopsAlongSegment(const TVectorRecord& start, const TVectorRecord& end, bool ccw, f32 radiusScale,
                               f32 step, i32 shapeArg, std::vector<TVectorRecord>& output, i32& outputCount,
                               i32 colour) {
    output.clear();
    outputCount = 0;
    if (!(step > 0.0f) || !std::isfinite(step)) return;
    TTrochoidOut o{output};
    const f64 sx = start.x, sy = start.y;
    if (start.kind == 11) {
        std::vector<TTrochoidPoint> circle;
        const f64 da = (ccw ? 1.0 : -1.0) * kTwoPi / kTrochoidSegmentPoints;
        for (i32 i = 0; i <= kTrochoidSegmentPoints; ++i) circle.push_back({std::cos(i * da), std::sin(i * da)});
        o.Move(sx, sy);
        o.Place(circle, sx, sy, f64(start.value) * radiusScale, 0.0, 0.0);
    }
    // Only the shape code is used here; the side bits have no effect.
    const std::vector<TTrochoidPoint> unit = TrochoidUnitShape(shapeArg & 0x0F, kTrochoidSegmentPoints, ccw);
    const f64 len = std::hypot(f64(end.x) - sx, f64(end.y) - sy);
    const f64 a = std::atan2(f64(end.y) - sy, f64(end.x) - sx);
    const f64 k = std::isfinite(len) ? TrochoidRound(len / step) : 0.0;
    // A segment shorter than half a step (or of no length) gets no loops.
    if (k >= 1.0) {
        // The spacing is fitted to whole loops: length 10 at step 3 gives k = 3 and spacing 3.333.
        // With scale 1 and values 1 to 4, the radii are 2, 3 and 4.
        const f64 actual = len / k, dr = (f64(end.value) - start.value) / k;
        for (i64 i = 1; i <= i64(k) && !o.full; ++i)
            o.Place(unit, sx + f64(i) * actual, sy, (start.value + f64(i) * dr) * radiusScale, 0.0, 0.0);
    }
    const f64 c = std::cos(a), s = std::sin(a);
    // Turns everything about the start point at once, which is why Place was given angle 0 above.
    for (TVectorRecord& r : output) {
        const f64 dx = r.x - sx, dy = r.y - sy;
        r.x = f32(sx + dx * c - dy * s);
        r.y = f32(sy + dx * s + dy * c);
    }
    outputCount = i32(output.size());
    TrochoidDraw(output, colour);
}

void TrochoidLoopsAlongPaths(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& output,
                             i32& outputCount, f32 radiusScale, f32 baseStep, i32 pointsPerTurn, bool ccw,
                             i32 shapeArg, i32 colour) {
    TrochoidWalk(records, count, output, outputCount, radiusScale, baseStep, pointsPerTurn, ccw, shapeArg, colour,
                 false);
}

std::vector<TVectorRecord> WithTrochoidStartSizes(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    out.reserve(records.size() * 2);
    for (std::size_t k = 0; k < records.size(); ++k) {
        const TVectorRecord& r = records[k];
        out.push_back(r);
        if (r.kind != 11 || k + 1 >= records.size() || records[k + 1].kind == 11) continue;
        const TVectorRecord& n = records[k + 1];
        const f64 len = std::hypot(f64(n.x) - r.x, f64(n.y) - r.y);
        // Written as a negation so that a NaN length is caught as well.
        if (!(len > 2e-3) || !std::isfinite(len)) continue;
        const f64 t = 1e-3 / len;
        // From size 1 at (0, 0) to size 5 at (10, 0), t is 0.0001 and the record lands at (0.001,
        // 0) with size 1.0004; the walk then sizes its first loop by that instead of 5.
        out.push_back(MakeRecord(12, f32(r.x + t * (f64(n.x) - r.x)), f32(r.y + t * (f64(n.y) - r.y)),
                                 f32(r.value + t * (f64(n.value) - r.value))));
    }
    return out;
}

void TrochoidLoopsFixedRadius(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& output,
                              i32& outputCount, f32 radiusScale, f32 baseStep, i32 pointsPerTurn, bool ccw,
                              i32 shapeArg, i32 colour) {
    TrochoidWalk(records, count, output, outputCount, radiusScale, baseStep, pointsPerTurn, ccw, shapeArg, colour,
                 true);
}

void AppendTrochoidLoops(const TVectorRecord* records, i32 count, i32 pointsPerTurn, f32 loopRadius, f32 step,
                         bool ccw, i32 shapeArg, const std::string& outputFile, TExtent2D& extent, i32 colour) {
    std::vector<TVectorRecord> out;
    i32 n = 0;
    TrochoidLoopsFixedRadius(records, count, out, n, loopRadius, step, pointsPerTurn, ccw, shapeArg, colour);
    // Without loops the extent stays as set here. Move-to records count too, so path starts lie
    // inside it even where no loop reaches them.
    InitExtent2D(extent);
    for (const TVectorRecord& r : out) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12 && r.kind != 27) continue;
        const f32 x = r.x, y = r.y;
        if (x < extent.min.x) extent.min.x = x;
        if (y < extent.min.y) extent.min.y = y;
        if (x > extent.max.x) extent.max.x = x;
        if (y > extent.max.y) extent.max.y = y;
    }
    if (n > 0) WriteRecordsAside(outputFile, 13, out.data(), n, true);
}

// Runs along the right side, round b, back on the left and round a. For a = (0, 0), b = (10, 0)
// and radius 2: (0, -2), (10, -2), half circle to (10, 2), (0, 2), half circle back to (0, -2).
// Each arc repeats the corner before it.
void SegmentStadium(const TVectorRecord& a, const TVectorRecord& b, f64 radius, std::vector<TVectorRecord>& out) {
    out.clear();
    const f64 ang = std::atan2(f64(b.y) - a.y, f64(b.x) - a.x);
    // The unit normal to the right of the travel direction.
    const f64 nx = std::sin(ang), ny = -std::cos(ang);
    auto put = [&](u8 kind, f64 x, f64 y) { out.push_back(MakeRecord(kind, f32(x), f32(y))); };
    auto half = [&](const TVectorRecord& c, f64 from) {
        for (i32 i = 0; i < kStadiumArcPoints; ++i) {
            const f64 t = from + f64(i) * kTwoPi / 50.0;
            put(10, c.x + radius * std::cos(t), c.y + radius * std::sin(t));
        }
    };
    put(11, a.x + radius * nx, a.y + radius * ny);
    put(10, b.x + radius * nx, b.y + radius * ny);
    half(b, ang - kPi / 2.0);
    put(10, b.x - radius * nx, b.y - radius * ny);
    put(10, a.x - radius * nx, a.y - radius * ny);
    half(a, ang + kPi / 2.0);
}

void SweptOutlineOfPaths(const std::string& pathFile, const std::string& outputFile, i32 colour, f32 radius) {
    std::vector<TVectorRecord> path;
    ReadWholeFile(pathFile, path);
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;
    WriteRecordsAside(kSweepOutline, 13, nullptr, 0, false);
    WriteRecordsAside(kSweepStadium, 13, nullptr, 0, false);
    // True while the outline file holds at least one stadium of the current path.
    bool held = false;
    TVectorRecord prev{};
    bool havePrev = false;
    std::vector<TVectorRecord> stadium;
    auto handOver = [&]() {
        std::vector<TVectorRecord> outline;
        ReadWholeFile(kSweepOutline, outline);
        if (!outline.empty()) WriteRecordsAside(outputFile, 13, outline.data(), i64(outline.size()), true);
        if (colour >= 0) TrochoidDraw(outline, colour);
    };
    for (const TVectorRecord& r : path) {
        if ((r.kind == 10 || r.kind == 12) && havePrev) {
            const f64 len = std::hypot(f64(r.x) - prev.x, f64(r.y) - prev.y);
            if (len > 0.0 && std::isfinite(len)) {
                SegmentStadium(prev, r, radius, stadium);
                WriteRecordsAside(kSweepStadium, 13, stadium.data(), i64(stadium.size()), false);
                if (held) {
                    // The result goes to a third file and is copied back as the next input. On
                    // failure the loop ends, and the outline gathered so far is still handed over
                    // after it.
                    if (!BooleanMergeContours(kSweepOutline, kSweepStadium, kSweepMerged, kClipKeepOutside,
                                              kClipKeepOutside, false))
                        break;
                    CopyFileBlocks(kSweepMerged, kSweepOutline, false);
                } else {
                    CopyFileBlocks(kSweepStadium, kSweepOutline, false);
                    held = true;
                }
            }
            prev = r;
        } else if (r.kind == 11) {
            // Every path's outline goes to the output file.
            if (held) {
                handOver();
                WriteRecordsAside(kSweepOutline, 13, nullptr, 0, false);
                // Makes the next path's first stadium start a fresh outline; a path with no
                // segment of any length then hands over nothing.
                held = false;
            }
            prev = r;
            havePrev = true;
        } else if (r.kind == 10 || r.kind == 12) {
            // Before the first move-to, a line-to serves as the start point, unlike in the loop
            // walk.
            prev = r;
            havePrev = true;
        }
    }
    // The last path has no move-to after it to trigger the hand-over.
    if (held) handOver();
}

}  // namespace quor
