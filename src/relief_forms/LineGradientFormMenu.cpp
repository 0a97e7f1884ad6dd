/*
 * Connects the line gradient to the common relief tool pattern: its menu entries, its profile
 * preview panel, and the conversion between the pattern's loose numbers and texts and the
 * gradient's own values. Beginning checks the selection, opens the panel and secures both profile
 * files; ending closes the panel and saves the values if the tool succeeded. Profile names are
 * resolved to full project files for a re-edit and made project-relative again when the object is
 * written.
 */
#include "relief_forms/LineGradientFormMenu.h"

#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/view/ViewDraw.h"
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
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kLgProfileKind = 1;  // the standard profile "#Rad003.000"
constexpr i16 kLgHeightRow = 12, kLgPointMark = 10;
constexpr std::size_t kLgShortName = 20;

// Shared by the profile choosers and by LgBegin, which opens it; LgEnd closes it.
TScreenWindow LgPanel;

// Write access to a text, growing the list as needed. Growing can move the strings, so a reference
// taken earlier must not be used after a call with a larger k.
std::string& LgText(TReliefToolValues& v, std::size_t k) {
    if (v.texts.size() <= k) v.texts.resize(k + 1);
    return v.texts[k];
}
// Read access that leaves the list alone; a missing text reads as empty.
std::string LgName(const TReliefToolValues& v, std::size_t k) { return k < v.texts.size() ? v.texts[k] : ""; }
f32 LgBase(const TReliefToolValues& v) { return v.numbers.empty() ? 0.0f : v.numbers[0]; }

// A file of one byte or none counts as having no profile.
bool LgReadable(const std::string& name) { return !name.empty() && ReliefFileExists(name) && FileSizeOf(name) > 1; }

void LgChoose1(TReliefToolValues& v, i32) { ChooseProfileFile(LgText(v, 0), 255, LgPanel, kLgProfileKind); }
void LgChoose2(TReliefToolValues& v, i32) { ChooseProfileFile(LgText(v, 1), 255, LgPanel, kLgProfileKind); }
// The number is created first, since the input writes straight into numbers[0].
void LgEditBase(TReliefToolValues& v, i32) {
    if (v.numbers.empty()) v.numbers.push_back(0.0f);
    InputReliefHeight(kLgHeightRow, MessageText(kMsgLineGradientBase, -39), v.numbers[0]);
}
std::string LgShow1(const TReliefToolValues& v) { return "1: " + ProfileShortName(LgName(v, 0)); }
std::string LgShow2(const TReliefToolValues& v) { return "2: " + ProfileShortName(LgName(v, 1)); }
std::string LgShowBase(const TReliefToolValues& v) {
    return MessageText(kMsgLineGradientBase, -29) + ":" + FormatReal(0, 3, LgBase(v));
}

// The entries keep the order profile 1, profile 2, base height that the kLineGradientEntry numbers
// state.
const TReliefParamEntry kLgEntries[] = {
    {.caption = 0, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = LgShow1, .edit = LgChoose1,
     .state = kEntryNormal},
    {.caption = 0, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = LgShow2, .edit = LgChoose2,
     .state = kEntryNormal},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = LgShowBase, .edit = LgEditBase,
     .state = kEntryNormal},
};

// Both profiles are tested before any cell is written, so a shape with only one readable profile
// is not started.
void LgCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    if (!LgReadable(LgName(v, 0)) || !LgReadable(LgName(v, 1))) {
        CamError = 1;  // nothing to read the heights from: no merge
        return;
    }
    RasteriseLineGradient(LgName(v, 0), LgName(v, 1), LgBase(v), layer, rowIndex);
}

bool LgBegin(TReliefToolValues& v, u8 flag) {
    std::vector<TVectorRecord> records;
    // Tested before the marks and the panel, so a refused selection leaves nothing on screen to
    // clean up.
    if (!ReadRecordFile(kObjectSelectionFile, records) || !IsSingleSegment(records)) {
        ShowError(MessageText(1289, -39));
        return false;
    }
    DrawPointMark(kLgPointMark, records[0].x, records[0].y);
    DrawPointMark(kLgPointMark, records[1].x, records[1].y);
    // A re-edit brings names as WriteLINVERObject stored them, relative to the project. They are
    // resolved here because the panel and the rasteriser open the files by these names.
    if (flag == 0) {
        ResolveProjectFile(LgText(v, 0), 255);
        ResolveProjectFile(LgText(v, 1), 255);
    }
    OpenSidePanel(kProfilePanelRow, LgPanel);
    // Profile 2 first: the panel keeps the preview of profile 1.
    EnsureProfileFile(LgText(v, 1), 255, LgPanel, kLgProfileKind);
    EnsureProfileFile(LgText(v, 0), 255, LgPanel, kLgProfileKind);
    return true;
}

