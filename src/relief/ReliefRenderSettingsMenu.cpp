/*
 * Runs the side menu that shows the relief as a lit picture, and the dialog for the direction of
 * its light. While the menu is open the real relief is parked in the backup file, so each render
 * starts from unlit heights and overwrites only the picture. Menu choices change one state record
 * and mark the picture as out of date; it is rendered again when a zoom or an export asks for it.
 * A guard object and an exit procedure share one saved record, and whichever runs first puts the
 * relief, the display mode and the visibility flags back.
 */
#include "relief/ReliefRenderSettingsMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawing/ViewCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefPictureCommands.h"
#include "relief/ReliefRenderDisplay.h"
#include "relief/ReliefRendering.h"
#include "relief/ReliefToolMenus.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/Pictures.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"
#include "ui/ViewPads.h"

namespace quor {

namespace {

constexpr f64 kRsmDegree = 3.14159265358979323846 / 180.0;
constexpr i16 kRsmViewDialogOk = 2;
constexpr u8 kRsmZoomMode = 7;
constexpr i16 kMsgRsmOk = 6408, kMsgRsmEsc = 6409;

std::string RsmText(i16 n) { return MessageText(n, -kMessageTextLength); }

// What the open menu puts back on every way out, a program end included.
struct TRsmSaved {
    // True only while the relief is parked; it makes the put-back happen once, whichever way out
    // comes first.
    bool open = false;
    u8 objects = 0, parked = 0;
    TReliefDisplayMode display = 0;
    ExitProcedure previousExit = nullptr;
};
// Kept at file level because the exit procedure takes no arguments and could not reach a local
// guard.
TRsmSaved gRsmSaved;

void RsmPutBack() {
    if (!gRsmSaved.open) return;
    // Cleared before the restoring starts, so a program end in the middle of it does not begin a
    // second one.
    gRsmSaved.open = false;
    ReliefObjectLayerVisible = gRsmSaved.objects;
    ReliefShowParkedContours = gRsmSaved.parked;
    RestoreReliefFromBak();
    SetReliefDisplayMode(gRsmSaved.display);
}

void RsmExit() {
    RsmPutBack();
    // The link is taken out and cleared before the call, so the earlier exit procedure is called
    // at most once from here.
    const ExitProcedure previous = gRsmSaved.previousExit;
    gRsmSaved.previousExit = nullptr;
    if (previous) previous();
}

// Parks the relief in "RELAR0.BAK" for the menu's lifetime; the
// destructor (and the exit procedure) put it back.
class TRsmGuard {
public:
    TRsmGuard() {
        // The mode, the flags and the exit procedure are each read before they are changed;
        // reading them later would save the menu's own values.
        gRsmSaved.display = ReliefDisplayMode();
        SetReliefDisplayMode(kReliefModeGrey);
        gRsmSaved.objects = ReliefObjectLayerVisible;
        gRsmSaved.parked = ReliefShowParkedContours;
        MoveWorkReliefToBak();
        ReliefObjectLayerVisible = 0;
        ReliefShowParkedContours = 0;
        // Set only after the relief has been moved, since a put-back before that would restore
        // from an older backup.
        gRsmSaved.open = true;
        gRsmSaved.previousExit = GetExitProcedure();
        SetExitProcedure(RsmExit);
    }
    ~TRsmGuard() {
        RsmPutBack();
        // Unhooks only while this procedure is still the installed one, so that one installed
        // later is not thrown out.
        if (GetExitProcedure() == RsmExit) SetExitProcedure(gRsmSaved.previousExit);
        gRsmSaved.previousExit = nullptr;
    }
    TRsmGuard(const TRsmGuard&) = delete;
    TRsmGuard& operator=(const TRsmGuard&) = delete;
};

// The open menu's state: the angles in radians (a cancelled rotation
// dialog sets them to 0 without touching the record).
struct TRsmState {
    TRenderSettings s;
    f64 tilt = 0, turn = 0;
    TVectorRecord light{};
    // Starts as true so that the first call renders before the menu appears.
    bool renderNeeded = true;

