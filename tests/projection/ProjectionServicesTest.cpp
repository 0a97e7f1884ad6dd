// The projection's services without a window: the settings record brought
// into range, the Z offset rewrite of source and result files (through a
// scratch that takes the file's place only when whole), the header of a
// result file, the depth colour scale, the ball cutter's slope correction
// held against numpy, the guarded arc sine and the stale result files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionSettings.h"
#include "projection/ProjectionTestSupport.h"
#include "support/Fixture.h"
#include "toolpath/ToolTable.h"
#include "ui/Palettes.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

// Fixture for the tests of the projection's services: each test begins with default parameters and
// no error recorded, since both live outside the test object and would otherwise carry over from
// the test before.
class ProjectionKernel : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
    }
    // Faults go first, so that one left armed by a test that stopped early on an ASSERT cannot hit
    // the base class's own closing work or the next test.
    void TearDown() override {
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
};

// Writes one line per record, so a failed comparison shows both lists in full. The kind is cast to
// int because a byte would print as a character; the floats print with the stream's six
// significant digits, which is how closely they are compared.
std::string Text(const std::vector<TVectorRecord>& recs) {
    std::ostringstream s;
    for (const TVectorRecord& r : recs) s << int(r.kind) << " " << r.x << " " << r.y << " " << r.value << "\n";
    return s.str();
}

TEST_F(ProjectionKernel, StoredValuesOutOfRangeAreBroughtIntoIt) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    // A number outside the range goes to the nearer bound (step 20 to 10, step 0 to 0.001, offset
    // 150 to 100, offset -3 to 0), but NaN and the infinities go to the defaults 0.1 and 0: -inf
    // does not become 0.001. The source letter is case sensitive, so 'h' becomes 'W' like any
    // unknown letter here.
    struct Case {
        f32 step, zOffset;
        char source;
        f32 wantStep, wantZ;
        char wantSource;
    } cases[] = {
        {0.25f, 3.0f, 'H', 0.25f, 3.0f, 'H'},  // in range: kept
        {nan, nan, 'W', 0.1f, 0.0f, 'W'},      // no numbers: the defaults
        {20.0f, 150.0f, 'X', 10.0f, 100.0f, 'W'},
        {0.0f, -3.0f, 0, 0.001f, 0.0f, 'W'},
        {-inf, inf, 'h', 0.1f, 0.0f, 'W'},
    };
    for (const Case& c : cases) {
        TProjectionSettings s{};
        ReadParamRecord(kProjectionRecord, &s, kProjectionRecordBytes);
        // Copied before the changes, so that the byte comparison at the end covers the whole way
        // through storing and reading back.
        const TProjectionSettings before = s;
        s.stepX = c.step;
        s.stepY = c.step;
        s.zOffset = c.zOffset;
        s.source = TProjectionSource(c.source);
        StoreProjectionSettings(s);
        TProjectionSettings got{};
        ReadProjectionSettings(got);
        SCOPED_TRACE(c.step);
        // The unary plus makes a temporary value, so the macro binds its reference to that and not
        // to the field itself; a field of a packed record cannot be bound to a reference.
        EXPECT_FLOAT_EQ(+got.stepX, c.wantStep);
        EXPECT_FLOAT_EQ(+got.stepY, c.wantStep);
        EXPECT_FLOAT_EQ(+got.zOffset, c.wantZ);
        EXPECT_EQ(+got.source, c.wantSource);
        // Nothing else moves: the spiral's and the views' fields stay.
        EXPECT_EQ(std::memcmp(got.spiral, before.spiral, sizeof got.spiral), 0);
        EXPECT_EQ(std::memcmp(got.bodyFirst, before.bodyFirst, sizeof got.bodyFirst), 0);
    }
}

