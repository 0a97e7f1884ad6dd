/*
 * Supplies the mirror-vertex tool as a table of callbacks, kRs3mTool, which the common relief tool
 * pattern runs for new objects, re-edits and reapplied objects. The settings travel as a list of
 * f32 numbers; MirrorVertexOf and MirrorValuesOf convert between that list and TMirrorVertex, the
 * form used by the computation and the stored line. The vertex curve travels apart from them in
 * VekAR3.TMP: it is picked for a new object, split off the selection for an existing one, and
 * appended to the selection again before the line is written. Rs3mFlag and Rs3mCourse carry the
 * running tool's state from Rs3mBegin to WriteSURFA3Object.
 */
#include "relief_forms/MirrorVertexFormMenu.h"

#include <algorithm>
#include <cmath>

#include "drawing/BandCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/view/ViewCursor.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_forms/SupportPointSurfaceFormMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/PromptStrip.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kRs3mInputRow = 6;
constexpr i16 kRs3mPoolColour = 11;
constexpr const char* kRs3mAreaCopy = "VekAR2.TMP";

// The running tool: new or re-edit, and whether a linear course was given.
u8 Rs3mFlag = 1;
// Cleared by Rs3mBegin and set when the ramp editor reports success; WriteSURFA3Object reads it at
// the end.
bool Rs3mCourse = false;

// An index past the end reads as 0, so a short list is accepted here. The edit callbacks index
// directly and therefore call Rs3mSize first.
f32 Rs3mNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
void Rs3mSize(TReliefToolValues& v) {
    if (v.numbers.size() < kMirNumbers) v.numbers.resize(kMirNumbers, 0.0f);
}
// Cuts the number down to a byte. Anything below 0, above 255 or not a number fails the test and
// gives 0, which keeps the cast defined: 3.7 gives 3, 256 gives 0.
u8 Rs3mByte(const TReliefToolValues& v, std::size_t k) {
    const f32 x = Rs3mNumber(v, k);
    return x >= 0.0f && x <= 255.0f ? u8(x) : 0;
}

std::string Rs3mShowShape(const TReliefToolValues& v) {
    std::string t;
    GradientTypeCaption(Rs3mByte(v, kMirType), t);
    return t;
}
std::string Rs3mShapeIcon(const TReliefToolValues& v) {
    std::string t;
    GradientTypeIcon(Rs3mByte(v, kMirType), t);
    return t;
}
std::string Rs3mShowSearch(const TReliefToolValues& v) { return std::to_string(Rs3mByte(v, kMirSearch)); }
std::string Rs3mShowStep(const TReliefToolValues& v) { return std::to_string(Rs3mByte(v, kMirStep)); }

// The input works on a copy, so a result that is not finite leaves the stored radius as it was.
// Negative radii are allowed, down to -9999.
void Rs3mRadius(TReliefToolValues& v, i32) {
    Rs3mSize(v);
    f32 r = v.numbers[kMirRadius];
    InputReliefValue(MessageText(kMsgMirrorRadius, -39), r, kRs3mInputRow, false);
    if (std::isfinite(r)) v.numbers[kMirRadius] = std::clamp(r, -9999.0f, 9999.0f);
}
// Result code 3 from the stepper, or a value that is not finite, keeps the old share.
void Rs3mFlat(TReliefToolValues& v, i32) {
    Rs3mSize(v);
    f32 f = v.numbers[kMirFlat];
    u8 result = 0;
    StepperDialog(MessageText(kMsgMirrorFlat, -39), kRs3mInputRow, f, 0, 100, 0.1f, result);
    if (result != 3 && std::isfinite(f)) v.numbers[kMirFlat] = std::clamp(f, 0.0f, 100.0f);
}
void Rs3mShape(TReliefToolValues& v, i32) {
    Rs3mSize(v);
    TGradientType t = Rs3mByte(v, kMirType);
    GradientTypeMenu(t);
    v.numbers[kMirType] = t;
}
// Steps round the ring 1, 2, 3, 1. A stored value that reads as 0 moves on to 1, so the ring is
// entered from a bad value too.
void Rs3mSearch(TReliefToolValues& v, i32) {
    Rs3mSize(v);
    const i32 s = Rs3mByte(v, kMirSearch) + 1;
    v.numbers[kMirSearch] = f32(s > 3 ? 1 : s);
}
// The same ring over 1 to 5: the default 4 goes to 5, and 5 goes back to 1.
void Rs3mStep(TReliefToolValues& v, i32) {
    Rs3mSize(v);
    const i32 s = Rs3mByte(v, kMirStep) + 1;
    v.numbers[kMirStep] = f32(s > 5 ? 1 : s);
}
void Rs3mCourseEdit(TReliefToolValues&, i32) {
    if (Edit3DLinearRamp(kVertexCurveFile)) Rs3mCourse = true;
}

