// The small job the whole-program tests write: tool 1 with a line contour,
// a snippet marker and two point runs on circles (counter-clockwise and
// clockwise, fitted into arcs), then tool 3 with points of their own depth.
// Also the reading of rs274's canonical calls back into cut segments
// (the interpreter itself runs through support/ExportReadBack.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "nc/NcProgramBody.h"
#include "support/ArcTolerance.h"
#include "support/ExportReadBack.h"
#include "NcJobFixture.h"
#include "support/OraclePython.h"

namespace quor::test {

constexpr double kPiD = 3.14159265358979323846;

// Points on the circle (cx, cy, r) from angle a0 to a1 (degrees) in steps.
inline std::vector<TVectorRecord> CircleRun(f32 cx, f32 cy, f32 r, double a0, double a1, int steps, u8 kind) {
    std::vector<TVectorRecord> v;
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (a1 - a0) * i / steps) * kPiD / 180.0;
        const TVectorRecord p = MakeRecord(kind, f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a)), 0.5f);
        v.push_back(i == 0 ? MakeRecord(11, p.x, p.y, 0) : p);
    }
    return v;
}

inline std::vector<TVectorRecord> DinIsoJob() {
    std::vector<TVectorRecord> first = {MakeRecord(11, 10, 10), MakeRecord(10, 30, 10, 0.5f),
                                        MakeRecord(10, 30, 20, 0.5f), MakeRecord(10, 10, 20, 0.5f),
                                        MakeRecord(10, 10, 10, 0.5f), MakeRecord(128, 0, 1)};
    for (const TVectorRecord& r : CircleRun(50, 50, 10, 0, 180, 36, 10)) first.push_back(r);
    for (const TVectorRecord& r : CircleRun(50, 80, 10, 180, 0, 36, 10)) first.push_back(r);
    std::vector<TVectorRecord> job;
    AddNcPathBlock(job, "Engraver 30", 0.2f, 0.0f, 0.5f, 2.0f, 18000, 1, first);
    AddNcPathBlock(job, "Cutter 3mm", 1.5f, 1.5f, 1.5f, 3.0f, 12000, 3,
                   {MakeRecord(11, 0, 0), MakeRecord(12, 0, 0, 0.5f), MakeRecord(12, 5, 0, 1.0f),
                    MakeRecord(12, 5, 5, 1.0f), MakeRecord(12, 0, 5, 0.5f)});
    return job;
}

inline std::string RecordBytes(const std::vector<TVectorRecord>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(TVectorRecord));
}

// ---- Canonical calls --------------------------------------------------------

struct TCanonPoint {
    double x = 0, y = 0, z = 0;
};
// One move of the interpreter: a traverse, a feed line or an arc (centre
// and turn), from the position before it.
struct TCanonMove {
    char kind = 'T';  // T traverse, F feed, A arc
    TCanonPoint from, to;
    double cx = 0, cy = 0;
    int turn = 0;     // > 0 counter-clockwise
    double feed = 0;  // the feed rate in force
};

inline std::vector<TCanonMove> CanonMoves(const std::string& calls) {
    std::vector<TCanonMove> out;
    std::istringstream in(calls);
    std::string line;
    TCanonPoint at;
    double feed = 0;
    while (std::getline(in, line)) {
        TCanonMove m;
        m.from = at;
        m.feed = feed;
        std::size_t p;
        if ((p = line.find("SET_FEED_RATE(")) != std::string::npos) {
            std::sscanf(line.c_str() + p, "SET_FEED_RATE(%lf", &feed);
        } else if ((p = line.find("STRAIGHT_TRAVERSE(")) != std::string::npos) {
            std::sscanf(line.c_str() + p, "STRAIGHT_TRAVERSE(%lf, %lf, %lf", &m.to.x, &m.to.y, &m.to.z);
            m.kind = 'T';
            out.push_back(m);
            at = m.to;
        } else if ((p = line.find("STRAIGHT_FEED(")) != std::string::npos) {
            std::sscanf(line.c_str() + p, "STRAIGHT_FEED(%lf, %lf, %lf", &m.to.x, &m.to.y, &m.to.z);
            m.kind = 'F';
            out.push_back(m);
            at = m.to;
        } else if ((p = line.find("ARC_FEED(")) != std::string::npos) {
            std::sscanf(line.c_str() + p, "ARC_FEED(%lf, %lf, %lf, %lf, %d, %lf", &m.to.x, &m.to.y, &m.cx, &m.cy,
                        &m.turn, &m.to.z);
            m.kind = 'A';
            out.push_back(m);
            at = m.to;
        }
    }
    return out;
}

