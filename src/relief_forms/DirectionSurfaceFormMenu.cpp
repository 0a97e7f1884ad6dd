/*
 * Supplies the values, callbacks and direction arrow that the common relief tool runner uses for
 * the direction surface. The runner's generic numbers and texts are the working copy, and
 * DirectionSurfaceOf and DirectionValuesOf translate them to and from the named struct for
 * computing, reading and writing. A run starts in RsdmBegin, which opens the panel and loads the
 * contour extent, and finishes in RsdmEnd. In between, the editors change the values and the angle
 * editor turns the arrow. The extent, panel and arrow record are shared by these callbacks, and
 * since the arrow is drawn in XOR, the record has to agree with what is on the screen.
 */
#include "relief_forms/DirectionSurfaceFormMenu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ProfileGradientMenu.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kRsdmHeightRow = 12;
constexpr i16 kRsdmArrowColour = 12;
// Least half length of the arrow in pixels, so that very small contours still get a readable one.
constexpr f64 kRsdmArrowMinPixels = 50.0;
constexpr u16 kRsdmCombineExtras = 0x180;  // SKAL and AND (Clr)

// The arrow over the contours of the running tool: their extent, and the
// angle it is drawn at (drawn only while rsdmArrowShown).
TExtent2D RsdmExtent{};
// The profile panel of the running tool.
TScreenWindow RsdmPanel;
constexpr u8 kRsdmProfileKind = 1;
// True while an arrow at RsdmArrowAngle is on the screen. Drawing or erasing without updating it
// would make the next XOR pass leave a stray arrow behind.
bool RsdmArrowShown = false;
f32 RsdmArrowAngle = 0.0f;

// Moves the arrow: the old one is XORed away at its recorded angle, then the new one is recorded
// and drawn. This cancels exactly only while RsdmExtent is the same for both passes.
void RsdmShowArrow(f32 angle) {
    if (RsdmArrowShown) DrawDirectionArrow(RsdmArrowAngle, RsdmExtent);
    RsdmArrowAngle = angle;
    DrawDirectionArrow(angle, RsdmExtent);
    RsdmArrowShown = true;
}

// May be called repeatedly; without a shown arrow it draws nothing, where an unconditional XOR
// would bring the arrow back.
void RsdmEraseArrow() {
    if (RsdmArrowShown) DrawDirectionArrow(RsdmArrowAngle, RsdmExtent);
    RsdmArrowShown = false;
}

// A value list shorter than expected reads as 0 instead of past its end.
f32 RsdmNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
// The range is tested before the cast because converting an out-of-range float to u8 is undefined.
// NaN fails both comparisons, so NaN, -1 and 300 all give 0, while 2.9 gives 2.
u8 RsdmByte(const TReliefToolValues& v, std::size_t k) {
    const f32 x = RsdmNumber(v, k);
    return x >= 0.0f && x <= 255.0f ? u8(x) : 0;
}
std::string RsdmText(const TReliefToolValues& v, std::size_t k) { return k < v.texts.size() ? v.texts[k] : ""; }

std::string RsdmShowAngle(const TReliefToolValues& v) { return ":" + FormatReal(0, 3, RsdmNumber(v, kDirSurfAngle)); }
std::string RsdmShowBase(const TReliefToolValues& v) { return ":" + FormatReal(0, 3, RsdmNumber(v, kDirSurfBase)); }
std::string RsdmShowSmoothing(const TReliefToolValues& v) {
    return ":" + std::to_string(RsdmByte(v, kDirSurfSmoothing));
}

// The chooser is handed the string itself, so the slot has to exist first.
void RsdmChooseProfile(TReliefToolValues& v, i32) {
    if (v.texts.empty()) v.texts.emplace_back();
    ChooseProfileFile(v.texts[0], 255, RsdmPanel, kRsdmProfileKind);
}

void RsdmAngleStep(f32 value) { RsdmShowArrow(value); }

