// The hatcher held against GEOS: every run is the piece of its scan line
// inside the area, shortened by the inset; linked paths hold every run once
// and no link leaves the area; banded and single-band scans agree. Beside
// them the cases of the line positions, the errors and Esc.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "HatchOracle.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/Hatching.h"

namespace quor::test {
namespace {

constexpr double kInset = 1e-4;
// Output points are 32-bit floats turned back by the angle: a few
// millionths of a millimetre off the scan frame, well inside the inset.
constexpr double kTol = 3e-5;

// A hatch of a shape (the caller's frame 3 mm around its outline) and what
// the oracle expects of it: the lines and their runs.
struct THatchExpected {
    THatchParams p;
    std::vector<double> lines;
    std::vector<std::vector<ScanRun>> runs;
    std::unique_ptr<HatchArea> area;
};

class HatchingTest : public RunDirTest {
protected:
    void TearDown() override {
        faults::ClearFaults();
        KernelSignals = TKernelSignals{};
        RunDirTest::TearDown();
    }
    void Write(const std::string& name, const std::vector<TQ2RRecord>& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 9));
    }
    std::vector<TQ2RRecord> Read(const std::string& name) { return BytesToNarrow(ReadAll(RunPath(name))); }

    // Hatches every shape at every angle, from the data and in a frame, and
    // hands each result to check.
    void EachHatch(u8 link, const std::function<void(const std::string& shape, float angle, u8 fromData, THatchExpected& e)>& check);

    // Hatches the rings (a fresh source each time) into OUT.Q2R.
    u8 Hatch(const std::vector<TQ2RRecord>& src, THatchParams& p, const THatchLimits& limits = THatchLimits{}) {
        Write("SRC.Q2R", src);
        u8 error = 0xFF;
        HatchQ2RWithLimits("SRC.Q2R", "OUT.Q2R", -1, p, error, limits);
        return error;
    }
};

THatchParams HatchParams(float spacing, float angle, u8 fromData, u8 link, float inset = float(kInset)) {
    THatchParams p{};
    p.spacing = spacing;
    p.inset = inset;
    p.angle = angle;
    p.boundsFromData = fromData;
    p.linkSegments = link;
    return p;
}

// The move-to / line-to pairs of an unlinked hatch, in the scan frame.
std::vector<ScanRun> PairsInScanFrame(const std::vector<TQ2RRecord>& out, double angle) {
    std::vector<ScanRun> runs;
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        EXPECT_EQ(out[i].kind, 11);
        EXPECT_EQ(out[i + 1].kind, 10);
        const Pt a = ToScan(out[i].x, out[i].y, angle), b = ToScan(out[i + 1].x, out[i + 1].y, angle);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        runs.push_back({a.x, b.x, (a.y + b.y) / 2.0});
    }
    if (out.size() % 2) ADD_FAILURE() << "unpaired record";
    return runs;
}

// Sorts runs onto the expected lines; a run off every line is a failure.
std::map<std::size_t, std::vector<ScanRun>> OnLines(const std::vector<ScanRun>& runs, const std::vector<double>& lines) {
    std::map<std::size_t, std::vector<ScanRun>> by;
    for (const ScanRun& r : runs) {
        auto it = std::lower_bound(lines.begin(), lines.end(), r.y, std::greater<double>());
        std::size_t best = lines.size();
        for (auto c : {it, it == lines.begin() ? it : it - 1})
            if (c != lines.end() && std::fabs(*c - r.y) < 1e-4) best = std::size_t(c - lines.begin());
        if (best == lines.size()) {
            ADD_FAILURE() << "run at y " << r.y << " lies on no scan line";
            continue;
        }
        by[best].push_back(r);
    }
    return by;
}

struct THatchShape {
    const char* name;
    std::vector<Ring> rings;
    float spacing;
};

Ring UShape() { return {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 8}, {10, 8}, {10, 20}, {0, 20}}; }

