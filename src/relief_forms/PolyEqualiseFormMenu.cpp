/*
 * Puts the ridge curve surface behind a relief tool menu, for new objects and for re-edits. The
 * plain settings travel as a list of numbers in the tool values, while the curves live in
 * RidgeCurveBuffer, which the editor functions change. Before a preview or an apply the buffer is
 * written to the curve file, from which the layer computation reads it. On storing, the curves are
 * appended behind the object's contours, and a re-edit or a reapply splits them off again first.
 * PamFlag and PamShown carry the state of the running tool between the callbacks.
 */
#include "relief_forms/PolyEqualiseFormMenu.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/RidgeCurveEditor.h"
#include "relief_forms/SupportPointSurfaceFormMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kPamHeightRow = 12;

// The running tool: new or re-edit, and whether the curves stand in the
// view (they are XOR: drawn again they go).
u8 PamFlag = 1;
bool PamShown = false;

// A list too short for the index reads as 0, so the display functions work on values that were
// never sized.
f32 PamNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
u8 PamByte(const TReliefToolValues& v, std::size_t k) {
    const f32 x = PamNumber(v, k);
    return x >= 0 && x <= 255 ? u8(x) : 0;
}
// Needed before any edit function indexes the numbers directly. It only lengthens the list, so
// values already there are kept.
void PamSize(TReliefToolValues& v) {
    if (v.numbers.size() < kPolyEqNumbers) v.numbers.resize(kPolyEqNumbers, 0.0f);
}

// PamShow and PamHide make the same drawing call; only the flag decides whether it shows or
// erases. Calling either one twice in a row changes nothing, which lets the callbacks use them
// without knowing the state of the view.
void PamShow() {
    if (!PamShown) DrawRidgeCurves();
    PamShown = true;
}
void PamHide() {
    if (PamShown) DrawRidgeCurves();
    PamShown = false;
}

// These wrappers give the curve editor's functions the signature of a menu entry. Only the scroll
// entry takes something from the values, its step.
void PamAdd(TReliefToolValues&, i32) { AddRidgeCurves(); }
void PamMove(TReliefToolValues&, i32) { MoveControlPoints(); }
void PamDelete(TReliefToolValues&, i32) { DeleteRidgeCurve(); }
void PamScroll(TReliefToolValues& v, i32) { ScrollControlPointHeight(PamNumber(v, kPolyEqScrollStep)); }
void PamType(TReliefToolValues&, i32) { TypeControlPointHeight(); }

// Used by the entries that need an existing curve: move, delete, scroll and type. The add entry
// does without it, so a first curve can be made from an empty buffer.
i16 PamCurveState(const TReliefToolValues&) { return RidgeCurveBuffer.empty() ? kPolyEqNoCurveState : kEntryNormal; }

// A stored number above the cubic rule falls back to linear, so text, icon and computation agree
// on the rule.
i16 PamRule(const TReliefToolValues& v) {
    const i32 r = PamByte(v, kPolyEqRule);
    return i16(r <= kBlendCubic ? r : kBlendLinear);
}
std::string PamShowRule(const TReliefToolValues& v) {
    const i16 r = PamRule(v);
    return MessageText(r == kBlendParabola ? kMsgPolyEqParabola : r == kBlendCubic ? kMsgPolyEqCubic : kMsgPolyEqLinear,
                       -29);
}
std::string PamRuleIcon(const TReliefToolValues& v) {
    const i16 r = PamRule(v);
    return r == kBlendParabola ? "RelLParab" : r == kBlendCubic ? "RelLCUBIC" : "RelLLin";
}
void PamNextRule(TReliefToolValues& v, i32) {
    PamSize(v);
    // Runs linear, parabola, cubic and back: (2 + 1) % 3 = 0. An invalid stored rule counts as
    // linear and moves on to parabola.
    v.numbers[kPolyEqRule] = f32((PamRule(v) + 1) % 3);
}

