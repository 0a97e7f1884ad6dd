#include "cycles/MillingPathCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "cycles/ContourDirection.h"
#include "cycles/ContourMilling.h"
#include "cycles/ContourMillingDialog.h"
#include "cycles/InlayCommands.h"
#include "drawing/CornerRounding.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorCopies.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/Outlines.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathParams.h"
#include "toolpath/PointCleanup.h"
#include "toolpath/ToolTable.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr u8 kMillingPathToolMask = 31;
constexpr f32 kMillingPathHeaderValue = 50.0f;
constexpr i16 kMsgMillingPathTitle = 2100, kMsgMillingPathKind = 687, kMsgMillingPathFirst = 70;
constexpr i16 kMsgMillingPathSecond = 1756, kMsgMillingPathDelete = 2092, kMsgMillingPathStore = 2314;
constexpr i16 kMsgMillingPathTool = 2155;
constexpr std::array<i16, kMillingPathKinds> kMillingPathKindNames = {2093, 530, 2094, 2095, 2096, 2097, 2950, 0};
constexpr i16 kMsgMillingPathNotAvailable = 6000;  // "not available yet"
constexpr std::array<i16, kMillingPathMenuKinds> kMillingPathCaptions = {1050, 1313, 1723, 1314, 1315, 1316};
constexpr const char* kMillingPathPassesIn = "VekAR4.TMP";
constexpr const char* kMillingPathPassesOut = "VekAR10.TMP";
constexpr const char* kMillingPathOutlineIn = "VekAR3.TMP";
constexpr const char* kMillingPathOutlineOut = "VekAR2.TMP";
constexpr f32 kMillingPathSnap = 0.0001f;
constexpr i16 kMillingPathPassColour = 12;
constexpr u8 kMillingPathInnerSide = 1;

bool MillingPathAppend(const std::string& source) {
    const bool ok = TransferVectorFile(source, CurrentLayerFile(), kTransferDraw, CurrentLayerColor());
    CountCurrentLayerRecords();
    return ok;
}

bool MillingPathConcentric(const TCamCycleParams& p) {
    const f32 s = p.allowance, w = p.secondDistance;
    if (ConcentricPassCount(w, s) == 0) {
        ShowInfo(MessageText(kMsgMillingPathStepRefused, 39));
        CamError = 0;
        return false;
    }
    // The passes run inside the area of the contours: outer contours and
    // holes oriented by their nesting, the correction on the inner side.
    CreateEmptyFile(kMillingPathPassesIn);
    AppendContoursOriented(kCamInputFile, kMillingPathPassesIn, 0, 0, 1);
    ReverseContours(kMillingPathPassesIn, -1);
    const i32 sourceRecords = FileRecordCount(kMillingPathPassesIn);
    TPathParams rec7 = ReadPathParams();
    rec7.GL = kMillingPathInnerSide;
    OffsetRingsFromContours(kMillingPathPassesIn, kMillingPathPassesOut, rec7, kMillingPathPassColour, w, s);
    CamError = 0;
    // The kernel's output starts with the contours themselves: only the
    // passes go into the layer.
    const std::vector<TVectorRecord> rings = ReadWholeFile(kMillingPathPassesOut);
    const std::size_t skip = std::min(rings.size(), std::size_t(std::max(0, sourceRecords)));
    i32 channel = 0;
    CreateFileIfMissing(CurrentLayerFile());
    OpenChannel(CurrentLayerFile(), 1, channel, 2);
    if (channel != 0) {
        SeekChannelEnd(channel);
        ChannelBlockWrite(channel, rings.data() + skip, i32(rings.size() - skip));
        CloseChannel(channel);
    }
    SetDrawMode(kRopCopy, CurrentLayerColor());
    for (std::size_t k = skip; k < rings.size(); ++k) ViewDrawRecord(rings[k]);
    CountCurrentLayerRecords();
    CamError = 0;
    return true;
}

void MillingPathOutline(f32 d) {
    CopyVectorFile(kCamInputFile, kMillingPathOutlineIn);
    SnapPointsToGrid(kMillingPathOutlineIn, 0, kMillingPathSnap);
    OutlineVectorFile(kMillingPathOutlineIn, kMillingPathOutlineOut, 3, -d);
    MillingPathAppend(kMillingPathOutlineOut);
    CopyVectorFile(kMillingPathOutlineOut, kMillingPathOutlineIn);
}

