/*
 * Runs the ASCII record export and import around the file dialog and the work files. Export may
 * first pass the job through arc fitting into a scratch file, then streams it block by block
 * through the line writer. Import parses the whole text, stores the records in one scratch file,
 * flattens their curves into a second and transfers that to the target. The fitted job and the
 * first import scratch share one file name in WorkDir, so the two directions must not run at the
 * same time.
 */
#include "exchange/AsciiExchangeCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/VectorFlattening.h"
#include "drawing/ViewCommands.h"
#include "exchange/AsciiExchange.h"
#include "exchange/ExchangeServices.h"
#include "exchange/ExchangeTextFiles.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CorrFiles.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr i32 kAsciiFolderSize = 256;
constexpr u16 kMsgAsciiWriteError = 8;
constexpr u16 kMsgAsciiImportFailed = 28;
constexpr i16 kAsciiArcRecord = 0;
constexpr i32 kAsciiArcToleranceAt = 27;
constexpr f32 kAsciiArcMaxRadius = 10000.0f;
constexpr std::size_t kAsciiOutBuffer = 3000;

std::string AsciiChoose(i16 record, u8 mode) {
    ShortString<255> folder;
    ReadParamRecord(record, &folder, kAsciiFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), kAsciiExtension, 0, mode, chosen);
    if (chosen.empty()) return chosen;
    folder = FileDirOf(chosen);
    WriteParamRecord(record, &folder, kAsciiFolderSize);
    return chosen;
}

// The job itself, or its arc-fitted copy when the tolerance asks for one;
// empty when the fitting failed or was cancelled (its error stays pending).
std::string AsciiInputOf(const std::string& jobFile) {
    // Only as much of the record is read as the tolerance needs: offset 27 plus 4 bytes, 31 in
    // all.
    std::array<u8, kAsciiArcToleranceAt + 4> rec{};
    ReadParamRecord(kAsciiArcRecord, rec.data(), i32(rec.size()));
    f32 tolerance = 0;
    // Copied bytewise because offset 27 is not aligned for a float.
    std::memcpy(&tolerance, rec.data() + kAsciiArcToleranceAt, 4);
    // The negated comparison also catches a NaN; together with the infinity test, odd bytes in the
    // record mean no fitting instead of a wild tolerance.
    if (!(tolerance > 0) || !std::isfinite(tolerance)) return jobFile;
    const std::string fitted = WorkDir + kAsciiFittedJob;
    CreateEmptyFile(fitted);
    // The error number is shared state, so it is cleared first; a value left by an earlier step
    // would otherwise look like a failed fitting.
    CamError = 0;
    ExchangeServices.reduceAndFitArcs(jobFile, fitted, 0, kAsciiArcMaxRadius, tolerance, f32(kTwoPi));
    if (CamError > 0) return std::string();
    // A fitting that ends without error but yields no records falls back to the job itself.
    return CountVectorRecords(fitted) > 0 ? fitted : jobFile;
}

}  // namespace

bool WriteAsciiFile(const std::string& jobFile, const std::string& textFile) {
    const std::string input = AsciiInputOf(jobFile);
    if (input.empty()) return false;
    const i32 total = CountVectorRecords(input);
    // At least 1, so an empty job does not start a progress part of length zero.
    KernelProgressBeginPart(std::max<i32>(total, 1));
    WorkFile in(input, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
    AsideFile out(textFile, 1);
    if (!in.Reset() || !out.Open()) {
        ShowErrorNumber(kMsgAsciiWriteError);
        return false;
    }
    std::vector<TVectorRecord> block(static_cast<std::size_t>(kRecordBlock));
    TAsciiWriter writer;
    std::string buffer;
    i32 done = 0;
    for (;;) {
        const i32 got = in.BlockRead(block.data(), kRecordBlock);
        // A negative count from a failed read is taken as zero records.
        for (i32 k = 0; k < std::max(got, 0); ++k) {
            writer.Take(block[std::size_t(k)], buffer);
            if (buffer.size() >= kAsciiOutBuffer) {
                out.Write(buffer.data(), i32(buffer.size()));
                buffer.clear();
            }
        }
        done += std::max(got, 0);
        KernelProgressShow(done);
        // A block that is not full is the last one. A failed output also ends the loop early, and
        // the answer is then left to Commit.
        if (got < kRecordBlock || out.Failed()) break;
    }
    // Done once after the last block and not per block, since the two halves of a name can fall
    // into neighbouring blocks.
    writer.Finish(buffer);
    if (!buffer.empty()) out.Write(buffer.data(), i32(buffer.size()));
    in.Close();
    if (!out.Commit()) {
        ShowErrorNumber(kMsgAsciiWriteError);
        return false;
    }
    return true;
}

bool ExportAscii(const std::string& jobFile) {
    if (CountVectorRecords(jobFile) < 2) return false;
    const std::string chosen = AsciiChoose(kAsciiExportFolderRecord, 1);
    if (chosen.empty()) return false;
    return WriteAsciiFile(jobFile, chosen);
}

bool ReadAsciiFile(const std::string& textFile, const std::string& target) {
    HideMouseCursor();
    const std::string scratch = WorkDir + kAsciiReadScratch, flat = WorkDir + kAsciiFlatScratch;
    // Emptied before the text is read, so a failed read does not leave the records of an earlier
    // run in it.
    CreateEmptyFile(scratch);
    std::string text;
    if (!ReadExchangeTextFile(textFile, text)) return false;
    std::vector<TVectorRecord> records;
    i32 skipped = 0;
    ReadAsciiText(text, records, skipped);
    text.clear();
    if (!WriteRecordsAside(scratch, i32(sizeof(TVectorRecord)), records.data(), i64(records.size()), false)) {
        ShowErrorNumber(kMsgAsciiImportFailed);
        return false;
    }
    const i16 colour = CurrentLayerColor();
    // The transfer runs only after a successful flattening, so a failed one appends nothing to the
    // target.
    bool ok = FlattenCurves(scratch, flat, colour, 0) &&
              TransferVectorFile(flat, target, kTransferDropHeader, colour);
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    return ok;
}

void ImportAscii(const std::string& target) {
    const std::string chosen = AsciiChoose(kAsciiImportFolderRecord, 0);
    if (!chosen.empty()) ReadAsciiFile(chosen, target.empty() ? CurrentLayerFile() : target);
}

}  // namespace quor
