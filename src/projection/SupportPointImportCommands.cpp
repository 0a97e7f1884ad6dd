/*
 * Turns point data of several file formats into a relief. An entry takes or chooses a file, has a
 * reader write the points as vector records into a work file (TM1 files and the mirror layer are
 * used as they are) and passes it on with grid steps that are given, detected or 0. PointsToRelief
 * then measures the points, previews them, runs the relief dialog and rasterises, holding the
 * earlier relief as a backup that comes back on refusal. Failures travel through the shared
 * CamError and ReliefIoState, so a result must be read before the next step clears it.
 */
#include "projection/SupportPointImportCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "drawing/IsoViewCommands.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "exchange/DxfReader.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/WindowTitle.h"
#include "nc/DinIsoImport.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefPathFiles.h"
#include "ui/FileSelection.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// For the extent, the first four kinds give a position in x and y; kind 156 gives no position but
// a height, held in its y field.
constexpr u8 kSpiLine = 10, kSpiMove = 11, kSpiPoint = 12, kSpiPointOnly = 27, kSpiToolValues = 156;
// The raster values every import but the Gauss-Krueger list passes on.
constexpr i16 kSpiRasterDefault = 4;
// The raw value of an unset grid point.
constexpr f32 kSpiUnset = -32767.0f;
// Lower limit of a grid step. A step that ends up at this value also marks the grid as class 1 in
// ReliefStepsOfPoints.
constexpr f32 kSpiStepMin = 0.0005f;

// The points as the rasteriser takes them: a move that starts a row at its
// first point carries that point's depth (a move of depth 0 would lay the
// top height there).
constexpr const char* kSpiRasterPoints = "QSptRast.TMP";

// Works on the loaded records and saves them under another name, so the point file itself keeps
// its moves. Example: a move to (5, 0) with value 0, followed by a point at (5, 0) with value
// -1.2, is written with -1.2.
bool SpiRasterCopy(std::string_view pointFile) {
    TRecordBuffer b;
    LoadVectorFile(pointFile, b);
    // The last record has no successor to compare with, so the loop stops one short; an empty or
    // single-record file is copied unchanged.
    for (i32 k = 0; k + 1 < b.count; ++k) {
        TVectorRecord& move = b.records[k];
        const TVectorRecord next = b.records[k + 1];
        const f32 mx = move.x, my = move.y, nx = next.x, ny = next.y;
        if (move.kind == kSpiMove && next.kind == kSpiPoint && mx == nx && my == ny) move.value = next.value;
    }
    i32 written = 0;
    SaveVectorFile(kSpiRasterPoints, b, written);
    // A short write shows only in the count, and the caller must then refuse the import instead of
    // rasterising part of the points.
    const bool ok = written == b.count;
    FreeRecordBuffer(b);
    return ok;
}

// The record is read as 256 raw bytes straight into the short string, so the size here and in the
// write in SpiChooseFile must agree.
std::string SpiFolder(i16 record) {
    ShortString<255> folder;
    ReadParamRecord(TParamRecord(record), &folder, 256);
    return folder.Str();
}

// The file chosen in the folder of the record (written back); empty when
// none was chosen.
std::string SpiChooseFile(i16 record, const char* extension, i32 kind) {
    std::string name;
    SelectFile(SpiFolder(record), extension, TFileKind(kind), TFileDialogMode(0), name);
    // Leaving before the write keeps the remembered folder when the choice is cancelled.
    if (name.empty()) return name;
    ShortString<255> folder(FileDirOf(name));
    WriteParamRecord(TParamRecord(record), &folder, 256);
    return name;
}

std::string SpiExtension(const std::string& name) {
    std::string e;
    FileNamePart(name, 'E', e);
    // The callers compare with upper-case names such as ".CNC", so ".cnc" must match too. The
    // unsigned char parameter matters because toupper is undefined for negative values, which
    // umlauts in a file name could give.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return e;
}

// A file shorter than one record counts as having no points.
bool SpiHasRecords(std::string_view file) { return FileSizeOf(file) >= i64(sizeof(TVectorRecord)); }

