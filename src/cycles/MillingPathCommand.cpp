/*
 * Builds milling paths from the contours in the cam input file and appends them to a chosen layer.
 * MillingPathCommand checks the input, lets the dialog edit parameter record 32 and hands the
 * accepted values to RunMillingPath. That makes the target the current layer, opens a tool block
 * if one is wanted, has MakeMillingPath run the builder of the chosen kind, then closes or removes
 * the block and restores the layer. The builders find their target through CurrentLayer, report
 * through CamError and reuse the same temporary files, so they must run one at a time.
 */
#include "cycles/MillingPathCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cycles/ContourDirection.h"
#include "cycles/ContourMilling.h"
#include "cycles/ContourMillingDialog.h"
#include "cycles/InlayCommands.h"
#include "drawing/ClosedAreas.h"
#include "drawing/CornerRounding.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorCopies.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/OffsetPockets.h"
#include "toolpath/Outlines.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathJoining.h"
#include "toolpath/PathParams.h"
#include "toolpath/PointCleanup.h"
#include "toolpath/ToolTable.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/view/ViewCursor.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolProfilePanel.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr u8 kMillingPathToolMask = 31;
constexpr f32 kMillingPathHeaderValue = 50.0f;
constexpr i16 kMsgMillingPathTitle = 2100, kMsgMillingPathKind = 687, kMsgMillingPathFirst = 70;
constexpr i16 kMsgMillingPathSecond = 1756, kMsgMillingPathDelete = 2092, kMsgMillingPathStore = 2314;
constexpr i16 kMsgMillingPathTool = 2155;
// Indexed by kind - 1. The last kind has no text number, and MillingPathKindName answers "
// Error" for it although MakeMillingPath builds it.
constexpr std::array<i16, kMillingPathKinds> kMillingPathKindNames = {2093, 530, 2094, 2095, 2096, 2097, 2950, 0};
// "Take this offset?": the question after the cornered offset.
constexpr i16 kMsgMillingPathTakeOffset = 22002;
// Angles in radians: the first is a half turn, the second about 36 degrees. The frame path and
// kind 4 use the first, the cornered offset and the frame clearing the second.
constexpr f32 kMillingPathRoundLimit = 3.14159265f, kMillingPathCornerLimit = 0.6283f;
constexpr const char* kMillingPathFrameCopy = "VekAR10.TMP";
constexpr const char* kMillingPathFrameOriented = "VekAR4.TMP";
constexpr const char* kMillingPathFrameRings = "VekAR3.TMP";
// The CamError value that marks an area used up by the rings; MillingPathFrameClearing takes it as
// success.
constexpr i32 kMillingPathNothingLeft = 100;
// Text 1050 reads "Path length" in this program: the contours' own kind
// is captioned with its name, "Contour".
constexpr std::array<i16, kMillingPathMenuKinds> kMillingPathCaptions = {2093, 1313, 1723, 1314, 1315, 1316};
constexpr std::array<const char*, kMillingPathMenuKinds> kMillingPathKeywords = {
    "Fraesweg", "FrParAbr", "FrParAbr", "FrBahnGrund", "FrBahnEck", "StrePara"};
constexpr std::array<i16, kMillingPathFormRows> kMillingPathLabels = {
    kMsgMillingPathTool, kMsgTargetLayer, kMsgMillingPathKind, kMsgMillingPathFirst, kMsgMillingPathSecond,
    kMsgMillingPathDelete, kMsgMillingPathStore};
constexpr i16 kMillingPathGreyLabel = 7, kMillingPathLabelX = 8, kMillingPathLabelY = 68;
// These are the frame clearing's work files under other names, and VekAR3.TMP is shared as well.
// No builder can count on finding its own earlier contents there.
constexpr const char* kMillingPathPassesIn = "VekAR4.TMP";
constexpr const char* kMillingPathPassesOut = "VekAR10.TMP";
constexpr const char* kMillingPathOutlineIn = "VekAR3.TMP";
constexpr const char* kMillingPathOutlineOut = "VekAR2.TMP";
constexpr f32 kMillingPathSnap = 0.0001f;
constexpr i16 kMillingPathPassColour = 12;
constexpr u8 kMillingPathInnerSide = 1;

