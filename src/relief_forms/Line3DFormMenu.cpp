/*
 * Supplies the callbacks and the descriptor with which the common relief tool runs the 3D line.
 * The chosen values travel as TReliefToolValues, and L3mParams and L3mValues convert them to and
 * from TLine3DParams. L3mBegin saves the contours and normalises them in the selection file,
 * L3mReady writes the height ramp into that file, L3mCompute fills a layer from it, and L3mEnd
 * either restores the saved contours or keeps the edited ones. The panel window and the saved
 * contours are module-wide, so they serve one run of the tool at a time.
 */
#include "relief_forms/Line3DFormMenu.h"

#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/Selection.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProfileSweep.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_forms/EngravedLineRecord.h"
#include "relief_forms/Line3DForm.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kL3mPanelRow = 2, kL3mHeightRow = 12, kL3mProfileKind = 1;
constexpr i16 kMsgL3mProfile = 1951, kMsgL3mEnds = 1959, kMsgL3mRound = 1727, kMsgL3mFlat = 446;

TScreenWindow L3mPanel;
// The contours as the tool found them: a cancel gives them back unchanged.
std::vector<TVectorRecord> L3mFound;
// Stays false when the contours could not be read; a cancel then leaves the file alone instead of
// replacing it with a list that was not read.
bool L3mFoundRead = false;

f32 L3mNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
// Returns a reference into v, adding an empty text first if there is none, so that the profile
// dialogs can write the name in place.
std::string& L3mProfile(TReliefToolValues& v) {
    if (v.texts.empty()) v.texts.emplace_back();
    return v.texts[0];
}
std::string L3mProfileOf(const TReliefToolValues& v) { return v.texts.empty() ? std::string() : v.texts[0]; }

TLine3DParams L3mParams(const TReliefToolValues& v) {
    TLine3DParams p;
    p.profile = L3mProfileOf(v);
    p.z0 = L3mNumber(v, kL3vZ0);
    p.z1 = L3mNumber(v, kL3vZ1);
    p.endType = L3mNumber(v, kL3vEnds) != 0 ? 1 : 0;
    p.variant = i16(L3mNumber(v, kL3vVariant));
    p.mode = v.mode;
    return p;
}

// Sizes numbers to all its slots. The edit callbacks write v.numbers by index without a check, so
// values have to pass through here first, as they do in L3mDefaults and L3mRead.
void L3mValues(const TLine3DParams& p, TReliefToolValues& v) {
    v.mode = p.mode;
    v.numbers.assign(kL3vNumbers, 0.0f);
    v.numbers[kL3vZ0] = p.z0;
    v.numbers[kL3vZ1] = p.z1;
    v.numbers[kL3vEnds] = p.endType;
    v.numbers[kL3vVariant] = p.variant;
    v.texts = {p.profile};
}

// Any variant other than raise and scale gets the third name, matching the fallback in L3dHeight.
std::string L3mVariantName(i16 variant) {
    if (variant == kLine3DRaise) return MessageText(kMsgLine3DRaise, -29);
    if (variant == kLine3DScale) return MessageText(kMsgLine3DScale, -29);
    return MessageText(kMsgLine3D2D, -29);
}

std::string L3mShowEnds(const TReliefToolValues& v) {
    return ":" + MessageText(L3mNumber(v, kL3vEnds) != 0 ? kMsgL3mRound : kMsgL3mFlat, -29);
}
std::string L3mShowZ0(const TReliefToolValues& v) { return "Z0:" + FormatReal(0, 3, L3mNumber(v, kL3vZ0)); }
std::string L3mShowZ1(const TReliefToolValues& v) { return "Z1:" + FormatReal(0, 3, L3mNumber(v, kL3vZ1)); }
std::string L3mShowVariant(const TReliefToolValues& v) {
    return "3D:" + L3mVariantName(i16(L3mNumber(v, kL3vVariant)));
}

