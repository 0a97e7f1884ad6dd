// The lit picture of a relief file: brightness 0..22627 with the header's
// lowest value 0, the last row and column repeated, a plane tilted toward
// the light brighter than one tilted away; the heights wait beside the file
// and the user's working relief, its backup and display record 58 are as
// they were, also when the file is missing or damaged (then it keeps its
// heights).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/scan/LitReliefDisplay.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefTestFiles.h"
#include "support/Headless.h"

namespace quor::test {
namespace {

class LitReliefPicture : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        record.assign(std::size_t(kReliefDisplayRecordBytes), 0);
        for (int k = 0; k < kReliefDisplayRecordBytes; ++k) record[std::size_t(k)] = u8(k * 7 + 3);
        record[std::size_t(kReliefDisplayModeByte)] = kReliefModeLit;
        WriteParamRecord(kReliefDisplayRecord, record.data(), kReliefDisplayRecordBytes);
        WriteAll(RunPath("RELAR0.TMR"), "the user's working relief");
        WriteAll(RunPath("RELAR0.BAK"), "the user's undo");
    }
    // A 30 x 30 plane z = slope x (mm), 1 mm steps, dz 0.01.
    static std::string Plane(f32 slope) {
        ReliefSpec s;
        s.rows = s.columns = 30;
        std::vector<i16> h(900);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 30; ++c) h[std::size_t(r * 30 + c)] = i16(std::lround(slope * f32(c) / 0.01f) + 1000);
        s.zmin = *std::min_element(h.begin(), h.end());
        s.zmax = *std::max_element(h.begin(), h.end());
        return ReliefFileBytes(s, h);
    }
    void ExpectUserFilesKept() {
        std::vector<u8> now(std::size_t(kReliefDisplayRecordBytes), 0);
        ReadParamRecord(kReliefDisplayRecord, now.data(), kReliefDisplayRecordBytes);
        EXPECT_EQ(now, record);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), "the user's working relief");
        EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), "the user's undo");
    }
    std::vector<u8> record;
};

TEST_F(LitReliefPicture, BrightnessGridFromAPlaneTiltedTowardAndAwayFromTheLight) {
    // The light stands at x -4999: a plane rising toward +x (normal
    // (-0.3, 0, 1)) faces it.
    const std::string toward = Plane(0.3f), away = Plane(-0.3f);
    std::vector<i16> lit[2];
    int k = 0;
    for (const std::string& bytes : {toward, away}) {
        WriteAll(RunPath("PREV.TMR"), bytes);
        ShadeWorkRelief("PREV.TMR");
        ASSERT_EQ(CamError, 0);
        ExpectUserFilesKept();
        EXPECT_EQ(ReadAll(RunPath("PREV.SHB")), bytes) << "the heights wait beside the file";
        const std::string shaded = ReadAll(RunPath("PREV.TMR"));
        ASSERT_EQ(shaded.size(), bytes.size());
        EXPECT_EQ(GetLe<i16>(shaded, 6), 0) << "lowest value";
        std::vector<i16> v = ReliefHeights(shaded);
        EXPECT_EQ(GetLe<i16>(shaded, 8), *std::max_element(v.begin(), v.end())) << "highest value";
        for (i16 b : v) {
            ASSERT_GE(b, 0);
            ASSERT_LE(b, 22627);
        }
        for (int c = 0; c < 30; ++c) EXPECT_EQ(v[std::size_t(29 * 30 + c)], v[std::size_t(28 * 30 + c)]);
        for (int r = 0; r < 30; ++r) EXPECT_EQ(v[std::size_t(r * 30 + 29)], v[std::size_t(r * 30 + 28)]);
        lit[k++] = v;
    }
    // Inside the grid every cell of the plane facing the light is brighter.
    for (int r = 1; r < 28; ++r)
        for (int c = 1; c < 28; ++c) ASSERT_GT(lit[0][std::size_t(r * 30 + c)], lit[1][std::size_t(r * 30 + c)] + 100);
    // The preview's use drops the heights.
    WriteAll(RunPath("PREV.TMR"), toward);
    EXPECT_TRUE(ShadeReliefPicture("PREV.TMR"));
    EXPECT_FALSE(Exists(RunPath("PREV.SHB")));
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("PREV.TMR"))), lit[0]);
}

TEST_F(LitReliefPicture, AMissingOrDamagedFileKeepsItsHeights) {
    ShadeWorkRelief("NONE.TMR");
    EXPECT_NE(CamError, 0);
    EXPECT_FALSE(Exists(RunPath("NONE.TMR")));
    ExpectUserFilesKept();
    // A header promising more rows than the file holds.
    std::string damaged = Plane(0.1f);
    damaged.resize(damaged.size() - 300);
    WriteAll(RunPath("BAD.TMR"), damaged);
    CamError = 0;
    ShadeWorkRelief("BAD.TMR");
    EXPECT_NE(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("BAD.TMR")), damaged);
    EXPECT_FALSE(Exists(RunPath("BAD.SHB")));
    ExpectUserFilesKept();
    EXPECT_FALSE(ShadeReliefPicture("BAD.TMR"));
    EXPECT_EQ(ReadAll(RunPath("BAD.TMR")), damaged);
}

}  // namespace
}  // namespace quor::test
