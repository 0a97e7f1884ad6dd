/*
 * Builds the approaches, departures and holding tabs of contours held as record lists, where kind
 * 11 starts a contour and kinds 10, 12 and 27 cut. A point on the contour is projected to a foot
 * point on one segment, and the closed contour is then rewritten to begin and end there. Arc and
 * ramp approaches go in front of that rewritten contour, while a tab is put into its last stretch,
 * counted back from the end. For a whole layer, the records are split into contours at each move,
 * given tabs one by one and passed on in their old order; the block counts are set afresh
 * separately.
 */
#include "cycles/LeadsAndTabs.h"

#include <cmath>
#include <cstring>

#include "foundation/base/MathConstants.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ToolDefaults.h"
#include "toolpath/MachiningPasses.h"
#include "toolpath/Outlines.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathEnds.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

bool LeadIsCut(const TVectorRecord& r) { return r.kind == 10 || r.kind == 12 || r.kind == 27; }

// Fewer than three records never count as closed, and the ends may differ by up to 0.001. The
// walks below rely on the last record being the same point as record 0.
bool LeadContourClosed(const TLeadRecords& c) {
    if (c.size() < 3) return false;
    const TVectorRecord& a = c.front();
    const TVectorRecord& b = c.back();
    return std::hypot(f64(a.x) - b.x, f64(a.y) - b.y) <= 0.001;
}

TVectorRecord LeadRecord(u8 kind, f64 x, f64 y, f32 value) {
    TVectorRecord r{};
    r.kind = kind;
    r.x = f32(x);
    r.y = f32(y);
    r.value = value;
    return r;
}

// Copies a record list into a growing buffer for the path-end kernels and
// back.
void LeadToBuffer(const TLeadRecords& in, TRecordBuffer& b) {
    // The 16 extra records keep the requested size above zero for an empty list.
    AllocRecordBufferN(b, i32(in.size()) + 16);
    if (!in.empty()) std::memcpy(b.records, in.data(), in.size() * sizeof(TVectorRecord));
    b.count = i32(in.size());
}

// Copies the records out before freeing the buffer, so the buffer must not be used again after
// this call.
TLeadRecords LeadFromBuffer(TRecordBuffer& b) {
    TLeadRecords out(b.records, b.records + b.count);
    FreeRecordBuffer(b);
    return out;
}

}  // namespace

bool LeadFootPoint(const TLeadRecords& contour, i32 i, f32 px, f32 py, f32& fx, f32& fy) {
    // Index i names the end record of a segment that starts at i - 1, so 0 is not a valid segment.
    if (!LeadContourClosed(contour) || i < 1 || i >= i32(contour.size())) return false;
    return TabFootPoint(contour[std::size_t(i - 1)], contour[std::size_t(i)], fx, fy, px, py);
}

// Projects P onto the line from a to b and clamps the result to the segment. With a (0,0) and b
// (10,0), P (4,3) gives t = 0.4 and the foot (4,0), while P (12,3) gives t = 1.2, clamped to 1,
// and the foot (10,0).
bool TabFootPoint(const TVectorRecord& a, const TVectorRecord& b, f32& fx, f32& fy, f32 px, f32 py) {
    const f64 dx = f64(b.x) - a.x, dy = f64(b.y) - a.y;
    const f64 len2 = dx * dx + dy * dy;
    // A segment without length has no direction and would divide by zero; fx and fy are left unset
    // by this return.
    if (len2 < 1e-12) return false;
    f64 t = ((f64(px) - a.x) * dx + (f64(py) - a.y) * dy) / len2;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    fx = f32(a.x + t * dx);
    fy = f32(a.y + t * dy);
    return true;
}

