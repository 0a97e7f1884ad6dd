// Helpers of the DXF export's tests: job records, the arc-fit tolerance of
// parameter record 0 and ezdxf as the reader of what was written.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "support/OraclePython.h"

namespace quor::test {

inline TVectorRecord DxfRec(u8 kind, f32 x, f32 y, f32 value = 0) { return TVectorRecord{kind, x, y, value}; }

inline void SetDxfArcTolerance(f32 tolerance) {
    std::array<u8, 31> rec{};
    ReadParamRecord(0, rec.data(), i32(rec.size()));
    std::memcpy(rec.data() + 27, &tolerance, 4);
    WriteParamRecord(0, rec.data(), i32(rec.size()));
}

inline std::string DxfRunCommand(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// What ezdxf read of one file.
struct DxfSeen {
    bool read = false;
    int auditErrors = -1, auditFixes = -1;
    struct Line { std::string layer; double x1, y1, x2, y2; };
    struct Arc { std::string layer; double cx, cy, r, start, end, sx, sy, ex, ey; };
    struct Polyline { std::string layer; std::vector<std::array<double, 3>> vertices; };
    std::vector<Line> lines;
    std::vector<Arc> arcs;
    std::vector<Polyline> polylines;
    std::vector<std::string> others;
    std::string failure;
};

inline std::string DxfOracleCommand(const std::vector<std::string>& files, bool quiet) {
    std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/exchange/dxf_oracle.py'";
    if (quiet) cmd += " --quiet";
    for (const std::string& f : files) cmd += " '" + f + "'";
    return cmd + " 2>&1";
}

inline DxfSeen ReadDxfWithEzdxf(const std::string& file) {
    DxfSeen seen;
    std::istringstream in(DxfRunCommand(DxfOracleCommand({file}, false)));
    std::string word;
    while (in >> word) {
        if (word == "FILE") {
            int index = 0;
            in >> index >> seen.auditErrors >> seen.auditFixes;
            seen.read = true;
        } else if (word == "FAILED") {
            std::getline(in, seen.failure);
        } else if (word == "LINE") {
            DxfSeen::Line l;
            in >> l.layer >> l.x1 >> l.y1 >> l.x2 >> l.y2;
            seen.lines.push_back(l);
        } else if (word == "ARC") {
            DxfSeen::Arc a;
            in >> a.layer >> a.cx >> a.cy >> a.r >> a.start >> a.end >> a.sx >> a.sy >> a.ex >> a.ey;
            seen.arcs.push_back(a);
        } else if (word == "POLYLINE") {
            DxfSeen::Polyline p;
            int n = 0;
            in >> p.layer >> n;
            seen.polylines.push_back(p);
        } else if (word == "VERTEX") {
            std::array<double, 3> v{};
            in >> v[0] >> v[1] >> v[2];
            if (!seen.polylines.empty()) seen.polylines.back().vertices.push_back(v);
        } else if (word == "OTHER") {
            in >> word;
            seen.others.push_back(word);
        } else {
            seen.failure += word + " ";
        }
    }
    return seen;
}

}  // namespace quor::test

namespace quor::test {

// A job of two layers: a rectangle, an arc each way with its end point (as
// the arc fitting writes them), a circle of 72 points and a path of 3D
// points with their depths.
inline std::vector<TVectorRecord> DxfFixtureJob() {
    std::vector<TVectorRecord> j = {
        DxfRec(128, 1, 0),
        DxfRec(11, 0, 0), DxfRec(10, 40, 0), DxfRec(10, 40, 20), DxfRec(10, 0, 20), DxfRec(10, 0, 0),
        // From (60, 10) half a turn anticlockwise about (50, 10), then a
        // quarter clockwise about (90, 10).
        DxfRec(11, 60, 10), DxfRec(13, 10, 0, 3.14159265f), DxfRec(10, 40, 10),
        DxfRec(11, 100, 10), DxfRec(13, 10, 0, -1.57079633f), DxfRec(10, 90, 0),
        DxfRec(128, 2, 0),
        DxfRec(11, 70, 50), DxfRec(12, 80, 50, -1), DxfRec(12, 80, 60, -2.5f),
    };
    j.push_back(DxfRec(11, 35, 60));
    for (int k = 1; k <= 72; ++k) {
        const double a = k * 2 * 3.14159265358979 / 72;
        j.push_back(DxfRec(10, f32(20 + 15 * std::cos(a)), f32(60 + 15 * std::sin(a))));
    }
    return j;
}

}  // namespace quor::test
