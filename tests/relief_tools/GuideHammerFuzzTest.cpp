// The readers of the guide-curve tool over damaged files: profiles (.PLI
// 9-byte and .TM1 13-byte records with header kinds 135..139 anywhere,
// short files, values that are no number), and selection files with any
// number of -10001 markers, stray kinds and huge coordinates, swept into a
// small relief. And the hammer's stored line over damaged HAMMER values,
// built. Every case ends with values in their limits and no fault (the
// sanitizer build watches). QUOR_RELIEF_FUZZ_CASES sets the cases.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief_tools/GuideCurves.h"
#include "relief_tools/GuideHammerTestSupport.h"
#include "relief_tools/GuideProfile.h"
#include "relief_tools/HammerBlows.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

using test::Rec;

class GuideHammerFuzz : public test::GuideHammerTest {};

// Header reader and point reader run over the same damaged file, and each result is judged on its
// own: settings against the limits of their rows, points against the count cap and for finite
// coordinates.
TEST_F(GuideHammerFuzz, DamagedProfilesReadWithinTheLimits) {
    TGuideProfileValues v;
    v.v = {0.5f, 30, 3, -10, 10, 1, 60};
    ASSERT_TRUE(WriteGuideProfileFile(v, RunPath("seed.PLI")));
    const std::string pli = ReadAll(RunPath("seed.PLI"));
    std::string tm1;
    // The 13-byte seed is the 9-byte one with four zero bytes after each record, so both layouts
    // hold the same points and the added value is 0.
    for (std::size_t k = 0; k + 9 <= pli.size(); k += 9) tm1 += pli.substr(k, 9) + std::string(4, '\0');
    // A fixed seed repeats the same mutations on every run. Each case draws on from the one
    // before, so a failing k is reached only by running the earlier ones too.
    std::mt19937 rng(20261217);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 400);
    // The seeds cut at 10, 50, 75 and 90 %, with 0xFF headers and count
    // bombs, first (numbered from -1000 down), then the mutations.
    std::vector<std::pair<bool, std::string>> edges;
    for (const bool nine : {true, false})
        for (const test::TFuzzEdgeFile& e : test::FuzzEdgeFiles(nine ? pli : tm1)) edges.emplace_back(nine, e.bytes);
    const int edgeCount = int(edges.size());
    for (int n = 0; n < edgeCount + cases; ++n) {
        // Edge files get k = -1000, -1001 and so on, mutations count from 0; the sign of k in a
        // failure message tells the two apart.
        const int k = n < edgeCount ? -1000 - n : n - edgeCount;
        bool nine = k % 2 == 0;
        std::string bytes;
        if (n < edgeCount) {
            nine = edges[std::size_t(n)].first;
            bytes = edges[std::size_t(n)].second;
        } else {
            bytes = test::MutateOutsideBytes(nine ? pli : tm1, rng, nine ? 9 : 13);
            // Cuts to 0 to 29 bytes, so at most three whole 9-byte records or two of 13. Multiples
            // of 7 alternate between even and odd, so both layouts get cut.
            if (k % 7 == 0) bytes = bytes.substr(0, rng() % 30);
        }
        const std::string file = RunPath(nine ? "f.PLI" : "f.TM1");
        WriteAll(file, bytes);
        TGuideProfileValues got = GuideProfileDefaults();
        ReadGuideProfileHeader(got, file);
        for (std::size_t i = 0; i < kGpValueCount; ++i) {
            const TGuideProfileLimit l = GuideProfileLimit(i);
            // Written as a positive range test because NaN fails both comparisons and so cannot
            // slip through.
            ASSERT_TRUE(got[i] >= l.min && got[i] <= l.max) << k << " " << i << " " << got[i];
        }
        std::vector<TQ2RRecord> p;
        LoadGuideProfile(file, p);
        ASSERT_LE(p.size(), std::size_t(kGuideProfilePointsMax));
        for (const TQ2RRecord& r : p) {
            const f32 x = r.x, y = r.y;
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
            // Only the 9-byte reader drops header kinds anywhere; in a 13-byte file one behind the
            // leading headers may stay.
            ASSERT_FALSE(r.kind >= 135 && r.kind <= 139 && nine);
        }
    }
}