// The point work file into the relief with the standard raster values.
void SpiImport(std::string_view file, const std::string& info, u8 pointMode, f32 stepX, f32 stepY, bool title) {
    // A file without records ends the import quietly here; a caller that wants a message must test
    // beforehand, as ImportMirrorSurface does.
    if (!SpiHasRecords(file)) return;
    // PointsToRelief takes the raster values by reference, so each import starts from fresh copies
    // of the default.
    i16 r1 = kSpiRasterDefault, r2 = kSpiRasterDefault;
    PointsToRelief(file, info, r1, r2, pointMode, stepX, stepY);
    if (title) UpdateWindowTitle(kProgramVersion);
}

void SpiImportDetected(std::string_view file, const std::string& info, u8 pointMode, bool title) {
    if (!SpiHasRecords(file)) return;
    // Steps that the detection leaves at 0 are raised to the smallest step later, in
    // ReliefStepsOfPoints.
    f32 sx = 0, sy = 0;
    DetectGridSteps(file, sx, sy);
    SpiImport(file, info, pointMode, sx, sy, title);
}

// A reader's refusal, by a message that names it.
bool SpiReaderOk(const TSupportReadResult& r) {
    switch (r.status) {
    // Even a reader that reports success is refused while CamError is set, and then no message is
    // shown here.
    case TSupportRead::kOk: return CamError == 0;
    case TSupportRead::kNoSource: ShowErrorNumber(u16(kMsgSupportUnreadable)); break;
    case TSupportRead::kEmptyHeader: ShowErrorNumber(u16(kMsgSupportEmptyHeader)); break;
    case TSupportRead::kBadCoordinate: ShowErrorNumber(u16(kMsgSupportBadCoordinate)); break;
    case TSupportRead::kWriteFailed: ShowErrorNumber(u16(kMsgSupportUnreadable)); break;
    }
    return false;
}

// An ASCII point list into VekAR2.TMP; false when it gave no records.
bool SpiReadAscii(const std::string& file, u8 rowSplit, f32 zScale) {
    i32 count = 0;
    PointFileToVectors(file, kSupportPointsFile2, rowSplit, 1.0f, 1.0f, zScale, count);
    // The state is read before it is cleared; left standing, it would look like a failure of the
    // next relief operation.
    const bool ok = ReliefIoState == 0 && count > 0;
    ReliefIoState = 0;
    return ok;
}

void SpiWrongExtension() { ShowErrorNumber(u16(kMsgSupportWrongExtension)); }

}  // namespace

// Brings raw steps into a usable form: missing, negative or non-finite ones become the smallest
// step, nearly equal ones become equal, and the class tells whether both steps are real.
TSupportSteps ReliefStepsOfPoints(f32 stepX, f32 stepY) {
    TSupportSteps s;
    // The finite test has to come first, since std::max with a NaN as its first argument returns
    // the NaN.
    s.x = std::isfinite(stepX) ? std::max(stepX, kSpiStepMin) : kSpiStepMin;
    s.y = std::isfinite(stepY) ? std::max(stepY, kSpiStepMin) : kSpiStepMin;
    const f32 small = std::min(s.x, s.y), large = std::max(s.x, s.y);
    // Steps less than 10 % apart count as a square grid with the smaller step: 0.50 and 0.54 both
    // become 0.50, while 0.50 and 0.60 stay as they are.
    if (large < 1.1f * small) s.x = s.y = small;
    // One step at the lower limit is enough for class 1: steps 0 and 1 give 0.0005 and 1, hence
    // class 1.
    s.stepClass = s.x <= kSpiStepMin || s.y <= kSpiStepMin ? 1 : 2;
    return s;
}

