/*
 * Lets the user set the values of a 3D form and connects them to the common relief tool through
 * one descriptor. The values travel as a list of floats: Form3DOf turns it into a T3DForm for the
 * computation, the angle preview and the stored object, and Form3DValuesOf turns it back. R3mBegin
 * must run before the form item is shown or stepped, because it sets R3mClosed from the selected
 * contours. The angle dialog draws over the view, and R3mShown remembers whether there is a
 * drawing to clear.
 */
#include "relief_forms/Body3DFormMenu.h"

#include <algorithm>
#include <cmath>

#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/view/View.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Slider.h"
#include "ui/StepperGroup.h"

namespace quor {

namespace {

constexpr i16 kR3mHeightRow = 12;

// Whether every contour of the running tool is closed.
bool R3mClosed = true;

f32 R3mNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
// Grows the list and never shrinks it. The edit functions call this first because they access
// v.numbers by index.
void R3mSize(TReliefToolValues& v) {
    if (v.numbers.size() < k3DFormNumbers) v.numbers.resize(k3DFormNumbers, 0.0f);
}
// The range test comes before the cast because converting a float that i32 cannot hold is
// undefined; NaN fails the comparisons and gives 0. A fraction is cut off, so 1.7 reads as form 1.
i16 R3mForm(const TReliefToolValues& v) {
    const f32 f = R3mNumber(v, k3DForm);
    return Clamp3DForm(f >= 0 && f <= 2 ? i32(f) : 0);
}

std::string R3mShowForm(const TReliefToolValues& v) {
    const i16 form = R3mForm(v);
    const i16 name = form == k3DFormRelief ? kMsg3DFormRelief : form == k3DFormFaces ? kMsg3DFormFaces : kMsg3DFormWalls;
    return ":" + MessageText(name, -29);
}
std::string R3mShowLevel(const TReliefToolValues& v) {
    return ":" + MessageText(R3mNumber(v, k3DFormLevelling) != 0 ? kMsg3DFormLevelOn : kMsg3DFormLevelOff, -29);
}
std::string R3mShowScale(const TReliefToolValues& v) { return " Z:" + FormatReal(0, 3, R3mNumber(v, k3DFormScale)); }
std::string R3mShowBase(const TReliefToolValues& v) { return ":" + FormatReal(0, 3, R3mNumber(v, k3DFormBase)); }

i16 R3mFormState(const TReliefToolValues&) { return R3mClosed ? kEntryNormal : k3DFormGreyed; }
i16 R3mScaleState(const TReliefToolValues& v) { return R3mForm(v) == k3DFormRelief ? k3DFormGreyed : kEntryNormal; }

// Steps 0, 1, 0. From a stored relief form 2 the next value is 3, which lies above k3DFormFaces
// and becomes 0, so stepping cannot lead back to the relief form.
void R3mNextForm(TReliefToolValues& v, i32) {
    R3mSize(v);
    if (!R3mClosed) return;
    const i16 next = i16(R3mForm(v) + 1);
    v.numbers[k3DForm] = next > k3DFormFaces ? 0.0f : f32(next);
}

void R3mToggleLevel(TReliefToolValues& v, i32) {
    R3mSize(v);
    v.numbers[k3DFormLevelling] = R3mNumber(v, k3DFormLevelling) != 0 ? 0.0f : 1.0f;
}

void R3mEditScale(TReliefToolValues& v, i32) {
    R3mSize(v);
    if (R3mForm(v) == k3DFormRelief) return;
    f32 value = v.numbers[k3DFormScale];
    SliderDialog(k3DFormScaleRow, MessageText(kMsg3DFormScale, -29) + " Z", value, 0.01f, 10.0f);
    if (std::isfinite(value)) v.numbers[k3DFormScale] = std::clamp(value, 0.01f, 10.0f);
}

void R3mEditBase(TReliefToolValues& v, i32) {
    R3mSize(v);
    InputReliefHeight(kR3mHeightRow, MessageText(kMsg3DFormBase, -39), v.numbers[k3DFormBase]);
}

// The screen rectangle of the last preview drawing (empty: none).
struct R3mRect {
    i32 left = 1, top = 1, right = 0, bottom = 0;
};
R3mRect R3mShown;

void R3mDrawLines(const std::vector<TVectorRecord>& lines) {
    R3mRect drawn;
    // The box starts inside out, so the first point sets all four sides; with no records it stays
    // inverted and counts as nothing drawn.
    drawn.left = drawn.top = 1 << 30;
    drawn.right = drawn.bottom = -(1 << 30);
    SetRop(kRopCopy);
    SetDrawColor(k3DFormPreviewColour);
    i32 px = 0, py = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        i32 sx = 0, sy = 0;
        WorldToScreen32(lines[k].x, lines[k].y, sx, sy);
        // A kind 11 record adds no line but becomes the start of the next one, and its point still
        // widens the rectangle.
        if (k > 0 && lines[k].kind != 11) GdiLine(px, py, sx, sy);
        drawn.left = std::min(drawn.left, sx);
        drawn.top = std::min(drawn.top, sy);
        drawn.right = std::max(drawn.right, sx);
        drawn.bottom = std::max(drawn.bottom, sy);
        px = sx;
        py = sy;
    }
    R3mShown = drawn;
}

// The turned body of the dialog's values: the view redrawn where the last
// one stood, then the walls (or the relief cells' outlines) in colour 12.
void R3mPreview(const T3DForm& f) {
    std::vector<TVectorRecord> records;
    // When the selection cannot be read the preview ends here, with the earlier drawing and
    // R3mShown untouched.
    if (!ReadRecordFile(kObjectSelectionFile, records)) return;
    PenUpDrawsToMoves(records);
    if (R3mShown.left <= R3mShown.right) RedrawDefault();
    if (Clamp3DForm(f.form) == k3DFormRelief)
        R3mDrawLines(Relief3DFormOutlines(records, f));
    else
        R3mDrawLines(Build3DFormBody(records, f.form, false, 1, 0, f.tilt, f.turn, f.wallHeight, true));
}

// The angle dialog: three steppers; every change closes it, previews the
// turned body and opens it again. Esc keeps the old values.
void R3mEditAngles(TReliefToolValues& v, i32) {
    R3mSize(v);
    const i16 form = R3mForm(v);
    // This order is shared by the captions, by the field numbers of Form3DFieldLimits and by
    // items[0] to items[2] below; changing one means changing all of them.
    const std::size_t fields[3] = {k3DFormWall, k3DFormTurn, k3DFormTilt};
    const i16 captions[3] = {kMsg3DFormWallHeight, kMsg3DFormTurn, kMsg3DFormTilt};
    TStepperGroupItem items[3];
    for (int k = 0; k < 3; ++k) {
        const T3DFormFieldLimits l = Form3DFieldLimits(form, k);
        // A stored value outside the limits is pulled to the nearer one, and confirming stores it
        // that way even if the user changed nothing: a wall height of 0 in the walls form opens as
        // 0.01.
        items[k].value = std::clamp(v.numbers[fields[k]], l.low, l.high);
        items[k].minimum = l.low;
        items[k].maximum = l.high;
        items[k].step = l.step;
        items[k].decimals = 3;
        items[k].caption = MessageText(captions[k], -20);
    }
    u8 result = 0;
    TScreenWindow window;
    R3mShown = R3mRect{};
    const std::string title = MessageText(kMsg3DFormAngles, -29);
    LayoutStepperGroup(i16(RightColumnLeft / 8), 0, k3DFormAngleRow, 3, items, window, title);
    do {
        RedrawRequest = 0;
        DrawStepperGroup(3, items, window, title);
        RunStepperGroup(3, items, result);
        CloseScreenWindow(window);
        // Result 0 means a value has changed and the dialog goes round again. The steppers' values
        // go into a temporary T3DForm, so v stays untouched until the loop has ended.
        if (result == 0) {
            T3DForm f = Form3DOf(v);
            f.wallHeight = items[0].value;
            f.turn = items[1].value;
            f.tilt = items[2].value;
            R3mPreview(f);
        }
    } while (result == 0);
    // The view is restored before the result is looked at, so the preview disappears on Esc as
    // well as on confirming.
    if (R3mShown.left <= R3mShown.right) RedrawDefault();
    R3mShown = R3mRect{};
    if (result == 3) return;
    for (int k = 0; k < 3; ++k)
        if (std::isfinite(items[k].value)) v.numbers[fields[k]] = items[k].value;
}

const TReliefParamEntry kR3mEntries[] = {
    {.caption = kMsg3DFormForm,
     .icon = "1_VTRSURFFORM32",
     .number = -1,
     .shown = R3mShowForm,
     .edit = R3mNextForm,
     .state = kEntryNormal,
     .stateOf = R3mFormState},
    {.caption = kMsg3DFormAngles, .icon = "1_VTRSURFWINK32", .number = -1, .shown = nullptr, .edit = R3mEditAngles,
     .state = kEntryNormal},
    {.caption = kMsg3DFormLevel, .icon = "1_VTRSURFLAGE32", .number = -1, .shown = R3mShowLevel,
     .edit = R3mToggleLevel, .state = kEntryNormal},
    {.caption = kMsg3DFormScale,
     .icon = "1_VTRSURFSKAL32",
     .number = -1,
     .shown = R3mShowScale,
     .edit = R3mEditScale,
     .state = kEntryNormal,
     .stateOf = R3mScaleState},
    {.caption = kMsg3DFormBase, .icon = "1_VTRGRUNDH32", .number = -1, .shown = R3mShowBase, .edit = R3mEditBase,
     .state = kEntryNormal},
};

void R3mDefaults(TReliefToolValues& v) { v = Form3DValuesOf(T3DForm{}); }

void R3mCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    Form3DLayer(Form3DOf(v), layer, rowIndex);
}