    // The same exact test against 0 as in RenderReliefFileView, so the drawing mode, the greyed
    // contrast entry and the render route agree.
    bool Angled() const { return tilt != 0 || turn != 0; }
};

// Renders when needed; false when the render was stopped.
bool RsmRender(TRsmState& st) {
    if (!st.renderNeeded) return true;
    const u8 flag = st.Angled() ? kRenderViewModeTilted : kRenderViewModePlan;
    RenderReliefView(st.s.contrast, st.s.detail, st.s.smoothing, st.tilt, st.turn, st.light, flag);
    // Cleared after a stopped render too; the false result then ends the menu loop, so the stale
    // picture is not used.
    st.renderNeeded = false;
    return CamError == 0;
}

std::string RsmDetailText(u8 detail) { return RsmText(detail == 2 ? kMsgRenderCoarse : kMsgRenderMedium); }

// Any value other than 2 and 3 reads as strong.
std::string RsmSmoothingText(u8 smoothing) {
    if (smoothing == 2) return RsmText(kMsgRenderSmoothFine);
    if (smoothing == 3) return RsmText(kMsgRenderSmoothNone);
    return RsmText(kMsgRenderSmoothStrong);
}

// The default covers level 2 and any value outside 1 to 4.
std::string RsmContrastText(u8 contrast) {
    switch (contrast) {
    case 1: return RsmText(kMsgRenderWeak);
    case 3: return RsmText(kMsgRenderStrong);
    case 4: return RsmText(kMsgRenderVeryStrong);
    default: return RsmText(kMsgRenderMedium);
    }
}

// ---- The light direction dialog ---------------------------------------------------

struct TLightDialog {
    // The two angles are in degrees, the distance in mm.
    f32 wx = 0, wy = 0, distance = 9999;
    TScreenWindow win;
    TButtonRec pad[9] = {}, ok{}, esc{};

    void DrawReadout() const {
        const i32 left = win.left, top = win.top;
        SetFillStyle(1, kFace);
        // The strip is cleared first, or a shorter number would leave digits of the longer one
        // standing.
        GdiRectangle(left + 172, top + 32, ScreenWidth - 4, top + 79);
        CopyPenMode();
        SetDrawColor(kBlack);
        // WY is shown with its sign turned: pad 8 takes wy from 0 to -10 and the readout says 10.
        // The character F8 is the degree sign in the DOS character set.
        const struct {
            const char* label;
            std::string value;
        } lines[3] = {{"A =", std::to_string(Round(distance)) + "mm"},
                      {"WX =", std::to_string(Round(wx)) + "\xF8"},
                      {"WY =", std::to_string(Round(-wy)) + "\xF8"}};
        for (int k = 0; k < 3; ++k) {
            TextOutDos(left + 176, top + 32 + 16 * k, lines[k].label);
            TextOutDos(left + 217, top + 32 + 16 * k, lines[k].value);
        }
    }

    void DrawPad(int k, bool pressed) const {
        static const char* const icons[9] = {"MarkSuch", "MarkHoch", "MarkHochR", "MarkLinks", "",
                                             "MarkRechts", "MarkAbLi", "MarkAb", "MarkAbRe"};
        static const char* const labels[9] = {"7", "8", "9", "4", "A", "6", "1", "2", "3"};
        // The middle pad has no icon and shows its letter; the others do so only while pressed.
        if (pressed || icons[k][0] == 0)
            DrawTextButton(labels[k], pad[k], kFace, kBlack, pressed);
        else
            DrawButton(labels[k], icons[k], pad[k], kFace, kBlack, 0);
    }

    // Besides drawing, this fills the button rectangles that the hit tests use, so it must run
    // before the input loop.
    void Open() {
        win.left = i16(ScreenWidth - 296);
        win.right = i16(ScreenWidth);
        win.top = i16(ViewTop + 32);
        win.bottom = i16(ViewTop + 276);
        win.rows = 16;
        OpenScreenWindow(win);
        DrawPlainButton(win.left, win.top, win.right, RsmText(kMsgRenderTitle), win.bottom);
        DrawDialogPicture("RenderBild", win.left + 4, win.top + 32, 160, 200);
        for (int k = 0; k < 9; ++k) {
            // The pads form a 3 x 3 grid of 40-pixel squares: k = 5 is column 2, row 1 and starts
            // at left + 252, top + 120.
            const i32 x = win.left + 172 + 40 * (k % 3), y = win.top + 80 + 40 * (k / 3);
            pad[k] = ButtonRec(1, x, y, x + 40, y + 40);
            DrawPad(k, false);
        }
        ok = ButtonRec(1, win.left + 172, win.top + 200, win.left + 232, win.top + 240);
        esc = ButtonRec(1, win.left + 232, win.top + 200, win.left + 292, win.top + 240);
        DrawButton(RsmText(kMsgRsmOk), "OK", ok, kFace, kBlack, 0);
        DrawButton(RsmText(kMsgRsmEsc), "Abbruch", esc, kFace, kBlack, 0);
        DrawReadout();
    }

