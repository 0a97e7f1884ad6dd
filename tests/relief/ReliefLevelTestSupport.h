// Helpers of the level command tests: a dome relief, the level curves of
// "VekArZw.TMP" as the text the oracle reads, and the check of the layers
// against skimage's find_contours and gdal_contour
// (tests/relief/oracles/relief_heights.py).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "toolpath/CamFiles.h"

namespace quor::test {

inline std::string LevelNum(f64 v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// A dome of 800 hundredths on a flat 100 (1 mm steps, origin 10, 10).
constexpr i32 kLevelDomeRows = 30, kLevelDomeColumns = 34;

inline std::vector<i16> LevelDome() {
    std::vector<i16> v;
    for (i32 j = 0; j < kLevelDomeRows; ++j)
        for (i32 k = 0; k < kLevelDomeColumns; ++k) {
            const f64 d2 = ((k - 16.4) * (k - 16.4) + (j - 14.7) * (j - 14.7)) / (12.0 * 12.0);
            v.push_back(i16(d2 < 1.0 ? std::lround(800.0 * std::sqrt(1.0 - d2)) + 100 : 100));
        }
    return v;
}

inline ReliefSpec LevelDomeSpec() {
    return ReliefSpec{.rows = kLevelDomeRows, .columns = kLevelDomeColumns, .zmin = 100, .zmax = 900, .dx = 1,
                      .dy = 1, .dz = 0.01f, .x0 = 10, .y0 = 10, .z0 = 0};
}

// The one level curve of a file as "level x y" lines, "M" before each curve.
inline std::string LevelCurveText(const std::string& file) {
    std::ostringstream s;
    for (const TVectorRecord& r : ReadWholeFile(file)) {
        if (r.kind < 10 || r.kind > 13) continue;
        if (r.kind == 11) s << "M\n";
        s << "0 " << LevelNum(r.x) << " " << LevelNum(r.y) << "\n";
    }
    return s.str();
}

// The layers of a level curve file: their slice values (record value - z0) / dz.
inline std::vector<i32> LayerLevels(const std::vector<TVectorRecord>& recs, f32 z0, f32 dz) {
    std::map<i32, int> levels;
    for (const TVectorRecord& r : recs)
        if (r.kind == 12) ++levels[i32(std::lround((r.value - z0) / dz))];
    std::vector<i32> got;
    for (const auto& [v, n] : levels) got.push_back(v);
    return got;
}

// Each layer of a level curve file against the peers at its slice value
// - 0.5 (the first layer, zmin + 1, is sliced at zmin + 2): every layer
// within `tolerance` of both, `layers` of them. The oracle's files go to dir.
inline void ExpectLayersFollowPeers(const std::string& file, const std::string& dir, const ReliefSpec& spec,
                                    const std::vector<i16>& heights, f64 tolerance, int layers) {
    const std::vector<TVectorRecord> recs = ReadWholeFile(file);
    ASSERT_FALSE(recs.empty());
    std::ostringstream curves;
    for (std::size_t k = 0; k < recs.size();) {
        if (recs[k].kind != 11) {
            ++k;
            continue;
        }
        const TVectorRecord start = recs[k++];
        std::vector<TVectorRecord> pts;
        while (k < recs.size() && recs[k].kind != 11) pts.push_back(recs[k++]);
        if (pts.empty()) continue;
        i32 v = i32(std::lround((pts.front().value - spec.z0) / spec.dz));
        if (v == spec.zmin + 1) v = spec.zmin + 2;
        curves << "M\n" << v << " " << LevelNum(start.x) << " " << LevelNum(start.y) << "\n";
        for (const TVectorRecord& p : pts) curves << v << " " << LevelNum(p.x) << " " << LevelNum(p.y) << "\n";
    }
    const std::string raw = dir + "layers.raw", text = dir + "curves.txt", out = dir + "distances.txt";
    {
        std::ofstream(raw, std::ios::binary) << RawI16(heights);
        std::ofstream(text, std::ios::binary) << curves.str();
    }
    ASSERT_TRUE(RunReliefOracle("relief_heights.py", "levels '" + raw + "' " + std::to_string(spec.rows) + " " +
                                                         std::to_string(spec.columns) + " " + LevelNum(spec.x0) + " " +
                                                         LevelNum(spec.y0) + " " + LevelNum(spec.dx) + " " +
                                                         LevelNum(spec.dy) + " '" + text + "' '" + out + "'"));
    std::ifstream in(out);
    int seen = 0;
    for (f64 lv = 0, dSk = 0, dGdal = 0; in >> lv >> dSk >> dGdal; ++seen) {
        EXPECT_LE(dSk, tolerance) << "level " << lv << " against find_contours";
        EXPECT_LE(dGdal, tolerance) << "level " << lv << " against gdal_contour";
    }
    EXPECT_EQ(seen, layers);
}

}  // namespace quor::test