// Copies the records to the current layer, which RunMillingPath has set to the target, and draws
// them in that layer's colour on the way. The layer is recounted even if the transfer fails.
bool MillingPathAppend(const std::string& source) {
    const bool ok = TransferVectorFile(source, CurrentLayerFile(), kTransferDraw, CurrentLayerColor());
    CountCurrentLayerRecords();
    return ok;
}

bool MillingPathConcentric(const TCamCycleParams& p) {
    // The allowance is the step between passes and the second distance is the width to cover; a
    // pair that gives no pass is refused before any work file or layer is touched.
    const f32 s = p.allowance, w = p.secondDistance;
    if (ConcentricPassCount(w, s) == 0) {
        ShowInfo(MessageText(kMsgMillingPathStepRefused, 39));
        CamError = 0;
        return false;
    }
    // The passes run inside the area of the contours: outer contours and
    // holes oriented by their nesting, the correction on the inner side.
    CreateEmptyFile(kMillingPathPassesIn);
    AppendContoursOriented(kCamInputFile, kMillingPathPassesIn, 0, 0, 1);
    ReverseContours(kMillingPathPassesIn, -1);
    const i32 sourceRecords = FileRecordCount(kMillingPathPassesIn);
    TPathParams rec7 = ReadPathParams();
    // Changes only this local copy; the side saved in the correction settings stays as the user
    // set it.
    rec7.GL = kMillingPathInnerSide;
    OffsetRingsFromContours(kMillingPathPassesIn, kMillingPathPassesOut, rec7, kMillingPathPassColour, w, s);
    CamError = 0;
    // The kernel's output starts with the contours themselves: only the
    // passes go into the layer.
    const std::vector<TVectorRecord> rings = ReadWholeFile(kMillingPathPassesOut);
    // The count was taken before the offset ran. With 12 source records and 60 in the output,
    // records 12 to 59 are written. The limits keep the start inside the vector if the output is
    // shorter than the source or the count is negative.
    const std::size_t skip = std::min(rings.size(), std::size_t(std::max(0, sourceRecords)));
    i32 channel = 0;
    CreateFileIfMissing(CurrentLayerFile());
    OpenChannel(CurrentLayerFile(), 1, channel, 2);
    if (channel != 0) {
        SeekChannelEnd(channel);
        ChannelBlockWrite(channel, rings.data() + skip, i32(rings.size() - skip));
        CloseChannel(channel);
    }
    SetDrawMode(kRopCopy, CurrentLayerColor());
    for (std::size_t k = skip; k < rings.size(); ++k) ViewDrawRecord(rings[k]);
    CountCurrentLayerRecords();
    CamError = 0;
    return true;
}

void MillingPathOutline(f32 d) {
    CopyVectorFile(kCamInputFile, kMillingPathOutlineIn);
    // Rounding to the grid lets ends that differ only by a tiny amount fall together: 10.00001 and
    // 10.00004 both become 10.0000.
    SnapPointsToGrid(kMillingPathOutlineIn, 0, kMillingPathSnap);
    // The distance goes in with its sign turned. Kind 6 is the one kind whose allowance the dialog
    // lets be negative, so either sign can arrive here.
    OutlineVectorFile(kMillingPathOutlineIn, kMillingPathOutlineOut, 3, -d);
    MillingPathAppend(kMillingPathOutlineOut);
    CopyVectorFile(kMillingPathOutlineOut, kMillingPathOutlineIn);
}

// The corrected path at distance d (the side of the correction settings)
// into the work file, drawn; false (the error reported) when it failed.
bool MillingPathCorrected(f32 d, f32 cornerLimit) {
    const TPathParams rec7 = ReadPathParams();
    // Emptied first, so that a failed correction cannot leave the path of an earlier run to be
    // appended.
    CreateEmptyFile(kMillingPathPassesOut);
    CamError = 0;
    CorrectAndBuildPath(kCamInputFile, kMillingPathPassesOut, kMillingPathPassColour, d, d, rec7, cornerLimit);
    if (CamError != 0) {
        // A positive CamError gets a message; a negative one also counts as failure but ends
        // silently. It is cleared in both cases so that the next step does not see it.
        if (CamError > 0) ReportCamError();
        CamError = 0;
        return false;
    }
    return true;
}

// The append runs only after a successful correction, so a failure adds nothing to the layer.
bool MillingPathRounded(f32 d) {
    return MillingPathCorrected(d, kMillingPathRoundLimit) && MillingPathAppend(kMillingPathPassesOut);
}

