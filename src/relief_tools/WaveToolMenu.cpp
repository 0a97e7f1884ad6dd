/*
 * Describes the wave tool to the shared relief tool runner: a descriptor with callbacks and menu
 * entries that all work on one TReliefToolValues. That object carries the profile name in texts[0]
 * and the numbers by fixed position; WaveParamsOf and WaveValuesOf translate between it and the
 * build's parameters. Menu edits change the values in place, while storing, reading and computing
 * go through the translation.
 */
#include "relief_tools/WaveToolMenu.h"

#include <cmath>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ReliefDisplay.h"
#include "relief_tools/WeaveToolMenu.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// Positions in v.numbers, which must match the order in which WaveValuesOf fills it. kWamCount
// stays last because WamNum uses it as the length.
enum : i32 {
    kWamMiddleLength, kWamStartTransition, kWamStartHeight, kWamMiddlePosition, kWamMiddleHeight,
    kWamEndTransition, kWamEndHeight, kWamBase, kWamCount
};

constexpr i16 kMsgWamTitle = 3410, kMsgWamProfile = 1951, kMsgWamHeight = 3411, kMsgWamTransition = 3412,
              kMsgWamMiddleLength = 3413, kMsgWamBase = 1969;
constexpr i16 kWamStepperRow = 6;

// A list that is too short reads as 0, not as the value from WaveDefaults, and is left unchanged.
f32 WamGet(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}
// Grows a short list to its full length first, so the reference has a slot to write to. Resizing
// the list later can invalidate that reference.
f32& WamNum(TReliefToolValues& v, i32 k) {
    if (v.numbers.size() < std::size_t(kWamCount)) v.numbers.resize(std::size_t(kWamCount), 0.0f);
    return v.numbers[std::size_t(k)];
}
std::string WamText(i16 n) { return MessageText(n, -39); }

void WamDefaults(TReliefToolValues& v) { WaveValuesOf(WaveDefaults(), v); }
void WamRead(i32 n, TReliefToolValues& v) {
    TWaveParams p;
    ReadRWEAS1Object(n, p);
    WaveValuesOf(p, v);
}
bool WamWrite(const std::string& selection, const TReliefToolValues& v) {
    return WriteRWEAS1Object(selection, WaveParamsOf(v));
}
// Preview, apply and re-application build with one step count: an object
// rebuilds into the relief it was applied as, with its stored layer or
// without.
void WamCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    WaveIntoLayer(WaveParamsOf(v), kWaveSteps, 1, layer, rowIndex);
}
// The stored profile name goes through ResolveBandProfile before the build loads the profile. The
// result is true either way, so a missing text does not stop the rebuild here.
bool WamPrepareReapply(TReliefToolValues& v) {
    if (!v.texts.empty()) ResolveBandProfile(v.texts[0]);
    return true;
}
// BuildWavePath follows a single contour and refuses several, so the selection is put to that test
// at the start.
bool WamBegin(TReliefToolValues&, u8 flag) { return BandSelectionOneContour(flag); }
// Without a profile there is no cross-section to stamp, so an empty name gives a message and
// false.
bool WamReady(const TReliefToolValues& v) {
    if (!v.texts.empty() && !v.texts[0].empty()) return true;
    ShowInfo(MessageText(kMsgWeaveNoProfile, -39));
    return false;
}

// ---- Entries -------------------------------------------------------------------
std::string WamShowProfile(const TReliefToolValues&) { return WamText(kMsgWamProfile); }
void WamEditProfile(TReliefToolValues& v, i32) {
    if (v.texts.empty()) v.texts.emplace_back();
    ChooseProfileFile(v.texts[0], 255, ReliefToolProfilePanel(), 1);
}
// A caption: the text, the suffix, a colon and the value.
std::string WamShow(const TReliefToolValues& v, i16 text, const char* suffix, i32 k) {
    return WamText(text) + suffix + ":" + FormatReal(0, 3, WamGet(v, k));
}
// Edits a copy, so result 3 leaves the stored number as it was. The callers' hi repeats the upper
// limits of SanitizeWaveParams: 10 for heights, 1 for transitions, 1000 for the middle length.
// Change both together, or the build will cut values that the menu accepted.
void WamStepper(TReliefToolValues& v, i32 k, i16 text, const char* suffix, f32 hi) {
    f32 value = WamGet(v, k);
    u8 result = 0;
    StepperDialog(WamText(text) + suffix, kWamStepperRow, value, 0.0f, hi, 0.1f, result);
    if (result != 3) WamNum(v, k) = value;
}
std::string WamShowStartHeight(const TReliefToolValues& v) { return WamShow(v, kMsgWamHeight, " A", kWamStartHeight); }
std::string WamShowStartTransition(const TReliefToolValues& v) {
    return WamShow(v, kMsgWamTransition, " A", kWamStartTransition);
}
std::string WamShowMiddleHeight(const TReliefToolValues& v) {
    return WamShow(v, kMsgWamHeight, " M", kWamMiddleHeight);
}
// Shares the transition caption, told apart by the suffix M, but is a fraction of the whole path,
// whereas the A and E values are fractions of their own ramps.
std::string WamShowMiddlePosition(const TReliefToolValues& v) {
    return WamShow(v, kMsgWamTransition, " M", kWamMiddlePosition);
}
std::string WamShowEndHeight(const TReliefToolValues& v) { return WamShow(v, kMsgWamHeight, " E", kWamEndHeight); }
std::string WamShowEndTransition(const TReliefToolValues& v) {
    return WamShow(v, kMsgWamTransition, " E", kWamEndTransition);
}
std::string WamShowMiddleLength(const TReliefToolValues& v) {
    return WamShow(v, kMsgWamMiddleLength, "", kWamMiddleLength);
}
std::string WamShowBase(const TReliefToolValues& v) { return WamShow(v, kMsgWamBase, "", kWamBase); }
void WamEditStartHeight(TReliefToolValues& v, i32) { WamStepper(v, kWamStartHeight, kMsgWamHeight, " A", 10); }
void WamEditStartTransition(TReliefToolValues& v, i32) {
    WamStepper(v, kWamStartTransition, kMsgWamTransition, " A", 1);
}
void WamEditMiddleHeight(TReliefToolValues& v, i32) { WamStepper(v, kWamMiddleHeight, kMsgWamHeight, " M", 10); }
void WamEditMiddlePosition(TReliefToolValues& v, i32) {
    WamStepper(v, kWamMiddlePosition, kMsgWamTransition, " M", 1);
}
void WamEditEndHeight(TReliefToolValues& v, i32) { WamStepper(v, kWamEndHeight, kMsgWamHeight, " E", 10); }
void WamEditEndTransition(TReliefToolValues& v, i32) { WamStepper(v, kWamEndTransition, kMsgWamTransition, " E", 1); }
void WamEditMiddleLength(TReliefToolValues& v, i32) {
    WamStepper(v, kWamMiddleLength, kMsgWamMiddleLength, "", 1000);
}
// The base height may be negative, down to -100000 in SanitizeWaveParams, so WamStepper with its
// lower end of 0 would not do.
void WamEditBase(TReliefToolValues& v, i32) { InputReliefHeight(12, WamText(kMsgWamBase), WamNum(v, kWamBase)); }