// Tests only that both names are given; whether the files can be read is decided in LgCompute.
bool LgReady(const TReliefToolValues& v) {
    if (!LgName(v, 0).empty() && !LgName(v, 1).empty()) return true;
    ShowInfo(MessageText(kMsgLineGradientNoProfile, -39));
    return false;
}

// The values become the next defaults only for a positive result, so leaving the tool without
// applying keeps the last accepted ones. The panel closes first, before the project copies of the
// profiles are dealt with.
void LgEnd(TReliefToolValues& v, u8 flag, i16 result) {
    CloseScreenWindow(LgPanel);
    DeleteProjectCopy(flag, result, LgName(v, 0));
    DeleteProjectCopy(flag, result, LgName(v, 1));
    if (result > 0) StoreLineGradientParams(LineGradientOf(v));
}

// One open contour is required here, and LgBegin narrows that to a single segment; both refusals
// use message 1289.
const TReliefToolDescriptor kLgTool = {
    .op = ptLinver,
    .command = kLineGradientPickTip,
    .title = kMsgLineGradientTitle,
    .applyIcon = "1_LINIENVERL32",
    .requiredKinds = kContourOpen,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 160,
    .entries = kLgEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = LineGradientDefaults,
    .read = ReadLINVERObject,
    .write = WriteLINVERObject,
    .computeLayer = LgCompute,
    .prepareReapply = nullptr,
    .begin = LgBegin,
    .ready = LgReady,
    .end = LgEnd,
    .previewOnRelief = false,
};

// Fixes the layout the other functions index: numbers[0] is the base height, texts[0] and texts[1]
// are the profiles at the start and at the end. LineGradientOf is the inverse.
void LgValuesOf(const TLineGradient& g, TReliefToolValues& v) {
    v.mode = g.mode;
    v.numbers = {g.base};
    v.texts = {g.profile1, g.profile2};
}

}  // namespace

// Only the middle part of the split name is used, so two profiles of the same name in different
// folders look alike in the menu.
std::string ProfileShortName(const std::string& name) {
    if (name.empty()) return "-";
    std::string folder, base, extension;
    SplitFileName(name, folder, 255, base, 255, extension, 255);
    return base.substr(0, kLgShortName);
}

// A new gradient starts from the values last stored by LgEnd.
void LineGradientDefaults(TReliefToolValues& v) { LgValuesOf(LoadLineGradientParams(), v); }

void ReadLINVERObject(i32 n, TReliefToolValues& v) { LgValuesOf(ReadLineGradientObject(n), v); }

// Goes through LgName and LgBase, so missing texts or numbers give empty names and a base of 0.
TLineGradient LineGradientOf(const TReliefToolValues& v) {
    TLineGradient g;
    g.profile1 = LgName(v, 0);
    g.profile2 = LgName(v, 1);
    g.base = LgBase(v);
    g.mode = v.mode;
    return g;
}

// The names are shortened in a copy; v keeps the full names, which the running tool still needs to
// open the files.
bool WriteLINVERObject(const std::string& selection, const TReliefToolValues& v) {
    TLineGradient g = LineGradientOf(v);
    ProjectRelativeName(g.profile1, 255);
    ProjectRelativeName(g.profile2, 255);
    return WriteLinverProps(selection, g.profile1, g.profile2, g.base, g.mode);
}

const TReliefToolDescriptor& LineGradientDescriptor() { return kLgTool; }

// A flag of 0 is a re-edit, for which LgBegin resolves the stored names; LineGradientCommand
// passes 1.
void ReliefToolLineGradient(u8 flag) { RunReliefTool(kLgTool, flag); }

void LineGradientCommand() { ReliefToolLineGradient(1); }

}  // namespace quor
