/*
 * Runs the probing dialogs that find the centre of a rectangle or circle by touching its edges,
 * and the menu that starts them. A TProbeDialogRun holds one open dialog: its loop sends the
 * current field number to an editor, a button action or a square selection, and a mouse click
 * picks the next number. Touches come from the ZRK controller or from jogging by hand and are
 * gathered in a TProbeCycleState, from which the centre is accepted. Edited values go straight
 * into the caller's machine setup. The menu command stores an accepted centre in the selected zero
 * point and writes the setup.
 */
#include "machine/ProbeCycleDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/base/ProgramDirs.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "machine/MachineWindow.h"
#include "machine/ZrkDriver.h"
#include "platform/Backend.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/HelpPictures.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// The size is 48 columns of 8 pixels by 20 rows of 16; the layout below counts in these cells.
constexpr i32 kProbeDialogWidth = 384, kProbeDialogRows = 20;
constexpr i32 kProbeButtonWidth = 120, kProbeButtonHeight = 28;
// Rows are counted from firstRow: 0 to 7 hold the values, 8 the selected direction and 9 the
// status text.
constexpr int kProbeStatusRow = 9, kProbeSelectedRow = 8, kProbeStatusWidth = 39;
// Field results of the input routines.
constexpr TFieldResult kProbeEnter = 2, kProbeUp = 4, kProbeDown = 5, kProbeF2 = 9;
// Jogging for a touch or a start: X, Y and Z movable, no park question.
constexpr u8 kProbeJogFlags = kPositionEnabled | kPositionX | kPositionY | kPositionZ | kPositionNoParkQuestion;
constexpr i16 kProbeHighlight = kMarkColour;

std::string ProbeText(i16 n) { return MessageText(n, -kMessageTextLength); }
std::string ProbeValueText(f32 v) { return FormatReal(8, 3, v); }
std::string ProbeWhole(f32 v) {
    // The largest f32 has 39 digits before the point, so 48 bytes also hold a sign, three decimals
    // and the terminator.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f", f64(v));
    return buf;
}
std::string ProbeFixed3(f32 v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", f64(v));
    return buf;
}

// Offsets of the 9 x 9 selector squares from the picture's top left corner.
struct TProbeSquare {
    i16 x, y;
};
// What differs in appearance between the cycles. The squares are in direction order; a cycle with
// three directions leaves the fourth at 0, 0, and ProbeDialogRecord does not hand it out.
struct TProbeCycleLook {
    i16 title;
    const char* picture;
    i32 pictureWidth, pictureHeight;
    std::array<TProbeSquare, 4> squares;
};

const TProbeCycleLook& ProbeLookOf(TProbeCycleKind kind) {
    // Indexed by the numeric value of the kind, so the rows must keep the order of
    // TProbeCycleKind.
    static const TProbeCycleLook looks[4] = {
        {kMsgProbeRectangleTitle, "_RechtEckKante.GIF", 100, 80, {{{3, 36}, {46, 69}, {88, 36}, {46, 2}}}},
        {kMsgProbeSpecialTitle, "_RechtEckKanteS.GIF", 100, 80, {{{3, 28}, {46, 61}, {88, 28}, {0, 0}}}},
        {kMsgProbeCircleTitle, "_KreisKante.GIF", 100, 80, {{{5, 68}, {65, 68}, {35, 3}, {0, 0}}}},
        {kMsgProbeInsideTitle, "_KrsKanteInn.GIF", 80, 80, {{{59, 16}, {12, 16}, {36, 65}, {0, 0}}}},
    };
    return looks[static_cast<int>(kind)];
}

bool ProbeIsCircle(TProbeCycleKind kind) {
    return kind == TProbeCycleKind::CircleOutside || kind == TProbeCycleKind::CircleInside;
}

// A key or a button while a field edits nothing: the field result of the
// key (Enter 2, Esc 3, Up 4, Down or Tab 5, F1 8, F2 9), 0 for a button
// (ButtonCode tells which).
TFieldResult ProbeIdleInput() {
    for (;;) {
        // Without a backend no input can arrive; Esc ends the wait here instead of looping for
        // good.
        if (!ActiveBackend()) return kProbeResultEsc;
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        if (ButtonCode != 0) return 0;
        if (KeyBuffer.count > 0) {
            const u8 key = ReadKey();
            TFieldResult r = 0;
            // A zero byte announces a special key, whose field result ReadKeyCode supplies. Keys
            // that give no result are swallowed and the wait goes on.
            if (key == 0) ReadKeyCode(r);
            else if (key == kKeyEnter) r = kProbeEnter;
            else if (key == kKeyTab) r = kProbeDown;
            else if (key == kKeyEsc) r = kProbeResultEsc;
            if (r != 0) return r;
        }
    }
}

// State of one open dialog. The setup is a reference, so edits reach the caller's record at once
// and stay there even when the dialog is aborted. The field number is also the record number of
// ProbeDialogRecord, which lets a click set it directly; 3 is the X start value.
struct TProbeDialogRun {
    TProbeCycleKind kind;
    TMachineSetup& setup;
    TProbeCycleState state;
    TProbeDialogFrame f;
    TScreenWindow window;
    int field = 3;