// The rows stand in the order of kMirrorEntryRadius to kMirrorEntryCourse, so moving or adding one
// means changing those constants as well. Rows with number -1 have no plain number to show; where
// they show a value, it comes as text from the shown callback.
const TReliefParamEntry kRs3mEntries[] = {
    {.caption = kMsgMirrorRadius,
     .icon = "RelSpiegRad",
     .number = i32(kMirRadius),
     .shown = nullptr,
     .edit = Rs3mRadius},
    {.caption = kMsgMirrorFlat, .icon = "RelSpiegFla", .number = i32(kMirFlat), .shown = nullptr, .edit = Rs3mFlat},
    {.caption = 0,
     .icon = "1_VTRRUNDUNG32",
     .number = -1,
     .shown = Rs3mShowShape,
     .edit = Rs3mShape,
     .state = 0,
     .stateOf = nullptr,
     .iconOf = Rs3mShapeIcon},
    {.caption = kMsgMirrorSearch, .icon = "SelSurfScheitK", .number = -1, .shown = Rs3mShowSearch, .edit = Rs3mSearch},
    {.caption = kMsgMirrorBase, .icon = "1_VTRGRUNDH32", .number = i32(kMirBase), .shown = nullptr, .edit = nullptr},
    {.caption = kMsgMirrorStep, .icon = "1_VTRINTERPOL32", .number = -1, .shown = Rs3mShowStep, .edit = Rs3mStep},
    {.caption = kMsgMirrorCourse, .icon = "LiearVerl3D", .number = -1, .shown = nullptr, .edit = Rs3mCourseEdit},
};

// The defaults are the member initialisers of TMirrorVertex, so a change there changes what a new
// object starts with.
void Rs3mDefaults(TReliefToolValues& v) { v = MirrorValuesOf(TMirrorVertex{}); }

void Rs3mCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    MirrorVertexLayer(MirrorVertexOf(v), layer, rowIndex);
}

// Only a new object picks its curve here. For a re-edit ReliefToolMirrorVertex has already split
// the curve into VekAR3.TMP before the pattern started.
bool Rs3mBegin(TReliefToolValues& v, u8 flag) {
    Rs3mSize(v);
    Rs3mFlag = flag;
    Rs3mCourse = false;
    if (flag == 0) return true;
    // The area aside while the curve is picked.
    TransferVectorFile(kObjectSelectionFile, kRs3mAreaCopy, kTransferReplace, -1);
    // PickVertexCurve uses VekAR1.TMP for its own selection, so the area waits in VekAR2.TMP and
    // is put back whether or not a curve was picked. MirrorVertexProfile writes its profile to the
    // same VekAR2.TMP, so the copy must not be relied on after this function.
    const bool picked = PickVertexCurve();
    TransferVectorFile(kRs3mAreaCopy, kObjectSelectionFile, kTransferReplace, -1);
    return picked;
}

// With flag 0 nothing goes to the pool, because the curve still belongs to the stored object.
void Rs3mEnd(TReliefToolValues&, u8 flag, i16 result) {
    // A cancelled new object gives its curve back to the pool (the area
    // follows through the pattern).
    if (flag != 0 && result <= 0 && FileSizeOf(kVertexCurveFile) > 0)
        TransferVectorFile(kVertexCurveFile, kContourPoolFile, kTransferDraw, kRs3mPoolColour);
}

// The stored contour holds area and curve together; MirrorVertexLayer wants the curve in its own
// file.
bool Rs3mPrepareReapply(TReliefToolValues&) {
    SplitSelectionFile(kObjectSelectionFile, kVertexCurveFile);
    return true;
}

const TReliefToolDescriptor kRs3mTool = {
    .op = ptSurfa3,
    .command = kMirrorVertexCommand,
    .title = kMsgMirrorTitle,
    .applyIcon = "1_SPIEGSCHEIT32",
    .requiredKinds = kContourClosed,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 32,
    .entries = kRs3mEntries,
    .combineExtras = 0x180,
    .previewMode = kPreviewWithChosenMode,
    .defaults = Rs3mDefaults,
    .read = ReadSURFA3Object,
    .write = WriteSURFA3Object,
    .computeLayer = Rs3mCompute,
    .prepareReapply = Rs3mPrepareReapply,
    .begin = Rs3mBegin,
    .ready = nullptr,
    .end = Rs3mEnd,
    .previewOnRelief = false,
};

}  // namespace

// Search mode and column step are clamped, so a short or damaged list still gives values in range:
// a step of 9 becomes 5, a missing one 1. Radius, flat share and base height pass through as they
// are.
TMirrorVertex MirrorVertexOf(const TReliefToolValues& v) {
    TMirrorVertex m;
    m.mode = v.mode;
    m.radius = Rs3mNumber(v, kMirRadius);
    m.flat = Rs3mNumber(v, kMirFlat);
    m.baseHeight = Rs3mNumber(v, kMirBase);
    m.gradientType = Rs3mByte(v, kMirType);
    m.searchMode = u8(std::clamp<i32>(Rs3mByte(v, kMirSearch), 1, 3));
    m.columnStep = u8(std::clamp<i32>(Rs3mByte(v, kMirStep), 1, 5));
    return m;
}

