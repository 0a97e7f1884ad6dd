/*
 * Turns a picture into layers of stones through a menu loop whose progress is held in one
 * TRasterRun. Its state rises from 0 after loading, through 1 for the size, 2 for the grid, 3 for
 * the stones, 5 for the diameters and 6 or 7 for the conversion, to 8, which ends the loop; it
 * decides what the menu marks and which steps are let through. The grid passes between steps in
 * CurrentReliefFile, the stones in the level layer files and the settings in the stored rhinestone
 * record. The user's own relief must be set aside before the picture is loaded, because loading
 * writes to the same file.
 */
#include "cycles/RhinestoneRasterCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cycles/DrillHoles.h"
#include "cycles/RhinestoneCommands.h"
#include "cycles/RhinestoneRaster.h"
#include "cycles/StoneHoles.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Backend.h"
#include "relief/PicturesToRelief.h"
#include "relief/PicturesToReliefCommands.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefPictureCommands.h"
#include "relief/ReliefScaling.h"
#include "shell/DialogFields.h"
#include "shell/HelpWindow.h"
#include "shell/TextViewer.h"
#include "toolpath/CamFiles.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/FieldRowsWindow.h"
#include "ui/NumberFields.h"
#include "ui/Palettes.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kMsgRasterGuide = 4039, kMsgRasterEntry1 = 4055, kMsgRasterEntry8 = 4060;
constexpr i16 kMsgRasterCircles = 3981, kMsgRasterHoles = 3982, kMsgRhinestoneHelp = 1154;
constexpr i16 kMsgRhinestoneSize = 3486, kMsgRasterPitchLabel = 4061, kMsgRasterLevelsLabel = 4062;
constexpr i16 kMsgRasterCellsLabel = 4063;
constexpr i16 kMsgRasterPitchField = 3956, kMsgRasterLevelsField = 4071;
constexpr i16 kMsgRasterDiaTitle = 4031, kMsgRasterDiaLabel = 4030;
constexpr i16 kMsgRasterMarkTitle = 4037, kMsgRasterMarkTool = 2155, kMsgRasterMarkDia = 4034;
constexpr i16 kMsgRasterMarkDist = 4035, kMsgRasterMarkKind = 4036, kMsgRasterMarkCircles = 3975;
constexpr i16 kMsgRasterMarkHoles = 4038;
constexpr i16 kMsgRasterWinTitle = 1748, kMsgRasterKeep = 1063, kMsgRasterWinX = 1742, kMsgRasterWinY = 1743;
constexpr i16 kRasterPreviewWidth = 242, kRasterPreviewHeight = 282;
constexpr i16 kRasterWinWidth = 280;
// The steps write into as many as sixteen layers, so the undo state takes in all of them. The
// user's relief is handled separately by KeepRasterUserRelief.
constexpr TUndoParts kRasterUndoParts = kUndoSelection | kUndoAllLayers;
// Upper limit in pixels for the radius of a drawn stone, so that a strong zoom does not produce
// huge polygons.
constexpr i32 kRasterPolygonMax = 100;

// Trailing blanks go before the cut, so len is spent on the text itself and not on padding.
std::string RasterText(i16 n, std::size_t len) {
    std::string s = MessageText(n, -kMessageTextLength);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.size() > len) s.resize(len);
    return s;
}
void RasterNote(i16 n) { ShowInfo(RasterText(n, 255)); }

std::string RasterFixed(f32 v) {
    char b[32];
    std::snprintf(b, sizeof b, "%8.3f", f64(v));
    return b;
}

// An unreadable relief header gives 0 by 0. RasterCells is then 0, and the menu neither enables
// the statistics nor shows the cell count as valid.
void RasterGridSize(TRasterRun& run) {
    TReliefHeader h{};
    if (ReadWorkReliefHeader(h)) {
        run.rows = h.rows;
        run.columns = h.columns;
    } else {
        run.rows = run.columns = 0;
    }
}
i32 RasterCells(const TRasterRun& run) { return run.rows * run.columns; }

