/*
 * Writes a prepared job as isel ADI text. ExportIselAdi asks for the name, WriteIselAdi sets up
 * the TIselWriter with its file and loads the job, and WriteIselRecords turns the records into
 * lines that gather in the writer's buffer. A failure or Esc is noted in the writer and looked at
 * between blocks, and the file takes its final name only after the last flush went well. The count
 * of limited coordinates outlives the writer in iselLastClamped.
 */
#include "exchange/IselAdiExportCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "exchange/HpglExport.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "ui/FileSelection.h"

namespace quor {

bool (*IselEscPressed)() = KernelEscPressed;

namespace {

constexpr std::size_t kIselBlockRecords = 5000;
constexpr i16 kIselFolderRecord = 11;
constexpr i32 kIselFolderSize = 256;
i32 iselLastClamped = 0;

i64 IselCoordValue(f64 mm) {
    const f64 v = mm / 0.01;
    // Infinity becomes 0 too, not the limit, because this test comes before the clamp.
    if (!std::isfinite(v)) return 0;
    // 12.34 mm gives 1234; 2500 mm would be 250000 and is held at 200000.
    return i64(std::nearbyint(std::clamp(v, -f64(kIselCoordLimit), f64(kIselCoordLimit))));
}

void IselRecord(TIselWriter& w, const TVectorRecord& r) {
    switch (r.kind) {
        case 10:
        case 11:
        case 12: {
            // A point that comes before any tool record gets tool 1, so a tool line precedes it.
            if (w.tool < 0) SelectIselTool(w, 1);
            // 3 is a move and 4 a draw; kind 12 is written as a draw like kind 10.
            std::string line = r.kind == 11 ? "3," : "4,";
            line += IselCoord(r.x, &w.clamped);
            line += ',';
            line += IselCoord(r.y, &w.clamped);
            IselOut(w, line);
            if (r.kind == 11 && w.moveTo != nullptr) w.moveTo(r.x, r.y);
            if (r.kind != 11 && w.drawTo != nullptr) w.drawTo(r.x, r.y);
            break;
        }
        case 128:
            // The layer number in x counts from 0 and tools from 1, so layer 0 selects tool 1. The
            // clamp keeps the cast to i16 in range.
            SelectIselTool(w, i16(std::clamp<f64>(std::isfinite(r.x) ? std::nearbyint(r.x) + 1 : 0, -32768, 32767)));
            break;
        case 157:
            SelectIselTool(
                w, i16(std::clamp<f64>(std::isfinite(r.value) ? std::nearbyint(r.value) : 0, -32768, 32767)));
            break;
        default:
            break;
    }
}

}  // namespace

std::string IselCoord(f64 mm, i32* clamped) {
    // Counts coordinates, not points: a point beyond the limit in both x and y adds 2.
    if (clamped != nullptr && std::isfinite(mm / 0.01) && std::fabs(mm / 0.01) > f64(kIselCoordLimit)) ++*clamped;
    return std::to_string(IselCoordValue(mm));
}

void FlushIselBuffer(TIselWriter& w) {
    if (w.buffer.empty()) return;
    if (w.sink != nullptr) {
        *w.sink += w.buffer;
    } else if (w.fileOpen && !w.failed) {
        w.file->Write(w.buffer.data(), i32(w.buffer.size()));
        if (w.file->Failed()) w.failed = true;
    } else {
        w.failed = true;
    }
    // Emptied even when the write failed; the failed flag then keeps the program from being
    // committed.
    w.buffer.clear();
}

void IselOut(TIselWriter& w, const std::string& text) {
    const std::string line = text + "\r\n";
    if (w.buffer.size() + line.size() >= kIselBufferSize) FlushIselBuffer(w);
    w.buffer += line;
}

void SelectIselTool(TIselWriter& w, i16 n) {
    if (n == w.tool) return;
    w.tool = n;
    IselOut(w, "5," + std::to_string(n).substr(0, 5) + ",0");
}

bool WriteIselRecords(TIselWriter& w, const TVectorRecord* records, std::size_t count) {
    IselOut(w, "3072,0,0");
    KernelProgressBeginPart(i32(std::min<std::size_t>(count, 0x7fffffff)));
    // Esc and write errors are tested once per block: a job of 12000 records is checked after
    // 5000, 10000 and 12000.
    for (std::size_t at = 0; at < count; at += kIselBlockRecords) {
        const std::size_t end = std::min(count, at + kIselBlockRecords);
        for (std::size_t k = at; k < end; ++k) IselRecord(w, records[k]);
        KernelProgressShow(i32(std::min<std::size_t>(end, 0x7fffffff)));
        if (IselEscPressed()) w.aborted = true;
        if (w.aborted || w.failed) break;
    }
    // A cut program must not look whole: no end line after Esc or a
    // failed write.
    if (w.aborted || w.failed) {
        ShowErrorNumber(u16(kMsgIselStopped));
        return false;
    }
    // This line may still sit in the buffer on return; the caller has to flush.
    IselOut(w, "2,0,0");
    return true;
}

bool WriteIselAdi(const std::string& jobFile, const std::string& outputName) {
    iselLastClamped = 0;
    if (outputName.empty()) return false;
    TIselWriter w;
    w.moveTo = ViewMoveTo;
    w.drawTo = ViewDrawTo;
    w.file = std::make_unique<AsideFile>(outputName, 1);
    if (!w.file->Open()) {
        ShowErrorNumber(u16(kMsgIselStopped));
        return false;
    }
    w.fileOpen = true;
    std::vector<TVectorRecord> job;
    bool whole = false;
    // An empty job skips the read and still gives a program of header and end line.
    if (CountVectorRecords(jobFile) == 0 || ReadWholeFile(jobFile, job)) {
        whole = WriteIselRecords(w, job.data(), job.size());
        FlushIselBuffer(w);
        // A failure that shows only in this last flush has had no message yet; earlier ones were
        // reported by WriteIselRecords.
        if (w.failed && whole) {
            ShowErrorNumber(u16(kMsgIselStopped));
            whole = false;
        }
    }
    // Only a whole program takes the name; after Esc or a failed write the
    // aside file goes and the chosen file keeps what it held.
    const bool committed = whole && !w.failed && w.file->Commit();
    if (whole && !w.failed && !committed) ShowErrorNumber(u16(kMsgIselStopped));
    w.file.reset();
    iselLastClamped = w.clamped;
    return committed;
}

bool ExportIselAdi(const std::string& jobFile) {
    ShortString<255> folder;
    ReadParamRecord(kIselFolderRecord, &folder, kIselFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".OUT", 0, 1, chosen);
    if (chosen.empty()) return false;
    folder = FileDirOf(chosen);
    WriteParamRecord(kIselFolderRecord, &folder, kIselFolderSize);
    const bool done = WriteIselAdi(jobFile, chosen);
    // Shown whether or not the export succeeded.
    if (iselLastClamped > 0) ShowInfo(MessageText(kMsgHpglClamped, -39) + " " + std::to_string(iselLastClamped));
    return done;
}

i32 LastIselClamped() { return iselLastClamped; }

}  // namespace quor
