/*
 * Turns the finished paths of the current layer into feed-controlled copies on another layer.
 * ToolLoadControl merges the selection, checks that the layer has records to work on and loads
 * them; ToolLoadByBlocks asks for the settings and passes the records, whole or cut at the kind 9
 * records, to the block routines of ToolLoad.h. The settings reach those routines through
 * parameter record 83, not as arguments, so the dialog has to be confirmed before a block runs.
 * CamError is the shared stop signal: once it is set, no further block is started.
 */
#include "clearing/ToolLoadCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "clearing/ToolLoad.h"
#include "drawing/ContourEdits.h"
#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ToolRecord.h"
#include "toolpath/ToolTable.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

// Tool fields the command needs from the table tool (the tool check's mask).
constexpr u8 kToolLoadToolMask = 31;
constexpr i16 kToolLoadPictureWidth = 200;
constexpr i16 kToolLoadPictureHeight = 93;

void ToolLoadPicture(TParamField& f, const char* name) {
    f.PictureName = name;
    f.PictureWidth = kToolLoadPictureWidth;
    f.PictureHeight = kToolLoadPictureHeight;
}

// Kinds that go from the records in front of a block into the header of its adjusted copy; records
// of other kinds found there are left out.
bool ToolLoadIsHeaderKind(u8 k) { return k == 1 || k == 5 || k == 6 || k == 7 || (k >= 150 && k <= 157); }

}  // namespace

// Starts from the stored record 83 and writes it only after the checks below have passed, so
// leaving the dialog keeps the old settings.
bool ToolLoadSettingsDialog() {
    TToolLoadSettings s = ReadToolLoadSettings();
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(i16(kMsgToolLoadUpper), 39), s.upperAngle, 'S', 60, 180, 8, 3);
    SetParamField(f[1], MessageText(i16(kMsgToolLoadLower), 39), s.lowerAngle, 'S', 0, 90, 8, 3);
    SetParamField(f[2], MessageText(i16(kMsgToolLoadFeedAbove), 39), s.feedAbove, 'S', 2, 100, 8, 3);
    SetParamField(f[3], MessageText(i16(kMsgToolLoadFeedBelow), 39), s.feedBelow, 'S', 100, 500, 8, 3);
    SetParamField(f[4], MessageText(i16(kMsgToolLoadLayer), 39), f32(s.targetLayer), 'L', 0, f32(LayerCount), 8, 0);
    ToolLoadPicture(f[0], "UmekLastwinkel.GIF");
    ToolLoadPicture(f[1], "UmekLastwinkel.GIF");
    ToolLoadPicture(f[2], "UmekVorschub.GIF");
    ToolLoadPicture(f[3], "UmekVorschub.GIF");
    ToolLoadPicture(f[4], "CAM_LayerauswKl.GIF");
    const std::string title = std::string(kToolLoadTitlePrefix) + MessageText(i16(kMsgToolLoadTitle), 39) +
                              MessageTextIndented(i16(kMsgToolLoadSettings), 39);
    for (;;) {
        u8 result = 0;
        ParamDialog(title, f, 5, 0, -1, result);
        if (result == 3) return false;
        // Both results show the dialog again with the same field array, without checking or
        // storing anything.
        if (result == 9 || result == 10) continue;
        const i32 layer = i32(std::lround(f[4].Value));
        // The two ranges overlap between 60 and 90 degrees, so a lower angle of 80 with an upper
        // angle of 70 fits both fields and is refused only here. Equal angles are refused too, and
        // so is a value that is not a number.
        if (!(f[1].Value < f[0].Value)) {
            ShowError(MessageText(i16(kMsgToolLoadOrder1), 39) + "\n" + MessageText(i16(kMsgToolLoadOrder2), 39));
            continue;
        }
        // The adjusted blocks are appended to the target layer, so the layer being read must not
        // be the target.
        if (layer == CurrentLayer) {
            ShowErrorNumber(kMsgToolLoadSameLayer);
            continue;
        }
        s.upperAngle = f[0].Value;
        s.lowerAngle = f[1].Value;
        s.feedAbove = f[2].Value;
        s.feedBelow = f[3].Value;
        s.targetLayer = u16(std::clamp(layer, 0, i32(LayerCount)));
        // The file name is derived from the clamped layer number; the two fields have to change
        // together.
        s.targetFile = LayerTmpName(s.targetLayer);
        WriteToolLoadSettings(s);
        return true;
    }
}

