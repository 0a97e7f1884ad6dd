#include "jobs/ThreeDEffectCommand.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "jobs/ThreeDEffect.h"
#include "platform/Backend.h"
#include "shell/ReadCommand.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"
#include "ui/TextFieldEditor.h"

namespace quor {

TThreeDEffectState ThreeDEffectState;

namespace {

constexpr const char* kEffectSelection = "VekAR1.TMP";
constexpr const char* kEffectModel = "VekAR2.TMP";
constexpr i16 kMsgEffectRefused = 76, kMsgEffectHeight = 241, kMsgEffectTitle = 2182;
constexpr i16 kMsgEffectAngleA = 2364, kMsgEffectAngleB = 2365, kMsgEffectDamaged = 24143;
constexpr i16 kEffectPreviewColour = 274;
constexpr std::size_t kEffectPolylineFlush = 100;

// What the preview and the rotation need, for one run.
struct TEffectRun {
    std::vector<TVectorRecord> selection, model;
    TExtent3D extent{};
    TExtent2D extent2D{};
    TVectorRecord centre{};
};

std::string EffectText(i16 n) {
    std::string s = MessageText(n, 39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void ExtrudeIntoModel(TEffectRun& run) {
    run.model = ExtrudeContours(run.selection, ThreeDEffectState.height);
    WriteRecordsAside(kEffectModel, 13, run.model.data(), i64(run.model.size()), false);
}

void FlushEffectPolyline(std::vector<TVectorRecord>& line) {
    if (line.size() >= 2) {
        ViewMoveTo(line[0].x, line[0].y);
        for (std::size_t k = 1; k < line.size(); ++k) ViewLineTo(line[k].x, line[k].y);
    }
    if (!line.empty()) line.erase(line.begin(), line.end() - 1);  // the last point starts the next one
}

// The turned model in the preview colour, as polylines of at most about
// 100 points.
void DrawRotatedModel(const TEffectRun& run) {
    const TThreeDEffectState& st = ThreeDEffectState;
    HideMouseCursor();
    SetDrawMode(kRopCopy, kEffectPreviewColour);
    std::vector<TVectorRecord> line;
    line.reserve(kEffectPolylineFlush + 2);
    for (const TVectorRecord& r : run.model) {
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        f32 x = r.x, y = r.y, z = r.kind == 12 ? f32(r.value) : 0.0f;
        RotateEffectPoint(x, y, z, run.centre, st.angleA, st.angleB);
        if (r.kind == 11) {
            FlushEffectPolyline(line);
            line.clear();
        }
        line.push_back(MakeRecord(r.kind, x, y, z));
        if (line.size() > kEffectPolylineFlush) FlushEffectPolyline(line);
    }
    FlushEffectPolyline(line);
    CopyPenMode();
}

void UpdateEffectPreview(const TEffectRun& run) {
    const TThreeDEffectState& st = ThreeDEffectState;
    const TExtent3D turned = RotatedCornersExtent(run.extent, run.centre, st.angleA, st.angleB);
    const TExtent2D box = EffectPreviewBox(turned, run.extent2D);
    const f32 bx0 = box.min.x, by0 = box.min.y, bx1 = box.max.x, by1 = box.max.y;
    const f32 lx0 = LayoutLimits.min.x, ly0 = LayoutLimits.min.y, lx1 = LayoutLimits.max.x, ly1 = LayoutLimits.max.y;
    if (bx0 >= lx0 && by0 >= ly0 && bx1 <= lx1 && by1 <= ly1) {
        RedrawScreen(2);
    } else {
        LayoutLimits = box;
        RedrawWithView(box, 2);
    }
    RedrawRequest = 0;
    DrawRotatedModel(run);
}

// The steppers stand in text rows 5, 9 and 13 at the right edge.
i16 EffectStepperRow(int k) { return i16(5 + 4 * k); }

void OpenEffectStepper(TStepperField& s, int k, i16 caption, f32 value, f32 step, f32 minimum, f32 maximum) {
    s = TStepperField{};
    s.value = value;
    s.minimum = minimum;
    s.maximum = maximum;
    s.decimals = 2;
    OpenStepperField(i16(ScreenWidth / 8), EffectStepperRow(k), EffectText(caption), s);
    s.step = step;
}

// A changed value that was not typed is taken.
bool TakeEffectValue(const TStepperField& s, f32& value) {
    if (!s.text.Empty() || s.value == value) return false;
    value = s.value;
    return true;
}

// The open field's part of a turn: a pending wheel notch steps its
// stepper, its value box is edited as a number field and the input is read
// once. True when the field was left by a left press outside its box:
// that press is the user's next click and is served to every stepper, even
// when the button is up again by the time the input is read. Otherwise the
// field's result is the stepper's (Enter, F1, Esc, a click into the box).
bool EffectFieldTurn(TStepperField& open) {
    open.result = 0;
    StepperWheelStep(open);
    TFieldResult field = 0;
    InputRealField(open.value, open.valueColumn, open.valueRow, open.maximum, open.minimum, open.decimals, field);
    const bool byClick = field == 2 && TextFieldEndedByClick;
    ReadStepperEvent();
    if (!MouseInRect(open.valueBox) && (ButtonCode == 2 || (byClick && ButtonCode == 0))) {
        ButtonCode = 2;
        return true;
    }
    open.result = field;
    return false;
}

void TakeTypedValue(const TStepperField& s, f32& value) {
    if (s.text.Empty()) return;
    i32 err = 0;
    const f32 typed = EvalNumberExpr(s.text.View(), err);
    if (err == 0 && std::isfinite(typed)) value = std::clamp(typed, s.minimum, s.maximum);
}

void ThreeDEffectDialog(TEffectRun& run) {
    TThreeDEffectState& st = ThreeDEffectState;
    ShowArrowCursor();
    TScreenWindow w;
    w.left = RightColumnLeft;
    w.right = ScreenWidth;
    w.top = 0;
    w.bottom = 232;
    w.rows = i16(RowsForHeight(w.bottom + 1));
    HideMouseCursor();
    OpenScreenWindow(w);
    DrawGradientButton(w.left, w.top, w.right, EffectText(kMsgEffectTitle), w.bottom);
    TStepperField height, angleA, angleB;
    OpenEffectStepper(height, 0, kMsgEffectHeight, st.height, 0.5f, 0.01f, 10000);
    OpenEffectStepper(angleA, 1, kMsgEffectAngleA, st.angleA, 5, -180, 180);
    OpenEffectStepper(angleB, 2, kMsgEffectAngleB, st.angleB, 5, -180, 180);
    WaitMouseRelease();
    ClearKeyBuffer();
    ExtrudeIntoModel(run);
    UpdateEffectPreview(run);
    auto refresh = [&](bool changed, bool reextrude) {
        if (reextrude) ExtrudeIntoModel(run);
        if (changed) UpdateEffectPreview(run);
    };
    TStepperField* const steppers[3] = {&height, &angleA, &angleB};
    f32* const values[3] = {&st.height, &st.angleA, &st.angleB};
    // One value box at a time is the open field, the height's at first: a
    // field of each stepper in turn would take a click meant for the next
    // one, and the click would be gone when that one's field opened. The
    // input is read once a turn; a press outside the open box goes to the
    // stepper under the mouse, and a press into another stepper's box makes
    // that box the open field.
    int typingAt = 0;
    auto ended = [&] { return height.result != 0 || angleA.result != 0 || angleB.result != 0; };
    for (;;) {
        const int open = typingAt;
        if (EffectFieldTurn(*steppers[open])) {
            for (int k = 0; k < 3 && !ended(); ++k) {
                TStepperField& s = *steppers[k];
                // The field waited for the buttons to be let go: every
                // press is a new click, which steps at once.
                StepperButtonsReleased(s);
                if (k != open && MouseInRect(s.valueBox)) typingAt = k;
                else ServeStepperEvent(s);
            }
        }
        // A value typed into the open field and one stepped by the press
        // can both have changed.
        bool changed = false, reextrude = false;
        for (int k = 0; k < 3; ++k) {
            if (!TakeEffectValue(*steppers[k], *values[k])) continue;
            changed = true;
            reextrude = reextrude || k == 0;
        }
        refresh(changed, reextrude);
        if (ended()) break;
        // Without a window no input can ever come: as cancelled.
        if (!ActiveBackend()) {
            angleB.result = 3;
            break;
        }
    }
    CloseScreenWindow(angleB.window);
    CloseScreenWindow(angleA.window);
    CloseScreenWindow(height.window);
    CloseScreenWindow(w);
    if (height.result == 3 || angleA.result == 3 || angleB.result == 3) {
        st.result = 3;
        return;
    }
    const f32 oldHeight = st.height;
    TakeTypedValue(height, st.height);
    TakeTypedValue(angleA, st.angleA);
    TakeTypedValue(angleB, st.angleB);
    st.result = 2;
    refresh(true, st.height != oldHeight);
}

void RunThreeDEffect(TEffectRun& run) {
    TThreeDEffectState& st = ThreeDEffectState;
    const TExtent2D savedLimits = LayoutLimits;
    FileExtent3D(kEffectSelection, true, run.extent);
    run.extent2D = ExtentTo2D(run.extent);
    run.centre = EffectCentre(run.extent);
    st.angleA = 10;
    st.angleB = 20;
    SelectionPresent = 0;
    ThreeDEffectDialog(run);
    SelectionPresent = 1;
    if (st.result != 3) {
        const std::vector<TVectorRecord> out = ApplyRotation(run.model, run.centre, st.angleA, st.angleB);
        WriteRecordsAside(kEffectSelection, 13, out.data(), i64(out.size()), false);
    }
    LayoutLimits = savedLimits;
    ZoomToBox(LayoutLimits);
    RedrawScreen(2);
}

}  // namespace

void PlaceEffectStepper(int k, TStepperField& stepper) {
    PlaceStepperWindow(i16(ScreenWidth / 8), EffectStepperRow(k), 1, true, stepper);
}

void ThreeDEffectCommand() {
    if (!EnsureCheckedSelection()) return;
    if (ScanRecordKinds(kEffectSelection, 11) != 0) {
        ShowInfo(EffectText(kMsgEffectRefused));
        return;
    }
    TEffectRun run;
    if (!ReadWholeFile(kEffectSelection, run.selection) || run.selection.empty()) return;
    // Positions that are not finite or far out would turn into depths the
    // machine cannot take: the selection stays as it is.
    if (std::any_of(run.selection.begin(), run.selection.end(),
                    [](const TVectorRecord& r) { return OutsideRecordBroken(r); })) {
        ShowInfo(EffectText(kMsgEffectDamaged));
        return;
    }
    TThreeDEffectState& st = ThreeDEffectState;
    st = TThreeDEffectState{};
    TExtent3D extent{};
    FileExtent3D(kEffectSelection, true, extent);
    st.height = EffectStartHeight(extent);
    SaveUndoState(kUndoCurrentLayer | kUndoSelection);
    WriteRecordsAside(kEffectModel, 13, nullptr, 0, false);
    ExtrudeIntoModel(run);
    RunThreeDEffect(run);
    RequestSelectCommand();
}

}  // namespace quor
