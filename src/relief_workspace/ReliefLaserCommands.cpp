/*
 * Cuts the working relief into layers and writes the hatch lines of each into the path file of
 * stage 0. ReliefLaserLayers reads the stored settings, LaserLayerDialog edits them through
 * TRlcDialog, and RunLaserLayers prepares relief, tool and hatch values before LaserLayerSlice
 * turns one depth at a time into contours, hatching and clipped lines. The last two share a
 * TRlcRun and pass vector data from step to step through temporary files with fixed names. While
 * the layers run, the working relief is a bordered copy and the original waits in the backup file,
 * so it has to be restored before the command ends.
 */
#include "relief_workspace/ReliefLaserCommands.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/ScanRaster.h"
#include "cycles/HatchCommands.h"
#include "exchange/Clipping.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "platform/Backend.h"
#include "toolpath/ToolProfilePanel.h"
#include "ui/ButtonBox.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/ViewCursor.h"
#include "pictures/scan/ContourTracers.h"
#include "pictures/scan/RasterNeighbourhood.h"
#include "pictures/scan/ScanPictures.h"
#include "relief/LevelRoughing.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefSlices.h"
#include "shell/PLayerFiles.h"
#include "toolpath/Hatching.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/Palettes.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// The contour traced for a layer stays in the first file for all directions. The hatch lines go to
// the third and, cut to the relief, to the second, from where they are copied to the path file.
constexpr const char* kRlcContours = "VekAR2.TMP";
constexpr const char* kRlcClipped = "VekAR3.TMP";
constexpr const char* kRlcLines = "VekAR4.TMP";
// The hatcher reads its outline from the first of these and writes its lines to the second; both
// are erased after the run.
constexpr const char* kRlcQ2r0 = "VekQ2R0.Q2R";
constexpr const char* kRlcQ2r1 = "VekQ2R1.Q2R";

