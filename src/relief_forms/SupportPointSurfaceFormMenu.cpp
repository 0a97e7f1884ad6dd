/*
 * Connects the support point surface to the common relief tool runner through a descriptor of
 * callbacks. RsfmBegin generates or takes over the grid, loads it into RsfmGrid and opens the
 * preview panel; the menu entries then edit that grid and redraw the panel, and RsfmEnd closes it.
 * The run's state is held in variables of this namespace, so two runs cannot overlap. The
 * computation reads the grid from kSupportGridFile and not from RsfmGrid, so both must hold the
 * same points. Stored objects are read and written through their property line, with the grid
 * appended to the contours.
 */
#include "relief_forms/SupportPointSurfaceFormMenu.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_forms/SupportPointGridEditor.h"
#include "relief_tools/ReliefObjectList.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// The running tool: its grid in memory, whether a point was edited, the
// preview panel and its angles, new or re-edit.
TReliefSupportGrid RsfmGrid;
// Cleared by RsfmBegin and set by the editing loops; WriteSURFASObject uses it to decide whether
// the object's stored records must be replaced.
bool RsfmEdited = false;
TScreenWindow RsfmPanel;
// Guards both the drawing and the closing of the panel, so RsfmPreview and RsfmEnd do nothing to a
// window that was not opened.
bool RsfmPanelOpen = false;
f32 RsfmTurn = 0, RsfmTilt = 0;
// 1 for a new object, 0 for a re-edit; kept from RsfmBegin because the write callback does not
// receive the flag.
u8 RsfmFlag = 1;
// The colour code of a re-edited object and its grid.
constexpr i16 kRsfmObjectColour = 13;

// A missing number reads as 0, which for the interpolation means linear.
f32 RsfmNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
// Has to run before a number is assigned by index; it only lengthens the list and keeps the values
// already there.
void RsfmSize(TReliefToolValues& v) {
    if (v.numbers.size() < kSurfNumbers) v.numbers.resize(kSurfNumbers, 0.0f);
}

void RsfmPreview() {
    if (RsfmPanelOpen) DrawSupportGridPreview(RsfmGrid, RsfmPanel, RsfmTurn, RsfmTilt);
}

std::string RsfmShowInterpolation(const TReliefToolValues& v) {
    return RsfmNumber(v, kSurfInterpolation) == kSurfaceLinear ? "Linear" : "Spline";
}
std::string RsfmInterpolationIcon(const TReliefToolValues& v) {
    return RsfmNumber(v, kSurfInterpolation) == kSurfaceLinear ? "1_LINLINEAR32" : "1_LINCUBIC32";
}
void RsfmToggleInterpolation(TReliefToolValues& v, i32) {
    RsfmSize(v);
    // Any value other than 0 counts as spline here, so toggling it gives linear.
    v.numbers[kSurfInterpolation] =
        RsfmNumber(v, kSurfInterpolation) == kSurfaceLinear ? kSurfaceSpline : kSurfaceLinear;
}
void RsfmAngles(TReliefToolValues&, i32) {
    SurfaceViewAngles(RsfmTurn, RsfmTilt);
    RsfmPreview();
}
void RsfmMove(TReliefToolValues&, i32) { MoveSupportPoints(RsfmGrid, RsfmEdited, RsfmPreview); }
void RsfmScroll(TReliefToolValues& v, i32) {
    // The chosen interpolation goes along so that the row profile is drawn with the same kind of
    // curve as the surface.
    ScrollSupportPointHeight(RsfmGrid, u8(RsfmNumber(v, kSurfInterpolation)), RsfmEdited, RsfmPreview);
}
void RsfmType(TReliefToolValues&, i32) { TypeSupportPointHeight(RsfmGrid, RsfmEdited, RsfmPreview); }

// The rows stand in the order of kSurfaceEntryAngles to kSurfaceEntryType, so the two must be
// changed together. The base height is the one entry tied to an index in numbers; the others carry
// -1 and act through their edit callback.
const TReliefParamEntry kRsfmEntries[] = {
    {.caption = kMsgSurfaceAngles, .icon = "1_VTRSURFWINK32", .number = -1, .shown = nullptr, .edit = RsfmAngles},
    {.caption = 0,
     .icon = "1_LINCUBIC32",
     .number = -1,
     .shown = RsfmShowInterpolation,
     .edit = RsfmToggleInterpolation,
     .state = 0,
     .stateOf = nullptr,
     .iconOf = RsfmInterpolationIcon},
    {.caption = kMsgSurfaceBase, .icon = "1_VTRGRUNDH32", .number = i32(kSurfBase), .shown = nullptr, .edit = nullptr},
    {.caption = kMsgSurfaceMove, .icon = "1_POSVERSCH32", .number = -1, .shown = nullptr, .edit = RsfmMove},
    {.caption = kMsgSurfaceScroll, .icon = "1_PSCROLLZ32", .number = -1, .shown = nullptr, .edit = RsfmScroll},
    {.caption = kMsgSurfaceType, .icon = "1_PSCHIEBZ32", .number = -1, .shown = nullptr, .edit = RsfmType},
};

void RsfmDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    v.numbers.assign(kSurfNumbers, 0.0f);
    // Counts of 1 lie below the smallest grid of 3 and merely hold the place until RsfmBegin
    // enters the real ones.
    v.numbers[kSurfNx] = v.numbers[kSurfNy] = 1;
    v.numbers[kSurfInterpolation] = kSurfaceSpline;
    v.texts.clear();
}

// SurfaceLayer refuses an unusable grid and contours without extent alike, so one text serves
// both; CamError carries the failure on.
void RsfmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    if (SurfaceLayer(SurfaceValuesOf(v), layer, rowIndex)) return;
    ShowError(MessageText(kMsgSurfaceNoContours, -39));
    CamError = 1;
}

bool RsfmBegin(TReliefToolValues& v, u8 flag) {
    RsfmSize(v);
    RsfmFlag = flag;
    RsfmEdited = false;
    // A new object gets its grid file written here from the extent of the selection. A re-edit
    // finds the file already filled by the split in ReliefToolSurface.
    if (flag != 0) {
        std::vector<TVectorRecord> records;
        TExtent2D extent{};
        i32 count = 0;
        LoadSelectionWithExtent(records, extent, count);
        i32 nx = 0, ny = 0;
        if (!GenerateSupportGrid(extent, nx, ny)) return false;
        v.numbers[kSurfNx] = f32(nx);
        v.numbers[kSurfNy] = f32(ny);
    }
    if (!ReadSupportGrid(kSupportGridFile, RsfmGrid)) {
        ShowError(MessageText(kMsgSurfaceNoContours, -39));
        return false;
    }
    // The counts come from the records just read, so for a re-edit they take precedence over those
    // in the object's property line.
    v.numbers[kSurfNx] = f32(RsfmGrid.nx);
    v.numbers[kSurfNy] = f32(RsfmGrid.ny);
    MarkSupportPoints(RsfmGrid);
    SupportPreviewAngles(RsfmTurn, RsfmTilt);
    OpenSidePanel(kProfilePanelRow, RsfmPanel);
    // Must be set before the first RsfmPreview, which otherwise draws nothing. The angles are
    // fetched earlier for the same first drawing.
    RsfmPanelOpen = true;
    RsfmPreview();
    return true;
}

// Cancelling asks first; No goes back to the menu with the points marked
// again.
bool RsfmConfirmCancel(const TReliefToolValues&) {
    if (AskQuestion(MessageText(kMsgSurfaceCancelView, -kMessageTextLength) + " " +
                    MessageText(kMsgSurfaceCancelAsk, -kMessageTextLength)))
        return true;
    MarkSupportPoints(RsfmGrid);
    return false;
}

void RsfmEnd(TReliefToolValues&, u8 flag, i16 result) {
    if (RsfmPanelOpen) CloseScreenWindow(RsfmPanel);
    RsfmPanelOpen = false;
    if (flag != 0) return;
    // A re-edit leaves its object in the object colour: a cancelled one
    // shows its grid as well.
    if (result == 0) DrawVectorFileRgb(kSupportGridFile, kRsfmObjectColour);
    DrawVectorFileRgb(kObjectSelectionFile, kRsfmObjectColour);
}

// A stored object: its grid split off the contours, whole or refused.
bool RsfmPrepareReapply(TReliefToolValues&) {
    SplitSelectionFile(kObjectSelectionFile, kSupportGridFile);
    TReliefSupportGrid grid;
    if (ReadSupportGrid(kSupportGridFile, grid)) return true;
    ShowError(MessageText(kMsgSurfaceNoContours, -39));
    return false;
}