// One numbered menu entry. From the state given by threshold onwards its caption ends in ": 1",
// before that in ": ?".
struct TRasterMenuRow {
    i16 caption;
    i32 threshold;  // 0: no mark
    const char* keyword;
    i16 state;
    std::size_t len;
};
// The order must match the step numbers of RunRasterStep, entry e being step e + 1. Both
// conversions share threshold 6, so either one marks both as done. The state of the fourth entry
// is a placeholder that BuildRasterMenu replaces, and the tenth is the separator.
constexpr TRasterMenuRow kRasterRows[10] = {
    {kMsgRasterEntry1, 1, "RECHTEMD", 129, 29},
    {i16(kMsgRasterEntry1 + 1), 2, "_FORMABSTX", 129, 29},
    {i16(kMsgRasterEntry1 + 2), 3, "_RS_Raster", 49, 29},
    {i16(kMsgRasterEntry1 + 3), 0, "_RANDOMNR", 0, 29},
    {i16(kMsgRasterEntry1 + 4), 5, "ZeBohrung", 33, 29},
    {kMsgRasterCircles, 6, "_RS_KREISE", 33, 39},
    {kMsgRasterHoles, 6, "_RS_Bohrzyklen", 33, 39},
    {kMsgRasterEntry8, 8, "BohrungEcke", 33, 29},
    {kMsgRhinestoneHelp, 0, "HILFE_W", 1, 29},
    {0, 0, "", 1, 0},
};

// The size window: keep proportions, X and Y.
class TRasterSizeWin : public FieldRowsWindow {
public:
    TRasterSizeWin() : FieldRowsWindow(3, 1, 24) {}
    // X and Y in mm. The keep letter takes window row 0, so a value's index is its row less one.
    f32 v[2] = {};
    char keep = 'J';

protected:
    void Cell(int field) { DrawValue(field, field == 0 ? YesNoText(keep) : FormatReal(8, 3, v[field - 1])); }
    void Show() override {
        DrawFrame(RasterText(kMsgRasterWinTitle, 20));
        DrawLabel(0, RasterText(kMsgRasterKeep, 20));
        DrawLabel(1, RasterText(kMsgRasterWinX, 20));
        DrawLabel(2, RasterText(kMsgRasterWinY, 20));
        for (int f = 0; f < 3; ++f) Cell(f);
        CopyPenMode();
        ShowArrowCursor();
    }
    // Edits the row that has the focus and hands the field's result back to the window. A changed
    // length also scales the other one while the proportions are kept.
    TFieldResult EditFocus() override {
        TFieldResult r = 0;
        if (focus == 0) {
            EditLetterField(keep, "JNY", i16(ValueColumn()), i16(Row(0)), r);
            YesNoFromResult(keep, r, i16(8 * ValueColumn()), i16(Row(0)));
            Cell(0);
            return r;
        }
        f32& value = v[focus - 1];
        const f32 old = value;
        InputRealField(value, i16(ValueColumn()), i16(Row(focus)), 10000.0f, 0.1f, 3, r);
        // Only a real change scales the partner. The old value is the divisor and so must not be
        // 0, and a value that is not finite would spoil both fields.
        if (value != old && IsYesLetter(keep) != 0 && old != 0.0f && std::isfinite(value)) {
            // 2 - focus picks the partner: row 1 (X) gives v[1], row 2 (Y) gives v[0]. With 100 by
            // 50 and X set to 200, Y becomes 50 * 200 / 100 = 100.
            f32& other = v[2 - focus];
            other = other * value / old;
        }
        // Both lengths are redrawn, as an edit of one may have moved the other.
        Cell(1);
        Cell(2);
        return r;
    }
};


