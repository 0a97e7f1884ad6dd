/*
 * Collects the projected layers into one record file, turns it into the coordinates and angles of
 * the chosen machine, and hands the result to the DIN/ISO export or to a drawing layer.
 * MultiAxisOutputMenu gathers once on entry and then loops: picking a machine kind edits and
 * stores the settings record, while export and copy convert the gathered file afresh with the
 * settings as they then stand. Both outputs read the same converted file, so the conversion has to
 * come before either of them. Angles are degrees in the dialogs and radians in the record.
 */
#include "projection/MultiAxisOutputMenu.h"

#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/LayerQueries.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoExportCommands.h"
#include "nc/NcWords.h"
#include "platform/PascalFile.h"
#include "projection/MultiAxisPaths.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionWorkspace.h"
#include "shell/DialogFields.h"
#include "shell/HtmlHelp.h"
#include "toolpath/CamInput.h"
#include "toolpath/CamInputDialog.h"
#include "toolpath/PathOutput.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kOutputStateCurrent = 49, kOutputStateOther = 19, kOutputStateHelp = 33, kOutputStateNoHelp = 3;
constexpr i16 kDinIsoRecord = 14;
// Paired by index with set[] and din[] of the conversion: din[k] goes to offset k of this list, so
// the two orders have to change together.
constexpr i32 kDinIsoFloatOffsets[5] = {0, 4, 12, 16, 20};
constexpr i16 kOutputStatusBackground = 15, kOutputStatusText = 0;

// Computed in f64 and rounded once at the end: pi/2 shows as 90 and comes back as pi/2 to f32
// precision.
f32 OutputDegrees(f32 radians) { return f32(f64(radians) / kDegToRad); }
f32 OutputRadians(f32 degrees) { return f32(f64(degrees) * kDegToRad); }

i16 MachineCaption(i16 kind) {
    switch (kind) {
        case kMachineXyzb: return kMsgOutputLying;
        case kMachineXyzbcLeft: return kMsgOutputLeft;
        case kMachineXyzbcRight: return kMsgOutputRight;
        default: return kMsgOutputXyz;
    }
}

// The gathered results converted into VekAR1.TMP: false (error 42) when
// there are none, or when the conversion refused the machine kind.
bool ConvertGathered(const TProjectionSettings& s) {
    // A gather file shorter than 13 bytes counts as holding no records. The test comes before the
    // conversion, so VekAR1.TMP keeps its former content in this case.
    if (FileSizeOf(kMultiAxisGatherFile) < 13) {
        ShowErrorNumber(kMsgProjNoData);
        return false;
    }
    return ConvertMultiAxisFile(kMultiAxisGatherFile, kProjectionExportFile, s);
}

}  // namespace

// The fields are read back through the indices handed out when they were added. Nothing in s
// changes before the dialog's answer is known, so a cancel keeps the old values.
bool LyingMouldDialog(TProjectionSettings& s) {
    DialogFields f;
    const int bMax = f.Real(kMsgBMax, OutputDegrees(s.bMax), 0, 90);
    const int bMin = f.Real(kMsgBMin, OutputDegrees(s.bMin), -90, 0);
    const int turn = f.Real(kMsgMouldTurn, OutputDegrees(s.mouldTurn), -180, 180);
    const int travel = f.Real(kMsgTravelHeight, s.travelHeight, 0, 1000);
    if (ParamDialogHelp(MsgCut(kMsgOutputLying, 39), f.All(), f.Count(), "_MFORMLIEGEND", 0, 0) == 3) return false;
    s.bMax = OutputRadians(f.Value(bMax));
    s.bMin = OutputRadians(f.Value(bMin));
    s.mouldTurn = OutputRadians(f.Value(turn));
    s.travelHeight = f.Value(travel);
    return true;
}