// The cuts (feed moves whose both ends lie below z 0), one polyline each
// with points at most `step` mm apart, arcs followed along their circle.
inline std::vector<std::vector<TCanonPoint>> CutTrace(const std::vector<TCanonMove>& moves, double step = 0.05) {
    std::vector<std::vector<TCanonPoint>> out;
    for (const TCanonMove& m : moves) {
        if (m.kind == 'T' || m.from.z >= 0 || m.to.z >= 0) continue;
        std::vector<TCanonPoint>& pts = out.emplace_back();
        if (m.kind == 'F') {
            const double len = std::hypot(m.to.x - m.from.x, m.to.y - m.from.y);
            const int n = std::max(1, int(std::ceil(len / step)));
            for (int i = 0; i <= n; ++i)
                pts.push_back({m.from.x + (m.to.x - m.from.x) * i / n, m.from.y + (m.to.y - m.from.y) * i / n, 0});
        } else {
            const double r = std::hypot(m.from.x - m.cx, m.from.y - m.cy);
            const double a0 = std::atan2(m.from.y - m.cy, m.from.x - m.cx);
            double a1 = std::atan2(m.to.y - m.cy, m.to.x - m.cx);
            if (m.turn > 0) {
                while (a1 <= a0 + 1e-9) a1 += 2 * kPiD;
            } else {
                while (a1 >= a0 - 1e-9) a1 -= 2 * kPiD;
            }
            const int n = std::max(1, int(std::ceil(std::fabs(a1 - a0) * r / step)));
            for (int i = 0; i <= n; ++i) {
                const double a = a0 + (a1 - a0) * i / n;
                pts.push_back({m.cx + r * std::cos(a), m.cy + r * std::sin(a), 0});
            }
        }
    }
    return out;
}