std::string PamShowBase(const TReliefToolValues& v) { return ":" + FormatReal(0, 3, PamNumber(v, kPolyEqBase)); }
void PamEditBase(TReliefToolValues& v, i32) {
    PamSize(v);
    InputReliefHeight(kPamHeightRow, MessageText(kMsgPolyEqBase, -39), v.numbers[kPolyEqBase]);
}

std::string PamShowStep(const TReliefToolValues& v) { return ":" + std::to_string(PamByte(v, kPolyEqStep)); }
void PamNextStep(TReliefToolValues& v, i32) {
    PamSize(v);
    // Computed in 32 bits, so a stored 255 becomes 256 and wraps to 1 instead of overflowing the
    // byte. The regular cycle goes from 5 back to 1, since a step of 0 has no meaning.
    const i32 s = PamByte(v, kPolyEqStep) + 1;
    v.numbers[kPolyEqStep] = f32(s > 5 || s < 1 ? 1 : s);
}

std::string PamShowSmoothing(const TReliefToolValues& v) {
    return ":" + std::to_string(PamByte(v, kPolyEqSmoothing));
}
void PamNextSmoothing(TReliefToolValues& v, i32) {
    PamSize(v);
    const i32 s = PamByte(v, kPolyEqSmoothing) + 1;
    // Unlike the cell step, this cycle goes from 5 back to 0, which turns the smoothing off.
    v.numbers[kPolyEqSmoothing] = f32(s > 5 ? 0 : s);
}

std::string PamShowChoice(const TReliefToolValues& v) { return ":" + std::to_string(PamByte(v, kPolyEqChoice)); }
void PamToggleChoice(TReliefToolValues& v, i32) {
    PamSize(v);
    // Any stored value other than 2 counts as the nearest choice and therefore switches to
    // highest.
    v.numbers[kPolyEqChoice] = PamByte(v, kPolyEqChoice) == kCurveChoiceHighest ? 1.0f : 2.0f;
}

void PamEditScrollStep(TReliefToolValues& v, i32) {
    PamSize(v);
    // The dialog works on a copy, so a result of 3 or a value that is not a number leaves the
    // stored step untouched.
    f32 value = v.numbers[kPolyEqScrollStep];
    u8 result = 0;
    StepperDialog(MessageText(kMsgPolyEqScrollStep, -29), kPolyEqScrollStepRow, value, 0.01f, 10.0f, 0.05f, result);
    if (result != 3 && std::isfinite(value)) v.numbers[kPolyEqScrollStep] = std::clamp(value, 0.01f, 10.0f);
}

// An entry's state is fixed unless it names a stateOf function, and the rule entry likewise picks
// its icon through iconOf. In the smoothing icon's name the \xC4 escape ends at the T because T is
// no hex digit; a digit or a letter from A to F there would be read as part of the escape.
const TReliefParamEntry kPamEntries[] = {
    {.caption = kMsgPolyEqAdd, .icon = "ErsBogen", .number = -1, .shown = nullptr, .edit = PamAdd,
     .state = kEntryNormal},
    {.caption = kMsgPolyEqMove, .icon = "ErsBogen", .number = -1, .shown = nullptr, .edit = PamMove,
     .state = kEntryNormal, .stateOf = PamCurveState},
    {.caption = kMsgPolyEqDelete, .icon = "ErsBogen", .number = -1, .shown = nullptr, .edit = PamDelete,
     .state = kEntryNormal, .stateOf = PamCurveState},
    {.caption = kMsgPolyEqScroll, .icon = "ScrollZ", .number = -1, .shown = nullptr, .edit = PamScroll,
     .state = kEntryNormal, .stateOf = PamCurveState},
    {.caption = kMsgPolyEqType, .icon = "ZEIGEPOS3DZ", .number = -1, .shown = nullptr, .edit = PamType,
     .state = kEntryNormal, .stateOf = PamCurveState},
    {.caption = 0, .icon = "RelLLin", .number = -1, .shown = PamShowRule, .edit = PamNextRule, .state = kEntryNormal,
     .stateOf = nullptr, .iconOf = PamRuleIcon},
    {.caption = kMsgPolyEqBase, .icon = "1_VTRGRUNDH32", .number = -1, .shown = PamShowBase, .edit = PamEditBase,
     .state = kEntryNormal},
    {.caption = kMsgPolyEqStep, .icon = "1_VTRINTERPOL32", .number = -1, .shown = PamShowStep, .edit = PamNextStep,
     .state = kEntryNormal},
    {.caption = kMsgPolyEqSmoothing, .icon = "1_VTRGL\xC4TTEN32", .number = -1, .shown = PamShowSmoothing,
     .edit = PamNextSmoothing, .state = kEntryNormal},
    {.caption = kMsgPolyEqChoice, .icon = "RelPolyAusgl", .number = -1, .shown = PamShowChoice,
     .edit = PamToggleChoice, .state = kEntryNormal},
    {.caption = kMsgPolyEqScrollStep, .icon = "ScrollZ", .number = -1, .shown = nullptr, .edit = PamEditScrollStep,
     .state = kEntryNormal},
};

