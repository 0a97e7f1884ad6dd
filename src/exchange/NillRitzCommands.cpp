/*
 * Connects the file dialogs, parameter records and work files to the LOG format code. On import,
 * text lines pass through a TNillRitzReader, whose records are drawn and gathered into blocks
 * appended to the target. On export, the job is first arc-fitted into a work file when a tolerance
 * is set, then its records pass through a TNillRitzWriter and a text buffer into the chosen file.
 * The last, partly filled block or buffer has to be written out separately before the files are
 * closed.
 */
#include "exchange/NillRitzCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/VectorExtents.h"
#include "drawing/ViewCommands.h"
#include "exchange/ExchangeServices.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/NillRitzLog.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CorrFiles.h"
#include "ui/FileSelection.h"
#include "ui/NumberFields.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// A ShortString<255> with its length byte takes 256 bytes.
constexpr i32 kNillRitzFolderSize = 256;
constexpr u16 kMsgNillRitzWriteError = 8;
constexpr i16 kNillRitzArcRecord = 0;
constexpr i32 kNillRitzArcToleranceAt = 27;
constexpr i32 kNillRitzArcRecordSize = 165;
constexpr f32 kNillRitzArcMaxRadius = 10000.0f;
constexpr std::size_t kNillRitzOutBuffer = 5000;
constexpr int kNillRitzNoticeBack = 261, kNillRitzNoticeText = 12;
constexpr i32 kNillRitzNoticePause = 50;

// Starts the dialog in the folder kept in the parameter record and stores the chosen file's folder
// there. A cancelled dialog gives an empty string and leaves the record as it was.
std::string NillRitzChoose(i16 record, TFileDialogMode mode) {
    ShortString<255> folder;
    ReadParamRecord(record, &folder, kNillRitzFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), kNillRitzExtension, 0, mode, chosen);
    if (chosen.empty()) return chosen;
    folder = FileDirOf(chosen);
    WriteParamRecord(record, &folder, kNillRitzFolderSize);
    return chosen;
}

// A line the reader could not take: the line in the first row of the
// prompt strip, what was wrong in the second, the signal, a short pause.
void NillRitzNotice(TNillRitzNotice kind, std::string_view token, std::string_view rest) {
    ShowInfoLine(1, std::string(token) + " " + std::string(rest), kNillRitzNoticeBack, kNillRitzNoticeText);
    const u16 msg = kind == TNillRitzNotice::UnknownKeyword ? kMsgNillRitzUnknown : kMsgNillRitzUnreadable;
    ShowInfoLine(2, MessageText(i16(msg), -39), kNillRitzNoticeBack, kNillRitzNoticeText);
    BeepBySetting();
    Delay(kNillRitzNoticePause);
}

// The records of one import, written to the target in blocks.
struct TNillRitzOutput {
    i32 channel = 0;
    std::vector<TVectorRecord> block;
    bool failed = false;
    // After the first short write nothing more is written, but the block is still emptied, so
    // reading and drawing can go on without it growing.
    void Flush() {
        if (block.empty()) return;
        if (!failed && ChannelBlockWrite(channel, block.data(), i32(block.size())) != i32(block.size())) failed = true;
        block.clear();
    }
    void Add(const TVectorRecord& r) {
        // Flushing before the push keeps the block within kChannelBlock records.
        if (block.size() >= std::size_t(kChannelBlock)) Flush();
        block.push_back(r);
        ViewDrawRecord(r);
    }
};

}  // namespace

std::string NillRitzExportInput(const std::string& jobFile) {
    std::array<u8, kNillRitzArcRecordSize> rec{};
    ReadParamRecord(kNillRitzArcRecord, rec.data(), i32(rec.size()));
    f32 tolerance = 0;
    // The tolerance lies at bytes 27 to 30, off any 4-byte boundary, so it is copied out instead
    // of being read through a pointer.
    std::memcpy(&tolerance, rec.data() + kNillRitzArcToleranceAt, 4);
    // The negated comparison also sends a NaN to the unfitted job.
    if (!(tolerance > 0) || !std::isfinite(tolerance)) return jobFile;
    const std::string fitted = WorkDir + kNillRitzFittedJob;
    CreateEmptyFile(fitted);
    // Cleared so that an error left by an earlier command is not taken for a failed fitting.
    CamError = 0;
    ExchangeServices.reduceAndFitArcs(jobFile, fitted, 0, kNillRitzArcMaxRadius, tolerance, f32(kTwoPi));
    if (CamError > 0) return std::string();
    return CountVectorRecords(fitted) > 0 ? fitted : jobFile;
}