std::vector<THatchShape> HatchShapes() {
    return {
        {"square", {Rect(0, 0, 10, 10)}, 0.7f},
        {"square with hole", {Rect(0, 0, 10, 10), Rect(3, 2, 7, 6, true)}, 0.45f},
        {"U", {UShape()}, 0.6f},
        {"1-degree star", {Star()}, 0.15f},
        {"40-hole plate", HolePlate(8, 5, 100.0, 60.0), 0.5f},
    };
}

const float kAngles[] = {0.0f, 0.5f, 1.57079633f};


void HatchingTest::EachHatch(u8 link,
                            const std::function<void(const std::string&, float, u8, THatchExpected&)>& check) {
    for (const THatchShape& shape : HatchShapes()) {
        for (float angle : kAngles) {
            for (u8 fromData : {u8(1), u8(0)}) {
                SCOPED_TRACE(std::string(shape.name) + " angle " + std::to_string(angle) + " from data " +
                             std::to_string(fromData));
                THatchExpected e;
                e.p = HatchParams(shape.spacing, angle, fromData, link);
                double lx = 1e9, ly = 1e9, hx = -1e9, hy = -1e9;
                for (const Pt& q : shape.rings[0]) {
                    lx = std::min(lx, q.x), ly = std::min(ly, q.y);
                    hx = std::max(hx, q.x), hy = std::max(hy, q.y);
                }
                e.p.x0 = float(lx - 3), e.p.y0 = float(ly - 3), e.p.x1 = float(hx + 3), e.p.y1 = float(hy + 3);
                const THatchParams given = e.p;
                ASSERT_EQ(Hatch(NarrowRecords(shape.rings), e.p), 0);
                // The area as the hatcher saw it: its source, turned.
                e.area = std::make_unique<HatchArea>(Read("SRC.Q2R"), fromData == 0 && angle == 0.0f ? &given : nullptr);
                e.lines = ExpectedLines(e.p);
                e.runs = e.area->Runs(e.lines, e.p);
                check(shape.name, angle, fromData, e);
            }
        }
    }
}

// Every unlinked run is the GEOS piece of its line, shortened by the inset,
// and every such piece was cut; the lines lie where the spacing puts them.
TEST_F(HatchingTest, RunsMatchTheGeosIntersection) {
    EachHatch(0, [&](const std::string&, float angle, u8 fromData, THatchExpected& e) {
        EXPECT_EQ(CorrIoState, 0);
        EXPECT_EQ(e.p.boundsFromData, angle != 0.0f ? 1 : fromData);
        const std::vector<double>& lines = e.lines;
        auto got = OnLines(PairsInScanFrame(Read("OUT.Q2R"), angle), lines);
        std::size_t expected = 0;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::vector<ScanRun>& want = e.runs[k];
            expected += want.size();
            std::vector<ScanRun> have = got[k];
            for (ScanRun& r : have)
                if (r.a > r.b) std::swap(r.a, r.b);
            std::sort(have.begin(), have.end(), [](const ScanRun& a, const ScanRun& b) { return a.a < b.a; });
            ASSERT_EQ(have.size(), want.size()) << "line " << k << " at " << lines[k];
            for (std::size_t i = 0; i < want.size(); ++i) {
                EXPECT_NEAR(have[i].a, want[i].a, kTol) << "line " << k;
                EXPECT_NEAR(have[i].b, want[i].b, kTol) << "line " << k;
            }
        }
        EXPECT_GT(expected, lines.size() / 2);
    });
}

