// Cut geometry as WKT linestrings for the DIN/ISO reading tests: from
// vector records (arcs sampled at 0.01 mm) and from rs274's canonical
// calls, compared by shapely's Hausdorff distance.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "support/OraclePython.h"

namespace quor::test {

struct GPolyline {
    std::vector<std::vector<std::pair<double, double>>> lines;
    double x = 0, y = 0;
    void MoveTo(double nx, double ny) {
        x = nx;
        y = ny;
        lines.emplace_back();
        lines.back().emplace_back(x, y);
    }
    void LineTo(double nx, double ny) {
        if (lines.empty()) lines.emplace_back(1, std::make_pair(x, y));
        x = nx;
        y = ny;
        lines.back().emplace_back(x, y);
    }
    void Arc(double cx, double cy, double r, double a1, double sweep) {
        const int n = std::max(2, int(std::ceil(std::fabs(sweep) * r / 0.01)));
        for (int i = 1; i <= n; ++i) {
            const double a = a1 + sweep * i / n;
            LineTo(cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    std::string Wkt() const {
        std::string s = "MULTILINESTRING (";
        bool first = true;
        char buf[64];
        for (const auto& l : lines) {
            if (l.size() < 2) continue;
            s += first ? "(" : ", (";
            first = false;
            for (std::size_t k = 0; k < l.size(); ++k) {
                std::snprintf(buf, sizeof buf, "%s%.6f %.6f", k ? ", " : "", l[k].first, l[k].second);
                s += buf;
            }
            s += ")";
        }
        return s + ")";
    }
};

inline GPolyline RecordsGeometry(const std::vector<TVectorRecord>& v) {
    GPolyline g;
    for (const TVectorRecord& r : v) {
        if (r.kind == 11) g.MoveTo(r.x, r.y);
        else if (r.kind == 10 || r.kind == 12) g.LineTo(r.x, r.y);
        else if (r.kind == 13) {
            const double cx = g.x - r.x * std::cos(double(r.y)), cy = g.y - r.x * std::sin(double(r.y));
            g.Arc(cx, cy, r.x, r.y, r.value);
        }
    }
    return g;
}

inline GPolyline Rs274Geometry(const std::string& calls, double unit) {
    GPolyline g;
    std::istringstream in(calls);
    std::string line;
    while (std::getline(in, line)) {
        double a[6] = {};
        int rot = 0;
        if (const auto p = line.find("STRAIGHT_TRAVERSE("); p != std::string::npos) {
            std::sscanf(line.c_str() + p + 18, "%lf, %lf", &a[0], &a[1]);
            if (std::hypot(a[0] * unit - g.x, a[1] * unit - g.y) > 1e-9 || g.lines.empty()) g.MoveTo(a[0] * unit, a[1] * unit);
        } else if (const auto q = line.find("STRAIGHT_FEED("); q != std::string::npos) {
            std::sscanf(line.c_str() + q + 14, "%lf, %lf", &a[0], &a[1]);
            if (std::hypot(a[0] * unit - g.x, a[1] * unit - g.y) > 1e-9) g.LineTo(a[0] * unit, a[1] * unit);
        } else if (const auto t = line.find("ARC_FEED("); t != std::string::npos) {
            std::sscanf(line.c_str() + t + 9, "%lf, %lf, %lf, %lf, %d", &a[0], &a[1], &a[2], &a[3], &rot);
            const double ex = a[0] * unit, ey = a[1] * unit, cx = a[2] * unit, cy = a[3] * unit;
            const double r = std::hypot(g.x - cx, g.y - cy);
            const double a1 = std::atan2(g.y - cy, g.x - cx), a2 = std::atan2(ey - cy, ex - cx);
            double sweep = a2 - a1;
            if (rot > 0) while (sweep <= 1e-9) sweep += 2 * 3.14159265358979323846;
            if (rot < 0) while (sweep >= -1e-9) sweep -= 2 * 3.14159265358979323846;
            g.Arc(cx, cy, r, a1, sweep);
            g.x = ex;
            g.y = ey;
        }
    }
    return g;
}


// shapely's Hausdorff distance of the two drawings; -1 when python failed.
inline double GHausdorff(const std::string& dir, const GPolyline& a, const GPolyline& b) {
    std::ofstream(dir + "ga.wkt", std::ios::binary | std::ios::trunc) << a.Wkt();
    std::ofstream(dir + "gb.wkt", std::ios::binary | std::ios::trunc) << b.Wkt();
    const std::string cmd = quor::test::OraclePython() + " -c \"import sys; from shapely import wkt; "
                            "a = wkt.loads(open(sys.argv[1]).read()); b = wkt.loads(open(sys.argv[2]).read()); "
                            "print(a.hausdorff_distance(b))\" '" + dir + "ga.wkt' '" + dir + "gb.wkt' > '" + dir +
                            "gh.txt' 2>&1";
    if (std::system(cmd.c_str()) != 0) return -1;
    std::ifstream f(dir + "gh.txt");
    const std::string out(std::istreambuf_iterator<char>(f), {});
    double d = -1;
    if (std::sscanf(out.c_str(), "%lf", &d) != 1) return -1;
    return d;
}

}  // namespace quor::test
