/*
 * Connects the brick wall to the common relief tool menu: callbacks in one descriptor load, store,
 * edit and compute a TReliefToolValues holding five numbers and a profile name. WlDefaults or
 * WlRead fills the values, the menu entries change them, and WlComputeLayer passes them to
 * FillWallLayer. The joints file is also regenerated when the menu begins and after the dialog,
 * apart from the computation. WallDialog works on plain references and can be used without the
 * menu.
 */
#include "relief_forms/WallFormMenu.h"

#include <array>
#include <string>

#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "relief_forms/PatternLines.h"
#include "relief_forms/LatticeFormMenu.h"
#include "relief_forms/WallForm.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr i16 kMsgWlTitle = 137, kMsgWlParameters = 2326, kMsgWlBrickLength = 16302, kMsgWlRowHeight = 16303,
              kMsgWlAngle = 706, kMsgWlProfile = 1951;

// A number that is not there reads as 0, which for the ends means not round.
f32 WlNumber(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}

void WlDefaults(TReliefToolValues& v) {
    // A new wall subtracts, so the swept joints become grooves. The numbers are brick length 5,
    // row height 2, angle 0, base height 0 and ends 0.
    v.mode = cmSub;
    v.numbers = {5.0f, 2.0f, 0.0f, 0.0f, 0.0f};
    v.texts = {""};
}

void WlRead(i32 n, TReliefToolValues& v) {
    std::string name;
    f32 e = 0, zb = 0, angle = 0, d = 0;
    TCombineMode mode = cmAdd;
    u8 ends = 0;
    ReadRmauerProps(n, name, e, mode, ends, zb, angle, d);
    v.mode = mode;
    // The store returns brick length in e and row height in d. They are sorted into the kWall
    // index order here, with the end style kept as a float beside the others.
    v.numbers = {e, d, angle, zb, f32(ends)};
    // Names pass through PatternProfileFromStore on reading and PatternProfileToStore on writing,
    // so the two calls must stay a pair.
    v.texts = {PatternProfileFromStore(name, kWallStandardProfile)};
}

bool WlWrite(const std::string& selection, const TReliefToolValues& v) {
    // The arguments follow the store's order, ends, mode, base, angle, row height, brick length,
    // and not the index order of the values.
    return WriteRmauerProps(selection, PatternProfileToStore(v.texts.empty() ? std::string() : v.texts[0]),
                            u8(WlNumber(v, kWallEnds)), v.mode, WlNumber(v, kWallBase), WlNumber(v, kWallAngle),
                            WlNumber(v, kWallRowHeight), WlNumber(v, kWallBrickLength));
}

void WlComputeLayer(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    // FillWallLayer generates its joints again from these values, so the result does not depend on
    // an earlier WlLines.
    FillWallLayer(layer, rowIndex, v.texts.empty() ? "" : v.texts[0], u8(WlNumber(v, kWallEnds)),
                  WlNumber(v, kWallBase), WlNumber(v, kWallAngle), WlNumber(v, kWallRowHeight),
                  WlNumber(v, kWallBrickLength));
}

// The joints for the contours' extent, at entry and after each dialog.
void WlLines(const TReliefToolValues& v) {
    TExtent2D extent{};
    FileExtentBusy(kObjectSelectionFile, true, extent);
    GenerateWallJoints(kPatternLinesFile, extent, WlNumber(v, kWallAngle), WlNumber(v, kWallRowHeight),
                       WlNumber(v, kWallBrickLength));
    // An error from measuring or generating must not stay in the shared CamError, or the later
    // steps of the menu would take it for their own. The return value of the generator is ignored
    // for the same reason.
    CamError = 0;
}
bool WlBegin(TReliefToolValues& v, u8) {
    WlLines(v);
    return true;
}

void WlEditDialog(TReliefToolValues& v, i32) {
    u8 result = 0;
    // The dialog writes straight into the vector, which must already hold the first three numbers;
    // WlDefaults and WlRead both supply five.
    WallDialog(v.numbers[std::size_t(kWallBrickLength)], v.numbers[std::size_t(kWallRowHeight)],
               v.numbers[std::size_t(kWallAngle)], result);
    // Runs after a cancelled dialog too, which merely rebuilds the same joints from the unchanged
    // values.
    WlLines(v);
}

