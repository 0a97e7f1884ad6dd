/*
 * Mills dental objects out of a blank, either one picked object or all open ones in list order. An
 * object that fits is placed, then roughed, finished and fine finished. Each stage rasterizes the
 * crown into the working relief, keeps that raster as exact heights, turns the relief into the
 * tool's envelope, writes passes to the stage file and appends it to a layer. The stages share the
 * job record, the work files and CamError, where 0 means go on. Roughing runs first because
 * finishing reads values it leaves in the job. A failed object's records are cut out of the layers
 * again.
 */
#include "dental/DentalMillingCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "dental/DentalBlank.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalObjectPick.h"
#include "dental/DentalOffsets.h"
#include "dental/DentalProjectCommands.h"
#include "dental/DentalScreenDisplay.h"
#include "dental/DentalStageCommands.h"
#include "dental/DentalStageLayers.h"
#include "dental/DentalStagePaths.h"
#include "dental/DentalWorkLog.h"
#include "dental/DentalWorkspace.h"
#include "drawing/DocumentCommands.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/view/View.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefRefine.h"
#include "relief/ToolEnvelope.h"
#include "relief/ToolHeights.h"
#include "clearing/PathSampling.h"
#include "foundation/settings/ParamStore.h"
#include "relief/TriangleRaster.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

constexpr std::size_t kMjToolNameKept = 15;
constexpr i16 kMjStatusColour = 274, kMjStatusBackground = 261;
constexpr u8 kMjToolMask = 30;
constexpr f32 kMjToolGrowth = 0.1f;
constexpr u8 kMjSmoothKernel = 5;
constexpr u8 kMjRedrawMode = 18, kMjRedrawFlags = 8;
constexpr i32 kMjLevelsMax = 50000;
constexpr i64 kMjMarginMinBytes = 40;
constexpr const char* kMjBlankInner = "QDent5.TMP";
constexpr const char* kMjFinishOutline = "VekArZw.TMP";
constexpr const char* kMjOutlineOffset = "VekAR10.TMP";
// Record 0's path tolerance (the f32 at 99) and its stand-in.
constexpr i32 kMjToleranceByte = 99;
constexpr f32 kMjToleranceDefault = 0.01f;

std::string MjRelief() {
    std::string name;
    WorkReliefName(name);
    return name;
}

// The stage tool of the slot; an incomplete one (the check names what is
// missing) sets CamError -1004.
bool MjStageTool(i16 slot, TToolRecord& tool) {
    GetTool(tool, slot);
    if (CheckToolWithMessage(tool, kMjToolMask)) return true;
    CamError = kDentalToolIncomplete;
    return false;
}

// The path header of the stage under the tool's stage name.
void MjStageHeader(const TToolRecord& tool, f32 angleDeg) {
    TToolRecord named = tool;
    named.Nam = StageToolName(tool.Nam.View(), angleDeg);
    WriteStageHeader(named);
}

// The crown as the stage rasterized it, as exact tip heights of the
// stage's cutter, taken before the envelope replaces it; first is where
// the stage's passes begin in the stage file.
struct TMjExact {
    TToolHeights heights;
    i64 first = 0;
};

// The tool envelope of the working relief, smoothed, the blank drawn and
// the view redrawn; false when CamError is set. The relief as it was
// becomes the exact heights.
bool MjEnvelope(const TDentalJobParams& job, const TToolRecord& tool, TMjExact& exact) {
    const std::string relief = MjRelief();
    ReliefIoState = 0;
    // The exact heights have to be loaded before ToolEnvelopeRelief, which gets the same name as
    // source and target and so overwrites the raster they are built from.
    LoadToolHeights(relief, tool.FrS, tool.FWi, tool.FrK, tool.SnR, exact.heights);
    CamError = TakeReliefResult();
    if (CamError != 0) return false;
    ToolEnvelopeRelief(relief, relief, kEnvelopeDisk, tool.FrS, tool.FWi, tool.FrK, tool.SnR);
    CamError = TakeReliefResult();
    if (CamError != 0) return false;
    // Smoothed only upwards: the plain smoothing lowers the envelope at the
    // tops of the crown's steep walls, and the finishing ball cut into them.
    SmoothReliefFileAbove(relief, relief, kMjSmoothKernel);
    if (CamError != 0) return false;
    DrawDentalBlank(job);
    RedrawWithMode("", kMjRedrawMode, kMjRedrawFlags);
    return CamError == 0;
}

