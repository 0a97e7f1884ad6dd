// The mirror surface against the numpy model of its span rule on a 40 x 20
// mm rectangle (linear profile): rows give the tent in every row, columns
// the tent in every column, both the geometric mean; asymmetry moves the
// ridge, tilt scales the walls. Beside it the limits: a negative base, a
// height beyond the 16-bit cell, a stored unknown gradient type and a
// width of 0, and the stored negative base re-applied as 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGrid.h"
#include "relief_forms/PointPatternForms.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/MirrorSurface.h"
#include "relief_tools/MirrorSurfaceMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

// The rectangle's corners lie off the grid of 0.5 mm.
constexpr f32 kMstXl = 5.1f, kMstXr = 45.1f, kMstYl = 5.1f, kMstYu = 25.1f;
constexpr i32 kMstRows = 60, kMstColumns = 100;

std::vector<TVectorRecord> MstRectangle() {
    return {test::Rec(11, kMstXl, kMstYl), test::Rec(10, kMstXr, kMstYl), test::Rec(10, kMstXr, kMstYu),
            test::Rec(10, kMstXl, kMstYu), test::Rec(10, kMstXl, kMstYl)};
}

struct MstCase {
    const char* name;
    u8 direction;
    f32 ax, ay, tx, ty, base, height, width;
};

class MirrorSurfaceModel : public test::FormToolTest {
protected:
    void UseRelief(f32 dz) {
        test::ReliefSpec s = test::FormReliefSpec();
        s.rows = kMstRows;
        s.columns = kMstColumns;
        s.dz = dz;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(s, std::vector<i16>(kMstRows * kMstColumns, 0)));
    }
    // The layer of the rectangle with the linear profile.
    std::vector<i16> Layer(const MstCase& c) {
        MirrorProfileToWork2(gtLinear, c.width, c.height);
        TProfileCurve profile;
        LoadMirrorProfile(profile);
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        MirrorSurfaceFromRecords(MstRectangle(), layer, row, profile, c.direction, c.ax, c.ay, c.tx, c.ty, c.base);
        std::vector<i16> out;
        for (i32 j = 0; j < layer.Rows(); ++j) out.insert(out.end(), layer.Row(j), layer.Row(j) + layer.Columns());
        FreeLayer(layer);
        return out;
    }
    std::vector<i16> Model(const MstCase& c, f32 dz) {
        const std::string raw = RunPath("mirror-model.raw");
        const std::string args = raw + " " + std::to_string(kMstRows) + " " + std::to_string(kMstColumns) +
                                 " 0.5 0.5 " + test::ExactReal(dz) + " 0 0 " + test::ExactReal(kMstXl) + " " +
                                 test::ExactReal(kMstXr) + " " + test::ExactReal(kMstYl) + " " +
                                 test::ExactReal(kMstYu) + " " + test::ExactReal(c.height) + " " +
                                 test::ExactReal(std::max(c.width, kMirrorMinWidth)) + " " +
                                 std::to_string(c.direction) + " " + test::ExactReal(c.ax) + " " +
                                 test::ExactReal(c.ay) + " " + test::ExactReal(c.tx) + " " + test::ExactReal(c.ty) +
                                 " " + test::ExactReal(c.base);
        EXPECT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/mirror_surface.py", args));
        const std::string bytes = ReadAll(raw);
        std::vector<i16> v(bytes.size() / 2);
        if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 2);
        return v;
    }
    static i16 At(const std::vector<i16>& v, i32 row, i32 column) {
        return v[std::size_t(row * kMstColumns + column)];
    }
};

TEST_F(MirrorSurfaceModel, EveryDirectionAsymmetryAndTiltFollowsTheSpanRule) {
    UseRelief(0.01f);
    const MstCase cases[] = {
        {"rows", kMirrorRows, 0, 0, 1, 1, 0, 4, 0},
        {"columns", kMirrorColumns, 0, 0, 1, 1, 0, 4, 0},
        {"both", kMirrorBoth, 0, 0, 1, 1, 0, 4, 0},
        {"asymmetry", kMirrorRows, 0.5f, 0, 1, 1, 0, 4, 0},
        {"tilt", kMirrorRows, 0, 0, 2, 1, 0, 4, 0},
        {"mixed with a flat top", kMirrorBoth, 0.3f, -0.4f, 0.5f, 1.5f, 0.2f, 3, 2},
        // A negative base: cells below 0 on either pass keep the row value.
        {"negative base", kMirrorBoth, 0, 0, 1, 1, -0.5f, 4, 0},
    };
    for (const MstCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<i16> got = Layer(c), want = Model(c, 0.01f);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            ASSERT_LE(std::abs(got[k] - want[k]), 1) << "row " << k / kMstColumns << " column " << k % kMstColumns;
    }
}

