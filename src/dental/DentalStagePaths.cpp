#include "dental/DentalStagePaths.h"

#include "foundation/files/VectorRecords.h"

namespace quor {

void CopyOutlineForSide(std::string_view source, std::string_view target, f32 angle, f32 centreY) {
    TRecordBuffer b;
    LoadVectorFile(source, b);
    if (angle == 180.0f) {
        // In double: the mirror of a point on the axis stays on it exactly.
        for (i32 k = 0; k < b.count; ++k) b.records[k].y = f32(2.0 * f64(centreY) - f64(b.records[k].y));
    }
    i32 written = 0;
    SaveVectorFile(target, b, written);
    FreeRecordBuffer(b);
}

}  // namespace quor