// The records of the frame clearing that go into the layer: the pass
// markers and the boundary itself (its centre line would cut beyond the
// area) are left out.
std::vector<TVectorRecord> MillingPathFrameRecords(const std::string& rings, i32 firstRing, i32 boundaryRecords) {
    const std::vector<TVectorRecord> all = ReadWholeFile(rings);
    std::vector<TVectorRecord> out;
    out.reserve(all.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
        const i64 at = i64(k);
        // The boundary starts one record after firstRing. With firstRing 20 and 5 boundary
        // records, 21 to 25 are dropped; record 20 itself is left to the marker test below, and
        // everything before it belongs to the first ring and passes on to that test.
        if (at > firstRing && at <= i64(firstRing) + boundaryRecords) continue;
        if (all[k].kind == kPassMarkerKind) continue;
        out.push_back(all[k]);
    }
    return out;
}

// Appends at the end of the current layer, so records already there keep their positions;
// RunMillingPath relies on this for the start of its block. Drawing uses the records in memory.
void MillingPathWriteDrawn(const std::vector<TVectorRecord>& recs) {
    i32 channel = 0;
    CreateFileIfMissing(CurrentLayerFile());
    OpenChannel(CurrentLayerFile(), 1, channel, 2);
    if (channel != 0) {
        SeekChannelEnd(channel);
        ChannelBlockWrite(channel, recs.data(), i32(recs.size()));
        CloseChannel(channel);
    }
    SetDrawMode(kRopCopy, CurrentLayerColor());
    for (const TVectorRecord& r : recs) ViewDrawRecord(r);
    CountCurrentLayerRecords();
}

// The clearing between the contours and the boundary: the first ring at d
// outside the contours (inside their holes), then rings every d from the
// contours and from the boundary until the area is used up.
bool MillingPathFrameClearing(f32 d) {
    CopyVectorFile(kCamInputFile, kMillingPathFrameCopy);
    // Outer contours counter-clockwise and holes clockwise: the right side
    // of travel (side 1) is the area to clear.
    CreateEmptyFile(kMillingPathFrameOriented);
    AppendContoursOriented(kMillingPathFrameCopy, kMillingPathFrameOriented, 0, 0, 1);
    TPathParams rec7 = ReadPathParams();
    rec7.GL = kMillingPathInnerSide;
    TExtent2D box{};
    FileExtentBusy(kCamInputFile, true, box);
    // Room for the first ring, which lies d outside the contours: contours over 0..100 with d = 5
    // need -5..105, and joined with limits of 0..200 the box becomes -5..200.
    box.min.x -= d;
    box.min.y -= d;
    box.max.x += d;
    box.max.y += d;
    UnionExtent(box, LayoutLimits, box);
    const std::string frame = FrameFileName(ViewOptions);
    // How many records the boundary takes up in the ring file: five without a frame file,
    // otherwise the length of that file. MillingPathFrameRecords needs the number to cut the
    // boundary out.
    const i32 boundaryRecords = frame.empty() ? 5 : FileRecordCount(frame);
    const i16 colour = CurrentLayerColor();
    const f32 k = CorrectionTolerance(box, d);
    CamError = 0;
    RadiusCorrectFile(kMillingPathFrameOriented, rec7.GL, k, f32(rec7.A2 * kDegToRad), kMillingPathCornerLimit);
    CreateEmptyFile(kMillingPathFrameRings);
    // Only a positive error from the correction stops the build; a zero or negative code is
    // cleared and the ring is built. A positive one stays set, skips the pocket as well and is
    // reported below.
    if (CamError <= 0) {
        CamError = 0;
        BuildPathRetry(kMillingPathFrameOriented, kMillingPathFrameRings, rec7.GL, k, d, colour, 1);
    }
    // Must be read between the two builds: records below this index are the first ring, those from
    // it on come from OffsetPocket.
    const i32 firstRing = FileRecordCount(kMillingPathFrameRings);
    if (CamError == 0) OffsetPocket(kMillingPathFrameRings, frame, 0, colour, box, rec7, d, d, d, k);
    // Nothing left to clear is the normal end of the rings.
    if (CamError == kMillingPathNothingLeft) CamError = 0;
    if (CamError != 0) {
        if (CamError > 0) ReportCamError();
        CamError = 0;
        return false;
    }
    const std::vector<TVectorRecord> recs = MillingPathFrameRecords(kMillingPathFrameRings, firstRing, boundaryRecords);
    if (recs.empty()) return false;
    MillingPathWriteDrawn(recs);
    return true;
}

