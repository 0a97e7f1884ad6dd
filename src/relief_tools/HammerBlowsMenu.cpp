/*
 * Plugs the hammer-blow tool into the common relief-tool runner by way of one constant descriptor,
 * kHbmTool. The tool's state is a TReliefToolValues: a flat list of f32 numbers addressed by the
 * enum below, plus the combine mode. Menu entries show and edit single numbers of that list, while
 * reading, writing and computing go through THammerProps, with HbmProps and HbmFromProps
 * converting in either direction. The enum, the list in HbmFromProps and the assignments in
 * HbmProps must therefore stay in step.
 */
#include "relief_tools/HammerBlowsMenu.h"

#include <cmath>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolMenus.h"
#include "relief_forms/EdgePlaneForm.h"
#include "relief_tools/HammerBlows.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// The values' numbers in the order of the side menu.
enum : i32 { kHbmRadX, kHbmRadY, kHbmVarX, kHbmVarY, kHbmSeed, kHbmGradient, kHbmDistX, kHbmDistY, kHbmHeight,
             // kHbmPlateau has no menu entry; it only travels from the read or default properties
             // through to writing and computing. kHbmCount must stay last, as HbmNum takes it for
             // the list length.
             kHbmBase, kHbmInvert, kHbmPlateau, kHbmCount };

// Radii and distances have a second text each for the stepper's title; the other values use one
// text for both the menu line and the dialog.
constexpr i16 kMsgHbmTitle = 3401, kMsgHbmRadX = 3402, kMsgHbmRadY = 3403, kMsgHbmVarX = 3404, kMsgHbmVarY = 3405,
              kMsgHbmSeed = 3406, kMsgHbmDistX = 3407, kMsgHbmDistY = 3408, kMsgHbmHeight = 3409, kMsgHbmBase = 1969,
              kMsgHbmInvert = 2752, kMsgHbmStepRadX = 1982, kMsgHbmStepRadY = 1983, kMsgHbmStepDistX = 577,
              kMsgHbmStepDistY = 578;
constexpr i16 kHbmStepperRow = 6;
// Shared by the seven real-valued steppers: radii, variations, distances and blow height. The seed
// has its own whole-number range.
constexpr f32 kHbmMax = 100.0f, kHbmStep = 0.1f;

// A list that is too short reads as 0 instead of failing, so an empty one is valid input. A
// negative k becomes a huge index and gives 0 as well.
f32 HbmGet(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}
// Grows a short list to full length with zeros before handing out the reference. The reference
// holds only until the list is next resized or assigned, and k must lie below kHbmCount, which is
// not checked here.
f32& HbmNum(TReliefToolValues& v, i32 k) {
    if (v.numbers.size() < std::size_t(kHbmCount)) v.numbers.resize(std::size_t(kHbmCount), 0.0f);
    return v.numbers[std::size_t(k)];
}

// Whole-number properties are kept as f32 in the list and rounded to the nearest on the way back,
// so a seed held as 6.9999 becomes 7, where a plain cast would give 6.
THammerProps HbmProps(const TReliefToolValues& v) {
    THammerProps p;
    p.radiusX = HbmGet(v, kHbmRadX);
    p.radiusY = HbmGet(v, kHbmRadY);
    p.variationX = HbmGet(v, kHbmVarX);
    p.variationY = HbmGet(v, kHbmVarY);
    p.seed = i16(std::lround(HbmGet(v, kHbmSeed)));
    p.gradientType = i16(std::lround(HbmGet(v, kHbmGradient)));
    p.spacingX = HbmGet(v, kHbmDistX);
    p.spacingY = HbmGet(v, kHbmDistY);
    p.blowHeight = HbmGet(v, kHbmHeight);
    p.baseHeight = HbmGet(v, kHbmBase);
    // Anything other than 0 counts as inverted and is normalised to 1.
    p.invert = HbmGet(v, kHbmInvert) != 0 ? 1 : 0;
    p.plateau = HbmGet(v, kHbmPlateau);
    p.mode = v.mode;
    return p;
}

// Replaces the whole list, so nothing of the earlier values survives. Position is the only link to
// the enum: invert lands at index 10 and plateau at 11, and a value inserted here without the same
// change there would shift all that follow.
void HbmFromProps(const THammerProps& p, TReliefToolValues& v) {
    v.mode = p.mode;
    v.numbers = {p.radiusX,  p.radiusY,  p.variationX,  p.variationY,   f32(p.seed),   f32(p.gradientType),
                 p.spacingX, p.spacingY, p.blowHeight, p.baseHeight, f32(p.invert), p.plateau};
}

