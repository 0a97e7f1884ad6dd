// Shared helpers of the clearing tests: record lists, files in the run
// directory and the shapely oracle clearing_oracle.py.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor::test {

using ClearRecords = std::vector<TVectorRecord>;

// The output lines of an oracle script of tests/clearing for the arguments
// (none when it cannot start; its exit code is checked).
inline std::vector<std::string> ClearingOracleLines(const std::string& script, const std::string& args) {
    const std::string cmd = OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/clearing/" + script + " " + args;
    std::vector<std::string> lines;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return lines;
    char line[512] = {};
    while (std::fgets(line, sizeof line, pipe)) lines.emplace_back(line);
    EXPECT_EQ(pclose(pipe), 0) << cmd;
    return lines;
}

// The numbers of each line it prints: one reading per line.
inline std::vector<std::vector<double>> ClearingOracleReadings(const std::string& script, const std::string& args) {
    std::vector<std::vector<double>> all;
    for (const std::string& l : ClearingOracleLines(script, args)) {
        std::istringstream in(l);
        std::vector<double> v;
        double a = 0;
        while (in >> a) v.push_back(a);
        all.push_back(v);
    }
    return all;
}

class ClearingFileTest : public RunDirTest {
protected:
    void Put(const std::string& name, const ClearRecords& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    }
    // The file's whole records (none when it is missing), read straight
    // into the list: no string stream and no copies on the way.
    ClearRecords Get(const std::string& name) {
        FILE* f = std::fopen(RunPath(name).c_str(), "rb");
        if (!f) return {};
        const long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
        std::rewind(f);
        ClearRecords recs(size > 0 ? std::size_t(size) / sizeof(TVectorRecord) : 0);
        if (!recs.empty()) recs.resize(std::fread(recs.data(), sizeof(TVectorRecord), recs.size(), f));
        std::fclose(f);
        return recs;
    }
    // The oracle's output lines for the arguments.
    static std::vector<std::string> AskClearingOracle(const std::string& args) {
        return ClearingOracleLines("clearing_oracle.py", args);
    }
};

// A polyline opened by a move-to.
inline void AddClearPolyline(ClearRecords& out, const std::vector<std::pair<double, double>>& pts) {
    for (std::size_t i = 0; i < pts.size(); ++i)
        out.push_back(MakeRecord(i == 0 ? 11 : 10, f32(pts[i].first), f32(pts[i].second)));
}

struct TSideStretch {
    f64 x1, y1, x2, y2;
    bool marked;
};

// The drawn stretches of a rewritten path with their marks.
inline std::vector<TSideStretch> SideStretches(const ClearRecords& recs) {
    std::vector<TSideStretch> out;
    bool have = false;
    f64 px = 0, py = 0;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) {
            have = true;
        } else if (r.kind == 10) {
            if (have) out.push_back({px, py, r.x, r.y, r.value > 0.0f});
            have = true;
        } else {
            continue;
        }
        px = r.x;
        py = r.y;
    }
    return out;
}

// The mark of the first stretch from index from on through (x, y), which
// becomes the new from (the sub-points come in path order, and a later
// stretch may run over an earlier one); -1 when none passes there.
inline int SideMarkAt(const std::vector<TSideStretch>& st, std::size_t& from, f64 x, f64 y) {
    for (std::size_t k = from; k < st.size(); ++k) {
        const TSideStretch& s = st[k];
        const f64 dx = s.x2 - s.x1, dy = s.y2 - s.y1, l2 = dx * dx + dy * dy;
        if (l2 == 0) continue;
        const f64 t = ((x - s.x1) * dx + (y - s.y1) * dy) / l2;
        if (t < -1e-6 || t > 1 + 1e-6) continue;
        if (std::hypot(s.x1 + t * dx - x, s.y1 + t * dy - y) < 1e-4) {
            from = k;
            return s.marked ? 1 : 0;
        }
    }
    return -1;
}

}  // namespace quor::test
