/*
 * Runs the rhinestone command from its menu to the changed stone layer. The menu yields a mode
 * number, and the mode reads the stored parameter record into a local copy, lets its dialog edit
 * and store that copy, saves an undo state and only then touches the layer's file. Modes 1 to 4
 * first build the input file and place new stones; modes 5 and 6 convert the stones the layer
 * already holds. The level functions at the end convert a run of layers starting at LayerCount / 2
 * and take their diameters from the same record.
 */
#include "cycles/RhinestoneCommands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "cycles/PictureDialog.h"
#include "cycles/StoneHoles.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/settings/ParamStore.h"
#include "shell/DialogFields.h"
#include "shell/HelpWindow.h"
#include "shell/ShellServices.h"
#include "toolpath/CamInput.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/NumberFields.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kMsgRhinestoneMenuTitle = 4026, kMsgStonesHelp = 1154;
constexpr i16 kMsgStonePitch = 3956, kMsgStoneDistance = 3957, kMsgCountRule = 3326, kMsgCountRule1 = 3958;
constexpr i16 kMsgPitchGrowth = 3962, kMsgStoneLayer = 1423;
constexpr i16 kMsgPathTitle = 3963, kMsgAreaTitle = 3969, kMsgRasterTitle = 3972, kMsgPatternTitle = 3979;
constexpr i16 kMsgFillKind = 3964, kMsgFillRows = 3965, kMsgFillRings = 3966, kMsgRowAngle = 141;
constexpr i16 kMsgEdgeDistance = 3967, kMsgOutline = 3968, kMsgRowPitch = 3970, kMsgRasterAngle = 3971;
constexpr i16 kMsgXFactor = 3452, kMsgYFactor = 3453, kMsgSeed = 3454;
constexpr i16 kMsgPatternKind = 3973, kMsgStoneSpiral = 3974, kMsgPatternStep = 3977, kMsgCentreFromExtent = 3978;
constexpr i16 kMsgCircleTitle = 3981, kMsgHolesCaption = 3982, kMsgCircleDiameter = 3980;
constexpr i16 kMsgHoleTitle = 2663, kMsgHoleDiameter = 1424, kMsgStoneNoStation = 837;
constexpr i16 kMsgDepthRaised1 = 1505, kMsgDepthRaised2 = 978, kMsgPointPrompt = 6;
constexpr i16 kMsgSmallestRadius = 4032, kMsgChooseTool = 4033;
constexpr i16 kStoneMenuPictureWidth = 54, kStoneMenuPictureHeight = 157;
constexpr u8 kStoneCleanupColour = 12, kStoneCleanupFlags = 7;
// Modes 1 to 4 also save the text store; the two conversions save the same parts without it.
constexpr TUndoParts kStoneUndoLayout = kUndoSelection | kUndoAllLayers | kUndoTextStore;
constexpr TUndoParts kStoneUndoConvert = kUndoSelection | kUndoAllLayers;

std::string StoneMsg(i16 n) { return MessageText(n, -kMessageTextLength); }

struct TStoneMenuEntry {
    i16 caption;
    const char* keyword;
    i16 state;
};
// The row order carries meaning: row k comes back from the menu as result k + 1, which
// RhinestoneLayoutCommand switches on. The help row has to stay last, because RhinestoneLayoutMenu
// recognises it by result == kRhinestoneMenuEntries.
constexpr TStoneMenuEntry kStoneMenu[kRhinestoneMenuEntries] = {
    {kMsgPathTitle, "_RS_Strecke", 1},    {kMsgAreaTitle, "_RS_Flaeche", 1},
    {kMsgRasterTitle, "_RS_Raster", 1},   {kMsgPatternTitle, "_RS_FlaechF", 1},
    {kMsgCircleTitle, "_RS_KREISE", 33},  {kMsgHolesCaption, "_RS_Bohrzyklen", 33},
    {kMsgStonesHelp, "HILFE_W", 1},
};

void StoneRedraw() { ShellServices.redrawScreen(2); }

// The end of every mode, also after a cancel.
void StoneModeEnd() {
    // Clearing CamError here keeps an error of this mode from being taken for one of the next
    // command.
    ClearPromptArea();
    CamError = 0;
    StoneRedraw();
}

