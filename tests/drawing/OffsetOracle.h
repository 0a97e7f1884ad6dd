// Shapely's offsets against ours (tests/drawing/oracles/offset_oracle.py):
// Hausdorff distances to buffers and offset curves, distances of strokes
// from a centre line.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "support/OraclePython.h"

namespace quor::test {

// One python run for all queries; one answer line per query, none when
// python failed.
inline std::vector<std::string> AskOffsetOracle(const std::string& dir, const std::vector<std::string>& queries) {
    std::string cmd = "cd '" + dir + "' && " + quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
          "/tests/drawing/oracles/offset_oracle.py' offsets.txt";
    for (const std::string& q : queries) cmd += " '" + q + "'";
    std::vector<std::string> out;
    if (std::system(cmd.c_str()) != 0) return out;
    std::ifstream in(dir + "offsets.txt");
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace quor::test