void HbmDefaults(TReliefToolValues& v) { HbmFromProps(HammerDefaults(), v); }

// The combine mode is taken over along with the numbers, because HbmFromProps sets both.
void HbmRead(i32 n, TReliefToolValues& v) {
    THammerProps p;
    ReadHammerProps(n, p);
    HbmFromProps(p, v);
}

bool HbmWrite(const std::string& selection, const TReliefToolValues& v) {
    return WriteHammerProps(selection, HbmProps(v));
}

void HbmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    HammerBlowsIntoLayer(HbmProps(v), layer, rowIndex);
}

// The inside of the contours at 0 before the preview's blows.
void HbmPreviewBase(const TReliefToolValues&) { RunPlaneToolLayer(0, 0, 0, 0, 0.0f, 0.0f); }

// ---- Entries -------------------------------------------------------------------
std::string HbmCaption(const TReliefToolValues& v, i16 text, i32 k) {
    return MessageText(text, -39) + ":" + FormatReal(0, 3, HbmGet(v, k));
}
std::string HbmShowRadX(const TReliefToolValues& v) { return HbmCaption(v, kMsgHbmRadX, kHbmRadX); }
std::string HbmShowRadY(const TReliefToolValues& v) { return HbmCaption(v, kMsgHbmRadY, kHbmRadY); }
std::string HbmShowVarX(const TReliefToolValues& v) { return HbmCaption(v, kMsgHbmVarX, kHbmVarX); }
std::string HbmShowVarY(const TReliefToolValues& v) { return HbmCaption(v, kMsgHbmVarY, kHbmVarY); }
std::string HbmShowDistX(const TReliefToolValues& v) { return HbmCaption(v, kMsgHbmDistX, kHbmDistX); }
std::string HbmShowDistY(const TReliefToolValues& v) { return HbmCaption(v, kMsgHbmDistY, kHbmDistY); }
std::string HbmShowHeight(const TReliefToolValues& v) { return HbmCaption(v, kMsgHbmHeight, kHbmHeight); }
std::string HbmShowBase(const TReliefToolValues& v) { return HbmCaption(v, kMsgHbmBase, kHbmBase); }
// The seed is shown as a whole number, rounded as in HbmProps, so the menu shows the seed that the
// computation uses.
std::string HbmShowSeed(const TReliefToolValues& v) {
    return MessageText(kMsgHbmSeed, -39) + ":" + std::to_string(std::lround(HbmGet(v, kHbmSeed)));
}
// Unlike the other lines this one has no message text or colon in front; GradientTypeCaption
// supplies the whole text.
std::string HbmShowGradient(const TReliefToolValues& v) {
    std::string text;
    GradientTypeCaption(TGradientType(std::lround(HbmGet(v, kHbmGradient))), text);
    return text;
}
// Serves as the entry's iconOf, so the icon follows the chosen gradient type instead of being
// fixed in the table.
std::string HbmGradientIcon(const TReliefToolValues& v) {
    std::string text;
    GradientTypeIcon(TGradientType(std::lround(HbmGet(v, kHbmGradient))), text);
    return text;
}
std::string HbmShowInvert(const TReliefToolValues& v) {
    std::string yes;
    YesNoCaption(HbmGet(v, kHbmInvert) != 0 ? 1 : 0, yes);
    return MessageText(kMsgHbmInvert, -39) + ":" + yes;
}