void PointFileExtent3D(std::string_view pointFile, TExtent3D& extent) {
    // The bounds start inverted, so a file without usable records leaves each minimum above its
    // maximum, which PointsToRelief recognises as no area or no height.
    f32 minX = 100000.0f, minY = 100000.0f, maxX = -100000.0f, maxY = -100000.0f;
    f32 minZ = 9999.0f, maxZ = -9999.0f;
    TRecordBuffer b;
    LoadVectorFile(pointFile, b);
    for (i32 k = 0; k < b.count; ++k) {
        const TVectorRecord r = b.records[k];
        const f32 x = r.x, y = r.y, v = r.value;
        if (r.kind == kSpiLine || r.kind == kSpiMove || r.kind == kSpiPoint || r.kind == kSpiPointOnly) {
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // Only kind 12 counts with its value as a height; lines, moves and kind 27 widen the
            // area alone.
            if (r.kind == kSpiPoint && std::isfinite(v)) {
                minZ = std::min(minZ, v);
                maxZ = std::max(maxZ, v);
            }
        } else if (r.kind == kSpiToolValues && std::isfinite(y)) {
            // This raises the top only. A file with such records but no points keeps the minimum
            // at 9999 and so still has no valid height range.
            maxZ = std::max(maxZ, y);
        }
    }
    FreeRecordBuffer(b);
    InitExtent3D(extent);
    extent.min.x = minX;
    extent.min.y = minY;
    extent.min.value = minZ;
    extent.max.x = maxX;
    extent.max.y = maxY;
    extent.max.value = maxZ;
}

// Returns true only when a new relief was made. The checks and the preview come before the backup,
// so refusals up to there leave the relief files alone; later ones go through the common restore
// at the end.
bool PointsToRelief(std::string_view pointFile, std::string_view info, i16& raster1, i16& raster2, u8 pointMode,
                    f32 stepX, f32 stepY) {
    const TSupportSteps steps = ReliefStepsOfPoints(stepX, stepY);
    TExtent3D extent;
    PointFileExtent3D(pointFile, extent);
    // Points without an area or without a height give no relief to define.
    const f32 minX = extent.min.x, maxX = extent.max.x, minY = extent.min.y, maxY = extent.max.y;
    const f32 minZ = extent.min.value, maxZ = extent.max.value;
    // The area needs a real width in both directions, but a flat surface with equal heights is
    // accepted. The negated form also refuses NaN bounds.
    if (!(maxX > minX) || !(maxY > minY) || !(maxZ >= minZ)) {
        ShowErrorNumber(u16(kMsgSupportNoArea));
        return false;
    }
    // The points in an isometric preview fitted to their extent; an Esc
    // during the drawing refuses the import.
    bool aborted = false;
    IsoFilePreview(std::string(pointFile), extent, aborted);
    if (aborted) {
        RedrawView(std::string(), LayoutLimits, kModeReliefSet);
        return false;
    }
    // Must be taken before the limits are overwritten below, as the restore puts them back
    // together with the old relief.
    const TExtent2D keptLimits = LayoutLimits;
    RenameReliefToBak();
    LayoutLimits.min.x = minX;
    LayoutLimits.min.y = minY;
    LayoutLimits.max.x = maxX;
    LayoutLimits.max.y = maxY;
    // The proposed depth is the height range plus 10 %: heights from -5 to 0 give 5.5.
    f32 depth = 1.1f * (maxZ - minZ);
    // Cleared so that a value of 1 after the dialog can only come from the dialog call.
    CamError = 0;
    bool refused = !NewReliefDialog(depth, 2, false, minZ, steps.stepClass, steps.x, steps.y, raster1,
                                    raster2) ||
                   CamError == 1;
    if (!refused) {
        RedrawToolBarStrip();
        ShowInfoLine(2, MessageText(kMsgShowWorkingRelief, -39) + " " + MessageText(kMsgCalculate, -39), 0, 0);
        refused = !SpiRasterCopy(pointFile);
        if (!refused) {
            ReliefFromPathFile(kSpiRasterPoints, extent, CurrentReliefFile, info, kSpiUnset, raster1, raster2,
                               pointMode);
            // The failure is kept in refused and the shared state cleared, so that the restore and
            // redraw below start without it.
            refused = ReliefIoState != 0;
            ReliefIoState = 0;
        }
        // Erased after a failed copy or raster as well, so no temporary points stay behind.
        EraseIfExists(kSpiRasterPoints);
    }
    if (refused) {
        RestoreReliefFromBak();
        LayoutLimits = keptLimits;
    } else {
        // The points brought in: what the rebuilds from objects start from.
        TakeReliefAsBase();
    }
    RedrawView(std::string(), LayoutLimits, kModeReliefSet);
    return !refused;
}

