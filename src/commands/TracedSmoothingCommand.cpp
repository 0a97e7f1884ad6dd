#include "commands/TracedSmoothingCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/TracedCorners.h"
#include "cycles/ContourDirection.h"
#include "drawing/ContourCleanup.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorFlattening.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "toolpath/PathOptimiser.h"
#include "toolpath/PointCleanup.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr const char* kTracedResult = "VekAR2.TMP";
constexpr const char* kTracedRounded = "VekAR4.TMP";
constexpr const char* kTracedFitted = "VekAR3.TMP";
constexpr const char* kTracedFlat = "VekAR5.TMP";
// The work file as it was, put back when the run does not complete.
constexpr const char* kTracedKept = "VekAR12.TMP";
constexpr i16 kTracedSelectionColour = 12;
constexpr u8 kTracedChecks = kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks;
constexpr u8 kTracedTransfer = kTransferReplace | kTransferDraw | kTransferDropHeader | kTransferDropLayerSwitch;
constexpr f32 kTracedArcSweep = 6.2831855f, kTracedArcLimit = 5000.0f;

struct TTracedRecord {
    u8 bytes[28];
};

TTracedRecord ReadTracedRecord() {
    TTracedRecord r{};
    ReadParamRecord(kTracedRecord, r.bytes, sizeof r.bytes);
    return r;
}

f32 StoredResolution(const TTracedRecord& r) {
    f32 v = 0.0f;
    std::memcpy(&v, r.bytes + kTracedResolutionAt, sizeof v);
    return v;
}

void StoreResolution(TTracedRecord& r, f32 v) { std::memcpy(r.bytes + kTracedResolutionAt, &v, sizeof v); }

// The steps after the corners were restored; false when a step failed or
// Esc was confirmed, with the work file possibly changed.
bool FinishTraced(const std::string& work, i16 colour, u8 mode, f32 p) {
    DrawVectorFile(work, kRopCopy, ViewBackColor, 0);
    if (mode >= 2) return TransferVectorFile(kTracedResult, work, kTracedTransfer, colour);
    SmoothCorners(kTracedResult, kTracedRounded, -1, p / 2.0f);
    ReduceAndFitArcs(kTracedRounded, kTracedFitted, 0, kTracedArcSweep, p / 2.0f, kTracedArcLimit);
    if (!FlattenCurves(kTracedFitted, kTracedFlat, colour, 0)) return false;
    if (!TransferVectorFile(kTracedFlat, work, kTransferReplace, colour)) return false;
    OptimiseAfterTracing(work, mode, p / 4.0f);
    return !LastOptimiseCounts.failed;
}

}  // namespace

bool AskTracedSmoothing(i32& resolution, u8& mode, i32& cleanup) {
    TTracedRecord rec = ReadTracedRecord();
    std::array<TParamField, kParamOutputRecord> f{};
    const f32 stored = StoredResolution(rec);
    const f32 dpi = std::isfinite(stored) ? std::clamp(stored, 100.0f, 500000.0f) : 300.0f;
    SetParamField(f[0], MessageText(i16(kMsgTracedResolution), kMessageTextLength), dpi, 'I', 100, 500000, 6, 0);
    SetParamField(f[1], MessageText(i16(kMsgTracedMode), kMessageTextLength),
                  f32(std::min<u8>(rec.bytes[kTracedModeAt], 3)), 'I', 0, 3, 1, 0);
    SetParamField(f[2], MessageText(i16(kMsgTracedCleanup), kMessageTextLength),
                  rec.bytes[kTracedCleanupAt] == 'J' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    if (ParamDialogPlain(MessageText(i16(kMsgTracedTitle), kMessageTextLength), f, 3) == 3) return false;
    resolution = i32(std::clamp(std::lround(f[0].Value), 100L, 500000L));
    mode = u8(std::clamp(std::lround(f[1].Value), 0L, 3L));
    cleanup = f[2].Value > 0.5f ? 1 : 0;
    StoreResolution(rec, f32(resolution));
    rec.bytes[kTracedModeAt] = mode;
    rec.bytes[kTracedCleanupAt] = cleanup ? 'J' : 'N';
    WriteParamRecord(kTracedRecord, rec.bytes, sizeof rec.bytes);
    return true;
}

void TracedContourSmoothingCommand() {
    std::string work;
    i16 colour = 0;
    if (SelectionPresent && FileRecordCount(kSelectionFile) > 0) {
        // Cancelling the data question ends the command: the selection is
        // not put back into the layer behind the user's back.
        if (!ConfirmDataCleanup(kSelectionFile, kTracedSelectionColour, kTracedChecks)) return;
        work = kSelectionFile;
        colour = kTracedSelectionColour;
    } else {
        if (!PrepareCurrentLayer(kTracedChecks)) return;
        work = CurrentLayerFile();
        colour = CurrentLayerColor();
    }
    const bool selection = work == kSelectionFile;
    i32 resolution = 0, cleanup = 0;
    u8 mode = 0;
    if (!AskTracedSmoothing(resolution, mode, cleanup)) return;
    SaveUndoState(selection ? kUndoSelection : kUndoCurrentLayer);
    const f32 p = 25.4f / f32(resolution);
    CopyFileBlocks(work, kTracedKept, false);
    bool complete = true;
    if (cleanup == 0) {
        SnapPointsToGrid(work, 0, 0.001f);
    } else {
        RemoveDuplicateContours(work);
        complete = OptimiseTwoWays(work, p);
    }
    complete = complete && RestoreTracedCorners(work, kTracedResult, mode, p, 2) == kTracedOk;
    if (complete) {
        OptimiseAfterTracing(kTracedResult, mode, p);
        complete = !LastOptimiseCounts.failed && !KernelEscPressed();
        if (!complete) CamError = 1;
    }
    complete = complete && FinishTraced(work, colour, mode, p);
    if (complete && cleanup != 0) {
        complete = OptimiseTwoWays(work, p);
        TTracedRecord rec = ReadTracedRecord();
        const f32 stored = StoredResolution(rec);
        if (stored > 199.0f) {
            StoreResolution(rec, stored / 2.0f);
            WriteParamRecord(kTracedRecord, rec.bytes, sizeof rec.bytes);
        }
    }
    if (!complete) CopyFileBlocks(kTracedKept, work, false);
    EraseIfExists(kTracedKept);
    if (!selection) CountCurrentLayerRecords();
    RedrawScreen(2);
}

}  // namespace quor