void DistributeRasterStones(TRasterRun& run) {
    if (CheckLevelLayers(run.levels)) {
        // Read after the check, which may raise LayerCount: going from 20 to 32 moves the first
        // level layer from 10 to 16.
        const i32 f = FirstLevelLayer();
        CellsToLevelLayers(CurrentReliefFile, run.levels, f);
        // From here the level layers hold this run's stones, and step 3 may clear them even after
        // the state has gone back.
        run.ownLayers = true;
        CountLevelLayers(run.levels, f);
        if (LimitsFromRelief(CurrentReliefFile)) ZoomToBox(LayoutLimits);
        RedrawScreen(2);
        DrawLevelStones(run.levels, f, run.pitch);
    }
    run.state = 3;
}

// Reads pitch and levels and turns the picture's relief into the stone grid, one column step per
// pitch. The state becomes 2 only when everything succeeded; a cancelled dialog or a refused grid
// leaves it as it was.
bool RasterStep2(TRasterRun& run, const std::string& preview) {
    TRhinestoneParams p = ReadRhinestoneParams();
    if (!RasterPitchDialog(p)) return false;
    run.pitch = p.pitch;
    run.levels = p.greyLevels;
    // From state 2 on the relief is already resampled, so the picture is converted afresh and a
    // new pitch starts from full detail, not from a coarser grid.
    if (run.state > 1 && !LoadRasterPicture(run, preview)) return false;
    // The scaling comes before the resampling because the pitch is in mm and is compared with the
    // relief's column step.
    ScaleWorkRelief(kScaleToMillimetres, run.sizeX, run.sizeY, 1.0f);
    if (!ResampleReliefToPitch(CurrentReliefFile, run.pitch)) {
        RasterNote(kMsgRasterGridTooLarge);
        return false;
    }
    // The levels of a quantised copy; the working relief itself leaves the
    // step resampled, not quantised (step 3 computes the levels itself).
    if (!CopyReliefFile(CurrentReliefFile, kRasterQuantiseBak)) {
        QuantizeWorkRelief(run.levels);
        CopyReliefFile(kRasterQuantiseBak, CurrentReliefFile);
    }
    ReliefToBmp8(CurrentReliefFile, preview);
    // Resampling changed the rows and columns, and the later conversions are given their product
    // as the cell count.
    RasterGridSize(run);
    run.state = 2;
    return true;
}

}  // namespace

void RasterHolesStopped(TRasterRun& run) {
    const i32 first = FirstLevelLayer();
    for (i32 k = 0; k < run.levels; ++k)
        if (LevelLayerConverted(first + k)) ClearLevelLayers(1, first + k);
    // State 2 alone would not let step 3 clear the layers that were not converted, and
    // CheckLevelLayers would then refuse them as in use.
    run.ownLayers = true;
    run.state = 2;
    RedrawScreen(2);
}

bool CheckLevelLayers(i32 levels) {
    // Sixteen levels have to fit from LayerCount div 2 upwards. A count of 31 gives layers 15 to
    // 30, and the raised count of 32 gives 16 to 31.
    if (LayerCount < 31) {
        ShowInfo(RasterText(kMsgRasterLayersRaised, 255) + "\r\n" + RasterText(kMsgRasterLayersRaised2, 255));
        LayerCount = 32;
        RedrawScreen(2);
    }
    const i32 first = FirstLevelLayer();
    // Any content refuses the whole set, so stones are not mixed into drawings the user keeps in
    // these layers.
    for (i32 k = 0; k < levels; ++k)
        if (FileSizeOf(LayerTmpName(first + k)) > 0) {
            RasterNote(kMsgRasterLevelsInUse);
            return false;
        }
    return true;
}

bool LoadRasterPicture(TRasterRun& run, const std::string& preview) {
    if (PictureToRelief(run.picture, CurrentReliefFile) != TPictureRelief::Done) return false;
    ReliefToBmp8(CurrentReliefFile, preview);
    // The extent of the new relief supplies the starting values for the size window.
    TExtent3D e{};
    WorkReliefExtent(e, false);
    run.sizeX = e.max.x - e.min.x;
    run.sizeY = e.max.y - e.min.y;
    RasterGridSize(run);
    return true;
}

