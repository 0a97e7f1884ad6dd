// The clipping kernels: a path file cut at a polygon's edges (2D and 3D),
// the pieces inside kept with their path blocks recounted, an Esc that
// leaves a valid prefix, the indexed crossing tests against a plain test of
// every edge, and mutated files that must not crash the kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "ClippingOracle.h"
#include "VectorFileTest.h"
#include "cycles/ClippingKernels.h"
#include "foundation/base/KernelSignals.h"
#include "toolpath/CorrFiles.h"

namespace quor::test {
namespace {

class ClippingKernelsTest : public VectorFileTest {
protected:
    void TearDown() override {
        KernelSignals.escPressed = nullptr;
        VectorFileTest::TearDown();
    }
};

std::vector<TVectorRecord> Square10() {
    std::vector<TVectorRecord> p;
    AddClipRing(p, ClipRect(0, 0, 10, 10));
    return p;
}

void ExpectRecords(const Records& got, const Records& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5);
        EXPECT_NEAR(got[i].value, want[i].value, 1e-5);
    }
}

TEST_F(ClippingKernelsTest, SplitsALineAtBothCrossingsAndInterpolatesDepth) {
    const Records square = Square10();
    Write("SRC.TMP", {MakeRecord(11, -5, 5), MakeRecord(10, 15, 5)});
    EXPECT_TRUE(SplitPathsAtPolygon(square.data(), i32(square.size()), "SRC.TMP", "DST.TMP", false));
    ExpectRecords(Read("DST.TMP"), {MakeRecord(11, -5, 5), MakeRecord(10, 0, 5), MakeRecord(11, 0, 5),
                                    MakeRecord(10, 10, 5), MakeRecord(11, 10, 5), MakeRecord(10, 15, 5)});
    // A 3D segment cut at its middle: the crossing takes the mean depth and
    // the next piece starts with a kind-12 point at it.
    Write("SRC.TMP", {MakeRecord(11, -5, 5), MakeRecord(12, -5, 5, 0), MakeRecord(12, 5, 5, -4)});
    EXPECT_TRUE(SplitPathsAtPolygon(square.data(), i32(square.size()), "SRC.TMP", "DST.TMP", false));
    ExpectRecords(Read("DST.TMP"), {MakeRecord(11, -5, 5), MakeRecord(12, -5, 5, 0), MakeRecord(12, 0, 5, -2),
                                    MakeRecord(11, 0, 5), MakeRecord(12, 0, 5, -2), MakeRecord(12, 5, 5, -4)});
}

TEST_F(ClippingKernelsTest, KeepsInsidePiecesAndRecountsEachPathBlock) {
    const Records square = Square10();
    TVectorRecord head = MakeRecord(1, 0, 0);
    SetRecordInt(head, 99);
    const Records src = {
        MakeRecord(10, 2, 2),  // before any move: outside
        head, MakeRecord(5, 0, 0), MakeRecord(150, 1, 2, 3),
        MakeRecord(11, 2, 2), MakeRecord(10, 8, 2), MakeRecord(10, 8, 8),  // inside
        MakeRecord(11, 20, 2), MakeRecord(10, 30, 2),                      // outside
        MakeRecord(128, 1, 1),                                             // dropped kind
        MakeRecord(11, 3, 3), MakeRecord(12, 4, 4, -1),                    // inside, 3D
        MakeRecord(9, 0, 0),
    };
    Write("SRC.TMP", src);
    Write("DST.TMP", {MakeRecord(11, 50, 50), MakeRecord(10, 60, 60)});
    AppendContoursInsidePolygon("SRC.TMP", "DST.TMP", square.data(), i32(square.size()), -1, 0);
    const Records got = Read("DST.TMP");
    ASSERT_EQ(got.size(), 2u + 9u);
    EXPECT_EQ(got[2].kind, 1);
    EXPECT_EQ(RecordInt(got[2]), 9);
    EXPECT_EQ(got.back().kind, 9);
    EXPECT_EQ(got[5].kind, 11);
    EXPECT_EQ(got[8].kind, 11);
    EXPECT_EQ(got[9].kind, 12);
    // A missing destination is reported, not created.
    CorrIoState = 0;
    AppendContoursInsidePolygon("SRC.TMP", "NONE.TMP", square.data(), i32(square.size()), -1, 0);
    EXPECT_EQ(CorrIoState, 1001);
}

