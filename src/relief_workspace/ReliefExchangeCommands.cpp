/*
 * Carries reliefs between the working relief file and files of other programs. An export reads the
 * relief whole into a raster, clears ReliefIoState, runs a writer and lets ReliefWriteSaid report
 * a failure and restore the earlier state. The DXF import goes through a work file: faces are
 * parsed into it, drawn from it and, once the old relief is kept and a new grid defined,
 * scan-converted from it into a layer that is merged. Failures travel in the globals CamError and
 * ReliefIoState, so both are cleared before an import starts and tested after its steps.
 */
#include "relief_workspace/ReliefExchangeCommands.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "relief/CombineMode.h"
#include "relief/LayerGaps.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefFaceRaster.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief_workspace/ReliefDxfFaces.h"
#include "relief_workspace/ReliefMeshes.h"
#include "shell/ProgramInfo.h"
#include "toolpath/CorrFiles.h"
#include "ui/FileSelection.h"
#include "ui/NumberFormat.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kFaceCountBack = 261, kFaceCountText = 0;
// The pause between the end of a write and RestoreToolBar, during which the last count can still
// be read.
constexpr i32 kExchangeWaitMs = 500;

// The working relief read whole, or false with message 42.
bool RexReadRelief(std::string_view reliefName, TReliefRaster& raster) {
    if (CheckReliefFile(reliefName) != TReliefCheck::Ok) {
        ShowErrorNumber(u16(kMsgNoUsableRelief));
        return false;
    }
    ReadReliefRecord(reliefName, raster);
    // A file can pass the check and still give no rows or a floating-point raster; both are
    // refused here, so the writers only get a filled raster that is not floating-point.
    if (raster.Rows() == 0 || raster.IsFloat()) {
        ShowErrorNumber(u16(kMsgNoUsableRelief));
        return false;
    }
    return true;
}

void RexComment(const std::string& text) { ShowInfoLine(-1, text, kFaceCountBack, kFaceCountText); }

// The faces of the work file drawn as closed polylines.
void RexDrawFaces(std::string_view workName) {
    TFile f;
    GuardedReset(f, workName, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return;
    ReliefSetDrawMode(kDrawModeCopy, kDxfFaceColour);
    std::vector<TVectorRecord> block(4995);
    // A record of kind 11 moves the pen, every other kind draws a line to its point. The loop
    // keeps nothing of its own between blocks, so a face may straddle two reads. The last block is
    // usually short, which is why done and not the block size bounds the inner loop.
    for (;;) {
        i32 done = 0;
        GuardedBlockRead(f, block.data(), i32(block.size()), done);
        if (done <= 0) break;
        for (i32 k = 0; k < done; ++k) {
            const TVectorRecord& r = block[std::size_t(k)];
            if (r.kind == 11) ReliefMoveTo(r.x, r.y);
            else ReliefLineTo(r.x, r.y);
        }
    }
    GuardedClose(f);
}

}  // namespace

// The closing half of a bracket: the caller saves ReliefIoState, sets it to 0, writes, then passes
// the saved value here. Without the 0 an older failure would be reported as this write's. The
// result is taken before the state is restored, since restoring overwrites the only sign of the
// failure.
bool ReliefWriteSaid(i16 stateBefore) {
    const bool failed = ReliefIoState != 0;
    if (failed) {
        LogTimestamped("Write failed (" + std::to_string(ReliefIoState) + ")");
        ShowErrorNumber(u16(kMsgWriteError));
    }
    ReliefIoState = stateBefore;
    return !failed;
}

std::string ExchangeFolder(i16 record) {
    ShortString<255> folder;
    // 256 bytes are the length byte and up to 255 characters of the short string;
    // StoreExchangeFolder writes the same layout.
    ReadParamRecord(record, &folder, 256);
    return folder.Str();
}

void StoreExchangeFolder(i16 record, const std::string& chosen) {
    ShortString<255> folder(FileDirOf(chosen));
    WriteParamRecord(record, &folder, 256);
}

std::string ChooseExchangeFile(i16 record, const std::string& extension, u8 mode) {
    std::string name;
    SelectFile(ExchangeFolder(record), extension, TFileKind(0), TFileDialogMode(mode), name);
    // A cancelled dialog gives an empty name and must not reach the store, or the remembered
    // folder would be lost.
    if (!name.empty()) StoreExchangeFolder(record, name);
    return name;
}

