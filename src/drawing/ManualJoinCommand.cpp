/*
 * Runs the joining view on the current layer, from preparing the file to putting it back.
 * ManualJoinCommand merges the selection, saves an undo level, takes the path header off, and
 * hands over to the menu loop, which edits the file and repaints after most rows. Both the overlay
 * and the contour display read the region groups from kNearestFile, so SortLayerNearest has to run
 * for a reference layer before it is drawn. CamError is shared with the called commands and is
 * cleared before the overlay, which stops at any error left in it.
 */
#include "drawing/ManualJoinCommand.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycles/CornerEditCommands.h"
#include "drawing/ClosedAreas.h"
#include "drawing/ContourEditCommands.h"
#include "drawing/ContourOrder.h"
#include "drawing/ManualJoin.h"
#include "drawing/PathHeaderStrip.h"
#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/RamFile.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Backend.h"
#include "toolpath/CamErrors.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolProfilePanel.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// The groups of the region overlay pass through this file, never through
// the selection file that the edit rows merge into the layer.
constexpr const char* kJoinGroupScratch = "VekARJ.TMP";
constexpr i16 kJoinReferenceColour = 8;
constexpr i16 kJoinPanColour = 12;
constexpr i16 kJoinStartColour = 2, kJoinEndColour = 4;
constexpr u16 kJoinDotPattern = 0x7777;
constexpr u16 kMsgManualJoinEmptyLayer = 42;
// The tool window: 12 rows from 16 pixels below the view's top.
constexpr i16 kJoinToolRows = 12, kJoinToolHeight = 191, kJoinToolGap = 16;
// A layer picked as reference holds more than this many records.
constexpr i32 kJoinPickedMinRecords = 4;
// A quick test on the file size that spares reading the records of layers too short to matter.
constexpr i64 kJoinInitialMinBytes = 14;
constexpr i16 kJoinStateEdit = 1, kJoinStateSetting = 33, kJoinStateView = 65;

std::string JoinText(u16 n) { return MessageText(i16(n), -39); }

// A layer whose file cannot be read counts as unusable, the same as one with refused record kinds.
bool JoinReferenceUsable(int layer, i32 minRecords) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(LayerTmpName(layer), recs)) return false;
    return ReferenceRecordsUsable(recs, minRecords);
}

std::string JoinModeLabel(u8 mode) {
    if (mode == kJoinArrowsAlong) return "Pos.";
    return JoinText(mode == kJoinEndArrows ? kMsgManualJoinEndArrows : kMsgManualJoinMarkersOnly);
}

// The borders are excluded: a point exactly on the view's edge gets no marker.
bool JoinPixelInView(i32 x, i32 y) { return x > ViewLeft && x < ViewRight && y > ViewTop && y < ViewBottom; }

// Reads only the second point of the step; the plan sets both points alike for marks. The colours
// come from the constants here, not from the step. Sizes are in pixels, so markers do not grow
// with the zoom.
void JoinMarker(const TJoinOp& o) {
    i32 x = 0, y = 0;
    WorldToScreen32(o.x2, o.y2, x, y);
    if (!JoinPixelInView(x, y)) return;
    if (o.kind == TJoinOpKind::StartMark) {
        GdiFillRect(x - 4, y - 4, x + 5, y + 5, ColorCodeToRgb(kJoinStartColour));
        return;
    }
    const gfx::Point tri[3] = {{x, y - 4}, {x - 4, y + 3}, {x + 4, y + 3}};
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, kJoinEndColour);
    GdiPolygon(3, tri);
}

void JoinArrow(const TJoinOp& o, f64 size) {
    f64 l[6];
    // A segment of zero length has no direction, so it gets no arrow.
    if (!JoinArrowLines(o.x1, o.y1, o.x2, o.y2, size, l)) return;
    SetDrawMode(kRopCopy, o.colour);
    ViewMoveTo(f32(l[0]), f32(l[1]));
    ViewLineTo(f32(l[2]), f32(l[3]));
    ViewLineTo(f32(l[4]), f32(l[5]));
}

