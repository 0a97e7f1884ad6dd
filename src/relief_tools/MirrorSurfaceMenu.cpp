/*
 * Puts the mirror surface into the common relief-tool pattern, with its menu entries, a marker at
 * the ridge and the stored object's reading and writing. The number list in TReliefToolValues is
 * the working form; MirrorValuesOf makes a checked TMirrorSurfaceValues of it for computing and
 * storing, and MirrorToolValues goes the other way. The interactive tool, the re-apply and
 * ApplyMirrorSurface share one descriptor and therefore one computation. MsmBegin must fill the
 * selection's extent before the marker is placed, and the asymmetry stepper lends its values to a
 * preview callback through file-level variables while its dialog is open.
 */
#include "relief_tools/MirrorSurfaceMenu.h"

#include <algorithm>
#include <cmath>

#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// The values' numbers in the order of the entries.
enum : i32 {
    // MirrorToolValues fills the list by position, so a change of order here has to be made there
    // as well.
    kMsmHeight, kMsmWidth, kMsmGradient, kMsmAsymmetryX, kMsmAsymmetryY, kMsmTiltX, kMsmTiltY, kMsmDirection, kMsmBase,
    kMsmCount
};
constexpr i16 kMsmStepperRow = 6, kMsmInputRow = 2, kMsmBaseRow = 12, kMsmMarkerColour = 12;

// The extent of the selection the ridge marker stands in.
TExtent2D MsmExtent{};

// Missing numbers read as 0 and the list is not lengthened, so the display functions can work on
// const values.
f32 MsmGet(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}
f32& MsmNum(TReliefToolValues& v, i32 k) {
    // Lengthens a short list first, so a write by index stays inside it. The returned reference
    // ends its life with the next change of the list's size.
    if (v.numbers.size() < std::size_t(kMsmCount)) v.numbers.resize(std::size_t(kMsmCount), 0.0f);
    return v.numbers[std::size_t(k)];
}
std::string MsmText(i16 text, const std::string& suffix, f32 value) {
    // The suffix goes between the message and the colon, which lets the X and Y entries share one
    // message.
    return MessageText(text, -29) + suffix + ":" + FormatReal(0, 3, value);
}

void MsmDefaults(TReliefToolValues& v) { MirrorToolValues(TMirrorSurfaceValues{}, v); }

bool MsmWrite(const std::string& file, const TReliefToolValues& v) { return WriteSURFA2Object(file, v); }

void MsmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    const TMirrorSurfaceValues m = MirrorValuesOf(v);
    // The profile passes through a work file, so it has to be written before it is loaded. Writing
    // it on each computation means that an earlier edit or another object cannot leave a profile
    // that does not match m.
    MirrorProfileToWork2(m.gradientType, m.width, m.height);
    TProfileCurve profile;
    LoadMirrorProfile(profile);
    MirrorSurfaceFromSelection(layer, rowIndex, profile, m.direction, m.asymmetryX, m.asymmetryY, m.tiltX, m.tiltY,
                               m.base);
}

// A stored object is re-applied with a base of at least 0.
bool MsmPrepareReapply(TReliefToolValues& v) {
    MsmNum(v, kMsmBase) = std::max(MsmGet(v, kMsmBase), 0.0f);
    return true;
}

bool MsmBegin(TReliefToolValues& v, u8 flag) {
    // A fresh start, or a selection whose link is below 1, begins with cmAdd; otherwise the
    // combine mode in v stays.
    if (flag != 0 || ScanContourKinds(kObjectSelectionFile, 0).link < 1) {
        v.mode = cmAdd;
        // Mixed contour senses bring up a notice but do not stop the tool. SameContourSense also
        // returns false when the file cannot be read or has no contour of at least three points
        // with an area.
        if (!SameContourSense(std::string(kObjectSelectionFile)))
            ShowInfo(MessageText(kMsgMirrorSurfAttention, -39) + "\r\n" + MessageText(kMsgMirrorSurfMixedSense, -39));
    }
    // DrawRidgeMarker takes its position from MsmExtent, so the extent has to be read before the
    // marker is drawn.
    FileExtentBusy(kObjectSelectionFile, true, MsmExtent);
    DrawRidgeMarker(v);
    return true;
}

// A redraw elsewhere is DrawMarker(0) followed by DrawRidgeMarker; at the end of the tool the
// second call is left out.
void MsmEnd(TReliefToolValues&, u8, i16) { DrawMarker(0); }