// Rotates the closed contour so that it starts and ends at F on segment i. For five records and i
// = 2 the order is F, 2, 3, 4, 1, F: record 0 is left out because record 4 is the same point. An
// index outside 1 to n - 1 gives an empty list, which callers test.
TLeadRecords RestartContourAtFoot(const TLeadRecords& contour, i32 i, f32 fx, f32 fy) {
    TLeadRecords out;
    const i32 n = i32(contour.size());
    if (i < 1 || i >= n) return out;
    const TVectorRecord& at = contour[std::size_t(i)];
    // The closing cut finishes the segment that was split at F, so it takes that segment's depth
    // when it has one.
    const u8 kind = at.kind == 12 ? u8(12) : u8(10);
    const f32 value = at.kind == 12 ? at.value : 0.0f;
    out.reserve(std::size_t(n) + 2);
    out.push_back(LeadRecord(11, fx, fy, 0.0f));
    for (i32 k = i; k < n; ++k) out.push_back(contour[std::size_t(k)]);
    for (i32 k = 1; k < i; ++k) out.push_back(contour[std::size_t(k)]);
    out.push_back(LeadRecord(kind, fx, fy, value));
    return out;
}

// Only the sign of sweepSign counts; the size of the arc comes from arcAngleDeg. Both arcs turn by
// -b, so lead-in and lead-out run in the same sense through F. With F at 0 degrees, a positive
// sign and 90 degrees, the lead-in runs from 90 to 0 and the lead-out from 0 to -90.
bool LeadArcRecords(f32 cx, f32 cy, f32 fx, f32 fy, f32 sweepSign, f32 arcAngleDeg, bool leadIn, u8 kind,
                    f32 value, TLeadRecords& out) {
    const f64 r = std::hypot(f64(fx) - cx, f64(fy) - cy);
    const f64 q = std::atan2(f64(fy) - cy, f64(fx) - cx);
    const f64 b = (sweepSign < 0 ? -1.0 : 1.0) * f64(arcAngleDeg) * kDegToRad;
    TVectorRecord arc[kCurveRecordsMax + 1];
    i16 count = 0;
    if (leadIn) {
        const f64 sx = cx + r * std::cos(q + b), sy = cy + r * std::sin(q + b);
        ArcToRecordsB(arc, count, f32(sx), f32(sy), value, f32(r), f32(r), f32(q + b), f32(-b));
        if (count < 2) return false;
        // The move is written only after the arc has succeeded, so a failure leaves the output
        // list as it was.
        out.push_back(LeadRecord(11, sx, sy, 0.0f));
    } else {
        ArcToRecordsB(arc, count, fx, fy, value, f32(r), f32(r), f32(q), f32(-b));
        if (count < 2) return false;
    }
    for (i16 k = 0; k < count; ++k) out.push_back(LeadRecord(kind, arc[k].x, arc[k].y, value));
    if (leadIn) {
        out.back().x = fx;  // the arc ends exactly on the contour
        out.back().y = fy;
    }
    return true;
}