// No feed move the stage appended from exact.first on lies deeper than the
// crown's exact heights plus the allowance by more than record 0's path
// tolerance; the depths count from the envelope's top, as the passes were
// draped over it.
void MjLiftStage(const TMjExact& exact, f32 allowance) {
    if (CamError != 0 || !exact.heights.Loaded()) return;
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(MjRelief(), h)) return;
    // The depths count from the envelope's highest point. With PathZSignMode off, zmax 2000 and dz
    // 0.01 give a reference of 20; with it on, z0 -12.5 gives 12.5 and a positive z0 gives 0.
    const f64 reference = PathZSignMode ? std::max(0.0, -f64(h.z0)) : f64(h.zmax) * f64(h.dz);
    f32 tolerance = ReadParamFloat(0, kMjToleranceByte);
    if (!std::isfinite(tolerance) || tolerance <= 0.0f) tolerance = kMjToleranceDefault;
    ReliefIoState = 0;
    if (!LiftPathFileAboveRelief(kDentalStageFile, exact.first, exact.heights, reference, allowance, tolerance)) {
        CamError = TakeReliefResult();
        if (CamError == 0) CamError = 1;
    }
}

// The finishing passes of a strategy (1: direction 1, 2: direction 0,
// 3: both) inside the outline, following the crown's exact heights.
void MjFinishingPasses(const TDentalJobParams& job, const TToolRecord& tool, i16 strategy, f32 spacing,
                       const TMjExact& exact) {
    const std::string relief = MjRelief();
    const TToolHeights* heights = exact.heights.Loaded() ? &exact.heights : nullptr;
    // Strategy 3 runs direction 0 first, then direction 1 if CamError is still 0. A strategy
    // outside 1 to 3 adds no passes and sets no error.
    if (strategy == 2 || strategy == 3)
        FinishingPassAtAngle(job, relief, kMjFinishOutline, tool, spacing, 0, 0, heights);
    if (CamError == 0 && (strategy == 1 || strategy == 3))
        FinishingPassAtAngle(job, relief, kMjFinishOutline, tool, spacing, 0, 1, heights);
}

// A stage that failed adds nothing to its layer. Of the append results only WriteFailed becomes an
// error; the others let the job go on.
void MjAppend(i16 layer) {
    if (CamError != 0) return;
    if (AppendStageToLayer(layer) == TStageAppendResult::WriteFailed) CamError = 1;
}

std::string MjNumber3(f32 v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", f64(v));
    return text;
}