// The corrected path at distance d (the side of the correction settings),
// rounded at the corners, into the layer.
bool MillingPathRounded(f32 d) {
    const TPathParams rec7 = ReadPathParams();
    CreateEmptyFile(kMillingPathPassesOut);
    CamError = 0;
    CorrectAndBuildPath(kCamInputFile, kMillingPathPassesOut, kMillingPathPassColour, d, d, rec7);
    if (CamError != 0) {
        ReportCamError();
        return false;
    }
    return MillingPathAppend(kMillingPathPassesOut);
}

// Kinds 1, 3, 4 and 6-8 write a path into the layer; 2 and 5 need offset
// operations this program does not have yet.
bool MillingPathKindBuilt(i16 kind) { return kind == 1 || kind == 3 || kind == 4 || (kind >= 6 && kind <= 8); }

}  // namespace

std::string MillingPathKindName(i16 kind) {
    if (kind < 1 || kind > kMillingPathKinds || kMillingPathKindNames[std::size_t(kind - 1)] == 0) return "   Error";
    std::string t = MessageText(kMillingPathKindNames[std::size_t(kind - 1)], 8);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

i32 ConcentricPassCount(f32 w, f32 s) {
    if (!(s > 0.001f) || s > w) return 0;
    return std::clamp<i32>(Round(f64(w) / f64(s)), 1, 100);
}

void MillingPathDialog(TCamCycleParams& params, TToolRecord& tool, u8& result) {
    ReadParamRecord(32, &params, i32(sizeof params));
    const i16 kind = params.millingPathKind;
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgMillingPathTool, 39), params.toolSlot, 'W', -1, 199, 8, 0);
    f[0].ToolFlags = 1;
    SetParamField(f[1], MessageText(kMsgTargetLayer, 29), params.targetLayer, 'L', 0, f32(LayerCount), 8, 0);
    SetParamField(f[2], MessageText(kMsgMillingPathKind, 39),
                  f32(kind >= 1 && kind <= kMillingPathMenuKinds ? kind : 1), 'A', 1, kMillingPathMenuKinds, 8, 0);
    NewPopupList(f[2].List);
    for (std::size_t k = 0; k < kMillingPathMenuKinds; ++k)
        f[2].List->Entries[k] = MessageText(kMillingPathCaptions[k], 39);
    const bool outline = kind == 6;
    SetParamField(f[3], MessageText(kMsgMillingPathFirst, 39), params.allowance, 'S', outline ? -99.99f : 0.01f,
                  99.99f, 8, 3);
    SetParamField(f[4], MessageText(kMsgMillingPathSecond, 39), params.secondDistance, 'S', 0.01f, 99.99f, 8, 3);
    SetParamField(f[5], MessageText(kMsgMillingPathDelete, 39), params.deleteSource == 'J' ? 1.0f : 0.0f, 'B', 0, 1,
                  5, 0);
    SetParamField(f[6], MessageText(kMsgMillingPathStore, 39), params.storeWithTool == 'J' ? 1.0f : 0.0f, 'B', 0, 1,
                  5, 0);
    const std::string title = MessageText(kMsgMillingPathTitle, 29) + MessageTextIndented(kMsgSettings, 29);
    result = 0;
    ParamDialog(title, f, 7, 5, 0, result);
    if (result != kMillingAccepted) {
        result = kMillingCancelled;
        return;
    }
    auto whole = [](f32 v) { return i16(std::lround(v)); };
    params.toolSlot = whole(f[0].Value);
    params.targetLayer = whole(f[1].Value);
    // Kinds 7 and 8 stay when the list was left on its first entry unchanged.
    const i16 chosen = whole(f[2].Value);
    if (!(kind > kMillingPathMenuKinds && chosen == 1)) params.millingPathKind = chosen;
    params.allowance = f[3].Value;
    params.secondDistance = f[4].Value;
    params.deleteSource = f[5].Value == 1.0f ? 'J' : 'N';
    params.storeWithTool = f[6].Value == 1.0f ? 'J' : 'N';
    // The distance of the outline alone may be negative.
    if (params.millingPathKind != 6 && params.allowance < 0.01f) params.allowance = 0.01f;
    if (params.storeWithTool == 'J') {
        // A form that ends as cancelled leaves record 32 as it was.
        if (params.toolSlot < 0) {
            result = kMillingCancelled;
            return;
        }
        GetTool(tool, std::clamp<int>(params.toolSlot, 0, 199));
        if (!CheckToolWithMessage(tool, kMillingPathToolMask)) {
            result = kMillingCancelled;
            return;
        }
        WriteParamRecord(32, &params, i32(sizeof params));
    } else {
        WriteParamRecord(32, &params, i32(sizeof params));
        params.toolSlot = -1;
    }
}

