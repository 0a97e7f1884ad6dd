/*
 * Ties the levelling step to the common relief-tool pattern: a static descriptor hands the pattern
 * the menu entries, defaults, reading, writing and layer computation. The values travel as a plain
 * list of numbers in TReliefToolValues. LevelParamsOf turns them into clamped TLevelParams for
 * computing and storing, and LevelValuesOf turns parameters back into numbers. An interactive run
 * goes through RunReliefTool, while a stored object is read and computed directly by
 * ReapplyLevelTool. Two file-level variables carry state between the callbacks: the contour kinds
 * found at the start and the flag that tells the computation which of the two runs it serves.
 */
#include "relief_tools/LevelToolMenu.h"

#include <algorithm>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kLtmStepperRow = 6;
// The contour kinds of the running tool's input.
i32 LtmKinds = 0;
// 1 while the tool runs, 0 on a re-apply (only the path sweep sees it).
u8 LtmFlag = 0;

// A list shorter than expected reads as 0 here, so reading needs no size check. The edit functions
// below write by index and do need the full list that LevelValuesOf sets up.
f32 LtmNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
// A number of the values as a byte (0 for no number).
u8 LtmByte(const TReliefToolValues& v, std::size_t k) {
    const f32 x = LtmNumber(v, k);
    // A NaN fails both comparisons and gives 0, as do -1 and 256. Fractions are cut off, so 2.7
    // gives 2.
    return x >= 0.0f && x <= 255.0f ? u8(x) : 0;
}

void LtmStep(TReliefToolValues& v, std::size_t k, i16 caption, f32 low, f32 high) {
    f32 x = LtmNumber(v, k);
    u8 result = 0;
    StepperDialog(MessageText(caption, -39), kLtmStepperRow, x, low, high, 0.1f, result);
    // Clamped once more after the dialog, so the stored number keeps the entry's range whatever
    // the dialog leaves in x: 12 for the level factor becomes 10.
    v.numbers[k] = std::clamp(x, low, high);
}
// The factor starts at 0.1: a smaller one would read back from the stored
// line as 1, and the next rebuild would level otherwise than the tool did.
void LtmEditLevel(TReliefToolValues& v, i32) { LtmStep(v, kLvLevel, kMsgLevelFactor, 0.1f, 10.0f); }
void LtmEditRadius(TReliefToolValues& v, i32) { LtmStep(v, kLvRadius, kMsgLevelRadius, 0.01f, 100.0f); }
void LtmEditRunOut(TReliefToolValues& v, i32) { LtmStep(v, kLvRunOut, kMsgLevelRunOut, 0.0f, 100.0f); }
void LtmEditType(TReliefToolValues& v, i32) {
    TGradientType t = LtmByte(v, kLvType);
    GradientTypeMenu(t);
    v.numbers[kLvType] = t;
}
void LtmEditBand(TReliefToolValues& v, i32) {
    // The step depends on LtmKinds, so LtmBegin has to have scanned the selection before this
    // entry is used.
    v.numbers[kLvBand] = NextBandMode(LtmByte(v, kLvBand), LtmKinds);
}
std::string LtmShowType(const TReliefToolValues& v) {
    std::string t;
    GradientTypeCaption(LtmByte(v, kLvType), t);
    return t;
}
std::string LtmShowBand(const TReliefToolValues& v) { return BandModeCaption(LtmByte(v, kLvBand)); }

// Factor, radius and run-out name their number and a caption. Type and band are codes rather than
// measures, so they have number -1 and supply their text through a function.
const TReliefParamEntry kLtmEntries[] = {
    {.caption = kMsgLevelFactor, .icon = "1_VTRLEVEL32", .number = kLvLevel, .shown = nullptr,
     .edit = LtmEditLevel},
    {.caption = 0, .icon = "1_VTRGLRADIUS32", .number = -1, .shown = LtmShowType, .edit = LtmEditType},
    {.caption = kMsgLevelRadius, .icon = "1_VTRGLRADIUS32", .number = kLvRadius, .shown = nullptr,
     .edit = LtmEditRadius},
    {.caption = kMsgLevelRunOut, .icon = "1_VTRAUSLAUF32", .number = kLvRunOut, .shown = nullptr,
     .edit = LtmEditRunOut},
    {.caption = 0, .icon = "RichtFlaech", .number = -1, .shown = LtmShowBand, .edit = LtmEditBand},
};

// Besides the default values this gives the number list its full length of kLvNumbers, which the
// edit functions rely on.
void LtmDefaults(TReliefToolValues& v) { LevelValuesOf(TLevelParams{}, v); }

void LtmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    ComputeLevelLayer(LevelParamsOf(v), layer, rowIndex, LtmFlag);
}

