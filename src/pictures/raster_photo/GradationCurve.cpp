/*
 * Builds a tone curve from one value and applies it to single numbers or to the depths in a vector
 * file. BuildGradationCurve must fill the samples before ApplyGradation reads them through
 * GradationIndex; GradeFileDepths does both for a whole file and replaces it only after a complete
 * write.
 */
#include "pictures/raster_photo/GradationCurve.h"

#include <cmath>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/FileReplace.h"

namespace quor {

namespace {

constexpr int kGradationPieces = 20;
constexpr f32 kGradationBend = 1.8f;

}  // namespace

void BuildGradationCurve(TProfileCurve& curve, f32 g) {
    if (!(g == g)) g = 0.0f;
    if (g < kGradationMin) g = kGradationMin;
    if (g > kGradationMax) g = kGradationMax;
    // For g = 0.5 the bend is 0.9, with control points (0.9, 0) and (0.1, 1). For g = -0.5 they
    // are (0, 0.9) and (1, 0.1).
    const f32 bend = kGradationBend * g;
    const TQ2RRecord p0{11, 0.0f, 0.0f}, p3{10, 1.0f, 1.0f};
    TQ2RRecord p1{10, bend, 0.0f}, p2{10, 1.0f - bend, 1.0f};
    if (bend < 0.0f) {
        p1 = TQ2RRecord{10, 0.0f, -bend};
        p2 = TQ2RRecord{10, 1.0f, 1.0f + bend};
    }
    TQ2RRecord points[kGradationPieces + 1];
    points[0] = p0;
    i32 count = 0;
    CubicBezierToQ2R(p0, p1, p2, count, points + 1, kGradationPieces, p3);
    // The start point was put into points[0] by hand and is not in count, hence the + 1.
    ResampleProfile(points, count + 1, curve, 1.0f, 1.0f);
}

i32 GradationIndex(f64 u) {
    if (!(u == u)) return 0;
    // For example, u = 0.25 gives round(499.75) = 500.
    const i32 i = Round(u * kGradationLastSample);
    return i < 0 ? 0 : i > kGradationLastSample ? kGradationLastSample : i;
}

// The scale must not be 0. A value outside 0..scale takes the first or last sample.
void ApplyGradation(f32& value, const TProfileCurve& curve, f32 scale) {
    const f64 u = f64(value) / f64(scale);
    value = curve.samples[GradationIndex(u)] * scale;
}

void GradeFileDepths(std::string_view fileName, f32 g, f32 scale) {
    // The negated comparison also catches a g that is not a number.
    if (!(std::fabs(g) >= kGradationNoEffect)) return;
    if (!(scale > 0.0f) || !std::isfinite(scale)) return;
    TProfileCurve curve;
    BuildGradationCurve(curve, g);
    TRecordBuffer b;
    LoadVectorFile(fileName, b);
    if (b.count <= 0) {
        FreeRecordBuffer(b);
        return;
    }
    for (i32 k = 0; k < b.count; ++k) {
        TVectorRecord& r = b.records[k];
        if (r.kind != 12) continue;
        f32 z = r.value;
        ApplyGradation(z, curve, scale);
        r.value = z;
    }
    // Beside the path file first: a short write leaves the block as it was.
    i32 written = 0;
    SaveVectorFile(sys::BesideName(fileName), b, written);
    const bool whole = written == b.count;
    FreeRecordBuffer(b);
    // An error code that is already set is kept.
    if (!PlaceBeside(fileName, whole) && CamError == 0) CamError = kErrBlock;
}

}  // namespace quor
