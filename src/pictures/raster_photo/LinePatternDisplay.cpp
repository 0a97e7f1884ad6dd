/*
 * Builds the pattern afresh on each call, then either draws it record by record into the redrawn
 * view or hands it to WritePatternFile, with CamError telling the caller of a lack of memory.
 */
#include "pictures/raster_photo/LinePatternDisplay.h"

#include <vector>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/View.h"
#include "pictures/raster_photo/LinePattern.h"

namespace quor {

void WriteLinePattern(bool preview, const TRasterPhotoParams& params, std::string_view file, f32 xmax, f32 ymax) {
    RedrawDefault();
    std::vector<TVectorRecord> pattern;
    if (!BuildLinePattern(params, xmax, ymax, preview, pattern)) {
        ShowError(MessageText(kMsgLinePatternNoMemory, -39));
        CamError = 1;
        // The pattern is empty here, so the file is emptied too and cannot pass on an older
        // pattern.
        if (!preview) WritePatternFile(file, pattern);
        return;
    }
    if (!preview) {
        WritePatternFile(file, pattern);
        return;
    }
    SetDrawMode(kRopCopy, 14);
    for (const TVectorRecord& r : pattern) {
        if (r.kind == 11) ViewMoveTo(r.x, r.y);
        else ViewLineTo(r.x, r.y);
    }
}

}  // namespace quor
