/*
 * Measures glyph vector files, moves them sideways, finds x values for the left edge to snap to,
 * and steers the character chooser. Each function that takes a file reads it anew through
 * GmReadAll, so extents and candidates obtained before ShiftGlyphFileX no longer describe the file
 * after it. For a left edge move, the candidate functions supply an x, ShiftGlyphFileX makes that
 * x the new zero, and AdvanceAfterLeftEdge shortens the advance by the same amount.
 */
#include "fonts/GlyphMetrics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fonts/ByteFile.h"
#include "fonts/CharSets.h"
#include "fonts/QzeFont.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/geometry/CurveFlattening.h"

namespace quor {

namespace {

constexpr int kGmBlock = 5000;
constexpr int kGmArcPointsMax = 1000;      // points of one arc at most
constexpr std::size_t kGmSnapMax = 10000;  // snap candidates at most
// An extent starts inverted, with min at 900 and max at -900, so the first ordinary point sets
// both. A file that adds no point returns this inverted box.
constexpr f32 kGmExtentStart = 900;

// One NaN or infinity would spread through the current point into every later arc or curve, so
// such records are skipped whole.
bool GmFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value); }

// Only whole records are returned; an incomplete tail or a short read shortens the list.
std::vector<TVectorRecord> GmReadAll(const std::string& file) {
    std::vector<TVectorRecord> all;
    const i64 size = bytefile::Size(file);
    if (size < i64(sizeof(TVectorRecord))) return all;
    const i64 count = size / i64(sizeof(TVectorRecord));
    all.resize(std::size_t(count));
    for (i64 done = 0; done < count;) {
        const int n = int(std::min<i64>(kGmBlock, count - done));
        const int want = n * int(sizeof(TVectorRecord));
        const int got = bytefile::ReadAt(file, done * i64(sizeof(TVectorRecord)), &all[std::size_t(done)], want);
        if (got != want) {
            all.resize(std::size_t(done + std::max(got, 0) / int(sizeof(TVectorRecord))));
            break;
        }
        done += n;
    }
    return all;
}

struct TGmExtent {
    TExtent2D e{};
    void Add(double x, double y) {
        // The record is packed: compare copies, never references.
        const f32 fx = f32(x), fy = f32(y);
        if (fx < e.min.x) e.min.x = fx;
        if (fy < e.min.y) e.min.y = fy;
        if (fx > e.max.x) e.max.x = fx;
        if (fy > e.max.y) e.max.y = fy;
    }
};

// Steps per radian of arc. The lower limit of 1 also keeps the step length 1/s free of a division
// by zero.
int GmArcSteps() { return std::clamp<int>(ArcPrecision, 1, 56); }

// Missing characters become blanks, so a position always stands for the same code: in font mode
// 'A' (65) is at index 33. In character set mode, slot 0 shows as code 32 and slot 99 as 131.
std::string GmMapLine(int mode) {
    std::string line;
    if (mode == kChooserCharSet) {
        for (int slot = 0; slot < 100; ++slot) line += CharSetHasSlot(slot) ? char(u8(slot + 32)) : ' ';
        return line;
    }
    for (int c = kFirstGlyphCode; c <= 255; ++c) line += GlyphPresent(c) ? char(u8(c)) : ' ';
    return line;
}

}  // namespace

std::string ChooserMapLine(int mode) { return GmMapLine(mode); }

void ChooserKey(u8 key, bool extended, u16& current) {
    if (!extended) {
        if (key >= 32) current = key;
        return;
    }
    // Up and down move by 75 codes and stop at the ends: 107 goes up to 32, 179 goes down to 254,
    // and 180 or more goes to 255. A current code of 0 is brought to 32 by the left key.
    switch (key) {
    case kScanHome: current = 32; break;
    case kScanUp:
    case kScanPgUp: current = current >= 107 ? u16(current - 75) : u16(32); break;
    case kScanLeft: current = current > 32 ? u16(current - 1) : u16(32); break;
    case kScanRight: current = current < 255 ? u16(current + 1) : u16(255); break;
    case kScanEnd: current = 255; break;
    case kScanDown:
    case kScanPgDn: current = current < 180 ? u16(current + 75) : u16(255); break;
    default: break;
    }
}