// Fills the list from the run without changing the run. The list keeps a pointer into lines, so
// the caller must hold both until the menu has closed.
void BuildRasterMenu(const TRasterRun& run, TMenuList& list, std::array<ShortString<39>, 11>& lines) {
    InitMenuList(list);
    list.X = run.menuX;
    list.Y = i16(std::max(run.menuY - 32, 0));
    list.Title = RasterText(kMsgRasterMenuTitle, 39);
    lines.fill(ShortString<39>{});
    i16 guide = 0;
    // The guidance comes in groups of three consecutive texts: state 0 uses 4039 to 4041, state 1
    // uses 4042 to 4044, and so on. A state without a group, such as 5, shows three blank lines.
    switch (run.state) {
        case 0: guide = kMsgRasterGuide; break;
        case 1: guide = kMsgRasterGuide + 3; break;
        case 2: guide = kMsgRasterGuide + 6; break;
        case 3: guide = kMsgRasterGuide + 9; break;
        case 6:
        case 7: guide = kMsgRasterGuide + 12; break;
        default: break;
    }
    for (int k = 0; k < 3; ++k) lines[std::size_t(k)] = guide != 0 ? RasterText(i16(guide + k), 39) : std::string(" ");
    list.TextLines = lines.data();
    for (int e = 0; e < 10; ++e) {
        const TRasterMenuRow& row = kRasterRows[e];
        std::string caption = e == 9 ? std::string("---------------------------") : RasterText(row.caption, row.len);
        // In state 3, for example, the first three entries show ": 1" and those with thresholds 5,
        // 6 and 8 show ": ?".
        if (row.threshold > 0) caption += run.state >= row.threshold ? ": 1" : ": ?";
        list.Captions[std::size_t(e)] = caption;
        list.Keywords[std::size_t(e)] = row.keyword;
        list.States[std::size_t(e)] = row.state;
    }
    const i32 cells = RasterCells(run);
    // The same states 3 to 5 in which step 4 writes its list; more than one cell is needed as
    // well.
    list.States[3] = run.state > 2 && run.state < 6 && cells > 1 ? 17 : 19;
    const std::string size = RasterText(kMsgRhinestoneSize, 16);
    // Entries 10 to 14 are readouts of the run. Their result numbers lie above 9, so choosing one
    // merely reopens the menu.
    list.Captions[10] = size + " X:" + RasterFixed(run.sizeX) + " ";
    list.Captions[11] = size + " Y:" + RasterFixed(run.sizeY) + " ";
    list.Captions[12] = RasterText(kMsgRasterPitchLabel, 29) + RasterFixed(run.pitch) + " ";
    char b[32];
    // No level count exists before step 2, which is shown as a question mark.
    if (run.levels <= 0) std::snprintf(b, sizeof b, "%3s", "?");
    else std::snprintf(b, sizeof b, "%3d", run.levels);
    list.Captions[13] = RasterText(kMsgRasterLevelsLabel, 29) + b + " ";
    if (run.state < 2) std::snprintf(b, sizeof b, "%8s", "?");
    else std::snprintf(b, sizeof b, "%8d", cells);
    list.Captions[14] = RasterText(kMsgRasterCellsLabel, 29) + ":" + b + " ";
    for (int e = 10; e < 13; ++e) {
        list.Keywords[std::size_t(e)] = "Parameter";
        list.States[std::size_t(e)] = 24;
    }
    const bool levelsShown = run.levels >= 1 && run.state >= 2;
    list.Keywords[13] = levelsShown ? "Parameter" : "HilfeText";
    list.States[13] = levelsShown ? 24 : 20;
    const bool cellsShown = cells >= 2 && run.state >= 2;
    list.Keywords[14] = cellsShown ? "Parameter" : "HilfeText";
    list.States[14] = cellsShown ? 24 : 20;
    list.Result = 1;
}

