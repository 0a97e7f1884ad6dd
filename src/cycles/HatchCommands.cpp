// Sections: shared pieces (records, the block writer); command 50; the
// laser tool and command 710.
#include "cycles/HatchCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cycles/ContourDirection.h"
#include "cycles/ContourMilling.h"
#include "cycles/ContourThinning.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Raster.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/Q2RFiles.h"
#include "toolpath/RegionHatching.h"
#include "toolpath/ToolTable.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kHatchRedrawMode = 2;
constexpr u8 kHatchFormAccepted = 8, kHatchFormCancelled = 3;
constexpr i16 kHatchFormPlacement = 5;
constexpr f32 kHatchHeaderValue = 60.0f;
constexpr u8 kHatchToolMask = 31;
constexpr i16 kMsgHatchTitle = 138, kMsgHatchSpacing = 139, kMsgHatchSafety = 140, kMsgHatchFormAngle = 141,
              kMsgHatchBlockWise = 142, kMsgHatchConnect = 1929, kMsgHatchInside = 2090, kMsgHatchBidirectional = 2222,
              kMsgHatchCopyContours = 2091, kMsgHatchStoreWithTool = 2314, kMsgHatchTool = 2155, kMsgHatchLayer = 1423,
              kMsgHatchSafetyAsk1 = 84, kMsgHatchSafetyAsk2 = 85;
constexpr i16 kMsgLaserTitle = 2393, kMsgLaserSet = 3273, kMsgLaserAllowance = 3274, kMsgLaserSide = 1480,
              kMsgLaserDeleteSource = 2092, kMsgLaserSpacing = 3272, kMsgLaserDirections = 2394,
              kMsgLaserRaised = 22800, kMsgLaserRecessed = 22801;
// Work files of the laser run.
constexpr const char* kLaserOrientedFile = "VekArZw.TMP";
constexpr const char* kLaserContourFile = "VekAR3.TMP";
constexpr const char* kLaserBuiltFile = "VekAR8.TMP";
constexpr f32 kLaserCornerLimit = 0.6283f;
constexpr i32 kLaserNameLength = 40;

using THatchFields = std::array<TParamField, kParamOutputRecord>;

void HatchPicture(TParamField& f, const char* name, i16 w, i16 h) {
    f.PictureName = name;
    f.PictureWidth = w;
    f.PictureHeight = h;
}

f32 HatchYes(bool on) { return on ? 1.0f : 0.0f; }
// The form carries a tick as 0 or 1 in a float; the threshold of 0.5 avoids an exact comparison.
bool HatchSet(f32 v) { return v > 0.5f; }

// Sets CamError to 0, so an error has to be reported before this call, and a state meant for the
// caller has to be set after it.
void EndHatchRun() {
    ClearPromptArea();
    CamError = 0;
    RedrawScreen(kHatchRedrawMode);
}

// The 9-byte records of a file as 13-byte records (value 0).
std::vector<TVectorRecord> HatchLoadQ2R(const std::string& name) {
    std::vector<u8> bytes;
    std::vector<TVectorRecord> out;
    // A file that cannot be read gives an empty list, so callers look at the hatcher's error code
    // before they load its output.
    if (!ReadWholeFile(name, i32(sizeof(TQ2RRecord)), bytes)) return out;
    // The division drops an incomplete record at the end of the file.
    const std::size_t n = bytes.size() / sizeof(TQ2RRecord);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        TQ2RRecord r;
        // Copied out byte by byte because a 9-byte step gives no alignment that a record pointer
        // could rely on.
        std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
        out.push_back(MakeRecord(r.kind, r.x, r.y));
    }
    return out;
}

// Only the coordinates of kinds 10, 11, 12 and 27 count towards the extent; other records pass
// without widening it.
void HatchWiden(TExtent2D& e, const std::vector<TVectorRecord>& recs) {
    for (const TVectorRecord& r : recs)
        if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 27) WidenExtent(e, r.x, r.y);
}