    int Directions() const { return ProbeDirectionCount(kind); }
    i16 Dir() const { return state.ProbeDirection; }

    // The start position the selected direction or point edits: X, Y, Z
    // (k 0..2), read and written by value (the record is packed).
    f32 StartValue(int k) const {
        // Directions count from 1 and the arrays from 0. The inside circle has one start position
        // for all its points, so the selected direction does not matter there.
        TProbeStart s{};
        switch (kind) {
        case TProbeCycleKind::Rectangle:
        case TProbeCycleKind::RectangleSpecial: s = setup.RectStart[Dir() - 1]; break;
        case TProbeCycleKind::CircleOutside: {
            const TCircleStart c = setup.CircleStart[Dir() - 1];
            s = TProbeStart{c.X, c.Y, c.Z};
            break;
        }
        default: s = setup.InnerStart; break;
        }
        return k == 0 ? s.X : k == 1 ? s.Y : s.Z;
    }
    void SetStartValue(int k, f32 v) {
        switch (kind) {
        case TProbeCycleKind::Rectangle:
        case TProbeCycleKind::RectangleSpecial: {
            // The packed record is copied, changed in one coordinate and written back whole,
            // because a reference to a packed member may be misaligned.
            TProbeStart s = setup.RectStart[Dir() - 1];
            (k == 0 ? s.X : k == 1 ? s.Y : s.Z) = v;
            setup.RectStart[Dir() - 1] = s;
            break;
        }
        case TProbeCycleKind::CircleOutside: {
            TCircleStart c = setup.CircleStart[Dir() - 1];
            (k == 0 ? c.X : k == 1 ? c.Y : c.Z) = v;
            setup.CircleStart[Dir() - 1] = c;
            break;
        }
        default: {
            TProbeStart s = setup.InnerStart;
            (k == 0 ? s.X : k == 1 ? s.Y : s.Z) = v;
            setup.InnerStart = s;
            break;
        }
        }
    }
    // Both circle cycles read their angles from CircleStart. Changing an angle in the inside cycle
    // therefore also changes it for the outside cycle.
    f32 AngleOf(int point) const {
        const TCircleStart c = setup.CircleStart[point - 1];
        return c.Angle;
    }
    void SetAngle(int point, f32 v) {
        TCircleStart c = setup.CircleStart[point - 1];
        c.Angle = v;
        setup.CircleStart[point - 1] = c;
    }

    std::string DirectionName(i16 d) const {
        if (ProbeIsCircle(kind)) return ProbeText(i16(kMsgProbePointFirst + d - 1));
        return ProbeText(i16(kMsgProbeDirectionFirst + d - 1));
    }
    // Row 3 of the rectangle cycles.
    static std::string DirectionCell(i16 d) {
        static const char* const names[4] = {"      +X", "      +Y", "      -X", "      -Y"};
        // The clamp keeps the index inside the four names whatever direction is passed.
        return names[std::clamp<int>(d, 1, 4) - 1];
    }
    // Whether field 8 edits something now.
    bool EighthEditable() const {
        // The circle cycles edit the tip diameter here and the special rectangle the edge offset,
        // the latter only for +Y. The plain rectangle shows the tip diameter in grey and does not
        // edit it.
        if (ProbeIsCircle(kind)) return true;
        return kind == TProbeCycleKind::RectangleSpecial && Dir() == kProbePlusY;
    }
    // The last field the arrow keys can reach. It depends on the selected direction, so it is
    // asked anew at each move.
    int LastField() const { return EighthEditable() ? 8 : 7; }

    TButtonRec Record(int k) const { return ProbeDialogRecord(f, kind, k); }

    void DrawPushButtons(int pressed) {
        // The captions must follow the record order from kProbeRecordStart, since the same index
        // picks the caption and the rectangle.
        const i16 captions[3] = {kMsgProbeStartButton, kMsgProbeButton, kMsgProbeAcceptButton};
        for (int k = 0; k < 3; ++k)
            DrawTextButton(ProbeText(captions[k]), Record(kProbeRecordStart + k), kFace, kBlack,
                           kProbeRecordStart + k == pressed);
    }

    void DrawSquares() {
        for (int d = 1; d <= Directions(); ++d) DrawSelectorSquare(Record(kProbeRecordFirstSquare + d - 1), d == Dir());
    }

    // Repaints all values from the setup and the state. It must run after each change of direction
    // or value, because the start position, angle and edge offset shown belong to the selected
    // direction and the colours tell what can be edited or has been measured.
    void ShowValues() {
        HideMouseCursor();
        for (int k = 0; k < 3; ++k) ShowProbeValue(f, k, StartValue(k), kBlack);
        if (ProbeIsCircle(kind)) ShowProbeValue(f, 3, AngleOf(Dir()), kBlack);
        else CellText(f.valueColumn, f.firstRow + 3, DirectionCell(Dir()), kWhite, kBlack, false);
        ShowProbeValue(f, 4, setup.ProbeTravel, kBlack);
        if (kind == TProbeCycleKind::Rectangle) ShowProbeValue(f, 5, setup.ProbeTipDiameter, kGrey);
        else if (kind == TProbeCycleKind::RectangleSpecial)
            ShowProbeValue(f, 5, setup.EdgeOffsetY, Dir() == kProbePlusY ? kBlack : kGrey);
        else ShowProbeValue(f, 5, setup.ProbeTipDiameter, kBlack);
        // An axis without a result shows 0 in grey; a measured one, even if it is 0, shows in the
        // highlight colour.
        ShowProbeValue(f, 6, IsMeasured(state.centreX) ? state.centreX : 0.0f,
                       IsMeasured(state.centreX) ? kProbeHighlight : kGrey);
        ShowProbeValue(f, 7, IsMeasured(state.centreY) ? state.centreY : 0.0f,
                       IsMeasured(state.centreY) ? kProbeHighlight : kGrey);
        ShowProbeStatus(f, ProbeText(kMsgProbeSelected) + " \"" + DirectionName(Dir()) + "\"", kProbeSelectedRow);
    }

