/*
 * Repaints the view from the work files and carries out the commands that draw over it. A
 * command's redraw first lets ChooseRedrawMode replace its mode with a background mode and set the
 * palette, then zooms, and ends in RedrawWithMode, which draws the work area, the content for the
 * mode, the selection and the direction arrows. The painters share CamError as the abort flag, and
 * TKeepPendingError shields a code that was set before the drawing began. ViewKind remembers the
 * last mode so that ViewRedrawHook can paint the same view again without zooming.
 */
#include "drawing/RedrawCommands.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "drawing/DrawingServices.h"
#include "drawing/Redraw.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/TrackDisplayCommands.h"
#include "fonts/TextLineLayout.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/SmallHelpers.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "foundation/view/WindowTitle.h"
#include "relief/ReliefDisplay.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "toolpath/CrossingMarksRecord.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr u8 kFileFlag = 64;         // added for the given file and the selection
// Already includes kFileFlag (64 + 8), so FileInGrey has no need to add it.
constexpr u8 kGreyFileFlags = 72;
constexpr i16 kRedrawMarkColour = 13;
constexpr i16 kHelpLineColour = 1;
constexpr f64 kArrowGapPx = 5.0;

std::string InWorkDir(const char* name) { return WorkDir + name; }

void FileInLayerColour(const std::string& file, u8 flags) {
    DrawVectorFile(file, kRopCopy, CurrentLayerColor(), flags | kFileFlag);
}

void FileInGrey(const std::string& file) {
    DrawVectorFile(file, kRopCopy, i16(ContrastGreyColor(ViewBackColor)), kGreyFileFlags);
}

// Mode bit 7 has to be honoured here as well, because the relief modes paint the work area as part
// of their content and not just at the start of RedrawWithMode.
void WorkAreaWithoutOutline(u8 mode) {
    if (!(mode & kModeNoBackground)) DrawWorkArea(false);
}

// Outline of the working relief, the relief, the stored help lines and the
// work area without the plate outline.
void ReliefSet(u8 mode) {
    DrawingServices.drawReliefOutline();
    DrawingServices.drawRelief();
    DrawStoredHelpLines();
    WorkAreaWithoutOutline(mode);
}

void DrawingContent(u8 flags) {
    DrawViewContent(flags);
    DrawingServices.drawFilledLayers();
}

void TrackThenGrey(const std::string& file) {
    DrawLayerTrack(file, kTrackLayerTool, CurrentLayerColor());
    // An abort during the slow track display also cancels the grey file, so Esc ends the whole
    // picture and not just its first half.
    if (!DrawingAborted()) FileInGrey(file);
}

// Painters run from back to front, so the order of the calls within a case decides what covers
// what. Modes without a case, such as 6, 23 and 127, draw no content here; the selection is still
// added by RedrawWithMode.
void PaintByMode(const std::string& file, u8 mode, u8 flags) {
    switch (mode & 0x7F) {
    case 0: DrawLayers(flags); break;
    case 1: case 11: case 20: FileInLayerColour(file, flags); break;
    case 2: DrawingContent(flags); break;
    case 3:
        DrawWLayerFiles();
        FileInGrey(file);
        DrawCrossingMarks();
        break;
    case 4:
        DrawWLayerTracks();
        // DrawWLayerTracks has its own error guard, but with no code pending on entry that guard
        // leaves an abort set, so the test here still sees it.
        if (!DrawingAborted()) FileInGrey(file);
        break;
    case 5:
        DrawingServices.drawReliefPicture(InWorkDir(kReliefFile));
        DrawingContent(flags);
        break;
    case 7: ReliefSet(mode); break;
    case 8: DrawingServices.drawReliefSlope(); break;
    case 9:
        DrawingServices.drawRelief();
        FileInLayerColour(file, flags);
        break;
    case 10:
        DrawWLayerFiles();
        FileInGrey(file);
        break;
    case 12:
        DrawingServices.drawScanRaster();
        DrawingContent(flags);
        break;
    case 13: TrackThenGrey(file); break;
    case 14:
        DrawingServices.drawReliefPicture(InWorkDir(kPictureFile));
        DrawingContent(flags);
        break;
    case 15:
        ReliefSet(mode);
        DrawWLayerFiles();
        FileInGrey(file);
        break;
    case 16:
        ReliefSet(mode);
        FileInLayerColour(file, flags);
        break;
    case 17:
        DrawingServices.drawReliefOutline();
        DrawingServices.drawRelief();
        DrawingServices.drawReliefOutline();
        WorkAreaWithoutOutline(mode);
        break;
    case 18: DrawingServices.drawRelief(); break;
    case 21:
        DrawStoredHelpLines();
        DrawGridDots();
        FileInLayerColour(file, flags);
        break;
    case 22:
        DrawStoredHelpLines();
        DrawGridDots();
        TrackThenGrey(file);
        break;
    // Unlike the other modes that draw the given file, this one removes flag 64 instead of adding
    // it, so the file is drawn with the plain layer flags.
    case 24: DrawVectorFile(file, kRopCopy, CurrentLayerColor(), flags & u8(~kFileFlag)); break;
    case 25:
        DrawingServices.drawReliefOutline();
        DrawingServices.drawRelief();
        DrawStoredHelpLines();
        DrawCrossingMarks();
        DrawLayers(flags);
        break;
    default: break;
    }
}