// Accepts both kinds of slash: "parts\a.tm1" gives "a.tm1", and a name without a folder comes back
// whole.
std::string PointFileTitle(std::string_view name) {
    const std::size_t slash = name.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// Both values are numbered from 1 while the list entries count from 0. On cancel (result 3)
// neither the outputs nor the stored record change.
bool AsciiColumnsDialog(i16& pointMode, i16& rowSplit) {
    std::array<i16, 2> stored{};
    ReadParamRecord(TParamRecord(kSupportAsciiRecord), stored.data(), 4);
    // The stored values are clamped before display, so a zero or damaged record opens the dialog
    // with valid choices.
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgAsciiPointMode, -29), f32(std::clamp<i16>(stored[0], 1, 2)), 'A', 1, 2, 8,
                  0);
    NewPopupList(f[0].List);
    f[0].List->Entries[0] = MessageText(kMsgAsciiModeHigher, -8);
    f[0].List->Entries[1] = MessageText(kMsgAsciiModeLower, -8);
    SetParamField(f[1], MessageText(kMsgAsciiRowSplit, -29), f32(std::clamp<i16>(stored[1], 1, 5)), 'A', 1, 5, 8,
                  0);
    NewPopupList(f[1].List);
    for (i32 k = 0; k < 5; ++k) f[1].List->Entries[k] = MessageText(i16(kMsgAsciiSplitFirst + k), -8);
    if (ParamDialogHelp(MessageText(kMsgAsciiTitle, -39), f, 2, "", 0, 0) == 3) return false;
    pointMode = i16(std::clamp(Round(f[0].Value), 1, 2));
    rowSplit = i16(std::clamp(Round(f[1].Value), 1, 5));
    stored = {pointMode, rowSplit};
    WriteParamRecord(TParamRecord(kSupportAsciiRecord), stored.data(), 4);
    return true;
}

// Unlike the ASCII dialog this one stores nothing: each call starts again at scale 0.001 and row
// mode 2.
bool GaussKruegerDialog(f32& scale, i16& rowMode) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgGaussScale, -29), 0.001f, 'S', 0.00001f, 1.0f, 10, 7);
    SetParamField(f[1], MessageText(kMsgGaussRows, -29), 2.0f, 'A', 1, 2, 8, 0);
    NewPopupList(f[1].List);
    f[1].List->Entries[0] = MessageText(kMsgGaussLinesX, -8);
    f[1].List->Entries[1] = MessageText(kMsgGaussLinesY, -8);
    if (ParamDialogHelp(MessageText(kMsgGaussTitle, -39), f, 2, "", 0, 0) == 3) return false;
    scale = std::clamp(f[0].Value, 0.00001f, 1.0f);
    rowMode = i16(std::clamp(Round(f[1].Value), 1, 2));
    return true;
}

// Whole pixels per row, doubled plus one: 1000 pixels and 300 rows give 3 * 2 + 1 = 7, and more
// rows than pixels give 1. Without rows the result is 0, which ImportGaussKrueger takes as nothing
// to import.
i16 GaussKruegerRaster(i32 viewPixels, i32 rows) {
    if (rows <= 0) return 0;
    return i16(std::clamp(viewPixels / rows * 2 + 1, 0, 32767));
}

// ---- The entries ------------------------------------------------------------------

void ImportTm1Points() {
    const std::string file = SpiChooseFile(kSupportPartFolderRecord, ".TM1", 2);
    if (file.empty() || !SpiHasRecords(file)) return;
    // TM1 files already hold vector records and need no reader. The steps of 0 become the smallest
    // step, so the grid is class 1.
    SpiImport(file, "TM1-Zeilen: " + PointFileTitle(file), 1, 0, 0, true);
}