    void ShowStatus() {
        std::string text;
        // The loop calls this before it acts on the field, so the probing text is already on
        // screen while the machine moves. Afterwards the field is 3 again, and a failure takes
        // precedence over the radius, and the radius over the start hint.
        if (field == kProbeRecordProbe) text = ProbeText(kMsgProbeProbing) + " " + DirectionName(Dir());
        else if (state.failure != TProbeFailure::None) text = ProbeFailureText(state.failure);
        else if (ProbeIsCircle(kind) && IsMeasured(state.radius))
            text = ProbeText(kMsgProbeRadius) + " " + ProbeFixed3(state.radius);
        else if (field >= 3 && field <= 5) text = ProbeText(kMsgProbeStartHint);
        ShowProbeStatus(f, text, kProbeStatusRow);
    }

    // Rows 0-5 edit fields 3-8; the value is stored only inside its limits.
    TFieldResult Edit(int fieldNo) {
        TFieldResult result = 0;
        const i16 row = i16(f.firstRow + fieldNo - 3);
        const bool special = kind == TProbeCycleKind::RectangleSpecial;
        f32 v = 0.0f, low = 0.0f, high = 0.0f;
        switch (fieldNo) {
        // Fields 3, 4 and 5 are coordinates 0, 1 and 2 of the start position.
        case 3: case 4: case 5: v = StartValue(fieldNo - 3), low = -kProbeStartLimit, high = kProbeStartLimit; break;
        case 6: v = AngleOf(Dir()), low = -kProbeAngleLimit, high = kProbeAngleLimit; break;
        case 7: v = setup.ProbeTravel, low = 0.0f, high = kProbeTravelMax; break;
        default:
            // The loop enters field 8 only when EighthEditable allows it, so for the special
            // rectangle the direction is +Y here.
            if (special) v = setup.EdgeOffsetY, low = -kEdgeOffsetLimit, high = kEdgeOffsetLimit;
            else v = setup.ProbeTipDiameter, low = 0.0f, high = kProbeTipMax;
            break;
        }
        // The upper limit is passed before the lower one.
        InputRealField(v, i16(f.valueColumn), row, high, low, 3, result);
        // The range is checked again after the input. A value outside it or not finite is dropped,
        // the setup keeps its old one and ShowValues paints that back over the typed text.
        if (std::isfinite(v) && v >= low && v <= high) {
            switch (fieldNo) {
            case 3: case 4: case 5: SetStartValue(fieldNo - 3, v); break;
            case 6: SetAngle(Dir(), v); break;
            case 7: setup.ProbeTravel = v; break;
            default:
                if (special) setup.EdgeOffsetY = v;
                else setup.ProbeTipDiameter = v;
                break;
            }
        }
        ShowValues();
        return result;
    }

    // F2 on a start field: the start position taught by jogging.
    void TeachStart() {
        // Cleared first so that an older error is not taken for a cancelled jog, and again at the
        // end so that a cancel here does not end the dialog.
        CamError = 0;
        // X and Y begin at the stored start position, but Z begins at 0 and not at the stored
        // depth.
        f32 x = StartValue(0), y = StartValue(1), z = 0.0f;
        ManualProbeByJog(x, y, z, ProbeText(kMsgProbeTeachCaption) + " " + DirectionName(Dir()), setup);
        if (CamError == 0) {
            SetStartValue(0, x);
            SetStartValue(1, y);
            SetStartValue(2, z);
        }
        CamError = 0;
        ShowValues();
    }

    // A touch by jogging from the start position; true when confirmed.
    bool JogTouch(f32 sx, f32 sy, f32 sz, f32& x, f32& y) {
        CamError = 0;
        // Jogging works on copies, so the caller's x and y change only on a confirmed touch. The Z
        // reached is dropped, as the cycles need only the position in the plane.
        f32 jx = sx, jy = sy, jz = sz;
        ManualProbeByJog(jx, jy, jz, ProbeText(kMsgProbeProbing) + " " + DirectionName(Dir()), setup);
        const bool confirmed = CamError == 0;
        CamError = 0;
        if (confirmed) {
            x = jx;
            y = jy;
        }
        return confirmed;
    }

