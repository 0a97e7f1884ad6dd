/*
 * Runs the jog dialog that drives the machine by buttons, keys, joystick or probe and returns the
 * positions the user took from it. JogPositionDialog fills a JogDialogRun, whose Loop turns mouse
 * and keys into button numbers for Run; a jog changes the live position, sends it with ShowAndMove
 * and lets CheckFault confirm or undo it. Values reach the caller through Take and Accept, while
 * other endings set CamError 1. The input functions at the end open and close the machine around
 * the dialog; EnterPositionXYZ calls it directly and so needs a machine that is already open.
 */
#include "machine/JogPositionDialog.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/base/CamState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "machine/RunWindow.h"
#include "platform/Backend.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// Button numbers.
enum : int {
    // The order matters: Open, Run and JogButtonRect calculate with these numbers. The XY pad is 4
    // to 12 row by row, the XY group ends at 12, the ZA group at 20, and the take buttons follow
    // the axis order X, Y, Z, A.
    kJogXYSmaller = 1, kJogXYGauge = 2, kJogXYLarger = 3,
    kJogUpLeft = 4, kJogUp = 5, kJogUpRight = 6, kJogLeft = 7, kJogXYCentre = 8, kJogRight = 9,
    kJogDownLeft = 10, kJogDown = 11, kJogDownRight = 12,
    kJogZASmaller = 13, kJogZAGauge = 14, kJogZALarger = 15,
    kJogZUp = 16, kJogAMinus = 17, kJogZACentre = 18, kJogAPlus = 19, kJogZDown = 20,
    kJogEsc = 21, kJogOk = 22, kJogTakeX = 23, kJogTakeA = 26, kJogMode = 27,
};

constexpr u8 kJogTopStep = 13;   // the largest step index of the dialog
constexpr u32 kJogFirstRepeatMs = 800, kJogRepeatMs = 50;
// The number starts at character 7 and is 8 wide, which is where ShowAxis overwrites it. DrawTake
// uses the first 4 characters as its caption.
constexpr const char* kJogAxisLines[4] = {"X =    0000.000", "Y =    0000.000", "Z =    0000.000",
                                          "A =    0000.000"};

struct TJogFrame {
    i32 left, top, right, bottom;
    i32 column, firstRow;  // character cells of the title line
};

// Worked out afresh from the screen size at each call. A screen of 1024 by 768 gives left 672, top
// 68, bottom 420, column 86 and firstRow 6; with a height of 550 or less the top is 4 and firstRow
// 2.
TJogFrame JogFrame() {
    TJogFrame f;
    f.left = ScreenWidth - 352;
    f.right = ScreenWidth;
    f.top = ScreenHeight <= 550 ? 4 : 68;
    f.bottom = f.top + 22 * 16;
    f.column = f.left / 8 + 2;
    f.firstRow = f.top / 16 + 2;
    return f;
}

std::string JogValueText(f32 v) { return FormatReal(8, 3, v); }

// One run of the dialog.
struct JogDialogRun {
    TMachineSetup& setup;
    u8 mode;
    u8 flags;
    TJogFrame frame{};
    TScreenWindow window;
    // The position shown and sent to the machine. It is not what the caller gets: that is taken,
    // which changes when a take button is pressed.
    f32 live[4] = {};
    f32 reached[4] = {};  // where the machine was last sent without error
    f32 taken[4] = {};
    // The caller's start values, kept so that Accept can tell whether anything new was taken.
    f32 given[4] = {};
    u8 stepXY = 7, stepZA = 7;
    bool padZA = false;
    bool joystick = false;
    bool faulted = false;
    u8 exitCode = 0;
    int held = 0;  // the button the left mouse button holds, 0 none
    bool firstPress = true;
    u32 pressTick = 0;
    u32 resendTick = 0;
    i16 failures = 0;

    bool Wants(u8 axisFlag) const { return (flags & axisFlag) != 0; }
    bool ZAWanted() const { return Wants(kPositionZ) || Wants(kPositionA); }

    void Note(i16 message) {
        HideMouseCursor();
        std::string s = MessageText(message, -kMessageTextLength);
        // Filling up to 40 characters wipes the rest of a longer note shown before; a longer text
        // is cut to the same width.
        s.resize(40, ' ');
        CellText(frame.column, frame.firstRow + 5, s, kFace, kMarkColour, false);
        CopyPenMode();
    }
    void ClearNote() {
        HideMouseCursor();
        CellText(frame.column, frame.firstRow + 5, std::string(40, ' '), kFace, kBlack, false);
    }