TEST_F(ClippingKernelsTest, EscDuringTheSplitLeavesAValidPrefix) {
    const Records square = Square10();
    Records src;
    for (int i = 0; i < 40; ++i) {
        src.push_back(MakeRecord(11, -5, f32(i * 0.2 + 0.1)));
        src.push_back(MakeRecord(10, 15, f32(i * 0.2 + 0.1)));
    }
    Write("SRC.TMP", src);
    ASSERT_TRUE(SplitPathsAtPolygon(square.data(), i32(square.size()), "SRC.TMP", "FULL.TMP", false));
    const Records full = Read("FULL.TMP");
    static int polls;
    polls = 0;
    KernelSignals.escPressed = [] { return ++polls == 4; };
    EXPECT_FALSE(SplitPathsAtPolygon(square.data(), i32(square.size()), "SRC.TMP", "DST.TMP", false));
    const Records part = Read("DST.TMP");
    // Esc is polled every eighth record: three polls passed 24 records.
    ASSERT_FALSE(part.empty());
    ASSERT_LT(part.size(), full.size());
    EXPECT_EQ(std::memcmp(part.data(), full.data(), part.size() * 13), 0);
    EXPECT_EQ(part.back().kind, 10);
}

// The inside and crossing tests on every edge, written plainly.
bool PlainInside(const Records& poly, double x, double y, bool leftOnly) {
    std::vector<const TVectorRecord*> pts;
    for (const TVectorRecord& r : poly) pts.push_back(&r);
    for (int pass = 1;; ++pass) {
        bool near = std::fabs(pts[0]->y - y) <= 0.00001 && (!leftOnly || pts[0]->x < x);
        int count = 0;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            if (pts[i]->kind != 10 && pts[i]->kind != 12) continue;
            if (std::fabs(pts[i]->y - y) <= 0.00001 && (!leftOnly || pts[i]->x < x)) near = true;
            const double y0 = pts[i - 1]->y, y1 = pts[i]->y, x0 = pts[i - 1]->x, x1 = pts[i]->x;
            if (y1 == y0) continue;
            const double t = (y - y0) / (y1 - y0);
            if (t > 0 && t < 1 && x0 + t * (x1 - x0) < x) ++count;
        }
        if (!near || pass == 10) return count % 2 == 1;
        y -= 0.00001;
    }
}

bool PlainCrossing(const Records& poly, double sx, double sy, double ex, double ey, double dMin, double& best) {
    best = 10000;
    bool found = false;
    for (std::size_t i = 1; i < poly.size(); ++i) {
        if (poly[i].kind == 11) continue;
        const double ax = ex - sx, ay = ey - sy, bx = double(poly[i].x) - poly[i - 1].x,
                     by = double(poly[i].y) - poly[i - 1].y;
        const double det = ax * by - ay * bx;
        if (det == 0) continue;
        const double qx = poly[i - 1].x - sx, qy = poly[i - 1].y - sy;
        const double t = (qx * by - qy * bx) / det, u = (qx * ay - qy * ax) / det;
        if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) continue;
        const double d = std::hypot(t * ax, t * ay);
        if (d > dMin && d < best) {
            best = d;
            found = true;
        }
    }
    return found;
}

TEST_F(ClippingKernelsTest, IndexedTestsAgreeWithTestsOfEveryEdge) {
    std::mt19937 rng(121);
    std::uniform_real_distribution<double> u(-20, 120);
    // A star with 200 tips, a hole and a square island in the hole.
    Records poly;
    std::vector<TClipXY> star;
    for (int i = 0; i < 400; ++i) {
        const double a = kTwoPi * i / 400, r = i % 2 ? 50 : 35 + 10 * std::sin(7 * a);
        star.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
    }
    AddClipRing(poly, star);
    AddClipRing(poly, ClipCircle(50, 50, 20, 90, false));
    AddClipRing(poly, ClipRect(45, 45, 55, 55));
    const TClipPolygon idx(poly.data(), i32(poly.size()));
    int inside = 0;
    for (int k = 0; k < 3000; ++k) {
        double x = u(rng), y = u(rng);
        if (k % 5 == 0) y = poly[std::size_t(k) % poly.size()].y;  // on a vertex's height
        EXPECT_EQ(idx.InsideFilter(x, y), PlainInside(poly, x, y, false)) << x << " " << y;
        EXPECT_EQ(idx.InsidePieces(x, y), PlainInside(poly, x, y, true)) << x << " " << y;
        inside += idx.InsideFilter(x, y);
        const double ex = u(rng), ey = u(rng), dMin = k % 2 ? 0.001 : 0.0;
        double cx, cy, d, want;
        const bool got = idx.NearestCrossing(x, y, ex, ey, dMin, cx, cy, d);
        ASSERT_EQ(got, PlainCrossing(poly, x, y, ex, ey, dMin, want));
        if (got) {
            EXPECT_NEAR(d, want, 1e-9);
        }
    }
    EXPECT_GT(inside, 300);
    // KeepRecordsInsidePolygon keeps exactly the records the test accepts,
    // in order and whatever their kind.
    Records pts;
    for (int k = 0; k < 500; ++k) {
        const f32 x = f32(u(rng));
        const f32 y = f32(u(rng));
        pts.push_back(MakeRecord(u8(k % 3 == 0 ? 128 : 10), x, y, f32(k)));
    }
    Records kept;
    i32 n = i32(pts.size()), m = 0;
    KeepRecordsInsidePolygon(pts.data(), n, kept, m, poly.data(), i32(poly.size()));
    Records want;
    for (const TVectorRecord& r : pts)
        if (PlainInside(poly, r.x, r.y, false)) want.push_back(r);
    ASSERT_EQ(m, i32(want.size()));
    EXPECT_EQ(std::memcmp(kept.data(), want.data(), want.size() * 13), 0);
}

