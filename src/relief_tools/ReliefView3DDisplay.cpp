/*
 * Opens and runs the 3D view, from loading a model to giving the caller's screen back. The entry
 * functions fill the shared view record and pass control to Rv3Run, which sets up menu, view
 * context and redraw hook, draws once and then loops over commands. Angles, extents and model
 * state travel through that record: functions read it, change their copy and must write it back
 * before calling a drawing function, since drawing reads it afresh. A negative modelState means
 * there is no model, and drawing then stops at the background. The saved screen image and the
 * loaded vectors live until Rv3Run cleans up.
 */
#include "relief_tools/ReliefView3DDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "drawing/LayerQueries.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/ProjectCommands.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ColorConversion.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "relief/GreyReliefWindow.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/TriangleRaster.h"
#include "relief_tools/ReliefView3DModel.h"
#include "relief_tools/View3DSettingsDialog.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "toolpath/CamErrors.h"
#include "ui/Palettes.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr f64 kRv3DegToRad = 3.14159265358979323846 / 180.0;
constexpr TCommandCode kRv3Leave = 9998, kRv3Quit = 9999, kRv3Rotate = 1115;

// Pen colours (red, green, blue).
i32 Rv3Pen(u8 r, u8 g, u8 b) { return i32(r) | (i32(g) << 8) | (i32(b) << 16); }

// The record holds radians while TView3DAngles holds degrees, so a stored 1.5708 comes back as
// about 90. Rv3StoreAngles is the inverse, and its result lasts only once the caller writes the
// record.
TView3DAngles Rv3AnglesOf(const TView3DRecord& r) {
    return {f32(r.wixy / kRv3DegToRad), f32(r.wiyz / kRv3DegToRad), f32(r.wixz / kRv3DegToRad)};
}

void Rv3StoreAngles(TView3DRecord& r, const TView3DAngles& a) {
    r.wixy = f32(a.wixy * kRv3DegToRad);
    r.wiyz = f32(a.wiyz * kRv3DegToRad);
    r.wixz = f32(a.wixz * kRv3DegToRad);
}

// Turns the point in place about the record's centre, so callers pass copies of coordinates they
// still need.
void Rv3Rotate(const TView3DRecord& r, f32& x, f32& y, f32& z) {
    RotatePoint3D(x, y, z, r.centre, r.wixy, r.wiyz, r.wixz);
}