    // One touch in the selected direction. RectangleTouch or RectangleTouchFailed records the
    // outcome in the state, which ShowStatus and ShowValues then read.
    void ProbeRectangle() {
        const i16 d = Dir();
        const TProbeStart s = setup.RectStart[d - 1];
        f32 x = s.X, y = s.Y;
        // This reason stands only for the jog path; AutoProbeStep sets its own before anything
        // else.
        TProbeFailure why = TProbeFailure::JogCancelled;
        bool touched = false;
        // When automatic probing is not active this call also shows a notice, so it should be made
        // once per touch. The touch is then made by jogging.
        if (AutoProbingActive(setup)) {
            ShowInfoLine(1, ProbeText(kMsgProbeProbing) + " " + DirectionName(d), 261, 12);
            // The start position is handed over as Z, Y, X, the reverse of the order JogTouch
            // takes. All are f32, so the compiler would not notice a swap.
            touched = AutoProbeStep(0, setup, x, y, setup.ProbeTravel, f32(RectangleDirectionAngle(d)), s.Z, s.Y, s.X,
                                    why);
            ClearPromptArea();
        } else {
            touched = JogTouch(s.X, s.Y, s.Z, x, y);
        }
        if (touched) RectangleTouch(state, d, x, y, setup);
        else RectangleTouchFailed(state, d, why);
    }

    // Works like ProbeRectangle, but the angle comes from the selected point instead of the
    // direction, and the tip diameter goes along with the touch so the circle can be worked out.
    void ProbeCircleOutside() {
        const i16 p = Dir();
        const TCircleStart s = setup.CircleStart[p - 1];
        f32 x = s.X, y = s.Y;
        TProbeFailure why = TProbeFailure::JogCancelled;
        bool touched = false;
        if (AutoProbingActive(setup)) {
            ShowInfoLine(1, ProbeText(kMsgProbeProbing) + " " + DirectionName(p) + " " + ProbeWhole(s.Angle) + "\xF8", 261, 12);
            touched = AutoProbeStep(0, setup, x, y, setup.ProbeTravel, s.Angle, s.Z, s.Y, s.X, why);
            ClearPromptArea();
        } else {
            touched = JogTouch(s.X, s.Y, s.Z, x, y);
        }
        if (touched) CircleTouch(state, p, x, y, setup.ProbeTipDiameter);
        else CircleTouchFailed(state, p, why);
    }

    // The automatic inside cycle enters the bore once: approach before
    // point 1, retract after point 3. The series stops at the first failure
    // and the probe is brought back to Z 0 from the start position.
    void ProbeCircleInside() {
        const TProbeStart s = setup.InnerStart;
        if (!AutoProbingActive(setup)) {
            // By hand each press of the probe button takes only the selected point, so three
            // presses with different points selected are needed for a circle. The automatic branch
            // below takes all three at once.
            const i16 p = Dir();
            f32 x = s.X, y = s.Y;
            if (JogTouch(s.X, s.Y, s.Z, x, y)) CircleTouch(state, p, x, y, setup.ProbeTipDiameter);
            else CircleTouchFailed(state, p, TProbeFailure::JogCancelled);
            return;
        }
        const f32 angles[3] = {AngleOf(1), AngleOf(2), AngleOf(3)};
        ShowInfoLine(1, ProbeText(kMsgProbeProbing) + " " + DirectionName(Dir()) + " " + ProbeWhole(angles[0]) + "\xF8 / " +
                            ProbeWhole(angles[1]) + "\xF8 / " + ProbeWhole(angles[2]) + "\xF8",
                     261, 12);
        // The series replaces all three points.
        state.probed = 0;
        // Old results are cleared before the first move, so a series that breaks off cannot leave
        // the centre of an earlier circle to be accepted.
        state.centreX = state.centreY = state.radius = NotMeasured;
        // All three angles are checked before the first move. A bad angle at point 3 is thus
        // refused here and not found when the probe is already inside the bore.
        for (int k = 0; k < 3; ++k) {
            if (!ProbeMoveValuesValid(setup.ProbeTravel, angles[k], s.X, s.Y, s.Z)) {
                CircleTouchFailed(state, i16(k + 1), TProbeFailure::Refused);
                ClearPromptArea();
                return;
            }
        }
        // Sequence codes by point: 2 is sent for the first, 3 for the middle one and 1 for the
        // last. Single touches elsewhere send 0.
        static constexpr i16 kInsideSequence[3] = {2, 3, 1};
        for (int k = 0; k < 3; ++k) {
            // Each point starts from the same inner start position and differs only in its angle.
            f32 x = s.X, y = s.Y;
            TProbeFailure why = TProbeFailure::None;
            if (!AutoProbeStep(kInsideSequence[k], setup, x, y, setup.ProbeTravel, angles[k], s.Z, s.Y, s.X, why)) {
                CircleTouchFailed(state, i16(k + 1), why);
                if (k < 2 && why != TProbeFailure::Declined) RetractFromBore(s);
                ClearPromptArea();
                return;
            }
            state.touchX[k] = x;
            state.touchY[k] = y;
            // One bit per touched point: 1, then 3, then 7 when all three stand.
            state.probed = u8(state.probed | (1u << k));
        }
        state.failure = TProbeFailure::None;
        CircleFromTouchPoints(state, setup.ProbeTipDiameter);
        // Clearing the bits makes the next touch begin a new set instead of joining points that
        // give no circle.
        if (!IsMeasured(state.centreX)) state.probed = 0;  // degenerate: nothing stands
        ClearPromptArea();
    }

