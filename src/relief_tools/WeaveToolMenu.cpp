/*
 * Supplies the weave tool's side menu and the descriptor through which the relief tool runner
 * shows, edits, previews, stores and re-applies a weave object. The menu's state is a list of f32
 * numbers plus one text, the profile name, and the small show, edit and state functions work on
 * that list by index. WeaveParamsOf and WeaveValuesOf translate between the list and the weave
 * parameters, so reading, writing, checking and computing all go through them. The order of the
 * numbers is therefore shared by the index enum and these two functions.
 */
#include "relief_tools/WeaveToolMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolKit.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// Indexes into the numbers of TReliefToolValues. They must follow the order in which WeaveValuesOf
// lists the parameters: kWvmFactor is 5, and heightFactor is the sixth entry there. A new value
// has to go to the same place in both, and WeaveParamsOf has to read it back. kWvmCount, 12 here,
// is the full length of the list.
enum : i32 {
    kWvmForm, kWvmShape, kWvmOrder, kWvmPointX, kWvmPointY, kWvmFactor, kWvmCrossWidth, kWvmInnerWidth,
    kWvmRunLength, kWvmRunShape, kWvmRunEnds, kWvmBase, kWvmCount
};

constexpr i16 kMsgWvmTitle = 3424, kMsgWvmProfile = 1951, kMsgWvmForm = 3416, kMsgWvmNone = 3414,
              kMsgWvmMiddle = 3415, kMsgWvmAtPoint = 29403, kMsgWvmAuto = 3417, kMsgWvmShape = 3425,
              kMsgWvmStep = 101, kMsgWvmCubic = 3418, kMsgWvmLinear = 29404, kMsgWvmOrder = 3426,
              kMsgWvmOrder0 = 3419, kMsgWvmHeight = 3427, kMsgWvmWidth = 3428, kMsgWvmInner = 3413,
              kMsgWvmPoint = 3429, kMsgWvmEnds = 3430, kMsgWvmStarts = 29401, kMsgWvmEndsOnly = 29402,
              kMsgWvmBoth = 3423, kMsgWvmRunShape = 3431, kMsgWvmRunLength = 3432, kMsgWvmBase = 1969;
constexpr i16 kWvmStepperRow = 6;

// A list too short for the index reads as 0, so incomplete values can be shown without being
// changed. A negative k becomes a very large std::size_t and gives 0 as well.
f32 WvmGet(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}
// Unlike WvmGet this grows a short list to kWvmCount entries, filled with 0, because it hands out
// a reference. The reference holds only until the list is next resized or replaced, and k must be
// one of the indexes above.
f32& WvmNum(TReliefToolValues& v, i32 k) {
    if (v.numbers.size() < std::size_t(kWvmCount)) v.numbers.resize(std::size_t(kWvmCount), 0.0f);
    return v.numbers[std::size_t(k)];
}
// Choices are stored as f32, so they are rounded to the nearest whole number and not cut off:
// 1.9999 gives 2.
i32 WvmInt(const TReliefToolValues& v, i32 k) { return i32(std::lround(WvmGet(v, k))); }

std::string WvmText(i16 n) { return MessageText(n, -39); }
std::string WvmReal(f32 x) { return FormatReal(0, 3, x); }

// wcfAll shows the same text that serves as the entry's label. A value without a case of its own
// takes kMsgWvmAuto, which is also how wcfAllAuto gets its name.
std::string WvmFormName(i32 form) {
    switch (form) {
    case wcfNone: return WvmText(kMsgWvmNone);
    case wcfMiddle: return WvmText(kMsgWvmMiddle);
    case wcfAtPoint: return WvmText(kMsgWvmAtPoint);
    case wcfAll: return WvmText(kMsgWvmForm);
    default: return WvmText(kMsgWvmAuto);
    }
}
// Whatever is neither cubic nor linear counts as the step shape. WvmShapeIcon decides the same
// way, so text and icon agree even for an unknown value.
std::string WvmShapeName(i32 shape) {
    return shape == rsCubic ? WvmText(kMsgWvmCubic) : shape == rsLinear ? WvmText(kMsgWvmLinear) : WvmText(kMsgWvmStep);
}
std::string WvmShapeIcon(i32 shape) {
    return shape == rsCubic ? "RelLCUBIC" : shape == rsLinear ? "RelLLin" : "RelSprung";
}

