// The DXF export: the entities as bytes for the edge cases and bad records,
// the old file kept when a write does not complete, and ezdxf reading and
// auditing what was written, with the job's geometry, in both entity modes.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "DxfExportSupport.h"
#include "drawing/CornerSmoothing.h"
#include "exchange/DxfExport.h"
#include "exchange/ExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "foundation/base/KernelSignals.h"

namespace quor {
namespace {

using test::DxfRec;

// Rounded to f32 this lies about 9e-8 above pi. A quarter turn built from it is off by some 2.5e-6
// degrees, so the expected texts such as 90.00000 hold even at five decimals.
constexpr f32 kDxfTestPi = 3.14159265f;
constexpr f32 kDxfTestNaN = std::numeric_limits<f32>::quiet_NaN();

// One DXF group: the code on one line, its value on the next, both ended by CR LF. The caller
// passes the code already padded to three characters, because the tests compare bytes and a
// missing blank would fail them.
std::string DxfGroup(const char* code, const std::string& value) { return std::string(code) + "\r\n" + value + "\r\n"; }

// Coordinates come in as finished text, not as numbers, so that the digits expected are spelled
// out in each case and do not pass through a formatter that could share a mistake with the writer.
std::string DxfLine(const std::string& layer, const char* x1, const char* y1, const char* x2, const char* y2) {
    return "  0\r\nLINE\r\n  8\r\n" + layer + "\r\n" + DxfGroup(" 10", x1) + DxfGroup(" 20", y1) + DxfGroup(" 11", x2) +
           DxfGroup(" 21", y2);
}

// The layer is fixed at 0, so this serves only jobs that stay on that layer. DXF arcs run
// anticlockwise from group 50 to group 51, in degrees, which is why a clockwise sweep is expected
// with its two ends exchanged.
std::string DxfArc(const char* cx, const char* cy, const char* r, const char* a0, const char* a1) {
    return "  0\r\nARC\r\n  8\r\n0\r\n" + DxfGroup(" 10", cx) + DxfGroup(" 20", cy) + DxfGroup(" 30", "0.0") +
           DxfGroup(" 40", r) + DxfGroup(" 50", a0) + DxfGroup(" 51", a1);
}

// The depth is passed as text because it has two forms: the vertex of a move carries a plain "0.0"
// whatever the decimals, while the vertices after it carry the record's value with the decimals
// asked for.
std::string DxfVertex(const char* x, const char* y, const char* z) {
    return "  0\r\nVERTEX\r\n  8\r\n0\r\n" + DxfGroup(" 10", x) + DxfGroup(" 20", y) + DxfGroup(" 30", z);
}

// Layer 0 is built in here and in the SEQEND below, so a polyline case on another layer needs its
// own text. Group 66 with value 1 announces that vertices follow, and the zeros stay "0.0" at any
// number of decimals.
const std::string kDxfPolylineHead = "  0\r\nPOLYLINE\r\n  8\r\n0\r\n" + DxfGroup(" 66", "1") + DxfGroup(" 10", "0.0") +
                                     DxfGroup(" 20", "0.0") + DxfGroup(" 30", "0.0");
const std::string kDxfSeqEnd = "  0\r\nSEQEND\r\n  8\r\n0\r\n";
// Together with the tail this is the complete frame: the file holds an ENTITIES section and no
// other, and a job that yields no entity still gets both parts.
const std::string kDxfHead = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
const std::string kDxfTail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

// Gives each test default parameters, arc fitting at tolerance 0 and an Esc key that is not
// pressed. The hooks and the error flag are globals, so whatever a test changes in them must be
// put back in TearDown or it would reach the tests that run after it.
class DxfExportTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        // Has to follow the reset to defaults, since the tolerance is stored inside parameter
        // record 0 and a later reset would overwrite it.
        test::SetDxfArcTolerance(0);
        DxfEscPressed = [] { return false; };
        // Kept because the ezdxf test for lines and arcs installs the real fitting function in
        // this slot.
        savedFit_ = ExchangeServices.reduceAndFitArcs;
        CurrentLayer = 0;
        CamError = 0;
    }
    void TearDown() override {
        DxfEscPressed = KernelEscPressed;
        ExchangeServices.reduceAndFitArcs = savedFit_;
        // Also cleared here because a failed ASSERT leaves a test at once and would skip the
        // clearing at the end of its loop.
        faults::ClearFaults();
        CamError = 0;
        RunDirTest::TearDown();
    }
    void PutJob(const std::vector<TVectorRecord>& recs, const std::string& name = "VekAR1.TMP") {
        WriteAll(RunPath(name), test::RecordBytes(recs));
    }
    decltype(ExchangeServices.reduceAndFitArcs) savedFit_ = nullptr;
};

