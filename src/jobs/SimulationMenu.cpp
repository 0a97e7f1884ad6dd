/*
 * Runs the milling simulations on the screen, from the option menus to the drawn result. The menus
 * hold the settings in a TSimulationOptions and on OK hand a path file to PlayPathFile, which
 * draws the path flat or over a milled relief, or to Run3DSimulation, which mills into a scratch
 * relief while the picture follows. Both check the file and its tool, open a side window, load the
 * records and pass them to a player that reaches the screen through a host of callbacks. CamError
 * carries failures between the steps. The 3D run also shares SimulationBlock with a worker thread,
 * which has to be joined before the relief is freed.
 */
#include "jobs/SimulationMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "drawing/RecordScans.h"
#include "drawing/TrackDisplayCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/base/SmallHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/Progress.h"
#include "foundation/screen/ScreenCapture.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "jobs/PathPlayer.h"
#include "jobs/SimulationRelief.h"
#include "jobs/SimulationWorker.h"
#include "jobs/VirtualMilling.h"
#include "relief/GreyReliefWindow.h"
#include "relief/PathMillingCommands.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayers.h"
#include "shell/MainLoop.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/PaletteDialog.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/Slider.h"

namespace quor {

TSimulationServices SimulationServices;
// Called at the end of a 3D run that got its relief, with the relief file's name. By then the
// worker is joined and the layer freed, but the relief guard still stands. It is also called when
// the run was broken off; a null hook is skipped.
SimulationMilledProc SimulationMilledHook = nullptr;

namespace {

constexpr TCommandCode kSimCommandCode = 1003;
constexpr i16 kSimEntryState = 257, kSimOkState = 33, kSimOptionOnState = 17, kSimOptionOffState = 19;
constexpr i16 kSimMarkerColour = 14, kSimMarker3DColour = 12, kSimLabelColour = 274;
constexpr i16 kSimInfoBack = 261, kSimInfoText = 274;
constexpr i16 kSimShadeNegativeColour = 25;
constexpr i16 kSimPlayerWindowRows = 14, kSimStatisticsRows = 19;
// Records handed to PlayPathRecords in one call; the abort flag is tested between the calls.
constexpr i32 kSimPlayerBlock = 5000;
constexpr i32 kSimFramePeriodMs = 80;

// Lengths of the latest 3D run, in the units of the path. They are written at its start, with each
// refresh of the statistics and at its end, so they outlive the run for LastSimulationLengths.
f64 gSimLastTotal = 0, gSimLastProcessed = 0;

std::string SimText(i16 n) { return MessageText(n, -kMessageTextLength); }
std::string SimToggleText(i16 v) { return SimText(v == 1 ? kMsgSimToggleOn : kMsgSimToggleOff); }

// The width is a minimum, filled with blanks on the left: (1.5, 8, 3) gives three blanks and
// "1.500", while width 0 gives the bare number. The fixed width keeps the statistics columns
// aligned.
std::string SimFixed(f64 v, int width, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    return buf;
}

std::string SimFactorCaption(f32 factor) { return SimText(kMsgSimFeedFactor) + ": " + SimFixed(factor, 0, 3); }

// Blanks all entries, so that a menu only has to fill the ones it uses. Result starts at -1, which
// the menu loops take as no choice yet and answer by showing the menu again.
void InitSimulationMenu(TMenuList& m, const std::string& title) {
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(MouseY - 32);
    m.Result = -1;
    m.Title = title;
    for (i32 k = 0; k < kMenuListEntries; ++k) {
        m.Captions[std::size_t(k)] = "";
        m.Keywords[std::size_t(k)] = "";
        m.States[std::size_t(k)] = kSimEntryState;
    }
}

// k counts from 1 like the choice that comes back in Result, while the arrays count from 0. It
// must lie in 1..kMenuListEntries, as nothing is checked here.
void SimEntry(TMenuList& m, i32 k, const std::string& caption, const char* keyword, i16 state = kSimEntryState) {
    m.Captions[std::size_t(k - 1)] = caption;
    m.Keywords[std::size_t(k - 1)] = keyword;
    m.States[std::size_t(k - 1)] = state;
}

void SimAskFactor(f32& factor, i16 row) {
    SliderDialog(row, SimText(kMsgSimFeedFactor), factor, kSimFactorMin, kSimFactorMax);
    // Holds the factor within its limits whatever the dialog leaves in it.
    factor = std::clamp(factor, kSimFactorMin, kSimFactorMax);
}

// Does not wait: 0 means that no key was pressed, so a player can ask between two steps without
// stopping.
u8 SimTakeKey() {
    if (!KeyPressed()) return 0;
    return ReadKey();
}

bool SimConfirmAbort() {
    // Starts as no, so a question that leaves the answer untouched does not abort the run.
    bool yes = false;
    AskMessage(kMsgSimAbort, yes);
    return yes;
}

// ---- The 2D player on the screen -------------------------------------------------------

struct TSimPlayerScreen {
    TScreenWindow window;
    bool open = false;
};

// Draws the tool's ring in XOR mode, so a second call with the same position and the same tool
// takes it away again. Between the two calls neither the view nor the tool's width may change, or
// traces of the ring remain.
void SimMarker(const TPlayerState& s, f32 x, f32 y) {
    // Works on a copy, so the player's own tool record stays as it is.
    TToolRecord t = s.tool;
    const f32 width = s.toolWidth > 0 ? s.toolWidth : ToolWidthAtDepth(t);
    // The width on the screen serves as the radius, with 2 pixels added so that a very thin tool
    // still shows: width 3 at a scale of 10 gives 32. The cap of 4000 comes before the rounding
    // and keeps the corner coordinates small at high zoom.
    const i32 r = i32(std::lround(std::min<f64>(f64(width) * ViewScaleX, 4000.0))) + 2;
    i16 sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    // Pixels relative to the graphic view port, which clips the marker.
    ViewPortToGraphic();
    sx = i16(sx - ViewLeft);
    sy = i16(sy - ViewTop);
    SetDrawMode(kRopXor, kSimMarkerColour);
    GdiEllipseOutline(sx - r, sy - r, sx + r, sy + r);
    CopyPenMode();
    ResetViewPort();
}

// A track piece (the wide-line pen of the track display): the tool's width
// at the depth of each end, filled in the colour.
void DrawTrackPiece(TPlayerState& s, f32 x, f32 y, f32 z, i16 colour) {
    TTrackState& t = s.trackState;
    // The end width of the last piece becomes the start width of this one, which makes the track
    // taper without steps when the depth changes. The pieces must therefore be drawn in path
    // order. With end widths of 10 and then 15 pixels, the second piece runs from radius 10 to 15.
    t.previousWidth = t.currentWidth;
    t.currentWidth = PlayerTrackWidth(s.tool, z) * ViewScaleX;
    ViewPortToGraphic();
    SetDrawMode(kRopCopy, colour);
    SetLineStyle(0, 0, 1);
    SetFillStyle(1, colour);
    TThickPen pen = TrackPen(true);
    pen.clipMinX = t.clip.min.x;
    pen.clipMinY = t.clip.min.y;
    pen.clipMaxX = t.clip.max.x;
    pen.clipMaxY = t.clip.max.y;
    pen.startCap = t.startCap;
    // Just the first piece after a start or a track reset gets a cap; the following ones join on
    // to the piece before.
    t.startCap = false;
    pen.startRadius = t.previousWidth;
    pen.endRadius = t.currentWidth;
    pen.targetX = x;
    pen.targetY = y;
    // s.x and s.y must still hold the start of the piece here, so the player may move its position
    // on only after this call.
    ViewMoveTo(s.x, s.y);
    ThickPenTo(pen);
    t.lastX = x;
    t.lastY = y;
    ResetViewPort();
}

void ShowSimToolInfo(const TScreenWindow& w, const TToolRecord& tool, f32 factor) {
    DrawToolProfile(w.left + 4, w.top + 28, w.right - 4, 0, tool, w.bottom - 40);
    CopyPenMode();
    SetDrawColor(kSimLabelColour);
    // The text sits on a grid of 8 by 16 pixels: with left 100 and bottom 600 it starts at x = 15
    // * 8 = 120 and y = 35 * 16 = 560. The slider for the factor is opened on this same text row,
    // bottom / 16 - 2.
    TextOutDos((w.left / 8 + 3) * 8, (w.bottom / 16 - 2) * 16, SimText(kMsgSimFactorShort) + SimFixed(factor, 8, 3));
}

TExtent2D SimViewExtent() {
    f32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Screen rows grow downwards and world y upwards, so the bottom left corner of the view gives
    // the smaller coordinates.
    ScreenToWorld(ViewLeft, ViewBottom, x1, y1);
    ScreenToWorld(ViewRight, ViewTop, x2, y2);
    return MakeBox(x1, y1, x2, y2);
}

// The milled form of the file as the working relief, drawn grey or lit.
// False when the run cannot go on (the lit picture is not available).
bool CalcSimulationRelief(const std::string& fileName, i16 gridOption, bool light) {
    ShowInfoLine(0, SimText(kMsgSimCalcRelief), kSimInfoBack, kSimInfoText);
    bool aborted = false;
    // The option is clamped before it is narrowed to a byte; a value of -1 would otherwise arrive
    // as 255.
    CalcMilledRelief(fileName, false, u8(std::clamp<i16>(gridOption, 0, 5)), aborted, light ? 0 : 1);
    bool goOn = true;
    // An aborted calculation skips the lit picture but still returns true, so the path is played
    // all the same.
    if (!aborted && light) {
        RenameReliefToBak();
        if (!SimulationServices.renderLitRelief(kSimLightX, kSimLightY, kSimLightZ)) {
            ShowNotAvailable(kSimCommandCode, SimText(kMsgSimLight));
            CamError = 1;
            goOn = false;
        }
    }
    ShowInfoLine(0, "", kSimInfoBack, kSimInfoText);
    return goOn;
}

}  // namespace

// Plays a path in the view, over its milled form when relief is set. A file without special
// records is cut with the current layer's tool, which must be usable. In a file with them the
// tools are reported through toolChanged while it plays. CamError becomes 4 when there is no file
// to load and 1 when the user breaks off.
void PlayPathFile(const std::string& fileName, i16 colour, bool track, f32 factor, bool relief, i16 gridOption,
                  bool light, bool rapid) {
    // A name equal to the work directory is a path without a file part, so there is nothing to
    // play.
    if (fileName.empty() || fileName == WorkDir) return;
    const bool headers = HasSpecialRecords(fileName);
    if (!headers) {
        if (!CurrentLayerToolUsable()) {
            ShowErrorNumber(u16(kMsgSimNoTool));
            return;
        }
        if (FileRecordCount(fileName) < 2) {
            ShowErrorNumber(42);
            return;
        }
    }
    TRecordBuffer buffer;
    LoadVectorFile(fileName, buffer);
    // Takes over the loaded array, so the early returns below release it too.
    std::unique_ptr<TVectorRecord[]> owned(buffer.records);
    // An empty file that exists gets past this test and is left to the check of the records below;
    // error 4 is kept for a file that is not there.
    if (buffer.count < 1 && !FileExistsWild(fileName)) {
        CamError = 4;
        return;
    }
    if (!SimulationRecordsUsable(buffer.records, buffer.count)) {
        ShowErrorNumber(42);
        return;
    }
    // Only the milled form touches the relief files.
    std::optional<TSimulationReliefGuard> reliefSafe;
    if (relief) {
        // Put up before the calculation touches the relief files. It stands until the function
        // returns, so it covers the early return on the next line as well as the whole playing.
        reliefSafe.emplace(true);
        if (!CalcSimulationRelief(fileName, gridOption, light)) return;
    } else {
        ZoomToBox(LayoutLimits);
        DrawWorkArea(false);
    }
    SetDrawMode(kRopCopy, colour);
    SetFillStyle(8, colour);

    TPlayerState s;
    s.factor = factor;
    s.track = track;
    s.rapid = rapid;
    s.colour = colour;
    TSimPlayerScreen screen;
    screen.window.rows = kSimPlayerWindowRows;
    // With the layer's tool the start colour, feed and depth come from its record, and the colour
    // passed by the caller gives way to the tool's. Otherwise the player starts without a tool,
    // with feed 1 and the caller's colour.
    const bool layerTool = !headers;
    if (layerTool) {
        OpenViewWindow(screen.window, SimText(kMsgSimToolCaption));
        GetTool(s.tool, CurrentLayer);
        TToolRecord t = s.tool;
        s.toolWidth = ToolWidthAtDepth(t);
        ShowSimToolInfo(screen.window, s.tool, s.factor);
        InitTrackState(s.trackState, SimViewExtent(), ViewScaleX, ViewBottom - ViewTop, s.tool.FrS * ViewScaleX);
        s.colour = s.tool.colour;
        s.feed = s.tool.VXY;
        s.depth = s.tool.FEt;
    } else {
        OpenViewWindow(screen.window, SimText(kMsgSimNoToolCaption));
        s.feed = 1.0f;
    }
    screen.open = true;

    // The callbacks below hold references to screen, so the host must not outlive it; both are
    // locals of this function.
    TPlayerHost host;
    host.sleep = [](i32 ms) { Delay(ms); };
    host.key = SimTakeKey;
    host.confirmAbort = SimConfirmAbort;
    // The slider returns through a changed pen state, hence CopyPenMode before the playing goes
    // on.
    host.askFeedFactor = [&screen](f32& f) {
        SimAskFactor(f, i16(screen.window.bottom / 16 - 2));
        CopyPenMode();
        return true;
    };
    host.marker = [](const TPlayerState& st, f32 x, f32 y) { SimMarker(st, x, y); };
    host.lineTo = [](const TPlayerState& st, f32 x, f32 y, f32 z, i16 c, bool tr) {
        if (tr) {
            // The host passes the state as const, but a track piece has to carry its widths and
            // its cap flag on to the next one. Casting const away is allowed because the state
            // played here is the non-const local s.
            DrawTrackPiece(const_cast<TPlayerState&>(st), x, y, z, c);
        } else {
            SetDrawMode(kRopCopy, c);
            ViewMoveTo(st.x, st.y);
            ViewLineTo(x, y);
        }
    };
    host.jumpTo = [](f32 x, f32 y) { ViewMoveTo(x, y); };
    host.toolChanged = [&screen](TPlayerState& st) {
        ShowSimToolInfo(screen.window, st.tool, st.factor);
        InitTrackState(st.trackState, SimViewExtent(), ViewScaleX, ViewBottom - ViewTop, st.tool.FrS * ViewScaleX);
    };
    // The layer is limited to LayerCount before it is narrowed to 16 bits; a number such as 70000
    // would otherwise wrap round to 4464.
    host.layerColour = [](i32 layer) { return i16(LayerColor(i16(std::min<i32>(layer, LayerCount)))); };
    host.trackReset = [](TPlayerState& st) {
        // DrawTrackPiece first moves currentWidth to previousWidth, so the value set here becomes
        // the start radius of the next piece.
        st.trackState.currentWidth = st.tool.FrS * ViewScaleX;
        st.trackState.startCap = true;
    };

    // s carries the position, tool and track from block to block, so the cuts do not show in the
    // path. 12000 records go as 5000, 5000 and 2000, and an abort in one block keeps the next from
    // starting.
    for (i32 at = 0; at < buffer.count && !s.aborted; at += kSimPlayerBlock)
        PlayPathRecords(s, host, buffer.records + at, std::min(kSimPlayerBlock, buffer.count - at));
    // Taken while the player's window still stands, played to the end or not.
    if (MainWindowShowMode == kCaptureShowMode) SaveScreenCapture();
    if (screen.open) CloseScreenWindow(screen.window);
    CopyPenMode();
    // An error that is already set is kept; the abort only reports itself as 1 when there is none.
    if (s.aborted && CamError <= 0) CamError = 1;
}

// ---- The virtual 3D milling on the screen --------------------------------------------------

namespace {

// What the callbacks of the 3D host need of the screen. They hold it by reference, so light and
// the window are read at the time of each call.
struct TSim3DScreen {
    TScreenWindow window;
    bool light = false;
};

// The statistics labels, rows 0-5 from the bottom.
constexpr i16 kSimLabelFirst = 27192;

// Row 0 is the lowest line of text. With bottom = 600 it lies at (37 - 2) * 16 = 560 and row 5 at
// 30 * 16 = 480.
i32 SimRowY(const TScreenWindow& w, i32 r) { return (w.bottom / 16 - 2 - r) * 16; }

void DrawStatisticsLabels(const TScreenWindow& w) {
    CopyPenMode();
    SetDrawColor(kSimLabelColour);
    // The number of a label text follows its row, so the order of these texts has to match the
    // rows used in SimShowStatistics.
    for (i32 r = 0; r < 6; ++r) TextOutSmallSized(w.left + 12, SimRowY(w, r) + 6, SimText(i16(kSimLabelFirst + r)), 6, 12);
}

// column counts characters back from the right edge: with right = 800, column 7 starts at (100 -
// 7) * 8 = 744. The background is filled up to the edge first, since the new text may be shorter
// than the old. The callers pass the text's length plus one as column.
void StatisticsValue(const TScreenWindow& w, i32 column, i32 row, const std::string& text) {
    const i32 x = (w.right / 8 - column) * 8;
    GdiFillRect(x, SimRowY(w, row), w.right - 2, SimRowY(w, row) + 15, ColorCodeToRgb(kFace));
    TextOutDos(x, SimRowY(w, row), text);
}

void SimShowStatistics(const TSim3DScreen& sc, const TSim3DRun& run) {
    const TScreenWindow& w = sc.window;
    CopyPenMode();
    SetDrawColor(kSimLabelColour);
    StatisticsValue(w, 7, 5, SimFixed(run.factor, 6, 2));
    StatisticsValue(w, 9, 4, SimFixed(run.total / 1000.0, 8, 2));
    StatisticsValue(w, 9, 3, SimFixed(run.processed / 1000.0, 8, 2));
    StatisticsValue(w, 9, 2, SecondsToHms(run.elapsedMs / 1000));
    StatisticsValue(w, 7, 1, SimFixed(run.speed, 6, 2));
    // A negative average means that there is no load to show, and row 0 is left alone.
    if (run.averageLoad >= 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%6d", run.period);
        const std::string text = std::string(buf) + "/" + std::to_string(run.averageLoad);
        // The column follows from the text's length, because the load has no fixed width: period
        // 80 and load 45 give 9 characters and so column 10.
        StatisticsValue(w, i32(text.size()) + 1, 0, text);
    }
    CopyPenMode();
    gSimLastTotal = run.total;
    gSimLastProcessed = run.processed;
}

// Draws a filled disc in copy mode. Unlike the ring of the 2D player it does not vanish when drawn
// twice; the relief has to be drawn again over its place.
void DrawToolMarker3D(const TSim3DRun& run, f32 x, f32 y) {
    i32 r = run.markerPixels;
    const TExtent2D& b = run.markerBox;
    if (x < b.min.x || x > b.max.x || y < b.min.y || y > b.max.y) {
        // Outside the marker box the radius shrinks to the distance from the nearest edge of the
        // extent, so that the disc does not reach beyond it. 2 units from the edge at a scale of 4
        // give 8 pixels; on or past the edge it is 1, and 20 is the most. The limit of 1e6 comes
        // before the conversion to an integer, which could overflow.
        const f64 edge = std::min({f64(x) - run.extent.min.x, f64(run.extent.max.x) - x, f64(y) - run.extent.min.y,
                                   f64(run.extent.max.y) - y});
        r = std::clamp(i32(std::max(0.0, std::min(1e6, ViewScaleX * edge))), 1, 20);
    }
    i16 sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    ViewPortToGraphic();
    sx = i16(sx - ViewLeft);
    sy = i16(sy - ViewTop);
    SetDrawMode(kRopCopy, kSimMarker3DColour);
    SetFillStyle(1, kSimMarker3DColour);
    GdiEllipse(sx - r, sy - r, sx + r, sy + r);
    ResetViewPort();
}

void SimDrawFrame(bool light, const TExtent2D& bounds) {
    if (light) {
        DrawShadedRelief(bounds);
    } else {
        DrawGreyReliefRows(bounds);
    }
}

void SimDrawWhole(bool light) {
    if (light) {
        DrawShadedReliefFull();
    } else {
        DrawGreyRelief();
    }
}

// The scratch relief over the extent: heights 0, the raw range turned
// upside down (cuts go down from 0), the rows in memory unset.
bool CreateSimulationRelief(const TExtent3D& extent, i16 gridOption, i16 stepOption) {
    // Cleared first, because the test after NewReliefFromExtent must see just the errors of that
    // call.
    CamError = 0;
    NewReliefFromExtent(extent, SimulationGridFactor(gridOption));
    if (CamError != 0) return false;
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(CurrentReliefFile, h)) return false;
    // The order matters, since zmin is taken from the old zmax before that becomes 0. With zmax =
    // 20000 and dz = 0.001 the raw range becomes -20000..0 and the depth in mm -20..0.
    h.zmin = i16(-h.zmax);
    h.zmax = 0;
    h.zminMm = h.dz * h.zmin;
    h.zmaxMm = 0;
    WriteReliefHeaderFile(CurrentReliefFile, h);
    i32 rowIndex = 0;
    OpenLayer(SimulationBlock.relief, rowIndex);
    // A layer that opened without rows in memory leaves nothing to mill into and counts as a
    // failure.
    if (CamError != 0 || SimulationBlock.relief.Rows() == 0) return false;
    // Replaces the provisional step set by Run3DSimulation. The distance between two stamps
    // follows the grid: dx = 0.1 and a factor of 2 give 0.2.
    SimulationBlock.stampStep = h.dx * SimulationStepFactor(stepOption);
    SimulationBlock.reliefFile = CurrentReliefFile;
    return true;
}

}  // namespace

