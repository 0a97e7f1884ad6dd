// The radius-correction core: for every segment of the prepared contours the
// piece of the tool-centre path at offset distance r, kept inside the region
// nearer to that segment than to any other, each point with its depth ratio
// (distance from its segment divided by r).
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CorrectionPrep.h"
#include "toolpath/CorrFiles.h"

namespace quor {

// Where one run's results go: the prepared contours (25-byte records), the
// corrected points (25-byte records), the start index of every segment
// (32-bit records) and the overflow store of the cell grid.
struct CorrTargets {
    CorrSink& prepared;
    CorrSink& points;
    CorrSink& index;
    CorrOverflowStore& overflow;
};

// Corrects the contours of a vector file; results in VekAR7.TMP, VekAR6.TMP
// and VekAR5.TMP of the current directory. Side 1 puts the offset to the
// right of the direction of travel, 0 to the left. Errors in CamError.
void RunRadiusCorrection(const std::string& fileName, u8 side, f32 r, f32 roundAngle, f32 cornerLimit);

// The same on records in memory, writing to the given targets.
void RunRadiusCorrectionOn(const TVectorRecord* records, i32 count, u8 side, f32 r, f32 roundAngle,
                           f32 cornerLimit, CorrTargets& targets);

void InitRadiusCorrection();

}  // namespace quor
