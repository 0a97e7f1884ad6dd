// Scales without a window: the merging generators (straight, circular,
// arcsine), tick shapes and their placement checked against shapely, the
// label orientation table, the label fit, the scale file layout, and the
// refusal of damaged files with a fuzz run that must never hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/ByteFile.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/files/LayerFiles.h"
#include "support/AffineOracle.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "text/Scales.h"

namespace quor {
namespace {

// Builds scales in memory, generates their ticks and labels, and compares positions, drawing
// records and file bytes with values worked out by hand or by an outside geometry oracle. SetUp
// gives every test default parameters and a label buffer, which a TScale gets from
// InitScaleTextBuffer before it is generated or read from a file. Generating fills two places:
// ticks and drawing records go to the output, labels to the lines behind scale.text. Parameters
// changed in a test stay in force for its later steps, so loops over cases set again what they
// depend on. The file tests pass the same scale through its byte form and back.
class ScaleTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        scale.p = DefaultScaleParams();
        InitScaleTextBuffer(scale);
    }
    TScale scale;
    TScaleOutput out;
};

// Keeps the order of generation, so index k in the result is the k-th tick of that class. Classes
// count from 1, while scale.p.classes counts from 0.
std::vector<f32> ScalePositionsOf(const TScaleOutput& o, int cls) {
    std::vector<f32> v;
    for (const TScaleTick& t : o.ticks)
        if (t.cls == cls) v.push_back(t.position);
    return v;
}

TEST_F(ScaleTest, StraightTenFiveOneOnHundred) {
    GenerateLinearScale(scale, out);
    // Positions 0 to 100 in steps of 1 give 101 ticks, because a position shared by several
    // classes is drawn once, by the lowest class number. Class 1 takes the 11 multiples of 10,
    // class 2 the 10 remaining multiples of 5, and class 3 the 80 left over.
    ASSERT_EQ(out.ticks.size(), 101u);
    const std::vector<f32> c1 = ScalePositionsOf(out, 1), c2 = ScalePositionsOf(out, 2), c3 = ScalePositionsOf(out, 3);
    ASSERT_EQ(c1.size(), 11u);
    ASSERT_EQ(c2.size(), 10u);
    ASSERT_EQ(c3.size(), 80u);
    for (int k = 0; k <= 10; ++k) EXPECT_FLOAT_EQ(c1[std::size_t(k)], 10.0f * k);
    for (int k = 0; k < 10; ++k) EXPECT_FLOAT_EQ(c2[std::size_t(k)], 5.0f + 10.0f * k);
    // Only class 1 ticks carry labels, hence 11 lines for 101 ticks.
    ASSERT_EQ(ScaleLineCount(scale), 11);
    for (int k = 0; k <= 10; ++k) {
        const TTextLine& l = scale.text->lines[k];
        EXPECT_FLOAT_EQ(l.x, 10.0f * k);
        EXPECT_FLOAT_EQ(l.y, 10.0f);
        EXPECT_EQ(l.alignment, 90);
    }
    // Every tick is a line: move-to and line-to, class 1 8 mm high.
    ASSERT_EQ(out.records.size(), 202u);
    EXPECT_EQ(out.records[0].kind, 11);
    EXPECT_EQ(out.records[1].kind, 10);
    EXPECT_FLOAT_EQ(out.records[1].y, 8.0f);
    // Empty label texts are marked and tagged with the current layer.
    EXPECT_EQ(out.emptyLabels.size(), 11u);
    EXPECT_EQ(int(scale.text->lines[0].layer), int(CurrentLayer));
}

