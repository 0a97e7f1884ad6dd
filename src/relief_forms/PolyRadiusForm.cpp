/*
 * Turns a selected line S-E and a profile file into a relief bar. ComputePolyRadius opens a layer,
 * PolyRadiusFromSelection reads the line and the profile, and PolyRadiusLayer fills the cells
 * before the layer is closed with the combine mode. A cell's height comes from PolyRadiusHeight,
 * which asks PolyRadiusAt for the radius at the cell's foot on the line. A refused input travels
 * up as false and ends as CamError 1.
 */
#include "relief_forms/PolyRadiusForm.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ContourFill.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"
#include "relief_tools/ReliefHeightHelpers.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyContours.h"

namespace quor {

namespace {

f32 PrdFinite(f32 v) { return std::isfinite(v) ? v : 0.0f; }

// The crossings of the rectangle's edges with the line at y: false when the
// line passes within 0.0001 mm of a corner's y or their count is odd.
bool PrdCrossings(const TVectorRecord c[5], f64 y, std::vector<f64>& xs) {
    xs.clear();
    for (int k = 0; k < 4; ++k)
        if (std::fabs(f64(c[k].y) - y) < kPolyRadiusCornerMargin) return false;
    for (int k = 1; k < 5; ++k) {
        const f64 ya = c[k - 1].y, yb = c[k].y;
        // A horizontal edge has no single crossing and would divide by zero; its neighbours supply
        // the crossings. For corners (0, 0), (10, 0), (10, 4), (0, 4) and y = 1 the upright edges
        // give t 0.25 and 0.75, so xs holds 10 and 0.
        if (ya == yb) continue;
        const f64 t = (y - ya) / (yb - ya);
        if (t > 0 && t < 1) xs.push_back(f64(c[k - 1].x) + t * (f64(c[k].x) - c[k - 1].x));
    }
    return xs.size() % 2 == 0;
}

}  // namespace

TPolyRadius LoadPolyRadiusParams() {
    TPolyRadiusParams r{};
    ReadParamRecord(kPolyRadiusRecord, &r, i32(sizeof r));
    // The record holds no target height, so p keeps 0, which lies under kPolyRadiusMinTarget and
    // leaves the bar unscaled.
    TPolyRadius p;
    const f32 base = r.baseHeight;
    p.baseHeight = PrdFinite(base);
    p.profile = std::string(r.profile.View());
    p.mode = r.mode;
    return p;
}

void StorePolyRadiusParams(const TPolyRadius& p) {
    TPolyRadiusParams r{};
    r.baseHeight = p.baseHeight;
    r.profile = p.profile;
    r.mode = p.mode;
    WriteParamRecord(kPolyRadiusRecord, &r, i32(sizeof r));
}

// An empty name or an unreadable file gives a profile without points, which
// PolyRadiusFromSelection refuses. Points keep the file's order, and the limit counts points kept,
// not records passed over.
TPolyRadiusProfile ReadPolyRadiusProfile(const std::string& name) {
    TPolyRadiusProfile p;
    std::vector<TQ2RRecord> records;
    if (name.empty() || !ReadPointFile(name, records)) return p;
    for (const TQ2RRecord& q : records) {
        if (i32(p.x.size()) >= kPolyRadiusProfileMax) break;
        if (q.kind != 10 && q.kind != 12) continue;
        const f64 x = q.x, y = q.y;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        p.x.push_back(x);
        p.r.push_back(std::max(0.0, y));
        p.rmax = std::max(p.rmax, p.r.back());
    }
    return p;
}

f64 PolyRadiusAt(const TPolyRadiusProfile& p, f64 s) {
    for (std::size_t k = 1; k < p.x.size(); ++k) {
        if (!(p.x[k] >= s)) continue;
        // The divisor is at least f, so the fraction does not exceed 1 and equal x values do not
        // divide by zero. With points (0, 2) and (10, 4) and s = 5, f is 5 and the radius 2 + 5 *
        // 2 / 10 = 3.
        const f64 f = std::max(s - p.x[k - 1], 0.0001);
        return p.r[k - 1] + f * (p.r[k] - p.r[k - 1]) / std::max(p.x[k] - p.x[k - 1], f);
    }
    return 0.0;
}

f64 PolyRadiusHeight(const TPolyRadiusProfile& p, const TVectorRecord& s, const TVectorRecord& e, f64 x, f64 y) {
    const f64 sx = s.x, sy = s.y, ex = e.x, ey = e.y;
    const f64 vx = ex - sx, vy = ey - sy, l2 = vx * vx + vy * vy;
    if (!(l2 > 0)) return 0.0;
    const f64 t = ((x - sx) * vx + (y - sy) * vy) / l2;
    f64 d = 0, along = 0;
    // Off either end the distance is taken from E with the radius at the full length, which rounds
    // the cap at E and leaves S flat on a line of at least Rmax. With S (0, 0), E (10, 0) and
    // radius 2 throughout, (5, 1) and (11, 0) both have d = 1 and height sqrt(3), about 1.732.
    if (t >= 0 && t <= 1) {
        const f64 fx = sx + t * vx, fy = sy + t * vy;
        d = std::hypot(x - fx, y - fy);
        along = std::hypot(fx - sx, fy - sy);
    } else {
        d = std::hypot(x - ex, y - ey);
        along = std::sqrt(l2);
    }
    const f64 r = PolyRadiusAt(p, along);
    const f64 h = std::fabs(d) < r ? std::sqrt(r * r - d * d) : 0.0;
    return std::min(h, p.rmax);
}

bool PolyRadiusLine(const std::vector<TVectorRecord>& records, TVectorRecord& s, TVectorRecord& e) {
    if (records.size() != 2) return false;
    s = records[0];
    e = records[1];
    const f64 d = std::hypot(f64(e.x) - s.x, f64(e.y) - s.y);
    return std::isfinite(d) && d >= kPolyRadiusMinLine;
}

void PolyRadiusLayer(const TPolyRadiusProfile& p, const TVectorRecord& s, const TVectorRecord& e, f32 targetHeight,
                     f32 baseHeight, TReliefRaster& layer, i32& rowIndex) {
    const TReliefHeader& h = layer.header;
    const f64 dx = h.dx, dy = h.dy, dz = h.dz, x0 = h.x0;
    if (!(dx > 0) || !(dy > 0) || !(dz > 0) || !(p.rmax > 0)) return;
    f32 nx = 0, ny = 0;
    SegmentNormal(nx, ny, s.x, s.y, e.x, e.y, p.rmax);
    // The bar ends in a round cap about E: the scanned rectangle reaches
    // Rmax beyond E, and behind S as far as a point can still lie within
    // Rmax of E (only on lines shorter than Rmax).
    const f64 length = std::hypot(f64(e.x) - s.x, f64(e.y) - s.y);
    if (!(length > 0)) return;
    const f64 ux = (f64(e.x) - s.x) / length, uy = (f64(e.y) - s.y) / length;
    // With a length of 3 and an Rmax of 5 the rectangle starts 2 behind S; from a length of 5 on
    // it starts at S.
    const f64 ahead = p.rmax, behind = std::max(0.0, f64(p.rmax) - length);
    const f64 ex = e.x + ux * ahead, ey = e.y + uy * ahead, sx = s.x - ux * behind, sy = s.y - uy * behind;
    const TVectorRecord corners[5] = {
        MakeRecord(10, f32(ex - nx), f32(ey - ny)), MakeRecord(10, f32(sx - nx), f32(sy - ny)),
        MakeRecord(10, f32(sx + nx), f32(sy + ny)), MakeRecord(10, f32(ex + nx), f32(ey + ny)),
        MakeRecord(10, f32(ex - nx), f32(ey - ny))};
    f64 top = -1e300, bottom = 1e300;
    for (int k = 0; k < 4; ++k) {
        top = std::max(top, f64(corners[k].y));
        bottom = std::min(bottom, f64(corners[k].y));
    }
    const i32 columns = layer.Columns();
    std::vector<f64> xs;
    const f64 base = PrdFinite(baseHeight);
    for (f64 y = SnapRowY(h, f32(top)); y >= bottom; y -= dy) {
        // The tries lie at y, y + dy / 20 and so on up to y + dy / 4, to get the scan line off a
        // corner. The row and the heights both use the shifted line, so they stay in step.
        f64 line = y;
        bool found = false;
        for (i32 t = 0; t < kPolyRadiusScanTries && !found; ++t) {
            found = PrdCrossings(corners, line, xs);
            if (!found) line += dy / 20.0;
        }
        if (!found || xs.size() != 2) continue;
        const f64 xl = std::min(xs[0], xs[1]), xr = std::max(xs[0], xs[1]);
        i32 first = Round((xl - x0) / dx), last = Round((xr - x0) / dx);
        if (last < 0 || first > columns - 1) continue;
        first = std::max(first, 0);
        last = std::min(last, columns - 1);
        i16* row = SelectLayerRow(layer, rowIndex, line);
        for (i32 c = first; c <= last; ++c) {
            f64 height = PolyRadiusHeight(p, s, e, c * dx + x0, line);
            // The base goes only under the bar; cells of the rectangle that the bar does not reach
            // keep height 0.
            if (height > 0) height += base;
            StoreFormHeight(row, c, columns, height, dz, true);
        }
    }
    // Scaling comes last, so the heights it works on already include the base.
    if (f64(targetHeight) > kPolyRadiusMinTarget) ScaleLayerToHeight(layer, targetHeight);
}

bool PolyRadiusFromSelection(const std::string& profile, f32 targetHeight, f32 baseHeight, TReliefRaster& layer,
                             i32& rowIndex) {
    std::vector<TVectorRecord> records;
    TVectorRecord s{}, e{};
    const TPolyRadiusProfile p = ReadPolyRadiusProfile(profile);
    if (!ReadRecordFile(kObjectSelectionFile, records) || !PolyRadiusLine(records, s, e) || p.x.empty()) {
        ShowInfo(MessageText(kMsgPolyRadiusInvalid, -39) + "\n" + MessageText(kMsgPolyRadiusVaz, -39) + " " +
                 MessageText(kMsgPolyRadiusName, -39));
        return false;
    }
    PolyRadiusLayer(p, s, e, targetHeight, baseHeight, layer, rowIndex);
    return true;
}

void ComputePolyRadius(const std::string& profile, TCombineMode mode, u8 flag, f32 targetHeight, f32 baseHeight) {
    (void)flag;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    // CamError is set before CloseLayer, which is called on every path, also after a refused
    // selection.
    if (CamError == 0 && !PolyRadiusFromSelection(profile, targetHeight, baseHeight, layer, rowIndex)) CamError = 1;
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
