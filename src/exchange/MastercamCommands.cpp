/*
 * Brings NCI toolpath text and point lists into layer files and writes a job out as NCI text. The
 * routes that ask for a file start in a folder kept in a parameter record and store the folder of
 * the new choice before any reading or writing begins. An NCI import first turns the text into
 * vector records in a scratch file and transfers them to the layer only if that step succeeds. An
 * export asks for the end position and then passes the job to the writer, with callbacks that draw
 * the moves into the view.
 */
#include "exchange/MastercamCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/ViewCommands.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/NciExport.h"
#include "exchange/NciImport.h"
#include "exchange/PointLists.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/PascalFile.h"
#include "toolpath/CorrFiles.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr TParamRecord kNciExportFolderRecord = 11;
constexpr TParamRecord kNciImportFolderRecord = 50;
constexpr i32 kNciFolderSize = 256;
// The same record as the NCI import folder, so a choice in either import moves the start folder of
// the other.
constexpr TParamRecord kPointsFolderRecord = 50;
constexpr i32 kPointsFolderSize = 256;
constexpr u8 kNciDialogCancelled = 3;
constexpr i16 kNciViewColour = 13;
constexpr int kNciStripBack = 261, kNciStripText = 274;

void NciViewMove(f32 x, f32 y) { ViewMoveTo(x, y); }
void NciViewLine(f32 x, f32 y) { ViewLineTo(x, y); }
void NciViewMark(f32 x, f32 y) { DrawSquareMark(1, x, y); }

// The writer of the export draws its moves into the view in copy mode.
void NciDrawnWriter(TNciWriter& w) {
    // Set once for the whole export, since the three callbacks only move, draw or mark and choose
    // no colour themselves.
    SetDrawMode(kRopCopy, kNciViewColour);
    w.view.moveTo = NciViewMove;
    w.view.lineTo = NciViewLine;
    w.view.mark = NciViewMark;
}

// The strip after a read: the last notice stands (each notice redraws the
// whole strip), with the sound of the kinds that came.
void ShowNciNotices(const TNciReadResult& r) {
    if (r.notices.empty()) return;
    bool warned = false, readError = false;
    // The sounds depend on the whole list, the text only on its last entry: a read error followed
    // by an unknown code shows the unknown code, yet BeepBySetting still runs.
    for (const TNciNotice& n : r.notices) {
        if (n.message == kMsgNciReadError) readError = true;
        else if (n.message != kMsgNciUnknownCode) warned = true;
    }
    const TNciNotice& last = r.notices.back();
    if (last.message == kMsgNciUnknownCode) {
        ShowInfoLine(0, last.line0, kNciStripBack, kNciStripText);
        ShowInfoLine(1, MessageText(last.message, 64), kNciStripBack, kNciStripText);
    } else {
        ShowInfoLine(-1, MessageText(last.message, 64), kNciStripBack, kNciStripText);
    }
    if (warned) ErrorSound();
    if (readError) BeepBySetting();
}


bool PointsChoose(const char* extension, std::string& name, i32 maxLength) {
    ShortString<255> folder;
    ReadParamRecord(kPointsFolderRecord, &folder, kPointsFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), extension, 0, 0, chosen);
    // A negative maxLength counts as 0. The name is set before the cancel test, so a cancelled
    // choice leaves it empty; the folder below comes from the uncut choice.
    name = chosen.substr(0, std::size_t(std::max(maxLength, 0)));
    if (chosen.empty()) return false;
    folder = FileDirOf(chosen);
    WriteParamRecord(kPointsFolderRecord, &folder, kPointsFolderSize);
    return true;
}


}  // namespace

bool AskNciEndPosition(std::array<f32, 3>& endPosition) {
    // Reaches from the start of the record through three 4-byte coordinates at kNciEndAt, so the
    // write at the end puts back the bytes in front of them as they were read.
    std::array<u8, kNciEndAt + 12> rec{};
    ReadParamRecord(kNciEndRecord, rec.data(), i32(rec.size()));
    for (std::size_t k = 0; k < 3; ++k) {
        std::memcpy(&endPosition[k], rec.data() + kNciEndAt + 4 * k, 4);
        // A stored NaN or infinity would otherwise appear as the dialog's default.
        if (!std::isfinite(endPosition[k])) endPosition[k] = 0;
    }
    // The dialog takes four caption and value pairs; the fourth gets an empty caption and this
    // throwaway variable.
    f32 unused = 0;
    u8 result = 0;
    AskFourReals(MessageText(kMsgNciEndTitle, -39), MessageText(kMsgNciEndX, 39), endPosition[0],
                 MessageText(kMsgNciEndY, 39), endPosition[1], MessageText(kMsgNciEndZ, 39), endPosition[2],
                 std::string(), unused, 3, result);
    if (result == kNciDialogCancelled) return false;
    for (std::size_t k = 0; k < 3; ++k) std::memcpy(rec.data() + kNciEndAt + 4 * k, &endPosition[k], 4);
    WriteParamRecord(kNciEndRecord, rec.data(), i32(rec.size()));
    return true;
}

// Cancelling the end position returns before WriteNciJob is called, so output is not touched.
bool WriteNciFile(const std::string& jobFile, const std::string& output) {
    std::array<f32, 3> endPosition{};
    if (!AskNciEndPosition(endPosition)) return false;
    return WriteNciJob(jobFile, output, endPosition, NciDrawnWriter);
}

