// Raster transforms: the resampling against a numpy model (first source row
// per target row, column maxima over the mapped ranges, unset as
// -9999.999) with refused factors; the tilt's 45-degree column, a Python
// transcription of the x and y tilt on random float grids, and the range
// with setRange; the relief size cases; mirrors of float files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefReshapeTestSupport.h"
#include "relief/ReliefTransforms.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefSpec;

class ReliefTransforms : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

bool MakeFloatRaster(TReliefRaster& r, i32 rows, i32 columns, const std::vector<f32>& mm, f32 step) {
    r.header = TReliefHeader{};
    r.header.kind = kReliefKindFloat;
    r.header.subKind = kReliefKindFloat;
    r.header.rows = u16(rows);
    r.header.columns = u16(columns);
    r.header.dx = r.header.dy = step;
    r.header.dz = 1.0f;
    if (!AllocLayerRows(r)) return false;
    for (i32 i = 0; i < rows; ++i)
        std::memcpy(r.FloatRow(i), mm.data() + std::size_t(i) * std::size_t(columns), std::size_t(columns) * 4);
    return true;
}

std::vector<f32> FloatValues(const TReliefRaster& r) {
    std::vector<f32> v;
    for (i32 i = 0; i < r.Rows(); ++i) v.insert(v.end(), r.FloatRow(i), r.FloatRow(i) + r.Columns());
    return v;
}

TEST_F(ReliefTransforms, ResampleEqualsNumpyModel) {
    std::mt19937 rng(155);
    struct Case {
        const char* what;
        i32 rows, columns;
        f32 factor;
        f32 dz;
    } cases[] = {
        {"half of 101 columns", 9, 101, 0.5f, 0.01f},
        {"factor 1", 7, 13, 1.0f, 0.01f},
        {"factor 0.3, negative dz", 17, 23, 0.3f, -0.02f},
        {"tiny factor keeps one row and column", 3, 4, 0.01f, 0.01f},
        {"factor 0.77", 11, 19, 0.77f, 0.005f},
    };
    test::ReshapeOracle oracle(RunPath(""));
    std::vector<std::vector<i16>> grids;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        grids.push_back(test::RandomHeights(rng, c.rows, c.columns, -900, 900, 5));
        std::ostringstream job;
        job.precision(9);
        job << "resample " << oracle.Grid("g" + std::to_string(k), grids.back()) << " " << c.rows << " " << c.columns
            << " " << c.factor << " " << c.dz << " " << oracle.Path("w" + std::to_string(k));
        oracle.Job(job.str());
    }
    ASSERT_TRUE(oracle.Run());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        TReliefRaster r;
        ASSERT_TRUE(test::MakeLayer(r, c.rows, c.columns, grids[k]));
        r.header.dx = 0.4f;
        r.header.dy = 0.6f;
        r.header.dz = c.dz;
        ReliefIoState = 0;
        ResampleFloatRelief(r, c.factor);
        ASSERT_EQ(ReliefIoState, 0);
        const std::vector<i16> want = oracle.Result("w" + std::to_string(k));
        ASSERT_GE(want.size(), 4u);
        // The oracle's first 8 bytes: rows and columns as i32.
        const i32 rows = i32(u16(want[0])) | (i32(u16(want[1])) << 16);
        const i32 columns = i32(u16(want[2])) | (i32(u16(want[3])) << 16);
        EXPECT_EQ(r.Rows(), rows);
        EXPECT_EQ(r.Columns(), columns);
        EXPECT_EQ(test::LayerValues(r), std::vector<i16>(want.begin() + 4, want.end()));
        if (c.factor == 1.0f) { EXPECT_EQ(test::LayerValues(r), grids[k]); }
        EXPECT_NEAR(f64(r.header.dx) * columns, 0.4 * c.columns, 1e-4);
        EXPECT_NEAR(f64(r.header.dy) * rows, 0.6 * c.rows, 1e-4);
    }
    EXPECT_EQ(oracle.Result("w0").size(), 4u + 4u * 50u);  // Round(50.5) = 50 columns, Round(4.5) = 4 rows

    // Refused factors leave the raster as it was.
    for (f32 f : {0.0f, -0.5f, 1.5f, std::numeric_limits<f32>::quiet_NaN()}) {
        TReliefRaster r;
        ASSERT_TRUE(test::MakeLayer(r, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
        ReliefIoState = 0;
        ResampleFloatRelief(r, f);
        EXPECT_EQ(ReliefIoState, kReliefIoBadFactor) << f;
        EXPECT_EQ(test::LayerValues(r), (std::vector<i16>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
}

TEST_F(ReliefTransforms, TiltColumnAndRange) {
    // One column of 10 mm on a 1 mm grid tilted by +45 degrees.
    std::vector<f32> line(16, 0.0f);
    line[2] = 10.0f;
    TReliefRaster s, t;
    ASSERT_TRUE(MakeFloatRaster(s, 1, 16, line, 1.0f));
    TiltRaster(s, t, false, f32(M_PI / 4), 0.0f, false);
    ASSERT_EQ(t.Rows(), 1);
    for (i32 k = 0; k < 7; ++k) EXPECT_NEAR(t.FloatRow(0)[2 + k], k + 0.50005, 1e-4) << k;
    EXPECT_NEAR(t.FloatRow(0)[9], 7.0711, 1e-3);
    EXPECT_EQ(t.FloatRow(0)[10], 0.0f);
    EXPECT_EQ(t.FloatRow(0)[1], 0.0f);

    // With setRange the target's range is the source's times cos a.
    line.assign(16, 1.0f);
    line[5] = 8.0f;
    TReliefRaster s2, t2;
    ASSERT_TRUE(MakeFloatRaster(s2, 1, 16, line, 0.5f));
    s2.header.zminMm = 1.0f;
    s2.header.zmaxMm = 8.0f;
    TiltRaster(s2, t2, true, 0.6f, 0.0f, false);
    EXPECT_NEAR(t2.header.zmaxMm, 8.0 * std::cos(0.6), 1e-5);
    EXPECT_NEAR(t2.header.zminMm, 1.0 * std::cos(0.6), 1e-5);

    // Both angles zero: a copy.
    TReliefRaster t3;
    TiltRaster(s2, t3, true, 0.0f, 0.0f, false);
    EXPECT_EQ(FloatValues(t3), line);
}

TEST_F(ReliefTransforms, TiltEqualsTranscription) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<f32> h(0.0f, 6.0f);
    const i32 rows = 9, columns = 14;
    std::vector<f32> mm(std::size_t(rows * columns));
    for (f32& v : mm) v = h(rng);
    mm[17] = kFloatReliefUnset;
    mm[40] = kFloatReliefUnset;
    const f32 base = 1.5f;
    test::ReshapeOracle oracle(RunPath(""));
    const std::string g = RunPath("tilt.f32");
    std::ofstream(g, std::ios::binary).write(reinterpret_cast<const char*>(mm.data()), std::streamsize(mm.size() * 4));
    struct Case {
        const char* axis;
        f32 angle;
    } cases[] = {{"x", 0.5f}, {"x", -0.9f}, {"y", 0.35f}, {"y", -1.2f}};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        std::ostringstream job;
        job.precision(9);
        job << "tilt " << g << " " << rows << " " << columns << " " << cases[k].axis << " " << cases[k].angle << " 0.5 "
            << base << " " << oracle.Path("t" + std::to_string(k));
        oracle.Job(job.str());
    }
    ASSERT_TRUE(oracle.Run());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(std::string(cases[k].axis) + " " + std::to_string(cases[k].angle));
        TReliefRaster s, t;
        ASSERT_TRUE(MakeFloatRaster(s, rows, columns, mm, 0.5f));
        s.header.zminMm = base;
        s.header.zmaxMm = 6.0f;
        const bool x = cases[k].axis[0] == 'x';
        TiltRaster(s, t, false, x ? cases[k].angle : 0.0f, x ? 0.0f : cases[k].angle, false);
        std::ifstream f(oracle.Path("t" + std::to_string(k)), std::ios::binary);
        std::vector<f32> want(mm.size());
        f.read(reinterpret_cast<char*>(want.data()), std::streamsize(want.size() * 4));
        const std::vector<f32> got = FloatValues(t);
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-3) << "cell " << i;
    }
}

