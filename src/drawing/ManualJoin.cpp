/*
 * Turns layer records into values and drawing steps that the caller can paint. Reference records
 * are cut into groups at their separators, and a point is matched to the first group that holds
 * it. PlanContourOrderView walks the layer once, looks up the region at each later contour's start
 * and at the end before it, and picks the colour from a list that lives for that one call. Colours
 * therefore depend on contour order and start afresh with each plan. No state is kept between
 * calls.
 */
#include "drawing/ManualJoin.h"

#include <algorithm>
#include <cmath>

#include "drawing/ContourOrder.h"
#include "exchange/FileExchangeServices.h"

namespace quor {

namespace {

// Indexed by the reuse count after it has been raised, so the first reuse takes entry 1 (colour 2)
// and entry 0 (colour 6) comes up at the ninth.
constexpr i16 kJoinReuseColours[9] = {6, 2, 3, 1, 5, 19, 27, 24, 30};
constexpr i16 kJoinFillSteps[7] = {25, 60, 80, 40, 70, 90, 100};
constexpr i16 kJoinFillBase = 245;
// Arrows along a contour lie more than this many pixels apart.
constexpr f64 kJoinArrowSpacingPixels = 5.0;

bool JoinIsDraw(u8 kind) { return kind == 10 || kind == 12; }

bool JoinRefusedKind(u8 k) { return k == 1 || k == 5 || k == 6 || k == 7 || k == 9 || k == 12 || (k >= 150 && k <= 157); }

}  // namespace

// With separators at index 4 and 9 the groups hold records 0-3 and 5-8 and get the values 5 and
// 10. Two separators in a row give an empty group, which stays in the list.
TRegionGroups RegionGroupsOf(const std::vector<TVectorRecord>& recs) {
    TRegionGroups groups;
    TRegionGroup current;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].kind != kGroupSeparator) {
            current.records.push_back(recs[i]);
            continue;
        }
        current.value = i32(i + 1);
        groups.push_back(std::move(current));
        current = TRegionGroup{};
    }
    return groups;
}

// An unreadable file gives no groups, so every later lookup answers -1 instead of failing.
TRegionGroups LoadRegionGroups(const std::string& file) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(file, recs)) return {};
    return RegionGroupsOf(recs);
}

// The first hit wins, and inner contours come first in the file, so a point inside nested contours
// gets the innermost region. Empty groups are skipped before their record pointer is used.
i32 RegionValueAt(const TRegionGroups& groups, f64 x, f64 y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return -1;
    for (const TRegionGroup& g : groups)
        if (!g.records.empty() && PointInContour(g.records.data(), i32(g.records.size()), x, y, kNearestRayRaise))
            return g.value;
    return -1;
}

// With 5 already listed, another 5 raises the count to 1 and returns colour 2. The count is shared
// by all values, so the next reuse of a different region returns colour 3. Once the list is full,
// an unlisted value is not remembered and gets colour 13 each time. The value -1 (no region) is
// listed like any other.
i16 RegionColourFor(TRegionColours& list, i32 value) {
    if (std::find(list.values.begin(), list.values.end(), value) != list.values.end()) {
        ++list.reused;
        return kJoinReuseColours[list.reused % 9];
    }
    if (list.values.size() < kRegionColourListMax) list.values.push_back(value);
    return kJoinNewRegionColour;
}

void EnterRegionValue(TRegionColours& list, i32 value) {
    if (list.values.size() < kRegionColourListMax &&
        std::find(list.values.begin(), list.values.end(), value) == list.values.end())
        list.values.push_back(value);
}

// The steps repeat after seven groups: k = 0 gives 245 - 25 = 220, k = 1 gives 185, and k = 7
// gives 220 again.
i16 RegionFillColour(i32 k) { return i16(kJoinFillBase - kJoinFillSteps[std::abs(k) % 7]); }

u8 NextJoinDisplayMode(u8 mode) { return mode >= kJoinEndArrows ? kJoinMarkersOnly : u8(mode + 1); }

bool ReferenceRecordsUsable(const std::vector<TVectorRecord>& recs, i32 minRecords) {
    if (i64(recs.size()) < i64(minRecords)) return false;
    return std::none_of(recs.begin(), recs.end(), [](const TVectorRecord& r) { return JoinRefusedKind(r.kind); });
}

// For A = (0,0), P = (10,0) and s = 1, B is (8,0) and n is (0,1), so the lines run (8,-1) to
// (10,0) to (8,1). The negated test also turns away a NaN distance, and out stays untouched when
// the result is false.
bool JoinArrowLines(f64 ax, f64 ay, f64 px, f64 py, f64 s, f64 out[6]) {
    const f64 dx = px - ax, dy = py - ay;
    const f64 d = std::hypot(dx, dy);
    if (!(d > 0) || !std::isfinite(d)) return false;
    const f64 ux = dx / d, uy = dy / d;
    const f64 bx = px - 2 * s * ux, by = py - 2 * s * uy;
    const f64 nx = -uy * s, ny = ux * s;
    out[0] = bx - nx;
    out[1] = by - ny;
    out[2] = px;
    out[3] = py;
    out[4] = bx + nx;
    out[5] = by + ny;
    return true;
}

