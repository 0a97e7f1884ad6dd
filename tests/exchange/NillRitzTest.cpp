// Nill & Ritz LOG files: the reader's keywords case by case (scale, offset,
// points, arcs, curves, tool values and path blocks), damaged lines named
// and skipped, the writer's lines against a golden job, and the round trip
// of jobs with tools, 3D points and fitted arcs (arcs compared by shapely).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "ExchangeArgv.h"
#include "NillRitzSupport.h"
#include "exchange/NillRitzCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerColors.h"
#include "foundation/settings/ToolDefaults.h"
#include "support/Recorders.h"
#include "toolpath/PathBlocks.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::NillRitzPoints;
using test::NillRitzReadText;

// The reader cases feed text through NillRitzReadText and look at the records in memory, and the
// writer cases turn records into text with NrWrite. NillRitzFiles derives from this fixture to
// join both directions over files in the run directory.
class NillRitzTest : public test::SorTest {};

// The shortest header that lets points through: SCALE 1000 gives factor 1, so expected coordinates
// equal the typed ones, and the closing brace ends the header. It is a plain char pointer, so it
// needs a std::string on one side before anything can be added to it.
constexpr const char* kNrHead = "SCALE=1000\n}\n";

// Kind 11 is a move, 10 a line and 12 a 3D point; z is compared with the record's value field.
struct NrPoint {
    u8 kind;
    f32 x, y, z;
};

// The tolerance also picks the way of checking: at the default 1e-4 every point is compared and
// the count must match, while a larger one compares only the end point. An arc case therefore has
// to set it, since the number of its chords is not listed.
struct NrCase {
    const char* what;
    std::string text;
    std::vector<NrPoint> points;  // every point record made, in order
    f32 tolerance = 1e-4f;
};