// Appends the records to the layer's file, inside a path block with the
// tool when withHeader, and refreshes the layer's record count.
void AppendHatchBlock(i16 layer, const TToolRecord& tool, bool withHeader, const std::vector<TVectorRecord>& recs,
                      const TExtent2D& extent) {
    // The file name is asked for through the current layer, so the layer is switched for the
    // length of this function and put back at the end. An early return added in between would
    // leave the user on the wrong layer. The number also indexes LayerRecordCounts, so callers
    // pass it through HatchTargetLayer first.
    const u8 remembered = CurrentLayer;
    CurrentLayer = u8(layer);
    const std::string file = CurrentLayerFile();
    CreateFileIfMissing(file);
    TPathHeader header{};
    // start stays at -1 when no block is begun, and the test further down then skips closing one.
    i32 start = -1, start2 = -1;
    if (withHeader) {
        i32 channel = 0;
        OpenChannel(file, 1, channel, 2);
        if (channel != 0) {
            SeekChannelEnd(channel);
            BeginPathBlock(u16(layer), channel, tool, kHatchHeaderValue, header, start, start2);
            // The channel is closed before the records are added, because WriteRecordsAside works
            // on the file by its name.
            CloseChannel(channel);
        }
    }
    if (!recs.empty()) WriteRecordsAside(file, i32(sizeof(TVectorRecord)), recs.data(), i64(recs.size()), true);
    i32 channel = 0;
    // Opened again even without a header, since the record count of the layer has to be refreshed
    // in both cases.
    OpenChannel(file, 1, channel, 2);
    if (channel != 0) {
        if (withHeader && start >= 0) {
            SeekChannelEnd(channel);
            // Closing the block needs the record count after the append, so it cannot move ahead
            // of the writing.
            EndPathBlock(channel, extent, header, start, ChannelRecordCount(channel));
        }
        LayerRecordCounts[layer] = ChannelRecordCount(channel);
        CloseChannel(channel);
    }
    CurrentLayer = remembered;
}

// Stored layer numbers are used as table indexes, so they are limited here: -1 becomes 0, and a
// number past the end becomes the last layer.
i16 HatchTargetLayer(i16 layer) { return i16(std::clamp<int>(layer, 0, kMaxLayers - 1)); }

}  // namespace

// --- command 50 ---------------------------------------------------------------------

