/*
 * Runs the workspace in which each layer has a plane through three points with depths, and
 * projects the layers' paths onto those planes. ThreePointPlanesModule draws the view and then
 * loops, handing each command to PlanesCommand, which edits, loads, saves, projects or displays.
 * The planes live in the settings passed by reference throughout and are stored when the loop
 * ends. A projection run writes its records to kProjectionExportFile and its depth range to
 * gTppLowest and gTppHighest, which the shaded display and the point readout use later. The other
 * layers' squares are drawn in XOR, so their drawing calls must come in matching pairs.
 */
#include "projection/ThreePointPlanesWorkspace.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/IsoViewCommands.h"
#include "drawing/LayerCommands.h"
#include "drawing/LayerQueries.h"
#include "drawing/LayoutFittingCommands.h"
#include "drawing/PartFiles.h"
#include "drawing/PositionReadoutCommands.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "projection/BodyFrameCommands.h"
#include "projection/LayerPlanes.h"
#include "projection/ProjectionBodyDisplay.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionSettingsDialog.h"
#include "projection/ProjectionWorkspace.h"
#include "relief/PointMarkerDisplay.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "shell/TextEditor.h"
#include "toolpath/CamErrors.h"
#include "toolpath/LayerChoice.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PropertyStore.h"
#include "ui/FileSelection.h"
#include "ui/NumberFields.h"
#include "ui/Palettes.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kTppMarkColour = 12, kTppOtherColour = 13, kTppHighlight = 14;
constexpr i32 kTppSquareHalf = 2;
constexpr u8 kTppLayerMode = 7;
constexpr f32 kTppDepthMax = 100.0f;
// Stands for "no result" in gTppLowest and is also the start value when the smallest depth is
// sought, so depths are expected to lie below it.
constexpr f32 kTppNoResult = 9999.0f;
constexpr TCommandCode kTppBack = 9900;
constexpr i16 kTppNoSnap = -3;
constexpr i16 kMsgPlanesDepthPrompt = 241;
constexpr i16 kMsgPlanesPartsQuestion = 1090, kMsgPlanesOverwrite = 122, kMsgPlanesPartSkipped = 17100,
              kMsgPlanesNoLayerName = 1092, kMsgPlanesNoPlaneFile = 1089, kMsgPlanesLoaded = 1088;
constexpr int kPlanePartsFolderRecord = 9;
constexpr u8 kTppFileAttributes = 0x27;
constexpr std::size_t kTppMostParts = 9999;

// The smallest and largest depth of the last run (the module's life).
f32 gTppLowest = kTppNoResult, gTppHighest = 0;