TEST_F(NillRitzTest, ReaderPointsAndArcs) {
    // Worked values: SCALE 10000 turns 100 into 10, OFFSET=1,2,3 turns (10, 20) into (11, 22) at z
    // 3, and MGCAD negates y wherever it stands in the header. With no GEO the position starts at
    // (0, 0), so KW 10 0 90 leaves along +x, circles (0, 10) to the left and ends at (10, 10); KWN
    // mirrors that to (10, -10). The forms ending in O give a move (11) instead of a line.
    const std::vector<NrCase> cases = {
        {"our own header: factor 1, no offset", std::string(">\tKOPF\n{\nnotice\nNR-LOGO\nV=3.0\nINFO=QUOR\n"
                                                            "SIZE=0\t0\t10\t10\t10\nSCALE=1000\nOFFSET=0,0,0\n}\n"
                                                            "GEO\t1.5\t-2\nGE\t3\t4\n"),
         {{11, 1.5f, -2, 0}, {10, 3, 4, 0}}},
        {"SCALE 10000: file units of 0.1 mm", "SCALE=10000\n}\nGEO 100 -50\n", {{11, 10, -5, 0}}},
        {"MGCAD before SCALE", "INFO=MGCAD\nSCALE=1000\n}\nGEO 10 20\n", {{11, 10, -20, 0}}},
        {"MGCAD after SCALE", "SCALE=1000\nINFO=MGCAD\n}\nGEO 10 20\n", {{11, 10, -20, 0}}},
        {"OFFSET 1,2,3 before the factor", "SCALE=1000\nOFFSET=1,2,3\n}\nGEO 10 20\nGE 30 20\n",
         {{11, 11, 22, 3}, {10, 31, 22, 3}}},
        {"GEO then GE", std::string(kNrHead) + "GEO 10 20\nGE 30 20\n", {{11, 10, 20, 0}, {10, 30, 20, 0}}},
        {"GD and GDO keep z", std::string(kNrHead) + "GDO 1 2 3\nGD 4 5 -6\nGDU 7 8 9\n",
         {{11, 1, 2, 3}, {12, 4, 5, -6}, {12, 7, 8, 9}}},
        {"GR from the current point", std::string(kNrHead) + "GEO 10 20\nGR 5 -5\nGRO 1 1\n",
         {{11, 10, 20, 0}, {10, 15, 15, 0}, {11, 16, 16, 0}}},
        {"GW 10 90", std::string(kNrHead) + "GW 10 90\n", {{10, 0, 10, 0}}},
        {"KW ends left turning", std::string(kNrHead) + "KW 10 0 90\n", {{10, 10, 10, 0}}, 1e-3f},
        {"KWN ends right turning", std::string(kNrHead) + "KWN 10 0 90\n", {{10, 10, -10, 0}}, 1e-3f},
        {"KE with the centre on the end makes nothing", std::string(kNrHead) + "GEO 5 0\nKE 0 10 0 10\n",
         {{11, 5, 0, 0}}},
        {"KEN half circle counter-clockwise", std::string(kNrHead) + "GEO 10 0\nKEN 0 0 -10 0\n",
         {{11, 10, 0, 0}, {10, -10, 0, 0}}, 1e-3f},
        {"KV full circle from (cx + r, cy)", std::string(kNrHead) + "KV 5 20 0\n", {{10, 25, 0, 0}}, 1e-3f},
        {"object lines make nothing", std::string(kNrHead) + ">\tOBJ=0\nGEO 1 1\nENDOBJ\n", {{11, 1, 1, 0}}},
    };
    for (const NrCase& c : cases) {
        const test::NillRitzRun run = NillRitzReadText(c.text);
        const std::vector<TVectorRecord> pts = NillRitzPoints(run.records);
        EXPECT_TRUE(run.notices.empty()) << c.what;
        // Must come before pts.back() below: each case lists at least one point, so passing this
        // means the list is not empty. It asks only for a minimum because a flattened arc makes
        // more points than are listed.
        ASSERT_GE(pts.size(), c.points.size()) << c.what;
        // Flattened arcs: only the last record of each command is listed.
        if (c.tolerance > 1e-4f) {
            const TVectorRecord& last = pts.back();
            const NrPoint& want = c.points.back();
            EXPECT_NEAR(f32(last.x), f32(want.x), c.tolerance) << c.what;
            EXPECT_NEAR(f32(last.y), f32(want.y), c.tolerance) << c.what;
            continue;
        }
        // The exact count catches surplus points and keeps the index into c.points within range.
        ASSERT_EQ(pts.size(), c.points.size()) << c.what;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            EXPECT_EQ(pts[k].kind, c.points[k].kind) << c.what << " #" << k;
            EXPECT_NEAR(f32(pts[k].x), c.points[k].x, c.tolerance) << c.what << " #" << k;
            EXPECT_NEAR(f32(pts[k].y), c.points[k].y, c.tolerance) << c.what << " #" << k;
            EXPECT_NEAR(f32(pts[k].value), c.points[k].z, c.tolerance) << c.what << " #" << k;
        }
    }
}

// The arcs run on their circle: KW 10 0 90 around (0, 10), KWN around (0, -10).
TEST_F(NillRitzTest, ArcsStayOnTheirCircle) {
    // KWP is expected on the same circle as KW, the one to the left of the heading; only KWN has
    // its centre at y = -10.
    for (const auto& [text, cy] : std::vector<std::pair<std::string, f32>>{{"KW 10 0 90\n", 10.0f},
                                                                            {"KWN 10 0 90\n", -10.0f},
                                                                            {"KWP 10 0 90\n", 10.0f}}) {
        const std::vector<TVectorRecord> pts = NillRitzPoints(NillRitzReadText(kNrHead + text).records);
        // More than two points proves that the arc was flattened into chords; with an end point
        // alone the radius check below would say nothing about the path between.
        ASSERT_GT(pts.size(), 2u) << text;
        for (const TVectorRecord& p : pts) EXPECT_NEAR(std::hypot(f32(p.x), f32(p.y) - cy), 10.0, 1e-3) << text;
    }
}