TExtent2D GlyphFileExtent(const std::string& file) {
    TGmExtent x;
    x.e.min = TQ2RRecord{1, kGmExtentStart, kGmExtentStart};
    x.e.max = TQ2RRecord{5, -kGmExtentStart, -kGmExtentStart};
    double cx = 0, cy = 0;
    // A move is held back and counted only when a record of kind 10, 13, 25 or 26 or an opening 17
    // follows, so a move at the end of the file doesn't widen the extent.
    bool pending = false;
    double b1x = 0, b1y = 0, b2x = 0, b2y = 0;
    std::vector<TVectorRecord> smooth;
    bool smoothOpen = false;
    const int curveSteps = std::max<int>(CurveSteps, 1);
    auto flushMove = [&] {
        if (pending) x.Add(cx, cy);
        pending = false;
    };
    for (const TVectorRecord& r : GmReadAll(file)) {
        if (!GmFinite(r)) continue;  // a damaged record counts nowhere
        switch (r.kind) {
        case 11:
            cx = r.x;
            cy = r.y;
            pending = true;
            break;
        case 10:
        case 25:
        case 26:
            flushMove();
            x.Add(r.x, r.y);
            cx = r.x;
            cy = r.y;
            break;
        case 13: {
            flushMove();
            const double radius = r.x, start = r.y, sweep = r.value;
            // An arc stores no centre; it follows from the current point, which lies at the start
            // angle. From (10, 0) with radius 10 and start 0 the centre is (0, 0), and a sweep of
            // pi/2 ends at (0, 10).
            const double mx = cx - radius * std::cos(start), my = cy - radius * std::sin(start);
            const int s = GmArcSteps();
            const double span = std::fabs(sweep * s);
            if (span > 2) {
                // With s = 10 and a sweep of 1.57, span is 15.7, so n is 16 and k covers 15 inner
                // points 0.1 radian apart; the exact end is added below. The cap loses no extent:
                // 999 steps of at least 1/56 radian make more than a full turn.
                const int n = int(std::min<double>(std::round(span), kGmArcPointsMax));
                const double step = (sweep < 0 ? -1.0 : 1.0) / double(s);
                for (int k = 1; k < n; ++k)
                    x.Add(mx + radius * std::cos(start + k * step), my + radius * std::sin(start + k * step));
            } else {
                x.Add(mx + radius * std::cos(start + sweep / 2), my + radius * std::sin(start + sweep / 2));
            }
            cx = mx + radius * std::cos(start + sweep);
            cy = my + radius * std::sin(start + sweep);
            x.Add(cx, cy);
            break;
        }
        case 14:
            // Control points are only remembered for the next kind 16 record. They needn't lie on
            // the curve, so they don't count towards the extent.
            b1x = r.x;
            b1y = r.y;
            break;
        case 15:
            b2x = r.x;
            b2y = r.y;
            break;
        case 16: {
            pending = false;
            for (int k = 1; k <= curveSteps; ++k) {
                // Cubic Bezier from the current point through both control points to r. The last
                // step has t = 1 and lands on the end point.
                const double t = double(k) / curveSteps, u = 1 - t;
                x.Add(u * u * u * cx + 3 * u * u * t * b1x + 3 * u * t * t * b2x + t * t * t * r.x,
                      u * u * u * cy + 3 * u * u * t * b1y + 3 * u * t * t * b2y + t * t * t * r.y);
            }
            cx = r.x;
            cy = r.y;
            break;
        }
        case 17:
            // Kind 17 both opens and closes a smooth curve. Opening stores the current point as
            // the first node, and the kind 18 records that follow add the others.
            if (!smoothOpen) {
                flushMove();
                smooth.assign(1, MakeRecord(10, f32(cx), f32(cy), 0.0f));
                smoothOpen = true;
            } else {
                // Measuring waits for the closing record because the curve is built from all its
                // nodes together. The nodes themselves are counted as well, and the last one
                // becomes the current point.
                for (const TVectorRecord& p : SmoothCurveRecords(smooth, curveSteps)) x.Add(p.x, p.y);
                for (const TVectorRecord& p : smooth) x.Add(p.x, p.y);
                if (!smooth.empty()) {
                    cx = smooth.back().x;
                    cy = smooth.back().y;
                }
                smooth.clear();
                smoothOpen = false;
            }
            break;
        case 18:
            if (smoothOpen && smooth.size() < std::size_t(kGmArcPointsMax)) smooth.push_back(r);
            break;
        default: break;
        }
    }
    return x.e;
}

void ShiftGlyphFileX(f32 amount, const std::string& file) {
    std::vector<TVectorRecord> all = GmReadAll(file);
    for (TVectorRecord& r : all) {
        switch (r.kind) {
        // A positive amount moves the glyph left: with 3, an x of 5 becomes 2. Kind 13 must stay
        // out of this list, since its x is a radius; its position follows from the point before
        // it.
        case 10: case 11: case 14: case 15: case 16: case 17: case 18: case 25: case 26: r.x -= amount; break;
        default: break;
        }
    }
    bytefile::Create(file, all.data(), int(all.size() * sizeof(TVectorRecord)));
}

std::vector<f32> LeftEdgeSnapCandidates(const std::string& file) {
    std::vector<f32> out;
    double px = 0, py = 0;
    for (const TVectorRecord& r : GmReadAll(file)) {
        if (out.size() >= kGmSnapMax) break;
        if (!GmFinite(r)) continue;
        switch (r.kind) {
        case 10: case 11: case 16: case 18:
            out.push_back(f32(r.x));
            px = r.x;
            py = r.y;
            break;
        case 13: {
            // The arc's end has to be computed, as the record holds only radius and angles. It
            // also becomes the current point, from which a directly following arc is worked out.
            const double mx = px - r.x * std::cos(r.y), my = py - r.x * std::sin(r.y);
            px = mx + r.x * std::cos(double(r.y) + r.value);
            py = my + r.x * std::sin(double(r.y) + r.value);
            out.push_back(f32(px));
            break;
        }
        default: break;
        }
    }
    return out;
}

f32 NearestSnapCandidate(const std::vector<f32>& candidates, f32 x) {
    f32 best = x;
    // Candidates at this distance or farther are ignored, and x comes back unchanged. The strict
    // comparison below lets the first of equal distances win.
    double distance = 9999.999;
    for (f32 c : candidates) {
        const double d = std::fabs(double(c) - x);
        if (d < distance) {
            distance = d;
            best = c;
        }
    }
    return best;
}

// An advance of 50 becomes 42 for x = 8 and 55 for x = -5; for x = 60 it stops at 0.
f32 AdvanceAfterLeftEdge(f32 oldAdvance, f32 x) { return std::max(0.0f, oldAdvance - x); }

}  // namespace quor
