/*
 * Makes the paths that clear the material around the stamp contours. ClearStampArea picks one of
 * the methods by its letter and works from kStampContours, in most cases through
 * kStampClearScratch, into the clearing layer; afterwards it can merge that layer with the layer
 * of the finishing tool. The spacing of the paths comes from the tip of the finishing tool and the
 * overlap settings. CamError carries failures between the steps, with ceNoData treated as the
 * normal end of a clearing that has run out of room.
 */
#include "pictures/stamp/StampClearing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "cycles/Inlays.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/LineClearing.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PieceLinking.h"
#include "toolpath/WorkLayerFiles.h"

namespace quor {

namespace {

constexpr f32 kStampClearCornerLimit = 3.14159265f;
// The CorrIoState value that ClearStampArea takes as "no data" at its end and clears; other values
// stay for the caller.
constexpr i16 kStampClearNoDataIo = 1103;

// The clearing box: the source extent grown by the margin and widened over
// the plate (layout limits).
TExtent2D StampClearingBox(const TExtent2D& source, f32 margin) {
    TExtent2D box;
    GrowExtentToLimits(source, box, margin);
    return box;
}

void StampAppendWhole(const std::string& source, const std::string& target) {
    CopyFileBlocks(source, target, true);
}

// Drops the point records of a file, keeping its header records.
void StampEmptyPoints(const std::string& name) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(name, recs)) {
        CorrIoState = 0;
        return;
    }
    std::vector<TVectorRecord> kept;
    for (const TVectorRecord& r : recs)
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) kept.push_back(r);
    WriteRecordsAside(name, i32(sizeof(TVectorRecord)), kept.data(), i64(kept.size()), false);
}

// A single offset of the stamp contours into the scratch file. It serves as the whole path of the
// outline method and as the boundary of the two line methods.
void StampOutline(u8 side, i16 colour, f32 offset, f32 tolerance) {
    BuildPathRetry(kStampContours, kStampClearScratch, side, tolerance, offset, colour, 1);
}

}  // namespace

// Has to name the same letters as the switch in ClearStampArea, whose default branch does nothing:
// a method missing here is refused, one missing there would pass without a path.
bool StampClearMethodKnown(char method) {
    switch (method) {
    case kClearOutline:
    case kClearBand:
    case kClearPocket:
    case kClearByOffsets:
    case kClearNone:
    case kClearPasses:
    case kClearLinesInBoundary:
    case kClearLines: return true;
    default: return false;
    }
}

f32 StampLineSpacing(const TPathParams& settings, f32 tip) { return (2.0f - settings.ÜZ / 50.0f) * tip; }

// Here the percentage refers to the tip itself: with a tip of 0.1, ÜO = 50 gives 0.05. At 100 the
// step is 0, which SplitStampBand refuses.
f32 StampOffsetStep(const TPathParams& settings, f32 tip) { return (1.0f - settings.ÜO / 100.0f) * tip; }

// Divides the band into equal steps that fill it exactly. The count is rounded down, so the step
// is widened rather than narrowed: a band of 1.0 with a = 0.3 gives 3 passes of 0.333. A band
// narrower than one step sets split.error; an empty band or a step below 0.01 returns false with
// error 0, which the caller takes as nothing to do.
bool SplitStampBand(f32 band, f32 a, TBandSplit& split) {
    split = TBandSplit{};
    if (!(band > 0.0f) || !(a >= 0.01f)) return false;
    if (band < a) {
        split.error = kCamErrorBandTooNarrow;
        return false;
    }
    // A band of a whole number of steps (up to rounding) keeps its count.
    const f64 q = f64(band) / f64(a);
    // The small addition rescues quotients such as 2.9999999, which would otherwise lose a pass.
    i32 n = i32(std::trunc(q + 1e-6));
    n = std::clamp(n, 1, 100000);
    split.passes = n;
    split.step = band / f32(n);
    return true;
}

void AppendPointRecords(const std::string& source, const std::string& target) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(source, recs)) {
        CorrIoState = 0;  // a missing source appends nothing
        return;
    }
    std::vector<TVectorRecord> points;
    points.reserve(recs.size());
    for (const TVectorRecord& r : recs)
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) points.push_back(r);
    // Without points the target is not even created.
    if (points.empty()) return;
    CreateFileIfMissing(target);
    WriteRecordsAside(target, i32(sizeof(TVectorRecord)), points.data(), i64(points.size()), true);
}

// Pass i lies at offset + i * step, so the first one is already a step away from the offset:
// offset 0.1, step 0.3 and 3 passes give 0.4, 0.7 and 1.0. The source file is prepared in place,
// so callers should hand over a copy if they still need the contours.
void OffsetBandPasses(const std::string& source, const std::string& target, const TPathParams& settings,
                      char raised, i16 colour, i32 count, f32 step, f32 offset, f32 tolerance) {
    (void)raised;  // the side of the prepared contours already says which way
    if (count < 1 || !(step > 0.0f)) return;
    // A non-finite angle must be replaced before the clamp, since a NaN would pass through it.
    const f32 angle = std::clamp(std::isfinite(settings.A2) ? settings.A2 : 25.0f, 10.0f, 30.0f);
    const f32 reach = offset + f32(count) * step;
    // The tolerance is chosen for the widest pass because one preparation serves all of them.
    const f32 core = std::max(tolerance, CorrectionToleranceOf(reach));
    CreateFileIfMissing(target);
    RadiusCorrectFile(source, settings.GL, core, f32(angle * kDegToRad), kStampClearCornerLimit);
    for (i32 i = 1; i <= count && CamError <= 0; ++i) {
        BuildPathRetry(source, "VekAR8.TMP", settings.GL, core, offset + f32(i) * step, colour, 1);
        if (CamError > 0) break;
        StampAppendWhole("VekAR8.TMP", target);
    }
}

