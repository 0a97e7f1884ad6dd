/*
 * Solves the crossing of two infinite lines, each given by two points, and tells where it falls
 * along both segments. The command takes the points from the first four records of the current
 * layer, the calculation fills a result, and the display step writes its text only when there is a
 * crossing.
 */
#include "projection/SegmentIntersectionCommand.h"

#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"

namespace quor {

namespace {

constexpr i16 kIntersectionBox = 15, kIntersectionText = 0;
constexpr i16 kMsgIntersectionError = 29006;

}  // namespace

TSegmentIntersection SegmentIntersectionOf(f64 x0, f64 y0, f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3) {
    TSegmentIntersection r;
    const f64 d1x = x1 - x0, d1y = y1 - y0;
    const f64 t = d1y * (x2 - x3) - d1x * (y2 - y3);
    // Only an exact zero counts as parallel; nearly parallel lines still get a point, which may
    // lie far away.
    if (t == 0) return r;
    // With P0 (0, 0), P1 (2, 0), P2 (1, -1) and P3 (1, 1), t is 4, v and w are both 0.5 and the
    // point is (1, 0).
    r.v = ((x2 - x3) * (y2 - y0) - (y2 - y3) * (x2 - x0)) / t;
    r.w = (d1y * (x2 - x0) - d1x * (y2 - y0)) / t;
    r.flag = r.v > 1 && r.w > 1 ? 0 : 1;
    r.text = "nn=" + FormatReal(8, 3, f32(r.v)) + "  mm=" + FormatReal(8, 3, f32(r.w)) + (r.flag ? "  +SP" : "  -SP");
    r.x = x0 + r.v * d1x;
    r.y = y0 + r.v * d1y;
    r.shown = true;
    return r;
}

TSegmentIntersection ShowSegmentIntersection(f64 x0, f64 y0, f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3) {
    const TSegmentIntersection r = SegmentIntersectionOf(x0, y0, x1, y1, x2, y2, x3, y3);
    if (r.shown) CellText(1, 2, r.text, kIntersectionBox, kIntersectionText, true);
    return r;
}

void SegmentIntersectionCommand() {
    std::vector<TVectorRecord> recs;
    ReadVectorRecords(CurrentLayerFile(), recs);
    if (recs.size() < 4 || recs[0].kind != 11 || recs[1].kind != 10 || recs[2].kind != 11 || recs[3].kind != 10) {
        ShowInfo(MessageTextOr(kMsgIntersectionError, "Error!"));
        return;
    }
    ShowSegmentIntersection(recs[0].x, recs[0].y, recs[1].x, recs[1].y, recs[2].x, recs[2].y, recs[3].x,
                            recs[3].y);
}

}  // namespace quor