// The zoom comes first because the fill step, arrow spacing and arrow size are derived from the
// view's scale and extent. The background then clears the old picture, and the contours go last so
// that the region fills do not cover them. The second reset keeps an overlay error from reaching
// the next command.
void JoinRedraw(const TExtent2D& view, const std::string& file, u8 mode, i16 reference) {
    HideMouseCursor();
    ZoomToBox(GrownJoinExtent(view));
    DrawViewBackground();
    CamError = 0;
    DrawRegionOverlay(reference);
    CamError = 0;
    DrawContourOrderView(file, mode, reference);
}

// The reference layer: a layer other than the current one, picked in the
// layer chooser, holding more than 3 contour records.
void ChooseJoinReference(i16& reference) {
    // Works on a copy, so a cancelled or refused pick leaves the caller's reference as it was,
    // still matching the groups sorted earlier.
    i16 layer = reference;
    if (!PickLayer(layer)) return;
    if (layer == i16(CurrentLayer) || !JoinReferenceUsable(layer, kJoinPickedMinRecords)) {
        ShowInfo(JoinText(kMsgManualJoinNoContours));
        return;
    }
    reference = layer;
    // The sort has to come before the overlay, which takes its groups from the sorted file and not
    // from the layer.
    SortLayerNearest(reference, true);
    CamError = 0;
    DrawRegionOverlay(reference);
}

// The view window dragged: its outline with both diagonals follows the
// mouse in XOR; false for the right button.
bool JoinPan(TExtent2D& view) {
    // The click that chose the menu row must be let go first, or it would count as the start of
    // the drag.
    WaitMouseRelease();
    ButtonCode = 0;
    while (ButtonCode == 0 && ActiveBackend()) TrackViewCursor();
    // A zero code here means the backend ended during the wait, which is handled like the right
    // button.
    if (ButtonCode == 0 || (ButtonCode & 4)) {
        WaitMouseRelease();
        return false;
    }
    const f32 x0 = ViewOriginX, y0 = ViewOriginY, x1 = ViewMaxX, y1 = ViewMaxY;
    const TVectorRecord anchor = CursorRec;
    f32 dx = 0, dy = 0;
    // Drawing the same outline twice in XOR restores the picture. It reads dx and dy by reference,
    // so the erasing call has to come before they change and the drawing call after.
    auto outline = [&]() {
        HideMouseCursor();
        SetDrawMode(kRopXor, kJoinPanColour);
        ViewMoveTo(x0 + dx, y0 + dy);
        ViewLineTo(x1 + dx, y0 + dy);
        ViewLineTo(x1 + dx, y1 + dy);
        ViewLineTo(x0 + dx, y1 + dy);
        ViewLineTo(x0 + dx, y0 + dy);
        ViewLineTo(x1 + dx, y1 + dy);
        ViewMoveTo(x1 + dx, y0 + dy);
        ViewLineTo(x0 + dx, y1 + dy);
        CopyPenMode();
    };
    outline();
    while (ButtonCode != 0 && ActiveBackend()) {
        TrackViewCursor();
        const f32 nx = CursorRec.x - anchor.x, ny = CursorRec.y - anchor.y;
        // Without this, a mouse at rest would have its outline erased and redrawn on each pass.
        if (nx == dx && ny == dy) continue;
        outline();
        dx = nx;
        dy = ny;
        outline();
    }
    // Takes the last outline off the screen; the number of calls must stay even.
    outline();
    // The picture follows the mouse, so the window moves the opposite way: dragging 10 to the
    // right turns 0..100 into -10..90.
    view = MakeBox(x0 - dx, y0 - dy, x1 - dx, y1 - dy);
    return true;
}

}  // namespace