// The contours' closure decides item 1: open contours hold the form at 0.
bool R3mBegin(TReliefToolValues& v, u8) {
    R3mSize(v);
    std::vector<TVectorRecord> records;
    ReadRecordFile(kObjectSelectionFile, records);
    // This has to come before the kind test: a pen-up draw has kind 10 and would otherwise pass
    // for a contour.
    PenUpDrawsToMoves(records);
    // Any contour will do (point records count), none is refused.
    if (std::none_of(records.begin(), records.end(), [](const TVectorRecord& r) { return r.kind == 10 || r.kind == 12; })) {
        ShowError(MessageText(1289, -39));
        return false;
    }
    // The answer is kept while the menu is in use; R3mFormState and R3mNextForm read it instead of
    // testing the contours again.
    R3mClosed = ContoursClosed(RecordBufferOver(records));
    // A stored object of form 1 or 2 falls back to walls when its contours are open; otherwise the
    // form is written back as a whole number from 0 to 2.
    if (!R3mClosed) v.numbers[k3DForm] = 0;
    else v.numbers[k3DForm] = R3mForm(v);
    return true;
}

const TReliefToolDescriptor kR3mTool = {
    .op = ptFlae3d,
    .command = k3DFormCommand,
    .title = kMsg3DFormTitle,
    .applyIcon = "1_VAZ3DANS32",
    .requiredKinds = 0,
    .kindsMode = 1,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 32,
    .entries = kR3mEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = R3mDefaults,
    .read = ReadFLAE3DObject,
    .write = WriteFLAE3DObject,
    .computeLayer = R3mCompute,
    .prepareReapply = nullptr,
    .begin = R3mBegin,
    .ready = nullptr,
    .end = nullptr,
    .previewOnRelief = false,
};

}  // namespace