// Each step checks the state itself, whatever the menu showed, and answers a step out of order
// with a note. Steps change the run alone; the loop rebuilds the menu from it.
void RunRasterStep(TRasterRun& run, i32 step, const std::string& preview) {
    const i32 first = FirstLevelLayer();
    switch (step) {
        case 1:
            if (RasterSizeWindow(run.sizeX, run.sizeY)) run.state = 1;
            WaitMouseRelease();
            break;
        case 2: RasterStep2(run, preview); break;
        case 3:
            if (run.state < 2 || run.levels <= 0) {
                RasterNote(kMsgRasterNeedLevels);
                break;
            }
            // Old stones must go first, because the distribution appends and CheckLevelLayers
            // refuses filled layers. ownLayers covers a run whose state fell back to 1 or 2 after
            // stones had been written.
            if (run.state >= 3 || run.ownLayers) ClearLevelLayers(run.levels, first);
            DistributeRasterStones(run);
            break;
        case 4:
            if (run.state < 3) RasterNote(kMsgRasterStatsEarly);
            else if (run.state >= 6) RasterNote(kMsgRasterStatsLate);
            else {
                // The list file exists just for the viewer and is erased whether or not it could
                // be written and shown.
                const std::string file = WorkDir + kRasterStatisticsFile;
                if (WriteLevelStatisticsFile(file, run.levels, first)) ShowTextFile(file, 40, run.levels + 7);
                EraseIfExists(file);
            }
            break;
        case 5:
            if (run.state < 2) {
                RasterNote(kMsgRasterDiametersEarly);
                break;
            }
            {
                TRhinestoneParams p = ReadRhinestoneParams();
                LevelDiameterDialog(p, run.levels);
            }
            // The state is raised but not lowered. A run at 6 or 7 keeps its state, otherwise its
            // converted layers could be converted a second time.
            if (run.state < 5) run.state = 5;
            break;
        case 6:
            // Circles and hole cycles exclude each other: both start from stone point pairs, and
            // either conversion replaces them and takes the state to 6 or more.
            if (run.state < 3) RasterNote(kMsgRasterConvertEarly);
            else if (run.state >= 6) RasterNote(kMsgRasterConvertedAlready);
            else {
                LevelStonesToCircles(run.levels, RasterCells(run));
                run.ownLayers = true;
                RedrawScreen(2);
                run.state = 6;
            }
            break;
        case 7:
            if (run.state < 3) RasterNote(kMsgRasterConvertEarly);
            else if (run.state >= 6) RasterNote(kMsgRasterConvertedAlready);
            else {
                // 1 means converted and -1 stopped halfway. Any other result leaves the state
                // alone, so the step can be chosen again.
                const i32 r = LevelStonesToHoleCycles(run.levels, RasterCells(run));
                if (r == 1) {
                    run.ownLayers = true;
                    run.state = 7;
                } else if (r == -1) {
                    RasterHolesStopped(run);
                }
            }
            break;
        case 8:
            // State 8 ends the menu loop. A cancelled mark dialog also counts as true and so
            // finishes the command without marks, while a refused hole size returns to the menu.
            if (run.state < 6) RasterNote(kMsgRasterMarksEarly);
            else if (AddCornerMarks(run.levels)) run.state = 8;
            break;
        case 9:
            CurrentCommand = kRhinestoneRasterCommand;
            ShowHelpNumber(kRhinestoneRasterCommand);
            break;
        default: break;
    }
}

