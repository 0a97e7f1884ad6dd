/*
 * Imports an Illustrator file into one or more layers. ImportIllustrator asks for the file,
 * CheckNotPdf turns PDF documents away, and ReadIllustratorFile loads the text, checks its style
 * and runs it through a TAiReader. The reader's callbacks gather the paths in memory by layer, and
 * the layer files are written and drawn only after the whole text has been scanned. Messages for
 * write errors, reading errors and cut files come last, followed by the recount of the layers and
 * the zoom.
 */
#include "exchange/IllustratorImportCommand.h"

#include <map>
#include <string>
#include <vector>

#include "drawing/ViewCommands.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/IllustratorImport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "platform/PascalFile.h"
#include "shell/HelpWindow.h"
#include "ui/FileSelection.h"

namespace quor {

void (*IllustratorHelp)(i16 entry) = ShowHelpResetRequest;

namespace {

constexpr TParamRecord kAiFolderRecord = 50;
constexpr i32 kAiFolderSize = 256;
constexpr u8 kAiFileKind = 9;  // EPS and AI files
constexpr i32 kAiBlock = 5000;
constexpr u16 kMsgAiNotOpened = 2041, kMsgAiPdf1 = 3142, kMsgAiPdf2 = 4073, kMsgAiPdf3 = 4074;
constexpr u16 kMsgAiNoData = 42, kMsgAiStack = 763, kMsgAiNumber = 58, kMsgAiWriteError = 8;
constexpr u16 kMsgAiNotIllustrator = 6891;  // "not an Illustrator-style file"

// The whole file in blocks; false when it cannot be opened. A read error
// ends the text there and is logged.
bool ReadAiBytes(const std::string& fileName, std::string& text) {
    TFile f;
    sys::Assign(f, fileName);
    sys::Reset(f, 1);
    // Reading IOResult also clears it, so each file step is checked before the next one starts.
    if (IOResult() != 0 || !f.IsOpen()) return false;
    std::vector<char> block(kAiBlock);
    for (;;) {
        i64 done = 0;
        sys::BlockRead(f, block.data(), kAiBlock, &done);
        const i32 error = IOResult();
        if (error != 0) {
            LogCommand(0, "IOResult " + std::to_string(error) + " " + fileName);
            // The text read so far is kept and the function still returns true.
            break;
        }
        if (done <= 0) break;
        text.append(block.data(), std::size_t(done));
        // A block that is not full is the last one, which saves a further read.
        if (done < kAiBlock) break;
    }
    sys::Close(f);
    (void)IOResult();
    return true;
}

}  // namespace

bool CheckNotPdf(const std::string& fileName) {
    TFile f;
    sys::Assign(f, fileName);
    sys::Reset(f, 1);
    if (IOResult() != 0 || !f.IsOpen()) {
        ShowInfo(MessageText(kMsgAiNotOpened, -kMessageTextLength));
        return false;
    }
    char head[8] = {};
    i64 done = 0;
    sys::BlockRead(f, head, 8, &done);
    (void)IOResult();
    sys::Close(f);
    (void)IOResult();
    // Built from the byte count because head has no terminating zero when all 8 bytes are filled,
    // as with "%PDF-1.4". A file shorter than four bytes cannot match and passes.
    const std::string first(head, std::size_t(done > 0 ? done : 0));
    if (first.compare(0, 4, "%PDF") != 0) return true;
    ShowInfo(first + "\r\n" + MessageText(kMsgAiPdf1, -kMessageTextLength) + "\r\n" +
             MessageText(kMsgAiPdf2, -kMessageTextLength) + "\r\n" + MessageText(kMsgAiPdf3, -kMessageTextLength));
    return false;
}

i16 ReadIllustratorFile(const std::string& fileName, const std::string& layerFile, i16 curveSegments) {
    HideMouseCursor();
    CamError = 0;
    std::string text;
    if (!ReadAiBytes(fileName, text)) {
        ShowInfo(MessageText(kMsgAiNotOpened, -kMessageTextLength));
        return kAiEnded;
    }
    if (!IsIllustratorStyle(text)) {
        ShowInfo(MessageText(kMsgAiNotIllustrator, -kMessageTextLength));
        // The return value is kAiEnded here as after a normal reading, so CamError is what tells
        // the refusal.
        CamError = 1;
        return kAiEnded;
    }
    // The paths by layer in the order they came; the first is layerFile.
    struct Layer {
        int number;
        std::vector<TVectorRecord> records;
    };
    // The first entry carries the current layer's number for colour and counting on, while its
    // records go to layerFile.
    std::vector<Layer> layers{{CurrentLayer, {}}};
    i64 total = 0, atChange = 0;
    TAiReader reader;
    reader.curveSegments = curveSegments;
    reader.paint = [&](const std::vector<TVectorRecord>& path) {
        // Copied, because the reader empties its path right after this call.
        layers.back().records.insert(layers.back().records.end(), path.begin(), path.end());
        total += i64(path.size());
    };
    reader.layerEnd = [&] {
        // A layer end with no records since the last change does not move on, so empty layers in
        // the file use up no layer here.
        if (total == atChange) return;
        atChange = total;
        int next = layers.back().number + 1;
        // Counts on past the last layer to 0: with LayerCount 15, layer 15 is followed by 0.
        if (next > LayerCount) next = 0;
        layers.push_back({next, {}});
    };
    ProgressBegin(20);
    i64 lines = 0;
    ForEachAiLine(text, [&](std::string_view line) {
        // After "%%Trailer" or an error the remaining lines are passed over and not counted, so
        // lines tells how far the reading came.
        if (reader.end != kAiRunning) return;
        ++lines;
        ProgressTick();
        reader.Line(line);
    });
    if (reader.end == kAiRunning) reader.end = kAiEnded;

    bool written = true;
    // Runs whatever the end state is: paths painted before a stack or number error are still
    // written. The first failed write stops the loop, and layers written before it stay.
    for (std::size_t k = 0; k < layers.size() && written; ++k) {
        const Layer& l = layers[k];
        // The layer opened by a final layer end is often empty; no file is created for it.
        if (l.records.empty()) continue;
        const std::string target = k == 0 ? layerFile : LayerTmpName(l.number);
        if (!sys::FileExists(target)) CreateEmptyFile(target);
        written = WriteRecordsAside(target, i32(sizeof(TVectorRecord)), l.records.data(), i64(l.records.size()), true);
        SetDrawMode(kRopCopy, LayerColor(i16(l.number)));
        for (const TVectorRecord& r : l.records) ViewDrawRecord(r);
    }
    // A write error takes precedence and hides a reading error of the same run.
    if (!written) {
        ShowErrorNumber(kMsgAiWriteError);
        CamError = 1;
    } else if ((reader.end == kAiEnded && total == 0) || reader.end == kAiStackError ||
               reader.end == kAiNumberError) {
        ShowErrorNumber(reader.end == kAiStackError ? kMsgAiStack
                                                    : reader.end == kAiNumberError ? kMsgAiNumber : kMsgAiNoData);
        IllustratorHelp(kIllustratorImportCommand);
        CamError = 1;
    } else if (!reader.endMark) {
        // Cut short: the paths read are kept.
        ShowFileCutNotice(fileName, lines, TCutAt::Line);
    }
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    return reader.end;
}

void ImportIllustrator(const std::string& layerFile) {
    ShortString<255> folder;
    ReadParamRecord(kAiFolderRecord, &folder, kAiFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".EPS", kAiFileKind, 0, chosen);
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    WriteParamRecord(kAiFolderRecord, &folder, kAiFolderSize);
    // Checked after the folder is stored, so the dialog opens there next time even when the file
    // was refused.
    if (!CheckNotPdf(chosen)) return;
    ReadIllustratorFile(chosen, layerFile.empty() ? CurrentLayerFile() : layerFile, i16(CurveSteps));
}

}  // namespace quor
