/*
 * Runs the cylinder contour's menu: the user picks a profile, a base height and an axis, and the
 * hooks of kKzTool turn them into a layer or an object line. The values travel in one
 * TReliefToolValues, the axis as four numbers with kKzLineSet telling whether it has been given.
 * The axis is drawn on screen in XOR, so its coordinates must not change unnoticed between drawing
 * it and taking it off. KzBegin opens the profile panel that the profile choice uses and KzEnd
 * closes it.
 */
#include "relief_forms/CylinderContourFormMenu.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/NearestSearch.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/ViewDraw.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProjectNames.h"
#include "relief/ProjectProfilePanel.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/PointInput.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kKzProfileKind = 1;  // the standard profile "#Rad003.000"
constexpr i16 kKzHeightRow = 12, kKzAxisColour = 12, kKzCoincideMark = 3;

// The profile panel of the running tool.
TScreenWindow KzPanel;

// A missing position reads as 0, so values that were never filled describe an axis of length 0.
f32 KzNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
std::string& KzProfile(TReliefToolValues& v) {
    if (v.texts.empty()) v.texts.emplace_back();
    return v.texts[0];
}
std::string KzProfileName(const TReliefToolValues& v) { return v.texts.empty() ? std::string() : v.texts[0]; }

// The axis drawn in XOR (a point marker while its ends coincide).
void KzDrawAxis(f32 x1, f32 y1, f32 x2, f32 y2) {
    // Drawing the same coordinates a second time takes the mark or line off again. The mark is
    // drawn with the raster mode switched by hand, which therefore has to be set back to copy
    // before returning.
    if (x1 == x2 && y1 == y2) {
        SetRop(kRopXor);
        DrawPointMark(kKzCoincideMark, x1, y1);
        SetRop(kRopCopy);
        return;
    }
    const TVectorRecord line[2] = {MakeRecord(11, x1, y1), MakeRecord(10, x2, y2)};
    DrawRecordArray(line, 2, kRopXor, kKzAxisColour);
}
void KzDrawAxisOf(const TReliefToolValues& v) {
    KzDrawAxis(KzNumber(v, kKzX1), KzNumber(v, kKzY1), KzNumber(v, kKzX2), KzNumber(v, kKzY2));
}

// The start of the axis while its end follows the cursor.
f32 KzStartX = 0, KzStartY = 0;
// The tracking call hands over just the cursor position, so the start point has to wait in
// KzStartX and KzStartY.
void KzTrackAxis(f32 x, f32 y) { KzDrawAxis(KzStartX, KzStartY, x, y); }

// Writes by index and so needs the list sized by CylinderContourDefaults. Setting kKzLineSet here
// makes any axis that passes through count as given, even one of length 0.
void KzSetAxis(TReliefToolValues& v, f32 x1, f32 y1, f32 x2, f32 y2) {
    v.numbers[kKzX1] = x1;
    v.numbers[kKzY1] = y1;
    v.numbers[kKzX2] = x2;
    v.numbers[kKzY2] = y2;
    v.numbers[kKzLineSet] = 1;
}

void KzChooseProfile(TReliefToolValues& v, i32) { ChooseProfileFile(KzProfile(v), 255, KzPanel, kKzProfileKind); }

void KzEditBase(TReliefToolValues& v, i32) {
    InputReliefHeight(kKzHeightRow, MessageText(kMsgCylinderBase, -39), v.numbers[kKzBase]);
}

// The values change only after both points are in, so breaking off at either one keeps the
// previous axis.
void KzDrawNewAxis(TReliefToolValues& v, i32) {
    TPointInput start{};
    InputPoint(MessageText(kMsgCylinderFirstPoint, -79), start);
    if (start.kind != 10) return;
    KzStartX = start.x;
    KzStartY = start.y;
    TPointInput end{};
    InputPointTracked(MessageText(kMsgCylinderSecondPoint, -79), end, KzTrackAxis);
    if (end.kind != 10) return;
    KzDrawAxisOf(v);  // the old axis off
    KzSetAxis(v, start.x, start.y, end.x, end.y);
    KzDrawAxisOf(v);
}

void KzTakeAxis(TReliefToolValues& v, i32) {
    TPointInput p{};
    InputPoint(MessageText(kMsgCylinderPickPoint, -79), p);
    if (p.kind != 10) return;
    i32 index = 0;
    FindNearestInFile(kContourPoolFile, p, index, kSearchMark);
    std::vector<TVectorRecord> pool;
    // The segment runs from the record before index to the one at index: 3 takes pool[2] and
    // pool[3]. Index 0 has no record before it, and an index equal to the pool's size has no end
    // record.
    if (index < 1 || !ReadRecordFile(kContourPoolFile, pool) || std::size_t(index) >= pool.size()) return;
    const TVectorRecord a = pool[std::size_t(index - 1)], b = pool[std::size_t(index)];
    KzDrawAxisOf(v);
    KzSetAxis(v, a.x, a.y, b.x, b.y);
    KzDrawAxisOf(v);
}

std::string KzShowBase(const TReliefToolValues& v) {
    return MessageText(kMsgCylinderBase, -29) + ":" + FormatReal(0, 3, KzNumber(v, kKzBase));
}
std::string KzShowAxis(const TReliefToolValues& v) {
    // Shows a plus once an axis has been given and a minus before that.
    return MessageText(kMsgCylinderAxis, -29) + ":" + (KzNumber(v, kKzLineSet) != 0 ? "+" : "-");
}

