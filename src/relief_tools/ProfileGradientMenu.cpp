/*
 * Supplies the profile gradient's side menu, its stored object form and its link to the
 * computation, as callbacks gathered in the descriptor kPgmTool. RunReliefTool and
 * ReapplyReliefTool work with that table. The settings travel in TReliefToolValues: the kPg
 * indices address its numbers and the first text is the profile's file name.
 * ProfileGradientParamsOf and ProfileGradientValuesOf convert between this form and
 * TProfileGradientParams. PgmPanel is shared by the callbacks: PgmBegin opens it, the profile
 * choice uses it and PgmEnd closes it. Before each computation the chosen profile is copied to the
 * work file that ComputeProfileGradientLayer reads.
 */
#include "relief_tools/ProfileGradientMenu.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"
#include "ui/Slider.h"

namespace quor {

namespace {

constexpr i16 kPgmPanelRow = 2, kPgmSliderRowZ = 20, kPgmSliderRowX = 22;
// The sliders end at 10, although ClampProfileScale accepts scales up to 100.
constexpr f32 kPgmSliderHigh = 10.0f;
constexpr u8 kPgmProfileKind = 0;
// Entry states of the method menu (fixed).
constexpr i16 kPgmMethodStates[10] = {257, 258, 258, 258, 257, 257, 257, 258, 258, 257};

// The profile panel of the running tool.
TScreenWindow PgmPanel;

// Reading past the end gives 0, so a short vector does no harm here. The edit callbacks write to
// v.numbers directly and rely on ProfileGradientValuesOf having sized it to kPgNumbers.
f32 PgmNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }

std::string PgmText(const TReliefToolValues& v) { return v.texts.empty() ? std::string() : v.texts[0]; }

// A number of the values as a byte (0 for no number).
u8 PgmByte(const TReliefToolValues& v, std::size_t k) {
    // The range is tested before the conversion, since a float outside the range of u8 has no
    // defined result. NaN fails both comparisons and gives 0, as does 300; decimals are cut off,
    // so 2.9 gives 2.
    const f32 x = PgmNumber(v, k);
    return x >= 0.0f && x <= 255.0f ? u8(x) : 0;
}

std::string PgmShowStep(const TReliefToolValues& v) { return std::to_string(PgmByte(v, kPgStep)); }
std::string PgmShowSmoothing(const TReliefToolValues& v) { return std::to_string(PgmByte(v, kPgSmoothing)); }
std::string PgmShowMethod(const TReliefToolValues& v) { return GradientMethodCaption(PgmByte(v, kPgMethod)); }
std::string PgmShowZ(const TReliefToolValues& v) { return "Z:" + FormatReal(0, 3, PgmNumber(v, kPgZScale)); }
std::string PgmShowX(const TReliefToolValues& v) { return "X:" + FormatReal(0, 3, PgmNumber(v, kPgXScale)); }
std::string PgmShowFrame(const TReliefToolValues& v) {
    std::string t;
    YesNoCaption(PgmByte(v, kPgFrame) != 0 ? 1 : 0, t);
    return t;
}
std::string PgmShowBase(const TReliefToolValues& v) { return FormatReal(0, 3, PgmNumber(v, kPgBase)); }

// The first text is created if needed, because the file dialog is handed a reference to it.
void PgmChooseProfile(TReliefToolValues& v, i32) {
    if (v.texts.empty()) v.texts.emplace_back();
    ChooseProfileFile(v.texts[0], 255, PgmPanel, kPgmProfileKind);
}
// Steps run 1 to 9 and then start again at 1. A value PgmByte cannot use counts as 0 and so also
// leads to 1.
void PgmCycleStep(TReliefToolValues& v, i32) {
    const i32 s = PgmByte(v, kPgStep) + 1;
    v.numbers[kPgStep] = f32(s > 9 ? 1 : s);
}
// Unlike the step, smoothing wraps to 0, which switches it off: 4, 5, 0, 1.
void PgmCycleSmoothing(TReliefToolValues& v, i32) {
    const i32 s = PgmByte(v, kPgSmoothing) + 1;
    v.numbers[kPgSmoothing] = f32(s > 5 ? 0 : s);
}
// The menu works on a local code, which is then written back. If nothing was chosen, the old code
// returns unchanged. Codes up to 0x82 (130) are held exactly by an f32.
void PgmChooseMethod(TReliefToolValues& v, i32) {
    TProfileMethod m = PgmByte(v, kPgMethod);
    GradientMethodMenu(m);
    v.numbers[kPgMethod] = m;
}
// The sliders run from 0; a scale is taken as every reader takes it, so a
// 0 never reaches the profile (a length and a step of 0).
void PgmSlideScale(TReliefToolValues& v, std::size_t k, i16 row, const char* axis) {
    f32 s = PgmNumber(v, k);
    SliderDialog(row, MessageText(kMsgGradientScale, -39) + axis, s, 0.0f, kPgmSliderHigh);
    // A slider left at 0 gives a scale of 1, while 0.005 is raised to 0.01.
    v.numbers[k] = ClampProfileScale(s);
}
void PgmSlideZ(TReliefToolValues& v, i32) { PgmSlideScale(v, kPgZScale, kPgmSliderRowZ, " Z"); }
void PgmSlideX(TReliefToolValues& v, i32) { PgmSlideScale(v, kPgXScale, kPgmSliderRowX, " X"); }
void PgmToggleFrame(TReliefToolValues& v, i32) { v.numbers[kPgFrame] = PgmNumber(v, kPgFrame) != 0 ? 0.0f : 1.0f; }
void PgmEditBase(TReliefToolValues& v, i32) {
    InputReliefHeight(12, MessageText(kMsgGradientBase, -39), v.numbers[kPgBase]);
}

// Both scale entries share one caption text, and the Z: or X: in the shown value tells them apart.
// In the smoothing icon's name the escape \xC4 ends at the T because T is no hex digit; a digit or
// a letter A to F there would be read as part of the escape.
const TReliefParamEntry kPgmEntries[] = {
    {.caption = kMsgGradientProfile, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = nullptr,
     .edit = PgmChooseProfile},
    {.caption = kMsgGradientBase, .icon = "1_VTRGRUNDH32", .number = -1, .shown = PgmShowBase, .edit = PgmEditBase},
    {.caption = kMsgGradientStep, .icon = "1_VTRINTERPOL32", .number = -1, .shown = PgmShowStep,
     .edit = PgmCycleStep},
    {.caption = kMsgGradientSmoothing, .icon = "1_VTRGL\xC4TTEN32", .number = -1, .shown = PgmShowSmoothing,
     .edit = PgmCycleSmoothing},
    {.caption = kMsgGradientMethod, .icon = "1_SPMETHODE00", .number = -1, .shown = PgmShowMethod,
     .edit = PgmChooseMethod},
    {.caption = kMsgGradientScale, .icon = "1_VTRSKALZ32", .number = -1, .shown = PgmShowZ, .edit = PgmSlideZ},
    {.caption = kMsgGradientScale, .icon = "1_VTRSKALX32", .number = -1, .shown = PgmShowX, .edit = PgmSlideX},
    {.caption = kMsgGradientFrame, .icon = "1_VTRUMKONT32", .number = -1, .shown = PgmShowFrame,
     .edit = PgmToggleFrame},
};

// The stored defaults hold no file name, so a new gradient starts with an empty profile, and
// PgmBegin or the user has to supply one.
void PgmDefaults(TReliefToolValues& v) {
    TProfileGradientParams p;
    LoadProfileGradientDefaults(p);
    ProfileGradientValuesOf(p, std::string(), v);
}

// The profile as the computation reads it: a copy in SPVERL.TMP.
bool PgmCopyProfile(const std::string& name) {
    // An empty name, a missing file or a size of 1 or less counts as no profile, and the work file
    // is then left as it was.
    if (name.empty() || !ReliefFileExists(name) || FileSizeOf(name) <= 1) return false;
    return TransferVectorFile(name, kProfileWorkFile, kTransferReplace, -1);
}

// The copy is made on each call, so a profile changed in the menu takes effect at the next
// computation. It has to come first, because ComputeProfileGradientLayer reads the work file and
// not the chosen name.
void PgmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    if (!PgmCopyProfile(PgmText(v))) {
        CamError = 1;  // nothing to read the heights from: no merge
        return;
    }
    ComputeProfileGradientLayer(ProfileGradientParamsOf(v), layer, rowIndex);
}

