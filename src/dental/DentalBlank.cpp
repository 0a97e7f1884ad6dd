#include "dental/DentalBlank.h"

#include <numbers>

#include "dental/DentalOffsets.h"
#include "drawing/VectorCopies.h"
#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/CurveFlattening.h"

namespace quor {

void BuildBlankContour(const TDentalJobParams& job, std::vector<TQ2RRecord>& records, i32& count) {
    const f32 x = job.MBLANX[0], y = job.MBLANY[0];
    records.clear();
    if (Round(f64(job.BLFORM[0])) == 2) {
        std::vector<TVectorRecord> arc(kBlankContourMax);
        i16 n = 0;
        ArcToRecords(arc.data(), n, x / 2, 0.0f, 0.0f, x / 2, y / 2, 0.0f, f32(2 * std::numbers::pi));
        for (int i = 0; i < n; ++i) records.push_back(TQ2RRecord{u8(i == 0 ? 11 : 10), arc[std::size_t(i)].x,
                                                                 arc[std::size_t(i)].y});
        if (!records.empty()) records.push_back(TQ2RRecord{10, records.front().x, records.front().y});
    } else {
        records = {TQ2RRecord{11, -x / 2, y / 2}, TQ2RRecord{10, x / 2, y / 2}, TQ2RRecord{10, x / 2, -y / 2},
                   TQ2RRecord{10, -x / 2, -y / 2}, TQ2RRecord{10, -x / 2, y / 2}};
    }
    count = i32(records.size());
}

void BlankContourOfJob(const TDentalJobParams& job, i16 /*blankNumber*/, std::vector<TQ2RRecord>& records,
                       i32& count) {
    BuildBlankContour(job, records, count);
}

bool WriteBlankContour(const TDentalJobParams& job, bool mirrorY, const std::string& fileName) {
    std::vector<TQ2RRecord> contour;
    i32 count = 0;
    BuildBlankContour(job, contour, count);
    // The mirror of the 180 degree side about the rotary axis through the
    // rotation centre, the rule the side's relief and outlines follow.
    const f64 centreY = job.DREHMP.y;
    std::vector<TVectorRecord> out;
    for (const TQ2RRecord& r : contour)
        out.push_back(MakeRecord(r.kind, r.x, mirrorY ? f32(2.0 * centreY - f64(r.y)) : r.y, 0.0f));
    TFile f;
    Assign(f, fileName);
    Rewrite(f, 13);
    if (!f.IsOpen()) return false;
    i32 done = 0;
    if (!out.empty()) BlockWrL(f, out.data(), i32(out.size()), done);
    Close(f);
    return done >= 1;
}

bool BlankContourForSide(const TDentalJobParams& job) {
    return WriteBlankContour(job, job.ADREHWI > 90.0f, kBlankContourFile);
}

void BlankBoundaryFile(const TDentalJobParams& job, const std::string& fileName) {
    if (!BlankContourForSide(job)) return;
    OffsetOutlineFile(0, 1, 0, job.RANDXY);
    CopyOrAppendFile(kDentalOffsetResult, fileName, false);
}

}  // namespace quor
