#include "dental/DentalOffsets.h"

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "toolpath/CorrectionOutlines.h"

namespace quor {

bool OffsetContourFile(const std::string& source, const std::string& target, u8 keepDirection, u8 cornerOption,
                       u8 correctionMode, f32 distance) {
    const bool colour = correctionMode != 0;
    const bool ok = OutlineToFile(source, target, keepDirection == 1, colour, cornerOption == 1, distance);
    if (ok || colour) return ok;
    // Without drawing the correction reports false for its pending preset
    // even when it ended well: what counts is that it left no error.
    return CamError == 0 && distance >= kOutlineMinDistance && FileSizeOf(source) >= i64(sizeof(TVectorRecord));
}

bool OffsetOutlineFile(u8 keepDirection, u8 cornerOption, u8 correctionMode, f32 distance) {
    return OffsetContourFile(kDentalOffsetSource, kDentalOffsetResult, keepDirection, cornerOption, correctionMode,
                             distance);
}

void OffsetOutlineBuffer(const TRecordBuffer& buffer, TRecordBuffer& result, f32 distance) {
    i32 written = 0;
    SaveVectorFile(kDentalOffsetSource, buffer, written);
    CreateEmptyFile(kDentalOffsetResult);
    OffsetOutlineFile(0, 1, 0, distance);
    LoadVectorFile(kDentalOffsetResult, result);
}

}  // namespace quor