bool MakeMillingPath(const TCamCycleParams& p) {
    const f32 d = p.allowance;
    switch (p.millingPathKind) {
    case 1: MillingPathAppend(kCamInputFile); return false;
    case 3: return MillingPathConcentric(p);
    case 4: return MillingPathRounded(d);
    case 6: MillingPathOutline(d); return false;
    case 7: InlayOffsetToLayer(d); return true;
    case 8:
        RoundContourCorners(kCamInputFile, 10.0f, d);
        CountCurrentLayerRecords();
        return true;
    default: return false;
    }
}

void MillingPathCommand() {
    CamError = 0;
    if (FileRecordCount(kCamInputFile) <= 1) return;
    if (!ConfirmDataCleanup(kCamInputFile, kSelectionWorkColour, kCleanupFlagsMilling)) return;
    TCamCycleParams params{};
    TToolRecord tool{};
    u8 result = 0;
    MillingPathDialog(params, tool, result);
    if (result != kMillingAccepted) return;
    RunMillingPath(params, tool);
}

void RunMillingPath(const TCamCycleParams& params, const TToolRecord& tool) {
    // The offset frame (2) and the cornered offset (5) have no kernel yet:
    // say so rather than end without a path and without a word.
    if (!MillingPathKindBuilt(params.millingPathKind)) {
        const i16 kind = params.millingPathKind;
        const i16 caption = kind >= 1 && kind <= kMillingPathMenuKinds ? kMillingPathCaptions[std::size_t(kind - 1)]
                                                                       : kMsgMillingPathKind;
        ShowInfo(MessageText(caption, 39) + ": " + MessageText(kMsgMillingPathNotAvailable, 39));
        return;
    }
    SaveUndoState(kUndoSelection | kUndoAllLayers);
    const u8 remembered = CurrentLayer;
    const i16 target = i16(std::clamp<int>(params.targetLayer, 0, kMaxLayers - 1));
    CurrentLayer = u8(target);
    const i16 kind = params.millingPathKind;
    const bool pathComing = MillingPathKindBuilt(kind) &&
                            (kind != 3 || ConcentricPassCount(params.secondDistance, params.allowance) > 0);
    const bool block = params.storeWithTool == 'J' && params.toolSlot >= 0 && pathComing;
    TPathHeader header{};
    i32 start = -1, end = -1;
    if (block) {
        CreateFileIfMissing(CurrentLayerFile());
        i32 channel = 0;
        OpenChannel(CurrentLayerFile(), 1, channel, 2);
        if (channel != 0) {
            SeekChannelEnd(channel);
            BeginPathBlock(u16(target), channel, tool, kMillingPathHeaderValue, header, start, end);
            CloseChannel(channel);
        }
    }
    TExtent2D extent{};
    FileExtentBusy(kCamInputFile, true, extent);
    const bool redraw = MakeMillingPath(params);
    CamError = 0;
    i32 channel = 0;
    OpenChannel(CurrentLayerFile(), 1, channel, 2);
    if (channel != 0) {
        if (block && start >= 0) {
            SeekChannelEnd(channel);
            EndPathBlock(channel, extent, header, start, ChannelRecordCount(channel));
        }
        LayerRecordCounts[target] = ChannelRecordCount(channel);
        CloseChannel(channel);
    }
    CurrentLayer = remembered;
    if (params.deleteSource == 'N') {
        MergeSelection();
    } else {
        DrawVectorFile(kCamInputFile, kRopCopy, kGrey, 0);
        ClearSelection();
    }
    if (redraw) RedrawScreen(2);
}

}  // namespace quor
