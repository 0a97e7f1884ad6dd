/*
 * Computes a cap cut from an ellipsoid, either raised as a dome or turned over as a bowl, and
 * keeps its dimensions consistent while they are edited. The sign of h picks the shape: negative
 * gives the dome, positive the bowl. Scaling x by r / q turns the ellipse into a circle, so a
 * single radius r serves the height formula. The step and dialog functions keep |h| below the half
 * axes, and RasteriseEllipseCap limits it once more for itself. A stored object is rebuilt from
 * its cached layer if that fits, otherwise from its properties and the centre kept in its contour.
 */
#include "relief_forms/EllipseForm.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/base/ProgramDirs.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

// The sign of h as a factor (h / |h|); 1 for 0.
f64 EllipseSign(f64 h) { return h < 0 ? -1.0 : 1.0; }

// Index of the grid position nearest to v, kept within 0..count-1.
i32 EllipseSnapIndex(f64 v, f64 origin, f64 step, i32 count) {
    const f64 i = std::nearbyint((v - origin) / step);
    // The negated test also sends NaN to 0. Both limits are checked on the f64, before a cast that
    // could overflow.
    if (!(i >= 0)) return 0;
    if (i > count - 1) return count - 1;
    return i32(i);
}

}  // namespace

// The height may have either sign but needs a size of at least 0.001, as do both axes; NaN and
// infinity are refused.
bool EllipseFormComputable(f32 h, f32 q, f32 r) {
    return std::isfinite(h) && std::isfinite(q) && std::isfinite(r) && std::fabs(h) >= 0.001f && q >= 0.001f &&
           r >= 0.001f;
}

// Radius of the circle in which the cap meets its base plane. For r = 5 and h = 2, d is 3 and the
// result sqrt(25 - 9) = 4. The max keeps the root real when |h| exceeds 2r.
f64 EllipseBaseRadius(f64 h, f64 r) {
    const f64 d = r - std::fabs(h);
    return std::sqrt(std::max(0.0, r * r - d * d));
}

void RasteriseEllipseCap(TReliefRaster& layer, i32& rowIndex, f32 base, f32 r, f32 q, f32 h, f32 yc, f32 xc) {
    if (!std::isfinite(h) || !std::isfinite(base) || !std::isfinite(xc) || !std::isfinite(yc) || !(q > 0) ||
        !(r > 0) || !std::isfinite(q) || !std::isfinite(r))
        return;
    const f64 x0 = layer.header.x0, y0 = layer.header.y0, dx = layer.header.dx, dy = layer.header.dy,
              dz = layer.header.dz;
    const i32 columns = layer.Columns(), rows = i32(layer.header.rows);
    if (!(dx > 0) || !(dy > 0) || !std::isfinite(dx) || !std::isfinite(dy) || columns <= 0 || rows <= 0) return;
    const f64 Q = q, R = r;
    f64 H = h;
    // Keeps the height just under each half axis with its sign unchanged: with q = 5, a height of
    // -5 becomes -4.9998.
    if (std::fabs(H) > Q - 0.0001) H = EllipseSign(H) * (Q - 0.0002);
    if (std::fabs(H) > R - 0.0001) H = EllipseSign(H) * (R - 0.0002);
    // Factor from x distances to circle distances. With R = 4 and Q = 8 it is 0.5, so the base
    // reaches rb / k = 2 rb to either side in x.
    const f64 k = R / Q;
    const f64 rb = EllipseBaseRadius(H, R);
    const f64 absH = std::fabs(H);
    const i32 first = EllipseSnapIndex(xc - rb / k, x0, dx, columns);
    const i32 last = EllipseSnapIndex(xc + rb / k, x0, dx, columns);
    const i32 top = EllipseSnapIndex(yc + rb, y0, dy, rows);
    // The small margin keeps a row lying exactly on the lower rim from being lost to rounding.
    f64 yb = yc - rb - 0.0001;
    if (yb < y0) yb = y0;
    if (yb > y0 + rows * dy) return;
    const f64 R2 = R * R;
    // Runs from the top row downwards, so the first row below yb ends the scan.
    for (i32 j = top; j >= 0; --j) {
        const f64 y = y0 + j * dy;
        if (y < yb) break;
        i16* row = SelectLayerRow(layer, rowIndex, y);
        for (i32 i = first; i <= last; ++i) {
            const f64 x = x0 + i * dx;
            const f64 u = (x - xc) * k, w = y - yc;
            const f64 s = u * u + w * w;
            f64 v = 0;
            if (s < R2) {
                if (H < 0) {
                    // Dome, for R = 5 and |H| = 2: the centre gives 5 - 3 = 2, distance 3 gives 4
                    // - 3 = 1 and distance 4 gives 0. Further out it would be negative and is set
                    // to 0.
                    v = std::sqrt(R2 - s) - (R - absH);
                    if (v < 0) v = 0;
                } else {
                    // Bowl with the same numbers: 0 at the centre, 1 at distance 3 and 2 at the
                    // rim. Beyond the rim the value exceeds |H| and is dropped.
                    v = R - std::sqrt(R2 - s);
                    if (v > absH) v = 0;
                }
            }
            // Cells with v = 0 are skipped, so they do not receive the base height either. This
            // also covers cells that snapping to the grid brought in from outside the cap.
            if (v != 0) StoreFormHeight(row, i, columns, v + base, dz, true);
        }
        // Polled once per row; the rows already written stay in the layer, and CamError tells the
        // caller.
        if (ReliefEscPressed()) {
            CamError = 1;
            return;
        }
    }
}