// Roughs one side. Free-space passes are written before the envelope is made, and the strategy in
// VVERFAH then adds level or area passes draped over that envelope.
void MjRoughing(TDentalJobParams& job, f32 a) {
    job.ADREHWI = a;
    BlankBoundaryFile(job, kMjBlankInner);
    TToolRecord tool;
    if (!MjStageTool(job.VFRWZNR, tool)) return;
    MjStageHeader(tool, a);
    // The roughing tool is used 0.1 mm larger.
    tool.FrK += kMjToolGrowth;
    // SnR grows only when FrK would otherwise pass it: 3.0 and 3.0 become 3.1 and 3.1, while FrK
    // 3.0 with SnR 4.0 becomes 3.1 and 4.0.
    if (tool.FrK > tool.SnR) tool.SnR += kMjToolGrowth;
    const f32 width = ToolWidthAtModelHeight(job, tool);
    const TExtent3D placed = job.RMSKA;
    // The margin is twice RELVAUF plus SRANDKO, so 0.2 and 1 give 1.4 on top of the tool width.
    // The return value can be ignored because a misfit sets CamError, which is tested before the
    // raster is made.
    SetBlankBox(job, placed, width, 2.0f * job.RELVAUF + job.SRANDKO);
    // The raster reaches one and a half cells beyond the side outline: with width 3, VRANDKO 1 and
    // RELVAUF 0.2 the outline lies at 4 and the raster extends to 4.3.
    const f32 allowance = width + job.VRANDKO, cells = 1.5f * job.RELVAUF;
    if (CamError != 0) return;
    LogStageStep(StageStepLine(kMsgStageRoughingRelief, " ", a));
    RasterizeCrownAndConnectors(job, kDentalCrownFile, kDentalConnectorFile, a, allowance + cells, job.RELVAUF, 0);
    if (CamError != 0) return;
    SideOutline(kDentalStageOutline, a, job.DREHMP.y, allowance);
    if (CamError != 0) return;
    // This is the underside of the blank, -MATZ / 2 from SetBlankBox, so -10 for a thickness of
    // 20. The finishing stages write the same field into their rotary record and depend on
    // roughing having set it.
    job.VFRAUSZ = job.RMMAT.min.value;
    FreeSpaceRoughing(job, tool, kDentalStageFile, job.VFRFRBA);
    if (CamError != 0) return;
    LogStageStep(StageStepLine(kMsgStageRoughingEnvelope, "     ", a));
    TMjExact exact;
    if (!MjEnvelope(job, tool, exact)) return;
    // Counted after the free-space passes, so that the lift leaves those alone and works only on
    // the moves the strategy adds.
    exact.first = PathFileRecords(kDentalStageFile);
    const std::string relief = MjRelief();
    switch (job.VVERFAH) {
    case 1:
        LogStageStep(StageStepLine(kMsgStageRoughingLevels, " ", a));
        RoughingByLevels(job, relief, tool, job.VFROFFS, job.VFRGEGE == 1 ? 1 : 0, kMjLevelsMax, job.VFRAPPR,
                         job.VFRVERD, job.VFRSCHS);
        break;
    case 2:
    case 3: {
        const bool alongX = job.VVERFAH == 2;
        LogStageStep(StageStepLine(kMsgStageRoughingArea, alongX ? " X " : " Y ", a));
        OutlineRoughing(job, tool, relief, kDentalStageOutline);
        if (CamError == 0)
            AreaRoughing(job, relief, kDentalStageOutline, alongX ? 1 : 0, job.VFRMITR == 1 ? 1 : 0, job.VFRBAAB,
                         tool);
        break;
    }
    default:
        break;
    }
    // Roughing leaves VFROFFS of stock on the crown, so the lowest permitted depth is raised by
    // it; both finishing stages lift against 0.
    MjLiftStage(exact, job.VFROFFS);
}

void MjFinishing(TDentalJobParams& job, f32 a) {
    TToolRecord tool;
    if (!MjStageTool(job.SCHWZNR, tool)) return;
    const f32 allowance = ToolWidthAtModelHeight(job, tool) + job.SRANDKO;
    MjStageHeader(tool, a);
    WriteRotaryRecord(kStageRotaryX, a, job.VFRAUSZ);
    job.ADREHWI = a;
    BlankBoundaryFile(job, kMjBlankInner);
    LogStageStep(StageStepLine(kMsgStageFinishingRelief, " ", a));
    RasterizeCrownAndConnectors(job, kDentalCrownFile, kDentalConnectorFile, a, allowance, job.RELSAUF, 0);
    if (CamError != 0) return;
    LogStageStep(StageStepLine(kMsgStageFinishingEnvelope, " ", a));
    TMjExact exact;
    if (!MjEnvelope(job, tool, exact)) return;
    exact.first = PathFileRecords(kDentalStageFile);
    // The passes are bounded half of SRANDKO inside the raster's allowance: width 3 and SRANDKO 1
    // rasterize out to 4, but the outline lies at 3.5.
    SideOutline(kMjFinishOutline, a, job.DREHMP.y, allowance - job.SRANDKO / 2);
    if (CamError == 0) MjFinishingPasses(job, tool, job.SCHVERF, job.SCHBAAB, exact);
    MjLiftStage(exact, 0.0f);
    CreateEmptyFile(kMjFinishOutline);
}

// Fine finishing is held inside the margin outline, which FineFinishingStage must have written to
// kDentalStageOutline first; without that step the file would still hold the side outline from
// roughing. As the passes stay on the crown, the raster needs no allowance around it.
void MjFineFinishing(TDentalJobParams& job, f32 a) {
    TToolRecord tool;
    if (!MjStageTool(job.FSCWZNR, tool)) return;
    MjStageHeader(tool, a);
    WriteRotaryRecord(kStageRotaryX, a, job.VFRAUSZ);
    LogStageStep(StageStepLine(kMsgStageFineRelief, " ", a));
    RasterizeCrownAndConnectors(job, kDentalCrownFile, kDentalConnectorFile, a, 0.0f, job.RELSAUF, 0);
    if (CamError != 0) return;
    LogStageStep(StageStepLine(kMsgStageFineEnvelope, " ", a));
    TMjExact exact;
    if (!MjEnvelope(job, tool, exact)) return;
    exact.first = PathFileRecords(kDentalStageFile);
    CopyOutlineForSide(kDentalStageOutline, kMjFinishOutline, a, job.DREHMP.y);
    MjFinishingPasses(job, tool, job.FSCVERF, job.FSCBAAB, exact);
    MjLiftStage(exact, 0.0f);
    CreateEmptyFile(kMjFinishOutline);
}