// Linked paths hold every run of the lines once, and what joins them stays
// inside the area.
TEST_F(HatchingTest, LinkedPathsHoldEveryRunAndStayInside) {
    EachHatch(1, [&](const std::string& shape, float angle, u8 fromData, THatchExpected& e) {
        EXPECT_FALSE(Exists(RunPath("HELP.TMP")));
        const std::vector<double>& lines = e.lines;
        const std::vector<std::vector<ScanRun>>& want = e.runs;
        HatchArea& area = *e.area;
        std::vector<std::vector<int>> seen(lines.size());
        std::size_t runs = 0;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            seen[k].assign(want[k].size(), 0);
            runs += want[k].size();
        }
        int links = 0, chains = 0;
        const std::vector<Loop> paths = Polylines(Read("OUT.Q2R"));
        for (const Loop& path : paths) {
            ++chains;
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                const Pt a = ToScan(path[i].x, path[i].y, angle), b = ToScan(path[i + 1].x, path[i + 1].y, angle);
                bool run = false;
                if (std::fabs(a.y - b.y) < 1e-4) {
                    auto it = std::find_if(lines.begin(), lines.end(), [&](double l) { return std::fabs(l - a.y) < 1e-4; });
                    if (it != lines.end()) {
                        const std::size_t k = std::size_t(it - lines.begin());
                        for (std::size_t j = 0; j < want[k].size(); ++j) {
                            const ScanRun& w = want[k][j];
                            if (std::fabs(std::min(a.x, b.x) - w.a) < kTol && std::fabs(std::max(a.x, b.x) - w.b) < kTol) {
                                ++seen[k][j];
                                run = true;
                            }
                        }
                    }
                }
                if (run) continue;
                ++links;
                EXPECT_TRUE(area.Covers(a, b)) << "link (" << a.x << ", " << a.y << ") - (" << b.x << ", " << b.y << ")";
            }
        }
        for (std::size_t k = 0; k < lines.size(); ++k)
            for (std::size_t j = 0; j < want[k].size(); ++j) EXPECT_EQ(seen[k][j], 1) << "line " << k << " run " << j;
        // Linking joined runs; the convex square is one path.
        EXPECT_GT(links, 0);
        EXPECT_LT(std::size_t(chains), runs);
        if (shape == "square" && fromData == 1) {
            EXPECT_EQ(chains, 1);
        }
    });
}

// Runs as unordered point pairs, for comparing two hatches of one area.
std::multiset<std::tuple<float, float, float, float>> RunSet(const std::vector<TQ2RRecord>& out) {
    std::multiset<std::tuple<float, float, float, float>> s;
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        auto a = std::make_tuple(float(out[i].x), float(out[i].y));
        auto b = std::make_tuple(float(out[i + 1].x), float(out[i + 1].y));
        if (b < a) std::swap(a, b);
        s.insert({std::get<0>(a), std::get<1>(a), std::get<0>(b), std::get<1>(b)});
    }
    return s;
}

// The bands only bound the memory: a banded scan cuts the same runs as one
// band over the whole area.
TEST_F(HatchingTest, BandedAndSingleBandScansAgree) {
    THatchLimits single;
    single.singleBand = std::numeric_limits<i32>::max();
    single.bandCapacity = std::numeric_limits<i32>::max();
    THatchLimits thin;
    thin.singleBand = 0;
    thin.bandRecords = 4;
    thin.minDivisor = 1;
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        float spacing, angle;
        THatchLimits banded;
    };
    const Case cases[] = {
        {"plate", HolePlate(8, 5, 100.0, 60.0), 0.1f, 0.0f, THatchLimits{}},
        {"plate turned", HolePlate(8, 5, 100.0, 60.0), 0.3f, 0.5f, THatchLimits{}},
        {"star in thin bands", {Star()}, 0.05f, 0.0f, thin},
        {"square with hole in thin bands", {Rect(0, 0, 10, 10), Rect(3, 2, 7, 6, true)}, 0.1f, 1.0f, thin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THatchParams a = HatchParams(c.spacing, c.angle, 1, 0), b = a;
        ASSERT_EQ(Hatch(NarrowRecords(c.rings), a, c.banded), 0);
        const auto banded = RunSet(Read("OUT.Q2R"));
        ASSERT_EQ(Hatch(NarrowRecords(c.rings), b, single), 0);
        const auto whole = RunSet(Read("OUT.Q2R"));
        EXPECT_GT(whole.size(), 100u);
        EXPECT_TRUE(banded == whole) << banded.size() << " runs banded, " << whole.size() << " in one band";
    }
}

