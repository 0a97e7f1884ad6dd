/*
 * Computes one ornament form at one point into a relief layer. The form number decides whether the
 * profile in SPVERL.TMP is loaded and resampled; PlacePatternForm then works between OpenLayer and
 * CloseLayer. The caller has to fill SPVERL.TMP beforehand.
 */
#include "relief_forms/OrnamentPointsForm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/base/CamState.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"
#include "relief_forms/PointPatternForms.h"

namespace quor {

TPointFormProfile PointFormProfileOf(i32 form) {
    if (form >= kFirstStrokeForm && form <= kPatternFormCount) return TPointFormProfile::Stroke;
    if (form >= kFirstOutlineForm && form < kFirstStrokeForm) return TPointFormProfile::Outline;
    return TPointFormProfile::None;
}

// The clamp keeps the number to three digits, so the name always fits the buffer: form 7 gives
// FUP007.GIF.
std::string PointFormPicture(i32 form) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "FUP%03d.GIF", std::clamp(form, 0, 999));
    return buf;
}

void ComputePointForm(i32 form, f32 x, f32 y, TCombineMode mode, f32 size, f32 baseHeight, u8 progress) {
    (void)progress;
    if (!(size >= kPatternFormMinSize) || !std::isfinite(size) || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(baseHeight) || form < 1 || form > kPatternFormCount)
        return;
    auto profile = std::make_unique<TProfileCurve>();
    if (PointFormProfileOf(form) != TPointFormProfile::None) {
        auto points = std::make_unique<TProfilePoint[]>(kProfileSampleCount + 1);
        i32 count = 0;
        LoadProfilePoints(kPointFormProfileFile, points.get(), count);
        ResampleProfile(points.get(), count, *profile, 1.0f, 1.0f);
    }
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) PlacePatternForm(form, x, y, size, baseHeight, layer, rowIndex, *profile);
    // Reached even when CamError kept the form from being placed, so an opened layer is closed in
    // either case.
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
