/*
 * Mills the two kinds of inlay by double offsets: the contour is shifted by a first distance and
 * the result by twice the tool width, each time through thinning, radius correction and path
 * building. The steps pass their paths on in fixed work files, so they depend on their order and
 * cannot be nested. InlayRun holds the parameters of the run and has to be filled before the
 * helpers are called; gInlayBlock holds the path header between its begin and its end. CamError
 * stops the later steps after a failure. At the end, both milling functions hand the source
 * contours to TreatSourceContours.
 */
#include "cycles/Inlays.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cycles/ContourDirection.h"
#include "cycles/ContourMilling.h"
#include "cycles/ContourThinning.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorCopies.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/LineClearing.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathJoining.h"
#include "toolpath/PieceLinking.h"
#include "toolpath/ToolPathBuild.h"

namespace quor {

// Filled first by both milling functions. The offset and clearing functions take their angles,
// sides and target layer from here and not from arguments.
TInlayRun InlayRun;

namespace {

constexpr const char* kInlayInput = "VekAR1.TMP";
constexpr const char* kInlayInputSaved = "VekAR1.BAK";
constexpr const char* kInlayParked = "VekArZw.TMP";
constexpr const char* kInlayContourPath = "VekAR3.TMP";
constexpr const char* kInlayRingPaths = "VekAR4.TMP";
constexpr const char* kInlayThinned = "VekAR9.TMP";
// Used twice: InlayDoubleOffset leaves its first shift here, and afterwards the clearing puts its
// pieces into the same file for linking.
constexpr const char* kInlayFirst = "VekAR10.TMP";
constexpr const char* kInlaySecond = "VekAR11.TMP";
constexpr const char* kInlayFirstPart = "VekAR12.TMP";
constexpr f32 kInlayRingCornerLimit = 0.6283f;
// Set when too little contour is left after thinning. InlayShoulderClearing takes it as nothing to
// clear, not as a failure.
constexpr i32 kInlayNoData = 100;
// The one error on which InlayCorrectAndBuild tries again with changed values.
constexpr i32 kInlayPathImpossible = 103;
constexpr i32 kInlayTooThin = 51;
constexpr TUndoParts kInlayUndoParts = kUndoSelection | kUndoAllLayers;

// The header of the part being written.
struct TInlayBlock {
    TPathHeader header{};
    // Index of the first header record in the file; -1 means that no header is open and
    // InlayEndBlock has nothing to complete.
    i32 start = -1;
    // Set by the milling functions before the block begins: the layout limits for the shoulder
    // inlay, the extent of the contours for the clearing inlay, where it also bounds the offset
    // clearing.
    TExtent2D extent{};
};
// There is one block for all parts, so each InlayBeginBlock needs its InlayEndBlock before the
// next one starts.
TInlayBlock gInlayBlock;

void InlayEmpty(const std::string& name) {
    WriteRecordsAside(name, sizeof(TVectorRecord), nullptr, 0, false);
}

// A missing file counts as empty.
i32 InlayRecords(const std::string& name) {
    const i32 n = CountVectorRecords(name);
    // Cleared so that counting a missing file does not reach CamError through the next
    // InlayCarryIo.
    CorrIoState = 0;
    return n;
}

void InlayAppendDrawn(const std::string& source, const std::string& dest, i16 colour) {
    TransferVectorFile(source, dest, kTransferDraw, colour);
}

// Turns a pending file error into a CamError, unless a positive one is already set: the earlier
// error is kept. The file state is cleared either way.
void InlayCarryIo() {
    if (CorrIoState != 0 && CamError <= 0) CamError = CorrIoState;
    CorrIoState = 0;
}

// Record 7 for the offsets of an inlay: the rounding angle as tool angle.
TPathParams InlayRecord7() {
    TPathParams rec7 = ReadPathParams();
    rec7.A2 = InlayRun.params.roundingAngle;
    rec7.A3 = InlayRun.params.roundingAngle;
    return rec7;
}

// True for side 1 with orientation 2 and for side 2 with orientation 1; for the pairs 1/1 and 2/2
// the contours keep their direction.
bool InlayReverses(const TCamCycleParams& p) { return (p.sideCode == 1) == (p.orientation == 2); }

// These are notes only: milling goes on after them, and both can appear in one run.
void InlayFlankAndCornerNotes(bool corner, bool flank) {
    if (corner) ShowInfo(MessageText(kMsgCornerRadiusUnused, 39));
    if (flank) ShowInfo(MessageText(kMsgInlayFlankUnused, 29) + "\r\n" + MessageText(kMsgInlayAsCylinder, 39));
}

}  // namespace

// The shoulder goes into the first part unless the variant is 2. With allowance 0.1, shoulder 2
// and wa 1.5 this gives 0.1 + 0.5 = 0.6, and for variant 2 0.1 - 1.5 = -1.4. The sign selects the
// side of the first shift.
f32 ShoulderFirstOffset(u8 variant, f32 allowance, f32 shoulder, f32 wa) {
    return variant == 2 ? allowance - wa : allowance + (shoulder - wa);
}

// The counterpart for the second part: here variant 2 carries the shoulder. With the same numbers
// and wb 1 the result is 0.6 for variant 2 and 0.1 - 1 = -0.9 otherwise.
f32 ShoulderSecondOffset(u8 variant, f32 allowance, f32 shoulder, f32 wa, f32 wb) {
    return variant == 2 ? allowance + (shoulder - wa) : allowance - wb;
}

// Makes up to three attempts with looser values. rec7 belongs to the caller and keeps a reduced
// rounding angle, so a second shift with the same record starts from the reduced one. The distance
// d is expected to be positive; the side comes from rec7.
void InlayCorrectAndBuild(const std::string& source, const std::string& dest, TPathParams& rec7, f32 d) {
    f32 k = CorrectionTolerance(LayoutLimits, d);
    f32 t = 0.001f;
    for (i32 attempt = 1; attempt <= 3; ++attempt) {
        CorrIoState = 0;
        // Each attempt starts from the source again, since the radius correction below works on
        // the thinned file itself.
        CopyThinnedVectorFile(source, kInlayThinned, 0, t, -f32(rec7.PN), k, 0.001f);
        InlayCarryIo();
        if (CamError > 0) return;
        // With three records or fewer there is no contour left to correct.
        if (InlayRecords(kInlayThinned) <= 3) {
            CamError = kInlayNoData;
            return;
        }
        CamError = 0;
        RadiusCorrectFile(kInlayThinned, rec7.GL, k, f32(rec7.A2 * kDegToRad), f32(kPi));
        if (CamError > 0) return;
        BuildPathRetry(kInlayThinned, dest, rec7.GL, k, d, kInlayMarkColour, attempt == 3 ? 1 : 0);
        // Leaves on success, on a different error or after the third attempt; in the last case
        // error 103 remains set for the caller.
        if (CamError != kInlayPathImpossible || attempt >= 3) return;
        CamError = 0;
        // With k = 0.5 and d = 3 the second attempt uses 0.55 and the third 3.003, while the
        // thinning value t goes from 0.001 to 0.002 and 0.004.
        k = attempt == 1 ? f32(k * 1.1f) : f32(d * 1.001f);
        rec7.A2 = ReducedRoundingAngle(rec7.A2);
        t = t < 0.01f ? f32(t * 2.0f) : f32(t * 1.1f);
    }
}

void InlayDoubleOffsetToFile(const std::string& file, i16 colour, f32 b, f32 c) {
    // The inner path is the double offset's own or nothing: a path of an
    // earlier run must never reach the ring clearing.
    InlayEmpty(kInlaySecond);
    // Without a usable tool width the contour itself is the path. kInlaySecond stays empty then,
    // so the caller sees no inner path and clears no ring.
    if (std::fabs(b) <= 0.01f) {
        InlayAppendDrawn(kInlayInput, file, colour);
        return;
    }
    TPathParams rec7 = InlayRecord7();
    const u8 s = InlayRun.params.sideCode == 2 ? 1 : 0;
    InlayEmpty(kInlayFirst);
    CamError = 0;
    // The sign of c picks the side of the first shift and the second shift has a fixed side, so
    // both add up to 2b + c. With b = 1.5 and c = -1.4 the path goes 1.4 one way and 3 back, a
    // total of 1.6.
    if (c < 0.0f) {
        rec7.GL = s;
        InlayCorrectAndBuild(kInlayInput, kInlayFirst, rec7, -c);
    } else if (c > 0.0f) {
        rec7.GL = u8(1 - s);
        InlayCorrectAndBuild(kInlayInput, kInlayFirst, rec7, c);
    } else {
        CopyVectorFile(kInlayInput, kInlayFirst);
    }
    if (CamError == 0 && InlayRecords(kInlayFirst) > 1) {
        rec7.GL = u8(1 - s);
        // Afterwards kInlaySecond holds either a complete path or nothing; MillShoulderInlay
        // relies on this when it counts the records to see whether an edge exists.
        InlayCorrectAndBuild(kInlayFirst, kInlaySecond, rec7, 2.0f * b);
        if (CamError == 0 && InlayRecords(kInlaySecond) > 1) InlayAppendDrawn(kInlaySecond, file, colour);
        else InlayEmpty(kInlaySecond);
    }
    if (CamError > 0) ReportCamError();
    KernelInfoLine(0, {}, 0, 0);
}

// Clears the ring between the two inner paths, which the caller has collected in kInlayRingPaths.
// The contours are oriented and thinned, shifted by x, filled with lines, and the pieces are
// linked into the file of the layer.
void InlayShoulderClearing(int layer, f32 x) {
    if (x <= 0.01f) return;
    const i16 colour = LayerColor(layer);
    const TCamCycleParams& p = InlayRun.params;
    InlayEmpty(kInlayFirst);
    CorrIoState = 0;
    AppendContoursOriented(kInlayRingPaths, kInlayFirst, 0, 0, 1);
    CopyThinnedVectorFile(kInlayFirst, kInlayRingPaths, colour, 0.002f, -1.0f, x, InlayRun.tipWidthA);
    if (InlayReverses(p)) ReverseContours(kInlayRingPaths, -1);
    InlayCarryIo();
    TPathParams rec7 = InlayRecord7();
    // With side and orientation each 1 or 2 this is 1 in the very cases in which InlayReverses has
    // turned the contours, so the two conditions must be changed together.
    rec7.GL = (p.sideCode == 2) == (p.orientation == 1) ? 1 : 0;
    InlayEmpty(kInlaySecond);
    if (CamError == 0) InlayCorrectAndBuild(kInlayRingPaths, kInlaySecond, rec7, x);
    if (CamError == 0 && InlayRecords(kInlaySecond) > 1) {
        TRecordBuffer ring;
        // The edges of the ring are kept in memory, as both linking passes below need them along
        // with the pieces.
        LoadVectorFile(kInlayRingPaths, ring);
        // The shifted edge has to be moved to the piece file first, because the line clearing then
        // replaces the contents of kInlaySecond with its lines.
        TransferVectorFile(kInlaySecond, kInlayFirst, kTransferReplace | kTransferDraw, colour);
        LineClearContours(kInlaySecond, "", 1, x, 0.0f, LayoutLimits, colour);
        if (CamError == 0) {
            CopyOrAppendFile(kInlaySecond, kInlayFirst, true);
            // The lines are in the piece file now: the linked result starts
            // from an empty file.
            InlayEmpty(kInlaySecond);
            LinkNearestPieces(kInlayFirst, kInlaySecond, ring, 1, 0, colour, 2.0f * x);
            if (CamError == 0) LinkNearestPieces(kInlaySecond, LayerTmpName(layer), ring, 0, 0, colour, 2.0f * x);
        }
        // Reached after a failed clearing as well, so the buffer is released in both cases.
        FreeRecordBuffer(ring);
    }
    if (CamError > 0 && CamError != kInlayNoData) ReportCamError();
    // A ring too narrow for the tool is a normal outcome, so the error is dropped and the rest of
    // the run continues.
    if (CamError == kInlayNoData) CamError = 0;
    KernelInfoLine(0, {}, 0, 0);
}

// Appends a provisional header if the path is to be stored with its tool. CurrentLayer must
// already be the target layer, since it goes into the header.
void InlayBeginBlock(const std::string& file, const TToolRecord& tool, i16 slot) {
    gInlayBlock.start = -1;
    if (InlayRun.params.storeWithTool != 'J' || slot < 0) return;
    BuildPathHeader(u16(CurrentLayer), tool, gInlayBlock.header, kPathKindMilling);
    // The record count before appending is the index of the header: in a file of 120 records it
    // starts at index 120. It is stored only if the write succeeds.
    const i64 before = FileSizeOf(file) / i64(sizeof(TVectorRecord));
    if (WriteRecordsAside(file, sizeof(TVectorRecord), &gInlayBlock.header[0], kPathHeaderRecords, true))
        gInlayBlock.start = i32(before);
}

// Completes the header once the path behind it is written: the file is read back, the header is
// replaced in place, and a closing record is added after the last path record.
void InlayEndBlock(const std::string& file, i16 slot) {
    if (InlayRun.params.storeWithTool == 'J' && slot >= 0 && gInlayBlock.start >= 0) {
        std::vector<TVectorRecord> recs;
        if (ReadWholeFile(file, recs) && recs.size() >= std::size_t(gInlayBlock.start) + kPathHeaderRecords) {
            // Gets the record count without the closing record, which is pushed only afterwards.
            CompletePathHeader(gInlayBlock.header, gInlayBlock.extent, gInlayBlock.start, i32(recs.size()));
            std::copy(&gInlayBlock.header[0], &gInlayBlock.header[0] + 4, recs.begin() + gInlayBlock.start);
            recs.push_back(gInlayBlock.header[kPathHeaderRecords]);
            WriteRecordsAside(file, sizeof(TVectorRecord), recs.data(), i64(recs.size()), false);
        }
    }
    // Reset even if nothing was written, so that a stale index cannot lead a later call into
    // another file.
    gInlayBlock.start = -1;
    // A part in a work file is not counted here; MillShoulderInlay counts its layer after
    // appending that part.
    if (file == CurrentLayerFile()) CountCurrentLayerRecords();
}

void MillShoulderInlay(const TCamCycleParams& p, TToolRecord& toolA, TToolRecord& toolB,
                       const TMillingSource& source) {
    InlayRun.params = p;
    InlayRun.tipWidthA = toolA.FrS;
    // The undo state has to be saved before the selection is cleared and the layers are written.
    SaveUndoState(kInlayUndoParts);
    CorrIoState = 0;
    InlayEmpty(kInlayParked);
    AppendContoursOriented(kInlayInput, kInlayParked, 0, 0, 1);
    ClearSelection();
    // Writes the oriented contours back as the new input, so all shifts below start from the
    // thinned and, where needed, reversed form.
    CopyThinnedVectorFile(kInlayParked, kInlayInput, kSelectionWorkColour, 0.0001f, -1.0f, 1.0f, toolA.FrS);
    if (InlayReverses(p)) ReverseContours(kInlayInput, kSelectionWorkColour);
    const u8 remembered = CurrentLayer;
    CamError = 0;
    gInlayBlock.extent = LayoutLimits;
    InlayFlankAndCornerNotes(toolA.FrK >= 0.001f || toolB.FrK >= 0.001f, toolA.FWi >= 0.001f || toolB.FWi >= 0.001f);
    // The same sum is tested in MillClearingInlay: a tip width of 1.5 with an allowance of -1.5
    // gives 0 and is refused.
    if (toolA.FrS + p.allowance <= 0.001f) {
        // Nothing can be milled: say why instead of ending silently.
        CamError = kInlayTooThin;
        ShowError(MessageText(kMsgInlayTooThin, 39));
    } else {
        const f32 wa = ToolWidthAtDepth(toolA), wb = ToolWidthAtDepth(toolB);
        const int first = std::clamp<int>(p.targetLayer, 0, kMaxLayers - 1);
        const int second = std::clamp<int>(p.inlayLayer, 0, kMaxLayers - 1);
        CurrentLayer = u8(first);
        // The first part is gathered in a file of its own and appended to its layer after the
        // second part is finished.
        InlayEmpty(kInlayFirstPart);
        InlayBeginBlock(kInlayFirstPart, toolA, p.toolSlot);
        const f32 w = ShoulderFirstOffset(p.inlayVariant, p.allowance, p.inlayShoulder, wa);
        const i16 colour1 = LayerColor(first);
        // The finishing share adds a pass further out before the final one: with wa = 2 and 10
        // percent the first pass is shifted by w + 0.2 and the second by w.
        if (p.finishPercent > 0.99f)
            InlayDoubleOffsetToFile(kInlayFirstPart, colour1, wa, wa * p.finishPercent / 100.0f + w);
        InlayDoubleOffsetToFile(kInlayFirstPart, colour1, wa, w);
        // Has to be read here, as the double offset of the second part reuses kInlaySecond; the
        // copy below saves the first edge for the ring.
        const bool firstInner = InlayRecords(kInlaySecond) > 1;
        CopyVectorFile(kInlaySecond, kInlayRingPaths);
        InlayEndBlock(kInlayFirstPart, p.toolSlot);
        if (p.inlayShoulder > 0.0f && p.inlayDepth > 0.0f) {
            CurrentLayer = u8(second);
            // Set before InlayBeginBlock, which builds the header from this tool. The change is
            // made in the caller's record.
            toolB.FEt = p.inlayDepth;
            InlayBeginBlock(CurrentLayerFile(), toolB, p.inlayTool);
            const f32 w2 = ShoulderSecondOffset(p.inlayVariant, p.allowance, p.inlayShoulder, wa, wb);
            InlayDoubleOffsetToFile(CurrentLayerFile(), LayerColor(second), wb, w2);
            const bool secondInner = InlayRecords(kInlaySecond) > 1;
            CopyOrAppendFile(kInlaySecond, kInlayRingPaths, true);
            // The ring needs both of its edges; with one it would clear the
            // whole area inside that edge.
            if (firstInner && secondInner) InlayShoulderClearing(second, (wa + wb) / 2.0f);
            InlayEndBlock(CurrentLayerFile(), p.inlayTool);
        }
        InlayAppendDrawn(kInlayFirstPart, LayerTmpName(first), colour1);
        CountLayerRecordsOf(first);
        CurrentLayer = remembered;
    }
    // The selection goes back as it was taken: points, short and open
    // contours included, which the oriented copy has dropped.
    InlayEmpty(kInlayParked);
    // The shoulder window has no choice for deleting the source, hence the fixed 'N'.
    TreatSourceContours(source, 'N', true);
    CamError = 0;
}

// Takes the same two shifts as InlayDoubleOffsetToFile, but the result replaces kInlayContourPath
// instead of being appended to a part. If a shift fails, that file stays empty.
void InlayDoubleOffset(f32 b, f32 c) {
    InlayEmpty(kInlayContourPath);
    if (std::fabs(b) <= 0.01f) {
        InlayAppendDrawn(kInlayInput, kInlayContourPath, 13);
        return;
    }
    TPathParams rec7 = InlayRecord7();
    const u8 s = InlayRun.params.sideCode == 2 ? 1 : 0;
    InlayEmpty(kInlayFirst);
    CamError = 0;
    if (c < 0.0f) {
        rec7.GL = s;
        InlayCorrectAndBuild(kInlayInput, kInlayFirst, rec7, -c);
    } else if (c > 0.0f) {
        rec7.GL = u8(1 - s);
        InlayCorrectAndBuild(kInlayInput, kInlayFirst, rec7, c);
    } else {
        CopyVectorFile(kInlayInput, kInlayFirst);
    }
    if (CamError == 0 && InlayRecords(kInlayFirst) > 1) {
        rec7.GL = u8(1 - s);
        InlayEmpty(kInlaySecond);
        InlayCorrectAndBuild(kInlayFirst, kInlaySecond, rec7, 2.0f * b);
        if (CamError == 0 && InlayRecords(kInlaySecond) > 1) CopyVectorFile(kInlaySecond, kInlayContourPath);
    }
    if (CamError > 0) ReportCamError();
    else CamError = 0;
}

// Widens the extent by g on each side, but never to less than the layout limits. With a limit of 0
// and a minimum of 5, g = 10 gives -5, while g = 2 would give 3 and the limit 0 is used.
void GrowExtentToLimits(const TExtent2D& extent, TExtent2D& result, f32 g) {
    result = extent;
    result.min.x = std::min(f32(result.min.x - g), f32(LayoutLimits.min.x));
    result.min.y = std::min(f32(result.min.y - g), f32(LayoutLimits.min.y));
    result.max.x = std::max(f32(result.max.x + g), f32(LayoutLimits.max.x));
    result.max.y = std::max(f32(result.max.y + g), f32(LayoutLimits.max.y));
}

void InlayOffsetClearing(const TToolRecord& tool, f32 v) {
    const TCamCycleParams& p = InlayRun.params;
    const i16 colour = LayerColor(p.targetLayer);
    const u8 recessed = p.orientation == 2 ? 1 : 0;
    // Half the line spacing of the other clearing kinds: with an overlap of 20 and FrS 3 it is
    // 2.4, against 4.8 there.
    const f32 h = (1.0f - p.overlap / 100.0f) * tool.FrS;
    const f32 k = CorrectionTolerance(LayoutLimits, h);
    // The side the double offset's last step left in the record-7 copy:
    // away from the part, where the clearing lies.
    TPathParams rec7 = InlayRecord7();
    rec7.GL = p.sideCode == 2 ? 0 : 1;
    // This overwrites the input contours, which is why MillClearingInlay saves and restores them
    // around this kind of clearing.
    CopyVectorFile(kInlayContourPath, kInlayInput);
    InlayEmpty(kInlayFirst);
    if (CamError == 0)
        RadiusCorrectFile(kInlayContourPath, rec7.GL, k, f32(p.roundingAngle * kDegToRad), kInlayRingCornerLimit);
    // Negative codes do not count as failures and are cleared, because the pocket step below runs
    // only at exactly 0.
    if (CamError <= 0) {
        CamError = 0;
        BuildPathRetry(kInlayContourPath, kInlayFirst, rec7.GL, k, h, colour, 1);
    }
    KernelInfoLine(0, {}, 0, 0);
    TExtent2D grown{};
    GrowExtentToLimits(gInlayBlock.extent, grown, v + k);
    if (CamError == 0) OffsetPocket(kInlayFirst, "", recessed, colour, grown, rec7, k, h, h, k);
}

// Does nothing after a failed double offset or for a kind outside 1 to 3. Its pieces are picked up
// from kInlayFirst by the linking step that follows.
void InlayClearingStep(const TToolRecord& tool, f32 v) {
    const TCamCycleParams& p = InlayRun.params;
    if (CamError != 0 || p.areaClearing < 1 || p.areaClearing > 3) return;
    const i16 colour = LayerColor(p.targetLayer);
    const u8 recessed = p.orientation == 2 ? 1 : 0;
    const f32 angle = f32(p.lineAngle * kDegToRad);
    const f32 spacing = (2.0f - p.overlap / 50.0f) * tool.FrS;
    if (p.areaClearing == 1) {
        // The line clearing replaces its input file, so it runs on a copy; the contour path itself
        // is still needed for milling.
        CopyVectorFile(kInlayContourPath, kInlayThinned);
        LineClearContours(kInlayThinned, "", recessed, spacing, angle, LayoutLimits, colour);
        CopyVectorFile(kInlayThinned, kInlayFirst);
    } else if (p.areaClearing == 2) {
        // The file may still hold the first shift of InlayDoubleOffset, which would otherwise be
        // linked as if it were a clearing piece.
        InlayEmpty(kInlayFirst);
        CopyVectorFile(kInlayContourPath, kInlayThinned);
        LineClearInBoundary(kInlayThinned, LayerTmpName(p.targetLayer), "", recessed, spacing, angle, LayoutLimits,
                            colour);
    } else {
        InlayOffsetClearing(tool, v);
    }
}

void MillClearingInlay(const TCamCycleParams& p, TToolRecord& tool, const TMillingSource& source, bool hadSelection) {
    {
        InlayRun.params = p;
        InlayRun.tipWidthA = tool.FrS;
            SaveUndoState(kInlayUndoParts);
        // The pieces are joined before the orientation is set, so that contours drawn in parts are
        // handled as whole ones.
        JoinContoursQuietly(kInlayInput);
        InlayEmpty(kInlayParked);
        CorrIoState = 0;
        AppendContoursOriented(kInlayInput, kInlayParked, 0, 0, 1);
        ClearSelection();
        CopyThinnedVectorFile(kInlayParked, kInlayInput, kSelectionWorkColour, 0.00002f, -1.0f, 1.0f, tool.FrS);
        if (InlayReverses(p)) ReverseContours(kInlayInput, kSelectionWorkColour);
        const u8 remembered = CurrentLayer;
        CamError = 0;
        // Measured on the prepared contours, as the header and the offset clearing need the extent
        // of the part and not that of the layout.
        TExtent2D extent = EmptyPathExtent();
        FileExtentBusy(kInlayInput, true, extent);
        InlayFlankAndCornerNotes(tool.FrK >= 0.001f, tool.FWi >= 0.001f);
        // Stays false if the tool is refused or a step fails, and TreatSourceContours is told so
        // along with the user's choice to delete the source.
        bool milled = false;
        if (tool.FrS + p.allowance <= 0.001f) {
            CamError = kInlayTooThin;
            ShowError(MessageText(kMsgInlayTooThin, 39));
        } else {
            const f32 width = ToolWidthAtDepth(tool);
            const int target = std::clamp<int>(p.targetLayer, 0, kMaxLayers - 1);
            CurrentLayer = u8(target);
            const std::string layerFile = CurrentLayerFile();
            gInlayBlock.extent = extent;
            InlayBeginBlock(layerFile, tool, p.toolSlot);
            // The first shift is followed by one of twice the width, so the path ends at width +
            // allowance: for 3 and 0.2, -2.8 and 6 give 3.2. The same sum is passed to the
            // clearing.
            const f32 d = p.allowance - width;
            const i16 colour = LayerColor(target);
            const f32 linkWidth = (2.0f - p.overlap / 50.0f) * tool.FrS;
            const u8 linkOption = ReadPathParams().AV;
            const bool clears = p.areaClearing >= 1 && p.areaClearing <= 3;
            auto clear = [&](f32 v) {
                // The offset clearing overwrites the input file, and the finishing pass below
                // starts from that file again.
                if (p.areaClearing == 3) CopyVectorFile(kInlayInput, kInlayInputSaved);
                InlayClearingStep(tool, v);
                if (p.areaClearing == 3) CopyVectorFile(kInlayInputSaved, kInlayInput);
            };
            auto linkClearing = [&](const TRecordBuffer& path) {
                // Emptied in every case: without clearing, or after an error, the part then
                // consists of the contour paths appended next.
                InlayEmpty(kInlayFirstPart);
                if (clears && CamError == 0)
                    LinkNearestPieces(kInlayFirst, kInlayFirstPart, path, 0, linkOption, colour, linkWidth);
            };
            TRecordBuffer path;
            if (p.finishPercent <= 0.99f) {
                InlayDoubleOffset(width, d);
                // Loaded before the clearing, since the offset clearing works on this file; both
                // linking steps use the copy in memory.
                LoadVectorFile(kInlayContourPath, path);
                clear(width + p.allowance);
                linkClearing(path);
                CopyOrAppendFile(kInlayContourPath, kInlayFirstPart, true);
            } else {
                // With a width of 2 and 10 percent, 0.2 stays for finishing: the area is cleared
                // around the wider path, and the contour at d is added last.
                const f32 extra = width * p.finishPercent / 100.0f;
                InlayDoubleOffset(width, d + extra);
                LoadVectorFile(kInlayContourPath, path);
                clear(width + p.allowance + extra);
                linkClearing(path);
                CopyOrAppendFile(kInlayContourPath, kInlayFirstPart, true);
                InlayDoubleOffset(width, d);
                CopyOrAppendFile(kInlayContourPath, kInlayFirstPart, true);
            }
            LinkNearestPieces(kInlayFirstPart, layerFile, path, 1, linkOption, colour, linkWidth);
            FreeRecordBuffer(path);
            // Read directly after linking, so it reflects the paths and not the completion of the
            // header.
            milled = CamError == 0;
            InlayEndBlock(layerFile, p.toolSlot);
            CountLayerRecordsOf(target);
            CurrentLayer = remembered;
        }
        // ClearSelection has run above, so the flag is set back to its state at the start of the
        // command before the source contours are treated.
        SelectionPresent = hadSelection ? 1 : 0;
        TreatSourceContours(source, p.deleteSource, milled);
    }
}

}  // namespace quor