TEST_F(GuideHammerFuzz, DamagedSelectionFilesSplitAndSweepSafely) {
    FlatRelief(40, 40, 0.5f);
    TGuideProfileValues v = GuideProfileDefaults();
    ASSERT_TRUE(WriteGuideProfileFile(v, RunPath("P.PLI")));
    // Curve 1 has three records, each of the first two markers opens the next curve, and the last
    // two records follow a third marker and are dropped: 9 of 11 are kept.
    const std::vector<TVectorRecord> run = {Rec(11, 1, 1, -1001), Rec(12, 1, 1), Rec(10, 18, 2),
                                            Rec(10, 1, 9, kGuideCurveMarker), Rec(12, 1, 9), Rec(10, 18, 10),
                                            Rec(10, 5, 3, kGuideCurveMarker), Rec(12, 5, 3), Rec(10, 12, 8),
                                            Rec(10, 3, 3, kGuideCurveMarker), Rec(10, 4, 4)};
    const std::string seed = test::RecordBytes(run);
    std::mt19937 rng(1217);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 300);
    TGuideCurveProps props;
    props.resolution = 0;
    props.scaleHeights = 1;
    props.mode = cmMax;
    props.name = RunPath("P.PLI");
    for (int k = 0; k < cases; ++k) {
        std::string bytes = test::MutateOutsideBytes(seed, rng);
        // Markers in numbers: each record of kind 10 at z -10001.
        if (k % 5 == 0)
            for (std::size_t r = 0; r + 13 <= bytes.size(); r += 13)
                if (rng() % 2) {
                    const f32 z = kGuideCurveMarker;
                    // A marker counts only on a point record, so the kind is forced to 10 as well.
                    // The value sits at offset 9, after the kind byte and two 4-byte coordinates.
                    bytes[r] = char(10);
                    std::memcpy(&bytes[r + 9], &z, 4);
                }
        WriteAll(RunPath("VekAR1.TMP"), bytes);
        TGuideCurves curves;
        ASSERT_TRUE(LoadGuideCurves(RunPath("VekAR1.TMP"), curves));
        // No record may land in two curves, and an incomplete tail counts for nothing.
        ASSERT_LE(curves.curve1.size() + curves.curve2.size() + curves.centre.size(), bytes.size() / 13);
        if (curves.curve1.size() >= 2 && curves.curve2.size() >= 2) {
            // Gives -2 to 6, one or two steps past each end of the classes 0 to 5.
            props.resolution = i16(rng() % 9) - 2;
            // The result is ignored since a refusal is as good as a sweep here.
            SweepGuideCurves(curves, props);
            CamError = 0;
        }
    }
}

TEST_F(GuideHammerFuzz, DamagedHammerValuesBuildOrRefuse) {
    FlatRelief(40, 40, 0.5f);
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(test::Square(3, 3, 12)));
    // Doubling 3e38 already overflows a float, and 1e-30 passes a test for above zero yet makes a
    // quotient huge.
    const f32 odd[] = {std::nanf(""), INFINITY, -INFINITY, 3e38f, -3e38f, 0, -1, 0.001f, 0.5f, 150, 1e-30f, 2};
    std::mt19937 rng(7);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 120);
    for (int k = 0; k < cases; ++k) {
        THammerProps p = HammerDefaults();
        f32* fields[] = {&p.blowHeight, &p.plateau, &p.baseHeight, &p.radiusX, &p.radiusY, &p.variationX,
                         &p.variationY, &p.spacingX, &p.spacingY};
        // Each of the nine fields is replaced with a chance of one in three, so odd values mostly
        // meet ordinary ones.
        for (f32* f : fields)
            if (rng() % 3 == 0) *f = odd[rng() % std::size(odd)];
        // Runs from -100 to 199, past both ends of the 0 to 100 that the clamp must restore.
        p.seed = i16(rng() % 300) - 100;
        p.gradientType = i16(rng() % 12);
        p.invert = i16(rng() % 2);
        // The blows are built before the clamp, so the builder meets the raw values; clamping
        // first would hide them from it.
        GenerateHammerBlows(p);
        ClampHammerValues(p);
        ASSERT_TRUE(p.radiusX >= 0 && p.radiusX <= 100 && p.seed >= 0 && p.seed <= 100);
        ASSERT_TRUE(std::isfinite(p.baseHeight));
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor
