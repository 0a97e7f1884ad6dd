#include "drawing/DrillMarkCommands.h"

#include <vector>

#include "drawing/DrillInsetsDialog.h"
#include "drawing/DrillMarks.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

void AppendDrillMarks(const std::vector<TVectorRecord>& marks) {
    WriteRecordsAside(LayerTmpName(CurrentLayer), i32(sizeof(TVectorRecord)), marks.data(), i64(marks.size()), true);
    CountCurrentLayerRecords();
    RedrawScreen(2);
}

}  // namespace

void CentreDrillMark() {
    SaveUndoState(kUndoCurrentLayer);
    AppendDrillMarks(CentreMarkRecords(LayoutLimits));
}

void CornerDrillMarks(bool withEdgeMiddles) {
    f32 dx = 0.0f, dy = 0.0f;
    if (!AskDrillInsets(dx, dy)) return;
    SaveUndoState(kUndoCurrentLayer);
    AppendDrillMarks(CornerMarkRecords(LayoutLimits, dx, dy, withEdgeMiddles));
}

}  // namespace quor