    // Up to Z 0 over the start position after a series stopped in the bore.
    void RetractFromBore(const TProbeStart& s) {
        MachineOpen(setup);
        // The move is skipped when opening left an error, but closing and reporting happen in
        // either case.
        if (MachineErrorState == 0) MachineMoveTo(setup, true, s.X, s.Y, 0.0f);
        MachineClose(setup);
        ReportMachineError();
    }

    void Probe() {
        // The probe button stays drawn as pressed while the cycle runs; the last line of this
        // method puts the mark back on the start button.
        DrawPushButtons(kProbeRecordProbe);
        switch (kind) {
        case TProbeCycleKind::Rectangle:
        case TProbeCycleKind::RectangleSpecial: ProbeRectangle(); break;
        case TProbeCycleKind::CircleOutside: ProbeCircleOutside(); break;
        default: ProbeCircleInside(); break;
        }
        ShowValues();
        DrawPushButtons(kProbeRecordStart);
    }

    void Select(i16 d) {
        if (d == Dir()) return;
        // The old square is drawn before the direction changes, because Dir() must still name it
        // here.
        DrawSelectorSquare(Record(kProbeRecordFirstSquare + Dir() - 1), false);
        state.ProbeDirection = d;
        DrawSelectorSquare(Record(kProbeRecordFirstSquare + d - 1), true);
        ShowValues();
    }

    // The frame layout must be stored in f before anything else is drawn, since the records,
    // values and captions take their places from it.
    void Open() {
        const TProbeCycleLook& look = ProbeLookOf(kind);
        f = OpenProbeCycleDialog(ProbeText(look.title), window);
        DrawArchivePictureAt(ProgramDir + kProgramPictureArchive, look.picture, f.pictureX, 1.0, f.pictureY,
                             look.pictureHeight, look.pictureWidth);
        // Written over the general label of this row, which OpenProbeCycleDialog has already
        // drawn, because the special cycle edits the edge offset there.
        if (kind == TProbeCycleKind::RectangleSpecial)
            CellText(f.labelColumn, f.firstRow + 5, ProbeText(kMsgProbeEdgeOffset), kFace, kBlack, false);
        DrawPushButtons(kProbeRecordStart);
        DrawSquares();
        ShowValues();
    }

    // Runs until Esc or a result is returned. A continue goes to the loop condition and not past
    // it, so the value result has at that moment decides whether the dialog closes; the branches
    // that only change the field leave it at 0.
    TFieldResult Loop(f32& outX, f32& outY) {
        TFieldResult result = 0;
        // A button still held from the menu would otherwise count as the first click in the
        // dialog.
        WaitButtonsReleased();
        do {
            ShowStatus();
            result = 0;
            bool edited = false;
            switch (field) {
            case kProbeRecordFrameOk:
            // The OK mark of the frame and the accept button do the same.
            case kProbeRecordAccept:
                DrawPushButtons(kProbeRecordAccept);
                result = AcceptProbeResult(state.centreX, state.centreY, outX, outY);
                if (result != kProbeResultDone && result != kProbeResultEsc) DrawPushButtons(kProbeRecordStart);
                break;
            case kProbeRecordFrameClose:
                result = ConfirmProbeAbort();
                if (result == 0) field = 3;  // no: back to the start field, not asked again
                break;
            case 3: case 4: case 5: case 7:
                result = Edit(field);
                edited = true;
                break;
            case 6:
                if (ProbeIsCircle(kind)) {
                    result = Edit(field);
                    edited = true;
                } else {
                    result = ProbeIdleInput();
                }
                break;
            case 8:
                if (EighthEditable()) {
                    result = Edit(field);
                    edited = true;
                } else {
                    result = ProbeIdleInput();
                }
                break;
            case kProbeRecordStart: field = 3; continue;
            case kProbeRecordProbe:
                Probe();
                // Back to a start field, or the next pass would probe again without being asked.
                field = 3;
                continue;
            default:
                if (field >= kProbeRecordFirstSquare && field < kProbeRecordFirstSquare + Directions()) {
                    // Square records follow each other in direction order, so the first one gives
                    // direction 1.
                    Select(i16(field - kProbeRecordFirstSquare + 1));
                    field = 3;
                    continue;
                }
                result = ProbeIdleInput();  // 9, 10: nothing to edit
                break;
            }
            // A right button (held, or ending a field, which the editor
            // reports as Esc) asks before the dialog is left.
            if ((ButtonCode & 4) != 0 && (result == kProbeResultEsc || result == 0 || edited)) {
                WaitButtonsReleased();
                result = ConfirmProbeAbort();
                // A confirmed abort leaves with Esc; a refusal gives 0 and the same field is
                // entered again.
                continue;
            }
            // The position is read and tested before waiting for the release, so the place of the
            // press counts even if the mouse moves on. A click outside all records keeps the
            // current field.
            if (ButtonCode == 2) {
                i16 mx = 0, my = 0;
                ReadMouse(mx, my);
                std::array<TButtonRec, kProbeRecordsMax> records{};
                const int count = ProbeRecordCount(kind);
                // Record k goes to place k - 1, so the 1-based hit of ProbeDialogClick is the
                // record number and can become the field unchanged.
                for (int k = 1; k <= count; ++k) records[std::size_t(k - 1)] = Record(k);
                const int hit = ProbeDialogClick(records.data(), count, mx, my);
                WaitButtonsReleased();
                result = 0;
                if (hit != 0) field = hit;
                continue;
            }
            if (result == kProbeEnter || result == kProbeDown) {
                // The clamp also brings the read-only result fields 9 and 10 back into the
                // editable range: Down on 9 gives 10 and lands on 7 or 8. At the last field Enter
                // stays where it is.
                field = std::clamp(field + 1, 3, LastField());
            } else if (result == kProbeUp) {
                field = std::clamp(field - 1, 3, LastField());
            } else if (result == kProbeF2 && field >= 3 && field <= 5) {
                TeachStart();
            }
        } while (result != kProbeResultEsc && result != kProbeResultDone);
        return result;
    }
};

}  // namespace