// Steps 1 and 2 of modes 1-4: the input in VekAR1.TMP and the clean-up
// question. False ends the mode.
bool PrepareStoneInput() {
    // Cleared first, so that a nonzero value after PrepareCamInput can only come from that call.
    CamError = 0;
    PrepareCamInput();
    if (CamError != 0) {
        CamError = 0;
        StoneRedraw();
        return false;
    }
    return ConfirmDataCleanup(kStoneInputFile, kStoneCleanupColour, kStoneCleanupFlags);
}

// The fields shared by the dialogs of modes 1, 2 and 4.
struct TStoneCommonFields {
    // Indexes into the dialog's field list, -1 until added. They are handed back because the
    // position depends on how many fields the dialog added before.
    int pitch = -1, distance = -1, rule = -1, layer = -1;
};
// The count rule is stored as 0..3 but preset in the list as 1..4, so a stored 2 is shown as entry
// 3; TakeCommonFields subtracts the 1 again. Both functions have to keep the same shift.
TStoneCommonFields AddCommonFields(DialogFields& f, const TRhinestoneParams& p, u8 width) {
    TStoneCommonFields c;
    c.pitch = f.Real(kMsgStonePitch, p.pitch, 0.1f, 1000.0f);
    c.distance = f.Real(kMsgStoneDistance, p.minDistance, 0.05f, 1000.0f);
    c.rule = f.List(kMsgCountRule, p.countRule + 1,
                    {StoneMsg(kMsgCountRule1), StoneMsg(kMsgCountRule1 + 1), StoneMsg(kMsgCountRule1 + 2),
                     StoneMsg(kMsgCountRule1 + 3)});
    c.layer = f.Int(kMsgStoneLayer, p.layer, 13, 0.0f, f32(LayerCount));
    f.All()[std::size_t(c.layer)].Kind = 'L';
    for (int k : {c.pitch, c.distance, c.rule}) f.All()[std::size_t(k)].Width = width;
    return c;
}
// Copies the common values back after the dialog. A rule outside 0..3 falls back to 0: a list
// value of 0 would give -1 and ends up as rule 0.
void TakeCommonFields(const DialogFields& f, const TStoneCommonFields& c, TRhinestoneParams& p) {
    p.pitch = f.Value(c.pitch);
    p.minDistance = f.Value(c.distance);
    p.countRule = i16(f.IntValue(c.rule) - 1);
    if (p.countRule > 3 || p.countRule < 0) p.countRule = 0;
    p.layer = i16(f.IntValue(c.layer));
}

// Result 3 is the cancel; every other result counts as confirmed.
bool RunStoneDialog(i16 title, DialogFields& f) {
    return ParamDialogEx(StoneMsg(title), f.All(), f.Count(), "", 0, 0, 5) != 3;
}

// Last step of the dialogs of modes 1 to 4, after all their values are in p, since it writes the
// record. The weight fields have no input in these dialogs and are reset, so that an older stored
// weight does not affect the new stones.
void ConfirmStoneRecord(TRhinestoneParams& p) {
    ClampStoneDistance(p);
    p.weightMode = 0;
    p.weight = 1.0f;
    WriteRhinestoneParams(p);
}

// Steps 5 and 6: the stones are in the stone layer's file; its count.
void RefreshStoneLayer(const TRhinestoneParams& p) {
    // The count is taken from the file itself, so it is right whatever number of stones was
    // placed. The range test guards the index into LayerRecordCounts.
    if (p.layer >= 0 && p.layer < kMaxLayers) LayerRecordCounts[p.layer] = FileRecordCount(LayerTmpName(p.layer));
}

// The order inside the condition matters: a cancelled dialog saves no undo state, and a failed
// undo save leaves the layer untouched. The confirmed values are already stored by then, so they
// survive a failed undo save.
void StonePathMode() {
    if (PrepareStoneInput()) {
        TRhinestoneParams p = ReadRhinestoneParams();
        if (StonePathDialog(p) && SaveUndoState(kStoneUndoLayout)) {
            PlaceStonesAlongFile(p, kStoneInputFile, LayerTmpName(p.layer));
            RefreshStoneLayer(p);
        }
    }
    StoneModeEnd();
}