std::string RlcText(i16 n) { return MessageText(n, -39); }
// Trailing blanks are dropped here because Paint pads each label to its own column width.
std::string RlcTrimmed(i16 n) {
    std::string t = RlcText(n);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// The Z mode switched off while the layers run and put back on every exit.
class TRlcZModeOff {
public:
    // The member is initialised before the body runs, so the old mode is kept before it is
    // overwritten.
    TRlcZModeOff() : saved_(ZSignMode) { ZSignMode = 0; }
    ~TRlcZModeOff() { ZSignMode = saved_; }
    // A copy would put the mode back a second time, at the end of its own life.
    TRlcZModeOff(const TRlcZModeOff&) = delete;
    TRlcZModeOff& operator=(const TRlcZModeOff&) = delete;

private:
    u8 saved_;
};

// Set up by RunLaserLayers and then the same for all layers, except for the colour, which changes
// with each one.
struct TRlcRun {
    TLaserLayerSettings settings;
    std::vector<f32> angles;
    // Read from the file with the border added; the tracer places the contours by its origin and
    // steps.
    TReliefHeader bordered{};
    TExtent2D extent{};      // the relief before its border
    THatchParams hatch{};
    std::string work;
    i16 colour = 0;
};

// One layer at depth d below the top.
void LaserLayerSlice(TRlcRun& run, f32 d) {
    // Asked before each layer; a positive CamError ends the whole run, because the caller's loop
    // stops on it.
    CamError = CheckFreeDiskSpace(kLaserDiskMegabytes);
    if (CamError > 0) return;
    // A depth that gives no bitmap or no raster data just skips this layer; only a positive
    // CamError stops the run.
    if (SliceReliefToBitmap(run.work, ScanRasterPath(), false, d) != 1 || CamError > 0 || !ScanDataPresent()) return;
    // The section eroded by a pixel: its outline, traced on the pixel
    // edges, then runs within the material (grown, as the roughing grows
    // it to keep clear of the material, the lines would reach beyond it).
    ShrinkScanRaster();
    const TReliefHeader& h = run.bordered;
    CreateEmptyFile(kRlcContours);  // the tracer appends
    TraceScanContours(0, 0, false, h.dx, h.dy, h.x0 - h.dx, h.y0 - 2.0f * h.dy, kRlcContours);
    // A contour file of 39 bytes or less counts as empty: nothing to hatch was left after the
    // erosion, and the layer adds no lines.
    if (CamError > 0 || FileSizeOf(kRlcContours) <= 3 * 13) return;
    ClampContoursToBox(kRlcContours, run.extent);
    // Of the transfers in this method only this one carries the draw flag, so the outline is drawn
    // once and not again for every direction.
    TransferVectorFile(kRlcContours, kRlcQ2r0, kTransferReplace | kTransferDraw, run.colour);
    const TExtent2D& e = run.extent;
    for (std::size_t k = 0; k < run.angles.size(); ++k) {
        // The hatcher rotates its source for an angle: a fresh copy follows
        // every direction that was not 0.
        if (k > 0 && run.angles[k - 1] != 0) TransferVectorFile(kRlcContours, kRlcQ2r0, kTransferReplace, -1);
        // A copy, so that the angle set for one direction does not stay in the values shared by
        // all layers.
        THatchParams p = run.hatch;
        // Degrees to radians: 90 becomes about 1.571.
        p.angle = f32(f64(run.angles[k]) * kPi / 180.0);
        u8 error = 0;
        HatchQ2R(kRlcQ2r0, kRlcQ2r1, run.colour, p, error);
        if (error != 0) {
            // Hatcher errors are moved up by 20, so its error 1 reaches the caller as CamError 21.
            CamError = i32(error) + 20;
            return;
        }
        TransferVectorFile(kRlcQ2r1, kRlcLines, kTransferReplace, -1);
        // The box is the relief before its border, so whatever the hatcher drew over the added
        // border is cut away.
        ClipVectorFile(kRlcLines, kRlcClipped, 0, e.min.x, e.min.y, e.max.x, e.max.y, 0, 0);
        CopyContoursTagged(kRlcClipped, PLayerTmpName(0), false, run.colour, d);
    }
    // The outline follows after all directions. It can still use the traced contour, because the
    // hatcher worked on the copy in kRlcQ2r0.
    if (run.settings.outline == 'J') {
        ClipVectorFile(kRlcContours, kRlcClipped, 0, e.min.x, e.min.y, e.max.x, e.max.y, 0, 0);
        CopyContoursTagged(kRlcClipped, PLayerTmpName(0), false, run.colour, d);
    }
}

}  // namespace