// A pen colour (0x00BBGGRR) that shows on the view's background: one too
// close to the background in brightness gives way to black or white.
i32 Rv3VisiblePen(i32 rgb) {
    const auto luma = [](i32 c) {
        return (299 * (c & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * ((c >> 16) & 0xFF)) / 1000;
    };
    // On a background of (200, 200, 200) the brightness is 200; a yellow pen (255, 255, 0) gives
    // 225, only 25 away, so it is replaced. As 200 is at least 128, the replacement is black.
    const i32 back = luma(ViewGradientColor), pen = luma(rgb);
    if (std::abs(back - pen) >= 60) return rgb;
    return back >= 128 ? Rv3Pen(0, 0, 0) : Rv3Pen(255, 255, 255);
}

TExtent3D Rv3Extent(const TView3DRecord& r) { return {r.extentMin, r.extentMax}; }

void Rv3ZoomToCube(const TExtent3D& cube) { ZoomToBox(MakeBox(cube.min.x, cube.min.y, cube.max.x, cube.max.y)); }

// The screen behind the view cube, kept while the mouse turns the box.
HBitmap gRv3Behind = 0;
// These hold the top left corner of the saved image and mean something only while gRv3Behind is
// not 0.
i32 gRv3BehindX = 0, gRv3BehindY = 0;
ViewRedrawProc gRv3CallerRedraw = nullptr;

void Rv3ForgetBehind() {
    if (gRv3Behind != 0) DeleteSavedBitmap(gRv3Behind);
    gRv3Behind = 0;
}

void Rv3SaveBehind(const TExtent3D& cube) {
    // The old image goes first, so a cube that lies wholly outside the view leaves no image at all
    // instead of a stale one.
    Rv3ForgetBehind();
    i16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // World y grows upwards and screen y downwards, so the cube's largest y gives the top edge.
    WorldToScreen(cube.min.x, cube.max.y, x1, y1);
    WorldToScreen(cube.max.x, cube.min.y, x2, y2);
    // Only the part inside the view is kept; the early return below covers a cube with nothing
    // left after this clipping.
    x1 = i16(std::max<i32>(x1, ViewLeft));
    y1 = i16(std::max<i32>(y1, ViewTop));
    x2 = i16(std::min<i32>(x2, ViewRight));
    y2 = i16(std::min<i32>(y2, ViewBottom));
    if (x2 <= x1 || y2 <= y1) return;
    SaveScreenRect(x1, y1, x2, y2, gRv3Behind);
    gRv3BehindX = x1;
    gRv3BehindY = y1;
}

void Rv3RestoreBehind() {
    // The bitmap is not released here, so the same image can be put back repeatedly until
    // Rv3ForgetBehind.
    if (gRv3Behind != 0) PutSavedRect(gRv3BehindX, gRv3BehindY, gRv3Behind);
}

void Rv3Line(const TView3DRecord& r, f32 x1, f32 y1, f32 z1, f32 x2, f32 y2, f32 z2) {
    // Both ends are turned on by-value copies. The turned z is then dropped, so the picture is a
    // parallel projection along z without perspective.
    Rv3Rotate(r, x1, y1, z1);
    Rv3Rotate(r, x2, y2, z2);
    ViewMoveTo(x1, y1);
    ViewLineTo(x2, y2);
}

void Rv3DrawBox(const TView3DRecord& r) {
    const TVectorRecord& a = r.extentMin;
    const TVectorRecord& b = r.extentMax;
    const f32 xs[4] = {a.x, b.x, b.x, a.x}, ys[4] = {a.y, a.y, b.y, b.y};
    // Only the two tilting angles count: a box turned by wixy alone still passes as flat. It then
    // gets a single rectangle in the lighter colour, while a tilted box marks its bottom in the
    // darker one.
    const bool flat = std::fabs(r.wiyz) < 1e-6f && std::fabs(r.wixz) < 1e-6f;
    CopyPenMode();
    SetLineStyle(0, 0xFFFF, 1);
    SetPenRgb(flat ? Rv3Pen(200, 190, 90) : Rv3Pen(210, 80, 15));
    for (int k = 0; k < 4; ++k) Rv3Line(r, xs[k], ys[k], a.value, xs[(k + 1) % 4], ys[(k + 1) % 4], a.value);
    if (flat) return;
    SetPenRgb(Rv3Pen(200, 190, 90));
    // Each corner adds one upright and one top edge, which with the four bottom edges makes
    // twelve. The index (k + 1) % 4 joins the last corner to the first.
    for (int k = 0; k < 4; ++k) {
        Rv3Line(r, xs[k], ys[k], a.value, xs[k], ys[k], b.value);
        Rv3Line(r, xs[k], ys[k], b.value, xs[(k + 1) % 4], ys[(k + 1) % 4], b.value);
    }
}

void Rv3DrawCentreCross(const TView3DRecord& r) {
    const TVectorRecord& c = r.centre;
    // The arm is the shorter of the two distances from the centre to the box's upper sides, so a
    // box reaching 60 and 40 from its centre gets arms of 40 both ways.
    const f32 arm = std::min(std::fabs(r.extentMax.x - c.x), std::fabs(r.extentMax.y - c.y));
    CopyPenMode();
    SetLineStyle(4, 0x3333, 1);
    SetPenRgb(Rv3Pen(185, 170, 40));
    ViewMoveTo(c.x - arm, c.y);
    ViewLineTo(c.x + arm, c.y);
    ViewMoveTo(c.x, c.y - arm);
    ViewLineTo(c.x, c.y + arm);
    SetLineStyle(0, 0xFFFF, 1);
    DrawPointMark(3, c.x, c.y);
}

void Rv3DrawAxes(const TView3DRecord& r) {
    const TVectorRecord& c = r.centre;
    // The length comes from the x size alone and serves all three axes: a box 100 wide gives axes
    // of 30.
    const f32 len = 0.3f * (r.boxMax.x - r.boxMin.x);
    CopyPenMode();
    SetLineStyle(0, 0xFFFF, 1);
    SetPenRgb(Rv3Pen(10, 190, 100));
    Rv3Line(r, c.x, c.y, c.value, c.x + len, c.y, c.value);
    SetPenRgb(Rv3Pen(200, 255, 0));
    Rv3Line(r, c.x, c.y, c.value, c.x, c.y + len, c.value);
    SetPenRgb(Rv3Pen(255, 140, 0));
    Rv3Line(r, c.x, c.y, c.value, c.x, c.y, c.value + len);
}

void Rv3RedrawHook() { DrawView3DModel(); }

// The view of the current mode after a view command.
void Rv3RenderVector(const TView3DRecord& r, i16 command) {
    switch (command) {
        case 1105:
        case 1111: ZoomToBox(MakeBox(r.boxMin.x, r.boxMin.y, r.boxMax.x, r.boxMax.y)); break;
        // The remaining commands apply the present ViewBox again, so the section shown stays and
        // only the drawing is renewed.
        default: ZoomToBox(ViewBox); break;
    }
    DrawVectorScene3D();
}

void Rv3ZoomOut() {
    const f32 cx = (ViewBox.min.x + ViewBox.max.x) / 2, cy = (ViewBox.min.y + ViewBox.max.y) / 2;
    // Half the new size is 1.5 times the full old one, so each zoom out shows three times the
    // width and height: 0 to 100 becomes -100 to 200.
    const f32 hw = 1.5f * (ViewBox.max.x - ViewBox.min.x), hh = 1.5f * (ViewBox.max.y - ViewBox.min.y);
    ZoomToBox(MakeBox(cx - hw, cy - hh, cx + hw, cy + hh));
}

// Zoom commands in both views: 1105 full, 1106 out, 1107 window, 1111 all.
void Rv3ViewCommand(i16 command) {
    TView3DRecord r = ReadView3DRecord();
    if (command == 1107) {
        TExtent2D rect{};
        bool ok = false;
        InputRectangle(rect, ok);
        // A cancelled rectangle leaves zoom and picture alone; only the tool bar, used by the
        // input, is put back.
        if (!ok) {
            RestoreToolBar();
            return;
        }
        ZoomToBox(rect);
    } else if (command == 1106) {
        Rv3ZoomOut();
    }
    // Window and out have already set the zoom above, so they need only the drawing; the others
    // get their zoom in Rv3RenderVector.
    if (View3DMode == kView3DVectorMode) {
        if (command == 1106 || command == 1107) DrawVectorScene3D();
        else Rv3RenderVector(r, command);
        return;
    }
    RegenerateModel3D();
    // The copy from the top predates the regeneration, and the modelState tested at the end must
    // be the one that followed it.
    r = ReadView3DRecord();
    if (command == 1105 || command == 1111) {
        std::string reliefName;
        WorkReliefName(reliefName);
        TExtent3D relief{};
        ReliefHeaderExtentOf(reliefName, relief, true);
        TExtent3D cube{};
        ViewCubeOfExtent(relief, cube);
        if (command == 1111) {
            // The visible layers and the selection widen the relief's cube.
            TExtent2D layers{}, selection{};
            VisibleLayersExtent(kExtentKeepEmpty, layers);
            SelectionExtent(selection);
            for (const TExtent2D* e : {&layers, &selection}) {
                // An empty extent has its minimum above its maximum. Taking it in would pull the
                // cube towards meaningless limits.
                if (!(e->min.x <= e->max.x && e->min.y <= e->max.y)) continue;
                const f32 x0 = cube.min.x, y0 = cube.min.y, x1 = cube.max.x, y1 = cube.max.y;
                cube.min.x = std::min(x0, f32(e->min.x));
                cube.min.y = std::min(y0, f32(e->min.y));
                cube.max.x = std::max(x1, f32(e->max.x));
                cube.max.y = std::max(y1, f32(e->max.y));
            }
        }
        Rv3ZoomToCube(cube);
    }
    if (r.modelState >= 0) DrawSurfaceScene3D();
    else DrawViewBackground();
}

}  // namespace

