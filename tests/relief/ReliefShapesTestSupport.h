// Helpers of the profile, stamp and triangle tests: blank layers of a given
// grid, triangle files and the numpy z-buffer of tests/relief/oracles.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefLayers.h"
#include "relief/TriangleRaster.h"

namespace quor::test {

struct TestGrid {
    i32 rows, columns;
    f32 x0, y0, dx, dy, z0, dz;
};

// A layer of the grid with every point unset.
inline bool BlankLayer(TReliefRaster& layer, const TestGrid& g) {
    layer.header = TReliefHeader{};
    layer.header.kind = kReliefKindI16;
    layer.header.rows = u16(g.rows);
    layer.header.columns = u16(g.columns);
    layer.header.dx = g.dx;
    layer.header.dy = g.dy;
    layer.header.dz = g.dz;
    layer.header.x0 = g.x0;
    layer.header.y0 = g.y0;
    layer.header.z0 = g.z0;
    if (!AllocLayerRows(layer)) return false;
    FillLayer(layer, kReliefUnset);
    return true;
}

inline i16 LayerAt(const TReliefRaster& layer, i32 row, i32 column) { return layer.Row(row)[column]; }

inline TVectorRecord Corner(f32 x, f32 y, f32 z) { return MakeRecord(10, x, y, z); }

inline std::string TriangleBytes(const std::vector<TVectorRecord>& corners) {
    return std::string(reinterpret_cast<const char*>(corners.data()), corners.size() * sizeof(TVectorRecord));
}

// The numpy z-buffer of a triangle file on the grid (memory row 0 first).
inline std::vector<i16> ZBufferOracle(const std::string& triangleFile, const TestGrid& g, const std::string& out) {
    char args[512];
    std::snprintf(args, sizeof args, "zbuffer '%s' %d %d %.9g %.9g %.9g %.9g %.9g %.9g '%s'", triangleFile.c_str(),
                  g.rows, g.columns, double(g.x0), double(g.y0), double(g.dx), double(g.dy), double(g.z0),
                  double(g.dz), out.c_str());
    if (!RunReliefOracle("triangle_oracle.py", args)) return {};
    std::FILE* f = std::fopen(out.c_str(), "rb");
    if (!f) return {};
    std::vector<i16> v(std::size_t(g.rows) * std::size_t(g.columns));
    const std::size_t got = std::fread(v.data(), 2, v.size(), f);
    std::fclose(f);
    if (got != v.size()) return {};
    return v;
}

}  // namespace quor::test
