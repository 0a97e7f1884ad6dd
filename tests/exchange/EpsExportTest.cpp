// The EPS export: the paths as written for the edge cases, the header byte
// for byte, long contours cut into paths of 1001 segments, Esc and a failed
// write, and ghostscript reading what was written: the operands it sees are
// the job's points in PostScript points, the drawn page lies inside the
// bounding box and its dark pixels lie on the job's lines and cover them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "EpsSupport.h"
#include "exchange/EpsExport.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::EpsRec;

constexpr double kEpsTestPt = 72.0 / 25.4;

const char* const kEpsHeader =
    "%!PS-Adobe-2.0\r\n%%Creator: Adobe Illustrator compatible\r\n"
    "%%Title:         Tekvol  EPS-Export aus TM1\r\n"
    "%%BoundingBox:   0.000 0.000 28.346 28.346\r\n%%CreationDate:  0\r\n%%DocumentFonts: 0\r\n"
    "%%ColorUsage:    0\r\n%%TileBox:       0.000 0.000 28.346 28.346\r\n%%EndComments\r\n"
    "%%BeginProlog\r\n/Adobe_Streamline_1.0 16 dict def\r\nAdobe_Streamline_1.0 begin\r\n"
    "/u {} def /U {} def /K {setcmykcolor} bind def /w {setlinewidth} bind def\r\n"
    "/m {moveto} bind def /L {lineto} bind def /c {curveto} bind def\r\n"
    "/s {closepath stroke} bind def /S {stroke} bind def\r\n"
    "/b {closepath gsave fill grestore stroke} bind def /B {gsave fill grestore stroke} bind def\r\n"
    "/_E {pop} bind def\r\nend\r\nAdobe_Streamline_1.0 begin Adobe_Streamline_1.0 begin\r\n"
    "%%BeginProcSets:\r\n/Adobe_Streamline_1.0\r\nend\r\n%%EndProcSet\r\n%%EndProlog\r\n%%BeginSetup\r\n"
    "%%EndSetup\r\n";
const char* const kEpsOpening = "u\r\n0.000 0.000 0.000 1.000 K\r\n0.215 w\r\n";
const char* const kEpsTrailer = "U\r\n%%Trailer\r\n_E end\r\nshowpage\r\n%%EOF\r\n";

std::vector<TVectorRecord> EpsSquare() {
    return {EpsRec(11, 0, 0), EpsRec(10, 10, 0), EpsRec(10, 10, 10), EpsRec(10, 0, 10), EpsRec(10, 0, 0)};
}

class EpsExportTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        EpsEscPressed = [] { return false; };
        CamError = 0;
    }
    void TearDown() override {
        EpsEscPressed = KernelEscPressed;
        faults::ClearFaults();
        CamError = 0;
        RunDirTest::TearDown();
    }
    void PutJob(const std::vector<TVectorRecord>& recs) { WriteAll(RunPath("VekAR1.TMP"), test::EpsRecordBytes(recs)); }
    // The lines between the opening and the trailer.
    std::string Body(const std::string& file) {
        const std::size_t from = file.find(kEpsOpening), to = file.rfind(kEpsTrailer);
        if (from == std::string::npos || to == std::string::npos || to < from) return "<no frame>\n" + file;
        const std::size_t start = from + std::string(kEpsOpening).size();
        return file.substr(start, to - start);
    }
};

