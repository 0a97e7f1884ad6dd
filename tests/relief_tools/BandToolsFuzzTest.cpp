// The band and spiral objects' readers over damaged RWEAVE, RWEAS1 and
// RSCHNE lines (missing, extra and non-numeric fields, unknown codes, NaN
// and infinities), and the weave's and wave's path builders over mutated
// record arrays (kinds of any value, points that are not numbers or far
// away, repeated points, short arrays). Every read gives values a build can
// use, and every build ends with finite offsets or a state that says why
// nothing was built (the sanitizer build watches the conversions).
// QUOR_RELIEF_FUZZ_CASES sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/SpiralPattern.h"
#include "relief_tools/WaveTool.h"
#include "relief_tools/WeaveTool.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

// Fixture for the runs below: RandomLine puts one damaged object line into the run directory, and
// a test then reads it back through the reader of that object and builds from the values.
class BandToolsFuzz : public test::HeadlessTest {
protected:
    void TearDown() override {
        // ReliefIoState is global and the builders leave their refusal codes in it, so a code left
        // here would still be set when the next test starts.
        ReliefIoState = 0;
        test::HeadlessTest::TearDown();
    }
    // Replaces the whole store with a single object numbered 1, which is why the tests pass 1 to
    // the readers. The line is also returned so that a failure can show the input that caused it.
    std::string RandomLine(std::mt19937& rng, const char* code) {
        // Usable numbers, limits, overflowing values and letters are mixed without regard to the
        // field they land in; the empty token leaves two blanks in a row.
        static const char* tokens[] = {"0",    "1",   "-1",  "2",    "3",     "5",     "129",  "7",   "0.05",
                                       "500",  "1000", "nan", "NaN", "inf",   "-inf",  "1e30", "-1e30", "abc",
                                       "\"\"", "\"x\"", "3.5", "",   "40000", "-40000", "0.1", "E",   "K",
                                       "J",    "N",   "Q",   "400",  "0.0001", "1.01"};
        std::string line = code;
        // From 0 to 15 fields, so a line may be the bare code or run on past the fields a reader
        // wants.
        const int fields = int(rng() % 16);
        for (int f = 0; f < fields; ++f) line += std::string(" ") + tokens[rng() % std::size(tokens)];
        WriteAll(RunPath("EIGENSCH.TMP"), "#000001\r\n" + line + "\r\n");
        return line;
    }
};

// A closed figure eight about (20, 20), 24 wide and 12 high. It starts at the outer end of a lobe,
// (32, 20), so the start is away from the crossing.
std::vector<TVectorRecord> BfzEight() {
    std::vector<TVectorRecord> r;
    // With 61 steps the crossing falls at k = 15.25 and 45.75, inside two pieces and not on a
    // record.
    for (int k = 0; k <= 61; ++k) {
        const double t = 1.5707963 + 6.2831853 * k / 61;
        r.push_back(MakeRecord(k == 0 ? 11 : 10, f32(20 + 12 * std::sin(t)), f32(20 + 6 * std::sin(2 * t))));
    }
    return r;
}