bool ShowsDirections(u8 kind) { return kind == 2 || kind == 5 || kind == 12 || kind == 14 || kind == 25; }

// A GDI line leaves out its end point, so a line to x + 1 sets the one pixel at x.
void Pixel(i32 x, i32 y) { GdiLine(x, y, x + 1, y); }

// The arrow head at p for the segment from q: back 2c along it, c to
// either side; lines from one side to the point and on to the other side.
void ArrowHead(const TVectorRecord& q, const TVectorRecord& p, f64 c) {
    // With q at (0, 0), p at (10, 0) and c = 1, the base point is (8, 0) and the sides are (8, 1)
    // and (8, -1). The sides are worked out in world units and then converted, so the head scales
    // with the view.
    const f64 dx = f64(p.x) - f64(q.x), dy = f64(p.y) - f64(q.y);
    const f64 len = std::sqrt(dx * dx + dy * dy);
    // Two equal points have no direction, and dividing by their distance would fail; no arrow is
    // drawn for them.
    if (!(len > 0.0)) return;
    const f64 ux = dx / len, uy = dy / len;
    const f64 bx = f64(p.x) - 2.0 * c * ux, by = f64(p.y) - 2.0 * c * uy;
    i32 ax, ay, px, py, zx, zy;
    WorldToScreen32(f32(bx - c * uy), f32(by + c * ux), ax, ay);
    WorldToScreen32(p.x, p.y, px, py);
    WorldToScreen32(f32(bx + c * uy), f32(by - c * ux), zx, zy);
    GdiLine(ax, ay, px, py);
    GdiLine(px, py, zx, zy);
    // The second line stops short of its last pixel, so it is set on its own. The first line's
    // missing end is covered by the start of the second.
    Pixel(zx, zy);
}

// Points exactly on the edge of the window count as outside and get no arrow or dot.
bool RedrawStrictlyInside(const TVectorRecord& r) {
    return r.x > ViewOriginX && r.x < ViewMaxX && r.y > ViewOriginY && r.y < ViewMaxY;
}

}  // namespace

TExtent2D VisibleWindow() { return MakeBox(ViewOriginX, ViewOriginY, ViewMaxX, ViewMaxY); }

TExtent2D CurrentViewWindow() { return ViewWindowSet ? ViewBox : LayoutLimits; }

// ---- Redraws ------------------------------------------------------------------------------

void RedrawWithMode(const std::string& file, u8 mode, u8 flags) {
    // The whole redraw runs with CamError as its abort flag; a code the
    // command left comes back at the end.
    TKeepPendingError keep;
    const u8 kind = mode & 0x7F;
    HideMouseCursor();
    if (!(mode & kModeNoBackground)) {
        // Modes 7 and 25 are left out because their content brings its own background or none;
        // mode 7 draws the work area at the end of ReliefSet. The modes in the first group get a
        // frame and no plate outline.
        switch (kind) {
        case 3: case 4: case 8: case 10: case 11: case 15: case 16:
            DrawWorkAreaFrame();
            DrawWorkArea(false);
            break;
        case 7: case 18: case 23: case 25: case 127: break;
        default: DrawWorkArea(true); break;
        }
    }
    const bool restoreToolBar = !(flags & 0x80);
    const u8 drawFlags = flags & 0x7F;
    // Stored without bit 7, so a later repaint through ViewRedrawHook draws the work area even if
    // this redraw was asked to leave it out.
    ViewKind = kind;
    PaintByMode(file, mode, drawFlags);
    // Drawn after the content so that the selection lies on top of the layer it came from. Its
    // handles are now painted over, hence the refresh mark.
    if (SelectionPresent) {
        DrawVectorFile(InWorkDir(kSelectionFile), kRopCopy, kSelectionColour, drawFlags | kFileFlag);
        GripsNeedRefresh = 1;
    }
    // The arrows belong to the current layer, so hiding that layer also hides the arrows of the
    // selection.
    if (ShowsDirections(kind) && (ViewOptions & kShowDirections) && LayerVisible[CurrentLayer]) {
        ShowContourDirections(CurrentLayerFile(), false);
        if (SelectionPresent) ShowContourDirections(InWorkDir(kSelectionFile), false);
    }
    ResetViewPort();
    CopyPenMode();
    if (restoreToolBar) RestoreToolBar();
}

