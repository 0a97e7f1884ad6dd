#include "cycles/MillingPathCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "cycles/ContourDirection.h"
#include "cycles/ContourMilling.h"
#include "cycles/ContourMillingDialog.h"
#include "cycles/InlayCommands.h"
#include "drawing/ClosedAreas.h"
#include "drawing/CornerRounding.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorCopies.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/Outlines.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathJoining.h"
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
// "Take this offset?": the question after the cornered offset.
constexpr i16 kMsgMillingPathTakeOffset = 22002;
constexpr f32 kMillingPathRoundLimit = 3.14159265f, kMillingPathCornerLimit = 0.6283f;
constexpr const char* kMillingPathFrameCopy = "VekAR10.TMP";
constexpr const char* kMillingPathFrameOriented = "VekAR4.TMP";
constexpr const char* kMillingPathFrameRings = "VekAR3.TMP";
constexpr i32 kMillingPathNothingLeft = 100;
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

// The corrected path at distance d (the side of the correction settings)
// into the work file, drawn; false (the error reported) when it failed.
bool MillingPathCorrected(f32 d, f32 cornerLimit) {
    const TPathParams rec7 = ReadPathParams();
    CreateEmptyFile(kMillingPathPassesOut);
    CamError = 0;
    CorrectAndBuildPath(kCamInputFile, kMillingPathPassesOut, kMillingPathPassColour, d, d, rec7, cornerLimit);
    if (CamError != 0) {
        if (CamError > 0) ReportCamError();
        CamError = 0;
        return false;
    }
    return true;
}

bool MillingPathRounded(f32 d) {
    return MillingPathCorrected(d, kMillingPathRoundLimit) && MillingPathAppend(kMillingPathPassesOut);
}

// The records of the frame clearing that go into the layer: the pass
// markers and the boundary itself (its centre line would cut beyond the
// area) are left out.
std::vector<TVectorRecord> MillingPathFrameRecords(const std::string& rings, i32 firstRing, i32 boundaryRecords) {
    const std::vector<TVectorRecord> all = ReadWholeFile(rings);
    std::vector<TVectorRecord> out;
    out.reserve(all.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
        const i64 at = i64(k);
        if (at > firstRing && at <= i64(firstRing) + boundaryRecords) continue;
        if (all[k].kind == kPassMarkerKind) continue;
        out.push_back(all[k]);
    }
    return out;
}

void MillingPathWriteDrawn(const std::vector<TVectorRecord>& recs) {
    i32 channel = 0;
    CreateFileIfMissing(CurrentLayerFile());
    OpenChannel(CurrentLayerFile(), 1, channel, 2);
    if (channel != 0) {
        SeekChannelEnd(channel);
        ChannelBlockWrite(channel, recs.data(), i32(recs.size()));
        CloseChannel(channel);
    }
    SetDrawMode(kRopCopy, CurrentLayerColor());
    for (const TVectorRecord& r : recs) ViewDrawRecord(r);
    CountCurrentLayerRecords();
}

// The clearing between the contours and the boundary: the first ring at d
// outside the contours (inside their holes), then rings every d from the
// contours and from the boundary until the area is used up.
bool MillingPathFrameClearing(f32 d) {
    CopyVectorFile(kCamInputFile, kMillingPathFrameCopy);
    // Outer contours counter-clockwise and holes clockwise: the right side
    // of travel (side 1) is the area to clear.
    CreateEmptyFile(kMillingPathFrameOriented);
    AppendContoursOriented(kMillingPathFrameCopy, kMillingPathFrameOriented, 0, 0, 1);
    TPathParams rec7 = ReadPathParams();
    rec7.GL = kMillingPathInnerSide;
    TExtent2D box{};
    FileExtentBusy(kCamInputFile, true, box);
    box.min.x -= d;
    box.min.y -= d;
    box.max.x += d;
    box.max.y += d;
    UnionExtent(box, LayoutLimits, box);
    const std::string frame = FrameFileName(ViewOptions);
    const i32 boundaryRecords = frame.empty() ? 5 : FileRecordCount(frame);
    const i16 colour = CurrentLayerColor();
    const f32 k = CorrectionTolerance(box, d);
    CamError = 0;
    RadiusCorrectFile(kMillingPathFrameOriented, rec7.GL, k, f32(rec7.A2 * kDegToRad), kMillingPathCornerLimit);
    CreateEmptyFile(kMillingPathFrameRings);
    if (CamError <= 0) {
        CamError = 0;
        BuildPathRetry(kMillingPathFrameOriented, kMillingPathFrameRings, rec7.GL, k, d, colour, 1);
    }
    const i32 firstRing = FileRecordCount(kMillingPathFrameRings);
    if (CamError == 0) OffsetPocket(kMillingPathFrameRings, frame, 0, colour, box, rec7, d, d, d, k);
    // Nothing left to clear is the normal end of the rings.
    if (CamError == kMillingPathNothingLeft) CamError = 0;
    if (CamError != 0) {
        if (CamError > 0) ReportCamError();
        CamError = 0;
        return false;
    }
    const std::vector<TVectorRecord> recs = MillingPathFrameRecords(kMillingPathFrameRings, firstRing, boundaryRecords);
    if (recs.empty()) return false;
    MillingPathWriteDrawn(recs);
    return true;
}

// Kinds 1..8 make a path; any other kind makes none.
bool MillingPathKindBuilt(i16 kind) { return kind >= 1 && kind <= kMillingPathKinds; }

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

bool CornerOffsetPathToLayer(f32 d) {
    if (!MillingPathCorrected(d, kMillingPathCornerLimit)) return false;
    // Its own join: the corrected pieces become closed chains again.
    JoinContoursQuietly(kMillingPathPassesOut);
    CamError = 0;
    DrawVectorFile(kMillingPathPassesOut, kRopCopy, CurrentLayerColor(), 0);
    bool take = false;
    AskMessage(kMsgMillingPathTakeOffset, take);
    if (!take) return false;
    return MillingPathAppend(kMillingPathPassesOut);
}

bool OffsetFramePathToLayer(u8 flags, f32 d) {
    if ((flags & kOffsetFrameClearing) != 0) return MillingPathFrameClearing(d);
    if (!MillingPathCorrected(d, kMillingPathRoundLimit)) return false;
    CopyVectorFile(kMillingPathPassesOut, kMillingPathFrameCopy);
    if ((flags & kOffsetFrameWithSource) != 0) MillingPathAppend(kCamInputFile);
    return MillingPathAppend(kMillingPathPassesOut);
}

bool MakeMillingPath(const TCamCycleParams& p) {
    const f32 d = p.allowance;
    switch (p.millingPathKind) {
    case 1: MillingPathAppend(kCamInputFile); return false;
    case 2: return OffsetFramePathToLayer(kOffsetFramePathFlags, d);
    case 3: return MillingPathConcentric(p);
    case 4: return MillingPathRounded(d);
    case 5: return CornerOffsetPathToLayer(d);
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
    // A path refused on the way (a cornered offset not taken, a failed
    // correction) leaves no block behind: an empty one would export as a
    // tool change without a cut.
    if (block && start >= 0 && FileRecordCount(CurrentLayerFile()) <= start + kPathHeaderRecords) {
        std::vector<TVectorRecord> kept = ReadWholeFile(CurrentLayerFile());
        kept.resize(std::min(kept.size(), std::size_t(start)));
        CreateEmptyFile(CurrentLayerFile());
        if (!kept.empty()) WriteRecordsAside(CurrentLayerFile(), i32(sizeof(TVectorRecord)), kept.data(), i64(kept.size()), true);
        start = -1;
    }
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
