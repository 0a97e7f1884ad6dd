// Shapely's answers on vector files (tests/drawing/oracles/closed_areas.py):
// even-odd areas, areas without a band, and the parent of every contour.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support/OraclePython.h"

namespace quor::test {

// One python run for all queries ("area FILE", "band FILE Y0 Y1",
// "parents FILE"); one answer line per query, empty when python failed.
inline std::vector<std::string> AskShapely(const std::string& dir, const std::vector<std::string>& queries) {
    std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/drawing/oracles/closed_areas.py' '" +
                      dir + "answers.txt'";
    for (const std::string& q : queries) cmd += " " + q;
    std::vector<std::string> out;
    if (std::system(cmd.c_str()) != 0) return out;
    std::ifstream in(dir + "answers.txt");
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

inline std::vector<int> ParseInts(const std::string& line) {
    std::istringstream s(line);
    std::vector<int> v;
    int x;
    while (s >> x) v.push_back(x);
    return v;
}

}  // namespace quor::test