void HatchDialog(THatchParams& hatch, TCamCycleParams& params, TToolRecord& tool, u8& result) {
    // Both records are read whole, so the fields this form does not show survive when they are
    // written back.
    ReadParamRecord(32, &params, i32(sizeof params));
    ReadParamRecord(kHatchParamRecord, &hatch, i32(sizeof hatch));
    const std::string title = MessageText(kMsgHatchTitle, 29) + MessageTextIndented(kMsgSettings, 29);
    // The kernel takes angles below a full turn: a stored negative angle is
    // shown as the same direction within 0..360.
    f32 angle = hatch.angle;
    // A stored -90 becomes 270. -360 becomes 360, which the next line turns into 0. A NaN fails
    // the comparison as well and is replaced by 0.
    if (!(angle >= 0.0f)) angle = std::isfinite(angle) ? std::fmod(angle, 360.0f) + 360.0f : 0.0f;
    if (angle >= 360.0f) angle = std::fmod(angle, 360.0f);
    for (;;) {
        // Values are taken over only on acceptance, so after any result other than accepted or
        // cancelled the form starts again from the stored values.
        THatchFields f{};
        SetParamField(f[0], MessageText(kMsgHatchTool, 39), params.toolSlot, 'W', 0, 199, 8, 0);
        f[0].ToolFlags = 1;
        HatchPicture(f[0], "CAM_Werkzeug.GIF", 200, 120);
        SetParamField(f[1], MessageText(kMsgHatchLayer, 39), params.targetLayer, 'L', 0, f32(LayerCount), 8, 0);
        HatchPicture(f[1], "CAM_LayerauswKl.GIF", 203, 120);
        SetParamField(f[2], MessageText(kMsgHatchConnect, 39), HatchYes(hatch.linkSegments == 1), 'B', 0, 1, 5, 0);
        HatchPicture(f[2], "CAM_AbrVerb_162x144.GIF", 162, 144);
        SetParamField(f[3], MessageText(kMsgHatchInside, 39), HatchYes(hatch.boundsFromData == 1), 'B', 0, 1, 5, 0);
        HatchPicture(f[3], "CAM_aussen-innen_200x94.GIF", 200, 94);
        // The stored spacing is clamped to the limits given to the field, so that the form opens
        // with a value inside its own range. The inset below is treated the same way.
        SetParamField(f[4], MessageText(kMsgHatchSpacing, 39), std::clamp(f32(hatch.spacing), 0.01f, 99.999f), 'S', 0.01f,
                      99.999f, 8, 3);
        HatchPicture(f[4], "CAM_Linienab_185x144.GIF", 185, 144);
        SetParamField(f[5], MessageText(kMsgHatchSafety, 39), std::clamp(f32(hatch.inset), 0.001f, 9.999f), 'S', 0.001f,
                      9.999f, 8, 3);
        HatchPicture(f[5], "CAM_Sicherheit_200x134.GIF", 200, 134);
        SetParamField(f[6], MessageText(kMsgHatchFormAngle, 39), angle, 'S', 0.0f, 359.999f, 8, 3);
        HatchPicture(f[6], "CAM_SchraffWink.GIF", 200, 142);
        SetParamField(f[7], MessageText(kMsgHatchBlockWise, 39), HatchYes(hatch.blockWise == 1), 'B', 0, 1, 5, 0);
        HatchPicture(f[7], "CAM_Blockw_200x103.GIF", 200, 103);
        // The form asks for hatching in both directions while the record holds oneWay, so the
        // value is inverted here and again when it is read back.
        SetParamField(f[8], MessageText(kMsgHatchBidirectional, 39), HatchYes(hatch.oneWay == 0), 'B', 0, 1, 5, 0);
        HatchPicture(f[8], "CAM_Bidirekt_200x98.GIF", 200, 98);
        SetParamField(f[9], MessageText(kMsgHatchCopyContours, 39), HatchYes(hatch.copyContours == 'J'), 'B', 0, 1, 5,
                      0);
        HatchPicture(f[9], "CAM_OrgLoesch.GIF", 158, 142);
        SetParamField(f[10], MessageText(kMsgHatchStoreWithTool, 39), HatchYes(params.storeWithTool == 'J'), 'B', 0, 1,
                      5, 0);
        HatchPicture(f[10], "CAM_SpeichMitWZ.GIF", 200, 107);
        result = 0;
        ParamDialog(title, f, 11, kHatchFormPlacement, 0, result);
        if (result == kHatchFormCancelled) return;
        if (result != kHatchFormAccepted) continue;
        params.toolSlot = i16(std::lround(f[0].Value));
        params.targetLayer = i16(std::lround(f[1].Value));
        hatch.linkSegments = HatchSet(f[2].Value) ? 1 : 0;
        hatch.boundsFromData = HatchSet(f[3].Value) ? 1 : 0;
        hatch.spacing = f[4].Value;
        hatch.inset = f[5].Value;
        // The angle stays in degrees in the record; RunHatch converts it for the hatchers.
        hatch.angle = f[6].Value;
        hatch.blockWise = HatchSet(f[7].Value) ? 1 : 0;
        hatch.oneWay = HatchSet(f[8].Value) ? 0 : 1;
        hatch.copyContours = HatchSet(f[9].Value) ? 'J' : 'N';
        params.storeWithTool = HatchSet(f[10].Value) ? 'J' : 'N';
        break;
    }
    // Stored before the tool is checked, so a refused tool does not cost the user the other
    // entries.
    WriteParamRecord(32, &params, i32(sizeof params));
    WriteParamRecord(kHatchParamRecord, &hatch, i32(sizeof hatch));
    GetTool(tool, std::clamp<int>(params.toolSlot, 0, 199));
    if (params.storeWithTool != 'J') {
        // Set after the record was written, so the stored slot is kept. For RunHatch a negative
        // slot means that the lines go into the layer without a path block.
        params.toolSlot = -1;
    } else if (params.toolSlot < 0 || !CheckToolWithMessage(tool, kHatchToolMask)) {
        // A tool that fails the check is passed on as a cancel, so HatchCommand needs only one
        // test to leave.
        result = kHatchFormCancelled;
    }
}