std::string TppMsg(i16 n) {
    std::string s = MessageText(n, -39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The highest layer number that has a plane, itself included: loops run to it with <=. The smaller
// bound keeps the index inside the planes when there are more layers than planes.
int TppHighestLayer() { return std::min<int>(LayerCount, kLayerPlaneCount - 1); }

// The marks: the current layer's points numbered with their depths, the
// other layers' points small squares in XOR (drawn again, they go).
void DrawOtherLayerSquares(const TProjectionSettings& s) {
    HideMouseCursor();
    // Drawing the same squares a second time removes them, but only while CurrentLayer and the
    // planes are the same as at the first call.
    SetDrawMode(kRopXor, kTppOtherColour);
    for (int n = 0; n <= TppHighestLayer(); ++n) {
        if (n == CurrentLayer) continue;
        const TLayerPlane p = LayerPlaneOf(s, n);
        for (int k = 0; k < 3; ++k) {
            i16 x = 0, y = 0;
            WorldToScreen(p.point[k].x, p.point[k].y, x, y);
            // The right and lower edges lie outside the frame, hence the + 1: a point at 100 gives
            // 98 to 103, five pixels centred on it.
            GdiFrameRect(x - kTppSquareHalf, y - kTppSquareHalf, x + kTppSquareHalf + 1, y + kTppSquareHalf + 1);
        }
    }
    // Later drawing expects copy mode; left in XOR it would mix with the picture beneath.
    SetDrawMode(kRopCopy, kTppMarkColour);
}

void DrawCurrentMarkers(const TProjectionSettings& s) {
    const TLayerPlane p = LayerPlaneOf(s, CurrentLayer);
    for (int k = 0; k < 3; ++k) DrawNumberedMarker(p.point[k], kTppMarkColour, i16(k), p.depth[k]);
}

void EraseCurrentMarkers() {
    for (int k = 0; k < 3; ++k) DrawMarker(i16(k));
}

void RedrawPlanesView(const TProjectionSettings& s) {
    HideMouseCursor();
    // The list goes before the new picture is built, as its marks belong to the old one. The XOR
    // squares come after the source drawing, once, so that they appear and do not cancel.
    FreeMarkerList();
    TSketchRect work, panelX, panelY;
    LayoutBodyView(work, panelX, panelY);
    DrawProjectionSource(s.source);
    DrawOtherLayerSquares(s);
    DrawCurrentMarkers(s);
}

// 8701-8703: point k of the current layer's plane; typed input takes x and
// y, or x, y and the depth (0 .. 100, another depth is not taken).
void PlaceLayerPoint(TProjectionSettings& s, int k) {
    TLayerPlane p = LayerPlaneOf(s, CurrentLayer);
    // A working copy for the input. It goes back into the plane only when the input ended with a
    // point (kind 10) and something changed.
    TQ2RRecord point = p.point[k];
    const f32 oldX = point.x, oldY = point.y, oldDepth = p.depth[k];
    f32 depth = oldDepth;
    DrawMarker(i16(k));
    PointInputWithZ(point, i16(k), kTppNoSnap, depth, true);
    ClearPromptArea();
    // A depth out of range is dropped by itself: typing a new x and y with depth 150 still moves
    // the point and keeps the old depth.
    const bool depthTaken = depth != oldDepth && depth >= 0 && depth <= kTppDepthMax;
    if (point.kind == 10 && (point.x != oldX || point.y != oldY || depthTaken)) {
        p.point[k] = point;
        if (depthTaken) p.depth[k] = depth;
        // Stored first, because ComputeLayerPlane gets only the settings and the layer number and
        // so works on what is stored there.
        SetLayerPlane(s, CurrentLayer, p);
        ComputeLayerPlane(s, CurrentLayer, LayoutLimits);
    }
    // The marker with the depth the plane has (a refused depth is not shown).
    if (point.kind == 10) {
        DrawMarker(i16(k));
        DrawNumberedMarker(p.point[k], kTppMarkColour, i16(k), p.depth[k]);
    }
}

// 8704-8706: the depth of point k typed (0 .. 100, asked again outside).
void TypeLayerDepth(TProjectionSettings& s, int k) {
    TLayerPlane p = LayerPlaneOf(s, CurrentLayer);
    DrawMarker(i16(k));
    // The point is highlighted while its depth is asked for; afterwards it is drawn in the normal
    // colour whether or not a value was typed.
    DrawNumberedMarker(p.point[k], kTppHighlight, i16(k), p.depth[k]);
    f32 v = p.depth[k];
    const bool typed = AskReal(TppMsg(kMsgPlanesDepthPrompt), v, 3, kTppDepthMax, 0);
    DrawMarker(i16(k));
    if (typed) {
        p.depth[k] = v;
        SetLayerPlane(s, CurrentLayer, p);
        ComputeLayerPlane(s, CurrentLayer, LayoutLimits);
        // Read back so that the marker shows the depth as the settings now hold it.
        p = LayerPlaneOf(s, CurrentLayer);
    }
    DrawNumberedMarker(p.point[k], kTppMarkColour, i16(k), p.depth[k]);
}

std::string TppFolder(int record) {
    // A Pascal short string: one length byte and 255 characters, which makes the 256 bytes of the
    // record here and in KeepTppFolder.
    ShortString<255> folder;
    ReadParamRecord(record, &folder, 256);
    return folder.Str();
}

void KeepTppFolder(int record, const std::string& name) {
    ShortString<255> dir;
    dir = FileDirOf(name);
    WriteParamRecord(record, &dir, 256);
}

// 8601: the planes of a .PSP file (after the question).
void LoadPlanesCommand(TProjectionSettings& s) {
    if (!AskQuestion(TppMsg(kMsgPlanesLoadQuestion))) return;
    std::string name;
    SelectFile(TppFolder(kPlaneOpenFolderRecord), ".PSP", TFileKind(10), TFileDialogMode(0), name);
    if (name.empty()) return;
    // Kept before the file is read, so the folder is remembered even when the file is refused.
    KeepTppFolder(kPlaneOpenFolderRecord, name);
    if (!LoadPlaneFile(name, s, LayoutLimits)) ShowErrorNumber(u16(kMsgPlaneFileRefused));
    RedrawPlanesView(s);
}

// 8602: the planes saved as a .PSP file.
void SavePlanesCommand(const TProjectionSettings& s) {
    std::string name;
    SelectFile(TppFolder(kPlaneSaveFolderRecord), ".PSP", TFileKind(10), TFileDialogMode(1), name);
    if (name.empty()) return;
    KeepTppFolder(kPlaneSaveFolderRecord, name);
    if (!SavePlaneFile(name, s)) ShowErrorNumber(u16(kMsgWriteError));
}

// Depth-shaded segments between consecutive points of a block of records.
void DrawShadedRecords(const std::vector<TVectorRecord>& records) {
    // The colours span the depth range of the whole run, so both range values must be set before
    // any block is drawn; otherwise blocks of one result would be coloured on different scales.
    const f32 scale = HeightColourScale(gTppLowest, gTppHighest);
    bool have = false;
    TVectorRecord prev{};
    for (const TVectorRecord& r : records) {
        // Any other kind, such as a move, breaks the chain, so no segment is drawn across the gap
        // between two rows. The kinds 11, 12, 12, 12, 11, 12 give two segments.
        if (r.kind != 12) {
            have = false;
            continue;
        }
        if (have) {
            TIsoGradientSegment seg;
            seg.startX = prev.x;
            seg.startY = prev.y;
            seg.startZ = prev.value;
            seg.endX = r.x;
            seg.endY = r.y;
            seg.endZ = r.value;
            seg.base = gTppLowest;
            seg.scale = scale;
            IsoGradientLine(seg);
        }
        prev = r;
        have = true;
    }
}

// Handed to DistributeResultByStation as a callback. It receives nothing but the block, so the
// depth range reaches it through the module's variables.
void DrawShadedBlock(const std::vector<TVectorRecord>& block) {
    if (PaletteEntryCount >= 16) DrawShadedRecords(block);
}

// 8620/8621: the last result depth-shaded, over the layout or a rectangle.
void ShowPlaneResult(bool rectangle) {
    if (PaletteEntryCount <= 15) return;
    // Tested before the rectangle is asked for, so the user does not draw one for nothing. A
    // highest depth of exactly 0 counts as no result too.
    if (gTppLowest >= kTppNoResult || gTppHighest == 0) {
        ShowErrorNumber(u16(kMsgBodyNoSource));
        return;
    }
    TExtent2D box = LayoutLimits;
    if (rectangle) {
        bool ok = false;
        InputRectangle(box, ok);
        if (!ok) return;
    }
    ZoomToBox(box);
    DrawViewBackground();
    std::vector<TVectorRecord> records;
    if (ReadVectorRecords(kProjectionExportFile, records)) DrawShadedRecords(records);
}

// The names in a folder matching a pattern (at most 9999).
std::vector<std::string> TppFolderNames(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    TFindEntry search;
    // The names come in the order the search delivers them, unsorted.
    for (i32 r = FindFirstEntry(folder + pattern, kTppFileAttributes, search); r == 0 && names.size() < kTppMostParts;
         r = FindNextEntry(search))
        names.push_back(search.rec.Name);
    FindCloseEntry(search);
    return names;
}

// 8603: a folder of .TM1 parts, each into the layer its name begins with,
// then the folder's plane file. The layers are emptied (after an undo
// level) only when at least one part will load.
void LoadPartsFolder(TProjectionSettings& s) {
    if (!AskQuestion(TppMsg(kMsgPlanesPartsQuestion) + "\r\n" + TppMsg(kMsgPlanesOverwrite))) return;
    std::string chosen;
    SelectFile(TppFolder(kPlanePartsFolderRecord), ".TM1", TFileKind(10), TFileDialogMode(0), chosen);
    if (chosen.empty()) return;
    KeepTppFolder(kPlanePartsFolderRecord, chosen);
    const std::string folder = FileDirOf(chosen);
    // The plan is made from the names alone, before anything is emptied. Without a loadable part
    // the drawing stays as it is, yet the plane file is still looked for.
    const TPartsFolderPlan plan = PlanPartsFolder(TppFolderNames(folder, "*.TM1"));
    if (!plan.loads.empty()) {
        // Must come before the files are emptied. It covers the properties as well as the layers,
        // since both are cleared below.
        SaveUndoState(TUndoParts(kUndoAllLayers | kUndoProperties));
        for (int n = 0; n <= LayerCount; ++n) CreateEmptyFile(LayerTmpName(n));
        CreateEmptyFile(kPropertyStoreFile);
        // LoadPartFile is given no layer, so CurrentLayer is set to the target for each part and
        // put back after the loop.
        const u8 current = CurrentLayer;
        for (const auto& [name, layer] : plan.loads) {
            CurrentLayer = u8(layer);
            LoadPartFile(folder + name, kPartInsert | kPartQuiet);
            CountLayerRecordsOf(layer);
        }
        CurrentLayer = current;
        // Counted for every layer, because those that received no part were emptied and their old
        // counts no longer hold.
        for (int n = 0; n <= LayerCount; ++n) CountLayerRecordsOf(n);
    }
    if (plan.skippedCount > 0)
        ShowInfo(TppMsg(kMsgPlanesPartSkipped) + "\r\n" + plan.skipped + "\r\n" + TppMsg(kMsgPlanesNoLayerName));
    // Done before the plane file is read, as LoadPlaneFile takes the layout limits and should get
    // those of the new drawing.
    if (!plan.loads.empty()) FitLayoutToDrawing(true);
    const std::vector<std::string> planes = TppFolderNames(folder, "*.PSP");
    if (planes.empty()) {
        ShowErrorNumber(u16(kMsgPlanesNoPlaneFile));
    } else {
        // With several plane files in the folder, the first one found is taken.
        if (!LoadPlaneFile(folder + planes.front(), s, LayoutLimits)) ShowErrorNumber(u16(kMsgPlaneFileRefused));
        else ShowPromptInfo(planes.front() + " " + TppMsg(kMsgPlanesLoaded));
    }
    RedrawPlanesView(s);
}

// A plain function that can be handed over as the Esc test of the run hooks and of
// DistributeResultByStation.
bool TppEsc() { return EscPressed(); }

// Returns false for a code it does not handle; the loop of ThreePointPlanesModule passes such
// codes by.
bool PlanesCommand(TProjectionSettings& s, TCommandCode code) {
    switch (code) {
    case 1092: ColourSettingsMenu(); return true;
    case 1105:
    case 1106:
    case 1107: RedrawPlanesView(s); return true;
    case 7926:
        // The marks of the old and the new current layer change places.
        EraseCurrentMarkers();
        // Runs with the old CurrentLayer, so it removes just the squares on the screen. Going from
        // layer 2 to 5, this call clears all but 2 and the next draws all but 5. With the layer
        // changed first, both calls would leave out 5 and cancel each other.
        DrawOtherLayerSquares(s);
        ChangeCurrentLayer(false);
        DrawOtherLayerSquares(s);
        DrawCurrentMarkers(s);
        return true;
    case 8601: LoadPlanesCommand(s); return true;
    case 8602: SavePlanesCommand(s); return true;
    case 8603: LoadPartsFolder(s); return true;
    case 8620: ShowPlaneResult(false); return true;
    // The record count matters beside the range: a run cancelled at the tool dialog has already
    // emptied the file while the range of the run before still stands.
    case 8622:
        // The depth of a picked point of the result.
        if (gTppLowest >= kTppNoResult || FileRecordCount(kProjectionExportFile) <= 0)
            ShowErrorNumber(u16(kMsgBodyNoSource));
        else
            PathPositionReadout(kProjectionExportFile);
        return true;
    case 8708: {
        // Another layer's file drawn for orientation.
        i16 layer = i16(CurrentLayer);
        if (PickLayer(layer)) DrawVectorFile(LayerTmpName(layer), kRopCopy, kTppOtherColour, 0);
        return true;
    }
    case 8621: ShowPlaneResult(true); return true;
    // The three codes must stay consecutive, as the difference is the point's index: 8702 gives
    // point 1. The same holds for 8704 to 8706.
    case 8701:
    case 8702:
    case 8703: PlaceLayerPoint(s, int(code - 8701)); return true;
    case 8704:
    case 8705:
    case 8706: TypeLayerDepth(s, int(code - 8704)); return true;
    case 8707: EditPlanesAsText(s); return true;
    case 8709:
    case 8718:
        // The marks are taken off before the run, which may replace the picture, and drawn again
        // whether or not it succeeded.
        EraseCurrentMarkers();
        ProjectLayerPlanes(s);
        DrawCurrentMarkers(s);
        return true;
    case 8799: ShowResultIn3DCorner(s); return true;
    default: return false;
    }
}

// The positions go to menu entries 4 to 6 and the depths to 7 to 9, so point 1 fills entries 5 and
// 8. Called after each command, as the layer or its plane may have changed.
void PlanesMenuValues(const TProjectionSettings& s) {
    const TLayerPlane p = LayerPlaneOf(s, CurrentLayer);
    for (int k = 0; k < 3; ++k) {
        const f32 x = p.point[k].x, y = p.point[k].y, z = p.depth[k];
        SetMenuEntryValue(4 + k, FormatReal(7, 2, x) + "," + FormatReal(7, 2, y));
        SetMenuEntryValue(7 + k, FormatReal(8, 3, z));
    }
}

}  // namespace

// Asks for the layers and, where needed, the tool values, projects each chosen layer onto its
// plane into one export file, then shades and distributes the result. False when a dialog was
// cancelled, the run was aborted or met a non-finite value, or no chosen layer has a file;
// otherwise the outcome of the distribution.
bool ProjectLayerPlanes(TProjectionSettings& s) {
    TLayerChoiceFlags flags{};
    ReadParamRecord(kExportLayerChoiceRecord, flags.flag, kMaxLayers);
    if (!RunLayerChoiceSimple(kTppLayerMode, flags)) return false;
    // Written only after the dialog was confirmed, so a cancelled choice leaves the last one in
    // place.
    WriteParamRecord(kExportLayerChoiceRecord, flags.flag, kMaxLayers);
    CreateEmptyFile(kProjectionExportFile);
    bool allHeaders = true;
    for (int n = 0; n <= TppHighestLayer(); ++n)
        if (flags.flag[n] != 0 && FileExistsStr(LayerTmpName(n)) && !HasToolHeader(LayerTmpName(n)))
            allHeaders = false;
    // One chosen layer without a tool header is enough to bring up the tool dialog. With no layer
    // chosen this stays true, the dialog is skipped and the missing source is reported further
    // down.
    if (allHeaders) {
        s.value46 = 0;
        s.depth = 0;
        s.cornerRadius = 0;
        ShowPromptInfo(TppMsg(kMsgPlanesToolHeaders));
    } else {
        ShowPromptInfo(TppMsg(kMsgPlanesToolValues));
        u8 result = kToolDialogStop;
        ProjectionToolDialog(0, s, 3, false, result);
        if (result != kToolDialogGo) return false;
    }
    s.runMark = 0;
    gTppLowest = kTppNoResult;
    gTppHighest = 0;
    // One state serves all layers: the depth range and record count grow over the whole run, and
    // an abort in one layer also ends the loop.
    TBodyRunState run;
    TBodyRunHooks hooks = ScreenRunHooks();
    hooks.escPressed = TppEsc;
    bool data = false;
    for (int n = 0; n <= TppHighestLayer() && !run.aborted && !run.nonFinite; ++n) {
        const std::string layer = LayerTmpName(n);
        if (flags.flag[n] == 0 || !FileExistsStr(layer)) continue;
        // Set before the plane is checked, so a layer whose plane is undefined brings its own
        // message and not also the one about a missing source.
        data = true;
        TPlaneDepth d;
        // Computed afresh because the layout limits may have changed since the plane was last
        // edited. PlaneDepthOf is asked only when that succeeded.
        if (ComputeLayerPlane(s, n, LayoutLimits) && PlaneDepthOf(LayerPlaneOf(s, n), LayoutLimits, d)) {
            ProjectLayerOntoPlane(layer, kProjectionExportFile, n, d, s, hooks, run);
        } else {
            ShowInfo(TppMsg(kMsgPlanesLayerCaption) + " " + std::to_string(n) + "\r\n" + TppMsg(kMsgPlaneNotDefined));
        }
    }
    if (data && run.recordsOut > 0) {
        gTppLowest = std::min(run.zMin, kTppNoResult);
        gTppHighest = run.zMax;
    }
    const f32 before = s.zMax;
    // The settings keep the greatest depth over several runs; a shallower run does not lower it.
    // This happens before the abort test, so a broken-off run counts too.
    s.zMax = std::max(before, run.zMax);
    ShowZMax(s.zMax);
    if (run.aborted || run.nonFinite) {
        if (run.nonFinite) ShowError(TppMsg(kMsgBodyNonFinite));
        return false;
    }
    // Only a warning: the result is kept and distributed all the same.
    if (run.zMin < 0) ShowErrorNumber(u16(kMsgPlaneBelowSurface));
    if (!data) {
        ShowErrorNumber(u16(kMsgBodyNoSource));
        return false;
    }
    if (PaletteEntryCount > 15) DrawViewBackground();
    // The colour range starts at the surface: a lowest depth of -0.2 becomes 0. This has to
    // precede the distribution, whose callback shades with this value.
    if (gTppLowest < 0) gTppLowest = 0;
    return DistributeResultByStation(kProjectionExportFile, DrawShadedBlock, TppEsc);
}

void EditPlanesAsText(TProjectionSettings& s) {
    TTextFile out;
    Assign(out, kPlaneTextFile);
    RewriteT(out);
    if (!out.IsOpen()) return;
    // Nothing is reset before the text is read back, so a plane whose line was deleted in the
    // editor keeps its values.
    for (const std::string& line : PlaneTextLines(s, TppHighestLayer())) sys::WriteLn(out, line);
    Close(out);
    TTextEditRequest request;
    request.fileName = kPlaneTextFile;
    RunTextEditor(request);
    TTextFile in;
    Assign(in, kPlaneTextFile);
    if (ResetTX(in)) {
        std::string line;
        // Bounded by the file's length.
        while (!sys::Eof(in)) {
            ReadLn(in, line);
            if (CamError != 0) break;
            if (!line.empty()) ParsePlaneLine(line, s);
        }
        Close(in);
        // A read error ends the loop but is not passed on; the lines parsed before it stay in
        // force.
        CamError = 0;
    }
    // Done once after all lines are in, so the planes are computed from the finished text.
    for (int n = 0; n <= TppHighestLayer(); ++n) ComputeLayerPlane(s, n, LayoutLimits);
    RedrawPlanesView(s);
}

void ThreePointPlanesModule(TProjectionSettings& s) {
    gTppLowest = kTppNoResult;
    gTppHighest = 0;
    RedrawPlanesView(s);
    // Bounded only by the user: every pass waits in ReadCommand.
    while (u16(CurrentCommand) < u16(kLeaveWorkspace) && CurrentCommand != kTppBack) {
        // The command current on entry is tried first, before any new one is read.
        PlanesCommand(s, CurrentCommand);
        ReportCamError();
        // Cleared once reported, so the same error does not show again after the next command.
        CamError = 0;
        PlanesMenuValues(s);
        PLayerDataPresent = AnyLayerHasData(kFamilyPLayers) ? 1 : 0;
        DrawPLayerLamp();
        // Without this wait, a button still held from the last command could be taken as the next
        // choice.
        WaitMouseRelease();
        ReadCommand();
    }
    EraseCurrentMarkers();
    // This loop saves the settings only here, on leaving; until then the edits exist just in s.
    StoreProjectionSettings(s);
    // The back command is used up here, while a code from kLeaveWorkspace upwards stays in
    // CurrentCommand for the caller to act on.
    if (CurrentCommand == kTppBack) CurrentCommand = 0;
}

}  // namespace quor