// The angle: a stepper whose every step turns the arrow; Esc puts back the
// angle it started with; a typed value is kept within -180..180.
void RsdmEditAngle(TReliefToolValues& v, i32) {
    // Growing the list keeps the numbers already there and fills the rest with 0, so the indexing
    // below is valid.
    if (v.numbers.size() < kDirSurfNumbers) v.numbers.resize(kDirSurfNumbers, 0.0f);
    f32 value = v.numbers[kDirSurfAngle];
    const f32 held = value;
    u8 result = 0;
    StepperDialog(MessageText(kMsgDirSurfAngle, -29), kDirSurfAngleRow, value, -kDirSurfAngleLimit, kDirSurfAngleLimit,
                  kDirSurfAngleStep, result, RsdmAngleStep);
    // The finite test is needed as well as the Esc case, because std::clamp would let a NaN
    // through.
    if (result == 3 || !std::isfinite(value)) value = held;
    v.numbers[kDirSurfAngle] = std::clamp(value, -kDirSurfAngleLimit, kDirSurfAngleLimit);
    // Redrawn from the stored value, since after Esc or clamping the last step's arrow can stand
    // at a different angle.
    RsdmShowArrow(v.numbers[kDirSurfAngle]);
}

void RsdmEditBase(TReliefToolValues& v, i32) {
    if (v.numbers.size() < kDirSurfNumbers) v.numbers.resize(kDirSurfNumbers, 0.0f);
    InputReliefHeight(kRsdmHeightRow, MessageText(kMsgDirSurfBase, -39), v.numbers[kDirSurfBase]);
}

void RsdmCycleSmoothing(TReliefToolValues& v, i32) {
    if (v.numbers.size() < kDirSurfNumbers) v.numbers.resize(kDirSurfNumbers, 0.0f);
    // Counts 0 to 5 and wraps: 4 gives 5, 5 gives 6 and so 0. A larger stored value such as 9 also
    // returns to 0.
    const i32 s = RsdmByte(v, kDirSurfSmoothing) + 1;
    v.numbers[kDirSurfSmoothing] = f32(s > 5 ? 0 : s);
}

// The order follows kDirSurfEntryProfile to kDirSurfEntrySmoothing in the header, so a moved row
// needs its constant moved too.
const TReliefParamEntry kRsdmEntries[] = {
    {.caption = kMsgDirSurfProfile,
     .icon = "1_VTRSVERLAUF32",
     .number = -1,
     .shown = nullptr,
     .edit = RsdmChooseProfile},
    {.caption = kMsgDirSurfAngle, .icon = "RichtWinkel", .number = -1, .shown = RsdmShowAngle, .edit = RsdmEditAngle},
    {.caption = kMsgDirSurfBase, .icon = "1_VTRGRUNDH32", .number = -1, .shown = RsdmShowBase, .edit = RsdmEditBase},
    {.caption = kMsgDirSurfSmoothing,
     .icon = "1_VTRGL\xC4TTEN32",
     .number = -1,
     .shown = RsdmShowSmoothing,
     .edit = RsdmCycleSmoothing},
};

// Taken from a default-constructed TDirectionSurface, so the initial values are kept in the struct
// alone.
void RsdmDefaults(TReliefToolValues& v) { v = DirectionValuesOf(TDirectionSurface{}); }

void RsdmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    DirectionSurfaceLayer(DirectionSurfaceOf(v), layer, rowIndex);
}

// Order matters here: the text slots exist before they are resolved, the panel is open before the
// profile check uses it, and the extent is loaded before the arrow is drawn from it. Names are
// resolved only for a re-edit (flag 0).
bool RsdmBegin(TReliefToolValues& v, u8 flag) {
    if (v.texts.size() < 2) v.texts.resize(2);
    if (flag == 0) {
        ResolveProjectFile(v.texts[0], 255);
        if (!v.texts[1].empty()) ResolveProjectFile(v.texts[1], 255);
    }
    OpenSidePanel(kProfilePanelRow, RsdmPanel);
    EnsureProfileFile(v.texts[0], 255, RsdmPanel, kRsdmProfileKind);
    std::vector<TVectorRecord> records;
    i32 count = 0;
    RsdmExtent = TExtent2D{};
    LoadSelectionWithExtent(records, RsdmExtent, count);
    // Cleared before the first draw, otherwise a flag left from an earlier run would XOR an arrow
    // that is not on the screen.
    RsdmArrowShown = false;
    RsdmShowArrow(RsdmNumber(v, kDirSurfAngle));
    return true;
}

