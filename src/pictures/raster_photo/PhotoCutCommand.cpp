/*
 * Turns the working relief into hatched grey levels written as one tool path block.
 * PhotoCutCommand asks for the settings and the tool, then PhotoCutRun slices the inverted relief
 * into one contour file per level, restores the relief, and hatches the levels into
 * WLayerTmpName(0) between BeginPhotoPath and EndPhotoPath. The steps pass their data on through
 * these named work files. CamError is the shared signal: a cancelled dialog or a failed step sets
 * it, and the next stage tests it before going on.
 */
#include "pictures/raster_photo/PhotoCutCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "drawing/RedrawCommands.h"
#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/Progress.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/view/ViewDraw.h"
#include "pictures/scan/ContourTracers.h"
#include "pictures/scan/RasterNeighbourhood.h"
#include "pictures/scan/ScanPictures.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefSlices.h"
#include "toolpath/CamErrors.h"
#include "toolpath/Hatching.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr u8 kPhotoDialogCancel = 3;
constexpr i16 kPhotoDegreesHalfTurn = 180;
// ReliefIoState of a relief file the check refuses (reported with text 58).
constexpr i16 kPhotoReliefDamaged = 2;

std::string PhotoMsg(i16 n) { return MessageText(n, -39); }

// The work relief as the slicer reads it.
std::string PhotoWorkRelief() {
    std::string work;
    WorkReliefName(work);
    return work;
}

void PhotoEmpty(const std::string& name) { CreateEmptyFile(name); }

}  // namespace

