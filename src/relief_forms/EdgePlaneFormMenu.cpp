/*
 * Connects the edge and plane computation to the common relief tool runner. The values are three
 * numbers (height, edge flag, surround flag) and one profile name, filled by EpDefaults or EpRead,
 * changed by the menu callbacks and stored by EpWrite. For a computation the profile first goes to
 * a shared work file, from which the layer step then takes the edge. Rebuilding a stored object
 * adds a check for its profile before the runner takes over.
 */
#include "relief_forms/EdgePlaneFormMenu.h"

#include <string>
#include <vector>

#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProfileMenu.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/LatticeFormMenu.h"
#include "relief_forms/EdgePlaneForm.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

constexpr i16 kMsgEpTitle = 1955, kMsgEpProfile = 1951, kMsgEpHeight = 1954, kMsgEpEdgeOn = 1956,
              kMsgEpEdgeOff = 1957, kMsgEpSurround = 2752;
constexpr i16 kEpHeightRow = 12;

// An index past the end reads as 0, which means switched off for the two flags.
f32 EpNumber(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}
const std::string& EpName(const TReliefToolValues& v) {
    // Static because the function returns a reference, which must outlive the call when there is
    // no text.
    static const std::string none;
    return v.texts.empty() ? none : v.texts[0];
}

// Height 1 with edge and surround off. The numbers stand in the order of kEdgePlaneHeight,
// kEdgePlaneEdge and kEdgePlaneSurround, as they do in EpRead.
void EpDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    v.numbers = {1.0f, 0.0f, 0.0f};
    v.texts = {""};
}

void EpRead(i32 n, TReliefToolValues& v) {
    std::string name;
    f32 zp = 0;
    u8 surround = 0, edge = 0;
    TCombineMode mode = cmAdd;
    ReadRandflProps(n, name, zp, surround, mode, edge);
    v.mode = mode;
    v.numbers = {zp, f32(edge), f32(surround)};
    // A bare extension stands for no profile and is turned into an empty name, so that the
    // emptiness test in ReapplyEdgePlaneObject works.
    v.texts = {name == ".PLI" ? std::string() : name};
}

bool EpWrite(const std::string& selection, const TReliefToolValues& v) {
    return WriteRandflProps(selection, EpName(v), u8(EpNumber(v, kEdgePlaneEdge)),
                            u8(EpNumber(v, kEdgePlaneSurround)), v.mode, EpNumber(v, kEdgePlaneHeight));
}

// The edge is stamped from SPVERL.TMP: the chosen profile there when the
// edge flag is 1 and a name is given, else nothing.
void EpPrepareProfile(const TReliefToolValues& v) {
    const std::string& name = EpName(v);
    // More than four characters means there is something besides an extension such as ".PLI". In
    // the other case the work file is emptied, otherwise a profile left by an earlier computation
    // would be swept.
    if (EpNumber(v, kEdgePlaneEdge) == 1 && name.size() > 4 && ReliefFileExists(name))
        ProfileFileToWork(name, kProfileWorkFile);
    else CreateEmptyFile(kProfileWorkFile);
}

void EpComputeLayer(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    // Has to come before the fill, which sweeps whatever the work file holds at that moment.
    EpPrepareProfile(v);
    // The edge counts as on only at exactly 1, the surround at any value other than 0.
    FillEdgePlaneLayer(layer, rowIndex, EpNumber(v, kEdgePlaneEdge) == 1 ? 1 : 0,
                       EpNumber(v, kEdgePlaneSurround) != 0 ? 1 : 0, EpNumber(v, kEdgePlaneHeight));
}

void EpChooseProfile(TReliefToolValues& v, i32) {
    if (v.texts.empty()) v.texts.resize(1);
    ChooseProfileFile(v.texts[0], 255, ReliefToolProfilePanel(), 1);
}

void EpInputHeight(TReliefToolValues& v, i32) {
    f32 zp = EpNumber(v, kEdgePlaneHeight);
    InputReliefValueRange(kEpHeightRow, MessageText(kMsgEpHeight, -39), zp, 0.0f, DefaultReliefToolHeight());
    // Written without a size check: the numbers must already have been filled by EpDefaults or
    // EpRead.
    v.numbers[std::size_t(kEdgePlaneHeight)] = zp;
}