i32 RunLaserLayers(const TLaserLayerSettings& settings) {
    TRlcRun run;
    // The caller's settings stay untouched. The clamped copy keeps the overlap below 100 per cent,
    // without which the spot width would have no finite value.
    run.settings = settings;
    ClampLaserSettings(run.settings);
    const TLaserLayerSettings& s = run.settings;
    WorkReliefName(run.work);
    CamError = 0;
    // This refusal and the one for the width come before the old path files are deleted, so both
    // leave an earlier result in place.
    if (CheckReliefFile(run.work) != TReliefCheck::Ok) {
        ShowError(MessageText(27200, -39) + " " + run.work);
        CamError = 1;
        return 0;
    }
    RescanReliefRange(run.work);
    TReliefHeader h{};
    ReadReliefHeaderFile(run.work, h);
    // The border of two row steps, and the slicer's limits checked before
    // the first layer.
    const f32 border = 2.0f * h.dy;
    // With dx = 0.5 and dy = 0.1 the border of 0.2 rounds to 0 columns and is raised to 1. With
    // both steps 0.1 it is 2 columns, and the relief grows by 4 columns and 4 rows.
    const i32 borderColumns = std::max(1, Round(f64(border) / f64(h.dx)));
    if (i32(h.columns) + 2 * borderColumns > kSliceMaxColumns || i32(h.rows) + 4 > kSliceMaxRows) {
        ShowError(RlcText(kMsgRelLaserTooWide));
        CamError = 1;
        return 0;
    }
    // From here on every return puts the Z mode back through the destructor.
    TRlcZModeOff zmode;
    DeletePLayerFiles(0);
    ClearMillingMark();
    TToolRecord tool{};
    MakeLaserTool(tool, 0, LaserSpotWidth(s.spacing, s.overlap));
    // The tool's header has to be in the file first, since the layers only put their contours
    // behind it.
    if (!StartStagePathFile(0, tool)) {
        CamError = 1;
        return 0;
    }
    TExtent3D e;
    // Taken from the header read before the border is added, so the clipping box and the height
    // range are those of the relief itself.
    ReliefHeaderExtent(h, e, false);
    run.extent.min.x = e.min.x;
    run.extent.min.y = e.min.y;
    run.extent.max.x = e.max.x;
    run.extent.max.y = e.max.y;
    // A flat relief, or one lower than a single thickness, gives no depths; the loop is then
    // passed over and the result is 0.
    const std::vector<f32> depths = LaserLayerDepths(e.max.value - e.min.value, s.thickness, s.order);
    const i32 n = i32(depths.size());
    const f32 k = ColourScale(n + 3, 0);
    run.angles = LaserHatchAngles(s.directionSet);

    // The original moves to the backup first, then the bordered copy is written under the working
    // name. After this each way out has to call RestoreReliefFromBak, or the relief would keep its
    // border.
    RenameReliefToBak();
    // Cleared so that the test below sees only a failure from adding the border.
    ReliefIoState = 0;
    AddReliefBorder(kWorkReliefBakFile, run.work, 'J', border, 0.0f);
    if (ReliefIoState != 0 || !ReadReliefHeaderFile(run.work, run.bordered)) {
        ReliefIoState = 0;
        RestoreReliefFromBak();
        CamError = 1;
        return 0;
    }
    CamError = 0;
    THatchParams& p = run.hatch;
    p.x0 = e.min.x - 0.01f - 2.0f * h.dx;
    p.x1 = e.max.x + 0.01f;
    p.y1 = e.max.y + 0.01f + 2.0f * h.dy;
    p.y0 = e.min.y - 0.01f - 2.0f * h.dy;
    p.spacing = s.spacing;
    // A quarter of the line distance: 0.0125 mm at a spacing of 0.05.
    p.inset = s.spacing / 4.0f;
    p.angle = 0;
    p.boundsFromData = 1;
    p.linkSegments = s.joined == 'J' ? 1 : 0;
    p.blockWise = 0;
    p.oneWay = s.oneWay;

    i32 c = 1;
    {
        TScanRasterKeep keep;
        for (const f32 d : depths) {
            ClearPromptArea();
            ShowPrompt(RlcText(kMsgRelLaserLayerPrompt) + " " + std::to_string(c) + "/" + std::to_string(n));
            // Raised before the colour is taken, so the first layer gets step 2 of the colour
            // scale.
            ++c;
            run.colour = i16(std::clamp(Round(f64(c) * f64(k)) + i32(PaletteOffset), 0, 255));
            LaserLayerSlice(run, d);
            // An error or Esc leaves the loop and not the function, because the relief still has
            // to be put back.
            if (CamError > 0) break;
            if (ReliefEscPressed()) break;
        }
    }
    RestoreReliefFromBak();
    CreateEmptyFile(kRlcContours);
    CreateEmptyFile(kRlcClipped);
    CreateEmptyFile(kRlcLines);
    EraseIfExists(kRlcQ2r0);
    EraseIfExists(kRlcQ2r1);
    // Only a whole run counts as relief-made: 9926 does not export a part.
    if (CamError <= 0) SetMillingTopZ(e.max.value);
    ShowPrompt(std::to_string(c - 1) + " " + RlcText(kMsgRelLaserLayersDone));
    return c - 1;
}