// EB 3 takes the next three GE lines as control points of one curve, so the fourth GE must come
// out as an ordinary line again.
TEST_F(NillRitzTest, CurveOfThreePoints) {
    // EB 3 from P = (0, 0) through (0, 10) and (10, 10) to (10, 0).
    const test::NillRitzRun run = NillRitzReadText(std::string(kNrHead) + "GEO 0 0\nEB 3\nGE 0 10\nGE 10 10\nGE 10 0\nGE 20 0\n");
    const std::vector<TVectorRecord> pts = NillRitzPoints(run.records);
    // At least five points are needed for the indices counted from the back, down to size() - 3,
    // to fall inside the curve.
    ASSERT_GT(pts.size(), 4u);
    EXPECT_EQ(pts.front().kind, 11);
    // The curve ends on the last point; the point after it is a plain line.
    EXPECT_NEAR(f32(pts[pts.size() - 2].x), 10, 1e-3);
    EXPECT_NEAR(f32(pts[pts.size() - 2].y), 0, 1e-3);
    EXPECT_EQ(pts.back().kind, 10);
    EXPECT_EQ(f32(pts.back().x), 20.0f);
    // Inside the control polygon.
    f32 top = 0;
    // The range leaves out the starting move and the closing line to x = 20, which would break the
    // upper bound of 10.
    for (std::size_t k = 1; k + 1 < pts.size(); ++k) {
        EXPECT_GE(f32(pts[k].x), -1e-3f);
        EXPECT_LE(f32(pts[k].x), 10.001f);
        top = std::max(top, f32(pts[k].y));
    }
    // The glyph curve builder's curve: it leaves P towards the first point,
    // comes into the end from the second, and stays in their hull.
    EXPECT_GT(top, 7.0f);
    EXPECT_LE(top, 10.001f);
    // The first chord must be steep, its x under a fifth of its y, because the curve leaves (0, 0)
    // towards (0, 10). The two checks after it do the same for the last chord, which has to come
    // down on (10, 0) from the side of (10, 10).
    EXPECT_LT(f32(pts[1].x), 0.2f * f32(pts[1].y));
    EXPECT_GT(f32(pts[pts.size() - 3].y), 0.0f);
    EXPECT_GT(f32(pts[pts.size() - 3].x), 9.0f);
}

TEST_F(NillRitzTest, ToolValuesAndPathBlocks) {
    // Feeds are converted by 0.06, so MV 100 becomes 6; MVZ 1000 would be 60 but is expected as
    // 20, the upper limit, and so is the later MV 1000. The full angle 90 of WD is stored as its
    // half, 45. MAF and MV after the first line change the tool in the middle of a contour, which
    // must close the block and open a single new one for both.
    const test::NillRitzRun run = NillRitzReadText(std::string(kNrHead) +
                                                   "MV 100\nMVZ 1000\nWD 3 0.2 90\nMAF 2\nMAS 0.5\nMVS 18000\n"
                                                   "DF 60\nGEO 0 0\nGE 10 0\nMAF 3\nMV 1000\nGE 20 0\n");
    ASSERT_TRUE(run.notices.empty());
    const std::vector<TVectorRecord>& r = run.records;
    // Header, two points, end; header, one point, end.
    ASSERT_EQ(r.size(), std::size_t(12 + 2 + 1 + 12 + 1 + 1));
    // The expected tool starts from the same defaults as a new tool record, because the headers
    // are compared byte by byte and values the file does not name count as well.
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.Nam = kNillRitzToolName;
    t.VXY = 6.0f;
    t.EVZ = 20.0f;
    t.WSt = 3;
    t.FrS = 0.2f;
    t.FWi = 45.0f;
    t.FEt = 2.0f;
    t.Off = 0.5f;
    t.Spd = 18000.0f;
    t.colour = i16(LayerColor(50));  // DF 60 limited to 50
    TPathHeader h{};
    BuildPathHeader(3, t, h, kNillRitzPathKind);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(test::BytesOfRecords({r[std::size_t(k)]}), test::BytesOfRecords({h[k]})) << "header record " << k;
    EXPECT_EQ(r[14].kind, 9);
    // Only depth and feed change; station, tip, angle, clearance, speed and colour stay in t,
    // since the reader has to carry them over into the second block.
    t.FEt = 3.0f;
    t.VXY = 20.0f;
    BuildPathHeader(3, t, h, kNillRitzPathKind);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(test::BytesOfRecords({r[std::size_t(15 + k)]}), test::BytesOfRecords({h[k]})) << "second " << k;
    // The contour goes on in the new block with a line, not with a new move.
    EXPECT_EQ(r[27].kind, 10);
    EXPECT_EQ(r[28].kind, 9);
    // MP sets the depth without a new block.
    const test::NillRitzRun mp = NillRitzReadText(std::string(kNrHead) + "MAF 2\nGEO 0 0\nMP\nGE 1 0\n");
    // Each block header brings one record of kind 150, so a count of 1 means that MP opened no
    // second block.
    EXPECT_EQ(test::CountKind(mp.records, 150), 1);
}