    void ShowAxis(int i) {
        HideMouseCursor();
        CellText(frame.column + 7, frame.firstRow + 1 + i, JogValueText(live[i]), kWhite, kBlack, false);
        CopyPenMode();
    }
    void DrawTake(int i) {
        HideMouseCursor();
        DrawTextButton(std::string(kJogAxisLines[i], 4) + JogValueText(taken[i]), JogButtonRect(kJogTakeX + i), kFace,
                       kBlack, false);
    }
    void DrawGauge(bool za) {
        DrawBarGauge(JogButtonRect(za ? kJogZAGauge : kJogXYGauge), JogStepSize(kJogTopStep),
                     JogStepSize(za ? stepZA : stepXY));
    }
    // The active pad framed in the mark colour, the other in the face colour.
    void DrawPadFrames() {
        HideMouseCursor();
        for (int za = 0; za < 2; ++za) {
            const TButtonRec a = JogButtonRect(za ? kJogZUp : kJogUpLeft);
            const TButtonRec b = JogButtonRect(za ? kJogZALarger : kJogXYLarger);
            // The left edge comes from A- on the ZA pad, because Z- sits in the middle column and
            // would make the frame too narrow.
            const i32 l = JogButtonRect(za ? kJogAMinus : kJogUpLeft).left;
            SetDrawMode(kRopCopy, (za == 1) == padZA ? kMarkColour : kFace);
            GdiFrameRect(l - 4, a.top - 4, b.right + 4, b.bottom + 4);
        }
        CopyPenMode();
    }
    void DrawModeButton(bool pressed) {
        if ((mode & 3) == 0) return;
        const i16 text = (mode & 3) == kJogModeJoystick ? kMsgJogJoystick : kMsgJogProbe;
        DrawTextButton(MessageText(text, -10), JogButtonRect(kJogMode), kFace, kBlack, pressed);
    }

    void Open(const std::string& caption, const std::string& title) {
        HideMouseCursor();
        frame = JogFrame();
        window = TScreenWindow{};
        window.left = i16(frame.left);
        window.right = i16(frame.right);
        window.top = i16(frame.top);
        window.bottom = i16(frame.bottom);
        window.rows = 22;
        OpenScreenWindow(window);
        DrawPlainButton(frame.left, frame.top, frame.right, caption, frame.bottom);
        CellText(frame.column, frame.firstRow, title, kFace, 1, false);
        for (int i = 0; i < 4; ++i) CellText(frame.column, frame.firstRow + 1 + i, kJogAxisLines[i], kWhite, kBlack, false);
        static constexpr const char* kPadCaptions[9] = {"-X+Y", "+Y", "+X+Y", "-X", "X/Y", "+X", "-X-Y", "-Y", "+X-Y"};
        // The captions stand in the order of the button numbers from kJogUpLeft on, so the two
        // lists must change together.
        for (int k = 0; k < 9; ++k) DrawTextButton(kPadCaptions[k], JogButtonRect(kJogUpLeft + k), kFace, kBlack, false);
        DrawTextButton("Z-", JogButtonRect(kJogZUp), kFace, kBlack, false);
        DrawTextButton("A-", JogButtonRect(kJogAMinus), kFace, kBlack, false);
        DrawTextButton("A/Z", JogButtonRect(kJogZACentre), kFace, kBlack, false);
        DrawTextButton("A+", JogButtonRect(kJogAPlus), kFace, kBlack, false);
        DrawTextButton("Z+", JogButtonRect(kJogZDown), kFace, kBlack, false);
        for (int za = 0; za < 2; ++za) {
            DrawTextButton("-", JogButtonRect(za ? kJogZASmaller : kJogXYSmaller), kFace, kBlack, false);
            DrawTextButton("+", JogButtonRect(za ? kJogZALarger : kJogXYLarger), kFace, kBlack, false);
            DrawGauge(za == 1);
        }
        DrawTextButton("Esc", JogButtonRect(kJogEsc), kFace, kBlack, false);
        DrawTextButton("OK", JogButtonRect(kJogOk), kFace, kBlack, false);
        for (int i = 0; i < 4; ++i) DrawTake(i);
        DrawModeButton(false);
        DrawPadFrames();
    }

    // The machine error stops jogging: the display goes back to where the
    // machine was last sent, and the dialog says why nothing moves.
    void CheckFault() {
        // Without an error the live position becomes the new fallback. With one, live returns to
        // the last good position, so the display does not show a place the machine was not sent to
        // successfully.
        if (MachineErrorState == 0) {
            std::copy(live, live + 4, reached);
            if (faulted) ClearNote();
            faulted = false;
            return;
        }
        faulted = true;
        std::copy(reached, reached + 4, live);
        for (int i = 0; i < 4; ++i) ShowAxis(i);
        Note(kMsgJogMachineError);
    }