void ClearWithPasses(const std::string& source, const std::string& target, const std::string& frame, i16 colour,
                     f32 width) {
    if (!(width >= 0.01f)) return;
    TPathParams params = ReadPathParams();
    CreateFileIfMissing(target);
    OffsetUntilEmpty(source, target, frame, params, CorrectionToleranceOf(width), width / 2.0f, width, 1,
                     LayoutLimits, colour);
    // Offsetting until nothing is left ends with ceNoData, so this is the success case.
    if (CamError == ceNoData) CamError = 0;
}

void ClearStampArea(const TStampTool (&tools)[kStampTools], const TPathParams& settings, const TExtent2D& source,
                    const TExtent2D& view, const std::string& frame, char raised, char method, i16 colour,
                    f32 angle, f32 tolerance, f32 offset, f32 band, u8 finishing) {
    if (!StampClearMethodKnown(method)) {
        CamError = kCamErrorUnknownMethod;
        return;
    }
    // Limits the tool index to the table; the same n also names the finishing layer, so tool and
    // layer stay in step.
    const u8 n = std::min<u8>(finishing, kStampTools - 1);
    const f32 tip = tools[n].FrS;
    const u8 side = settings.GL;
    const u8 recessed = raised == 'V' ? 1 : 0;
    const std::string clearing = WLayerTmpName(kStampClearingLayer);
    const std::string finishingLayer = WLayerTmpName(n);
    const f32 spacing = StampLineSpacing(settings, tip);
    CreateFileIfMissing(clearing);

    switch (method) {
    case kClearOutline:
        StampOutline(side, colour, offset, tolerance);
        if (CamError <= 0) StampAppendWhole(kStampClearScratch, clearing);
        break;
    case kClearBand: {
        TBandSplit split;
        if (!SplitStampBand(band, StampOffsetStep(settings, tip), split)) {
            if (split.error != 0) CamError = split.error;
            break;
        }
        // The passes prepare their source file for the correction, so they get a copy and
        // kStampContours keeps its state.
        CopyFileBlocks(kStampContours, kStampBandCopy, false);
        CreateEmptyFile(kStampClearScratch);
        OffsetBandPasses(kStampBandCopy, kStampClearScratch, settings, raised, kStampBandColour, split.passes,
                         split.step, offset, tolerance);
        StampAppendWhole(kStampClearScratch, clearing);
        // A pass that cannot be built ends the band early; the passes made before it stay in the
        // clearing layer.
        CamError = 0;
        break;
    }
    case kClearPocket:
    case kClearByOffsets: {
        CreateEmptyFile(kStampClearScratch);
        const TExtent2D box = StampClearingBox(source, tolerance);
        const f32 step = StampOffsetStep(settings, tip);
        if (method == kClearPocket)
            OffsetPocket(kStampClearScratch, frame, recessed, colour, box, settings, offset, step, offset, tolerance);
        else
            ClearAreaByOffsets(kStampClearScratch, frame, recessed, colour, box, settings, offset, step, offset,
                               tolerance);
        // The area being used up is the normal end here, and it has to be cleared before the test
        // below or the paths would not be linked.
        if (CamError == ceNoData) CamError = 0;
        if (CamError <= 0)
            LinkPathPieces(kStampClearScratch, clearing, finishingLayer, 0, settings.AV, colour, 2.0f * tip);
        break;
    }
    // Empties the layer, so clearing paths of an earlier run do not survive; the other methods
    // only create it when it is missing.
    case kClearNone: CreateEmptyFile(clearing); break;
    case kClearPasses: ClearWithPasses(kStampContours, clearing, frame, colour, spacing); break;
    case kClearLinesInBoundary:
        StampOutline(side, colour, offset, tolerance);
        if (CamError <= 0)
            LineClearInBoundary(kStampClearScratch, clearing, frame, recessed, spacing, angle, view, colour);
        break;
    case kClearLines:
        StampOutline(side, colour, offset, tolerance);
        if (CamError <= 0) LineClearContours(kStampClearScratch, frame, recessed, spacing, angle, view, colour);
        if (CamError <= 0)
            LinkPathPieces(kStampClearScratch, clearing, finishingLayer, 1, settings.AV, colour, spacing);
        break;
    default: break;
    }

    // Puts both path sets into one layer: with AZ set the finishing paths go to the clearing
    // layer, otherwise the clearing paths go to the finishing layer. The points must be appended
    // before the source layer is emptied, and the emptied layer keeps its header records.
    if (settings.flag28 != 0 && method != kClearNone) {
        if (settings.AZ != 0) {
            AppendPointRecords(finishingLayer, clearing);
            StampEmptyPoints(finishingLayer);
        } else {
            AppendPointRecords(clearing, finishingLayer);
            StampEmptyPoints(clearing);
        }
    }
    if (CamError == ceNoData) CamError = 0;
    if (CorrIoState == kStampClearNoDataIo) CorrIoState = 0;
}

}  // namespace quor