// The notices are compared in order and in number, so an empty list demands silence. Of the
// points, kind, x and y are checked, but not z.
struct NrNoticeCase {
    const char* what;
    std::string text;
    std::vector<TNillRitzNotice> notices;
    std::vector<NrPoint> points;
    TNillRitzEnd end = TNillRitzEnd::Whole;
};

TEST_F(NillRitzTest, DamagedLinesAreNamed) {
    using N = TNillRitzNotice;
    // 39 nines are about 1e39, more than the largest f32 of about 3.4e38.
    const std::string nines(39, '9');
    // The bound is inclusive: 1000000 passes and 1000001 drops its line, also when only z is too
    // large. KW 900000 0 180 would end at (0, 1800000), and the whole arc is dropped rather than
    // cut off. A bad SCALE gives no notice but shows in the end value. The literal after \x01 is
    // split because a hex escape would otherwise take in the digit 1 that follows.
    const std::vector<NrNoticeCase> cases = {
        {"unknown keyword", std::string(kNrHead) + "XYZ 1 2\nGE 1 1\n", {N::UnknownKeyword}, {{10, 1, 1, 0}}},
        {"empty line", std::string(kNrHead) + "GE 1 1\n\nGE 2 2\n", {N::UnknownKeyword},
         {{10, 1, 1, 0}, {10, 2, 2, 0}}},
        {"header without }", "SCALE=1000\nGE 1 1\n", {N::UnknownKeyword}, {}},
        {"EB 100: the points stay plain", std::string(kNrHead) + "EB 100\nGE 1 1\nGE 2 2\n", {N::UnknownKeyword},
         {{10, 1, 1, 0}, {10, 2, 2, 0}}},
        {"EB 0 and EB -1", std::string(kNrHead) + "EB 0\nEB -1\nGE 1 1\n", {N::UnknownKeyword, N::UnknownKeyword},
         {{10, 1, 1, 0}}},
        {"39 digits", std::string(kNrHead) + "GE " + nines + " 1\nGE 1 1\n", {N::Unreadable}, {{10, 1, 1, 0}}},
        {"beyond 1,000,000 mm", std::string(kNrHead) + "GD 1 1 1000001\nGE 1000001 0\nGE 1000000 0\n",
         {N::Unreadable, N::Unreadable}, {{10, 1000000, 0, 0}}},
        {"arc running beyond the bounds", std::string(kNrHead) + "KW 900000 0 180\nGE 1 1\n", {N::Unreadable},
         {{10, 1, 1, 0}}},
        {"KE radius 0", std::string(kNrHead) + "GEO 1 1\nKE 5 5 5 5\n", {}, {{11, 1, 1, 0}}},
        {"control bytes separate tokens", std::string(kNrHead) + "GE\x01" "1\x7f" "2\n", {}, {{10, 1, 2, 0}}},
        {"numbers that do not convert count 0", std::string(kNrHead) + "GE 1.2.3 -\n", {}, {{10, 0, 0, 0}}},
        {"SCALE 0 refuses the file", "SCALE=0\n}\nGE 1 1\n", {}, {}, TNillRitzEnd::ScaleRefused},
        {"SCALE that does not convert", "SCALE=abc\n}\nGE 1 1\n", {}, {}, TNillRitzEnd::ScaleRefused},
        {"SCALE of 39 digits", "SCALE=" + nines + "\n}\nGE 1 1\n", {}, {}, TNillRitzEnd::ScaleRefused},
    };
    for (const NrNoticeCase& c : cases) {
        const test::NillRitzRun run = NillRitzReadText(c.text);
        EXPECT_EQ(run.end, c.end) << c.what;
        // A differing count stops the test here, before the loop indexes run.notices by the
        // expected list.
        ASSERT_EQ(run.notices.size(), c.notices.size()) << c.what;
        for (std::size_t k = 0; k < c.notices.size(); ++k) EXPECT_EQ(run.notices[k].first, c.notices[k]) << c.what;
        const std::vector<TVectorRecord> pts = NillRitzPoints(run.records);
        ASSERT_EQ(pts.size(), c.points.size()) << c.what;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            EXPECT_EQ(pts[k].kind, c.points[k].kind) << c.what;
            EXPECT_NEAR(f32(pts[k].x), c.points[k].x, 1e-3) << c.what;
            EXPECT_NEAR(f32(pts[k].y), c.points[k].y, 1e-3) << c.what;
        }
    }
    // A line of 100 kB is cut to 255 characters.
    const test::NillRitzRun longLine = NillRitzReadText(std::string(kNrHead) + "GE 1 2" + std::string(100000, 'x') + "\n");
    // Only the number of points is checked: the x characters are attached to the 2, so that token
    // is no longer a plain number.
    EXPECT_EQ(NillRitzPoints(longLine.records).size(), 1u);
}

