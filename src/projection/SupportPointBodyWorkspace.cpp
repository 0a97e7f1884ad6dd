/*
 * Runs the support-point body as an interactive module around one grid held in memory: it can be
 * loaded, newly made, edited node by node, drawn, shaded and used for projection. The module entry
 * reads the work file, hands its callbacks to the common body loop and writes the grid back at the
 * end; commands that change the grid also write the work file themselves. Drawing and projection
 * prepare copies, so tangents and tool corrections stay out of the stored grid. The screen areas
 * are shared too and have to be laid out by the view setup before anything is drawn in them.
 */
#include "projection/SupportPointBodyWorkspace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Backend.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionWorkspace.h"
#include "ui/FileSelection.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/Palettes.h"
#include "ui/PopupLists.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

// The module's one grid, used by the commands and callbacks below; it is empty outside a module
// run unless something loads it.
TSupportSurface SpbGrid;
TSketchRect SpbWork, SpbPanelX, SpbPanelY;
// A height range not above this counts as flat: neither projected nor shaded.
constexpr f32 kSpbFlatRange = 0.01f;
constexpr i32 kSpbCoreBlock = 300;
constexpr i32 kSpbShadeRun = 16;

// The size comparison matters because freeing the arrays leaves the count in the header as it was.
bool SpbHasGrid() { return SpbGrid.grid.count > 2 && SpbGrid.heights.size() == SpbGrid.grid.count; }

bool SpbRequireGrid() {
    if (SpbHasGrid()) return true;
    ShowErrorNumber(u16(kMsgSupportGridNone));
    return false;
}

void SpbTake(const TSupportGrid& g, std::vector<f32> heights) {
    FreeSupportGrid(SpbGrid);
    SpbGrid.grid = g;
    // Sized before the move below, after which the length of the parameter could no longer be
    // relied on.
    for (std::vector<f32>* a : {&SpbGrid.rowTx, &SpbGrid.rowTz, &SpbGrid.colTy, &SpbGrid.colTz})
        a->assign(heights.size(), 0.0f);
    SpbGrid.heights = std::move(heights);
}