bool ExportNciFile(const std::string& jobFile) {
    // An empty job ends here, before the user is asked for a file name.
    if (CountVectorRecords(jobFile) <= 0) return false;
    ShortString<255> folder;
    ReadParamRecord(kNciExportFolderRecord, &folder, kNciFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), kNciExtension, 0, 1, chosen);
    if (chosen.empty()) return false;
    folder = FileDirOf(chosen);
    WriteParamRecord(kNciExportFolderRecord, &folder, kNciFolderSize);
    return WriteNciFile(jobFile, chosen);
}


bool ReadNciFile(const std::string& nciFile, const std::string& outputFile, int mode) {
    WorkFile output(outputFile, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
    // Opened before the input is checked, so an unreadable or oversized NCI file leaves outputFile
    // emptied. The two names must differ, or this would wipe the input.
    if (!output.Rewrite()) return false;
    std::vector<u8> bytes;
    const i32 size = FileSizeByName(nciFile);
    // The order matters: the size counts only for a file that exists, and the limit is tested
    // before the whole file is loaded into memory.
    if (!sys::FileExists(nciFile) || i64(size) > kNciMaxFileBytes || !ReadWholeFile(nciFile, 1, bytes)) {
        output.Close();
        CamError = 1003;
        return false;
    }
    TNciReadResult result;
    ReadNciText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mode, result, true);
    // A short write or a failed close turns the result false, but drawing and notices still
    // follow. A text that gives no records is a success with an empty output.
    bool ok = true;
    if (!result.records.empty() &&
        output.BlockWrite(result.records.data(), i32(result.records.size())) != i32(result.records.size()))
        ok = false;
    if (!output.Close()) ok = false;
    SetDrawMode(kRopCopy, LayerColor(CurrentLayer));
    // Only these four kinds are drawn; records of other kinds are still in the output file.
    for (const TVectorRecord& r : result.records)
        if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 27) ViewDrawRecord(r);
    ResetTopStrip();
    ShowNciNotices(result);
    // A file without its end code is cut short: what was read is kept.
    if (!result.ended) {
        // Counts line ends, plus one for a last line without its own: "a\nb" gives 1 + 1 = 2,
        // "a\nb\n" gives 2 + 0 = 2, an empty file 0.
        const i64 lines = i64(std::count(bytes.begin(), bytes.end(), u8('\n'))) +
                          (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
        ShowFileCutNotice(nciFile, lines, TCutAt::Line);
    }
    return ok;
}

void ImportNciFile(const std::string& layerFile, int mode) {
    ShortString<255> folder;
    ReadParamRecord(kNciImportFolderRecord, &folder, kNciFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), kNciExtension, 0, 0, chosen);
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    WriteParamRecord(kNciImportFolderRecord, &folder, kNciFolderSize);
    const std::string scratch = WorkDir + kNciImportScratch;
    // An earlier job in the scratch file is never taken for this one.
    CreateEmptyFile(scratch);
    // The layer is reached only by the transfer below, so a failed read or write leaves it as it
    // was, even if records were already drawn.
    if (!ReadNciFile(chosen, scratch, mode)) return;
    TransferVectorFile(scratch, layerFile.empty() ? CurrentLayerFile() : layerFile, 0, 0);
    CountCurrentLayerRecords();
}

void BuildMastercamMenu(TMenuList& m) {
    InitMenuList(m);
    m.X = MouseX;
    m.Y = MouseY;
    m.Title = MessageText(kMsgNciMenuTitle, 39);
    // The order is tied to the switch in ImportMastercamMenu, where results count from 1: index 2,
    // the DOC list, is case 3.
    m.Captions[0] = "*.NCI (3D)";
    m.Captions[1] = "*.NCI (2D)";
    m.Captions[2] = "ASCII-Pt. *.DOC";
    m.Captions[3] = "ASCII-Pt. *.FIA";
}

void ImportMastercamMenu(const std::string& layerFile) {
    TMenuList m;
    BuildMastercamMenu(m);
    RunMenuList(m);
    const std::string layer = layerFile.empty() ? CurrentLayerFile() : layerFile;
    std::string chosen;
    bool read = false;
    switch (m.Result) {
    // The NCI cases return at once because ImportNciFile does its own record count; only the point
    // lists go on to the recount and the zoom.
    case 1: ImportNciFile(layer, 1); return;
    case 2: ImportNciFile(layer, 2); return;
    case 3: read = ImportPointsDoc(chosen, 255, layer, kNciPointTolerance); break;
    case 4: read = ImportPointsFia(chosen, 255, layer, kNciPointTolerance); break;
    default: return;
    }
    if (!read) return;
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
}


// True means that a file was chosen, not that points were loaded. An empty layerFile is passed on
// as it is; the menu fills in the current layer beforehand.
bool ImportPointsDoc(std::string& name, i32 maxLength, const std::string& layerFile, f64 tolerance) {
    if (!PointsChoose(kPointsDocExtension, name, maxLength)) return false;
    LoadPointsDoc(name, layerFile, tolerance);
    return true;
}

bool ImportPointsFia(std::string& name, i32 maxLength, const std::string& layerFile, f64 tolerance) {
    if (!PointsChoose(kPointsFiaExtension, name, maxLength)) return false;
    LoadPointsFia(name, layerFile, tolerance);
    return true;
}

}  // namespace quor
