#include "projection/SupportPointBodyWorkspace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionWorkspace.h"
#include "ui/FileSelection.h"
#include "ui/ParamDialog.h"
#include "ui/Palettes.h"
#include "ui/PopupLists.h"

namespace quor {

namespace {

TSupportSurface SpbGrid;
TSketchRect SpbWork, SpbPanelX, SpbPanelY;
constexpr f32 kSpbFlatRange = 0.01f;
constexpr i32 kSpbCoreBlock = 300;
constexpr i32 kSpbShadeRun = 16;

bool SpbHasGrid() { return SpbGrid.grid.count > 2 && SpbGrid.heights.size() == SpbGrid.grid.count; }

bool SpbRequireGrid() {
    if (SpbHasGrid()) return true;
    ShowErrorNumber(u16(kMsgSupportGridNone));
    return false;
}

void SpbTake(const TSupportGrid& g, std::vector<f32> heights) {
    FreeSupportGrid(SpbGrid);
    SpbGrid.grid = g;
    for (std::vector<f32>* a : {&SpbGrid.rowTx, &SpbGrid.rowTz, &SpbGrid.colTy, &SpbGrid.colTz})
        a->assign(heights.size(), 0.0f);
    SpbGrid.heights = std::move(heights);
}

void SpbChoice(TParamField& f, i16 label, f32 value, std::initializer_list<i16> texts) {
    SetParamField(f, MessageText(label, -29), value, 'A', 1, f32(texts.size()), 8, 0);
    NewPopupList(f.List);
    i32 k = 0;
    for (i16 t : texts) f.List->Entries[k++] = MessageText(t, -8);
}

bool SpbCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 8718:
    case 8776: ProjectSupportSources(s, 0); return true;
    case 8771: LoadSptFile(); return true;
    case 8772: SaveSptFile(); return true;
    case 8773:
        if (SpbHasGrid()) {
            EditGridHeights();
            return true;
        }
        [[fallthrough]];
    case 8774: {
        bool yes = false;
        AskMessage(kMsgSupportNewGridQuestion, yes);
        if (yes && NewGridDialog()) EditGridHeights();
        SetupSupportPointView(s);
        return true;
    }
    case 8775:
        if (SpbRequireGrid()) {
            ShadeSupportSurface(s);
            DrawProjectionSource(s.source);
        }
        return true;
    case 8778: ShowGridParameters(); return true;
    case 8789:
        if (SpbRequireGrid()) DrawSurfaceProfiles(s);
        return true;
    case 8777:
        ToggleHeightMode();
        SetupSupportPointView(s);
        return true;
    default: return false;
    }
}

void SpbMenuValues(const TProjectionSettings&) {}

const char* SpbPicture(const TProjectionSettings&) { return "ProjBStuetzP"; }

}  // namespace

TSupportSurface& SupportBodyGrid() { return SpbGrid; }

bool PrepareSupportBody(TProjectionSettings& s, bool correct, TBodyCore& core) {
    if (!SpbHasGrid()) return false;
    // The run works on its own copy: a tool correction never reaches the
    // module's grid.
    auto run = std::make_shared<TSupportSurface>(SpbGrid);
    PrepareSupportSurface(*run, correct, s);
    if (run->zmax - run->zmin <= kSpbFlatRange) return false;
    const TProjectionSettings settings = s;
    core.depth = [run, settings](f64 x, f64 y) { return f64(SupportBodyDepth(*run, settings, f32(x), f32(y))); };
    core.step = (ProjectionFieldF32(s, kProjStepXAt) + ProjectionFieldF32(s, kProjStepYAt)) / 2;
    core.bodyCode = kSupportBodyCode;
    core.block = kSpbCoreBlock;
    return true;
}

TBodyModule SupportBodyFrame() {
    TBodyModule m;
    m.bodyCode = kSupportBodyCode;
    m.offerToolAngle = false;
    m.vToolBody = 0;
    // No tool check per file, and the files are taken whenever they exist.
    m.toolStep = false;
    m.testBySize = false;
    m.prepare = PrepareSupportBody;
    return m;
}

void ProjectSupportSources(TProjectionSettings& s, u8 mode) {
    if (!SpbRequireGrid()) return;
    ProjectBodySources(s, mode, SupportBodyFrame());
    if (s.source == kSourceGraphic) ReloadSupportGrid();
}

bool ProjectOntoSupportSurface(const std::string& input, const std::string& output, f32 startDepth,
                               TProjectionSettings& s, TBodyRunState& run) {
    TBodyCore core;
    if (!PrepareSupportBody(s, s.source == kSourceGraphic, core)) return true;
    return ProjectOntoBody(input, output, startDepth, core, TBodyRunHooks{}, run);
}

