/*
 * Each of the three dialogs fills an array of parameter fields, runs a general parameter dialog on
 * it and takes the values back afterwards. The settings dialog works on the caller's record,
 * stores it and prepares the source again if the source changed. The tool dialog fills the tool
 * values for a run and reports go or stop without storing anything itself. The Z sign dialog works
 * on the global mode instead and shows the relief's raster information for as long as it is open.
 */
#include "projection/ProjectionSettingsDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionWorkspace.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"

namespace quor {

namespace {

std::string ProjTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A label or title: the first 29 characters of the text, without blanks
// at the end.
std::string Label29(i16 n) { return ProjTrimmed(MessageText(n, -29)); }

// An entry standing right-aligned in 8 characters.
std::string ProjRightIn8(const std::string& text) {
    const std::string s = "    " + ProjTrimmed(text.substr(0, 8));
    return s.substr(s.size() - 8);
}

// Results 0 and 3 both leave the old settings standing; any other value counts as confirmed.
bool ProjDialogConfirmed(u8 result) { return result != 3 && result != 0; }

}  // namespace

void ProjectionSettingsDialog(TProjectionSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    const f32 stepX = s.stepX, stepY = s.stepY, zOffset = s.zOffset;
    SetParamField(f[0], MessageText(kMsgProjStepX, -39), stepX, 'S', kProjStepMin, kProjStepMax, 8, 3);
    SetParamField(f[1], MessageText(kMsgProjStepY, -39), stepY, 'S', kProjStepMin, kProjStepMax, 8, 3);
    SetParamField(f[2], MessageText(kMsgProjZOffsetOn, -39), f32(s.zOffsetOn != 0 ? 1 : 0), 'B', 0, 1, 5, 0);
    SetParamField(f[3], MessageText(kMsgProjZOffsetValue, -39), zOffset, 'S', 0, kProjZOffsetMax, 8, 3);
    // The choice counts from 1 while the list entries count from 0: corrected paths are choice 1
    // and Entries[0], the drawing is choice 2 and Entries[1].
    SetParamField(f[4], MessageText(kMsgProjSource, -39), s.source == kSourceGraphic ? 2.0f : 1.0f, 'A', 1, 2, 8, 0);
    NewPopupList(f[4].List);
    f[4].List->Entries[0] = MessageText(kMsgProjSourceCorrected, -39);
    f[4].List->Entries[1] = MessageText(kMsgProjSourceDrawing, -39);
    const u8 result = ParamDialogPlain(MessageText(kMsgProjSettingsTitle, -39), f, 5);
    // The fields hold copies, so returning here leaves both s and the stored record as they were.
    if (!ProjDialogConfirmed(result)) return;
    const TProjectionSource before = s.source;
    s.stepX = f[0].Value;
    s.stepY = f[1].Value;
    s.zOffsetOn = Round(f[2].Value) != 0 ? 1 : 0;
    s.zOffset = f[3].Value;
    s.source = Round(f[4].Value) == 2 ? kSourceGraphic : kSourceCorrected;
    // Runs before the store, so the stored record holds the values as this call leaves them.
    BringProjectionSettingsIntoRange(s);
    StoreProjectionSettings(s);
    // The offset stays in the files it went into, whatever source follows.
    const bool offsetStays = s.zOffsetApplied != 0 && s.zOffsetOn == 0;
    // Reads the record back and clears the run-time fields, so the new values must be stored and
    // the offset flag taken before it.
    if (s.source != before) InitProjectionSettings(s);
    if (offsetStays)
        ShowInfo(ProjTrimmed(MessageText(kMsgProjZOffsetStays1, -39)) + "\r\n" +
                 ProjTrimmed(MessageText(kMsgProjZOffsetStays2, -39)));
}

void ProjectionToolDialog(u8 mode, TProjectionSettings& s, i32 count, bool offerAngle, u8& result) {
    if (mode == 1) {
        bool yes = false;
        AskTwoLines(MessageText(kMsgProjProjectAgain1, -39), MessageText(kMsgProjProjectAgain2, -39), yes);
        result = yes ? kToolDialogGo : kToolDialogStop;
        return;
    }
    // Only a graphic source without a tool header needs the current layer's tool. In the other
    // case the values become 0 and count drops to 0, which leaves at most the angle box to show.
    if (s.source == kSourceGraphic && !HasToolHeader(kGraphicSourceFile)) {
        TToolRecord tool{};
        GetTool(tool, CurrentLayer);
        if (!CheckToolWithMessage(tool, kProjectionToolMask)) {
            result = kToolDialogStop;
            return;
        }
        s.value46 = tool.Off;
        s.depth = tool.FEt;
        s.cornerRadius = count == 3 ? tool.FrK : 0.0f;
    } else {
        s.value46 = 0.0f;
        s.depth = 0.0f;
        s.cornerRadius = 0.0f;
        count = 0;
    }
    count = std::clamp(count, 0, 3);
    std::array<TParamField, kParamOutputRecord> f{};
    const std::array<f32, 3> values = {s.value46, s.depth, s.cornerRadius};
    const std::array<i16, 3> labels = {kMsgProjToolValue, kMsgProjToolDepth, kMsgProjToolRadius};
    for (int k = 0; k < count; ++k)
        SetParamField(f[std::size_t(k)], MessageText(labels[std::size_t(k)], -39), values[std::size_t(k)], 'S', 0,
                      9999, 8, 3);
    // The angle box takes the field right after the values: with count 2 it is f[2], and it is
    // read back from f[count] below.
    i32 shown = count;
    if (offerAngle) {
        SetParamField(f[std::size_t(shown)], MessageText(kMsgProjToolAngle, -39), f32(s.toolAngle != 0 ? 1 : 0), 'B', 0,
                      1, 5, 0);
        ++shown;
    }
    // With nothing to show the dialog is skipped; 8 is not the stop value, so the run goes on.
    result = shown > 0 ? ParamDialogHelp(MessageText(kMsgProjToolTitle, -39), f, shown, std::string(), 0, 0) : u8(8);
    // Stopping here does not undo the tool values already copied into s above.
    if (result == 3) return;
    if (count > 0) s.value46 = std::fabs(f[0].Value);
    if (count > 1) s.depth = std::fabs(f[1].Value);
    if (count > 2) s.cornerRadius = std::fabs(f[2].Value);
    if (offerAngle) s.toolAngle = Round(f[std::size_t(count)].Value) == 1 ? 1 : 0;
    result = kToolDialogGo;
}

void ZSignModeDialog() {
    HideMouseCursor();
    // Loaded before the field is filled, so the dialog opens on the current choice. Mode 0 shows
    // as choice 1 and any other mode as 2; on confirmation they go back as 0 and 1.
    LoadZSignMode();
    ShowReliefRasterInfo(false);
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], Label29(kMsgProjZSignLabel), ZSignMode != 0 ? 2.0f : 1.0f, 'A', 1, 2, 8, 0);
    NewPopupList(f[0].List);
    f[0].List->Entries[0] = ProjRightIn8(MessageText(kMsgProjZSignRelative, -39));
    f[0].List->Entries[1] = ProjRightIn8(MessageText(kMsgProjZSignAbsolute, -39));
    const u8 result = ParamDialogHelp(Label29(kMsgProjZSignTitle), f, 1, std::string(), 0, 0);
    if (ProjDialogConfirmed(result)) SetZSignMode(Round(f[0].Value) == 2 ? 1 : 0);
    CloseReliefRasterInfo();
}

}  // namespace quor