// The side, 1 or 2 from the menu, is stored together with the values on OK. MachineParamsOf later
// derives the direction of the conversion from it.
bool StandingMouldDialog(i16 side, TProjectionSettings& s) {
    DialogFields f;
    const int bMax = f.Real(kMsgBMax, OutputDegrees(s.bMax), 0, 90);
    const int bMin = f.Real(kMsgBMin, OutputDegrees(s.bMin), -90, 0);
    const int cMax = f.Real(kMsgCMax, OutputDegrees(s.cMax), 0, 90);
    const int cMin = f.Real(kMsgCMin, OutputDegrees(s.cMin), -90, 0);
    const int distance = f.Real(kMsgMouldDistance, s.mouldDistance, 0, 10000);
    const int travel = f.Real(kMsgTravelHeight, s.travelHeight, 0, 1000);
    if (ParamDialogHelp(MsgCut(kMsgOutputStanding, 39), f.All(), f.Count(), "_MFORMSTEHEND", 0, 0) == 3)
        return false;
    s.bMax = OutputRadians(f.Value(bMax));
    s.bMin = OutputRadians(f.Value(bMin));
    s.cMax = OutputRadians(f.Value(cMax));
    s.cMin = OutputRadians(f.Value(cMin));
    s.mouldDistance = f.Value(distance);
    s.travelHeight = f.Value(travel);
    s.mouldSide = side;
    return true;
}

bool ConvertMultiAxisFile(const std::string& source, const std::string& result, const TProjectionSettings& s) {
    ShowInfoLine(1, MsgCut(kMsgConverting, 39) + " " + MsgCut(MachineCaption(s.machineKind), 39),
                 kOutputStatusBackground, kOutputStatusText);
    std::vector<TVectorRecord> in;
    ReadVectorRecords(source, in);
    const TMultiAxisConversion c = ConvertMultiAxis(in, MachineParamsOf(s));
    if (!c.valid) {
        // A damaged machine kind converts nothing: no empty program goes out.
        CreateEmptyFile(result);
        ShowInfo(MsgCut(kMsgMachineKindDamaged, 79));
        return false;
    }
    // Writes just the settings the conversion has marked. Plain XYZ marks none and so leaves the
    // stored DIN/ISO record alone.
    for (int k = 0; k < 5; ++k)
        if (c.set[k]) ParamPut<f32>(kDinIsoRecord, kDinIsoFloatOffsets[k], c.din[k]);
    WriteVectorRecords(result, c.out);
    // A collision is reported but does not stop the output: the result is already written and the
    // caller goes on with it.
    if (c.collision) ShowInfo(MsgCut(kMsgCollision, 79) + "\r\n" + MsgCut(kMsgCollision2, 79));
    return true;
}

void CopyResultToLayer() {
    int layer = CurrentLayer;
    if (!CamInputServices.pickLayer(CurrentLayer, layer)) return;
    const std::string target = LayerTmpName(layer);
    // A layer without records takes the result without a question; otherwise the user decides
    // between append, replace and cancel.
    if (FileRecordCount(target) <= 0) {
        TransferVectorFile(kProjectionExportFile, target, 128, LayerColor(i16(layer)));
    } else {
        const std::string icons[3] = {"OK", "LOESCHEN", "Abbruch"};
        const std::string captions[3] = {MessageText(i16(kMsgTakeOverAppend), -39),
                                         MessageText(i16(kMsgTakeOverReplace), -39), MessageText(kMsgCancel, -39)};
        const int answer = CamInputServices.buttonMessageBox(
            MessageText(i16(kMsgTakeOverCaption), -39),
            MessageText(i16(kMsgTakeOverLine1), -39) + "\r\n" + MessageText(i16(kMsgTakeOverLine2), -39), icons,
            captions);
        // Appending copies the records as they are, whereas both transfers pass the layer's colour
        // along.
        if (answer == 1) {
            std::vector<TVectorRecord> recs;
            if (ReadVectorRecords(kProjectionExportFile, recs))
                AppendRecordsToFile(target, recs.data(), i32(recs.size()));
        } else if (answer == 2) {
            // Replaced: the layer's records go, the axes take their place.
            TransferVectorFile(kProjectionExportFile, target, 128 | kTransferReplace, LayerColor(i16(layer)));
        } else {
            // Leaves before the recount below, because the layer's file was not touched.
            return;
        }
    }
    CountLayerRecordsOf(i16(layer));
}

void MultiAxisHelp() {
    const std::string doc = ProgramDir + kMultiAxisHelpDocument;
    if (FileExistsStr(doc)) OpenDocument(doc);
}