void ReloadSupportGrid() {
    TSupportGrid g{};
    std::vector<f32> heights;
    if (ReadSupportGridImage(kSupportGridWorkFile, g, heights) == 0) SpbTake(g, std::move(heights));
}

bool LoadSptFileFrom(const std::string& name) {
    // The file is checked whole before the grid in memory is touched.
    if (!TakeSupportGridFile(SpbGrid, name, true)) return false;
    WriteSupportGridFile(SpbGrid);
    return SpbHasGrid();
}

void LoadSptFile() {
    std::string name;
    SelectFile(std::string(), ".SPT", TFileKind(0), TFileDialogMode(0), name);
    if (name.empty()) return;
    LoadSptFileFrom(name);
}

bool GridHasHeights(const TSupportSurface& s) {
    if (s.grid.count == 0 || s.heights.size() != s.grid.count) return false;
    return std::any_of(s.heights.begin(), s.heights.end(), [](f32 h) { return h != 0; });
}

bool SaveSptFileTo(const std::string& name) {
    if (!GridHasHeights(SpbGrid)) {
        ShowErrorNumber(u16(kMsgSupportGridNone));
        return false;
    }
    return WriteSupportGridImage(name, SpbGrid.grid, SpbGrid.heights);
}

void SaveSptFile() {
    if (!GridHasHeights(SpbGrid)) {
        ShowErrorNumber(u16(kMsgSupportGridNone));
        return;
    }
    std::string name;
    SelectFile(std::string(), ".SPT", TFileKind(0), TFileDialogMode(1), name);
    if (!name.empty()) SaveSptFileTo(name);
}

void ToggleHeightMode() {
    ClampSupportHeights(SpbGrid);
    if (!SpbHasGrid()) return;
    bool yes = false;
    AskMessage(kMsgSupportSwapModes, yes);
    if (!yes) return;
    SpbGrid.grid.heightMode = SpbGrid.grid.heightMode == 'K' ? 'N' : 'K';
    WriteSupportGridFile(SpbGrid);
}

void ShowGridParameters() {
    const TSupportGrid g = SpbGrid.grid;
    const char mirror = g.mirror, mode = g.heightMode;
    const i16 mirrorText = mirror == 'X' ? kMsgSupportMirrorX : mirror == 'Y' ? kMsgSupportMirrorY : kMsgSupportMirrorNone;
    const std::string text = MessageText(kMsgSupportGridTitle, -39) + "\r\n" + MessageText(kMsgSupportNodesX, -29) + " " +
                             std::to_string(g.nx) + "\r\n" + MessageText(kMsgSupportNodesY, -29) + " " +
                             std::to_string(g.ny) + "\r\n" + MessageText(kMsgSupportMirror, -29) + " " +
                             MessageText(mirrorText, -16) + "\r\n" + MessageText(kMsgSupportHeightMode, -29) + " " +
                             MessageText(mode == 'K' ? kMsgSupportModeHeights : kMsgSupportModeDepths, -16);
    ShowInfo(text);
}

bool NewGridDialog() {
    TSupportGrid g = DefaultSupportGrid();
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgSupportNodesX, -29), f32(g.nx), 'I', kSupportNodesMin, kSupportNodesMax, 8, 0);
    SetParamField(f[1], MessageText(kMsgSupportNodesY, -29), f32(g.ny), 'I', kSupportNodesMin, kSupportNodesMax, 8, 0);
    SpbChoice(f[2], kMsgSupportMirror, 2, {kMsgSupportMirrorX, kMsgSupportMirrorNone, kMsgSupportMirrorY});
    SpbChoice(f[3], kMsgSupportHeightMode, 2, {kMsgSupportModeHeights, kMsgSupportModeDepths});
    if (ParamDialogHelp(MessageText(kMsgSupportGridTitle, -39), f, 4, "", 0, 0) == 3) return false;
    g.nx = u16(std::clamp(Round(f[0].Value), kSupportNodesMin, kSupportNodesMax));
    g.ny = u16(std::clamp(Round(f[1].Value), kSupportNodesMin, kSupportNodesMax));
    const i32 mirror = std::clamp(Round(f[2].Value), 1, 3), mode = std::clamp(Round(f[3].Value), 1, 2);
    g.mirror = mirror == 1 ? 'X' : mirror == 3 ? 'Y' : '0';
    g.heightMode = mode == 1 ? 'K' : 'N';
    UpdateGridGeometry(g);
    TSupportSurface fresh;
    fresh.grid = g;
    if (!AllocSupportGrid(fresh)) return false;
    SpbTake(fresh.grid, fresh.heights);
    WriteSupportGridFile(SpbGrid);
    return SpbHasGrid();
}