void ImportDinIsoPoints(const std::string& file) {
    // Cleared first because the test after the reader would otherwise see an error from earlier
    // work.
    CamError = 0;
    if (!ImportDinIsoProgram(file, kSupportPointsFile1, kDinIsoNoDialog | kDinIsoNoDepthAsk) || CamError != 0) return;
    SpiImportDetected(kSupportPointsFile1, "DIN/ISO-Zeilen: " + PointFileTitle(file), 1, true);
}

void ChooseDinIsoPointFile() {
    const std::string file = SpiChooseFile(kSupportImportFolderRecord, ".*", 10);
    if (!file.empty()) ImportDinIsoPoints(file);
}

void ImportMirrorSurface() {
    const std::string file = WLayerTmpName(kMirrorSurfaceLayer);
    if (!SpiHasRecords(file)) {
        ShowErrorNumber(u16(kMsgSupportNoData));
        return;
    }
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // of "che" is one.
    SpiImport(file, "Import Spiegelfl\xE4" "che", 1, 0, 0, false);
}

void ImportAsciiPoints() {
    const std::string file = SpiChooseFile(kSupportImportFolderRecord, ".*", 10);
    if (file.empty()) return;
    i16 pointMode = 1, rowSplit = 1;
    if (!AsciiColumnsDialog(pointMode, rowSplit)) return;
    if (!SpiReadAscii(file, u8(rowSplit), 1.0f)) return;
    SpiImportDetected(kSupportPointsFile2, "Import ASCII: " + PointFileTitle(file), u8(pointMode), false);
}

void ImportAsciiPointsFixed() {
    const std::string file = SpiChooseFile(kSupportImportFolderRecord, ".*", 10);
    // No columns dialog here: row split 5 and point mode 2 are fixed, and the values stored by the
    // dialog are neither read nor changed.
    if (file.empty() || !SpiReadAscii(file, 5, 1.0f)) return;
    SpiImportDetected(kSupportPointsFile2, "Import ASCII: " + PointFileTitle(file), 2, false);
}

void ImportMach3Points() {
    const std::string file = SpiChooseFile(kSupportImportFolderRecord, ".TXT", 10);
    if (file.empty() || !SpiReadAscii(file, 1, 1.0f)) return;
    SpiImportDetected(kSupportPointsFile2, "Import Mach3: " + PointFileTitle(file), 2, false);
}

void ImportGaussKrueger() {
    const std::string file = SpiChooseFile(kSupportImportFolderRecord, ".*", 10);
    if (file.empty()) return;
    f32 scale = 0.001f;
    i16 rowMode = 2;
    if (!GaussKruegerDialog(scale, rowMode)) return;
    i32 count = 0, rows = 0;
    PointGridFileToVectors(file, kSupportPointsFile2, u8(rowMode), scale, count, rows);
    const bool ok = ReliefIoState == 0 && count > 0;
    ReliefIoState = 0;
    // Row mode 1 measures the rows against the view's height, mode 2 against its width.
    const i16 raster = GaussKruegerRaster(rowMode == 1 ? i32(ViewMaxY) : i32(ViewMaxX), rows);
    if (!ok || raster == 0 || !SpiHasRecords(kSupportPointsFile2)) return;
    i16 r1 = raster, r2 = raster;
    // Calls PointsToRelief directly, since SpiImport would put the default raster in place of the
    // one worked out from the rows.
    PointsToRelief(kSupportPointsFile2, "Gau\xDF-Kr\xFCger: " + PointFileTitle(file), r1, r2, 2, 0, 0);
}

void ImportMesPoints(const std::string& file) {
    const TSupportReadResult r = ReadMesFile(file, kSupportPointsFile1);
    if (!SpiReaderOk(r)) return;
    // The MES reader supplies the steps itself, so no detection runs over the points.
    SpiImport(kSupportPointsFile1, "WinPC-NC - MES: " + PointFileTitle(file), 1, r.stepX, r.stepY, true);
}