TEST_F(ProjectionKernel, TheLandedDefaultsReadAsTheyStand) {
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    EXPECT_FLOAT_EQ(+s.value46, 0.5f);
    EXPECT_FLOAT_EQ(+s.cornerRadius, 2.0f);
    EXPECT_FLOAT_EQ(+s.stepX, 0.1f);
    EXPECT_FLOAT_EQ(+s.stepY, 0.1f);
    EXPECT_EQ(+s.source, kSourceCorrected);
    EXPECT_FLOAT_EQ(+s.viewTilt, 30.0f);
    EXPECT_EQ(+s.viewMode, 1);
    // The index is worked out from the record's offsets: the last byte of the spiral's block,
    // directly before the view tilt.
    EXPECT_EQ(s.spiral[kProjViewTiltAt - kProjSpiralAt - 1], 'N');
    // The mode is a sum: 10 for the corrected paths, 1 more for the graphic source, 5 more for
    // multi-axis. The checks below walk through all four: 10, 11, 16, 15.
    EXPECT_EQ(ProjectionRedrawMode(s), 10);
    s.source = kSourceGraphic;
    EXPECT_EQ(ProjectionRedrawMode(s), 11);
    s.multiAxis = 1;
    EXPECT_EQ(ProjectionRedrawMode(s), 16);
    s.source = kSourceCorrected;
    EXPECT_EQ(ProjectionRedrawMode(s), 15);
    // The menu set is the command code less 9800.
    EXPECT_EQ(ProjectionBodyMenuSet(9932), 132);
    EXPECT_EQ(ProjectionBodyMenuSet(9943), 143);
    ASSERT_NE(ProjectionBodyOf(9939), nullptr);
    EXPECT_FALSE(ProjectionBodyOf(9939)->paletteStrip);
    EXPECT_EQ(ProjectionBodyOf(9941)->bodyCode, 31);
    EXPECT_EQ(ProjectionBodyOf(9944), nullptr);
}