// Three cases are told apart for PutBackKeptRelief: a usable relief is pushed on the undo stack,
// an unusable file is copied as bytes, and no file leaves existed false. A 10-byte file, for
// example, gives pushed false, existed true and 10 bytes; an empty one gives existed true and no
// bytes.
bool KeepReliefForImport(TReliefKept& kept) {
    kept.existed = sys::FileExists(CurrentReliefFile);
    if (kept.existed && ReliefFileUsable(CurrentReliefFile)) {
        kept.pushed = PushReliefUndo();
        return kept.pushed;
    }
    if (kept.existed) {
        TFile f;
        GuardedReset(f, CurrentReliefFile, 1, 0);
        // A negative size becomes 0, since the cast to size_t would turn it into a huge
        // allocation.
        kept.bytes.resize(std::size_t(std::max<i64>(0, sys::FileSize(f))));
        i32 done = 0;
        if (!kept.bytes.empty()) GuardedBlockRead(f, kept.bytes.data(), i32(kept.bytes.size()), done);
        GuardedClose(f);
    }
    return true;
}

void PutBackKeptRelief(const TReliefKept& kept) {
    if (kept.pushed) {
        // Undoing leaves the abandoned relief as the newest redo step; dropping it keeps a later
        // redo from bringing that relief back.
        ReliefUndo();
        DropNewestReliefRedo();
        return;
    }
    if (!kept.existed) {
        EraseIfExists(CurrentReliefFile);
        return;
    }
    TFile f;
    // Reached for a file that was there but not usable. The rewrite empties it first, so a file
    // kept with no bytes comes back empty rather than being erased.
    GuardedRewrite(f, CurrentReliefFile, 1);
    i32 done = 0;
    if (!kept.bytes.empty()) GuardedBlockWrite(f, kept.bytes.data(), i32(kept.bytes.size()), done);
    GuardedClose(f);
}


void ShowFaceCount(u32 count) {
    CellTextPlain(1, 2, std::to_string(count) + " Faces", kFaceCountBack, kFaceCountText);
}

u32 WriteReliefFacets(std::string_view reliefName, std::string_view outputName, u8 format, f32 tolerance) {
    TReliefRaster raster;
    if (!RexReadRelief(reliefName, raster)) return 0;
    ClearPromptArea();
    const i16 state = ReliefIoState;
    ReliefIoState = 0;
    const u32 count = WriteReliefFacetFile(raster, outputName, 6, ShowFaceCount, format, tolerance);
    const bool written = ReliefWriteSaid(state);
    FreeLayer(raster);
    Delay(kExchangeWaitMs);
    RestoreToolBar();
    // A failed write returns 0 even when faces were counted, so a count above 0 means the write
    // raised no failure.
    return written ? count : 0;
}

u32 WriteReliefPatches(std::string_view reliefName, std::string_view vdaName, const TVdaSender* sender, f32 tolerance) {
    TReliefRaster raster;
    if (!RexReadRelief(reliefName, raster)) return 0;
    TVdaSender texts;
    // The sender is copied because program and dateTime are filled in below and the caller's
    // record is const.
    if (sender) texts = *sender;
    ClearPromptArea();
    texts.program = ProgramTitle();
    texts.dateTime = DateTimeText();
    const i16 state = ReliefIoState;
    ReliefIoState = 0;
    const u32 count = WriteReliefPatchFile(raster, vdaName, 6, texts, ShowFaceCount, tolerance);
    const bool written = ReliefWriteSaid(state);
    FreeLayer(raster);
    Delay(kExchangeWaitMs);
    RestoreToolBar();
    return written ? count : 0;
}

void ExportReliefDxf3DFace() {
    const std::string name = ChooseExchangeFile(kReliefExportFolderRecord, ".DXF", 1);
    if (name.empty()) return;
    const TDxfWriterTexts texts{ProgramTitle() + " / " + VersionText(), DateTimeText()};
    i32 faces = 0;
    const i16 state = ReliefIoState;
    ReliefIoState = 0;
    // False has two causes. With ReliefIoState still 0 the relief was refused and message 42 is
    // shown here; with it raised, ReliefWriteSaid shows the write error. So a failure brings one
    // message, and the saved state comes back either way.
    if (!WriteReliefDxf3DFace(CurrentReliefFile, name, texts, faces) && ReliefIoState == 0)
        ShowErrorNumber(u16(kMsgNoUsableRelief));
    ReliefWriteSaid(state);
}

bool ImportDxf3DFaceRelief() {
    const std::string name = ChooseExchangeFile(kReliefImportFolderRecordDxf, ".DXF", 0);
    if (name.empty()) return false;
    return Dxf3DFaceToRelief(name);
}

bool FacesIntoWorkingRelief(std::string_view workName) {
    return ScanIntoWorkingRelief([workName](TReliefRaster& layer) { RasterizeFaceFile(workName, layer); });
}