// The writer's edge cases and the bad records, as the bytes written.
TEST_F(DxfExportTest, EntitiesAsWritten) {
    struct Case {
        const char* what;
        // Mode 1 gives LINE and ARC entities, mode 2 gives POLYLINE; mode 3 appears here with
        // lines and a different starting layer, and mode 7 stands for a value outside these.
        int mode, decimals;
        u8 currentLayer;
        std::vector<TVectorRecord> job;
        std::string entities;
        // Counts records refused for their numbers, such as NaN or 1e15. Arcs left out in mode 2
        // and arcs of radius 0 or sweep 0 draw nothing either, but are not counted.
        i32 skipped = 0;
    };
    // An arc record holds radius, start angle and sweep, and its centre follows from the current
    // point. For "300 degrees on by 120" the point is (0, 0) and the radius 2, so the centre is (0
    // - 2 cos 300, 0 - 2 sin 300) = (-1, 1.7321). The arc runs from 300 to 420 degrees, written
    // one turn lower as -60 to 60. The full clockwise turn goes from 0 to -360 and is written from
    // -360 to 0. Arc values show four decimals when three are asked for, and five when five are.
    const std::vector<Case> cases = {
        {"a line with 3 decimals", 1, 3, 0, {DxfRec(11, 0, 0), DxfRec(10, 10, 0)},
         DxfLine("0", "0.000", "0.000", "10.000", "0.000")},
        {"a full clockwise turn", 1, 3, 0, {DxfRec(11, 5, 0), DxfRec(13, 5, 0, -2 * kDxfTestPi)},
         DxfArc("0.0000", "0.0000", "5.0000", "-360.0000", "0.0000")},
        {"300 degrees on by 120", 1, 3, 0, {DxfRec(11, 0, 0), DxfRec(13, 2, 300 * kDxfTestPi / 180, 120 * kDxfTestPi / 180)},
         DxfArc("-1.0000", "1.7321", "2.0000", "-60.0000", "60.0000")},
        {"arc values with 5 decimals", 1, 5, 0, {DxfRec(11, 5, 0), DxfRec(13, 5, 0, kDxfTestPi / 2)},
         DxfArc("0.00000", "0.00000", "5.00000", "0.00000", "90.00000")},
        {"a polyline of four vertices", 2, 3, 0,
         {DxfRec(11, 0, 0), DxfRec(10, 10, 0, -1), DxfRec(10, 10, 10, -1), DxfRec(12, 0, 10, -1.25f)},
         kDxfPolylineHead + DxfVertex("0.000", "0.000", "0.0") + DxfVertex("10.000", "0.000", "-1.000") +
             DxfVertex("10.000", "10.000", "-1.000") + DxfVertex("0.000", "10.000", "-1.250") + kDxfSeqEnd},
        {"two polylines, the arc left out", 2, 3, 0,
         {DxfRec(11, 0, 0), DxfRec(10, 1, 0), DxfRec(11, 5, 5), DxfRec(13, 1, 0, 1), DxfRec(10, 6, 5)},
         kDxfPolylineHead + DxfVertex("0.000", "0.000", "0.0") + DxfVertex("1.000", "0.000", "0.000") + kDxfSeqEnd +
             kDxfPolylineHead + DxfVertex("5.000", "5.000", "0.0") + DxfVertex("6.000", "5.000", "0.000") + kDxfSeqEnd},
        {"station 3 from a path header", 1, 3, 0, {DxfRec(157, 0, 0, 3), DxfRec(11, 0, 0), DxfRec(10, 1, 0)},
         DxfLine("3", "0.000", "0.000", "1.000", "0.000")},
        {"layer switch", 1, 3, 0, {DxfRec(128, 12, 0), DxfRec(11, 0, 0), DxfRec(10, 1, 0)},
         DxfLine("12", "0.000", "0.000", "1.000", "0.000")},
        {"mode 3 starts on layer 1", 3, 3, 5, {DxfRec(11, 0, 0), DxfRec(10, 1, 0)},
         DxfLine("1", "0.000", "0.000", "1.000", "0.000")},
        {"mode 1 starts on the current layer", 1, 3, 5, {DxfRec(11, 0, 0), DxfRec(10, 1, 0)},
         DxfLine("5", "0.000", "0.000", "1.000", "0.000")},
        {"the arc's end point draws no line", 1, 3, 0,
         {DxfRec(11, 2, 0), DxfRec(13, 2, 0, kDxfTestPi / 2), DxfRec(10, 0.0004f, 2), DxfRec(10, 0.0004f, 5)},
         DxfArc("0.0000", "0.0000", "2.0000", "0.0000", "90.0000") + DxfLine("0", "0.000", "2.000", "0.000", "5.000")},
        {"a point farther than 0.001 after an arc is joined", 1, 3, 0,
         {DxfRec(11, 2, 0), DxfRec(13, 2, 0, kDxfTestPi / 2), DxfRec(10, 0.003f, 2)},
         DxfArc("0.0000", "0.0000", "2.0000", "0.0000", "90.0000") + DxfLine("0", "0.000", "2.000", "0.003", "2.000")},
        {"other modes write the frame only", 7, 3, 0, {DxfRec(11, 0, 0), DxfRec(10, 1, 0)}, ""},
        // Bad records of a damaged job.
        {"no number is skipped", 1, 3, 0,
         {DxfRec(11, 0, 0), DxfRec(10, kDxfTestNaN, 0), DxfRec(13, 1, 0, kDxfTestNaN), DxfRec(10, 1, 0)},
         DxfLine("0", "0.000", "0.000", "1.000", "0.000"), 2},
        {"radius 0 and sweep 0 draw nothing and keep the point", 1, 3, 0,
         {DxfRec(11, 1, 1), DxfRec(13, 0, 0, 1), DxfRec(13, 1, 0, 0), DxfRec(10, 2, 1)},
         DxfLine("0", "1.000", "1.000", "2.000", "1.000")},
        {"layers beyond 16 bits are clamped", 1, 3, 0,
         {DxfRec(128, 40000, 0), DxfRec(11, 0, 0), DxfRec(10, 1, 0), DxfRec(157, 0, 0, -1e9f), DxfRec(10, 2, 0)},
         DxfLine("32767", "0.000", "0.000", "1.000", "0.000") + DxfLine("-32768", "1.000", "0.000", "2.000", "0.000")},
        {"a coordinate of 1e15 is refused, not cut", 1, 8, 0,
         {DxfRec(11, 0, 0), DxfRec(10, 1e15f, 0), DxfRec(10, 1, 0)},
         DxfLine("0", "0.00000000", "0.00000000", "1.00000000", "0.00000000"), 1},
        {"a polyline line before any move starts at the current point", 2, 3, 0, {DxfRec(10, 1, 0)},
         kDxfPolylineHead + DxfVertex("0.000", "0.000", "0.0") + DxfVertex("1.000", "0.000", "0.000") + kDxfSeqEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for every case, since the layer of records before the first switch depends on it in
        // mode 1: with 5 here the line lands on layer 5, while mode 3 starts on layer 1
        // regardless.
        CurrentLayer = c.currentLayer;
        PutJob(c.job);
        ASSERT_TRUE(WriteDxfFile("VekAR1.TMP", "OUT.DXF", c.decimals, 1.0, c.mode));
        // The whole file is compared, so an extra entity, a wrong line end or a changed order
        // fails as surely as a wrong digit.
        EXPECT_EQ(ReadAll(RunPath("OUT.DXF")), kDxfHead + c.entities + kDxfTail);
        EXPECT_EQ(LastDxfSkippedRecords(), c.skipped);
    }
}

// More than one buffer and more than one block of records: the bytes are
// those of the lines, in order, with nothing lost at the seams.
TEST_F(DxfExportTest, LongJobsGoThroughWhole) {
    // One move and 12001 points make 12002 records and about 878 000 bytes of entities. The x
    // values are whole numbers far below 2^24, so f32 holds them exactly and the expected text can
    // be made from the integer, for example "12000.000" to "12001.000" for the last line.
    std::vector<TVectorRecord> job = {DxfRec(11, 0, 0)};
    std::string want;
    for (int k = 1; k <= 12001; ++k) {
        job.push_back(DxfRec(10, f32(k), 0));
        want += DxfLine("0", (std::to_string(k - 1) + ".000").c_str(), "0.000", (std::to_string(k) + ".000").c_str(),
                        "0.000");
    }
    PutJob(job);
    ASSERT_TRUE(WriteDxfFile("VekAR1.TMP", "LONG.DXF", 3, 1.0, 1));
    EXPECT_EQ(ReadAll(RunPath("LONG.DXF")), kDxfHead + want + kDxfTail);
}

// Esc, a job that cannot be opened and a failed write keep the old file and
// say why; no second file is left behind.
TEST_F(DxfExportTest, OldFileKeptUnlessComplete) {
    struct Case {
        const char* what;
        bool esc, missingJob, writeFails;
        // Esc and a job that cannot be opened set 1, a failed write leaves 0 and reports through
        // its box. The false return is therefore the only sign common to all three cases.
        i32 camError;
        std::string box;  // the one box's text; empty: no box
    };
    const std::vector<Case> cases = {
        {"Esc", true, false, false, 1, ""},
        {"no job", false, true, false, 1, "File-Error"},
        {"disk full", false, false, true, 0, MessageText(8, -kMessageTextLength)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("USER.DXF"), "OLD DRAWING");
        // The job of the case before is still in the run directory, and without this the "no job"
        // case would find it and succeed.
        std::remove(RunPath("VekAR1.TMP").c_str());
        if (!c.missingJob) PutJob(test::DxfFixtureJob());
        // The unary plus turns each lambda into a plain function pointer. Two lambdas have
        // different types, and the conditional operator could not choose between them otherwise.
        DxfEscPressed = c.esc ? +[] { return true; } : +[] { return false; };
        // The fault is tied to the ".part" name because the new drawing is written there first;
        // USER.DXF itself is not touched until that file is complete.
        if (c.writeFails) faults::FailOperation("USER.DXF.part", 1, ENOSPC, faults::Op::Write, 1000);
        CamError = 0;
        // Made anew for each case, so the count below covers the boxes of this export alone.
        test::BoxRecorder boxes;
        EXPECT_FALSE(WriteDxfFile("VekAR1.TMP", "USER.DXF", 3, 1.0, 1));
        EXPECT_EQ(CamError, c.camError);
        ASSERT_EQ(boxes.Texts().size(), c.box.empty() ? 0u : 1u);
        if (!c.box.empty()) {
            EXPECT_NE(boxes.Texts()[0].find(c.box), std::string::npos) << boxes.Texts()[0];
        }
        EXPECT_EQ(ReadAll(RunPath("USER.DXF")), "OLD DRAWING");
        EXPECT_FALSE(Exists(RunPath("USER.DXF.part")));
        faults::ClearFaults();
    }
}

// The tolerance applies to each axis by itself, not to the distance. A NaN coordinate compares
// false and so counts as not near.
bool DxfNear(double ax, double ay, double bx, double by, double tol) {
    return std::fabs(ax - bx) <= tol && std::fabs(ay - by) <= tol;
}

// The job's points (of lines, moves and arc ends) as the drawing holds them.
std::vector<std::array<double, 2>> DxfJobPoints(const std::vector<TVectorRecord>& job) {
    // Arc records and layer switches are left out because their x and y are no position: they hold
    // a radius and start angle, or a layer number. The end of an arc still gets in through the
    // point record that follows it in the fixture.
    std::vector<std::array<double, 2>> pts;
    for (const TVectorRecord& r : job)
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) pts.push_back({r.x, r.y});
    return pts;
}

