/*
 * Shows the clearing settings of the current layer in a menu with dialogs and stores what the user
 * confirms. ClearingSettingsCommand reads the entry once and hands the same copy by reference to
 * each dialog, so a later dialog sees the changes of an earlier one. The dialogs fill an array of
 * fields from the entry, run it, and on acceptance copy the values back and write the entry at
 * once. The criteria menu works without a confirmation step and writes when it is left.
 */
#include "clearing/ClearingSettingsCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "clearing/ClearingReport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "shell/TextViewer.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"

namespace quor {

namespace {

std::string ClearSetText(u16 n) { return MessageText(i16(n), 39); }

std::string ClearSetTitle(u16 n) {
    return std::string(kClearSetPrefix) + MessageText(i16(n), 29) + MessageTextIndented(i16(kMsgSettings), 29);
}

void ClearSetPicture(TParamField& f, const char* name, i16 w, i16 h) {
    f.PictureName = name;
    f.PictureWidth = w;
    f.PictureHeight = h;
}

f32 ClearSetFlag(char c) { return c == 'J' ? 1.0f : 0.0f; }
// Reads the number back as a flag; the threshold of 0.5 spares an exact comparison with 1.
char ClearSetFlagOf(const TParamField& f) { return f.Value > 0.5f ? 'J' : 'N'; }
// Rounds instead of truncating, so a list value held as 1.9999 still gives 2.
i16 ClearSetWord(const TParamField& f) { return i16(std::lround(f.Value)); }

void ClearSetList(TParamField& f, u16 first, u16 second) {
    NewPopupList(f.List);
    f.List->Entries[0] = MessageText(i16(first), 20);
    f.List->Entries[1] = MessageText(i16(second), 20);
}

}  // namespace

bool ClearingMillingDialog(i32 layer, TClearingLayerSettings& entry) {
    // The limits given to the fields repeat those of ClampClearingSettings. Change both together:
    // a wider limit here alone would accept a value that the next ReadClearingEntry cuts back.
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], ClearSetText(kMsgClearSetDirection), f32(entry.sideCode), 'A', 1, 2, 8, 0);
    ClearSetList(f[0], kMsgClearSetClimb, kMsgClearSetConventionalDir);
    ClearSetPicture(f[0], "UmekFraesrichtung.GIF", 300, 139);
    SetParamField(f[1], ClearSetText(kMsgClearSetRounding), entry.roundingAngle, 'S', 5, 180, 8, 3);
    ClearSetPicture(f[1], "CAM_AbrundWink.GIF", 200, 141);
    SetParamField(f[2], ClearSetText(kMsgClearSetCornerFinish), ClearSetFlag(entry.cornerFinishing), 'B', 0, 1, 8, 0);
    ClearSetPicture(f[2], "CAM_KontOffs.GIF", 159, 142);
    SetParamField(f[3], ClearSetText(kMsgClearSetOverlap), entry.overlap, 'S', 0, 90, 8, 3);
    // The name is built from pieces because a hex escape takes in all hex digits that follow; the
    // b and e of "berlapp" would otherwise become part of \xDC.
    ClearSetPicture(f[3], (std::string("CAM_\xDC") + "berlapp" + ".GIF").c_str(), 200, 141);
    SetParamField(f[4], ClearSetText(kMsgClearSetHatchAngle), entry.lineAngle, 'S', -180, 180, 8, 3);
    ClearSetPicture(f[4], "CAM_SchraffWink.GIF", 200, 142);
    u8 result = 0;
    ParamDialog(ClearSetTitle(kMsgClearSetMilling), f, 5, 0, 0, result);
    // Only result 8 counts as acceptance. Any other result leaves the entry untouched and writes
    // nothing.
    if (result != 8) return false;
    entry.sideCode = std::clamp<i16>(ClearSetWord(f[0]), 1, 2);
    entry.roundingAngle = f[1].Value;
    entry.cornerFinishing = ClearSetFlagOf(f[2]);
    entry.overlap = f[3].Value;
    entry.lineAngle = f[4].Value;
    // Writes the whole entry, so the clamped values and the fixed target layer from
    // ReadClearingEntry are stored along with the five edited fields.
    WriteClearingEntry(layer, entry);
    return true;
}