// Going through WeaveValuesOf gives the list its full length and replaces the mode and the profile
// name too, so nothing of earlier values is left.
void WvmDefaults(TReliefToolValues& v) { WeaveValuesOf(WeaveDefaults(), v); }
void WvmRead(i32 n, TReliefToolValues& v) {
    TWeaveParams p;
    ReadRWEAVEObject(n, p);
    WeaveValuesOf(p, v);
}
bool WvmWrite(const std::string& selection, const TReliefToolValues& v) {
    return WriteRWEAVEObject(selection, WeaveParamsOf(v));
}
void WvmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    WeaveIntoLayer(WeaveParamsOf(v), 1, layer, rowIndex);
}
// Hands the stored profile name to ResolveBandProfile before the object is computed again; without
// texts there is no name to resolve. The result is true in either case, so this step does not stop
// a re-apply.
bool WvmPrepareReapply(TReliefToolValues& v) {
    if (!v.texts.empty()) ResolveBandProfile(v.texts[0]);
    return true;
}
bool WvmBegin(TReliefToolValues&, u8 flag) { return BandSelectionOneContour(flag); }
bool WvmReady(const TReliefToolValues& v) { return CheckWeaveReady(WeaveParamsOf(v)); }
// Takes the crossing point's marker off first and frees the marker list after that. The values and
// the way the tool ended make no difference here.
void WvmEnd(TReliefToolValues&, u8, i16) {
    DrawMarker(0);
    FreeMarkerList();
}
// Rebuilt before every pass: the crossing point's marker is taken off
// unless the crossing lies at it.
std::string WvmTitle(const TReliefToolValues& v) {
    if (WvmInt(v, kWvmForm) != wcfAtPoint) DrawMarker(0);
    return WvmText(kMsgWvmTitle);
}

// ---- Entries -------------------------------------------------------------------
i16 WvmCrossState(const TReliefToolValues& v) { return WvmInt(v, kWvmForm) == wcfNone ? kEntryGreyed : kEntryPlain; }
// Under wcfAllAuto the cross width is greyed although shape, order, height factor and inner width
// stay open; under wcfNone all of these are greyed.
i16 WvmWidthState(const TReliefToolValues& v) {
    const i32 form = WvmInt(v, kWvmForm);
    return form == wcfNone || form == wcfAllAuto ? kEntryGreyed : kEntryPlain;
}
i16 WvmPointState(const TReliefToolValues& v) { return WvmInt(v, kWvmForm) == wcfAtPoint ? kEntryPlain : kEntryGreyed; }
// Shape and length of the run-out are greyed as long as no end is chosen to run out.
i16 WvmRunState(const TReliefToolValues& v) { return WvmInt(v, kWvmRunEnds) == 0 ? kEntryGreyed : kEntryPlain; }

