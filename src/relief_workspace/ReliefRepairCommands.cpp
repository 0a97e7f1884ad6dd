/*
 * Runs the commands that set the Z zero of the working relief, measure it, and interpolate, close,
 * trace or slope it. The command functions check the relief, ask the user and then pass the
 * choices to functions that work on files without a dialog; the raster arithmetic lies in
 * ReliefRepairs. Steps that rebuild the relief mostly park it in a .BAK file, write the result
 * under the working name and bring the parked one back on failure. Errors travel in two globals:
 * CamError, where a positive value stops the later steps of a chain, and ReliefIoState, cleared
 * around a file step so that it speaks for that step alone.
 */
#include "relief_workspace/ReliefRepairCommands.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/view/ViewDraw.h"
#include "pictures/scan/ContourTracers.h"
#include "pictures/scan/RasterNeighbourhood.h"
#include "pictures/scan/ScanPictures.h"
#include "relief/HeightProfiles.h"
#include "relief/LevelCurves.h"
#include "relief/LevelRoughing.h"
#include "relief/ProfileSweep.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBordersMenu.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGridReduction.h"
#include "relief/ReliefGridReductionCommands.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefSlices.h"
#include "relief/ReliefTransforms.h"
#include "relief/ToolEnvelope.h"
#include "relief_workspace/ReliefRepairs.h"
#include "toolpath/PathOptimiser.h"
#include "ui/MenuLists.h"
#include "ui/Palettes.h"
#include "ui/ParamDialog.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr const char* kRrcApexBitmap = "Scan0.TMP";
constexpr const char* kRrcTraced = "VekAR1.TMP";
constexpr const char* kRrcPool = "VekArZw.TMP";
constexpr const char* kRrcSlopeProfile = "#Schraeg.TM1";
// The closing passes its region through these names in turn: RELAR1.TMR, RELAR2.TMR, RELAR2.BAK,
// RELAR1.TMR again and last RELAR1.BAK. Each step reads one file and writes another, so no step
// overwrites its own input.
constexpr const char* kRrcRegion = "RELAR1.TMR";
constexpr const char* kRrcRegionBak = "RELAR1.BAK";
constexpr const char* kRrcEnvelope = "RELAR2.TMR";
constexpr const char* kRrcEnvelopeBak = "RELAR2.BAK";

std::string RrcText(i16 n) { return MessageText(n, -39); }

std::string RrcWork() {
    std::string name;
    WorkReliefName(name);
    return name;
}

// A usable working relief, else the error box with message 42.
bool RrcUsable() {
    if (ReliefFileUsable(RrcWork())) return true;
    ShowErrorNumber(kMsgNoReliefData);
    return false;
}

// The working relief passed the file check; otherwise the damaged-file box
// names it.
bool RrcSound() {
    const std::string work = RrcWork();
    if (CheckReliefFile(work) == TReliefCheck::Ok) return true;
    ShowError(RrcText(kMsgDamagedFile) + " " + DisplayPath(work));
    CamError = 1;
    return false;
}

void RrcRedraw() { Redraw("", kModeReliefSet); }

// A usable, sound relief and a grid box picked on it (first column, top
// row, last column, bottom row), then an undo level; false otherwise.
bool RrcPickRegion(i32 cells[4]) {
    if (!RrcUsable() || !RrcSound()) return false;
    TExtent2D box{};
    bool picked = false;
    PickReliefBox(box, picked, cells);
    if (!picked) return false;
    // The undo level is taken only once a box is picked, so a cancelled pick does not use one up.
    PushReliefUndo();
    return true;
}

// The working relief turned upside down through "RELAR0.BAK" (no undo
// level); CamError 10 when it failed, the relief as it was.
void RrcInvertWorkRelief() {
    const std::string work = RrcWork();
    // The range is refreshed while the relief still bears the working name; after the move the
    // transform reads it from the .BAK file.
    RescanReliefRange(work);
    MoveReliefToBak();
    ReliefIoState = 0;
    TransformReliefRows(kWorkReliefBakFile, work, 3);
    // The rescan doubles as a test of the file just written: any result but Ok brings the old
    // relief back, as a failed transform does.
    if (ReliefIoState != 0 || RescanReliefRange(work) != TReliefCheck::Ok) {
        RestoreReliefFromBak();
        CamError = 10;
    }
    ReliefIoState = 0;
}

}  // namespace

// ---- Z limits and measures ------------------------------------------------------------