bool ClearingFeedsDialog(i32 layer, TClearingLayerSettings& entry) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], ClearSetText(kMsgClearSetConventional), entry.conventionalFeed, 'S', 0, 100, 8, 3);
    ClearSetPicture(f[0], "UmekVorsGegenl.GIF", 331, 140);
    SetParamField(f[1], ClearSetText(kMsgClearSetRapid), entry.rapidFeed, 'S', 1, 50, 8, 3);
    ClearSetPicture(f[1], "UmekVorschubAusg.GIF", 330, 140);
    SetParamField(f[2], ClearSetText(kMsgClearSetCircleLinks), ClearSetFlag(entry.circleLinks), 'B', 0, 1, 8, 0);
    ClearSetPicture(f[2], "UmekKreisVerb.GIF", 330, 120);
    u8 result = 0;
    ParamDialog(ClearSetTitle(kMsgClearSetFeeds), f, 3, 0, 0, result);
    if (result != 8) return false;
    entry.conventionalFeed = f[0].Value;
    entry.rapidFeed = f[1].Value;
    entry.circleLinks = ClearSetFlagOf(f[2]);
    WriteClearingEntry(layer, entry);
    return true;
}

// Edits the ramp angle, pass order and pass division only; depthPasses and passDepth have no field
// here and are written back with the values the entry already holds.
bool ClearingLayeringDialog(i32 layer, TClearingLayerSettings& entry) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], ClearSetText(kMsgClearSetRampAngle), entry.rampAngle, 'S', 0, 90, 8, 3);
    ClearSetPicture(f[0], "_SchichtEd1", 250, 62);
    SetParamField(f[1], ClearSetText(kMsgClearSetPassOrder), ClearSetFlag(entry.passOrder), 'B', 0, 1, 8, 0);
    ClearSetPicture(f[1], "_SchichtEd3", 250, 62);
    SetParamField(f[2], ClearSetText(kMsgClearSetDivision), f32(entry.passDivision), 'A', 1, 2, 8, 0);
    ClearSetList(f[2], kMsgClearSetEqualPasses, kMsgClearSetFixedPasses);
    ClearSetPicture(f[2], "_SchichtEd4", 250, 62);
    u8 result = 0;
    ParamDialog(ClearSetTitle(kMsgClearSetDepth), f, 3, 0, 0, result);
    if (result != 8) return false;
    entry.rampAngle = f[0].Value;
    entry.passOrder = ClearSetFlagOf(f[1]);
    entry.passDivision = std::clamp<i16>(ClearSetWord(f[2]), 1, 2);
    WriteClearingEntry(layer, entry);
    return true;
}

bool ClearingToolLoadDialog(i32 layer, TClearingLayerSettings& entry) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], ClearSetText(kMsgClearSetLoadControl), ClearSetFlag(entry.toolLoad), 'B', 0, 1, 8, 0);
    ClearSetPicture(f[0], "UmekMill06.GIF", 330, 137);
    SetParamField(f[1], ClearSetText(kMsgClearSetUpper), entry.loadUpperAngle, 'S', 60, 180, 8, 3);
    ClearSetPicture(f[1], "UmekLastwinkel.GIF", 330, 137);
    SetParamField(f[2], ClearSetText(kMsgClearSetLower), entry.loadLowerAngle, 'S', 0, 90, 8, 3);
    ClearSetPicture(f[2], "UmekLastwinkel.GIF", 330, 137);
    SetParamField(f[3], ClearSetText(kMsgClearSetAbove), entry.loadFeedAbove, 'S', 2, 100, 8, 3);
    ClearSetPicture(f[3], "UmekVorschub.GIF", 330, 136);
    SetParamField(f[4], ClearSetText(kMsgClearSetBelow), entry.loadFeedBelow, 'S', 100, 500, 8, 3);
    ClearSetPicture(f[4], "UmekVorschub.GIF", 330, 136);
    // The fields are filled once before the loop, so a dialog that opens again starts from what
    // they now hold and not from the entry. Results 9 and 10 simply open it again.
    for (;;) {
        u8 result = 0;
        ParamDialog(ClearSetTitle(kMsgClearSetToolLoad), f, 5, 0, -1, result);
        if (result == 9 || result == 10) continue;
        if (result != 8) return false;
        // The two ranges overlap between 60 and 90, so an upper angle of 70 and a lower one of 80
        // each pass their own limits and have to be compared here. The negated test refuses equal
        // angles and NaN as well.
        if (!(f[2].Value < f[1].Value)) {
            ShowError(ClearSetText(kMsgClearSetOrder1) + "\n" + ClearSetText(kMsgClearSetOrder2));
            continue;
        }
        entry.toolLoad = ClearSetFlagOf(f[0]);
        entry.loadUpperAngle = f[1].Value;
        entry.loadLowerAngle = f[2].Value;
        entry.loadFeedAbove = f[3].Value;
        entry.loadFeedBelow = f[4].Value;
        WriteClearingEntry(layer, entry);
        return true;
    }
}