void L3mChooseProfile(TReliefToolValues& v, i32) { ChooseProfileFile(L3mProfile(v), 255, L3mPanel, kL3mProfileKind); }
void L3mToggleEnds(TReliefToolValues& v, i32) { v.numbers[kL3vEnds] = L3mNumber(v, kL3vEnds) == 1 ? 0.0f : 1.0f; }
void L3mEditZ0(TReliefToolValues& v, i32) { InputReliefHeight(kL3mHeightRow, "Z0", v.numbers[kL3vZ0]); }
void L3mEditZ1(TReliefToolValues& v, i32) { InputReliefHeight(kL3mHeightRow, "Z1", v.numbers[kL3vZ1]); }
void L3mChooseVariant(TReliefToolValues& v, i32) {
    TMenuList menu;
    InitSideMenu(menu);
    menu.Title = MessageText(kMsgLine3DVariantTitle, -39);
    const std::string caption = MessageText(kMsgLine3DVariant, -29);
    menu.Captions[0] = caption + MessageText(kMsgLine3DRaise, -29);
    menu.Keywords[0] = "1_LIN3DANH32";
    menu.States[0] = kEntryNormal;
    menu.Captions[1] = caption + MessageText(kMsgLine3DScale, -29);
    menu.Keywords[1] = "1_LIN3DSKAL32";
    menu.States[1] = kEntryNormal;
    menu.Result = 1;
    RunSideMenu(menu);
    // Results 1 and 2 are the values of kLine3DRaise and kLine3DScale, so the result is stored as
    // the variant directly; any other result keeps the old one.
    if (menu.Result == 1 || menu.Result == 2) v.numbers[kL3vVariant] = f32(menu.Result);
}

std::string L3mEndsIcon(const TReliefToolValues& v) {
    return L3mNumber(v, kL3vEnds) != 0 ? "1_RELENDRUND32" : "1_RELENDGLATT32";
}
std::string L3mVariantIcon(const TReliefToolValues& v) {
    const i16 variant = i16(L3mNumber(v, kL3vVariant));
    return variant == kLine3DRaise ? "1_LIN3DANH32" : variant == kLine3DScale ? "1_LIN3DSKAL32" : "1_VTRGRUNDH32";
}

// The order follows kLine3DEntryProfile to kLine3DEntryVariant. Entries with caption 0 bring their
// label in the shown text, such as the leading "Z0:".
const TReliefParamEntry kL3mEntries[] = {
    {.caption = kMsgL3mProfile, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = nullptr,
     .edit = L3mChooseProfile},
    {.caption = kMsgL3mEnds, .icon = "1_RELENDRUND32", .number = -1, .shown = L3mShowEnds, .edit = L3mToggleEnds,
     .iconOf = L3mEndsIcon},
    {.caption = 0, .icon = "1_LIN3DZ032", .number = -1, .shown = L3mShowZ0, .edit = L3mEditZ0},
    {.caption = 0, .icon = "1_LIN3DZ132", .number = -1, .shown = L3mShowZ1, .edit = L3mEditZ1},
    {.caption = 0, .icon = "1_LIN3DANH32", .number = -1, .shown = L3mShowVariant, .edit = L3mChooseVariant,
     .iconOf = L3mVariantIcon},
};

// Only Z0 and Z1 come from the record, which L3mEnd updates; ends, variant and mode are the
// defaults of TLine3DParams.
void L3mDefaults(TReliefToolValues& v) {
    TLine3DParams p;
    p.profile = kEngravedLineDefaultProfile;
    const TEngravedLineParams record = ReadEngravedLineParams();
    p.z0 = record.RampStartZ;
    p.z1 = record.RampEndZ;
    L3mValues(p, v);
}

void L3mRead(i32 n, TReliefToolValues& v) { L3mValues(ReadLine3DObject(n), v); }

bool L3mWrite(const std::string& selection, const TReliefToolValues& v) {
    const TLine3DParams p = L3mParams(v);
    // Works on a copy: the object gets the project-relative name while v keeps the one the tool is
    // using.
    std::string name = p.profile;
    ProjectRelativeName(name, 255);
    return WriteLine3dProps(selection, name, p.endType, p.z0, p.z1, p.mode, p.variant);
}