// A re-edited object (flag 0) carries the project-relative name written by WriteSPIEGFObject, so
// it is resolved before use. The panel has to be open before EnsureProfileFile, which receives it.
bool PgmBegin(TReliefToolValues& v, u8 flag) {
    if (v.texts.empty()) v.texts.emplace_back();
    if (flag == 0) ResolveProjectFile(v.texts[0], 255);
    OpenSidePanel(kPgmPanelRow, PgmPanel);
    EnsureProfileFile(v.texts[0], 255, PgmPanel, kPgmProfileKind);
    return true;
}

// CheckProfileChosen: preview and apply need a profile file.
bool PgmReady(const TReliefToolValues& v) {
    if (!PgmText(v).empty()) return true;
    ShowInfo(MessageText(kMsgGradientNoProfile, -39));
    return false;
}

// The panel is closed whatever the result. The settings become the new defaults only for a result
// above 0, so other endings leave the stored ones alone.
void PgmEnd(TReliefToolValues& v, u8 flag, i16 result) {
    CloseScreenWindow(PgmPanel);
    DeleteProjectCopy(flag, result, PgmText(v));
    if (result > 0) StoreProfileGradientDefaults(ProfileGradientParamsOf(v));
}

// The rebuild counterpart of PgmBegin, without panel or file choice. The copy doubles as the test
// of the profile: if it fails, the name is reported and false is returned.
bool PgmPrepareReapply(TReliefToolValues& v) {
    if (v.texts.empty()) v.texts.emplace_back();
    ResolveProjectFile(v.texts[0], 255);
    if (PgmCopyProfile(v.texts[0])) return true;
    ReportMissingFile(v.texts[0]);
    return false;
}