// The caller refills the menu before each run, because two captions show the current reference and
// mode. With a tool window the list starts 16 + 192 = 208 pixels below the view's top, just under
// the window, which ends at 16 + 191 = 207.
void FillManualJoinMenu(TMenuList& m, i16 reference, u8 mode, bool toolWindow) {
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(ViewTop + kJoinToolGap + (toolWindow ? kJoinToolRows * 16 : 0));
    m.DimScreen = 0;
    m.Title = JoinText(kMsgManualJoinTitle);
    // The three tables run in parallel, and their order is tied to the switch in ManualJoinMenu:
    // entry k is handled there as case k + 1. A row moved here has to move there too.
    const u16 rows[9] = {kMsgManualJoinEnds,    kMsgManualJoinInsertPoints, kMsgManualJoinDeleteVector, kMsgManualJoinReference, kMsgManualJoinDisplay,
                         kMsgManualJoinNormalView, kMsgManualJoinZoomIn,    kMsgManualJoinZoomOut,      kMsgManualJoinPan};
    const char* keys[9] = {"StreVerbind", "POSEINFU",   "VektLoesch",  "LayerNummer", "MarkStPkt",
                           "GrafikNorm",  "GrafikZoomP", "GrafikZoomM", "HANDVERSCH"};
    const i16 states[9] = {kJoinStateEdit,    kJoinStateEdit, kJoinStateEdit, kJoinStateSetting, kJoinStateSetting,
                           kJoinStateView,    kJoinStateView, kJoinStateView, kJoinStateView};
    for (std::size_t k = 0; k < 9; ++k) {
        std::string caption = JoinText(rows[k]);
        if (k == 3) caption += " " + std::to_string(reference);
        if (k == 4) caption += " " + JoinModeLabel(mode);
        m.Captions[k] = caption;
        m.Keywords[k] = keys[k];
        m.States[k] = states[k];
    }
}

namespace {

// Row 2: points inserted until the user cancels; a cancel is no error,
// any other code is reported.
void JoinInsertPoints() {
    do InsertPointCommand();
    while (CamError == 0 && ActiveBackend());
    if (CamError == 1) CamError = 0;
    else if (CamError != 0) ReportCamError();
}

}  // namespace

// Takes the lowest-numbered layer other than the current one that passes, or -1. One record is
// enough here, while a layer picked by hand needs four.
i16 InitialReferenceLayer() {
    for (int n = 0; n <= int(LayerCount); ++n) {
        if (n == int(CurrentLayer)) continue;
        if (FileSizeOf(LayerTmpName(n)) < kJoinInitialMinBytes) continue;
        if (JoinReferenceUsable(n, 1)) return i16(n);
    }
    return -1;
}

// Fills each region group in its own colour, then draws the reference layer's outlines on top. A
// negative layer means no reference and draws nothing.
void DrawRegionOverlay(i16 referenceLayer) {
    if (referenceLayer < 0) return;
    const TRegionGroups groups = LoadRegionGroups(kNearestFile);
    // One pixel expressed in drawing units, so that fill lines lie one pixel row apart: a scale of
    // 10 gives 0.1. The fallback avoids dividing by zero before a scale is set.
    const f32 step = ViewScaleY > 0 ? 1.0f / ViewScaleY : 0.1f;
    i32 k = 0;
    for (const TRegionGroup& g : groups) {
        if (CamError != 0) break;
        const i16 colour = RegionFillColour(k++);
        // The contour collector takes a file name, so each group is written out first. A failed
        // write ends the fills before the RAM file is set up, so there is nothing to free.
        if (!WriteRecordsAside(kJoinGroupScratch, i32(sizeof(TVectorRecord)), g.records.data(), i64(g.records.size()),
                               false))
            break;
        TRamFile ram;
        RamFileInit(ram);
        bool error = false;
        CollectClosedContours(error, kJoinGroupScratch, ram, colour, colour);
        // This error flag belongs to one group: a group whose contours cannot be collected goes
        // unfilled and the loop carries on, unless CamError was set as well.
        if (!error) {
            f64 sum = 0;
            ScanlineFill(error, ram, colour, sum, false, step);
        }
        RamFileFree(ram);
    }
    // Empties the scratch file after the loop, also when the loop was left early.
    WriteRecordsAside(kJoinGroupScratch, i32(sizeof(TVectorRecord)), nullptr, 0, false);
    if (CamError == 0) DrawVectorFile(LayerTmpName(referenceLayer), kRopCopy, kJoinReferenceColour, 0);
    CopyPenMode();
}