void L3mCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    FillLine3DLayer(L3mParams(v), layer, rowIndex);
}

void L3mMarkEnds() {
    std::vector<TVectorRecord> ends;
    // Also rewrites the selection file, so marking the ends is what normalises the contours.
    NormaliseLine3D(&ends);
    for (const TVectorRecord& r : ends) DrawEndMarker(r);
}

bool L3mBegin(TReliefToolValues& v, u8 flag) {
    if (flag == 0) ResolveProjectFile(L3mProfile(v), 255);
    L3mFound.clear();
    // Has to come before L3mMarkEnds, which rewrites the same file; read later, a cancel would
    // restore normalised contours.
    L3mFoundRead = ReadVectorRecords(kToolSelectionFile, L3mFound);
    L3mMarkEnds();
    OpenSidePanel(kL3mPanelRow, L3mPanel);
    // The panel has to be open by now, since its window is passed on.
    EnsureProfileFile(L3mProfile(v), 255, L3mPanel, kL3mProfileKind);
    return true;
}

// Preview and apply need a profile name; both work on the ramped contours.
bool L3mReady(const TReliefToolValues& v) {
    if (L3mProfileOf(v).empty()) {
        ShowInfo(MessageText(kMsgLine3DNoProfile, -39));
        return false;
    }
    const TLine3DParams p = L3mParams(v);
    // Heights are worked out from the points' positions, not from the z of an earlier preview, so
    // changing Z1 from 3 to 5 between previews does not add up.
    ApplyLineZRamp(p.z0, p.z1);
    return true;
}

void L3mEnd(TReliefToolValues& v, u8 flag, i16 result) {
    CloseScreenWindow(L3mPanel);
    DeleteProjectCopy(flag, result, L3mProfileOf(v));
    if (result <= 0) {
        if (L3mFoundRead) ReplaceVectorFileWhole(kToolSelectionFile, L3mFound);
        return;
    }
    const TLine3DParams p = L3mParams(v);
    // Read first and then changed in two fields, so the record's other values are kept. The next
    // new line starts from these heights through L3mDefaults.
    TEngravedLineParams record = ReadEngravedLineParams();
    record.RampStartZ = p.z0;
    record.RampEndZ = p.z1;
    WriteEngravedLineParams(record);
    // The heights may have been edited since the last preview, so the ramp is written again with
    // the final values.
    ApplyLineZRamp(p.z0, p.z1);
    if (flag == 0) {
        // The re-edited contours go back in place of the object's run, as
        // one contour (pen-up links) like every stored object.
        ConvertPenUpMoves(kToolSelectionFile, 1);
        // Takes its records and the tag from the file just converted, so it has to follow the
        // conversion.
        WriteBackObjectRecords();
    }
}

bool L3mPrepareReapply(TReliefToolValues& v) {
    ResolveSweepProfile(L3mProfile(v), 255);
    return true;
}

const TReliefToolDescriptor kL3mTool = {
    .op = ptLine3d,
    .command = kLine3DCommand,
    .title = kMsgLine3DTitle,
    .applyIcon = "1_VAZ3DLINIE32",
    .requiredKinds = 0,
    .kindsMode = 1,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 160,
    .entries = kL3mEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = L3mDefaults,
    .read = L3mRead,
    .write = L3mWrite,
    .computeLayer = L3mCompute,
    .prepareReapply = L3mPrepareReapply,
    .begin = L3mBegin,
    .ready = L3mReady,
    .end = L3mEnd,
    .previewOnRelief = false,
};

}  // namespace

const TReliefToolDescriptor& Line3DDescriptor() { return kL3mTool; }

void ReliefTool3DLine(u8 flag) { RunReliefTool(kL3mTool, flag); }

void Line3DCommand() { ReliefTool3DLine(1); }

void Reapply3DLineObject(i32 n) { ReapplyReliefTool(kL3mTool, n); }

void DrawEndMarker(const TVectorRecord& point) { DrawRecordMarker(point); }

}  // namespace quor
