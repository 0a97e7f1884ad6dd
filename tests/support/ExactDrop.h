// The judge of a milled relief program, run from the tests
// (tests/relief_workspace/oracles/exact_drop.py): the cutter stamped along
// every feed move of rs274's canonical calls, against the exact drop cutter
// over the relief's grid points, from below (samples deeper than the exact
// height) and from above (grid points the program leaves higher than the
// same path with the exact heights cuts them).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Pascal.h"
#include "support/OraclePython.h"

namespace quor::test {

// The grid of the raw heights (little-endian i16, the top row first) as the
// judge reads it: top is the height that program Z 0 stands for.
struct TExactDropGrid {
    i32 rows = 0, columns = 0;
    f64 dx = 1, dy = 1, dz = 1, x0 = 0, y0 = 0, top = 0;
};

// The judge's line: the samples of the moves, those below the exact height
// plus the allowance by more than the tolerance, the deepest such amount
// and where; the grid points no sample's cutter reaches; the grid points
// compared from above, those left more than the tolerance above, the
// highest excess and where.
struct TExactDropVerdict {
    long samples = -1, below = -1;
    f64 worst = 0, x = 0, y = 0;
    long unreached = -1, nodes = -1, over = -1;
    f64 highest = 0, hx = 0, hy = 0;
    f64 OverShare() const { return nodes > 0 ? f64(over) / f64(nodes) : 1.0; }
};

// Runs the judge on the heights in the file raw and the canonical calls in
// the file calls (the moves of the tool's station; 0: all) with the cutter
// (flat radius, flank angle in degrees, corner radius, largest radius),
// sampling each move every step mm; false when it did not run or did not
// answer whole.
inline bool JudgeExactDrop(const std::string& raw, const TExactDropGrid& g, f64 frs, f64 fwi, f64 frk, f64 snr,
                           const std::string& calls, i32 tool, f64 allowance, f64 tolerance, f64 step,
                           TExactDropVerdict& v) {
    char args[640];
    std::snprintf(args, sizeof args, " %d %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g '%s' %d %.9g %.9g %.9g",
                  g.rows, g.columns, g.dx, g.dy, g.dz, g.x0, g.y0, g.top, frs, fwi, frk, snr, calls.c_str(), tool,
                  allowance, tolerance, step);
    const std::string out = raw + ".verdict";
    const std::string cmd = OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/relief_workspace/oracles/exact_drop.py' '" + raw + "'" + args + " > '" + out + "'";
    if (std::system(cmd.c_str()) != 0) return false;
    std::ifstream in(out);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    v = TExactDropVerdict{};
    return std::sscanf(line.c_str(), "%ld %ld %lf %lf %lf %ld %ld %ld %lf %lf %lf", &v.samples, &v.below, &v.worst,
                       &v.x, &v.y, &v.unreached, &v.nodes, &v.over, &v.highest, &v.hx, &v.hy) == 11;
}

}  // namespace quor::test