// The rows share one scale and one output, so each row sets all three intervals and the length,
// and the generator has to start the tick list afresh. With intervals 1 and 1.04 on a length of
// 1.5, the tick at 1.04 lies 0.04 from the one at 1 and merges, leaving 0 and 1. With 1.06 the gap
// is 0.06 and three ticks remain. The last row adds 0.1 a thousand times, and rounding must not
// split a tick from its whole millimetre.
TEST_F(ScaleTest, MergingSwitchingOffAndDrift) {
    struct Case {
        const char* what;
        f32 i1, i2, i3, length;
        std::size_t ticks;
    };
    const Case cases[] = {
        {"class 1 off: empty even with other classes", 0, 5, 1, 100, 0},
        {"class 1 negative", -3, 5, 1, 100, 0},
        {"a class beyond the length never shows", 10, 150, 0, 100, 11},
        {"drift within 0.05 merges", 1, 1.04f, 0, 1.5f, 2},
        {"drift beyond 0.05 gives two ticks", 1, 1.06f, 0, 1.5f, 3},
        {"accumulated steps of 0.1 meet every millimetre", 1, 0.1f, 0, 100, 1001},
    };
    for (const Case& c : cases) {
        scale.p.classes[0].interval = c.i1;
        scale.p.classes[1].interval = c.i2;
        scale.p.classes[2].interval = c.i3;
        scale.p.length = c.length;
        GenerateLinearScale(scale, out);
        EXPECT_EQ(out.ticks.size(), c.ticks) << c.what;
    }
}

// These steps are too small to move a position held in f32: near 9999 neighbouring values are
// about 0.001 apart, so adding 1e-7 changes nothing. A loop that waits for the position to pass
// the length would then never finish, so the tick count has to be bounded as well.
TEST_F(ScaleTest, IntervalsThatCannotAdvanceEnd) {
    const f32 bad[] = {1e-30f, std::numeric_limits<f32>::denorm_min(), 1e-7f};
    for (const f32 iv : bad) {
        scale.p.classes[2].interval = iv;
        scale.p.length = 9999;
        const auto t0 = std::chrono::steady_clock::now();
        GenerateLinearScale(scale, out);
        EXPECT_LE(i64(out.ticks.size()), kScaleMaxTicks + 1);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    }
}

TEST_F(ScaleTest, CircularSweepsAndRotation) {
    scale.kind = kScaleCircular;
    // With classes 2 and 3 off, each class 1 tick owns two consecutive records: tick k starts at
    // record 2k and ends at 2k + 1. The index checks below rely on this.
    scale.p.classes[1].interval = 0;
    scale.p.classes[2].interval = 0;
    scale.p.classes[0].interval = 90;
    GenerateScale(scale, out);  // 180 -> 0
    // Positions are degrees swept from the start angle, not polar angles. The polar angle is start
    // minus position, so 0, 90 and 180 lie at 180, 90 and 0 degrees.
    ASSERT_EQ(ScalePositionsOf(out, 1), (std::vector<f32>{0, 90, 180}));
    // The tick at position 90 points up from the centre: polar angle 90.
    EXPECT_NEAR(out.records[2].x, 0.0, 1e-4);
    EXPECT_NEAR(out.records[2].y, 50.0, 1e-4);
    // The tick starts on the radius of 50 and its 8 mm length is added outwards, giving 58.
    EXPECT_NEAR(out.records[3].y, 58.0, 1e-4);  // 'A': outside
    EXPECT_NEAR(out.records[0].x, -50.0, 1e-4);  // start at 180 degrees
    EXPECT_TRUE(out.centreMark);
    scale.p.startAngle = 0;
    scale.p.endAngle = 90;
    GenerateScale(scale, out);
    // An end above the start is taken one turn lower, 90 - 360 = -270, so that the sweep still
    // runs downwards and covers 270 degrees. GenerateScale changes the parameters passed to it, so
    // a caller sees the new end angle afterwards.
    EXPECT_FLOAT_EQ(scale.p.endAngle, -270.0f);  // stored back
    EXPECT_EQ(ScalePositionsOf(out, 1), (std::vector<f32>{0, 90, 180, 270}));
    // Polar angle of the last tick: 0 - 270 = 90 (up).
    EXPECT_NEAR(out.records[6].y, 50.0, 1e-4);
}