bool LaserSpotDialog(TLaserLayerSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    // The spot width is not a setting of its own but follows from spacing and overlap: 0.05 mm at
    // 30 per cent gives about 0.071. It is clamped because a wide spacing leads to a spot above
    // the field's limit of 1 mm.
    SetParamField(f[0], RlcText(kMsgRelLaserSpotWidth), std::clamp(LaserSpotWidth(s.spacing, s.overlap), kLaserSpotMin,
                                                               kLaserSpotMax),
                  'S', kLaserSpotMin, kLaserSpotMax, 8, 3);
    SetParamField(f[1], RlcText(kMsgRelLaserOverlap), std::clamp(s.overlap, 0.0f, kLaserOverlapMax), 'S', 0,
                  kLaserOverlapMax, 8, 3);
    if (ParamDialogPlain(RlcText(kMsgRelLaserSpotTitle), f, 2) != 8) return false;
    // The overlap is taken over first, since the spacing is computed from the new one: a spot of
    // 0.1 mm at 50 per cent gives 0.05.
    s.overlap = std::clamp(f[1].Value, 0.0f, kLaserOverlapMax);
    s.spacing = std::clamp(LaserSpacingOfSpot(f[0].Value, s.overlap), kLaserSpacingMin, kLaserSpacingMax);
    return true;
}

void LaserAngleSetMenuList(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = MouseY;
    list.Title = RlcText(kMsgRelLaserSetTitle);
    static constexpr const char* kSets[] = {" [0\xB0/90\xB0]", " [0\xB0/60\xB0/120\xB0]", " [0\xB0/45\xB0/90\xB0/..]",
                                            " [0\xB0/36\xB0/72\xB0/..]", " [0\xB0/30\xB0/60\xB0/..]"};
    list.Captions[0] = RlcText(kMsgRelLaserSetOne);
    list.States[0] = 1;
    // Set k stands in entry k - 1 and its angles in kSets[k - 2], because set 1 has a caption of
    // its own and no list of angles.
    for (i32 k = 2; k <= kLaserSets; ++k) {
        list.Captions[std::size_t(k - 1)] =
            std::to_string(k) + " " + RlcText(kMsgRelLaserSetDirections) + kSets[k - 2];
        list.States[std::size_t(k - 1)] = 1;
    }
    list.Result = 1;
}

void LaserAngleSetMenu(TLaserLayerSettings& s) {
    TMenuList list;
    LaserAngleSetMenuList(list);
    // Replaces the preset 1, so the list opens with the current set.
    list.Result = s.directionSet;
    RunMenuList(list);
    // A result outside 1 to 6 leaves the set as it was.
    if (list.Result >= 1 && list.Result <= kLaserSets) s.directionSet = u8(list.Result);
}

void LaserOrderMenu(TLaserLayerSettings& s) {
    TMenuList list;
    InitMenuList(list);
    list.X = MouseX;
    list.Y = MouseY;
    list.Title = RlcText(kMsgRelLaserOrderTitle);
    list.Captions[0] = RlcText(kMsgRelLaserOrderDown);
    list.Captions[1] = RlcText(kMsgRelLaserOrderUp);
    list.States[0] = list.States[1] = 1;
    // The list counts from 1, the order from 0; a result other than 1 or 2 changes nothing.
    list.Result = i16(s.order + 1);
    RunMenuList(list);
    if (list.Result == 1 || list.Result == 2) s.order = i16(list.Result - 1);
}

namespace {

// The dialog window: 448 pixels wide from y 160 to 319, the seven rows in
// the text rows 12 to 18 (label, value), the laser tool's profile at the
// right.
constexpr i16 kRlcLabelColumn = 2, kRlcValueColumn = 26, kRlcFirstRow = 12;
constexpr int kRlcRows = 7;
constexpr i32 kRlcWindowRight = 448, kRlcWindowTop = 160, kRlcWindowBottom = 319;
const TButtonRec kRlcProfile = ButtonRec(1, 312, 190, 440, 312);

// Works directly on the caller's settings: a finished row is already in s, and cancelling the
// dialog does not take it back. Its owner must look at the result before using s.
struct TRlcDialog {
    TLaserLayerSettings& s;
    TScreenWindow w{};
    TButtonRec cancel{}, ok{};
    TToolRecord tool{};
    int row = 1;

    explicit TRlcDialog(TLaserLayerSettings& settings) : s(settings) {}