// Centres the dialog on whole character cells, as the texts are placed by column and row and must
// line up with the pixel frame. On a 640 by 480 screen left is 128, top 48, right 512 and bottom
// 368; the labels start at column 18, the values at column 54, and the first row is 12. On a
// smaller screen left and top stop at 0.
TProbeDialogFrame ProbeDialogFrame() {
    TProbeDialogFrame f;
    f.left = std::max<i32>(0, (ScreenWidth / 2 - kProbeDialogWidth / 2) / 8 * 8);
    f.top = std::max<i32>(0, (ScreenHeight / 2 / 16 - 12) * 16);
    f.right = f.left + kProbeDialogWidth;
    f.bottom = f.top + kProbeDialogRows * 16;
    f.labelColumn = f.left / 8 + 2;
    f.valueColumn = f.right / 8 - 10;
    f.firstRow = f.top / 16 + 9;
    f.pictureX = f.left + 16;
    f.pictureY = f.top + 40;
    return f;
}

TProbeDialogFrame OpenProbeCycleDialog(const std::string& title, TScreenWindow& window) {
    const TProbeDialogFrame f = ProbeDialogFrame();
    HideMouseCursor();
    window = TScreenWindow{};
    window.left = i16(f.left);
    window.right = i16(f.right);
    window.top = i16(f.top);
    window.bottom = i16(f.bottom);
    window.rows = i16(kProbeDialogRows + 1);
    window.rowSized = 1;
    OpenScreenWindow(window);
    FillGradientRect(f.left, f.top, f.right, f.bottom);
    DrawRaisedFrame(f.left, f.top, f.right, f.bottom);
    TButtonRec ok{}, close{};
    DrawOkCancelBar(f.left + 2, f.top + 2, f.right - 2, close, ok, title, f.top + 26);
    // Rows 0 to 5 take consecutive message numbers; the two centre rows have numbers of their own.
    for (int row = 0; row < 8; ++row) {
        const i16 label = row < 6 ? i16(kMsgProbeLabelFirst + row) : i16(row == 6 ? kMsgProbeCentreX : kMsgProbeCentreY);
        CellText(f.labelColumn, f.firstRow + row, ProbeText(label), kFace, kBlack, false);
        DrawCellBox(f.valueColumn, f.firstRow + row, 8);
    }
    return f;
}

// The plain rectangle has a fourth direction and so one selector square more than the others.
int ProbeRecordCount(TProbeCycleKind kind) { return kind == TProbeCycleKind::Rectangle ? 17 : 16; }

// Gives the rectangle of one numbered element. Drawing and click testing both go through it, so a
// button cannot be drawn in one place and hit in another.
TButtonRec ProbeDialogRecord(const TProbeDialogFrame& f, TProbeCycleKind kind, int record) {
    // The frame's OK and close buttons as DrawOkCancelBar places them.
    if (record == kProbeRecordFrameOk) return ButtonRec(1, f.right - 50, f.top + 6, f.right - 50 + 22, f.top + 28);
    if (record == kProbeRecordFrameClose) return ButtonRec(1, f.right - 28, f.top + 6, f.right - 28 + 22, f.top + 28);
    if (record >= 3 && record <= 10) {
        // The area is ten cells wide and one row high. On a 640 by 480 screen record 3 covers x
        // 424 to 503 and y 192 to 207.
        const i32 x = f.valueColumn * 8 - 8, y = (f.firstRow + record - 3) * 16;
        return ButtonRec(1, x, y, x + 80 - 1, y + 15);
    }
    if (record >= kProbeRecordStart && record <= kProbeRecordAccept) {
        // Buttons are 28 pixels high and follow every 32, leaving 4 between them. With top at 48
        // they start at y 84, 116 and 148.
        const i32 x = f.right - 132, y = f.top + 36 + 32 * (record - kProbeRecordStart);
        return ButtonRec(1, x, y, x + kProbeButtonWidth - 1, y + kProbeButtonHeight - 1);
    }
    const int d = record - kProbeRecordFirstSquare + 1;
    if (d >= 1 && d <= ProbeDirectionCount(kind)) {
        const TProbeSquare sq = ProbeLookOf(kind).squares[std::size_t(d - 1)];
        const i32 x = f.pictureX + sq.x, y = f.pictureY + sq.y;
        return ButtonRec(1, x, y, x + 9, y + 9);
    }
    // Right and bottom lie before left and top, so a number without an element covers no point.
    return ButtonRec(0, 0, 0, -1, -1);
}