// ---------------------------------------------------------------------------
// Writer

std::string NrWrite(const std::vector<TVectorRecord>& job, const TExtent3D& extent = TExtent3D{}) {
    // One writer serves one job, since it carries state from record to record: the last point for
    // dropping repeats and whether an object is open.
    TNillRitzWriter w;
    std::string out;
    w.Header(extent, "NOTICE", out);
    for (const TVectorRecord& r : job) w.Record(r, out);
    // Writes the ENDOBJ of an object still open; a drawing that never opened one gets no extra
    // line.
    w.Finish(out);
    return out;
}

// Cuts after the first closing brace line, the end of the header; the 3 covers the brace, CR and
// LF. Text without such a line comes back whole.
std::string NrBody(const std::string& text) {
    const std::size_t at = text.find("}\r\n");
    return at == std::string::npos ? text : text.substr(at + 3);
}

// The writer ends its lines with CR LF, the last one included, so each expected line gets both.
std::string NrLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

TEST_F(NillRitzTest, GoldenJob) {
    std::vector<TVectorRecord> job = test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}});
    TExtent3D e{};
    // The fifth value of SIZE is the x extent here: 40 - (-1.5) = 41.5, against 20.25 in y.
    e.min = MakeRecord(1, -1.5f, 0);
    e.max = MakeRecord(5, 40, 20.25f);
    const std::string text = NrWrite(job, e);
    // Tool values are taken from the job's own header records by index, so the expectation depends
    // on their order there. Feeds are divided by 0.06, the reverse of the reader (a feed of 2
    // gives 33.333), and the half angle in job[4] is doubled for WD.
    EXPECT_EQ(text, NrLines({">\tKOPF", "{", "NOTICE", "NR-LOGO", "V=3.0", "INFO=QUOR", "SIZE=-1.5\t0\t40\t20.25\t41.5",
                             "SCALE=1000", "OFFSET=0,0,0", "}", ">\tOBJ=0", "DF\t1", "MVZ\t" + NillRitzValue(f32(
                                 f64(job[9].value) / 0.06)), "MV\t" + NillRitzValue(f32(f64(job[10].x) / 0.06)),
                             "MAF\t2", "MAS\t" + NillRitzValue(job[10].value), "MVS\t" + NillRitzValue(job[11].x),
                             "WD\t3\t1.5\t" + NillRitzValue(2 * job[4].value), "GEO\t0\t0", "GE\t40\t0", "GE\t40\t20",
                             "ENDOBJ"}));
}