    // A jog after an error: tried again only while the line still works.
    bool MayJog() {
        // Clearing the error allows one more try, but faulted stays set until CheckFault sees a
        // move go through.
        if (!faulted) return true;
        if (!ComPortWorks()) return false;
        MachineErrorState = 0;
        ComError = 0;
        return true;
    }

    // Shows the pad's values and sends the machine to the live position.
    void ShowAndMove(bool za) {
        ShowAxis(za ? 2 : 0);
        ShowAxis(za ? 3 : 1);
        // The move takes X, Y and Z; the A value is shown, kept and handed back, but is not an
        // argument here.
        MachineMoveTo(setup, true, live[0], live[1], live[2]);
        if (EffectiveMachineType(setup) == kMachineRoland3D) MachineSpindleOff(setup);
        // Checked after the spindle call too, so an error from either command is caught here.
        CheckFault();
    }

    // One step of an axis in a direction (+1, -1); false when refused.
    bool StepAxis(int axis, int direction, f32 step, bool& refused) {
        const char letter = axis < 3 ? setup.AxisAssign[axis] : setup.FourthAxisLetter;
        // A lower-case axis letter means the axis runs the other way, so the button's direction is
        // turned round before the limits are tested.
        const bool reversed = axis < 3 ? (letter >= 'x' && letter <= 'z') : letter == 'a';
        if (reversed) direction = -direction;
        // Copied out of the packed setup because std::min below takes its arguments by reference.
        const f32 travel = setup.Travel[axis];
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // travel. Being at a limit is different: that returns false without setting refused, so no
        // note appears.
        if (!(travel > 0) || !std::isfinite(travel)) {
            refused = true;
            return false;
        }
        f32& v = live[axis];
        if (direction > 0 && v < travel) {
            // The last step is shortened to end on the limit: at 299.5 with a travel of 300, a
            // step of 1 gives 300. Downwards, 0.4 with the same step gives 0.
            v = std::min(v + step, travel);
            return true;
        }
        if (direction < 0 && v > 0) {
            v = std::max(v - step, 0.0f);
            return true;
        }
        return false;
    }

    void Jog(int button) {
        static constexpr struct {
            // One row per jog button; axis2 is -1 where a single axis moves. Z- is the upper
            // button and lowers the Z value. The centre buttons have no row, so they cause no
            // move.
            int button, axis1, dir1, axis2, dir2;
        } kMoves[] = {
            {kJogUpLeft, 0, -1, 1, +1},  {kJogUp, 1, +1, -1, 0},      {kJogUpRight, 0, +1, 1, +1},
            {kJogLeft, 0, -1, -1, 0},    {kJogRight, 0, +1, -1, 0},   {kJogDownLeft, 0, -1, 1, -1},
            {kJogDown, 1, -1, -1, 0},    {kJogDownRight, 0, +1, 1, -1}, {kJogZUp, 2, -1, -1, 0},
            {kJogZDown, 2, +1, -1, 0},   {kJogAMinus, 3, -1, -1, 0},  {kJogAPlus, 3, +1, -1, 0},
        };
        for (const auto& m : kMoves) {
            if (m.button != button) continue;
            if (!MayJog()) {
                Note(kMsgJogMachineError);
                return;
            }
            const bool za = m.axis1 >= 2;
            const f32 step = JogStepSize(za ? stepZA : stepXY);
            bool refused = false;
            bool changed = StepAxis(m.axis1, m.dir1, step, refused);
            // StepAxis stands before the || so that the second axis of a diagonal is stepped even
            // when the first has already changed. At the limit of one axis, a diagonal still moves
            // the other.
            if (m.axis2 >= 0) changed = StepAxis(m.axis2, m.dir2, step, refused) || changed;
            if (refused && !faulted) Note(kMsgJogNoTravel);
            // After a fault the move is sent even if no value changed, since a successful move is
            // what ends the faulted state.
            if (changed || faulted) ShowAndMove(za);
            return;
        }
    }

    void StepIndex(bool za, int delta) {
        u8& s = za ? stepZA : stepXY;
        // The index stays within 0 and kJogTopStep; at either end nothing is redrawn.
        if (delta < 0 && s > 0) --s;
        else if (delta > 0 && s < kJogTopStep) ++s;
        else return;
        DrawGauge(za);
    }

    void Take(int axis) {
        // Refused after a fault, so a position the machine may not have reached cannot be handed
        // back.
        if (faulted) {
            Note(kMsgJogMachineError);
            return;
        }
        taken[axis] = live[axis];
        DrawTake(axis);
    }

    void JoystickOff() {
        // Does nothing while the joystick is off, so each way out of the dialog can call it
        // without asking first.
        if (!joystick) return;
        MachineJoystickOff(setup);
        joystick = false;
        CursorMode = 4;
    }

