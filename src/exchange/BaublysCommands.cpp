/*
 * Exports the prepared job to three file formats and reads two of them back into the layer files.
 * An export command asks for the file and calls a writer, which loads the whole job, converts it
 * in memory and saves the result through a second name. An import command asks for the file and
 * calls a loader, which converts the bytes to records, appends them layer by layer and tells what
 * was left out. The command then recounts the layers and refits the view, which the loaders do not
 * do themselves.
 */
#include "exchange/BaublysCommands.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/ViewCommands.h"
#include "exchange/BaublysFormats.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "platform/PascalFile.h"
#include "toolpath/CorrFiles.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr TParamRecord kBaublysExportFolderRecord = 11;
// The APT and ASCII imports keep their folder in record 50 too, so a folder chosen in one import
// is where the others start. Record 11 is shared with the ASCII export in the same way.
constexpr TParamRecord kBaublysImportFolderRecord = 50;
constexpr i32 kBaublysFolderSize = 256;
constexpr i16 kBaublysPreselected = 0x21;  // light blue ground, black text

// The chosen file name, starting in the folder of record; the folder is
// written back. Empty when the user chose none.
std::string BaublysChooseFile(TParamRecord record, const char* extension, TFileDialogMode mode) {
    ShortString<255> folder;
    ReadParamRecord(record, &folder, kBaublysFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), extension, 0, mode, chosen);
    // A cancelled dialog leaves before the write, so the remembered folder stays.
    if (chosen.empty()) return chosen;
    folder = FileDirOf(chosen);
    WriteParamRecord(record, &folder, kBaublysFolderSize);
    return chosen;
}

// False (message 59) when the drive of output holds fewer than bytes free.
bool BaublysRoomFor(const std::string& output, i64 bytes) {
    if (sys::DiskFreeAt(output) >= bytes) return true;
    ShowErrorNumber(u16(kMsgBaublysDiskFull));
    return false;
}

bool BaublysWriteAside(const std::string& output, const void* bytes, std::size_t n) {
    AsideFile file(output, 1);
    if (!file.Open()) {
        ShowErrorNumber(u16(kMsgBaublysWriteError));
        return false;
    }
    // The file was opened with a record size of 1, so the count is in bytes. The result of the
    // write is not looked at here; Commit decides.
    file.Write(bytes, i32(n));
    if (!file.Commit()) {
        ShowErrorNumber(u16(kMsgBaublysWriteError));
        return false;
    }
    return true;
}

// Joins both counts into one box, each on its own line, and leaves out a count of zero. With 3
// skipped and 0 trailing one line appears; with both zero there is no box.
void BaublysReportSkipped(i32 skipped, i32 trailing) {
    std::string text;
    if (skipped > 0) text = MessageText(kMsgBaublysSkipped, -39) + " " + std::to_string(skipped);
    if (trailing > 0) {
        if (!text.empty()) text += "\r\n";
        text += MessageText(kMsgBaublysTrailing, -39) + " " + std::to_string(trailing);
    }
    if (!text.empty()) ShowInfo(text);
}

// A work file open for appending (created when missing).
bool BaublysOpenAppend(WorkFile& f) {
    // An existing file is positioned behind its last record, so that writing adds to it; Rewrite
    // starts a new one and would empty an existing file.
    if (sys::FileExists(f.Name())) return f.Reset() && f.Seek(f.Size());
    return f.Rewrite();
}