bool DxfOnJob(const std::vector<std::array<double, 2>>& pts, double x, double y, double tol) {
    for (const auto& p : pts)
        if (DxfNear(p[0], p[1], x, y, tol)) return true;
    return false;
}

// ezdxf reads the LINE/ARC file, its audit finds nothing, and every entity
// lies on the job: lines and the explicit arcs end on its points, the
// fitted circle's arcs lie on the circle; the layer names are the numbers.
TEST_F(DxfExportTest, EzdxfReadsLinesAndArcs) {
    const std::vector<TVectorRecord> job = test::DxfFixtureJob();
    const auto pts = DxfJobPoints(job);
    // With the real fitting in place, the stored tolerance alone decides between the two passes:
    // at 0 the circle stays 72 lines, at 0.01 it becomes arcs.
    ExchangeServices.reduceAndFitArcs = ReduceAndFitArcs;
    for (f32 tolerance : {0.0f, 0.01f}) {
        SCOPED_TRACE(tolerance);
        test::SetDxfArcTolerance(tolerance);
        PutJob(job);
        // Three decimals round a coordinate by at most 0.0005, which leaves the 0.001 allowed
        // below enough room for the rounding but not for a wrong point.
        ASSERT_TRUE(WriteDxfFile("VekAR1.TMP", "JOB.DXF", 3, 1.0, 1));
        const test::DxfSeen seen = test::ReadDxfWithEzdxf(RunPath("JOB.DXF"));
        ASSERT_TRUE(seen.read) << seen.failure;
        EXPECT_EQ(seen.auditErrors, 0);
        EXPECT_EQ(seen.auditFixes, 0);
        EXPECT_TRUE(seen.polylines.empty());
        EXPECT_TRUE(seen.others.empty());
        std::set<std::string> layers;
        for (const auto& l : seen.lines) {
            layers.insert(l.layer);
            EXPECT_TRUE(DxfOnJob(pts, l.x1, l.y1, 1e-3)) << l.x1 << " " << l.y1;
            EXPECT_TRUE(DxfOnJob(pts, l.x2, l.y2, 1e-3)) << l.x2 << " " << l.y2;
        }
        // The rectangle's four sides and the 3D path's two, as lines.
        for (const auto& side : std::vector<std::array<double, 4>>{
                 {0, 0, 40, 0}, {40, 0, 40, 20}, {40, 20, 0, 20}, {0, 20, 0, 0}, {70, 50, 80, 50}, {80, 50, 80, 60}}) {
            bool found = false;
            // The direction counts too: a side drawn from its end to its start does not match.
            for (const auto& l : seen.lines)
                found = found || (DxfNear(l.x1, l.y1, side[0], side[1], 1e-3) && DxfNear(l.x2, l.y2, side[2], side[3], 1e-3));
            EXPECT_TRUE(found) << side[0] << "," << side[1] << " - " << side[2] << "," << side[3];
        }
        int circleArcs = 0;
        double circleSweep = 0;
        for (const auto& a : seen.arcs) {
            layers.insert(a.layer);
            // Told apart by its centre, with 0.02 allowed because a fitted centre is only as good
            // as the fit. The continue keeps these arcs from the checks below, which hold for the
            // explicit arcs on layer 1.
            if (DxfNear(a.cx, a.cy, 20, 60, 0.02)) {
                ++circleArcs;
                EXPECT_NEAR(a.r, 15, 0.02);
                EXPECT_EQ(a.layer, "2");
                // The fit may split the circle into several arcs, so their sweeps are added up and
                // only the sum has to come to a full turn.
                circleSweep += a.end - a.start;
                continue;
            }
            EXPECT_TRUE(DxfOnJob(pts, a.sx, a.sy, 1e-3)) << a.sx << " " << a.sy;
            EXPECT_TRUE(DxfOnJob(pts, a.ex, a.ey, 1e-3)) << a.ex << " " << a.ey;
            EXPECT_EQ(a.layer, "1");
        }
        // Both explicit arcs: about (50, 10) from 0 to 180 degrees, and the
        // clockwise one about (90, 10) as the anticlockwise -90 to 0.
        int explicitArcs = 0;
        for (const auto& a : seen.arcs) {
            if (DxfNear(a.cx, a.cy, 50, 10, 1e-3)) {
                ++explicitArcs;
                EXPECT_NEAR(a.start, 0, 1e-3);
                EXPECT_NEAR(a.end, 180, 1e-3);
            }
            if (DxfNear(a.cx, a.cy, 90, 10, 1e-3)) {
                ++explicitArcs;
                EXPECT_NEAR(a.start, -90, 1e-3);
                EXPECT_NEAR(a.end, 0, 1e-3);
            }
        }
        EXPECT_EQ(explicitArcs, 2);
        if (tolerance > 0) {
            EXPECT_GE(circleArcs, 1);
            EXPECT_NEAR(circleSweep, 360, 1.0);
        } else {
            EXPECT_EQ(circleArcs, 0);
            // 72 chords of the circle, four sides of the rectangle and two pieces of the 3D path.
            EXPECT_GE(seen.lines.size(), 72u + 6u);
        }
        // Layer 0, where the export starts, must not appear, since the job switches to layer 1
        // before its first contour.
        EXPECT_EQ(layers, (std::set<std::string>{"1", "2"}));
    }
}