// Goes through TPolyEqualise so that the defaults stand in one place: parabola, cell step 3, one
// smoothing pass, highest choice.
void PamDefaults(TReliefToolValues& v) { v = PolyEqualiseValuesOf(TPolyEqualise{}); }

// The values hold no curves: the layer function reads them from the curve file, so PamReady or
// PamPrepareReapply has to bring that file up to date first.
void PamCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    PolyEqualiseLayer(PolyEqualiseOf(v), layer, rowIndex);
}

// A flag other than 0 starts a new object with no curves; 0 loads the curves that
// ReliefToolPolyEqualise has already split from the selection. The shown flag is reset before
// PamShow, otherwise a value left from an earlier run would suppress the first drawing.
bool PamBegin(TReliefToolValues& v, u8 flag) {
    PamSize(v);
    PamFlag = flag;
    PamShown = false;
    if (flag != 0) RidgeCurveBuffer.clear();
    else RidgeCurveBuffer = ReadRidgeCurveFile(kRidgeCurveFile);
    RidgeCurveCopy.clear();
    PamShow();
    return true;
}

// The title is asked before every showing of the menu: the curves a
// preview's redraw took from the view come back here.
std::string PamTitle(const TReliefToolValues&) {
    PamShow();
    return MessageText(kMsgPolyEqTitle, -39);
}

// Before a preview or the apply the curves go to their file and leave the
// view (the preview redraws it).
bool PamReady(const TReliefToolValues&) {
    WriteRidgeCurves(RidgeCurveBuffer);
    PamHide();
    return true;
}

void PamEnd(TReliefToolValues&, u8, i16) {
    PamHide();
    // Clears wheel movement left from scrolling heights, so that it does not carry over to
    // whatever reads the wheel next.
    WheelDelta = 0;
}

// A reapply does not pass through ReliefToolPolyEqualise, so the curves are split from the
// contours here. The computation then finds each in its own file.
bool PamPrepareReapply(TReliefToolValues&) {
    SplitSelectionFile(kObjectSelectionFile, kRidgeCurveFile);
    return true;
}

// One descriptor serves both RunReliefTool and ReapplyReliefTool, so the interactive run and the
// reapply share the same compute, read and write functions. Closed contours are required because
// the surface fills their inside.
const TReliefToolDescriptor kPamTool = {
    .op = ptPolyla,
    .command = kPolyEqualiseCommand,
    .title = kMsgPolyEqTitle,
    .applyIcon = "RelPolyAusgl",
    .requiredKinds = kContourClosed,
    .kindsMode = 0,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 32,
    .entries = kPamEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = PamDefaults,
    .read = ReadPOLYLAObject,
    .write = WritePOLYLAObject,
    .computeLayer = PamCompute,
    .prepareReapply = PamPrepareReapply,
    .begin = PamBegin,
    .ready = PamReady,
    .end = PamEnd,
    .previewOnRelief = false,
    .profileText = -1,
    .profileKind = 1,
    .preview = true,
    .titleOf = PamTitle,
};

}  // namespace