// The placed mesh saved as a triangle work file.
void MjPlaceAndSave(TRecordBuffer& mesh, const TDentalObject& object, const char* file, TExtent3D& extent) {
    const TVectorRecord orientation = object.orientation, position = object.position;
    PlaceMesh(mesh, extent, orientation.x, orientation.y, orientation.value, position.x, position.y);
    i32 written = 0;
    SaveVectorFile(file, mesh, written);
}

// The blank number of the project header, or -1 after message 42 when it
// names no blank of the table.
i16 MjProjectBlank() {
    const i16 blank = DentalProjectTable->header.BLANKNR;
    if (blank >= 1 && blank <= 6) return blank;
    ShowErrorNumber(u16(kMsgNoProject));
    return -1;
}

}  // namespace

bool BlankFitCheck(const TDentalJobParams& job, i16 blankSlot, const TDentalObject& object,
                   const TRecordBuffer& outline) {
    if (blankSlot < 1 || blankSlot > 6) {
        CamError = kDentalModelOutside;
        return false;
    }
    std::vector<TVectorRecord> placed;
    PlaceMesh(outline, object.orientation, object.position, placed);
    TExtent3D e;
    InitExtent3D(e);
    for (const TVectorRecord& r : placed) WidenExtent3D(e, r.x, r.y, r.value);
    // The blank is centred on the origin, so the limit is half its size less RANDXY: 98 with
    // RANDXY 2 gives 47 to either side. An outline that just touches the limit passes, and one
    // without records is refused.
    const f32 halfX = job.MBLANX[blankSlot - 1] / 2 - job.RANDXY, halfY = job.MBLANY[blankSlot - 1] / 2 - job.RANDXY;
    if (placed.empty() || e.min.x < -halfX || e.min.y < -halfY || e.max.x > halfX || e.max.y > halfY) {
        CamError = kDentalModelOutside;
        return false;
    }
    if (job.BLFORM[0] != 2) return true;
    // The rectangle test cannot see the corners an elliptic blank lacks. Outline and inset contour
    // are therefore searched together, and a single crossing refuses the object.
    std::vector<TVectorRecord> all = placed;
    if (WriteBlankContour(job, false, kBlankContourFile) && OffsetOutlineFile(0, 1, 0, job.RANDXY)) {
        TRecordBuffer contour;
        LoadVectorFile(kMjOutlineOffset, contour);
        all.insert(all.end(), contour.records, contour.records + std::max<i32>(contour.count, 0));
        FreeRecordBuffer(contour);
    }
    TCrossingSearch search;
    SearchPathCrossings(all, true, false, search);
    if (search.crossings == 0) return true;
    CamError = kDentalModelOutside;
    return false;
}

TStageLayerMarks MarkStageLayers() {
    TStageLayerMarks marks;
    for (i32 k = 0; k < kStageLayerSlots; ++k)
        marks.counts[k] = std::max<i64>(FileSizeOf(LayerTmpName(kStageLayerFirst + k)), 0) / i64(sizeof(TVectorRecord));
    return marks;
}

void CutStageLayersBack(const TStageLayerMarks& marks) {
    for (i32 k = 0; k < kStageLayerSlots; ++k) {
        const i32 layer = kStageLayerFirst + k;
        const std::string name = LayerTmpName(layer);
        const i64 bytes = marks.counts[k] * i64(sizeof(TVectorRecord));
        std::string osPath;
        // Only a file longer than its mark is cut. Resizing a shorter one would stretch it with
        // zero bytes, which would then be read as records.
        if (FileSizeOf(name) > bytes && sys::ToOsPath(name, false, osPath) == 0) {
            std::error_code ec;
            std::filesystem::resize_file(osPath, std::uintmax_t(bytes), ec);
        }
        // The count is taken from the file as it now stands, so it agrees with the disk even when
        // the path or the resize failed.
        LayerRecordCounts[layer] = std::max<i64>(FileSizeOf(name), 0) / i64(sizeof(TVectorRecord));
    }
}

