// What the pattern tools' tests share: the grid of the working relief as the
// oracles take it, the tool's contours written as its selection, a layer
// filled by a tool's layer step, the models of tests/relief_forms/oracles
// and the comparison of a layer with a model on the cells the model is sure
// of.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormTestSupport.h"

namespace quor::test {

inline std::string PatternGrid(const ReliefSpec& s) {
    return std::to_string(s.rows) + " " + std::to_string(s.columns) + " " + ExactReal(s.dx) + " " + ExactReal(s.dy) +
           " " + ExactReal(s.dz) + " " + ExactReal(s.x0) + " " + ExactReal(s.y0);
}

// A closed polygon as a contour, and its points as the oracles take them.
inline std::vector<TVectorRecord> PatternPolygon(const std::vector<std::pair<f32, f32>>& points) {
    std::vector<TVectorRecord> r;
    for (const auto& [x, y] : points) r.push_back(MakeRecord(r.empty() ? 11 : 10, x, y));
    r.push_back(MakeRecord(10, points.front().first, points.front().second));
    return r;
}
inline std::string PatternPoints(const std::vector<std::pair<f32, f32>>& points) {
    std::string s;
    for (const auto& [x, y] : points) s += (s.empty() ? "" : " ") + ExactReal(x) + " " + ExactReal(y);
    return s;
}
// The segments of a closed polygon as form_cells.py's strokes take them.
inline std::string PatternSegments(const std::vector<std::pair<f32, f32>>& points) {
    std::string s;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const auto& a = points[k];
        const auto& b = points[(k + 1) % points.size()];
        s += ExactReal(a.first) + " " + ExactReal(a.second) + " " + ExactReal(b.first) + " " + ExactReal(b.second) + ";";
    }
    return s;
}

// The layer a layer step fills on the working relief's grid (bottom row
// first, unset -32767).
template <class Fill>
std::vector<i16> FilledLayer(Fill fill) {
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    fill(layer, row);
    return LayerValues(layer);
}

// A model's cells and the cells it is sure of.
struct PatternModel {
    std::vector<i16> want;
    std::vector<u8> care;
};
inline std::string PatternFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
inline PatternModel ReadPatternModel(const std::string& want, const std::string& care) {
    PatternModel m;
    m.want = FromRawI16(PatternFileBytes(want));
    const std::string c = PatternFileBytes(care);
    m.care.assign(c.begin(), c.end());
    return m;
}

// The cells the model is sure of match within tolerance (unset only where
// the model has unset); returns how many cells were compared.
inline int ExpectLayerNearModel(const std::vector<i16>& got, const PatternModel& m, int tolerance) {
    EXPECT_EQ(got.size(), m.want.size());
    int compared = 0, wrong = 0;
    for (std::size_t k = 0; k < got.size() && k < m.want.size() && k < m.care.size(); ++k) {
        if (!m.care[k]) continue;
        ++compared;
        const bool gotUnset = got[k] == -32767, wantUnset = m.want[k] == -32767;
        const bool ok = gotUnset == wantUnset && (gotUnset || std::abs(int(got[k]) - int(m.want[k])) <= tolerance);
        if (!ok && ++wrong <= 5) ADD_FAILURE() << "cell " << k << ": " << got[k] << " want " << m.want[k];
    }
    EXPECT_EQ(wrong, 0);
    return compared;
}

}  // namespace quor::test