    // One pad step; true when an angle or the distance changed.
    bool Step(int k) {
        // Changes of wx and wy in degrees, in the order of the pads; wx grows toward the left and
        // wy downward.
        static const i8 steps[9][2] = {{10, -10}, {0, -10}, {-10, -10}, {10, 0}, {0, 0},
                                       {-10, 0},  {10, 10}, {0, 10},    {-10, 10}};
        if (k == 4) {
            f32 a = distance;
            u8 result = 0;
            StepperDialog(RsmText(kMsgRenderDistance), i16(win.top / 16 + 5), a, kLightDistanceMin,
                          kLightDistanceMax, 1.0f, result);
            // The stepper's result code is not looked at; the value decides. One that is not
            // finite keeps the old distance, any other is held within the limits.
            const f32 kept = std::isfinite(a) ? std::clamp(a, kLightDistanceMin, kLightDistanceMax) : distance;
            const bool changed = kept != distance;
            distance = kept;
            return changed;
        }
        // Rounding brings a stored fraction to whole degrees, 12.4 + 10 giving 22. The range ends
        // at 90 either way: 85 goes to 90, and a further step there reports no change.
        const f32 x = std::clamp(f32(Round(wx + steps[k][0])), -90.0f, 90.0f);
        const f32 y = std::clamp(f32(Round(wy + steps[k][1])), -90.0f, 90.0f);
        const bool changed = x != wx || y != wy;
        wx = x;
        wy = y;
        return changed;
    }
};

bool RsmHit(const TButtonRec& r) { return PointInRect(r, CursorPosX, CursorPosY); }

}  // namespace

void LightDirectionDialog(TVectorRecord& light) {
    const TRenderSettings s = ReadRenderSettings();
    TLightDialog d;
    d.wx = s.lightWX;
    d.wy = s.lightWY;
    d.distance = s.lightDistance;
    // The distance is written into the caller's record even if the dialog is cancelled, so a
    // caller that needs its old light passes a copy.
    light.value = d.distance;
    // Kind 0 stands for cancelled until OK sets 12; the code after the loop and the menu both go
    // by it.
    light.kind = 0;
    HideMouseCursor();
    const u8 cursorMode = CursorMode;
    CursorMode = 4;
    d.Open();
    // Waits for the click that opened the dialog to end, so that it is not taken for a press on a
    // button.
    WaitMouseRelease();
    for (;;) {
        // Without a backend no input can arrive, so the dialog ends as cancelled instead of
        // looping forever.
        if (!ActiveBackend()) break;
        TrackViewCursorPlain();
        if (ButtonCode == 4) break;
        if (ButtonCode != 2) continue;
        if (RsmHit(d.ok)) {
            light.kind = 12;
            break;
        }
        if (RsmHit(d.esc)) break;
        int k = 0;
        while (k < 9 && !RsmHit(d.pad[k])) ++k;
        // A click beside all buttons is ignored.
        if (k == 9) continue;
        d.DrawPad(k, true);
        if (d.Step(k)) d.DrawReadout();
        // Keeps the pressed look visible for a moment. The wait for the release below then limits
        // each click to one step.
        Delay(100);
        d.DrawPad(k, false);
        WaitMouseRelease();
    }
    HideMouseCursor();
    CloseScreenWindow(d.win);
    CursorMode = cursorMode;
    if (light.kind != 12) return;
    light = RenderLightPoint(d.wx, d.wy, d.distance);
    // The record is read afresh and only the three light fields are replaced, so the other
    // settings go back as stored.
    TRenderSettings stored = ReadRenderSettings();
    stored.lightWX = d.wx;
    stored.lightWY = d.wy;
    stored.lightDistance = d.distance;
    WriteRenderLightAndAngles(stored);
}

void BuildReliefViewSettingsMenu(TMenuList& menu, i16 mouseY, u8 detail, u8 smoothing, u8 contrast, bool angled) {
    InitSideMenu(menu);
    menu.Y = i16(mouseY - 32);
    menu.Title = RsmText(kMsgRenderTitle);
    const struct {
        std::string caption;
        const char* icon;
    } entries[8] = {
        {RsmText(kMsgRenderViewAngle), "ProjNormZoom"},
        {RsmText(kMsgRenderLightDirection), "RenderLicht"},
        {RsmText(kMsgRenderDetail) + " " + RsmDetailText(detail), "RasterCut"},
        {RsmText(kMsgRenderSmoothing) + " " + RsmSmoothingText(smoothing), "Zeichnung"},
        {RsmText(kMsgRenderContrast) + " " + RsmContrastText(contrast), "Kontrast"},
        {RsmText(kMsgRenderZoom), "GrafikZoomP"},
        {RsmText(kMsgRenderBmp), "EXPGRAFI"},
        {RsmText(kMsgRenderJpeg), "EXPGRAFI"},
    };
    // Entry k comes back as result k + 1, so the table's order must match the cases in
    // ReliefViewSettingsMenu.
    for (std::size_t k = 0; k < 8; ++k) {
        menu.Captions[k] = entries[k].caption;
        menu.Keywords[k] = entries[k].icon;
        menu.States[k] = kRenderEntryActive;
    }
    // Contrast affects only the tilted view, so in plan view the entry is greyed.
    menu.States[4] = angled ? kRenderEntryActive : kRenderEntryGreyed;
    // Stays -1 unless an entry is chosen, and that value closes the menu.
    menu.Result = -1;
}

void ReliefViewSettingsMenu() {
    // Checked before anything is parked, so a missing or unusable relief leaves files and modes as
    // they are.
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(u16(kMsgRenderNothing));
        return;
    }
    TRsmState st;
    st.s = ReadRenderSettings();
    st.tilt = f64(st.s.tilt) * kRsmDegree;
    st.turn = f64(st.s.turn) * kRsmDegree;
    st.light = RenderLightPoint(st.s.lightWX, st.s.lightWY, st.s.lightDistance);
    i16 mouseX = 0, mouseY = 0;
    ReadMouse(mouseX, mouseY);
    {
        // The guard lives only in this inner block, so the real relief is back before the closing
        // zoom draws it.
        TRsmGuard guard;
        CamError = 0;
        // If the first render is stopped, the menu does not appear at all.
        bool going = RsmRender(st);
        while (going) {
            TMenuList menu;
            // Built anew on each pass because the captions carry the current values.
            BuildReliefViewSettingsMenu(menu, mouseY, st.s.detail, st.s.smoothing, st.s.contrast, st.Angled());
            RunSideMenu(menu);
            switch (menu.Result) {
            case 1: {
                f32 turn = st.s.turn, tilt = st.s.tilt;
                i16 mode = 0;
                u8 option = st.s.dialogOption, result = 0;
                ViewRotationDialog(turn, tilt, mode, option, result);
                if (result == kRsmViewDialogOk) {
                    st.s.turn = turn;
                    st.s.tilt = tilt;
                    st.s.dialogOption = option;
                    WriteRenderLightAndAngles(st.s);
                    st.turn = f64(turn) * kRsmDegree;
                    st.tilt = f64(tilt) * kRsmDegree;
                } else {
                    // Cancelling returns to the plan view, while the degrees in the settings stay
                    // and are offered again when the dialog next opens.
                    st.turn = st.tilt = 0;
                }
                st.renderNeeded = true;
                break;
            }
            case 2: {
                // The dialog works on a copy, as it changes the record even when cancelled.
                TVectorRecord light = st.light;
                LightDirectionDialog(light);
                if (light.kind == 12) {
                    st.light = light;
                    st.renderNeeded = true;
                }
                break;
            }
            case 3:
                st.s.detail = st.s.detail == 1 ? 2 : 1;
                st.renderNeeded = true;
                break;
            case 4:
                // Runs through 1, 2, 3 and back to 1, as 3 % 3 + 1 = 1.
                st.s.smoothing = u8(st.s.smoothing % 3 + 1);
                st.renderNeeded = true;
                break;
            case 5:
                // Runs from 1 to 4 and then back to 1. In plan view the entry is greyed, since the
                // picture would not change.
                st.s.contrast = u8(st.s.contrast % 4 + 1);
                st.renderNeeded = true;
                break;
            case 6:
                // A pending render draws the new picture itself; only an up-to-date one needs the
                // view command.
                if (st.renderNeeded)
                    going = RsmRender(st);
                else
                    RunViewCommand("", st.Angled() ? kRenderViewModeTilted : kRenderViewModePlan);
                break;
            case 7:
            case 8:
                // Brings the picture up to date so that the export does not write one with older
                // settings. The break leaves only the switch; the loop then ends because going is
                // false.
                going = RsmRender(st);
                if (!going) break;
                if (menu.Result == 7)
                    ExportReliefBmp();
                else
                    ExportReliefJpg();
                break;
            default: going = false; break;
            }
        }
    }
    // The options are stored on every normal way out of the menu, after a stopped render as well.
    WriteRenderOptions(st.s);
    ZoomToExtents("", kRsmZoomMode);
}

}  // namespace quor