void RunSimulationToEnd(bool light) {
    // The bounds are read after the join, when the worker can no longer change them or the relief
    // being drawn.
    JoinSimulationThread();
    SimDrawFrame(light, SimulationBlock.bounds);
}

// Both are 0 until a 3D run has got past its first checks; after that they keep the values of the
// latest one.
void LastSimulationLengths(f64& total, f64& processed) {
    total = gSimLastTotal;
    processed = gSimLastProcessed;
}

// Mills the path into a scratch relief and shows the result as it grows. Once the window is open,
// failures no longer return but set CamError, so the closing steps at the end are reached in each
// case. CamError must not be positive on entry, or nothing is milled; Virtual3DMenu clears it.
void Run3DSimulation(const std::string& fileName, i16 gridOption, bool light, f32 factor, i32 periodMs,
                     i16 stepOption) {
    if (fileName.empty() || fileName == WorkDir) return;
    const bool headers = HasSpecialRecords(fileName);
    if (!headers) {
        if (!CurrentLayerToolUsable()) {
            ShowErrorNumber(u16(kMsgSimNoTool));
            return;
        }
        if (FileRecordCount(fileName) < 2) {
            ShowErrorNumber(42);
            return;
        }
    }
    TSim3DScreen screen;
    screen.light = light;
    TSim3DRun run;
    run.factor = std::clamp(factor, kSimFactorMin, kSimFactorMax);
    TSim3DHost host;
    host.tickCount = TickCount;
    host.sleep = [](i32 ms) { Delay(ms); };
    host.key = SimTakeKey;
    host.confirmAbort = SimConfirmAbort;
    host.askFeedFactor = [&screen](f32& f) {
        SimAskFactor(f, i16(screen.window.bottom / 16 - 2));
        return true;
    };
    host.toolChanged = [&screen](const TSim3DRun& r) {
        const TScreenWindow& w = screen.window;
        // The fill wipes the labels along with the old tool, so they are drawn again afterwards.
        // The values come back with the next statistics call.
        GdiFillRect(w.left + 2, w.top + 20, w.right - 2, w.bottom - 2, ColorCodeToRgb(kFace));
        DrawToolProfile(w.left + 4, w.top + 28, w.right - 4, 0, r.tool, w.bottom - 112);
        DrawStatisticsLabels(w);
    };
    host.statistics = [&screen](const TSim3DRun& r) { SimShowStatistics(screen, r); };
    host.drawFrame = [&screen](const TExtent2D& b) { SimDrawFrame(screen.light, b); };
    host.redrawAll = [&screen] { SimDrawWhole(screen.light); };
    host.marker = [](const TSim3DRun& r, f32 x, f32 y) { DrawToolMarker3D(r, x, y); };
    host.progress = [](i32 k) { ProgressShow(k); };
    host.viewScale = ViewScaleX;

    // Needs the host's callbacks, so it comes after they are set. It also comes before the first
    // StepPerFrame, which works with run.period.
    CalibrateFramePeriod(run, host, periodMs, light);
    // Provisional; CreateSimulationRelief sets the step that fits the grid.
    SimulationBlock.stampStep = 0.5f;
    run.start = run.frameStart = TickCount();
    run.extent = LayoutLimits;
    screen.window.rows = kSimStatisticsRows;
    run.layerTool = !headers;
    if (run.layerTool) {
        OpenViewWindow(screen.window, SimText(kMsgSimToolCaption));
        GetTool(run.tool, CurrentLayer);
        // The relief and its grid step do not exist yet, so the tool is begun with 0 here and once
        // more after the relief is made.
        run.gridStep = 0;
        BeginToolSimulation(run, host);
        run.feed = run.tool.VXY;
        run.depth = run.tool.FEt;
        run.frameLength = StepPerFrame(run.feed, run.factor, run.period);
    } else {
        OpenViewWindow(screen.window, SimText(kMsgSimNoToolCaption));
        DrawStatisticsLabels(screen.window);
        run.feed = 1.0f;
        run.depth = 0.0f;
    }
    DrawViewBackground();
    {
        // The order of the two guards counts: locals are destroyed in reverse, so the thread is
        // joined before the relief guard is released. The block makes both end before the window
        // closes.
        TSimulationReliefGuard reliefSafe(true);
        TSimulationThreadGuard joinAlways;
        run.margin = 1.5f;
        run.frameLength = StepPerFrame(run.feed, run.factor, run.period);
        TRecordBuffer buffer;
        LoadVectorFile(fileName, buffer);
        std::unique_ptr<TVectorRecord[]> owned(buffer.records);
        if (buffer.count < 2) CamError = 4;
        if (CamError <= 0 && !SimulationRecordsUsable(buffer.records, buffer.count)) {
            ShowErrorNumber(42);
            CamError = 4;
        }
        TExtent3D extent{};
        bool haveRelief = false;
        if (CamError <= 0 &&
            SimulationExtent(buffer.records, buffer.count, LayoutLimits, run.layerTool ? f32(run.tool.FEt) : 0.0f,
                             extent)) {
            // Takes over x and y for the view and the marker; the depth of the extent goes into
            // the relief alone.
            run.extent.min.x = extent.min.x;
            run.extent.min.y = extent.min.y;
            run.extent.max.x = extent.max.x;
            run.extent.max.y = extent.max.y;
            haveRelief = CreateSimulationRelief(extent, gridOption, stepOption);
            if (haveRelief) {
                run.gridStep = SimulationBlock.relief.header.dx;
                ZoomToBox(run.extent);
                SimDrawWhole(light);
            }
        }
        if (!haveRelief && CamError <= 0) CamError = 4;  // nothing to mill into
        run.total = PathFileLength(buffer.records, buffer.count);
        run.processed = 0;
        gSimLastTotal = run.total;
        gSimLastProcessed = 0;
        if (haveRelief && CamError <= 0) {
            // The tool's margin and marker now that the grid step is known.
            if (run.layerTool) {
                // Kept over the second BeginToolSimulation, so that the start values set above
                // hold whatever the call does to them.
                const f32 feed = run.feed, depth = run.depth;
                BeginToolSimulation(run, host);
                run.feed = feed;
                run.depth = depth;
            }
            run.frameLength = StepPerFrame(run.feed, run.factor, run.period);
            // The worker's block gets the margin only now, after the tool has been begun with the
            // real grid step.
            SimulationBlock.margin = run.margin;
            ProgressBegin(buffer.count);
            PlaySimulationRecords(run, host, buffer.records, buffer.count);
            ClearProgressBox();
        }
        // The worker may still be stamping into the rows that FreeLayer releases, so it has to
        // finish first.
        JoinSimulationThread();
        FreeLayer(SimulationBlock.relief);
        if (haveRelief && SimulationMilledHook) SimulationMilledHook(CurrentReliefFile);
        gSimLastTotal = run.total;
        gSimLastProcessed = run.processed;
    }
    CloseScreenWindow(screen.window);
    CopyPenMode();
}

