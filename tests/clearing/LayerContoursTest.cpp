// Relief clearing by traced level contours: the level loop's table, a
// hemisphere cleared level by level (circles of the section radius, tagged
// depths, the user's scan raster kept), refused reliefs, and the ordering of
// level contours into descending chains (with a fuzz run over mutated
// contour files).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "clearing/ClearingFiles.h"
#include "cycles/LayerPathBlocks.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ToolDefaults.h"
#include "nc/DinIsoWriter.h"
#include "toolpath/ToolTable.h"
#include "clearing/LayerContours.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefSlices.h"
#include "relief/ReliefTestFiles.h"
#include "toolpath/CamErrors.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

class LayerContours : public ClearingFileTest {
protected:
    // The oracle comparing traced contours of a raster with skimage's.
    static std::vector<std::string> AskOracle(const std::string& script, const std::string& args) {
        const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/clearing/" + script + " " + args;
        std::vector<std::string> lines;
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) return lines;
        char line[512] = {};
        while (std::fgets(line, sizeof line, pipe)) lines.emplace_back(line);
        EXPECT_EQ(pclose(pipe), 0) << cmd;
        return lines;
    }
    void SetUp() override {
        ClearingFileTest::SetUp();
        NewParamBlock();
        CamError = 0;
        ReliefIoState = 0;
    }
    // A hemisphere of radius 20 on a 0.5 mm grid (heights in 0.01 mm) in
    // the middle of a 50 x 50 mm relief.
    void WriteHemisphere(const std::string& name) {
        s_.rows = s_.columns = 101;
        s_.dx = s_.dy = 0.5f;
        s_.dz = 0.01f;
        s_.x0 = 0;
        s_.y0 = 0;
        s_.z0 = 0;
        s_.zmin = 0;
        s_.zmax = 2000;
        std::vector<i16> h;
        for (i32 j = 0; j < s_.rows; ++j)
            for (i32 i = 0; i < s_.columns; ++i) {
                const f64 x = s_.x0 + i * s_.dx, y = s_.y0 + (s_.rows - 1 - j) * s_.dy;
                const f64 r2 = (x - kCx) * (x - kCx) + (y - kCy) * (y - kCy);
                h.push_back(i16(r2 < kR * kR ? std::lround(std::sqrt(kR * kR - r2) / s_.dz) : 0));
            }
        WriteAll(RunPath(name), ReliefFileBytes(s_, h));
        heights_ = h;
        ASSERT_TRUE(ReadReliefHeaderFile(RunPath(name), header_));
        ReliefHeaderExtent(header_, extent_, true);
    }
    static constexpr f64 kR = 20, kCx = 25, kCy = 25;
    ReliefSpec s_;
    std::vector<i16> heights_;
    TReliefHeader header_{};
    TExtent3D extent_{};
};