void ToolLoadByBlocks(std::vector<TVectorRecord>& records, bool hasPathHeaders) {
    if (!ToolLoadSettingsDialog()) return;
    // The user's working relief stays aside for the whole walk.
    TToolLoadReliefKeeper keeper;
    const i32 n = i32(records.size());
    if (!hasPathHeaders) {
        TToolRecord tool{};
        GetTool(tool, CurrentLayer);
        ToolLoadControlBlock(records.data(), n, tool);
        return;
    }
    TToolRecord tool{};
    f32 depth = 0;
    i32 headerStart = 0;  // first record after the last block end
    i32 start = -1;       // the block start, -1 while looked for
    std::vector<TVectorRecord> header, end;
    for (i32 k = 0; k < n && CamError == 0; ++k) {
        // Code 1 ends this loop and also keeps the block after it from running. Blocks finished
        // before the key press stay in the target layer.
        if (EscPressed()) {
            CamError = 1;
            break;
        }
        TVectorRecord& r = records[std::size_t(k)];
        // The tool carries over from block to block: one without tool records of its own runs with
        // the values decoded last. The depth does not carry over, it returns to 0 at each kind 9
        // record.
        if (r.kind >= 150 && r.kind <= 157) {
            DecodeToolHeaderRecord(r, tool);
            if (r.kind == 156) depth = r.y;
        } else if (r.kind == 10) {
            // Kind 10 points take the depth of the latest kind 156 record and move-tos go to 0;
            // kind 12 points keep the value they came with.
            r.value = depth;
        } else if (r.kind == 11) {
            r.value = 0;
            // A block starts at the first move-to that is directly followed by a point. Later
            // move-tos before the kind 9 record belong to the same block, because start is already
            // set.
            if (start < 0 && k + 1 < n && (records[std::size_t(k + 1)].kind == 10 || records[std::size_t(k + 1)].kind == 12))
                start = k;
        } else if (r.kind == 9) {
            if (start >= 0) {
                header.clear();
                for (i32 j = headerStart; j < start; ++j)
                    if (ToolLoadIsHeaderKind(records[std::size_t(j)].kind)) header.push_back(records[std::size_t(j)]);
                end.assign(1, r);
                ToolLoadControlBlockInHeader(records.data() + start, k - start, tool, header, end);
            }
            depth = 0;
            start = -1;
            headerStart = k + 1;
        }
    }
    if (CamError == 0 && start >= 0 && n - 1 > start) {
        header.clear();
        for (i32 j = headerStart; j < start; ++j)
            if (ToolLoadIsHeaderKind(records[std::size_t(j)].kind)) header.push_back(records[std::size_t(j)]);
        end.clear();
        ToolLoadControlBlockInHeader(records.data() + start, n - 1 - start, tool, header, end);
    }
}

void ToolLoadControl() {
    CamError = 0;
    const std::string layer = CurrentLayerFile();
    MergeSelectionInto(layer);
    CountCurrentLayerRecords();
    if (!FileExistsWild(layer) || FileRecordCount(layer) <= 0) {
        ShowErrorNumber(kMsgToolLoadEmpty);
        return;
    }
    // With path headers the tool comes from the records themselves, so the table tool is checked
    // only for a layer without them.
    const bool headers = HasSpecialRecords(layer);
    if (!headers) {
        TToolRecord tool{};
        GetTool(tool, CurrentLayer);
        if (ToolMissingFieldsOf(tool, kToolLoadToolMask) != 0) {
            ShowErrorNumber(kMsgToolLoadNoTool);
            return;
        }
    }
    // Saved after the checks, so a refused command leaves no undo state behind.
    SaveUndoState(kUndoAllLayers);
    std::vector<TVectorRecord> records;
    LoadRecordList(layer, records);
    ToolLoadByBlocks(records, headers);
    RedrawScreen(2);
}

}  // namespace quor