TEST_F(NillRitzTest, WriterLines) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> job;
        std::vector<std::string> lines;
    };
    // An arc record holds its sweep in radians and the file wants degrees. The sign picks the
    // keyword: +pi/2 gives KWP with heading 0 + 90 = 90, -pi/2 gives KWN with 0 - 90 = 270, both
    // with a sweep of 90.
    const f32 quarter = f32(kPi / 2);
    // A point is dropped only if it lies within 0.001 of the last one in every coordinate, so z
    // 3.0005 after 3 goes and z 4 stays; a line back to the point of a move is kept. WD needs
    // values from two records, tip and half angle from kind 150 and the station from kind 157, so
    // it appears only after the latter. A feed record (156) alone opens no object.
    const std::vector<Case> cases = {
        {"repeat within 0.001 dropped, line to the move-to point kept",
         {MakeRecord(11, 1, 1), MakeRecord(10, 1, 1), MakeRecord(10, 5, 1), MakeRecord(10, 5.0009f, 1.0009f)},
         {">\tOBJ=0", "GEO\t1\t1", "GE\t1\t1", "GE\t5\t1", "ENDOBJ"}},
        {"plain drawing: no object", {MakeRecord(10, 1, 2), MakeRecord(10, 3, 4)}, {"GE\t1\t2", "GE\t3\t4"}},
        {"3D points repeat", {MakeRecord(12, 1, 2, 3), MakeRecord(12, 1, 2, 3.0005f), MakeRecord(12, 1, 2, 4)},
         {"GD\t1\t2\t3", "GD\t1\t2\t4"}},
        {"MV 100 from 6 m/min", {MakeRecord(156, 6, 1, 0)}, {"MV\t100", "MAF\t1", "MAS\t0"}},
        {"WD full angle", {MakeRecord(150, 0, 0.25f, 45), MakeRecord(157, 12000, 0, 7)},
         {">\tOBJ=0", "MVS\t12000", "WD\t7\t0.25\t90", "ENDOBJ"}},
        {"KWP 90/90", {MakeRecord(10, 0, 0), MakeRecord(13, 10, 0, quarter), MakeRecord(10, 0, 10)},
         {"GE\t0\t0", "KWP\t10\t90\t90", "GE\t0\t10"}},
        {"KWN 270/90", {MakeRecord(13, 10, 0, -quarter)}, {"KWN\t10\t270\t90"}},
        {"12.5, 12 and 0", {MakeRecord(10, 12.5f, 12), MakeRecord(10, 0, -0.125f)}, {"GE\t12.5\t12", "GE\t0\t-0.125"}},
        {"values beyond the ten-character range", {MakeRecord(10, 1234567.5f, -2000000)},
         {"GE\t1234567.5\t-2000000"}},
        {"layer switch closes the object", {MakeRecord(11, 0, 0), MakeRecord(128, 1, 0), MakeRecord(11, 1, 1)},
         {">\tOBJ=0", "GEO\t0\t0", "ENDOBJ", ">\tOBJ=1", "GEO\t1\t1", "ENDOBJ"}},
    };
    // The header is cut off, so each case lists only the lines its records cause.
    for (const Case& c : cases) EXPECT_EQ(NrBody(NrWrite(c.job)), NrLines(c.lines)) << c.what;
}

// ---------------------------------------------------------------------------
// Files and the round trip

class NillRitzFiles : public NillRitzTest {
protected:
    // The job written by the command's writer and read back into an empty layer.
    std::vector<TVectorRecord> RoundTrip(const std::vector<TVectorRecord>& job, bool fitArcs) {
        PutJob(job, "JOB.TMP");
        TExtent3D e{};
        std::string input = "JOB.TMP";
        // The tolerance has to be set before NillRitzExportInput, which does the fitting and
        // returns the name of the file to write from. Without fitting the job file itself is the
        // input.
        if (fitArcs) {
            test::SetDxfArcTolerance(0.01f);
            input = NillRitzExportInput("JOB.TMP");
        }
        // EXPECT and not ASSERT, because a fatal gtest assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(WriteNillRitzLog(input, "JOB.LOG", e));
        // The import appends to its target, so the file is emptied first; otherwise records of an
        // earlier call would stay in front.
        WriteAll(RunPath("BACK.TMP"), "");
        EXPECT_TRUE(ReadNillRitzLog("JOB.LOG", "BACK.TMP"));
        return test::ReadRecordFile(RunPath("BACK.TMP"));
    }
};