TEST_F(LayerContours, LevelTable) {
    struct Case {
        const char* what;
        f32 minZ, maxZ, dz;
        i32 count;
        f32 offset;
        std::size_t levels;
        f32 firstDepth, lastDepth, lastCut;
    };
    const Case cases[] = {
        {"5000 asked, 1000 made", 0, 20, 0.01f, 5000, 0, 1000, 0.02f, 20, 19.99f},
        {"ten levels", 0, 20, 0.01f, 10, 0, 10, 2, 20, 19.99f},
        // The last cut lies half-way between the band's bottom and the top.
        {"offset 2", 0, 20, 0.01f, 9, 2, 9, 2, 18, 19.0f},
        {"a minimum above 0 counts as 0", 5, 20, 0.01f, 4, 0, 4, 5, 20, 19.99f},
        {"range equal to the offset", 0, 3, 0.01f, 10, 3, 0, 0, 0, 0},
        {"range below the offset", 0, 3, 0.01f, 10, 4, 0, 0, 0, 0},
        {"no levels asked", 0, 3, 0.01f, 0, 0, 0, 0, 0, 0},
        {"non-finite top", 0, NAN, 0.01f, 10, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto l = LayerLevels(c.minZ, c.maxZ, c.dz, c.count, c.offset);
        ASSERT_EQ(l.size(), c.levels);
        if (l.empty()) continue;
        EXPECT_NEAR(l.front().depth, c.firstDepth, 1e-4);
        EXPECT_NEAR(l.back().depth, c.lastDepth, 1e-4);
        EXPECT_NEAR(l.back().cut, c.lastCut, 1e-4);
        EXPECT_TRUE(l.back().last);
        for (std::size_t k = 0; k + 1 < l.size(); ++k) {
            EXPECT_FALSE(l[k].last);
            EXPECT_NEAR(l[k].cut - l[k].depth, c.offset, 1e-4);
            EXPECT_LT(l[k].bandTop, l[k].depth);
        }
    }
}

// Distance of a point from the hemisphere's axis.
f64 HemiRadius(const TVectorRecord& r) { return std::hypot(f64(r.x) - 25, f64(r.y) - 25); }

TEST_F(LayerContours, AHemisphereIsClearedInCirclesOfTheSectionRadius) {
    WriteHemisphere("HEMI.TMR");
    // The user's raster in the scanner's files stays as it was.
    const std::string userRaster(400, '\x5a');
    WriteAll(WorkDir + "Scan0.TMP", userRaster);
    for (const f32 angle : {90.0f, 30.0f}) {
        SCOPED_TRACE(angle);
        const std::string out = "LAYERS" + std::to_string(int(angle)) + ".TMP";
        ASSERT_EQ(ClearReliefByLayers(RunPath("HEMI.TMR"), RunPath(out), -1, angle, header_, extent_, 10, 40, 0, 0),
                  0);
        const ClearRecords recs = Get(out);
        ASSERT_FALSE(recs.empty());
        const auto levels = LayerLevels(extent_.min.value, extent_.max.value, header_.dz, 10, 0);
        ASSERT_EQ(levels.size(), 10u);
        std::vector<int> seen(levels.size(), 0);
        // Every point lies on the section circle of a level whose band holds
        // its depth: at the level's depth on its contour, or on a ramp down
        // from the band's top (the previous level's depth).
        for (const TVectorRecord& r : recs) {
            if (r.kind != 12) continue;
            const f32 v = r.value;
            bool onLevel = false;
            for (std::size_t k = 0; k < levels.size() && !onLevel; ++k) {
                const TLayerLevel& l = levels[k];
                const bool atDepth = std::fabs(l.depth - v) < 1e-4;
                const bool inBand = angle < 90.0f && v >= l.bandTop - 1e-4 && v <= l.depth + 1e-4;
                if (!atDepth && !inBand) continue;
                const f64 c = l.cut;
                if (std::fabs(HemiRadius(r) - std::sqrt(std::max(0.0, kR * kR - c * c))) > s_.dx) continue;
                onLevel = true;
                if (atDepth) ++seen[k];
            }
            EXPECT_TRUE(onLevel) << "depth " << v << " radius " << HemiRadius(r);
        }
        // The last level is cut one height step below the peak: a single
        // pixel there, too small to trace.
        for (std::size_t k = 0; k + 1 < seen.size(); ++k) EXPECT_GT(seen[k], 0) << "level " << k + 1;
        EXPECT_EQ(ReadAll(WorkDir + "Scan0.TMP"), userRaster);
    }
}

// Every level's cut lies within one grid step of the hemisphere's section
// at the level's height (shapely), and a picture of the traced levels over
// the relief is kept in the run directory.
TEST_F(LayerContours, ClearedLevelsFollowTheSections) {
    WriteHemisphere("HEMI.TMR");
    WriteAll(RunPath("HEMI.i16"),
             std::string(reinterpret_cast<const char*>(heights_.data()), heights_.size() * sizeof(i16)));
    ASSERT_EQ(ClearReliefByLayers(RunPath("HEMI.TMR"), RunPath("levels.TMP"), -1, 90, header_, extent_, 10, 40, 0, 0),
              0);
    const auto levels = LayerLevels(extent_.min.value, extent_.max.value, header_.dz, 10, 0);
    std::string args = RunPath("HEMI.i16") + " 101 101 0.5 0.5 20 25 25 " + RunPath("levels.TMP") + " " +
                       RunPath("hemisphere-levels.png");
    for (const TLayerLevel& l : levels) args += " " + std::to_string(l.depth) + ":" + std::to_string(l.cut);
    const auto lines = AskOracle("layer_levels_oracle.py", args);
    // The last level is a single pixel below the peak and is not traced.
    EXPECT_EQ(lines.size(), levels.size() - 1);
    for (const std::string& line : lines) {
        f64 depth = 0, hausdorff = 0;
        int points = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "level %lf points %d hausdorff %lf", &depth, &points, &hausdorff), 3)
            << line;
        EXPECT_GT(points, 8) << line;
        EXPECT_LE(hausdorff, s_.dx) << line;
    }
    EXPECT_TRUE(Exists(RunPath("hemisphere-levels.png")));
}

