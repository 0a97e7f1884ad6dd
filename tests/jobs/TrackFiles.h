// Shared helpers of the milling-track tests: contours as record lists (a
// polygon, a circle of n points, a rectangle in either sense), written to
// and read from files of the run directory.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/MathConstants.h"
#include "foundation/files/VectorRecords.h"

namespace quor::test {

using TrackRecs = std::vector<TVectorRecord>;

// A closed polygon through the corners, its move-to carrying mark.
inline TrackRecs TrackPolygon(const std::vector<std::pair<f32, f32>>& corners, f32 mark = 0.0f) {
    TrackRecs r;
    for (const auto& [x, y] : corners) r.push_back(MakeRecord(r.empty() ? 11 : 10, x, y, r.empty() ? mark : 0.0f));
    r.push_back(MakeRecord(10, corners.front().first, corners.front().second));
    return r;
}

// The rectangle (x1, y1) - (x2, y2), counter-clockwise or clockwise.
inline TrackRecs TrackRectangle(f32 x1, f32 y1, f32 x2, f32 y2, bool counterClockwise, f32 mark = 0.0f) {
    if (counterClockwise) return TrackPolygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, mark);
    return TrackPolygon({{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}}, mark);
}

// A closed circle of n segments, counter-clockwise.
inline TrackRecs TrackCircle(f32 cx, f32 cy, f32 radius, int n, f32 mark = 0.0f) {
    std::vector<std::pair<f32, f32>> pts;
    for (int k = 0; k < n; ++k) {
        const double a = kTwoPi * k / n;
        pts.push_back({f32(cx + radius * std::cos(a)), f32(cy + radius * std::sin(a))});
    }
    return TrackPolygon(pts, mark);
}

inline void WriteTrackFile(const std::string& path, const TrackRecs& r) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (!r.empty()) std::fwrite(r.data(), 13, r.size(), f);
        std::fclose(f);
    }
}

inline TrackRecs ReadTrackFile(const std::string& path) {
    TrackRecs r;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        TVectorRecord rec;
        while (std::fread(&rec, 13, 1, f) == 1) r.push_back(rec);
        std::fclose(f);
    }
    return r;
}

}  // namespace quor::test