// Plans the whole display first and then paints the steps in order. A file that cannot be read
// leaves the screen as it is.
void DrawContourOrderView(const std::string& file, u8 mode, i16 referenceLayer) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(file, recs)) return;
    TJoinViewSettings s;
    s.mode = mode;
    s.pixel = ViewScaleY > 0 ? 1.0 / ViewScaleY : 0.1;
    s.reference = referenceLayer >= 0;
    // Without a reference the sorted file is not read, since its groups would not belong to this
    // view.
    const TRegionGroups groups = s.reference ? LoadRegionGroups(kNearestFile) : TRegionGroups{};
    const std::vector<TJoinOp> ops = PlanContourOrderView(recs, groups, s);
    // Tied to the view height, so arrows look the same size at every zoom: a view 80 high gives
    // 0.5, and an arrow twice that long.
    const f64 arrowSize = f64(ViewMaxY - ViewOriginY) / 160.0;
    HideMouseCursor();
    for (const TJoinOp& o : ops) {
        switch (o.kind) {
            case TJoinOpKind::Segment:
                SetDrawMode(kRopCopy, o.colour);
                ViewMoveTo(o.x1, o.y1);
                ViewLineTo(o.x2, o.y2);
                break;
            case TJoinOpKind::Dotted:
                SetLineStyle(1, kJoinDotPattern, 1);
                SetDrawMode(kRopCopy, o.colour);
                ViewMoveTo(o.x1, o.y1);
                ViewLineTo(o.x2, o.y2);
                // Back to a solid line at once, or the segments that follow would come out dotted.
                SetLineStyle(0, 0xFFFF, 1);
                break;
            case TJoinOpKind::Arrow:
                JoinArrow(o, arrowSize);
                break;
            // Start and end marks both land here; JoinMarker tells them apart.
            default:
                JoinMarker(o);
                break;
        }
    }
    SetLineStyle(0, 0xFFFF, 1);
    CopyPenMode();
}