TLeadRecords ArcApproachRecords(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, const TLeadSettings& s,
                                f32 toolRadius, const TToolRecord* feedTool) {
    TLeadRecords out;
    TLeadRecords loop = RestartContourAtFoot(contour, i, fx, fy);
    if (loop.empty()) return out;
    const TVectorRecord& a = contour[std::size_t(i - 1)];
    const TVectorRecord& b = contour[std::size_t(i)];
    const f64 len = std::hypot(f64(b.x) - a.x, f64(b.y) - a.y);
    // The normal below divides by this length.
    if (len < 1e-9) return out;
    f64 radius = f64(s.radiusFactor) * toolRadius;
    if (s.side == 2) radius = -radius;
    // Normal of the segment (direction turned by +90 degrees) of length -R:
    // the centre lies right of the travel for side 1, left for side 2.
    const f64 nx = -(f64(b.y) - a.y) / len, ny = (f64(b.x) - a.x) / len;
    // For a segment along +x, F (5,0) and R = 2, side 1 puts the centre at (5,-2) and side 2 at
    // (5,2). A 90 degree lead-in then starts at (3,-2) or (3,2), and both reach F travelling along
    // +x.
    const f64 cx = fx - radius * nx, cy = fy - radius * ny;
    // T = (F - C) turned by +90 degrees; the arc comes from S = C + T.
    const f64 tx = -(fy - cy), ty = fx - cx;
    const f64 q = std::atan2(fy - cy, fx - cx);
    const f64 qs = std::atan2(ty, tx);
    f64 sweep = qs - q;
    while (sweep > kPi) sweep -= kTwoPi;
    while (sweep < -kPi) sweep += kTwoPi;
    // Turning T the same way for both sides would bring a left-side arc in
    // against the contour's direction: the left side turns the other way,
    // so the arc meets the contour in its direction of travel.
    if (s.side == 2) sweep = -sweep;
    // The closing record's kind and value are used for the arcs, so they lie at the same depth as
    // the cut that ends at F.
    const u8 kind = loop.back().kind;
    const f32 value = loop.back().value;
    if (!LeadArcRecords(f32(cx), f32(cy), fx, fy, f32(sweep), s.arcAngle, true, kind, value, out)) return {};
    // Drops the loop's opening move, since the lead-in already ends at F and the cut must go on
    // without a new move.
    TLeadRecords body(loop.begin() + 1, loop.end());
    // Applied before the lead-out is appended, so the end that is slowed is the contour's own and
    // not that of the departing arc.
    if (feedTool) ReduceFeedAtContourEnd(body, *feedTool);
    out.insert(out.end(), body.begin(), body.end());
    // A lead-out that cannot be built adds nothing, and the contour is still returned with its
    // lead-in.
    if (s.mode == 2) LeadArcRecords(f32(cx), f32(cy), fx, fy, f32(sweep), s.arcAngle, false, kind, value, out);
    return out;
}

// Equals depth divided by the tangent of the ramp angle: depth 5 gives 5 at 45 degrees and about
// 8.66 at 30. The length grows without limit as the angle nears zero.
f32 RampApproachLength(f32 rampAngleDeg, f32 depth) {
    return f32(std::tan((90.0 - f64(rampAngleDeg)) * kDegToRad) * depth);
}

TLeadRecords RampApproachRecords(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, const TLeadSettings& s,
                                 f32 depth) {
    TLeadRecords loop = RestartContourAtFoot(contour, i, fx, fy);
    if (loop.empty()) return loop;
    const f32 length = RampApproachLength(s.rampAngle, depth);
    f32 side = 0.0f;
    if (s.mode == 4) {
        // The sideways measure grows with the ramp length: 45 degrees and length 10 give 20,
        // negated for side 1. In modes other than 4 it stays zero.
        side = f32(2.0 * std::tan(f64(s.sideAngle) * kDegToRad) * length);
        if (s.side == 1) side = -side;
    }
    std::vector<TVectorRecord> ramp;
    BuildEntryRamp(loop.data(), i32(loop.size()), ramp, depth, length, depth, side, 1);
    TLeadRecords out(ramp.begin(), ramp.end());
    // An empty ramp still needs a start, so the contour's own move is put back; otherwise the ramp
    // records take its place.
    if (out.empty()) out.push_back(loop.front());
    out.insert(out.end(), loop.begin() + 1, loop.end());
    return out;
}

bool ReduceFeedAtContourEnd(TLeadRecords& records, const TToolRecord& tool) {
    const TPathEndFeed f = PathEndFeedSettings();
    // Written as negated comparisons, so a NaN also ends here with the records untouched.
    if (!(f.length >= 0.01f) || !(f.percent <= 99.0f) || !(tool.VXY >= 0.01f)) return false;
    TRecordBuffer b;
    LeadToBuffer(records, b);
    const bool changed = ReduceFeedInBuffer(b, f, 0.0f, tool.VXY, tool.FEt, tool.Off);
    records = LeadFromBuffer(b);
    return changed;
}

// Width 4 and FrS 3 give length 10; FEt 10 and height 2 give depth 8. Both outputs are set even
// when the result is false, which happens among other cases when the height is less than 0.1 below
// FEt.
bool PrepareTabValues(const TToolRecord& tool, f32 width, f32 height, f32& length, f32& depth) {
    length = width + 2.0f * tool.FrS;
    depth = tool.FEt - height;
    return tool.WSt != 0 && height + 0.1f <= tool.FEt && tool.FrS >= 0.01f;
}