// ---- Drawing -----------------------------------------------------------------------------

void DrawView3DOverlays() {
    const TView3DRecord r = ReadView3DRecord();
    if (r.modelState < 0) return;
    // Later overlays lie over earlier ones, so the axes end up on top of the box and the cross.
    if (r.showCentre) Rv3DrawCentreCross(r);
    if (r.showBox) Rv3DrawBox(r);
    if (r.showAxes) Rv3DrawAxes(r);
}

void DrawVectorScene3D() {
    DrawViewBackground();
    const TView3DRecord r = ReadView3DRecord();
    if (r.modelState >= 0 && View3DVectors.count > 0) {
        CopyPenMode();
        SetLineStyle(0, 0xFFFF, 1);
        SetPenRgb(Rv3VisiblePen(DosColorToRgb(CurrentLayerColor())));
        // Points stand at minus their depth, as VectorModelExtent measures
        // them, so the lines fill the model's box.
        f32 z = 0;
        // The flag holds back a move until a line follows. Of several moves in a row only the last
        // one counts, and a move without a line draws nothing.
        bool afterMove = false;
        f32 px = 0, py = 0, pz = 0;
        for (i32 k = 0; k < View3DVectors.count; ++k) {
            const TVectorRecord& v = View3DVectors.records[k];
            if (v.kind == 151) {
                // The path header's colour is an RGB value stored as an integer.
                SetPenRgb(Rv3VisiblePen(RecordInt(v) & 0xFFFFFF));
                continue;
            }
            // A damaged coordinate skips just its record. Colour records are dealt with before
            // this test, because their integer need not be a sensible float.
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.value)) continue;
            switch (v.kind) {
                // Sets the height for the kind 10 and 11 records that follow: a value of 2 puts
                // them at z = -2. A kind 12 record carries its own depth and leaves this height
                // alone, so after one at -3 the next kind 10 returns to -2.
                case 156: z = -v.value; break;
                case 11:
                    px = v.x;
                    py = v.y;
                    pz = z;
                    afterMove = true;
                    break;
                case 10:
                case 12: {
                    f32 x = v.x, y = v.y, zz = v.kind == 12 ? -v.value : z;
                    if (afterMove) {
                        // The start uses the height noted with the move, so a height change
                        // between move and line does not shift it.
                        f32 mx = px, my = py, mz = pz;
                        Rv3Rotate(r, mx, my, mz);
                        ViewMoveTo(mx, my);
                        afterMove = false;
                    }
                    px = x;
                    py = y;
                    pz = zz;
                    Rv3Rotate(r, x, y, zz);
                    ViewLineTo(x, y);
                    break;
                }
                default: break;
            }
        }
    }
    DrawView3DOverlays();
}