// ---- Shaded view -------------------------------------------------------------------

namespace {

// Draws the given screen rows of a shaded raster. For each one it finds the raster row, turns the
// heights into colour bytes through a table and puts them out as an image one pixel high. Rows
// outside the view are cut off.
void DrawShadeRaster(const TReliefRaster& raster, i32 firstRow, i32 lastRow) {
    const TReliefHeader& h = raster.header;
    TReliefVisibleRange range;
    i32 visible = 0, screenX = 0, pixelWidth = 0;
    ReliefScreenWindow(h, range, visible, screenX, pixelWidth);
    if (range.LastColumn - range.FirstColumn <= 0 || range.LastRow - range.FirstRow <= 0 || pixelWidth <= 0) return;
    // One entry for each possible distance of a 16-bit height from zmin, hence 65536. With zmin =
    // -20000 a height of 500 reads entry 20500. Heights from 0 up are looked up here, so they must
    // not lie below zmin.
    auto table = std::make_unique<std::array<u8, 65536>>();
    BuildHeightColourTable(h.zmax, h.zmin, *table);
    auto map = std::make_unique<TColumnMap>();
    BuildColumnMap(pixelWidth, h.columns, screenX, *map, h.x0, h.dx);
    std::vector<u8> pixels(std::size_t(pixelWidth), 0);
    // The image only points at pixels. Refilling the vector is enough for the next row, but it
    // must not be resized while the image is in use.
    const TGreyImage image{u16(pixelWidth), 1, pixels.data()};
    i32 loaded = -1;
    for (i32 i = std::max<i32>(firstRow, ViewTop + 1); i <= std::min<i32>(lastRow, ViewBottom); ++i) {
        // A negative row skips just this screen row, while one past the raster ends the loop. This
        // relies on the raster row not falling as i goes down the screen.
        const i32 r = ReliefRowOfScreenRow(h, i);
        if (r < 0) continue;
        if (r >= raster.Rows()) break;
        // When zoomed in, several screen rows show the same raster row, and its colours are then
        // worked out just once.
        if (r != loaded) {
            const i16* row = raster.Row(r);
            for (i32 k = 0; k < pixelWidth; ++k) {
                const i16 v = row[(*map)[std::size_t(k)]];
                pixels[std::size_t(k)] = v < 0 ? u8(kSimShadeNegativeColour) : (*table)[std::size_t(v - h.zmin)];
            }
            loaded = r;
        }
        DrawGreyImage(screenX, i, image);
    }
}

}  // namespace