TEST_F(ScaleTest, ArcsineAlternatesSymmetric) {
    scale.p.function = 1;
    scale.p.arcsineCount = 5;
    scale.p.classes[2].interval = 0;  // classes 1 and 2
    GenerateLinearScale(scale, out);
    ASSERT_EQ(out.ticks.size(), 11u);
    // A count of n gives 2n + 1 ticks for i = -n to n, stored at index i + n. Even i belongs to
    // class 1 and odd i to class 2, so i = -5 gives 5 % 2 + 1 = 2. Positions fall as i rises, from
    // +50 at i = -5 through 0 in the middle.
    for (int i = -5; i <= 5; ++i) {
        const TScaleTick& t = out.ticks[std::size_t(i + 5)];
        EXPECT_EQ(t.cls, (i < 0 ? -i : i) % 2 + 1) << i;
        EXPECT_NEAR(t.position, -out.ticks[std::size_t(5 - i)].position, 1e-4) << i;
    }
    EXPECT_NEAR(out.ticks[0].position, 50.0, 1e-3);  // L/2 at i = -n
    EXPECT_NEAR(out.ticks[5].position, 0.0, 1e-6);
    // A count of zero or less yields no ticks in either kind of scale. -32768 is included because
    // its negation does not fit in an i16. The kind is set back at the end of each pass so that
    // the next count starts with a straight scale.
    for (const i16 n : {i16(0), i16(-1), i16(-32768)}) {
        scale.p.arcsineCount = n;
        GenerateLinearScale(scale, out);
        EXPECT_TRUE(out.ticks.empty()) << n;
        scale.kind = kScaleCircular;
        GenerateScale(scale, out);
        EXPECT_TRUE(out.ticks.empty()) << n;
        scale.kind = kScaleStraight;
    }
}

TEST_F(ScaleTest, TickShapesAndPlacementAgainstShapely) {
    // Rectangle ticks, centred, on a scale turned by 30 degrees about (20, 10).
    scale.p.x0 = 20;
    scale.p.y0 = 10;
    scale.p.angle = 30;
    scale.p.length = 20;
    scale.p.tickPos = 'Z';
    scale.p.classes[0] = {10, 6, 2, kTickRectangle, 'J'};
    scale.p.classes[1] = {5, 4, 0, kTickTriangleApex, 'N'};
    scale.p.classes[2].interval = 0;
    GenerateLinearScale(scale, out);
    ASSERT_EQ(out.ticks.size(), 5u);
    // The expected ticks unturned.
    std::vector<TVectorRecord> expect;
    // The expected outline is built from the same shapes but placed by hand: moved to the origin
    // (20, 10), shifted by the tick position, and lowered by half the tick length for the centred
    // placement. A tick 6 long thus runs from y = 7 to y = 13 before turning.
    for (const TScaleTick& t : out.ticks) {
        const TTickClass& c = scale.p.classes[t.cls - 1];
        TVectorRecord shape[kCurveRecordsMax + 2];
        i32 n = 0;
        BuildTickShape(c.shape, c.width, c.length, shape, n);
        for (i32 i = 0; i < n; ++i)
            expect.push_back(MakeRecord(shape[i].kind, 20 + t.position + shape[i].x, 10 + shape[i].y - c.length / 2));
    }
    // The oracle's answers are paired with the records purely by order, so the counts must agree
    // before any coordinate is compared.
    ASSERT_EQ(expect.size(), out.records.size());
    ASSERT_TRUE(bytefile::Create("expect.TMP", expect.data(), int(expect.size() * sizeof(TVectorRecord))));
    // Rotates the points by 30 degrees about (20, 10), the scale's own origin, and returns one x y
    // pair for each record.
    std::istringstream turned(test::AskAffineOracle("expect.TMP", test::AffineQuery("rotate", {30, 20, 10})));
    for (const TVectorRecord& r : out.records) {
        double x = 0, y = 0;
        ASSERT_TRUE(turned >> x >> y);
        EXPECT_NEAR(r.x, x, 1e-3);
        EXPECT_NEAR(r.y, y, 1e-3);
    }
    // Shapes: none, line, rectangle, closed ellipse, both triangles.
    TVectorRecord s[kCurveRecordsMax + 2];
    i32 n = 0;
    BuildTickShape(kTickNone, 2, 6, s, n);
    EXPECT_EQ(n, 0);
    // BuildTickShape sets n instead of adding to it, so the buffer and counter can be used again
    // for each shape.
    BuildTickShape(kTickEllipse, 2, 6, s, n);
    ASSERT_GT(n, 8);
    EXPECT_EQ(s[0].kind, 11);
    EXPECT_NEAR(s[n - 1].x, s[0].x, 1e-4);
    EXPECT_NEAR(s[n - 1].y, s[0].y, 1e-4);
    f32 top = 0;
    for (i32 i = 0; i < n; ++i) {
        // std::max takes its arguments by reference, so the field is first copied into a plain
        // f32.
        const f32 sy = s[i].y;
        top = std::max(top, sy);
    }
    EXPECT_NEAR(top, 6.0, 1e-3);
    BuildTickShape(kTickTriangleBase, 2, 6, s, n);
    // The third record is the apex, centred at x = 0 and at the full length of 6.
    ASSERT_EQ(n, 4);
    EXPECT_FLOAT_EQ(s[2].y, 6.0f);
    EXPECT_FLOAT_EQ(s[2].x, 0.0f);
}