// Expects CamError and ReliefIoState to be 0 on entry, as Dxf3DFaceToRelief leaves them. The scan
// reports a stop only through CamError, and a stopped layer is freed unmerged. Gaps are filled
// before the median filter, so the filter works on the filled cells.
bool ScanIntoWorkingRelief(const std::function<void(TReliefRaster&)>& scan) {
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    if (CamError != 0) {
        FreeLayer(layer);
        return false;
    }
    scan(layer);
    if (CamError != 0) {
        FreeLayer(layer);
        return false;
    }
    FillRowGaps(layer, 3);
    FillPointGaps(layer);
    MedianFilterLayer(layer);
    CloseLayer(layer, -1, cmCopy);
    // A merge may fail through ReliefIoState alone, so a caller that needs CamError set must see
    // to it, as Dxf3DFaceToRelief does. The base is taken only after both tests, so a failed merge
    // leaves it alone.
    if (CamError != 0 || ReliefIoState != 0) return false;
    // A mesh brought in: what the rebuilds from objects start from.
    TakeReliefAsBase();
    return true;
}

std::string DxfFaceRefusalText(const std::string& fileName, const TDxfFaceRead& read) {
    const auto text = [](i16 n) { return MessageText(n, -39); };
    const std::string name = DisplayPath(fileName);
    const std::string line = text(kMsgFileCutLine) + " " + std::to_string(read.line);
    switch (read.status) {
        case TDxfFaceStatus::Missing: return text(kMsgDxfUnreadable) + "\r\n" + name;
        case TDxfFaceStatus::Damaged: return text(kMsgDxfDamaged) + "\r\n" + name + "\r\n" + line;
        case TDxfFaceStatus::Truncated: return FileCutNoticeText(name, read.line, TCutAt::Line, false);
        // Also serves a file read to its end in which no face was stored.
        default: return text(kMsgDxfNoFaces) + "\r\n" + name;
    }
}

bool Dxf3DFaceToRelief(const std::string& name) {
    CamError = 0;
    ReliefIoState = 0;
    TExtent3D extent{};
    const TDxfFaceRead read = ParseDxf3DFaces(name, kDxfFaceWorkFile, extent, RexComment);
    if (read.status != TDxfFaceStatus::Ok || read.faces == 0) {
        LogCommand(u16(CurrentCommand), "DXF 3DFACE refused: " + std::string(DxfFaceStatusName(read.status)) + ", " +
                                       std::to_string(read.faces) + " faces");
        ReliefIoState = 0;
        // A cancelled read shows no box, since the user ended it; CamError tells the caller
        // instead.
        if (read.status == TDxfFaceStatus::Cancelled) CamError = 1;
        else ShowInfo(DxfFaceRefusalText(name, read));
        return false;
    }
    TExtent2D box{};
    box.min.kind = 1;
    box.max.kind = 5;
    box.min.x = extent.min.x;
    box.min.y = extent.min.y;
    box.max.x = extent.max.x;
    box.max.y = extent.max.y;
    // A relief needs an area: faces all at x = 5 give 5 < 5, which is false, and end here. The
    // negated form also refuses values that do not compare. Nothing has been kept or changed in
    // the working relief yet.
    if (!(extent.min.x < extent.max.x) || !(extent.min.y < extent.max.y)) return false;
    RedrawView("", box, kModeReliefSet);
    RexDrawFaces(kDxfFaceWorkFile);
    TReliefKept kept;
    if (!KeepReliefForImport(kept)) return false;
    const TExtent2D limitsBefore = LayoutLimits;
    // The new grid is laid over the faces' box, so the limits change before the dialog. Both
    // failure paths below put the old limits back; on success they are not restored.
    LayoutLimits = box;
    // Corners from -12 to 3 give a depth of 15 above a lowest height of -12.
    const f32 depth = extent.max.value - extent.min.value;
    if (!AskNewReliefGrid(depth, extent.min.value)) {
        LayoutLimits = limitsBefore;
        PutBackKeptRelief(kept);
        CamError = 1;
        return false;
    }
    if (!FacesIntoWorkingRelief(kDxfFaceWorkFile)) {
        PutBackKeptRelief(kept);
        LayoutLimits = limitsBefore;
        // A failed merge can leave CamError at 0, so it is raised here; ReliefIoState is cleared
        // once the old relief is back, or a later command could take the failure for its own.
        if (CamError == 0) CamError = 1;
        ReliefIoState = 0;
        Redraw("", kModeReliefSet);
        return false;
    }
    Redraw("", kModeReliefSet);
    return true;
}

}  // namespace quor