void ShowProbeValue(const TProbeDialogFrame& f, int row, f32 value, i16 colour) {
    CellText(f.valueColumn, f.firstRow + row, ProbeValueText(value), kWhite, colour, false);
}

void ShowProbeStatus(const TProbeDialogFrame& f, const std::string& text, int row) {
    std::string t = text;
    // Filled with blanks to the full width so a shorter text wipes out the one before it; longer
    // texts are cut off.
    t.resize(kProbeStatusWidth, ' ');
    CellText(f.labelColumn, f.firstRow + row, t, kFace, kBlack, false);
}

void DrawSelectorSquare(const TButtonRec& square, bool selected) {
    HideMouseCursor();
    GdiFillRect(square.left, square.top, square.right, square.bottom,
                ColorCodeToRgb(selected ? kMarkColour : kWhite));
    SetPenColorCode(kBlack);
    GdiFrameRect(square.left, square.top, square.right, square.bottom);
}

// Returns the 1-based place of the first visible item under the point, or 0. Where items overlap
// the lower number wins.
int ProbeDialogClick(const TButtonRec* items, int count, i32 x, i32 y) {
    for (int k = 0; k < count; ++k)
        if (items[k].visible && PointInRect(items[k], x, y)) return k + 1;
    return 0;
}

TFieldResult ConfirmProbeAbort() {
    const bool yes = AskQuestion(ProbeText(kMsgProbeAbortQuestion));
    WaitButtonsReleased();
    return yes ? kProbeResultEsc : 0;
}

TFieldResult AcceptProbeResult(f32 centreX, f32 centreY, f32& outX, f32& outY) {
    const bool hasX = IsMeasured(centreX), hasY = IsMeasured(centreY);
    // With nothing measured the user is told so and the dialog ends as with Esc; the output values
    // are not touched.
    if (!hasX && !hasY) {
        ShowInfo(ProbeText(kMsgProbeNothingFirst) + "\r\n" + ProbeText(kMsgProbeNothingSecond));
        return kProbeResultEsc;
    }
    // Only measured axes are passed on, so after probing in X alone outY keeps what the caller put
    // there.
    if (hasX) outX = centreX;
    if (hasY) outY = centreY;
    ShowInfo(ProbeText(hasX && hasY ? kMsgProbeGaveXY : hasX ? kMsgProbeGaveX : kMsgProbeGaveY));
    return kProbeResultDone;
}

// True only for a ZRK machine with automatic probing set to J. Otherwise it tells the user and the
// cycles go over to jogging.
bool AutoProbingActive(const TMachineSetup& setup) {
    if (EffectiveMachineType(setup) == kMachineZrk && setup.AutoProbing == 'J') return true;
    ShowInfo(ProbeText(kMsgProbeAutoFirst) + "\r\n" + ProbeText(kMsgProbeAutoFirst + 1) + "\r\n" +
             ProbeText(kMsgProbeAutoFirst + 2));
    return false;
}

// One touch by the controller. On true xOut and yOut hold the touch point; on false they hold the
// start position and why gives the reason, so a caller must look at the result before using them.
bool AutoProbeStep(i16 sequence, TMachineSetup& setup, f32& xOut, f32& yOut, f32 travel, f32 angle, f32 startZ,
                   f32 startY, f32 startX, TProbeFailure& why) {
    xOut = startX;
    yOut = startY;
    // Preset for the two early returns below, which leave before any move.
    why = TProbeFailure::Refused;
    if (EffectiveMachineType(setup) != kMachineZrk) return false;
    // A record from disk may hold anything: nothing moves on a value outside
    // the dialog's limits.
    if (!ProbeMoveValuesValid(travel, angle, startX, startY, startZ)) return false;
    // The angle is turned to suit the axis letters of the setup. Letters that are not recognised
    // need the user's consent before the machine moves.
    const TProbeAngle turned = TurnProbeAngle(angle, setup.AxisLetterX, setup.AxisLetterY);
    if (!turned.recognised &&
        !AskQuestion(ProbeText(kMsgProbeLettersQuestion) + "\r\n" + ProbeText(kMsgProbeContinue))) {
        why = TProbeFailure::Declined;
        return false;
    }
    f32 x = startX, y = startY, z = startZ;
    const bool touched =
        ZrkProbingRun(0, sequence, setup, startX, startY, startZ, f32(turned.degrees), travel, x, y, z);
    if (touched) {
        xOut = x;
        yOut = y;
        why = TProbeFailure::None;
        return true;
    }
    switch (ZrkLastProbeOutcome()) {
    case TZrkProbeOutcome::LimitPassed: why = TProbeFailure::LimitPassed; break;
    case TZrkProbeOutcome::Escaped:
        why = TProbeFailure::Escaped;
        CamError = 0;  // the confirmed Esc ends this move, not the dialog
        break;
    default: why = TProbeFailure::MachineFault; break;
    }
    ReportMachineError();
    return false;
}

