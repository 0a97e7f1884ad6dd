/*
 * Runs the export and import of CADD macro files: it asks for a file name, moves the data between
 * files and the converters, and shows progress, drawing and messages. An export reads the job in
 * blocks through the shared vector buffer, passes each record to a TMcrWriter and collects the
 * text in a TMcrOut, whose file takes the chosen name only on Commit. An import loads the whole
 * text first, converts it, and appends the records to a layer file. The folder of the last choice
 * is remembered separately for each direction.
 */
#include "exchange/CaddMcrCommands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drawing/ViewCommands.h"
#include "exchange/CaddMcr.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/PascalFile.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr TParamRecord kMcrExportFolderRecord = 11, kMcrImportFolderRecord = 50;
// This many bytes are read into and written from the folder string directly, so it must match the
// size of ShortString<255>.
constexpr i32 kMcrFolderSize = 256;
constexpr u16 kMsgMcrNotOpened = 2041, kMsgMcrWriteError = 8, kMsgMcrAbort = 29, kMsgMcrNumber = 58;
constexpr u8 kMcrEscKey = 27;

bool McrAskAbort() {
    // KeyPressed is asked first so that ReadKey is not called without a waiting key. A key other
    // than Esc is used up and the export goes on.
    if (!KeyPressed() || ReadKey() != kMcrEscKey) return false;
    ShowErrorNumber(kMsgMcrAbort);
    return AskYesNoKey();
}

// The MCR output through its 5000-byte buffer, written beside the chosen
// name until it is whole.
struct TMcrOut {
    explicit TMcrOut(const std::string& name) : file(name, 1) {}
    AsideFile file;
    std::string buffer;
    bool writeError = false;
    void Flush() {
        // After the first failure further text is dropped quietly; the caller checks writeError
        // and shows the message once.
        if (buffer.empty() || writeError) return;
        file.Write(buffer.data(), i32(buffer.size()));
        if (file.Failed()) writeError = true;
        buffer.clear();
    }
    void Put(const std::string& lines) {
        if (lines.empty() || writeError) return;
        // Flushes before the text would fill the buffer: with 4990 bytes held, 10 more cause a
        // write first. The rest stays in memory until Flush is called.
        if (!(i32(buffer.size()) < kMcrBufferSize - i32(lines.size()))) Flush();
        buffer += lines;
    }
};

}  // namespace

bool (*McrExportAborted)() = McrAskAbort;

bool WriteCaddMcrFile(const std::string& output, const std::string& vectorFile) {
    i32 ch = 0;
    OpenChannel(vectorFile, 1, ch, 0);
    if (ch == 0) return false;
    auto out = std::make_unique<TMcrOut>(output);
    if (!out->file.Open()) {
        CloseChannel(ch);
        ShowErrorNumber(kMsgMcrWriteError);
        return false;
    }
    // The buffer is global. It is set up and released here only if nobody had it before, since
    // releasing a caller's buffer would leave that caller without it.
    const bool ownBuffers = VectorBuf13 == nullptr;
    if (ownBuffers) VectorBuffers(1, true);
    TMcrWriter writer;
    out->Put(writer.Opening());
    const i32 total = FileRecordCount(vectorFile);
    ProgressBegin(std::max(total, 1));
    SetDrawMode(kRopCopy, CurrentLayerColor());
    bool aborted = false;
    i32 read = 0;
    for (;;) {
        i32 n = 0;
        ReadChannel(ch, kMcrReadBlock, n);
        if (IOResult() != 0 || n < 0) n = 0;
        for (i32 i = 0; i < n && !out->writeError; ++i) {
            const TVectorRecord& r = VectorBuf13[i];
            out->Put(writer.Record(r));
            if (r.kind == 10 || r.kind == 11 || r.kind == 12) ViewDrawRecord(r);
        }
        read += n;
        ProgressBar(read);
        // A block that is not full marks the end of the job. The abort question therefore comes
        // only after full blocks: a job of 12,000 records can be stopped after 5,000 and after
        // 10,000.
        if (n < kMcrReadBlock || out->writeError) break;
        if (McrExportAborted()) {
            aborted = true;
            break;
        }
    }
    if (!out->writeError) out->Put(writer.Closing());
    // The tail of the text is still in the buffer, so this must come before Commit, and writeError
    // must be looked at again afterwards.
    out->Flush();
    CloseChannel(ch);
    if (ownBuffers) VectorBuffers(1, false);
    // Only a whole file takes the name: after a write error or Esc the
    // aside file goes and the chosen file keeps what it held.
    if (aborted && !out->writeError) return false;
    if (out->writeError || !out->file.Commit()) {
        ShowErrorNumber(kMsgMcrWriteError);
        return false;
    }
    return true;
}