// Kinds 1..8 make a path; any other kind makes none.
bool MillingPathKindBuilt(i16 kind) { return kind >= 1 && kind <= kMillingPathKinds; }

}  // namespace

std::string MillingPathKindName(i16 kind) {
    // The range is tested before the table is indexed, so a damaged kind from the stored record
    // shows the error text instead of reading outside the array.
    if (kind < 1 || kind > kMillingPathKinds || kMillingPathKindNames[std::size_t(kind - 1)] == 0) return "   Error";
    std::string t = MessageText(kMillingPathKindNames[std::size_t(kind - 1)], 8);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// Returns 0 for a step that is too small, not a number or wider than the width. Width 10 with step
// 3 gives 3 passes, width 2 with step 5 gives 0, and width 50 with step 0.1 is held at 100.
// RunMillingPath asks the same function, so it opens no block for a refused pair.
i32 ConcentricPassCount(f32 w, f32 s) {
    if (!(s > 0.001f) || s > w) return 0;
    return std::clamp<i32>(Round(f64(w) / f64(s)), 1, 100);
}

void InitMillingPathKindMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = kMillingPathMenuX;
    list.Y = kMillingPathMenuY;
    // Entry k stands for kind k + 1, because ChooseMillingPathKind takes the menu's one-based
    // result directly as the kind.
    for (std::size_t k = 0; k < kMillingPathMenuKinds; ++k) {
        list.Captions[k] = MessageText(kMillingPathCaptions[k], 39);
        list.Keywords[k] = kMillingPathKeywords[k];
    }
    SetMenuListStates(list, 1);
}

i16 ChooseMillingPathKind(i16 kind) {
    TMenuList list;
    InitMillingPathKindMenu(list);
    RunMenuList(list);
    // A menu left without a valid choice keeps the kind that was set before.
    return list.Result >= 1 && list.Result <= kMillingPathMenuKinds ? list.Result : kind;
}

// Turns a mouse position into the state numbers of TMillingPathWindow: 0 nothing, 1 cancel, 2 OK,
// 3 to 9 the form rows, 10 the tool picture. The buttons and the picture are tested before the
// rows.
int MillingPathElementAt(i32 x, i32 y, i16 kind) {
    auto in = [x, y](const TMillingPathRect& r) { return x >= r.l && x <= r.r && y >= r.t && y <= r.b; };
    if (in(kMillingPathCancelRect)) return 1;
    if (in(kMillingPathOkRect)) return 2;
    if (in(kMillingPathToolBox)) return 10;
    if (x < kMillingPathPanel.l || x > kMillingPathPanel.r) return 0;
    for (int n = 1; n <= kMillingPathFormRows; ++n) {
        const i32 top = 16 * (kMillingPathFirstRow + n - 1);
        // Row n is state n + 2, so the allowance in row 4 is state 6. Row 5, the second distance,
        // answers only for kind 3, the one kind that uses it.
        if (y >= top && y < top + 16) return n == 5 && kind != 3 ? 0 : n + 2;
    }
    return 0;
}

namespace {

std::string MillingPathWhole(int v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8d", v);
    return buf;
}

std::string MillingPathFixed3(f32 v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.3f", f64(v));
    return buf;
}

// The milling-path window over a copy of record 32.
struct TMillingPathWindow {
    TScreenWindow w{};
    TButtonRec ok{}, cancel{};
    // The caller's record, edited in place: changes stay in it even after a cancel, and it is
    // MillingPathDialog that decides whether they reach record 32.
    TCamCycleParams& p;
    TToolRecord shown{};

    explicit TMillingPathWindow(TCamCycleParams& params) : p(params) {}