// Brings whatever the list holds into the ranges the computation expects. An empty list gives
// linear, cell step 1, no smoothing, the nearest choice and a scroll step of 0.1, which differs
// from the tool's defaults.
TPolyEqualise PolyEqualiseOf(const TReliefToolValues& v) {
    TPolyEqualise p;
    p.mode = v.mode;
    p.rule = PamRule(v);
    p.baseHeight = PamNumber(v, kPolyEqBase);
    p.cellStep = u8(std::clamp<i32>(PamByte(v, kPolyEqStep), 1, 5));
    p.smoothing = u8(std::clamp<i32>(PamByte(v, kPolyEqSmoothing), 0, 5));
    p.choice = PamByte(v, kPolyEqChoice) == kCurveChoiceHighest ? kCurveChoiceHighest : kCurveChoiceNearest;
    const f32 scroll = PamNumber(v, kPolyEqScrollStep);
    p.scrollStep = std::isfinite(scroll) && scroll > 0 ? scroll : 0.1f;
    return p;
}

// The way back from PolyEqualiseOf, with limits of its own: a cell step of 9 is stored as 5, and a
// base height that is not finite as 0. The scroll step passes unchecked here and is tested when
// the list is read.
TReliefToolValues PolyEqualiseValuesOf(const TPolyEqualise& p) {
    TReliefToolValues v;
    v.mode = p.mode;
    v.numbers.assign(kPolyEqNumbers, 0.0f);
    v.numbers[kPolyEqRule] = f32(p.rule >= 0 && p.rule <= kBlendCubic ? p.rule : kBlendLinear);
    v.numbers[kPolyEqBase] = std::isfinite(p.baseHeight) ? p.baseHeight : 0.0f;
    v.numbers[kPolyEqStep] = f32(std::clamp<i32>(p.cellStep, 1, 5));
    v.numbers[kPolyEqSmoothing] = f32(std::clamp<i32>(p.smoothing, 0, 5));
    v.numbers[kPolyEqChoice] = p.choice == kCurveChoiceHighest ? 2.0f : 1.0f;
    v.numbers[kPolyEqScrollStep] = p.scrollStep;
    return v;
}

const TReliefToolDescriptor& PolyEqualiseDescriptor() { return kPamTool; }

void ReliefToolPolyEqualise(u8 flag) {
    // A re-edit's curves leave its contours first: the closed-contour check
    // sees the area alone, and the editor reads them from their file.
    if (flag == 0) SplitSelectionFile(kObjectSelectionFile, kRidgeCurveFile);
    RunReliefTool(kPamTool, flag);
}

void NewPolyEqualise() { ReliefToolPolyEqualise(1); }

void ReapplyPolyEqualiseObject(i32 n) { ReapplyReliefTool(kPamTool, n); }

// The scroll step is not among the properties read, so an object always opens with the default of
// 0.1.
void ReadPOLYLAObject(i32 n, TReliefToolValues& v) {
    TPolyEqualise p;
    ReadPolylaProps(n, p.baseHeight, p.mode, p.rule, p.cellStep, p.smoothing, p.choice);
    v = PolyEqualiseValuesOf(p);
}

// The order matters: the buffer goes to the curve file, that file is appended to the selection,
// and the properties follow. A re-edit is passed on only after that, so the selection already
// carries its current curves when it is copied.
bool WritePOLYLAObject(const std::string& selection, const TReliefToolValues& v) {
    const TPolyEqualise p = PolyEqualiseOf(v);
    WriteRidgeCurves(RidgeCurveBuffer);
    AppendToSelectionFile(selection, kRidgeCurveFile);
    const bool written =
        WritePolylaProps(selection, 0, p.mode, p.baseHeight, p.rule, p.cellStep, p.smoothing, p.choice);
    if (written && PamFlag == 0) {
        // The re-edited object with its curves: in the parked selection, and
        // in the objects file so that the rebuild computes the new curves.
        ReplaceObjectInParkedSelection(kContourPoolFile, selection);
        StoreSurfaceBack(selection);
    }
    return written;
}

}  // namespace quor