void EditGridHeights() {
    if (!SpbHasGrid()) return;
    TSupportGrid& g = SpbGrid.grid;
    const i32 nx = g.nx, ny = g.ny, nodes = nx * ny;
    DrawGridNodes();
    // Pages of nodes in row order; OK goes on, Esc ends (what was typed on
    // the pages before stays).
    for (i32 first = 0; first < nodes; first += kSupportEditorPage) {
        const i32 n = std::min(kSupportEditorPage, nodes - first);
        std::array<TParamField, kParamOutputRecord> f{};
        for (i32 k = 0; k < n; ++k) {
            const i32 c = (first + k) % nx, r = (first + k) / nx;
            const std::string label = MessageText(kMsgSupportNodeLabel, -16) + " " + std::to_string(r + 1) + "/" +
                                      std::to_string(c + 1);
            SetParamField(f[std::size_t(k)], label, SpbGrid.heights[std::size_t(SupportCell(g, c + 1, r + 1))], 'S', 0,
                          999.999f, 8, 3);
        }
        if (ParamDialogHelp(MessageText(kMsgSupportHeightsTitle, -39), f, n, "", 0, 0) == 3) break;
        for (i32 k = 0; k < n; ++k) {
            const i32 c = (first + k) % nx, r = (first + k) / nx;
            const f32 v = f[std::size_t(k)].Value;
            SpbGrid.heights[std::size_t(SupportCell(g, c + 1, r + 1))] = std::isfinite(v) ? std::clamp(v, 0.0f, 999.999f) : 0.0f;
        }
    }
    CompleteGridBorder(SpbGrid);
    WriteSupportGridFile(SpbGrid);
    DrawGridSections();
}

void DrawGridNodes() {
    if (!SpbHasGrid()) return;
    const TSupportGrid& g = SpbGrid.grid;
    const f32 x0 = g.limits.min.x, y0 = g.limits.min.y, sx = g.stepX, sy = g.stepY;
    HideMouseCursor();
    SetDrawMode(kRopCopy, 12);
    for (i32 j = 0; j <= i32(g.intervalsY); ++j)
        for (i32 i = 0; i <= i32(g.intervalsX); ++i) DrawPointMark(2, x0 + f32(i) * sx, y0 + f32(j) * sy);
}

void SetupSupportPointView(TProjectionSettings& s) {
    HideMouseCursor();
    LayoutBodyView(SpbWork, SpbPanelX, SpbPanelY);
    DrawProjectionSource(s.source);
    DrawGridNodes();
    DrawGridSections();
}

namespace {

constexpr i32 kSpbProfileGrey = 0x303030;

// The depth plotted for a node value.
f32 SpbNodeDepth(const TSupportGrid& g, f32 v) {
    const f32 top = g.highest;
    return g.heightMode == 'K' ? top - v : v;
}

void SpbPolyline(const std::vector<gfx::Point>& points) {
    if (points.size() >= 2) GdiPolyline(i32(points.size()), points.data());
}

i32 SpbClampTo(i32 v, i16 a, i16 b) { return std::clamp<i32>(v, std::min(a, b), std::max(a, b)); }

}  // namespace

void DrawGridSections() {
    if (!SpbHasGrid()) return;
    const TSupportGrid& g = SpbGrid.grid;
    DrawSketchPanelX(SpbPanelX);
    DrawSketchPanelY(SpbPanelY);
    SetDrawMode(kRopCopy, 0);
    const i32 nx = g.nx, ny = g.ny;
    const f32 x0 = g.limits.min.x, y0 = g.limits.min.y, sx = g.stepX, sy = g.stepY;
    const f32 scaleX = ViewScaleX, scaleY = ViewScaleY;
    // Rows (or columns) mirrored: node k of the mirrored half is node
    // 2 (n - 1) - k.
    const i32 rowsShown = g.mirror == 'Y' ? 2 * (ny - 1) + 1 : ny;
    const i32 colsShown = g.mirror == 'X' ? 2 * (nx - 1) + 1 : nx;
    auto node = [&](i32 c, i32 r) {
        const i32 cc = c < nx ? c : 2 * (nx - 1) - c, rr = r < ny ? r : 2 * (ny - 1) - r;
        return SpbNodeDepth(g, SpbGrid.heights[std::size_t(SupportCell(g, cc + 1, rr + 1))]);
    };
    for (i32 c = 0; c < nx; ++c) {
        std::vector<gfx::Point> pts;
        for (i32 r = 0; r < rowsShown; ++r) {
            i32 px = 0, py = 0;
            WorldToScreen32(x0, y0 + f32(r) * sy, px, py);
            px = SpbClampTo(SpbPanelY.right - Round(node(c, r) * scaleX), SpbPanelY.left, SpbPanelY.right);
            pts.push_back({px, SpbClampTo(py, SpbPanelY.top, SpbPanelY.bottom)});
        }
        SpbPolyline(pts);
    }
    for (i32 r = 0; r < ny; ++r) {
        std::vector<gfx::Point> pts;
        for (i32 c = 0; c < colsShown; ++c) {
            i32 px = 0, py = 0;
            WorldToScreen32(x0 + f32(c) * sx, y0, px, py);
            py = SpbClampTo(SpbPanelX.bottom - Round(node(c, r) * scaleY), SpbPanelX.top, SpbPanelX.bottom);
            pts.push_back({SpbClampTo(px, SpbPanelX.left, SpbPanelX.right), py});
        }
        SpbPolyline(pts);
    }
}