void ImportIblPoints(const std::string& file) {
    if (!SpiReaderOk(ReadIblFile(file, kSupportPointsFile1))) return;
    SpiImportDetected(kSupportPointsFile1, "Kuhlmann - IBL: " + PointFileTitle(file), 1, true);
}

void ImportMfPoints(const std::string& file) {
    if (!SpiReaderOk(ReadMfFile(file, kSupportPointsFile1))) return;
    SpiImportDetected(kSupportPointsFile1, "Kuhlmann - MF: " + PointFileTitle(file), 1, true);
}

void ImportDxfSupportPoints(const std::string& file) {
    TDxfInfoFlags flags = 0;
    TDxfReadError error = kDxfOk;
    ReadDxfFile(file, kSupportPointsFile3, kSupportPointsFile2, kDxfLineTypeFile, flags, error);
    // The line type file is dropped and the second work file emptied before the error test, so
    // this also happens after a failed or cancelled read. Only the third work file goes on from
    // here.
    EraseIfExists(kDxfLineTypeFile);
    CreateEmptyFile(kSupportPointsFile2);
    if (error != kDxfOk) {
        // A cancelled read ends without a message.
        if (error != kDxfCancelled) ShowErrorNumber(u16(kMsgSupportUnreadable));
        return;
    }
    f32 sx = 0, sy = 0;
    DetectGridSteps(kSupportPointsFile3, sx, sy);
    // Twice the diagonal of one grid cell: steps 3 and 4 give 2 * 5 = 10.
    const f64 limit = 2.0 * std::sqrt(f64(sx) * sx + f64(sy) * sy);
    // The steps were detected on the full set of points and are passed on with the thinned file.
    if (ThinDxfPoints(kSupportPointsFile3, kSupportPointsFile2, limit) <= 0) return;
    SpiImport(kSupportPointsFile2, "DXF - St\xFCtzpunkdaten: " + PointFileTitle(file), 1, sx, sy, true);
}

void ChooseCncOrMesFile() {
    const std::string file = SpiChooseFile(kSupportImportFolderRecord, ".CNC", 23);
    if (file.empty()) return;
    // The extension of the chosen name, not the one offered to the selection, decides which reader
    // runs.
    const std::string e = SpiExtension(file);
    if (e == ".CNC") ImportDinIsoPoints(file);
    else if (e == ".MES") ImportMesPoints(file);
    else SpiWrongExtension();
}

void ChooseNcOrDxfFile() {
    const std::string file = SpiChooseFile(kSupportImportFolderRecord, ".NC", 24);
    if (file.empty()) return;
    const std::string e = SpiExtension(file);
    if (e == ".NC") ImportDinIsoPoints(file);
    else if (e == ".DXF") ImportDxfSupportPoints(file);
    else SpiWrongExtension();
}

void ChooseDxfPointFile() {
    const std::string file = SpiChooseFile(kSupportImportFolderRecord, ".DXF", 10);
    if (file.empty()) return;
    if (SpiExtension(file) == ".DXF") ImportDxfSupportPoints(file);
    else SpiWrongExtension();
}

void ChooseKuhlmannFile() {
    const std::string file = SpiChooseFile(kSupportImportFolderRecord, ".ASC", 25);
    if (file.empty()) return;
    const std::string e = SpiExtension(file);
    if (e == ".ASC") {
        // Passes a height scale of -1 where the other ASCII imports pass 1.
        if (SpiReadAscii(file, 1, -1.0f))
            SpiImportDetected(kSupportPointsFile2, "Kuhlmann ASCII: " + PointFileTitle(file), 2, false);
    } else if (e == ".DXF") {
        ImportDxfSupportPoints(file);
    } else if (e == ".IBL") {
        ImportIblPoints(file);
    } else if (e == ".MF") {
        ImportMfPoints(file);
    } else {
        SpiWrongExtension();
    }
}

}  // namespace quor