void ReliefZLevelMenuList(TMenuList& list, std::array<ShortString<39>, 11>& lines) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    lines.fill(ShortString<39>());
    lines[0] = RrcText(kMsgZMenuLine);
    lines[1] = RrcText(kMsgZMenuMove) + ".";
    // The list keeps only a pointer to the text lines, so the caller's array has to live until the
    // menu has been run.
    list.TextLines = lines.data();
    list.Title = RrcText(kMsgZMenuTitle);
    const struct {
        i16 text;
        const char* icon;
    } entries[] = {{kMsgZMenuTop, "GrenzeOben"}, {kMsgZMenuBottom, "GrenzeUnten"}, {kMsgZMenuPoint, "VerschiebeZ"}};
    // The order of the entries fixes the meaning of Result in ReliefZLevelMenu: 1 is the top
    // limit, 2 the bottom limit, 3 the picked point.
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        list.Captions[k] = RrcText(entries[k].text);
        list.Keywords[k] = entries[k].icon;
        list.States[k] = 1;
    }
    list.Result = 1;
}

bool SetReliefZeroAtLimit(bool top) {
    if (!RrcSound()) return false;
    const std::string work = RrcWork();
    RescanReliefRange(work);
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(work, h)) return false;
    // A height is z0 + dz * value, so the chosen limit lands on 0 when z0 is its negative product.
    // With zmax 500 and dz 0.01, z0 becomes -5 and the top lies at -5 + 5 = 0. The cells
    // themselves stay as they are.
    h.z0 = -f32(top ? h.zmax : h.zmin) * h.dz;
    return ReplaceReliefHeader(h);
}

void ShiftReliefZAtPoint() {
    if (!RrcSound()) return;
    f32 x = 0, y = 0;
    i32 column = 0, row = 0, value = 0;
    if (!PickReliefPointPlain(x, y, column, row, value)) return;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    const f32 height = h.z0 + h.dz * f32(value);
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], RrcText(kMsgZPointHeight), height, 'S', -9999, 9999, 9, 3);
    char title[64];
    std::snprintf(title, sizeof title, "%s %.3f", RrcText(kMsgZPointTitle).c_str(), f64(height));
    if (ParamDialogPlain(title, f, 1) != 8) return;
    if (f[0].Value == height) return;
    // Only the offset moves, by the difference between the typed and the old height. With z0 -5, a
    // picked height of -2 and 0 typed, z0 becomes -3, and each set cell rises by 2 mm.
    h.z0 = ShiftedZOffset(h.z0, height, f[0].Value);
    ReplaceReliefHeader(h);
}

void ReliefZLevelMenu() {
    if (!RrcUsable()) return;
    TMenuList list;
    std::array<ShortString<39>, 11> lines;
    ReliefZLevelMenuList(list, lines);
    RunMenuList(list);
    if (list.Result < 1 || list.Result > 3) return;
    EnsureZSignMode();
    // The undo level has to come before either branch, since both rewrite the header of the
    // working relief.
    PushReliefUndo();
    if (list.Result == 3) ShiftReliefZAtPoint();
    else SetReliefZeroAtLimit(list.Result == 1);
    RrcRedraw();
}

std::string ReliefVolumeAreaText(f32 volume, f32 area) {
    char v[32], a[32];
    std::snprintf(v, sizeof v, "%10.3f", f64(volume));
    std::snprintf(a, sizeof a, "%10.3f", f64(area));
    // The bytes B3 and B2 are the raised three and two of the Windows Western code page; in a
    // UTF-8 text they would not be valid characters.
    return RrcText(kMsgVolume) + " = " + v + " mm\xB3\r\n" + RrcText(kMsgArea) + " = " + a + " mm\xB2";
}

void ShowReliefVolumeArea() {
    const std::string work = RrcWork();
    // Only a file that exists is checked, so a missing relief does not bring up the damaged-file
    // box and the measuring goes on to the volume box.
    if (sys::FileExists(work) && !RrcSound()) return;
    RescanReliefRange(work);
    TReliefHeader h{};
    const bool bar = ReadReliefHeaderFile(work, h) && h.rows > 1;
    // RasterVolumeArea reports rows 1 to rows - 1, which is why the bar ends at rows - 1 and a
    // relief of a single row gets none.
    if (bar) ProgressStart(h.rows - 1);
    const TReliefVolumeArea m = ReliefVolumeArea(work, [bar](i32 row) {
        if (bar) ProgressBar(row);
    });
    if (bar) ClearProgressBox();
    ShowInfo(ReliefVolumeAreaText(m.volume, m.area));
}

