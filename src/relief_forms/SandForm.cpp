/*
 * Scatters random heights over the cells inside the selected contours; ComputeSand opens a layer,
 * has FillSandLayer fill it and closes it with the combine mode.
 */
#include "relief_forms/SandForm.h"

#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/base/RandomGenerator.h"
#include "relief_forms/ReliefFormFrame.h"

namespace quor {

i32 SandDensity(f32 stored) {
    if (!std::isfinite(stored)) return 3;
    const f64 n = std::nearbyint(f64(stored));
    if (n < 1) return 1;
    if (n > 20) return 20;
    return i32(n);
}

void FillSandLayer(TReliefRaster& layer, i32& rowIndex, i32 density, f32 base, f32 scatter) {
    SeedRandomFromClock();
    const f64 b = base, s = scatter;
    WalkSelectionSpans(
        layer, rowIndex,
        [density, b, s](f64, f64) {
            // With density 4 the draw gives 0 to 3, so about one cell in four passes. The others
            // return not-a-number, which StoreFormHeight leaves unwritten.
            if (density > 1 && i32(std::trunc(NextRandomUnit() * density)) != 0) return std::nan("");
            return NextRandomUnit() * s + b;
        },
        false);
}

void ComputeSand(i32 density, TCombineMode mode, f32 base, f32 scatter) {
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    if (CamError == 0) FillSandLayer(layer, rowIndex, density, base, scatter);
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