// The dialog works on a local copy. Result 3 drops the copy and leaves v untouched; with any other
// result the copy is stored, and HbmNum fills up a short list if needed.
void HbmStepper(TReliefToolValues& v, i32 k, i16 title) {
    f32 value = HbmGet(v, k);
    u8 result = 0;
    StepperDialog(MessageText(title, -39), kHbmStepperRow, value, 0.0f, kHbmMax, kHbmStep, result);
    if (result != 3) HbmNum(v, k) = value;
}
void HbmEditRadX(TReliefToolValues& v, i32) { HbmStepper(v, kHbmRadX, kMsgHbmStepRadX); }
void HbmEditRadY(TReliefToolValues& v, i32) { HbmStepper(v, kHbmRadY, kMsgHbmStepRadY); }
void HbmEditVarX(TReliefToolValues& v, i32) { HbmStepper(v, kHbmVarX, kMsgHbmVarX); }
void HbmEditVarY(TReliefToolValues& v, i32) { HbmStepper(v, kHbmVarY, kMsgHbmVarY); }
void HbmEditDistX(TReliefToolValues& v, i32) { HbmStepper(v, kHbmDistX, kMsgHbmStepDistX); }
void HbmEditDistY(TReliefToolValues& v, i32) { HbmStepper(v, kHbmDistY, kMsgHbmStepDistY); }
void HbmEditHeight(TReliefToolValues& v, i32) { HbmStepper(v, kHbmHeight, kMsgHbmHeight); }
// Same pattern as HbmStepper, but on an integer from 0 to 100 in steps of 1, so the seed never
// picks up a fraction here.
void HbmEditSeed(TReliefToolValues& v, i32) {
    i32 value = i32(std::lround(HbmGet(v, kHbmSeed)));
    u8 result = 0;
    StepperDialogInt(MessageText(kMsgHbmSeed, -39), kHbmStepperRow, value, 0, 100, 1, result);
    if (result != 3) HbmNum(v, kHbmSeed) = f32(value);
}
// The menu changes the local type in place, and it is stored without a test of how the menu ended;
// an unchanged type simply writes the same number back.
void HbmEditGradient(TReliefToolValues& v, i32) {
    TGradientType type = TGradientType(std::lround(HbmGet(v, kHbmGradient)));
    GradientTypeMenu(type);
    HbmNum(v, kHbmGradient) = f32(type);
}
// The input gets the stored number itself, not a copy as in HbmStepper. HbmNum is needed for that,
// since it makes sure the element exists.
void HbmEditBase(TReliefToolValues& v, i32) { InputReliefHeight(12, MessageText(kMsgHbmBase, -39), HbmNum(v, kHbmBase)); }
// Any non-zero value goes to 0 and 0 goes to 1, so a stored 2 becomes 0 and then 1 on the next
// press.
void HbmEditInvert(TReliefToolValues& v, i32) { HbmNum(v, kHbmInvert) = HbmGet(v, kHbmInvert) != 0 ? 0.0f : 1.0f; }

// The caption number is 0 throughout because each line's text comes from its shown function. The
// gradient entry alone has an empty icon and an iconOf function instead.
const TReliefParamEntry kHbmEntries[] = {
    {.caption = 0, .icon = "_ELLIPSENRX", .number = -1, .shown = HbmShowRadX, .edit = HbmEditRadX},
    {.caption = 0, .icon = "_ELLIPSENRY", .number = -1, .shown = HbmShowRadY, .edit = HbmEditRadY},
    {.caption = 0, .icon = "_ELLIPSENVARX", .number = -1, .shown = HbmShowVarX, .edit = HbmEditVarX},
    {.caption = 0, .icon = "_ELLIPSENVARY", .number = -1, .shown = HbmShowVarY, .edit = HbmEditVarY},
    {.caption = 0, .icon = "_RANDOMNR", .number = -1, .shown = HbmShowSeed, .edit = HbmEditSeed},
    {.caption = 0, .icon = "", .number = -1, .shown = HbmShowGradient, .edit = HbmEditGradient, .state = 0,
     .stateOf = nullptr, .iconOf = HbmGradientIcon},
    {.caption = 0, .icon = "_FORMABSTX", .number = -1, .shown = HbmShowDistX, .edit = HbmEditDistX},
    {.caption = 0, .icon = "_FORMABSTY", .number = -1, .shown = HbmShowDistY, .edit = HbmEditDistY},
    {.caption = 0, .icon = "RelLLevel", .number = -1, .shown = HbmShowHeight, .edit = HbmEditHeight},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = HbmShowBase, .edit = HbmEditBase},
    {.caption = 0, .icon = "1_VTRUMKONT32", .number = -1, .shown = HbmShowInvert, .edit = HbmEditInvert},
};

// The callbacks divide the work: defaults and read fill the values, write stores them for a
// selection, and computeLayer turns them into relief. The tool asks for closed contours.
const TReliefToolDescriptor kHbmTool = {
    .op = kHammerOp,
    .command = kHammerCommand,
    .title = kMsgHbmTitle,
    .applyIcon = "1_VTRHAMMER32",
    .requiredKinds = kContourClosed,
    .kindsMode = 0,
    .kindsMessage = 1289,
    .kindsAsInfo = true,
    .menuRowOffset = 32,
    .entries = kHbmEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = HbmDefaults,
    .read = HbmRead,
    .write = HbmWrite,
    .computeLayer = HbmCompute,
    .previewBase = HbmPreviewBase,
};

}  // namespace

const TReliefToolDescriptor& HammerTool() { return kHbmTool; }
void ReliefToolHammer(u8 flag) { RunReliefTool(kHbmTool, flag); }
// Uses the same descriptor as a new run, so a re-edited object passes through the same menu
// entries, conversions and computation.
void ReapplyHammerObject(i32 n) { ReapplyReliefTool(kHbmTool, n); }
void HammerBlowsCommand() { ReliefToolHammer(1); }

}  // namespace quor
