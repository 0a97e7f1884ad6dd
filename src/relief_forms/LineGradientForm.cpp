/*
 * Computes the relief along one segment by blending two cross-section profiles, and keeps its
 * values in a parameter record and in the object's properties. The layer is filled by walking the
 * spans of a trapezoid around the segment and asking for a height at each grid point. Outline and
 * height function share the same two profile lengths, so the outline's slanted sides lie where the
 * profiles reach their ends. A rebuild tries the object's stored layer first and computes only
 * when that cannot be used.
 */
#include "relief_forms/LineGradientForm.h"

#include <cmath>
#include <limits>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/CylinderContourForm.h"
#include "relief_forms/ReliefFormFrame.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

// Marks a grid point that gets no height.
constexpr f64 kLgNoHeight = std::numeric_limits<f64>::quiet_NaN();
constexpr f64 kLgSamePoint = 0.001;

// Infinities become 0 as well as NaN.
f32 LgFinite(f32 v) { return std::isfinite(v) ? v : 0.0f; }

bool LgProfileReady(const std::string& name) {
    return !name.empty() && ReliefFileExists(name) && FileSizeOf(name) > 1;
}

}  // namespace

TLineGradient LoadLineGradientParams() {
    // The record starts zeroed, so whatever the read leaves untouched is 0 or an empty name.
    TLineGradientParams r{};
    ReadParamRecord(kLineGradientRecord, &r, i32(sizeof r));
    TLineGradient g;
    const f32 base = r.baseHeight;
    g.base = LgFinite(base);
    g.profile1 = std::string(r.profile1.View());
    g.profile2 = std::string(r.profile2.View());
    g.mode = r.mode;
    return g;
}

void StoreLineGradientParams(const TLineGradient& g) {
    TLineGradientParams r{};
    r.baseHeight = g.base;
    r.profile1 = g.profile1;
    r.profile2 = g.profile2;
    r.mode = g.mode;
    WriteParamRecord(kLineGradientRecord, &r, i32(sizeof r));
}

TLineGradient ReadLineGradientObject(i32 n) {
    TLineGradient g;
    ReadLinverProps(n, g.profile1, g.profile2, g.base, g.mode);
    g.base = LgFinite(g.base);
    return g;
}

bool LineGradientSegment(const std::vector<TVectorRecord>& records, TVectorRecord& a, TVectorRecord& b) {
    if (records.size() < 2) return false;
    a = records[0];
    b = records[1];
    return true;
}

// Exactly two records pass, so a single point and a polyline of three are both refused, as is a
// segment shorter than 0.001.
bool IsSingleSegment(const std::vector<TVectorRecord>& records) {
    if (records.size() != 2) return false;
    return std::hypot(f64(records[1].x) - records[0].x, f64(records[1].y) - records[0].y) >= kLgSamePoint;
}

// For A (0, 0), B (10, 0), l1 2 and l2 4 the corners lie at y = -2 and 2 at A and at y = -4 and 4
// at B. The fifth record repeats the first to close the contour.
std::vector<TVectorRecord> LineGradientOutline(const TVectorRecord& a, const TVectorRecord& b, f32 l1, f32 l2) {
    f32 n1x = 0, n1y = 0, n2x = 0, n2y = 0;
    SegmentNormal(n1x, n1y, a.x, a.y, b.x, b.y, l1);
    SegmentNormal(n2x, n2y, a.x, a.y, b.x, b.y, l2);
    return {MakeRecord(11, a.x - n1x, a.y - n1y), MakeRecord(10, b.x - n2x, b.y - n2y),
            MakeRecord(10, b.x + n2x, b.y + n2y), MakeRecord(10, a.x + n1x, a.y + n1y),
            MakeRecord(10, a.x - n1x, a.y - n1y)};
}

// With A (0, 0), B (10, 0), lengths 2 and 4 and the point (5, 1): t is 0.5, o is 1 and w is 3, so
// both profiles are read at 1/3 and averaged before the base is added.
f64 LineGradientHeight(const TProfileCurve& p1, const TProfileCurve& p2, const TVectorRecord& a,
                       const TVectorRecord& b, f64 base, f64 x, f64 y) {
    const f64 ax = a.x, ay = a.y, dx = f64(b.x) - ax, dy = f64(b.y) - ay;
    const f64 l2 = dx * dx + dy * dy;
    // Written as a negated comparison so that NaN coordinates are refused too, before the division
    // by l2.
    if (!(l2 > 0)) return kLgNoHeight;
    const f64 t = ((x - ax) * dx + (y - ay) * dy) / l2;
    if (!(t >= 0 && t <= 1)) return kLgNoHeight;
    const f64 o = std::hypot(x - (ax + t * dx), y - (ay + t * dy));
    const f64 along = t;  // a / L, a the distance along the segment
    const f64 w = p1.length + (f64(p2.length) - p1.length) * along;
    // The end heights stand when w is not positive, which avoids dividing by a zero half-width
    // where both profiles, or the one at this end, have no length.
    f64 h1 = p1.endHeight, h2 = p2.endHeight;
    if (w > 0) {
        h1 = FormProfileAt(p1, o / w);
        h2 = FormProfileAt(p2, o / w);
    }
    return h1 + (h2 - h1) * along + base;
}

void RasteriseLineGradient(const std::string& profile1, const std::string& profile2, f32 base, TReliefRaster& layer,
                           i32& rowIndex) {
    std::vector<TVectorRecord> records;
    TVectorRecord a{}, b{};
    // Without two readable records the layer is left as it was opened.
    if (!ReadRecordFile(kObjectSelectionFile, records) || !LineGradientSegment(records, a, b)) return;
    // Kept on the heap, as each curve carries a whole table of samples.
    auto p1 = std::make_unique<TProfileCurve>();
    auto p2 = std::make_unique<TProfileCurve>();
    LoadProfileSamples(profile1, *p1, 1.0f, 1.0f);
    LoadProfileSamples(profile2, *p2, 1.0f, 1.0f);
    const TProfileCurve &c1 = *p1, &c2 = *p2;
    WalkContourSpans(
        LineGradientOutline(a, b, c1.length, c2.length), layer, rowIndex,
        [&](f64 x, f64 y) { return LineGradientHeight(c1, c2, a, b, base, x, y); }, true);
}

// The layer is closed even when opening it set CamError; only the rasterising is skipped then.
void ComputeLineGradient(const std::string& profile1, const std::string& profile2, TCombineMode mode, f32 base) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) RasteriseLineGradient(profile1, profile2, LgFinite(base), layer, rowIndex);
    CloseLayer(layer, 0, mode);
}

void ReapplyLineGradientObject(i32 n) {
    TLineGradient g = ReadLineGradientObject(n);
    // An inactive object leaves before its files or stored layer are touched.
    if (CombineModeInactive(g.mode)) return;
    ResolveProjectFile(g.profile1, 255);
    ResolveProjectFile(g.profile2, 255);
    // The stored layer saves the computation, but only if it fits and its merge reports success;
    // otherwise the shape is computed below.
    if (CachedLayerFits(n) && ReapplyObjectLayer(n, g.mode) != 0) return;
    // Only a layer computed here may become the object's.
    EraseIfExists(WorkDir + kReliefLayerFile);
    if (LgProfileReady(g.profile1) && LgProfileReady(g.profile2))
        ComputeLineGradient(g.profile1, g.profile2, g.mode, g.base);
    // Runs also when a profile was missing and nothing was computed; the layer file erased above
    // then keeps an older layer from being taken for this object's.
    CommitReliefBackup(n);
}

}  // namespace quor