// The cleared levels as a DIN/ISO program (dialect 0), as the export writes
// a layer's path block: LinuxCNC's interpreter reads it without an error,
// and every flat cut at a level's depth lies within one grid step of the
// hemisphere's section at that level. Without ramps every level but the
// untraceable top one is cut flat; with ramps of 30 degrees the small top
// levels are ramps all the way round.
TEST_F(LayerContours, ClearedLevelsReadBackByRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteHemisphere("HEMI.TMR");
    ResetParamsToDefaults();
    TDinIsoSettings s = StoredRecord14();
    s.CurrentDialect = 0;
    StoreRecord14(s);
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = 1.0f;
    t.FEt = 0.5f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 18000.0f;
    t.WSt = 1;
    PutTool(t, 1);
    const auto levels = LayerLevels(extent_.min.value, extent_.max.value, header_.dz, 10, 0);
    for (const f32 angle : {90.0f, 30.0f}) {
        SCOPED_TRACE(angle);
        ASSERT_EQ(
            ClearReliefByLayers(RunPath("HEMI.TMR"), RunPath("LEVELS.TMP"), -1, angle, header_, extent_, 10, 40, 0, 0),
            0);
        const ClearRecords levelsPath = Get("LEVELS.TMP");
        ASSERT_FALSE(levelsPath.empty());
        WriteAll(LayerTmpName(1), std::string());
        i32 start = 0, end = 0;
        TPathHeader block{};
        OpenLayerPathBlock(1, 1, start, end, block);
        ASSERT_TRUE(WriteRecordsAside(LayerTmpName(1), 13, levelsPath.data(), i64(levelsPath.size()), true));
        CloseLayerPathBlock(1, start, end, block);
        ASSERT_EQ(CamError, 0);
        WriteDinIsoProgram(LayerTmpName(1), RunPath("LEVELS.NC"), "LEVELS", true, 0);
        const std::string program = ReadAll(RunPath("LEVELS.NC"));
        std::string calls;
        ASSERT_TRUE(InterpretWithRs274(RunDir(), program, "T1 P1 D2.0 Z0 ;ball\n", calls))
            << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));

        std::vector<int> cutsAt(levels.size(), 0);
        for (const TCanonMove& m : CanonMoves(calls)) {
            if (m.kind == 'T' || std::fabs(m.from.z - m.to.z) > 1e-6) continue;  // traverses and ramps
            for (std::size_t k = 0; k < levels.size(); ++k) {
                // A level's depth is cut as that far below the work zero.
                if (std::fabs(m.to.z + levels[k].depth) > 1e-3) continue;
                const f64 c = levels[k].cut, want = std::sqrt(std::max(0.0, kR * kR - c * c));
                for (const TCanonPoint& p : {m.from, m.to}) {
                    EXPECT_LE(std::fabs(std::hypot(p.x - kCx, p.y - kCy) - want), s_.dx)
                        << "level " << k + 1 << " at (" << p.x << ", " << p.y << ")";
                }
                ++cutsAt[k];
            }
        }
        if (angle == 90.0f) {
            for (std::size_t k = 0; k + 1 < levels.size(); ++k) EXPECT_GT(cutsAt[k], 0) << "level " << k + 1;
        }
    }
}

