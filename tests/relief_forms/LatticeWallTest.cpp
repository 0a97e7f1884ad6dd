// The lattice and wall layers against the numpy model of a profile swept
// along their lines (the largest p(d) + z over the segments, plus the base
// height) and clipped to the contours; a profile that is gone and a failed
// write of the lines merge nothing; a stored "Standard.TM1" is the tool's
// own standard profile however the standard file was used since; "GITTER"
// and "RMAUER" values read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "relief/HeightProfiles.h"
#include "support/Recorders.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_forms/PatternLines.h"
#include "relief_forms/PatternToolTestSupport.h"
#include "relief_forms/LatticeFormMenu.h"
#include "relief_forms/WallFormMenu.h"
#include "relief_forms/LatticeForm.h"
#include "relief_forms/WallForm.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::ExactReal;

const std::vector<std::pair<f32, f32>> kLwShape = {{2.3f, 2.1f}, {17.6f, 3.4f}, {16.2f, 17.3f}, {3.4f, 15.8f}};
constexpr const char* kLwProfile = "0 0.6 1.2 0";

class LatticeWall : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        WriteAll(RunPath(kObjectSelectionFile), test::RecordBytes(test::PatternPolygon(kLwShape)));
        // A cone 0.6 high and 1.2 wide as the cross-section.
        WriteAll(RunPath("cone.TMP"), test::RecordBytes({MakeRecord(11, 0, 0.6f), MakeRecord(10, 1.2f, 0)}));
    }
    // The model of the lines the layer step left in VekAR2.TMP.
    test::PatternModel Model(f32 base) {
        std::ofstream lines(RunPath("lines.txt"));
        for (const TVectorRecord& r : test::RecordsOf(ReadAll(RunPath(kPatternLinesFile)))) {
            char b[120];
            std::snprintf(b, sizeof b, "%d %.9g %.9g %.9g\n", int(r.kind), double(r.x), double(r.y), double(r.value));
            lines << b;
        }
        lines.close();
        EXPECT_TRUE(test::RunFormOracle(
            "pattern_layer.py", "'" + test::PatternGrid(test::FormReliefSpec()) + "' " + ExactReal(base) + " '" +
                                    kLwProfile + "' '" + RunPath("lines.txt") + "' '" + test::PatternPoints(kLwShape) +
                                    "' '" + RunPath("want.raw") + "' '" + RunPath("care.raw") + "'"));
        return test::ReadPatternModel(RunPath("want.raw"), RunPath("care.raw"));
    }
};

TEST_F(LatticeWall, LatticeLayersFollowTheModel) {
    const struct Case {
        const char* what;
        u8 smoothing;
        f32 zb, w, zh, angle, p;
    } cases[] = {
        {"strands over and under", 0, 2, 1, 1.5f, 0, 5},
        {"flat: zh 0", 0, 0.5f, 1, 0, 0, 4},
        {"smoothed and turned by 30 degrees", 1, 2, 1, 1.5f, 30, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CamError = 0;
        const std::vector<i16> got = test::FilledLayer([&](TReliefRaster& l, i32& r) {
            FillLatticeLayer(l, r, c.smoothing, "cone.TMP", 0, c.zb, c.w, c.zh, c.angle, c.p);
        });
        EXPECT_EQ(CamError, 0);
        EXPECT_GT(test::ExpectLayerNearModel(got, Model(c.zb), 4), 150);
    }
}

TEST_F(LatticeWall, WallLayersFollowTheModel) {
    for (const f32 angle : {0.0f, 30.0f}) {
        SCOPED_TRACE(angle);
        const std::vector<i16> got = test::FilledLayer(
            [&](TReliefRaster& l, i32& r) { FillWallLayer(l, r, "cone.TMP", 0, 0.25f, angle, 3, 6); });
        EXPECT_EQ(CamError, 0);
        EXPECT_GT(test::ExpectLayerNearModel(got, Model(0.25f), 4), 150);
    }
    // A new wall cuts its joints in.
    TReliefToolValues v;
    WallTool().defaults(v);
    EXPECT_EQ(v.mode, cmSub);
}

TEST_F(LatticeWall, AProfileThatIsGoneOrAFailedWriteMergesNothing) {
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::FormReliefSpec(), std::vector<i16>(1600, 5)));
    const std::string before = Relief();
    // The missing file is reported: its box is answered.
    Script("answer ok\n");
    ComputeLattice(0, "gone.PLI", 0, 0, cmAdd, 2, 1, 1.5f, 0, 5);
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(Relief(), before);
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    CamError = 0;
    // The lines' file cannot be written: error 50 (text 8), nothing merged.
    std::filesystem::create_directories(RunPath(kPatternLinesFile));
    ComputeWall("cone.TMP", 0, cmSub, 0, 0, 0, 2, 5);
    EXPECT_EQ(CamError, kPatternWriteFailed);
    EXPECT_EQ(Relief(), before);
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    CamError = 0;
    TakeReliefResult();
}

