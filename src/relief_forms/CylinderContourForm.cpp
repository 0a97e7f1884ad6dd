/*
 * Computes the cylinder contour's layer, either for the running tool or for the rebuild of a
 * stored object. CopyFormProfile has to put the profile into the work file first, since
 * RasteriseCylinderContour loads it from there and not by name. Each grid point inside the
 * contours then goes through CylinderContourHeight, which turns its distance from the axis into a
 * profile value plus the base.
 */
#include "relief_forms/CylinderContourForm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

constexpr f64 kKzNoHeight = std::numeric_limits<f64>::quiet_NaN();

// Infinite values become 0 as well.
f32 KzFinite(f32 v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

f64 FormProfileAt(const TProfileCurve& curve, f64 ratio) {
    if (std::isnan(ratio)) return kKzNoHeight;
    if (ratio >= 1) return curve.endHeight;
    // A ratio of 0.5 gives trunc(999.5), so sample 999 is taken without interpolation; a negative
    // ratio takes sample 0.
    const f64 k = std::clamp(std::trunc(ratio * f64(kProfileSampleCount - 1)), 0.0, f64(kProfileSampleCount - 1));
    return curve.samples[std::size_t(k)];
}

f64 CylinderAxisDistance(const TCylinderAxis& axis, f64 x, f64 y) {
    const f64 ax = axis.x1, ay = axis.y1, dx = f64(axis.x2) - ax, dy = f64(axis.y2) - ay;
    const f64 d2 = dx * dx + dy * dy;
    if (d2 > 0) {
        // Position of the foot point along the axis, 0 at the start and 1 at the end. For the axis
        // (0,0) to (10,0) the point (4,3) has t = 0.4 and distance 3, while (13,4) has t = 1.3 and
        // takes the distance 5 to the end point.
        const f64 t = ((x - ax) * dx + (y - ay) * dy) / d2;
        if (t >= 0 && t <= 1) return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
    }
    return std::min(std::hypot(x - ax, y - ay), std::hypot(x - axis.x2, y - axis.y2));
}

f64 CylinderContourHeight(const TProfileCurve& curve, const TCylinderAxis& axis, f64 base, f64 x, f64 y) {
    const f64 d = CylinderAxisDistance(axis, x, y);
    // A profile of length 0 always takes the first branch, so the division is never by 0.
    const f64 v = d >= curve.length ? f64(curve.endHeight) : FormProfileAt(curve, d / f64(curve.length));
    // Tests the profile value before the base is added, so a high base does not fill cells where
    // the profile has run out. The negated form also catches a value that is not a number.
    if (!(v > kCylinderLeastValue)) return kKzNoHeight;
    return v + base;
}

void RasteriseCylinderContour(const TCylinderAxis& axis, f32 base, TReliefRaster& layer, i32& rowIndex) {
    auto curve = std::make_unique<TProfileCurve>();
    LoadProfileSamples(kProfileWorkFile, *curve, 1.0f, 1.0f);
    const TProfileCurve& c = *curve;
    WalkSelectionSpans(
        layer, rowIndex, [&](f64 x, f64 y) { return CylinderContourHeight(c, axis, base, x, y); }, true);
}

void ComputeCylinderContour(const TCylinderAxis& axis, TCombineMode mode, f32 base) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) RasteriseCylinderContour(axis, KzFinite(base), layer, rowIndex);
    CloseLayer(layer, 0, mode);
}

TCylinderContour ReadCylinderContourObject(i32 n) {
    TCylinderContour c;
    ReadKozyliProps(n, c.profile, c.base, c.axis.x1, c.axis.y1, c.axis.x2, c.axis.y2, c.mode);
    c.base = KzFinite(c.base);
    c.axis = {KzFinite(c.axis.x1), KzFinite(c.axis.y1), KzFinite(c.axis.x2), KzFinite(c.axis.y2)};
    return c;
}

bool CopyFormProfile(const std::string& name) {
    // A file of one byte or none counts as missing.
    if (name.empty() || !ReliefFileExists(name) || FileSizeOf(name) <= 1) return false;
    return TransferVectorFile(name, kProfileWorkFile, kTransferReplace, -1);
}

void ReapplyCylinderContourObject(i32 n) {
    TCylinderContour c = ReadCylinderContourObject(n);
    if (CombineModeInactive(c.mode)) return;
    ResolveProjectFile(c.profile, 255);
    // Falls through to a new computation when the stored layer does not fit or could not be
    // merged.
    if (CachedLayerFits(n) && ReapplyObjectLayer(n, c.mode) != 0) return;
    // Only a layer computed here may become the object's: a layer some
    // earlier computation left behind is none of its.
    EraseIfExists(WorkDir + kReliefLayerFile);
    if (CopyFormProfile(c.profile)) ComputeCylinderContour(c.axis, c.mode, c.base);
    CommitReliefBackup(n);
}

}  // namespace quor
