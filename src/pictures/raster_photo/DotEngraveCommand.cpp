/*
 * Runs the two dot commands from the working relief to the finished output. Both check and load
 * the relief, warn about too many tones, show the settings menu and hand the raster to WriteDots.
 * DotDialog and WriteDots exchange their settings through the stored raster-photo record, so the
 * dialog has to be confirmed before the dots are written. The machine variant first lets the user
 * choose a picture, and afterwards copies the layers to the job file and offers the NC export.
 */
#include "pictures/raster_photo/DotEngraveCommand.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoExportCommands.h"
#include "nc/DinIsoSettings.h"
#include "pictures/raster_photo/DotEngravingCommands.h"
#include "pictures/raster_photo/PictureSizeWindow.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasters.h"
#include "shell/HelpWindow.h"
#include "toolpath/CamInput.h"
#include "toolpath/ToolDialog.h"

namespace quor {

namespace {

std::string DotMsg(i16 n, i16 length) { return MessageText(n, i16(-length)); }

// Menu entries count from 1, as list.Result does, while the arrays start at 0.
void DotEntry(TMenuList& list, int n, const std::string& caption, const char* keyword, i16 state) {
    list.Captions[std::size_t(n - 1)] = caption;
    list.Keywords[std::size_t(n - 1)] = keyword;
    list.States[std::size_t(n - 1)] = state;
}

bool DotReliefUsable() {
    std::string work;
    WorkReliefName(work);
    return ReliefFileUsable(work);
}

}  // namespace

// The machine variant leaves out the tool entry, so its remaining entries move up by one number.
// DotDialog makes up for this when it reads the answer; a new entry here needs a matching case
// there.
void BuildDotMenu(TMenuList& list, u8 variant, i16 toolSlot, i16 dotOrder, u8 invert) {
    InitMenuList(list);
    list.X = ViewRight;
    list.Y = i16(ViewTop + kDotMenuDown);
    const bool machine = variant == kDotMachine;
    list.Title = DotMsg(machine ? kMsgDotTitleMachine : kMsgDotTitleDither, 39);
    int n = 1;
    if (!machine)
        DotEntry(list, n++, DotMsg(kMsgDotTool, 39) + ":  " + PadLeft(std::to_string(toolSlot), 3), "Werkzeug", 1);
    const bool rows = dotOrder == 0;
    DotEntry(list, n++, DotMsg(kMsgDotOrder, 39) + ":  " + DotMsg(rows ? kMsgDotRows : kMsgDotColumns, 39),
             rows ? "_PunkteHoriz" : "_PunkteVertik", 1);
    DotEntry(list, n++, DotMsg(kMsgDotInvert, 39) + ":  " + DotMsg(invert != 0 ? kMsgYes : kMsgNo, 5), "_GRAFINVERS", 1);
    DotEntry(list, n++, DotMsg(kMsgDotHelp, 39), "HILFE_W", 2);
    DotEntry(list, n, DotMsg(kMsgDotOk, 39), "OK", 33);
}

void DotDialog(u8 variant, i16& result) {
    result = kDotDialogOpen;
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    const bool machine = variant == kDotMachine;
    // The slot from the record is replaced for both variants. On OK the new one is stored, and
    // WriteDots reads it from there to find its tool.
    p.ToolSlot = machine ? kMachineDotToolSlot : 0;
    // The machine menu has no tool entry: its entries are the dither
    // menu's from the second on.
    const i16 shift = machine ? 1 : 0;
    while (result != kDotDialogConfirmed && result != kDotDialogCancelled) {
        TMenuList list;
        BuildDotMenu(list, variant, p.ToolSlot, p.DotOrder, p.InvertPicture);
        RunMenuListEx(list, 21, -1, 0, 2);
        if (list.Result == 0) {
            result = kDotDialogCancelled;
            break;
        }
        // In the machine menu the order entry is number 1, and 1 + 1 leads to case 2, the same
        // case the dither menu reaches with its second entry.
        switch (list.Result + shift) {
            case 1: {
                i16 slot = p.ToolSlot;
                if (EditToolTable(slot, 199, 0)) p.ToolSlot = slot;
                // The answer is ignored: a tool that fails the check is reported but stays
                // selected, and WriteDots checks it again.
                if (p.ToolSlot >= 0 && p.ToolSlot <= 199) CheckDotToolSlot(p.ToolSlot);
                break;
            }
            // Any order other than 0 goes back to 0, which matches the menu, where all of them
            // show as columns.
            case 2: p.DotOrder = p.DotOrder == 0 ? 1 : 0; break;
            case 3: p.InvertPicture ^= 1; break;
            case 4: {
                const i16 command = machine ? kMachineDotsCommand : kDitherDotsCommand;
                CurrentCommand = command;
                ShowHelpNumber(command);
                break;
            }
            case 5:
                // The record is stored only here, so leaving the menu drops the changes made to p.
                StoreRasterPhotoParams(p);
                result = kDotDialogConfirmed;
                break;
            default: break;
        }
    }
}

bool DitherDotsCommand() {
    if (!DotReliefUsable()) {
        ShowErrorNumber(kMsgDotNoData);
        return false;
    }
    RedrawDefault();
    std::string work;
    WorkReliefName(work);
    TReliefRaster raster;
    LoadReliefRecord(work, raster);
    if (raster.Rows() == 0) {
        ShowErrorNumber(kMsgDotNoData);
        return false;
    }
    // The answer is not used: a picture with more than two tones is only warned about and can
    // still be engraved.
    CountPictureTones(raster, 2);
    i16 result = kDotDialogOpen;
    DotDialog(kDotDitherPicture, result);
    if (result != kDotDialogConfirmed) return false;
    WriteDots(raster, kDotDitherPicture);
    return true;
}

void MachineDotsOutput() {
    if (!AnyLayerFileUsed(1)) {
        ShowErrorNumber(kMsgDotNoData);
        return;
    }
    CreateEmptyFile(kExportJobFile);
    WriteLayersToFile(kExportJobFile, u16(1 | kLayersKeepView));
    if (AskQuestion(DotMsg(kMsgDotsWritten, 20) + "\r\n" + DotMsg(kMsgDotNcQuestion, 39))) {
        // The whole settings record is read, its first eight bytes are replaced and it is written
        // back, so the other settings survive. The buffer starts as zeros.
        std::vector<u8> bytes(std::size_t(kDinIsoSettingsSize), 0);
        ReadParamRecord(kDinIsoSettingsRecord, bytes.data(), kDinIsoSettingsSize);
        const f32 none = kMachineDotsNoOrigin;
        std::memcpy(bytes.data(), &none, 4);
        std::memcpy(bytes.data() + 4, &none, 4);
        // The export gets only the file and the dialect, so the origin values go into the stored
        // record before the call.
        WriteParamRecord(kDinIsoSettingsRecord, bytes.data(), kDinIsoSettingsSize);
        ExportDinIsoWithDialect(kExportJobFile, kMachineDotsDialect);
    }
    // The job file is emptied whether or not the NC program was wanted.
    CreateEmptyFile(kExportJobFile);
    RedrawDefault();
}

// Each early return leaves before WriteDots, so a cancelled choice or dialog writes no dots and
// reaches no NC output.
void MachineDotsRun() {
    if (!ChoosePictureAsRelief()) return;
    if (!DotReliefUsable()) {
        ShowErrorNumber(kMsgDotNoData);
        return;
    }
    RedrawDefault();
    std::string work;
    WorkReliefName(work);
    TReliefRaster raster;
    LoadReliefRecord(work, raster);
    if (raster.Rows() == 0) {
        ShowErrorNumber(kMsgDotNoData);
        return;
    }
    CountPictureTones(raster, 2);
    i16 result = kDotDialogOpen;
    DotDialog(kDotMachine, result);
    if (result != kDotDialogConfirmed) return;
    WriteDots(raster, kDotMachine);
    MachineDotsOutput();
}

}  // namespace quor
