// The guide-curve profile: the two Bezier halves against hand-computed
// control points, the profile's vertical edges, the .PLI file with its five
// header records written and read back, the header reader's refusals and
// clamps, and the numbering of new profile files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/PascalFile.h"
#include "relief/ProfileFileHeader.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/GuideHammerTestSupport.h"
#include "relief_tools/GuideProfile.h"

namespace quor {
namespace {

class GuideProfile : public test::GuideHammerTest {};

TGuideProfileValues GpfValues(f32 hl, f32 ewl, f32 hs, f32 swl, f32 swr, f32 hr, f32 ewr) {
    TGuideProfileValues v;
    v.v = {hl, ewl, hs, swl, swr, hr, ewr};
    return v;
}

TEST_F(GuideProfile, HalfCurveControlPointsFollowTheHandComputedTable) {
    // w 3: l = sqrt(9 + e^2), m = min(l / 3, 3), u = min(l / 3, e - d).
    struct Row {
        u8 mode;
        f32 d, a, e, s;
        f64 p1x, p1y, p2x, p2y;
    };
    const f64 l4 = 5.0 / 3.0;  // e = 4: l = 5
    const f64 c30 = std::sqrt(3.0) / 2;
    const Row rows[] = {
        // left, d 1, A 90, e 4, S 0: P1 (0, 1 + l/3), P2 (3 - l/3, 4)
        {0, 1, 90, 4, 0, 0.0, 1 + l4, 3 - l4, 4.0},
        // left, d 0, A 30, e 4, S -30: u = l/3
        {0, 0, 30, 4, -30, l4 * c30, l4 * 0.5, 3 - l4 * c30, 4 - l4 * 0.5},
        // HS below HL: u = e - d = -2 turns the tangents down
        {0, 6, 45, 4, 45, std::sqrt(0.5) * l4, 6 - 2 * std::sqrt(0.5), 3 - std::sqrt(0.5) * l4, 4 - 2 * std::sqrt(0.5)},
        // right, d 2, A 60, e 4, S 10: P1 (m cos S, e + u sin S), P2 (3 - m cos A, d + u sin A)
        {2, 2, 60, 4, 10, l4 * std::cos(10 * M_PI / 180), 4 + l4 * std::sin(10 * M_PI / 180), 3 - l4 * 0.5,
         2 + l4 * c30},
    };
    for (const Row& r : rows) {
        std::vector<TQ2RRecord> recs;
        std::array<TQ2RRecord, 4> c{};
        EXPECT_EQ(ProfileHalfCurve(r.mode, 3, r.d, r.a, r.e, r.s, recs, &c), 2);
        EXPECT_NEAR(f32(c[1].x), r.p1x, 1e-5) << int(r.mode) << " " << r.d;
        EXPECT_NEAR(f32(c[1].y), r.p1y, 1e-5) << int(r.mode) << " " << r.d;
        EXPECT_NEAR(f32(c[2].x), r.p2x, 1e-5) << int(r.mode) << " " << r.d;
        EXPECT_NEAR(f32(c[2].y), r.p2y, 1e-5) << int(r.mode) << " " << r.d;
        // The curve ends on P3 (a right half then drops to 0 when d > 0).
        const TQ2RRecord end = recs[recs.size() - 1 - (r.mode == 2 && r.d > 0 ? 1 : 0)];
        EXPECT_NEAR(f32(end.x), f32(c[3].x), 1e-5);
        EXPECT_NEAR(f32(end.y), f32(c[3].y), 1e-5);
        EXPECT_EQ(recs[0].kind, 11);
    }
    // HS below HL: the left tangent at the end points downwards for a
    // positive angle.
    std::array<TQ2RRecord, 4> c{};
    std::vector<TQ2RRecord> recs;
    ProfileHalfCurve(0, 3, 6, 45, 4, 45, recs, &c);
    EXPECT_LT(f32(c[1].y), 6.0f);
}

TEST_F(GuideProfile, VerticalEdgesOnlyWhereTheEndHeightsArePositive) {
    std::vector<TQ2RRecord> p;
    ASSERT_TRUE(BuildGuideProfile(GpfValues(0, 45, 2, 0, 0, 0, 45), p));
    // (0,0) move, 40 left, 40 right: no edges.
    ASSERT_EQ(p.size(), 81u);
    EXPECT_EQ(p[0].kind, 11);
    EXPECT_EQ(p[40].kind, 16);
    EXPECT_FLOAT_EQ(f32(p[40].x), 3.0f);
    EXPECT_FLOAT_EQ(f32(p[40].y), 2.0f);
    EXPECT_FLOAT_EQ(f32(p.back().x), 6.0f);
    EXPECT_FLOAT_EQ(f32(p.back().y), 0.0f);
    ASSERT_TRUE(BuildGuideProfile(GpfValues(1, 45, 2, 0, 0, 0.5f, 45), p));
    ASSERT_EQ(p.size(), 83u);
    // (0,0), (0,HL), ..., (6,HR), (6,0)
    EXPECT_FLOAT_EQ(f32(p[1].x), 0.0f);
    EXPECT_FLOAT_EQ(f32(p[1].y), 1.0f);
    EXPECT_EQ(p[41].kind, 16);
    EXPECT_FLOAT_EQ(f32(p[81].x), 6.0f);
    EXPECT_FLOAT_EQ(f32(p[81].y), 0.5f);
    EXPECT_FLOAT_EQ(f32(p[82].x), 6.0f);
    EXPECT_FLOAT_EQ(f32(p[82].y), 0.0f);
}

TEST_F(GuideProfile, FileRoundTripsTheSevenValuesBehindGoldenHeaderRecords) {
    const TGuideProfileValues v = GpfValues(0.5f, 30, 3.25f, -20, 15, 1.5f, 60);
    const std::string file = RunPath("LEITK0001.PLI");
    ASSERT_TRUE(WriteGuideProfileFile(v, file));
    const std::string bytes = ReadAll(file);
    // Five 9-byte header records: kind, x, y.
    auto rec = [](u8 kind, f32 x, f32 y) {
        std::string s(9, '\0');
        s[0] = char(kind);
        std::memcpy(&s[1], &x, 4);
        std::memcpy(&s[5], &y, 4);
        return s;
    };
    const std::string golden = rec(135, 7, 3) + rec(136, 3.25f, 6) + rec(137, 0.5f, 30) + rec(138, 1.5f, 60) +
                               rec(139, -20, 15);
    ASSERT_GE(bytes.size(), 45u);
    EXPECT_EQ(bytes.substr(0, 45), golden);
    std::vector<TQ2RRecord> p;
    BuildGuideProfile(v, p);
    EXPECT_EQ(bytes.size(), 45 + 9 * p.size());
    TGuideProfileValues back = GuideProfileDefaults();
    ASSERT_TRUE(ReadGuideProfileHeader(back, file));
    EXPECT_EQ(back, v);
}

TEST_F(GuideProfile, HeaderReaderStopsOnOtherProfilesAndClampsWhatItTakes) {
    auto write = [&](const std::vector<TQ2RRecord>& r) {
        WritePointFile(RunPath("H.PLI"), r.data(), i32(r.size()));
        return RunPath("H.PLI");
    };
    const f32 nan = std::nanf("");
    // Another profile type: the message, the values before it kept.
    TGuideProfileValues v = GuideProfileDefaults();
    ReadGuideProfileHeader(v, write({{136, 5, 6}, {135, 7, 1}, {137, 3, 10}}));
    EXPECT_TRUE(WasShown(kMsgWrongMirrorCourse));
    EXPECT_FLOAT_EQ(v[kGpHS], 5.0f);
    EXPECT_FLOAT_EQ(v[kGpHL], 0.0f);
    // A mark below 7 stops silently.
    Shown().clear();
    v = GuideProfileDefaults();
    ReadGuideProfileHeader(v, write({{135, 6.5f, 3}, {136, 5, 6}}));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(v, GuideProfileDefaults());
    // Out of the limits and not numbers: clamped, or the value kept.
    v = GuideProfileDefaults();
    ReadGuideProfileHeader(v, write({{135, 7, 3}, {136, 0, 6}, {137, 5000, 200}, {138, nan, -5}, {139, -120, nan}}));
    EXPECT_FLOAT_EQ(v[kGpHS], 0.01f);
    EXPECT_FLOAT_EQ(v[kGpHL], 1000.0f);
    EXPECT_FLOAT_EQ(v[kGpEWL], 90.0f);
    EXPECT_FLOAT_EQ(v[kGpHR], 0.0f);
    EXPECT_FLOAT_EQ(v[kGpEWR], 0.0f);
    EXPECT_FLOAT_EQ(v[kGpSWL], -90.0f);
    EXPECT_FLOAT_EQ(v[kGpSWR], 0.0f);
    // A missing file reads nothing; the starting values stay.
    v = GuideProfileDefaults();
    EXPECT_FALSE(ReadGuideProfileHeader(v, RunPath("none.PLI")));
    EXPECT_EQ(v, GpfValues(0, 45, 2, 0, 0, 0, 45));
}

TEST_F(GuideProfile, NewNamesTakeTheNextFreeNumberAndRefuseWhenAllAreTaken) {
    const std::string folder = ReliefProjectFolder();
    EnsureFolderExists(folder);
    std::string name;
    ASSERT_TRUE(NewGuideProfileName(name));
    EXPECT_EQ(name, folder + "LEITK0001.PLI");
    CreateEmptyFile(name);
    for (const char* given : {"", "Standard.TM1", "#Rad001.000"}) {
        name = given;
        ASSERT_TRUE(NewGuideProfileName(name));
        EXPECT_EQ(name, folder + "LEITK0002.PLI") << given;
    }
    name = "MINE.PLI";
    ASSERT_TRUE(NewGuideProfileName(name));
    EXPECT_EQ(name, "MINE.PLI");
    // Every number taken: refused, the name unchanged, nothing overwritten.
    // The files are made directly in the folder: the program's own creation
    // looks for another spelling of each new name in the folder first,
    // which makes ten thousand of them cost seconds of scanning.
    std::string osFolder;
    ASSERT_EQ(sys::ToOsPath(folder, false, osFolder), 0);
    for (int n = 2; n <= kGuideProfileNameLast; ++n) {
        char b[32];
        std::snprintf(b, sizeof b, "/LEITK%04d.PLI", n);
        std::ofstream(osFolder + b).flush();
    }
    name.clear();
    EXPECT_FALSE(NewGuideProfileName(name));
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(WasShown(kMsgGuideProfileNamesFull));
}

}  // namespace
}  // namespace quor