inline double SegmentDistance(const TCanonPoint& p, const TCanonPoint& a, const TCanonPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance of p to the polylines (each a run of points).
inline double PolylineDistance(const TCanonPoint& p, const std::vector<std::vector<TCanonPoint>>& lines) {
    double best = 1e300;
    for (const auto& l : lines) {
        if (l.size() == 1) best = std::min(best, std::hypot(p.x - l[0].x, p.y - l[0].y));
        for (std::size_t i = 1; i < l.size(); ++i) best = std::min(best, SegmentDistance(p, l[i - 1], l[i]));
    }
    return best;
}

// The contours of a job: runs of cut points, each from its move-to.
inline std::vector<std::vector<TCanonPoint>> JobContours(const std::vector<TVectorRecord>& job) {
    std::vector<std::vector<TCanonPoint>> out;
    for (const TVectorRecord& r : job) {
        if (r.kind == 11) out.push_back({{r.x, r.y, 0}});
        else if ((r.kind == 10 || r.kind == 12) && !out.empty()) out.back().push_back({r.x, r.y, 0});
    }
    return out;
}

// The larger of the two one-sided distances between two sets of polylines
// (the points of each to the lines of the other).
inline double TraceHausdorff(const std::vector<std::vector<TCanonPoint>>& a,
                             const std::vector<std::vector<TCanonPoint>>& b) {
    double worst = 0;
    for (const auto& l : a)
        for (const TCanonPoint& p : l) worst = std::max(worst, PolylineDistance(p, b));
    for (const auto& l : b)
        for (const TCanonPoint& p : l) worst = std::max(worst, PolylineDistance(p, a));
    return worst;
}

// ---- Cut runs and their shapely oracle ----------------------------------------

using TPolylines = std::vector<std::vector<TCanonPoint>>;

// A run of cuts at one depth: the tool's way along consecutive feed lines
// and arcs whose ends all lie at z, below Z 0.
struct TCutRun {
    double z = 0;
    std::vector<TCanonPoint> points;
};

// The cut runs of the moves: the end points of lines, arcs sampled every
// arcStep mm along their circle. A traverse, a move with an end at or above
// Z 0 or a change of depth ends a run.
inline std::vector<TCutRun> CutRuns(const std::vector<TCanonMove>& moves, double arcStep = 0.01) {
    std::vector<TCutRun> out;
    bool open = false;
    for (const TCanonMove& m : moves) {
        const bool level = m.kind != 'T' && m.from.z < 0 && std::fabs(m.to.z - m.from.z) < 1e-9;
        if (!level) {
            open = false;
            continue;
        }
        if (!open || std::fabs(out.back().z - m.to.z) > 1e-9) {
            out.push_back({m.to.z, {{m.from.x, m.from.y, m.from.z}}});
            open = true;
        }
        std::vector<TCanonPoint>& pts = out.back().points;
        if (m.kind == 'A') {
            for (const std::vector<TCanonPoint>& arc : CutTrace({m}, arcStep))
                pts.insert(pts.end(), arc.begin() + 1, arc.end());
        } else {
            pts.push_back(m.to);
        }
    }
    return out;
}

inline TPolylines RunLines(const std::vector<TCutRun>& runs) {
    TPolylines out;
    for (const TCutRun& r : runs) out.push_back(r.points);
    return out;
}

// Runs tests/nc/trace_oracle.py with the input written to dir + name; its
// output, or the empty text when it failed.
inline std::string RunTraceOracle(const std::string& dir, const std::string& name, const std::string& input,
                                  const std::string& args) {
    std::ofstream(dir + name, std::ios::binary) << input;
    const std::string out = dir + name + ".out";
    std::remove(out.c_str());
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/nc/trace_oracle.py' " + args +
                            " '" + dir + name + "' > '" + out + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream f(out, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return rc == 0 ? text : std::string();
}

inline void PutPolylines(std::ostringstream& s, const char* head, const TPolylines& lines) {
    for (const auto& l : lines) {
        s << head << "\n";
        for (const TCanonPoint& p : l) s << p.x << " " << p.y << "\n";
    }
}

// The Hausdorff distance between the two sets of polylines of each pair
// (shapely), both ways, in one run of the oracle; 1e300 where it failed.
inline std::vector<double> ShapelyHausdorff(const std::string& dir,
                                            const std::vector<std::pair<TPolylines, TPolylines>>& pairs) {
    std::ostringstream s;
    s.precision(9);
    for (const auto& [a, b] : pairs) {
        s << "a\n";
        PutPolylines(s, "line", a);
        s << "b\n";
        PutPolylines(s, "line", b);
    }
    std::istringstream out(RunTraceOracle(dir, "hausdorff.txt", s.str(), "hausdorff"));
    std::vector<double> d(pairs.size(), 1e300);
    std::string word;
    for (double& v : d)
        if (!(out >> word >> v) || word != "hausdorff") v = 1e300;
    return d;
}

// How the cuts of one depth level lie beside the material (shapely): the
// nearest and farthest of their points from the material's edge, how many
// lie inside the material, and the Hausdorff distance between the level's
// cuts and the material's outline grown by the tool radius.
struct TLevelFit {
    double z = 0;
    int points = 0;
    double nearest = 0, farthest = 0;
    int inside = 0;
    double hausdorff = 0;
};

// material: closed rings, even-odd (a ring inside another is a hole); with
// room set they bound the room the tool runs in instead (a pocket and its
// islands), and the material is what lies outside.
inline std::vector<TLevelFit> ShapelyOffsetFit(const std::string& dir, const TPolylines& material,
                                               const std::vector<TCutRun>& runs, double radius, bool room = false) {
    std::ostringstream s;
    s.precision(9);
    s << (room ? "material room\n" : "material\n");
    PutPolylines(s, "ring", material);
    std::vector<double> levels;
    for (const TCutRun& r : runs)
        if (std::find(levels.begin(), levels.end(), r.z) == levels.end()) levels.push_back(r.z);
    std::sort(levels.begin(), levels.end());
    for (double z : levels) {
        s << "level " << z << "\n";
        for (const TCutRun& r : runs)
            if (r.z == z) PutPolylines(s, "line", TPolylines{r.points});
    }
    std::istringstream out(RunTraceOracle(dir, "offset.txt", s.str(), "offset " + std::to_string(radius)));
    std::vector<TLevelFit> fits;
    std::string word;
    while (out >> word && word == "level") {
        TLevelFit f;
        std::string w;
        out >> f.z >> w >> f.points >> w >> f.nearest >> w >> f.farthest >> w >> f.inside >> w >> f.hausdorff;
        fits.push_back(f);
    }
    return fits;
}

}  // namespace quor::test