bool ClearDentalWorkFiles() {
    if (AnyLayerFileUsed(0)) {
        const TSaveAnswer answer = AskSaveChangesAnswer();
        if (answer == TSaveAnswer::Cancel) return false;
        if (answer == TSaveAnswer::Save && !SaveDocument(0)) return false;
    }
    ZSignMode = 0;
    for (const char* file : {kDentalCrownOutline, kDentalStageOutline, kMjFinishOutline, kMjBlankInner})
        CreateEmptyFile(file);
    CreateEmptyFile(DentalWorkLogName());
    // The bound includes LayerCount itself: 12 empties layers 0 to 12, unless kMaxLayers ends the
    // loop earlier.
    for (i32 n = 0; n <= i32(LayerCount) && n < kMaxLayers; ++n) {
        CreateEmptyFile(LayerTmpName(n));
        LayerRecordCounts[n] = 0;
    }
    DeleteRoTmrFiles();
    CamError = 0;
    return true;
}

void RunDentalObjectJob(TDentalJobParams& job, TRecordBuffer& crown, TRecordBuffer& connectors, i16 blankNumber,
                        const TDentalObject& object, TRecordBuffer& margin) {
    CamError = 0;
    job.BLANKNR = blankNumber;
    job.RMORG = object.extent;
    TExtent3D e;
    MjPlaceAndSave(crown, object, kDentalCrownFile, e);
    job.RMSKA = e;
    MjPlaceAndSave(connectors, object, kDentalConnectorFile, e);
    MjPlaceAndSave(margin, object, kDentalMarginFile, e);
    MakeCrownOutline(job);
    if (CamError == 0) CheckCuttingLength(job);
    // The order matters, as roughing fills RMMAT and VFRAUSZ for the stages after it. Once one
    // stage fails the rest are skipped, and CamError is left for the calling command to report.
    if (CamError == 0) RoughingStage(job, 9, 180);
    if (CamError == 0) RoughingStage(job, 8, 0);
    if (CamError == 0) FinishingStage(job, 10, 0);
    if (CamError == 0) FinishingStage(job, 11, 180);
    if (CamError == 0) FineFinishingStage(job, 12, 180);
    for (const char* file : {kDentalStageFile, kDentalCrownOutline, kDentalStageOutline, kDentalLevelPasses,
                             "QDent4.TMP", kDentalCrownFile, kDentalConnectorFile, kDentalMarginFile, kMjFinishOutline,
                             kMjBlankInner})
        EraseIfExists(file);
    CreateEmptyFile(MjRelief());
}

void RoughingStage(TDentalJobParams& job, i16 layer, f32 angleDeg) {
    MjRoughing(job, angleDeg);
    MjAppend(layer);
}

void FinishingStage(TDentalJobParams& job, i16 layer, f32 angleDeg) {
    MjFinishing(job, angleDeg);
    if (CamError == 0) {
        TReliefHeader h{};
        if (ReadReliefHeaderFile(MjRelief(), h)) {
            const f32 dx = h.dx, dy = h.dy, dz = h.dz;
            // The size counts the steps between cells, one fewer than the cells: 101 columns at
            // 0.1 give 10.0 mm. A grid without columns or rows gives 0 and not a negative size.
            const f32 sx = dx * f32(std::max(i32(h.columns) - 1, 0)), sy = dy * f32(std::max(i32(h.rows) - 1, 0));
            const f32 sz = dz * f32(i32(h.zmax) - i32(h.zmin));
            AppendWorkLog("  Ausdehnung Schlichten: X=" + MjNumber3(sx) + "mm" + " Y=" + MjNumber3(sy) + "mm" +
                          " Z=" + MjNumber3(sz) + "mm");
            // The limit changes the stage file, so it has to run before MjAppend takes that file
            // into the layer.
            LimitFinishingDepth(kDentalStageFile, sz, job.SCHSLEN);
        }
    }
    MjAppend(layer);
}

void FineFinishingStage(TDentalJobParams& job, i16 layer, f32 angleDeg) {
    // An object without a margin leaves here with CamError still 0, so its job counts as complete
    // after finishing.
    if (FileSizeOf(kDentalMarginFile) < kMjMarginMinBytes) return;
    // The working relief is used twice: first for the margin, whose outline is written out, then
    // for the crown in MjFineFinishing. The outline must be saved before the second raster
    // replaces the first.
    RasterizeMeshFile(job, kDentalMarginFile, 0.0f, job.RELVAUF);
    if (CamError == 0) ReliefOutlineToFile(MjRelief(), kDentalStageOutline, 1, 0.0f, 0.1f);
    if (CamError != 0) return;
    MjFineFinishing(job, angleDeg);
    MjAppend(layer);
}