TEST_F(NillRitzFiles, AppendsToTheTargetAndRefusesABadScale) {
    WriteAll(RunPath("IN.LOG"), "SCALE=1000\r\n}\r\nGEO\t1\t2\r\nGE\t3\t4\r\n");
    // One record is already in the target, so the two imported points must make three, with the
    // old one still first.
    WriteAll(RunPath("T.TMP"), test::BytesOfRecords({MakeRecord(11, 9, 9)}));
    EXPECT_TRUE(ReadNillRitzLog("IN.LOG", "T.TMP"));
    const std::vector<TVectorRecord> r = test::ReadRecordFile(RunPath("T.TMP"));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(f32(r[0].x), 9.0f);
    EXPECT_EQ(f32(r[2].x), 3.0f);
    // SCALE 0: a named message, nothing appended.
    test::BoxRecorder boxes;
    WriteAll(RunPath("BAD.LOG"), "SCALE=0\r\n}\r\nGE\t1\t1\r\n");
    EXPECT_FALSE(ReadNillRitzLog("BAD.LOG", "T.TMP"));
    // The count is unchanged from the good import, so the refused file left no partial records
    // behind.
    EXPECT_EQ(test::ReadRecordFile(RunPath("T.TMP")).size(), 3u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("SCALE"), std::string::npos) << boxes.Boxes()[0].text;
    // A source that is missing: the checked open's code, nothing appended.
    CamError = 0;
    EXPECT_FALSE(ReadNillRitzLog("NONE.LOG", "T.TMP"));
    EXPECT_EQ(CamError, 1003);
    // CamError is shared state that outlives the call; clearing it keeps the expected 1003 from
    // reaching whatever runs next.
    CamError = 0;
    EXPECT_EQ(test::ReadRecordFile(RunPath("T.TMP")).size(), 3u);
}

TEST_F(NillRitzFiles, RoundTripOfToolsAnd3DPoints) {
    // Both blocks use the same test tool, so the second must come back as a block of its own
    // although no tool value changes. The loose 3D points after it belong to neither.
    std::vector<TVectorRecord> job = test::TestMillingBlock({{0, 0}, {40.125f, 0}, {40.125f, 20}, {-3.5f, 20.75f}});
    const std::vector<TVectorRecord> second = test::TestMillingBlock({{5, 5}, {6, 7}});
    job.insert(job.end(), second.begin(), second.end());
    job.push_back(MakeRecord(11, 1, 1, 0));
    job.push_back(MakeRecord(12, 2, 3, -1.5f));
    job.push_back(MakeRecord(12, 4, 5, -2.25f));
    const std::vector<TVectorRecord> back = RoundTrip(job, false);
    const std::vector<TVectorRecord> a = NillRitzPoints(job), b = NillRitzPoints(back);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].kind, b[k].kind) << k;
        EXPECT_NEAR(f32(a[k].x), f32(b[k].x), 0.001) << k;
        EXPECT_NEAR(f32(a[k].y), f32(b[k].y), 0.001) << k;
        EXPECT_NEAR(f32(a[k].value), f32(b[k].value), 0.001) << k;
    }
    // Tool values per block: depth, tip, angle, station, feeds and speed.
    std::vector<TVectorRecord> toolsIn, toolsOut;
    // These four kinds hold the values a LOG file carries. The comparison below picks out single
    // fields, since the other header contents have no line in the file.
    for (const TVectorRecord& r : job)
        if (r.kind == 150 || r.kind == 155 || r.kind == 156 || r.kind == 157) toolsIn.push_back(r);
    for (const TVectorRecord& r : back)
        if (r.kind == 150 || r.kind == 155 || r.kind == 156 || r.kind == 157) toolsOut.push_back(r);
    ASSERT_EQ(toolsIn.size(), toolsOut.size());
    for (std::size_t k = 0; k < toolsIn.size(); ++k) {
        const TVectorRecord &i = toolsIn[k], &o = toolsOut[k];
        if (i.kind == 150) {
            EXPECT_NEAR(f32(o.y), f32(i.y), 0.001);
            EXPECT_NEAR(f32(o.value), f32(i.value), 0.001);
        } else if (i.kind == 155) {
            EXPECT_NEAR(f32(o.value), f32(i.value), 0.001);
        } else if (i.kind == 156) {
            // The file keeps three decimals, so a feed need not return exactly: 2 is written as
            // 33.333 and read as 33.333 * 0.06 = 1.99998.
            EXPECT_NEAR(f32(o.x), f32(i.x), 0.001);
            EXPECT_NEAR(f32(o.y), f32(i.y), 0.001);
            EXPECT_NEAR(f32(o.value), f32(i.value), 0.001);
        } else {
            EXPECT_NEAR(f32(o.x), f32(i.x), 0.001);
            EXPECT_EQ(f32(o.value), f32(i.value));
        }
    }
    // Kind 9 ends a block, so two of them mean that the blocks were neither merged nor split.
    EXPECT_EQ(test::CountKind(back, 9), 2);
}

