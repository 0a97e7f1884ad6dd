/*
 * Lets the user choose how the relief is drawn, through an icon menu that closes after one pick
 * and a settings list that opens again until it is left. Both read the display record, change what
 * they need and store it back, so a choice made in one shows up in the other. The overlay switches
 * are kept apart from that record and are simply flipped. The icon menu redraws the view itself,
 * while the list only reports a change and leaves the redraw to its caller.
 */
#include "relief_workspace/ReliefDisplayMenus.h"

#include <algorithm>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefToolMenus.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "ui/MenuLists.h"
#include "ui/PaletteDialog.h"
#include "ui/Steppers.h"

namespace quor {

// The order of the rows is binding: a menu result of n picks row n - 1, so result 9 is slope
// contrast 3. A contrast of 0 leaves the stored contrast alone; the slope rows carry 1 to 5
// because they share one mode and differ only in that number.
const std::array<TReliefModeEntry, 11> ReliefModeEntries = {{
    {kMsgShadedView, " usual", "1_RENDERBAER32", kReliefModeLit, 0},
    {kMsgShadedView, " white", "1_RENDERBAER32", kReliefModeLitZero25, 0},
    {kMsgShadedView, " black", "1_RENDERBAER32", kReliefModeLitZero10, 0},
    {kMsgDisplayTitle, " usual", "1_DZBAERGRAU32", kReliefModeGrey, 0},
    {kMsgDisplayTitle, " white", "1_DZBAERGRAU32", kReliefModeGreyZero25, 0},
    {kMsgDisplayTitle, " black", "1_DZBAERGRAU32", kReliefModeGreyZero10, 0},
    {kMsgSlopeContrast, " 1", "1_DZBAER1", kReliefModeSlope, 1},
    {kMsgSlopeContrast, " 2", "1_DZBAER2", kReliefModeSlope, 2},
    {kMsgSlopeContrast, " 3", "1_DZBAER3", kReliefModeSlope, 3},
    {kMsgSlopeContrast, " 4", "1_DZBAER4", kReliefModeSlope, 4},
    {kMsgSlopeContrast, " 5", "1_DZBAER5", kReliefModeSlope, 5},
}};

namespace {

// List menu states: a plain entry, an overlay that is on or off, the OK row.
constexpr i16 kStateNormal = 1, kStateOff = 3, kStateObjectsOn = 5, kStateClipboardOn = 6, kStateOk = 33;
// Side menu states: the entry of the mode shown, the others.
constexpr i16 kSideMarked = 257, kSideNormal = 258;

// Trailing blanks are cut because callers append to the text: the suffixes of the mode table bring
// their own leading blank.
std::string Text(i16 n) {
    std::string s = MessageText(n, -39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The smaller of the two sizes, so that a longer record cannot overrun the local buffers and a
// shorter one is not read past its end.
i32 Record58Size() { return std::min<i32>(kReliefDisplayRecordBytes, ParamRecordSize(kReliefDisplayRecord)); }

// "hh:mm:ss label" under the command that runs.
void LogDisplayChange(const char* label) { LogCommand(u16(CurrentCommand), TimeText() + " " + label); }

// Gives the plain redraw the signature the palette dialog calls; the argument is ignored.
void RedrawRelief(i16) { RedrawDefault(); }

}  // namespace

// The buffer starts zeroed, so bytes the record does not have come back as 0 and not as the
// defaults of the struct. The contrast is returned as stored; ReliefSlopeContrast brings it into
// range.
TReliefDisplaySetting ReadReliefDisplaySetting() {
    u8 record[kReliefDisplayRecordBytes] = {};
    const i32 n = Record58Size();
    if (n > 0) ReadParamRecord(kReliefDisplayRecord, record, n);
    return {record[kReliefDisplayModeByte], record[kReliefSlopeContrastByte]};
}

void StoreReliefDisplaySetting(const TReliefDisplaySetting& setting) {
    u8 record[kReliefDisplayRecordBytes] = {};
    const i32 n = Record58Size();
    // A record too short to hold the contrast byte is left untouched, mode included.
    if (n <= kReliefSlopeContrastByte) return;
    // The whole record is read first so that its other bytes are written back unchanged.
    ReadParamRecord(kReliefDisplayRecord, record, n);
    record[kReliefDisplayModeByte] = setting.mode;
    record[kReliefSlopeContrastByte] = std::clamp<u8>(setting.contrast, 1, 5);
    WriteParamRecord(kReliefDisplayRecord, record, n);
}

// Clamped on reading as well as on storing, since the record may hold something else: a contrast
// byte of 0 gives 1.
u8 ReliefSlopeContrast() { return std::clamp<u8>(ReadReliefDisplaySetting().contrast, 1, 5); }

void BuildReliefDisplayModeMenu(TMenuList& menu, i16 mouseX, i16 mouseY) {
    InitSideMenu(menu);
    menu.X = mouseX;
    menu.Y = i16(mouseY - 32);
    menu.Title = Text(kMsgDisplayTitle);
    const TReliefDisplaySetting now = ReadReliefDisplaySetting();
    for (std::size_t k = 0; k < ReliefModeEntries.size(); ++k) {
        const TReliefModeEntry& e = ReliefModeEntries[k];
        menu.Captions[k] = Text(e.text) + e.suffix;
        menu.Keywords[k] = e.icon;
        // Modes without a contrast match on the mode alone. With slope mode and contrast 3 stored,
        // only the row " 3" is marked, not all five slope rows.
        const bool current = e.mode == now.mode && (e.contrast == 0 || e.contrast == now.contrast);
        menu.States[k] = current ? kSideMarked : kSideNormal;
    }
    // Outside the valid picks, so a run that sets no result changes nothing.
    menu.Result = -1;
}

void ReliefDisplayModeMenu() {
    // The menu closes after a pick: opened again under the pointer it would
    // take the next click for another mode.
    TMenuList menu;
    i16 x = 0, y = 0;
    ReadMouse(x, y);
    BuildReliefDisplayModeMenu(menu, x, y);
    RunSideMenu(menu);
    // Results count from 1. Anything outside the table leaves both the record and the view as they
    // are.
    if (menu.Result < 1 || menu.Result > i16(ReliefModeEntries.size())) return;
    const TReliefModeEntry& e = ReliefModeEntries[std::size_t(menu.Result - 1)];
    TReliefDisplaySetting s = ReadReliefDisplaySetting();
    s.mode = e.mode;
    // Changing to a grey or shaded mode keeps the last slope contrast, so the settings list still
    // offers it.
    if (e.contrast != 0) s.contrast = e.contrast;
    StoreReliefDisplaySetting(s);
    RedrawDefault();
}

// Caption k belongs to result k + 1 in ReliefDisplaySettingsMenu and to icon and state k in
// BuildReliefDisplaySettingsList; a new entry has to be added in all three. The contrast is read
// on each call, so the caption follows a change at once.
std::array<std::string, 7> ReliefDisplaySettingsCaptions() {
    return {Text(kMsgGreyPicture),
            Text(kMsgSlopeContrast) + " = " + std::to_string(ReliefSlopeContrast()),
            Text(kMsgShadedView),
            Text(kMsgReliefObjects),
            Text(kMsgClipboard),
            Text(kMsgPalettes),
            Text(kMsgDisplayOk)};
}

void ToggleReliefObjectOverlay() {
    // The switch belongs to the current layer. It is flipped first and then read back, so the flag
    // of the view follows what the layer really holds.
    SetLayerContourSwitch(CurrentLayer, LayerContourSwitch(CurrentLayer) ? 0 : 1);
    ShowLayerContours = LayerContourSwitch(CurrentLayer) ? 1 : 0;
}

void ToggleClipboardOverlay() { ReliefShowParkedContours = ReliefShowParkedContours ? 0 : 1; }

void BuildReliefDisplaySettingsList(TMenuList& list, i16 mouseX, i16 mouseY) {
    InitMenuList(list);
    list.X = mouseX;
    list.Y = i16(mouseY - 32);
    list.Title = Text(kMsgDisplayTitle);
    const std::array<std::string, 7> captions = ReliefDisplaySettingsCaptions();
    const char* icons[7] = {"_DZBAERGRAU", "_DZBAER16", "RenderLicht", "Abbruch", "Abbruch", "PaletteAusw", "OK"};
    // Both overlays start out as off; the two tests below replace icon and state together when one
    // is on.
    i16 states[7] = {kStateNormal, kStateNormal, kStateNormal, kStateOff, kStateOff, kStateNormal, kStateOk};
    if (LayerContourSwitch(CurrentLayer)) {
        icons[3] = "Eingabe";
        states[3] = kStateObjectsOn;
    }
    if (ReliefShowParkedContours) {
        icons[4] = "Eingabe";
        states[4] = kStateClipboardOn;
    }
    for (std::size_t k = 0; k < 7; ++k) {
        list.Captions[k] = captions[k];
        list.Keywords[k] = icons[k];
        list.States[k] = states[k];
    }
}

bool ReliefDisplaySettingsMenu() {
    bool changed = false;
    // Bounded by the user: shown again until its last entry or a cancel.
    for (;;) {
        // Built anew on each pass, so that captions, overlay states and the pointer position are
        // those after the last change.
        TMenuList list;
        i16 x = 0, y = 0;
        ReadMouse(x, y);
        BuildReliefDisplaySettingsList(list, x, y);
        RunMenuList(list);
        switch (list.Result) {
        // A cancel reports no change, but settings stored in earlier passes stay stored.
        case 0: return false;
        case 7: return changed;
        case 1: {
            // Read before the mode is set, so that the slope contrast survives the change of mode.
            TReliefDisplaySetting s = ReadReliefDisplaySetting();
            s.mode = kReliefModeGrey;
            StoreReliefDisplaySetting(s);
            LogDisplayChange("Standard Graubild");
            changed = true;
            break;
        }
        case 2: {
            i32 contrast = ReliefSlopeContrast();
            u8 result = 0;
            StepperDialogInt(Text(kMsgContrastCaption), 6, contrast, 1, 5, 1, result);
            // A cancelled stepper leaves only the switch: nothing is stored or logged and the list
            // opens again.
            if (result == 3) break;
            // Confirming a contrast also turns slope mode on, even when the number stayed the
            // same.
            StoreReliefDisplaySetting({kReliefModeSlope, u8(std::clamp(contrast, 1, 5))});
            LogDisplayChange("Kontrast dz-Grafik");
            changed = true;
            break;
        }
        case 3: {
            TReliefDisplaySetting s = ReadReliefDisplaySetting();
            s.mode = kReliefModeLit;
            StoreReliefDisplaySetting(s);
            LogDisplayChange("Rendern");
            changed = true;
            break;
        }
        case 4:
            ToggleReliefObjectOverlay();
            LogDisplayChange("Relief Objekte");
            changed = true;
            break;
        case 5:
            ToggleClipboardOverlay();
            LogDisplayChange("Zwischenablage");
            changed = true;
            break;
        case 6:
            PaletteDialog(RedrawRelief);
            LogDisplayChange("Farben");
            // Counts as a change whatever was done in the dialog, as it hands back no result here.
            changed = true;
            break;
        default: break;  // no entry: shown again
        }
    }
}

}  // namespace quor