bool LtmBegin(TReliefToolValues& v, u8 flag) {
    // The kinds are kept for the whole run because NextBandMode needs them each time the band
    // entry is used.
    LtmKinds = ScanContourKinds(kToolSelectionFile, 0).flags;
    if (LtmKinds == 0) {
        ShowError(MessageText(1289, -39));
        return false;
    }
    // With flag set, selections of points, of closed contours with points, or of open paths start
    // in bmPath. Other mixtures, such as open with closed contours, keep the band mode that v
    // already holds.
    if (flag != 0 && (LtmKinds == kContourPoint || LtmKinds == (kContourClosed | kContourPoint) ||
                      LtmKinds == kContourOpen))
        v.numbers[kLvBand] = bmPath;
    // Set after the kinds check, so a refused start leaves the flag as it was.
    LtmFlag = 1;
    return true;
}

// There is nothing to undo per run here; LevelTool resets LtmFlag itself once RunReliefTool has
// returned.
void LtmEnd(TReliefToolValues&, u8, i16) {}

// requiredKinds is 0 because LtmBegin does its own check of the contours, with the same message
// number 1289.
const TReliefToolDescriptor kLtmTool = {
    .op = ptRsskal,
    .command = kLevelToolCommand,
    .title = kMsgLevelToolTitle,
    .applyIcon = "1_SKALGLATT32",
    .requiredKinds = 0,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 32,
    .entries = kLtmEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = LtmDefaults,
    .read = ReadRSSKALObject,
    .write = WriteRSSKALObject,
    .computeLayer = LtmCompute,
    .prepareReapply = nullptr,
    .begin = LtmBegin,
    .ready = nullptr,
    .end = LtmEnd,
    .previewOnRelief = true,
};

}  // namespace

TLevelParams LevelParamsOf(const TReliefToolValues& v) {
    TLevelParams p;
    p.mode = v.mode;
    p.level = LtmNumber(v, kLvLevel);
    p.type = LtmByte(v, kLvType);
    p.radius = LtmNumber(v, kLvRadius);
    p.runOut = LtmNumber(v, kLvRunOut);
    p.band = LtmByte(v, kLvBand);
    // The frame number in v is not taken over; ClampLevelParams gets 0 for it.
    p.frame = 0;
    ClampLevelParams(p);
    return p;
}

void LevelValuesOf(const TLevelParams& p, TReliefToolValues& v) {
    v.mode = p.mode;
    // Filling the list anew drops whatever it held before and fixes its length, so each index of
    // the kLv enum is valid afterwards.
    v.numbers.assign(kLvNumbers, 0.0f);
    v.numbers[kLvLevel] = p.level;
    v.numbers[kLvType] = p.type;
    v.numbers[kLvRadius] = p.radius;
    v.numbers[kLvRunOut] = p.runOut;
    v.numbers[kLvBand] = p.band;
    v.numbers[kLvFrame] = p.frame;
    v.texts.clear();
}

std::string BandModeCaption(TBandMode mode) {
    // The captions are consecutive messages from kMsgBandPath on, so mode 1 takes 12604. A mode
    // above bmBandLeft has no message and gives an empty text.
    return mode <= bmBandLeft ? MessageText(i16(kMsgBandPath + mode), -29) : std::string();
}

TBandMode NextBandMode(TBandMode mode, i32 kindFlags) {
    // The test is for exactly one kind: open paths together with closed contours do not match and
    // can step on. A different mode held with points or open paths falls through to the lines
    // below and reaches bmPath within two steps.
    if (mode == bmPath && (kindFlags == kContourPoint || kindFlags == kContourOpen)) return bmPath;
    if (mode == bmPath) return bmArea;
    if (mode == bmArea) return bmContourBand;
    return bmPath;
}

const TReliefToolDescriptor& LevelToolDescriptor() { return kLtmTool; }

void LevelTool(u8 isNew) {
    RunReliefTool(kLtmTool, isNew);
    // Cleared whether the tool ran or LtmBegin refused, so a later re-apply does not find the flag
    // of an interactive run.
    LtmFlag = 0;
}

void LevelToolCommand() { LevelTool(1); }

void ReapplyLevelTool(i32 n) {
    TReliefToolValues v;
    LtmDefaults(v);
    ReadRSSKALObject(n, v);
    // An inactive object is left out before anything is computed, so it does not change the
    // relief.
    if (CombineModeInactive(v.mode)) return;
    // The levelling always starts from the relief as the objects before it
    // left it: no cached layer is merged or kept.
    LtmFlag = 0;
    ComputeReliefToolLayer(kLtmTool, v, v.mode, -1);
}

void ReadRSSKALObject(i32 n, TReliefToolValues& v) {
    // Starts from default parameters and clamps what was read, so v leaves with a complete list
    // and limited values.
    TLevelParams p;
    ReadRsskalProps(n, p.level, p.type, p.radius, p.frame, p.mode, p.runOut, p.band);
    ClampLevelParams(p);
    LevelValuesOf(p, v);
}

bool WriteRSSKALObject(const std::string& selection, const TReliefToolValues& v) {
    // Uses the same conversion as LtmCompute, so the object stores the clamped values that the
    // computation worked with.
    const TLevelParams p = LevelParamsOf(v);
    // The object keeps no layer: every rebuild levels the relief anew.
    EraseIfExists(WorkDir + kReliefLayerFile);
    return WriteRsskalProps(selection, p.type, p.frame, p.level, p.radius, p.band, p.mode, p.runOut);
}

}  // namespace quor