TEST_F(MirrorSurfaceModel, TheRidgeAndTheWallsStandWhereTheSettingsPutThem) {
    UseRelief(0.01f);
    // Row 30 (y = 15) and the columns of x = 5 .. 45.
    auto ridge = [&](const MstCase& c) {
        const std::vector<i16> v = Layer(c);
        i32 best = 10;
        for (i32 i = 10; i <= 90; ++i)
            if (At(v, 30, i) > At(v, 30, best)) best = i;
        return best;
    };
    // The tent: every row the same, its top in the middle (x = 25.1).
    const std::vector<i16> tent = Layer({"tent", kMirrorRows, 0, 0, 1, 1, 0, 4, 0});
    for (i32 j = 11; j <= 50; ++j)
        for (i32 i = 0; i < kMstColumns; ++i) ASSERT_EQ(At(tent, j, i), At(tent, 30, i)) << j << " " << i;
    EXPECT_EQ(ridge({"tent", kMirrorRows, 0, 0, 1, 1, 0, 4, 0}), 50);
    EXPECT_NEAR(At(tent, 30, 50), 398, 1);
    // Asymmetry 0.5: at three quarters of the span (x = 35.1).
    EXPECT_EQ(ridge({"asymmetry", kMirrorRows, 0.5f, 0, 1, 1, 0, 4, 0}), 70);
    // Tilt 2: twice the tent near the left wall, the tent in the middle,
    // nothing at the right wall.
    const std::vector<i16> tilted = Layer({"tilt", kMirrorRows, 0, 0, 2, 1, 0, 4, 0});
    EXPECT_NEAR(At(tilted, 30, 20), 2 * At(tent, 30, 20) * (1 - 4.9 / 20.0 / 2), 2);
    EXPECT_NEAR(At(tilted, 30, 50), At(tent, 30, 50), 2);
    EXPECT_EQ(At(tilted, 30, 90), 0);
    // Outside the rectangle nothing is set.
    EXPECT_EQ(At(tent, 5, 50), kReliefUnset);
}

TEST_F(MirrorSurfaceModel, HeightsBeyondTheCellAreClampedNotWrapped) {
    // 9999 mm at a step of 0.001 mm with tilt 2: the cell's top.
    UseRelief(0.001f);
    const std::vector<i16> v = Layer({"high", kMirrorRows, 0, 0, 2, 1, 0, 9999, 0});
    EXPECT_EQ(*std::max_element(v.begin(), v.end()), 32767);
    for (i16 h : v) ASSERT_TRUE(h == kReliefUnset || h >= 0);
    const std::vector<i16> deep = Layer({"deep", kMirrorBoth, 0, 0, 2, 2, -9999, 9999, 0});
    for (i16 h : deep) ASSERT_TRUE(h == kReliefUnset || h >= -32766);
    EXPECT_EQ(MirrorLayerValue(1e9, 0, 0.001), 32767);
    EXPECT_EQ(MirrorLayerValue(-1e9, 0, 0.001), -32766);
}

