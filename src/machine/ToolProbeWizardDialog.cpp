/*
 * Guides the user through setting up the tool-length probe as a small state machine.
 * ToolProbeWizard calls WizardRun::Step until the step is 0 or a machine error shows; Step puts up
 * the box of the current step, and the step's method does the work and picks the next step. The
 * methods write straight into the caller's setup, so a later cancel undoes nothing. The order
 * matters: the reference tool's length from step 2 is added to the depths jogged in steps 5 and 6.
 */
#include "machine/ToolProbeWizardDialog.h"

#include <array>
#include <cmath>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineOptionsDialog.h"
#include "machine/MachineReport.h"
#include "ui/ButtonBox.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

// Step 5 without a probing mode: four lines asking for the typed height.
constexpr i16 kMsgProbeHeightTyped = 27790;

std::string WizText(i16 n) { return MessageText(n, -kMessageTextLength); }

std::string WizLines(std::initializer_list<i16> numbers) {
    std::string text;
    // The separator goes in front of each line but the first, so the text has no trailing line
    // break.
    for (i16 n : numbers) text += (text.empty() ? "" : "\r\n") + WizText(n);
    return text;
}

// Result 1 next, 2 back, 3 cancel; a closed box (0) cancels too.
i16 WizAsk(const TWizardStepBox& box) {
    i16 result = 0;
    ButtonMessageBox(box.caption, box.text, ToolProbeButtonCaption(1), "OK", ToolProbeButtonCaption(2), "LOESCHEN",
                     ToolProbeButtonCaption(3), "Abbruch", 1, 2, result);
    return result;
}

struct WizardRun {
    // The caller's setup itself, not a copy. step 0 ends the run; flagWord is 0 or
    // kWizardShortZFlag and is added to the jog flags; machineFault stops the loop once the
    // current step has returned.
    TMachineSetup& s;
    i16 step = 1;
    i16 flagWord = 0;
    bool machineFault = false;

    // The probe input watched while jogging to the probe and the zero.
    u8 MonitorMode() const {
        return (s.ProbeMonitor == 'J' && MachineHasFeature(s, 1)) ? kJogModeJoystick : kJogModePlain;
    }
    // Needs a reference station other than 0, which would index before the table. The steps that
    // use it call RefuseReferenceStation first.
    f32 ReferenceLength() const { return s.Stations[ReferenceStation(s) - 1].Length; }

    // The short Z axis question; false when the user cancelled (step 0).
    bool ShortZ() {
        // A yes to lifting is remembered and not asked again. After a no flagWord stays 0, so the
        // question returns at the next jog that calls this. A travel of exactly 150 does not ask.
        if (flagWord != 0 || !(s.ZTravel < kWizardShortZTravel)) return true;
        i16 result = 0;
        ButtonMessageBox(WizText(kMsgWizardShortZTitle), WizLines({kMsgWizardShortZ1, kMsgWizardShortZ2}),
                         ShortZButtonCaption(1), "OK", ShortZButtonCaption(2), "Abbruch", ShortZButtonCaption(3),
                         "Abbruch", 1, 2, result);
        if (result == 1) flagWord = kWizardShortZFlag;
        else if (result == 2) flagWord = 0;
        else step = 0;
        return step != 0;
    }

    // One jog; a machine error it reported ends the wizard after the step.
    void Jog(i16 caption, u8 flags, u8 mode, f32& x, f32& y, f32& z, f32& a, bool pause) {
        // Both are cleared first, so that what they hold after the jog comes from this jog and not
        // from an earlier one.
        LastReportedMachineError = 0;
        CamError = 0;
        MachinePositionInput(WizText(caption), "", flags, mode, x, y, z, a, s, nullptr, 0, pause);
        // Kinds 5 and 11 and Esc in a wait are the user's own stop.
        const u16 e = LastReportedMachineError;
        // The low byte is the kind of error, the high byte its detail: 0x020B is kind 11 with
        // detail 2 and counts as the user's own stop.
        const u16 kind = u16(e & 0xFF);
        const bool userStop = kind == 5 || kind == 11 || (kind == kMachineErrorTransport && (e >> 8) == kMachineEscDetail);
        if (e != 0 && !userStop) machineFault = true;
    }

    void Next(i16 r) {
        // Back from step 1 gives 0 and therefore ends the wizard just as cancel does.
        if (r == 2) --step;
        else step = 0;
    }