// ---- Region filters and apex lines ---------------------------------------------------------

void InterpolateReliefRectangle() {
    i32 cells[4] = {};
    if (!RrcPickRegion(cells)) return;
    const std::string work = RrcWork();
    TReliefRaster relief;
    ReliefIoState = 0;
    LoadReliefRecord(work, relief);
    if (ReliefIoState != 0 || relief.Rows() == 0) {
        ReliefIoState = 0;
        return;
    }
    // Every changed cell painted at once, one grid cell in its height's
    // colour.
    const TReliefHeader& h = relief.header;
    const f64 scale = ColourScale(h.zmax, h.zmin);
    auto paint = [&h, scale](i32 column, i32 row, i16 value) {
        // Row 0 is the top row while y0 belongs to the bottom one, so the row is counted from the
        // other end: with 100 rows, row 0 lies at y0 + 99 dy. The rectangle reaches half a cell to
        // each side of that point.
        const f32 x = f32(f64(h.x0) + f64(column) * h.dx), y = f32(f64(h.y0) + f64(h.rows - 1 - row) * h.dy);
        HideMouseCursor();
        FillWorldRect(x - 0.5f * h.dx, y - 0.5f * h.dy, x + 0.5f * h.dx, y + 0.5f * h.dy,
                      i16(HeightToPaletteIndex(value, h.zmin, scale)));
    };
    // The file is written only when at least one cell got a new value; otherwise the relief on
    // disk is left alone.
    if (InterpolateRasterRectangle(relief, cells[0], cells[1], cells[2], cells[3], paint) > 0) {
        WriteRasterFile(relief, work);
        ReliefIoState = 0;
    }
    RrcRedraw();
}

void FlatToolEnvelope(const std::string& input, const std::string& output) {
    RunToolEnvelope(kEnvelopeDisk, 0, input, output, 1.0f);
}

void CloseReliefBox(i32 x1, i32 y1, i32 x2, i32 y2) {
    const std::string work = RrcWork();
    // A non-zero result means the copy failed. The closing stops here, before the working relief
    // has been touched.
    if (CopyReliefFile(work, kWorkReliefBakFile)) return;
    TReliefRaster relief, region;
    ReliefIoState = 0;
    LoadReliefRecord(work, relief);
    if (ReliefIoState != 0 || !CopyRasterBox(relief, x1, y1, x2, y2, region) || !WriteRasterFile(region, kRrcRegion)) {
        ReliefIoState = 0;
        CamError = 10;
        return;
    }
    // Dilated, inverted, dilated again and inverted back: the closing.
    auto invert = [](const char* source, const char* target) {
        RescanReliefRange(source);
        ReliefIoState = 0;
        TransformReliefRows(source, target, 3);
        if (ReliefIoState != 0) CamError = 10;
        ReliefIoState = 0;
    };
    // The envelope raises the surface by the tool's shape; run on the inverted region it lowers it
    // again by the same shape. Gaps too narrow for the tool stay filled, while wider forms return
    // to their height. Each step runs only while CamError is not positive, so the first failure
    // ends the chain with the working relief still unwritten.
    FlatToolEnvelope(kRrcRegion, kRrcEnvelope);
    if (CamError <= 0) invert(kRrcEnvelope, kRrcEnvelopeBak);
    if (CamError <= 0) FlatToolEnvelope(kRrcEnvelopeBak, kRrcRegion);
    if (CamError <= 0) invert(kRrcRegion, kRrcRegionBak);
    TReliefRaster closed;
    if (CamError <= 0) LoadReliefRecord(kRrcRegionBak, closed);
    if (CamError > 0 || ReliefIoState != 0 || closed.Rows() == 0) {
        ReliefIoState = 0;
        if (CamError <= 0) CamError = 10;
        return;
    }
    // WriteBackRasterRegion does not sort its corners as CopyRasterBox does, so they are put in
    // order here. Unsorted corners would give a width of zero or less, or no rows, and nothing
    // would be copied.
    WriteBackRasterRegion(relief, closed, x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1,
                          y1 < y2 ? y2 : y1);
    // The closing can raise cells above the old maximum, so the header's limits are renewed once
    // the file is written.
    if (WriteRasterFile(relief, work)) UpdateReliefLimits(work);
    ReliefIoState = 0;
}

void CloseReliefRegion() {
    i32 cells[4] = {};
    if (!RrcPickRegion(cells)) return;
    CloseReliefBox(cells[0], cells[1], cells[2], cells[3]);
    RrcRedraw();
}

