// Shapes and the shapely oracle of the clipping tests: rings as record
// lists, and clipping_oracle.py run on files of the run directory.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/MathConstants.h"
#include "foundation/files/VectorRecords.h"
#include "support/OraclePython.h"

namespace quor::test {

struct TClipXY {
    double x, y;
};

// A closed ring: a move-to, line-tos, and the start again.
inline void AddClipRing(std::vector<TVectorRecord>& out, const std::vector<TClipXY>& pts) {
    for (std::size_t i = 0; i <= pts.size(); ++i) {
        const TClipXY& p = pts[i % pts.size()];
        out.push_back(MakeRecord(i == 0 ? 11 : 10, f32(p.x), f32(p.y)));
    }
}

inline std::vector<TClipXY> ClipRect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline std::vector<TClipXY> ClipCircle(double cx, double cy, double r, int n, bool ccw = true) {
    std::vector<TClipXY> p;
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1 : -1) * kTwoPi * i / n;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

struct TClipOracle {
    double a = -1, b = -1, c = -1;
    int n = -1;
};

// Runs the oracle with the arguments; "<a> <n> <c>" for area reports,
// "<a> <b> <c>" for the spiral report.
inline TClipOracle AskClipOracle(const std::string& args, bool spiral = false) {
    const std::string cmd =
        quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/clipping_oracle.py " + args;
    TClipOracle o;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return o;
    char line[512] = {};
    if (std::fgets(line, sizeof line, pipe)) {
        if (spiral) std::sscanf(line, "%lf %lf %lf", &o.a, &o.b, &o.c);
        else std::sscanf(line, "%lf %d %lf", &o.a, &o.n, &o.c);
    }
    EXPECT_EQ(pclose(pipe), 0) << cmd;
    return o;
}

// Runs several oracle commands (one line each, written to the file) in one
// start of python; one report per command, its three numbers in a, b and c
// (n is b rounded: the ring count of an area report).
inline std::vector<TClipOracle> AskClipOracleBatch(const std::vector<std::string>& commands,
                                                   const std::string& listFile) {
    FILE* f = std::fopen(listFile.c_str(), "w");
    if (!f) return {};
    for (const std::string& c : commands) std::fprintf(f, "%s\n", c.c_str());
    std::fclose(f);
    const std::string cmd =
        quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/clipping_oracle.py batch " + listFile;
    std::vector<TClipOracle> out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return out;
    char line[512] = {};
    while (std::fgets(line, sizeof line, pipe)) {
        TClipOracle o;
        std::sscanf(line, "%lf %lf %lf", &o.a, &o.b, &o.c);
        o.n = int(std::lround(o.b));
        out.push_back(o);
    }
    EXPECT_EQ(pclose(pipe), 0) << cmd;
    return out;
}

}  // namespace quor::test