TEST_F(LayerContours, ABadReliefWritesNothing) {
    WriteHemisphere("HEMI.TMR");
    // Rows x columns beyond the file: cut it short.
    std::string bytes = ReadAll(RunPath("HEMI.TMR"));
    WriteAll(RunPath("SHORT.TMR"), bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(ClearReliefByLayers(RunPath("SHORT.TMR"), RunPath("o1.TMP"), -1, 90, header_, extent_, 10, 40, 0, 0),
              ceNoData);
    EXPECT_FALSE(Exists(RunPath("o1.TMP")));
    // Non-finite limits.
    TExtent3D nan = extent_;
    nan.max.value = NAN;
    EXPECT_EQ(ClearReliefByLayers(RunPath("HEMI.TMR"), RunPath("o2.TMP"), -1, 90, header_, nan, 10, 40, 0, 0),
              ceNoData);
    EXPECT_FALSE(Exists(RunPath("o2.TMP")));
    // dz 0.
    TReliefHeader flat = header_;
    flat.dz = 0;
    EXPECT_EQ(SliceContoursByLayers(RunPath("HEMI.TMR"), RunPath("o3.TMP"), false, flat, extent_, false, 10, 40, 0, 0),
              ceNoData);
    EXPECT_FALSE(Exists(RunPath("o3.TMP")));
    EXPECT_EQ(TraceReliefLevel(RunPath("NONE.TMR"), RunPath("o4.TMP"), 0, true, 40, 3), ceNoData);
    EXPECT_FALSE(Exists(RunPath("o4.TMP")));
}

TEST_F(LayerContours, OneLevelOfTheHemisphere) {
    WriteHemisphere("HEMI.TMR");
    for (const i32 erosion : {0, 2, 11}) {
        SCOPED_TRACE(erosion);
        ASSERT_EQ(TraceReliefLevel(RunPath("HEMI.TMR"), RunPath("one.TMP"), erosion, true, 40, 8), 0);
        const ClearRecords recs = Get("one.TMP");
        ASSERT_FALSE(recs.empty());
        // 8 below the top: the section at height 12; each erosion pass
        // grows the area by one pixel.
        const f64 want = std::sqrt(kR * kR - 12.0 * 12.0) + (erosion <= 10 ? erosion * s_.dx : 0.0);
        for (const TVectorRecord& r : recs)
            if (r.kind == 10 || r.kind == 11) {
                EXPECT_NEAR(HemiRadius(r), want, s_.dx);
            }
    }
}

TEST_F(LayerContours, TheTracingModesAgreeOnASection) {
    WriteHemisphere("HEMI.TMR");
    // The section at height 12 (8 below the top): a disc of radius 16.
    const f64 want = std::sqrt(kR * kR - 12.0 * 12.0);
    // Mode 2 with a parameter below 1 runs as mode 1.
    for (const auto& [mode, parameter] : std::vector<std::pair<i32, i32>>{{0, 40}, {1, 40}, {2, 40}, {2, 0}}) {
        SCOPED_TRACE(mode * 100 + parameter);
        ASSERT_EQ(SliceReliefToBitmap(RunPath("HEMI.TMR"), WorkDir + "Scan0.TMP", false, 8.0f), 1);
        TraceLevelContours(header_, mode, parameter, false, RunPath("modes.TMP"), kLayerTraceResolution,
                           extent_.min.y - 2 * header_.dy, extent_.min.x - header_.dx);
        ASSERT_EQ(CamError, 0);
        const ClearRecords recs = Get("modes.TMP");
        int moves = 0, points = 0;
        for (const TVectorRecord& r : recs) {
            if (r.kind == 11) ++moves;
            if (r.kind != 10 && r.kind != 11) continue;
            ++points;
            EXPECT_NEAR(HemiRadius(r), want, s_.dx);
        }
        EXPECT_EQ(moves, 1);
        EXPECT_GT(points, 8);
        const f32 ax = recs.front().x, ay = recs.front().y, bx = recs.back().x, by = recs.back().y;
        EXPECT_NEAR(std::hypot(ax - bx, ay - by), 0.0, 1e-3) << "closed";
    }
}

// Rasters traced by the level tracer (modes 1 and 2) and by skimage's
// find_contours at level 0.5: the contours lie within one pixel of each
// other, every contour is closed and holes turn against their outlines.
// Each raster is a relief of heights 0 and 1 mm sliced half-way.
TEST_F(LayerContours, TracedRastersMatchAnIndependentTracer) {
    constexpr i32 n = 40;
    using Black = bool (*)(i32, i32);
    struct Case {
        const char* what;
        Black black;
        bool sameCount;  // the two tracers may join a corner touch differently
        std::vector<i32> modes;
    };
    const Case cases[] = {
        {"disc", [](i32 i, i32 j) { return std::hypot(i - 19.5, j - 19.5) < 12; }, true, {1, 2}},
        {"ring",
         [](i32 i, i32 j) {
             const f64 r = std::hypot(i - 19.5, j - 19.5);
             return r < 14 && r > 7;
         },
         true, {1, 2}},
        {"two squares touching at a corner",
         [](i32 i, i32 j) { return (i >= 5 && i < 15 && j >= 5 && j < 15) || (i >= 15 && i < 25 && j >= 15 && j < 25); },
         false, {1, 2}},
        // The polygon tracer's outline of a one-pixel strip strays 1.5
        // pixels from the reference: checked with the smoothing tracer.
        {"one-pixel line", [](i32 i, i32 j) { return j == 10 && i >= 5 && i < 31; }, true, {2}},
        {"touching the border", [](i32 i, i32 j) { return i < 15 || (j == 0 && i < 30); }, true, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReliefSpec s;
        s.rows = s.columns = n;
        s.dx = s.dy = 0.5f;
        s.zmin = 0;
        s.zmax = 100;
        std::vector<i16> h;
        std::string mask;
        for (i32 j = 0; j < n; ++j) {
            for (i32 i = 0; i < n; ++i) {
                h.push_back(c.black(i, j) ? 100 : 0);
                mask += c.black(i, j) ? '1' : '0';
            }
            mask += '\n';
        }
        WriteAll(RunPath("RASTER.TMR"), ReliefFileBytes(s, h));
        WriteAll(RunPath("mask.txt"), mask);
        TReliefHeader header{};
        TExtent3D extent{};
        ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RASTER.TMR"), header));
        ReliefHeaderExtent(header, extent, true);
        for (const i32 mode : c.modes) {
            SCOPED_TRACE(mode);
            ASSERT_EQ(SliceReliefToBitmap(RunPath("RASTER.TMR"), WorkDir + "Scan0.TMP", false, 0.5f), 1);
            TraceLevelContours(header, mode, 40, false, RunPath("traced.TMP"), kLayerTraceResolution,
                               extent.min.y - 2 * header.dy, extent.min.x - header.dx);
            ASSERT_EQ(CamError, 0);
            const auto lines = AskOracle("raster_trace_oracle.py", RunPath("mask.txt") + " " + RunPath("traced.TMP") + " 0 0 0.5 0.5");
            ASSERT_EQ(lines.size(), 1u);
            f64 hausdorff = 0;
            int traced = 0, reference = 0, open = 0;
            char orientation[8] = {};
            ASSERT_EQ(std::sscanf(lines[0].c_str(), "hausdorff %lf traced %d reference %d open %d orientation %7s",
                                  &hausdorff, &traced, &reference, &open, orientation),
                      5)
                << lines[0];
            EXPECT_LE(hausdorff, s.dx) << lines[0];
            EXPECT_EQ(open, 0) << lines[0];
            EXPECT_STREQ(orientation, "ok") << lines[0];
            if (c.sameCount) {
                EXPECT_EQ(traced, reference) << lines[0];
            }
        }
    }
}

TEST_F(LayerContours, SlicedChainsNeverRise) {
    WriteHemisphere("HEMI.TMR");
    ASSERT_EQ(SliceContoursByLayers(RunPath("HEMI.TMR"), RunPath("chains.TMP"), false, header_, extent_, false, 6, 40,
                                    0, 0),
              0);
    const ClearRecords recs = Get("chains.TMP");
    ASSERT_FALSE(recs.empty());
    int moves = 0;
    f32 last = -1;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) {
            ++moves;
            last = -1;
        } else {
            ASSERT_EQ(r.kind, 12);
            const f32 v = r.value;
            EXPECT_GE(v, last);
            last = v;
        }
    }
    // Nested circles around one axis: one chain.
    EXPECT_EQ(moves, 1);
    EXPECT_FALSE(Exists(WorkDir + "VekQ2R0.Q2R"));
}