// Field 0 is the height, the others are angles. For the relief form the height is a factor that
// may be zero or negative, while walls start at 0.01.
T3DFormFieldLimits Form3DFieldLimits(i16 form, int field) {
    const bool relief = form == k3DFormRelief;
    if (field == 0) return relief ? T3DFormFieldLimits{-1000, 1000, 0.1f} : T3DFormFieldLimits{0.01f, 1000, 0.5f};
    return {-180, 180, relief ? 2.0f : 5.0f};
}

T3DForm Form3DOf(const TReliefToolValues& v) {
    T3DForm f;
    f.mode = v.mode;
    f.form = R3mForm(v);
    f.levelling = R3mNumber(v, k3DFormLevelling) != 0 ? 1 : 0;
    f.wallHeight = R3mNumber(v, k3DFormWall);
    f.turn = R3mNumber(v, k3DFormTurn);
    f.tilt = R3mNumber(v, k3DFormTilt);
    f.heightScale = R3mNumber(v, k3DFormScale);
    f.baseHeight = R3mNumber(v, k3DFormBase);
    return f;
}

TReliefToolValues Form3DValuesOf(const T3DForm& f) {
    TReliefToolValues v;
    v.mode = f.mode;
    v.numbers.assign(k3DFormNumbers, 0.0f);
    v.numbers[k3DForm] = Clamp3DForm(f.form);
    v.numbers[k3DFormWall] = f.wallHeight;
    v.numbers[k3DFormTurn] = f.turn;
    v.numbers[k3DFormTilt] = f.tilt;
    v.numbers[k3DFormLevelling] = f.levelling != 0 ? 1.0f : 0.0f;
    v.numbers[k3DFormScale] = f.heightScale;
    v.numbers[k3DFormBase] = f.baseHeight;
    return v;
}

const TReliefToolDescriptor& Form3DDescriptor() { return kR3mTool; }

void ReliefTool3DForm(u8 flag) { RunReliefTool(kR3mTool, flag); }

void New3DForm() { ReliefTool3DForm(1); }

void Reapply3DFormObject(i32 n) { ReapplyReliefTool(kR3mTool, n); }

// f starts with the T3DForm defaults, so a property that the reader leaves alone keeps its default
// value.
void ReadFLAE3DObject(i32 n, TReliefToolValues& v) {
    T3DForm f;
    ReadFlae3dProps(n, f.heightScale, f.baseHeight, f.mode, f.wallHeight, f.turn, f.tilt, f.form, f.levelling);
    f.form = Clamp3DForm(f.form);
    v = Form3DValuesOf(f);
}

// The writer takes its arguments in a different order from ReadFlae3dProps: tilt, turn, wall
// height, base, scale here, but scale, base, mode, wall height, turn, tilt there. These numbers
// are all f32, so two swapped ones would still compile.
bool WriteFLAE3DObject(const std::string& selection, const TReliefToolValues& v) {
    const T3DForm f = Form3DOf(v);
    return WriteFlae3dProps(selection, f.mode, f.form, f.levelling, f.tilt, f.turn, f.wallHeight, f.baseHeight,
                            f.heightScale);
}

}  // namespace quor