    void Accept() {
        if (faulted) {
            Note(kMsgJogMachineError);
            return;
        }
        bool differs = false;
        // Exact comparison: taking a value equal to the start value counts as nothing taken, and
        // the user is asked before leaving.
        for (int i = 0; i < 4; ++i) differs = differs || taken[i] != given[i];
        bool answer = false;
        if (!differs)
            AskTwoLines(MessageText(kMsgJogContinue, -kMessageTextLength),
                        MessageText(kMsgJogNothingTaken, -kMessageTextLength), answer);
        if (!differs && !answer) return;
        // 2 means accepted and 3 cancelled; any value but 0 ends Loop.
        exitCode = 2;
        JoystickOff();
    }

    void Cancel() {
        // After a machine error nothing can be taken: leaving asks nothing.
        bool answer = faulted;
        if (!faulted) AskMessage(kMsgJogCancelQuestion, answer);
        if (!answer) return;
        exitCode = 3;
        JoystickOff();
    }

    void ModeButton() {
        const u8 extra = mode & 3;
        if (extra == kJogModeJoystick) {
            if (joystick) {
                JoystickOff();
            } else if (!faulted) {
                MachineJoystickOn(setup);
                joystick = true;
                CursorMode = 255;
                // Each joystick session starts with a fresh count of failed readouts.
                failures = 0;
                if (MachineErrorState != 0) {
                    // Switching on failed: flag and cursor go back at once, so ReadJoystick does
                    // not poll and the jog buttons keep working.
                    joystick = false;
                    CursorMode = 4;
                    ShowErrorNumber(kMsgJogModeFailed);
                    CheckFault();
                }
            }
        } else if (extra == kJogModeProbe && !faulted) {
            const f32 length = MachineProbeZ(setup);
            if (MachineErrorState != 0) {
                CheckFault();
            } else if (length >= 0 && length != live[2]) {
                live[2] = length;
                ShowAxis(2);
            }
        }
        DrawModeButton(false);
    }

    // Whether a held button acts again on its own (the jog and step buttons).
    static bool Repeats(int k) { return k >= kJogXYSmaller && k <= kJogZDown; }

    void Run(int k) {
        if (k == kJogEsc) return Cancel();
        if (k == kJogOk) return Accept();
        if (k == kJogMode) return ModeButton();
        if (k >= kJogTakeX && k <= kJogTakeA) {
            const int axis = k - kJogTakeX;
            // Z and A can be taken only if the caller asked for them; X and Y are not checked. The
            // Z and A keys come through here too, so the rule holds for both ways.
            if ((axis == 2 && !Wants(kPositionZ)) || (axis == 3 && !Wants(kPositionA))) return;
            return Take(axis);
        }
        if (joystick) return;  // jog and step buttons wait while the joystick drives
        // The gauge and the centre button also arrive here; Jog finds no row for them, so a click
        // on them does no more than make this pad active.
        if (k <= kJogDownRight) {
            if (padZA) {
                padZA = false;
                DrawPadFrames();
            }
            if (k == kJogXYSmaller || k == kJogXYLarger) StepIndex(false, k == kJogXYLarger ? 1 : -1);
            else Jog(k);
            return;
        }
        if (k <= kJogZDown) {
            // Without Z or A requested the whole right pad is dead, including its step buttons.
            if (!ZAWanted()) return;
            if (!padZA) {
                padZA = true;
                DrawPadFrames();
            }
            if (k == kJogZASmaller || k == kJogZALarger) StepIndex(true, k == kJogZALarger ? 1 : -1);
            else Jog(k);
        }
    }