// A circle and an arc-shaped contour, fitted into arcs on the way out, come
// back on the same curves: shapely's Hausdorff distance of both polylines.
TEST_F(NillRitzFiles, RoundTripOfFittedArcs) {
    std::vector<std::pair<f32, f32>> pts;
    // 73 points in steps of 2.5 degrees make a half circle of radius 30 around (50, 20), from (80,
    // 20) to (20, 20). The chords run at most 30 * (1 - cos 1.25°), about 0.007, inside the true
    // arc, which is within the fit tolerance of 0.01.
    for (int k = 0; k <= 72; ++k) {
        const double a = k * 2.5 * 3.14159265358979 / 180.0;
        pts.emplace_back(f32(50 + 30 * std::cos(a)), f32(20 + 30 * std::sin(a)));
    }
    // A straight leg down from the end of the arc, so the job holds both an arc to fit and a line
    // to leave alone.
    pts.emplace_back(20.0f, 0.0f);
    const std::vector<TVectorRecord> job = test::TestMillingBlock(pts);
    const std::vector<TVectorRecord> back = RoundTrip(job, true);
    EXPECT_GE(test::CountKind(back, 150), 1);
    // Shows that an arc really was written; unfitted lines would pass the distance check too,
    // without testing the arc path.
    EXPECT_TRUE(ReadAll(RunPath("JOB.LOG")).find("KWP\t") != std::string::npos) << ReadAll(RunPath("JOB.LOG"));
    auto wkt = [](const std::vector<TVectorRecord>& recs) {
        std::string s;
        for (const TVectorRecord& r : NillRitzPoints(recs)) s += std::to_string(r.x) + " " + std::to_string(r.y) + ",";
        // Drops the comma after the last point, which WKT does not allow; it needs at least one
        // point in the list.
        s.pop_back();
        return "LINESTRING (" + s + ")";
    };
    // With -c the script's own arguments start at sys.argv[1], so the two line strings arrive as
    // arguments 1 and 2.
    const test::ArgvResult r = test::RunArgv(
        {quor::test::OraclePython(), "-c",
         "import sys\nfrom shapely import wkt\na=wkt.loads(sys.argv[1]); b=wkt.loads(sys.argv[2])\n"
         "print('%.6f' % a.hausdorff_distance(b))",
         wkt(job), wkt(back)});
    // Stops before std::stod, which throws if a failed script printed no number.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_LT(std::stod(r.out), 0.01) << r.out;
}

}  // namespace
}  // namespace quor
