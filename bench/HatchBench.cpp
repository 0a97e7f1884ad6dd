// The hatcher on the 40-hole plate (28,845 records, so it scans in bands)
// at a spacing of 0.1 mm: unlinked runs and linked zig-zag paths, in runs
// per second, beside GEOS cutting the same scan lines out of the same area
// in one intersection.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <string>
#include <vector>

#include "../tests/toolpath/CorrFixtures.h"
#include "app/Modules.h"
#include "app/Wiring.h"
#include "ScratchDir.h"
#include "toolpath/Hatching.h"

namespace {

using namespace quor;
using namespace quor::test;
using quor::bench::RecordFileCount;
using quor::bench::ScratchDir;
using quor::bench::WriteRecordFile;

// Times HatchQ2R on a plate with holes, unlinked and linked, beside GEOS intersecting the same
// plate with ready-made scan lines. HatchBenchRun writes the plate to a file, makes one untimed
// unlinked pass to count the runs, then times the requested mode. Both modes report that same run
// count, so their rates are comparable. The hatcher's time includes its file work, while GEOS
// works on geometry in memory.
constexpr float kSpacing = 0.1f;

void HatchWritePlate(const char* name) {
    std::vector<TQ2RRecord> recs;
    // Only kind, x and y are kept. Records later derives counts from the size of this same struct.
    for (const TVectorRecord& r : RingsToRecords(HolePlate(8, 5, 100.0, 60.0))) recs.push_back({r.kind, r.x, r.y});
    WriteRecordFile(name, recs.data(), sizeof(TQ2RRecord), recs.size());
}

long Records(const char* name) { return RecordFileCount(name, long(sizeof(TQ2RRecord))); }

u8 Hatch(u8 link, const char* out) {
    THatchParams p{};
    p.spacing = kSpacing;
    p.inset = kSpacing / 4.0f;
    p.boundsFromData = 1;
    p.linkSegments = link;
    u8 error = 0;
    HatchQ2R("PLATE.Q2R", out, -1, p, error);
    return error;
}

void HatchBenchRun(benchmark::State& state, u8 link) {
    InitModules();
    WireProgram();
    ScratchDir scratch;
    HatchWritePlate("PLATE.Q2R");
    // The runs: two records each in the unlinked output.
    Hatch(0, "RUNS.Q2R");
    // Linked paths join runs together, so the count is taken from the unlinked file: 1200 records
    // there would mean 600 runs.
    const long runs = Records("RUNS.Q2R") / 2;
    u8 error = 0;
    for (auto _ : state) error = Hatch(link, "LINES.Q2R");
    state.counters["error"] = error;
    state.counters["records"] = double(Records("LINES.Q2R"));
    state.counters["runs"] = benchmark::Counter(double(runs), benchmark::Counter::kIsIterationInvariantRate);
    FinalModules();
}

void BM_HatchPlateUnlinked(benchmark::State& state) { HatchBenchRun(state, 0); }
void BM_HatchPlateLinked(benchmark::State& state) { HatchBenchRun(state, 1); }

// GEOS: the plate as a polygon with 40 holes, cut by the same scan lines.
void BM_GeosPlateScanLines(benchmark::State& state) {
    GEOSContextHandle_t h = GEOS_init_r();
    auto ring = [&](const Ring& r) {
        GEOSCoordSequence* cs = GEOSCoordSeq_create_r(h, unsigned(r.size() + 1), 2);
        // GEOS needs a closed ring, so the index wraps to repeat the first point: with 4 points, i
        // = 4 reads point 0.
        for (std::size_t i = 0; i <= r.size(); ++i) GEOSCoordSeq_setXY_r(h, cs, unsigned(i), r[i % r.size()].x, r[i % r.size()].y);
        return GEOSGeom_createLinearRing_r(h, cs);
    };
    const std::vector<Ring> rings = HolePlate(8, 5, 100.0, 60.0);
    std::vector<GEOSGeometry*> holes;
    for (std::size_t i = 1; i < rings.size(); ++i) holes.push_back(ring(rings[i]));
    // The polygon takes ownership of the shell and the holes, so destroying the plate later frees
    // them too.
    GEOSGeometry* plate = GEOSGeom_createPolygon_r(h, ring(rings[0]), holes.data(), unsigned(holes.size()));
    std::vector<GEOSGeometry*> lines;
    // The first line is at 60.01 - 0.0125 = 59.9975 and the last near -0.0025, 601 lines in all.
    for (double y = 60.01 - kSpacing / 8.0; y > -0.01; y -= kSpacing) {
        GEOSCoordSequence* cs = GEOSCoordSeq_create_r(h, 2, 2);
        GEOSCoordSeq_setXY_r(h, cs, 0, -0.01, y);
        GEOSCoordSeq_setXY_r(h, cs, 1, 100.01, y);
        lines.push_back(GEOSGeom_createLineString_r(h, cs));
    }
    GEOSGeometry* scan = GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), unsigned(lines.size()));
    int runs = 0;
    for (auto _ : state) {
        GEOSGeometry* cut = GEOSIntersection_r(h, plate, scan);
        runs = GEOSGetNumGeometries_r(h, cut);
        GEOSGeom_destroy_r(h, cut);
    }
    state.counters["runs"] = benchmark::Counter(double(runs), benchmark::Counter::kIsIterationInvariantRate);
    // The collection owns its lines. Both geometries must go before the context they were made in.
    GEOSGeom_destroy_r(h, scan);
    GEOSGeom_destroy_r(h, plate);
    GEOS_finish_r(h);
}

BENCHMARK(BM_HatchPlateUnlinked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchPlateLinked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosPlateScanLines)->Unit(benchmark::kMillisecond);

}  // namespace