std::vector<TJoinOp> PlanContourOrderView(const std::vector<TVectorRecord>& recs, const TRegionGroups& groups,
                                          const TJoinViewSettings& settings) {
    std::vector<TJoinOp> ops;
    ops.reserve(recs.size() + recs.size() / 4);
    auto op = [&ops](TJoinOpKind kind, f32 x1, f32 y1, f32 x2, f32 y2, i16 colour) {
        TJoinOp o;
        o.kind = kind;
        o.x1 = x1;
        o.y1 = y1;
        o.x2 = x2;
        o.y2 = y2;
        o.colour = colour;
        ops.push_back(o);
    };
    const f64 spacing = kJoinArrowSpacingPixels * settings.pixel;
    TRegionColours list;
    i16 colour = kJoinNewRegionColour;
    bool havePoint = false, started = false, haveLastSegment = false;
    f32 px = 0, py = 0;            // the previous point
    f32 segX = 0, segY = 0;        // start of the current contour's last segment
    f32 arrowX = 0, arrowY = 0;    // the last arrow point
    // Works on the previous point, so it has to run before px and py move to the next contour's
    // start.
    auto endOfContour = [&]() {
        op(TJoinOpKind::EndMark, px, py, px, py, 4);
        if (settings.mode == kJoinEndArrows && haveLastSegment) {
            op(TJoinOpKind::Arrow, segX, segY, px, py, kJoinNewRegionColour);
            arrowX = px;
            arrowY = py;
        }
    };
    // For records 11 A, 10 B, 11 C, 10 D in one region and end-arrow mode, the steps are start A,
    // segment AB, start C, dotted BC, end B, arrow AB, segment CD, end D, arrow CD.
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) {
            op(TJoinOpKind::StartMark, r.x, r.y, r.x, r.y, 2);
            if (!started) {
                if (settings.reference) EnterRegionValue(list, RegionValueAt(groups, r.x, r.y));
            } else {
                if (settings.reference) {
                    const i32 startValue = RegionValueAt(groups, r.x, r.y);
                    const i32 endValue = RegionValueAt(groups, px, py);
                    colour = RegionColourFor(list, startValue);
                    if (startValue == endValue) op(TJoinOpKind::Dotted, px, py, r.x, r.y, 12);
                }
                endOfContour();
            }
            started = true;
            havePoint = true;
            haveLastSegment = false;
            px = r.x;
            py = r.y;
            continue;
        }
        if (!JoinIsDraw(r.kind)) continue;
        if (havePoint) {
            // The distance counts from the last arrow, not from the last point, so short segments
            // add up until one ends far enough away. With 0.1 mm per pixel the limit is 0.5 mm.
            if (settings.mode == kJoinArrowsAlong &&
                std::hypot(f64(r.x) - arrowX, f64(r.y) - arrowY) > spacing) {
                op(TJoinOpKind::Arrow, px, py, r.x, r.y, kJoinNewRegionColour);
                arrowX = r.x;
                arrowY = r.y;
            }
            op(TJoinOpKind::Segment, px, py, r.x, r.y, colour);
            segX = px;
            segY = py;
            haveLastSegment = true;
        }
        havePoint = true;
        px = r.x;
        py = r.y;
    }
    // A contour is closed by the start of the next one, so the last one has to be closed here.
    if (started) endOfContour();
    return ops;
}

TExtent2D GrownJoinExtent(const TExtent2D& e) {
    const f32 grow = 0.02f * std::max(e.max.x - e.min.x, e.max.y - e.min.y);
    TExtent2D g = e;
    g.min.x -= grow;
    g.min.y -= grow;
    g.max.x += grow;
    g.max.y += grow;
    return g;
}

// A window from 0 to 100 has centre 50 and w = 150, giving -100 to 200, three times the width. The
// corner kinds are set by hand because e starts zeroed.
TExtent2D ZoomedOutJoinExtent(f32 minX, f32 minY, f32 maxX, f32 maxY) {
    const f32 cx = 0.5f * (minX + maxX), cy = 0.5f * (minY + maxY);
    const f32 w = 1.5f * (maxX - minX), h = 1.5f * (maxY - minY);
    TExtent2D e{};
    e.min.kind = 1;
    e.max.kind = 5;
    e.min.x = cx - w;
    e.min.y = cy - h;
    e.max.x = cx + w;
    e.max.y = cy + h;
    return e;
}

}  // namespace quor