f64 TabContourLength(const TLeadRecords& c) {
    f64 sum = 0.0;
    for (std::size_t k = 1; k < c.size(); ++k)
        if (LeadIsCut(c[k])) sum += std::hypot(f64(c[k].x) - c[k - 1].x, f64(c[k].y) - c[k - 1].y);
    return sum;
}

// Raises the last stretch of the given length to the tab depth. Contours without kind 12 go
// through the buffer kernel, which alone can report a refusal; those with depths are handled here,
// changing only records after the last kind 11 move.
void InsertHoldingTab(TLeadRecords& records, bool& refused, f32 depth, f32 length) {
    refused = false;
    bool passed = false;
    for (const TVectorRecord& r : records) passed = passed || r.kind == 12;
    if (!passed) {
        TRecordBuffer b;
        LeadToBuffer(records, b);
        SetPathTailDepth(b, refused, depth, length);
        records = LeadFromBuffer(b);
        return;
    }
    // A contour with depths (depth passes): the tab stretch never goes
    // deeper than the point already lies, so upper passes stay as they are
    // and only cuts below the tab top are raised to it.
    const i32 n = i32(records.size());
    i32 lastMove = -1;
    for (i32 k = 0; k < n; ++k)
        if (records[std::size_t(k)].kind == 11) lastMove = k;
    f64 sum = 0.0;
    i32 k = n - 1;
    while (k > lastMove + 1 && LeadIsCut(records[std::size_t(k)])) {
        const TVectorRecord a = records[std::size_t(k - 1)];
        const TVectorRecord c = records[std::size_t(k)];
        const f64 seg = std::hypot(f64(c.x) - a.x, f64(c.y) - a.y);
        if (sum + seg >= f64(length) - 1e-6) {
            // Fraction of the segment still needed, measured back from its end c. With length 10,
            // a last segment of 4 and one of 12 before it, t is (10 - 4) / 12 = 0.5, so the split
            // falls in the middle.
            const f64 t = seg > 0 ? (f64(length) - sum) / seg : 0.0;
            if (t < 1.0 - 1e-9) {
                TVectorRecord mid = c;
                mid.x = f32(c.x + (f64(a.x) - c.x) * t);
                mid.y = f32(c.y + (f64(a.y) - c.y) * t);
                // The split point at the cut's depth, and where the cut lies
                // below the tab top a second one raised with the stretch:
                // the tool steps up there, so the whole length G lies at the
                // tab top (one point would ramp up over the split segment).
                records.insert(records.begin() + k, mid);
                // Steps past the first split point, which keeps its depth. The second, if
                // inserted, lands at k and is the first record raised below.
                ++k;
                if (!(mid.kind == 12 && mid.value <= depth)) records.insert(records.begin() + k, mid);
            }
            break;
        }
        sum += seg;
        --k;
    }
    for (i32 j = k; j < i32(records.size()); ++j) {
        TVectorRecord& r = records[std::size_t(j)];
        if (!LeadIsCut(r)) continue;
        // With a tab depth of 8, a cut at 5 stays and a cut at 10 becomes 8. Cuts of other kinds
        // are turned into kind 12, so that they carry the tab depth.
        if (r.kind == 12 && r.value <= depth) continue;
        r.kind = 12;
        r.value = depth;
    }
}

// Restarts the contour at F with the order of RestartContourAtFoot, but always closes with a kind
// 10 cut. As the tab is measured back from the end, it finishes at F.
TLeadRecords TabAtFootRecords(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, f32 toolDepth, f32 depth,
                              f32 length, bool& refused) {
    refused = false;
    const i32 n = i32(contour.size());
    TLeadRecords out;
    if (i < 1 || i >= n) return out;
    const auto cleaned = [](TVectorRecord r) {
        if (r.value < 0.0f) r.value = 0.0f;
        return r;
    };
    out.push_back(LeadRecord(11, fx, fy, 0.0f));
    for (i32 k = i; k < n; ++k) out.push_back(cleaned(contour[std::size_t(k)]));
    // When the old end of the contour lies above the tool depth, a kind 10 cut at the same point
    // comes first, so the step in depth happens there and not gradually along the next segment.
    if (out.back().kind == 12 && out.back().value < toolDepth - 0.001f)
        out.push_back(LeadRecord(10, out.back().x, out.back().y, 0.0f));
    for (i32 k = 1; k < i; ++k) out.push_back(cleaned(contour[std::size_t(k)]));
    out.push_back(LeadRecord(10, fx, fy, 0.0f));
    InsertHoldingTab(out, refused, depth, length);
    return out;
}