void DrawSurfaceGrid(const TReliefRaster& grid) {
    const TReliefHeader& h = grid.header;
    if (grid.Rows() < 1) return;
    TReliefVisibleRange range;
    i32 visible = 0, screenX = 0, pixelWidth = 0;
    ReliefScreenWindow(h, range, visible, screenX, pixelWidth);
    if (pixelWidth <= 0) return;
    const TView3DRecord r = ReadView3DRecord();
    // Entry 0 the background, entry k a grey of level k f + o.
    auto table = std::make_unique<std::array<u32, 65536>>();
    (*table)[0] = View3DBackgroundColour(r.background, ReliefViewBackgroundPixel());
    // Indices count upwards from zmin, so index 0, and with it the background colour, goes to
    // cells at or below the header's minimum.
    const f32 f = ColourScale(h.zmax, h.zmin);
    for (i32 k = 1; k < 65536; ++k) {
        // A level of 128 becomes 0x808080, the same byte in all three channels. Levels above 255
        // stay at white, and those at or below 0 turn black.
        const i32 g = std::min(255, i32(std::lround(k * f + PaletteOffset)));
        (*table)[std::size_t(k)] = g > 0 ? u32(g) * 0x010101u : 0u;
    }
    auto map = std::make_unique<TColumnMap>();
    BuildColumnMap(pixelWidth, h.columns, screenX, *map, h.x0, h.dx);
    TRgbBlock block;
    block.width = u16(pixelWidth);
    block.height = 1;
    block.pixels.assign(std::size_t(pixelWidth), 0);
    // No grid row has number -1, so the first row met is always filled in. When a grid row covers
    // three screen lines, its pixels are worked out once and drawn three times.
    i32 shown = -1;
    for (i32 sy = ViewTop + 1; sy <= ViewBottom; ++sy) {
        const i32 row = ReliefRowOfScreenRow(h, sy);
        // Screen lines beyond the grid are left as they are, which keeps the background drawn
        // earlier.
        if (row < 0 || row >= grid.Rows()) continue;
        if (row != shown) {
            const i16* cells = grid.Row(row);
            for (i32 k = 0; k < pixelWidth; ++k) {
                // The subtraction is done in 32 bits: a cell of 500 with zmin -32000 gives 32500.
                // The clamp keeps a cell outside the header's range from reading past the table.
                const i32 index = std::clamp(i32(cells[(*map)[std::size_t(k)]]) - h.zmin, 0, 65535);
                block.pixels[std::size_t(k)] = (*table)[std::size_t(index)];
            }
            shown = row;
        }
        DrawRgbImage(screenX, sy, block);
    }
}

