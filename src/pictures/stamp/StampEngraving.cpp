/*
 * Turns the stamp contours into one path per tool entry, clears the surroundings, and repeats the
 * whole with other settings when a step fails. StampRun holds the loop: a try starts with
 * PrepareStampContours and, if that succeeds, runs EngraveStampGroup once for all contours or once
 * per sorted group. The steps hand data on in work files, with VekAR1.TMP holding the contours
 * being engraved, so their order matters. Failures travel in the global CamError, which later
 * steps test before they start and a new try resets.
 */
#include "pictures/stamp/StampEngraving.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "drawing/ContourOrder.h"
#include "drawing/CornerSmoothing.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/stamp/StampPaths.h"
#include "pictures/stamp/StampSource.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/CorrectionRows.h"
#include "toolpath/DepthPath.h"
#include "toolpath/EngravingCorners.h"
#include "toolpath/Hatching.h"
#include "toolpath/RegionHatching.h"
#include "toolpath/ToolTable.h"
#include "toolpath/WorkLayerFiles.h"

namespace quor {

namespace {

constexpr f32 kStampCornerLimit = 0.6283f;
constexpr i16 kStampGroupColour = 12;
constexpr i16 kStampTryColourBack = 261, kStampTryColourText = 274;
constexpr i16 kStampRunNoDataIo = 1103;
constexpr i32 kStampRestAttempts = 5;
constexpr const char* kStampEngraveScratch = "VekAR8.TMP";
constexpr const char* kStampRestPieces = "VekAR12.TMP";
constexpr const char* kStampHatchIn = "VekQ2R0.Q2R";
constexpr const char* kStampHatchOut = "VekQ2R1.Q2R";

// Forgets the no-data result alone, so that a group or a linking step with nothing to do does not
// end the run; other errors stay set and still stop it.
void StampClearNoData() {
    if (CamError == ceNoData) CamError = 0;
    if (CorrIoState == kStampRunNoDataIo) CorrIoState = 0;
}

// The rest-corner band of an 'E' entry hatched into its layer; true when
// the correction step had an error.
bool StampRestCorners(const TStampTools& tools, const TStampJob& job, const TPathParams& working,
                      const TExtent2D& extent, u8 s, f32 allowance) {
    const TStampTool& e = tools[s];
    const f32 ws = e.effectiveWidth + allowance;
    // The last entry has no successor, so the index is held at kStampTools - 1 and the entry is
    // then paired with itself.
    const u8 next = u8(std::min<int>(s + 1, kStampTools - 1));
    f32 v = tools[next].effectiveWidth + allowance;
    bool failed = false;
    // While the builder answers cePathPieces, the width v of the next entry shrinks by 3 % and the
    // pieces are built again: 2.0 becomes 1.94, 1.882, 1.825 and 1.771 at the fifth and last
    // attempt. Five such answers in a row are not counted as a failure, because the error is
    // cleared before the loop is left.
    for (i32 i = 1;; ++i) {
        CamError = 0;
        BuildRestPieces(working.GL, e.colour, i16(i), job.tolerance, ws, v);
        if (CamError != cePathPieces) break;
        v *= 0.97f;
        if (i >= kStampRestAttempts) {
            CamError = 0;
            break;
        }
    }
    failed = CamError > 0;
    // A move and three lines are the least that can enclose an area, so with fewer than four
    // records there is nothing to hatch.
    if (CountVectorRecords(kStampRestPieces) >= 4) {
        NarrowRecordFile(kStampRestPieces, kStampHatchIn, false);
        THatchParams p{};
        p.x0 = extent.min.x;
        p.x1 = extent.max.x;
        p.y1 = extent.max.y;
        p.y0 = extent.min.y;
        p.spacing = StampLineSpacing(working, e.FrS);
        // The inset follows the line spacing: a tip of 0.2 at 50 % line overlap gives a spacing of
        // 0.2 and an inset of 0.05.
        p.inset = p.spacing / 4.0f;
        p.angle = 0.0f;
        p.boundsFromData = 1;
        p.linkSegments = 1;
        u8 err = 0;
        HatchByRegions(kStampHatchIn, kStampHatchOut, e.colour, p, 0, err);
        if (err != 0) CamError = i32(err) + 20;
        else WidenRecordFile(kStampHatchOut, WLayerTmpName(s), true);
        EraseIfExists(kStampHatchIn);
        EraseIfExists(kStampHatchOut);
    }
    // The caller's entry loop stops at a positive CamError, so the error is cleared here and a
    // failed correction leaves only through the returned flag.
    CamError = 0;
    CorrIoState = 0;
    return failed;
}

void StampTransfer(const std::string& from, int layer) { CopyFileBlocks(from, WLayerTmpName(layer), true); }

}  // namespace

// A k outside the table leaves the settings as they are. StampRun also calls this after a
// successful try, which has no effect because its loop ends right after.
void ApplyStampRetry(TPathParams& working, i32 k) {
    if (k < 1 || k > i32(kStampRetryRows.size())) return;
    const TStampRetryRow& r = kStampRetryRows[std::size_t(k - 1)];
    working.PN = r.thinning;
    working.ÜO = r.offsetOverlap;
    working.A2 = r.angle0;
    working.A3 = r.angle4;
}

TStampJob StampJobOf(const TStampTools& tools, f32 allowance) {
    TStampJob job;
    // Searches from the top, so gaps below the highest entry with a slot do not matter; without
    // such an entry finishing stays 0.
    for (int i = kStampTools - 1; i >= 0; --i)
        if (tools[i].slot >= 0) {
            job.finishing = u8(i);
            break;
        }
    bool first = true;
    for (int i = 0; i <= job.finishing; ++i) {
        const f32 w = tools[i].effectiveWidth + allowance;
        // The flag first lets entry 0 count even if its width plus allowance is not above 0. The
        // strict comparison keeps the earlier of equal widths: 3, 1, 3 gives the slot of entry 0.
        // Entries without a slot below the finishing one take part too.
        if (first || w > job.offsetWidth) {
            job.offsetWidth = w;
            job.widestSlot = tools[i].slot;
            first = false;
        }
    }
    return job;
}

void BuildStampTools(const TCorrectionSettings& settings, TStampTools& tools) {
    auto table = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    const TCorrectionRows rows = BuildCorrectionRows(settings, *table, nullptr);
    for (int i = 0; i < kStampTools; ++i) tools[i] = rows[std::size_t(i)];
}

void PrepareStampContours(const TStampTools& tools, f32 allowance, char raised, const TPathParams& working,
                          TStampJob& job) {
    CamError = 0;
    CorrIoState = 0;
    job = StampJobOf(tools, allowance);
    bool radius = false;
    for (int i = 0; i <= job.finishing; ++i) {
        // The negated comparison also catches a NaN width. A corner radius, in contrast, only
        // brings a notice and the try goes on.
        if (!(tools[i].FrS > 0.001f)) CamError = kCamErrorStampTipWidth;
        radius = radius || tools[i].FrK > 0.0f;
    }
    if (radius) ShowInfo(MessageText(i16(kMsgStampCornerRadius), -39));
    if (CamError > 0) return;
    // The tolerance depends on the widest entry and is itself an input of the thinning in
    // PrepareStampSource, so it must be set before that call.
    job.tolerance = CorrectionTolerance(LayoutLimits, job.offsetWidth);
    WriteRowHeaders(tools, job.finishing);
    PrepareStampSource(job.tolerance, working.PN, working.DC, working.GL, raised == 'V');
}

void EngraveStampGroup(const TStampTools& tools, const TStampJob& job, const TPathParams& working,
                       const TExtent2D& extent, char raised, char vMode, char method, f32 allowance, f32 band,
                       f32 angle, const std::string& frame) {
    const u8 side = working.GL;
    const f32 t = job.tolerance;
    if (working.SI > 1) RefineContours(kStampContours, side ^ 1, working.SI, -1);
    if (CamError > 0) return;
    // Emptied for each group, since StampRestCorners decides by the record count of this file and
    // could otherwise count pieces of an earlier group.
    CreateEmptyFile(kStampRestPieces);
    RadiusCorrectFile(kStampContours, side, t, f32(working.A3 * kDegToRad), kStampCornerLimit);
    bool restFailed = false;
    // A failure in one entry ends the loop and also skips the clearing below, so StampRun sees the
    // error and can start the next try.
    for (u8 s = 0; s <= job.finishing && CamError <= 0; ++s) {
        const TStampTool& e = tools[s];
        const std::string layer = WLayerTmpName(s);
        // Creates the layer only if it is missing, so paths that earlier groups wrote to it stay.
        CreateFileIfMissing(layer);
        const bool cone = (e.strategy == '3' || e.strategy == 'A') && e.FWi > 0.0f;
        if (e.strategy == 'E') {
            // The call stands left of the || on purpose: the other way round, a failure in one
            // entry would skip the hatching of all later 'E' entries.
            restFailed = StampRestCorners(tools, job, working, extent, s, allowance) || restFailed;
        } else if (cone && vMode == 'S') {
            // With line clearing the finishing path goes through VekAR10.TMP, which then holds the
            // path of this group alone, while the layer collects those of all groups.
            if (s == job.finishing && (method == kClearLines || method == kClearLinesInBoundary)) {
                CreateEmptyFile(kStampClearScratch);
                BuildDepthPath(kStampClearScratch, side, e, t, allowance);
                if (CamError <= 0) StampTransfer(kStampClearScratch, job.finishing);
            } else {
                BuildDepthPath(layer, side, e, t, allowance);
            }
        } else if (cone) {
            BuildPathRetry(kStampContours, kStampEngraveScratch, side, t, e.effectiveWidth + allowance, e.colour, 1);
            if (CamError <= 0) SharpenDepthCorners(kStampEngraveScratch, layer, side, e);
        } else {
            BuildPathRetry(kStampContours, kStampEngraveScratch, side, t, e.effectiveWidth + allowance, e.colour, 1);
            if (CamError <= 0) StampTransfer(kStampEngraveScratch, s);
        }
    }
    if (CamError <= 0)
        ClearStampArea(tools, working, extent, LayoutLimits, frame, raised, method, job.widestSlot, angle, t,
                       job.offsetWidth, band, job.finishing);
    EraseIfExists(kStampCornerFile);
    // Shown once per group, however many entries failed.
    if (restFailed)
        ShowInfo(MessageText(i16(kMsgStampRestCorner1), -39) + "\r\n" + MessageText(i16(kMsgStampRestCorner2), -39));
}

void StampRun(const TStampTools& tools, f32 angle, const TExtent2D& extent, char& raised, char& vMode, char& method,
              f32& allowance, f32& band, const std::string& frame) {
    if (!StampSourcePresent()) {
        ShowErrorNumber(kMsgStampNoSource);
        return;
    }
    LogPathParameters();
    TPathParams working = ReadPathParams();
    CamError = 0;
    // Taken before the loop because raised is overwritten per group: after a first group marked
    // 'V', a test of raised itself would no longer recognise a raised job.
    const bool raisedJob = raised == 'E';
    for (i32 attempt = 1;; ++attempt) {
        KernelInfoLine(0, {}, 0, 0);
        if (attempt > 1)
            KernelInfoLine(1, MessageText(i16(attempt == 2 ? kMsgStampSecondTry : kMsgStampThirdTry), -39),
                           kStampTryColourBack, kStampTryColourText);
        TStampJob job;
        PrepareStampContours(tools, allowance, raised, working, job);
        if (CamError <= 0) {
            // Up to 1 all contours are engraved as one group; from 2 on they are sorted into
            // groups, with BL - 2 as the sort argument, so 2 passes 0.
            if (working.BL <= 1) {
                EngraveStampGroup(tools, job, working, extent, raised, vMode, method, allowance, band, angle, frame);
            } else {
                SortContoursNearest(kStampContours, kStampSortedFile, -1, int(working.BL) - 2,
                                    i16(raisedJob ? -4 : 1));
                const i32 total = std::max<i32>(1, CountVectorRecords(kStampSortedFile));
                KernelProgressBeginPart(total);
                i32 position = 0;
                bool enclosing = true;
                // Each round overwrites VekAR1.TMP with the next group, and position carries the
                // place in the sorted file from call to call.
                while (CamError <= 0 && NextContourGroup(kStampSortedFile, kStampContours, position, enclosing)) {
                    if (raisedJob) raised = enclosing ? 'E' : 'V';
                    KernelProgressShow(position);
                    EngraveStampGroup(tools, job, working, extent, raised, vMode, method, allowance, band, angle,
                                      frame);
                    StampClearNoData();
                }
            }
        }
        const TStampTool& fin = tools[job.finishing];
        if (CamError <= 0 && working.AN != 0 && working.flag28 == 0 &&
            (method == kClearPocket || method == kClearByOffsets || method == kClearLines)) {
            LinkClearingToLayer(job.finishing, job.widestSlot, StampOffsetStep(working, fin.FrS));
            StampClearNoData();
        }
        if (CamError <= 0 && working.flag29 != 0) {
            const bool lines = method == kClearLines && working.flag28 == 0;
            if (lines) CreateEmptyFile("VekAR2.TMP");
            // The smoothing length follows the line spacing: a spacing of 0.2 gives 0.2 / 2.5 =
            // 0.08.
            if (lines || method == kClearPocket || method == kClearByOffsets)
                SmoothCornersInPlace(WLayerTmpName(kStampClearingLayer), 5,
                                     StampLineSpacing(working, fin.FrS) / 2.5f);
        }
        EraseIfExists(kStampSortedFile);
        ApplyStampRetry(working, attempt);
        // Leaves on success or after the third try; otherwise the row just applied governs the
        // next one.
        if (!(CamError > 0) || attempt >= kStampTries) break;
    }
    if (CamError > 0) {
        ReportCamError();
        CamError = 0;
        CorrIoState = 0;
    }
}

}  // namespace quor
