#include "projection/PolyRadiusBody.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "relief/ProfilePaths.h"

namespace quor {

namespace {

constexpr f64 kPolyRadiusFallBack = 0.001, kPolyRadiusMinRun = 0.0001;

std::vector<TVectorRecord> ReadPolyRadiusRecords(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::copy_n(bytes.data(), out.size() * sizeof(TVectorRecord), reinterpret_cast<char*>(out.data()));
    return out;
}

}  // namespace

bool RadiusProfileFromRecords(const std::vector<TVectorRecord>& records, std::vector<f64>& px,
                              std::vector<f64>& py) {
    px.clear();
    py.clear();
    for (const TVectorRecord& r : records) {
        if (r.kind < 10 || r.kind > 12) continue;
        if (i32(px.size()) >= kPolyRadiusMaxPoints) break;
        const f64 x = r.x, y = r.y;
        const bool fallsBack = !px.empty() && x <= px.back() - kPolyRadiusFallBack;
        if (!std::isfinite(x) || !std::isfinite(y) || fallsBack) {
            px.clear();
            py.clear();
            return false;
        }
        px.push_back(x);
        py.push_back(y);
    }
    if (px.size() >= 2) return true;
    px.clear();
    py.clear();
    return false;
}

bool LoadRadiusProfile(const TProjectionSettings& s, bool correct, TPolyRadiusBody& b, const std::string& file) {
    b.axisX = ProjectionFieldByte(s, kPolyRadiusAxisAt) == 1;
    b.trough = ProjectionFieldByte(s, kPolyRadiusSignAt) == 1;
    b.axisPos = ProjectionFieldF32(s, kPolyRadiusAxisPosAt);
    b.H = 0;
    std::vector<TVectorRecord> records = ReadPolyRadiusRecords(file);
    if (!RadiusProfileFromRecords(records, b.px, b.py)) return false;
    if (correct && b.px.size() >= 3 && s.cornerRadius != 0) {
        std::vector<TVectorRecord> points;
        for (std::size_t k = 0; k < b.px.size(); ++k) {
            TVectorRecord r{};
            r.kind = k == 0 ? 11 : 10;
            r.x = f32(b.px[k]);
            r.y = f32(b.py[k]);
            points.push_back(r);
        }
        TExtent2D extent{};
        const f32 r = s.cornerRadius;
        OffsetPolylinePoints(points, extent, b.trough ? -r : r);
        // The offset may come back shorter, empty or folded: checked anew.
        if (!RadiusProfileFromRecords(points, b.px, b.py)) return false;
    }
    for (f64& radius : b.py) radius = std::max(radius, 0.0);
    b.H = *std::max_element(b.py.begin(), b.py.end());
    return true;
}

f64 ProfileRadiusAt(const TPolyRadiusBody& b, f64 t) {
    const std::size_t n = b.px.size();
    if (n < 2) return 0.0;
    std::size_t k = 1;
    while (k < n - 1 && b.px[k] < t) ++k;
    const f64 xa = b.px[k - 1], ya = b.py[k - 1], xb = b.px[k], yb = b.py[k];
    if (t > xb) return 0.0;
    const f64 u = std::max(t - xa, kPolyRadiusMinRun);
    return ya + u * (yb - ya) / std::max(xb - xa, u);
}

f64 PolyRadiusBodyDepth(const TPolyRadiusBody& b, f64 x, f64 y) {
    const f64 d = b.axisX ? y - b.axisPos : x - b.axisPos, t = b.axisX ? x : y;
    const f64 r = ProfileRadiusAt(b, t);
    const bool inside = std::fabs(d) < r;
    const f64 s = inside ? std::sqrt(r * r - d * d) : 0.0;
    if (b.trough) return s;
    return inside ? std::min(b.H - s, b.H) : b.H;
}

TBodyCore PolyRadiusCore(const TProjectionSettings& s, const TPolyRadiusBody& b) {
    TBodyCore core;
    core.depth = [b](f64 x, f64 y) { return PolyRadiusBodyDepth(b, x, y); };
    core.step = b.axisX ? s.stepY : s.stepX;
    core.bodyCode = kPolyRadiusBodyCode;
    core.block = kPolyRadiusCoreBlock;
    return core;
}

bool ProjectOntoPolyRadius(const std::string& input, const std::string& output, f32 startDepth,
                           const TProjectionSettings& s, const TPolyRadiusBody& b, const TBodyRunHooks& hooks,
                           TBodyRunState& run) {
    return ProjectOntoBody(input, output, startDepth, PolyRadiusCore(s, b), hooks, run);
}

const char* PolyRadiusPicture(const TProjectionSettings& s) {
    const bool axisX = ProjectionFieldByte(s, kPolyRadiusAxisAt) == 1;
    const bool trough = ProjectionFieldByte(s, kPolyRadiusSignAt) == 1;
    if (axisX) return trough ? "ProjBPolyRXV" : "ProjBPolyRXE";
    return trough ? "ProjBPolyRYV" : "ProjBPolyRYE";
}

}  // namespace quor