// FrS 3, FEt 10 and height 2 give 6 with FWi at 0 degrees, and 2 * (3 + 8) = 22 at 45 degrees.
f32 TabOffsetDistance(const TToolRecord& tool, f32 height) {
    return f32(2.0 * (f64(tool.FrS) + (f64(tool.FEt) - height) * std::tan(f64(tool.FWi) * kDegToRad)));
}

// Cuts out the stretch reaching half the length to either side of F, then joins two offsets of it
// into a narrow closed loop. On false the two lists may hold partial results and must not be used.
bool TabOffsetLoopRecords(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, f32 length, f32 distance,
                          TLeadRecords& stretch, TLeadRecords& loop) {
    stretch.clear();
    loop.clear();
    const i32 n = i32(contour.size());
    if (!LeadContourClosed(contour) || i < 1 || i >= n) return false;
    // F itself is not recorded. Inside a segment it lies on the straight line between its
    // neighbours, and at a corner the walk passes that corner's record at distance zero.
    const f64 half = f64(length) / 2;
    const auto at = [&](i32 k) -> const TVectorRecord& { return contour[std::size_t(k)]; };
    // Back from F: along i - 1, i - 2, ..., from record 1 on to the last
    // record (the same point as record 0).
    f64 left = half;
    f64 px = fx, py = fy;
    i32 k = i - 1;  // the point walked to next
    TLeadRecords back;
    for (i32 guard = 0; guard <= n; ++guard) {
        const f64 seg = std::hypot(f64(at(k).x) - px, f64(at(k).y) - py);
        if (seg >= left) {
            const f64 t = seg > 0 ? left / seg : 0.0;
            px += (f64(at(k).x) - px) * t;
            py += (f64(at(k).y) - py) * t;
            break;
        }
        left -= seg;
        px = at(k).x;
        py = at(k).y;
        back.push_back(LeadRecord(10, px, py, 0.0f));
        // After record 0 comes n - 2, because n - 1 is the same point; the forward walk likewise
        // goes from n - 1 to 1.
        k = k == 0 ? n - 2 : k - 1;
        // Ends the walk when the contour is too short to supply half the length, instead of
        // circling it again and again.
        if (guard == n) return false;
    }
    stretch.push_back(LeadRecord(11, px, py, 0.0f));
    // The backward points were collected going away from F; reversed, they make the stretch run in
    // the contour's direction.
    for (auto it = back.rbegin(); it != back.rend(); ++it) stretch.push_back(*it);
    // Forward from F: along i, i + 1, ..., from the last record on to record 1.
    left = half;
    px = fx;
    py = fy;
    k = i;
    for (i32 guard = 0; guard <= n; ++guard) {
        const f64 seg = std::hypot(f64(at(k).x) - px, f64(at(k).y) - py);
        if (seg >= left) {
            const f64 t = seg > 0 ? left / seg : 0.0;
            px += (f64(at(k).x) - px) * t;
            py += (f64(at(k).y) - py) * t;
            break;
        }
        left -= seg;
        px = at(k).x;
        py = at(k).y;
        stretch.push_back(LeadRecord(10, px, py, 0.0f));
        k = k == n - 1 ? 1 : k + 1;
        if (guard == n) return false;
    }
    stretch.push_back(LeadRecord(10, px, py, 0.0f));
    // Points walked over exactly at F or at the ends would give zero-length
    // segments to the offset.
    TLeadRecords clean;
    for (const TVectorRecord& r : stretch)
        if (clean.empty() || std::hypot(f64(r.x) - clean.back().x, f64(r.y) - clean.back().y) > 1e-6)
            clean.push_back(r);
    stretch = clean;
    if (stretch.size() < 2) return false;
    TLeadRecords inner, outer;
    OffsetPolyline(stretch, inner, 0, -distance);
    // Lies 0.02 beyond the first offset: a distance of 6 gives -6 and -6.02. The second is
    // appended backwards and the loop closed at the start of the first.
    OffsetPolyline(stretch, outer, 0, -distance - 0.02f);
    if (inner.size() < 2 || outer.size() < 2) return false;
    loop = inner;
    for (auto it = outer.rbegin(); it != outer.rend(); ++it) loop.push_back(LeadRecord(10, it->x, it->y, 0.0f));
    loop.push_back(LeadRecord(10, inner.front().x, inner.front().y, 0.0f));
    return true;
}