// The order matches the menu numbers kCylinderEntryProfile to kCylinderEntryTakeAxis.
const TReliefParamEntry kKzEntries[] = {
    {.caption = kMsgCylinderProfile, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = nullptr,
     .edit = KzChooseProfile, .state = kEntryNormal},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = KzShowBase, .edit = KzEditBase,
     .state = kEntryNormal},
    {.caption = 0, .icon = "Linie", .number = -1, .shown = KzShowAxis, .edit = KzDrawNewAxis,
     .state = kEntryNormal},
    {.caption = kMsgCylinderTakeAxis, .icon = "MarkPos", .number = -1, .shown = nullptr, .edit = KzTakeAxis,
     .state = kEntryNormal},
};

void KzCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    // Copied on each computation, because the rasteriser reads the work file and the user may have
    // chosen another profile since the last preview.
    if (!CopyFormProfile(KzProfileName(v))) {
        CamError = 1;  // nothing to read the heights from: no merge
        return;
    }
    RasteriseCylinderContour(CylinderAxisOf(v), KzNumber(v, kKzBase), layer, rowIndex);
}

bool KzBegin(TReliefToolValues& v, u8 flag) {
    std::string& name = KzProfile(v);
    // WriteKOZYLIObject stores the name relative to the project, so a re-edit has to resolve it
    // before the file can be used.
    if (flag == 0) ResolveProjectFile(name, 255);
    // Overrides what the values held: a re-edit brings its stored axis along, a new object starts
    // without one.
    v.numbers[kKzLineSet] = flag == 0 ? 1.0f : 0.0f;
    if (flag == 0) KzDrawAxisOf(v);
    OpenSidePanel(kProfilePanelRow, KzPanel);
    EnsureProfileFile(name, 255, KzPanel, kKzProfileKind);
    return true;
}

// Tests just for a chosen name; a file that cannot be copied shows up later, in KzCompute.
bool KzReady(const TReliefToolValues& v) {
    if (!KzProfileName(v).empty()) return true;
    ShowInfo(MessageText(kMsgCylinderNoProfile, -39));
    return false;
}

void KzEnd(TReliefToolValues& v, u8 flag, i16 result) {
    // Without a given axis there is nothing to take off, and an XOR draw would leave a mark on the
    // screen instead.
    if (KzNumber(v, kKzLineSet) != 0) KzDrawAxisOf(v);  // the XOR axis off
    CloseScreenWindow(KzPanel);
    DeleteProjectCopy(flag, result, KzProfileName(v));
}

// There is no prepareReapply hook, as the rebuild of these objects has its own entry,
// ReapplyCylinderContourObject.
const TReliefToolDescriptor kKzTool = {
    .op = ptKozyli,
    .command = kCylinderContourCommand,
    .title = kMsgCylinderTitle,
    .applyIcon = "1_ZYLINDKONT32",
    .requiredKinds = kContourClosed,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 160,
    .entries = kKzEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = CylinderContourDefaults,
    .read = ReadKOZYLIObject,
    .write = WriteKOZYLIObject,
    .computeLayer = KzCompute,
    .prepareReapply = nullptr,
    .begin = KzBegin,
    .ready = KzReady,
    .end = KzEnd,
    .previewOnRelief = false,
    .confirmApply = ConfirmCylinderAxis,
};

}  // namespace

void CylinderContourDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    v.numbers.assign(kKzNumbers, 0.0f);
    v.texts = {std::string()};
}

// The defaults come first because they size the lists that the following lines index.
void ReadKOZYLIObject(i32 n, TReliefToolValues& v) {
    const TCylinderContour c = ReadCylinderContourObject(n);
    CylinderContourDefaults(v);
    v.mode = c.mode;
    v.texts[0] = c.profile;
    v.numbers[kKzBase] = c.base;
    KzSetAxis(v, c.axis.x1, c.axis.y1, c.axis.x2, c.axis.y2);
}

bool WriteKOZYLIObject(const std::string& selection, const TReliefToolValues& v) {
    // Works on a copy, so the running tool keeps the resolved name it needs for reading the file.
    std::string name = KzProfileName(v);
    ProjectRelativeName(name, 255);
    const TCylinderAxis a = CylinderAxisOf(v);
    return WriteKozyliProps(selection, name, KzNumber(v, kKzBase), a.x1, a.y1, a.x2, a.y2, v.mode);
}

TCylinderAxis CylinderAxisOf(const TReliefToolValues& v) {
    return {KzNumber(v, kKzX1), KzNumber(v, kKzY1), KzNumber(v, kKzX2), KzNumber(v, kKzY2)};
}

i16 ConfirmCylinderAxis(const TReliefToolValues& v) {
    const TCylinderAxis a = CylinderAxisOf(v);
    // One differing coordinate is enough: (5,5) to (5,8) passes. A new object whose axis was never
    // given has all four at 0 and is asked about.
    if (a.x1 != a.x2 || a.y1 != a.y2) return kApplyGo;
    const std::string q = MessageText(kMsgCylinderUnusable, -79) + "\n " + MessageText(kMsgCylinderAxis, -79) + "\n" +
                          MessageText(kMsgCylinderAbort, -79) + "?";
    return AskQuestion(q) ? kApplyLeave : kApplyBack;
}

const TReliefToolDescriptor& CylinderContourDescriptor() { return kKzTool; }

void ReliefToolCylinderContour(u8 flag) { RunReliefTool(kKzTool, flag); }

void CylinderContourCommand() { ReliefToolCylinderContour(1); }

}  // namespace quor