TEST_F(BandToolsFuzz, DamagedWeaveAndWaveLinesBuildWithUsableValues) {
    // The fixed seed repeats the same lines on each run, so a failing case can be reproduced.
    std::mt19937 rng(20261217);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 200);
    for (int k = 0; k < cases; ++k) {
        {
            const std::string line = RandomLine(rng, "RWEAVE");
            SCOPED_TRACE(line);
            TWeaveParams p;
            ReadRWEAVEObject(1, p);
            ASSERT_TRUE(p.crossForm >= -1 && p.crossForm <= 3);
            ASSERT_TRUE(p.crossShape == 0 || p.crossShape == 5 || p.crossShape == 129);
            ASSERT_TRUE(p.runOutShape == 5 || p.runOutShape == 129);
            ASSERT_TRUE(p.crossOrder >= 0 && p.crossOrder <= 3);
            ASSERT_TRUE(p.runOutEnds >= 0 && p.runOutEnds <= 3);
            // Range checks also catch NaN, since comparisons with it are false; the values without
            // a range need isfinite below.
            ASSERT_TRUE(p.heightFactor >= 1.01f && p.heightFactor <= 3);
            ASSERT_TRUE(p.crossWidth >= 0.1f && p.crossWidth <= 1000);
            // The narrowest crossWidth, 0.1, still leaves room for an innerWidth from 0.05 up to
            // just under it.
            ASSERT_TRUE(p.innerWidth >= 0.05f && p.innerWidth < p.crossWidth);
            ASSERT_TRUE(p.runOutLength >= 0.05f && p.runOutLength <= 500);
            ASSERT_TRUE(std::isfinite(p.baseHeight) && std::isfinite(p.crossPoint.x) && std::isfinite(p.crossPoint.y));
            std::vector<TVectorRecord> input = BfzEight(), out;
            i32 n = 0;
            BuildWeavePath(input, i32(input.size()), out, 40, p, 1.7f, 1.0f, n);
            // A refused build may leave nothing to check here; the codes for refusals are tested
            // with the mutated paths.
            for (const TVectorRecord& r : out) ASSERT_TRUE(std::isfinite(f32(r.value)));
        }
        {
            const std::string line = RandomLine(rng, "RWEAS1");
            SCOPED_TRACE(line);
            TWaveParams p;
            ReadRWEAS1Object(1, p);
            for (f32 v : {p.middleLength, p.startTransition, p.startHeight, p.middlePosition, p.middleHeight,
                          p.endTransition, p.endHeight, p.baseHeight})
                ASSERT_TRUE(std::isfinite(v));
            std::vector<TVectorRecord> input = {MakeRecord(11, 0, 0), MakeRecord(10, 30, 5), MakeRecord(10, 60, 0)};
            std::vector<TVectorRecord> out;
            i32 n = 0;
            BuildWavePath(input, 3, out, 40, p, 1.0f, n);
            // The state has to be looked at before another build can overwrite it. Of the refusals
            // only kWeaveSeveral is accepted for this path.
            ASSERT_TRUE(ReliefIoState == 0 || ReliefIoState == kWeaveSeveral);
            for (const TVectorRecord& r : out) ASSERT_TRUE(std::isfinite(f32(r.value)));
        }
    }
}

TEST_F(BandToolsFuzz, DamagedSpiralLinesGiveASpiralOrNone) {
    std::mt19937 rng(7);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 200);
    for (int k = 0; k < cases; ++k) {
        const std::string line = RandomLine(rng, "RSCHNE");
        SCOPED_TRACE(line);
        TSpiralPatternParams p;
        ReadRSCHNEObject(1, p);
        ASSERT_TRUE(p.endCircles == 'N' || p.endCircles == 'E' || p.endCircles == 'J' || p.endCircles == 'K');
        // Checked before the size filter, so it holds for spirals that are too large to build as
        // well.
        ASSERT_TRUE(std::isfinite(SpiralRisePerTurn(p)));
        // Spirals of more than some 100000 points are left to the limit
        // test; the others are built.
        const f64 turns = std::fabs(f64(p.startRadius) - p.endRadius) / std::max(0.009, std::fabs(f64(p.pitch)));
        // The floors keep a pitch or angle step of 0 from dividing by zero. Radii 129 and 5 with
        // pitch 1 and step 5 give 124 * 72 = 8928 points, which is built; step 0 gives 124 * 4000
        // = 496000, which is skipped.
        const f64 perTurn = 360.0 / std::max(0.09, std::fabs(f64(p.angleStep)));
        // The negated comparison skips a NaN product too. The radii need their own limit because
        // two equal huge ones give 0 turns and would pass the estimate.
        if (!(turns * perTurn < 1e5) || std::fabs(p.startRadius) > 1e4 || std::fabs(p.endRadius) > 1e4) continue;
        std::vector<TVectorRecord> r;
        i32 count = 0;
        if (!SpiralPathRecords(p, r, count)) continue;
        for (i32 q = 0; q < count; ++q)
            ASSERT_TRUE(std::isfinite(f32(r[std::size_t(q)].x)) && std::isfinite(f32(r[std::size_t(q)].y)) &&
                        std::isfinite(f32(r[std::size_t(q)].value)));
    }
}

