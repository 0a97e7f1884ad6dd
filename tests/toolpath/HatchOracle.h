// The independent answer the hatch tests hold the hatcher against: the area
// of a contour file by the even-odd rule (GEOS symmetric differences), its
// intersection with each scan line, and the lines the hatch must lay.
#pragma once

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CorrOracle.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/Hatching.h"

namespace quor::test {

// A run of a line in the scan frame: from a to b at height y.
struct ScanRun {
    double a, b, y;
};

inline std::vector<TQ2RRecord> NarrowRecords(const std::vector<Ring>& rings) {
    std::vector<TQ2RRecord> out;
    for (const TVectorRecord& r : RingsToRecords(rings)) out.push_back({r.kind, r.x, r.y});
    return out;
}

inline std::vector<TQ2RRecord> BytesToNarrow(const std::string& b) {
    std::vector<TQ2RRecord> recs(b.size() / sizeof(TQ2RRecord));
    if (!recs.empty()) std::memcpy(recs.data(), b.data(), recs.size() * sizeof(TQ2RRecord));
    return recs;
}

// A point turned into the scan frame (by minus the angle).
inline Pt ToScan(double x, double y, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {x * c + y * s, -x * s + y * c};
}

// The polylines of a record file: each move-to starts one.
inline std::vector<Loop> Polylines(const std::vector<TQ2RRecord>& recs) {
    std::vector<Loop> out;
    for (const TQ2RRecord& r : recs) {
        if (r.kind == 11 || out.empty()) out.emplace_back();
        out.back().push_back({r.x, r.y});
    }
    return out;
}

// The area the hatcher fills and the lines it cuts, in the scan frame.
class HatchArea {
public:
    // The contours as the hatcher saw them (its source after the run);
    // frame: the area lies between the bounds and the contours. Rings are
    // sorted by how many others hold them, each depth a set of disjoint
    // polygons, and the depths are joined by symmetric differences.
    HatchArea(const std::vector<TQ2RRecord>& contours, const THatchParams* frame) {
        std::vector<Loop> rings;
        if (frame) rings.push_back(Rect(frame->x0, frame->y0, frame->x1, frame->y1));
        for (Loop l : Polylines(contours)) {
            if (l.size() > 1 && l.front().x == l.back().x && l.front().y == l.back().y) l.pop_back();
            if (l.size() >= 3) rings.push_back(l);
        }
        std::vector<GEOSGeometry*> polys;
        std::vector<const GEOSPreparedGeometry*> prepared;
        for (const Loop& l : rings) {
            polys.push_back(g_.Polygon({l}));
            prepared.push_back(GEOSPrepare_r(g_.h, polys.back()));
        }
        std::vector<std::vector<GEOSGeometry*>> depths;
        for (std::size_t i = 0; i < rings.size(); ++i) {
            GEOSGeometry* pt = Point(rings[i][0]);
            std::size_t depth = 0;
            for (std::size_t j = 0; j < rings.size(); ++j)
                if (j != i && GEOSPreparedContains_r(g_.h, prepared[j], pt) == 1) ++depth;
            GEOSGeom_destroy_r(g_.h, pt);
            if (depths.size() <= depth) depths.resize(depth + 1);
            depths[depth].push_back(GEOSGeom_clone_r(g_.h, polys[i]));
        }
        for (std::size_t i = 0; i < polys.size(); ++i) {
            GEOSPreparedGeom_destroy_r(g_.h, prepared[i]);
            GEOSGeom_destroy_r(g_.h, polys[i]);
        }
        for (std::vector<GEOSGeometry*>& level : depths) {
            GEOSGeometry* m = GEOSGeom_createCollection_r(g_.h, GEOS_MULTIPOLYGON, level.data(), unsigned(level.size()));
            if (!area_) {
                area_ = m;
                continue;
            }
            GEOSGeometry* x = GEOSSymDifference_r(g_.h, area_, m);
            GEOSGeom_destroy_r(g_.h, area_);
            GEOSGeom_destroy_r(g_.h, m);
            area_ = x;
        }
        if (!area_) area_ = GEOSGeom_createEmptyPolygon_r(g_.h);
        bounds_ = frame != nullptr;
    }
    ~HatchArea() {
        if (covers_) GEOSPreparedGeom_destroy_r(g_.h, covers_);
        GEOSGeom_destroy_r(g_.h, area_);
    }
    HatchArea(const HatchArea&) = delete;
    HatchArea& operator=(const HatchArea&) = delete;

