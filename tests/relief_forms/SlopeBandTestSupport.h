// What the tests of the slope, line equalisation, contour course and
// character projection forms share: the 64 x 64 working relief of 0.5 mm
// cells, the contours of the tool's selection, a layer filled by a form
// kernel, and the oracle of tests/relief_forms/oracles/slope_band_cells.py.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "relief_forms/ReliefFormTestSupport.h"

namespace quor::test {

inline ReliefSpec SlopeBandSpec(i32 rows = 64, i32 columns = 64) {
    ReliefSpec s = FormReliefSpec();
    s.rows = rows;
    s.columns = columns;
    return s;
}

inline std::string SlopeBandGrid(const ReliefSpec& s) {
    return "'" + std::to_string(s.rows) + " " + std::to_string(s.columns) + " " + ExactReal(s.dx) + " " +
           ExactReal(s.dy) + " " + ExactReal(s.dz) + " " + ExactReal(s.x0) + " " + ExactReal(s.y0) + "'";
}

inline std::string SlopeBandReals(const std::vector<f64>& v) {
    std::string s = "'";
    for (std::size_t k = 0; k < v.size(); ++k) s += (k ? " " : "") + ExactReal(v[k]);
    return s + "'";
}

// A rectangle contour x..x+w, y..y+h.
inline std::vector<TVectorRecord> SlopeBandRect(f32 x, f32 y, f32 w, f32 h) {
    return {Rec(11, x, y), Rec(10, x + w, y), Rec(10, x + w, y + h), Rec(10, x, y + h), Rec(10, x, y)};
}

// The relief in layer order (bottom row first) as the file's rows (top
// first), and back.
inline std::vector<i16> SlopeBandFlip(const std::vector<i16>& v, i32 rows, i32 columns) {
    std::vector<i16> out(v.size());
    for (i32 j = 0; j < rows; ++j)
        for (i32 i = 0; i < columns; ++i) out[std::size_t((rows - 1 - j) * columns + i)] = v[std::size_t(j * columns + i)];
    return out;
}

class SlopeBandTest : public FormToolTest {
protected:
    void UseRelief(const ReliefSpec& s, const std::vector<i16>& layerOrder) {
        spec_ = s;
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(s, SlopeBandFlip(layerOrder, s.rows, s.columns)));
    }
    void UseFlatRelief(const ReliefSpec& s) { UseRelief(s, std::vector<i16>(std::size_t(s.rows * s.columns), 0)); }
    void UseSelection(const std::vector<TVectorRecord>& r) { WriteAll(RunPath("VekAR1.TMP"), RecordBytes(r)); }
    // The layer a kernel fills on the working relief's grid (layer order).
    std::vector<i16> Layer(const std::function<void(TReliefRaster&, i32&)>& fill) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        fill(layer, row);
        return LayerValues(layer);
    }
    // The working relief in layer order.
    std::vector<i16> WorkRelief() { return SlopeBandFlip(ReliefHeights(Relief()), spec_.rows, spec_.columns); }
    std::string Grid() const { return SlopeBandGrid(spec_); }
    // An oracle run whose last argument is the file it writes; its bytes.
    std::string Oracle(const std::string& args, const std::string& out) {
        EXPECT_TRUE(RunFormOracle("slope_band_cells.py", args + " '" + RunPath(out) + "'")) << args;
        return ReadAll(RunPath(out));
    }
    std::vector<f64> OracleReals(const std::string& args) {
        const std::string b = Oracle(args, "want.f64");
        std::vector<f64> v(b.size() / 8);
        std::memcpy(v.data(), b.data(), v.size() * 8);
        return v;
    }
    ReliefSpec spec_ = SlopeBandSpec();
};

}  // namespace quor::test
