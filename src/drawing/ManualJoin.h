// The joining view's computations, apart from the screen: the region groups
// of a reference layer and the region a point lies in, the colour a contour
// gets from its region, which layer may serve as the reference, and the
// plan of the contour display (segments, start and end markers, direction
// arrows, dotted joins between contours of one region).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The region groups of the reference layer as the nearest sweep leaves them
// (inner contours first, then the enclosing one, each group closed by a
// kind-128 record). A group's value is the record position just after its
// separator.
struct TRegionGroup {
    std::vector<TVectorRecord> records;  // without the separator
    i32 value = 0;
};
using TRegionGroups = std::vector<TRegionGroup>;

// The groups of a file; records after the last separator form no group.
TRegionGroups RegionGroupsOf(const std::vector<TVectorRecord>& recs);
TRegionGroups LoadRegionGroups(const std::string& file);

// The value of the first group (in file order) that holds the point by the
// crossing test of its draw records; -1 when none holds it.
i32 RegionValueAt(const TRegionGroups& groups, f64 x, f64 y);

// The colour list of the region values met so far.
constexpr std::size_t kRegionColourListMax = 1000;
constexpr i16 kJoinNewRegionColour = 13;
struct TRegionColours {
    std::vector<i32> values;
    i32 reused = 0;
};
// The drawing colour of a contour starting in region `value`: a value met
// before counts one more reuse and takes the reuse colour of the count; a
// new one is appended (while the list has room) and takes colour 13.
i16 RegionColourFor(TRegionColours& list, i32 value);
// The first contour's value only enters the list.
void EnterRegionValue(TRegionColours& list, i32 value);

// The colour codes of the k-th region group's fill.
i16 RegionFillColour(i32 k);

// Display modes of the view: 0 markers only, 1 arrows along the contours,
// 2 one arrow at the end of each contour.
constexpr u8 kJoinMarkersOnly = 0, kJoinArrowsAlong = 1, kJoinEndArrows = 2;
// The mode the display-mode row switches to.
u8 NextJoinDisplayMode(u8 mode);

// Whether a layer's records may serve as reference: at least minRecords
// records and none of the kinds a nearest sweep cannot take as contours
// (path-block records 1, 5, 6, 7, 9, 150-157 and 3D points 12). The test
// does not depend on the data-check switches.
bool ReferenceRecordsUsable(const std::vector<TVectorRecord>& recs, i32 minRecords);

// One drawing step of the contour display.
enum class TJoinOpKind : u8 { Segment, StartMark, EndMark, Arrow, Dotted };
struct TJoinOp {
    TJoinOpKind kind = TJoinOpKind::Segment;
    f32 x1 = 0, y1 = 0;  // segment and dotted line start, arrow tail point A
    f32 x2 = 0, y2 = 0;  // end; the marked point; the arrow's tip P
    i16 colour = 0;
};

struct TJoinViewSettings {
    u8 mode = kJoinEndArrows;
    f64 pixel = 0.1;   // mm per pixel: arrows of mode 1 lie more than 5 pixels apart
    bool reference = false;  // region colours and dotted joins only with a reference layer
};

// The steps of the display of the records, in drawing order.
std::vector<TJoinOp> PlanContourOrderView(const std::vector<TVectorRecord>& recs, const TRegionGroups& groups,
                                          const TJoinViewSettings& settings);

// The arrow at P coming from A with arrow size s: the two lines B - n -> P
// and P -> B + n, B lying 2 s back from P; false when A equals P.
bool JoinArrowLines(f64 ax, f64 ay, f64 px, f64 py, f64 s, f64 out[6]);

// The view extent grown on every side by 2 % of its larger side.
TExtent2D GrownJoinExtent(const TExtent2D& e);
// The view window's centre plus and minus 1.5 times its width and height.
TExtent2D ZoomedOutJoinExtent(f32 minX, f32 minY, f32 maxX, f32 maxY);

}  // namespace quor