void DrawShadedRelief(const TExtent2D& extent) {
    TReliefRaster raster;
    if (!LoadShadeRaster(CurrentReliefFile, raster)) return;
    bool unchanged = false;
    ShadeRelief(raster, kSimLightX, kSimLightY, kSimLightZ, unchanged);
    // If ShadeRelief reports unchanged, the screen rows of the extent are enough. Otherwise the
    // picture outside them is out of date too, and the whole view is drawn. The larger y gives the
    // upper row.
    if (unchanged) {
        i16 sx = 0, top = 0, bottom = 0;
        WorldToScreen(extent.min.x, extent.max.y, sx, top);
        WorldToScreen(extent.min.x, extent.min.y, sx, bottom);
        DrawShadeRaster(raster, top, bottom);
    } else {
        DrawShadeRaster(raster, ViewTop + 1, ViewBottom);
    }
}

// Draws the full view in any case, so the unchanged flag is fetched but not looked at.
void DrawShadedReliefFull() {
    TReliefRaster raster;
    if (!LoadShadeRaster(CurrentReliefFile, raster)) return;
    bool unchanged = false;
    ShadeRelief(raster, kSimLightX, kSimLightY, kSimLightZ, unchanged);
    DrawShadeRaster(raster, ViewTop + 1, ViewBottom);
}