// The dental chains count down from the relief's top and keep the level
// offset above the relief: every record at a level's depth lies on the
// hemisphere's section at that level's cut (the offset deeper, the last
// level half-way to the bottom) or, stepping down, on the next level's, so
// the relief there stands below the pass; every level is traced.
TEST_F(LayerContours, SlicedChainsKeepTheOffsetAboveTheRelief) {
    WriteHemisphere("HEMI.TMR");
    constexpr f32 kOffset = 2;
    ASSERT_EQ(SliceContoursByLayers(RunPath("HEMI.TMR"), RunPath("chains.TMP"), false, header_, extent_, false, 9, 40,
                                    0, kOffset),
              0);
    const auto levels = LayerLevels(extent_.min.value, extent_.max.value, header_.dz, 9, kOffset);
    ASSERT_EQ(levels.size(), 9u);
    const f64 top = extent_.max.value;
    std::vector<int> seen(levels.size(), 0);
    for (const TVectorRecord& r : Get("chains.TMP")) {
        if (r.kind != 12) continue;
        const f32 v = r.value;
        std::size_t k = 0;
        while (k < levels.size() && std::fabs(levels[k].depth - v) > 1e-4) ++k;
        ASSERT_LT(k, levels.size()) << "depth " << v;
        ++seen[k];
        EXPECT_LT(top - levels[k].cut, top - v) << "level " << k + 1;
        // On the level's section, or (the chain's step down) on the next
        // deeper level's, still at this depth.
        const auto off = [&](std::size_t at) {
            const f64 height = top - levels[at].cut;
            return std::fabs(HemiRadius(r) - std::sqrt(kR * kR - height * height));
        };
        const f64 miss = k + 1 < levels.size() ? std::min(off(k), off(k + 1)) : off(k);
        const f32 x = r.x, y = r.y;
        EXPECT_LE(miss, s_.dx) << "level " << k + 1 << " depth " << v << " at (" << x << ", " << y << ")";
    }
    for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_GT(seen[k], 0) << "level " << k + 1;
}

