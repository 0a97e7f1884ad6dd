// Speed of the flattening and circle kernels, in points per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "foundation/geometry/CubicSmoothing.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"

using namespace quor;

namespace {

// Runs curve and circle kernels on fixed input and reports items per second. The curve benchmarks
// allocate their output before the loop, then add up how many points each call returned, so a rate
// depends on how finely a kernel divides the curve as well as on its speed. The circle benchmarks
// share one driver that feeds them point triples and counts triples instead. The arc and glyph
// runs set up the flattening code before their first call.
void BM_ArcToRecords(benchmark::State& state) {
    InitCurveFlattening();
    const f32 r = f32(state.range(0));
    std::vector<TVectorRecord> out(kCurveRecordsMax);
    // A single call counts in 16 bits, at most 32,767 points; the sum over many passes needs 64.
    i64 points = 0;
    for (auto _ : state) {
        // Starting from zero makes points grow by this pass's output alone, whether the call sets
        // the count or adds to it.
        i16 n = 0;
        ArcToRecords(out.data(), n, r, 0, 0, r, r, 0.3f, 6.2831853f);
        benchmark::DoNotOptimize(out.data());
        points += n;
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_ArcToRecords)->Arg(10)->Arg(1000);

// The arguments equal those of BM_ArcToRecords at radius 10. As the two may return different
// numbers of points, a higher rate here need not mean a shorter call.
void BM_ArcToRecordsFine(benchmark::State& state) {
    InitCurveFlattening();
    std::vector<TVectorRecord> out(kCurveRecordsMax);
    i64 points = 0;
    for (auto _ : state) {
        i16 n = 0;
        ArcToRecordsFine(out.data(), n, 10, 0, 0, 10, 10, 0.3f, 6.2831853f);
        benchmark::DoNotOptimize(out.data());
        points += n;
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_ArcToRecordsFine);

void BM_CubicBezier(benchmark::State& state) {
    const TVectorRecord p0 = MakeRecord(10, 0, 0), p1 = MakeRecord(10, 10, 30), p2 = MakeRecord(10, 40, -5),
                        p3 = MakeRecord(10, 50, 20);
    std::vector<TVectorRecord> out(kCurveRecordsMax);
    i64 points = 0;
    for (auto _ : state) {
        i16 n = 0;
        CubicBezierToRecords(p0, p1, p2, p3, 200, out.data(), n);
        benchmark::DoNotOptimize(out.data());
        points += n;
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_CubicBezier);

void BM_GlyphCurve(benchmark::State& state) {
    InitCurveFlattening();
    const int controls = int(state.range(0));
    TGlyphCurveBuilder b;
    const TVectorRecord cur = MakeRecord(10, 0, 0), end = MakeRecord(10, 100, 0);
    i64 points = 0;
    for (auto _ : state) {
        // The controls zigzag between the end points: with two of them they are (10, 30) and (20,
        // -30). They must be pushed before AddCurvePoint, which gets only the current and the end
        // point, and pushing them is part of the measured time.
        for (int i = 0; i < controls; ++i) PushGlyphPoint(b, MakeRecord(25, f32(10 + 10 * i), f32(i % 2 ? -30 : 30)));
        AddCurvePoint(b, cur, end);
        benchmark::DoNotOptimize(b.out);
        points += b.outCount;
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_GlyphCurve)->Arg(1)->Arg(2)->Arg(5);

void BM_SmoothPointChain(benchmark::State& state) {
    std::vector<TVectorRecord> in;
    for (int i = 0; i < 200; ++i) in.push_back(MakeRecord(10, f32(i), f32(10 * std::sin(i * 0.1)), f32(i % 7)));
    // Room for the first point and ten more for each of the 199 gaps between 200 inputs, 1991 in
    // total. Changing the input count or the factor 10 in the call means changing this size too.
    std::vector<TVectorRecord> out(1 + 199 * 10);
    i64 points = 0;
    for (auto _ : state) {
        i16 n = 0;
        SmoothPointChain(in.data(), int(in.size()), 10, n, out.data());
        benchmark::DoNotOptimize(out.data());
        points += n;
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_SmoothPointChain);

// Runs kernel over 256 scattered point triples per iteration and reports
// triples per second.
template <class Kernel>
void RunOverTriples(benchmark::State& state, Kernel kernel) {
    std::vector<TVectorRecord> pts;
    // The first triple is about (100, 0), (-49.5, 76.1) and (-47.0, 39.2), which is not on one
    // line, so a circle through it exists.
    for (int i = 0; i < 3 * 256; ++i)
        pts.push_back(MakeRecord(10, f32(std::cos(i * 2.1) * 100 + i), f32(std::sin(i * 1.3) * 80 - i)));
    i64 triples = 0;
    for (auto _ : state) {
        // Triples do not overlap: i = 255 uses points 765 to 767, the last of the 768.
        for (int i = 0; i < 256; ++i) kernel(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
        triples += 256;
    }
    state.SetItemsProcessed(triples);
}

void BM_CircleThrough3(benchmark::State& state) {
    RunOverTriples(state, [](const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3) {
        TVectorRecord c;
        CircleThrough3(p1, p2, p3, c);
        // The circle is a local that nothing else reads, so without this the compiler could drop
        // the calculation.
        benchmark::DoNotOptimize(c);
    });
}
BENCHMARK(BM_CircleThrough3);

void BM_ArcThrough3(benchmark::State& state) {
    RunOverTriples(state, [](const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3) {
        f32 r, a, s;
        ArcThrough3(p1, p2, p3, r, a, s);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(s);
    });
}
BENCHMARK(BM_ArcThrough3);

}  // namespace
