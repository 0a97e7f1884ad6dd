// The source the projection benchmarks share: short contours of lines
// (four records each) across a 100 mm strip, written as src.TMP in the
// current directory.
#pragma once

#include <fstream>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "projection/RadiusBody.h"

namespace quor::bench {

inline void WriteProjectionSource(int records) {
    std::vector<TVectorRecord> recs;
    recs.reserve(std::size_t(records));
    for (int i = 0; int(recs.size()) < records; ++i) {
        const f32 x = f32(i % 1000) * 0.1f;
        recs.push_back(MakeRecord(11, x, 45));
        recs.push_back(MakeRecord(10, x + 0.05f, 45.05f));
        recs.push_back(MakeRecord(10, x + 0.05f, 45.1f));
        recs.push_back(MakeRecord(10, x, 45.1f));
    }
    recs.resize(std::size_t(records));
    std::ofstream f("src.TMP", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(recs.data()), std::streamsize(recs.size() * sizeof(TVectorRecord)));
}

// The trough both projection benchmarks project onto: radius 40, height 5,
// its axis along x at 50, steps of 0.01.
inline void PrepareBenchTrough(TProjectionSettings& s, TRadiusBody& b) {
    s = TProjectionSettings{};
    s.stepX = s.stepY = 0.01f;
    SetProjectionFieldF32(s, kRadiusRadiusAt, 40);
    SetProjectionFieldF32(s, kRadiusHeightAt, 5);
    SetProjectionFieldF32(s, kRadiusAxisPosAt, 50);
    SetProjectionFieldByte(s, kRadiusAxisAt, 1);
    PrepareRadiusBody(s, false, b);
}

}  // namespace quor::bench