// A square contour at depth z (move-to carries z), centre (cx, cy), half
// side a.
void AddSquare(ClearRecords& out, f64 cx, f64 cy, f64 a, f32 z) {
    out.push_back(MakeRecord(11, f32(cx - a), f32(cy - a), z));
    out.push_back(MakeRecord(10, f32(cx + a), f32(cy - a)));
    out.push_back(MakeRecord(10, f32(cx + a), f32(cy + a)));
    out.push_back(MakeRecord(10, f32(cx - a), f32(cy + a)));
    out.push_back(MakeRecord(10, f32(cx - a), f32(cy - a)));
}

struct ChainSummary {
    int moves = 0;
    std::vector<f32> depths;  // distinct depths in the order they come
};

ChainSummary Summarise(const ClearRecords& recs) {
    ChainSummary s;
    for (const TVectorRecord& r : recs) {
        const f32 v = r.value;
        if (r.kind == 11) ++s.moves;
        else if (s.depths.empty() || s.depths.back() != v) s.depths.push_back(v);
    }
    return s;
}

TEST_F(LayerContours, OrderingIntoChains) {
    const TReliefHeader h{};
    {
        SCOPED_TRACE("one contour is copied");
        ClearRecords in;
        AddSquare(in, 0, 0, 5, 1);
        Put("one.vec", in);
        OrderLevelContours(h, RunPath("one.vec"), RunPath("one.out"), false);
        EXPECT_EQ(ReadAll(RunPath("one.out")), ReadAll(RunPath("one.vec")));
    }
    {
        SCOPED_TRACE("three nested squares");
        ClearRecords in;
        // A mound: the shallowest level is the smallest.
        AddSquare(in, 10, 10, 9, 3);
        AddSquare(in, 10, 10, 3, 1);
        AddSquare(in, 10, 10, 6, 2);
        Put("nest.vec", in);
        OrderLevelContours(h, RunPath("nest.vec"), RunPath("nest.out"), false);
        const ClearRecords out = Get("nest.out");
        const ChainSummary s = Summarise(out);
        EXPECT_EQ(s.moves, 1);
        EXPECT_EQ(s.depths, (std::vector<f32>{1, 2, 3}));
        // Every square entered on the line from the centre towards the
        // deepest square's nearest point (the middle of its lower side).
        for (const TVectorRecord& r : out)
            if (r.kind == 12 && std::fabs(r.x - 10) < 1e-4) {
                const f32 y = r.y;
                EXPECT_LT(y, 10);
            }
        // The move-to, then per square the entry at the old depth (not for
        // the first), at its own depth, four corners and the entry again.
        EXPECT_EQ(out.size(), 1u + 6u + 7u + 7u);
    }
    {
        SCOPED_TRACE("two pockets, the shallower first");
        ClearRecords in;
        AddSquare(in, 0, 0, 2, 2);
        AddSquare(in, 0, 0, 5, 3);
        AddSquare(in, 40, 0, 1, 1);
        AddSquare(in, 40, 0, 2, 2);
        AddSquare(in, 40, 0, 5, 3);
        Put("two.vec", in);
        OrderLevelContours(h, RunPath("two.vec"), RunPath("two.out"), false);
        const ClearRecords out = Get("two.out");
        const ChainSummary s = Summarise(out);
        EXPECT_EQ(s.moves, 2);
        ASSERT_FALSE(out.empty());
        const f32 x = out[0].x;
        EXPECT_NEAR(x, 40, 6);
    }
    {
        SCOPED_TRACE("a contour crossed twice ends the chain");
        ClearRecords in;
        AddSquare(in, 0, 0, 0.5, 1);
        // A flat box at depth 2 that the line from the centre down to the
        // deepest square crosses on its way in and out.
        AddClearPolyline(in, {{-2, -3}, {2, -3}, {2, -5}, {-2, -5}, {-2, -3}});
        in[in.size() - 5].value = 2;
        AddSquare(in, 0, 0, 10, 3);
        Put("u.vec", in);
        OrderLevelContours(h, RunPath("u.vec"), RunPath("u.out"), false);
        const ChainSummary s = Summarise(Get("u.out"));
        EXPECT_EQ(s.moves, 2);
    }
    {
        SCOPED_TRACE("a shallowest contour without points loses nothing");
        ClearRecords in;
        in.push_back(MakeRecord(11, 0, 0, 0.5f));
        AddSquare(in, 0, 0, 5, 1);
        AddSquare(in, 20, 0, 5, 1);
        Put("empty.vec", in);
        OrderLevelContours(h, RunPath("empty.vec"), RunPath("empty.out"), false);
        EXPECT_EQ(Summarise(Get("empty.out")).moves, 2);
    }
}