    i16 Kind() const { return p.millingPathKind; }
    void DrawProfile() {
        const TProfileBox box{kMillingPathToolBox.l, kMillingPathToolBox.t, kMillingPathToolBox.r,
                              kMillingPathToolBox.b};
        // Slot -1 means no tool; the picture then shows slot 0.
        DrawToolOfSlot(u16(std::clamp<int>(p.toolSlot, 0, 199)), box, shown);
    }
    std::string Value(int n) const {
        switch (n) {
        case 1: return MillingPathWhole(p.toolSlot);
        case 2: return MillingPathWhole(p.targetLayer);
        case 3: {
            const std::string t = MillingPathKindName(Kind());
            // Filled from the left to eight characters, so the name ends in the same column as the
            // numbers.
            return std::string(t.size() < 8 ? 8 - t.size() : 0, ' ') + t;
        }
        case 4: return MillingPathFixed3(p.allowance);
        case 5: return MillingPathFixed3(p.secondDistance);
        case 6: return YesNoText(p.deleteSource);
        default: return YesNoText(p.storeWithTool);
        }
    }
    void DrawRow(int n) {
        // Grey marks a value the kind does not use: the plain copy of kind 1 needs no distance,
        // and only kind 3 has a second one.
        const bool grey = (n == 4 && Kind() == 1) || (n == 5 && Kind() != 3);
        const i32 top = 16 * (kMillingPathFirstRow + n - 1);
        GdiFillRect(kMillingPathLabelX, top, kMillingPathValueColumn * 8 - 2, top + 15, ColorCodeToRgb(kFace));
        SetDrawMode(kRopCopy, grey ? kMillingPathGreyLabel : kBlack);
        TextOutSmall(kMillingPathLabelX, kMillingPathLabelY + 16 * n, MessageText(kMillingPathLabels[std::size_t(n - 1)], 39));
        const i16 text = n == 2 ? LayerColor(p.targetLayer) : (n == 5 && Kind() != 3 ? kGrey : kBlack);
        CellText(kMillingPathValueColumn, kMillingPathFirstRow + n - 1, Value(n), kWhite, text, false);
    }
    void DrawRows() {
        for (int n = 1; n <= kMillingPathFormRows; ++n) DrawRow(n);
    }
    void Open() {
        w.left = kMillingPathWindow.l;
        w.top = kMillingPathWindow.t;
        w.right = kMillingPathWindow.r;
        w.bottom = kMillingPathWindow.b;
        w.rows = 12;
        HideMouseCursor();
        DimBackground(80);
        OpenScreenWindow(w);
        DrawStyledButton(w.left, w.top, w.right, 3,
                         MessageText(kMsgMillingPathTitle, 29) + MessageTextIndented(kMsgSettings, 29), w.bottom);
        DrawSunkenFrame(kMillingPathPanel.l, kMillingPathPanel.t, kMillingPathPanel.r, kMillingPathPanel.b);
        GdiFillRect(kMillingPathPanel.l + 2, kMillingPathPanel.t + 2, kMillingPathPanel.r - 2, kMillingPathPanel.b - 2,
                    ColorCodeToRgb(kFace));
        PlaceCancelButton(kMillingPathCancelRect.l, kMillingPathCancelRect.t, cancel);
        PlaceOkButton(kMillingPathOkRect.l, kMillingPathOkRect.t, ok);
        DrawProfile();
        DrawRows();
    }
    // The record is packed: its fields are edited through aligned copies.
    void EditSlot(TFieldResult& res) {
        const i16 before = p.toolSlot;
        i16 slot = before;
        InputIntField(slot, 199, -1, 8, kMillingPathValueColumn, kMillingPathFirstRow, res);
        // Results 6 and 7 step the slot down and up after the field has returned, so the range
        // -1..199 has to be checked again here.
        if (res == 6 && slot > -1) --slot;
        if (res == 7 && slot < 199) ++slot;
        if (res == 9) {
            EditToolTable(slot, 199, 0);
            res = 0;
        }
        p.toolSlot = slot;
        // Result 0 means the tool table was open; the tool's data may have changed under the same
        // slot number, so the picture is drawn again even then.
        if (slot != before || res == 0) DrawProfile();
    }
    void EditLayer(TFieldResult& res) {
        const i16 row = kMillingPathFirstRow + 1;
        i16 layer = p.targetLayer;
        InputIntField(layer, i16(LayerCount), 0, 8, kMillingPathValueColumn, row, res);
        if (res == 6 && layer > 0) --layer;
        if (res == 7 && layer < LayerCount) ++layer;
        if (res == 9) {
            // A cancelled pick cancels the whole form.
            res = PickLayer(layer) ? 0 : 3;
            WaitMouseRelease();
        }
        p.targetLayer = layer;
    }
    // The kind's row: a click on it or Enter opens the menu; the field
    // itself only shows the name.
    void EditKind(bool byClick, TFieldResult& res) {
        if (byClick) {
            p.millingPathKind = ChooseMillingPathKind(Kind());
            // Result 0 makes no move in Run, so the kind's row stays active after the menu closes.
            res = 0;
            return;
        }
        const char letter = char('0' + std::clamp<int>(Kind(), 0, 9));
        char shownLetter = letter;
        TChoiceOptions options{};
        options[0] = {letter, Value(3)};
        // Taken before the field runs, to tell Enter from a new click, which also arrives as
        // result 2. A new click must not open the menu here; Run looks up what it hit.
        const bool clickedBefore = ButtonCode != 0;
        EditChoiceField(shownLetter, options, kMillingPathValueColumn, kMillingPathFirstRow + 2, res);
        if (res == 2 && !(ButtonCode == 2 && !clickedBefore)) {
            p.millingPathKind = ChooseMillingPathKind(Kind());
            res = 2;
        }
    }
    void EditYesNo(char& answer, int n, TFieldResult& res) {
        const i16 row = i16(kMillingPathFirstRow + n - 1);
        TChoiceOptions options{};
        options[0] = {'J', YesNoText('J')};
        options[1] = {'N', YesNoText('N')};
        // Any stored answer other than 'J' is treated as no.
        if (answer != 'J') answer = 'N';
        EditChoiceField(answer, options, kMillingPathValueColumn, row, res);
        if (res == 6 || res == 9) YesNoFromResult(answer, res, i16(kMillingPathValueColumn * 8), row);
        if (res == 7) answer = 'J';
    }
    // One element; its result code (3 also when a layer pick was cancelled).
    TFieldResult Activate(int state, bool byClick) {
        TFieldResult res = 0;
        const i16 col = kMillingPathValueColumn;
        switch (state) {
        case 1: return 3;
        case 2: return 8;
        case 3: EditSlot(res); break;
        case 4: EditLayer(res); break;
        case 5: EditKind(byClick, res); break;
        case 6: {
            // Kind 6 alone accepts a negative allowance; MillingPathDialog applies the same rule
            // again after the form closes.
            const f32 low = Kind() == 6 ? -99.99f : 0.01f;
            f32 v = p.allowance;
            InputRealField3(v, col, kMillingPathFirstRow + 3, 99.99f, low, res);
            p.allowance = v;
            break;
        }
        case 7:
            if (Kind() == 3) {
                f32 v = p.secondDistance;
                InputRealField3(v, col, kMillingPathFirstRow + 4, 99.99f, 0.01f, res);
                p.secondDistance = v;
            }
            break;
        case 8: {
            char c = p.deleteSource;
            EditYesNo(c, 6, res);
            p.deleteSource = c;
            break;
        }
        case 9: {
            char c = p.storeWithTool;
            EditYesNo(c, 7, res);
            p.storeWithTool = c;
            break;
        }
        // State 10, the tool picture: opens the tool table directly. Run goes back to the tool's
        // row afterwards.
        default: {
            i16 slot = p.toolSlot;
            EditToolTable(slot, 199, 0);
            p.toolSlot = slot;
            DrawProfile();
            break;
        }
        }
        // All rows are drawn again because a new kind changes which of the others are grey.
        DrawRows();
        return res;
    }
    // Runs one element at a time until a result of 3 (cancel) or 8 (accept) comes back. A click
    // moves to the element it hit; otherwise the field's result decides whether to go down, up or
    // stay.
    u8 Run() {
        Open();
        int state = 3;
        bool byClick = false;
        int walk = 1;  // the direction of the last move, to pass the second distance
        u8 result = 0;
        while (result == 0) {
            if (state == 7 && Kind() != 3) {
                // Passes over the second distance in the direction of travel: from 6 going down on
                // to 8, from 8 going up on to 6. The direction is 1 or -1 and never 0, so the loop
                // cannot stay on state 7.
                state = std::clamp(state + walk, 3, 10);
                continue;
            }
            // A button already down before the field started is not a new click and must not be
            // looked up as one.
            const bool clicked = ButtonCode != 0;
            TFieldResult res = Activate(state, byClick);
            byClick = false;
            if (res == 3 || res == 8) {
                result = res;
                break;
            }
            if (state == 10) {
                // The tool table closed: back to the tool's row.
                state = 3;
                continue;
            }
            if (ButtonCode == 4 || ButtonCode == 6) {
                WaitMouseRelease();
                result = 3;
                break;
            }
            if (res == 2 && ButtonCode == 2 && !clicked) {
                const int hit = MillingPathElementAt(MouseX, MouseY, Kind());
                WaitMouseRelease();
                // A click that hits nothing falls through and acts like Enter, moving to the next
                // row.
                if (hit != 0) {
                    state = hit;
                    byClick = true;
                    continue;
                }
            }
            if (res == 1) res = 2;
            if (res == 2 || res == 5) {
                walk = 1;
                state = std::min(state + 1, 10);
            } else if (res == 4) {
                walk = -1;
                state = std::max(state - 1, 3);
            }
        }
        CloseScreenWindow(w);
        RestoreBackground();
        return result;
    }
};

}  // namespace

