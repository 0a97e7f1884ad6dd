// The segments of vector records and shapely's verdict on two sets of them
// (tests/drawing/oracles/segment_union.py): equal unions, no overlaps.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "support/OraclePython.h"

namespace quor::test {

using Segments = std::vector<std::array<f32, 4>>;

// The segments (each line record from the record before it) and the number
// of point contours (a move and one line to the same point).
inline Segments SegmentsOf(const std::vector<TVectorRecord>& r, int& points) {
    Segments segs;
    points = 0;
    for (std::size_t i = 1; i < r.size(); ++i) {
        if (r[i].kind != 10 && r[i].kind != 12) continue;
        if (r[i - 1].kind == 11 && r[i - 1].x == r[i].x && r[i - 1].y == r[i].y &&
            (i + 1 == r.size() || r[i + 1].kind == 11))
            ++points;
        segs.push_back({r[i - 1].x, r[i - 1].y, r[i].x, r[i].y});
    }
    return segs;
}

struct SegmentVerdict {
    bool equal = false, overlaps = true;
};

// One python run for all pairs (before, after); files go into dir.
inline std::vector<SegmentVerdict> ShapelyVerdicts(const std::string& dir,
                                                   const std::vector<std::pair<Segments, Segments>>& pairs) {
    std::string files;
    auto write = [&](const std::string& name, const Segments& segs) {
        std::ofstream f(dir + name);
        char buf[120];
        for (const auto& s : segs) {
            std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g %.9g\n", double(s[0]), double(s[1]), double(s[2]),
                          double(s[3]));
            f << buf;
        }
        files += " '" + dir + name + "'";
    };
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        write("before" + std::to_string(k) + ".txt", pairs[k].first);
        write("after" + std::to_string(k) + ".txt", pairs[k].second);
    }
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/drawing/oracles/segment_union.py' '" + dir + "verdict.txt'" + files;
    std::vector<SegmentVerdict> out(pairs.size());
    if (std::system(cmd.c_str()) != 0) return out;
    std::ifstream in(dir + "verdict.txt");
    for (SegmentVerdict& v : out) {
        int equal = 0, overlaps = 1;
        in >> equal >> overlaps;
        v.equal = equal == 1;
        v.overlaps = overlaps != 0;
    }
    return out;
}

}  // namespace quor::test