std::string WvmShowProfile(const TReliefToolValues&) { return WvmText(kMsgWvmProfile); }
// The file dialog works on texts[0] itself, so an empty text is added first when there is none.
void WvmEditProfile(TReliefToolValues& v, i32) {
    if (v.texts.empty()) v.texts.emplace_back();
    ChooseProfileFile(v.texts[0], 255, ReliefToolProfilePanel(), 1);
}
std::string WvmShowForm(const TReliefToolValues& v) {
    return WvmText(kMsgWvmForm) + ":" + WvmFormName(WvmInt(v, kWvmForm));
}
// Each click moves to the next form, and wcfAllAuto or a value out of range leads back to wcfNone.
// This relies on the forms being numbered without gaps, with wcfNone the lowest and wcfAllAuto the
// highest.
void WvmEditForm(TReliefToolValues& v, i32) {
    const i32 form = WvmInt(v, kWvmForm);
    WvmNum(v, kWvmForm) = f32(form >= wcfAllAuto || form < wcfNone ? wcfNone : form + 1);
}
std::string WvmShowShape(const TReliefToolValues& v) {
    return WvmText(kMsgWvmShape) + ":" + WvmShapeName(WvmInt(v, kWvmShape));
}
std::string WvmShapeIconOf(const TReliefToolValues& v) { return WvmShapeIcon(WvmInt(v, kWvmShape)); }
// Goes round from cubic to step, linear and cubic again; an unknown value starts at step. The
// shapes are compared one by one, so their numbering does not matter.
void WvmEditShape(TReliefToolValues& v, i32) {
    const i32 shape = WvmInt(v, kWvmShape);
    WvmNum(v, kWvmShape) = f32(shape == rsCubic ? rsStep : shape == rsStep ? rsLinear : shape == rsLinear ? rsCubic
                                                                                                       : rsStep);
}
std::string WvmShowOrder(const TReliefToolValues& v) {
    const i32 order = std::clamp(WvmInt(v, kWvmOrder), 0, 3);
    // The names of the four orders must be consecutive texts starting at kMsgWvmOrder0: order 2
    // shows text 3421.
    return WvmText(kMsgWvmOrder) + ":" + WvmText(i16(kMsgWvmOrder0 + order));
}
// Goes 0, 1, 2, 3 and back to 0. A stored 7 is shown as order 3 because of the clamp in
// WvmShowOrder, and the first click turns it into 0.
void WvmEditOrder(TReliefToolValues& v, i32) {
    const i32 order = WvmInt(v, kWvmOrder);
    WvmNum(v, kWvmOrder) = f32(order >= 3 || order < 0 ? 0 : order + 1);
}
// The dialog changes a copy. Result 3 drops it and the stored number stays as it was; with any
// other result the copy is stored.
void WvmStepper(TReliefToolValues& v, i32 k, i16 text, f32 lo, f32 hi, f32 step) {
    f32 value = WvmGet(v, k);
    u8 result = 0;
    StepperDialog(WvmText(text), kWvmStepperRow, value, lo, hi, step, result);
    if (result != 3) WvmNum(v, k) = value;
}
// The range begins just above 1, so a factor of exactly 1 is not on offer.
void WvmEditFactor(TReliefToolValues& v, i32) { WvmStepper(v, kWvmFactor, kMsgWvmHeight, 1.01f, 3.0f, 0.1f); }
void WvmEditWidth(TReliefToolValues& v, i32) { WvmStepper(v, kWvmCrossWidth, kMsgWvmWidth, 0.1f, 1000.0f, 0.5f); }
void WvmEditInner(TReliefToolValues& v, i32) { WvmStepper(v, kWvmInnerWidth, kMsgWvmInner, 0.05f, 500.0f, 0.5f); }
std::string WvmShowPoint(const TReliefToolValues&) { return WvmText(kMsgWvmPoint); }
void WvmEditPoint(TReliefToolValues& v, i32) {
    // The entry is greyed for the other forms; this test keeps the point unchanged even if the
    // edit is called all the same.
    if (WvmInt(v, kWvmForm) != wcfAtPoint) return;
    // The stored point goes to the editor as a record and comes back in the same record. Both
    // coordinates are written back, whether or not they changed.
    TVectorRecord point = MakeRecord(10, WvmGet(v, kWvmPointX), WvmGet(v, kWvmPointY));
    EditMarkerPoint(point, 0, -2);
    WvmNum(v, kWvmPointX) = point.x;
    WvmNum(v, kWvmPointY) = point.y;
}
std::string WvmShowEnds(const TReliefToolValues& v) {
    static constexpr i16 kNames[4] = {kMsgWvmNone, kMsgWvmStarts, kMsgWvmEndsOnly, kMsgWvmBoth};
    // The clamp keeps a stored value outside 0 to 3 from reading past the four names.
    return WvmText(kMsgWvmEnds) + ":" + WvmText(kNames[std::clamp(WvmInt(v, kWvmRunEnds), 0, 3)]);
}
// Goes through 0 to 3 and round again. The numbers are the positions in kNames of WvmShowEnds:
// none, starts, ends, both.
void WvmEditEnds(TReliefToolValues& v, i32) {
    const i32 ends = WvmInt(v, kWvmRunEnds);
    WvmNum(v, kWvmRunEnds) = f32(ends >= 3 || ends < 0 ? 0 : ends + 1);
}
std::string WvmShowRunShape(const TReliefToolValues& v) {
    return WvmText(kMsgWvmRunShape) + ":" + WvmShapeName(WvmInt(v, kWvmRunShape));
}
std::string WvmRunShapeIcon(const TReliefToolValues& v) { return WvmShapeIcon(WvmInt(v, kWvmRunShape)); }
// Only cubic and linear take turns here. A stored step shape is still shown as such and becomes
// cubic at the first click.
void WvmEditRunShape(TReliefToolValues& v, i32) {
    WvmNum(v, kWvmRunShape) = f32(WvmInt(v, kWvmRunShape) == rsCubic ? rsLinear : rsCubic);
}
void WvmEditRunLength(TReliefToolValues& v, i32) {
    WvmStepper(v, kWvmRunLength, kMsgWvmRunLength, 0.05f, 500.0f, 0.5f);
}
std::string WvmShowNumber(const TReliefToolValues& v, i16 text, i32 k) { return WvmText(text) + ":" + WvmReal(WvmGet(v, k)); }
std::string WvmShowFactor(const TReliefToolValues& v) { return WvmShowNumber(v, kMsgWvmHeight, kWvmFactor); }
std::string WvmShowWidth(const TReliefToolValues& v) { return WvmShowNumber(v, kMsgWvmWidth, kWvmCrossWidth); }
std::string WvmShowInner(const TReliefToolValues& v) { return WvmShowNumber(v, kMsgWvmInner, kWvmInnerWidth); }
std::string WvmShowRunLength(const TReliefToolValues& v) { return WvmShowNumber(v, kMsgWvmRunLength, kWvmRunLength); }
std::string WvmShowBase(const TReliefToolValues& v) { return WvmShowNumber(v, kMsgWvmBase, kWvmBase); }
// Passes the list's own entry, so the input works on the stored value without a copy; WvmNum makes
// sure the entry exists.
void WvmEditBase(TReliefToolValues& v, i32) { InputReliefHeight(12, WvmText(kMsgWvmBase), WvmNum(v, kWvmBase)); }