bool RenderSurfaceFile(const char* fileName, i16 n) {
    const TView3DRecord r = ReadView3DRecord();
    TExtent3D cube{};
    ViewCubeOfExtent(Rv3Extent(r), cube);
    TReliefHeader relief{};
    // The smallest height range comes from the working relief's dz, or 0.001 if the header cannot
    // be read or dz is not positive.
    const f32 minRange = ReadWorkReliefHeader(relief) && relief.dz > 0 ? relief.dz : 0.001f;
    TReliefRaster grid;
    if (!MakeSurfaceGrid(grid, CheckedView3DResolution(n), cube, minRange)) return false;
    bool whole = RasteriseQuadFile(fileName, grid, r.centre, r.wixy, r.wiyz, r.wixz);
    // The extra quads go into the same grid as the main file, but only if the first pass ran to
    // its end.
    if (whole && FileSizeOf(kView3DExtraQuads) > 13)
        whole = RasteriseQuadFile(kView3DExtraQuads, grid, r.centre, r.wixy, r.wiyz, r.wixz);
    ReverseGridRows(grid);
    if (r.drawMode == kView3DShaded && whole)
        whole = ShadeSurfaceGrid(grid, kView3DLightX, kView3DLightY, kView3DLightZ);
    // A stopped pass is still drawn, unshaded if it stopped before the shading; the result tells
    // the caller not to go on.
    DrawSurfaceGrid(grid);
    return whole;
}

void DrawSurfaceScene3D() {
    Rv3ForgetBehind();
    TView3DRecord r = ReadView3DRecord();
    DrawViewBackground();
    if (r.modelState >= 0) {
        // The coarse model gives a quick picture first. If it was stopped or had no grid, the fine
        // pass is left out.
        if (RenderSurfaceFile(kQuadFileCoarse, r.resolution2)) RenderSurfaceFile(kQuadFileFine, r.resolution1);
        if (r.source != 0) {
            TExtent3D cube{};
            ViewCubeOfExtent(Rv3Extent(r), cube);
            // Saved after the surface and before the overlays, so that putting it back removes
            // box, cross and axes but keeps the surface.
            Rv3SaveBehind(cube);
        }
    }
    DrawView3DOverlays();
}

void DrawView3DModel() {
    const TView3DRecord r = ReadView3DRecord();
    // The draw mode in the record decides here, not View3DMode, so draw modes below kView3DLines
    // take the surface path.
    if (r.drawMode < kView3DLines) DrawSurfaceScene3D();
    else DrawVectorScene3D();
}

// ---- Presets and rotation ----------------------------------------------------------------

void PresetView3D(f32 a, f32 b, f32 c) {
    DrawMenuEntry(kView3DRotationEntry, false);
    RegenerateModel3D();
    TView3DRecord r = ReadView3DRecord();
    if (r.modelState < 0) return;
    // The arguments arrive in the reverse of the structure's order: PresetView3D(-90, -90, 0)
    // gives wixy 0, wiyz -90 and wixz -90 degrees.
    Rv3StoreAngles(r, {c, b, a});
    WriteView3DRecord(r);
    TExtent3D cube{};
    ViewCubeOfExtent(Rv3Extent(r), cube);
    Rv3ZoomToCube(cube);
    DrawView3DModel();
}

