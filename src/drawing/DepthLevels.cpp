#include "drawing/DepthLevels.h"

#include <utility>
#include <vector>

#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/VectorRecords.h"

namespace quor {

namespace {

constexpr i32 kLevelBlock = 5000;
constexpr u8 kPathDepthKind = 156;

TLevelPoint PointAtLevel(const TLevelPoint& lo, const TLevelPoint& hi, f32 level) {
    const f32 dz = hi.z - lo.z;
    const f32 t = dz != 0.0f ? (level - lo.z) / dz : 0.0f;
    return {lo.x + t * (hi.x - lo.x), lo.y + t * (hi.y - lo.y), level};
}

}  // namespace

void SplitSegmentAtLevels(const TLevelPoint& a, const TLevelPoint& b, f32 level1, f32 level2,
                          const LevelPieceSink& sink) {
    TLevelPoint lower = a, upper = b;
    if (upper.z < lower.z) std::swap(lower, upper);
    const f32 levels[2] = {level1, level2};
    for (int band = 0; band < 2; ++band) {
        if (!(lower.z < levels[band])) continue;
        if (upper.z <= levels[band]) {
            sink({lower, upper, band});
            return;
        }
        const TLevelPoint cut = PointAtLevel(lower, upper, levels[band]);
        sink({lower, cut, band});
        lower = cut;
    }
    sink({lower, upper, 2});
}

void ForEachLevelPiece(const std::string& file, f32 level1, f32 level2, const LevelPieceSink& sink) {
    if (!FileExistsStr(file)) return;
    TFile f;
    Assign(f, file);
    Reset(f, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> buf(kLevelBlock);
    f32 depth = 0.0f;
    bool havePrevious = false;
    TLevelPoint previous;
    for (;;) {
        i32 done = 0;
        BlockRdL(f, buf.data(), kLevelBlock, done);
        for (i32 i = 0; i < done; ++i) {
            const TVectorRecord& r = buf[std::size_t(i)];
            if (r.kind == kPathDepthKind) {
                depth = r.y;
                continue;
            }
            if (r.kind < 10 || r.kind > 12) continue;
            const TLevelPoint p{r.x, r.y, r.kind == 10 ? depth : r.value};
            if (r.kind != 11 && havePrevious) SplitSegmentAtLevels(previous, p, level1, level2, sink);
            previous = p;
            havePrevious = true;
        }
        if (done < kLevelBlock || KernelEscPressed()) break;
    }
    Close(f);
}

}  // namespace quor