bool ExportCaddMcr(const std::string& jobFile) {
    if (FileRecordCount(jobFile) < 2) return false;
    ShortString<255> folder;
    ReadParamRecord(kMcrExportFolderRecord, &folder, kMcrFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".MCR", 0, 1, chosen);
    if (chosen.empty()) return false;
    // The folder is stored as soon as a name is chosen, whether or not the export then succeeds.
    folder = FileDirOf(chosen);
    WriteParamRecord(kMcrExportFolderRecord, &folder, kMcrFolderSize);
    return WriteCaddMcrFile(chosen, jobFile);
}

bool ReadMcrFile(const std::string& mcrFile, const std::string& layerFile) {
    HideMouseCursor();
    TFile f;
    sys::Assign(f, mcrFile);
    sys::Reset(f, 1);
    if (IOResult() != 0 || !f.IsOpen()) {
        ShowInfo(MessageText(kMsgMcrNotOpened, -kMessageTextLength));
        return false;
    }
    // At least 1, so that the progress range is not empty for an empty file.
    const i64 size = std::max<i64>(1, sys::FileSize(f));
    (void)IOResult();
    ProgressBegin(i32(std::min<i64>(size, 0x7fffffff)));
    std::string text;
    std::vector<char> block(kMcrReadBlock);
    for (;;) {
        i64 done = 0;
        sys::BlockRead(f, block.data(), kMcrReadBlock, &done);
        if (IOResult() != 0 || done <= 0) break;
        // The text is gathered whole before it is converted, because a command can run over up to
        // three lines and a block may end anywhere within them.
        text.append(block.data(), std::size_t(done));
        ProgressBar(i32(std::min<i64>(i64(text.size()), 0x7fffffff)));
        if (done < kMcrReadBlock) break;
    }
    sys::Close(f);
    (void)IOResult();
    const TMcrRead r = ReadMcrText(text, ScreenResolution());
    SetDrawMode(kRopCopy, CurrentLayerColor());
    for (const TVectorRecord& rec : r.records) ViewDrawRecord(rec);
    bool ok = true;
    // Records read before a number error are still drawn and appended; the error is reported
    // afterwards and makes the result false. A missing number also ends the reading, but gives no
    // message and leaves the result as it is.
    if (!r.records.empty()) {
        // The layer file is created first if it does not exist, so there is a file to append to.
        if (!sys::FileExists(layerFile)) CreateEmptyFile(layerFile);
        ok = WriteRecordsAside(layerFile, i32(sizeof(TVectorRecord)), r.records.data(), i64(r.records.size()), true);
        if (!ok) ShowErrorNumber(kMsgMcrWriteError);
    }
    if (r.end == kMcrNumberError) {
        ShowErrorNumber(kMsgMcrNumber);
        ok = false;
    }
    // The counts and the extents are brought up to date only after the layer file has been
    // written.
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    return ok;
}

void ImportMcr(const std::string& layerFile) {
    ShortString<255> folder;
    ReadParamRecord(kMcrImportFolderRecord, &folder, kMcrFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".MCR", 0, 0, chosen);
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    WriteParamRecord(kMcrImportFolderRecord, &folder, kMcrFolderSize);
    // An empty layerFile means the current layer. The result is not needed, as ReadMcrFile shows
    // its own messages.
    ReadMcrFile(chosen, layerFile.empty() ? CurrentLayerFile() : layerFile);
}

}  // namespace quor