void BuildClearingCriteriaMenu(const TClearingLayerSettings& entry, TMenuList& menu) {
    InitMenuList(menu);
    menu.X = MouseX;
    // Places the menu 32 above the mouse but not beyond the top: MouseY 100 gives 68, MouseY 20
    // gives 0.
    menu.Y = i16(std::max(MouseY - 32, 0));
    menu.Title = kClearSetPrefix + MessageText(i16(kMsgClearSetCriteria), 39);
    // The low byte marks exactly one of the six criteria, provided it lies in 1..6 as
    // ClampClearingSettings ensures. The seventh line is a separate switch for bit 0x100.
    const i32 chosen = entry.criterion & 0xFF;
    for (int k = 0; k < 6; ++k) {
        // The six criterion texts must have consecutive message numbers, in the order of the codes
        // that BetterResult compares.
        menu.Captions[std::size_t(k)] = ClearSetText(u16(kMsgClearSetCriterionFirst + k));
        menu.States[std::size_t(k)] = k + 1 == chosen ? kClearSetStateChosen : kClearSetStatePlain;
    }
    menu.Captions[6] = ClearSetText(kMsgClearSetNoPendulum);
    menu.States[6] = (entry.criterion & 0x100) != 0 ? kClearSetStateChosen : kClearSetStatePlain;
}

void ClearingCriteriaMenu(i32 layer, TClearingLayerSettings& entry) {
    for (;;) {
        TMenuList menu;
        BuildClearingCriteriaMenu(entry, menu);
        RunMenuList(menu);
        const i16 r = menu.Result;
        if (r >= 1 && r <= 6)
            entry.criterion = i16((entry.criterion & 0x100) | r);
        else if (r == 7)
            entry.criterion = i16(entry.criterion ^ 0x100);
        else
            break;
    }
    // Reached by every way out of the menu, Esc included, so choices made here cannot be discarded
    // by closing it.
    WriteClearingEntry(layer, entry);
}

void BuildClearingSettingsMenu(TMenuList& menu) {
    InitMenuList(menu);
    menu.X = MouseX;
    menu.Y = i16(std::max(MouseY - 32, 0));
    menu.Title = kClearSetPrefix + MessageText(i16(kMsgClearSetTitle), 39);
    menu.Captions[0] = kClearSetPrefix + MessageText(i16(kMsgClearSetMilling), 39);
    menu.Captions[1] = kClearSetPrefix + MessageText(i16(kMsgClearSetFeeds), 39);
    menu.Captions[2] = kClearSetPrefix + MessageText(i16(kMsgClearSetCriteria), 39);
    menu.Captions[3] = kClearSetPrefix + MessageText(i16(kMsgClearSetDepth), 39);
    menu.Captions[4] = kClearSetPrefix + MessageText(i16(kMsgClearSetToolLoad), 39);
    // The empty sixth line holds its place in the numbering: the report below is result 7, the
    // value ClearingSettingsCommand switches on.
    menu.Captions[5] = "";
    menu.Captions[6] = kClearSetPrefix + MessageText(i16(kMsgClearSetResult), 39);
}

void ClearingSettingsCommand() {
    // Taken once, so all dialogs of this run write to the same layer. Above layer 50 the entry
    // shown is that of layer 50 and WriteClearingEntry stores nothing, so edits last only until
    // the menu closes.
    const i32 layer = CurrentLayer;
    TClearingLayerSettings entry = ReadClearingEntry(layer);
    for (;;) {
        TMenuList menu;
        BuildClearingSettingsMenu(menu);
        RunMenuList(menu);
        switch (menu.Result) {
        case 1: ClearingMillingDialog(layer, entry); break;
        case 2: ClearingFeedsDialog(layer, entry); break;
        case 3: ClearingCriteriaMenu(layer, entry); break;
        case 4: ClearingLayeringDialog(layer, entry); break;
        case 5: ClearingToolLoadDialog(layer, entry); break;
        // Shows the report file as it was last saved; nothing is measured again here.
        case 7: ShowTextFile(ClearingReportPath(), 95, 0); break;
        default: break;
        }
        if (menu.Result <= 0) {
            // Closing the menu (also by Esc) is no error of the command.
            CamError = 0;
            return;
        }
    }
}

}  // namespace quor