TEST_F(EpsExportTest, PathsAsWritten) {
    struct Case {
        const char* what;
        int variant;
        std::vector<TVectorRecord> job;
        std::string body;
    };
    const std::string square =
        "0.000 0.000 m\r\n28.346 0.000 L\r\n28.346 28.346 L\r\n0.000 28.346 L\r\n0.000 0.000 L\r\n";
    const std::string open = "0.000 0.000 m\r\n28.346 0.000 L\r\n28.346 28.346 L\r\n";
    const std::vector<TVectorRecord> polyline = {EpsRec(11, 0, 0), EpsRec(10, 10, 0), EpsRec(12, 10, 10)};
    const std::vector<Case> cases = {
        {"a square strokes closed", 1, EpsSquare(), square + "s\r\n"},
        {"a square fills closed", 2, EpsSquare(), square + "b\r\n"},
        {"a polyline strokes open", 1, polyline, open + "S\r\n"},
        {"a polyline fills open", 2, polyline, open + "B\r\n"},
        {"another variant paints nothing", 3, polyline, open},
        {"20000 mm is clamped", 1, {EpsRec(11, -20000, 0), EpsRec(10, 20000, 0)},
         "-32768.000 0.000 m\r\n32767.000 0.000 L\r\nS\r\n"},
        {"line widths from path headers", 1,
         {EpsRec(150, 0, 0.1f), EpsRec(11, 0, 0), EpsRec(10, 10, 0), EpsRec(150, 0, 0.01f)},
         "0.567 w\r\n0.000 0.000 m\r\n28.346 0.000 L\r\n0.215 w\r\nS\r\n"},
        {"arcs do not appear", 1, {EpsRec(11, 0, 0), EpsRec(13, 5, 0, 3.14159f), EpsRec(10, 10, 0)},
         "0.000 0.000 m\r\n28.346 0.000 L\r\nS\r\n"},
        {"Bezier records give a curve", 2,
         {EpsRec(11, 0, 0), EpsRec(14, 0, 10), EpsRec(15, 10, 10), EpsRec(16, 10, 0), EpsRec(10, 0, 0)},
         "0.000 0.000 m\r\n0.000 28.346 28.346 28.346 28.346 0.000 c\r\n0.000 0.000 L\r\nb\r\n"},
        {"two contours", 1, {EpsRec(11, 0, 0), EpsRec(10, 10, 0), EpsRec(11, 0, 10), EpsRec(10, 10, 10)},
         "0.000 0.000 m\r\n28.346 0.000 L\r\nS\r\n0.000 28.346 m\r\n28.346 28.346 L\r\nS\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutJob(c.job);
        ASSERT_TRUE(WriteEpsFile("VekAR1.TMP", "OUT.EPS", c.variant));
        EXPECT_EQ(Body(ReadAll(RunPath("OUT.EPS"))), c.body);
    }
    EXPECT_EQ(EpsNumber(10), "28.346");
    EXPECT_EQ(EpsNumber(20000), "32767.000");
}

TEST_F(EpsExportTest, WholeFileOfASquare) {
    PutJob(EpsSquare());
    ASSERT_TRUE(WriteEpsFile("VekAR1.TMP", "OUT.EPS", 1));
    EXPECT_EQ(ReadAll(RunPath("OUT.EPS")),
              std::string(kEpsHeader) + kEpsOpening +
                  "0.000 0.000 m\r\n28.346 0.000 L\r\n28.346 28.346 L\r\n0.000 28.346 L\r\n0.000 0.000 L\r\ns\r\n" +
                  kEpsTrailer);
}

// 2500 segments: paths of 1001, 1001 and 498 segments, each starting at
// the last point of the one before; ghostscript sees them so.
TEST_F(EpsExportTest, LongContourInThreePaths) {
    std::vector<TVectorRecord> job = {EpsRec(11, 0, 0)};
    for (int k = 1; k <= 2500; ++k) job.push_back(EpsRec(10, f32(k % 50), f32(k / 50)));
    PutJob(job);
    ASSERT_TRUE(WriteEpsFile("VekAR1.TMP", "LONG.EPS", 1));
    int code = 0;
    std::string err;
    const std::vector<test::EpsSeenOp> ops = test::EpsThroughGs(RunPath("LONG.EPS"), RunDir(), code, err);
    ASSERT_EQ(code, 0) << err;
    std::vector<int> segments;
    std::vector<std::string> paints;
    std::vector<double> lastPoint = {0, 0};
    for (const test::EpsSeenOp& o : ops) {
        if (o.op == "m") {
            ASSERT_EQ(o.v.size(), 2u);
            EXPECT_NEAR(o.v[0], lastPoint[0], 0.001);
            EXPECT_NEAR(o.v[1], lastPoint[1], 0.001);
            segments.push_back(0);
        } else if (o.op == "L") {
            ASSERT_FALSE(segments.empty());
            ++segments.back();
            lastPoint = o.v;
        } else {
            paints.push_back(o.op);
        }
    }
    EXPECT_EQ(segments, (std::vector<int>{1001, 1001, 498}));
    EXPECT_EQ(paints, (std::vector<std::string>{"S", "S", "S"}));
    EXPECT_NEAR(lastPoint[0], (2500 % 50) * kEpsTestPt, 0.001);
    EXPECT_NEAR(lastPoint[1], (2500 / 50) * kEpsTestPt, 0.001);
}

// An open contour of exactly 1001 segments is cut after its last segment;
// a move then follows: the cut path stays open (S), though its last point
// is where the cut placed the move point.
TEST_F(EpsExportTest, CutPathStaysOpenBeforeAMove) {
    std::vector<TVectorRecord> job = {EpsRec(11, 0, 0)};
    for (int k = 1; k <= 1001; ++k) job.push_back(EpsRec(10, f32(k % 50), f32(k / 50)));
    job.push_back(EpsRec(11, 0, 100));
    job.push_back(EpsRec(10, 10, 100));
    PutJob(job);
    ASSERT_TRUE(WriteEpsFile("VekAR1.TMP", "CUT.EPS", 1));
    const std::string body = Body(ReadAll(RunPath("CUT.EPS")));
    EXPECT_EQ(body.find("s\r\n"), std::string::npos);
    EXPECT_EQ(std::count(body.begin(), body.end(), 'S'), 2);
}

TEST_F(EpsExportTest, EmptyEscAndFailedWrite) {
    PutJob({});
    EXPECT_FALSE(WriteEpsFile("VekAR1.TMP", "NONE.EPS", 1));
    EXPECT_FALSE(Exists(RunPath("NONE.EPS")));

    // Esc after the first block, a write that fails on the first or a later
    // block, a close that fails: the export is not done, the file chosen
    // keeps what it held and nothing is left beside it.
    std::vector<TVectorRecord> job = {EpsRec(11, 0, 0)};
    for (int k = 1; k < 6000; ++k) job.push_back(EpsRec(10, f32(k % 7), f32(k % 3)));
    PutJob(job);
    const struct {
        const char* name;
        bool esc;
        faults::Op op;
        int k;  // the operation that fails, 0 none
    } cases[] = {
        {"Esc", true, faults::Op::Any, 0},
        {"first write fails", false, faults::Op::Write, 1},
        {"a later write fails", false, faults::Op::Write, 4},
        {"the close fails", false, faults::Op::Close, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("OLD.EPS"), "%!PS earlier\n");
        EpsEscPressed = c.esc ? +[] { return true; } : +[] { return false; };
        if (c.k > 0) faults::FailOperation("OLD.EPS.part", c.k, c.op == faults::Op::Close ? EIO : ENOSPC, c.op, 1000);
        test::BoxRecorder boxes;
        EXPECT_FALSE(WriteEpsFile("VekAR1.TMP", "OLD.EPS", 1));
        faults::ClearFaults();
        if (c.esc) {
            EXPECT_TRUE(boxes.Texts().empty());
        } else {
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_NE(boxes.Texts()[0].find(MessageText(8, -kMessageTextLength)), std::string::npos);
        }
        EXPECT_EQ(ReadAll(RunPath("OLD.EPS")), "%!PS earlier\n");
        EXPECT_FALSE(Exists(RunPath("OLD.EPS.part")));
    }
    // Whole: the earlier file is replaced by all paths and the trailer.
    EpsEscPressed = [] { return false; };
    EXPECT_TRUE(WriteEpsFile("VekAR1.TMP", "OLD.EPS", 1));
    const std::string whole = ReadAll(RunPath("OLD.EPS"));
    EXPECT_EQ(whole.substr(whole.size() - std::string(kEpsTrailer).size()), kEpsTrailer);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = whole.find(" L\r\n", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 5999u);
    EXPECT_FALSE(Exists(RunPath("OLD.EPS.part")));
}

// The job's segments sampled every 0.1 mm.
std::vector<std::array<double, 2>> EpsJobSamples(const std::vector<TVectorRecord>& job) {
    std::vector<std::array<double, 2>> pts;
    double x = 0, y = 0;
    for (const TVectorRecord& r : job) {
        if (r.kind == 10 || r.kind == 12) {
            const double len = std::hypot(r.x - x, r.y - y);
            const int n = std::max(1, int(len / 0.1));
            for (int k = 0; k <= n; ++k) pts.push_back({x + (r.x - x) * k / n, y + (r.y - y) * k / n});
        }
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) x = r.x, y = r.y;
    }
    return pts;
}