// ---- Entries -------------------------------------------------------------------
std::string MsmShowHeight(const TReliefToolValues& v) {
    return MsmText(kMsgMirrorSurfHeight, "", MsmGet(v, kMsmHeight));
}
std::string MsmShowWidth(const TReliefToolValues& v) { return MsmText(kMsgMirrorSurfWidth, "", MsmGet(v, kMsmWidth)); }
std::string MsmShowAsymmetryX(const TReliefToolValues& v) {
    return MsmText(kMsgMirrorSurfAsymmetry, " X", MsmGet(v, kMsmAsymmetryX));
}
std::string MsmShowAsymmetryY(const TReliefToolValues& v) {
    return MsmText(kMsgMirrorSurfAsymmetry, " Y", MsmGet(v, kMsmAsymmetryY));
}
std::string MsmShowTiltX(const TReliefToolValues& v) { return MsmText(kMsgMirrorSurfTilt, " X", MsmGet(v, kMsmTiltX)); }
std::string MsmShowTiltY(const TReliefToolValues& v) { return MsmText(kMsgMirrorSurfTilt, " Y", MsmGet(v, kMsmTiltY)); }
std::string MsmShowBase(const TReliefToolValues& v) { return MsmText(kMsgMirrorSurfBase, "", MsmGet(v, kMsmBase)); }
std::string MsmShowDirection(const TReliefToolValues& v) {
    return MessageText(kMsgMirrorSurfDirection, -29) + ":" + MirrorDirectionCaption(u8(MsmGet(v, kMsmDirection)));
}
std::string MsmShowGradient(const TReliefToolValues& v) {
    std::string text;
    GradientTypeCaption(TGradientType(MsmGet(v, kMsmGradient)), text);
    return text;
}
std::string MsmGradientIcon(const TReliefToolValues& v) {
    std::string icon;
    GradientTypeIcon(TGradientType(MsmGet(v, kMsmGradient)), icon);
    return icon;
}

void MsmRewriteProfile(const TReliefToolValues& v) {
    // Passes the numbers as they stand, since MirrorProfileToWork2 itself raises a width that is
    // too small and replaces an unknown gradient type.
    MirrorProfileToWork2(TGradientType(MsmGet(v, kMsmGradient)), MsmGet(v, kMsmWidth), MsmGet(v, kMsmHeight));
}
void MsmEditHeight(TReliefToolValues& v, i32) {
    f32 h = MsmGet(v, kMsmHeight);
    InputReliefValue(MessageText(kMsgMirrorSurfHeight, -39), h, kMsmInputRow, false);
    // An input that is not finite leaves the old height in place; others are kept within 9999
    // either way, so 12000 becomes 9999.
    if (std::isfinite(h)) MsmNum(v, kMsmHeight) = std::clamp(h, -9999.0f, 9999.0f);
    MsmRewriteProfile(v);
    // The marker is drawn with the height as its number, so a new height needs a new marker.
    DrawMarker(0);
    DrawRidgeMarker(v);
}
void MsmStepper(TReliefToolValues& v, i32 k, const std::string& caption, f32 lo, f32 hi) {
    f32 value = MsmGet(v, k);
    u8 result = 0;
    StepperDialog(caption, kMsmStepperRow, value, lo, hi, 0.1f, result);
    // Result 3 is the cancelled dialog. Then, or with a value that is not finite, the number stays
    // as it was before the dialog.
    if (result != 3 && std::isfinite(value)) MsmNum(v, k) = std::clamp(value, lo, hi);
}
void MsmEditWidth(TReliefToolValues& v, i32) {
    // 0 is allowed as an entry and stays 0 in the values; the minimum width is applied when the
    // profile is built.
    MsmStepper(v, kMsmWidth, MessageText(kMsgMirrorSurfWidth, -39), 0.0f, 100.0f);
    MsmRewriteProfile(v);
}
void MsmEditGradient(TReliefToolValues& v, i32) {
    TGradientType type = TGradientType(MsmGet(v, kMsmGradient));
    GradientTypeMenu(type);
    // The type goes through MirrorGradientType before it is stored, so the entry's caption and
    // icon show the shape that will be built.
    MsmNum(v, kMsmGradient) = f32(MirrorGradientType(type));
}
void MsmEditTiltX(TReliefToolValues& v, i32) {
    MsmStepper(v, kMsmTiltX, MessageText(kMsgMirrorSurfTilt, -39) + " X", 0.0f, kMirrorTiltMax);
}
void MsmEditTiltY(TReliefToolValues& v, i32) {
    MsmStepper(v, kMsmTiltY, MessageText(kMsgMirrorSurfTilt, -39) + " Y", 0.0f, kMirrorTiltMax);
}
void MsmEditDirection(TReliefToolValues& v, i32) {
    // Steps round from both to rows, to columns and back to both: 0, 1, 2, 0.
    MsmNum(v, kMsmDirection) = f32((i32(MsmGet(v, kMsmDirection)) + 1) % 3);
}
void MsmEditBase(TReliefToolValues& v, i32) {
    InputReliefHeight(kMsmBaseRow, MessageText(kMsgMirrorSurfBase, -39), MsmNum(v, kMsmBase));
}