// Serves two menu rows. k counts from 0 while the entry constants count from 1, so the edge entry
// 3 arrives as k = 2; any other row switches the surround.
void EpToggle(TReliefToolValues& v, i32 k) {
    const i32 at = k == kEdgePlaneEntryEdge - 1 ? kEdgePlaneEdge : kEdgePlaneSurround;
    // Exactly 1 becomes 0 and any other value becomes 1, so the flag is 0 or 1 afterwards.
    v.numbers[std::size_t(at)] = EpNumber(v, at) == 1 ? 0.0f : 1.0f;
}

std::string EpHeightShown(const TReliefToolValues& v) {
    return MessageText(kMsgEpHeight, -29) + ":" + FormatReal(0, 3, EpNumber(v, kEdgePlaneHeight));
}
std::string EpEdgeShown(const TReliefToolValues& v) {
    return MessageText(EpNumber(v, kEdgePlaneEdge) == 1 ? kMsgEpEdgeOn : kMsgEpEdgeOff, -29);
}
i16 EpEdgeState(const TReliefToolValues& v) { return EpNumber(v, kEdgePlaneEdge) == 1 ? kEntryNormal : kEntrySecond; }
std::string EpSurroundShown(const TReliefToolValues& v) {
    std::string yes;
    YesNoCaption(u8(EpNumber(v, kEdgePlaneSurround)), yes);
    return MessageText(kMsgEpSurround, -29) + ":" + yes;
}

// The edge flag goes when no profile is chosen (a preview stamps no edge
// then: EpPrepareProfile).
void EpEnd(TReliefToolValues& v, u8, i16 result) {
    // Applies only to a positive result; otherwise the flag keeps its value. The length test
    // matches EpPrepareProfile, so the stored flag agrees with what was computed.
    if (result > 0 && EpName(v).size() <= 4) v.numbers[std::size_t(kEdgePlaneEdge)] = 0;
}

// EpToggle recognises the edge row by its position, so moving the rows means changing
// kEdgePlaneEntryEdge as well.
const TReliefParamEntry kEpEntries[] = {
    {.caption = kMsgEpProfile, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = nullptr, .edit = EpChooseProfile},
    {.caption = 0, .icon = "RelFlHoehe", .number = -1, .shown = EpHeightShown, .edit = EpInputHeight},
    {.caption = 0, .icon = "RelRand", .number = -1, .shown = EpEdgeShown, .edit = EpToggle, .state = 0,
     .stateOf = EpEdgeState},
    {.caption = 0, .icon = "1_VTRUMKONT32", .number = -1, .shown = EpSurroundShown, .edit = EpToggle},
};

const TReliefToolDescriptor kEpTool = {
    .op = ptRandfl,
    .command = kEdgePlaneCommand,
    .title = kMsgEpTitle,
    .applyIcon = "1_RANDPLAN32",
    .requiredKinds = kContourClosed,
    .menuRowOffset = 160,
    .entries = kEpEntries,
    .defaults = EpDefaults,
    .read = EpRead,
    .write = EpWrite,
    .computeLayer = EpComputeLayer,
    .end = EpEnd,
    .profileText = 0,
    .profileKind = 1,
};

}  // namespace

const TReliefToolDescriptor& EdgePlaneTool() { return kEpTool; }

void ReliefToolEdgePlane(u8 flag) { RunReliefTool(kEpTool, flag); }

void NewEdgePlane() { ReliefToolEdgePlane(1); }

void ReapplyEdgePlaneObject(i32 n) {
    // A stored edge profile that is gone is reported; the plane is computed
    // without the edge.
    TReliefToolValues v;
    // These values serve only the profile check below; the runner gets the object number, not this
    // copy.
    EpDefaults(v);
    EpRead(n, v);
    // Asked only when the edge is on and named, so a plain plane raises no report about a profile
    // it does not use.
    if (EpNumber(v, kEdgePlaneEdge) == 1 && !EpName(v).empty()) PatternProfileStillThere(kEpTool, n);
    ReapplyReliefTool(kEpTool, n);
}

}  // namespace quor
