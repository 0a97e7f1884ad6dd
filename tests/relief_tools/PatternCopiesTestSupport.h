// Copies of a relief file in the pattern tools against the raster model of
// the insert (oracles/raster_insert.py) on the 40 x 40 working relief of the
// form tests (0.5 mm, 0.01 mm a step).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefObjectTestSupport.h"

namespace quor::test {

// A block of 9 x 9 points 0.5 mm apart whose heights rise to the right and
// fall to the top: a copy's turn shows in its heights.
inline std::string SlopedBlockBytes() {
    ReliefSpec block;
    block.rows = block.columns = 9;
    block.dx = block.dy = 0.5f;
    block.zmax = 90;
    std::vector<i16> heights;
    for (i32 r = 0; r < 9; ++r)
        for (i32 c = 0; c < 9; ++c) heights.push_back(i16(50 + 5 * c - 2 * r));
    return ReliefFileBytes(block, heights);
}

struct CopyPlace {
    f64 x, y, angle;
};

// The model's heights of the work copy's copies at the places, each at the
// base height and scaled by scale on all axes; rows from the bottom.
inline std::vector<i16> RasterModelOfCopies(const std::string& workCopy, const std::vector<CopyPlace>& places,
                                            f64 base, f64 scale, const std::string& out) {
    std::string list;
    for (const CopyPlace& q : places) {
        char b[200];
        std::snprintf(b, sizeof b, "%s%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,1", list.empty() ? "" : ";", q.x, q.y, base,
                      scale, scale, scale, q.angle);
        list += b;
    }
    EXPECT_TRUE(RunReliefOracle("../../relief_tools/oracles/raster_insert.py",
                                "place '40 40 0.5 0.5 0.01 0 0' '" + workCopy + "' '" + list + "' '" + out + "'"));
    std::ifstream f(out, std::ios::binary);
    return FromRawI16(std::string(std::istreambuf_iterator<char>(f), {}));
}

// The relief (rows from the top) holds the model's heights where the model
// set them and 0 elsewhere, at every cell judged (by its x and y); returns
// the cells judged and, in set, those the model set.
inline i32 ExpectModelHeights(const std::vector<i16>& model, const std::vector<i16>& got,
                              const std::function<bool(f32, f32)>& judged, i32& set) {
    set = 0;
    i32 compared = 0;
    EXPECT_EQ(model.size(), 1600u);
    if (model.size() != 1600u || got.size() != 1600u) return 0;
    for (i32 row = 0; row < 40; ++row)
        for (i32 col = 0; col < 40; ++col) {
            if (!judged(f32(col) * 0.5f, f32(39 - row) * 0.5f)) continue;
            const i16 m = model[std::size_t((39 - row) * 40 + col)];
            set += m > 0;
            ++compared;
            EXPECT_EQ(got[std::size_t(row * 40 + col)], m > 0 ? m : 0) << row << " " << col;
        }
    return compared;
}

}  // namespace quor::test
