// The profile sweep against the brute-force oracle of
// tests/relief/oracles/profile_sweep.py (per cell the largest profile
// height over the swept segments and discs, plus the base, merged by the
// combine mode) on 64 x 64 reliefs: a line, a closed square with flat ends,
// a single point, ADD and OR onto a relief that is not flat; the stamping's
// raster rule cell by cell, exactly (profile_sweep_rule.py). The cylinder
// forms against the one-sided sweep itself; a selection of more records
// than fit in memory against its contours stamped one by one; the sweep
// type cycle; stored objects re-applied (inactive, standard profile,
// stored layer) and their property line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileStamper.h"
#include "relief/ProfileSweep.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ReliefToolKit.h"
#include "support/Fixture.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using SwRecs = std::vector<TVectorRecord>;
constexpr i32 kSwSize = 64;
constexpr f32 kSwStep = 0.25f, kSwDz = 0.02f;

std::string SwBytes(const SwRecs& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

// A profile falling from 2 mm at the axis to 0.5 mm at 4 mm.
SwRecs SwProfile() {
    return {MakeRecord(11, 0, 2.0f), MakeRecord(10, 1, 1.8f), MakeRecord(10, 2, 1.3f), MakeRecord(10, 3, 0.9f),
            MakeRecord(10, 4, 0.5f)};
}

class ProfileSweep : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        WriteAll(RunPath("P.TM1"), SwBytes(SwProfile()));
    }
    void TearDown() override {
        CamError = 0;
        ReliefIoState = 0;
        test::RunDirTest::TearDown();
    }
    // A 64 x 64 working relief of the heights (top row first).
    void PutRelief(const std::vector<i16>& heights) {
        test::ReliefSpec s;
        s.rows = s.columns = kSwSize;
        s.dx = s.dy = kSwStep;
        s.dz = kSwDz;
        s.zmin = *std::min_element(heights.begin(), heights.end());
        s.zmax = *std::max_element(heights.begin(), heights.end());
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(s, heights));
    }
    std::vector<i16> Relief() { return test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR"))); }
    void PutSelection(const SwRecs& r) { WriteAll(RunPath(kToolSelectionFile), SwBytes(r)); }
    // A flat relief with the stamps of fn (on a layer of it, with the curve
    // of the profile file) copied in: the reference of a sweep.
    std::vector<i16> StampedReference(const std::string& profile,
                                      const std::function<void(TReliefRaster&, const TProfileCurve&)>& fn) {
        PutRelief(std::vector<i16>(std::size_t(kSwSize * kSwSize), 0));
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        auto curve = std::make_unique<TProfileCurve>();
        LoadProfileCurve(RunPath(profile), curve->samples, curve->length, curve->step, curve->endHeight);
        fn(layer, *curve);
        CloseLayer(layer, -1, cmCopy);
        return Relief();
    }
};

std::vector<i16> SwSlopedRelief() {
    std::vector<i16> h(std::size_t(kSwSize * kSwSize));
    for (i32 r = 0; r < kSwSize; ++r)
        for (i32 c = 0; c < kSwSize; ++c) h[std::size_t(r * kSwSize + c)] = i16(3 * c + 2 * r - 40);
    return h;
}

