/*
 * Takes the contour-clearing command from its dialog to a finished path block in the target layer.
 * ContourMillCommand loads the current layer's entry, fixes some of its fields, tries the input,
 * lets ContourMillDialog edit the entry and stores it before ContourMillRun starts. The run hands
 * its data on through work files: joined input, oriented input, block, optional depth passes, then
 * the target layer's file. Stages signal failure through the shared CamError, which is tested and
 * cleared between them. The run also switches the global CurrentLayer to the target while the
 * block is built.
 */
#include "clearing/ContourMillCommand.h"

#include <algorithm>
#include <array>
#include <vector>
#include <cmath>
#include <string>

#include "clearing/ContourMill.h"
#include "cycles/ContourDirection.h"
#include "drawing/ClosedAreas.h"
#include "drawing/DataCheckDialog.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/LayerColors.h"
#include "foundation/view/ViewFurniture.h"
#include "toolpath/DepthPasses.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/PathJoining.h"
#include "toolpath/ToolTable.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"

namespace quor {

namespace {

// The strategy list of the dialog (entries of 12 characters): the two line
// strategies by message text, then the other strategies by their names.
constexpr i16 kMsgMillLines = 32661, kMsgMillLinesOneWay = 32662;
// The order is fixed by the strategy numbers: entry k lands in list row k + 2, and row n stands
// for strategy n + 1. So "iKontSpirale" (k = 2) is row 4 and strategy 5.
constexpr const char* kMillStrategyNames[6] = {"iBahnPRadius", "iBahnPDurchm", "iKontSpirale",
                                               "iKreisSpiral", "iMorphWirbel", "Umek Automat"};

void MillDialogPicture(TParamField& f, const char* name, i16 w, i16 h) {
    f.PictureName = name;
    f.PictureWidth = w;
    f.PictureHeight = h;
}

// The clearing reuses VekAR1.TMP for its corrected contours, so the joined input must be copied to
// VekArZw.TMP before it starts.
const std::string kMillRunInput = "VekAR1.TMP";
// The depth passes' result.
const std::string kMillRunPasses = "VekAR2.TMP";

}  // namespace

std::string ModeListText(i32 mode) {
    if (mode != 1 && mode != 2) return "   Error";
    return PadLeft(MessageText(i16(mode == 1 ? kMsgMillRaised : kMsgMillRecessed), 8), 8);
}

bool ContourMillDialog(TClearingLayerSettings& entry) {
    const f32 layer = f32(CurrentLayer);
    const std::string title = std::string(kMillDialogTitle) + MessageTextIndented(i16(kMsgSettings), 29);
    for (;;) {
        // The fields are rebuilt from the entry on each round, so a round that ends with neither 3
        // nor 8 loses what was typed in it.
        std::array<TParamField, kParamOutputRecord> f{};
        // Both limits are the current layer, which leaves no other value in range.
        SetParamField(f[0], MessageText(i16(kMsgMillToolOfLayer), 39), layer, 'W', layer, layer, 12, 0);
        MillDialogPicture(f[0], "CAM_Werkzeug.GIF", 200, 120);
        SetParamField(f[1], MessageText(i16(kMsgMillTargetLayer), 39), f32(entry.targetLayer), 'L', 0,
                      f32(LayerCount), 12, 0);
        MillDialogPicture(f[1], "CAM_LayerauswKl.GIF", 203, 120);
        SetParamField(f[2], MessageText(i16(kMsgMillSide), 39), f32(entry.orientation), 'A', 1, 2, 12, 0);
        NewPopupList(f[2].List);
        f[2].List->Entries[0] = "    " + ModeListText(1);
        f[2].List->Entries[1] = "    " + ModeListText(2);
        MillDialogPicture(f[2], "CAM_erh-vert_200x92.GIF", 200, 92);
        SetParamField(f[3], MessageText(i16(kMsgMillStrategy), 39), f32(entry.strategy), 'A', 1, 8, 12, 0);
        NewPopupList(f[3].List);
        f[3].List->Entries[0] = MessageText(kMsgMillLines, -kMessageTextLength);
        f[3].List->Entries[1] = MessageText(kMsgMillLinesOneWay, -kMessageTextLength);
        for (int k = 0; k < 6; ++k) f[3].List->Entries[std::size_t(k + 2)] = kMillStrategyNames[k];
        MillDialogPicture(f[3], "UmekAbraeumverf7.GIF", 248, 144);
        SetParamField(f[4], MessageText(i16(kMsgMillDepthPasses), 39), entry.depthPasses == 'J' ? 1.0f : 0.0f, 'C',
                      0, 1, 5, 0);
        MillDialogPicture(f[4], "_SchichtEd1", 250, 62);
        SetParamField(f[5], MessageText(i16(kMsgMillPassDepth), 39), entry.passDepth, 'S', 0.001f, 9999.0f, 12, 3);
        MillDialogPicture(f[5], "_SchichtEd1", 250, 62);
        u8 result = 0;
        ParamDialog(title, f, 6, 0, 0, result);
        if (result == 3) return false;
        if (result != 8) continue;
        const i32 target = i32(std::lround(f[1].Value));
        const i16 mode = i16(std::lround(f[2].Value));
        const i16 strategy = i16(std::lround(f[3].Value));
        // The entry takes the values before they are checked, so a refused choice reappears in the
        // next round for correction. A cancel after that leaves them in the entry, and the caller
        // must then discard it.
        entry.targetLayer = i16(target);
        entry.orientation = mode;
        entry.strategy = strategy;
        entry.depthPasses = f[4].Value > 0.5f ? 'J' : 'N';
        entry.passDepth = f[5].Value;
        if (target == CurrentLayer) {
            ShowError(MessageText(i16(kMsgMillSameLayer), 39));
            continue;
        }
        if ((strategy == 5 || strategy == 6) && mode == 1) {
            ShowError(MessageText(i16(kMsgMillSpiralRaised1), 39) + "\n" +
                      MessageText(i16(kMsgMillSpiralRaised2), 39));
            continue;
        }
        return true;
    }
}

// ---- The run -----------------------------------------------------------------------------------------------

bool ContourMillRun(const TClearingLayerSettings& entry) {
    CamError = 0;
    const u8 current = CurrentLayer;
    TClearingLayerSettings s = entry;
    ClampClearingSettings(s);
    const i32 target = s.targetLayer;
    if (target < 0 || target > LayerCount) return false;
    // Only this local copy of the depth block gets the layer's pass settings; it is used again
    // when the depth passes are built.
    TParamRecord0 depthBlock = ReadRecord0();
    TDepthPassParams p = DepthPassFields(depthBlock);
    p.mirrorDepth = 0.0f;
    p.passDepth = s.passDepth;
    p.rampAngle = s.rampAngle;
    p.order = s.passOrder;
    p.division = s.passDivision;
    PutDepthPassFields(depthBlock, p);

    MergeSelection();
    if (!ConfirmDataCleanup(CurrentLayerFile(), i16(CurrentLayerColor()), 7)) return false;
    PrepareCamInput();
    if (CamError != 0) {
        CamError = 0;
        RedrawScreen(2);
        return false;
    }
    JoinInRounds(kMillRunInput, 1, 0, 1.0f, 0.01f);
    // The split is skipped when the join failed, and one report below serves both steps.
    if (CamError == 0) SplitClosedContours(kMillBoundary, kMillRunInput, kMillRunPasses, 0);
    if (CamError != 0) {
        ReportCamError();
        CamError = 0;
        return false;
    }
    if (CheckPathCrossings(kMillRunInput, false, true, false)) {
        CamError = 0;
        return false;
    }
    // The oriented contours are appended, so leftovers of an earlier run would otherwise be
    // cleared along with the new ones.
    MakeEmptyFile(kMillOrientedInput);
    MakeEmptyFile(kMillBlockFile);
    AppendContoursOriented(kMillRunInput, kMillOrientedInput, 0, 1, 0);

    TToolRecord tool{};
    GetTool(tool, current);
    if (!CheckToolWithMessage(tool, 31)) return false;
    // The tool was read for the source layer before this switch. From here on failures only clear
    // ok instead of returning, because the end of the function must restore CurrentLayer and empty
    // the work files.
    CurrentLayer = u8(target);

    // The block is built in VekAR12.TMP; the target layer gets it only when
    // the clearing succeeded.
    TPathHeader header{};
    BuildPathHeader(u16(target), tool, header, kPathKindClearing);
    // The header goes in first to hold its place; the extent and the record count are known only
    // after the clearing.
    bool ok = WriteRecordsAside(kMillBlockFile, sizeof(TVectorRecord), &header[0], kPathHeaderRecords, false);
    TContourMillContext ctx = ContourMillContextFor(s, tool);
    ctx.frame = FrameFileName(ViewOptions);
    TExtent2D extent{};
    if (ok) ContourMillPaths(ctx, extent, i16(LayerColor(i16(target))), kMillBlockFile);
    if (ok && CamError != 0) {
        ReportCamError();
        ok = false;
    }
    std::vector<TVectorRecord> block;
    // A block no longer than its header contains no passes and counts as a failure.
    ok = ok && ReadWholeFile(kMillBlockFile, block) && block.size() > std::size_t(kPathHeaderRecords);
    if (ok) {
        // The size is taken before the closing record header[12] is added, so the count passed on
        // leaves that record out. The first four header records then replace those already in the
        // block.
        CompletePathHeader(header, extent, 0, i32(block.size()));
        std::copy(&header[0], &header[0] + 4, block.begin());
        block.push_back(header[12]);
        ok = WriteRecordsAside(kMillBlockFile, sizeof(TVectorRecord), block.data(), i64(block.size()), false);
    }
    std::string result = kMillBlockFile;
    if (ok && s.depthPasses == 'J') {
        // Passes cancelled or failed: the single-depth block stays the result.
        bool cancelled = false;
        if (BuildDepthPasses(kMillBlockFile, tool, depthBlock, cancelled)) result = kMillRunPasses;
        CamError = 0;
    }
    if (ok) {
        CorrIoState = 0;
        std::vector<TVectorRecord> path;
        // The last argument is true only here: the block is added behind the target layer's
        // existing records, while the work files above are written anew.
        ok = ReadWholeFile(result, path) &&
             WriteRecordsAside(LayerTmpName(target), sizeof(TVectorRecord), path.data(), i64(path.size()), true);
    }
    MakeEmptyFile(kMillBlockFile);
    MakeEmptyFile(kMillOrientedInput);
    CurrentLayer = current;
    CamError = 0;
    return ok;
}

void ContourMillCommand() {
    TClearingLayerSettings entry = ReadClearingEntry(CurrentLayer);
    // These values replace whatever the layer had stored, and they are saved with the entry after
    // the dialog.
    entry.allowance = 0.0f;
    entry.machiningKind = 1;
    entry.mirrorDepth = 0.0f;
    entry.areaClearing = 1;
    CamError = 0;
    // Trying the input here ends the command before the dialog when it cannot be used; the run
    // gathers it again for itself.
    MergeSelection();
    PrepareCamInput();
    if (CamError != 0) {
        CamError = 0;
        RedrawScreen(2);
        return;
    }
    const std::string layerFile = CurrentLayerFile();
    // The box only informs and the command goes on after it. A layer of exactly 5000 records does
    // not get it, one of 5001 does.
    if (FileExistsWild(layerFile) && FileRecordCount(layerFile) > kMillLargeLayer)
        ShowInfo(MessageText(i16(kMsgMillLarge1), 39) + "\n" + MessageText(i16(kMsgMillLarge2), 39) + "\n" +
                 MessageText(i16(kMsgMillLarge3), 39));
    if (!ContourMillDialog(entry)) return;
    // A cancelled dialog never gets here, so it changes neither the stored entry nor the undo
    // state. The entry stays stored even if the run fails.
    WriteClearingEntry(CurrentLayer, entry);
    // The undo state must be saved before the run and cover all layers, since the run writes to a
    // layer other than the current one.
    SaveUndoState(TUndoParts(kUndoSelection | kUndoAllLayers | kUndoTextStore));
    ContourMillRun(entry);
    CountLayerRecordsOf(entry.targetLayer);
    RedrawScreen(2);
    // The run reports its own errors and returns with CamError at 0, so only an error raised after
    // it can show here.
    if (CamError > 0) ReportCamError();
}

}  // namespace quor
