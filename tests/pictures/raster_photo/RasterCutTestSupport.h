// Shared by the raster cut tests: record 27 with its defaults, working
// reliefs written byte by byte, the run and its records, and the oracle
// script (PIL pictures, numpy's expected marks).
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/ScanTestSupport.h"
#include "pictures/raster_photo/RasterCut.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "relief/ReliefTestFiles.h"
#include "support/OraclePython.h"

namespace quor::test {

inline TRasterPhotoParams DefaultRasterParams() {
    NewParamBlock();
    DefaultAllParams();
    TRasterPhotoParams p;
    LoadRasterPhotoParams(p);
    return p;
}

// A working relief of rows x columns heights, all of value fill unless
// height(column, row) says otherwise, zmin 0 and zmax 255 in the header.
template <class F>
std::string RasterRelief(i32 rows, i32 columns, f32 dx, f32 dy, F height, i16 zmax = 255, i16 zmin = 0) {
    ReliefSpec s;
    s.rows = rows;
    s.columns = columns;
    s.dx = dx;
    s.dy = dy;
    s.zmin = zmin;
    s.zmax = zmax;
    std::vector<i16> h(std::size_t(rows) * std::size_t(columns));
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) h[std::size_t(r) * std::size_t(columns) + std::size_t(c)] = height(c, r);
    return ReliefFileBytes(s, h);
}

inline std::string RasterOracle() {
    return OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/pictures/raster_photo/raster_oracle.py' ";
}

// Runs the oracle; its exit code and what it printed.
inline int RunRasterOracle(const std::string& args, std::string& output) {
    FILE* p = popen((RasterOracle() + args + " 2>&1").c_str(), "r");
    if (!p) return -1;
    output.clear();
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int rc = pclose(p);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The distinct band heights (y) of the marks after the header, in order.
inline std::vector<f32> MarkBands(const std::vector<TVectorRecord>& r) {
    std::vector<f32> ys;
    for (std::size_t k = 12; k < r.size(); ++k)
        if (ys.empty() || ys.back() != r[k].y) ys.push_back(f32(r[k].y));
    return ys;
}

}  // namespace quor::test