// Hatches the prepared input and writes the result into the target layer; the returned code lets
// the caller tell a cancel from a failure. hatch is a copy, so the changes below stay in this run,
// except for those written to the record before the angle is converted.
u8 RunHatch(THatchParams hatch, const TCamCycleParams& params, const TToolRecord& tool) {
    if (hatch.boundsFromData == 0) {
        // Without bounds from the data the area is the layout limits. Clearing blockWise sends the
        // run to HatchQ2R below, and the cleared value is also what gets stored.
        hatch.x0 = LayoutLimits.min.x;
        hatch.x1 = LayoutLimits.max.x;
        hatch.y1 = LayoutLimits.max.y;
        hatch.y0 = LayoutLimits.min.y;
        hatch.blockWise = 0;
    }
    // An inset above half the spacing is reduced only if the user agrees: spacing 0.2 with inset
    // 0.15 offers 0.1. After a no, the larger inset is used as entered.
    if (hatch.inset > hatch.spacing / 2.0f) {
        bool yes = false;
        AskTwoLines(MessageText(kMsgHatchSafetyAsk1, -kMessageTextLength),
                    MessageText(kMsgHatchSafetyAsk2, -kMessageTextLength), yes);
        if (yes) hatch.inset = hatch.spacing / 2.0f;
    }
    if (hatch.inset < 0.0f) hatch.inset = 0.0f;
    WriteParamRecord(kHatchParamRecord, &hatch, i32(sizeof hatch));
    // Has to follow the writing of the record, which keeps degrees. Done earlier, an angle of 90
    // would be stored as 1.57 and shown as 1.57 degrees the next time.
    hatch.angle = f32(f64(hatch.angle) * kDegToRad);
    const i16 target = HatchTargetLayer(params.targetLayer);
    u8 error = heNone;
    if (!TransferVectorFile(kCamInputFile, kHatchSourceFile, kTransferReplace | kTransferDropHeader, -1)) {
        error = heNoData;
    } else if (hatch.blockWise == 1) {
        // The region hatcher is asked to append the contours itself, so its output file may
        // already hold them next to the lines.
        HatchByRegions(kHatchSourceFile, kHatchLinesFile, LayerColor(target), hatch,
                       hatch.copyContours == 'J' ? kRegionAppendContours : 0, error);
        // An index that cannot be built hatches nothing.
        if (error == heNone && CorrIoState != 0 && CorrIoState != kRegionTooManyContours) error = heNoData;
    } else {
        HatchQ2R(kHatchSourceFile, kHatchLinesFile, LayerColor(target), hatch, error);
    }
    if (error == heNone) {
        std::vector<TVectorRecord> recs = HatchLoadQ2R(kHatchLinesFile);
        TExtent2D extent = EmptyPathExtent();
        HatchWiden(extent, recs);
        // Limited to the other hatcher, because after a run by regions the contours would
        // otherwise be in the block twice.
        if (hatch.copyContours == 'J' && hatch.blockWise != 1) {
            std::vector<TVectorRecord> source;
            if (ReadWholeFile(kCamInputFile, source)) {
                HatchWiden(extent, source);
                recs.insert(recs.end(), source.begin(), source.end());
            }
        }
        // Saved only once there is a result to write, so a failed or cancelled run adds no undo
        // step.
        SaveUndoState(kUndoSelection | kUndoAllLayers);
        AppendHatchBlock(target, tool, params.storeWithTool == 'J' && params.toolSlot >= 0, recs, extent);
        if (hatch.blockWise == 1) DrawVectorFile(kCamInputFile, gfx::kRopCopyPen, LayerColor(target), 0);
        MergeSelection();
    } else if (error > heCancelled) {
        // A cancel ends without a message; only codes above heCancelled are shown as a failure.
        ShowErrorNumber(kMsgHatchFailed);
    }
    // Both work files are removed after success, failure and cancel alike.
    DeleteFileIfExists(kHatchSourceFile);
    DeleteFileIfExists(kHatchLinesFile);
    return error;
}