TEST_F(MirrorSurfaceModel, AStoredUnknownTypeOrWidthZeroStillBuildsAProfile) {
    UseRelief(0.01f);
    // Type 9 reads as the radius; the width 0 stays stored as it is.
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(MstRectangle()));
    ASSERT_TRUE(WriteSurfa2Props(kObjectSelectionFile, 9, 1, cmAdd, 0, 1, 1, 0, 0, 0, 2));
    TReliefToolValues v;
    ReadSURFA2Object(1, v);
    EXPECT_EQ(MirrorValuesOf(v).gradientType, gtRadius);
    EXPECT_EQ(MirrorValuesOf(v).width, 0.0f);
    for (const TGradientType type : {gtPlanar, gtLinear, gtRadius, gtParabola, gtCubic, TGradientType(200)}) {
        SCOPED_TRACE(int(type));
        for (const f32 height : {0.0f, 2.0f}) {
            // (The flat profile is as long as it is high.)
            if (type == gtPlanar && height == 0) continue;
            MirrorProfileToWork2(type, 0.0f, height);
            TProfileCurve p;
            LoadMirrorProfile(p);
            EXPECT_GT(p.length, 0.0f);
            EXPECT_GT(p.step, 0.0f);
        }
    }
    // The flat profile of height 0 has no length: its one height is used.
    ApplyMirrorSurface(cmAdd, kMirrorBoth, gtPlanar, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(CamError, 0);
    for (i16 h : test::ReliefHeights(Relief())) ASSERT_EQ(h, 0);
}

TEST_F(MirrorSurfaceModel, ItsCaptionsAndTheSenseOfContours) {
    const std::pair<u8, const char*> captions[] = {{0, " UNI"}, {1, " HOR"}, {2, " VER"}, {3, ""}};
    for (const auto& [d, text] : captions) EXPECT_EQ(MirrorDirectionCaption(d), text);
    std::vector<TVectorRecord> two = test::Square(1, 1, 3);
    for (const TVectorRecord& r : test::Square(6, 6, 3)) two.push_back(r);
    EXPECT_TRUE(SameContourSense(two));
    std::vector<TVectorRecord> mixed = test::Square(1, 1, 3), back = test::Square(6, 6, 3);
    std::reverse(back.begin(), back.end());
    back.front().kind = 11;
    back.back().kind = 10;
    mixed.insert(mixed.end(), back.begin(), back.end());
    EXPECT_FALSE(SameContourSense(mixed));
    EXPECT_FALSE(SameContourSense(std::vector<TVectorRecord>{}));
}

TEST_F(MirrorSurfaceModel, FormTwoOfThePointPatternsIsTheMirrorSurfaceOfItsDisc) {
    // The disc's mirror surface rises from its rim to its centre.
    TProfileCurve profile;
    ProfileShapeCurve(5, profile, 3, 0.0f, 1.0f, 1.0f);
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    PlacePatternForm(2, 10, 10, 3, 0, layer, row, profile);
    const i16 centre = layer.Row(20)[20], nearRim = layer.Row(20)[25];
    EXPECT_GT(centre, nearRim);
    EXPECT_GE(nearRim, 0);
    EXPECT_EQ(layer.Row(20)[30], kReliefUnset);
    FreeLayer(layer);
}

class MirrorToolObjects : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        RegisterReliefObjectType(ptSurfa2, {.tool = MirrorSurfaceTool, .reEdit = nullptr,
                                            .reapply = ReapplySURFA2Object});
    }
};

TEST_F(MirrorToolObjects, AStoredNegativeBaseIsReappliedAsZero) {
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(test::Square(3.1f, 3.1f, 12)));
    const std::string flat = Relief();
    // Base -0.5 typed, then apply: the tool itself uses it.
    Script(Entry(kMirrorSurfEntryBase) + "wait 100\ntext -0.5\nkey Enter\nwait 200\n" +
           Entry(kMirrorSurfEntryApply) + "wait 1000\n");
    MirrorSurfaceTool(1);
    test::Drain(Backend());
    const std::string applied = Relief();
    ASSERT_NE(Store().find("SURFA2 1 0 0 0 1 1 -0.5 2 0 4"), std::string::npos) << Store();
    // The same surface at base 0.
    WriteAll(RunPath("RELAR0.TMR"), flat);
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(3.1f, 3.1f, 12)));
    ApplyMirrorSurface(cmAdd, kMirrorBoth, gtRadius, 1, 1, 0, 0, 0, 0, 1);
    const std::string atZero = Relief();
    EXPECT_NE(atZero, applied);
    // The rebuild without the object's layer computes it with base 0.
    EraseIfExists(Cache(1));
    WriteAll(RunPath("RELAR0.TMR"), flat);
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::ReliefHeights(Relief()), test::ReliefHeights(atZero));
}

}  // namespace
}  // namespace quor