void MultiAxisExportMenu(TProjectionSettings& s) {
    // Angle words by machine kind: XYZ none, XYZB a B, XYZBC B and C.
    const i16 kind = s.machineKind;
    // The export reads this global, so it has to be set before the call. It goes back to 0
    // afterwards, or a later export would inherit the angle words.
    NcMultiAxisWords = kind == kMachineXyzb ? 2 : (kind == kMachineXyzbcLeft || kind == kMachineXyzbcRight ? 3 : 1);
    ExportDinIsoStoredDialect(kProjectionExportFile);
    NcMultiAxisWords = 0;
}

void MultiAxisOutputMenu(TProjectionSettings& s) {
    // Without used layers the gather file is emptied, so that results of an earlier call cannot be
    // put out again; ConvertGathered then reports that there is no data.
    if (AnyLayerFileUsed(kFamilyPLayers))
        WriteLayersToFile(kMultiAxisGatherFile, u16(kFamilyPLayers | TextLayerLastFlag()));
    else
        CreateEmptyFile(kMultiAxisGatherFile);
    ShortString<39> lines[11];
    lines[0] = MsgCut(kMsgOutputLine1, 39);
    lines[1] = MsgCut(kMsgOutputLine2, 39);
    static constexpr i16 kCaptions[7] = {kMsgOutputXyz,    kMsgOutputLying,  kMsgOutputLeft, kMsgOutputRight,
                                         kMsgOutputExport, kMsgOutputCopy, kMsgOutputHelp};
    static constexpr const char* kKeywords[7] = {"_MACHSXYZ",   "_MACHS_XYZB_OBEN", "_MACHS_XYZBC_LI", "_MACHS_XYZBC_RE",
                                                 "ExportFr", "KopAusLayer",      "KHilfe"};
    // Taken once before the loop, so the menu reopens in the same place even though the mouse has
    // moved in a dialog.
    const i16 x = CursorPosX, y = i16(CursorPosY - 32);
    for (;;) {
        // Built anew on every pass, so that the mark of the current kind follows the last choice.
        TMenuList list;
        InitMenuList(list);
        list.X = x;
        list.Y = y;
        list.Title = MsgCut(kMsgMultiAxisOutputTitle, 39);
        list.TextLines = lines;
        for (int k = 0; k < 7; ++k) {
            list.Captions[std::size_t(k)] = MsgCut(kCaptions[k], 39);
            list.Keywords[std::size_t(k)] = kKeywords[k];
        }
        // Entries 1 to 4 stand in the order of the machine kinds 1 to 4; the cases 3 and 4 below
        // rely on this when they use the result as the kind.
        for (int k = 0; k < 4; ++k) list.States[std::size_t(k)] = s.machineKind == k + 1 ? kOutputStateCurrent : kOutputStateOther;
        list.States[6] = FileExistsStr(ProgramDir + kMultiAxisHelpDocument) ? kOutputStateHelp : kOutputStateNoHelp;
        list.Result = 1;
        RunMenuList(list);
        switch (list.Result) {
            case 1:
                s.machineKind = kMachineXyz;
                StoreProjectionSettings(s);
                break;
            case 2:
                // The kind is set and stored whatever the dialog returns; just the mould's values
                // depend on OK.
                s.machineKind = kMachineXyzb;
                LyingMouldDialog(s);
                StoreProjectionSettings(s);
                break;
            case 3:
            case 4:
                s.machineKind = i16(list.Result);
                // Entry 3 gives side 1, entry 4 gives side 2.
                StandingMouldDialog(i16(list.Result - 2), s);
                StoreProjectionSettings(s);
                break;
            case 5:
                // A failed conversion has shown its own message and leads back to the menu, where
                // another kind can be chosen.
                if (!ConvertGathered(s)) break;
                ProjectionServices.multiAxisExportMenu(s);
                RestoreToolBar();
                return;
            case 6:
                if (!ConvertGathered(s)) break;
                CopyResultToLayer();
                // The menu closes here even if the user picked no layer.
                return;
            case 7:
                MultiAxisHelp();
                break;
            default:
                return;
        }
    }
}

}  // namespace quor