TEST_F(LayerContours, ManyContoursAllArrive) {
    ClearRecords in;
    const int n = 6000;
    for (int k = 0; k < n; ++k) AddSquare(in, (k % 100) * 3.0, (k / 100) * 3.0, 1, 1);
    Put("many.vec", in);
    OrderLevelContours(TReliefHeader{}, RunPath("many.vec"), RunPath("many.out"), false);
    const ClearRecords out = Get("many.out");
    EXPECT_EQ(Summarise(out).moves, n);
    // Each entered where the line to its own nearest point crosses it:
    // move-to, entry at depth, four corners, entry again.
    EXPECT_EQ(out.size(), std::size_t(n) * 7);
}

TEST_F(LayerContours, OrderingFuzz) {
    ClearRecords seed;
    AddSquare(seed, 10, 10, 3, 3);
    AddSquare(seed, 10, 10, 9, 1);
    AddSquare(seed, 10, 10, 6, 2);
    AddSquare(seed, 40, 10, 6, 2);
    const std::string base(reinterpret_cast<const char*>(seed.data()), seed.size() * 13);
    const char* env = std::getenv("QUOR_FUZZ_RUNS");
    const int runs = env ? std::atoi(env) : 300;
    std::mt19937 rng(1443);
    const f32 odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f};
    for (int run = 0; run < runs; ++run) {
        std::string b = base;
        switch (run % 4) {
            case 0:
                for (int k = 0; k < 4; ++k) b[rng() % b.size()] ^= char(1 << (rng() % 8));
                break;
            case 1: b.resize(rng() % b.size()); break;
            case 2: {
                const f32 v = odd[rng() % std::size(odd)];
                const std::size_t rec = rng() % seed.size();
                const std::size_t field = rng() % 3;
                std::memcpy(&b[rec * 13 + 1 + 4 * field], &v, 4);
                break;
            }
            default:
                for (int k = 0; k < 8; ++k) b[rng() % b.size()] = char(rng() % 2 ? 11 : 12);
                break;
        }
        WriteAll(RunPath("fz.vec"), b);
        CamError = 0;
        OrderLevelContours(TReliefHeader{}, RunPath("fz.vec"), RunPath("fz.out"), false);
        ASSERT_TRUE(Exists(RunPath("fz.out"))) << run;
    }
}

}  // namespace
}  // namespace quor::test