// The POLYLINE file: one polyline a contour, kept as written (a 2D polyline
// whose vertices carry the depth as z), each vertex the job's point.
TEST_F(DxfExportTest, EzdxfReadsPolylinesWithDepths) {
    const std::vector<TVectorRecord> job = test::DxfFixtureJob();
    PutJob(job);
    ASSERT_TRUE(WriteDxfFile("VekAR1.TMP", "POLY.DXF", 4, 1.0, 2));
    const test::DxfSeen seen = test::ReadDxfWithEzdxf(RunPath("POLY.DXF"));
    ASSERT_TRUE(seen.read) << seen.failure;
    EXPECT_EQ(seen.auditErrors, 0);
    EXPECT_EQ(seen.auditFixes, 0);
    EXPECT_TRUE(seen.lines.empty());
    EXPECT_TRUE(seen.arcs.empty());
    // The contours of the job: each move and the points after it, the move
    // at depth 0 and each point at its own value.
    // Arcs are left out: a point after one joins the move before it.
    std::vector<std::vector<std::array<double, 3>>> want;
    std::string layer = "0";
    std::vector<std::string> wantLayers;
    TVectorRecord move{};
    bool open = false;
    for (const TVectorRecord& r : job) {
        if (r.kind == 128) layer = std::to_string(int(r.x));
        if (r.kind == 11) {
            move = r;
            open = false;
        }
        if (r.kind != 10 && r.kind != 12) continue;
        // A contour opens at its first point and not at the move, so a move with nothing after it
        // asks for no polyline. The layer is noted at the same moment.
        if (!open) {
            want.push_back({{move.x, move.y, 0}});
            wantLayers.push_back(layer);
            open = true;
        }
        // For the second arc the move (100, 10) and the end point (90, 0) become neighbours, a
        // straight piece in place of the quarter turn.
        want.back().push_back({r.x, r.y, r.value});
    }
    ASSERT_EQ(seen.polylines.size(), want.size());
    for (std::size_t p = 0; p < want.size(); ++p) {
        EXPECT_EQ(seen.polylines[p].layer, wantLayers[p]);
        ASSERT_EQ(seen.polylines[p].vertices.size(), want[p].size()) << p;
        for (std::size_t v = 0; v < want[p].size(); ++v)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(seen.polylines[p].vertices[v][std::size_t(k)], want[p][v][std::size_t(k)], 1e-4);
    }
}