void ComputeEllipseForm(TCombineMode mode, f32 r, f32 q, f32 h, f32 yc, f32 xc) {
    // Refused before a layer is opened, so bad values leave nothing to close.
    if (!EllipseFormComputable(h, q, r) || !std::isfinite(xc) || !std::isfinite(yc)) return;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) RasteriseEllipseCap(layer, rowIndex, 0.0f, r, q, h, yc, xc);
    CloseLayer(layer, 0, mode);
}

TEllipseForm ReadEllipseObject(i32 n) {
    TEllipseForm f;
    const TEllipseForm defaults;
    ReadEllipsProps(n, f.h, f.q, f.r, f.mode);
    if (!std::isfinite(f.h)) f.h = defaults.h;
    if (!std::isfinite(f.q)) f.q = defaults.q;
    if (!std::isfinite(f.r)) f.r = defaults.r;
    return f;
}

// Tries the cheapest way first: an inactive mode needs nothing, a fitting cached layer is
// reapplied, and only then is the cap computed again. The backup is committed only if that
// computation ended without an error.
void ReapplyEllipseObject(i32 n) {
    TEllipseForm f = ReadEllipseObject(n);
    if (CombineModeInactive(f.mode)) return;
    if (CachedLayerFits(n) && ReapplyObjectLayer(n, f.mode) != 0) return;
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(kObjectSelectionFile, records) || records.empty()) return;
    // The first record is the centre, as EllipseFormContour writes it.
    f.xc = records.front().x;
    f.yc = records.front().y;
    EraseIfExists(WorkDir + kReliefLayerFile);
    ComputeEllipseForm(f.mode, f.r, f.q, f.h, f.yc, f.xc);
    if (CamError == 0) CommitReliefBackup(n);
}

// A positive z becomes a negative h, the dome. The axes grow to make room: z = 6 with r = 5 gives
// r = 6.001.
void EllipseStepZ(TEllipseForm& f, f32 z) {
    f.h = -z;
    const f32 a = std::fabs(f.h);
    if (f.r - 0.001f < a) f.r = a + 0.001f;
    if (f.q - 0.001f < a) f.q = a + 0.001f;
}

namespace {

// Here the height yields to the axis. Stepping to 3 with h = -4 scales h to -4 * 2.999 / 4 =
// -2.999, keeping its sign. axis refers to a field of f itself.
void EllipseStepAxis(TEllipseForm& f, f32& axis, f32 value) {
    const f32 a = std::fabs(f.h);
    if (value < a - 0.001f && a > 0) f.h = f.h * (value - 0.001f) / a;
    axis = value;
}

}  // namespace

void EllipseStepQ(TEllipseForm& f, f32 value) { EllipseStepAxis(f, f.q, value); }
void EllipseStepR(TEllipseForm& f, f32 value) { EllipseStepAxis(f, f.r, value); }

// Moves both axes by the same amount, so their difference stays until one hits kEllipseMinAxis: q
// = 5 and r = 3 stepped to 6 give 6 and 4.
void EllipseStepQR(TEllipseForm& f, f32 value) {
    const f32 g = value - f.q;
    f.q = std::max(kEllipseMinAxis, f.q + g);
    f.r = std::max(kEllipseMinAxis, f.r + g);
    f32 a = std::fabs(f.h);
    if (a > 0 && a - 0.001f > f.q) f.h = f.h * (f.q - 0.001f) / a;
    // Read again because the q test may just have reduced h.
    a = std::fabs(f.h);
    if (a > 0 && a - 0.001f > f.r) f.h = f.h * (f.r - 0.001f) / a;
}

void EllipseTakeDialog(TEllipseForm& f, f32 x, f32 y, f32 z, f32 q, f32 r) {
    f.xc = x;
    f.yc = y;
    f.h = -z;
    f.q = q;
    f.r = r;
    // As in EllipseStepZ the entered height wins and axes that are too short are lengthened.
    const f32 a = std::fabs(f.h);
    if (f.r < a + 0.001f) f.r = a + 0.001f;
    if (f.q < a + 0.001f) f.q = a + 0.001f;
}

// Reports and trims a height too large for the axes: h = -5 with q = 5 and r = 8 sets the message
// flag and becomes -4.999. A height between 0.001 and 0.0001 under an axis is trimmed without the
// message. Values that cannot be computed return the stop flag with f unchanged.
i32 FitEllipseHeight(TEllipseForm& f) {
    i32 flags = 0;
    f32 a = std::fabs(f.h);
    // Negated comparisons, so that a NaN sets the message flag too.
    if (!(a <= f.q - 0.0001f) || !(a <= f.r - 0.0001f)) flags |= kEllipseFitMessage;
    if (!EllipseFormComputable(f.h, f.q, f.r)) return flags | kEllipseFitStop;
    if (a > f.q - 0.001f) f.h = f32(EllipseSign(f.h)) * (f.q - 0.001f);
    a = std::fabs(f.h);
    if (a > f.r - 0.001f) f.h = f32(EllipseSign(f.h)) * (f.r - 0.001f);
    return flags;
}

// A move and a line to the same point: the contour only marks the centre, and the tag is carried
// by the first record.
std::vector<TVectorRecord> EllipseFormContour(f32 xc, f32 yc, f32 tag) {
    return {MakeRecord(11, xc, yc, tag), MakeRecord(10, xc, yc, 0.0f)};
}

}  // namespace quor