// Each entry builds its text from the current values through shown, so a choice can be read in the
// menu itself. Entries that depend on another choice have a stateOf that looks at that choice, and
// the two shape entries also pick their icon by the current shape.
const TReliefParamEntry kWvmEntries[] = {
    {.caption = 0, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = WvmShowProfile, .edit = WvmEditProfile},
    {.caption = 0, .icon = "_RELKREUZFORM", .number = -1, .shown = WvmShowForm, .edit = WvmEditForm},
    {.caption = 0, .icon = "RelLCUBIC", .number = -1, .shown = WvmShowShape, .edit = WvmEditShape, .state = 0,
     .stateOf = WvmCrossState, .iconOf = WvmShapeIconOf},
    {.caption = 0, .icon = "_RELKREUZFORM", .number = -1, .shown = WvmShowOrder, .edit = WvmEditOrder, .state = 0,
     .stateOf = WvmCrossState},
    {.caption = 0, .icon = "_RELQUERHOEHE", .number = -1, .shown = WvmShowFactor, .edit = WvmEditFactor,
     .state = 0, .stateOf = WvmCrossState},
    {.caption = 0, .icon = "_RELQUERBREITE", .number = -1, .shown = WvmShowWidth, .edit = WvmEditWidth,
     .state = 0, .stateOf = WvmWidthState},
    {.caption = 0, .icon = "_RELQUERINNEN", .number = -1, .shown = WvmShowInner, .edit = WvmEditInner,
     .state = 0, .stateOf = WvmCrossState},
    {.caption = 0, .icon = "PPosEingabe", .number = -1, .shown = WvmShowPoint, .edit = WvmEditPoint, .state = 0,
     .stateOf = WvmPointState},
    {.caption = 0, .icon = "_RELAUSLAUFEND", .number = -1, .shown = WvmShowEnds, .edit = WvmEditEnds},
    {.caption = 0, .icon = "RelLCUBIC", .number = -1, .shown = WvmShowRunShape, .edit = WvmEditRunShape,
     .state = 0, .stateOf = WvmRunState, .iconOf = WvmRunShapeIcon},
    {.caption = 0, .icon = "_RELAUSLAUFLEN", .number = -1, .shown = WvmShowRunLength, .edit = WvmEditRunLength,
     .state = 0, .stateOf = WvmRunState},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = WvmShowBase, .edit = WvmEditBase},
};

