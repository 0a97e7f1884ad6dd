/*
 * Places outlines where their objects lie and answers whether a point is inside one by counting
 * crossings along a horizontal line. ParityWalk does the counting and gets its records and
 * segments through two callbacks: CrossingParity feeds it by scanning the whole outline,
 * TOutlineBands from sorted heights and one band of segments. Both stage tests use the same shift
 * and crossing rule, so they agree. FindObjectAtPoint joins the parts: it reads each object's
 * outline, places it and tests the point.
 */
#include "dental/DentalObjectPick.h"

#include <algorithm>
#include <cmath>

#include "dental/DentalProject.h"
#include "foundation/geometry/Geometry2D.h"

namespace quor {

namespace {

constexpr f64 kLineShift = 0.0001;
constexpr f64 kStageLineShift = 0.00002;
constexpr int kWalksMax = 11;
// Relative to the line's height: at y = 100 a record within about 1e-10 counts as on the line, far
// less than either shift, so one shift normally clears it.
constexpr f64 kPickLevelTolerance = 1e-12;

}  // namespace

void PlaceMesh(const TRecordBuffer& mesh, const TVectorRecord& orientation, const TVectorRecord& position,
               std::vector<TVectorRecord>& placed) {
    // A negative count gives an empty copy.
    placed.assign(mesh.records, mesh.records + std::max<i32>(mesh.count, 0));
    const f32 angle = orientation.value, dx = position.x, dy = position.y;
    // Kind and z are left as copied, so the breaks between contours survive the placing.
    for (TVectorRecord& r : placed) {
        f32 x = r.x, y = r.y;
        if (angle != 0) RotateVector(x, y, angle);
        r.x = x + dx;
        r.y = y + dy;
    }
}

namespace {

// The parity of the crossings left of the point, the line moved down by
// shift while it runs through a record (computed in double: in f32 a small
// shift vanishes at large y), 11 walks at most; a crossing at the point's x
// counts as inside when crossingInside. near(line) says whether the line
// runs through a record, or so near one that the crossings of the two
// segments there round apart; each(line, f) hands f every segment (record
// and its kind-10 successor) that the line may cross.
template <typename Near, typename Each>
bool ParityWalk(f32 x, f32 y, f64 shift, bool crossingInside, const Near& near, const Each& each) {
    f64 line = y;
    for (int walk = 1; walk <= kWalksMax; ++walk) {
        // The eleventh walk counts even when a record is near, so the line sinks by ten shifts at
        // most.
        if (near(line) && walk < kWalksMax) {
            line -= shift;
            continue;
        }
        int left = 0;
        bool onCrossing = false;
        each(line, [&](const TVectorRecord& p, const TVectorRecord& r) {
            // A level segment has no single crossing and would divide by zero below.
            const f64 dy = f64(r.y) - f64(p.y);
            if (dy == 0) return;
            const f64 t = (line - f64(p.y)) / dy;
            // Ends are excluded, and the negated test also drops a NaN. From (0,0) to (10,10) the
            // line y = 4 gives t = 0.4 and cx = 4, which is left of a point at x = 5.
            if (!(t > 0 && t < 1)) return;
            const f64 cx = f64(p.x) + t * (f64(r.x) - f64(p.x));
            if (cx < x) ++left;
            else if (cx == x) onCrossing = true;
        });
        return (crossingInside && onCrossing) || (left % 2) == 1;
    }
    return false;
}

bool NearLevel(f64 ry, f64 line) { return std::fabs(ry - line) <= kPickLevelTolerance * (1.0 + std::fabs(line)); }

bool CrossingParity(f32 x, f32 y, const TVectorRecord* outline, i32 count, f64 shift, bool crossingInside) {
    if (outline == nullptr || count < 2) return false;
    const auto near = [&](f64 line) {
        for (i32 k = 0; k < count; ++k)
            if (NearLevel(outline[k].y, line)) return true;
        return false;
    };
    const auto each = [&](f64, const auto& f) {
        // A record of another kind starts a new contour, so the gap before it is no segment. No
        // closing segment is added: the contour must return to its start by its own records.
        for (i32 k = 1; k < count; ++k)
            if (outline[k].kind == 10) f(outline[k - 1], outline[k]);
    };
    return ParityWalk(x, y, shift, crossingInside, near, each);
}

}  // namespace

TOutlineBands::TOutlineBands(const TVectorRecord* outline, i32 count)
    : outline_(outline), count_(outline ? std::max<i32>(count, 0) : 0) {
    f64 lo = 0, hi = 0;
    bool any = false;
    for (i32 k = 0; k < count_; ++k) {
        const f64 y = outline_[k].y;
        // A NaN would break the sort, and an infinite y the band height.
        if (!std::isfinite(y)) continue;
        ys_.push_back(y);
        lo = any ? std::min(lo, y) : y;
        hi = any ? std::max(hi, y) : y;
        any = true;
    }
    std::sort(ys_.begin(), ys_.end());
    seen_.assign(std::size_t(count_), 0);
    // bands_ stays 0 here, which the searches below take as no segments.
    if (!any || count_ < 2) return;
    // About eight records a band: 80 records give 10 bands.
    bands_ = std::clamp(count_ / 8, 1, 4096);
    y0_ = lo;
    height_ = (hi - lo) / bands_;
    // An outline at a single height gets one band, so Band never divides by zero.
    if (!(height_ > 0)) bands_ = 1, height_ = 1;
    band_.resize(std::size_t(bands_));
    for (i32 k = 1; k < count_; ++k) {
        if (outline_[k].kind != 10) continue;
        const f64 a = outline_[k - 1].y, b = outline_[k].y;
        if (std::isnan(a) || std::isnan(b)) continue;
        const i32 first = Band(std::min(a, b)), last = Band(std::max(a, b));
        // A segment is listed in every band it touches, so Inside needs to look at one band only.
        for (i32 j = first; j <= last; ++j) band_[std::size_t(j)].push_back(k);
    }
}

i32 TOutlineBands::Band(f64 y) const {
    // Clamped before the cast, as a value out of range must not be converted. With y0_ 0, height_
    // 2 and 5 bands, y = 7 gives band 3, y = 10 the last band, 4.
    const f64 j = std::floor((y - y0_) / height_);
    if (!(j > 0)) return 0;
    return j >= bands_ - 1 ? bands_ - 1 : i32(j);
}

void TOutlineBands::SegmentsMeeting(f64 y0, f64 y1, std::vector<i32>& out) const {
    out.clear();
    if (bands_ == 0 || std::isnan(y0) || std::isnan(y1)) return;
    // Each call marks segments with its own stamp instead of clearing seen_; only when the stamp
    // wraps to 0 are the old marks wiped. The marks are shared, so calls on one object must not
    // overlap.
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        stamp_ = 1;
    }
    const i32 first = Band(std::min(y0, y1)), last = Band(std::max(y0, y1));
    for (i32 j = first; j <= last; ++j)
        for (const i32 k : band_[std::size_t(j)]) {
            if (seen_[std::size_t(k)] == stamp_) continue;
            seen_[std::size_t(k)] = stamp_;
            out.push_back(k);
        }
}