TEST_F(ScaleTest, LabelOrientationTable) {
    // The angle column follows from the tick's rotation, 30 straight or 90 circular. 'H' and 'V'
    // ignore it and give fixed angles. 'K' and 'Z' start from the rotation itself, so 'Z' with 'P'
    // gives 30 + 180 = 210. 'S' adds 90 for 'N' and 270 for 'P', so the straight rows give 120 and
    // 300 and the circular one 90 + 270 = 360.
    struct Case {
        char orientation, direction;
        u8 kind;
        f32 radius;
        char lineDirection;
        u8 alignment;
        f32 angle;
    };
    // One labelled tick at position 0: straight rotation 30 degrees,
    // circular (start 180) rotation 90 degrees.
    const Case cases[] = {
        {'H', 'N', kScaleStraight, 0, 'P', 90, 0},    {'H', 'P', kScaleStraight, 0, 'P', 90, 180},
        {'V', 'N', kScaleStraight, 0, 'P', 90, 90},   {'V', 'P', kScaleStraight, 0, 'P', 90, -90},
        {'K', 'N', kScaleStraight, 0, 'P', 90, 30},   {'K', 'N', kScaleCircular, 60, 'N', 90, 90},
        {'S', 'N', kScaleStraight, 0, 'x', 140, 120}, {'S', 'P', kScaleStraight, 0, 'x', 146, 300},
        {'S', 'P', kScaleCircular, 0, 'x', 146, 360},   {'Z', 'N', kScaleStraight, 0, 'P', 90, 30},
        {'Z', 'P', kScaleStraight, 0, 'P', 218, 210}, {'T', 'P', kScaleCircular, 0, 'P', 218, 270},
    };
    for (const Case& c : cases) {
        scale.p = DefaultScaleParams();
        scale.p.angle = 30;
        scale.p.orientation = c.orientation;
        scale.p.labelDirection = c.direction;
        scale.p.classes[0].interval = 200;  // the tick at 0 alone
        scale.kind = c.kind;
        InitScaleTextBuffer(scale);
        // 'x' is a marker that the generator never writes itself: rows expecting 'x' show that 'S'
        // leaves the line's direction alone, while the others show it being set.
        scale.text->lines[0].direction = 'x';
        GenerateScale(scale, out);
        ASSERT_GE(ScaleLineCount(scale), 1) << c.orientation;
        const TTextLine& l = scale.text->lines[0];
        const std::string what = std::string(1, c.orientation) + c.direction + char('0' + c.kind);
        EXPECT_FLOAT_EQ(l.radius, c.radius) << what;
        EXPECT_EQ(l.direction, c.lineDirection) << what;
        EXPECT_EQ(l.alignment, c.alignment) << what;
        EXPECT_NEAR(l.angle, c.angle, 1e-3) << what;
    }
    // The label anchor turns with the tick: straight at 30 degrees.
    scale.p = DefaultScaleParams();
    scale.p.angle = 90;
    // The last table row left the scale circular, so the kind has to be set back.
    scale.kind = kScaleStraight;
    GenerateScale(scale, out);
    // Unturned, the second label sits at (10, 10): 10 along the scale and 10 beside it. A quarter
    // turn about (0, 0) takes it to (-10, 10).
    EXPECT_NEAR(scale.text->lines[1].x, -10.0, 1e-4);
    EXPECT_NEAR(scale.text->lines[1].y, 10.0, 1e-4);
    // For scale labels lineGap carries the tick's rotation in radians, which FitLabelToScale reads
    // back as its direction.
    EXPECT_NEAR(scale.text->lines[1].lineGap, M_PI / 2, 1e-6);
}