// Takes the position to start from and gives back the one reached. Whether the user confirmed is
// read from CamError, which callers must therefore clear beforehand.
void ManualProbeByJog(f32& x, f32& y, f32& z, const std::string& caption, TMachineSetup& setup) {
    const u8 mode = setup.ProbeMonitor == 'J' ? kJogModeJoystick : kJogModePlain;
    f32 a = 0.0f;
    MachinePositionInput(caption, "", kProbeJogFlags, mode, x, y, z, a, setup, nullptr, 0, false);
}

std::string ProbeFailureText(TProbeFailure why) {
    switch (why) {
    case TProbeFailure::None: return std::string();
    case TProbeFailure::LimitPassed: return ProbeText(kMsgZrkProbeLimit);
    case TProbeFailure::MachineFault: return ProbeText(kMsgZrkProbeFault);
    case TProbeFailure::Escaped: return ProbeText(kMsgZrkProbeEsc);
    case TProbeFailure::Refused: return ProbeText(kMsgProbeRefused);
    case TProbeFailure::Declined: return ProbeText(kMsgProbeDeclined);
    case TProbeFailure::JogCancelled: return ProbeText(kMsgProbeJogCancelled);
    case TProbeFailure::Degenerate: return ProbeText(kMsgProbeDegenerate);
    }
    // Reached only by a value outside the enumeration.
    return std::string();
}

TProbeCycleState ProbeCycleFrame(TProbeCycleKind kind, TMachineSetup& setup, f32& centreX, f32& centreY) {
    // Set before the dialog opens, so each way out other than an accepted result leaves both
    // centres unmeasured. For that reason the result of Loop need not be looked at.
    centreX = NotMeasured;
    centreY = NotMeasured;
    TProbeDialogRun d{kind, setup, NewProbeCycleState(kind), TProbeDialogFrame{}, TScreenWindow{}};
    d.Open();
    d.Loop(centreX, centreY);
    HideMouseCursor();
    CloseScreenWindow(d.window);
    WaitButtonsReleased();
    return d.state;
}

void RectangleEdgeProbe(TMachineSetup& setup, f32& centreX, f32& centreY) {
    ProbeCycleFrame(TProbeCycleKind::Rectangle, setup, centreX, centreY);
}

void RectangleEdgeProbeSpecial(TMachineSetup& setup, f32& centreX, f32& centreY) {
    ProbeCycleFrame(TProbeCycleKind::RectangleSpecial, setup, centreX, centreY);
}

void CircleOutsideProbe(TMachineSetup& setup, f32& centreX, f32& centreY) {
    ProbeCycleFrame(TProbeCycleKind::CircleOutside, setup, centreX, centreY);
}

void CircleInsideProbe(TMachineSetup& setup, f32& centreX, f32& centreY) {
    ProbeCycleFrame(TProbeCycleKind::CircleInside, setup, centreX, centreY);
}

TMenuList ProbeChooserList(i16 mouseX, i16 mouseY) {
    TMenuList list;
    InitMenuList(list);
    list.X = mouseX;
    // The list opens 32 pixels above the mouse, but not beyond the top edge of the screen: a click
    // at y 20 gives 0.
    list.Y = i16(std::max(0, mouseY - 32));
    // The captions must stay in the order of kChooserKinds in ProbeCycleChooser, as the chosen
    // entry number indexes that table.
    static constexpr i16 kChooserCaptions[kProbeChooserEntries] = {kMsgProbeMenuRectangle, kMsgProbeSpecialTitle,
                                                                   kMsgProbeMenuCircle, kMsgProbeInsideTitle};
    for (int k = 0; k < kProbeChooserEntries; ++k) {
        list.Captions[std::size_t(k)] = ProbeText(kChooserCaptions[k]);
        list.States[std::size_t(k)] = 1;
    }
    return list;
}

void ProbeCycleChooser(TMachineWindow& window, i16) {
    i16 mx = 0, my = 0;
    ReadMouse(mx, my);
    TMenuList list = ProbeChooserList(mx, my);
    RunMenuList(list);
    CamError = 0;
    // Result counts from 1; anything outside the entries means that nothing was chosen.
    if (list.Result < 1 || list.Result > kProbeChooserEntries) return;
    static constexpr TProbeCycleKind kChooserKinds[kProbeChooserEntries] = {
        TProbeCycleKind::Rectangle, TProbeCycleKind::RectangleSpecial, TProbeCycleKind::CircleOutside,
        TProbeCycleKind::CircleInside};
    f32 cx = NotMeasured, cy = NotMeasured;
    ProbeCycleFrame(kChooserKinds[list.Result - 1], window.setup, cx, cy);
    if (!IsMeasured(cx) && !IsMeasured(cy)) return;
    // Keeps the index inside the 20 entries: a stored 0 selects the first and 25 the last.
    const int entry = std::clamp<int>(window.setup.ZeroPointIndex, 1, 20);
    TZeroPoint& zero = window.setup.ClampingEntries[entry - 1];
    // An axis that was not measured keeps its old zero point, so X and Y can be set in separate
    // cycles.
    if (IsMeasured(cx)) zero.X = cx;
    if (IsMeasured(cy)) zero.Y = cy;
    WriteMachineSetup(window.setup);
}

}  // namespace quor
