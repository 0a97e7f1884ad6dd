// Files of 13-byte records in the run directory, contours built from point
// lists, and the GEOS helpers the path clean-up tests hold their results
// against.
#pragma once

#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "PathRecordFiles.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"

namespace quor::test {

using Recs = std::vector<TVectorRecord>;
struct XY {
    double x, y;
};

// A contour: a move-to and line-tos through the points.
inline Recs Contour(const std::vector<XY>& pts, float value = 0.0f) {
    Recs r;
    for (std::size_t i = 0; i < pts.size(); ++i)
        r.push_back(MakeRecord(i == 0 ? 11 : 10, float(pts[i].x), float(pts[i].y), value));
    return r;
}

inline Recs Join(std::initializer_list<Recs> parts) {
    Recs all;
    for (const Recs& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline std::vector<Recs> SplitContours(const Recs& recs) {
    std::vector<Recs> cs;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11 || cs.empty()) cs.emplace_back();
        cs.back().push_back(r);
    }
    return cs;
}

class PathFileTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
    }
    void TearDown() override {
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
    void Put(const std::string& name, const Recs& r) { WriteRecordFile(RunPath(name), r); }
    Recs Get(const std::string& name) { return ReadRecordFile(RunPath(name)); }
};

// GEOS with a context of its own.
struct GeosContext {
    GEOSContextHandle_t h = GEOS_init_r();
    ~GeosContext() { GEOS_finish_r(h); }
    GEOSGeometry* Line(const Recs& c) const {
        GEOSCoordSequence* cs = GEOSCoordSeq_create_r(h, unsigned(c.size()), 2);
        for (std::size_t i = 0; i < c.size(); ++i) GEOSCoordSeq_setXY_r(h, cs, unsigned(i), c[i].x, c[i].y);
        return GEOSGeom_createLineString_r(h, cs);
    }
    GEOSGeometry* Lines(const std::vector<Recs>& cs) const {
        std::vector<GEOSGeometry*> g;
        for (const Recs& c : cs)
            if (c.size() >= 2) g.push_back(Line(c));
        return GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, g.data(), unsigned(g.size()));
    }
    double Hausdorff(const Recs& a, const Recs& b) const {
        GEOSGeometry* ga = Line(a);
        GEOSGeometry* gb = Line(b);
        double d = 1e300;
        GEOSHausdorffDistance_r(h, ga, gb, &d);
        GEOSGeom_destroy_r(h, ga);
        GEOSGeom_destroy_r(h, gb);
        return d;
    }
    bool Simple(const Recs& c) const {
        GEOSGeometry* g = Line(c);
        const bool s = GEOSisSimple_r(h, g) == 1;
        GEOSGeom_destroy_r(h, g);
        return s;
    }
    // The points where GEOS nodes the lines that are none of their vertices:
    // the proper crossings.
    std::vector<XY> ProperCrossings(const std::vector<Recs>& cs) const {
        GEOSGeometry* in = Lines(cs);
        GEOSGeometry* noded = GEOSNode_r(h, in);
        std::vector<XY> out;
        std::set<std::pair<double, double>> vertices;
        for (const Recs& c : cs)
            for (const TVectorRecord& r : c) vertices.insert({double(r.x), double(r.y)});
        const int n = GEOSGetNumGeometries_r(h, noded);
        for (int i = 0; i < n; ++i) {
            const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(h, GEOSGetGeometryN_r(h, noded, i));
            unsigned k = 0;
            GEOSCoordSeq_getSize_r(h, s, &k);
            for (unsigned j = 0; j < k; ++j) {
                XY p{};
                GEOSCoordSeq_getXY_r(h, s, j, &p.x, &p.y);
                if (!vertices.count({p.x, p.y})) AddUnique(out, p, 1e-4);
            }
        }
        GEOSGeom_destroy_r(h, noded);
        GEOSGeom_destroy_r(h, in);
        return out;
    }
    static void AddUnique(std::vector<XY>& v, XY p, double tol) {
        for (const XY& q : v)
            if (std::hypot(q.x - p.x, q.y - p.y) <= tol) return;
        v.push_back(p);
    }
};

}  // namespace quor::test
