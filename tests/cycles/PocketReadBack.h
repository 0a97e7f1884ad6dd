// The read-back of exported pockets in the cycles' whole-program runs: the
// program the export wrote, the rule that no sideways traverse runs below
// the surface, and the swept discs of the cuts laid over a rectangular
// pocket by shapely (pocket_cover_oracle.py).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor::test {

// The file below dir whose name without extension is stem; empty if none.
inline std::string WrittenProgramIn(const std::string& dir, const std::string& stem) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().stem() == stem) return e.path().string();
    return std::string();
}

inline void ExpectNoSidewaysTraverseBelowSurface(const std::vector<TCanonMove>& moves) {
    for (const TCanonMove& m : moves) {
        if (m.kind != 'T') continue;
        const bool sideways = std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) > 1e-6;
        EXPECT_FALSE(sideways && (m.from.z < -1e-6 || m.to.z < -1e-6)) << m.to.x << " " << m.to.y;
    }
}

// The depths of the runs (to a thousandth) and the runs at depth z.
inline std::set<double> CutLevels(const std::vector<TCutRun>& runs) {
    std::set<double> levels;
    for (const TCutRun& r : runs) levels.insert(std::round(r.z * 1000) / 1000);
    return levels;
}
inline std::vector<TCutRun> RunsAtDepth(const std::vector<TCutRun>& runs, double z) {
    std::vector<TCutRun> out;
    for (const TCutRun& r : runs)
        if (std::fabs(r.z - z) < 1e-6) out.push_back(r);
    return out;
}

// The area of the rectangle (x0, y0)-(x1, y1) the discs of radius swept
// along the runs leave, and the area they take beyond it grown by growth;
// -1 when the oracle failed (its output is in file + ".out").
inline std::pair<double, double> RectanglePocketCover(const std::string& file, const std::vector<TCutRun>& runs,
                                                      double radius, double growth, double x0, double y0, double x1,
                                                      double y1) {
    std::ostringstream in;
    in.precision(9);
    in << "P " << x0 << " " << y0 << " " << x1 << " " << y0 << " " << x1 << " " << y1 << " " << x0 << " " << y1
       << "\n";
    for (const TCutRun& r : runs) {
        in << "C";
        for (const TCanonPoint& p : r.points) in << " " << p.x << " " << p.y;
        in << "\n";
    }
    std::ofstream(file) << in.str();
    const std::string out = file + ".out";
    std::ostringstream cmd;
    cmd << quor::test::OraclePython() + " '" << QUOR_SOURCE_DIR << "/tests/cycles/pocket_cover_oracle.py' '" << file << "' "
        << radius << " " << growth << " > '" << out << "' 2>&1";
    double uncovered = -1, outside = -1;
    if (std::system(cmd.str().c_str()) == 0) {
        std::ifstream f(out);
        f >> uncovered >> outside;
    }
    return {uncovered, outside};
}

}  // namespace quor::test