// Appends the records to the layers from layerFile on, switching at each
// layer marker (kind 128, layer in x); points are drawn in their layer's
// colour as they go.
bool BaublysAppendToLayers(const std::vector<TVectorRecord>& recs, const std::string& layerFile) {
    // Records before the first marker go to layerFile but are drawn in the current layer's colour,
    // whichever file was passed. A false answer does not mean the layers are unchanged: what was
    // written before the failure stays.
    auto out = std::make_unique<WorkFile>(layerFile, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
    if (!BaublysOpenAppend(*out)) return false;
    SetDrawColor(LayerColor(CurrentLayer));
    std::vector<TVectorRecord> buffer;
    bool ok = true;
    // Writes the records gathered since the last marker to the file open at that moment. A short
    // write only clears ok, so the later layers still get their records while the caller learns of
    // the failure.
    auto flush = [&] {
        if (!buffer.empty() && out->BlockWrite(buffer.data(), i32(buffer.size())) != i32(buffer.size())) ok = false;
        buffer.clear();
    };
    for (const TVectorRecord& r : recs) {
        if (r.kind == 128) {
            // The order matters: the gathered records belong to the old layer, so they must be
            // written before out is replaced. The old file is also closed before the next is
            // opened, because a marker may name the same layer again and its size must then
            // include these records.
            flush();
            if (!out->Close()) ok = false;
            // The layer number is cut to a whole number and held within 0..LayerCount, so 2.7
            // selects layer 2 and a negative x layer 0. The marker itself is not stored.
            const int layer = std::clamp(int(r.x), 0, int(LayerCount));
            out = std::make_unique<WorkFile>(LayerTmpName(layer), i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
            if (!BaublysOpenAppend(*out)) return false;
            SetDrawColor(LayerColor(i16(layer)));
            continue;
        }
        buffer.push_back(r);
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) ViewDrawRecord(r);
    }
    flush();
    if (!out->Close()) ok = false;
    return ok;
}

bool BaublysReadBytes(const std::string& name, std::string& bytes) {
    std::vector<u8> raw;
    if (!ReadWholeFile(name, 1, raw)) return false;
    bytes.assign(raw.begin(), raw.end());
    return true;
}

bool BaublysReadJob(const std::string& jobFile, std::vector<TVectorRecord>& job) {
    if (ReadWholeFile(jobFile, job)) return true;
    ShowErrorNumber(u16(kMsgBaublysJobUnreadable));
    return false;
}

}  // namespace

bool WriteTk3File(const std::string& jobFile, const std::string& output, i32& skipped) {
    // Set before the first possible return, because ExportTk3 reports the count even when the
    // writing failed.
    skipped = 0;
    std::vector<TVectorRecord> job;
    if (!BaublysReadJob(jobFile, job)) return false;
    // The need is estimated from the job's record count before anything is converted. Both factors
    // are widened to 64 bits, so a large job cannot overflow the product.
    if (!BaublysRoomFor(output, i64(kTk3RecordSize) * i64(job.size()))) return false;
    std::vector<TVectorRecord> recs;
    BuildTk3Records(job, recs, skipped);
    return BaublysWriteAside(output, recs.data(), recs.size() * sizeof(TVectorRecord));
}

bool WriteDigFile(const std::string& jobFile, const std::string& output, i32& skipped) {
    skipped = 0;
    std::vector<TVectorRecord> job;
    if (!BaublysReadJob(jobFile, job)) return false;
    if (!BaublysRoomFor(output, i64(kDigRecordSize) * i64(job.size()))) return false;
    std::string bytes;
    i32 points3D = 0;
    BuildDigBytes(job, bytes, points3D, skipped);
    if (!BaublysWriteAside(output, bytes.data(), bytes.size())) return false;
    // Shown only once the file is written; lost heights are a notice, and the answer remains true.
    if (points3D > 0) ShowInfo(MessageText(kMsgDigHeightsLost, -39));
    return true;
}

bool Write3File(const std::string& jobFile, const std::string& output, TBaublys3Set set, i32& skipped) {
    skipped = 0;
    std::vector<TVectorRecord> job;
    if (!BaublysReadJob(jobFile, job)) return false;
    std::string bytes;
    Build3Bytes(job, set, FileNameNoExt(output), bytes, skipped);
    return BaublysWriteAside(output, bytes.data(), bytes.size());
}

bool LoadTk3File(const std::string& tk3File, const std::string& layerFile, TBaublysReadReport& report) {
    // A report used for an earlier file would otherwise carry its counts over.
    report = TBaublysReadReport{};
    std::string bytes;
    if (!BaublysReadBytes(tk3File, bytes)) {
        ShowErrorNumber(u16(kMsgBaublysWriteError));
        return false;
    }
    std::vector<TVectorRecord> recs;
    Tk3BytesToRecords(bytes, LayerCount, recs, report);
    bytes.clear();
    // clear alone keeps the memory; this asks for it back before the records are written, when
    // text and records would both be held.
    bytes.shrink_to_fit();
    // Through the scratch file, as every import keeps its result apart first.
    const std::string scratch = WorkDir + kTk3ImportScratch;
    // The scratch file is written first, and if that fails the layers are not touched. It is not
    // read back here: the layers get the records still in memory.
    if (!WriteRecordsAside(scratch, i32(sizeof(TVectorRecord)), recs.data(), i64(recs.size()), false) ||
        !BaublysAppendToLayers(recs, layerFile)) {
        ShowErrorNumber(u16(kMsgBaublysWriteError));
        return false;
    }
    BaublysReportSkipped(report.skipped, report.trailingBytes);
    return true;
}