// ---- Menus ---------------------------------------------------------------------------

namespace {

// The palette dialog's preview: the view drawn again with the new colours.
void SimPaletteRedraw(i16) {
    if (RedrawHook) RedrawHook();
}

enum class TSimMenuKind : u8 { Plain2D, OnForm, PathFile };

// Changes stay in o until OK or the palette entry stores them; leaving with 0 drops what was not
// stored. The feed factor belongs to no option and starts at 1 each time. The menu is built anew
// in each round, so the captions show the latest values.
void SimOptionMenu(TSimMenuKind kind, const std::string& pathFile) {
    TSimulationOptions o;
    o.Load();
    f32 factor = 1.0f;
    const std::string title = kind == TSimMenuKind::Plain2D  ? "2D " + SimText(kMsgSimTitle)
                              : kind == TSimMenuKind::OnForm ? SimText(kMsgSimOnForm)
                                                             : SimText(kMsgSimTitle);
    for (;;) {
        TMenuList m;
        InitSimulationMenu(m, title);
        SimEntry(m, 1, SimText(o.Get(kSimOptTrack) == 1 ? kMsgSimTrackOn : kMsgSimTrackOff), "FrSpur");
        SimEntry(m, 2, SimText(o.Get(kSimOptRapid) == 1 ? kMsgSimRapidOn : kMsgSimRapidOff), "_FSLEERWEGE");
        SimEntry(m, 3, SimFactorCaption(factor), "_FSVORSCHUB");
        i32 n = 3;
        // 0 marks an entry that this kind of menu does not have. It cannot match a choice, because
        // 0 has already returned by then. OK is entry 4 in the plain 2D menu, 7 on the form and 8
        // for a path file.
        i32 reliefEntry = 0, gridEntry = 0, lightEntry = 0, paletteEntry = 0;
        const bool reliefOn = o.Get(kSimOptRelief) == 1;
        // For a path file the grid and light depend on the relief option, and their entries show
        // whether it is on.
        const i16 optionState =
            kind == TSimMenuKind::PathFile ? (reliefOn ? kSimOptionOnState : kSimOptionOffState) : kSimEntryState;
        if (kind == TSimMenuKind::PathFile) {
            reliefEntry = ++n;
            SimEntry(m, n, SimText(kMsgSimRelief) + ": " + SimToggleText(o.Get(kSimOptRelief)), "Relief");
        }
        if (kind != TSimMenuKind::Plain2D) {
            gridEntry = ++n;
            SimEntry(m, n, SimText(kMsgSimGrid) + ": " + GridOptionName(o.Get(kSimOptGrid)), "RasterCut",
                     optionState);
            lightEntry = ++n;
            SimEntry(m, n, SimText(kMsgSimLight) + ": " + SimToggleText(o.Get(kSimOptLight)), "RenderLicht",
                     optionState);
            paletteEntry = ++n;
            SimEntry(m, n, SimText(kMsgSimPalette), "PaletteAusw");
        }
        const i32 okEntry = ++n;
        SimEntry(m, n, SimText(kMsgSimOk), "OK", kSimOkState);
        RunMenuListEx(m, 24, 0, 2, 176);
        const i32 choice = m.Result;
        if (choice == 0) return;
        // A negative result is no choice; the menu is built and shown again.
        if (choice < 0) continue;
        if (choice == 1) {
            o.Set(kSimOptTrack, i16(o.Get(kSimOptTrack) == 1 ? 0 : 1));
        } else if (choice == 2) {
            o.Set(kSimOptRapid, i16(o.Get(kSimOptRapid) == 1 ? 0 : 1));
        } else if (choice == 3) {
            // The slider opens on the text row above the mouse: MouseY = 320 gives row 19.
            SimAskFactor(factor, i16(MouseY / 16 - 1));
        } else if (choice == reliefEntry) {
            o.Set(kSimOptRelief, i16(reliefOn ? 0 : 1));
        } else if (choice == gridEntry) {
            o.Set(kSimOptGrid, NextGridOption(o.Get(kSimOptGrid)));
        } else if (choice == lightEntry) {
            o.Set(kSimOptLight, i16(o.Get(kSimOptLight) == 1 ? 0 : 1));
        } else if (choice == paletteEntry) {
            // The dialog and this menu share the stored options. They are stored first so that the
            // changes made here are kept, and afterwards only the palette is read back. Without
            // that, the next Store would overwrite the dialog's choice with the old one.
            o.Store();
            PaletteDialog(SimPaletteRedraw);
            TSimulationOptions back;
            back.Load();
            o.Set(kSimOptPalette, back.Get(kSimOptPalette));
        } else if (choice == okEntry) {
            o.Store();
            // Clears what an earlier command left, so that CamError afterwards speaks of this run.
            CamError = 0;
            const bool track = o.Get(kSimOptTrack) == 1, rapid = o.Get(kSimOptRapid) == 1;
            const bool light = o.Get(kSimOptLight) == 1;
            switch (kind) {
                case TSimMenuKind::Plain2D:
                    // With relief off, the grid and light arguments are not used.
                    PlayPathFile(CurrentLayerFile(), 12, track, factor, false, 1, false, rapid);
                    break;
                case TSimMenuKind::OnForm:
                    SelectPalettePreset(o.Get(kSimOptPalette));
                    PlayPathFile(CurrentLayerFile(), 12, track, factor, true, o.Get(kSimOptGrid), light, rapid);
                    break;
                case TSimMenuKind::PathFile:
                    PlayPathFile(pathFile, 12, track, factor, reliefOn, o.Get(kSimOptGrid), light, rapid);
                    break;
            }
            return;
        }
    }
}

}  // namespace

