// Shared by the hatch engraving and line cut tests: LinuxCNC's
// image-to-gcode through hatch_peer.py, and the cut rows of an rs274 run.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/OraclePython.h"
#include "nc/DinIsoJob.h"

namespace quor::test {

inline int RunHatchPeer(const std::string& args, std::string& output) {
    const std::string cmd = OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/pictures/raster_photo/hatch_peer.py' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    output.clear();
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int rc = pclose(p);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The cut rows of a program: z along x of every feed move at one y (mm,
// rounded to 0.001), in the order cut.
inline std::map<i64, std::vector<std::pair<f64, f64>>> RowsOf(const std::string& calls, f64 shift) {
    std::map<i64, std::vector<std::pair<f64, f64>>> rows;
    for (const TCanonMove& m : CanonMoves(calls)) {
        // Plunges and lifts at one point are no part of the row.
        if (m.kind != 'F' || std::fabs(m.from.y - m.to.y) > 1e-6 || std::fabs(m.from.x - m.to.x) < 1e-9) continue;
        auto& row = rows[std::llround((m.to.y + shift) * 1000)];
        row.emplace_back(m.from.x + shift, m.from.z);
        row.emplace_back(m.to.x + shift, m.to.z);
    }
    for (auto& [y, row] : rows) std::sort(row.begin(), row.end());
    return rows;
}

// z of a row at x by linear interpolation; NaN outside the row.
inline f64 RowDepthAt(const std::vector<std::pair<f64, f64>>& row, f64 x) {
    if (row.empty() || x < row.front().first - 1e-9 || x > row.back().first + 1e-9) return std::nan("");
    auto hi = std::lower_bound(row.begin(), row.end(), std::make_pair(x, -1e30));
    if (hi == row.begin()) return hi->second;
    if (hi == row.end()) return row.back().second;
    auto lo = std::prev(hi);
    const f64 span = hi->first - lo->first;
    return span < 1e-12 ? std::min(lo->second, hi->second) : lo->second + (hi->second - lo->second) * (x - lo->first) / span;
}

}  // namespace quor::test