// Loads record 32 into params, runs the window and writes the record back only when the form is
// accepted. On acceptance with storing switched on, tool holds the checked tool of the slot;
// otherwise the slot in params is -1.
void MillingPathDialog(TCamCycleParams& params, TToolRecord& tool, u8& result) {
    ReadParamRecord(32, &params, i32(sizeof params));
    // Stored values can lie outside today's ranges, for instance a layer above the current count,
    // and are pulled in before the form shows them.
    params.toolSlot = i16(std::clamp<int>(params.toolSlot, -1, 199));
    params.targetLayer = i16(std::clamp<int>(params.targetLayer, 0, LayerCount));
    TMillingPathWindow window(params);
    result = window.Run();
    if (result != kMillingAccepted) {
        result = kMillingCancelled;
        return;
    }
    // The distance of the outline alone may be negative.
    if (params.millingPathKind != 6 && params.allowance < 0.01f) params.allowance = 0.01f;
    if (params.storeWithTool == 'J') {
        // A form that ends as cancelled leaves record 32 as it was.
        if (params.toolSlot < 0) {
            result = kMillingCancelled;
            return;
        }
        // The tool is fetched and checked before the record is written, so a tool that does not
        // fit also leaves record 32 unchanged.
        GetTool(tool, std::clamp<int>(params.toolSlot, 0, 199));
        if (!CheckToolWithMessage(tool, kMillingPathToolMask)) {
            result = kMillingCancelled;
            return;
        }
        WriteParamRecord(32, &params, i32(sizeof params));
    } else {
        WriteParamRecord(32, &params, i32(sizeof params));
        // Set only after the write: the record keeps the chosen slot for the next call, while the
        // caller sees -1 and opens no block.
        params.toolSlot = -1;
    }
}