void DrawSurfaceProfiles(TProjectionSettings& s) {
    if (!SpbHasGrid()) return;
    TSupportSurface view = SpbGrid;
    PrepareSupportSurface(view, false, s);
    const TSupportGrid& g = view.grid;
    const f32 lo = view.zmin, hi = view.zmax, scaleX = ViewScaleX, scaleY = ViewScaleY;
    const bool heights = g.heightMode == 'K';
    auto value = [&](f32 h) { return heights ? std::min(h, hi) : std::clamp(h, lo, hi) - lo; };
    HideMouseCursor();
    DrawSketchPanelX(SpbPanelX);
    DrawSketchPanelY(SpbPanelY);
    const f32 x0 = g.limits.min.x, y0 = g.limits.min.y, sx = g.stepX, sy = g.stepY;
    for (i32 c = 0; c < i32(g.nx); ++c)
        for (i32 py = SpbPanelY.top; py <= SpbPanelY.bottom; ++py) {
            f32 wx = 0, wy = 0;
            ScreenToWorld(SpbPanelY.left, py, wx, wy);
            const f32 v = value(SupportSurfaceHeight(view, x0 + f32(c) * sx, wy));
            const i32 px = SpbClampTo(SpbPanelY.right - Round(v * scaleX), SpbPanelY.left, SpbPanelY.right);
            GdiFillRect(px, py, px + 1, py + 1, kSpbProfileGrey);
        }
    for (i32 r = 0; r < i32(g.ny); ++r)
        for (i32 px = SpbPanelX.left; px <= SpbPanelX.right; ++px) {
            f32 wx = 0, wy = 0;
            ScreenToWorld(px, SpbPanelX.bottom, wx, wy);
            const f32 v = value(SupportSurfaceHeight(view, wx, y0 + f32(r) * sy));
            const i32 py = SpbClampTo(SpbPanelX.bottom - Round(v * scaleY), SpbPanelX.top, SpbPanelX.bottom);
            GdiFillRect(px, py, px + 1, py + 1, kSpbProfileGrey);
        }
}

void ShadeSupportSurface(TProjectionSettings& s) {
    if (!SpbHasGrid()) return;
    TSupportSurface view = SpbGrid;
    PrepareSupportSurface(view, false, s);
    const f32 lo = view.zmin, hi = view.zmax;
    if (hi - lo <= kSpbFlatRange) return;
    HideMouseCursor();
    const f32 scale = HeightColourScale(lo, hi);
    const i32 levels = PaletteEntryCount;
    const bool heights = view.grid.heightMode == 'K';
    auto grey = [&](f32 v) {
        v = std::min(v, hi);
        v = heights ? hi - v : std::max(v, lo) - lo;
        return std::clamp(levels - Round(v * scale), 0, 255) * 0x010101;
    };
    auto heightAt = [&](i32 px, i32 py) {
        f32 wx = 0, wy = 0;
        ScreenToWorld(px, py, wx, wy);
        return SupportSurfaceHeight(view, wx, wy);
    };
    // Runs of 16 pixels: the surface at both ends, linear in between.
    for (i32 py = SpbWork.top; py <= SpbWork.bottom; ++py)
        for (i32 start = SpbWork.left; start <= SpbWork.right; start += kSpbShadeRun) {
            const i32 end = std::min<i32>(start + kSpbShadeRun, SpbWork.right);
            const f32 a = heightAt(start, py), b = heightAt(end, py);
            for (i32 px = start; px <= end; ++px) {
                const f32 t = end > start ? f32(px - start) / f32(end - start) : 0.0f;
                GdiFillRect(px, py, px + 1, py + 1, grey(a + (b - a) * t));
            }
        }
}

void SupportPointBodyModule(TProjectionSettings& s) {
    InitSupportGrid(SpbGrid);
    if (ReadSupportGridFile(SpbGrid) && CheckGridLimits(SpbGrid.grid)) WriteSupportGridFile(SpbGrid);
    TBodyModuleShape shape;
    shape.body = SupportBodyFrame();
    shape.setupView = SetupSupportPointView;
    shape.shade = ShadeSupportSurface;
    shape.command = SpbCommand;
    shape.menuValues = SpbMenuValues;
    shape.picture = SpbPicture;
    RunBodyModule(s, shape);
    WriteSupportGridFile(SpbGrid);
    FreeSupportGrid(SpbGrid);
}

}  // namespace quor