TEST_F(ReliefTransforms, ReliefSizeCases) {
    struct Case {
        const char* what;
        i32 rows, columns;
        i16 zmin, zmax;
        char mode;
        f32 vx, vy, vz;
        f32 dx, dy, dz, ratio;
    } cases[] = {
        {"size in mm", 11, 21, 0, 1000, 'M', 40, 20, 5, 2.0f, 2.0f, 0.005f, 0.5f},
        {"percent", 11, 21, 0, 1000, 'P', 200, 200, 50, 1.0f, 3.0f, 0.005f, 0.5f},
        {"one row and one column keep their steps", 1, 1, 7, 7, 'M', 40, 20, 5, 0.5f, 1.5f, 5.0f, 500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReliefHeader h{};
        InitReliefHeader(h, c.rows, c.columns, c.zmin, c.zmax, 0.5f, 1.5f, 0.01f, 0, 0, 0, "S");
        f32 ratio = 0;
        SetReliefSize(h, "RELAR0.TMR", c.mode, c.vx, c.vy, c.vz, ratio);
        EXPECT_FLOAT_EQ(h.dx, c.dx);
        EXPECT_FLOAT_EQ(h.dy, c.dy);
        EXPECT_FLOAT_EQ(h.dz, c.dz);
        EXPECT_FLOAT_EQ(ratio, c.ratio);
        EXPECT_FLOAT_EQ(h.zmaxMm, f32(c.zmax) * c.dz);
        EXPECT_TRUE(std::isfinite(h.dx) && std::isfinite(h.dy));
    }
}

// Float files mirror on their f32 heights (unset stays), through the file
// wrapper; other kinds are refused.
TEST_F(ReliefTransforms, FloatFileMirror) {
    std::string bytes = test::ReliefHeaderBytes(ReliefSpec{.kind = 10, .subKind = 10, .rows = 2, .columns = 3, .dz = 1});
    test::PutLe<f32>(bytes, 34, 1.0f);
    test::PutLe<f32>(bytes, 38, 6.0f);
    const f32 h[] = {1, 2, kFloatReliefUnset, 4, 5, 6};
    bytes.append(reinterpret_cast<const char*>(h), sizeof h);
    WriteAll(RunPath("F.QRS"), bytes);
    TransformReliefFile("F.QRS", "OUT.QRS", 1);
    ASSERT_EQ(ReliefIoState, 0);
    const std::string out = ReadAll(RunPath("OUT.QRS"));
    ASSERT_EQ(out.size(), bytes.size());
    const f32 want[] = {kFloatReliefUnset, 2, 1, 6, 5, 4};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(test::GetLe<f32>(out, std::size_t(128 + 4 * k)), want[k]) << k;
    TransformReliefFile("F.QRS", "OTHER.QRS", 3);
    EXPECT_EQ(ReliefIoState, kReliefIoAborted);
    EXPECT_FALSE(Exists(RunPath("OTHER.QRS")));
}

}  // namespace
}  // namespace quor