bool CornerOffsetPathToLayer(f32 d) {
    if (!MillingPathCorrected(d, kMillingPathCornerLimit)) return false;
    // Its own join: the corrected pieces become closed chains again.
    JoinContoursQuietly(kMillingPathPassesOut);
    CamError = 0;
    // A preview on the screen from the work file; the layer itself is written only after the
    // question is answered with yes.
    DrawVectorFile(kMillingPathPassesOut, kRopCopy, CurrentLayerColor(), 0);
    bool take = false;
    AskMessage(kMsgMillingPathTakeOffset, take);
    if (!take) return false;
    return MillingPathAppend(kMillingPathPassesOut);
}

bool OffsetFramePathToLayer(u8 flags, f32 d) {
    // The clearing bit takes precedence: with it set, the source bit is not looked at.
    if ((flags & kOffsetFrameClearing) != 0) return MillingPathFrameClearing(d);
    // The corrected path is left in VekAR10.TMP.
    if (!MillingPathCorrected(d, kMillingPathRoundLimit)) return false;
    // The source goes in only after the correction has succeeded, and ahead of the path.
    if ((flags & kOffsetFrameWithSource) != 0) MillingPathAppend(kCamInputFile);
    return MillingPathAppend(kMillingPathPassesOut);
}

// The result says whether the screen should be redrawn, not whether a path was made: kinds 1 and 6
// append records and still return false. RunMillingPath therefore judges by the layer's record
// count.
bool MakeMillingPath(const TCamCycleParams& p) {
    const f32 d = p.allowance;
    switch (p.millingPathKind) {
    case 1: MillingPathAppend(kCamInputFile); return false;
    case 2: return OffsetFramePathToLayer(kOffsetFramePathFlags, d);
    case 3: return MillingPathConcentric(p);
    case 4: return MillingPathRounded(d);
    case 5: return CornerOffsetPathToLayer(d);
    case 6: MillingPathOutline(d); return false;
    case 7: InlayOffsetToLayer(d); return true;
    case 8:
        RoundContourCorners(kCamInputFile, 10.0f, d);
        CountCurrentLayerRecords();
        return true;
    default: return false;
    }
}