void Simulation2DMenu() { SimOptionMenu(TSimMenuKind::Plain2D, std::string()); }
void SimulationOnFormMenu() { SimOptionMenu(TSimMenuKind::OnForm, std::string()); }
void SimulatePathFileMenu(const std::string& pathFile) { SimOptionMenu(TSimMenuKind::PathFile, pathFile); }

// The entries are fixed here, so the choices are plain numbers. The 2D grid sets the resolution of
// the scratch relief, the 3D grid the distance of the stamps along the path. As in SimOptionMenu,
// the factor is not stored and leaving with 0 drops unstored changes.
void Virtual3DMenu() {
    TSimulationOptions o;
    o.Load();
    f32 factor = 1.0f;
    for (;;) {
        TMenuList m;
        InitSimulationMenu(m, SimText(kMsgSimVirtual3D));
        SimEntry(m, 1, SimFactorCaption(factor), "_FSVORSCHUB");
        SimEntry(m, 2, SimText(kMsgSimGrid) + " 2D: " + GridOptionName(o.Get(kSimOptGrid)), "RasterCut");
        SimEntry(m, 3, SimText(kMsgSimGrid) + " 3D: " + GridOptionName(o.Get(kSimOptStep3D)), "RasterCut");
        SimEntry(m, 4, SimText(kMsgSimLight) + ": " + SimToggleText(o.Get(kSimOptLight)), "RenderLicht");
        SimEntry(m, 5, SimText(kMsgSimPalette), "PaletteAusw");
        SimEntry(m, 6, SimText(kMsgSimOk), "OK", kSimOkState);
        RunMenuListEx(m, 24, 0, 2, 176);
        switch (m.Result) {
            case 0: return;
            case 1: SimAskFactor(factor, i16(MouseY / 16 - 1)); break;
            case 2: o.Set(kSimOptGrid, NextGridOption(o.Get(kSimOptGrid))); break;
            case 3: o.Set(kSimOptStep3D, NextGridOption(o.Get(kSimOptStep3D))); break;
            case 4: o.Set(kSimOptLight, i16(o.Get(kSimOptLight) == 1 ? 0 : 1)); break;
            case 5: {
                o.Store();
                PaletteDialog(SimPaletteRedraw);
                TSimulationOptions back;
                back.Load();
                o.Set(kSimOptPalette, back.Get(kSimOptPalette));
                break;
            }
            case 6:
                // The palette has to be chosen before the run, which draws the relief from its
                // start.
                SelectPalettePreset(o.Get(kSimOptPalette));
                o.Store();
                CamError = 0;
                Run3DSimulation(CurrentLayerFile(), o.Get(kSimOptGrid), o.Get(kSimOptLight) == 1, factor,
                                kSimFramePeriodMs, o.Get(kSimOptStep3D));
                return;
            default: break;
        }
    }
}

// Each choice leads to its own menu and ends the command, so closing that menu does not come back
// here.
void SimulationCommand() {
    for (;;) {
        TMenuList m;
        InitSimulationMenu(m, SimText(kMsgSimTitle));
        SimEntry(m, 1, "2D " + SimText(kMsgSimTitle), "1_SIMULAT2D32");
        SimEntry(m, 2, SimText(kMsgSimOnForm), "1_SIMULAUFFORM32");
        SimEntry(m, 3, SimText(kMsgSimVirtual3D), "1_VITUEL3DFRAES32");
        RunMenuListEx(m, 36, 0, 2, 176);
        switch (m.Result) {
            case 1: Simulation2DMenu(); return;
            case 2: SimulationOnFormMenu(); return;
            case 3: Virtual3DMenu(); return;
            default:
                // 0 closes the menu; a negative result shows it again.
                if (m.Result >= 0) return;
                break;
        }
    }
}

}  // namespace quor