    // The runs of each line (heights given): the pieces of the line inside
    // the area, shortened by the inset at contour crossings (not at the
    // bounds x0, x1 of a frame), those left longer than nothing. All lines
    // are cut in one intersection.
    std::vector<std::vector<ScanRun>> Runs(const std::vector<double>& lines, const THatchParams& p) {
        std::vector<GEOSGeometry*> ls;
        for (double y : lines) {
            GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g_.h, 2, 2);
            GEOSCoordSeq_setXY_r(g_.h, cs, 0, double(p.x0) - 1.0, y);
            GEOSCoordSeq_setXY_r(g_.h, cs, 1, double(p.x1) + 1.0, y);
            ls.push_back(GEOSGeom_createLineString_r(g_.h, cs));
        }
        GEOSGeometry* all = GEOSGeom_createCollection_r(g_.h, GEOS_MULTILINESTRING, ls.data(), unsigned(ls.size()));
        GEOSGeometry* cut = GEOSIntersection_r(g_.h, area_, all);
        std::vector<std::vector<std::pair<double, double>>> pieces(lines.size());
        for (int i = 0, n = GEOSGetNumGeometries_r(g_.h, cut); i < n; ++i) {
            const GEOSGeometry* part = GEOSGetGeometryN_r(g_.h, cut, i);
            if (GEOSGeomTypeId_r(g_.h, part) != GEOS_LINESTRING) continue;
            const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(g_.h, part);
            unsigned m = 0;
            GEOSCoordSeq_getSize_r(g_.h, seq, &m);
            double lo = 1e300, hi = -1e300, y = 0;
            for (unsigned k = 0; k < m; ++k) {
                double x;
                GEOSCoordSeq_getXY_r(g_.h, seq, k, &x, &y);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
            std::size_t best = 0;
            for (std::size_t k = 1; k < lines.size(); ++k)
                if (std::fabs(lines[k] - y) < std::fabs(lines[best] - y)) best = k;
            pieces[best].push_back({lo, hi});
        }
        GEOSGeom_destroy_r(g_.h, cut);
        GEOSGeom_destroy_r(g_.h, all);
        std::vector<std::vector<ScanRun>> out(lines.size());
        const double inset = p.inset;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            std::sort(pieces[k].begin(), pieces[k].end());
            // Pieces that touch are one run.
            std::vector<std::pair<double, double>> merged;
            for (const auto& q : pieces[k]) {
                if (!merged.empty() && q.first <= merged.back().second) merged.back().second = std::max(merged.back().second, q.second);
                else merged.push_back(q);
            }
            for (const auto& [lo, hi] : merged) {
                const double a = bounds_ && lo == double(p.x0) ? lo : lo + inset;
                const double b = bounds_ && hi == double(p.x1) ? hi : hi - inset;
                if (b > a) out[k].push_back({a, b, lines[k]});
            }
        }
        return out;
    }

    // Whether the area covers the segment.
    bool Covers(Pt a, Pt b) {
        if (!covers_) covers_ = GEOSPrepare_r(g_.h, area_);
        GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g_.h, 2, 2);
        GEOSCoordSeq_setXY_r(g_.h, cs, 0, a.x, a.y);
        GEOSCoordSeq_setXY_r(g_.h, cs, 1, b.x, b.y);
        GEOSGeometry* seg = GEOSGeom_createLineString_r(g_.h, cs);
        const bool in = GEOSPreparedCovers_r(g_.h, covers_, seg) == 1;
        GEOSGeom_destroy_r(g_.h, seg);
        return in;
    }

private:
    GEOSGeometry* Point(Pt q) {
        GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g_.h, 1, 2);
        GEOSCoordSeq_setXY_r(g_.h, cs, 0, q.x, q.y);
        return GEOSGeom_createPoint_r(g_.h, cs);
    }
    Geos g_;
    GEOSGeometry* area_ = nullptr;
    const GEOSPreparedGeometry* covers_ = nullptr;
    bool bounds_ = false;
};

// The scan positions of a hatch over the bounds the hatcher wrote back, when
// no line had to be moved: from y1 - spacing / 8 down by the spacing, one more
// line near the bottom, and with linking the line just above y0.
inline std::vector<double> ExpectedLines(const THatchParams& p) {
    std::vector<double> lines;
    const double s = p.spacing, y0 = p.y0;
    double y = double(p.y1) - s / 8.0;
    bool edge = false, link = false;
    while (y > y0) {
        lines.push_back(y);
        y -= s;
        if (!edge && y <= y0 && y0 - y < s / 2.0) {
            y = y0 + s / 8.0;
            edge = true;
        }
        if (p.linkSegments && !link && y <= y0 && y0 - y <= 0.75 * s) {
            y = y0 + 0.01;
            link = true;
        }
    }
    return lines;
}

}  // namespace quor::test