bool ReadNillRitzLog(const std::string& source, const std::string& target) {
    const i64 size = FileSizeOf(source);
    TTextFile in;
    Assign(in, source);
    if (!ResetTX(in)) return false;
    KernelProgressBeginPart(i32(std::clamp<i64>(size, 1, 0x7FFFFFFF)));
    HideMouseCursor();
    TNillRitzOutput out;
    if (!sys::FileExists(target)) CreateEmptyFile(target);
    OpenChannel(target, 1, out.channel, 2);
    if (out.channel == 0) {
        Close(in);
        return false;
    }
    // New records go behind those the target already holds.
    SeekChannelEnd(out.channel);
    SetDrawMode(kRopCopy, CurrentLayerColor());
    TNillRitzReader reader(CurrentLayerColor(), [&](const TVectorRecord& r) { out.Add(r); }, NillRitzNotice);
    i64 bytesRead = 0;
    TNillRitzSource lines;
    lines.atEnd = [&] { return Eof(in); };
    lines.read = [&](std::string& line) {
        ReadLn(in, line, kNillRitzLineMax);
        // Two bytes are added for the line end, which is not part of the line, so that the
        // progress keeps pace with the file size.
        bytesRead += i64(line.size()) + 2;
        KernelProgressShow(i32(std::min<i64>(bytesRead, 0x7FFFFFFF)));
    };
    lines.stop = [] { return KernelEscPressed(); };
    const TNillRitzEnd end = RunNillRitzReader(reader, lines);
    out.Flush();
    CloseChannel(out.channel);
    Close(in);
    if (end == TNillRitzEnd::ScaleRefused) {
        ShowErrorNumber(kMsgNillRitzScale);
        return false;
    }
    if (out.failed) ShowErrorNumber(kMsgNillRitzWriteError);
    // An import stopped with Escape also returns false, though the records read up to then stay in
    // the target.
    return !out.failed && end == TNillRitzEnd::Whole;
}

void ImportNillRitzFile() {
    const std::string chosen = NillRitzChoose(kNillRitzImportFolderRecord, 0);
    if (chosen.empty()) return;
    ReadNillRitzLog(chosen, CurrentLayerFile());
    // Done whatever the reader returned, because a stopped import may have added records too.
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
}

bool WriteNillRitzLog(const std::string& source, const std::string& target, const TExtent3D& extent) {
    const i32 total = CountVectorRecords(source);
    KernelProgressBeginPart(std::max<i32>(total, 1));
    WorkFile in(source, i32(sizeof(TVectorRecord)), CorrIoFamily::Guarded);
    AsideFile out(target, 1);
    if (!in.Reset() || !out.Open()) {
        ShowErrorNumber(kMsgNillRitzWriteError);
        return false;
    }
    TNillRitzWriter writer;
    std::string buffer, lines;
    // Empties the text it has taken: the writer's methods append to it, so lines left in it would
    // be written again with the next record.
    const auto put = [&](std::string& text) {
        if (buffer.size() + text.size() > kNillRitzOutBuffer && !buffer.empty()) {
            out.Write(buffer.data(), i32(buffer.size()));
            buffer.clear();
        }
        buffer += text;
        text.clear();
    };
    writer.Header(extent, MessageTextOr(i16(kMsgNillRitzNotice), "Nill & Ritz"), lines);
    put(lines);
    std::vector<TVectorRecord> block(static_cast<std::size_t>(kRecordBlock));
    i32 done = 0;
    for (;;) {
        const i32 got = in.BlockRead(block.data(), kRecordBlock);
        for (i32 k = 0; k < std::max(got, 0); ++k) {
            writer.Record(block[std::size_t(k)], lines);
            put(lines);
        }
        done += std::max(got, 0);
        KernelProgressShow(done);
        // A short, empty or failed read ends the loop. When the count is an exact multiple of
        // kRecordBlock, one more read that returns nothing is needed.
        if (got < kRecordBlock || out.Failed()) break;
    }
    writer.Finish(lines);
    put(lines);
    if (!buffer.empty()) out.Write(buffer.data(), i32(buffer.size()));
    in.Close();
    if (!out.Commit()) {
        ShowErrorNumber(kMsgNillRitzWriteError);
        return false;
    }
    return true;
}

bool ExportNillRitzFile(const std::string& jobFile) {
    const std::string chosen = NillRitzChoose(kNillRitzExportFolderRecord, 1);
    if (chosen.empty()) return false;
    TExtent3D extent{};
    // Measured on the job itself, so the SIZE line does not depend on the arc fitting.
    FileExtent3D(jobFile, true, extent);
    const std::string input = NillRitzExportInput(jobFile);
    if (input.empty()) return false;
    return WriteNillRitzLog(input, chosen, extent);
}

}  // namespace quor
