/*
 * Builds flat tool passes inside contours and leaves them in one pass file, VekAR1.TMP. The two
 * clearing functions check the letter and the step-over, empty the pass file, then fill it with a
 * hatch, with linked offset rings, or with both. A hatch goes from vector records to Q2R records
 * and back; offset passes go from the oriented base file through the pieces file to the linker.
 * Errors travel in the globals ReliefIoState and CamError, and both functions leave through
 * InsideFailed on failure, so a half-built pass file is not kept.
 */
#include "clearing/InsideContours.h"

#include <cmath>
#include <vector>

#include "cycles/ContourDirection.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "toolpath/Hatching.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PieceLinking.h"
#include "toolpath/Q2RFiles.h"

namespace quor {

namespace {

constexpr const char* kInsidePassFile = "VekAR1.TMP";
constexpr const char* kInsideHatchSource = "VekQ2R0.Q2R";
constexpr const char* kInsideHatchLines = "VekQ2R1.Q2R";

// The contour records as flat move-to / line-to records.
std::vector<TVectorRecord> InsideFlatContours(const std::vector<TVectorRecord>& recs) {
    // Kind 11 stays a move-to; 10 and 12 both become line-tos, so a chain 11, 10, 12 comes out as
    // 11, 10, 10 with z 0. Other kinds are dropped, and their coordinates with them.
    std::vector<TVectorRecord> out;
    out.reserve(recs.size());
    for (const TVectorRecord& r : recs) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        out.push_back(MakeRecord(r.kind == 11 ? 11 : 10, r.x, r.y, 0.0f));
    }
    return out;
}

// An empty list without append is the way this code truncates a file, which is why a null data
// pointer goes with a count of 0.
bool InsideWrite(const std::string& name, const std::vector<TVectorRecord>& recs, bool append) {
    return WriteRecordsAside(name, 13, recs.empty() ? nullptr : recs.data(), i64(recs.size()), append);
}

// Empties the pass file keeping the state that says why.
bool InsideFailed(i16 state) {
    // State 0 means the failing call has already put its reason in ReliefIoState; a positive state
    // replaces it.
    if (state > 0) ReliefIoState = state;
    // The write and the deletes below are file operations that can set ReliefIoState themselves,
    // so the reason is put back after them. CamError is not touched and still holds the detail.
    const i16 keep = ReliefIoState;
    InsideWrite(kInsidePassFile, {}, false);
    GuardedDeleteFile(kInsideHatchSource);
    GuardedDeleteFile(kInsideHatchLines);
    ReliefIoState = keep;
    return false;
}

// The hatch inside the contours into the pass file (rewritten). False with
// CamError = hatch error + 20 when the hatch failed (state set too).
bool InsideHatch(const std::string& contourName, bool join, const TQ2RRecord& lo, const TQ2RRecord& hi, f64 angle,
                 f64 s) {
    ConvertVectorFile(contourName, kInsideHatchSource, 1);
    if (ReliefIoState > 0) return false;
    THatchParams hp{};
    hp.x0 = lo.x;
    hp.x1 = hi.x;
    hp.y1 = hi.y;
    hp.y0 = lo.y;
    hp.spacing = f32(s);
    // The inset is half the spacing: a step-over of 2 mm gives 1 mm.
    hp.inset = f32(s / 2);
    hp.angle = f32(angle);
    hp.boundsFromData = 1;
    hp.linkSegments = join ? 1 : 0;
    hp.oneWay = 1;
    u8 error = 0;
    HatchQ2R(kInsideHatchSource, kInsideHatchLines, -1, hp, error);
    if (error != 0) {
        // The offset of 20 marks the code as a hatch error: hatch error 3 arrives as 23.
        CamError = i32(error) + 20;
        ReliefIoState = kReliefIoHatchFailed;
        return false;
    }
    if (ReliefIoState > 0) return false;
    Q2RToVector(kInsideHatchLines, kInsidePassFile, false);
    // An error from the conversion back outranks one from the deletes, so it is saved before them.
    const i16 keep = ReliefIoState;
    GuardedDeleteFile(kInsideHatchSource);
    GuardedDeleteFile(kInsideHatchLines);
    if (keep > 0) ReliefIoState = keep;
    return ReliefIoState == 0;
}

// The contours in one rotation sense in the offset base, reversed when the
// correction side (byte 20 of the offset record) is set.
bool InsideOrientedBase(const std::string& contourName, const TPathParams& offsets) {
    // Both files must start empty: the oriented contours are appended to the base, and pieces left
    // from an earlier run would be linked into the new passes.
    if (!InsideWrite(kInsideOffsetBase, {}, false) || !InsideWrite(kInsideOffsetPieces, {}, false)) return false;
    AppendContoursOriented(contourName, kInsideOffsetBase, 0, 0, 0);
    if (ReliefIoState > 0) return false;
    // Orientation comes first, so this reversal turns contours that already share one sense and
    // they stay uniform.
    if (offsets.GL != 0) ReverseContours(kInsideOffsetBase, -1);
    return ReliefIoState == 0;
}

// Infinity and NaN are refused as well as zero and negative values, because the step-over becomes
// the hatch spacing and the ring distance.
bool InsideStep(f64 s) { return std::isfinite(s) && s > 0; }

}  // namespace