void TraceReliefApexLines(i32 threshold) {
    const std::string work = RrcWork();
    // The apex relief takes over the working name for the slicing, so the real relief has to be
    // parked first. The restore at the end runs on every path, also when the apex relief could not
    // be built.
    RenameReliefToBak();
    if (BuildApexRelief(kWorkReliefBakFile, work, threshold)) {
        TScanRasterKeep keep;
        TReliefHeader h{};
        if (SliceReliefToBitmap(work, ScanRasterPath(), true, -1.0f) == 1 && ReadReliefHeaderFile(work, h)) {
            // One thinning pass: the marks become lines a pixel wide.
            SkeletonScanPass();
            TraceStrokeLines(0, 0, false, h.dx, h.dy, h.x0 - h.dx, h.y0 - 2.0f * h.dy, true, kRrcTraced);
            TransferVectorFile(kRrcTraced, kRrcPool, kTransferReplace, -1);
            // The lines now lie in the pool file, so the trace file and the scan bitmap are
            // emptied, not left with this command's data.
            CreateEmptyFile(kRrcTraced);
            CreateEmptyFile(ScanRasterPath());
        }
    }
    RestoreReliefFromBak();
}

void ReliefApexLines() {
    if (!RrcUsable() || !RrcSound()) return;
    i32 threshold = 1;
    u8 result = 0;
    StepperDialogInt(RrcText(kMsgApexThreshold), 6, threshold, 0, kApexThresholdMax, 1, result);
    // Result 3 leaves the dialog without tracing. A cell is marked when more lines than the
    // threshold pass, so the preset 1 asks for at least two lines and 0 for one.
    if (result != 3) TraceReliefApexLines(threshold);
    RrcRedraw();
}

// ---- Demoulding slope -------------------------------------------------------------------

void SlopeEnvelope(f32 angle, i16 toolKind) {
    // Only the envelope itself is done here; DemouldWork turns the relief over before and after
    // it. The tool record starts from its defaults, and just the angle and SnR are set on top of
    // them.
    TToolRecord tool{};
    InitToolRecord(tool, 0);
    tool.FWi = angle;
    tool.SnR = 5.0f;
    RenameReliefToBak();
    ReliefIoState = 0;
    ToolEnvelopeRelief(kWorkReliefBakFile, RrcWork(), TEnvelopeKind(toolKind), tool.FrS, tool.FWi, tool.FrK,
                       tool.SnR);
    const u8 result = TakeReliefResult();
    if (result != 0) {
        ReportReliefResult(result);
        RestoreReliefFromBak();
        CamError = 10;
        return;
    }
    RescanReliefRange(RrcWork());
}

void TraceFloorOutline(f32& lowestZ, f32& lowestRelative) {
    const std::string work = RrcWork();
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(work, h)) return;
    TExtent3D e;
    ReliefHeaderExtent(h, e, true);
    lowestZ = e.min.value;
    lowestRelative = e.min.value - h.z0;
    // The cut lies one height step above the lowest level, which parts the floor from everything
    // higher. With z0 -5, dz 0.01 and a lowest value of -300, the floor is at -8, lowestRelative
    // is -3 and the cut runs at -7.99.
    SliceToContours(work, kRrcTraced, h, lowestZ + h.dz);
    // The tolerances follow the grid width, so the outline is simplified in proportion to the
    // cells: dx 0.3 gives t = 0.01 mm and an area tolerance of 0.0002.
    const f32 t = h.dx / 30.0f;
    TOptimiseArgs args;
    args.minCount = 4;
    args.close = 1;
    args.minSize = t;
    args.boxTol = t;
    args.areaTol = 2 * t * t;
    args.chordTol = 0.001f;
    args.colour = kOptimiseSilent;
    OptimisePathFile(kRrcTraced, args);
    DrawVectorFile(kRrcTraced, 13, 12, 0);
}