void RotateViewInteractive() {
    RegenerateModel3D();
    TView3DRecord r = ReadView3DRecord();
    if (r.modelState < 0) return;
    TExtent3D cube{};
    ViewCubeOfExtent(Rv3Extent(r), cube);
    // The angles stay in degrees here for the whole turn; the record gets them in radians after
    // each step.
    TView3DAngles a = Rv3AnglesOf(r);
    const f32 cx = r.centre.x, cy = r.centre.y;
    const f32 halfW = (ViewBox.max.x - ViewBox.min.x) / 2, halfH = (ViewBox.max.y - ViewBox.min.y) / 2;
    // With half view sizes of 100 and 75 and box distances of 60 and 40, the smallest is 40 and
    // the radius 32.
    const f32 radius = 0.8f * std::min({halfW, halfH, std::fabs(r.extentMax.x - cx), std::fabs(r.extentMax.y - cy)});
    Rv3DrawCentreCross(r);
    Rv3RestoreBehind();
    Rv3DrawBox(r);
    const TButtonRec view = ButtonRec(1, ViewLeft, ViewTop, ViewRight, ViewBottom);
    bool held = false, dragged = false;
    f32 lastX = 0, lastY = 0;
    for (;;) {
        Delay(1);
        MouseButtonState();
        if (QuitSignalPending()) break;
        const u8 button = MouseButtons();
        const bool inside = MouseX >= view.left && MouseX <= view.right && MouseY >= view.top && MouseY <= view.bottom;
        if (button == 4) break;  // the right button
        if (button == 2 && !held) {
            // A press outside the view ends the turning, as the right button does. A press inside
            // only notes the starting point, so nothing turns until the mouse moves.
            if (!inside) break;
            held = true;
            ScreenToWorld(MouseX, MouseY, lastX, lastY);
            continue;
        }
        if (button == 0 && held) {
            held = false;
            // While dragging only the box is shown, so the release brings the full model back. A
            // click without movement skips this costly redraw.
            if (dragged) {
                Rv3StoreAngles(r, a);
                WriteView3DRecord(r);
                DrawView3DModel();
                dragged = false;
            }
            continue;
        }
        if (!held) continue;
        f32 x = 0, y = 0;
        ScreenToWorld(MouseX, MouseY, x, y);
        const f32 dx = x - lastX, dy = y - lastY;
        if (dx == 0 && dy == 0) continue;
        RotationDragStep(a, dx, dy, x, y, cx, cy, radius);
        // Each step is measured from the previous mouse position, not from the press, because the
        // angles already contain the earlier steps.
        lastX = x;
        lastY = y;
        dragged = true;
        Rv3StoreAngles(r, a);
        WriteView3DRecord(r);
        DrawViewBackground();
        Rv3DrawBox(r);
        char line[96];
        std::snprintf(line, sizeof line, "WIXY=%8.1f    WIXZ=%8.1f    WIYZ=%8.1f", a.wixy, a.wixz, a.wiyz);
        ShowInfoLine(0, line, 7, 0);
        ShowInfoLine(1, MessageText(kMsgView3DEndInput, -39), 7, 0);
    }
    // A quit or right click can end the loop with the left button still down; this does the redraw
    // that the release would have done.
    if (held && dragged) {
        Rv3StoreAngles(r, a);
        WriteView3DRecord(r);
        DrawView3DModel();
    }
    if (r.source != 0) Rv3RestoreBehind();
    Rv3StoreAngles(r, a);
    WriteView3DRecord(r);
    Rv3DrawCentreCross(r);
    if (r.showBox) Rv3DrawBox(r);
    Rv3DrawAxes(r);
    RestoreToolBar();
}

// ---- The loop ----------------------------------------------------------------------------

