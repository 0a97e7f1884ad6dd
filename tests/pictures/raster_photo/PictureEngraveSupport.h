// Shared by the dot engraving, dialog and program-run tests: the PIL oracle
// of picture_engrave_oracle.py and the dots it expects.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/OraclePython.h"

namespace quor::test {

// Runs the oracle with the arguments; its exit code and what it printed.
inline int RunEngraveOracle(const std::string& args, std::string& output) {
    const std::string cmd = OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/pictures/raster_photo/picture_engrave_oracle.py' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    output.clear();
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int rc = pclose(p);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A PIL picture of the kind written to path (8-bit grey BMP).
inline bool MakeEngravePicture(const std::string& path, const std::string& kind, int w, int h, int ppm) {
    std::string out;
    return RunEngraveOracle("picture '" + path + "' " + kind + " " + std::to_string(w) + " " + std::to_string(h) +
                                " " + std::to_string(ppm),
                            out) == 0;
}

// The (row, column) pixels PIL says get a dot, in the order visited.
inline std::vector<std::pair<int, int>> ExpectedDots(const std::string& picture, int order, int invert) {
    std::string out;
    std::vector<std::pair<int, int>> v;
    if (RunEngraveOracle("dots '" + picture + "' " + std::to_string(order) + " " + std::to_string(invert), out) != 0)
        return v;
    std::istringstream in(out);
    int r = 0, c = 0;
    while (in >> r >> c) v.emplace_back(r, c);
    return v;
}

}  // namespace quor::test