void StoneAreaMode() {
    if (PrepareStoneInput()) {
        TRhinestoneParams p = ReadRhinestoneParams();
        if (StoneAreaDialog(p) && SaveUndoState(kStoneUndoLayout)) {
            FillStoneArea(p);
            RefreshStoneLayer(p);
        }
    }
    StoneModeEnd();
}

// Goes from the input file to the layer in one step, without the intermediate line file that the
// pattern mode uses.
void StoneRasterMode() {
    if (PrepareStoneInput()) {
        TRhinestoneParams p = ReadRhinestoneParams();
        if (StoneRasterDialog(p) && SaveUndoState(kStoneUndoLayout)) {
            RasterStonesInArea(p, kStoneInputFile, LayerTmpName(p.layer));
            RefreshStoneLayer(p);
        }
    }
    StoneModeEnd();
}

// Works in two stages: the pattern is built as lines around a centre in kStoneLinesFile, then
// stones are set along those lines with the routine of the path mode. The centre is settled before
// the undo save, so giving up the point input changes nothing in the layer.
void StonePatternMode() {
    if (PrepareStoneInput()) {
        TRhinestoneParams p = ReadRhinestoneParams();
        bool go = StonePatternDialog(p);
        f32 cx = 0.0f, cy = 0.0f;
        if (go && p.centreFromExtent == 0) {
            TPointInput pt{};
            InputPoint(MessageText(kMsgPointPrompt, kMessageTextLength), pt);
            // Kind 10 is the only answer accepted as a point; any other ends the mode.
            go = pt.kind == 10;
            cx = pt.x;
            cy = pt.y;
        } else if (go) {
            TExtent2D e{};
            FileExtent2D(kStoneInputFile, e);
            // The middle of the input's extent, summed in f64 before halving: x from 10 to 50
            // gives 30.
            cx = f32((f64(e.min.x) + e.max.x) / 2.0);
            cy = f32((f64(e.min.y) + e.max.y) / 2.0);
        }
        if (go && SaveUndoState(kStoneUndoLayout)) {
            // Stones are placed only when the pattern was built; otherwise the line file is not
            // read. The count is refreshed in both cases.
            if (BuildStonePattern(p, cx, cy, kStoneInputFile, kStoneLinesFile))
                PlaceStonesAlongFile(p, kStoneLinesFile, LayerTmpName(p.layer));
            RefreshStoneLayer(p);
        }
    }
    StoneModeEnd();
}

// Step 1 of modes 5 and 6: the stone layer must hold stone pairs only.
bool StoneLayerChecked(const TRhinestoneParams& p) {
    // Asked before the dialog opens, so a layer with other records ends the mode with a message
    // and without further questions.
    if (FileHoldsOnlyPoints(LayerTmpName(p.layer))) return true;
    ShowInfo(StoneMsg(kMsgNotStoneLayer));
    return false;
}

// Source and target are the same layer, which is why the check and the undo save both come before
// the conversion.
void StoneCircleMode() {
    TRhinestoneParams p = ReadRhinestoneParams();
    if (StoneLayerChecked(p) && StoneCircleDialog(p) && SaveUndoState(kStoneUndoConvert))
        StonesToCircles(p.layer, p.holeDiameter);
    StoneModeEnd();
}

// Same sequence as the circle mode, but the tool slot chosen in the dialog goes along with the
// diameter.
void StoneHoleMode() {
    TRhinestoneParams p = ReadRhinestoneParams();
    if (StoneLayerChecked(p) && StoneHoleDialog(p) && SaveUndoState(kStoneUndoConvert))
        StonesToHoleCycles(p.layer, p.tool, p.holeDiameter);
    StoneModeEnd();
}

}  // namespace

// Fills a fresh list from kStoneMenu. The list is placed at the cursor, 32 up from it, so it has
// to be built again whenever the menu is reopened at a new cursor position.
void BuildRhinestoneMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = StoneMsg(kMsgRhinestoneMenuTitle);
    for (int k = 0; k < kRhinestoneMenuEntries; ++k) {
        list.Captions[std::size_t(k)] = StoneMsg(kStoneMenu[k].caption);
        list.Keywords[std::size_t(k)] = kStoneMenu[k].keyword;
        list.States[std::size_t(k)] = kStoneMenu[k].state;
    }
    list.Result = 1;
}

// A negative result reopens the menu with a newly built list. The picture is extracted once before
// the loop and erased after it, so every way out removes the temporary file.
int RhinestoneLayoutMenu() {
    const std::string picture = WorkDir + "_BildDat1.gif";
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kRhinestonePicture, picture);
    int result = -1;
    while (result < 0) {
        TMenuList list;
        BuildRhinestoneMenu(list);
        // A missing or tiny file means the extraction gave no usable picture; the menu then runs
        // without one.
        if (FileSizeOf(picture) >= 50)
            SetMenuListPicture(picture, kStoneMenuPictureWidth, kStoneMenuPictureHeight, list);
        RunMenuListEx(list, 23, 0, 0, 2);
        result = list.Result;
    }
    EraseIfExists(picture);
    // The help entry sets CurrentCommand to this command, shows its help and returns 0, so no mode
    // starts afterwards.
    if (result == kRhinestoneMenuEntries) {
        CurrentCommand = kRhinestoneCommand;
        ShowHelpNumber(kRhinestoneCommand);
        return 0;
    }
    return result >= 1 && result <= 6 ? result : 0;
}

void RhinestoneLayoutCommand() {
    switch (RhinestoneLayoutMenu()) {
        case 1: StonePathMode(); break;
        case 2: StoneAreaMode(); break;
        case 3: StoneRasterMode(); break;
        case 4: StonePatternMode(); break;
        case 5: StoneCircleMode(); break;
        case 6: StoneHoleMode(); break;
        default: break;
    }
}

// The common fields are added as one block, so the growth first lands behind the layer and the two
// entries are then swapped. The indexes swap with them: with the layer at 3 and the growth at 4,
// the layer is afterwards read from 4 (moved.layer) and the growth from 3 (c.layer).
bool StonePathDialog(TRhinestoneParams& p) {
    DialogFields f;
    const TStoneCommonFields c = AddCommonFields(f, p, 13);
    // The growth goes between the count rule and the layer.
    const int growth = f.Real(kMsgPitchGrowth, p.growth, 0.1f, 10.0f);
    f.All()[std::size_t(growth)].Width = 13;
    std::swap(f.All()[std::size_t(growth)], f.All()[std::size_t(c.layer)]);
    TStoneCommonFields moved = c;
    moved.layer = growth;
    if (!RunStoneDialog(kMsgPathTitle, f)) return false;
    TakeCommonFields(f, moved, p);
    p.growth = f.Value(c.layer);
    // The record is shared by all modes; a y factor left over from the raster dialog has to be
    // neutralised here.
    p.yFactor = 1.0f;
    ConfirmStoneRecord(p);
    return true;
}

// The fill kind is stored one higher than its list value, hence the -1 on the way in and the +1 on
// the way out. Nothing in p changes before the dialog is confirmed.
bool StoneAreaDialog(TRhinestoneParams& p) {
    DialogFields f;
    const int kind = f.List(kMsgFillKind, p.fillKind - 1, {StoneMsg(kMsgFillRows), StoneMsg(kMsgFillRings)});
    const int angle = f.Real(kMsgRowAngle, p.angle, 0.1f, 1000.0f);
    const int edge = f.Real(kMsgEdgeDistance, p.edgeDistance, 0.0f, 100.0f);
    const int outline = f.Check(kMsgOutline, p.outline == 'J');
    for (int k : {kind, angle, edge}) f.All()[std::size_t(k)].Width = 13;
    const TStoneCommonFields c = AddCommonFields(f, p, 13);
    if (!RunStoneDialog(kMsgAreaTitle, f)) return false;
    p.fillKind = i16(f.IntValue(kind) + 1);
    p.angle = f.Value(angle);
    p.edgeDistance = f.Value(edge);
    p.outline = f.Ticked(outline) ? 'J' : 'N';
    TakeCommonFields(f, c, p);
    // The raster dialog keeps its x factor in growth, so both factors go back to 1 here.
    p.growth = 1.0f;
    p.yFactor = 1.0f;
    ConfirmStoneRecord(p);
    return true;
}