    i16 Row(int r) const { return i16(kRlcFirstRow + r - 1); }

    std::string ValueText(int r) const {
        switch (r) {
        case 1: return FormatReal(8, 3, s.spacing);
        case 2: return std::string(1, s.joined);
        // The row asks for alternating lines while the field holds the opposite, hence J for 0.
        case 3: return std::string(1, s.oneWay == 0 ? 'J' : 'N');
        case 4: return std::string(1, s.outline);
        case 5: return IntToText(s.directionSet, 1);
        case 6: return FormatReal(8, 3, s.thickness);
        default: return RlcText(s.order == 0 ? kMsgRelLaserFromTop : kMsgRelLaserFromBottom);
        }
    }

    void DrawProfile() {
        // Built anew each time, because the tool's width follows from the current spacing and
        // overlap.
        MakeLaserTool(tool, 0, LaserSpotWidth(s.spacing, s.overlap));
        const TButtonRec& b = kRlcProfile;
        GdiFillRect(b.left, b.top, b.right, b.bottom, ColorCodeToRgb(kFace));
        DrawToolProfile(b.left + 2, b.top + 2, b.right - 2, 3, tool, b.bottom - 2);
    }

    void DrawValues() {
        for (int r = 1; r <= kRlcRows; ++r) {
            std::string v = ValueText(r);
            // Padded to a fixed width, so that a short value covers the rest of a longer one; the
            // text of the order row needs 12 cells.
            v.resize(std::size_t(r == kRlcRows ? 12 : 8), ' ');
            CellText(kRlcValueColumn, Row(r), v, kWhite, kBlack, false);
        }
    }

    void Paint() {
        DrawDialogFrame(w, RlcTrimmed(kMsgRelLaserTitle), false, cancel, ok);
        const i16 labels[kRlcRows] = {kMsgRelLaserSpacing,    kMsgRelLaserJoined,    kMsgRelLaserAlternating,
                                      kMsgRelLaserOutline,    kMsgRelLaserDirections, kMsgRelLaserThickness,
                                      kMsgRelLaserOrder};
        for (int r = 1; r <= kRlcRows; ++r) {
            std::string label = RlcTrimmed(labels[r - 1]);
            label.resize(std::size_t(kRlcValueColumn - kRlcLabelColumn - 1), ' ');
            CellTextPlain(kRlcLabelColumn, Row(r), label, kFace, kBlack);
        }
        DrawValues();
        DrawProfile();
    }

    // A yes/no row: a typed J or N, PgDn/PgUp, the middle button's list.
    TFieldResult EditYesNo(char& letter) {
        TFieldResult res = 0;
        EditLetterField(letter, "JN", kRlcValueColumn, Row(row), res);
        YesNoFromResult(letter, res, i16(8 * kRlcValueColumn), Row(row));
        return res;
    }