// The hooks get the values as a parameter and the table itself is const, so the same descriptor
// serves new, re-edited and re-applied objects. Begin looks at the selection, ready at the
// parameters, and end clears the marker away.
const TReliefToolDescriptor kWvmTool = {
    .op = kWeaveOp,
    .command = kWeaveCommand,
    .title = kMsgWvmTitle,
    .applyIcon = "1_VTRWEAVEN32",
    .requiredKinds = 0,
    .kindsMode = 1,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 160,
    .entries = kWvmEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = WvmDefaults,
    .read = WvmRead,
    .write = WvmWrite,
    .computeLayer = WvmCompute,
    .prepareReapply = WvmPrepareReapply,
    .begin = WvmBegin,
    .ready = WvmReady,
    .end = WvmEnd,
    .previewOnRelief = false,
    .profileText = 0,
    .profileKind = 1,
    .preview = true,
    .titleOf = WvmTitle,
};

}  // namespace

// Starts from WeaveDefaults, so a parameter without a menu entry keeps its default. Numbers
// missing from the list become 0, not their default, and missing texts give an empty name, which
// CheckWeaveReady turns down.
TWeaveParams WeaveParamsOf(const TReliefToolValues& v) {
    TWeaveParams p = WeaveDefaults();
    p.name = v.texts.empty() ? std::string() : v.texts[0];
    p.crossForm = i16(WvmInt(v, kWvmForm));
    p.crossShape = i16(WvmInt(v, kWvmShape));
    p.crossOrder = i16(WvmInt(v, kWvmOrder));
    p.crossPoint = MakeRecord(10, WvmGet(v, kWvmPointX), WvmGet(v, kWvmPointY));
    p.heightFactor = WvmGet(v, kWvmFactor);
    p.crossWidth = WvmGet(v, kWvmCrossWidth);
    p.innerWidth = WvmGet(v, kWvmInnerWidth);
    p.runOutLength = WvmGet(v, kWvmRunLength);
    p.runOutShape = i16(WvmInt(v, kWvmRunShape));
    p.runOutEnds = i16(WvmInt(v, kWvmRunEnds));
    p.baseHeight = WvmGet(v, kWvmBase);
    p.mode = v.mode;
    return p;
}

// Replaces numbers and texts as a whole, so the list has kWvmCount entries afterwards whatever its
// length was. The whole-number choices are small enough for f32 to hold exactly and come back
// unchanged through WvmInt.
void WeaveValuesOf(const TWeaveParams& p, TReliefToolValues& v) {
    v.mode = p.mode;
    v.numbers = {f32(p.crossForm), f32(p.crossShape),   f32(p.crossOrder),  p.crossPoint.x,
                 p.crossPoint.y,   p.heightFactor,      p.crossWidth,       p.innerWidth,
                 p.runOutLength,   f32(p.runOutShape),  f32(p.runOutEnds),  p.baseHeight};
    v.texts = {p.name};
}

// The name is tested first, so only one message appears when both conditions fail. Run-outs alone
// are enough to go on: wcfNone with runOutEnds 2 passes.
bool CheckWeaveReady(const TWeaveParams& p) {
    if (p.name.empty()) {
        ShowInfo(MessageText(kMsgWeaveNoProfile, -39));
        return false;
    }
    if (p.crossForm == wcfNone && p.runOutEnds == 0) {
        ShowInfo(MessageText(kMsgWeaveNothingToDo, -39));
        return false;
    }
    return true;
}

// With flag 0 the test on the left already decides, and the selection is not looked at.
bool BandSelectionOneContour(u8 flag) {
    if (flag == 0 || !SelectionHasSeveralContours()) return true;
    ShowInfo(MessageText(kMsgBandOneContour, -39));
    return false;
}

const TReliefToolDescriptor& WeaveTool() { return kWvmTool; }
void ReliefToolWeave(u8 flag) { RunReliefTool(kWvmTool, flag); }
void ReapplyWeaveObject(i32 n) { ReapplyReliefTool(kWvmTool, n); }
// Passes 1, so the command starts a new object from the selection and not a re-edit.
void WeaveCommand() { ReliefToolWeave(1); }

}  // namespace quor
