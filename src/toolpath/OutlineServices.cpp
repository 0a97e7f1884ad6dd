#include "toolpath/OutlineServices.h"

#include "drawing/ContourEdits.h"
#include "drawing/VectorCopies.h"
#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/PathOptimiser.h"

namespace quor {

namespace {

constexpr const char* kOutlineServicesScratch = "VekAR4.TMP";
constexpr const char* kOutlineServicesRing = "VekAR11.TMP";
// No colour: the entries draw nothing themselves.
constexpr i16 kOutlineServicesSilent = -1;
// Rings per round of the stepwise clearing.
constexpr i32 kOutlineServicesRingsPerRound = 4;
constexpr f32 kOutlineServicesStepFactor = 1.1f;

bool OutlineServicesEmpty(const std::string& file) { return SaveRecordList(file, {}, false); }

// The outline of both clearing entries into VekAR11.TMP, appended to the
// output; params.GL is set so that the passes after it run inside it.
bool OutlineServicesRing(const std::string& contours, const std::string& output, TPathParams& params,
                         f32 cornerValue, f32 distance) {
    if (!(distance >= kOutlineClearMin)) return false;
    if (!OutlineServicesEmpty(kOutlineServicesRing)) return false;
    CorrectAndBuildPath(contours, kOutlineServicesRing, kOutlineServicesSilent, distance, distance, params,
                        cornerValue);
    if (CamError != 0) return false;
    if (PathHasCrossings(kOutlineServicesRing, false) && CrossingsAfterOptimising(kOutlineServicesRing, distance)) {
        CamError = kOutlineCrossesItself;
        return false;
    }
    if (!CopyOrAppendFile(kOutlineServicesRing, output, true)) return false;
    // Left of a counterclockwise ring is its inside.
    params.GL = LeftmostContourIsCcw(kOutlineServicesRing) ? 0 : 1;
    return CamError == 0;
}

}  // namespace

void OffsetOutline(u8 side, f32 distance, f32 cornerValue) {
    if (!(distance >= kOffsetOutlineMin)) return;
    TPathParams p = ReadPathParams();
    p.GL = side;
    if (!OutlineServicesEmpty(kOutlineServicesScratch)) return;
    CorrectAndBuildPath("VekAR1.TMP", kOutlineServicesScratch, kOutlineServicesSilent, distance, distance, p,
                        cornerValue);
    if (CamError != 0) return;
    CopyVectorFile(kOutlineServicesScratch, "VekAR1.TMP");
}

bool CrossingsAfterOptimising(const std::string& file, f32 width) {
    // Forward, reversed and back, each pass at the crossing tolerance.
    return CleanTracedContours(file, width);
}

void OutlineAndClearParallel(const std::string& contours, const std::string& output, const TPathParams& params,
                             f32 cornerValue, f32 passWidth, f32 distance) {
    TPathParams work = params;
    if (!OutlineServicesRing(contours, output, work, cornerValue, distance)) return;
    if (!(passWidth > kOutlineClearMin)) return;
    // The passes start from a copy: OffsetUntilEmpty rebuilds VekAR11.TMP.
    if (!CopyVectorFile(kOutlineServicesRing, kOutlineServicesScratch)) return;
    OffsetUntilEmpty(kOutlineServicesScratch, output, "", work, distance, distance, passWidth, 0, TExtent2D{},
                     kOutlineServicesSilent);
}

void OutlineAndClearStepwise(const std::string& contours, const std::string& output, const TPathParams& params,
                             f32 cornerValue, f32 passWidth, f32 distance) {
    TPathParams work = params;
    if (!OutlineServicesRing(contours, output, work, cornerValue, distance)) return;
    if (!(passWidth > kOutlineClearMin)) return;
    // The loop starts from the ring in VekAR11.TMP and keeps the rounding
    // angle within 10-30 degrees itself.
    OffsetPassLoop(output, kOutlineServicesRingsPerRound, kOutlineServicesSilent, work,
                   kOutlineServicesStepFactor * passWidth);
}

}  // namespace quor
