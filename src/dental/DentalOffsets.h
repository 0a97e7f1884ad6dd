// The offsets of closed contours the dental stages use. They are the
// correction outlines of the toolpath kernel (OutlineToFile), with the
// argument order of the dental callers: keepDirection 1 keeps the contours'
// direction (else they are reversed first, which offsets inwards),
// cornerOption 1 rounds corners with the angle 20 (else 160), correctionMode
// 0 computes without drawing. True when the correction ended without an
// error; a distance below 0.001 or a missing source only empties the target.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kDentalOffsetSource = "VekAR1.TMP";
constexpr const char* kDentalOffsetResult = "VekAR10.TMP";

bool OffsetContourFile(const std::string& source, const std::string& target, u8 keepDirection, u8 cornerOption,
                       u8 correctionMode, f32 distance);
// OffsetContourFile from VekAR1.TMP into VekAR10.TMP.
bool OffsetOutlineFile(u8 keepDirection, u8 cornerOption, u8 correctionMode, f32 distance);
// The contours of buffer offset inwards by distance into result (through
// VekAR1.TMP and VekAR10.TMP).
void OffsetOutlineBuffer(const TRecordBuffer& buffer, TRecordBuffer& result, f32 distance);

}  // namespace quor