void RhinestoneRasterMenu(TRasterRun& run, const std::string& preview) {
    run.pitch = 2.0f;
    run.levels = 0;
    run.state = 0;
    if (!LoadRasterPicture(run, preview)) return;
    // The list is built anew on each pass, so captions, marks and the preview follow the last
    // step.
    while (run.state < 8 && ActiveBackend()) {
        TMenuList list;
        std::array<ShortString<39>, 11> lines{};
        BuildRasterMenu(run, list, lines);
        if (FileSizeOf(preview) > 0) SetMenuListPicture(preview, kRasterPreviewWidth, kRasterPreviewHeight, list);
        RunMenuListEx(list, 23, 0, 0, 2);
        // Result 0 leaves the menu with the layers as they are. Results outside 1 to 9 belong to
        // the separator and the readouts.
        if (list.Result == 0) break;
        if (list.Result < 0 || list.Result > 9) continue;
        RunRasterStep(run, list.Result, preview);
    }
}

void RhinestoneRasterCommand() {
    // Tested for the largest number of levels, since the real one is not known until step 2.
    // Refusing here comes before the undo state and the relief are touched.
    if (!CheckLevelLayers(kRasterLevelsMax)) return;
    TRasterRun run;
    // Taken before the picture dialog, in which the pointer will move.
    run.menuX = CursorPosX;
    run.menuY = CursorPosY;
    if (!ChoosePictureFile(run.picture, 255)) return;
    SaveUndoState(kRasterUndoParts);
    bool kept = false;
    // Must come before the menu, whose first act is to overwrite CurrentReliefFile with the
    // picture's relief.
    if (!KeepRasterUserRelief(kept)) return;
    const std::string preview = WorkDir + kRasterPreviewFile;
    RhinestoneRasterMenu(run, preview);
    EraseIfExists(preview);
    GiveBackRasterUserRelief(kept);
    EraseIfExists(WorkDir + kRasterQuantiseBak);
}

bool KeepRasterUserRelief(bool& kept) {
    const std::string userBak = WorkDir + kRasterUserReliefBak;
    kept = false;
    // A relief held here is the user's that the last run could not put
    // back: it goes back before anything else may erase it.
    if (ReliefFileUsable(userBak) && !GiveBackRasterUserRelief(true)) return false;
    // What is left under this name at this point is no usable relief.
    EraseIfExists(userBak);
    // Without a working relief of the user's nothing is kept aside, and
    // the relief the picture made is removed at the end: no empty relief
    // file is left for later readers.
    if (!ReliefFileUsable(CurrentReliefFile)) return true;
    // True means the copy failed. A partial copy is erased, because the next run would take it for
    // the user's relief and put it back.
    if (CopyReliefFile(CurrentReliefFile, userBak)) {
        EraseIfExists(userBak);
        return false;
    }
    kept = true;
    return true;
}

bool GiveBackRasterUserRelief(bool kept) {
    if (!kept) {
        EraseIfExists(CurrentReliefFile);
        return true;
    }
    const std::string userBak = WorkDir + kRasterUserReliefBak;
    // A rename needs no room on the disk; a copy is tried when it fails.
    // Until one of them succeeded the user's relief stays where it was kept.
    const i32 pending = CamError;
    CamError = 0;
    ReplaceFile(userBak, CurrentReliefFile, false);
    const bool renamed = CamError == 0;
    if (renamed) CamError = pending;
    if (renamed || !CopyReliefFile(userBak, CurrentReliefFile)) {
        // After a copy the kept file still exists. Left there, the next run would put it back over
        // a newer relief.
        EraseIfExists(userBak);
        return true;
    }
    return false;
}

bool RasterSizeWindow(f32& x, f32& y) {
    TRasterSizeWin d;
    d.v[0] = x;
    d.v[1] = y;
    d.PlaceCentred(kRasterWinWidth, 6);
    const bool ok = d.Run();
    // What was typed stays, also when the window is cancelled.
    x = d.v[0];
    y = d.v[1];
    return ok;
}

