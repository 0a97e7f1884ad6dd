// The peers the correction benchmarks measure themselves against: Clipper's
// offset (round joins at the arc tolerance that gives 20-degree steps, as
// the correction's rounding angle) and the GEOS buffer, on the same plate,
// and the plates themselves: an outline with round holes, none of them
// exactly two radii from the outline or from each other.
#pragma once

#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "../tests/toolpath/CorrFixtures.h"
#include "ScratchDir.h"

namespace quor::bench {

using test::HolePlate;
using test::Pt;
using test::Ring;

constexpr double kBenchRadius = 1.5;
constexpr double kRoundingAngle = 0.34906584;  // 20 degrees

// The plate as the correction reads it: coordinates rounded to 32-bit
// floats, as in the vector records. Every peer gets the same rounded
// points, so none of them works on cleaner input than the others.
inline std::vector<Ring> FloatRounded(std::vector<Ring> rings) {
    for (Ring& r : rings)
        for (Pt& p : r) p = {double(float(p.x)), double(float(p.y))};
    return rings;
}

// The plates: 8 x 5 and 25 x 16 holes of radius 3 (720-gons). The rows lie
// 12.2 apart, so an outer row keeps 3.1 from the edge, clear of the tangency
// at 2 x 1.5.
inline std::vector<Ring> Plate40() { return FloatRounded(HolePlate(8, 5, 100.0, 61.0)); }
inline std::vector<Ring> Plate400() { return FloatRounded(HolePlate(25, 16, 312.5, 195.2)); }

inline double Elapsed(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct PeerRun {
    double ms = 0;      // mean time of one offset
    double length = 0;  // length of the result, mm
};

// Clipper works in integer units of a micron.
constexpr double kClipperScale = 1e6;

inline ClipperLib::Paths ClipperPaths(const std::vector<Ring>& rings) {
    ClipperLib::Paths in;
    for (const Ring& r : rings) {
        ClipperLib::Path p;
        for (const Pt& q : r)
            p.push_back({ClipperLib::cInt(std::llround(q.x * kClipperScale)),
                         ClipperLib::cInt(std::llround(q.y * kClipperScale))});
        in.push_back(p);
    }
    return in;
}

inline PeerRun ClipperOffset(const std::vector<Ring>& rings, double delta, int reps) {
    constexpr double kScale = kClipperScale;
    const ClipperLib::Paths in = ClipperPaths(rings);
    // Steps of the rounding angle: the arc tolerance is the sagitta.
    const double arcTolerance = std::fabs(delta) * kScale * (1.0 - std::cos(kRoundingAngle / 2.0));
    PeerRun run;
    ClipperLib::Paths out;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        ClipperLib::ClipperOffset co(2.0, arcTolerance);
        co.AddPaths(in, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        out.clear();
        co.Execute(out, delta * kScale);
    }
    run.ms = Elapsed(t0) / reps;
    for (const ClipperLib::Path& p : out)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const ClipperLib::IntPoint& a = p[i];
            const ClipperLib::IntPoint& b = p[(i + 1) % p.size()];
            run.length += std::hypot(double(b.X - a.X), double(b.Y - a.Y)) / kScale;
        }
    return run;
}

// GEOS with 5 segments per quarter circle (18-degree steps, the nearest to
// 20 it allows).
inline PeerRun GeosBuffer(const std::vector<Ring>& rings, double delta, int reps) {
    GEOSContextHandle_t h = GEOS_init_r();
    auto ring = [h](const Ring& pts) {
        GEOSCoordSequence* cs = GEOSCoordSeq_create_r(h, unsigned(pts.size() + 1), 2);
        for (std::size_t i = 0; i <= pts.size(); ++i)
            GEOSCoordSeq_setXY_r(h, cs, unsigned(i), pts[i % pts.size()].x, pts[i % pts.size()].y);
        return GEOSGeom_createLinearRing_r(h, cs);
    };
    std::vector<GEOSGeometry*> holes;
    for (std::size_t i = 1; i < rings.size(); ++i) holes.push_back(ring(rings[i]));
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, ring(rings[0]), holes.data(), unsigned(holes.size()));
    PeerRun run;
    GEOSGeometry* buf = nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        if (buf) GEOSGeom_destroy_r(h, buf);
        buf = GEOSBuffer_r(h, poly, delta, 5);
    }
    run.ms = Elapsed(t0) / reps;
    GEOSGeometry* b = GEOSBoundary_r(h, buf);
    GEOSLength_r(h, b, &run.length);
    GEOSGeom_destroy_r(h, b);
    GEOSGeom_destroy_r(h, buf);
    GEOSGeom_destroy_r(h, poly);
    GEOS_finish_r(h);
    return run;
}

// Sets the counters that put a run beside its peers: our time per run in
// ms, the peers' times and our time as a multiple of theirs.
template <class State>
void ReportBesidePeers(State& state, const std::vector<Ring>& plate, double ourMs, int reps) {
    const PeerRun clipper = ClipperOffset(plate, -kBenchRadius, reps);
    const PeerRun geos = GeosBuffer(plate, -kBenchRadius, reps);
    state.counters["ms"] = ourMs;
    state.counters["clipper_ms"] = clipper.ms;
    state.counters["geos_ms"] = geos.ms;
    state.counters["x_clipper"] = ourMs / clipper.ms;
    state.counters["x_geos"] = ourMs / geos.ms;
    state.counters["clipper_mm"] = clipper.length;
    state.counters["geos_mm"] = geos.length;
}

inline void WritePlate(const char* name, const std::vector<Ring>& plate) {
    std::vector<TVectorRecord> recs = test::RingsToRecords(plate);
    FILE* f = std::fopen(name, "wb");
    if (!f) return;
    std::fwrite(recs.data(), 13, recs.size(), f);
    std::fclose(f);
}

}  // namespace quor::bench