void RedrawView(const std::string& file, const TExtent2D& window, u8 mode) {
    const u8 flags = RecordZeroDrawFlags();
    // The zoom must come before the drawing, since the painters convert world points with the
    // view's current scale and origin.
    ZoomToBox(window);
    RedrawWithMode(file, mode, flags);
    ViewWindowSet = 1;
}

void Redraw(const std::string& file, u8 mode) {
    // Before the first redraw there is no chosen window to return to. RedrawView shows the layout
    // limits and sets ViewWindowSet, so later calls take the path below.
    if (!ViewWindowSet) {
        RedrawView(file, LayoutLimits, mode);
        return;
    }
    const u8 flags = RecordZeroDrawFlags();
    ZoomToBox(ViewBox);
    RedrawWithMode(file, mode, flags);
}

void RedrawScreen(i16 mode) {
    u8 m = u8(mode);
    // RedrawWithView chooses the mode itself, so the choice is made once on either path. Only the
    // low byte of the mode is used.
    if (!ViewWindowSet) {
        RedrawWithView(LayoutLimits, m);
        return;
    }
    ChooseRedrawMode(m);
    Redraw(std::string(), m);
}

void RedrawWithView(const TExtent2D& window, i16 mode) {
    u8 m = u8(mode);
    ChooseRedrawMode(m);
    RedrawView(std::string(), window, m);
}

void RedrawDefault() { Redraw(std::string(), kModeReliefSet); }

void ViewRedrawHook() {
    // Bit 7 keeps the tool bar from being restored. No zoom happens here, so the view keeps its
    // window and scale.
    const u8 flags = RecordZeroDrawFlags() | 0x80;
    switch (ViewKind) {
    // ViewKind holds a mode but no file name, so the modes that show a work file are tied to the
    // fixed file each one uses.
    case 3: RedrawWithMode(InWorkDir(kWLayerBackFile), 3, flags); break;
    case 10: case 11: RedrawWithMode(InWorkDir(kScratchFile), ViewKind, flags); break;
    // Mode 23 paints no content of its own, so the drawing is shown instead. RedrawWithMode then
    // sets ViewKind to 2, and later repaints take the default branch.
    case 23: RedrawWithMode(std::string(), kModeDrawing, flags); break;
    case 6: ShellServices.redrawGlyphView(); break;
    // RedrawWithMode stores at most 127, so these two values are set elsewhere; the hook leaves
    // such views alone.
    case 253: case 254: break;
    default: RedrawWithMode(std::string(), ViewKind, flags); break;
    }
}

void ChooseRedrawMode(u8& mode) {
    // The relief workspace's view draws the working relief itself: no
    // background of the drawing's views takes its place (a paint of the
    // window inside the workspace redraws the relief).
    if ((mode & 0x7F) == kModeReliefSet) return;
    const TBackground background = ChooseBackground(ViewOptions, FindBackgroundFiles(PaletteEntryCount));
    switch (background) {
    case TBackground::Relief: {
        // The buffer reaches just as far as the display mode byte. That byte decides between the
        // contrast ramp for a lit relief and the plain grey ramp.
        u8 record[kReliefDisplayModeByte + 1] = {};
        ReadParamRecord(kReliefDisplayRecord, record, i32(sizeof record));
        if (record[kReliefDisplayModeByte] == kReliefModeLit) ApplyContrastRamp();
        else GreyRamp();
        BackgroundPaletteState = kBackgroundPaletteInUse;
        break;
    }
    case TBackground::Picture:
        GreyRamp();
        BackgroundPaletteState = kBackgroundPaletteInUse;
        break;
    // No grey ramp is applied for the scan, but the state is still set, so the palette layout is
    // applied again once no background is left.
    case TBackground::Scan: BackgroundPaletteState = kBackgroundPaletteInUse; break;
    case TBackground::None:
        // The view colours of record 3 come back after a background palette.
        if (BackgroundPaletteState != 0) ApplyPaletteLayout();
        BackgroundPaletteState = 0;
        break;
    }
    // With a background, the requested mode is replaced completely: 0x82 becomes 5 for a relief.
    // Without one it becomes 2.
    mode = BackgroundMode(mode, background);
}

// ---- Painters -----------------------------------------------------------------------------