bool TOutlineBands::Inside(f32 x, f32 y) const {
    if (count_ < 2) return false;
    const auto near = [&](f64 line) {
        if (!std::isfinite(line)) return false;
        // The nearest record height is either the first one not below the line or the one just
        // before it.
        const auto at = std::lower_bound(ys_.begin(), ys_.end(), line);
        if (at != ys_.end() && NearLevel(*at, line)) return true;
        return at != ys_.begin() && NearLevel(*(at - 1), line);
    };
    const auto each = [&](f64 line, const auto& f) {
        if (bands_ == 0 || std::isnan(line)) return;
        for (const i32 k : band_[std::size_t(Band(line))]) f(outline_[k - 1], outline_[k]);
    };
    return ParityWalk(x, y, kStageLineShift, false, near, each);
}

bool PointInsideOutline(f32 x, f32 y, const TVectorRecord* outline, i32 count) {
    return CrossingParity(x, y, outline, count, kLineShift, true);
}

bool PointInOutline(f32 x, f32 y, const TVectorRecord* outline, i32 count) {
    return CrossingParity(x, y, outline, count, kStageLineShift, false);
}

TVectorRecord FirstOutlineCrossing(const TVectorRecord& p, const TVectorRecord& r, const TVectorRecord* outline,
                                   i32 count) {
    for (i32 k = 1; k < count && outline != nullptr; ++k) {
        if (outline[k].kind != 10) continue;
        const TVectorRecord& a = outline[k - 1];
        const TVectorRecord& b = outline[k];
        f32 x = 0, y = 0;
        // The first hit in record order, not necessarily the one nearest to p.
        if (SegmentIntersect(x, y, p.x, p.y, r.x, r.y, a.x, a.y, b.x, b.y)) return MakeRecord(12, x, y, r.value);
    }
    return MakeRecord(0, 0.0f, 0.0f, 0.0f);
}

i32 FindObjectAtPoint(f32 x, f32 y) {
    if (!DentalProjectTable || !ProjectPresent()) return -1;
    // A copy of the list, so the references in the loop do not depend on the table while outlines
    // are read.
    const std::vector<TDentalObject> objects = DentalProjectTable->objects;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const TDentalObject& o = objects[k];
        if (o.outlineCount < 3) continue;
        TRecordBuffer outline;
        ReadObjectOutline(o, outline);
        std::vector<TVectorRecord> placed;
        PlaceMesh(outline, o.orientation, o.position, placed);
        // The placed records are a copy, so the buffer can go before the test.
        FreeRecordBuffer(outline);
        if (PointInsideOutline(x, y, placed.data(), i32(placed.size()))) return i32(k);
    }
    return -1;
}

}  // namespace quor
