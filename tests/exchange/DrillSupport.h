// Helpers of the drill-file tests: the holes of a read per layer, the hand
// fixtures, and gerbv as the independent reader (its SVG drawing of the
// file, circle centres and diameters taken back to mm).
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ExchangeArgv.h"
#include "exchange/DrillFiles.h"

namespace quor::test {

struct DrillHoleAt {
    int layer;  // -1: before any layer switch (the current layer)
    double x, y;
};

// The holes of a read with the layer each lands on.
inline std::vector<DrillHoleAt> DrillHolesOf(const std::vector<TVectorRecord>& recs) {
    std::vector<DrillHoleAt> holes;
    int layer = -1;
    for (std::size_t k = 0; k < recs.size(); ++k) {
        if (recs[k].kind == kDrillLayerSwitch) layer = int(recs[k].x);
        if (recs[k].kind == 11 && k + 1 < recs.size() && recs[k + 1].kind == 10)
            holes.push_back({layer, recs[k].x, recs[k].y});
    }
    return holes;
}

struct GerbvCircle {
    double x, y, diameter;  // mm
};

inline bool GerbvInstalled() { return std::system("command -v gerbv >/dev/null 2>&1") == 0; }

// gerbv draws the file into an SVG of a fixed window (origin -5, -5 inch,
// 20 x 20 inch, 720 units an inch); every hole is a closed path of four
// Bezier pieces through the circle's extreme points.
inline std::vector<GerbvCircle> GerbvCircles(const std::string& dir, const std::string& file, std::string& err) {
    constexpr double kOrigin = -5.0, kWindow = 20.0, kDpi = 720.0;
    const std::string svg = dir + "gerbv-out.svg";
    std::remove(svg.c_str());
    const ArgvResult r =
        RunArgv({"gerbv", "-x", "svg", "-B", "0", "-O", "-5x-5", "-W", "20x20", "-D", "720", "-o", svg, dir + file});
    err = r.err;
    std::vector<GerbvCircle> out;
    std::ifstream in(svg);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const std::regex path("d=\"(M[^\"]*)\"");
    const std::regex number("-?[0-9]+(\\.[0-9]+)?");
    for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it) {
        const std::string d = (*it)[1];
        std::vector<double> v;
        for (std::sregex_iterator n(d.begin(), d.end(), number), e; n != e; ++n) v.push_back(std::stod(n->str()));
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
            minX = std::min(minX, v[k]);
            maxX = std::max(maxX, v[k]);
            minY = std::min(minY, v[k + 1]);
            maxY = std::max(maxY, v[k + 1]);
        }
        if (v.size() < 4) continue;
        out.push_back({((minX + maxX) / 2 / kDpi + kOrigin) * 25.4,
                       (kOrigin + kWindow - (minY + maxY) / 2 / kDpi) * 25.4, (maxX - minX) / kDpi * 25.4});
    }
    return out;
}

// The tool diameters of an Excellon header ("T<n>C<d>"), in mm, by tool.
inline std::map<int, double> DrillToolDiameters(const std::string& file) {
    std::map<int, double> tools;
    bool inch = false;
    std::istringstream in(file);
    std::string line;
    const std::regex tool("^T([0-9]+)C([0-9.]+)");
    while (std::getline(in, line)) {
        if (line.rfind("INCH", 0) == 0) inch = true;
        if (line.rfind("METRIC", 0) == 0) inch = false;
        if (line.rfind("%", 0) == 0) break;
        std::smatch m;
        if (std::regex_search(line, m, tool)) tools[std::stoi(m[1])] = std::stod(m[2]) * (inch ? 25.4 : 1.0);
    }
    return tools;
}

}  // namespace quor::test