// The square from (0, 0): lines from 10.01 - 0.125 down every 1 mm, one
// pair each, alternately left to right and back, and one more line at
// -0.01 + 0.125 near the bottom.
TEST_F(HatchingTest, LinePositionsOfTheSquare) {
    THatchParams p = HatchParams(1.0f, 0.0f, 1, 0, 0.0f);
    ASSERT_EQ(Hatch(NarrowRecords({Rect(0, 0, 10, 10)}), p), 0);
    EXPECT_EQ(f32(p.x0), -0.01f);
    EXPECT_EQ(f32(p.x1), 10.01f);
    EXPECT_EQ(f32(p.y0), -0.01f);
    EXPECT_EQ(f32(p.y1), 10.01f);
    const std::vector<TQ2RRecord> out = Read("OUT.Q2R");
    ASSERT_EQ(out.size(), 22u);
    for (int k = 0; k < 11; ++k) {
        SCOPED_TRACE(k);
        const float y = k < 10 ? float(double(10.01f) - 0.125 - k) : float(double(-0.01f) + 0.125);
        const TQ2RRecord& m = out[std::size_t(2 * k)];
        const TQ2RRecord& l = out[std::size_t(2 * k + 1)];
        EXPECT_EQ(m.kind, 11);
        EXPECT_EQ(l.kind, 10);
        EXPECT_EQ(f32(m.y), y);
        EXPECT_EQ(f32(l.y), y);
        EXPECT_EQ(f32(m.x), k % 2 == 0 ? 0.0f : 10.0f);
        EXPECT_EQ(f32(l.x), k % 2 == 0 ? 10.0f : 0.0f);
    }
    // One-way: every line towards +x.
    p = HatchParams(1.0f, 0.0f, 1, 0, 0.0f);
    p.oneWay = 1;
    ASSERT_EQ(Hatch(NarrowRecords({Rect(0, 0, 10, 10)}), p), 0);
    for (const ScanRun& r : PairsInScanFrame(Read("OUT.Q2R"), 0.0)) EXPECT_LT(r.a, r.b);
}

// A record exactly on a scan line moves that line by spacing / 20, down
// before the first line and up after it, and the later lines with it.
TEST_F(HatchingTest, ARecordOnTheLineMovesIt) {
    for (int onLine : {0, 3}) {
        SCOPED_TRACE(onLine);
        const double top = double(10.01f) - 0.125;
        const float hit = float(top - onLine);
        ASSERT_EQ(double(hit), top - onLine);
        const double moved = onLine == 0 ? -0.05 : 0.05;
        std::vector<TQ2RRecord> src{{11, 0, 0}, {10, 10, 0}, {10, 10, hit}, {10, 10, 10}, {10, 0, 10}, {10, 0, 0}};
        THatchParams p = HatchParams(1.0f, 0.0f, 1, 0, 0.0f);
        ASSERT_EQ(Hatch(src, p), 0);
        std::vector<float> ys;
        for (const ScanRun& r : PairsInScanFrame(Read("OUT.Q2R"), 0.0)) ys.push_back(float(r.y));
        std::vector<float> want;
        double y = top;
        for (int k = 0; k < 10; ++k, y -= 1.0) want.push_back(float(k >= onLine ? y + moved : y));
        // The step after the last line lands within half a spacing below
        // the bottom: one more line close to it.
        want.push_back(float(double(-0.01f) + 0.125));
        EXPECT_EQ(ys, want);
    }
}