// Preview and apply want a profile. The arrow goes before either: the
// preview's redraw would leave the XOR arrow's record wrong.
bool RsdmReady(const TReliefToolValues& v) {
    // Without a profile the refusal comes before the erase, so the arrow stays up while the user
    // goes on editing.
    if (RsdmText(v, 0).empty()) {
        ShowInfo(MessageText(kMsgGradientNoProfile, -39));
        return false;
    }
    RsdmEraseArrow();
    return true;
}

// The arrow may already be gone through RsdmReady; RsdmEraseArrow then does nothing.
void RsdmEnd(TReliefToolValues& v, u8 flag, i16 result) {
    RsdmEraseArrow();
    CloseScreenWindow(RsdmPanel);
    DeleteProjectCopy(flag, result, RsdmText(v, 0));
}

// The profiles of a stored object: the second resolved when named; the
// first must exist with more than one byte.
bool RsdmPrepareReapply(TReliefToolValues& v) {
    // Both slots are indexed below, even when the object was read with fewer texts.
    if (v.texts.size() < 2) v.texts.resize(2);
    ResolveProjectFile(v.texts[0], 255);
    if (!v.texts[1].empty()) ResolveProjectFile(v.texts[1], 255);
    // The tests run left to right, so the size is asked only of a named file that exists.
    if (!v.texts[0].empty() && ReliefFileExists(v.texts[0]) && FileSizeOf(v.texts[0]) > 1) return true;
    ReportMissingFile(v.texts[0]);
    return false;
}

// One descriptor serves new objects, re-edits and rebuilds alike. Designated initialisers must
// stay in the order in which the struct declares its fields.
const TReliefToolDescriptor kRsdmTool = {
    .op = ptSurfar,
    .command = kDirectionSurfaceCommand,
    .title = kMsgDirSurfTitle,
    .applyIcon = "1_RICHTFLAECH32",
    .requiredKinds = kContourClosed,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 160,
    .entries = kRsdmEntries,
    .combineExtras = kRsdmCombineExtras,
    .previewMode = kPreviewWithChosenMode,
    .defaults = RsdmDefaults,
    .read = ReadSURFARObject,
    .write = WriteSURFARObject,
    .computeLayer = RsdmCompute,
    .prepareReapply = RsdmPrepareReapply,
    .begin = RsdmBegin,
    .ready = RsdmReady,
    .end = RsdmEnd,
    .previewOnRelief = false,
};

}  // namespace

// Draws a shaft through the centre of the extent with its head towards the angle: 0 points along
// +x, 90 along +y. Nothing is drawn for a non-finite angle or an unusable scale, so a repeated
// call with the same arguments and view still cancels out.
void DrawDirectionArrow(f32 angle, const TExtent2D& extent) {
    // Written as !(x > 0) so that a NaN scale is refused along with zero and negative ones, before
    // the divisions below.
    if (!std::isfinite(angle) || !(ViewScaleX > 0) || !(ViewScaleY > 0)) return;
    const f64 a = f64(angle) * std::numbers::pi / 180.0, ca = std::cos(a), sa = std::sin(a);
    const f64 cx = (f64(extent.min.x) + extent.max.x) / 2, cy = (f64(extent.min.y) + extent.max.y) / 2;
    // The larger half side of the extent, but at least 50 pixels converted to world units. At a
    // scale of 2 a 10 by 6 extent gives max(5, 3, 25) = 25.
    const f64 half = std::max({(f64(extent.max.x) - extent.min.x) / 2, (f64(extent.max.y) - extent.min.y) / 2,
                               kRsdmArrowMinPixels / f64(ViewScaleX)});
    // One percent of the view height in world units, so the head keeps its screen size at any
    // zoom. With 800 pixels at a scale of 2 this is 4: the strokes start 8 back from the tip and 4
    // to each side.
    const f64 head = 0.01 * f64(ViewBottom - ViewTop) / f64(ViewScaleY);
    const f64 bx = cx - ca * half, by = cy - sa * half, ex = cx + ca * half, ey = cy + sa * half;
    // The head: two strokes from 2h back along the arrow, h to each side.
    const f64 hx = ex - ca * 2 * head, hy = ey - sa * 2 * head;
    i32 p[4][2] = {};
    WorldToScreen32(f32(bx), f32(by), p[0][0], p[0][1]);
    WorldToScreen32(f32(ex), f32(ey), p[1][0], p[1][1]);
    WorldToScreen32(f32(hx - sa * head), f32(hy + ca * head), p[2][0], p[2][1]);
    WorldToScreen32(f32(hx + sa * head), f32(hy - ca * head), p[3][0], p[3][1]);
    SetRop(kRopXor);
    SetDrawColor(kRsdmArrowColour);
    GdiLine(p[0][0], p[0][1], p[1][0], p[1][1]);
    GdiLine(p[2][0], p[2][1], p[1][0], p[1][1]);
    GdiLine(p[3][0], p[3][1], p[1][0], p[1][1]);
    // Put back to copy, or later drawing that relies on the normal mode would be XORed.
    SetRop(kRopCopy);
}