// Collects each contour until a record arrives that does not belong to it, then adds the tab and
// writes it out. The counters in run are added to, not reset, so the caller must start them.
TLeadRecords TabsOnAllRecords(const TLeadRecords& in, const TToolRecord& layerTool, f32 width, f32 height,
                              TTabRun& run) {
    TLeadRecords out;
    out.reserve(in.size() + in.size() / 8 + 16);
    TToolRecord tool = layerTool;
    f32 length = 0.0f, depth = 0.0f;
    bool toolOk = PrepareTabValues(tool, width, height, length, depth);
    bool toolChanged = false;
    TLeadRecords contour;
    const auto flush = [&] {
        if (contour.empty()) return;
        // Values are worked out only when a contour follows, since a tool header is spread over
        // several records and is complete only by then.
        if (toolChanged) {
            toolOk = PrepareTabValues(tool, width, height, length, depth);
            if (!toolOk) ++run.badTools;
            toolChanged = false;
        }
        // A move without any cut is copied through without a tab and is not counted.
        if (contour.size() >= 2) {
            bool refused = false;
            InsertHoldingTab(contour, refused, depth, length);
            if (refused) ++run.refused;
            else ++run.tabs;
        }
        out.insert(out.end(), contour.begin(), contour.end());
        contour.clear();
    };
    for (const TVectorRecord& r : in) {
        if (r.kind == 11) {
            flush();
            contour.push_back(r);
        } else if (!contour.empty() && LeadIsCut(r)) {
            TVectorRecord t = r;
            if (t.kind == 10) t.value = 0.0f;
            contour.push_back(t);
        } else {
            // The pending contour must go out before the header is decoded, as it still belongs to
            // the previous tool, and before this record is copied, to keep the order.
            flush();
            if (r.kind >= kKindToolShape && r.kind <= kKindToolLast) {
                // Cleared only at the first header record of a new tool, so old values vanish but
                // those decoded from the earlier header records are kept.
                if (!toolChanged) InitToolRecord(tool, 0);
                DecodeToolHeaderRecord(r, tool);
                toolChanged = true;
            }
            out.push_back(r);
        }
    }
    // The last contour may have no record after it to trigger its output.
    flush();
    return out;
}

// Sets each block's count from its present records, which inserted points make necessary. A header
// is recognised by four kinds in a row, and the count includes both its first record and the end
// record: 10 to 20 gives 11.
void PatchBlockCounts(TLeadRecords& r) {
    const i32 n = i32(r.size());
    for (i32 k = 0; k + 3 < n; ++k) {
        if (r[std::size_t(k)].kind != kKindExtentMin || r[std::size_t(k + 1)].kind != kKindExtentMax ||
            r[std::size_t(k + 2)].kind != kKindHeader6 || r[std::size_t(k + 3)].kind != kKindHeader7)
            continue;
        i32 end = k + 4;
        while (end < n && r[std::size_t(end)].kind != kKindBlockEnd) ++end;
        // With no end record from here on, no later block can be complete either, so the scan
        // stops.
        if (end >= n) return;
        SetRecordInt(r[std::size_t(k)], end - k + 1);
        k = end;
    }
}

}  // namespace quor