// Adds its fields by hand instead of using AddCommonFields, since it has no count rule; the stored
// rule stays as it was. The x factor lives in growth, the field that the path dialog uses for the
// pitch growth.
bool StoneRasterDialog(TRhinestoneParams& p) {
    DialogFields f;
    const int pitch = f.Real(kMsgStonePitch, p.pitch, 0.1f, 1000.0f);
    const int row = f.Real(kMsgRowPitch, p.rowPitch, 0.1f, 1000.0f);
    const int fx = f.Real(kMsgXFactor, p.growth, 0.1f, 10.0f);
    const int fy = f.Real(kMsgYFactor, p.yFactor, 0.1f, 10.0f);
    const int angle = f.Real(kMsgRasterAngle, p.angle, -180.0f, 180.0f);
    const int seed = f.Int(kMsgSeed, p.seed, 8, 0.0f, 100.0f);
    const int outline = f.Check(kMsgOutline, p.outline == 'J');
    const int distance = f.Real(kMsgStoneDistance, p.minDistance, 0.05f, 1000.0f);
    const int layer = f.Int(kMsgStoneLayer, p.layer, 13, 0.0f, f32(LayerCount));
    f.All()[std::size_t(layer)].Kind = 'L';
    if (!RunStoneDialog(kMsgRasterTitle, f)) return false;
    p.pitch = f.Value(pitch);
    p.rowPitch = f.Value(row);
    p.growth = f.Value(fx);
    p.yFactor = f.Value(fy);
    p.angle = f.Value(angle);
    p.seed = i16(f.IntValue(seed));
    p.outline = f.Ticked(outline) ? 'J' : 'N';
    p.minDistance = f.Value(distance);
    p.layer = i16(f.IntValue(layer));
    ConfirmStoneRecord(p);
    return true;
}

// The pattern step shares rowPitch with the raster's row pitch, so a value confirmed in one dialog
// is the preset of the other.
bool StonePatternDialog(TRhinestoneParams& p) {
    DialogFields f;
    const int kind = f.List(kMsgPatternKind, p.patternKind,
                            {StoneMsg(kMsgStoneSpiral), StoneMsg(kMsgStoneSpiral + 1), StoneMsg(kMsgStoneSpiral + 2)});
    const int step = f.Real(kMsgPatternStep, p.rowPitch, 0.1f, 1000.0f);
    const int centre = f.Check(kMsgCentreFromExtent, p.centreFromExtent == 1);
    const int outline = f.Check(kMsgOutline, p.outline == 'J');
    const TStoneCommonFields c = AddCommonFields(f, p, 13);
    if (!RunStoneDialog(kMsgPatternTitle, f)) return false;
    p.patternKind = i16(f.IntValue(kind));
    p.rowPitch = f.Value(step);
    p.centreFromExtent = f.Ticked(centre) ? 1 : 0;
    p.outline = f.Ticked(outline) ? 'J' : 'N';
    TakeCommonFields(f, c, p);
    p.growth = 1.0f;
    p.yFactor = 1.0f;
    ConfirmStoneRecord(p);
    return true;
}

// Writes the record directly, not through ConfirmStoneRecord: only the diameter changes, while
// distance and weights keep their stored values.
bool StoneCircleDialog(TRhinestoneParams& p) {
    DialogFields f;
    const int diameter = f.Real(kMsgCircleDiameter, p.holeDiameter, 0.1f, 100.0f);
    // The layer is shown, not changeable.
    f.Int(kMsgStoneLayer, p.layer, 8, f32(p.layer), f32(p.layer));
    if (!RunStoneDialog(kMsgCircleTitle, f)) return false;
    p.holeDiameter = f.Value(diameter);
    WriteRhinestoneParams(p);
    return true;
}