// The inverse of MirrorVertexOf. Small whole numbers are exact in f32, so the byte values survive
// the round trip.
TReliefToolValues MirrorValuesOf(const TMirrorVertex& m) {
    TReliefToolValues v;
    v.mode = m.mode;
    v.numbers.assign(kMirNumbers, 0.0f);
    v.numbers[kMirRadius] = m.radius;
    v.numbers[kMirFlat] = m.flat;
    v.numbers[kMirBase] = m.baseHeight;
    v.numbers[kMirType] = m.gradientType;
    v.numbers[kMirSearch] = m.searchMode;
    v.numbers[kMirStep] = m.columnStep;
    return v;
}

const TReliefToolDescriptor& MirrorVertexDescriptor() { return kRs3mTool; }

void ReliefToolMirrorVertex(u8 flag) {
    // A re-edit's contours lose their curve first: the closed-contour check
    // sees the area alone.
    if (flag == 0) SplitSelectionFile(kObjectSelectionFile, kVertexCurveFile);
    RunReliefTool(kRs3mTool, flag);
}

void NewMirrorVertex() { ReliefToolMirrorVertex(1); }

void ReapplyMirrorVertexObject(i32 n) { ReapplyReliefTool(kRs3mTool, n); }

// The reserved value and the name are read and dropped; WriteSURFA3Object writes 0 and ".pli" in
// their places.
void ReadSURFA3Object(i32 n, TReliefToolValues& v) {
    TMirrorVertex m;
    f32 reserved = 0;
    std::string name;
    ReadSurfa3Props(n, m.radius, m.flat, reserved, m.baseHeight, m.gradientType, m.searchMode, m.mode, name,
                    m.columnStep);
    v = MirrorValuesOf(m);
}

bool WriteSURFA3Object(const std::string& selection, const TReliefToolValues& v) {
    AppendToSelectionFile(selection, kVertexCurveFile);
    const TMirrorVertex m = MirrorVertexOf(v);
    const bool written = WriteSurfa3Props(selection, m.radius, m.flat, 0.0f, m.baseHeight, m.gradientType, m.searchMode,
                                          m.mode, ".pli", m.columnStep);
    // A linear course changes the curve's records, which the property line does not hold, so for a
    // re-edit the object's records must be replaced as well.
    if (written && Rs3mFlag == 0 && Rs3mCourse) StoreMirrorBack(selection);
    return written;
}

// Moves and lines become points that carry a factor. A move to A with lines to B and C (kinds 11,
// 10, 10) comes out as the move followed by points A, B and C with factor 1, four records from
// three. If the second record is already of kind 12, nothing is doubled.
std::vector<TVectorRecord> VertexCurveRecords(const std::vector<TVectorRecord>& picked) {
    std::vector<TVectorRecord> out;
    if (picked.empty()) return out;
    out.push_back(picked[0]);
    // Takes the record by value, so the picked list stays unchanged; a record that is already a
    // point keeps its own factor.
    auto point = [](TVectorRecord r) {
        if (r.kind != 12) {
            r.kind = 12;
            r.value = 1.0f;
        }
        return r;
    };
    std::size_t next = 1;
    if (picked.size() >= 2 && picked[1].kind == 12) {
        out.push_back(picked[1]);
        next = 2;
    } else {
        // Gives the curve's start a point of its own behind the move, so even a single picked
        // record yields two.
        out.push_back(point(picked[0]));
        if (picked.size() >= 2) out.push_back(point(picked[1]));
        next = 2;
    }
    for (std::size_t k = next; k < picked.size(); ++k) out.push_back(point(picked[k]));
    return out;
}

bool PickVertexCurve() {
    ClearSelection();
    ShowInfoLine(1, MessageText(kMsgMirrorPickCurve, -39), 261, 274);
    BeepBySetting();
    InteractiveSelect(kContourPoolFile, 8);
    ResetTopStrip();
    std::vector<TVectorRecord> picked;
    ReadRecordFile(kObjectSelectionFile, picked);
    const std::vector<TVectorRecord> curve = VertexCurveRecords(picked);
    if (curve.empty()) {
        // A curve left by an earlier run must not stay behind, since Rs3mEnd judges by the size of
        // this file alone.
        EraseIfExists(kVertexCurveFile);
        return false;
    }
    return WriteRecordFile(kVertexCurveFile, curve.data(), i32(curve.size()));
}

bool StoreMirrorBack(const std::string& selection) { return StoreSurfaceBack(selection); }

}  // namespace quor