std::string StageSlotName(i16 slot) {
    switch (slot) {
    // A hex escape runs on until a character that is no hex digit, here a space or the s. The
    // extra spaces after the 0 degree sign line the stage words up with those of the 180 degree
    // names.
    case 8: return "0\xB0   Vorfr\xE4sen";
    case 9: return "180\xB0 Vorfr\xE4sen";
    case 10: return "0\xB0   Schlichten";
    case 11: return "180\xB0 Schlichten";
    case 12: return "180\xB0 Feinschlichten";
    default: return "";
    }
}

void NameStageLayers() {
    if (CamError != 0) return;
    CountAllLayerRecords();
    // Layer and tool slot share one number, so the name put in slot 8 belongs to layer 8. The
    // other fields of the tool go back as they were read.
    for (i16 slot = kStageLayerFirst; slot <= kStageLayerLast; ++slot) {
        TToolRecord tool;
        GetTool(tool, slot);
        tool.Nam = StageSlotName(slot);
        PutTool(tool, slot);
    }
}

void OutputDentalJob(const TDentalJobParams& job) {
    if (CamError == 0) {
        DrawDentalBlank(job);
        LogStageStep(MessageTextRaw(u16(kMsgStageOutput)));
        NameStageLayers();
    }
    if (CamError < 0) ReportDentalError();
}

void MillDentalObject(TDentalJobParams& job) {
    const i32 index = PickOpenObject(true);
    if (index < 0) return;
    const i16 blank = MjProjectBlank();
    if (blank < 0) return;
    ShowProjectSummary();
    const TExtent2D view = ViewBox;
    TDentalObject object = DentalProjectTable->objects[std::size_t(index)];
    TRecordBuffer crown, connectors, margin, outline;
    ReadObjectParts(object, crown, connectors, margin, outline);
    CamError = 0;
    BlankFitCheck(job, blank, object, outline);
    const u8 freeRec = job.FREIREC;
    job.FREIREC = 0;
    // cleared starts as true so that an object that does not fit still reaches OutputDentalJob,
    // which reports the error. Only a cancelled or failed save turns it false and ends the command
    // without output.
    bool cleared = true, ran = false;
    if (CamError == 0) {
        cleared = ClearDentalWorkFiles();
        if (cleared) {
            RunDentalObjectJob(job, crown, connectors, blank, object, margin);
            ran = true;
        }
    }
    const bool jobDone = ran && CamError == 0;
    // The layers were emptied for this job: a failed one leaves none of its stages.
    if (ran && !jobDone) CutStageLayersBack(TStageLayerMarks{});
    if (cleared) OutputDentalJob(job);
    if (jobDone && CamError == 0) {
        // A negative number marks the object as milled, and MillAllDentalObjects skips it by that
        // sign: 3 becomes -3. It is set only when the job and its output both went through, so a
        // failed object stays open.
        DentalProjectTable->objects[std::size_t(index)].number = -std::abs(object.number);
        SaveProjectTable();
    }
    for (TRecordBuffer* b : {&crown, &connectors, &margin, &outline}) FreeRecordBuffer(*b);
    CamError = 0;
    job.FREIREC = freeRec;
    ViewBox = view;
}

