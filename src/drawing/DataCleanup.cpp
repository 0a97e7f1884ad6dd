#include "drawing/DataCleanup.h"

#include "drawing/RecordBlocks.h"
#include "drawing/UndoStore.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "platform/Cp1252.h"

namespace quor {

namespace {

constexpr i32 kDataCleanupBlock = 1000;

bool DataCleanupIsPathRecord(u8 k) { return k == 1 || k == 5 || k == 6 || k == 7 || k == 9 || (k >= 150 && k <= 157); }

}  // namespace

bool IsCurrentLayerFile(const std::string& file) {
    return Cp1252UpperStr(FullPathName(file)) == Cp1252UpperStr(FullPathName(CurrentLayerFile()));
}

bool StripPathRecords(const std::string& file) {
    if (IsCurrentLayerFile(file)) SaveUndoState(kUndoCurrentLayer);
    return CompactRecordBlocks(file, kDataCleanupBlock,
                               [](const TVectorRecord& r) { return !DataCleanupIsPathRecord(r.kind); });
}

namespace {

// Points become lines with value 0; with allLines every line record gets
// the value 0 as well.
bool DataCleanupFlatten(const std::string& file, bool allLines) {
    if (IsCurrentLayerFile(file)) SaveUndoState(kUndoCurrentLayer);
    return RewriteRecordBlocks(file, kDataCleanupBlock, [allLines](TVectorRecord* r, i32 n) {
        bool changed = false;
        for (i32 i = 0; i < n; ++i) {
            const bool point = r[i].kind == 12;
            if (!point && !(allLines && r[i].kind == 10 && r[i].value != 0.0f)) continue;
            r[i].kind = 10;
            r[i].value = 0.0f;
            changed = true;
        }
        return changed ? TBlockEdit::Changed : TBlockEdit::Unchanged;
    });
}

}  // namespace

bool Flatten3DRecords(const std::string& file) { return DataCleanupFlatten(file, false); }

bool FlattenLineRecords(const std::string& file) { return DataCleanupFlatten(file, true); }

}  // namespace quor