void MillingPathCommand() {
    CamError = 0;
    // Fewer than two records give nothing to mill, and the command ends without a question.
    if (FileRecordCount(kCamInputFile) <= 1) return;
    if (!ConfirmDataCleanup(kCamInputFile, kSelectionWorkColour, kCleanupFlagsMilling)) return;
    TCamCycleParams params{};
    TToolRecord tool{};
    u8 result = 0;
    MillingPathDialog(params, tool, result);
    if (result != kMillingAccepted) return;
    RunMillingPath(params, tool);
}

void RunMillingPath(const TCamCycleParams& params, const TToolRecord& tool) {
    // Saved before the layer or the selection is changed, so that one undo covers the path, the
    // block and the handling of the source.
    SaveUndoState(kUndoSelection | kUndoAllLayers);
    const u8 remembered = CurrentLayer;
    const i16 target = i16(std::clamp<int>(params.targetLayer, 0, kMaxLayers - 1));
    // The builders write to CurrentLayerFile(), so this switch is what sends the path to the
    // target. The function has no return before the old layer is put back, and any added exit
    // would have to restore it too.
    CurrentLayer = u8(target);
    const i16 kind = params.millingPathKind;
    const bool pathComing = MillingPathKindBuilt(kind) &&
                            (kind != 3 || ConcentricPassCount(params.secondDistance, params.allowance) > 0);
    // A block needs a real slot as well as a kind that can give a path; the dialog passes slot -1
    // when the path is not to be stored with its tool.
    const bool block = params.storeWithTool == 'J' && params.toolSlot >= 0 && pathComing;
    TPathHeader header{};
    i32 start = -1, end = -1;
    if (block) {
        CreateFileIfMissing(CurrentLayerFile());
        i32 channel = 0;
        OpenChannel(CurrentLayerFile(), 1, channel, 2);
        if (channel != 0) {
            SeekChannelEnd(channel);
            BeginPathBlock(u16(target), channel, tool, kMillingPathHeaderValue, header, start, end);
            // Closed before the builders run, since they open the same layer file themselves to
            // append behind the header.
            CloseChannel(channel);
        }
    }
    TExtent2D extent{};
    // Taken from the source contours, not from the finished path, and handed to EndPathBlock
    // below.
    FileExtentBusy(kCamInputFile, true, extent);
    const bool redraw = MakeMillingPath(params);
    CamError = 0;
    // A path refused on the way (a cornered offset not taken, a failed
    // correction) leaves no block behind: an empty one would export as a
    // tool change without a cut.
    if (block && start >= 0 && FileRecordCount(CurrentLayerFile()) <= start + kPathHeaderRecords) {
        std::vector<TVectorRecord> kept = ReadWholeFile(CurrentLayerFile());
        // With start at 40 the first 40 records are kept and the header behind them is dropped.
        // The minimum keeps resize from adding blank records if the file is shorter.
        kept.resize(std::min(kept.size(), std::size_t(start)));
        CreateEmptyFile(CurrentLayerFile());
        if (!kept.empty()) WriteRecordsAside(CurrentLayerFile(), i32(sizeof(TVectorRecord)), kept.data(), i64(kept.size()), true);
        // Tells the closing step below that no block is open any more.
        start = -1;
    }
    i32 channel = 0;
    // Opened even without a block, because the target's entry in LayerRecordCounts has to match
    // the file after the builders and a possible cut.
    OpenChannel(CurrentLayerFile(), 1, channel, 2);
    if (channel != 0) {
        if (block && start >= 0) {
            SeekChannelEnd(channel);
            EndPathBlock(channel, extent, header, start, ChannelRecordCount(channel));
        }
        LayerRecordCounts[target] = ChannelRecordCount(channel);
        CloseChannel(channel);
    }
    CurrentLayer = remembered;
    // Only 'N' keeps the source contours, by merging the selection back; any other answer draws
    // them in grey and clears the selection.
    if (params.deleteSource == 'N') {
        MergeSelection();
    } else {
        DrawVectorFile(kCamInputFile, kRopCopy, kGrey, 0);
        ClearSelection();
    }
    if (redraw) RedrawScreen(2);
}

}  // namespace quor
