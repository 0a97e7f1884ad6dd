// Helpers of the relief layer and raster tests: layers built from values,
// raw i16 files, and the Python oracles in tests/relief/oracles.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"
#include "support/OraclePython.h"

namespace quor::test {

// A 16-bit layer of the header's size, memory row 0 first.
inline void FillLayerValues(TReliefRaster& layer, const std::vector<i16>& values) {
    const i32 columns = layer.Columns();
    for (i32 i = 0; i < layer.Rows(); ++i)
        for (i32 k = 0; k < columns; ++k) layer.Row(i)[k] = values[std::size_t(i * columns + k)];
}

inline bool MakeLayer(TReliefRaster& layer, i32 rows, i32 columns, const std::vector<i16>& values) {
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    layer.header.rows = u16(rows);
    layer.header.columns = u16(columns);
    layer.header.dx = layer.header.dy = 1.0f;
    layer.header.dz = 0.01f;
    if (!AllocLayerRows(layer)) return false;
    FillLayerValues(layer, values);
    return true;
}

inline std::vector<i16> LayerValues(const TReliefRaster& layer) {
    std::vector<i16> v;
    for (i32 i = 0; i < layer.Rows(); ++i) v.insert(v.end(), layer.Row(i), layer.Row(i) + layer.Columns());
    return v;
}

inline std::string RawI16(const std::vector<i16>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 2);
}

inline std::vector<i16> FromRawI16(const std::string& bytes) {
    std::vector<i16> v(bytes.size() / 2);
    std::memcpy(v.data(), bytes.data(), v.size() * 2);
    return v;
}

// Runs an oracle script with its arguments; whether it ended with 0.
inline bool RunReliefOracle(const std::string& script, const std::string& args) {
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/" + script +
                            "' " + args;
    return std::system(cmd.c_str()) == 0;
}

}  // namespace quor::test
