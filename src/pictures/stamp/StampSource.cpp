/*
 * Builds the source file of the stamp jobs from the current layer, leaves out unusable points,
 * refuses a source with records of a kind the jobs do not take, and measures what remains. The
 * outcome is passed on through the file, the extent and CamError, so callers look at CamError
 * before they go on.
 */
#include "pictures/stamp/StampSource.h"

#include <cmath>
#include <vector>

#include "drawing/RecordScans.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "pictures/stamp/StampPaths.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

// A point that is no number cannot be thinned, corrected or drawn: it is
// left out (its contour goes on from the point before).
void StampDropNonFinite(const std::string& name) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(name, recs)) {
        CorrIoState = 0;
        return;
    }
    std::vector<TVectorRecord> kept;
    kept.reserve(recs.size());
    bool dropped = false;
    for (const TVectorRecord& r : recs) {
        const bool point = r.kind == 10 || r.kind == 11 || r.kind == 12;
        // Finite coordinates beyond 1e7 in size are dropped too, while exactly 1e7 stays. Records
        // of other kinds are kept whatever their coordinates hold.
        if (point && (!std::isfinite(r.x) || !std::isfinite(r.y) || std::fabs(r.x) > 1e7f || std::fabs(r.y) > 1e7f)) {
            dropped = true;
            continue;
        }
        kept.push_back(r);
    }
    // The file is rewritten only when a point was dropped.
    if (dropped) WriteRecordsAside(name, i32(sizeof(TVectorRecord)), kept.data(), i64(kept.size()), false);
}

}  // namespace

bool StampSourcePresent() { return FileSizeByName(kStampSourceFile) >= i32(sizeof(TVectorRecord)); }

void LoadStampSource(TExtent2D& extent) {
    LayerWithTextsToFile(kStampSourceFile, i16(CurrentLayer));
    // An empty layer counts as an empty source; other errors stay set for the caller.
    if (CamError == ceNoData) CamError = 0;
    FreeFontCache();
    StampDropNonFinite(kStampSourceFile);
    if (ScanRecordKinds(kStampSourceFile, 11) != 0) {
        ShowInfo(MessageText(i16(kMsgStampPathData1), -39) + "\r\n" + MessageText(i16(kMsgStampPathData2), -39));
        CamError = ceCancelled;
    }
    FileExtentBusy(kStampSourceFile, true, extent);
}

}  // namespace quor