void DrawLayers(u8 flags) {
    HideMouseCursor();
    DrawGridDots();
    // The guard clears a pending code first; otherwise the abort test below would take it for an
    // Esc and skip the current layer. Its destructor also runs on the early return for the W-layer
    // files.
    TKeepPendingError keep;
    if (flags & 1) {
        DrawWLayerFiles();
        return;
    }
    DrawOtherLayers(flags);
    // The current layer comes last so that it lies above the others where they cross.
    if (!DrawingAborted()) DrawCurrentLayer(flags);
}

void DrawOtherLayers(u8 flags) {
    const int current = CurrentLayer;
    // LayerCount is itself a valid layer number, hence the <=; the second test keeps n inside the
    // layer tables.
    for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) {
        if (n == current || LayerRecordCounts[n] <= 0 || !LayerVisible[n]) continue;
        DrawVectorFile(LayerTmpName(n), kRopCopy, LayerColor(i16(n)), flags);
        if (DrawingAborted()) return;
    }
}

void DrawCurrentLayer(u8 flags) {
    const int current = CurrentLayer;
    // The range test must come first, since the two table lookups after it use the number as an
    // index.
    if (current >= 0 && current < kMaxLayers && LayerRecordCounts[current] > 0 && LayerVisible[current])
        DrawVectorFile(LayerTmpName(current), kRopCopy, LayerColor(i16(current)), flags);
}

void DrawViewContent(u8 flags) {
    DrawStoredHelpLines();
    DrawCrossingMarks();
    DrawAllTextLines();
    DrawLayers(flags);
}

void DrawWLayerFiles() {
    const TWLayerMarks marks = ReadWLayerMarks();
    for (int k = 0; k < 16; ++k) {
        // With descending order, k = 0 gives layer 15 and k = 15 gives layer 0. Later files cover
        // earlier ones, so the order decides which layer ends up on top.
        const int n = WLayerInOrder(marks, k);
        if (!marks.used[n]) continue;
        const std::string file = WLayerTmpName(n);
        if (FileExistsStr(file)) DrawVectorFile(file, kRopCopy, LayerColor(i16(n)), 0);
    }
}

void DrawWLayerTracks() {
    TKeepPendingError keep;
    const TWLayerMarks marks = ReadWLayerMarks();
    // The abort test sits in the loop condition, so Esc during one track stops the remaining ones.
    // It works from the first pass because the guard has just cleared any older code.
    for (int k = 0; k < 16 && !DrawingAborted(); ++k) {
        const int n = WLayerInOrder(marks, k);
        if (marks.used[n]) DrawLayerTrack(WLayerTmpName(n), marks.trackFlags, LayerColor(i16(n)));
    }
}

void DrawGuideLine(bool vertical, i16 rop, i16 colour, f32 coordinate) {
    // Written as a negated comparison so that a NaN coordinate is turned away too.
    if (!(coordinate > kNoHelpLine)) return;
    i32 sx, sy;
    // The same value is passed as x and y, and just the result for the wanted axis is used: sx for
    // a vertical line, sy for a horizontal one.
    WorldToScreen32(coordinate, coordinate, sx, sy);
    if (vertical ? (coordinate < ViewOriginX || coordinate > ViewMaxX)
                 : (coordinate < ViewOriginY || coordinate > ViewMaxY))
        return;
    HideMouseCursor();
    SetDrawMode(rop, colour);
    SetLineStyle(4, 0x3333, 1);
    if (vertical) GdiLine(sx, ViewTop, sx, ViewBottom);
    else GdiLine(ViewLeft, sy, ViewRight, sy);
    // Back to the solid style, so that lines drawn afterwards do not come out dotted.
    SetLineStyle(0, 0xFFFF, 1);
}

void DrawHelpLines(const THelpLineTable& table, i16 rop) {
    if (!table.shown) return;
    for (f32 x : table.vertical) {
        // The first unused entry ends the list, so the coordinates must be stored without gaps: an
        // entry behind a gap would not be drawn.
        if (x <= kNoHelpLine) break;
        DrawGuideLine(true, rop, kHelpLineColour, x);
    }
    for (f32 y : table.horizontal) {
        if (y <= kNoHelpLine) break;
        DrawGuideLine(false, rop, kHelpLineColour, y);
    }
}

void DrawStoredHelpLines() {
    THelpLineTable table{};
    ReadHelpLineTable(table);
    DrawHelpLines(table, kRopCopy);
}

