#include "drawing/PathDepthMarkCommands.h"

#include <string>
#include <vector>

#include "drawing/PathDepthMarks.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr f32 kDepthMarkTolerance = 0.001f;
constexpr i16 kPathDepthMarkColour = 13;
constexpr i16 kDepthLevelCaption = 241;
constexpr const char* kDepthMarkSelection = "VekAR1.TMP";

void DrawDepthSegments(const std::vector<TPathDepthSegment>& segments) {
    HideMouseCursor();
    SetDrawMode(kRopCopy, kPathDepthMarkColour);
    for (const TPathDepthSegment& s : segments) {
        ViewMoveTo(s.x0, s.y0);
        ViewLineTo(s.x1, s.y1);
    }
    CopyPenMode();
}

}  // namespace

int MarkPathDepth(const std::string& file, u8 mode) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(file, recs) || recs.empty()) return 0;
    std::vector<TPathDepthSegment> marked;
    if (mode == 0) {
        marked = DeepestSegments(recs, kDepthMarkTolerance);
    } else {
        f32 level = PathLargestDepth(recs);
        u8 result = 0;
        StepperDialog(MessageText(kDepthLevelCaption, 39), 14, level, -10000, 10000, 0.1f, result);
        if (result == 3) return 0;
        marked = SegmentsAtDepth(PathDepthSegments(recs), level, kDepthMarkTolerance);
    }
    DrawDepthSegments(marked);
    return int(marked.size());
}

int ShowPositions3D(u8 flag) {
    if (flag != 1) return 0;
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(kDepthMarkSelection, recs)) return 0;
    int shown = 0;
    HideMouseCursor();
    for (const TPathDepthPoint& p : PathDepthPoints(recs)) {
        i16 sx = 0, sy = 0;
        WorldToScreen(p.x, p.y, sx, sy);
        if (sx < ViewLeft || sx > ViewRight || sy < ViewTop || sy > ViewBottom) continue;
        SetDrawMode(kRopCopy, kPathDepthMarkColour);
        DrawPointMark(1, p.x, p.y);
        SetDrawColor(kPathDepthMarkColour);
        TextOutSmall(sx + 4, sy - 14, FormatReal(0, 3, p.depth));
        ++shown;
    }
    CopyPenMode();
    return shown;
}

}  // namespace quor
