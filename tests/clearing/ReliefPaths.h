// Shared helpers of the relief path tests: analytic reliefs written as
// 16-bit and float relief files, and the numpy/shapely oracle
// relief_path_oracle.py.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ClearingFiles.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefRasters.h"
#include "support/OraclePython.h"

namespace quor::test {

// h(x, y) = a + b x + c y + d (x^2 + y^2), as the oracle takes it.
struct TReliefSurface {
    const char* name;
    f64 a, b, c, d;
    f64 At(f64 x, f64 y) const { return a + b * x + c * y + d * (x * x + y * y); }
};

// The grid of the analytic reliefs: columns x rows points dx apart from
// (x0, y0).
struct TReliefGridSpec {
    i32 columns = 81, rows = 61;
    f32 dx = 0.5f, x0 = 0, y0 = 0;
};

class ReliefPathTest : public ClearingFileTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        ClearingFileTest::TearDown();
    }

    // A 16-bit relief (dz 0.001, z0 0); returns its header.
    TReliefHeader PutInt16Relief(const std::string& name, const TReliefSurface& s, const TReliefGridSpec& g = {}) {
        const f32 dz = 0.001f;
        std::vector<i16> raw(std::size_t(g.rows) * std::size_t(g.columns));
        i16 lo = 32767, hi = -32766;
        for (i32 r = 0; r < g.rows; ++r) {
            const f64 y = g.y0 + f64(g.rows - 1 - r) * g.dx;
            for (i32 k = 0; k < g.columns; ++k) {
                const i16 v = i16(std::lround(s.At(g.x0 + f64(k) * g.dx, y) / dz));
                raw[std::size_t(r) * std::size_t(g.columns) + std::size_t(k)] = v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        TReliefHeader h{};
        InitReliefHeader(h, g.rows, g.columns, lo, hi, g.dx, g.dx, dz, g.x0, g.y0, 0.0f, "TEST");
        std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
        bytes.append(reinterpret_cast<const char*>(raw.data()), raw.size() * 2);
        WriteAll(RunPath(name), bytes);
        return h;
    }

    // A float relief (heights in mm, dz 1).
    TReliefHeader PutFloatRelief(const std::string& name, const TReliefSurface& s, const TReliefGridSpec& g = {}) {
        std::vector<f32> v(std::size_t(g.rows) * std::size_t(g.columns));
        f32 lo = 1e30f, hi = -1e30f;
        for (i32 r = 0; r < g.rows; ++r) {
            const f64 y = g.y0 + f64(g.rows - 1 - r) * g.dx;
            for (i32 k = 0; k < g.columns; ++k) {
                const f32 z = f32(s.At(g.x0 + f64(k) * g.dx, y));
                v[std::size_t(r) * std::size_t(g.columns) + std::size_t(k)] = z;
                lo = std::min(lo, z);
                hi = std::max(hi, z);
            }
        }
        TReliefHeader h{};
        InitReliefHeader(h, g.rows, g.columns, 0, 0, g.dx, g.dx, 1.0f, g.x0, g.y0, 0.0f, "FLOAT");
        h.kind = kReliefKindFloat;
        h.subKind = kReliefKindFloat;
        h.zminMm = lo;
        h.zmaxMm = hi;
        std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
        bytes.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
        WriteAll(RunPath(name), bytes);
        return h;
    }

    // The oracle's one output line split into numbers.
    static std::vector<double> OracleNumbers(const std::string& args) {
        const std::string cmd =
            quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/clearing/relief_path_oracle.py " + args;
        std::vector<double> out;
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) return out;
        double v = 0;
        while (std::fscanf(pipe, "%lf", &v) == 1) out.push_back(v);
        EXPECT_EQ(pclose(pipe), 0) << cmd;
        return out;
    }
};

}  // namespace quor::test