// Field numbers tie the two halves together: f[n] must be read back as the setting it was filled
// from. Cancel leaves p as it was and sets CamError to 1, on which PhotoCutCommand stops.
void PhotoCutDialog(TPhotoCutParams& p) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], PhotoMsg(kMsgPhotoLevels), f32(p.LevelCount), 'I', 1, kPhotoLevelsMax, 8, 0);
    SetParamField(f[1], PhotoMsg(kMsgPhotoDensity), p.DensityValue, 'R', kPhotoFactorMin, kPhotoFactorMax, 8, 3);
    SetParamField(f[2], PhotoMsg(kMsgPhotoSpacing), p.SpacingValue, 'R', kPhotoFactorMin, kPhotoFactorMax, 8, 3);
    SetParamField(f[3], PhotoMsg(kMsgPhotoEndGap), p.EndGapPercent, 'R', 0, 100, 8, 3);
    SetParamField(f[4], PhotoMsg(kMsgPhotoAngle), f32(p.AngleMode), 'I', kPhotoAngleMin, kPhotoAngleMax, 8, 0);
    SetParamField(f[5], PhotoMsg(kMsgPhotoDirections), f32(p.DirectionCount), 'I', 1, kPhotoDirectionsMax, 8, 0);
    SetParamField(f[6], PhotoMsg(kMsgPhotoJoin), p.JoinLines == 'J' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(f[7], PhotoMsg(kMsgPhotoOutlines), p.AddOutlines == 'J' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    if (ParamDialogPlain(PhotoMsg(kMsgPhotoCutTitle), f, 8) == kPhotoDialogCancel) {
        CamError = 1;
        return;
    }
    p.LevelCount = i16(Round(f[0].Value));
    p.DensityValue = f[1].Value;
    p.SpacingValue = f[2].Value;
    p.EndGapPercent = f[3].Value;
    p.AngleMode = i16(Round(f[4].Value));
    p.DirectionCount = i16(Round(f[5].Value));
    p.JoinLines = Round(f[6].Value) == 1 ? 'J' : 'N';
    p.AddOutlines = Round(f[7].Value) == 1 ? 'J' : 'N';
    ClampPhotoCutParams(p);
    StorePhotoCutParams(p);
}

// The tool travels in slot 0 of a temporary table whose other slots hold initial records. Cancel
// leaves p.PhotoTool alone and sets CamError to 1.
void ChoosePhotoCutTool(TPhotoCutParams& p) {
    TToolTable table{};
    for (int slot = 0; slot < kToolSlots; ++slot) InitToolRecord(table.slots[slot], LayerColor(i16(slot)));
    table.slots[0] = p.PhotoTool;
    i16 index = 0;
    if (ChooseToolFrom(PhotoMsg(kMsgPhotoToolTitle), table, index, kToolSlots - 1, 0))
        p.PhotoTool = table.slots[0];
    else
        CamError = 1;
    ClearKeyBuffer();
}

void DrawLevelContours(i16 colour) { DrawVectorFile(kPhotoLevelTrace, kRopCopy, colour, 0); }

// Slices the relief at level into the scan bitmap, traces its outlines and keeps them under
// levelFile. A level with no area or fewer than 4 trace records returns early without a file,
// which HatchAllLevels takes as an empty level.
void SliceLevelContours(i16 colour, const TReliefHeader& header, const TExtent3D& extent, const std::string& levelFile,
                        f32 level) {
    CamError = 0;
    const i16 c = std::clamp<i16>(colour, 0, 255);
    if (SliceReliefToBitmap(PhotoWorkRelief(), ScanRasterPath(), false, level) <= 0) return;
    if (CamError >= 1 || !ScanDataPresent()) return;
    ErodeScanBitmap();
    if (CamError > 0) return;
    const f32 dx = header.dx, dy = header.dy;
    TraceScanContours(0, 0, false, dx, dy, extent.min.x - 3.0f * dx, extent.min.y - 2.0f * dy, kPhotoLevelTrace);
    if (CamError > 0 || FileRecordCount(kPhotoLevelTrace) < 4) return;
    DrawLevelContours(c);
    EraseIfExists(levelFile);
    RenameIfExists(kPhotoLevelTrace, levelFile);
    PhotoEmpty(kPhotoLevelTrace);
}

// For each level and direction the source file is filled anew with the level's contours and those
// of the next level, hatched, and the lines added to WLayerTmpName(0). It relies on the level
// files of PhotoCutRun and on the block BeginPhotoPath has opened.
void HatchAllLevels(const TPhotoCutParams& p, const TPhotoLevelTables& t, const TReliefHeader& header,
                    const TExtent3D& extent) {
    (void)header;
    (void)extent;
    THatchParams prepared{};
    prepared.boundsFromData = 1;
    prepared.linkSegments = p.JoinLines == 'J' ? 1 : 0;
    prepared.blockWise = 1;
    prepared.oneWay = 0;
    const i32 n = std::clamp<i32>(p.LevelCount, 1, kPhotoLevelsMax);
    const i32 k = p.DirectionCount;
    const std::string target = WLayerTmpName(0);
    ProgressBegin(n);
    for (i32 i = 1; i <= n; ++i) {
        ProgressShow(i);
        const std::string level = PhotoLevelFileName(i16(i));
        // A level that traced to nothing has no file and no area.
        if (FileRecordCount(level) <= 0) continue;
        const std::string next = i < n ? PhotoLevelFileName(i16(i + 1)) : std::string();
        const f32 spacing = t.SpacingPerLevel[i];
        if (k >= 1 && k <= kPhotoDirectionsMax)
            for (i32 j = 0; j < k && CamError == 0; ++j) {
                THatchParams h = prepared;
                h.spacing = spacing;
                // The gap at the line ends is a percentage of the spacing: 0.4 with EndGapPercent
                // 25 gives 0.1.
                h.inset = spacing * p.EndGapPercent / 100.0f;
                // A hatch line turned by 180 degrees has the same direction again, so the
                // directions share a half turn: three of them from 45 give 45, 105 and 165.
                const f64 degrees = f64(t.AnglePerLevel[i]) + f64(j) * kPhotoDegreesHalfTurn / k;
                h.angle = f32(degrees * kPi / 180.0);
                TransferVectorFile(level, kPhotoHatchSource, kTransferReplace | kTransferDraw, kPhotoHatchColour);
                if (!next.empty() && FileRecordCount(next) > 0)
                    TransferVectorFile(next, kPhotoHatchSource, kTransferDraw, kPhotoHatchColour);
                u8 error = 0;
                HatchQ2R(kPhotoHatchSource, kPhotoHatchLines, kPhotoHatchColour, h, error);
                // Hatching errors are moved up by 20, so error 3 becomes CamError 23; it ends the
                // direction loop here and the level loop below.
                if (error != 0)
                    CamError = i32(error) + 20;
                else
                    TransferVectorFile(kPhotoHatchLines, target, kTransferDraw, kPhotoHatchColour);
            }
        if (CamError != 0) break;
        if (p.AddOutlines == 'J') TransferVectorFile(level, target, 0, 0);
    }
}

void BeginPhotoPath(const TToolRecord& tool, TPhotoPathBlock& block) {
    i32 channel = 0;
    block = TPhotoPathBlock{};
    OpenChannel(WLayerTmpName(0), 2, channel, 2);
    if (channel == 0) return;
    i32 start2 = -1;
    BeginPathBlock(0, channel, tool, kPhotoPathKind, block.header, block.start, start2);
    CloseChannel(channel);
}

void EndPhotoPath(const TExtent3D& extent, TPhotoPathBlock& block) {
    // A start below zero means that BeginPhotoPath opened no block, so there is nothing to close.
    if (block.start < 0) return;
    i32 channel = 0;
    OpenChannel(WLayerTmpName(0), 1, channel, 2);
    if (channel == 0) return;
    // The block ends after the last record, so this must run when all hatch lines have been added.
    // The extent written is that of the relief, not of the lines.
    SeekChannelEnd(channel);
    TExtent2D e{};
    e.min.kind = 1;
    e.min.x = extent.min.x;
    e.min.y = extent.min.y;
    e.max.kind = 5;
    e.max.x = extent.max.x;
    e.max.y = extent.max.y;
    EndPathBlock(channel, e, block.header, block.start, ChannelRecordCount(channel));
    CloseChannel(channel);
}

// False means the run was refused before the relief was moved. A failure while slicing still gives
// true with CamError set, so that PhotoCutCommand redraws and reports it.
bool PhotoCutRun(const TPhotoCutParams& params) {
    TPhotoCutParams p = params;
    ClampPhotoCutParams(p);
    // Hatch lines are added to WLayerTmpName(0) without replacing it, so content left from an
    // earlier run would end up in the new path.
    for (int n = 0; n < 16; ++n) EraseIfExists(WLayerTmpName(n));
    // A damaged working relief would not come back from its backup: it is
    // refused before it moves.
    if (CheckReliefFile(PhotoWorkRelief()) != TReliefCheck::Ok) {
        ReliefIoState = kPhotoReliefDamaged;
        ReportReliefResult(TakeReliefResult());
        return false;
    }
    TReliefHeader header{};
    ReadWorkReliefHeader(header);
    TExtent3D extent{};
    ReliefHeaderExtent(header, extent, false);
    const i32 n = p.LevelCount;
    const f32 zmin = extent.min.value, zmax = extent.max.value;
    const f32 step = (zmax - zmin) / f32(n);
    // A flat picture has no grey levels: refused before the relief moves.
    if (header.zmax <= header.zmin || !(step > 0.0f) || !std::isfinite(step)) {
        ShowErrorNumber(kMsgPhotoFlat);
        return false;
    }
    RenameReliefToBak();
    const std::string work = PhotoWorkRelief();
    std::string bak;
    WorkReliefBakName(bak);
    // From here the working relief is only RELAR0.BAK: every way on passes
    // the restore below.
    TransformReliefRows(bak, work, kInvertHeights);
    if (CamError == 0) RescanReliefRange(work);
    if (CamError == 0) {
        // Each level lies in the middle of its band: heights from -8 to 0 with 4 levels give a
        // step of 2 and cuts at -1, -3, -5 and -7.
        f32 level = zmax - step / 2.0f;
        ProgressBegin(n);
        // At most N levels, whatever the rounding of the level heights.
        for (i32 i = 1; i <= n; ++i) {
            ProgressShow(i);
            SliceLevelContours(i16(LayerColor(i16(i))), header, extent, PhotoLevelFileName(i16(i)), level);
            level -= step;
            if (!(level >= zmin) || CamError > 0) break;
        }
    }
    // Comes before the error test so that a failed slice also gets its relief back.
    RestoreReliefFromBak();
    if (CamError != 0) {
        for (i32 i = 1; i <= n; ++i) EraseIfExists(PhotoLevelFileName(i16(i)));
        return true;
    }
    TPhotoPathBlock block;
    // The block must be open before the first hatch line is added and closed after the last. The
    // level files go at the very end because the hatching reads them, each one also as the
    // neighbour of the level before.
    BeginPhotoPath(p.PhotoTool, block);
    TPhotoLevelTables tables{};
    FillPhotoLevelTables(p, tables);
    HatchAllLevels(p, tables, header, extent);
    PhotoEmpty(ScanRasterPath());
    PhotoEmpty(kPhotoLevelTrace);
    EraseIfExists(kPhotoHatchSource);
    EraseIfExists(kPhotoHatchLines);
    EndPhotoPath(extent, block);
    for (i32 i = 1; i <= n; ++i) EraseIfExists(PhotoLevelFileName(i16(i)));
    return true;
}

bool PhotoCutCommand() {
    if (!CheckReliefPresent()) return false;
    CamError = 0;
    TPhotoCutParams p{};
    LoadPhotoCutParams(p);
    PhotoCutDialog(p);
    if (CamError != 0) return false;
    ChoosePhotoCutTool(p);
    if (CamError != 0) return false;
    // The dialog stored the settings before the tool was chosen; this second store adds the tool.
    StorePhotoCutParams(p);
    if (!PhotoCutRun(p)) return false;
    Redraw(std::string(), 4);
    ReportCamError();
    RestoreToolBar();
    return true;
}

}  // namespace quor