// Every entry has number -1 and builds its own text. The two asymmetry entries share one edit
// function that tells them apart by the entry index, so moving them means matching
// kMirrorSurfEntryAsymmetryY.
const TReliefParamEntry kMsmEntries[] = {
    {.caption = 0, .icon = "RelSpiegRad", .number = -1, .shown = MsmShowHeight, .edit = MsmEditHeight},
    {.caption = 0, .icon = "RelSpiegFla", .number = -1, .shown = MsmShowWidth, .edit = MsmEditWidth},
    {.caption = 0, .icon = "1_LINRADIUS32", .number = -1, .shown = MsmShowGradient, .edit = MsmEditGradient,
     .state = 0, .stateOf = nullptr, .iconOf = MsmGradientIcon},
    {.caption = 0, .icon = "PPosEingabe", .number = -1, .shown = MsmShowAsymmetryX, .edit = AsymmetryStepper},
    {.caption = 0, .icon = "PPosEingabe", .number = -1, .shown = MsmShowAsymmetryY, .edit = AsymmetryStepper},
    {.caption = 0, .icon = "RelSpiegSkal", .number = -1, .shown = MsmShowTiltX, .edit = MsmEditTiltX},
    {.caption = 0, .icon = "RelSpiegSkal", .number = -1, .shown = MsmShowTiltY, .edit = MsmEditTiltY},
    {.caption = 0, .icon = "RelSpiegSchn", .number = -1, .shown = MsmShowDirection, .edit = MsmEditDirection},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = MsmShowBase, .edit = MsmEditBase},
};

const TReliefToolDescriptor kMsmTool = {
    .op = ptSurfa2,
    .command = kMirrorSurfaceCommand,
    .title = kMsgMirrorSurfTitle,
    .applyIcon = "1_SPIEGELSCHN32",
    .requiredKinds = kContourClosed,
    .kindsMode = 0,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 32,
    .entries = kMsmEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = MsmDefaults,
    .read = ReadSURFA2Object,
    .write = MsmWrite,
    .computeLayer = MsmCompute,
    .prepareReapply = MsmPrepareReapply,
    .begin = MsmBegin,
    .ready = nullptr,
    .end = MsmEnd,
    .previewShown = DrawRidgeMarker,
};

// The stepper's marker follows the value of this entry's asymmetry.
TReliefToolValues* MsmStepping = nullptr;
// Has a meaning only while MsmStepping is not null; AsymmetryStepper sets the two together.
i32 MsmSteppingIndex = kMsmAsymmetryX;

// The stepper hands over just the value, so the target comes from the two variables above. The
// trial value is written into the tool's own numbers because DrawRidgeMarker reads the position
// from there.
void MsmAsymmetryPreview(f32 value) {
    if (!MsmStepping) return;
    DrawMarker(0);
    MsmNum(*MsmStepping, MsmSteppingIndex) = std::clamp(value, -kMirrorAsymmetryLimit, kMirrorAsymmetryLimit);
    DrawRidgeMarker(*MsmStepping);
}

}  // namespace

TMirrorSurfaceValues MirrorValuesOf(const TReliefToolValues& v) {
    TMirrorSurfaceValues m;
    m.height = MsmGet(v, kMsmHeight);
    m.width = MsmGet(v, kMsmWidth);
    // Limited to a byte's range before the cast, since casting a float outside it is undefined in
    // C++. Whatever still has no meaning is replaced by SanitizeMirrorValues: a direction of 300
    // becomes 255 here and then 0.
    m.gradientType = TGradientType(std::clamp(MsmGet(v, kMsmGradient), 0.0f, 255.0f));
    m.asymmetryX = MsmGet(v, kMsmAsymmetryX);
    m.asymmetryY = MsmGet(v, kMsmAsymmetryY);
    m.tiltX = MsmGet(v, kMsmTiltX);
    m.tiltY = MsmGet(v, kMsmTiltY);
    m.direction = u8(std::clamp(MsmGet(v, kMsmDirection), 0.0f, 255.0f));
    m.base = MsmGet(v, kMsmBase);
    m.mode = v.mode;
    SanitizeMirrorValues(m);
    return m;
}

void MirrorToolValues(const TMirrorSurfaceValues& m, TReliefToolValues& v) {
    v.mode = m.mode;
    // The order is that of the kMsm enum. The assignment replaces the whole list, so it has
    // exactly kMsmCount numbers afterwards.
    v.numbers = {m.height, m.width, f32(m.gradientType), m.asymmetryX, m.asymmetryY,
                 m.tiltX,  m.tiltY, f32(m.direction),    m.base};
    v.texts.clear();
}