TEST_F(BandToolsFuzz, MutatedPathsEndWithFiniteOffsetsOrAReason) {
    std::mt19937 rng(99);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 300);
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f, 1e30f,
                       0.0f, 20.0f, -3.5f};
    // Kind 10 is listed three times so that a changed kind is more often a plain draw record.
    const u8 kinds[] = {0, 10, 10, 10, 11, 12, 27, 13, 99, 255};
    for (int k = 0; k < cases; ++k) {
        std::vector<TVectorRecord> input = BfzEight();
        const int mutations = int(rng() % 8);
        for (int m = 0; m < mutations; ++m) {
            TVectorRecord& r = input[rng() % input.size()];
            switch (rng() % 5) {
            case 0: r.kind = kinds[rng() % std::size(kinds)]; break;
            case 1: r.x = odd[rng() % std::size(odd)]; break;
            case 2: r.y = odd[rng() % std::size(odd)]; break;
            case 3: r.value = odd[rng() % std::size(odd)]; break;
            // Copying a record gives repeated points, and a copy of the first one puts a second
            // move into the path.
            default: r = input[rng() % input.size()]; break;
            }
        }
        // Anything from 0 to the full 62 records; the builder is told less than the vector holds
        // and has to go by the count.
        const i32 count = i32(rng() % (input.size() + 1));
        TWeaveParams p = WeaveDefaults();
        // The cast comes before the subtraction because rng() is unsigned: 0 - 1 would wrap
        // instead of giving -1. The result covers -1 to 3, the range the reader test demands.
        p.crossForm = i16(int(rng() % 5) - 1);
        p.crossShape = (rng() % 2) ? rsLinear : rsStep;
        // The crossing of the undamaged eight, so the chosen point lies where the path really
        // meets itself.
        p.crossPoint = MakeRecord(10, 20, 20);
        std::vector<TVectorRecord> out;
        i32 n = 0;
        SCOPED_TRACE(k);
        BuildWeavePath(input, count, out, 40, p, 1.7f, 1.0f, n);
        const i16 state = ReliefIoState;
        ASSERT_TRUE(state == 0 || state == kWeaveTooFew || state == kWeaveSeveral || state == kWeaveNoEvents) << state;
        // On success n counts the records in out; after a refusal it has to be 0.
        ASSERT_EQ(n, state == 0 ? i32(out.size()) : 0);
        for (const TVectorRecord& r : out)
            ASSERT_TRUE(std::isfinite(f32(r.x)) && std::isfinite(f32(r.y)) && std::isfinite(f32(r.value)));
    }
}

TEST_F(BandToolsFuzz, MissingEmptyOrFlatProfilesChangeNothing) {
    // No file, an empty one, one byte, a single record, two records at one
    // x (length 0): nothing stamped; a file of at most one byte reported.
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes({MakeRecord(11, 2, 2), MakeRecord(10, 14, 6)}));
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::ObjectReliefSpec(), std::vector<i16>(1600, 0)));
    WriteAll(RunPath("empty.TMP"), "");
    WriteAll(RunPath("byte.TMP"), "x");
    WriteAll(RunPath("one.TMP"), test::RecordBytes({MakeRecord(11, 0, 1)}));
    WriteAll(RunPath("flat.TMP"), test::RecordBytes({MakeRecord(11, 0, 1), MakeRecord(10, 0, 0)}));
    const struct {
        std::string name;
        // Whether a message box is expected; the two files holding whole records are passed over
        // silently.
        bool reported;
    } cases[] = {{RunPath("none.TMP"), true}, {RunPath("empty.TMP"), true}, {RunPath("byte.TMP"), true},
                 {RunPath("one.TMP"), false}, {RunPath("flat.TMP"), false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int tool = 0; tool < 3; ++tool) {
            // A new recorder for each tool, so a box from one is not counted for the next.
            test::BoxRecorder boxes;
            TReliefRaster layer;
            i32 row = 0;
            OpenLayer(layer, row);
            // Without rows the check for unset cells below would pass without looking at anything.
            ASSERT_GT(layer.Rows(), 0);
            if (tool == 0) {
                TWeaveParams p = WeaveDefaults();
                p.name = c.name;
                WeaveIntoLayer(p, 1, layer, row);
            } else if (tool == 1) {
                TWaveParams p = WaveDefaults();
                p.name = c.name;
                WaveIntoLayer(p, kWaveSteps, 1, layer, row);
            } else {
                TSpiralPatternParams p;
                p.profile = c.name;
                p.centre = MakeRecord(10, 8, 8);
                RunSpiralPattern(p, layer, row);
            }
            for (i16 v : test::LayerValues(layer)) ASSERT_EQ(v, kReliefUnset) << tool;
            FreeLayer(layer);
            // Only whether a box appeared is compared, not its wording or how many there were.
            EXPECT_EQ(!boxes.Texts().empty(), c.reported) << tool;
        }
    }
}

}  // namespace
}  // namespace quor