void HatchCommand() {
    CamError = 0;
    PrepareCamInput();
    if (CamError != 0) {
        CamError = 0;
        RedrawScreen(kHatchRedrawMode);
        return;
    }
    bool cancelled = false;
    if (ConfirmDataCleanup(kCamInputFile, kSelectionWorkColour, kCleanupFlagsMilling)) {
        THatchParams hatch{};
        TCamCycleParams params{};
        TToolRecord tool{};
        u8 result = 0;
        HatchDialog(hatch, params, tool, result);
        if (result == kHatchFormCancelled) return EndHatchRun();
        cancelled = RunHatch(hatch, params, tool) == heCancelled;
    }
    EndHatchRun();
    // Esc in the hatcher is a cancel, not a failure.
    if (cancelled) CamError = 1;
}

// --- the laser tool and command 710 -----------------------------------------------------

void InitLaserTool(TToolRecord& tool, i16 layer, f32 width) {
    const i16 colour = LayerColor(HatchTargetLayer(layer));
    // The defaults go in first and the laser values replace some of them, so this order has to
    // stay.
    InitToolRecord(tool, colour);
    tool.version = 53;
    tool.Nam = "Laser";
    tool.FEt = 0.0f;
    // Both fields get half the width. LaserHatchDialog passes twice the line spacing, so a spacing
    // of 0.05 gives a width of 0.1 and 0.05 in each field.
    tool.FrS = width / 2.0f;
    tool.SnR = width / 2.0f;
    tool.VXY = 1.0f;
    tool.EVZ = 1.0f;
    tool.WSt = 1;
    tool.colour = colour;
}

std::vector<f32> LaserHatchAngles(i32 set) {
    set = std::clamp(set, 1, 6);
    std::vector<f32> a;
    // Spreads the directions evenly over a half turn: a set of 3 gives 0, 60 and 120 degrees, a
    // set of 5 goes from 0 to 144 in steps of 36. 180 is left out because its lines run parallel
    // to those at 0.
    for (i32 i = 0; i < set; ++i) a.push_back(f32(i) * 180.0f / f32(set));
    return a;
}

namespace {

// The popup entries of the direction sets (10 characters each).
constexpr const char* kLaserDirectionEntries[6] = {"        0\xB0", "    0\xB0/90\xB0", "0\xB0/60\xB0/120",
                                                   "0\xB0/45\xB0/90\xB0", "0\xB0/36\xB0/72\xB0", "0\xB0/30\xB0/60\xB0"};

std::string LaserEntry(i16 n) {
    std::string t = MessageText(n, 8);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // Pads on the left to 10 characters, the width of the direction entries, so that the texts end
    // flush right.
    return std::string(t.size() < 10 ? 10 - t.size() : 0, ' ') + t;
}

}  // namespace

void LaserHatchDialog(THatchParams& hatch, TCamCycleParams& params, TToolRecord& tool, u8& result) {
    // These are the same two records the hatch form of command 50 uses, so a value stored by one
    // form appears in the other.
    ReadParamRecord(32, &params, i32(sizeof params));
    ReadParamRecord(kHatchParamRecord, &hatch, i32(sizeof hatch));
    const std::string title = MessageText(kMsgLaserTitle, 29) + MessageTextIndented(kMsgSettings, 29);
    for (;;) {
        THatchFields f{};
        SetParamField(f[0], MessageText(kMsgLaserSet, 39), f32(std::clamp<int>(params.laserSet, 1, 16)), 'I', 1, 16,
                      10, 0);
        HatchPicture(f[0], "CAM_TrotecParam_180x100.GIF", 180, 100);
        SetParamField(f[1], MessageText(kMsgHatchLayer, 39), params.targetLayer, 'L', 0, f32(LayerCount), 10, 0);
        HatchPicture(f[1], "CAM_LayerauswKl.GIF", 203, 120);
        SetParamField(f[2], MessageText(kMsgLaserAllowance, 39), std::clamp(f32(params.allowance), 0.0f, 0.1f), 'S', 0.0f,
                      0.1f, 10, 3);
        HatchPicture(f[2], "CAM_KontOffs.GIF", 159, 142);
        SetParamField(f[3], MessageText(kMsgLaserSide, 39), f32(std::clamp<int>(params.orientation, 1, 2)), 'A', 1, 2,
                      10, 0);
        NewPopupList(f[3].List);
        f[3].List->Entries[0] = LaserEntry(kMsgLaserRaised);
        f[3].List->Entries[1] = LaserEntry(kMsgLaserRecessed);
        HatchPicture(f[3], "CAM_erh-vert_200x92.GIF", 200, 92);
        SetParamField(f[4], MessageText(kMsgLaserDeleteSource, 39), HatchYes(params.deleteSource == 'J'), 'B', 0, 1,
                      5, 0);
        HatchPicture(f[4], "CAM_OrgLoesch.GIF", 158, 142);
        SetParamField(f[5], MessageText(kMsgLaserSpacing, 39), std::clamp(f32(params.laserSpacing), 0.01f, 0.5f), 'S',
                      0.01f, 0.5f, 10, 3);
        HatchPicture(f[5], "CAM_Linienab_185x144.GIF", 185, 144);
        SetParamField(f[6], MessageText(kMsgHatchCopyContours, 39), HatchYes(hatch.copyContours == 'J'), 'B', 0, 1,
                      5, 0);
        HatchPicture(f[6], "CAM_OrgLoesch.GIF", 158, 142);
        SetParamField(f[7], MessageText(kMsgLaserDirections, 39), f32(std::clamp<int>(hatch.laserDirections, 1, 6)),
                      'A', 1, 6, 10, 0);
        NewPopupList(f[7].List);
        // The entries count from 0 while the field runs from 1 to 6, so entry k stands for the set
        // of k + 1 directions.
        for (int k = 0; k < 6; ++k) f[7].List->Entries[k] = kLaserDirectionEntries[k];
        HatchPicture(f[7], "CAM_Richtungen_200x114.GIF", 200, 114);
        result = 0;
        ParamDialog(title, f, 8, kHatchFormPlacement, 0, result);
        if (result == kHatchFormCancelled) return;
        if (result != kHatchFormAccepted) continue;
        params.laserSet = i16(std::lround(f[0].Value));
        params.targetLayer = i16(std::lround(f[1].Value));
        params.orientation = i16(std::lround(f[3].Value));
        params.allowance = f[2].Value;
        params.deleteSource = std::lround(f[4].Value) == 1 ? 'J' : 'N';
        params.laserSpacing = f[5].Value;
        hatch.copyContours = std::lround(f[6].Value) == 1 ? 'J' : 'N';
        // Clamped before it is narrowed to u8, because this number later decides how many
        // directions are hatched.
        hatch.laserDirections = u8(std::clamp<long>(std::lround(f[7].Value), 1, 6));
        break;
    }
    // These values are not offered in the form but fixed or derived for a laser run: stored with
    // the tool, segments not linked, lines in both directions, and the hatch spacing taken from
    // laserSpacing. They are written to the records below and so replace what command 50 stored
    // there.
    params.storeWithTool = 'J';
    hatch.spacing = params.laserSpacing;
    // Orientation 2, recessed, takes the bounds from the data. Raised leaves 0, which makes
    // RunLaserHatch build a frame around the work to hatch up to.
    hatch.boundsFromData = params.orientation == 2 ? 1 : 0;
    hatch.linkSegments = 0;
    hatch.oneWay = 0;
    // The tool follows the values just accepted, not those stored before.
    InitLaserTool(tool, params.targetLayer, 2.0f * params.laserSpacing);
    // Has to follow InitLaserTool, which sets WSt to 1.
    tool.WSt = u16(std::clamp<int>(params.laserSet, 1, 16));
    WriteParamRecord(32, &params, i32(sizeof params));
    WriteParamRecord(kHatchParamRecord, &hatch, i32(sizeof hatch));
}