void ReadSURFA2Object(i32 n, TReliefToolValues& v) {
    TMirrorSurfaceValues m;
    // This call takes Y before X for both tilt and asymmetry. They are all f32, so a swapped pair
    // would compile without a word.
    ReadSurfa2Props(n, m.height, m.width, m.mode, m.direction, m.gradientType, m.base, m.tiltY, m.tiltX,
                    m.asymmetryY, m.asymmetryX);
    SanitizeMirrorValues(m);
    MirrorToolValues(m, v);
}

bool WriteSURFA2Object(const std::string& file, const TReliefToolValues& v) {
    // Goes through the same check as MsmCompute, so the object stores the values the surface is
    // computed with.
    const TMirrorSurfaceValues m = MirrorValuesOf(v);
    return WriteSurfa2Props(file, m.gradientType, m.direction, m.mode, m.base, m.tiltY, m.tiltX, m.asymmetryY,
                            m.asymmetryX, m.width, m.height);
}

// Computes a surface from given values without a menu. The parameters run Y before X and width
// before height, unlike the struct, so they are assigned by name.
void ApplyMirrorSurface(TCombineMode mode, u8 direction, TGradientType gradientType, f32 tiltY, f32 tiltX,
                        f32 asymmetryY, f32 asymmetryX, f32 base, f32 width, f32 height) {
    TMirrorSurfaceValues m;
    m.mode = mode;
    m.direction = direction;
    m.gradientType = gradientType;
    m.tiltX = tiltX;
    m.tiltY = tiltY;
    m.asymmetryX = asymmetryX;
    m.asymmetryY = asymmetryY;
    m.base = base;
    m.width = width;
    m.height = height;
    TReliefToolValues v;
    MirrorToolValues(m, v);
    ComputeReliefToolLayer(kMsmTool, v, mode, 0);
}

void DrawRidgeMarker(const TReliefToolValues& v) {
    const f32 ax = MsmGet(v, kMsmAsymmetryX), ay = MsmGet(v, kMsmAsymmetryY);
    const f32 cx = (MsmExtent.min.x + MsmExtent.max.x) / 2, cy = (MsmExtent.min.y + MsmExtent.max.y) / 2;
    // Half the extent times the asymmetry moves the marker off the centre: from 0 to 100 with 0.5
    // it stands at 75. That is where MirrorSpanHeight puts the ridge of a span across the full
    // extent, with g = 50 and m = 75.
    const TQ2RRecord at{10, f32(cx + (MsmExtent.max.x - MsmExtent.min.x) / 2 * ax),
                        f32(cy + (MsmExtent.max.y - MsmExtent.min.y) / 2 * ay)};
    DrawNumberedMarker(at, kMsmMarkerColour, 0, MsmGet(v, kMsmHeight));
}

void AsymmetryStepper(TReliefToolValues& v, i32 entry) {
    // Any entry other than the Y one edits the X asymmetry.
    const i32 k = entry == kMirrorSurfEntryAsymmetryY - 1 ? kMsmAsymmetryY : kMsmAsymmetryX;
    // Kept aside because the preview overwrites the number in v while the dialog is open.
    const f32 start = MsmGet(v, k);
    f32 value = start;
    u8 result = 0;
    MsmStepping = &v;
    MsmSteppingIndex = k;
    StepperDialog(MessageText(kMsgMirrorSurfAsymmetry, -39) + (k == kMsmAsymmetryX ? " X" : " Y"), kMsmStepperRow,
                  value, -kMirrorAsymmetryLimit, kMirrorAsymmetryLimit, 0.1f, result, MsmAsymmetryPreview);
    // Cleared as soon as the dialog returns, since the pointer refers to the caller's values; the
    // preview callback does nothing on null.
    MsmStepping = nullptr;
    // Abbruch restores the start value; a typed value is kept within the
    // limits, one that is not a number changes nothing.
    MsmNum(v, k) = result == 3 || !std::isfinite(value)
                       ? start
                       : std::clamp(value, -kMirrorAsymmetryLimit, kMirrorAsymmetryLimit);
    DrawMarker(0);
    DrawRidgeMarker(v);
}

const TReliefToolDescriptor& MirrorTool() { return kMsmTool; }
void MirrorSurfaceTool(u8 flag) { RunReliefTool(kMsmTool, flag); }
void MirrorSurfaceCommand() { MirrorSurfaceTool(1); }
void ReapplySURFA2Object(i32 n) { ReapplyReliefTool(kMsmTool, n); }

}  // namespace quor
