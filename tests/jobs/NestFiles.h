// Shared helpers of the click-order and nesting tests: drawings of parts as
// record lists and the shapely oracle that checks a nesting result.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "TrackFiles.h"
#include "foundation/files/VectorRecords.h"
#include "support/OraclePython.h"

namespace quor::test {

// Twenty parts of mixed shapes (rectangles, L shapes, rings with a hole,
// triangles), none crossing another, spread over a drawing of 400 x 300.
inline TrackRecs NestDrawing(int n = 20) {
    TrackRecs all;
    for (int k = 0; k < n; ++k) {
        const f32 x = f32(20 + (k % 5) * 75), y = f32(20 + (k / 5) * 70);
        TrackRecs part;
        switch (k % 4) {
        case 0: part = TrackRectangle(x, y, x + 20 + f32(k), y + 12, true); break;
        case 1: part = TrackPolygon({{x, y}, {x + 30, y}, {x + 30, y + 8}, {x + 10, y + 8}, {x + 10, y + 25}, {x, y + 25}}); break;
        case 2: {
            part = TrackCircle(x + 15, y + 15, 14, 48);
            const TrackRecs hole = TrackCircle(x + 15, y + 15, 6, 24);
            part.insert(part.end(), hole.begin(), hole.end());
            break;
        }
        default: part = TrackPolygon({{x, y}, {x + 28, y}, {x + 5, y + 18}}); break;
        }
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Runs the nesting oracle (system Python with shapely) over the input
// group file and the nested output; returns its report, "ok" on success.
inline std::string NestOracle(const std::string& input, const std::string& output, double gap, double margin,
                              double x1, double y1, double x2, double y2, double angleStep,
                              double rowHeight) {
    char args[512];
    std::snprintf(args, sizeof args, " %s %s %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f", input.c_str(), output.c_str(),
                  gap, margin, x1, y1, x2, y2, angleStep, rowHeight);
    const std::string cmd =
        quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/jobs/oracles/nest_check.py" + args + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) out += line;
        if (pclose(pipe) != 0) out += "(oracle failed)";
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace quor::test