// The menu goes by start, middle and end and so differs from the order of the numbers. That works
// because each entry's functions name their own index.
const TReliefParamEntry kWamEntries[] = {
    {.caption = 0, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = WamShowProfile, .edit = WamEditProfile},
    {.caption = 0, .icon = "_RWHOEHEA", .number = -1, .shown = WamShowStartHeight, .edit = WamEditStartHeight},
    {.caption = 0, .icon = "_RWUBERGA", .number = -1, .shown = WamShowStartTransition,
     .edit = WamEditStartTransition},
    {.caption = 0, .icon = "_RWHOEHEM", .number = -1, .shown = WamShowMiddleHeight, .edit = WamEditMiddleHeight},
    {.caption = 0, .icon = "_RWUEBERM", .number = -1, .shown = WamShowMiddlePosition,
     .edit = WamEditMiddlePosition},
    {.caption = 0, .icon = "_RWHOEHEE", .number = -1, .shown = WamShowEndHeight, .edit = WamEditEndHeight},
    {.caption = 0, .icon = "_RWUEBERE", .number = -1, .shown = WamShowEndTransition, .edit = WamEditEndTransition},
    {.caption = 0, .icon = "_RELQUERINNEN", .number = -1, .shown = WamShowMiddleLength,
     .edit = WamEditMiddleLength},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = WamShowBase, .edit = WamEditBase},
};

// Designated initialisers must keep the member order of TReliefToolDescriptor. The interactive run
// and the re-application both take their callbacks from this one table.
const TReliefToolDescriptor kWamTool = {
    .op = kWaveOp,
    .command = kWaveCommand,
    .title = kMsgWamTitle,
    .applyIcon = "1_VTRWAVE132",
    .requiredKinds = 0,
    .kindsMode = 1,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 160,
    .entries = kWamEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = WamDefaults,
    .read = WamRead,
    .write = WamWrite,
    .computeLayer = WamCompute,
    .prepareReapply = WamPrepareReapply,
    .begin = WamBegin,
    .ready = WamReady,
    .end = nullptr,
    .previewOnRelief = false,
    .profileText = 0,
    .profileKind = 1,
};

}  // namespace

// Every field set by WaveDefaults is assigned again below, so a number missing from the list
// arrives as 0 and does not keep its default.
TWaveParams WaveParamsOf(const TReliefToolValues& v) {
    TWaveParams p = WaveDefaults();
    p.name = v.texts.empty() ? std::string() : v.texts[0];
    p.middleLength = WamGet(v, kWamMiddleLength);
    p.startTransition = WamGet(v, kWamStartTransition);
    p.startHeight = WamGet(v, kWamStartHeight);
    p.middlePosition = WamGet(v, kWamMiddlePosition);
    p.middleHeight = WamGet(v, kWamMiddleHeight);
    p.endTransition = WamGet(v, kWamEndTransition);
    p.endHeight = WamGet(v, kWamEndHeight);
    p.baseHeight = WamGet(v, kWamBase);
    p.mode = v.mode;
    return p;
}

void WaveValuesOf(const TWaveParams& p, TReliefToolValues& v) {
    v.mode = p.mode;
    // The order is that of the kWam positions: with the defaults, slot 0 gets the middle length 5
    // and slot 1 the start transition 0.5. The whole list is replaced, so no earlier number
    // survives.
    v.numbers = {p.middleLength, p.startTransition, p.startHeight, p.middlePosition, p.middleHeight,
                 p.endTransition, p.endHeight, p.baseHeight};
    v.texts = {p.name};
}

const TReliefToolDescriptor& WaveTool() { return kWamTool; }
void ReliefToolWave(u8 flag) { RunReliefTool(kWamTool, flag); }
void ReapplyWaveObject(i32 n) { ReapplyReliefTool(kWamTool, n); }
void WaveCommand() { ReliefToolWave(1); }

}  // namespace quor