bool StoneHoleDialog(TRhinestoneParams& p) {
    i16 tool = p.tool, layer = p.layer;
    f32 diameter = p.holeDiameter, unused2 = 0.0f, unused3 = 0.0f, unused4 = 0.0f;
    // Preset to the cancel value, so the dialog counts as confirmed only if it sets something
    // else.
    u8 result = 3;
    RunPictureDialog(StoneMsg(kMsgHoleTitle), "BohrungBild", 192, 63, tool, layer, MsgCut(kMsgHoleDiameter, 29), diameter,
                     100.0f, 0.1f, "", unused2, 0.0f, 0.0f, "", unused3, 0.0f, 0.0f, "", unused4, 0.0f, 0.0f, 1, result);
    if (result == 3) return false;
    TToolRecord t{};
    GetTool(t, tool);
    // Without a station the tool is refused, and neither the tool table nor the record has been
    // written yet.
    if (t.WSt == 0) {
        ShowInfo(StoneMsg(kMsgStoneNoStation));
        return false;
    }
    bool store = false;
    if (t.FEt < 0.001f) {
        t.FEt = 0.001f;
        ShowInfo(StoneMsg(kMsgDepthRaised1) + "\r\n" + StoneMsg(kMsgDepthRaised2));
    }
    // An Smx below 0.01 takes over FEt and the tool is written back: FEt 2.5 with Smx 0 gives Smx
    // 2.5. This follows the raising of FEt, so the raised value is the one copied.
    if (t.Smx < 0.01f) {
        t.Smx = t.FEt;
        store = true;
    }
    if (store) PutTool(t, tool);
    // The stones come from the stored stone layer, whatever the field says.
    p.tool = tool;
    p.holeDiameter = diameter;
    WriteRhinestoneParams(p);
    return true;
}

// The level count is capped at kStoneLevelCount - 1, which bounds the index into levelDiameters.
// With LayerCount 100, level 2 is layer 52. The position runs on across the levels, so the bar
// covers the whole fill.
void LevelStonesToCircles(i32 levels, i32 cellCount) {
    const TRhinestoneParams p = ReadRhinestoneParams();
    ProgressBeginPart(cellCount);
    i32 position = 0;
    const i32 n = std::min<i32>(levels, kStoneLevelCount - 1);
    for (i32 i = 0; i < n; ++i) {
        const i16 layer = i16(LayerCount / 2 + i);
        StonesToCircles(layer, p.levelDiameters[i], [&] {
            ProgressShow(++position);
            return true;
        });
        // A record takes 13 bytes in the file, so 1300 bytes count as 100 records.
        if (layer < kMaxLayers) LayerRecordCounts[layer] = FileSizeOf(LayerTmpName(layer)) / 13;
    }
}

// Finds the smallest of the level diameters in use and shows half of it: 4.0 and 3.0 give a radius
// of 1.500. The chosen slot is returned through p, and the record is written only when the slot
// changed.
bool ChooseHoleTool(TRhinestoneParams& p, i32 levels) {
    f32 smallest = 999.0f;
    const i32 n = std::min<i32>(levels, kStoneLevelCount - 1);
    for (i32 i = 0; i < n; ++i) smallest = std::min(smallest, p.levelDiameters[i]);
    char radius[32];
    std::snprintf(radius, sizeof radius, "%8.3f", f64(smallest) / 2.0);
    ShowInfo(StoneMsg(kMsgSmallestRadius) + radius + "\r\n" + StoneMsg(kMsgChooseTool));
    i16 slot = p.tool;
    if (!EditToolTable(slot, 199, 2)) return false;
    if (slot != p.tool) {
        p.tool = slot;
        WriteRhinestoneParams(p);
    }
    return true;
}

// One tool serves all levels, so it is read and its width worked out once before the loop.
// ChooseHoleTool has already put the chosen slot into p.
i32 LevelStonesToHoleCycles(i32 levels, i32 cellCount) {
    TRhinestoneParams p = ReadRhinestoneParams();
    if (!ChooseHoleTool(p, levels)) return 0;
    TToolRecord t{};
    GetTool(t, p.tool);
    // Raised before ToolWidthAtDepth uses the tool, and only in this local copy; the tool table is
    // not written.
    if (t.FEt < 0.001f) t.FEt = 0.001f;
    const f32 w = ToolWidthAtDepth(t);
    ProgressBeginPart(cellCount);
    i32 position = 0;
    const i32 n = std::min<i32>(levels, kStoneLevelCount - 1);
    for (i32 i = 0; i < n; ++i) {
        const i16 layer = i16(LayerCount / 2 + i);
        StonesToHoleCyclesWithTool(layer, t, w, p.levelDiameters[i], [&] {
            ProgressShow(++position);
            return true;
        });
        if (layer < kMaxLayers) LayerRecordCounts[layer] = FileSizeOf(LayerTmpName(layer)) / 13;
        // Asked only after a level is converted and counted, so a stop never leaves a finished
        // level with an old count.
        if (EscPressed()) return -1;
    }
    StoneRedraw();
    return 1;
}

}  // namespace quor