// The file alone, as a PostScript reader gets it: ghostscript's bbox device
// runs it (its own prolog defines the operators) and finds the drawing
// within 0.1 mm of the stated box, which is the drawing's extent and not
// the layout's extent records in front of the job; ps2pdf turns it into a
// PDF that mutool finds the strokes in.
TEST_F(EpsExportTest, PostScriptReadersOpenTheFileAlone) {
    PutJob({EpsRec(1, 0, 0), EpsRec(5, 300, 200), EpsRec(11, 10, 20), EpsRec(10, 40, 20), EpsRec(10, 40, 50),
            EpsRec(10, 10, 50), EpsRec(10, 10, 20), EpsRec(11, 15, 25), EpsRec(10, 30, 45)});
    ASSERT_TRUE(WriteEpsFile("VekAR1.TMP", "ALONE.EPS", 2));
    const std::string eps = ReadAll(RunPath("ALONE.EPS"));
    EXPECT_NE(eps.find("%%BoundingBox:   28.346 56.693 113.386 141.732\r\n"), std::string::npos) << eps;
    const test::ArgvResult box =
        test::RunArgv({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", RunPath("ALONE.EPS")});
    ASSERT_EQ(box.code, 0) << box.err;
    const std::size_t hr = box.err.find("%%HiResBoundingBox:");
    ASSERT_NE(hr, std::string::npos) << box.err;
    std::istringstream seen(box.err.substr(hr + 19));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    seen >> x0 >> y0 >> x1 >> y1;
    const double mm = 0.1 * kEpsTestPt;
    EXPECT_NEAR(x0, 10 * kEpsTestPt, mm);
    EXPECT_NEAR(y0, 20 * kEpsTestPt, mm);
    EXPECT_NEAR(x1, 40 * kEpsTestPt, mm);
    EXPECT_NEAR(y1, 50 * kEpsTestPt, mm);
    const test::ArgvResult pdf = test::RunArgv({"ps2pdf", "-dEPSCrop", RunPath("ALONE.EPS"), RunPath("alone.pdf")});
    ASSERT_EQ(pdf.code, 0) << pdf.err;
    const test::ArgvResult trace = test::RunArgv({"mutool", "trace", RunPath("alone.pdf"), "1"});
    ASSERT_EQ(trace.code, 0) << trace.err;
    EXPECT_NE(trace.out.find("stroke_path"), std::string::npos) << trace.out;
}

// A drawing of a rectangle, a triangle and a circle of chords through
// ghostscript: the operands are the job's points within 0.001 pt, the bbox
// device finds the ink inside the stated bounding box, and the page drawn
// at 2 pixels per mm has ink only near the job's lines and on all of them.
TEST_F(EpsExportTest, GhostscriptDrawsTheJob) {
    std::vector<TVectorRecord> job = {EpsRec(11, 5, 5),   EpsRec(10, 45, 5), EpsRec(10, 45, 25),
                                      EpsRec(10, 5, 25),  EpsRec(10, 5, 5),  EpsRec(11, 55, 5),
                                      EpsRec(10, 75, 5),  EpsRec(12, 65, 30)};
    job.push_back(EpsRec(11, 90, 15));
    for (int k = 1; k <= 72; ++k) {
        const double a = k * 2 * 3.14159265358979 / 72;
        job.push_back(EpsRec(10, f32(80 + 10 * std::cos(a)), f32(15 + 10 * std::sin(a))));
    }
    PutJob(job);
    ASSERT_TRUE(WriteEpsFile("VekAR1.TMP", "DRAW.EPS", 1));
    int code = 0;
    std::string err;
    const std::vector<test::EpsSeenOp> ops = test::EpsThroughGs(RunPath("DRAW.EPS"), RunDir(), code, err);
    ASSERT_EQ(code, 0) << err;
    std::size_t at = 0;
    for (const TVectorRecord& r : job) {
        while (at < ops.size() && ops[at].op != "m" && ops[at].op != "L") ++at;
        ASSERT_LT(at, ops.size());
        EXPECT_EQ(ops[at].op, r.kind == 11 ? "m" : "L");
        ASSERT_EQ(ops[at].v.size(), 2u);
        EXPECT_NEAR(ops[at].v[0], r.x * kEpsTestPt, 0.001);
        EXPECT_NEAR(ops[at].v[1], r.y * kEpsTestPt, 0.001);
        ++at;
    }

    // The stated box holds the ink (half the thinnest line width beyond it).
    const std::string eps = ReadAll(RunPath("DRAW.EPS"));
    const std::size_t b = eps.find("%%BoundingBox:");
    ASSERT_NE(b, std::string::npos);
    std::istringstream box(eps.substr(b + 14, eps.find('\r', b) - b - 14));
    double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    box >> bx0 >> by0 >> bx1 >> by1;
    const std::string drawProlog = test::EpsDrawProlog();
    WriteAll(RunPath("draw-prolog.ps"), drawProlog);
    WriteAll(RunPath("showpage.ps"), "showpage\n");
    const test::ArgvResult ink = test::RunArgv({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox",
                                                "--permit-file-read=" + RunDir(), RunPath("draw-prolog.ps"),
                                                RunPath("DRAW.EPS"), RunPath("showpage.ps")});
    ASSERT_EQ(ink.code, 0) << ink.err;
    const std::size_t hr = ink.err.find("%%HiResBoundingBox:");
    ASSERT_NE(hr, std::string::npos) << ink.err;
    std::istringstream seen(ink.err.substr(hr + 19));
    double ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    seen >> ix0 >> iy0 >> ix1 >> iy1;
    EXPECT_GE(ix0, bx0 - 0.5);
    EXPECT_GE(iy0, by0 - 0.5);
    EXPECT_LE(ix1, bx1 + 0.5);
    EXPECT_LE(iy1, by1 + 0.5);
    EXPECT_GT(ix1 - ix0, bx1 - bx0 - 1.0);

    // 2 pixels per mm on a page of 110 x 50 mm.
    const int dpi = int(std::lround(2 * 25.4));
    const test::ArgvResult drawn =
        test::EpsToPgm(RunPath("DRAW.EPS"), RunDir(), RunPath("draw.pgm"), int(110 * kEpsTestPt), int(50 * kEpsTestPt), dpi);
    ASSERT_EQ(drawn.code, 0) << drawn.err;
    const test::EpsGrey g = test::ReadPgm(ReadAll(RunPath("draw.pgm")));
    ASSERT_GT(g.width, 0);
    const double ppm = dpi / 25.4;
    const std::vector<std::array<double, 2>> samples = EpsJobSamples(job);
    auto nearJob = [&](int px, int py) {
        const double x = (px + 0.5) / ppm, y = (g.height - py - 0.5) / ppm;
        for (const auto& s : samples)
            if (std::fabs(s[0] - x) <= 1.5 && std::fabs(s[1] - y) <= 1.5) return true;
        return false;
    };
    int dark = 0, stray = 0;
    for (int py = 0; py < g.height; ++py)
        for (int px = 0; px < g.width; ++px)
            if (g.Dark(px, py)) {
                ++dark;
                if (!nearJob(px, py)) ++stray;
            }
    EXPECT_GT(dark, 300);
    EXPECT_EQ(stray, 0);
    int missed = 0;
    for (const auto& s : samples) {
        const int px = int(s[0] * ppm), py = g.height - 1 - int(s[1] * ppm);
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy)
            for (int dx = -2; dx <= 2 && !found; ++dx) found = g.Dark(px + dx, py + dy);
        if (!found) ++missed;
    }
    EXPECT_EQ(missed, 0);
}

}  // namespace
}  // namespace quor
