/*
 * Runs the milling diagnosis on screen in two stages. DiagnosisToolDialog lets the user pick a
 * tool and a step-over in per cent and keeps both in the first relief stage. DiagnosisWindow then
 * opens a column of four panels and moves a marker over the relief with the mouse; a left click
 * computes and draws the panels for the marked window, a right click ends it. The marker is drawn
 * in XOR, so each drawing has to be matched by a second one at the same place before it moves or
 * the window closes.
 */
#include "relief_workspace/ReliefDiagnosisWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRasters.h"
#include "relief_workspace/ReliefMilling.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

// Trailing blanks are cut off so that texts can be joined with other words and measured by their
// real length.
std::string RdwText(i16 n) {
    std::string s = MessageText(n, -39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The tool dialog: 448 x 144 pixels from y 160, the two rows in the text
// rows 12 and 13, the step line in row 15, the tool's profile at the right.
constexpr i16 kRdwLabelColumn = 2, kRdwValueColumn = 22, kRdwFirstRow = 12, kRdwStepRow = 15;
constexpr i32 kRdwWindowRight = 448, kRdwWindowTop = 160, kRdwWindowBottom = 303;
// Both the area the tool's profile is drawn in and a click target: Click opens the tool table when
// it is hit.
const TButtonRec kRdwProfile = ButtonRec(1, 280, 192, 440, 296);
constexpr i16 kRdwInfoBox = 261, kRdwInfoText = 274;
constexpr i16 kRdwMarkerColour = 15;

// The y step the dialog's step is limited by: the working relief's.
f32 RdwReliefDy() {
    TReliefHeader h{};
    // Without a readable header the result is 0, and DiagnosisStep then gives a step of 0.
    return ReadWorkReliefHeader(h) ? h.dy : 0.0f;
}

// Holds the dialog's choices while it runs; t is the record of the tool number in tool, so Fetch
// has to follow each change of that number. Nothing reaches the stored stages from here:
// DiagnosisToolDialog takes the values over after OK.
struct TRdwDialog {
    TScreenWindow w{};
    TButtonRec cancel{}, ok{};
    i16 tool = 0;
    f32 percent = 0;
    TToolRecord t{};

    void Fetch() {
        // A number outside the table leaves t as it was, and DrawProfile then shows an empty box.
        if (tool >= 0 && tool <= kDiagnosisToolMax) GetTool(t, tool);
    }

    void DrawProfile() {
        const TButtonRec& b = kRdwProfile;
        GdiFillRect(b.left, b.top, b.right, b.bottom, ColorCodeToRgb(kFace));
        if (tool >= 0 && tool <= kDiagnosisToolMax) DrawToolProfile(b.left + 2, b.top + 2, b.right - 2, 3, t, b.bottom - 2);
        else DrawSunkenBox(b.left + 2, b.top + 2, b.right - 2, 0, b.bottom - 2);
    }

    // Not only a drawing step: it can lower percent, so it has to run after each input and before
    // the values are used.
    void DrawValues() {
        const TDiagnosisStep s = DiagnosisStep(t.FrS, t.FrK, percent, RdwReliefDy());
        // A step past 20 y steps: the per cent shown is the lowered one.
        if (s.percent > 0 && s.percent < percent) percent = s.percent;
        CellText(kRdwValueColumn, kRdwFirstRow, IntToText(tool, 8), kWhite, kBlack, false);
        CellText(kRdwValueColumn, kRdwFirstRow + 1, FormatReal(8, 3, percent), kWhite, kBlack, false);
        std::string line = RdwText(kMsgDiagnosisStep);
        if (line.size() > 20) line.resize(20);
        // Label and padding fill 20 cells from column 2, so the step's number begins at column 22,
        // right below the other values.
        line.resize(20, ' ');
        CellTextPlain(kRdwLabelColumn, kRdwStepRow, line + FormatReal(8, 3, s.step), kFace, kBlack);
        DrawProfile();
    }

    void Paint() {
        DrawDialogFrame(w, RdwText(kMsgDiagnosisTitle), false, cancel, ok);
        const i16 labels[2] = {kMsgDiagnosisTool, kMsgDiagnosisPercent};
        for (int k = 0; k < 2; ++k) {
            std::string label = RdwText(labels[k]);
            // 19 characters from column 2 leave column 21 blank in front of the value.
            if (label.size() > 19) label.resize(19);
            CellTextPlain(kRdwLabelColumn, i16(kRdwFirstRow + k), label, kFace, kBlack);
        }
        DrawValues();
    }

    // The table works on a copy of the number, so an index outside the range leaves the choice as
    // it was. CamError is put back because errors raised inside the table do not concern the
    // dialog's caller. The record is fetched even if the number is the same, so that t follows the
    // table's present contents.
    void ChooseTool() {
        const i32 error = CamError;
        i16 index = tool;
        EditToolTable(index, kDiagnosisToolMax, 0);
        CamError = error;
        if (index >= 0 && index <= kDiagnosisToolMax) tool = index;
        Fetch();
    }

    // A click that ended a field: 3 or 8 end the dialog, otherwise the row
    // to go on with.
    u8 Click(int& row) {
        // The position is taken before waiting for the release, as the mouse may move on while the
        // button is held.
        const i32 x = MouseX, y = MouseY;
        WaitMouseRelease();
        if (PointInRect(cancel, x, y)) return 3;
        if (PointInRect(ok, x, y)) return 8;
        if (PointInRect(kRdwProfile, x, y)) {
            ChooseTool();
            return 0;
        }
        // Text cells are 8 by 16 pixels: the tool row takes y 192 to 207 and the per cent row 208
        // to 223, both from x 16 to 239. A click elsewhere leaves row unchanged.
        for (int k = 0; k < 2; ++k) {
            const i32 top = 16 * (kRdwFirstRow + k);
            if (y >= top && y < top + 16 && x >= 8 * kRdwLabelColumn && x < 8 * (kRdwValueColumn + 8)) row = k + 1;
        }
        return 0;
    }

    // Alternates between the tool field (row 1) and the per cent field (row 2) until one of them
    // ends with 3, cancel, or 8, OK. Results 2 and 5 go on to the next row, 4 goes back, and the
    // row stays within 1 and 2.
    u8 Run() {
        int row = 1;
        for (;;) {
            TFieldResult res = 0;
            if (row == 1) {
                const i16 was = tool;
                i32 v = was;
                InputLongField(v, kDiagnosisToolMax, 0, kRdwValueColumn, kRdwFirstRow, res);
                // Results 6 and 7 step down or up from the number the field started with, not from
                // what was typed; both stop at the ends of the tool range.
                if (res == 6) tool = i16(std::max(was - 1, 0));
                else if (res == 7) tool = i16(std::min<i32>(was + 1, kDiagnosisToolMax));
                else tool = i16(std::clamp<i32>(v, 0, kDiagnosisToolMax));
                Fetch();
                if (TextFieldEndedByTab) {
                    ChooseTool();
                    // Tab has opened the table, so the field's result is cleared to keep it from
                    // also moving to another row or ending the dialog.
                    res = 0;
                }
            } else {
                f32 v = percent;
                InputRealField3(v, kRdwValueColumn, kRdwFirstRow + 1, 100, 0, res);
                if (res != 3) percent = std::clamp(v, 0.0f, 100.0f);
            }
            // Drawn before the result is looked at, so that percent is already lowered to its
            // limit when OK ends the loop.
            DrawValues();
            if (!ActiveBackend() || res == 3) return 3;
            if (res == 8) return 8;
            // A click and a confirmed entry both end a field with 2; only TextFieldEndedByClick
            // tells them apart.
            if (res == 2 && TextFieldEndedByClick) {
                const u8 end = Click(row);
                if (end != 0) return end;
            } else if (res == 2 || res == 5) {
                row = std::min(row + 1, 2);
            } else if (res == 4) {
                row = std::max(row - 1, 1);
            }
            // Drawn once more because a click may have opened the table and changed the tool.
            DrawValues();
        }
    }
};

// Panel k's picture box and its caption strip below it.
constexpr i32 kRdwCaptionHeight = 14;

// Shades and draws a copy, so the panel's raw heights stay as they were computed. A panel with
// fewer than two rows, such as an empty one after a failure, is left out.
void RdwDrawPanel(const TReliefRaster& panel, const TButtonRec& rect) {
    if (panel.Rows() < 2) return;
    TReliefRaster lit;
    lit.header = panel.header;
    // The copied header brings the panel's row table along; it is cleared so that AllocRaster sets
    // up the copy with rows of its own.
    std::fill(std::begin(lit.header.rowTable), std::end(lit.header.rowTable), u8(0));
    if (!AllocRaster(lit)) return;
    for (i32 i = 0; i < panel.Rows(); ++i)
        std::copy(panel.Row(i), panel.Row(i) + panel.Columns(), lit.Row(i));
    // The light stands to the upper left and high above the relief.
    TVectorRecord light = MakeRecord(12, -5000, 5000, 10000);
    if (ShadeReliefPointLight(lit, light)) DrawReliefRasterInRect(lit, rect);
}

// The frame of a panel, its caption at the lower left and, once computed,
// its height range at the lower right.
void RdwDrawPanelFrame(const TButtonRec& rect, i16 caption, const std::string& range) {
    // Everything down to the caption strip is wiped first, so this has to come before
    // RdwDrawPanel, which puts the picture into the box.
    const i32 bottom = rect.bottom + kRdwCaptionHeight;
    GdiFillRect(rect.left - 2, rect.top - 2, rect.right + 2, bottom + 1, ColorCodeToRgb(kFace));
    DrawSunkenFrame(rect.left - 2, rect.top - 2, rect.right + 2, bottom + 1);
    FillViewRect(rect.left, rect.top, rect.right, rect.bottom);
    SetTextJustify(0, 2);
    SetBkOpaque(false);
    SetDrawColor(kBlack);
    TextOutSmall(rect.left + 2, rect.bottom + 2, RdwText(caption));
    if (!range.empty()) {
        // Right-aligned for the range only; the left alignment is set again straight afterwards.
        SetTextJustify(2, 2);
        TextOutSmall(rect.right - 2, rect.bottom + 2, range);
        SetTextJustify(0, 2);
    }
    CopyPenMode();
}

// zmax 1200, zmin 200 and dz 0.01 give "10.000 mm". An empty raster gives an empty text, and the
// frame then shows no range.
std::string RdwRange(const TReliefRaster& r) {
    if (r.Rows() == 0) return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%.3f mm", f64(r.header.zmax - r.header.zmin) * r.header.dz);
    return text;
}

// Must keep the order of TDiagnosisPanels::panel, since both are read with the same index.
constexpr i16 kRdwCaptions[4] = {kMsgDiagnosisCutout, kMsgDiagnosisEnvelope, kMsgDiagnosisMilled, kMsgDiagnosisRest};

// The marker of 2K x 2L cells around a cell, in XOR at the view's scale
// (drawn twice it is gone).
void RdwMarker(const TReliefHeader& h, i32 column, i32 row, i32 K, i32 L) {
    const f32 x1 = f32(f64(h.x0) + f64(column - K) * h.dx), x2 = f32(f64(h.x0) + f64(column + K) * h.dx);
    const f32 y1 = f32(f64(h.y0) + f64(h.rows - 1 - (row + L)) * h.dy);
    const f32 y2 = f32(f64(h.y0) + f64(h.rows - 1 - (row - L)) * h.dy);
    // The mouse cursor is hidden first, as XOR would otherwise mix with its picture and the second
    // drawing would not restore the screen.
    HideMouseCursor();
    SetDrawMode(kRopXor, kRdwMarkerColour);
    ViewMoveTo(x1, y1);
    ViewLineTo(x2, y1);
    ViewLineTo(x2, y2);
    ViewLineTo(x1, y2);
    ViewLineTo(x1, y1);
    CopyPenMode();
}

// Compared for equality with the button state, so both buttons held together count as neither.
constexpr u8 kRdwLeftButton = 2, kRdwRightButton = 4;

}  // namespace

// Divides the right-hand column into four equal shares below the title bar. With ViewTop 0 and
// ViewBottom 500 the shares begin at 26 and are 117 high, so the first box runs from 30 to 125 and
// the second starts at 147. In a very low window each box still keeps 2 pixels in width and
// height.
TDiagnosisLayout DiagnosisLayout() {
    TDiagnosisLayout l;
    l.window = ButtonRec(1, RightColumnLeft, ViewTop, ScreenWidth, ViewBottom);
    const i32 height = ViewBottom - ViewTop;
    // The caption bar takes 26 pixels of a tall window, 23 of a low one.
    const i32 reserve = height >= 400 ? 26 : 23;
    const i32 top = ViewTop + reserve, share = std::max((ViewBottom - 4 - top) / 4, 24);
    for (std::size_t k = 0; k < 4; ++k) {
        TButtonRec& r = l.panel[k];
        r.visible = 1;
        r.left = i16(l.window.left + 6);
        r.right = i16(std::max<i32>(l.window.right - 6, r.left + 2));
        r.top = i16(top + i32(k) * share + 4);
        r.bottom = i16(std::max<i32>(top + i32(k + 1) * share - 4 - kRdwCaptionHeight, r.top + 2));
    }
    return l;
}

// Returns 8 only when OK was chosen and the tool passed its check, otherwise 3. The caller may use
// tool and percent only after 8: they are already filled in when the tool check turns the tool
// down.
u8 DiagnosisToolDialog(i16& tool, f32& percent) {
    TReliefStages stages{};
    LoadReliefStages(stages);
    TReliefStage& s = stages.stage[0];
    TRdwDialog d;
    // A stage without a tool holds a negative number here, and the dialog then starts with tool 0.
    d.tool = std::max<i16>(s.tool, 0);
    d.percent = std::clamp<f32>(s.stepPercent, 0, 100);
    d.Fetch();
    ShowReliefRasterInfo(false);
    HideMouseCursor();
    DimBackground(80);
    d.w.left = 0;
    d.w.right = kRdwWindowRight;
    d.w.top = kRdwWindowTop;
    d.w.bottom = kRdwWindowBottom;
    d.w.rows = RowsForHeight(kRdwWindowBottom - kRdwWindowTop + 1);
    OpenScreenWindow(d.w);
    d.Paint();
    u8 result = d.Run();
    // Undoes the set-up in reverse: the window is closed before the dimmed background is restored.
    CloseScreenWindow(d.w);
    RestoreBackground();
    CloseReliefRasterInfo();
    WaitMouseRelease();
    if (result != 8) return 3;
    tool = d.tool;
    const TDiagnosisStep step = DiagnosisStep(d.t.FrS, d.t.FrK, d.percent, RdwReliefDy());
    // A step past 20 y steps lowered the per cent: the lowered one is kept.
    percent = d.percent > 0 ? std::min(d.percent, step.percent) : 0.0f;
    // Tested before saving, so a tool that fails does not get into the stored stages.
    if (!CheckToolWithMessage(d.t, 18)) return 3;
    s.tool = tool;
    // The stage keeps whole per cents only: 33.3 is saved as 33, while the caller still gets 33.3
    // for this run.
    s.stepPercent = i16(Round(percent));
    SaveReliefStages(stages);
    return 8;
}

// Loads the relief once and keeps it for all clicks; each click computes only the marked window.
// Returns without opening anything if the file fails its check or cannot be loaded.
void DiagnosisWindow(const std::string& reliefName, i16 tool, f32 percent) {
    if (CheckReliefFile(reliefName) != TReliefCheck::Ok) {
        ShowError(RdwText(27200) + " " + DisplayPath(reliefName));
        return;
    }
    TReliefRaster relief;
    const i16 state = ReliefIoState;
    // The state is cleared to judge this load alone and then put back for the caller, on failure
    // too.
    ReliefIoState = 0;
    LoadReliefRecord(reliefName, relief);
    const bool loaded = ReliefIoState == 0 && relief.Rows() > 0;
    ReliefIoState = state;
    if (!loaded) return;
    const TReliefHeader h = relief.header;
    TToolRecord t{};
    GetTool(t, tool);
    const TDiagnosisStep step = DiagnosisStep(t.FrS, t.FrK, percent, h.dy);
    const TDiagnosisLayout lay = DiagnosisLayout();
    // Half the box's size in pixels, taken as cells, so a cut-out is shown at about one cell per
    // pixel: a box 200 pixels wide gives K 100, a window of 200 columns.
    const i32 K = std::max((lay.panel[0].right - lay.panel[0].left) / 2, 1);
    const i32 L = std::max((lay.panel[0].bottom - lay.panel[0].top) / 2, 1);

    TScreenWindow w{};
    w.left = lay.window.left;
    w.top = lay.window.top;
    w.right = lay.window.right;
    w.bottom = lay.window.bottom;
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    HideMouseCursor();
    OpenScreenWindow(w);
    DrawStyledButton(w.left, w.top, w.right, 3, RdwText(kMsgDiagnosisTitle), w.bottom);
    for (std::size_t k = 0; k < 4; ++k) RdwDrawPanelFrame(lay.panel[k], kRdwCaptions[k], std::string());

    const u8 savedCursor = CursorMode;
    CursorMode = 4;
    WaitMouseRelease();
    // -1 means that no marker is on the screen, so there is none to wipe off at the first drawing
    // or at the end.
    i32 markColumn = -1, markRow = -1;
    u8 lastButtons = 0xff;
    for (;;) {
        i32 c = -1, r = -1;
        // c and r start at -1, and the marker moves only once c holds a column.
        ReliefCellAtCursor(h.rows, h.columns, h.x0, h.y0, h.dx, h.dy, c, r);
        const u8 buttons = MouseButtons();
        if (!ActiveBackend() || buttons == kRdwRightButton) break;
        if (c >= 0) {
            // Limited in the same way as in ComputeDiagnosisPanels, so the marker stands where the
            // cut-out will be taken.
            c = DiagnosisCentre(c, K, h.columns);
            r = DiagnosisCentre(r, L, h.rows);
            if (c != markColumn || r != markRow || buttons != lastButtons) {
                // Wipes the old marker by drawing it a second time; this must happen before
                // markColumn and markRow take the new position.
                if (markColumn >= 0) RdwMarker(h, markColumn, markRow, K, L);
                markColumn = c;
                markRow = r;
                RdwMarker(h, markColumn, markRow, K, L);
                char line[64];
                std::snprintf(line, sizeof line, "  %8.3f", f64(step.step));
                ShowInfoLine(0, RdwText(kMsgDiagnosisPrompt) + " " + RdwText(kMsgDiagnosisStep) + line, kRdwInfoBox,
                             kRdwInfoText);
            }
        }
        lastButtons = buttons;
        if (buttons != kRdwLeftButton || c < 0) continue;
        TDiagnosisPanels panels;
        ComputeDiagnosisPanels(relief, c, r, K, L, t, step.step, panels);
        if (panels.envelopeFailed) {
            // Nothing stale: panels 2 to 4 stay empty, the cut-out is shown.
            ShowError(RdwText(kMsgDiagnosisFailed));
            for (std::size_t k = 0; k < 4; ++k)
                RdwDrawPanelFrame(lay.panel[k], kRdwCaptions[k], k == 0 ? RdwRange(panels.panel[0]) : std::string());
            RdwDrawPanel(panels.panel[0], lay.panel[0]);
        } else {
            for (std::size_t k = 0; k < 4; ++k) {
                RdwDrawPanelFrame(lay.panel[k], kRdwCaptions[k], RdwRange(panels.panel[k]));
                RdwDrawPanel(panels.panel[k], lay.panel[k]);
            }
        }
        // Waits until the button is up, so that one click starts one computation.
        WaitMouseRelease();
    }
    // The last marker is still on the view and has to be drawn once more to disappear.
    if (markColumn >= 0) RdwMarker(h, markColumn, markRow, K, L);
    WaitMouseRelease();
    CursorMode = savedCursor;
    CloseScreenWindow(w);
    RestoreToolBar();
}

// Any dialog result but 8 ends here, as tool and percent are not settled then. The diagnosis runs
// on the working relief, the same one whose y step limited the step in the dialog.
void ReliefMillingDiagnosis() {
    i16 tool = 0;
    f32 percent = 0;
    if (DiagnosisToolDialog(tool, percent) != 8 || tool < 0 || tool > kDiagnosisToolMax) return;
    std::string work;
    WorkReliefName(work);
    DiagnosisWindow(work, tool, percent);
}

}  // namespace quor