// Open strokes inside the square give odd crossings. The line at 2.435
// meets the short one and moves up twice to 2.535; the line at 4.885 meets
// the long one through all eleven moves and is skipped, inverting the
// direction. Later lines keep every move.
TEST_F(HatchingTest, OddCrossingsMoveOrSkipTheLine) {
    std::vector<TQ2RRecord> src = NarrowRecords({Rect(0, 0, 10, 10)});
    src.insert(src.end(), {{11, 5, 4.8f}, {10, 5.5f, 5.6f}, {11, 2, 2.3f}, {10, 3, 2.5f}});
    const double top = double(10.01f) - 0.125, skipped = 0.55, retried = 0.55 + 0.1;
    std::vector<double> ys;
    for (int k = 0; k < 5; ++k) ys.push_back(top - k);
    for (int k = 6; k < 8; ++k) ys.push_back(top - k + skipped);
    for (int k = 8; k < 11; ++k) ys.push_back(top - k + retried);
    ys.push_back(double(-0.01f) + 0.125);  // one more line near the bottom
    struct Case {
        const char* name;
        u8 oneWay;
        std::vector<bool> forward;  // per written line: towards +x
    };
    const Case cases[] = {
        // The line after the skipped one runs as the skipped one would have.
        {"zig-zag", 0, {true, false, true, false, true, false, true, false, true, false, true}},
        // One way: towards -x from the skipped line on.
        {"one way", 1, {true, true, true, true, true, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THatchParams p = HatchParams(1.0f, 0.0f, 1, 0, 0.0f);
        p.oneWay = c.oneWay;
        ASSERT_EQ(Hatch(src, p), 0);
        const std::vector<ScanRun> runs = PairsInScanFrame(Read("OUT.Q2R"), 0.0);
        ASSERT_EQ(runs.size(), ys.size());
        for (std::size_t k = 0; k < runs.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(runs[k].y, ys[k], 1e-5);
            EXPECT_EQ(runs[k].a < runs[k].b, c.forward[k]);
            EXPECT_EQ(std::min(runs[k].a, runs[k].b), 0.0);
            EXPECT_EQ(std::max(runs[k].a, runs[k].b), 10.0);
        }
    }
}

// Angle pi/2 on a wide rectangle gives vertical lines; the source ends
// turned by minus the angle.
TEST_F(HatchingTest, QuarterTurn) {
    const std::vector<TQ2RRecord> src = NarrowRecords({Rect(0, 0, 40, 5)});
    THatchParams p = HatchParams(1.0f, 1.57079633f, 1, 0);
    ASSERT_EQ(Hatch(src, p), 0);
    const std::vector<TQ2RRecord> out = Read("OUT.Q2R");
    EXPECT_GE(out.size(), 2u * 39);
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        EXPECT_NEAR(out[i].x, out[i + 1].x, 1e-4);
        EXPECT_GT(std::fabs(out[i].y - out[i + 1].y), 4.9);
    }
    const std::vector<TQ2RRecord> turned = Read("SRC.Q2R");
    ASSERT_EQ(turned.size(), src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        EXPECT_EQ(turned[i].kind, src[i].kind);
        EXPECT_NEAR(turned[i].x, src[i].y, 1e-5);
        EXPECT_NEAR(turned[i].y, -src[i].x, 1e-5);
    }
}

TEST_F(HatchingTest, InsetWiderThanTheSlot) {
    for (u8 oneWay : {u8(0), u8(1)}) {
        THatchParams p = HatchParams(0.3f, 0.0f, 1, 0, 0.5f);
        p.oneWay = oneWay;
        ASSERT_EQ(Hatch(NarrowRecords({Rect(0, 0, 0.8, 10)}), p), 0);
        EXPECT_TRUE(Read("OUT.Q2R").empty());
    }
}

// A U with its arms hanging down is hatched as one path per arm: the
// scan comes down the base into one arm, and the link across the gap to
// the other arm would cross the contour.
TEST_F(HatchingTest, UShapeLinksOnePathPerArm) {
    const Ring hanging{{0, 0}, {10, 0}, {10, 12}, {20, 12}, {20, 0}, {30, 0}, {30, 20}, {0, 20}};
    THatchParams p = HatchParams(1.0f, 0.0f, 1, 1, 0.25f);
    ASSERT_EQ(Hatch(NarrowRecords({hanging}), p), 0);
    const std::vector<Loop> paths = Polylines(Read("OUT.Q2R"));
    ASSERT_EQ(paths.size(), 2u);
    for (const Loop& path : paths) {
        bool left = false, right = false;
        for (const Pt& q : path) {
            if (q.y < 12.0 && q.x < 10.0) left = true;
            if (q.y < 12.0 && q.x > 20.0) right = true;
        }
        EXPECT_NE(left, right);
    }
}

// Errors stop before anything is written; the destination is not made.
TEST_F(HatchingTest, RefusedInputs) {
    const std::vector<TQ2RRecord> square = NarrowRecords({Rect(0, 0, 10, 10)});
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<TQ2RRecord> src;
        THatchParams p;
        u8 error;
    };
    THatchParams notEnclosing = HatchParams(1.0f, 0.0f, 0, 0);
    notEnclosing.x0 = 0.5f, notEnclosing.y0 = -1, notEnclosing.x1 = 11, notEnclosing.y1 = 11;
    THatchParams nanBounds = notEnclosing;
    nanBounds.x0 = nan;
    THatchParams huge = HatchParams(0.001f, 0.0f, 1, 0);
    const Case cases[] = {
        {"bounds not around the contours", square, notEnclosing, 20},
        {"bounds not numbers", square, nanBounds, 20},
        {"empty source", {}, HatchParams(1.0f, 0.0f, 1, 0), 21},
        {"spacing 0", square, HatchParams(0.0f, 0.0f, 1, 0), 22},
        {"spacing negative", square, HatchParams(-1.0f, 0.5f, 1, 1), 22},
        {"spacing below 0.001", square, HatchParams(0.0009f, 0.0f, 1, 0), 22},
        {"spacing not a number", square, HatchParams(nan, 0.0f, 1, 0), 22},
        {"spacing infinite", square, HatchParams(inf, 0.0f, 1, 0), 22},
        {"a point not a number", {{11, 0, 0}, {10, 1, nan}, {10, 1, 1}, {10, 0, 0}}, HatchParams(1.0f, 0.0f, 1, 0), 22},
        {"a move-to far away",
         {{11, 0, 0}, {10, 1, 0}, {10, 1, 1}, {10, 0, 0}, {11, 3e38f, 0}},
         HatchParams(1.0f, 0.5f, 1, 0),
         22},
        {"more lines than a count holds", NarrowRecords({Rect(0, 0, 1, 3e6)}), huge, 22},
        {"angle 7", square, HatchParams(1.0f, 7.0f, 1, 0), 25},
        {"angle -2 pi", square, HatchParams(1.0f, -6.2831855f, 1, 0), 25},
        {"angle not a number", square, HatchParams(1.0f, nan, 1, 0), 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(RunPath("OUT.Q2R").c_str());
        THatchParams p = c.p;
        Write("SRC.Q2R", c.src);
        const std::string before = ReadAll(RunPath("SRC.Q2R"));
        u8 error = 0;
        HatchQ2R("SRC.Q2R", "OUT.Q2R", -1, p, error);
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(Exists(RunPath("OUT.Q2R")));
        EXPECT_EQ(ReadAll(RunPath("SRC.Q2R")), before);
    }
    // A missing source is an empty one.
    u8 error = 0;
    THatchParams p = HatchParams(1.0f, 0.0f, 1, 0);
    HatchQ2R("NONE.Q2R", "OUT.Q2R", -1, p, error);
    EXPECT_EQ(error, 21);
}

// A band that cannot be made small enough (23) and too many runs in one
// band for the linking (24), at the hatcher's own limits.
TEST_F(HatchingTest, BandAndRunLimits) {
    // 40,000 records within half a micrometre of y = 50 in a 100 mm area:
    // even the smallest band around them holds more than 30,000.
    std::vector<TQ2RRecord> strip{{11, 0, 50}};
    for (int i = 1; i < 40000; ++i) strip.push_back({10, f32(i * 0.0025), f32(50.0 + (i % 2) * 0.0005)});
    strip.push_back({10, 100, 0});
    strip.push_back({10, 0, 100});
    strip.push_back({10, 0, 50});
    THatchParams p = HatchParams(1.0f, 0.0f, 1, 0);
    EXPECT_EQ(Hatch(strip, p), 23);
    // What was scanned above the strip stays in the destination.
    EXPECT_FALSE(Read("OUT.Q2R").empty());

    // 50,000 lines over one band: 50,000 runs to link.
    p = HatchParams(0.001f, 0.0f, 1, 1, 0.0f);
    EXPECT_EQ(Hatch(NarrowRecords({Rect(0, 0, 10, 50)}), p), 24);
    p = HatchParams(0.001f, 0.0f, 1, 0, 0.0f);
    EXPECT_EQ(Hatch(NarrowRecords({Rect(0, 0, 10, 50)}), p), 0);
    EXPECT_GT(Read("OUT.Q2R").size(), 90000u);
}

// Esc stops the scan (error 3, the cancel in CamError); what was written
// stays.
TEST_F(HatchingTest, EscStopsTheScan) {
    KernelSignals.escPressed = [] { return true; };
    for (u8 link : {u8(0), u8(1)}) {
        SCOPED_TRACE(int(link));
        CamError = 0;
        THatchParams p = HatchParams(1.0f, 0.0f, 1, link);
        EXPECT_EQ(Hatch(NarrowRecords({Rect(0, 0, 10, 10)}), p), 3);
        EXPECT_EQ(CamError, 1);
        EXPECT_EQ(Read("OUT.Q2R").size(), link ? 0u : 2u);
    }
}

// A destination that cannot be written is reported in CorrIoState and the
// scan stops.
TEST_F(HatchingTest, WriteFailureStopsTheScan) {
    faults::FailOperation("OUT.Q2R", 1, ENOSPC, faults::Op::Write);
    THatchParams p = HatchParams(0.01f, 0.0f, 1, 0);
    EXPECT_EQ(Hatch(NarrowRecords({Rect(0, 0, 10, 10)}), p), 0);
    EXPECT_EQ(CorrIoState, 1011);
}

// The hatch fill puts linked lines in front of the file's own records; on
// any failure the file keeps its records (also those parked aside while
// the file was put back together).
TEST_F(HatchingTest, HatchFillInFrontOfTheRecords) {
    std::vector<TVectorRecord> own = RingsToRecords({Rect(0, 0, 10, 10)});
    own.insert(own.begin(), MakeRecord(150, 1, 2, 3.0f));
    const std::string bytes(reinterpret_cast<const char*>(own.data()), own.size() * 13);
    WriteAll(RunPath("P.TMP"), bytes);
    CorrIoState = 0;
    AddHatchFill("P.TMP", -1, 1.0f);
    EXPECT_EQ(CorrIoState, 0);
    const std::string after = ReadAll(RunPath("P.TMP"));
    ASSERT_GT(after.size(), bytes.size());
    EXPECT_EQ(after.substr(after.size() - bytes.size()), bytes);
    const std::size_t lines = (after.size() - bytes.size()) / 13;
    EXPECT_GE(lines, 20u);
    for (std::size_t i = 0; i < lines; ++i) {
        TVectorRecord r;
        std::memcpy(&r, after.data() + 13 * i, 13);
        EXPECT_EQ(r.kind, i == 0 ? 11 : 10);
        EXPECT_GE(f32(r.x), 0.5f - 1e-5f);
        EXPECT_LE(f32(r.x), 9.5f + 1e-5f);
    }
    for (const char* f : {"VekQ2R0.Q2R", "VekQ2R1.Q2R", "VekAR12.TMP", "HELP.TMP"}) EXPECT_FALSE(Exists(RunPath(f))) << f;

    struct Case {
        const char* name;
        f32 spacing;
        const char* file;
        faults::Op op;
    };
    const Case cases[] = {
        {"hatch error", 0.0f, "", faults::Op::Any},
        {"the lines cannot be written", 1.0f, "P.TMP.part", faults::Op::Write},
        {"the parked records cannot be read back", 1.0f, "VekAR12.TMP", faults::Op::Read},
        {"the parked records cannot be appended", 1.0f, "P.TMP", faults::Op::Write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("P.TMP"), bytes);
        if (*c.file) faults::FailOperation(c.file, 1, EIO, c.op);
        AddHatchFill("P.TMP", -1, c.spacing);
        faults::ClearFaults();
        EXPECT_EQ(ReadAll(RunPath("P.TMP")), bytes);
        for (const char* f : {"VekQ2R0.Q2R", "VekQ2R1.Q2R", "VekAR12.TMP", "P.TMP.part"}) EXPECT_FALSE(Exists(RunPath(f))) << f;
    }
}

}  // namespace
}  // namespace quor::test