void DrawCrossingMarks() {
    TCrossingMarks m{};
    // The record is read straight into the structure, so the layout of TCrossingMarks is the
    // stored format and cannot be changed freely.
    ReadParamRecord(kCrossingMarksRecord, &m, i32(sizeof m));
    SetDrawMode(kRopCopy, kRedrawMarkColour);
    // The count comes from stored data, so it is held between 0 and the table size before it is
    // used as a loop limit; a bad value cannot lead past the x and y arrays.
    const i32 n = m.count < 0 ? 0 : (m.count > kMaxCrossingMarks ? kMaxCrossingMarks : m.count);
    for (i32 i = 0; i < n; ++i) DrawPointMark(1, m.x[i], m.y[i]);
}

// ---- Contour directions -------------------------------------------------------------------

void ShowContourDirections(const std::string& file, bool dotsOnly) {
    if (!FileExistsStr(file)) return;
    HideMouseCursor();
    // The arrow size follows the visible height: with 320 units in view c is 2, so the head is 4
    // units long and 4 wide. It therefore looks the same size at every zoom.
    const f64 c = (f64(ViewMaxY) - f64(ViewOriginY)) / 160.0;
    TFile f;
    Assign(f, file);
    Reset(f, 13, 0);
    if (!f.IsOpen()) return;
    SetDrawMode(kRopCopy, kRedrawMarkColour);
    std::unique_ptr<TVectorRecord[]> block(new TVectorRecord[kRecordBlock]);
    TVectorRecord prev{}, arrowAt{}, lastPoint{};
    bool havePrev = false, haveArrow = false, havePoint = false;
    i32 remaining = FileSize(f);
    while (remaining > 0) {
        u16 got = 0;
        BlockRead(f, block.get(), u16(std::min(remaining, kRecordBlock)), got);
        // A read that returns nothing ends the loop; otherwise remaining would not shrink and the
        // loop would run forever.
        if (got == 0) break;
        remaining -= got;
        for (i32 k = 0; k < got; ++k) {
            const TVectorRecord& r = block[std::size_t(k)];
            if (r.kind == 11) {
                // A point is known to be the last of its contour when the next start arrives, so
                // its end mark is drawn then. Clearing havePoint keeps a contour that has just a
                // start from getting an end mark.
                if (havePoint) DrawRecordMark(lastPoint);
                havePoint = false;
                DrawRecordMark(r);
                // Sets the mark colour again, so the arrows that follow do not depend on what
                // DrawRecordMark leaves behind.
                SetDrawMode(kRopCopy, kRedrawMarkColour);
            } else if (r.kind == 10 || r.kind == 12) {
                lastPoint = r;
                havePoint = true;
                if (RedrawStrictlyInside(r)) {
                    if (dotsOnly) {
                        DrawSquareMark(1, r.x, r.y);
                    } else if (havePrev) {
                        const f64 d = std::hypot(f64(r.x) - f64(arrowAt.x), f64(r.y) - f64(arrowAt.y));
                        // The distance is measured from the last arrow in a straight line, not
                        // along the path: at 2 pixels per unit the next arrow needs more than 2.5
                        // units. The first arrow has nothing to keep clear of. The last arrow is
                        // remembered across contours, so crowded small contours may share one.
                        if (!haveArrow || d * f64(ViewScaleX) > kArrowGapPx) {
                            ArrowHead(prev, r, c);
                            arrowAt = r;
                            haveArrow = true;
                        }
                    }
                }
            } else {
                // Other record kinds leave prev untouched, so an arrow after them still points
                // from the last real contour point.
                continue;
            }
            // A contour start is stored here too, so the first arrow of a contour points away from
            // its own start and not from the end of the contour before.
            prev = r;
            havePrev = true;
        }
    }
    Close(f);
    // No further start follows the final contour, so its end mark is drawn after the loop.
    if (havePoint) DrawRecordMark(lastPoint);
    SetDrawMode(kRopCopy, kRedrawMarkColour);
}

void ContourDirectionsCommand() {
    if (!LayerVisible[CurrentLayer]) return;
    ShowContourDirections(CurrentLayerFile(), false);
    if (SelectionPresent) ShowContourDirections(InWorkDir(kSelectionFile), false);
}

void StoreViewSettings() {
    u8 record[126] = {};
    // The record is read, patched and written back, so settings in its other bytes survive. The
    // limits take bytes 14 to 31 and the options 32 to 49, directly after them; the sizes must
    // stay in step with that layout.
    ReadParamRecord(3, record, i32(sizeof record));
    std::memcpy(record + 14, &LayoutLimits, 18);
    std::memcpy(record + 32, LayoutOptions, 18);
    WriteParamRecord(3, record, i32(sizeof record));
    UpdateWindowTitle(kProgramVersion);
}

}  // namespace quor
