/*
 * Turns a form number, a place and a size into heights on a relief raster. The placing functions
 * check their input, let the geometry functions build an outline or a set of strokes as vector
 * records, and pass these on: outlines to the gradient fill, strokes to the stamper that runs the
 * profile along them. A few forms go to a cap or mirror fill instead. Refused input returns
 * quietly with the layer untouched, so a caller gets no sign of it. Circles briefly change the
 * global ArcPrecision, and CamError stops a form made of several fills.
 */
#include "relief_forms/PointPatternForms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "foundation/base/CamState.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/ContourFill.h"
#include "relief/ProfileStamper.h"
#include "relief_forms/EllipseForm.h"
#include "relief_tools/MirrorSurface.h"
#include "relief_tools/ProfileGradient.h"

namespace quor {

// Form 2 is filled through this variable, and PlacePatternForm calls it without a test, so
// anything assigned here must be callable.
TMirrorFormFill MirrorFormFill = MirrorSurfaceFormFill;

namespace {

constexpr f64 kPfPi = std::numbers::pi;

// Needed beside the minimum size checks, because a comparison such as s < minimum is false for a
// value that is not a number and would let it through.
bool PpfFinite(std::initializer_list<f64> values) {
    for (f64 v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// A closed figure through the points (offsets), scaled and moved.
void PfClosed(std::vector<TVectorRecord>& out, f64 xc, f64 yc, f64 sx, f64 sy,
              const std::vector<std::array<f64, 2>>& points) {
    if (points.empty()) return;
    // Runs one past the end, and the modulo brings back the first point, so n points give n + 1
    // records: a square has five. An empty list must return earlier, as the modulo would divide by
    // zero.
    for (std::size_t k = 0; k <= points.size(); ++k) {
        const auto& p = points[k % points.size()];
        out.push_back(MakeRecord(k == 0 ? 11 : 10, f32(xc + p[0] * sx), f32(yc + p[1] * sy)));
    }
}

// A closed ellipse of radii rx, ry about the centre, starting on the
// positive x axis, from arc records at the given arc resolution (0: as set).
void PfCircle(std::vector<TVectorRecord>& out, f64 xc, f64 yc, f64 rx, f64 ry, i16 resolution) {
    std::array<TVectorRecord, kCurveRecordsMax> arc{};
    i16 n = 0;
    const i16 was = ArcPrecision;
    // ArcPrecision is shared by the whole program, so it is changed only around the one call and
    // put back at once.
    if (resolution > 0) ArcPrecision = resolution;
    ArcToRecordsB(arc.data(), n, f32(xc + rx), f32(yc), 0.0f, f32(rx), f32(ry), 0.0f, f32(2 * kPfPi));
    ArcPrecision = was;
    out.push_back(MakeRecord(11, f32(xc + rx), f32(yc)));
    for (i16 k = 0; k < n; ++k) out.push_back(MakeRecord(10, arc[std::size_t(k)].x, arc[std::size_t(k)].y));
    // Closed exactly on its start.
    if (n > 0) {
        // The end of the arc is computed from a rounded 2 pi and may miss the start by a hair,
        // hence the copy. If the arc gave no records, the start stands alone, and FillFormOutline
        // ignores so short an outline.
        out.back().x = f32(xc + rx);
        out.back().y = f32(yc);
    }
}

// Draws one open stroke through points given as fractions of a. A closed figure has to repeat its
// first point at the end, as PfSquare does.
void PfLine(std::vector<TVectorRecord>& out, f64 xc, f64 yc, f64 a, std::initializer_list<std::array<f64, 2>> pts) {
    bool first = true;
    for (const auto& p : pts) {
        out.push_back(MakeRecord(first ? 11 : 10, f32(xc + p[0] * a), f32(yc + p[1] * a)));
        first = false;
    }
}

// A stroke of no length. Its two records still follow the pattern of the other strokes, and a dot
// alone passes the two-record minimum in SweepFormStrokes.
void PfDot(std::vector<TVectorRecord>& out, f64 x, f64 y) {
    out.push_back(MakeRecord(11, f32(x), f32(y)));
    out.push_back(MakeRecord(10, f32(x), f32(y)));
}

void PfSquare(std::vector<TVectorRecord>& out, f64 xc, f64 yc, f64 a) {
    constexpr f64 t = 1.0 / 3;
    PfLine(out, xc, yc, a, {{-t, t}, {t, t}, {t, -t}, {-t, -t}, {-t, t}});
}

void PfDiamond(std::vector<TVectorRecord>& out, f64 xc, f64 yc, f64 a) {
    constexpr f64 t = 1.0 / 3;
    PfLine(out, xc, yc, a, {{0, t}, {t, 0}, {0, -t}, {-t, 0}, {0, t}});
}

// The records turned by the angle and scaled by the scale about the point.
void PfTurnAndScale(std::vector<TVectorRecord>& records, f32 x, f32 y, f64 angle, f32 scale) {
    const TVectorRecord centre = MakeRecord(10, x, y);
    for (TVectorRecord& r : records) {
        // RotateAboutB works on f32 references, so the point is turned in copies. Turning and
        // scaling share one centre, so their order does not matter: a point 1 to the right, scaled
        // by 3, ends 3 away in the turned direction.
        f32 px = r.x, py = r.y;
        RotateAboutB(px, py, centre, angle);
        r.x = f32(x + (f64(px) - x) * scale);
        r.y = f32(y + (f64(py) - y) * scale);
    }
}

void PfResample(std::span<const TProfilePoint> points, TProfileCurve& curve) {
    std::vector<TProfilePoint> copy(points.begin(), points.end());
    if (copy.size() > 2000) copy.resize(2000);
    copy.push_back(TProfilePoint{});  // room for 2001 as the loaders give
    // The spare element is left out of the count. Of a profile with 2500 points the first 2000 are
    // used and the rest is cut off.
    ResampleProfile(copy.data(), i32(copy.size() - 1), curve, 1.0f, 1.0f);
}

}  // namespace

// Form 0 is a rectangle parallel to the axes, 1 to 8 are polygons, 9 to 16 stars, 17 an ellipse
// and 18 a ring. All are built with radius 1 and stretched by hx and hy, so unequal sizes distort
// them. A refused form gives an empty list.
std::vector<TVectorRecord> PatternFormOutline(i32 k, f32 xc, f32 yc, f32 hx, f32 hy) {
    std::vector<TVectorRecord> out;
    if (k < 0 || k > 18 || !PpfFinite({xc, yc, hx, hy}) || hx < kPatternFormMinSize || hy < kPatternFormMinSize)
        return out;
    std::vector<std::array<f64, 2>> pts;
    if (k == 0) {
        pts = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    } else if (k <= 8) {
        // Three to ten corners, the first on the positive x axis: k = 4 is a hexagon, and k = 2 a
        // square standing on its corner, unlike form 0.
        const i32 corners = k + 2;
        for (i32 i = 0; i < corners; ++i) {
            const f64 t = 2 * kPfPi * i / corners;
            pts.push_back({std::cos(t), std::sin(t)});
        }
    } else if (k <= 16) {
        // Three to ten tips with inner corners at a third of the radius. k = 11 is a five-pointed
        // star of ten corners, 36 degrees apart.
        const i32 points = k - 6;
        for (i32 i = 0; i < 2 * points; ++i) {
            const f64 t = kPfPi * i / points, r = i % 2 == 0 ? 1.0 : 1.0 / 3;
            pts.push_back({r * std::cos(t), r * std::sin(t)});
        }
    } else {
        PfCircle(out, xc, yc, hx, hy, 0);
        // The ring is two separate closed contours in one list, the inner at two thirds of the
        // size; each begins with its own kind 11 record.
        if (k == 18) PfCircle(out, xc, yc, hx * 2 / 3, hy * 2 / 3, 0);
        return out;
    }
    PfClosed(out, xc, yc, hx, hy, pts);
    return out;
}

std::vector<TVectorRecord> PatternFormStrokes(i32 t, f32 xcf, f32 ycf, f32 sf) {
    std::vector<TVectorRecord> out;
    if (t < 1 || t > 34 || !PpfFinite({xcf, ycf, sf})) return out;
    // a is the full width of the cell and s half of it. d shortens the diagonals so that they are
    // as long as the straight strokes: for s = 10 they end at 7.07 in x and y, which is 10 from
    // the centre.
    const f64 xc = xcf, yc = ycf, s = sf, a = 2 * s, d = s / std::sqrt(2.0);
    // line takes fractions of the cell width a, while plain takes offsets in real units. Mixing
    // them up would change the size of a stroke.
    const auto line = [&](std::initializer_list<std::array<f64, 2>> p) { PfLine(out, xc, yc, a, p); };
    const auto plain = [&](f64 x1, f64 y1, f64 x2, f64 y2) {
        out.push_back(MakeRecord(11, f32(xc + x1), f32(yc + y1)));
        out.push_back(MakeRecord(10, f32(xc + x2), f32(yc + y2)));
    };
    const auto horizontal = [&] { plain(s, 0, -s, 0); };
    const auto vertical = [&] { plain(0, s, 0, -s); };
    const auto diagonal = [&] { plain(d, d, -d, -d); };
    const auto antiDiagonal = [&] { plain(-d, d, d, -d); };
    constexpr f64 q = 1.0 / 4, tw = 1.0 / 12, fv = 5.0 / 12, e1 = 1.0 / 8, e3 = 3.0 / 8, th = 1.0 / 3;
    switch (t) {
    case 1: horizontal(); break;
    case 2: vertical(); break;
    case 3: diagonal(); break;
    case 4: antiDiagonal(); break;
    case 5: horizontal(); vertical(); break;
    case 6: diagonal(); antiDiagonal(); break;
    case 7: horizontal(); vertical(); diagonal(); antiDiagonal(); break;
    // Cases 8 to 10 divide the cell into quarters holding one, two or three parallel strokes.
    // Lower left and upper right run vertically, the other two horizontally in cases 8 and 10;
    // case 9 has the same layout with closer strokes.
    case 8:
        line({{-q, -fv}, {-q, -tw}});
        line({{tw, -q}, {fv, -q}});
        line({{-fv, q}, {-tw, q}});
        line({{q, tw}, {q, fv}});
        break;
    case 9:
        line({{-e3, -e3}, {-e3, -e1}});
        line({{-e1, -e3}, {-e1, -e1}});
        line({{e1, -e3}, {e3, -e3}});
        line({{e1, -e1}, {e3, -e1}});
        line({{-e3, e1}, {-e1, e1}});
        line({{-e3, e3}, {-e1, e3}});
        line({{e1, e1}, {e1, e3}});
        line({{e3, e1}, {e3, e3}});
        break;
    case 10:
        // Twelfths put the three strokes a sixth of the cell apart. The outer ones keep a twelfth
        // from the cell's edge, so strokes of adjoining cells continue at the same spacing.
        for (f64 x : {-fv, -q, -tw}) line({{x, -fv}, {x, -tw}});
        for (f64 y : {-fv, -q, -tw}) line({{tw, y}, {fv, y}});
        for (f64 y : {tw, q, fv}) line({{-fv, y}, {-tw, y}});
        for (f64 x : {tw, q, fv}) line({{x, tw}, {x, fv}});
        break;
    case 11:
        line({{-th, th}, {th, th}});
        line({{0, th}, {0, -th}});
        break;
    case 12:
        line({{-th, th}, {th, th}});
        line({{0, th}, {0, -th}});
        line({{-th, -th}, {th, -th}});
        break;
    case 13: line({{-th, th}, {th, th}, {-th, -th}, {th, -th}}); break;
    // One continuous stroke with two reversals. Case 14 adds the first point again, which closes
    // the figure with a second diagonal crossing the first.
    case 14: line({{-th, th}, {th, th}, {-th, -th}, {th, -th}, {-th, th}}); break;
    case 15:
        line({{-e3, e1}, {e3, e1}});
        line({{-e3, -e1}, {e3, -e1}});
        line({{-e1, e3}, {-e1, -e3}});
        line({{e1, e3}, {e1, -e3}});
        break;
    case 16: line({{-th, -th}, {-th, th}, {th, -th}, {th, th}}); break;
    case 17: line({{-th, -th}, {-th, th}, {th, -th}, {th, th}, {-th, -th}}); break;
    case 18: PfSquare(out, xc, yc, a); break;
    case 19: PfDiamond(out, xc, yc, a); break;
    case 20: PfSquare(out, xc, yc, a); PfDot(out, xc, yc); break;
    case 21: PfDiamond(out, xc, yc, a); PfDot(out, xc, yc); break;
    case 22:
        line({{-th, th}, {0, 0}, {th, th}});
        line({{0, 0}, {0, -th}});
        break;
    case 23: line({{0, th}, {th, -th}, {-th, -th}, {0, th}}); break;
    case 24: {
        constexpr f64 u = 2.0 / 9, v = 2.0 / 5, w = 4.0 / 9;
        line({{-u, v}, {u, v}, {w, 0}, {u, -v}, {-u, -v}, {-w, 0}, {-u, v}});
        break;
    }
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30: {
        // 28 to 30 repeat the circles of 25 to 27 with a dot in the centre. As a is twice s, a
        // radius of 0.707 a is 1.414 s, which passes through the corners of the cell.
        const f64 radius = (t == 25 || t == 28) ? 0.707 : (t == 26 || t == 29) ? 0.5 : 0.3;
        // The fixed resolution makes these circles independent of the current ArcPrecision.
        PfCircle(out, xc, yc, radius * a, radius * a, 5);
        if (t >= 28) PfDot(out, xc, yc);
        break;
    }
    case 31:
        for (i32 i = 0; i < 8; ++i) {
            // Eight dots 45 degrees apart, on the same radius as the circle of case 27.
            const f64 angle = kPfPi / 4 * i;
            PfDot(out, xc + 0.3 * a * std::cos(angle), yc + 0.3 * a * std::sin(angle));
        }
        break;
    case 32: line({{-1.0 / 6, th}, {1.0 / 6, 0}, {-1.0 / 6, -th}}); break;
    case 33:
        line({{-th, th}, {0, 0}, {-th, -th}});
        line({{0, th}, {th, 0}, {0, -th}});
        break;
    case 34:
        line({{-e3, th}, {-e1, 0}, {-e3, -th}});
        line({{-e1, th}, {e1, 0}, {-e1, -th}});
        line({{e1, th}, {e3, 0}, {e1, -th}});
        break;
    default: break;
    }
    return out;
}

std::vector<TVectorRecord> PetalOutline(f32 xc, f32 yc, f32 s, f64 angle) {
    std::vector<TVectorRecord> out;
    // A triangle with its tip at distance s and its base 0.32 s behind the centre. Petals turned
    // about that centre therefore overlap in the middle and leave no gap.
    PfClosed(out, xc, yc, s, s, {{0.4, -0.32}, {0, 1}, {-0.4, -0.32}});
    const TVectorRecord centre = MakeRecord(10, xc, yc);
    for (TVectorRecord& r : out) {
        f32 px = r.x, py = r.y;
        RotateAboutB(px, py, centre, angle);
        r.x = px;
        r.y = py;
    }
    return out;
}

std::vector<TVectorRecord> CushionOutline(f32 xc, f32 yc, f32 s) {
    std::vector<TVectorRecord> out;
    // The outline of two squares of side s laid over each other, one turned by 45 degrees. The
    // tips lie at 0.707, and the edges cross at 0.707 - 0.5 = 0.207 from the axes.
    PfClosed(out, xc, yc, s, s,
             {{0.707, 0}, {0.5, 0.207}, {0.5, 0.5}, {0.207, 0.5}, {0, 0.707}, {-0.207, 0.5}, {-0.5, 0.5},
              {-0.5, 0.207}, {-0.707, 0}, {-0.5, -0.207}, {-0.5, -0.5}, {-0.207, -0.5}, {0, -0.707},
              {0.207, -0.5}, {0.5, -0.5}, {0.5, -0.207}});
    return out;
}

void PetalProfile(f32 s, TProfileCurve& curve) {
    TProfileShape shape{};
    shape.code = kProfileSlope;
    // Height and length grow with s while the angle stays fixed, so petals of different sizes keep
    // the same proportions.
    shape.height = 5 * s;
    shape.angle = 60.0f;
    shape.endX = 4 * s;
    std::vector<TVectorRecord> records(kProfileShapeRecordsMax + 1);
    i32 count = 0;
    GenerateProfileShape(shape, records.data(), count, 50);
    std::vector<TProfilePoint> points;
    for (i32 k = 0; k < count && k < 2000; ++k)
        points.push_back(TProfilePoint{records[std::size_t(k)].kind, records[std::size_t(k)].x,
                                       records[std::size_t(k)].y});
    PfResample(points, curve);
}

void FillFormOutline(std::vector<TVectorRecord> outline, TReliefRaster& layer, i32& rowIndex,
                     const TProfileCurve& profile, f32 base) {
    const i32 count = i32(outline.size());
    // Also catches the empty list that the geometry functions return for refused input. The extent
    // below is taken from the records themselves, so callers need not supply one.
    if (count < 2) return;
    TExtent2D extent{};
    RecordsExtent(outline.data(), count, extent);
    BuildProfileGradient(outline, count, extent, layer, rowIndex, profile, base, 1, pmNearest, 0);
}

void SweepFormStrokes(std::vector<TVectorRecord> strokes, TReliefRaster& layer, i32&, const TProfileCurve& profile,
                      f32 base) {
    const i32 count = i32(strokes.size());
    if (count < 2) return;
    TExtent2D extent{};
    RecordsExtent(strokes.data(), count, extent);
    StampToolAlongRecords(strokes.data(), count, layer, profile, 0, 0, 1, base, 0.0f);
}

// Forms 1 to 5 bring their own shape or curve and ignore the profile; later forms use it. From 6
// on, the form number is shifted to an outline or a stroke number: outline 18 is form 23 and
// stroke 1 is form 24, so kFirstStrokeForm and the two subtractions must change together.
void PlacePatternForm(i32 form, f32 x, f32 y, f32 s, f32 base, TReliefRaster& layer, i32& rowIndex,
                      const TProfileCurve& profile) {
    if (form < 1 || form > kPatternFormCount || !PpfFinite({x, y, s, base}) || s < kPatternFormMinSize) return;
    if (form == 1) {
        // The centre is passed as y before x, and PlaceSolidForm likewise passes ry before rx.
        // Swapped coordinates would compile and put the cap in the wrong place.
        RasteriseEllipseCap(layer, rowIndex, base, s, s, 0.001f - s, y, x);
    } else if (form == 2) {
        std::vector<TVectorRecord> outline;
        // Half the current resolution, but at least 1: a setting of 1 would halve to 0, which
        // PfCircle takes as "leave unchanged".
        PfCircle(outline, x, y, s, s, i16(std::max(1, ArcPrecision / 2)));
        TProfileCurve disc;
        ProfileShapeCurve(5, disc, s, 0.0f, 1.0f, 1.0f);
        MirrorFormFill(outline, disc, layer, rowIndex, base);
    } else if (form <= 5) {
        TProfileCurve petal;
        PetalProfile(s, petal);
        if (form == 5) {
            FillFormOutline(CushionOutline(x, y, s), layer, rowIndex, petal, base);
            return;
        }
        const i32 petals = form == 3 ? 3 : 5;
        // Each petal is a fill of its own, turned by 120 or 72 degrees from the last. The CamError
        // test ends the row after a failed or cancelled petal, leaving those already placed in the
        // layer.
        for (i32 i = 0; i < petals && CamError == 0; ++i)
            FillFormOutline(PetalOutline(x, y, s, 2 * kPfPi * i / petals), layer, rowIndex, petal, base);
    } else if (form < kFirstStrokeForm) {
        FillFormOutline(PatternFormOutline(form - 5, x, y, s, s), layer, rowIndex, profile, base);
    } else {
        SweepFormStrokes(PatternFormStrokes(form - 23, x, y, s), layer, rowIndex, profile, base);
    }
}

void PlaceSolidForm(i32 n, f32 x, f32 y, f32 rx, f32 ry, f32 base, TReliefRaster& layer, i32& rowIndex) {
    if (n < 1 || n > 5 || !PpfFinite({x, y, rx, ry, base}) || rx < kPatternFormMinSize ||
        ry < kPatternFormMinSize)
        return;
    // Only form 1 uses both radii. Forms 2 to 5 take their size from rx, yet ry must still pass
    // the check above.
    if (n == 1) {
        RasteriseEllipseCap(layer, rowIndex, base, ry, rx, 0.001f - ry, y, x);
        return;
    }
    // An empty curve is enough, as PlacePatternForm does not read the profile for forms 2 to 5.
    const TProfileCurve unused;
    PlacePatternForm(n, x, y, rx, base, layer, rowIndex, unused);
}

void PlaceGradientForm(i32 n, f32 x, f32 y, f64 angle, f32 scale, std::span<const TProfilePoint> profile,
                       TReliefRaster& layer, i32& rowIndex, f32 base) {
    if (n < 1 || n > 18 || !PpfFinite({x, y, angle, scale, base}) || scale < kPatternFormMinSize) return;
    // Built at unit size and then scaled, so kPatternFormMinSize must not exceed 1, or the outline
    // would come back empty. The scale affects the outline alone; the profile is resampled without
    // it.
    std::vector<TVectorRecord> outline = PatternFormOutline(n, x, y, 1.0f, 1.0f);
    PfTurnAndScale(outline, x, y, angle, scale);
    TProfileCurve curve;
    PfResample(profile, curve);
    FillFormOutline(std::move(outline), layer, rowIndex, curve, base);
}

void PlaceOutlineForm(i32 n, f32 x, f32 y, f64 angle, f32 scale, std::span<const TProfilePoint> profile,
                      TReliefRaster& layer, i32& rowIndex, f32 base) {
    if (n < 1 || n > 34 || !PpfFinite({x, y, angle, scale, base}) || scale < kPatternFormMinSize) return;
    // With s = 1 the cell is 2 wide, so a scale of 10 gives a figure in a cell of 20. The profile
    // is not scaled, and larger figures keep the same stroke cross-section.
    std::vector<TVectorRecord> strokes = PatternFormStrokes(n, x, y, 1.0f);
    PfTurnAndScale(strokes, x, y, angle, scale);
    TProfileCurve curve;
    PfResample(profile, curve);
    SweepFormStrokes(std::move(strokes), layer, rowIndex, curve, base);
}

}  // namespace quor