bool RasterPitchDialog(TRhinestoneParams& p) {
    DialogFields f;
    const int pitch = f.Real(kMsgRasterPitchField, p.pitch, 0.1f, 1000.0f);
    f.All()[std::size_t(pitch)].Width = 8;
    // The stored count is brought into 2 to 16 before it is shown; 16 is also the number of layers
    // the command reserves.
    const int levels = f.Int(kMsgRasterLevelsField, std::clamp<i32>(p.greyLevels, 2, 16), 8, 2.0f, 16.0f);
    // A result of 3 is the cancel. Nothing is stored then, and the caller's settings are
    // unchanged.
    if (ParamDialogEx(RasterText(kMsgRasterMenuTitle, 39), f.All(), f.Count(), "", 5, 0, 0) == 3) return false;
    p.pitch = f.Value(pitch);
    p.greyLevels = i16(std::clamp(f.IntValue(levels), 2, 16));
    WriteRhinestoneParams(p);
    return true;
}

bool LevelDiameterDialog(TRhinestoneParams& p, i32 levels) {
    if (levels < 1 || levels > kRasterLevelsMax) return false;
    std::array<TParamField, kParamOutputRecord> f{};
    // A stone stays at least 0.1 mm smaller than the pitch, so neighbours do not touch: pitch 2.0
    // allows 1.9. For pitches below 0.2 both limits become 0.1, which keeps the lower bound of the
    // clamps from exceeding the upper.
    const f32 hi = std::max(p.pitch - 0.1f, 0.1f);
    char label[48];
    for (i32 k = 0; k < levels; ++k) {
        std::snprintf(label, sizeof label, "%s %2d:", RasterText(kMsgRasterDiaLabel, 29).c_str(), k);
        SetParamField(f[std::size_t(k)], label, std::clamp(p.levelDiameters[k], 0.1f, hi), 'S', 0.1f, hi, 8, 3);
    }
    if (ParamDialogEx(RasterText(kMsgRasterDiaTitle, 39), f, levels, "", 0, 0, 5) == 3) return false;
    // Diameters of levels beyond the count keep their stored values for a later run with more
    // levels.
    for (i32 k = 0; k < levels; ++k) p.levelDiameters[k] = std::clamp(f[std::size_t(k)].Value, 0.1f, hi);
    WriteRhinestoneParams(p);
    return true;
}

bool CornerMarkDialog(TRhinestoneParams& p) {
    DialogFields f;
    const int tool = f.Int(kMsgRasterMarkTool, p.tool, 8, 0.0f, 199.0f);
    f.All()[std::size_t(tool)].Kind = 'W';
    const int dia = f.Real(kMsgRasterMarkDia, p.markDiameter, 0.1f, 99.0f);
    const int dx = f.Real(kMsgRasterMarkDist, p.markDx, 0.1f, 999.0f);
    const int dy = f.Real(kMsgRasterMarkDist, p.markDy, 0.1f, 999.0f);
    // Both distance fields come from one text, so the labels are rewritten to tell X from Y.
    f.All()[std::size_t(dx)].Label = RasterText(kMsgRasterMarkDist, 29) + " X [mm]:";
    f.All()[std::size_t(dy)].Label = RasterText(kMsgRasterMarkDist, 29) + " Y [mm]:";
    const int kind = f.List(kMsgRasterMarkKind, std::clamp<i32>(p.markKind, 1, 2),
                            {RasterText(kMsgRasterMarkCircles, 20), RasterText(kMsgRasterMarkHoles, 20)});
    for (int k : {dia, dx, dy}) f.All()[std::size_t(k)].Width = 8;
    if (ParamDialogEx(RasterText(kMsgRasterMarkTitle, 39), f.All(), f.Count(), "", 0, 0, 5) == 3) return false;
    p.tool = i16(std::clamp(f.IntValue(tool), 0, 199));
    p.markDiameter = f.Value(dia);
    p.markDx = f.Value(dx);
    p.markDy = f.Value(dy);
    p.markKind = i16(std::clamp(f.IntValue(kind), 1, 2));
    WriteRhinestoneParams(p);
    return true;
}