bool IsInsideContoursLetter(TStrategyLetter letter) {
    return letter == 'A' || letter == 'a' || letter == 'Z' || letter == 'z' || letter == 'D';
}

bool ClearInsideContours(const std::string& contourName, char direction, TStrategyLetter letter,
                         const TQ2RRecord& extentMin, const TQ2RRecord& extentMax, const TPathParams& offsets,
                         f64 hatchAngle, f64 stepOver) {
    if (!IsInsideContoursLetter(letter)) return InsideFailed(kReliefIoUnknownStrategy);
    if (!InsideStep(stepOver)) return InsideFailed(kReliefIoRefused);
    if (!InsideWrite(kInsidePassFile, {}, false)) return InsideFailed(0);
    if (letter == 'D') {
        if (!InsideOrientedBase(contourName, offsets)) return InsideFailed(0);
        // CamError is tested after the offset loop, so an old value would look like a failure of
        // this run.
        CamError = 0;
        OffsetPassLoop(kInsideOffsetPieces, kInsideRingsPerRound, -1, offsets, f32(stepOver));
        if (CamError > 0) return InsideFailed(kReliefIoContourClearingFailed);
        if (ReliefIoState > 0) return InsideFailed(0);
        // Linking comes last because it turns the finished rings in the pieces file into the pass
        // file. Any direction other than 'A' passes 1.
        LinkPathPieces(kInsideOffsetPieces, kInsidePassFile, contourName, direction == 'A' ? 0 : 1, offsets.AV, -1,
                       f32(stepOver));
        if (CamError > 0) return InsideFailed(kReliefIoContourClearingFailed);
        return ReliefIoState == 0 || InsideFailed(0);
    }
    if (!InsideHatch(contourName, letter == 'A' || letter == 'a', extentMin, extentMax, hatchAngle, stepOver))
        return InsideFailed(0);
    // The contours are appended after the hatch, since InsideHatch rewrites the pass file. Their
    // pass therefore follows the hatch lines in the file.
    if (letter == 'A' || letter == 'Z') {
        std::vector<TVectorRecord> recs;
        if (!ReadWholeFile(contourName, recs) || !InsideWrite(kInsidePassFile, InsideFlatContours(recs), true))
            return InsideFailed(0);
    }
    return true;
}

bool HatchAndOffsetContours(const std::string& contourName, TStrategyLetter letter, const TPathParams& offsets,
                            const TQ2RRecord& extentMin, const TQ2RRecord& extentMax, f64 hatchAngle,
                            f64 stepOver) {
    if (letter != 'E' && letter != 'F') return InsideFailed(kReliefIoUnknownStrategy);
    if (!InsideStep(stepOver)) return InsideFailed(kReliefIoRefused);
    if (!InsideWrite(kInsidePassFile, {}, false)) return InsideFailed(0);
    // The hatch has to come before the offset pass: it rewrites the pass file and would wipe out
    // linked pieces already there.
    if (!InsideHatch(contourName, letter == 'E', extentMin, extentMax, hatchAngle, stepOver)) return InsideFailed(0);
    if (!InsideOrientedBase(contourName, offsets)) return InsideFailed(0);
    CamError = 0;
    // One ring round is made here instead of the repeated loop of letter D, because the hatch
    // already covers the inner area.
    SingleRingRound(kInsideOffsetPieces, 1, -1, offsets, f32(stepOver));
    if (CamError > 0) return InsideFailed(kReliefIoContourClearingFailed);
    if (ReliefIoState > 0) return InsideFailed(0);
    LinkPathPieces(kInsideOffsetPieces, kInsidePassFile, contourName, 1, offsets.AV, -1, f32(stepOver));
    if (CamError > 0) return InsideFailed(kReliefIoContourClearingFailed);
    return ReliefIoState == 0 || InsideFailed(0);
}

void ContoursToFlatPath(std::string_view contourName, std::string_view outputName) {
    std::vector<TVectorRecord> recs;
    const std::string source(contourName);
    // A missing contour file counts as no contours and gives an empty output. A file that exists
    // but cannot be read returns early, with the output left as it was.
    if (ReliefFileExists(contourName) && !ReadWholeFile(source, recs)) return;
    InsideWrite(std::string(outputName), InsideFlatContours(recs), false);
}

void ContoursToFlatPath() { ContoursToFlatPath(kParkedSelectionFile, kInsidePassFile); }

}  // namespace quor