    TFieldResult EditRow() {
        // Cleared before each row, or a click that ended an earlier row would count again for this
        // one.
        TextFieldEndedByClick = false;
        TFieldResult res = 0;
        // The state before the edit: CoupleLaserRows needs it to see which row changed, and the
        // profile is redrawn only when spacing or overlap differ from it.
        const TLaserLayerSettings before = s;
        switch (row) {
        case 1: {
            f32 v = s.spacing;
            InputRealField3(v, kRlcValueColumn, Row(1), kLaserSpacingMax, kLaserSpacingMin, res);
            // Result 3 cancels, so the typed value is dropped. On 9 it is kept first, and the spot
            // dialog starts from it.
            if (res != 3) s.spacing = v;
            if (res == 9) {
                LaserSpotDialog(s);
                // 0 makes Run stay on this row.
                res = 0;
            }
            break;
        }
        case 2: res = EditYesNo(s.joined); break;
        case 3: {
            char alternating = s.oneWay == 0 ? 'J' : 'N';
            res = EditYesNo(alternating);
            s.oneWay = alternating == 'J' ? 0 : 1;
            break;
        }
        case 4: res = EditYesNo(s.outline); break;
        case 5: {
            const u8 was = s.directionSet;
            i32 v = was;
            InputLongField(v, kLaserSets, 1, kRlcValueColumn, Row(5), res);
            // Results 6 and 7 step from the set before the edit, not from the typed number, and
            // stop at the ends: at set 6 a step up stays at 6.
            if (res == 6) s.directionSet = u8(std::max(was - 1, 1));
            else if (res == 7) s.directionSet = u8(std::min<i32>(was + 1, kLaserSets));
            else s.directionSet = u8(std::clamp<i32>(v, 1, kLaserSets));
            if (res == 9) {
                LaserAngleSetMenu(s);
                res = 0;
            }
            break;
        }
        case 6: {
            f32 v = s.thickness;
            InputRealField3(v, kRlcValueColumn, Row(6), kLaserThicknessMax, kLaserThicknessMin, res);
            if (res != 3) s.thickness = v;
            break;
        }
        default:
            // The order row opens its menu as soon as it is reached, and
            // the thickness row is the current one again.
            LaserOrderMenu(s);
            row = 6;
            return 0;
        }
        // Coupled first, as this may change a row other than the edited one; for that reason all
        // values are drawn again below.
        CoupleLaserRows(s, before);
        ClampLaserSettings(s);
        if (s.spacing != before.spacing || s.overlap != before.overlap) DrawProfile();
        DrawValues();
        return res;
    }

    // A click that ended a row: 3 or 8 end the dialog.
    u8 Click() {
        // The position is read before the wait, so moving the mouse with the button held does not
        // change what was hit.
        const i32 x = MouseX, y = MouseY;
        WaitMouseRelease();
        if (PointInRect(cancel, x, y)) return 3;
        if (PointInRect(ok, x, y)) return 8;
        for (int r = 1; r <= kRlcRows; ++r) {
            // Character cells are 8 by 16 pixels: row 1 in text row 12 covers y 192 to 207. Label
            // and value both count, from x 16 to 303.
            const i32 top = 16 * Row(r);
            if (y >= top && y < top + 16 && x >= 8 * kRlcLabelColumn && x < 8 * (kRlcValueColumn + 12)) row = r;
        }
        return 0;
    }

    // Ends only with 3 or 8. A row result of 2 moves one row on unless the click flag or button 2
    // shows that it came from the mouse; 5 also moves on, 4 goes back, and both stop at the first
    // and last row.
    u8 Run() {
        for (;;) {
            const TFieldResult res = EditRow();
            // Without a backend the loop could not go on asking for input, so this counts as
            // cancelled.
            if (!ActiveBackend() || res == 3) return 3;
            if (res == 8) return 8;
            if (res == 2 && (TextFieldEndedByClick || ButtonCode == 2)) {
                const u8 end = Click();
                if (end != 0) return end;
            } else if (res == 2 || res == 5) {
                row = std::min(row + 1, kRlcRows);
            } else if (res == 4) {
                row = std::max(row - 1, 1);
            }
            DrawValues();
        }
    }
};

}  // namespace

u8 LaserLayerDialog(TLaserLayerSettings& s) {
    ClampLaserSettings(s);
    TRlcDialog d(s);
    d.w.left = 0;
    d.w.right = kRlcWindowRight;
    d.w.top = kRlcWindowTop;
    d.w.bottom = kRlcWindowBottom;
    d.w.rows = RowsForHeight(kRlcWindowBottom - kRlcWindowTop + 1);
    HideMouseCursor();
    OpenScreenWindow(d.w);
    d.Paint();
    const u8 result = d.Run();
    CloseScreenWindow(d.w);
    WaitMouseRelease();
    if (result != 8) return 3;
    WriteLaserSettings(s);
    return 8;
}

void ReliefLaserLayers() {
    if (!CheckReliefPresent()) return;
    TLaserLayerSettings s = ReadLaserSettings();
    if (LaserLayerDialog(s) != 8 || !(s.thickness > 0.001f)) return;
    RunLaserLayers(s);
    Redraw("", kModeReliefSet);
}

}  // namespace quor
