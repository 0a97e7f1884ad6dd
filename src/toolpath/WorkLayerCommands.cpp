#include "toolpath/WorkLayerCommands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewDraw.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CrossingMarksRecord.h"
#include "toolpath/WorkLayerFiles.h"

namespace quor {

namespace {

constexpr i16 kShortPieceMarkColour = 13;

}  // namespace

void CheckShortPieces() {
    TCrossingMarks marks;
    ReadParamRecord(kCrossingMarksRecord, &marks, i32(sizeof marks));
    marks.count = i16(std::clamp<int>(marks.count, 0, kMaxCrossingMarks));
    bool penSet = false;
    for (int n = 0; n < 10; ++n) {
        const std::string name = WLayerTmpName(n);
        if (!FileExistsWild(name) || FileRecordCount(name) <= kWorkLayerHeaderRecords) continue;
        std::vector<TVectorRecord> recs = ReadWholeFile(name);
        const std::size_t before = recs.size();
        const std::vector<TQ2RRecord> starts = RemoveLooseShortPieces(recs);
        if (starts.empty()) continue;
        for (const TQ2RRecord& s : starts) {
            if (marks.count >= kMaxCrossingMarks) break;
            marks.x[marks.count] = s.x;
            marks.y[marks.count] = s.y;
            ++marks.count;
            if (!penSet) {
                SetDrawMode(kRopCopy, kShortPieceMarkColour);
                penSet = true;
            }
            DrawPointMark(1, s.x, s.y);
        }
        if (recs.size() != before) WriteWorkLayerRecords(n, recs.data(), i32(recs.size()));
    }
    WriteParamRecord(kCrossingMarksRecord, &marks, i32(sizeof marks));
}

}  // namespace quor
