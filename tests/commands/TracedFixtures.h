// Traced staircase contours for the tests of the corner restoration: a
// polygon sampled on a pixel grid (a pixel is set when its centre lies
// inside) and the boundary of the set pixels traced as a closed contour
// through the pixel corners where its direction changes; and the shapely
// comparison of a result file with the true polygon.
#pragma once

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "support/OraclePython.h"

namespace quor::test {

struct TTruePoint {
    double x, y;
};

inline bool TracedInside(const std::vector<TTruePoint>& poly, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const TTruePoint &a = poly[i], &b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The polygon turned by deg about the origin.
inline std::vector<TTruePoint> TurnedPolygon(std::vector<TTruePoint> poly, double deg) {
    const double a = deg * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
    for (TTruePoint& p : poly) p = {p.x * c - p.y * s, p.x * s + p.y * c};
    return poly;
}

// The staircase of the polygon at pixel size p, counter-clockwise, as a
// move and line records that end on the start. One blob is assumed.
inline std::vector<TVectorRecord> TraceStaircase(const std::vector<TTruePoint>& poly, double p) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const TTruePoint& q : poly) {
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    const int i0 = int(std::floor(x0 / p)) - 1, j0 = int(std::floor(y0 / p)) - 1;
    const int ni = int(std::ceil(x1 / p)) - i0 + 2, nj = int(std::ceil(y1 / p)) - j0 + 2;
    auto set = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < ni && j < nj && TracedInside(poly, (i + i0 + 0.5) * p, (j + j0 + 0.5) * p);
    };
    // Boundary edges with the pixel on their left, keyed by their start.
    std::map<std::pair<int, int>, std::pair<int, int>> next;
    for (int i = 0; i < ni; ++i)
        for (int j = 0; j < nj; ++j) {
            if (!set(i, j)) continue;
            if (!set(i, j - 1)) next[{i, j}] = {i + 1, j};
            if (!set(i + 1, j)) next[{i + 1, j}] = {i + 1, j + 1};
            if (!set(i, j + 1)) next[{i + 1, j + 1}] = {i, j + 1};
            if (!set(i - 1, j)) next[{i, j + 1}] = {i, j};
        }
    std::vector<std::pair<int, int>> ring;
    const auto start = next.begin()->first;
    auto at = start;
    do {
        ring.push_back(at);
        at = next[at];
    } while (at != start && ring.size() <= next.size());
    // Only the corners where the direction changes.
    std::vector<TVectorRecord> out;
    const std::size_t n = ring.size();
    for (std::size_t k = 0; k < n; ++k) {
        const auto &a = ring[(k + n - 1) % n], &b = ring[k], &c = ring[(k + 1) % n];
        if ((b.first - a.first) == (c.first - b.first) && (b.second - a.second) == (c.second - b.second)) continue;
        out.push_back(MakeRecord(out.empty() ? 11 : 10, float((b.first + i0) * p), float((b.second + j0) * p)));
    }
    out.push_back(MakeRecord(10, out.front().x, out.front().y));
    return out;
}

struct TTracedReading {
    int contours = 0;
    double hausdorff = 1e9, corner = 1e9;
};

// Compares the file at path with the true polygon through shapely.
inline TTracedReading CompareWithTruth(const std::string& path, const std::vector<TTruePoint>& poly) {
    std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/commands/traced_oracle.py compare '" +
                      path + "'";
    char buf[64];
    for (const TTruePoint& q : poly) {
        std::snprintf(buf, sizeof buf, " %.9g %.9g", q.x, q.y);
        cmd += buf;
    }
    TTracedReading r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    if (std::fscanf(pipe, "%d %lf %lf", &r.contours, &r.hausdorff, &r.corner) != 3) r.contours = -1;
    pclose(pipe);
    return r;
}

// The test shapes in mm (counter-clockwise).
inline std::vector<TTruePoint> TracedSquare() { return {{0.3, 0.2}, {5.3, 0.2}, {5.3, 5.2}, {0.3, 5.2}}; }
inline std::vector<TTruePoint> TracedEll() {
    return {{0.3, 0.2}, {6.3, 0.2}, {6.3, 2.2}, {2.3, 2.2}, {2.3, 6.2}, {0.3, 6.2}};
}
inline std::vector<TTruePoint> TracedTriangle() { return {{0.3, 0.2}, {6.3, 0.7}, {2.1, 5.4}}; }

}  // namespace quor::test