// True means the code was handled here, even when the user declined or no grid was there; false
// leaves it to the caller.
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
        // Without a grid there is nothing to edit, so the edit command turns into the one for a
        // new grid.
        [[fallthrough]];
    case 8774: {
        bool yes = false;
        AskMessage(kMsgSupportNewGridQuestion, yes);
        if (yes && NewGridDialog()) EditGridHeights();
        // Set up again even after a no or Esc, since the dialogs have covered the view.
        SetupSupportPointView(s);
        return true;
    }
    case 8775:
        if (SpbRequireGrid()) {
            ShadeSupportSurface(s);
            // The shading paints over the work area, so the source is drawn again on top.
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

// False means there is nothing to project onto, either for want of a grid or because the surface
// is flat; the core is then left unfilled.
bool PrepareSupportBody(TProjectionSettings& s, bool correct, TBodyCore& core) {
    if (!SpbHasGrid()) return false;
    // The run works on its own copy: a tool correction never reaches the
    // module's grid.
    auto run = std::make_shared<TSupportSurface>(SpbGrid);
    PrepareSupportSurface(*run, correct, s);
    // Tested after the preparation, so a tool correction already counts in the range.
    if (run->zmax - run->zmin <= kSpbFlatRange) return false;
    const TProjectionSettings settings = s;
    // The function owns its surface and a copy of the settings, so it stays valid after this call
    // returns and later changes of either do not reach it.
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
    // Replaces the grid in memory by the work file's. No edit is lost as long as each command that
    // changes the grid has written that file before.
    if (s.source == kSourceGraphic) ReloadSupportGrid();
}

bool ProjectOntoSupportSurface(const std::string& input, const std::string& output, f32 startDepth,
                               TProjectionSettings& s, TBodyRunState& run) {
    TBodyCore core;
    // The slope lift applies to the graphic source only. Without a usable surface nothing is
    // projected, and the result is still true.
    if (!PrepareSupportBody(s, s.source == kSourceGraphic, core)) return true;
    return ProjectOntoBody(input, output, startDepth, core, TBodyRunHooks{}, run);
}

// Works silently: a file that is refused gives no message and the grid stays, and heights are not
// clamped here.
void ReloadSupportGrid() {
    TSupportGrid g{};
    std::vector<f32> heights;
    if (ReadSupportGridImage(kSupportGridWorkFile, g, heights) == 0) SpbTake(g, std::move(heights));
}

bool LoadSptFileFrom(const std::string& name) {
    // The file is checked whole before the grid in memory is touched.
    if (!TakeSupportGridFile(SpbGrid, name, true)) return false;
    WriteSupportGridFile(SpbGrid);
    // Asked again because writing clamps the heights first, and that question may have dropped the
    // grid just loaded.
    return SpbHasGrid();
}

void LoadSptFile() {
    std::string name;
    SelectFile(std::string(), ".SPT", TFileKind(0), TFileDialogMode(0), name);
    if (name.empty()) return;
    LoadSptFileFrom(name);
}

// A grid whose cells are all 0 counts as having no heights, so a freshly made one cannot be saved
// under a name. A single other value is enough, in the border ring too.
bool GridHasHeights(const TSupportSurface& s) {
    if (s.grid.count == 0 || s.heights.size() != s.grid.count) return false;
    return std::any_of(s.heights.begin(), s.heights.end(), [](f32 h) { return h != 0; });
}

bool SaveSptFileTo(const std::string& name) {
    if (!GridHasHeights(SpbGrid)) {
        ShowErrorNumber(u16(kMsgSupportGridNone));
        return false;
    }
    if (WriteSupportGridImage(name, SpbGrid.grid, SpbGrid.heights)) return true;
    ShowErrorNumber(u16(kMsgWriteError));
    return false;
}

void SaveSptFile() {
    // Checked before a name is asked for; SaveSptFileTo repeats the test because it can also be
    // called directly.
    if (!GridHasHeights(SpbGrid)) {
        ShowErrorNumber(u16(kMsgSupportGridNone));
        return;
    }
    std::string name;
    SelectFile(std::string(), ".SPT", TFileKind(0), TFileDialogMode(1), name);
    if (!name.empty()) SaveSptFileTo(name);
}

// The stored numbers stay and only their meaning turns. Values 2 and 5 are body depths 3 and 0 in
// mode 'K', and 0 and 3 in mode 'N'.
void ToggleHeightMode() {
    // May drop the grid, hence the test after it and not before.
    ClampSupportHeights(SpbGrid);
    if (!SpbHasGrid()) return;
    bool yes = false;
    AskMessage(kMsgSupportSwapModes, yes);
    if (!yes) return;
    SpbGrid.grid.heightMode = SpbGrid.grid.heightMode == 'K' ? 'N' : 'K';
    WriteSupportGridFile(SpbGrid);
}

namespace {

// The grid windows at the top left, in cells of 8 x 16 pixels from the
// window's corner: the caption fills rows 0 and 1.
constexpr i16 kSpbGridWindowWidth = 416, kSpbGridWindowRows = 7;
constexpr i16 kSpbEditorWidth = 536, kSpbEditorRows = 10;
constexpr i32 kSpbLabelColumn = 2, kSpbValueColumn = 28, kSpbFirstRow = 2;
// Eight values of 7 characters, each with a blank, take 64 columns from column 2 on, which fits
// the 67 cells of the 536-pixel window.
constexpr i32 kSpbEditorColumns = 8, kSpbEditorVisibleRows = 5, kSpbEditorFirstRow = 4;
constexpr i32 kSpbEditorValueWidth = 7, kSpbEditorValueStep = 8;
// The largest value that fits 7 characters with 3 decimals; it also stays below the height limit
// of the grid.
constexpr f32 kSpbNodeMax = 999.999f;
constexpr i16 kSpbMarkColour = 12;
// Field results of the text field editor.
constexpr TFieldResult kSpbEnter = 2, kSpbEsc = 3, kSpbUp = 4, kSpbDown = 5, kSpbPgDn = 6, kSpbPgUp = 7,
                       kSpbF1 = 8;

// The letters of both settings share this one table, which works because no letter occurs in both;
// '0' and unknown letters get the text for no mirroring.
i16 SpbModeText(char letter) {
    switch (letter) {
    case 'X': return kMsgSupportMirrorX;
    case 'Y': return kMsgSupportMirrorY;
    case 'N': return kMsgSupportModeDepths;
    case 'K': return kMsgSupportModeHeights;
    default: return kMsgSupportMirrorNone;
    }
}

// Padded on the left; a longer number is not cut.
std::string SpbNumberText(i32 v, i32 width) {
    std::string t = std::to_string(v);
    return t.size() < std::size_t(width) ? std::string(std::size_t(width) - t.size(), ' ') + t : t;
}

// A node value as the editor shows it: width 7, 3 decimals.
std::string SpbValueText(f32 v) {
    char buf[32];
    // The bounds differ because the minus sign takes one of the 7 characters. They affect the
    // display only: a stored -250 is shown as -99.999 and stays -250.
    std::snprintf(buf, sizeof buf, "%7.3f", std::isfinite(v) ? f64(std::clamp(v, -99.999f, 999.999f)) : 0.0);
    return buf;
}

TChoiceOptions SpbChoices(std::initializer_list<char> letters) {
    TChoiceOptions o{};
    std::size_t k = 0;
    for (char c : letters) o[k++] = TChoiceOption{c, MessageText(SpbModeText(c), -20)};
    return o;
}

// Rows 2 to 5 of the grid window: the labels and the values of the grid.
void SpbGridRows(const TScreenWindow& w, const TSupportGrid& g) {
    // The window's position is in pixels, the text calls count in character cells.
    const i32 c0 = w.left / 8, r0 = w.top / 16;
    static constexpr i16 kLabels[4] = {kMsgSupportNodesX, kMsgSupportNodesY, kMsgSupportMirror,
                                       kMsgSupportHeightMode};
    const char mirror = g.mirror, mode = g.heightMode;
    const std::string values[4] = {SpbNumberText(g.nx, 4), SpbNumberText(g.ny, 4),
                                   MessageText(SpbModeText(mirror), -20), MessageText(SpbModeText(mode), -20)};
    for (i32 k = 0; k < 4; ++k) {
        CellTextPlain(c0 + kSpbLabelColumn, r0 + kSpbFirstRow + k, MessageText(kLabels[k], -25), kWhite, kBlack);
        CellText(c0 + kSpbValueColumn, r0 + kSpbFirstRow + k, values[k], kWhite, kBlack, false);
    }
}

void SpbOpenGridWindow(TScreenWindow& w) {
    HideMouseCursor();
    w = TScreenWindow{};
    // The row count has to be in the window record before it is opened, as the opening call is
    // given only the width.
    w.rows = kSpbGridWindowRows;
    OpenScreenWindowAt(w, kSpbGridWindowWidth, MessageText(kMsgSupportGridTitle, -39));
}

// The node editor's state: the current node is (column offset + window
// column, row offset + window row).
struct TSpbEditor {
    i32 nx = 0, ny = 0, visibleColumns = 0, visibleRows = 0;
    i32 columnOffset = 0, rowOffset = 0, windowColumn = 0, windowRow = 0;
    i32 Column() const { return columnOffset + windowColumn; }
    i32 Row() const { return rowOffset + windowRow; }
};

// The next node: one column right, the columns scrolling at the window's
// edge, then the first column of the next row; the last node stays. True
// when the visible part scrolled.
bool SpbNextNode(TSpbEditor& e) {
    if (e.windowColumn < e.visibleColumns - 1) {
        ++e.windowColumn;
        return false;
    }
    // With 10 nodes and 8 visible, a step right from node 7 raises the offset to 1 and the marker
    // stays at the window's edge.
    if (e.columnOffset + e.visibleColumns < e.nx) {
        ++e.columnOffset;
        return true;
    }
    if (e.Row() >= e.ny - 1) return false;
    // Worked out before the offsets change. A new row needs a redraw when the columns jump back
    // from a scrolled position or the rows themselves move up.
    const bool scrolled = e.columnOffset != 0 || e.windowRow == e.visibleRows - 1;
    e.columnOffset = 0;
    e.windowColumn = 0;
    if (e.windowRow < e.visibleRows - 1) ++e.windowRow;
    else ++e.rowOffset;
    return scrolled;
}

// The previous node, symmetrically: at the start of a row the last column
// of the row before.
bool SpbPreviousNode(TSpbEditor& e) {
    if (e.windowColumn > 0) {
        --e.windowColumn;
        return false;
    }
    if (e.columnOffset > 0) {
        --e.columnOffset;
        return true;
    }
    if (e.Row() == 0) return false;
    const i32 lastOffset = e.nx - e.visibleColumns;
    // Here the column offset is 0, so any other last offset shifts the columns. With 10 nodes and
    // 8 visible it is 2.
    const bool scrolled = lastOffset != 0 || e.windowRow == 0;
    e.columnOffset = lastOffset;
    e.windowColumn = e.visibleColumns - 1;
    if (e.windowRow > 0) --e.windowRow;
    else --e.rowOffset;
    return scrolled;
}

// One row down (up), the rows scrolling while rows remain; the column stays.
bool SpbRowStep(TSpbEditor& e, i32 step) {
    // The bounds are checked on the node row first, so the offset below only moves while a further
    // row exists.
    const i32 row = e.Row() + step;
    if (row < 0 || row >= e.ny) return false;
    const i32 windowRow = e.windowRow + step;
    if (windowRow >= 0 && windowRow < e.visibleRows) {
        e.windowRow = windowRow;
        return false;
    }
    e.rowOffset += step;
    return true;
}

}  // namespace

// The editor's movement without its window: position and offsets come in and go out counted from
// 0, and the result tells whether the visible part has to be redrawn. The position must lie inside
// the visible part given by the offsets.
bool SupportEditorStep(i32 nx, i32 ny, i32 key, i32& column, i32& row, i32& columnOffset, i32& rowOffset) {
    TSpbEditor e;
    e.nx = nx;
    e.ny = ny;
    e.visibleColumns = std::min(nx, kSpbEditorColumns);
    e.visibleRows = std::min(ny, kSpbEditorVisibleRows);
    e.columnOffset = columnOffset;
    e.rowOffset = rowOffset;
    e.windowColumn = column - columnOffset;
    e.windowRow = row - rowOffset;
    bool scrolled = false;
    switch (key) {
    case kSpbUp: scrolled = SpbPreviousNode(e); break;
    case kSpbPgDn: scrolled = SpbRowStep(e, 1); break;
    case kSpbPgUp: scrolled = SpbRowStep(e, -1); break;
    // Any key not listed moves on to the next node.
    default: scrolled = SpbNextNode(e); break;
    }
    column = e.Column();
    row = e.Row();
    columnOffset = e.columnOffset;
    rowOffset = e.rowOffset;
    return scrolled;
}

void ShowGridParameters() {
    TScreenWindow w;
    SpbOpenGridWindow(w);
    SpbGridRows(w, SpbGrid.grid);
    // The click or key that opened the window must be used up first, or it would close it again at
    // once.
    WaitMouseRelease();
    ClearKeyBuffer();
    WaitForInput();
    WaitMouseRelease();
    CloseScreenWindow(w);
}

// All input goes into a local header, so the current grid survives both Esc and a refused size.
bool NewGridDialog() {
    TSupportGrid g = DefaultSupportGrid();
    TScreenWindow w;
    SpbOpenGridWindow(w);
    SpbGridRows(w, g);
    const i16 c0 = i16(w.left / 8 + kSpbValueColumn), r0 = i16(w.top / 16 + kSpbFirstRow);
    const TChoiceOptions mirrors = SpbChoices({'X', '0', 'Y'}), modes = SpbChoices({'K', 'N'});
    i32 field = 0;
    TFieldResult result = 0;
    WaitMouseRelease();
    ClearKeyBuffer();
    for (;;) {
        result = 0;
        switch (field) {
        case 0:
        case 1: {
            i16 v = i16(field == 0 ? g.nx : g.ny);
            InputIntField(v, kSupportNodesMax, kSupportNodesMin, 4, c0, i16(r0 + field), result);
            (field == 0 ? g.nx : g.ny) = u16(std::clamp<i32>(v, kSupportNodesMin, kSupportNodesMax));
            break;
        }
        case 2: {
            char c = g.mirror;
            EditChoiceField(c, mirrors, c0, i16(r0 + 2), result);
            if (c == 'X' || c == 'Y' || c == '0') g.mirror = c;
            break;
        }
        default: {
            char c = g.heightMode;
            EditChoiceField(c, modes, c0, i16(r0 + 3), result);
            if (c == 'K' || c == 'N') g.heightMode = c;
            break;
        }
        }
        // Without a window no key can end the dialog.
        if (!ActiveBackend()) result = kSpbEsc;
        if (result == kSpbEsc || result == kSpbF1) break;
        // Up and Down stop at the first and last field; Enter on the last one stays there, and
        // only F1 accepts.
        if (result == kSpbUp) field = std::max(field - 1, 0);
        else if (result == kSpbEnter || result == kSpbDown) field = std::min(field + 1, 3);
    }
    CloseScreenWindow(w);
    // Esc keeps the grid as it was; F1 builds the new one.
    if (result == kSpbEsc) return false;
    UpdateGridGeometry(g);
    TSupportSurface fresh;
    fresh.grid = g;
    // Both node counts can be in range and still give too many cells: 200 x 200 nodes need 202 x
    // 202 = 40804 and are refused with a message.
    if (!AllocSupportGrid(fresh)) return false;
    // The new grid starts with zero heights, and the work file is overwritten with it right away.
    SpbTake(fresh.grid, fresh.heights);
    WriteSupportGridFile(SpbGrid);
    return SpbHasGrid();
}

namespace {

// The XOR marker of the current node, and of its mirror image when the
// grid is mirrored and the node is not on the axis.
void SpbMarkNode(i32 c, i32 r) {
    const TSupportGrid& g = SpbGrid.grid;
    const f32 x0 = g.limits.min.x, y0 = g.limits.min.y, sx = g.stepX, sy = g.stepY;
    HideMouseCursor();
    SetDrawMode(kRopXor, kSpbMarkColour);
    DrawPointMark(1, x0 + f32(c) * sx, y0 + f32(r) * sy);
    // With 5 nodes, column 1 is mirrored to 7. Column 4 lies on the axis, where a second XOR mark
    // would erase the first.
    if (g.mirror == 'X' && c < i32(g.nx) - 1)
        DrawPointMark(1, x0 + f32(2 * (i32(g.nx) - 1) - c) * sx, y0 + f32(r) * sy);
    if (g.mirror == 'Y' && r < i32(g.ny) - 1)
        DrawPointMark(1, x0 + f32(c) * sx, y0 + f32(2 * (i32(g.ny) - 1) - r) * sy);
    SetDrawMode(kRopCopy, kSpbMarkColour);
}

// Window rows 4 to 8: the visible part of the node rows.
void SpbEditorRows(const TScreenWindow& w, const TSpbEditor& e) {
    const i32 c0 = w.left / 8, r0 = w.top / 16;
    for (i32 k = 0; k < kSpbEditorVisibleRows; ++k) {
        const i32 row = e.rowOffset + k;
        std::string text;
        if (row >= e.ny) {
            // Blanks overwrite what stood there when the grid has fewer rows than the window.
            text.assign(65, ' ');
        } else {
            for (i32 j = 0; j < e.visibleColumns; ++j) {
                // The + 1 on both indices skips the border ring.
                const f32 v = SpbGrid.heights[std::size_t(SupportCell(SpbGrid.grid, e.columnOffset + j + 1, row + 1))];
                text += SpbValueText(v) + " ";
            }
        }
        CellText(c0 + kSpbLabelColumn, r0 + kSpbEditorFirstRow + k, text, kWhite, kBlack, false);
    }
}

void SpbEditorPosition(const TScreenWindow& w, const TSpbEditor& e) {
    const i32 c0 = w.left / 8, r0 = w.top / 16;
    // Shown counting from 1, while the editor's state counts from 0.
    CellText(c0 + 8, r0 + 2, SpbNumberText(e.Row() + 1, 4), kWhite, kBlack, false);
    CellText(c0 + 31, r0 + 2, SpbNumberText(e.Column() + 1, 4), kWhite, kBlack, false);
}

// The 4 bytes of one cell in the open work file.
void SpbWriteCell(TFile& f, i32 cell, f32 v) {
    if (!f.IsOpen()) return;
    Seek(f, i32(sizeof(TSupportGrid)) + 4 * cell);
    u16 done = 0;
    BlockWrite(f, &v, 4, done);
}

}  // namespace

// Neither Esc nor F1 takes anything back: a value counts from the moment its field is left. Only
// the edited cell is written meanwhile; the border ring, which depends on the nodes, is worked out
// once at the end and saved with the whole grid.
void EditGridHeights() {
    DrawGridNodes();
    TScreenWindow w;
    HideMouseCursor();
    w.rows = kSpbEditorRows;
    OpenScreenWindowAt(w, kSpbEditorWidth, MessageText(kMsgSupportHeightsTitle, -39));
    if (!SpbHasGrid()) {
        CloseScreenWindow(w);
        return;
    }
    const TSupportGrid& g = SpbGrid.grid;
    TSpbEditor e;
    e.nx = g.nx;
    e.ny = g.ny;
    e.visibleColumns = std::min(e.nx, kSpbEditorColumns);
    e.visibleRows = std::min(e.ny, kSpbEditorVisibleRows);
    const i32 c0 = w.left / 8, r0 = w.top / 16;
    CellTextPlain(c0 + kSpbLabelColumn, r0 + 2, MessageText(kMsgSupportEditorPosition, -39), kWhite, kBlack);
    CellText(c0 + 13, r0 + 2, SpbNumberText(e.ny, 4), kWhite, kBlack, false);
    CellText(c0 + 36, r0 + 2, SpbNumberText(e.nx, 4), kWhite, kBlack, false);
    SpbEditorRows(w, e);
    // Every changed height goes into the work file at once: an editor left
    // early keeps what was typed.
    if (!FileExistsStr(kSupportGridWorkFile)) WriteSupportGridFile(SpbGrid);
    TFile work;
    Assign(work, kSupportGridWorkFile);
    Reset(work, 1, 2);
    WaitMouseRelease();
    ClearKeyBuffer();
    for (;;) {
        SpbEditorPosition(w, e);
        const i32 cell = SupportCell(g, e.Column() + 1, e.Row() + 1);
        // Marked before the field waits for input and unmarked right after it, while the position
        // is still the same.
        SpbMarkNode(e.Column(), e.Row());
        f32 v = SpbGrid.heights[std::size_t(cell)];
        const f32 before = v;
        TFieldResult result = 0;
        InputRealFieldWidth(v, i16(c0 + kSpbLabelColumn + kSpbEditorValueStep * e.windowColumn),
                            i16(r0 + kSpbEditorFirstRow + e.windowRow), kSpbNodeMax, 0, kSpbEditorValueWidth, 3,
                            result);
        SpbMarkNode(e.Column(), e.Row());
        // An untouched value is neither clamped nor written, so one from a file that lies outside
        // the editor's range survives being passed over.
        if (std::isfinite(v) && v != before) {
            v = std::clamp(v, 0.0f, kSpbNodeMax);
            SpbGrid.heights[std::size_t(cell)] = v;
            SpbWriteCell(work, cell, v);
        }
        // Without a screen no key would ever end the loop.
        if (!ActiveBackend()) result = kSpbEsc;
        if (result == kSpbEsc || result == kSpbF1) break;
        bool scrolled = false;
        if (result == kSpbUp) scrolled = SpbPreviousNode(e);
        else if (result == kSpbPgDn) scrolled = SpbRowStep(e, 1);
        else if (result == kSpbPgUp) scrolled = SpbRowStep(e, -1);
        else if (result == kSpbEnter || result == kSpbDown) scrolled = SpbNextNode(e);
        // The rows are redrawn only when the visible part moved; otherwise a changed position text
        // and marker are enough.
        if (scrolled) SpbEditorRows(w, e);
    }
    // Closed before the whole grid is written, because that write puts a new file in place of this
    // one.
    if (work.IsOpen()) Close(work);
    // Also brings the highest value up to date, which the sections drawn below need in mode 'K'.
    CompleteGridBorder(SpbGrid);
    WriteSupportGridFile(SpbGrid);
    CloseScreenWindow(w);
    DrawGridSections();
}

void DrawGridNodes() {
    if (!SpbHasGrid()) return;
    const TSupportGrid& g = SpbGrid.grid;
    const f32 x0 = g.limits.min.x, y0 = g.limits.min.y, sx = g.stepX, sy = g.stepY;
    HideMouseCursor();
    SetDrawMode(kRopCopy, 12);
    // Uses the intervals, not the node counts, so the mirrored half is drawn as well: 5 nodes
    // mirrored in X give columns 0 to 8.
    for (i32 j = 0; j <= i32(g.intervalsY); ++j)
        for (i32 i = 0; i <= i32(g.intervalsX); ++i) DrawPointMark(2, x0 + f32(i) * sx, y0 + f32(j) * sy);
}

void SetupSupportPointView(TProjectionSettings& s) {
    HideMouseCursor();
    // Fills the three screen areas and so has to come before the sections.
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

// Sorts the edges first, because a clamp needs its lower bound below the upper one.
i32 SpbClampTo(i32 v, i16 a, i16 b) { return std::clamp<i32>(v, std::min(a, b), std::max(a, b)); }

}  // namespace

// Joins the raw node values by straight lines, with no spline and no preparation. Each measured
// column becomes a line in the Y panel and each measured row one in the X panel.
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
        // With 5 nodes, index 6 of the mirrored half reads node 2.
        const i32 cc = c < nx ? c : 2 * (nx - 1) - c, rr = r < ny ? r : 2 * (ny - 1) - r;
        return SpbNodeDepth(g, SpbGrid.heights[std::size_t(SupportCell(g, cc + 1, rr + 1))]);
    };
    for (i32 c = 0; c < nx; ++c) {
        std::vector<gfx::Point> pts;
        for (i32 r = 0; r < rowsShown; ++r) {
            i32 px = 0, py = 0;
            WorldToScreen32(x0, y0 + f32(r) * sy, px, py);
            // Depth runs left from the panel's right edge; values too large for the panel stop at
            // its border.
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
    // Tangents and the highest value are worked out on this copy, so drawing leaves the module's
    // grid unchanged.
    TSupportSurface view = SpbGrid;
    PrepareSupportSurface(view, false, s);
    const TSupportGrid& g = view.grid;
    const f32 lo = view.zmin, hi = view.zmax, scaleX = ViewScaleX, scaleY = ViewScaleY;
    const bool heights = g.heightMode == 'K';
    // Cuts off the spline's overshoot past the nodes. With nodes from 2 to 5, a surface value of
    // 5.3 is plotted as 5 in mode 'K' and as 3 in mode 'N'.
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
    // Left before the colour scale is asked for, as a flat surface has no range to spread the
    // greys over.
    if (hi - lo <= kSpbFlatRange) return;
    HideMouseCursor();
    const f32 scale = HeightColourScale(lo, hi);
    const i32 levels = PaletteEntryCount;
    const bool heights = view.grid.heightMode == 'K';
    // Depth 0 gets the brightest level and deeper points get darker, in both height modes. The
    // factor 0x010101 puts one level into all three colour bytes, so 128 becomes 0x808080.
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
            // Neighbouring runs share their end pixel, which is simply painted twice. The last run
            // may be a single pixel, and t is then 0 to avoid a division by zero.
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
    // The work file is read without the question about the limits, which is asked here instead, so
    // that an adapted grid can be saved at once. A refused file leaves the module with the default
    // header and no grid.
    if (ReadSupportGridFile(SpbGrid) && CheckGridLimits(SpbGrid.grid)) WriteSupportGridFile(SpbGrid);
    TBodyModuleShape shape;
    shape.body = SupportBodyFrame();
    shape.setupView = SetupSupportPointView;
    shape.shade = ShadeSupportSurface;
    shape.command = SpbCommand;
    shape.menuValues = SpbMenuValues;
    shape.picture = SpbPicture;
    RunBodyModule(s, shape);
    // Has to come before the arrays are freed: the count would still announce a grid whose heights
    // are gone.
    WriteSupportGridFile(SpbGrid);
    FreeSupportGrid(SpbGrid);
}

}  // namespace quor