    // The button a key stands for on the active pad, 0 none; pad switches
    // are done here.
    int KeyButton(u8 key, bool extended) {
        if (!extended) {
            switch (key) {
            case '+': return padZA ? kJogZALarger : kJogXYLarger;
            case '-': return padZA ? kJogZASmaller : kJogXYSmaller;
            case kKeyTab:
                // Switching back to XY is allowed in any case; switching to ZA needs Z or A to be
                // requested.
                if (padZA || ZAWanted()) {
                    padZA = !padZA;
                    DrawPadFrames();
                }
                return 0;
            case 'L': case 'l':
                padZA = false;
                DrawPadFrames();
                return 0;
            case 'R': case 'r':
                if (ZAWanted()) {
                    padZA = true;
                    DrawPadFrames();
                }
                return 0;
            case 'X': case 'x': return kJogTakeX;
            case 'Y': case 'y': return kJogTakeX + 1;
            case 'Z': case 'z': return kJogTakeX + 2;
            case 'A': case 'a': return kJogTakeX + 3;
            case 'E': case 'e': return kJogOk;
            case kKeyEsc: return kJogEsc;
            default: break;
            }
        }
        // Digits of the number pad and the cursor keys.
        int cell = 0;  // 1..9 as on the number pad
        // A plain 7 and the Home key both give cell 7, so digits and cursor keys share the tables
        // below.
        if (!extended && key >= '1' && key <= '9') cell = key - '0';
        if (extended) {
            switch (key) {
            case kScanHome: cell = 7; break;
            case kScanUp: cell = 8; break;
            case kScanPgUp: cell = 9; break;
            case kScanLeft: cell = 4; break;
            case kScanRight: cell = 6; break;
            case kScanEnd: cell = 1; break;
            case kScanDown: cell = 2; break;
            case kScanPgDn: cell = 3; break;
            default: break;
            }
        }
        if (cell == 0 || cell == 5) return 0;
        if (!padZA) {
            // The number pad counts from the bottom row while the buttons count from the top,
            // hence the swapped rows: 7 is up-left and 1 is down-left.
            static constexpr int kXY[10] = {0, kJogDownLeft, kJogDown, kJogDownRight, kJogLeft, 0, kJogRight,
                                            kJogUpLeft, kJogUp, kJogUpRight};
            return kXY[cell];
        }
        // The ZA pad has no diagonals, so 1, 3, 7 and 9 do nothing on it.
        switch (cell) {
        case 8: return kJogZUp;
        case 4: return kJogAMinus;
        case 6: return kJogAPlus;
        case 2: return kJogZDown;
        default: return 0;
        }
    }

    void Key() {
        u8 key = ReadKey();
        bool extended = false;
        // Cursor keys arrive as two bytes, a 0 and then the scan code. A 0 with nothing behind it
        // is dropped rather than waited on.
        if (key == 0) {
            if (KeyBuffer.count == 0) return;
            key = ReadKey();
            extended = true;
        }
        // Read before Run, so that the pointer can be put back to this place afterwards.
        i16 mx = MouseX, my = MouseY;
        const int k = KeyButton(key, extended);
        if (k != 0) Run(k);
        if (extended) {
            // The pointer stays where it was while a cursor key moved the machine.
            i16 nx = 0, ny = 0;
            ReadMouse(nx, ny);
            if (nx != mx || ny != my) SetMousePos(mx, my);
        }
    }

    void ReadJoystick() {
        f32 x = 0, y = 0;
        if (MachineReadPosition(setup, x, y, failures)) {
            const f32 travelX = setup.Travel[0], travelY = setup.Travel[1];  // packed fields: copies
            // Limited to 0 up to the travel; an axis without a positive travel is held at 0.
            x = std::clamp(x, 0.0f, travelX > 0 ? travelX : 0.0f);
            y = std::clamp(y, 0.0f, travelY > 0 ? travelY : 0.0f);
            if (x != live[0] || y != live[1]) {
                // The machine is already there, so reached follows directly and no move is sent.
                live[0] = reached[0] = x;
                live[1] = reached[1] = y;
                ShowAxis(0);
                ShowAxis(1);
            }
        }
        // Single failed readouts are tolerated. Once the count exceeds 2 the joystick is switched
        // off with a message, and the dialog goes on with its buttons.
        if (failures > 2) {
            HideMouseCursor();
            CellText(1, 2, MessageText(kMsgJogNoReadout, -kMessageTextLength), kWhite, kMarkColour, false);
            JoystickOff();
            failures = 0;
        }
    }

    void Loop() {
        // A setting of zero or less falls back to 500 ms.
        const u32 resendMs = setup.MimakiJogResendMs > 0 ? u32(setup.MimakiJogResendMs) : 500u;
        resendTick = TickCount();
        // A mouse button still down from before the dialog must not count as a press on one of its
        // buttons.
        WaitButtonsReleased();
        while (exitCode == 0) {
            if (!ActiveBackend()) {
                exitCode = 3;  // no window, no user: nothing can be taken
                break;
            }
            i16 mx = 0, my = 0;
            ReadMouse(mx, my);
            int inside = 0;
            if (ButtonCode == 2) {
                for (int k = 1; k <= kJogButtons && inside == 0; ++k) {
                    // Without an extra function the mode button is not drawn, so its place must
                    // not react either.
                    if (k == kJogMode && (mode & 3) == 0) continue;
                    if (PointInRect(JogButtonRect(k), mx, my)) inside = k;
                }
            }
            const u32 now = TickCount();
            if (inside != 0) {
                // A new button under the pointer acts at once, also when the pointer slides onto
                // it with the mouse button down.
                if (inside != held) {
                    held = inside;
                    firstPress = true;
                    pressTick = now;
                    Run(inside);
                    if (!Repeats(inside)) WaitButtonsReleased();
                } else if (Repeats(inside) && now - pressTick >= (firstPress ? kJogFirstRepeatMs : kJogRepeatMs)) {
                    firstPress = false;
                    pressTick = now;
                    Run(inside);
                }
            } else {
                // Letting go or leaving the buttons restarts the long first delay. Keys are read
                // only in this branch, so they wait while a button is held.
                held = 0;
                if (KeyBuffer.count > 0) Key();
                else if (ButtonCode == 4) {
                    WaitButtonsReleased();
                    Cancel();
                }
            }
            // Leaves before the resend below, so no further move goes out from this loop once the
            // dialog is decided.
            if (exitCode != 0) break;
            if (EffectiveMachineType(setup) == kMachineMimaki && KeyBuffer.count == 0 && !faulted &&
                now - resendTick > resendMs) {
                // This machine forgets a target it has not reached: say it again.
                MachineMoveTo(setup, true, live[0], live[1], live[2]);
                resendTick = now;
                CheckFault();
            }
            if (joystick) ReadJoystick();
        }
    }
};

}  // namespace