void View3DDispatch() {
    // The code is copied because cases overwrite CurrentCommand, either with 0 or with the command
    // to run next.
    const TCommandCode code = CurrentCommand;
    switch (code) {
        case 1092:
        case 1838: {
            if (code == 1092) DrawMenuEntry(kView3DRotationEntry, false);
            CurrentCommand = 0;
            View3DSettingsDialog();
            DrawView3DModel();
            // Both codes open the settings, but only 1092 goes back to turning afterwards, by
            // queueing the rotation.
            if (code == 1092) {
                DrawMenuEntry(kView3DRotationEntry, true);
                CurrentCommand = kRv3Rotate;
            }
            break;
        }
        // This code has no zoom branch of its own, so the view is drawn again at its present
        // section.
        case 1102: Rv3ViewCommand(1102); break;
        case 1105:
        case 1106:
        case 1107:
        case 1111: Rv3ViewCommand(i16(code)); break;
        case 1115:
            RotateViewInteractive();
            CurrentCommand = 0;
            break;
        case 1830: PresetView3D(0, 0, 0); break;
        case 1831: PresetView3D(-90, -90, 0); break;
        case 1832: PresetView3D(-45, -45, 0); break;
        case 1833: PresetView3D(0, -90, 0); break;
        case 1834: PresetView3D(45, -45, 0); break;
        case 1835: PresetView3D(90, -90, 0); break;
        case 1836: PresetView3D(0, -90, 180); break;
        case 1837:
            if (View3DMode == kView3DVectorMode || View3DMode == kView3DSurfaceMode) CurrentCommand = kRv3Rotate;
            break;
        case 1840:
        case 1841: CurrentCommand = kRv3Rotate; break;
        case 20:
        case 41:
        case 1116:
        case 1839: break;
        default: ShowInfo("#" + std::to_string(code)); break;
    }
}

void View3DLoop() {
    // The view opens turning: the first command is the rotation.
    for (;;) {
        // A command queued by the dispatcher runs before any new one is read.
        if (CurrentCommand == 0 || CurrentCommand >= kRv3Leave) ReadCommand();
        if (CurrentCommand >= kRv3Leave) break;
        if (CurrentCommand != 0) {
            MouseButtonState();
            const TCommandCode before = CurrentCommand;
            View3DDispatch();
            // An unchanged code counts as done and is cleared, or it would run forever. After 1092
            // the code is already 1115, so the rotation runs next; that sets 0 and the loop reads
            // again.
            if (CurrentCommand == before) CurrentCommand = 0;
        }
        ReportCamError();
        // Cleared after the report, so an error from one command is not reported again after the
        // next.
        CamError = 0;
    }
}

namespace {

// Steps 5 to 7 of both views: the caller's view and menu put aside, the
// loop, and everything put back.
void Rv3Run(i16 mode, i16 resumeMode) {
    const TExtent2D callerView = ViewBox;
    const i16 callerSet = CurrentMenuSet;
    // From the drawing the drawing's view is put aside; from inside another
    // workspace (the relief, projection or stamp workspace) that workspace
    // keeps its own state and selection, and gets its menu and view back.
    const bool fromDrawing = DrawingWorkspaceActive != 0 && ViewContext == 0;
    if (fromDrawing) SuspendDrawingView();
    // Clicks into the view select nothing while the view is open.
    const u16 callerContext = ViewContext;
    ViewContext = 1;
    View3DMode = mode;
    View3DModelStale = 1;
    CamError = 0;
    RestoreToolBar();
    TCommandCode ended = 0;
    {
        // This object lives until the closing brace, so its own menu list ends before the caller's
        // menu is brought back.
        const TOwnMenuListScope ownList(kRv3Leave, kView3DMenuSet);
        SelectMenu(kView3DMenuSet);
        if (mode == kView3DSurfaceMode) ApplyConfiguredPalette();
        CurrentCommand = 1105;
        // The full view is dispatched directly, so the first picture is there before the redraw
        // hook and the loop take over.
        View3DDispatch();
        gRv3CallerRedraw = RedrawHook;
        RedrawHook = Rv3RedrawHook;
        CurrentCommand = kRv3Rotate;
        DrawMenuEntry(kView3DRotationEntry, true);
        View3DLoop();
        // Kept apart because CurrentCommand is set anew at the end, where the way of leaving still
        // has to be known.
        ended = CurrentCommand;
        RedrawHook = gRv3CallerRedraw;
        gRv3CallerRedraw = nullptr;
    }
    FreeRecordBuffer(View3DVectors);
    Rv3ForgetBehind();
    View3DMode = 0;
    TView3DRecord r = ReadView3DRecord();
    if (r.modelState == kView3DQuadModel) {
        TFile f;
        Assign(f, kQuadFileFine);
        // Opening for writing and closing at once leaves the file empty. The test needs the old
        // modelState, so this comes before the reset below.
        Rewrite(f, 1);
        Close(f);
    }
    r.modelState = kView3DNoModel;
    r.state105 = 0;
    WriteView3DRecord(r);
    // Waits so that the button that ended the view is not still down when the caller goes on.
    WaitMouseRelease();
    RestoreToolBar();
    ViewContext = callerContext;
    if (fromDrawing) {
        ResumeDrawingView(resumeMode);
    } else {
        SelectMenu(callerSet);
    }
    ZoomToBox(callerView);
    // Leaving the view is no command for the caller; quitting the program is.
    CurrentCommand = ended == kRv3Quit ? kRv3Quit : TCommandCode(0);
}

// Sets only the caller's copy; the caller adds draw mode and source and writes the record before
// Rv3Run reads it. The state starts at no model.
void Rv3Open(TView3DRecord& r) {
    r.openValue = 20.0f;
    r.openFlag8 = r.openFlag9 = 1;
    r.displayMode = 3;
    r.contrast = 3;
    r.fraction1 = 1.0f;
    r.resolution1 = CheckedView3DResolution(r.resolution1);
    r.resolution2 = CheckedView3DResolution(r.resolution2);
    r.modelState = kView3DNoModel;
    r.state105 = 0;
}

}  // namespace

