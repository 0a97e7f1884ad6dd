/*
 * Runs the machine window's option dialogs for tool probing, job repeats, display and further
 * settings, all on the window's own setup. Each builds its fields from the setup, shows them,
 * stops on result 3 before reading anything back, and otherwise copies the values into the setup.
 * Writing the setup is a separate last step that depends on the result, so values can change in
 * memory without being stored. The tool probe dialog can also go on to a position input on the
 * machine.
 */
#include "machine/MachineOptionsDialog.h"

#include <string>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineSetupDialog.h"
#include "machine/MachineSetupValues.h"
#include "machine/MachineWindow.h"
#include "ui/ParamDialog.h"
#include "ui/ViewPads.h"

namespace quor {

namespace {

std::string ModText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Results 2 and 8 accept the dialog. Other results except 3 still update the setup in memory but
// do not store it by themselves.
bool ModOk(u8 result) { return result == 2 || result == 8; }

// The axis bit of a probe position field (8-10), 0 for other fields.
u8 ModProbeAxisBit(int field) { return (field >= 8 && field <= 10) ? u8(1u << (field - 8)) : 0; }

}  // namespace

// Gives the 1-based station, or 0 when the setting is outside 1 to 99; callers subtract 1 for the
// array.
int ReferenceStation(const TMachineSetup& s) {
    return (s.MeasureStation >= 1 && s.MeasureStation <= 99) ? s.MeasureStation : 0;
}

// True means refused. ToolProbeSettings relies on it to keep index -1 away from the station array.
bool RefuseReferenceStation(const TMachineSetup& s) {
    if (ReferenceStation(s) != 0) return false;
    ShowInfo(ModText(kMsgReferenceStationRange));
    return true;
}

bool MachineTeachesByJogging(u8 type) {
    return type == kMachineMimaki || type == kMachineZrk || type == kMachineKuhlmann || type == kMachinePcNc ||
           type == kMachineIsel;
}

// The repeats win: a count of 3 with the array on keeps the 3 and turns the array off. True tells
// the caller that there was a conflict to report.
bool ResolveArrayAndRepeats(TMachineSetup& s) {
    if (s.RepeatCount <= 0 || s.ArrayMode != 'J') return false;
    s.ArrayMode = 'N';
    return true;
}

void ToolProbeSettings(TMachineWindow& w) {
    TMachineSetup& s = w.setup;
    const u16 mask = SetupFieldMask(TSetupDialog::ToolProbe, s.MachineType);
    if (mask == 0) return;
    // The same factor must serve for building the fields and for reading them back, or the lengths
    // would change on each pass.
    const f32 factor = DialogLengthFactor(s);
    TSetupDialogFields d = BuildSetupDialogFields(s, TSetupDialog::ToolProbe, factor);
    const u8 r = ParamDialogEx(ModText(kMsgToolProbeTitle), d.fields, i32(d.shown.size()), kToolProbePicture,
                               kToolProbePictureWidth, kToolProbePictureHeight, 1);
    if (r == 3) return;
    // The probe position as the park position: a field not shown is 0.
    s.ProbePosX = s.ProbePosY = s.ProbePosZ = 0.0f;
    ReadSetupDialogFields(s, TSetupDialog::ToolProbe, d, factor);
    // Result 9 means that a field was picked; Min then holds its position among the shown fields,
    // which the mask turns back into a field number.
    const int focus = r == 9 ? SetupFieldAtPosition(mask, int(ParamOutput(d.fields).Min)) : 0;
    u8 axes = 0;
    // Shown fields 8, 9 and 10 add bits 1, 2 and 4, together 7. The enabling bit joins them only
    // when the picked field is one of these three.
    for (int field : d.shown) axes = u8(axes | ModProbeAxisBit(field));
    if (ModProbeAxisBit(focus) != 0) axes = u8(axes | kPositionEnabled);
    const bool jogs = MachineTeachesByJogging(s.MachineType);
    const bool monitor = s.ProbeMonitor == 'J' && MachineHasFeature(s, 1);
    if (jogs && (axes & kPositionEnabled)) {
        // Copies: the record's fields are packed.
        f32 x = s.ProbePosX, y = s.ProbePosY, z = s.ProbePosZ, a = s.PositionA;
        CamError = 0;
        MachinePositionInput(ModText(kMsgToolProbeTitle), "", u8(axes | kPositionStationCheck),
                             monitor ? kJogModeJoystick : kJogModePlain, x, y, z, a, s, nullptr, 0, false);
        s.ProbePosX = x;
        s.ProbePosY = y;
        // A Z of 0 or below leaves the value typed in the dialog, while x and y are taken over as
        // they come back.
        if (z > 0) s.ProbePosZ = z;
    }
    bool heightChanged = false;
    // Field 11 is the probe height. The test order matters: the station message appears only when
    // this field was picked.
    if (focus == 11 && !RefuseReferenceStation(s)) {
        const u8 mode = (s.ProbeMode == 1 && MachineHasFeature(s, 2)) ? kJogModeProbe : kJogModePlain;
        const f32 length = s.Stations[ReferenceStation(s) - 1].Length;
        // Without a stored reference length the user must agree to go on, and the length then
        // enters the height as it stands, normally 0.
        bool go = length > 0;
        if (!go)
            go = AskQuestion(ModText(kMsgNoReferenceLength) + "\r\n" + ModText(kMsgNoReferenceLength2) + "\r\n" +
                             ModText(kMsgProbeContinueAnyway));
        if (go && jogs) {
            // z starts at 0, so a value above 0 afterwards shows that a height was really taken.
            f32 x = s.ProbePosX, y = s.ProbePosY, z = 0, a = s.PositionA;
            CamError = 0;
            MachinePositionInput(ModText(kMsgToolProbeHeightCaption), "",
                                 kPositionZ | kPositionEnabled | kPositionStationCheck, mode, x, y, z, a, s, nullptr, 0,
                                 false);
            if (z > 0) {
                // A z of 42.5 and a reference length of 30 give a height of 72.5. The part above
                // the length is what CheckJobFitsMachine later asks for.
                const f32 height = z + length;
                heightChanged = height != s.ProbeHeight;
                s.ProbeHeight = height;
            }
        }
    }
    // A picked position field or a new height is stored even though result 9 is not an accepting
    // one.
    if (ModOk(r) || (axes & kPositionEnabled) || heightChanged) WriteMachineSetup(s);
}

void JobRepeatSettings(TMachineWindow& w) {
    TMachineSetup& s = w.setup;
    const u16 mask = SetupFieldMask(TSetupDialog::JobRepeat, s.MachineType);
    if (mask == 0) return;
    const f32 factor = DialogLengthFactor(s);
    TSetupDialogFields d = BuildSetupDialogFields(s, TSetupDialog::JobRepeat, factor);
    const u8 r = ParamDialogEx(ModText(kMsgJobRepeatTitle), d.fields, i32(d.shown.size()), "", 0, 0, 1);
    if (r == 3) return;
    // The array switch first: with an array on, the repeats start from 0.
    const std::vector<TSetupFieldDef>& defs = SetupFieldDefs(TSetupDialog::JobRepeat);
    // Relies on the array switch standing first both in the definitions and among the shown
    // fields.
    StoreSetupFieldValue(s, defs[0], d.fields[0].Value, factor);
    if (s.ArrayMode == 'J') s.RepeatCount = 0;
    // This read can bring a typed count back after the reset to 0. With a count of 4 and the array
    // on, the next step turns the array off and keeps the 4.
    ReadSetupDialogFields(s, TSetupDialog::JobRepeat, d, factor);
    if (ResolveArrayAndRepeats(s)) ShowInfo(ModText(kMsgArrayAndRepeats) + "\r\n" + ModText(kMsgArrayAndRepeats2));
    if (ModOk(r)) WriteMachineSetup(s);
}

void DisplayOptions(TMachineWindow& w) {
    TMachineSetup& s = w.setup;
    // The factor 1 leaves the values unscaled.
    TSetupDialogFields d = BuildSetupDialogFields(s, TSetupDialog::Display, 1.0f);
    if (d.shown.empty()) return;
    const u8 r = ParamDialogEx(ModText(kMsgDisplayOptionsTitle), d.fields, i32(d.shown.size()), "", 0, 0, 1);
    if (r == 3) return;
    ReadSetupDialogFields(s, TSetupDialog::Display, d, 1.0f);
    bool turned = true;
    for (std::size_t k = 0; k < d.shown.size(); ++k) {
        // Field 4 acts as a button: the value 1 opens the rotation dialog.
        if (d.shown[k] != 4 || d.fields[k].Value != 1.0f) continue;
        f32 a = s.PreviewAngleA, b = s.PreviewAngleB;
        i16 displayMode = 0;
        // rr starts as 3, the cancel result, so a dialog that leaves it alone counts as cancelled.
        u8 toggle = s.PreviewColourMode, rr = 3;
        ViewRotationDialog(a, b, displayMode, toggle, rr);
        turned = rr != 3;
        if (turned) {
            s.PreviewAngleA = a;
            s.PreviewAngleB = b;
            s.PreviewColourMode = toggle;
        }
    }
    // Cancelling the rotation also holds back the store, though the other display values are
    // already in the window's setup.
    if (ModOk(r) && turned) WriteMachineSetup(s);
}

void FurtherOptions(TMachineWindow& w) {
    TMachineSetup& s = w.setup;
    if (SetupFieldMask(TSetupDialog::Further, s.MachineType) == 0) return;
    const f32 factor = DialogLengthFactor(s);
    TSetupDialogFields d = BuildSetupDialogFields(s, TSetupDialog::Further, factor);
    const u8 r = ParamDialogEx(ModText(kMsgFurtherOptionsTitle), d.fields, i32(d.shown.size()), "", 0, 0, 1);
    if (r == 3) return;
    ReadSetupDialogFields(s, TSetupDialog::Further, d, factor);
    // The values were taken over above in either case; only an accepting result makes them
    // lasting.
    if (ModOk(r)) WriteMachineSetup(s);
}

}  // namespace quor