// Used by both the menu run and the re-apply, so one PgmCompute serves both. Designated
// initialisers have to follow the member order of TReliefToolDescriptor.
const TReliefToolDescriptor kPgmTool = {
    .op = ptSpiegf,
    .command = kProfileGradientCommand,
    .title = kMsgGradientTitle,
    .applyIcon = "1_VTRSPIEGEL32",
    .requiredKinds = kContourClosed,
    .kindsMessage = 1289,
    .kindsAsInfo = true,
    .menuRowOffset = 160,
    .entries = kPgmEntries,
    .combineExtras = 0x180,
    .previewMode = kPreviewWithChosenMode,
    .defaults = PgmDefaults,
    .read = ReadSPIEGFObject,
    .write = WriteSPIEGFObject,
    .computeLayer = PgmCompute,
    .prepareReapply = PgmPrepareReapply,
    .begin = PgmBegin,
    .ready = PgmReady,
    .end = PgmEnd,
    .previewOnRelief = false,
};

}  // namespace

// The clamping at the end makes even an incomplete set of values usable: missing numbers read as 0
// and become step 2, scales 1 and base 0.
TProfileGradientParams ProfileGradientParamsOf(const TReliefToolValues& v) {
    TProfileGradientParams p;
    p.mode = v.mode;
    p.base = PgmNumber(v, kPgBase);
    p.step = PgmByte(v, kPgStep);
    p.smoothing = PgmByte(v, kPgSmoothing);
    p.method = PgmByte(v, kPgMethod);
    p.zScale = PgmNumber(v, kPgZScale);
    p.xScale = PgmNumber(v, kPgXScale);
    p.frame = PgmByte(v, kPgFrame) != 0 ? 1 : 0;
    ClampProfileGradientParams(p);
    return p;
}