// Loops until the menu returns 0 or the backend ends. The view and the reference layer are changed
// in place, so the caller sees the last choice. The loop is left only by break, because the two
// record checks have to be put back after it.
void ManualJoinMenu(TExtent2D& view, const std::string& file, i16& referenceLayer, bool toolWindow) {
    // Edit commands would offer to strip arc and path records first: the
    // view keeps them off while it runs.
    const u8 checkPaths = CheckPathRecords, check3D = Check3DRecords;
    CheckPathRecords = 0;
    Check3DRecords = 0;
    u8 mode = kJoinEndArrows;
    JoinRedraw(view, file, mode, referenceLayer);
    for (;;) {
        TMenuList m;
        FillManualJoinMenu(m, referenceLayer, mode, toolWindow);
        RunMenuList(m);
        if (m.Result == 0 || !ActiveBackend()) break;
        // A row repaints everything unless it says otherwise, so a cancelled zoom or pan also
        // restores a clean picture from the unchanged view.
        bool redraw = true;
        switch (m.Result) {
            case 1:
                JoinContourEnds();
                break;
            case 2:
                JoinInsertPoints();
                redraw = false;
                break;
            case 3:
                DeleteSegmentCommand();
                // Draws the contours over the present picture, without clearing it or filling the
                // regions again.
                DrawContourOrderView(file, mode, referenceLayer);
                redraw = false;
                break;
            case 4:
                ChooseJoinReference(referenceLayer);
                break;
            case 5:
                mode = NextJoinDisplayMode(mode);
                break;
            case 6:
                view = LayoutLimits;
                break;
            case 7: {
                TExtent2D box{};
                bool ok = false;
                InputRectangle(box, ok);
                // The two corners can be given in any order, so they are sorted into minimum and
                // maximum. On cancel the view stays as it was.
                if (ok) {
                    // Packed fields: copied before comparing.
                    const f32 ax = box.min.x, ay = box.min.y, bx = box.max.x, by = box.max.y;
                    view = MakeBox(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
                }
                break;
            }
            case 8:
                // Starts from the window now on screen, which already includes the margin added by
                // JoinRedraw.
                view = ZoomedOutJoinExtent(ViewOriginX, ViewOriginY, ViewMaxX, ViewMaxY);
                break;
            case 9:
                // The result is not needed: a cancelled pan leaves view unchanged.
                JoinPan(view);
                break;
            default:
                redraw = false;
                break;
        }
        // The edit rows can change how many records the layer has, so the count is renewed after
        // every row.
        CountCurrentLayerRecords();
        if (redraw) JoinRedraw(view, file, mode, referenceLayer);
    }
    CheckPathRecords = checkPaths;
    Check3DRecords = check3D;
}

void ManualJoinCommand() {
    const std::string file = CurrentLayerFile();
    // Merging comes before the count, so that a layer whose records all sit in the selection is
    // not taken for empty.
    MergeSelectionInto(file);
    CountCurrentLayerRecords();
    if (LayerRecordCounts[CurrentLayer] < 1) {
        ShowErrorNumber(kMsgManualJoinEmptyLayer);
        return;
    }
    if (HasArcRecords(file) &&
        !AskQuestion(JoinText(kMsgManualJoinArcsTitle) + "\r\n" + JoinText(kMsgManualJoinArcsFound) + "\r\n" +
                     JoinText(kMsgManualJoinArcsContinue))) {
        RedrawScreen(2);
        return;
    }
    // Saved before the header comes off, so an undo to this level brings back the layer with its
    // header. The mark taken next identifies the level for the clean-up at the end.
    SaveUndoState(kUndoCurrentLayer);
    const u64 ownLevel = NewestUndoLevelMark();
    TStrippedHeader kept;
    i32 headers = 0;
    if (!StripPathHeader(file, kept, headers)) {
        ShowErrorNumber(kMsgFileWriteError);
        return;
    }
    if (headers > 1) {
        ShowInfo(std::to_string(headers) + " " + JoinText(kMsgManualJoinHeaders) + "\r\n" + JoinText(kMsgManualJoinHeaders2) +
                 "\r\n" + JoinText(kMsgManualJoinHeaders3));
        return;
    }
    // From here on the flag also means that a header was taken off: it decides whether the window
    // is closed, the header restored and the undo levels dropped.
    const bool toolWindow = headers == 1;
    TScreenWindow w;
    if (!toolWindow) {
        ShowInfo(JoinText(kMsgManualJoinNoHeader));
    } else {
        w.left = RightColumnLeft;
        w.right = ScreenWidth;
        w.top = i16(ViewTop + kJoinToolGap);
        w.bottom = i16(w.top + kJoinToolHeight);
        w.rows = kJoinToolRows;
        OpenScreenWindow(w);
        DrawScreenWindowFrame(w, JoinText(kMsgManualJoinToolWindow));
        DrawToolProfile(w.left + 4, w.top + 28, w.right - 4, 0, kept.tool, w.bottom - 4);
    }
    CountCurrentLayerRecords();
    i16 reference = InitialReferenceLayer();
    // The menu draws the overlay on entry, so the groups must be sorted by now. An error from the
    // sort is cleared so that the view still opens.
    if (reference >= 0) SortLayerNearest(reference, true);
    CamError = 0;
    TExtent2D view = LayoutLimits;
    ManualJoinMenu(view, file, reference, toolWindow);
    if (toolWindow) {
        // The header goes back before the final count and redraw, so both work on the complete
        // layer.
        RestorePathHeader(file, kept);
        CloseScreenWindow(w);
        // The edit rows saved levels of the layer without its header: an
        // undo to one of them would lose the header. The view's own level
        // stays the newest.
        DropUndoLevelsAbove(ownLevel);
    }
    CountCurrentLayerRecords();
    RedrawScreen(2);
}

}  // namespace quor
