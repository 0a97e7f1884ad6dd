// The 3D form and the polyline equalisation under the sanitizers: random
// contours (moves, draws, points, pen-up links, coordinates that are no
// number or huge) computed at random angles in all three forms, and stored
// polyline equalisation objects whose curves behind the join mark are
// mutated (bits flipped, cut inside a record, NaN heights), split again and
// computed. Nothing reads or writes outside its buffers, nothing hangs, no
// layer cell is the unset value's neighbour from a NaN, and only whole
// curve groups are read. QUOR_RELIEF_FUZZ_CASES sets the number of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "relief/ProjectNames.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief_forms/Body3DForm.h"
#include "relief_forms/PolyEqualiseForm.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "support/FuzzMutation.h"
#include "toolpath/PropertyContours.h"

namespace quor {
namespace {

class ReliefBodiesFuzz : public test::FormToolTest {};

TEST_F(ReliefBodiesFuzz, RandomContoursAndAnglesComputeEveryForm) {
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<f32> coordinate(-5.0f, 25.0f), angle(-200.0f, 200.0f), height(-3.0f, 8.0f);
    std::uniform_int_distribution<int> count(0, 40), kindPick(0, 9);
    const u8 kinds[] = {10, 10, 10, 10, 11, 11, 12, 12, 27, 128};
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    for (int k = 0; k < cases; ++k) {
        std::vector<TVectorRecord> r;
        const int n = count(rng);
        for (int j = 0; j < n; ++j) {
            const u8 kind = kinds[kindPick(rng)];
            const f32 x = coordinate(rng);
            const f32 y = coordinate(rng);
            TVectorRecord q = test::Rec(kind, x, y, height(rng));
            if (j % 13 == 7) q.x = std::numeric_limits<f32>::quiet_NaN();
            if (j % 17 == 5) q.y = 3e38f;
            if (j % 11 == 3) q.value = -10001;
            r.push_back(q);
        }
        WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(r));
        T3DForm f;
        f.form = i16(k % 4);  // 3 is out of range: walls
        f.levelling = i16(k % 2);
        f.turn = angle(rng);
        f.tilt = angle(rng);
        f.wallHeight = height(rng);
        f.heightScale = 0.2f;
        f.baseHeight = height(rng);
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        Form3DLayer(f, layer, row);
        for (i16 v : test::LayerValues(layer)) ASSERT_TRUE(v == kFormUnsetValue || v >= kFormLowestValue);
        CamError = 0;
    }
}

TEST_F(ReliefBodiesFuzz, MutatedCurveFilesSplitAndComputeOnlyWholeGroups) {
    TRidgeCurves curves;
    for (int k = 0; k < 4; ++k) {
        TRidgeCurve c{};
        for (int j = 0; j < 4; ++j) c[std::size_t(j)] = test::Rec(12, 3.0f + 4 * j, 3.0f + 3 * k, 0.5f + 0.25f * j);
        curves.push_back(c);
    }
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(2, 2, 15, -1001.0f)));
    ASSERT_TRUE(WriteRidgeCurves(curves, RunPath(kRidgeCurveFile)));
    AppendToSelectionFile(kObjectSelectionFile, kRidgeCurveFile);
    const std::string object = ReadAll(RunPath("VekAR1.TMP"));
    std::mt19937 rng(4711);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 60);
    for (int k = 0; k < cases; ++k) {
        WriteAll(RunPath("VekAR1.TMP"), test::MutateOutsideBytes(object, rng));
        SplitSelectionFile(kObjectSelectionFile, kRidgeCurveFile);
        const TRidgeCurves back = ReadRidgeCurveFile(RunPath(kRidgeCurveFile));
        ASSERT_LE(back.size(), 4u + 2u);
        for (const TRidgeCurve& c : back)
            for (const TVectorRecord& p : c) {
                const f32 x = p.x, y = p.y, z = p.value;
                ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
            }
        TPolyEqualise p;
        p.cellStep = u8(1 + k % 5);
        p.smoothing = u8(k % 3);
        p.choice = u8(1 + k % 2);
        p.rule = i16(k % 3);
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        PolyEqualiseLayer(p, layer, row);
        for (i16 v : test::LayerValues(layer)) ASSERT_TRUE(v == kFormUnsetValue || v >= kFormLowestValue);
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor
