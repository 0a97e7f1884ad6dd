// Helpers of the turning, tangent and spline tests: the python oracle
// (tests/commands/turning_oracle.py, by shapely) and plane distances.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include "support/OraclePython.h"

namespace quor::test {

// Writes the query into dir, runs the oracle's mode on it and gives its
// answer (empty when python or shapely is missing).
inline std::string RunTurningOracle(const std::string& dir, const std::string& mode, const std::string& query) {
    std::ofstream(dir + "oracle-query.txt", std::ios::binary) << query;
    std::remove((dir + "oracle-answer.txt").c_str());
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/commands/turning_oracle.py' " +
                            mode + " '" + dir + "oracle-query.txt' '" + dir + "oracle-answer.txt'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream f(dir + "oracle-answer.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Distance from (px, py) to the segment a-b.
inline double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, d2 = dx * dx + dy * dy;
    double t = d2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / d2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace quor::test