TEST_F(ScaleTest, LabelsStopAtFourHundred) {
    scale.p.classes[0].interval = 0.1f;
    scale.p.classes[1].interval = 0;
    scale.p.classes[2].interval = 0;
    GenerateLinearScale(scale, out);
    // The limit applies to the labels alone; ticks go on to the end of the scale after the 400th
    // label.
    EXPECT_GT(out.ticks.size(), 900u);
    EXPECT_EQ(ScaleLineCount(scale), 400);
}

TEST_F(ScaleTest, FitLabelMovesTheFrameBesideTheAnchor) {
    // A frame 20 wide and 10 high whose baseline centre is the anchor (0, 0).
    auto frameAt = [](TTextLine& l) {
        TTextFrame f{};
        f.c0 = {l.x - 10, l.y};
        f.c1 = {l.x + 10, l.y};
        f.c2 = {l.x + 10, l.y + 10};
        f.c3 = {l.x - 10, l.y + 10};
        return f;
    };
    // The expected move puts the frame's nearest edge at the anchor. With rotation 0 and distance
    // -10, the frame spanning y = 0 to 10 drops by 10 so that its top meets the anchor. With a
    // quarter turn and distance 10 it goes 10 left and 5 down, bringing its right edge to the
    // anchor and its middle level with it. The flag tells whether the orientation is fitted at
    // all, so the first row is true although nothing shifts.
    struct Case {
        char orientation;
        f32 rotation, distance, dx, dy;
        bool moved;
    };
    const Case cases[] = {
        {'H', 0, 10, 0, 0, true},                       // below the frame: stays
        {'H', 0, -10, 0, -10, true},                    // hangs below the anchor
        {'H', f32(M_PI / 2), 10, -10, -5, true},        // left of the anchor, centred
        {'H', f32(M_PI / 2), -10, 10, -5, true},        // right of the anchor
        {'K', 0, 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        TTextLine l = DefaultScaleLine();
        l.lineGap = c.rotation;
        TTextFrame f = frameAt(l);
        EXPECT_EQ(FitLabelToScale(l, f, c.orientation, c.distance), c.moved) << c.orientation << c.rotation;
        EXPECT_NEAR(l.x, c.dx, 1e-3) << c.orientation << c.rotation << " " << c.distance;
        EXPECT_NEAR(l.y, c.dy, 1e-3) << c.orientation << c.rotation << " " << c.distance;
        // The frame has to travel with the line, otherwise the caller would hold corners of the
        // old place.
        EXPECT_NEAR(f.c0.x, l.x - 10, 1e-3);
    }
    double x = 0, y = 0;
    // The first segment counts without its start but with its end. Here the two meet at its start
    // point (0, 0); in the next call they meet at (2, 0), its end.
    EXPECT_FALSE(SegmentIntersection(0, 0, 1, 0, 0, 0, 0, 1, x, y));  // u = 0 is no hit
    EXPECT_TRUE(SegmentIntersection(0, 0, 2, 0, 2, -1, 2, 1, x, y));   // u = 1 is
    EXPECT_DOUBLE_EQ(x, 2.0);
}

TEST_F(ScaleTest, FileLayoutRoundTripAndForcedDirection) {
    // Count 0: exactly 500 bytes.
    scale.text->header.lineCount = 0;
    EXPECT_EQ(ScaleFileBytes(scale).size(), 500u);
    // Three labels: written, read back, written again byte for byte.
    GenerateLinearScale(scale, out);
    scale.text->header.lineCount = 3;
    for (int k = 0; k < 3; ++k) {
        scale.text->lines[k].text = "L" + std::to_string(k);
        // Reading turns a stored 'N' into 'P', so only lines with 'P' can come back byte for byte.
        scale.text->lines[k].direction = 'P';
    }
    scale.kind = kScaleCircular;
    const std::string bytes = ScaleFileBytes(scale);
    // A file is a fixed part of 500 bytes followed by 160 bytes for each label line.
    ASSERT_EQ(bytes.size(), 500u + 3 * 160);
    EXPECT_EQ(u8(bytes[116]), 2);
    i16 marker = 0;
    std::memcpy(&marker, &bytes[114], 2);
    EXPECT_EQ(marker, 440);
    // Mode 1 writes the work file and mode 0 reads it.
    ASSERT_TRUE(ReadWriteScaleWorkFile(1, scale));
    TScale back;
    InitScaleTextBuffer(back);
    ASSERT_TRUE(ReadWriteScaleWorkFile(0, back));
    // The kind byte at offset 116 is written from this field, so it must match the first scale
    // before the bytes are compared.
    back.kind = kScaleCircular;
    EXPECT_EQ(ScaleFileBytes(back), bytes);
    EXPECT_EQ(back.text->lines[2].text.Str(), "L2");
    // A line stored with direction 'N' reads as 'P'.
    std::string turned = bytes;
    // Skips the fixed part and the first line to reach byte 52 of the second line, its direction.
    turned[500 + 160 + 52] = 'N';
    ASSERT_TRUE(TakeScaleFileBytes(turned, back));
    EXPECT_EQ(back.text->lines[1].direction, 'P');
    // Copy in 1000-byte blocks keeps every byte.
    std::string big = bytes;
    // Four copies of 980 bytes make 3920, so the copy needs three full blocks and a last one of
    // 920 bytes.
    for (int k = 0; k < 3; ++k) big += bytes;
    WriteAll(RunPath("big.bin"), big);
    ASSERT_TRUE(CopyScaleFile(WorkDir + "big.bin", WorkDir + "copy.bin"));
    EXPECT_EQ(ReadAll(RunPath("copy.bin")), big);
}

TEST_F(ScaleTest, DamagedFilesAreRefused) {
    GenerateLinearScale(scale, out);
    const std::string good = ScaleFileBytes(scale);  // 11 lines
    // The line count is an i16 at offset 156, and memcpy writes it without regard to alignment.
    // The size stays at 11 lines: a count of 0 passes because spare lines are allowed, while 12
    // would need 2420 bytes where the file has 2260.
    auto withCount = [&](i16 n) {
        std::string b = good;
        std::memcpy(&b[121 + 35], &n, 2);
        return b;
    };
    // The offsets used below are 8 for the length, 17 for the radius and 30 for the first
    // interval, with another interval 28 bytes further on.
    auto withFloat = [&](int at, f32 v) {
        std::string b = good;
        std::memcpy(&b[std::size_t(at)], &v, 4);
        return b;
    };
    std::string fourHundredOne = withCount(401);
    // The size is made to fit the count, so that the count itself is the only reason for refusal.
    fourHundredOne.resize(500 + 401 * 160);
    std::string fourHundred = withCount(400);
    fourHundred.resize(500 + 400 * 160);
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"good", good, true},
        {"count 0", withCount(0), true},
        {"count 400 with 400 lines", fourHundred, true},
        {"count 401", fourHundredOne, false},
        {"count -1", withCount(-1), false},
        {"count 32767", withCount(32767), false},
        {"count beyond the lines", withCount(12), false},
        {"size not whole lines", good + "x", false},
        {"short", good.substr(0, 499), false},
        {"empty", "", false},
        {"NaN length", withFloat(8, std::numeric_limits<f32>::quiet_NaN()), false},
        {"huge radius", withFloat(17, 3e38f), false},
        {"tiny interval", withFloat(30 + 28, 1e-30f), true},
        {"infinite interval", withFloat(30, std::numeric_limits<f32>::infinity()), false},
        {"interval beyond the dialog", withFloat(30, 500.0f), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ScaleFileBytesValid(c.bytes), c.valid) << c.what;
    // Unknown letters read as the menus show them.
    std::string letters = good;
    // Unknown letters do not make a file invalid; each one is replaced by its own default on
    // reading.
    letters[16] = 'q';
    letters[29] = 0;
    letters[105] = '?';
    TScale back;
    ASSERT_TRUE(TakeScaleFileBytes(letters, back));
    EXPECT_EQ(back.p.tickPos, 'O');
    EXPECT_EQ(back.p.circleTickPos, 'A');
    EXPECT_EQ(back.p.orientation, 'H');
    // A refused work file leaves the scale as it was.
    WriteAll(RunPath(kScaleWorkFile), withCount(32767));
    // 77 differs from the length stored in the file, so a partly applied read would show.
    scale.p.length = 77;
    EXPECT_FALSE(ReadWriteScaleWorkFile(0, scale));
    EXPECT_FLOAT_EQ(scale.p.length, 77.0f);
}