// Mutated path files and polygons: the kernels finish, never write past a
// sane size, and every written record is one they may write.
TEST_F(ClippingKernelsTest, MutatedFilesDoNotCrashTheKernels) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 300;
    std::mt19937 rng(20261214);
    Records seed;
    TVectorRecord head = MakeRecord(1, 0, 0);
    SetRecordInt(head, 12);
    seed.push_back(head);
    seed.push_back(MakeRecord(5, 0, 0));
    seed.push_back(MakeRecord(156, 1, 3));
    AddClipRing(seed, ClipCircle(5, 5, 6, 24));
    seed.push_back(MakeRecord(11, -3, 4));
    seed.push_back(MakeRecord(12, -3, 4, -1));
    seed.push_back(MakeRecord(12, 13, 6, -3));
    seed.push_back(MakeRecord(9, 0, 0));
    Records polySeed = Square10();
    AddClipRing(polySeed, ClipRect(3, 3, 6, 6));
    const std::string seedBytes(reinterpret_cast<const char*>(seed.data()), seed.size() * 13);
    const std::string polyBytes(reinterpret_cast<const char*>(polySeed.data()), polySeed.size() * 13);
    const float specials[] = {std::nanf(""), 1e30f, -1e30f, INFINITY, 0.0f, 3.4e38f};
    auto mutate = [&](std::string b) {
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits && !b.empty(); ++e) {
            const std::size_t at = rng() % b.size();
            switch (rng() % 4) {
                case 0: b[at] = char(b[at] ^ (1 << (rng() % 8))); break;
                case 1: b.resize(at); break;  // cut, often mid-record
                case 2: {
                    const float f = specials[rng() % 6];
                    const std::size_t p = (at / 13) * 13 + 1 + 4 * (rng() % 3);
                    if (p + 4 <= b.size()) std::memcpy(&b[p], &f, 4);
                    break;
                }
                default: b[(at / 13) * 13] = char(rng() % 256); break;  // kind byte
            }
        }
        return b;
    };
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        const std::string src = mutate(seedBytes), polyB = mutate(polyBytes);
        WriteAll(RunPath("SRC.TMP"), src);
        Records poly(polyB.size() / 13);
        if (!poly.empty()) std::memcpy(poly.data(), polyB.data(), poly.size() * 13);
        ASSERT_TRUE(SplitPathsAtPolygon(poly.data(), i32(poly.size()), "SRC.TMP", "PIECES.TMP", false));
        const Records pieces = Read("PIECES.TMP");
        // Every segment is cut at most at each edge, with three records a cut.
        EXPECT_LE(pieces.size(), (src.size() / 13) * (3 * poly.size() + 1));
        Write("OUT.TMP", {});
        AppendContoursInsidePolygon("PIECES.TMP", "OUT.TMP", poly.data(), i32(poly.size()), -1, 0);
        const Records out = Read("OUT.TMP");
        EXPECT_LE(out.size(), pieces.size());
        for (const TVectorRecord& r : out) {
            const bool allowed = r.kind == 1 || r.kind == 5 || r.kind == 6 || r.kind == 7 || r.kind == 9 ||
                                 r.kind == 10 || r.kind == 11 || r.kind == 12 || (r.kind >= 150 && r.kind <= 157);
            EXPECT_TRUE(allowed) << int(r.kind);
        }
    }
}

}  // namespace
}  // namespace quor::test