void DemouldWork(f32 angle, f32 depth, bool walls, bool sweep, bool border, i16 toolKind) {
    const std::string work = RrcWork();
    // The walls come first, on the floor at its old depth. The envelope can only raise a surface,
    // so the relief is turned over for it and the slope is cut from the upright relief's walls.
    if (angle > 0 && walls) {
        RrcInvertWorkRelief();
        if (CamError <= 0) SlopeEnvelope(angle, toolKind);
        if (CamError <= 0) RrcInvertWorkRelief();
    }
    if (depth > 0 && CamError <= 0) {
        EnsureZSignMode();
        RenameReliefToBak();
        if (!LowerReliefFloor(kWorkReliefBakFile, work, depth)) {
            RestoreReliefFromBak();
            CamError = 10;
        }
        // The outline is traced after the floor was lowered, so its lowest level is the new floor.
        // Without a depth or an angle there is no slope to sweep.
        if (CamError <= 0 && angle > 0 && sweep) {
            f32 lowest = 0, relative = 0;
            TraceFloorOutline(lowest, relative);
            // The slope's width in plan is tan(angle) times depth: 45 degrees over 10 mm needs 10
            // mm, 30 degrees about 5.77 mm. The border of that width at floor level gives the
            // slope room beyond the old edge.
            const f32 width = std::tan(angle * f32(kPi) / 180.0f) * depth;
            if (border && width > 0) {
                RenameReliefToBak();
                ReliefIoState = 0;
                ReliefAddBorderFile(kBorderLevel, kWorkReliefBakFile, work, width, lowest);
                if (ReliefIoState != 0) {
                    RestoreReliefFromBak();
                    CamError = 10;
                }
                ReliefIoState = 0;
            }
            if (CamError <= 0) {
                WriteStandardProfile(kRrcSlopeProfile, 0, kProfileSlope, depth, 0, angle, 0, 0, 0, 0, 0, 0, 50);
                SweepProfileCommand(kRrcSlopeProfile, 0, 1, cmMax, relative, 1, 0);
                EraseIfExists(kRrcSlopeProfile);
            }
        }
    }
}

bool ReliefDemouldSlope() {
    if (!CheckReliefPresent()) return false;
    CamError = 0;
    if (!RrcSound()) return false;
    const std::string work = RrcWork();
    // The score runs from 0 to 10, or is -1 for a relief that cannot be loaded. Five rows with low
    // ends but nothing raised between them reach only 5, so the user is asked whether to go on.
    if (CheckReliefShape(work) < 6 &&
        !AskQuestion(RrcText(kMsgDemouldShape) + "\r\n" + RrcText(kMsgDemouldContinue)))
        return false;
    TDemouldSettings s = ReadDemouldSettings();
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], RrcText(kMsgDemouldAngle), s.angle, 'S', 0, kDemouldAngleMax, 8, 3);
    SetParamField(f[1], RrcText(kMsgDemouldWalls), f32(s.walls), 'B', 0, 1, 4, 0);
    SetParamField(f[2], RrcText(kMsgDemouldDepth), s.depth, 'S', 0, kDemouldDepthMax, 8, 3);
    SetParamField(f[3], RrcText(kMsgDemouldSweep), f32(s.sweep), 'B', 0, 1, 4, 0);
    SetParamField(f[4], RrcText(kMsgDemouldBorder), f32(s.border), 'B', 0, 1, 4, 0);
    if (ParamDialogHelp(RrcText(kMsgDemouldTitle), f, 5, kDemouldHelpPicture, 64, 80) != 8) return false;
    s.angle = f[0].Value;
    s.walls = f[1].Value >= 0.5f ? 1 : 0;
    s.depth = f[2].Value;
    s.sweep = f[3].Value >= 0.5f ? 1 : 0;
    s.border = f[4].Value >= 0.5f ? 1 : 0;
    s.toolKind = 2;
    // The settings are stored before the work starts, so the next dialog shows them even when this
    // run fails. The tool kind is always stored as 2, whatever the record held.
    WriteDemouldSettings(s);
    DemouldRun(s);
    Redraw("", 7);
    return true;
}

void DemouldRun(const TDemouldSettings& s) {
    const std::string work = RrcWork();
    // The slopes follow the relief's shape: the base cannot follow them.
    // It stays; where the border widened the grid it is left behind, and
    // the next rebuild asks before it builds on a flat relief.
    DeleteRoTmrFilesKeepBase();
    // The steps of DemouldWork reuse RELAR0.BAK for their own intermediate reliefs, so the state
    // before the command needs a second file. Without that copy no work is started.
    if (CopyReliefFile(work, kSecondReliefBakFile)) return;
    DemouldWork(s.angle, s.depth, s.walls != 0, s.sweep != 0, s.border != 0, s.toolKind);
    // RELAR0.BAK now holds the relief from before the whole command in place of the last
    // intermediate one.
    RenameIfExists(kSecondReliefBakFile, kWorkReliefBakFile);
    // A failed step: the relief from before the command comes back.
    if (CamError > 0) CopyReliefFile(kWorkReliefBakFile, work);
}

}  // namespace quor