// The rewrite record by record: lifts to the travel depth at a contour's
// end, plunges at the next start, the header's depth taken over.
TEST_F(ProjectionKernel, DepthOffsetRewritesMovesIntoLiftsAndPlunges) {
    // t is the travel depth, used between contours, and d the working depth of the cuts.
    const f32 t = -5.0f, d = 2.0f;
    // In the first case the cut to 10,0 needs a plunge at 0,0 before it. The move to 20,20 then
    // gives a lift on the spot at 10,10 and a travel at -5, and the next cut plunges at 20,20. In
    // the second, the header's y of 3.5 replaces d, while the record that already is of kind 12
    // keeps its own 7. In the third nothing is cut, so no lift or plunge arises and the records
    // pass unchanged.
    struct Case {
        const char* what;
        std::vector<TVectorRecord> in, want;
    } cases[] = {
        {"two contours",
         {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(11, 20, 20), Rec(10, 30, 20)},
         {Rec(11, 0, 0), Rec(12, 0, 0, d), Rec(12, 10, 0, d), Rec(12, 10, 10, d), Rec(12, 10, 10, t),
          Rec(12, 20, 20, t), Rec(12, 20, 20, d), Rec(12, 30, 20, d)}},
        {"a header sets the depth",
         {Rec(156, 1, 3.5f, 9), Rec(11, 0, 0), Rec(10, 1, 0), Rec(12, 2, 0, 7), Rec(11, 5, 5)},
         {Rec(156, 1, 3.5f, 9), Rec(11, 0, 0), Rec(12, 0, 0, 3.5f), Rec(12, 1, 0, 3.5f), Rec(12, 2, 0, 7),
          Rec(12, 2, 0, t), Rec(12, 5, 5, t)}},
        {"moves in a row and other kinds",
         {Rec(1, 0, 0), Rec(11, 1, 1), Rec(11, 2, 2), Rec(20, 3, 3)},
         {Rec(1, 0, 0), Rec(11, 1, 1), Rec(11, 2, 2), Rec(20, 3, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole, and cut into blocks of one record: the state carries over.
        TDepthOffsetState whole;
        whole.depth = d;
        whole.travel = t;
        std::vector<TVectorRecord> out;
        DepthOffsetRecords(whole, c.in.data(), i32(c.in.size()), out);
        EXPECT_EQ(Text(out), Text(c.want));
        TDepthOffsetState pieces;
        pieces.depth = d;
        pieces.travel = t;
        std::vector<TVectorRecord> out2;
        // With a block of one, the move that a plunge refers to is no longer in the input, so its
        // position must come from the state. The same goes for the depth taken from a header.
        for (const TVectorRecord& r : c.in) DepthOffsetRecords(pieces, &r, 1, out2);
        EXPECT_EQ(Text(out2), Text(c.want));
    }
}

TEST_F(ProjectionKernel, DepthOffsetChoosesTheFilesByKindAndModeAndSkipsShortOnes) {
    const std::vector<TVectorRecord> contour = {Rec(11, 0, 0), Rec(10, 4, 0)};
    // Mode 0 works on the source file of the chosen kind, mode 1 on the result files; there 'W'
    // takes in PLayer5.TMP as well as PLayer0.TMP.
    struct Case {
        char source;
        u8 mode;
        std::string changed;  // the files the offset goes into
    } cases[] = {
        {'H', 0, "VekAR2.TMP"},
        {'H', 1, "PLayer0.TMP"},
        {'W', 0, "WLayer3.TMP"},
        {'W', 1, "PLayer0.TMP PLayer5.TMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.source) + std::to_string(c.mode));
        // All four files are written anew for each case, because the case before has turned some
        // of them into kind 12 records.
        for (const char* f : {"VekAR2.TMP", "PLayer0.TMP", "WLayer3.TMP", "PLayer5.TMP"}) PutRecords(RunPath(f), contour);
        TProjectionSettings s{};
        ReadProjectionSettings(s);
        s.source = TProjectionSource(c.source);
        s.depth = 1.5f;
        // The offset of 4 does not show in the expected records: it sets the travel depth, and a
        // single contour has no lift to a next one.
        s.zOffset = 4.0f;
        s.zOffsetOn = 0;
        ApplyDepthOffset(s, c.mode);
        EXPECT_EQ(+s.zOffsetApplied, 0) << "switched off: nothing happens";
        s.zOffsetOn = 1;
        ApplyDepthOffset(s, c.mode);
        EXPECT_EQ(+s.zOffsetApplied, 1);
        for (const char* f : {"VekAR2.TMP", "PLayer0.TMP", "WLayer3.TMP", "PLayer5.TMP"}) {
            const std::vector<TVectorRecord> got = GetRecords(RunPath(f));
            // A plain substring search is enough, as none of the four names is part of another.
            if (c.changed.find(f) != std::string::npos) {
                EXPECT_EQ(Text(got), Text({Rec(11, 0, 0), Rec(12, 0, 0, 1.5f), Rec(12, 4, 0, 1.5f)})) << f;
            } else {
                EXPECT_EQ(Text(got), Text(contour)) << f;
            }
        }
        // The scratch has been renamed over the last file treated, so nothing of it remains after
        // a success.
        EXPECT_FALSE(Exists(RunPath("VekAR3.TMP")));
    }
    // Files of 0 and 13 bytes stay as they are; 14 bytes are rewritten.
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    s.source = kSourceGraphic;
    s.zOffsetOn = 1;
    s.zOffset = 4.0f;
    s.depth = 1.0f;
    // The limit lies one byte above a record: a file of exactly one record, 13 bytes, is still
    // skipped. At 14 the record is rewritten, and without a plunge, since no move precedes it.
    for (std::size_t size : {std::size_t(0), std::size_t(13), std::size_t(14)}) {
        std::string bytes(size, '\0');
        if (size >= 13) {
            const TVectorRecord r = Rec(10, 3, 4);
            std::memcpy(bytes.data(), &r, 13);
        }
        WriteAll(RunPath("VekAR2.TMP"), bytes);
        ApplyDepthOffset(s, 0);
        const std::string after = ReadAll(RunPath("VekAR2.TMP"));
        if (size < 14) {
            EXPECT_EQ(after, bytes) << size;
        } else {
            // GetRecords drops a tail shorter than a record, so this compares the one whole record
            // and leaves the 14th byte out.
            EXPECT_EQ(Text(GetRecords(RunPath("VekAR2.TMP"))), Text({Rec(12, 3, 4, 1.0f)}));
        }
    }
}

TEST_F(ProjectionKernel, AFailedRewriteLeavesTheSourceWhole) {
    const std::vector<TVectorRecord> contour = {Rec(11, 0, 0), Rec(10, 4, 0), Rec(11, 8, 8), Rec(10, 9, 9)};
    // The two failures strike at different stages: a full disk while the scratch is being filled,
    // and a refused rename once it is complete. In both the source must keep its old bytes.
    for (faults::Op op : {faults::Op::Write, faults::Op::Rename}) {
        PutRecords(RunPath("VekAR2.TMP"), contour);
        const std::string before = ReadAll(RunPath("VekAR2.TMP"));
        faults::ClearFaults();
        faults::FailOperation("VekAR3.TMP", 1, op == faults::Op::Write ? ENOSPC : EACCES, op, 100);
        CamError = 0;
        EXPECT_FALSE(ApplyDepthOffsetToFile("VekAR2.TMP", -3.0f, 1.0f));
        // Cleared before reading back, so that the check itself runs without the fault.
        faults::ClearFaults();
        EXPECT_EQ(ReadAll(RunPath("VekAR2.TMP")), before);
        CamError = 0;
    }
}

// The first twelve header records, read back byte by byte: the slot's tool
// with the values given, "QProjekt" for a tool without a name, the body
// code in kind 155; appended behind what the file holds.
TEST_F(ProjectionKernel, ResultHeaderCarriesTheToolValuesAndTheBodyCode) {
    TToolRecord tool{};
    // The slot is read first and put back with two fields changed, which leaves the tool's other
    // values as they were.
    GetTool(tool, 3);
    tool.Nam = "";
    tool.VXY = 2.5f;
    PutTool(tool, 3);
    const std::string file = RunPath("PLayer0.TMP");
    // The checks below show where each argument lands: 23 in kind 155, 1.25 and 7.5 in y and value
    // of kind 156, 0.75 in kind 151. The feed is not an argument but comes from the tool's VXY.
    WriteProjectionHeader(3, true, "PLayer0.TMP", 23.0f, 1.25f, 7.5f, 0.75f);
    std::vector<TVectorRecord> h = GetRecords(file);
    // Checked before the records are indexed: 12 records of 13 bytes make 156.
    ASSERT_EQ(ReadAll(file).size(), 12u * 13u);
    const u8 kinds[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(h[std::size_t(i)].kind, kinds[i]) << i;
    // Each half: a marker byte after the kind, then ten characters.
    std::string name(reinterpret_cast<const char*>(&h[6]) + 2, 10);
    name += std::string(reinterpret_cast<const char*>(&h[7]) + 2, 10);
    EXPECT_EQ(name.substr(0, 8), "QProjekt");
    // The two halves give 20 characters, so the 12 behind the name must all be blanks.
    EXPECT_EQ(name.find_first_not_of(' ', 8), std::string::npos);
    EXPECT_FLOAT_EQ(+h[9].x, 23.0f);   // body code
    EXPECT_FLOAT_EQ(+h[10].x, 2.5f);   // feed
    EXPECT_FLOAT_EQ(+h[10].y, 1.25f);  // depth
    EXPECT_FLOAT_EQ(+h[10].value, 7.5f);
    EXPECT_FLOAT_EQ(+h[5].x, 0.75f);   // corner radius
    // A named tool keeps its name; the second header goes behind the first.
    tool.Nam = "Ball 2";
    PutTool(tool, 3);
    WriteProjectionHeader(3, false, "PLayer0.TMP", 33.0f, 2.0f, 0.0f, 1.0f);
    h = GetRecords(file);
    // The second header starts at index 12, so its name is at 12 + 6 and its body code at 12 + 9.
    ASSERT_EQ(h.size(), 24u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h[18]) + 2, 6), "Ball 2");
    EXPECT_FLOAT_EQ(+h[21].x, 33.0f);
    // The first header still has its own body code after the append.
    EXPECT_FLOAT_EQ(+h[9].x, 23.0f);
}

TEST_F(ProjectionKernel, DepthColourScaleSlopeLiftAndArcSine) {
    // The entry count is a global of the display, so it is put back for the tests that follow.
    const i16 was = PaletteEntryCount;
    struct Case {
        i16 colours;
        f32 a, b, want;
    } cases[] = {{256, 0, 2, 112}, {256, 5, 5, 224}, {16, -1, 1, 8}, {16, 3, 3, 16}};
    for (const Case& c : cases) {
        PaletteEntryCount = c.colours;
        f32 factor = 0;
        // The factor is the usable colours over the height range: 224 / 2 = 112 with 256 entries,
        // 16 / 2 = 8 with 16. With equal heights the range counts as 1, which avoids a division by
        // zero and gives 224 and 16.
        HeightColourFactor(0, factor, c.a, c.b);
        EXPECT_FLOAT_EQ(factor, c.want) << c.colours << " " << c.a << " " << c.b;
    }
    PaletteEntryCount = was;

    // An argument above 0.999 is taken as 0.999, so 1.0 and 0.9995 give the same angle; 0.5 and
    // -0.3 pass unchanged.
    EXPECT_DOUBLE_EQ(ArcSinGuarded(1.0), std::asin(0.999));
    EXPECT_DOUBLE_EQ(ArcSinGuarded(0.9995), std::asin(0.999));
    EXPECT_NEAR(ArcSinGuarded(0.5), std::asin(0.5), 1e-12);
    EXPECT_NEAR(ArcSinGuarded(-0.3), std::asin(-0.3), 1e-12);

    // The slope correction of the record's corner radius, against numpy.
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    s.cornerRadius = 1.5f;
    const std::vector<f32> slopes = {0.0f, 0.1f, 0.5f, 1.0f, 3.0f, 20.0f};
    // The query repeats the radius and the slopes set above, so a change to one must be made in
    // the other too.
    const auto answers = test::AskRecordOracle(RunDir(), {"lift:1.5:0,0.1,0.5,1,3,20"});
    // A python run that fails returns no answers at all, and the test stops here instead of
    // indexing an empty list.
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].size(), 1u);
    std::istringstream want(answers[0][0]);
    for (f32 slope : slopes) {
        f64 w = 0;
        want >> w;
        // The tolerance is absolute up to a correction of 1 and relative above it, since the steep
        // slopes give large values in single precision.
        EXPECT_NEAR(SlopeRadiusCorrection(s, slope), w, 1e-5 * std::max(1.0, w)) << slope;
    }
}

TEST_F(ProjectionKernel, PathToolSourceFilesAndStaleResults) {
    // The tool of the first header within the first 50 records.
    TToolRecord tool{};
    GetTool(tool, 2);
    tool.Nam = "Engraver";
    // Differs on purpose from the 0.6 given to the header below: reading 0.6 back shows that the
    // value comes from the file and not from the tool's slot.
    tool.FEt = 0.4f;
    PutTool(tool, 2);
    std::vector<TVectorRecord> recs(20, Rec(10, 1, 1));
    WriteProjectionHeader(2, true, "head.TMP", 22.0f, 0.6f, 0.0f, 0.0f);
    std::vector<TVectorRecord> file = recs;
    for (const TVectorRecord& r : GetRecords(RunPath("head.TMP"))) file.push_back(r);
    // The header follows 20 plain records and so fills indexes 20 to 31, inside the 50 that are
    // searched; in the second file it starts at 60.
    PutRecords(RunPath("tool.TMP"), file);
    TToolRecord got{};
    ReadPathTool("tool.TMP", got);
    EXPECT_EQ(got.Nam.Str().substr(0, 9), "Engraver ");
    EXPECT_FLOAT_EQ(+got.FEt, 0.6f);
    // Beyond the first 50 records it is not looked for.
    std::vector<TVectorRecord> far(60, Rec(10, 1, 1));
    for (const TVectorRecord& r : GetRecords(RunPath("head.TMP"))) far.push_back(r);
    PutRecords(RunPath("far.TMP"), far);
    ReadPathTool("far.TMP", got);
    // The same variable still holds the Engraver from the first read, so this also shows that a
    // search without a find replaces the old name.
    EXPECT_NE(got.Nam.Str().substr(0, 8), "Engraver");

    EXPECT_FALSE(ProjectionSourceExists(1, 'H'));
    EXPECT_FALSE(ProjectionSourceExists(0, 'W'));
    for (int n = 0; n <= 15; ++n) PutRecords(RunPath("PLayer" + std::to_string(n) + ".TMP"), {Rec(11, f32(n), 0)});
    // A file without any records: for the corrected paths its presence is enough.
    PutRecords(RunPath("WLayer7.TMP"), {});
    EXPECT_TRUE(ProjectionSourceExists(1, 'H'));
    EXPECT_TRUE(ProjectionSourceExists(0, 'W'));
    // Neither the PLayer files nor the WLayer file count for the graphic source in mode 0, and an
    // unknown letter finds nothing.
    EXPECT_FALSE(ProjectionSourceExists(0, 'H'));
    EXPECT_FALSE(ProjectionSourceExists(0, 'X'));
    // A graphic-source run leaves only its own PLayer0.
    DeleteStaleResultFiles();
    EXPECT_TRUE(Exists(RunPath("PLayer0.TMP")));
    for (int n = 1; n <= 15; ++n) EXPECT_FALSE(Exists(RunPath("PLayer" + std::to_string(n) + ".TMP"))) << n;
}

}  // namespace
}  // namespace quor