TEST_F(LatticeWall, ARebuildWhoseProfileIsGoneReportsItAndStoresNoLayer) {
    ASSERT_TRUE(WriteGitterProps(kObjectSelectionFile, "gone.PLI", 0, cmAdd, 0, 2, 1, 1.5f, 0, 5));
    const std::string before = Relief();
    // The report's box takes the answer.
    Script("answer ok\n");
    ReapplyLatticeObject(1);
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(Relief(), before);
    EXPECT_FALSE(Exists(Cache(1)));
    CamError = 0;
}

TEST_F(LatticeWall, DamagedProfilesStampNothing) {
    const std::vector<TVectorRecord> notNumbers = {MakeRecord(11, std::nanf(""), 1), MakeRecord(10, INFINITY, 0)};
    for (const std::string& bytes : {std::string("\x0a\x01\x02\x03\x04", 5), test::RecordBytes(notNumbers)}) {
        WriteAll(RunPath("bad.TMP"), bytes);
        CamError = 0;
        test::BoxRecorder boxes;
        const std::vector<i16> got = test::FilledLayer(
            [](TReliefRaster& l, i32& r) { FillLatticeLayer(l, r, 0, "bad.TMP", 0, 2, 1, 1.5f, 0, 5); });
        for (i16 v : got) ASSERT_EQ(v, -32767);
        // The file of five bytes ends inside its first record: the user is told.
        if (bytes.size() == 5) {
            ASSERT_FALSE(boxes.Texts().empty());
            EXPECT_EQ(boxes.Texts()[0].rfind(MessageText(kMsgProfileRecordCut, -39), 0), 0u) << boxes.Texts()[0];
        }
    }
    CamError = 0;
}

TEST_F(LatticeWall, AStoredStandardNameIsTheToolsOwnStandardProfile) {
    // The wall's standard profile made into a file of its own.
    std::string own = kWallStandardProfile;
    ResolveStandardProfile(own, 255, 40);
    std::vector<TVectorRecord> records;
    ASSERT_TRUE(ReadRecordFile(own, records));
    ASSERT_TRUE(WriteRecordFile("rad4.TM1", records.data(), i32(records.size())));
    const std::vector<i16> want =
        test::FilledLayer([](TReliefRaster& l, i32& r) { FillWallLayer(l, r, "rad4.TM1", 1, 0, 0, 2, 5); });
    ASSERT_TRUE(WriteRmauerProps(kObjectSelectionFile, "Standard.TM1", 1, cmSub, 0, 0, 2, 5));
    TReliefToolValues v;
    WallTool().read(1, v);
    ASSERT_EQ(v.texts.size(), 1u);
    EXPECT_EQ(v.texts[0], PatternStandardFile());
    // The standard file holds another standard meanwhile.
    std::string other = kLatticeStandardProfile;
    ResolveStandardProfile(other, 255, 40);
    const std::vector<i16> got =
        test::FilledLayer([&](TReliefRaster& l, i32& r) { FillWallLayer(l, r, v.texts[0], 1, 0, 0, 2, 5); });
    EXPECT_EQ(got, want);
    // Written back as the stored name.
    ASSERT_TRUE(WallTool().write(kObjectSelectionFile, v));
    EXPECT_NE(Store().find("RMAUER \"Standard.TM1\" 5 2 0 0 1 5"), std::string::npos) << Store();
}

TEST_F(LatticeWall, LatticeValuesReadBack) {
    TReliefToolValues v;
    LatticeTool().defaults(v);
    EXPECT_EQ(v.numbers, (std::vector<f32>{5, 0, 2, 2, 0, 2, 0}));
    EXPECT_EQ(v.mode, cmAdd);
    v.texts = {"LINE0001.PLI"};
    v.numbers = {4.5f, 30, 1.25f, 0.75f, 1, 3, 1};
    ASSERT_TRUE(LatticeTool().write(kObjectSelectionFile, v));
    EXPECT_NE(Store().find("GITTER \"LINE0001.PLI\" 4.5 30 1.25 0.75 1 3 1 4"), std::string::npos) << Store();
    TReliefToolValues back;
    LatticeTool().read(1, back);
    EXPECT_EQ(back.numbers, v.numbers);
    EXPECT_EQ(back.texts, v.texts);
}

}  // namespace
}  // namespace quor