TButtonRec JogButtonRect(int k) {
    // Drawing and mouse test both take their rectangles from here, so what is seen and what reacts
    // agree.
    const TJogFrame f = JogFrame();
    const i32 padTop = 16 * (f.firstRow + 6);
    const i32 xyLeft = f.left + 12, zaLeft = f.left + 184;
    const i32 stepTop = padTop + 124, bottomTop = stepTop + 32;
    auto cell = [&](i32 left, int col, int row) {
        // With left 672 and firstRow 6 the pad starts at 684, 192. Button 9 is column 2, row 1,
        // giving 764, 232 to 802, 270: cells of 38 with a gap of 2.
        const i32 x = left + 40 * col, y = padTop + 40 * row;
        return ButtonRec(1, x, y, x + 38, y + 38);
    };
    auto stepRow = [&](i32 left, int part) {
        // The three parts are 26, 62 and 26 wide with gaps of 2, together 118, the same width as
        // the three columns of a pad.
        switch (part) {
        case 0: return ButtonRec(1, left, stepTop, left + 26, stepTop + 22);
        case 1: return ButtonRec(1, left + 28, stepTop, left + 90, stepTop + 22);
        default: return ButtonRec(1, left + 92, stepTop, left + 118, stepTop + 22);
        }
    };
    if (k >= kJogXYSmaller && k <= kJogXYLarger) return stepRow(xyLeft, k - kJogXYSmaller);
    if (k >= kJogUpLeft && k <= kJogDownRight) return cell(xyLeft, (k - kJogUpLeft) % 3, (k - kJogUpLeft) / 3);
    if (k >= kJogZASmaller && k <= kJogZALarger) return stepRow(zaLeft, k - kJogZASmaller);
    switch (k) {
    case kJogZUp: return cell(zaLeft, 1, 0);
    case kJogAMinus: return cell(zaLeft, 0, 1);
    case kJogZACentre: return cell(zaLeft, 1, 1);
    case kJogAPlus: return cell(zaLeft, 2, 1);
    case kJogZDown: return cell(zaLeft, 1, 2);
    case kJogEsc: return ButtonRec(1, zaLeft, bottomTop, zaLeft + 56, bottomTop + 26);
    case kJogOk: return ButtonRec(1, zaLeft + 62, bottomTop, zaLeft + 118, bottomTop + 26);
    case kJogMode: return ButtonRec(1, xyLeft, bottomTop, xyLeft + 118, bottomTop + 26);
    default: break;
    }
    if (k >= kJogTakeX && k <= kJogTakeA) {
        // Each take button lies on the text row of its axis line; its height of 15 leaves one
        // pixel free to the next row.
        const i32 y = 16 * (f.firstRow + 1 + (k - kJogTakeX));
        return ButtonRec(1, f.left + 200, y, f.right - 12, y + 15);
    }
    // An unknown number gets an empty rectangle at the origin instead of an error.
    return ButtonRec(0, 0, 0, 0, 0);
}

void JogPositionDialog(const std::string& caption, const std::string& title, f32& x, f32& y, f32& z, f32& a,
                       TMachineSetup& setup, u8 mode, u8 flags) {
    // The extra button only where the machine has what it needs.
    if ((mode & 3) == kJogModeJoystick && !MachineHasFeature(setup, 1)) mode = u8(mode & ~3);
    if ((mode & 3) == kJogModeProbe && (!MachineHasFeature(setup, 2) || setup.ToolLengthMode != 1))
        mode = u8(mode & ~3);
    if ((mode & 3) == 3) mode = u8(mode & ~3);
    HideMouseCursor();
    const u8 cursorMode = CursorMode;
    CursorMode = 4;
    // Filled by position, so the first members of JogDialogRun must keep their order. The mode
    // goes in after the reductions above.
    JogDialogRun d{setup, mode, flags, TJogFrame{}, TScreenWindow{}};
    const f32 given[4] = {x, y, z, a};
    for (int i = 0; i < 4; ++i) {
        // The taken values keep the raw start values, so an axis that is not taken goes back as it
        // came. A non-finite start becomes 0 in live and reached, since those are used for moves.
        d.given[i] = d.taken[i] = given[i];
        d.live[i] = d.reached[i] = std::isfinite(given[i]) ? given[i] : 0.0f;
    }
    d.Open(caption, title);
    // Travels to the start point at Z 0 first; the calls below then go to the start Z. With the
    // no-lift bit the machine goes there directly.
    if (!(mode & kJogModeNoLift)) {
        MachineMoveTo(setup, true, d.live[0], d.live[1], 0);
        d.CheckFault();
    }
    // The two calls send the same target; both are needed because each shows just its own pair of
    // axes.
    d.ShowAndMove(false);
    d.ShowAndMove(true);
    d.Loop();
    // Accept and Cancel have done this already, but Loop can also end by itself when the backend
    // is gone.
    d.JoystickOff();
    if (!(mode & kJogModeNoLift) && !d.faulted) MachineMoveTo(setup, true, d.live[0], d.live[1], 0);
    // On OK CamError is left as it is, so a caller that tests it has to clear it beforehand. In
    // the other case x, y, z and a stay untouched.
    if (d.exitCode == 2) {
        x = d.taken[0];
        y = d.taken[1];
        z = d.taken[2];
        a = d.taken[3];
    } else {
        CamError = 1;
    }
    HideMouseCursor();
    CloseScreenWindow(d.window);
    CursorMode = cursorMode;
}

namespace {

// The position input from the start values; put(axis, value) receives
// the requested axes (0 X .. 3 A) of an accepted position. The values go
// out before the park question, which reads the park position from the
// setup: a caller teaching the park position itself sees it moved to.
void JogPositionInputWith(const std::string& caption, const std::string& title, u8 flags, u8 mode,
                          const f32 (&start)[4], const std::function<void(int, f32)>& put, TMachineSetup& setup,
                          const TToolRecord* tools, i32 toolCount, bool pause) {
    const u8 type = EffectiveMachineType(setup);
    // Whatever ends the input without a position taken sets CamError 1, as
    // Esc in the dialog does: the caller must never take its start values
    // for a confirmed position.
    if (type == kMachineNone || type == kMachineDinIso) {
        ShowInfo(MessageText(kMsgJogWrongType, -kMessageTextLength));
        CamError = 1;
        return;
    }
    // With these flags gone the dialog ignores its ZA pad, and handBack passes on no Z or A.
    if (type == kMachineRoland2D) flags = u8(flags & ~(kPositionZ | kPositionA));
    if (!(flags & kPositionEnabled)) {
        CamError = 1;
        return;
    }
    if ((flags & kPositionStationCheck) && setup.SpindleStation != setup.MeasureStation) {
        ShowInfo(MessageText(kMsgJogStationFirst, -kMessageTextLength) + "\r\n" +
                 MessageText(kMsgJogStationSecond, -kMessageTextLength));
        CamError = 1;
        return;
    }
    std::string line = title;
    if (line.empty()) {
        // The X and Y flags alone give "Input XY".
        line = "Input ";
        if (flags & kPositionX) line += "X";
        if (flags & kPositionY) line += "Y";
        if (flags & kPositionZ) line += "Z";
        if (flags & kPositionA) line += "A";
    }
    // No suction, spray or reference run for a position input.
    const char suction = setup.SuctionAtOpen, spray = setup.SprayAtOpen, reference = setup.ReferenceAtOpen;
    // The three letters are put back right after opening, whether it worked or not, so the
    // caller's setup keeps its own choices.
    setup.SuctionAtOpen = setup.SprayAtOpen = setup.ReferenceAtOpen = 'N';
    MachineOpen(setup, tools, toolCount);
    setup.SuctionAtOpen = suction;
    setup.SprayAtOpen = spray;
    setup.ReferenceAtOpen = reference;

    f32 v[4] = {start[0], start[1], start[2], start[3]};
    auto handBack = [&] {
        for (int k = 0; k < 4; ++k)
            if (flags & (kPositionX << k)) put(k, v[k]);
    };
    if (type == kMachineKuhlmann && MachineErrorState == 0) {
        TVectorRecord p{};
        // The machine's own point is offered first, with Z in the record's value field. If
        // accepted, the input ends here, without pause or park question; if declined, the dialog
        // starts from the point just read.
        MachineReadPoint(p, setup);
        v[0] = p.x;
        v[1] = p.y;
        v[2] = p.value;
        const std::string question = MessageText(kMsgJogReadPoint, -kMessageTextLength) + "\r\nX= " +
                                     StrReal(p.x, 10, 3) + "\r\nY= " + StrReal(p.y, 10, 3) + "\r\nZ= " +
                                     StrReal(p.value, 10, 3) + "\r\n" +
                                     MessageText(kMsgJogTakeRead, -kMessageTextLength);
        if (MachineErrorState == 0 && AskQuestion(question)) {
            MachineClose(setup);
            ReportMachineError();
            handBack();
            return;
        }
    }
    const bool lift = (flags & kPositionLiftAtPause) != 0;
    if (pause && MachineErrorState == 0) {
        // Goes to the park place at Z 0 before the pause; the same move is made again before
        // resuming.
        if (lift) MachineMoveTo(setup, true, setup.ParkX, setup.ParkY, 0);
        MachinePause(setup);
    }
    if (MachineErrorState != 0) CamError = 1;  // no connection: nothing taken
    if (MachineErrorState == 0) {
        JogPositionDialog(caption, line, v[0], v[1], v[2], v[3], setup, mode, flags);
        // After Esc v still holds the values the dialog started with; CamError 1 tells the caller
        // that they are not confirmed.
        handBack();
        setup.LastX = v[0];
        setup.LastY = v[1];
        // A park question makes no sense once the machine cannot move.
        if (!(flags & kPositionNoParkQuestion) && MachineErrorState == 0) {
            bool park = false;
            if (AskMessage(kMsgJogParkQuestion, park)) {
                // X and Y travel at Z 0 first, and only the second move goes to the safety height
                // over the park place.
                MachineMoveTo(setup, true, setup.ParkX, setup.ParkY, 0);
                MachineMoveTo(setup, true, setup.ParkX, setup.ParkY, setup.SafetyHeight);
                setup.LastX = setup.ParkX;
                setup.LastY = setup.ParkY;
            }
        }
        if (pause) {
            if (lift) MachineMoveTo(setup, true, setup.ParkX, setup.ParkY, 0);
            MachineResume(setup);
        }
    }
    // Reached after an error as well, so an opened machine is closed on this path too; the report
    // follows the closing.
    MachineClose(setup);
    ReportMachineError();
}

}  // namespace