// Gives v.numbers its full length, which the edit callbacks depend on, and replaces all texts by
// the single profile name. The values are taken as they are, so callers clamp p beforehand.
void ProfileGradientValuesOf(const TProfileGradientParams& p, const std::string& profile, TReliefToolValues& v) {
    v.mode = p.mode;
    v.numbers.assign(kPgNumbers, 0.0f);
    v.numbers[kPgBase] = p.base;
    v.numbers[kPgStep] = p.step;
    v.numbers[kPgSmoothing] = p.smoothing;
    v.numbers[kPgMethod] = p.method;
    v.numbers[kPgZScale] = p.zScale;
    v.numbers[kPgXScale] = p.xScale;
    v.numbers[kPgFrame] = p.frame;
    v.texts = {profile};
}

// Code 0x32 is method number 3 and gets the averaging text followed by 3. The test for 9 has to
// come first, because 9 also satisfies n >= 1.
std::string GradientMethodCaption(TProfileMethod method) {
    const i32 n = ProfileMethodNumber(method);
    if (n == 9) return MessageText(kMsgMethodInverse, -29);
    if (n >= 1) return MessageText(kMsgMethodAverage, -29) + " " + std::to_string(n);
    return MessageText(kMsgMethodNearest, -29);
}

// The number lies in 0..9, so a single digit after the fixed 0 is enough: code 0x32 gives
// 1_SPMETHODE03.
std::string GradientMethodIcon(TProfileMethod method) {
    return "1_SPMETHODE0" + std::to_string(ProfileMethodNumber(method));
}

void GradientMethodMenu(TProfileMethod& method) {
    TMenuList menu;
    InitSideMenu(menu);
    menu.Title = MessageText(kMsgGradientMethodTitle, -39);
    for (std::size_t k = 0; k < 10; ++k) {
        menu.Captions[k] = GradientMethodCaption(kProfileMethods[k]);
        menu.Keywords[k] = GradientMethodIcon(kProfileMethods[k]);
        menu.States[k] = kPgmMethodStates[k];
    }
    menu.Result = 1;
    RunSideMenu(menu);
    // Result counts from 1: entry 4 picks kProfileMethods[3], which is 0x32. Any result outside
    // 1..10 leaves the caller's method unchanged.
    if (menu.Result >= 1 && menu.Result <= 10) method = kProfileMethods[menu.Result - 1];
}

const TReliefToolDescriptor& ProfileGradientDescriptor() { return kPgmTool; }

void ProfileGradientTool(u8 isNew) { RunReliefTool(kPgmTool, isNew); }

void ProfileGradientCommand() { ProfileGradientTool(1); }

void ReapplyProfileGradient(i32 n) { ReapplyReliefTool(kPgmTool, n); }

// The values are clamped before they reach the menu, so a stored object with numbers out of range
// opens with usable ones.
void ReadSPIEGFObject(i32 n, TReliefToolValues& v) {
    TProfileGradientParams p;
    std::string name;
    ReadSpiegfProps(n, name, p.mode, p.step, p.base, p.smoothing, p.method, p.zScale, p.xScale, p.frame);
    ClampProfileGradientParams(p);
    ProfileGradientValuesOf(p, name, v);
}

bool WriteSPIEGFObject(const std::string& selection, const TReliefToolValues& v) {
    const TProfileGradientParams p = ProfileGradientParamsOf(v);
    // The name is shortened in a copy, so v keeps the name the running tool works with. PgmBegin
    // and PgmPrepareReapply resolve the stored form again.
    std::string name = PgmText(v);
    ProjectRelativeName(name, 255);
    // The argument order differs from ReadSpiegfProps: here the X scale comes before the Z scale.
    // Both are f32, so swapping them would still compile.
    return WriteSpiegfProps(selection, name, p.mode, p.frame, p.xScale, p.zScale, p.smoothing, p.base, p.method,
                            p.step);
}

}  // namespace quor