// Inverse of DirectionValuesOf; a new field has to be added to both, and to the index enum if it
// is a number. Missing entries become 0 or an empty name.
TDirectionSurface DirectionSurfaceOf(const TReliefToolValues& v) {
    TDirectionSurface s;
    s.mode = v.mode;
    s.angle = RsdmNumber(v, kDirSurfAngle);
    s.baseHeight = RsdmNumber(v, kDirSurfBase);
    s.smoothing = RsdmByte(v, kDirSurfSmoothing);
    s.side = RsdmByte(v, kDirSurfSide);
    s.profile = RsdmText(v, 0);
    s.profile2 = RsdmText(v, 1);
    return s;
}

TReliefToolValues DirectionValuesOf(const TDirectionSurface& s) {
    TReliefToolValues v;
    v.mode = s.mode;
    v.numbers.assign(kDirSurfNumbers, 0.0f);
    v.numbers[kDirSurfAngle] = s.angle;
    v.numbers[kDirSurfBase] = s.baseHeight;
    v.numbers[kDirSurfSmoothing] = s.smoothing;
    v.numbers[kDirSurfSide] = s.side;
    v.texts = {s.profile, s.profile2};
    return v;
}

const TReliefToolDescriptor& DirectionSurfaceDescriptor() { return kRsdmTool; }

void ReliefToolDirectionSurface(u8 flag) { RunReliefTool(kRsdmTool, flag); }

void NewDirectionSurface() { ReliefToolDirectionSurface(1); }

void ReapplyDirectionSurfaceObject(i32 n) { ReapplyReliefTool(kRsdmTool, n); }

// The struct's defaults are in place before the call, and the result replaces everything in v,
// including its mode.
void ReadSURFARObject(i32 n, TReliefToolValues& v) {
    TDirectionSurface s;
    ReadSurfarProps(n, s.angle, s.baseHeight, s.profile, s.profile2, s.mode, s.smoothing, s.side);
    v = DirectionValuesOf(s);
}

// Shortens the names in a local copy, so the running tool keeps its resolved paths in v.
bool WriteSURFARObject(const std::string& selection, const TReliefToolValues& v) {
    TDirectionSurface s = DirectionSurfaceOf(v);
    // An empty name stays empty (stored as "*"), never a bare extension.
    if (!s.profile.empty()) ProjectRelativeName(s.profile, 255);
    if (!s.profile2.empty()) ProjectRelativeName(s.profile2, 255);
    // The argument order differs from ReadSurfarProps: here side precedes smoothing and base
    // height precedes angle. Each pair shares a type, so a swap would compile unnoticed.
    return WriteSurfarProps(selection, s.profile, s.profile2, s.side, s.smoothing, s.mode, s.baseHeight, s.angle);
}

}  // namespace quor