void MachinePositionInput(const std::string& caption, const std::string& title, u8 flags, u8 mode, f32& x, f32& y,
                          f32& z, f32& a, TMachineSetup& setup, const TToolRecord* tools, i32 toolCount, bool pause) {
    // Indexed by axis number. Variables whose flag is not set keep their value, because put is not
    // called for them.
    f32* const out[4] = {&x, &y, &z, &a};
    JogPositionInputWith(caption, title, flags, mode, {x, y, z, a}, [&](int k, f32 value) { *out[k] = value; }, setup,
                         tools, toolCount, pause);
}

void MachineParkPositionInput(const std::string& caption, u8 flags, u8 mode, TMachineSetup& setup) {
    // The setup is a packed image: its fields are read and written by
    // name, never bound to references.
    const f32 start[4] = {setup.ParkX, setup.ParkY, setup.SafetyHeight, setup.ProbeValue357};
    // No tools and no pause for this input. The lambda writes straight into the setup, so the park
    // move that may follow uses the new ParkX, ParkY and SafetyHeight.
    JogPositionInputWith(caption, "", flags, mode, start,
                         [&](int k, f32 value) {
                             switch (k) {
                             case 0: setup.ParkX = value; break;
                             case 1: setup.ParkY = value; break;
                             case 2: setup.SafetyHeight = value; break;
                             default: setup.ProbeValue357 = value; break;
                             }
                         },
                         setup, nullptr, 0, false);
}

void EnterPositionXYZ(TMachineSetup& setup, TVectorRecord& point) {
    f32 x = point.x, y = point.y, z = point.value, a = 0;
    // The no-lift bit is not set here, so the dialog goes through Z 0 at its start and, unless a
    // fault is pending, at its end.
    const u8 mode = setup.UsePositionReadout == 'J' ? kJogModeJoystick : kJogModePlain;
    JogPositionDialog(MessageText(kMsgJogEnterPosition, -kMessageTextLength), "Input XYZ", x, y, z, a, setup, mode,
                      kPositionX | kPositionY | kPositionZ | kPositionA);
    // After Esc x, y and z are unchanged and the point keeps its values; CamError is what tells
    // the two endings apart. The A value is dropped.
    point.x = x;
    point.y = y;
    point.value = z;
}

}  // namespace quor