    void ReferenceTool() {
        std::array<TParamField, kParamOutputRecord> f{};
        // Without a valid reference station the dialog starts at station 1.
        const i16 current = i16(ReferenceStation(s) != 0 ? s.MeasureStation : 1);
        SetParamField(f[0], WizText(kMsgWizardStationLabel), current, 'I', 1, 99, 2, 0);
        SetParamField(f[1], WizText(kMsgWizardLengthLabel), 0, 'S', 0, 9999, 8, 3);
        const u8 r = ParamDialogHelp(WizText(kMsgWizardReferenceTitle), f, 2, kWizardReferencePicture, 0, 0);
        if (r == 3) {
            // Cancelling this dialog goes back to the box of step 1; it does not end the wizard.
            step = 1;
            return;
        }
        const f32 v = std::isfinite(f[0].Value) ? f[0].Value : 1.0f;
        // Limited to 1..99 before rounding, so the table index below is valid: 120 gives 99, and
        // an entry that is not finite has become 1 above.
        const i16 station = i16(std::lround(v < 1 ? 1 : (v > 99 ? 99 : v)));
        const f32 length = std::isfinite(f[1].Value) ? f[1].Value : 0.0f;
        // The reference tool is taken to be the one in the spindle, so both stations are set
        // together.
        s.MeasureStation = s.SpindleStation = station;
        s.Stations[station - 1].Length = length;
        // The step stays 2 after a length that is too short, so the same box comes up again. Both
        // stations and the short length are already in the setup by then.
        if (length <= 0.001f) ShowInfo(WizLines({1238, kMsgWizardLengthTooShort}));
        else step = 3;
    }

    void ProbingMode() {
        std::array<TParamField, kParamOutputRecord> f{};
        // A stored mode outside 1..3 is shown as 3, the mode without measuring, and an entry that
        // is not finite ends there as well.
        const u8 mode = (s.ProbeMode >= 1 && s.ProbeMode <= 3) ? s.ProbeMode : 3;
        SetParamField(f[0], WizText(kMsgWizardModeLabel), mode, 'A', 1, 3, 8, 0);
        // The list must exist before its entries are filled in.
        NewPopupList(f[0].List);
        for (int k = 0; k < 3; ++k) f[0].List->Entries[std::size_t(k)] = MessageText(i16(kMsgWizardModeFirst + k), -20);
        const u8 r = ParamDialogPlain(WizText(kMsgWizardModeTitle), f, 1);
        if (r == 3) {
            step = 2;
            return;
        }
        const long chosen = std::isfinite(f[0].Value) ? std::lround(f[0].Value) : 3;
        s.ProbeMode = u8(chosen < 1 ? 1 : (chosen > 3 ? 3 : chosen));
        step = 4;
    }

    void ProbePosition() {
        if (!ShortZ()) return;
        if (RefuseReferenceStation(s)) {
            step = 0;
            return;
        }
        // A jog left without a position keeps the stored probe Z.
        f32 x = s.ProbePosX, y = s.ProbePosY, z = 0, a = s.PositionA;
        // With the short Z flag the sum is 119 + 128 = 247, which still fits the u8.
        Jog(kMsgToolProbeTitle, u8(119 + flagWord), MonitorMode(), x, y, z, a, true);
        // X, Y and A are taken over whatever ended the jog; only the Z depends on CamError.
        s.ProbePosX = x;
        s.ProbePosY = y;
        s.PositionA = a;
        if (CamError == 0) s.ProbePosZ = z;
        step = 5;
    }

    void ProbeHeight() {
        if (s.ProbeMode == 3) {
            std::array<TParamField, kParamOutputRecord> f{};
            SetParamField(f[0], WizText(kMsgWizardHeightLabel), s.ProbeHeight, 'S', 0, 999, 8, 3);
            const u8 r = ParamDialogPlain(WizText(kMsgWizardHeightTitle), f, 1);
            if (r == 3) {
                step = 4;
                return;
            }
            // Mode 3 has no jog: the typed height is the probe height itself, without the
            // reference length added.
            if (std::isfinite(f[0].Value)) s.ProbeHeight = f[0].Value;
            step = 6;
            return;
        }
        if (!ShortZ()) return;
        if (RefuseReferenceStation(s)) {
            step = 0;
            return;
        }
        // The probe input is used only in mode 1 and only where the machine has feature 2;
        // otherwise the user jogs to the contact by eye.
        const u8 mode = (s.ProbeMode == 1 && MachineHasFeature(s, 2)) ? kJogModeProbe : kJogModePlain;
        f32 x = s.ProbePosX, y = s.ProbePosY, z = 0, a = s.PositionA;
        Jog(kMsgToolProbeHeightCaption, u8(116 + flagWord), mode, x, y, z, a, true);
        s.PositionA = a;
        // The height is the jogged depth plus the reference tool's length: z 20 with a tool of 35
        // gives 55. A z of 0, as after a jog left early, keeps the stored height.
        if (z > 0) s.ProbeHeight = z + ReferenceLength();
        step = 6;
        // After a machine fault the result box is left out and the loop ends.
        if (machineFault) return;
        // Back repeats the measurement, next keeps step 6 set above, and cancel ends the wizard
        // with the new height left in the setup.
        const i16 r = WizAsk(ToolProbeResultBox(s));
        if (r == 2) step = 5;
        else if (r != 1) step = 0;
    }