// Works in three stages: build the contour path, hatch it once for each direction while collecting
// the lines in memory, then write everything to the layer together. It returns false before the
// layer is touched if a stage fails. hatch and tool are copies, so the caller's values stay as
// accepted.
bool RunLaserHatch(THatchParams hatch, const TCamCycleParams& params, TToolRecord tool) {
    const i16 target = HatchTargetLayer(params.targetLayer);
    const i16 colour = LayerColor(target);
    CamError = 0;
    // The next call appends, so contours left from an earlier run have to be cleared first.
    CreateEmptyFile(kLaserOrientedFile);
    AppendContoursOriented(kCamInputFile, kLaserOrientedFile, 0, 0, 1);
    TExtent2D blockExtent = EmptyPathExtent();
    // The contour path: the oriented contours themselves, or offset by the
    // allowance.
    if (params.allowance < 0.001f) {
        // An allowance below 0.001 counts as none: the oriented contours are taken over as they
        // are, without thinning or correction.
        CopyFileBlocks(kLaserOrientedFile, kLaserContourFile, false);
    } else {
        const f32 c = CorrectionTolerance(LayoutLimits, params.allowance);
        // From here on the input file holds the thinned contours, on which the reversal, the
        // correction and the path builder work in turn.
        CopyThinnedVectorFile(kLaserOrientedFile, kCamInputFile, kSelectionWorkColour, 0.0001f, -1.0f, c, tool.FrS);
        // The contours are turned round when side code and orientation are equal, 1 with 1 or 2
        // with 2. This comes before the correction, so that it and the path builder see the final
        // direction.
        if (params.sideCode == params.orientation) ReverseContours(kCamInputFile, kSelectionWorkColour);
        const u8 side = params.sideCode == 2 ? 2 : 1;
        if (CamError == 0)
            RadiusCorrectFile(kCamInputFile, side, c, f32(f64(params.roundingAngle) * kDegToRad), kLaserCornerLimit);
        ClearPromptArea();
        // Emptied outside the error test, so that after a failed correction no contours of an
        // earlier run are left in the file.
        CreateEmptyFile(kLaserContourFile);
        if (CamError == 0) {
            BuildPathRetry(kCamInputFile, kLaserBuiltFile, side, c, params.allowance, colour, 1);
            CopyFileBlocks(kLaserBuiltFile, kLaserContourFile, false);
        }
    }
    std::vector<TVectorRecord> contourPath;
    // Loaded only if the contours are to be copied. Otherwise the list stays empty and adds
    // nothing to the extent or the block.
    if (hatch.copyContours == 'J' && !ReadWholeFile(kLaserContourFile, contourPath)) contourPath.clear();
    HatchWiden(blockExtent, contourPath);
    char name[kLaserNameLength + 1];
    std::snprintf(name, sizeof name, "Laser %d Richtung(en)", int(hatch.laserDirections));
    tool.Nam = name;
    hatch.blockWise = 0;
    // Replaces the stored inset with a quarter of the spacing, the same distance the frame below
    // is widened by: spacing 0.1 gives 0.025.
    hatch.inset = hatch.spacing / 4.0f;
    if (hatch.boundsFromData == 0) {
        const f32 g = hatch.spacing / 4.0f;
        // The frame starts as the layout limits and grows where contours reach beyond them. With a
        // right limit of 200 and a contour up to 210, x1 becomes 210 plus the margin g.
        f32 x0 = LayoutLimits.min.x, y0 = LayoutLimits.min.y, x1 = LayoutLimits.max.x, y1 = LayoutLimits.max.y;
        std::vector<TVectorRecord> contours;
        if (ReadWholeFile(kLaserContourFile, contours)) {
            TExtent2D e = EmptyPathExtent();
            HatchWiden(e, contours);
            // Skips an extent that no record has widened, so an empty contour file leaves the
            // layout limits in force.
            if (e.min.x <= e.max.x) {
                x0 = std::min(x0, f32(e.min.x));
                y0 = std::min(y0, f32(e.min.y));
                x1 = std::max(x1, f32(e.max.x));
                y1 = std::max(y1, f32(e.max.y));
            }
        }
        hatch.x0 = x0 - g;
        hatch.y0 = y0 - g;
        hatch.x1 = x1 + g;
        hatch.y1 = y1 + g;
    }
    hatch.angle = 0.0f;
    // Stored with the angle at 0, since the angle of each direction goes only into the copy made
    // in the loop, where it is in radians.
    WriteParamRecord(kHatchParamRecord, &hatch, i32(sizeof hatch));
    // Every direction hatches the same contours; one that fails is reported
    // and nothing of the run is written.
    std::vector<TVectorRecord> lines;
    // An error from the contour stage stops the loop before its first direction and leads to the
    // false return below.
    bool ok = CamError == 0;
    for (const f32 degrees : LaserHatchAngles(hatch.laserDirections)) {
        if (!ok) break;
        // Each direction starts from a fresh copy, so nothing of one pass carries over into the
        // next.
        THatchParams p = hatch;
        p.angle = f32(f64(degrees) * kDegToRad);
        u8 error = heNone;
        if (!TransferVectorFile(kLaserContourFile, kHatchSourceFile, kTransferReplace | kTransferDropHeader, -1)) {
            error = heNoData;
        } else {
            HatchQ2R(kHatchSourceFile, kHatchLinesFile, colour, p, error);
        }
        // A nonzero CorrIoState fails the direction even if the hatcher returned no error code.
        if (error != heNone || CorrIoState != 0) {
            ok = false;
            if (error != heCancelled) {
                char at[24];
                // The angle is added to the message so the user can see which direction failed; a
                // cancel shows no message.
                std::snprintf(at, sizeof at, " %g\xB0", f64(degrees));
                ShowError(MessageText(kMsgHatchFailed, -kMessageTextLength) + at);
            }
            break;
        }
        const std::vector<TVectorRecord> part = HatchLoadQ2R(kHatchLinesFile);
        HatchWiden(blockExtent, part);
        lines.insert(lines.end(), part.begin(), part.end());
    }
    // Deleted before the result is tested, so a failed run clears its work files too.
    DeleteFileIfExists(kHatchSourceFile);
    DeleteFileIfExists(kHatchLinesFile);
    if (!ok) return false;
    // Comes after the failure exit, so the undo state is saved only when the layer is about to
    // change.
    SaveUndoState(kUndoSelection | kUndoAllLayers);
    // The contour path follows the lines of every direction, in one block.
    lines.insert(lines.end(), contourPath.begin(), contourPath.end());
    AppendHatchBlock(target, tool, params.storeWithTool == 'J' && params.toolSlot >= 0, lines, blockExtent);
    return true;
}

void LaserHatchCommand() {
    CamError = 0;
    PrepareCamInput();
    if (CamError != 0) {
        CamError = 0;
        RedrawScreen(kHatchRedrawMode);
        return;
    }
    // Kept until the end of the command, where the source contours are treated according to the
    // outcome of the run.
    const TMillingSource source = TakeMillingSource();
    if (!ConfirmDataCleanup(kCamInputFile, kSelectionWorkColour, kCleanupFlagsMilling)) return EndHatchRun();
    THatchParams hatch{};
    TCamCycleParams params{};
    TToolRecord tool{};
    u8 result = 0;
    LaserHatchDialog(hatch, params, tool, result);
    if (result == kHatchFormCancelled) return EndHatchRun();
    const bool made = RunLaserHatch(hatch, params, tool);
    // Has to come before EndHatchRun, which sets CamError back to 0.
    if (CamError > 0) ReportCamError();
    // made tells this call whether the hatch was written, so it learns the outcome together with
    // the user's choice about deleting the source.
    TreatSourceContours(source, params.deleteSource, made);
    EndHatchRun();
}

}  // namespace quor