void MillAllDentalObjects(TDentalJobParams& job) {
    if (!ProjectPresent()) {
        ShowErrorNumber(u16(kMsgNoProject));
        return;
    }
    const i16 blank = MjProjectBlank();
    if (blank < 0) return;
    if (job.BLANKNR < 1 || job.BLANKNR > 6) {
        ShowErrorNumber(u16(kMsgNoProject));
        return;
    }
    ShowProjectSummary();
    const TExtent2D view = ViewBox;
    const u8 freeRec = job.FREIREC;
    job.FREIREC = 0;
    // The layers are emptied once, before the loop, because the objects add their stages to the
    // same layers. This early exit has to put FREIREC back as well.
    if (!ClearDentalWorkFiles()) {
        job.FREIREC = freeRec;
        return;
    }
    job.MATX = job.MBLANX[job.BLANKNR - 1];
    job.MATY = job.MBLANY[job.BLANKNR - 1];
    bool stopped = false;
    for (std::size_t k = 0; k < DentalProjectTable->objects.size() && !stopped; ++k) {
        const TDentalObject object = DentalProjectTable->objects[k];
        if (object.number < 0) continue;
        TRecordBuffer crown, connectors, margin, outline;
        ReadObjectParts(object, crown, connectors, margin, outline);
        // Marks are taken afresh for each object. If the first leaves 500 records in layer 8 and
        // the second fails after adding 300, the layer goes back to 500 and the first object's
        // passes survive.
        const TStageLayerMarks marks = MarkStageLayers();
        CamError = 0;
        BlankFitCheck(job, blank, object, outline);
        if (CamError == 0) RunDentalObjectJob(job, crown, connectors, blank, object, margin);
        for (TRecordBuffer* b : {&crown, &connectors, &margin, &outline}) FreeRecordBuffer(*b);
        if (CamError != 0) {
            CutStageLayersBack(marks);
            ReportDentalError();
            stopped = true;
        } else {
            DentalProjectTable->objects[k].number = -object.number;
        }
    }
    // The table is saved after a stop too, so that objects milled before the failing one stay
    // marked.
    SaveProjectTable();
    if (!stopped) OutputDentalJob(job);
    job.FREIREC = freeRec;
    ViewBox = view;
}


bool SetBlankBox(TDentalJobParams& job, const TExtent3D& placed, f32 toolWidth, f32 margin) {
    TExtent3D box = job.RMMAT;
    box.min.kind = 1;
    box.min.x = -(job.MATX / 2 - job.RANDXY);
    box.min.y = -(job.MATY / 2 - job.RANDXY);
    box.min.value = -job.MATZ / 2;
    box.max.x = job.MATX / 2 - job.RANDXY;
    box.max.y = job.MATY / 2 - job.RANDXY;
    box.max.value = job.MATZ / 2;
    job.RMMAT = box;
    // Only x and y get this allowance; z is compared as it is. With MATX 98 and RANDXY 2 the limit
    // is 47, so a crown reaching x 43 with h 4 just fits and one reaching 43.5 does not. RMMAT has
    // been stored by now and stays set even when the test fails.
    const f32 h = toolWidth + margin;
    const f32 minX = placed.min.x, minY = placed.min.y, minZ = placed.min.value;
    const f32 maxX = placed.max.x, maxY = placed.max.y, maxZ = placed.max.value;
    const bool outside = minX - h < box.min.x || minY - h < box.min.y || minZ < box.min.value ||
                         h + maxX > box.max.x || h + maxY > box.max.y || maxZ > job.MATZ / 2;
    if (outside) CamError = kDentalModelOutside;
    return !outside;
}

std::string StageToolName(std::string_view name, f32 angleDeg) {
    char angle[32];
    // The width pads a short angle but does not cut a long one. A name under 15 characters is not
    // padded, so its angle column starts further left.
    std::snprintf(angle, sizeof angle, "%4.0f", f64(angleDeg));
    return std::string(name.substr(0, kMjToolNameKept)) + angle;
}

std::string StageAngleText(f32 angleDeg) {
    char angle[32];
    std::snprintf(angle, sizeof angle, "%.0f", f64(angleDeg));
    return std::string(angle) + '\xB0';
}

std::string StageStepLine(i16 message, std::string_view between, f32 angleDeg) {
    return MessageTextRaw(u16(message)) + std::string(between) + StageAngleText(angleDeg);
}

void LogStageStep(std::string_view text) {
    StatusText(1, 2, text, kMjStatusColour, kMjStatusBackground);
}

void PlaceMesh(TRecordBuffer& mesh, TExtent3D& extent, f32 angleX, f32 angleY, f32 angleZ, f32 offsetX,
               f32 offsetY) {
    const TVectorRecord origin{};
    for (i32 k = 0; k < mesh.count; ++k) {
        TVectorRecord& r = mesh.records[k];
        f32 x = r.x, y = r.y, z = r.value;
        // The angles are passed as z, y, x, the reverse of this method's own parameters. The
        // offset is added after the turn, because a point moved first would swing about the origin
        // together with its offset.
        RotatePoint3D(x, y, z, origin, angleZ, angleY, angleX);
        r.x = x + offsetX;
        r.y = y + offsetY;
        r.value = z;
    }
    RecordBufferExtent(mesh, extent);
}

}  // namespace quor