bool LoadDigFile(const std::string& digFile, const std::string& layerFile, TBaublysReadReport& report) {
    report = TBaublysReadReport{};
    std::string bytes;
    if (!BaublysReadBytes(digFile, bytes)) {
        ShowErrorNumber(u16(kMsgBaublysWriteError));
        return false;
    }
    std::vector<TVectorRecord> recs;
    DigBytesToRecords(bytes, recs, report);
    // Unlike the TK3 loader, this one appends straight to the layers without a scratch file.
    if (!BaublysAppendToLayers(recs, layerFile)) {
        ShowErrorNumber(u16(kMsgBaublysWriteError));
        return false;
    }
    BaublysReportSkipped(report.skipped, report.trailingBytes);
    return true;
}

bool ExportTk3(const std::string& jobFile) {
    const i32 count = CountVectorRecords(jobFile);
    if (count < 2) return false;
    std::vector<TVectorRecord> job;
    // Read here only to choose the prompt text; WriteTk3File loads the job again for itself.
    if (!ReadWholeFile(jobFile, job)) return false;
    ShowPrompt(MessageText(Tk3FormatFlag(job) == 1 ? kMsgTk3Tools : kMsgTk3Plain, -39));
    const std::string chosen = BaublysChooseFile(kBaublysExportFolderRecord, kTk3Extension, 1);
    bool done = false;
    i32 skipped = 0;
    if (!chosen.empty()) done = WriteTk3File(jobFile, chosen, skipped);
    // Cleared whether or not a file was chosen, and before the box with the skipped count appears.
    ClearPromptArea();
    BaublysReportSkipped(skipped, 0);
    return done;
}

bool ExportDig(const std::string& jobFile) {
    if (CountVectorRecords(jobFile) < 2) return false;
    const std::string chosen = BaublysChooseFile(kBaublysExportFolderRecord, kDigExtension, 1);
    if (chosen.empty()) return false;
    i32 skipped = 0;
    const bool done = WriteDigFile(jobFile, chosen, skipped);
    BaublysReportSkipped(skipped, 0);
    return done;
}

bool Export3(const std::string& jobFile) {
    TMenuList m;
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = CursorPosY;
    m.Title = MessageText(kMsgBaublys3Title, -39);
    m.Captions[0] = "DC";
    m.Captions[1] = "SMAT";
    m.Keywords[0] = "EXPORTFR";
    m.Keywords[1] = "EXPORTFR";
    m.States[0] = kBaublysPreselected;
    RunMenuList(m);
    // Results count from 1, so 1 is the first caption and 2 the second; any other result ends the
    // command before a file is asked for.
    if (m.Result != 1 && m.Result != 2) return false;
    const TBaublys3Set set = m.Result == 1 ? TBaublys3Set::Dc : TBaublys3Set::Smat;
    const std::string chosen = BaublysChooseFile(kBaublysExportFolderRecord, kBaublys3Extension, 1);
    if (chosen.empty()) return false;
    i32 skipped = 0;
    const bool done = Write3File(jobFile, chosen, set, skipped);
    BaublysReportSkipped(skipped, 0);
    return done;
}

void ImportTk3(const std::string& layerFile) {
    const std::string chosen = BaublysChooseFile(kBaublysImportFolderRecord, kTk3Extension, 0);
    if (chosen.empty()) return;
    TBaublysReadReport report;
    LoadTk3File(chosen, layerFile.empty() ? CurrentLayerFile() : layerFile, report);
    // Done even when the load failed, since some layers may already have received records by then.
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
}

void ImportDig(const std::string& layerFile) {
    const std::string chosen = BaublysChooseFile(kBaublysImportFolderRecord, kDigExtension, 0);
    if (chosen.empty()) return;
    TBaublysReadReport report;
    // An empty layerFile stands for the current layer's file. The answer is not used, as the
    // loader has already shown its own message.
    LoadDigFile(chosen, layerFile.empty() ? CurrentLayerFile() : layerFile, report);
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
}

}  // namespace quor
