#include "drawing/SelectionGroups.h"

#include "drawing/RecordBlocks.h"
#include "drawing/SelectionState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/VectorRecords.h"

namespace quor {

u8 SelectionGroupState() {
    if (FileRecordCount(kSelectionFile) <= 0) return 2;
    u8 state = 0;
    ReadRecordBlocks(kSelectionFile, 5000, 0, [&](const TVectorRecord* records, i32 n) {
        for (i32 i = 0; i < n; ++i)
            if (records[i].kind == 10 && +records[i].value <= -10000.0f) {
                state = 1;
                return false;
            }
        return true;
    });
    return state;
}

}  // namespace quor