void ReliefView3D(const std::string& name) {
    TView3DRecord r = ReadView3DRecord();
    Rv3Open(r);
    r.drawMode = kView3DLines;
    r.source = 0;
    LoadModelVectors(name, View3DVectors);
    TExtent3D e{};
    VectorModelExtent(View3DVectors, e);
    r.extentMin = e.min;
    r.extentMax = e.max;
    // Without vectors, or with an inverted extent, the state stays at no model: the view still
    // opens but shows just its background.
    if (View3DVectors.count > 0 && e.min.x <= e.max.x) {
        const f32 cx = (e.min.x + e.max.x) / 2, cy = (e.min.y + e.max.y) / 2, cz = (e.min.value + e.max.value) / 2;
        // Half the diagonal of the extent: 30 by 40 gives 25, so the box is 50 by 50 around the
        // centre and the model fits in it at any wixy angle.
        const f32 a = std::hypot(e.max.x - e.min.x, e.max.y - e.min.y) / 2;
        r.centre = {0, cx, cy, cz};
        r.boxMin = {1, cx - a, cy - a, e.min.value};
        r.boxMax = {5, cx + a, cy + a, e.max.value};
        r.modelState = kView3DVectorModel;
    }
    r.fraction1 = 1.0f;
    r.wixy = r.wiyz = r.wixz = 0;
    WriteView3DRecord(r);
    Rv3Run(kView3DVectorMode, -1);
}

void ReliefSurfaceView3D() {
    if (!CheckReliefPresent()) return;
    std::string relief;
    WorkReliefName(relief);
    // A true result counts as failure, and the view does not open: without the copy there would be
    // nothing to put back at the end.
    if (CopyReliefFile(relief, kView3DReliefCopy)) return;
    TView3DRecord r = ReadView3DRecord();
    // Must be read before Rv3Open, which sets displayMode to 3.
    const u8 callerMode = r.displayMode;
    Rv3Open(r);
    r.drawMode = kView3DShaded;
    r.source = 1;
    WriteView3DRecord(r);
    Rv3Run(kView3DSurfaceMode, 1);
    // The relief as it was when the view opened, whatever happened to the
    // file meanwhile.
    ReplaceFile(kView3DReliefCopy, relief);
    // Read again so that angles and settings changed in the view survive; only displayMode goes
    // back to the caller's value.
    r = ReadView3DRecord();
    r.displayMode = callerMode;
    WriteView3DRecord(r);
}

void LayerView3DCommand() {
    ReliefView3D(CurrentLayerFile());
    RedrawWithView(ViewBox, 2);
}

}  // namespace quor