std::string WlDialogShown(const TReliefToolValues&) { return PatternCaption(kMsgWlParameters, 20); }
std::string WlEndsShown(const TReliefToolValues& v) { return PatternEndsShown(v, kWallEnds); }
std::string WlEndsIcon(const TReliefToolValues& v) { return PatternEndsIcon(v, kWallEnds); }
void WlToggleEnds(TReliefToolValues& v, i32) {
    // A value other than 1 counts as not round and turns to 1, so the number is brought back to 0
    // or 1 whatever was stored.
    v.numbers[std::size_t(kWallEnds)] = WlNumber(v, kWallEnds) == 1 ? 0.0f : 1.0f;
}
std::string WlBaseShown(const TReliefToolValues& v) { return PatternBaseShown(v, kWallBase); }
void WlInputBase(TReliefToolValues& v, i32) { PatternInputBase(v, kWallBase); }

// The rows follow the kWallEntry constants 1 to 4. The ends row has an iconOf callback beside its
// fixed icon, because its picture depends on the current style.
const TReliefParamEntry kWlEntries[] = {
    {.caption = 0, .icon = "1_VTRMAUER32", .number = -1, .shown = WlDialogShown, .edit = WlEditDialog},
    {.caption = kMsgWlProfile, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = nullptr,
     .edit = PatternChooseProfile},
    {.caption = 0, .icon = "1_RELENDGLATT32", .number = -1, .shown = WlEndsShown, .edit = WlToggleEnds, .state = 0,
     .stateOf = nullptr, .iconOf = WlEndsIcon},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = WlBaseShown, .edit = WlInputBase},
};

// Closed contours are required because the joints are clipped to their inside, which an open line
// does not have.
const TReliefToolDescriptor kWlTool = {
    .op = ptRmauer,
    .command = kWallHint,
    .title = kMsgWlTitle,
    .applyIcon = "1_VTRMAUER32",
    .requiredKinds = kContourClosed,
    .menuRowOffset = 160,
    .entries = kWlEntries,
    .defaults = WlDefaults,
    .read = WlRead,
    .write = WlWrite,
    .computeLayer = WlComputeLayer,
    .begin = WlBegin,
    .ready = PatternProfileChosen,
    .profileText = 0,
    .profileKind = 1,
};

}  // namespace


void WallDialog(f32& brickLength, f32& rowHeight, f32& angle, u8& result) {
    // The fields hold copies of the values, so nothing reaches the caller's variables until the
    // dialog has ended.
    std::array<TParamField, kParamOutputRecord> f{};
    // The range given for both lengths starts at 0.1 and so leaves out zero, which would put no
    // distance between the joints.
    SetParamField(f[0], PatternCaption(kMsgWlBrickLength, 29), brickLength, 'S', 0.1f, 9999.0f, 8, 3);
    SetParamField(f[1], PatternCaption(kMsgWlRowHeight, 29), rowHeight, 'S', 0.1f, 9999.0f, 8, 3);
    SetParamField(f[2], PatternCaption(kMsgWlAngle, 29), angle, 'S', -360.0f, 360.0f, 8, 3);
    result = ParamDialogHelp(PatternCaption(kMsgWlTitle, 29), f, 3, "RelMauerBild", 160, 100);
    // Result 3 returns before the assignments and leaves the three references untouched; the
    // caller can still read the result.
    if (result == 3) return;
    brickLength = f[0].Value;
    rowHeight = f[1].Value;
    angle = f[2].Value;
}

const TReliefToolDescriptor& WallTool() { return kWlTool; }
void ReliefToolWall(u8 flag) { RunReliefTool(kWlTool, flag); }
void ReapplyWallObject(i32 n) {
    // The profile is checked before the rebuild starts; when it is gone, object n is not
    // recomputed.
    if (PatternProfileStillThere(kWlTool, n)) ReapplyReliefTool(kWlTool, n);
}

}  // namespace quor