    void WorkpieceZero() {
        if (RefuseReferenceStation(s)) {
            step = 0;
            return;
        }
        TClampingEntry& e = s.ClampingEntries[0];
        f32 x = e.X, y = e.Y, z = 0, a = 0;
        // Unlike the other two jogs this one adds no short Z flag and passes false for the pause.
        Jog(kMsgWizardZeroCaption, 119, MonitorMode(), x, y, z, a, false);
        e.X = x;
        e.Y = y;
        // The same sum as for the probe height, so the stored zero does not depend on which tool
        // touched the workpiece. A z of 0 keeps the old value.
        if (z > 0) e.Z = z + ReferenceLength();
        step = 7;
    }

    void Step() {
        // Step 7 is only the closing message and has no entry in ToolProbeStepBox, so it is
        // handled before the box is asked for.
        if (step == 7) {
            ShowInfo(WizLines({kMsgWizardDone1, kMsgWizardDone1 + 1, kMsgWizardDone1 + 2}));
            step = 0;
            return;
        }
        // With no measuring the probe position is not needed.
        if (step == 4 && s.ProbeMode == 3) {
            step = 5;
            return;
        }
        const i16 r = WizAsk(ToolProbeStepBox(step, s));
        if (r != 1) return Next(r);
        switch (step) {
        case 1: step = 2; break;
        case 2: ReferenceTool(); break;
        case 3: ProbingMode(); break;
        case 4: ProbePosition(); break;
        case 5: ProbeHeight(); break;
        default: WorkpieceZero(); break;
        }
    }
};

}  // namespace

TWizardStepBox ToolProbeStepBox(int step, const TMachineSetup& s) {
    switch (step) {
    case 1: return {WizText(1559), WizLines({1560, 1561, 1562, 1563, 1564, 1565})};
    case 2: return {WizText(1568), WizLines({1569, 1570, 1571, 1572})};
    case 3: return {WizText(1574), WizLines({1575, 1576, 1577, 1578})};
    case 4: return {WizText(1582), WizLines({1583, 1584, 1585, 1586, 1587})};
    case 5:
        // The mode is tested before the machine type: in mode 3 the typed height texts appear on a
        // ZRK too. With measuring, the ZRK gets one line more than the other type.
        if (s.ProbeMode == 3) return {WizText(1592), WizLines({kMsgProbeHeightTyped, kMsgProbeHeightTyped + 1, kMsgProbeHeightTyped + 2, kMsgProbeHeightTyped + 3})};
        if (s.MachineType == kMachineZrk) return {WizText(1592), WizLines({1588, 1589, 1590, 1591})};
        return {WizText(1592), WizLines({1588, 1589, 1590})};
    case 6: return {WizText(1597), WizLines({1598, 1599, 1600})};
    default: return {};
    }
}

TWizardStepBox ToolProbeResultBox(const TMachineSetup& s) {
    return {WizText(kMsgWizardHeightTitle), WizText(kMsgWizardResult1) + "\r\n" + WizText(kMsgWizardResult2) + " " +
                                                StrReal(s.ProbeHeight, 1, 3) + "mm " + WizText(kMsgWizardResult3)};
}

std::string ToolProbeButtonCaption(int k) {
    // A number other than 1 or 2 gives the cancel caption.
    return WizText(k == 1 ? kMsgWizardNext : (k == 2 ? kMsgWizardBack : kMsgWizardCancel));
}

std::string ShortZButtonCaption(int k) {
    return WizText(k == 1 ? kMsgWizardLift : (k == 2 ? kMsgWizardNoLift : kMsgWizardCancel));
}

void ToolProbeWizard(TMachineSetup& setup) {
    // The loop below runs only while this is 0, so an error left by an earlier command would end
    // the wizard at once.
    MachineErrorState = 0;
    if (setup.MachineType != kMachineMimaki && setup.MachineType != kMachineZrk) {
        ShowInfo(WizLines({kMsgWizardWrongType1, kMsgWizardWrongType2}));
        return;
    }
    WizardRun run{setup};
    while (run.step != 0 && MachineErrorState == 0 && !run.machineFault) {
        if (run.step < 1 || run.step > 7) break;
        run.Step();
    }
    // Reached from each way out of the loop, errors included; only the return for a wrong machine
    // type skips it.
    WriteMachineSetup(setup);
    MachineHideStatusPanel(setup);
    if (MachineErrorState != 0 || run.machineFault) ShowInfo(WizText(kMsgWizardMachineError));
}

}  // namespace quor