bool AddCornerMarks(i32 levels) {
    TRhinestoneParams p = ReadRhinestoneParams();
    if (!CornerMarkDialog(p)) return true;
    return WriteCornerMarks(levels, p);
}

bool WriteCornerMarks(i32 levels, const TRhinestoneParams& p) {
    const i32 first = FirstLevelLayer();
    const std::array<TVectorRecord, 4> points = CornerMarkPoints(LayoutLimits, p.markDx, p.markDy);
    if (p.markKind == 1) {
        AppendCornerCircles(levels, first, p.markDiameter, points);
    } else {
        TToolRecord t{};
        GetTool(t, p.tool);
        // The floor is applied before the width is computed from the tool, so the width does not
        // rest on a zero or negative value.
        if (t.FEt < 0.001f) t.FEt = 0.001f;
        const f32 w = ToolWidthAtDepth(t);
        // The room left between the mark's radius and the tool. Diameter 6 with width 2 leaves 1
        // and fits; width 3.5 gives -0.5 and is refused before anything is written. The 0.001 lets
        // an exact fit pass despite rounding.
        const f32 c = p.markDiameter / 2.0f - w;
        if (c < -0.001f) {
            RasterNote(kMsgRasterHoleTooSmall);
            return false;
        }
        AppendCornerHoles(levels, first, t, w, FinishingRadius(p.markDiameter / 2.0f, w), points);
    }
    // The marks lie outside the old limits and go into every level layer, so the extent of the
    // first layer is enough to give the new limits.
    TExtent2D e{};
    FileExtent2D(LayerTmpName(first), e);
    LayoutLimits = e;
    RedrawWithView(e, 2);
    return true;
}

void DrawLevelStones(i32 levels, i32 first, f32 pitch) {
    // 0.45 of the pitch leaves a gap between neighbours: pitch 2 at 10 pixels per mm gives radius
    // 9, so stones 18 wide stand 20 apart.
    const i32 rho = std::min(Round(0.45 * f64(pitch) * f64(ViewScaleX)), kRasterPolygonMax);
    std::array<gfx::Point, 13> shape{};
    for (int a = 0; a < 12; ++a) {
        const f64 t = f64(a) * 30.0 * 3.14159265358979323846 / 180.0;
        shape[std::size_t(a)] = gfx::Point{i32(std::lround(rho * std::cos(t))), i32(std::lround(rho * std::sin(t)))};
    }
    // The thirteenth point repeats the first and closes the polygon. The shape is computed once
    // around 0 and then shifted to each stone.
    shape[12] = shape[0];
    HideMouseCursor();
    // k counts from 1 for the colour, so the lowest level does not get the palette's starting
    // colour; its layer is first + k - 1.
    for (i32 k = 1; k <= levels; ++k) {
        const i32 colour = std::clamp(Round(f64(k) * f64(ColourScale(levels + 2, 0)) + f64(PaletteOffset)), 0, 255);
        CopyPenMode();
        SetDrawColor(i16(colour));
        SetFillStyle(1, i16(colour));
        const std::vector<TVectorRecord> recs = ReadWholeFile(LayerTmpName(first + k - 1));
        std::array<gfx::Point, 13> at{};
        for (const TVectorRecord& r : recs) {
            // A stone is stored as a kind 11 and a kind 10 record at one point, so drawing the 11
            // alone draws it once.
            if (r.kind != 11) continue;
            // Zoomed out so far that the radius rounds to 0, a stone is still shown as a point.
            if (rho <= 0) {
                DrawPointMark(0, r.x, r.y);
                continue;
            }
            i32 sx = 0, sy = 0;
            WorldToScreen32(r.x, r.y, sx, sy);
            for (std::size_t j = 0; j < at.size(); ++j) at[j] = gfx::Point{shape[j].x + sx, shape[j].y + sy};
            GdiPolygon(i32(at.size()), at.data());
        }
    }
    CopyPenMode();
    ShowArrowCursor();
}

}  // namespace quor