TEST_F(ScaleTest, FuzzedFilesNeverHangTheGenerators) {
    std::vector<std::string> seeds;
    GenerateLinearScale(scale, out);
    seeds.push_back(ScaleFileBytes(scale));
    scale.kind = kScaleCircular;
    scale.p.function = 1;
    scale.p.arcsineCount = 40;
    GenerateScale(scale, out);
    seeds.push_back(ScaleFileBytes(scale));
    // A fixed seed repeats the same sequence of random numbers in every run, so a failing case
    // number k can be reproduced.
    std::mt19937 rng(161);
    const int cases = test::FuzzCases("QUOR_FUZZ_SCALES", 300);
    for (int k = 0; k < cases; ++k) {
        const std::string bytes = test::MutateOutsideBytes(seeds[std::size_t(k) % seeds.size()], rng, 4);
        WriteAll(RunPath(kScaleWorkFile), bytes);
        TScale s;
        InitScaleTextBuffer(s);
        const bool valid = ScaleFileBytesValid(bytes);
        // Reading must accept exactly the files the validator accepts, and it must survive the
        // refused ones too.
        ASSERT_EQ(ReadWriteScaleWorkFile(0, s), valid) << k;
        if (!valid) continue;
        // The file holds the kind in its parameters, and the generator goes by the scale's own
        // field, so it is carried over here.
        s.kind = s.p.kind == 1 ? kScaleStraight : kScaleCircular;
        const auto t0 = std::chrono::steady_clock::now();
        TScaleOutput o;
        // The ticks are not kept here; the checks look only at labels and drawing records.
        o.keepTicks = false;
        GenerateScale(s, o);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << k;
        EXPECT_LE(ScaleLineCount(s), 400);
        // A single infinite or NaN coordinate would spread into everything later computed from the
        // drawing, so accepted parameters must give finite points.
        for (const TVectorRecord& r : o.records) ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << k;
    }
}

TEST_F(ScaleTest, NumberingFromStartAndStep) {
    GenerateLinearScale(scale, out);
    NumberScaleLines(scale, 0, 5);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(scale.text->lines[k].text.Str(), std::to_string(5 * k));
    // Numbering again replaces the earlier texts. The last label is 99999999 + 10 * 99999999 =
    // 1099999989, which still fits in 32 bits but has more digits than an f32 can hold exactly.
    NumberScaleLines(scale, 99999999, 99999999);
    EXPECT_EQ(scale.text->lines[10].text.Str(), "1099999989");
}

}  // namespace
}  // namespace quor
