// What the text workspace and the text tools share for picking and placing
// lines: stacking a line below another, the hit test of a line's frame,
// finding the line under a point, drawing a frame with its position mark,
// and the help-line and alignment rules of placing a line beside an object.
#pragma once

#include <string_view>
#include <vector>

#include "cycles/HelpLineRecord.h"
#include "fonts/TextLineLayout.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
// One line of the text tools' frame table; its first 59 bytes are what the
// tools keep in the line's extra block.
struct TTextFrameEntry {
    TTextFrame frame;
    u8 marked;
    u8 valid;
    f32 refX, refY;  // the line position
};

#pragma pack(pop)

static_assert(sizeof(TTextFrameEntry) == 67);


// Position of line when it is stacked below previous.
void NextLinePosition(const TTextLine& previous, const TTextLine& line, f32& x, f32& y);
// The same written into the line's own position (its packed fields are
// never bound to references).
inline void MoveBelow(const TTextLine& previous, TTextLine& line) {
    f32 x = 0, y = 0;
    NextLinePosition(previous, line, x, y);
    line.x = x;
    line.y = y;
}

struct TPolygonPoint {
    double x, y;
};
// The points of an arc after its start point: n = radius x view scale / 40
// points per radian (at least 4, at most the view's maximum), the
// intermediate ones at 1/n radian (or one at half the sweep), then the end.
void AppendArcPoints(std::vector<TPolygonPoint>& out, double sweep, double start, double radius, TFramePoint from);
// The hit polygon of a frame, closed, arcs flattened at the view's scale.
std::vector<TPolygonPoint> TextFramePolygon(const TTextFrame& frame);
// Crossing test; a point level with a vertex (within 1e-5) is moved up by
// 2e-5 and tested again, a bounded number of times.
bool PointInPolygon(const std::vector<TPolygonPoint>& polygon, double px, double py);
bool PointInTextFrame(const TTextFrame& frame, const TVectorRecord& point);

// The first line (1-based) of a store file on the layer (any for a
// negative one) whose frame holds the point; 0 when none.
void FindTextLineAt(std::string_view file, i16& number, int layer, const TVectorRecord& point);

// Frame and a point mark (type 9) at the line position, in a pen or in XOR.
void DrawTextFrameMarked(const TTextFrameEntry& entry, i16 rop, i16 colour);
void DrawTextFrameXor(const TTextFrameEntry& entry, i16 colour);

// The alignment of a straight line placed at (px, py) on the help lines
// round an object's extent at distance d (tolerance 0.001 mm).
u8 AlignmentFromPoint(const TExtent2D& extent, f32 distance, f32 px, f32 py);

struct THelpLineAdded {
    bool vertical;
    int slot;
    f32 value;
};
// The six help lines round an object (vertical at min x - d, the middle and
// max x + d; horizontal at max y + d, the middle and min y - d), each into
// the first free slot; adding stops at the first line without one. The
// lines added, in order.
std::vector<THelpLineAdded> AddObjectHelpLines(THelpLineTable& table, const TExtent2D& extent, f32 distance);

}  // namespace quor