// The stored settings: decimals and mode from the export settings, a
// damaged decimals byte kept to the dialog's range.
TEST_F(DxfExportTest, StoredSettingsDecide) {
    PutJob({DxfRec(11, 0, 0), DxfRec(10, 1.5f, 0, -2)});
    std::array<u8, 560> rec{};
    // Read first and changed in two bytes only, so the other settings of the record keep their
    // defaults when it is written back.
    ReadParamRecord(21, rec.data(), 560);
    // Byte 281 holds the decimals and byte 282 the mode; 5 and 2 must show as a polyline vertex
    // with five decimals and its depth.
    rec[281] = 5;
    rec[282] = 2;
    WriteParamRecord(21, rec.data(), 560);
    ASSERT_TRUE(ExportDxfWithSettings("VekAR1.TMP", "S.DXF"));
    EXPECT_NE(ReadAll(RunPath("S.DXF")).find(DxfVertex("1.50000", "0.00000", "-2.00000")), std::string::npos);
    // Out of range on purpose: 200 is brought down to 8, seen in the eight decimals of the line
    // expected below.
    rec[281] = 200;
    rec[282] = 1;
    WriteParamRecord(21, rec.data(), 560);
    ASSERT_TRUE(ExportDxfWithSettings("VekAR1.TMP", "S.DXF"));
    EXPECT_EQ(ReadAll(RunPath("S.DXF")), kDxfHead + DxfLine("0", "0.00000000", "0.00000000", "1.50000000", "0.00000000") + kDxfTail);
}

}  // namespace
}  // namespace quor