// One table serves the menu run and the recomputation of stored objects, so a changed callback
// affects both. The designated initialisers must keep the order in which the descriptor declares
// its members.
const TReliefToolDescriptor kRsfmTool = {
    .op = ptSurfas,
    .command = kSurfaceCommand,
    .title = kMsgSurfaceTitle,
    .applyIcon = "1_VTRSURFACE32",
    .requiredKinds = kContourClosed,
    .kindsMessage = kMsgSurfaceNoContours,
    .kindsAsInfo = false,
    .menuRowOffset = 160,
    .entries = kRsfmEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = RsfmDefaults,
    .read = ReadSURFASObject,
    .write = WriteSURFASObject,
    .computeLayer = RsfmCompute,
    .prepareReapply = RsfmPrepareReapply,
    .begin = RsfmBegin,
    .ready = nullptr,
    .end = RsfmEnd,
    .previewOnRelief = false,
    .confirmCancel = RsfmConfirmCancel,
};

}  // namespace

TSurfaceValues SurfaceValuesOf(const TReliefToolValues& v) {
    TSurfaceValues s;
    s.mode = v.mode;
    s.baseHeight = RsfmNumber(v, kSurfBase);
    // Reduced to the two known codes: 0 is linear, anything else spline.
    s.interpolation = RsfmNumber(v, kSurfInterpolation) == kSurfaceLinear ? kSurfaceLinear : kSurfaceSpline;
    return s;
}

const TReliefToolDescriptor& SurfaceDescriptor() { return kRsfmTool; }

// With flag 0 the split has to come before RunReliefTool for a second reason: RsfmBegin reads the
// grid from the file it fills.
void ReliefToolSurface(u8 flag) {
    // A re-edit's contours lose their grid first: the closed-contour check
    // sees the area alone.
    if (flag == 0) SplitSelectionFile(kObjectSelectionFile, kSupportGridFile);
    RunReliefTool(kRsfmTool, flag);
}

void NewSurface() { ReliefToolSurface(1); }

void ReapplySurfaceObject(i32 n) { ReapplyReliefTool(kRsfmTool, n); }

void ReadSURFASObject(i32 n, TReliefToolValues& v) {
    // Sizes the list to kSurfNumbers, which the assignments by index below depend on.
    RsfmDefaults(v);
    f32 base = 0;
    i16 nx = 1, ny = 1;
    u8 interpolation = kSurfaceSpline;
    TCombineMode mode = cmAdd;
    ReadSurfasProps(n, base, nx, ny, interpolation, mode);
    v.mode = mode;
    v.numbers[kSurfBase] = base;
    v.numbers[kSurfNx] = nx;
    v.numbers[kSurfNy] = ny;
    v.numbers[kSurfInterpolation] = interpolation == kSurfaceLinear ? kSurfaceLinear : kSurfaceSpline;
}

bool WriteSURFASObject(const std::string& selection, const TReliefToolValues& v) {
    // The grid goes in before the property line is written and before StoreSurfaceBack reads the
    // selection, so the records stored back include the edited points.
    AppendToSelectionFile(selection, kSupportGridFile);
    const TSurfaceValues s = SurfaceValuesOf(v);
    const bool written = WriteSurfasProps(selection, i16(RsfmNumber(v, kSurfNx)), i16(RsfmNumber(v, kSurfNy)), s.mode,
                                          s.interpolation, s.baseHeight);
    if (written && RsfmFlag == 0 && RsfmEdited) StoreSurfaceBack(selection);
    return written;
}

bool StoreSurfaceBack(const std::string& selection) {
    std::vector<TVectorRecord> contour;
    if (!ReadRecordFile(selection, contour) || contour.empty()) return false;
    // The value of the first contour record identifies the object in the layer file; 0 identifies
    // none and ends the search before it starts.
    const f32 tag = contour.front().value;
    std::vector<TVectorRecord> layer;
    const std::string file = ReliefObjectsFile();
    if (tag == 0 || !ReadRecordFile(file, layer)) return false;
    for (std::size_t k = 0; k < layer.size(); ++k) {
        // Only move records are compared, since the value of a point record may be a height that
        // equals the tag by chance. The first match is replaced, and its record index k tells
        // ReplaceObjectContourRecords where the object lies.
        if (layer[k].kind != 11 || f32(layer[k].value) != tag) continue;
        if (ReplaceObjectContourRecords(file, i32(k), contour) != TReplaceContours::Done) return false;
        // The records stored back show in the object colour.
        DrawVectorFileRgb(selection, kRsfmObjectColour);
        return true;
    }
    return false;
}

}  // namespace quor