TEST_F(ProfileSweep, SweepsMatchTheBruteForceOracle) {
    const std::vector<i16> flat(std::size_t(kSwSize * kSwSize), 0);
    const SwRecs line = {MakeRecord(11, 3, 4, 7), MakeRecord(10, 12, 11)};
    const SwRecs square = {MakeRecord(11, 4, 4, 7), MakeRecord(10, 12, 4), MakeRecord(10, 12, 12),
                           MakeRecord(10, 4, 12), MakeRecord(10, 4, 4)};
    const SwRecs point = {MakeRecord(11, 8.1f, 7.9f, 3), MakeRecord(10, 8.1f, 7.9f)};
    // Two contours, the second started by a pen-up line-to.
    const SwRecs twoContours = {MakeRecord(11, 2, 2), MakeRecord(10, 7, 3), MakeRecord(10, 8, 9),
                                MakeRecord(10, 12, 13, -10000), MakeRecord(10, 14, 6)};
    struct Case {
        const char* what;
        SwRecs records;
        u8 ends;
        TCombineMode mode;
        const char* oracleMode;
        f32 base;
        std::vector<i16> relief;
    };
    const Case cases[] = {
        {"a line with round ends", line, 1, cmCopy, "copy", 0.0f, flat},
        {"a closed square with flat ends", square, 0, cmCopy, "copy", 0.25f, flat},
        {"a single point", point, 1, cmCopy, "copy", 0.0f, flat},
        {"two contours added to a slope", twoContours, 1, cmAdd, "add", 0.5f, SwSlopedRelief()},
        {"a line or-ed onto a slope", line, 0, cmMax, "or", 0.0f, SwSlopedRelief()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutRelief(c.relief);
        PutSelection(c.records);
        SweepProfileCommand("P.TM1", 0, c.ends, c.mode, c.base, 1, 0);
        ASSERT_EQ(CamError, 0);
        WriteAll(RunPath("sel.raw"), SwBytes(c.records));
        WriteAll(RunPath("start.raw"), test::RawI16(c.relief));
        char args[512];
        std::snprintf(args, sizeof args, "'%s' '%s' %d %d 0 0 %g %g %g %g %d %s '%s' '%s' '%s'",
                      RunPath("P.TM1").c_str(), RunPath("sel.raw").c_str(), kSwSize, kSwSize, double(kSwStep),
                      double(kSwStep), double(kSwDz), double(c.base), c.ends, c.oracleMode,
                      RunPath("start.raw").c_str(), RunPath("want.raw").c_str(), RunPath("certain.raw").c_str());
        ASSERT_TRUE(test::RunReliefOracle("profile_sweep.py", args));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
        const std::string certain = ReadAll(RunPath("certain.raw"));
        const std::vector<i16> got = Relief();
        ASSERT_EQ(got.size(), want.size());
        ASSERT_EQ(certain.size(), want.size());
        i32 compared = 0, changed = 0;
        for (std::size_t k = 0; k < want.size(); ++k) {
            if (got[k] != c.relief[k]) ++changed;
            if (certain[k] == 0) continue;
            ++compared;
            EXPECT_NEAR(got[k], want[k], 1) << "row " << k / kSwSize << " column " << k % kSwSize;
        }
        EXPECT_GT(compared, kSwSize * kSwSize / 4);
        EXPECT_GT(changed, 20);
    }
}

// The geometric model above leaves the cells near stamp rims and segment
// ends open and allows a step: the raster rules of the stamping make the
// difference. Round stamps measure a cell's distance from a scan line 0.1 dy
// above its row and take the curve's sample without interpolation, so on a
// profile falling 3.2 mm per mm (dy 0.25) the vertices and ends come out up
// to four steps off the geometric disc; segment spans are rounded out to
// whole columns. The rule, cell by cell
// (tests/relief/oracles/profile_sweep_rule.py, on the curve the program
// sampled), gives every cell exactly, rims, ends and joints included, for
// polylines of one to three segments in any direction, both end forms and
// a base.
TEST_F(ProfileSweep, SweepsFollowTheStampingRuleCellByCell) {
    WriteAll(RunPath("Q.TM1"), SwBytes({MakeRecord(11, 0, 3.0f), MakeRecord(10, 0.5f, 2.0f),
                                        MakeRecord(10, 1.0f, 0.4f), MakeRecord(10, 2.0f, 0.2f)}));
    const std::vector<i16> flat(std::size_t(kSwSize * kSwSize), 0);
    std::mt19937 rng(2717);
    std::uniform_real_distribution<f32> at(1.5f, 14.5f);
    i32 unsure = 0, cells = 0;
    for (int k = 0; k < 24; ++k) {
        const char* profile = k % 3 == 2 ? "P.TM1" : "Q.TM1";
        const f32 x0 = at(rng);
        const f32 y0 = at(rng);
        SwRecs recs = {MakeRecord(11, x0, y0, 7)};
        for (int j = 0; j <= k % 3; ++j) {
            const f32 x = at(rng);
            const f32 y = at(rng);
            recs.push_back(MakeRecord(10, x, y));
        }
        const u8 ends = u8((k / 3) % 2);
        const f32 base = k % 4 == 1 ? 0.25f : 0.0f;
        SCOPED_TRACE(std::string(profile) + " case " + std::to_string(k));
        PutRelief(flat);
        PutSelection(recs);
        SweepProfileCommand(profile, 0, ends, cmCopy, base, 1, 0);
        ASSERT_EQ(CamError, 0);
        auto curve = std::make_unique<TProfileCurve>();
        LoadProfileCurve(RunPath(profile), curve->samples, curve->length, curve->step, curve->endHeight);
        std::string curveBytes;
        for (const f32 v : {curve->length, curve->step, curve->endHeight})
            curveBytes.append(reinterpret_cast<const char*>(&v), 4);
        curveBytes.append(reinterpret_cast<const char*>(curve->samples), sizeof curve->samples);
        WriteAll(RunPath("curve.raw"), curveBytes);
        WriteAll(RunPath("sel.raw"), SwBytes(recs));
        char args[512];
        std::snprintf(args, sizeof args, "'%s' '%s' %d %d 0 0 %g %g %g %g %d '%s' '%s'",
                      RunPath("curve.raw").c_str(), RunPath("sel.raw").c_str(), kSwSize, kSwSize,
                      double(kSwStep), double(kSwStep), double(kSwDz), double(base), ends,
                      RunPath("want.raw").c_str(), RunPath("unsure.raw").c_str());
        ASSERT_TRUE(test::RunReliefOracle("profile_sweep_rule.py", args));
        const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
        const std::string shaky = ReadAll(RunPath("unsure.raw"));
        const std::vector<i16> got = Relief();
        ASSERT_EQ(want.size(), got.size());
        ASSERT_EQ(shaky.size(), got.size());
        for (std::size_t q = 0; q < want.size(); ++q) {
            cells += want[q] != 0;
            if (shaky[q] != 0) {
                ++unsure;
                continue;
            }
            EXPECT_EQ(got[q], want[q]) << "row " << q / kSwSize << " column " << q % kSwSize;
        }
    }
    EXPECT_GT(cells, 5000);
    EXPECT_LT(unsure, cells / 1000);
}

TEST_F(ProfileSweep, SinglePointIsOneRadiallySymmetricStamp) {
    PutRelief(std::vector<i16>(std::size_t(kSwSize * kSwSize), 0));
    // The point on a cell: the stamp reads the same four ways round.
    PutSelection({MakeRecord(11, 8, 8), MakeRecord(10, 8, 8)});
    SweepProfileCommand("P.TM1", 0, 1, cmCopy, 0, 1, 0);
    const std::vector<i16> h = Relief();
    const auto at = [&](i32 row, i32 col) { return h[std::size_t(row * kSwSize + col)]; };
    const i32 cr = kSwSize - 1 - 32, cc = 32;  // the cell at (8, 8)
    // Rows are stamped from a scan line a tenth of a row above them: up
    // and down differ by up to two steps of this profile.
    for (i32 d = 0; d <= 15; ++d) {
        EXPECT_NEAR(at(cr, cc + d), at(cr, cc - d), 1) << d;
        EXPECT_NEAR(at(cr + d, cc), at(cr - d, cc), 2) << d;
        EXPECT_NEAR(at(cr, cc + d), at(cr + d, cc), 2) << d;
    }
    EXPECT_EQ(at(cr, cc), 100);  // 2 mm
}

TEST_F(ProfileSweep, CylinderFormsAreTheOneSidedSweep) {
    const SwRecs path = {MakeRecord(11, 3, 3), MakeRecord(10, 13, 4), MakeRecord(10, 12, 12)};
    for (i16 type : {i16(1), i16(2)}) {
        SCOPED_TRACE(type);
        PutRelief(std::vector<i16>(std::size_t(kSwSize * kSwSize), 0));
        PutSelection(path);
        SweepProfileCommand("P.TM1", type, 1, cmCopy, 0.25f, 1, 0);
        const std::vector<i16> got = Relief();
        // The same sweep straight into a layer of the relief.
        const std::vector<i16> want = StampedReference("P.TM1", [&](TReliefRaster& layer, const TProfileCurve& c) {
            SweepProfileOneSide(path.data(), i32(path.size()), type == 2 ? 1 : 0, layer, c, 1, 0.25f);
        });
        EXPECT_EQ(got, want);
        i32 raised = 0;
        for (i16 v : got) raised += v > 0;
        EXPECT_GT(raised, 100);
    }
    // The two sides differ.
    PutRelief(std::vector<i16>(std::size_t(kSwSize * kSwSize), 0));
    SweepProfileCommand("P.TM1", 1, 1, cmCopy, 0, 1, 0);
    const std::vector<i16> left = Relief();
    PutRelief(std::vector<i16>(std::size_t(kSwSize * kSwSize), 0));
    SweepProfileCommand("P.TM1", 2, 1, cmCopy, 0, 1, 0);
    EXPECT_NE(Relief(), left);
}

TEST_F(ProfileSweep, LongSelectionStreamedEqualsItsContoursStampedOneByOne) {
    // 200,004 records: contours of three records, each after the first
    // started by a pen-up line-to, with a profile of 0.3 mm reach.
    WriteAll(RunPath("S.TM1"), SwBytes({MakeRecord(11, 0, 1.0f), MakeRecord(10, 0.3f, 0.6f)}));
    SwRecs recs;
    std::vector<SwRecs> contours;
    for (i32 k = 0; recs.size() < std::size_t(kSweepRecordsInMemory) + 4; ++k) {
        const f32 x = 0.5f + f32(k % 60) * 0.25f, y = 0.5f + f32((k / 60) % 60) * 0.25f;
        const SwRecs c = {MakeRecord(11, x, y), MakeRecord(10, x + 0.1f, y), MakeRecord(10, x + 0.1f, y + 0.1f)};
        contours.push_back(c);
        SwRecs first = c;
        if (k > 0) first[0] = MakeRecord(10, x, y, -10000.0f);
        recs.insert(recs.end(), first.begin(), first.end());
    }
    ASSERT_GT(recs.size(), std::size_t(kSweepRecordsInMemory));
    PutRelief(std::vector<i16>(std::size_t(kSwSize * kSwSize), 0));
    PutSelection(recs);
    SweepProfileCommand("S.TM1", 0, 1, cmCopy, 0, 1, 0);
    ASSERT_EQ(CamError, 0);
    const std::vector<i16> streamed = Relief();

    EXPECT_EQ(streamed, StampedReference("S.TM1", [&](TReliefRaster& layer, const TProfileCurve& curve) {
        for (SwRecs& c : contours) StampToolAlongRecords(c.data(), i32(c.size()), layer, curve, 0, 0, 1, 0, 0);
    }));
}

TEST_F(ProfileSweep, DamagedSelectionsAndProfilesGiveNamedOutcomes) {
    const std::vector<i16> flat(std::size_t(kSwSize * kSwSize), 0);
    const f32 nan = std::nanf("");
    struct Case {
        const char* what;
        SwRecs selection;
        std::string profileBytes;
        bool changes;
    };
    const Case cases[] = {
        {"no number points skipped", {MakeRecord(11, nan, 2), MakeRecord(10, 4, 4), MakeRecord(10, 9, nan),
                                      MakeRecord(10, 9, 9)}, SwBytes(SwProfile()), true},
        {"moves only", {MakeRecord(11, 2, 2), MakeRecord(11, 5, 5), MakeRecord(11, 9, 9)}, SwBytes(SwProfile()),
         false},
        {"one record", {MakeRecord(11, 2, 2)}, SwBytes(SwProfile()), false},
        {"an empty profile", {MakeRecord(11, 2, 2), MakeRecord(10, 9, 9)}, "", false},
        {"a profile of one byte", {MakeRecord(11, 2, 2), MakeRecord(10, 9, 9)}, "x", false},
        {"a profile of header records only",
         {MakeRecord(11, 2, 2), MakeRecord(10, 9, 9)},
         SwBytes({MakeRecord(135, 7, 1), MakeRecord(136, 1, 2), MakeRecord(137, 0, 90), MakeRecord(139, 0, 0)}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutRelief(flat);
        PutSelection(c.selection);
        WriteAll(RunPath("D.TM1"), c.profileBytes);
        SweepProfileCommand("D.TM1", 0, 1, cmCopy, 0, 1, 0);
        EXPECT_EQ(Relief() != flat, c.changes);
        CamError = 0;
        ReliefIoState = 0;
    }
}

TEST(ProfileSweepTypes, ThreeStepsCycleBackToTheFirstType) {
    EXPECT_EQ(NextSweepType(NextSweepType(NextSweepType(0))), 0);
    EXPECT_EQ(NextSweepType(0), 1);
    EXPECT_EQ(NextSweepType(1), 2);
    EXPECT_EQ(NextSweepType(7), 0);
}

class ProfileSweepObjects : public ProfileSweep {
protected:
    void SetUp() override {
        ProfileSweep::SetUp();
        layerBefore_ = CurrentLayer;
        CurrentLayer = 3;
        CreatePropertyStore();
    }
    void TearDown() override {
        CurrentLayer = layerBefore_;
        ProfileSweep::TearDown();
    }
    // Stores a STRECK object on a line; its number.
    i32 StoreObject(const std::string& profile, TCombineMode mode, f32 base) {
        PutSelection({MakeRecord(11, 3, 4), MakeRecord(10, 12, 11)});
        EXPECT_TRUE(WriteStreckProps(kToolSelectionFile, profile, 1, mode, base, 0));
        return ScanContourKinds(kToolSelectionFile, 0).link;
    }

private:
    u8 layerBefore_ = 0;
};

TEST_F(ProfileSweepObjects, StoredObjectsReapplyAsStored) {
    const std::vector<i16> start = SwSlopedRelief();
    // Inactive: nothing happens.
    PutRelief(start);
    const i32 inactive = StoreObject("P.TM1", TCombineMode(cmAdd | kCombineInactive), 0);
    ASSERT_GT(inactive, 0);
    ReapplySweepObject(inactive);
    EXPECT_EQ(Relief(), start);

    // A standard profile is generated again and sweeps as the file would.
    const i32 n = StoreObject("#Rad003.000", cmAdd, 0.5f);
    ASSERT_GT(n, 0);
    EXPECT_FALSE(Exists(RunPath("Standard.TM1")));
    PutRelief(start);
    ReapplySweepObject(n);
    ASSERT_TRUE(Exists(RunPath("Standard.TM1")));
    const std::string applied = ReadAll(RunPath("RELAR0.TMR"));
    EXPECT_NE(test::ReliefHeights(applied), start);
    EXPECT_TRUE(ReliefFileExists(ReliefBackupName(n)));
    PutRelief(start);
    SweepProfileCommand("Standard.TM1", 0, 1, cmAdd, 0.5f, 0, 0);
    EXPECT_EQ(Relief(), test::ReliefHeights(applied));

    // Again: the stored layer merges to the same bytes.
    PutRelief(start);
    ReapplySweepObject(n);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), applied);
}

TEST_F(ProfileSweepObjects, PropertyLineHoldsFiveValuesToThreeDecimals) {
    const i32 n = StoreObject("LINE0001.PLI", 4, 1.23456f);
    ASSERT_EQ(n, 1);
    const std::string store = ReadAll(RunPath(kPropertyStoreFile));
    EXPECT_EQ(store, "#000001\r\nSTRECK \"LINE0001.PLI\" 1 4 1.235 0\r\n");
}

}  // namespace
}  // namespace quor
