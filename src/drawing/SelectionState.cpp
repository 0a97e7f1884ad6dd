#include "drawing/SelectionState.h"

#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"

namespace quor {

u8 SelectionPresent = 0;

namespace {

constexpr i64 kRecordBytes = i64(sizeof(TVectorRecord));

// Cuts a file back to the length it had.
void CutBack(const std::string& file, i64 bytes) {
    if (!FileExistsStr(file) || FileSizeOf(file) <= bytes) return;
    TFile f;
    Assign(f, file);
    Reset(f, 1, 2);
    if (!f.IsOpen()) return;
    Seek(f, i32(bytes));
    Truncate(f);
    Close(f);
}

}  // namespace

bool AppendSelectionInto(const std::string& file, i16 colour) {
    // Without a selection file there is nothing that could be lost.
    if (!FileExistsStr(kSelectionFile)) return true;
    const i64 before = FileSizeOf(file);
    if (TransferVectorFile(kSelectionFile, file, kTransferDraw, colour)) return true;
    CutBack(file, before);
    return false;
}

void CommandWorkFile(std::string& name) {
    if (SelectionPresent && FileSizeOf(kSelectionFile) >= kRecordBytes) {
        name = kSelectionFile;
        return;
    }
    const std::string layer = CurrentLayerFile();
    if (FileSizeOf(layer) >= 2 * kRecordBytes) {
        name = layer;
        return;
    }
    ShowErrorNumber(kMsgNoData);
    name.clear();
}

void InitSelectionState() { SelectionPresent = 0; }

}  // namespace quor
