// Clearing with lines: the boundary that closes the area, the contours of a
// file replaced by their clearing lines, lines appended elsewhere, and the
// failures that must leave the caller's file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CorrOracle.h"
#include "cycles/VectorFileTest.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/LineClearing.h"

namespace quor::test {
namespace {

class LineClearingTest : public VectorFileTest {
protected:
    void TearDown() override {
        KernelSignals = TKernelSignals{};
        VectorFileTest::TearDown();
    }
    void ExpectNoWorkFiles() {
        EXPECT_FALSE(Exists(RunPath("VekQ2R0.Q2R")));
        EXPECT_FALSE(Exists(RunPath("VekQ2R1.Q2R")));
        EXPECT_FALSE(Exists(RunPath("HELP.TMP")));
    }
};

TExtent2D Bounds(f32 x0, f32 y0, f32 x1, f32 y1) {
    TExtent2D e;
    InitExtent2D(e);
    e.min.x = x0, e.min.y = y0, e.max.x = x1, e.max.y = y1;
    return e;
}

double Area(const Records& recs, std::size_t from) {
    Loop l;
    for (std::size_t i = from; i < recs.size(); ++i) l.push_back({recs[i].x, recs[i].y});
    return SignedArea(l);
}

std::vector<std::pair<f64, f64>> gPen;
void PenTo(f64 x, f64 y) { gPen.push_back({x, y}); }

// The rectangle: five records, counter-clockwise for flag 0 (y up),
// clockwise for 1; the boundary file: as it is, or reversed for flag 0.
TEST_F(LineClearingTest, AppendBoundary) {
    const Records square = RingsToRecords({Rect(0, 0, 10, 10)});
    for (u8 cw : {u8(0), u8(1)}) {
        SCOPED_TRACE(int(cw));
        Write("C.TMP", square);
        gPen.clear();
        SetCorrectionPenHooks(PenTo, PenTo);
        AppendBoundary("C.TMP", "S.TMP", "", Bounds(-5, -4, 20, 30), cw, 3);
        EXPECT_EQ(CorrIoState, 0);
        const Records r = Read("C.TMP");
        ASSERT_EQ(r.size(), square.size() + 5);
        EXPECT_EQ(r[square.size()].kind, 11);
        EXPECT_EQ(f32(r[square.size()].x), -5.0f);
        EXPECT_EQ(f32(r[square.size()].y), -4.0f);
        EXPECT_EQ(f32(r.back().x), -5.0f);
        EXPECT_EQ(f32(r.back().y), -4.0f);
        for (std::size_t i = square.size() + 1; i < r.size(); ++i) EXPECT_EQ(r[i].kind, 10);
        const double a = Area(r, square.size());
        EXPECT_EQ(a, cw ? -25.0 * 34.0 : 25.0 * 34.0);
        EXPECT_EQ(gPen.size(), 5u);
    }
    const Records boundary = RingsToRecords({Rect(-1, -1, 11, 11)});
    Write("B.TMP", boundary);
    for (u8 cw : {u8(0), u8(1)}) {
        SCOPED_TRACE(int(cw));
        Write("C.TMP", square);
        AppendBoundary("C.TMP", "S.TMP", "B.TMP", Bounds(0, 0, 0, 0), cw, -1);
        EXPECT_EQ(CorrIoState, 0);
        const Records r = Read("C.TMP");
        ASSERT_EQ(r.size(), square.size() + boundary.size());
        EXPECT_EQ(Area(r, square.size()), cw ? 144.0 : -144.0);
    }
    // Failures append nothing.
    Write("C.TMP", square);
    AppendBoundary("C.TMP", "S.TMP", "NONE.TMP", Bounds(0, 0, 1, 1), 0, -1);
    EXPECT_EQ(CorrIoState, 1001);
    EXPECT_EQ(Read("C.TMP").size(), square.size());
    AppendBoundary("NOFILE.TMP", "S.TMP", "", Bounds(0, 0, 1, 1), 0, -1);
    EXPECT_EQ(CorrIoState, 1001);
    EXPECT_FALSE(Exists(RunPath("NOFILE.TMP")));
}

// The square's contours become one linked zig-zag a quarter spacing
// inside; the work files are gone afterwards.
TEST_F(LineClearingTest, ContoursBecomeTheirLines) {
    Write("P.TMP", RingsToRecords({Rect(0, 0, 10, 10)}));
    CamError = 0;
    LineClearContours("P.TMP", "", 1, 1.0f, 0.0f, Bounds(0, 0, 0, 0), -1);
    EXPECT_EQ(CamError, 0);
    const Records r = Read("P.TMP");
    ASSERT_GE(r.size(), 20u);
    EXPECT_EQ(r[0].kind, 11);
    for (std::size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].kind, 10);
    for (const TVectorRecord& q : r) {
        EXPECT_GE(f32(q.x), 0.25f - 1e-5f);
        EXPECT_LE(f32(q.x), 9.75f + 1e-5f);
        EXPECT_GT(f32(q.y), 0.0f);
        EXPECT_LT(f32(q.y), 10.0f);
        EXPECT_EQ(f32(q.value), 0.0f);
    }
    ExpectNoWorkFiles();

    // Between the bounds and an island: no line enters the island.
    Write("P.TMP", RingsToRecords({Rect(4, 4, 6, 6)}));
    LineClearContours("P.TMP", "", 0, 0.5f, 0.0f, Bounds(0, 0, 10, 10), -1);
    EXPECT_EQ(CamError, 0);
    const Records around = Read("P.TMP");
    EXPECT_GT(around.size(), 40u);
    for (std::size_t i = 0; i + 1 < around.size(); ++i) {
        if (around[i + 1].kind != 10 || around[i].y != around[i + 1].y) continue;
        const f32 y = around[i].y, lo = std::min(f32(around[i].x), f32(around[i + 1].x)),
                  hi = std::max(f32(around[i].x), f32(around[i + 1].x));
        if (y > 4.0f && y < 6.0f) {
            EXPECT_TRUE(hi <= 4.0f || lo >= 6.0f) << y << ": " << lo << " .. " << hi;
        }
    }
}

// The boundary follows the lines only when the angle is above 0.01.
TEST_F(LineClearingTest, BoundaryAfterTurnedLines) {
    const Records boundary = RingsToRecords({Rect(-2, -2, 12, 12)});
    Write("B.TMP", boundary);
    for (f32 angle : {0.0f, 0.5f}) {
        SCOPED_TRACE(angle);
        Write("P.TMP", RingsToRecords({Rect(0, 0, 10, 10)}));
        CamError = 0;
        LineClearContours("P.TMP", "B.TMP", 1, 1.0f, angle, Bounds(0, 0, 0, 0), -1);
        EXPECT_EQ(CamError, 0);
        const Records r = Read("P.TMP");
        ASSERT_GT(r.size(), boundary.size());
        bool tail = true;
        for (std::size_t i = 0; i < boundary.size(); ++i) {
            const TVectorRecord& q = r[r.size() - boundary.size() + i];
            tail = tail && q.kind == boundary[i].kind && q.x == boundary[i].x && q.y == boundary[i].y;
        }
        EXPECT_EQ(tail, angle > 0.01f);
    }
}

// Small files, refused spacings, Esc and file failures: the caller's file
// stays as it was, the failure is in CamError.
TEST_F(LineClearingTest, FailuresKeepTheContours) {
    const Records three{MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 0, 0)};
    Write("P.TMP", three);
    CamError = 0;
    LineClearContours("P.TMP", "", 1, 1.0f, 0.0f, Bounds(0, 0, 0, 0), -1);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(Read("P.TMP").size(), 3u);
    ExpectNoWorkFiles();

    const Records square = RingsToRecords({Rect(0, 0, 10, 10)});
    Write("P.TMP", square);
    const std::string before = ReadAll(RunPath("P.TMP"));
    struct Case {
        const char* name;
        f32 spacing;
        const char* file;
        faults::Op op;
        bool esc;
        i32 camError;
    };
    const Case cases[] = {
        {"spacing 0", 0.0f, "", faults::Op::Any, false, 42},
        {"spacing negative", -0.5f, "", faults::Op::Any, false, 42},
        {"spacing not a number", std::numeric_limits<f32>::quiet_NaN(), "", faults::Op::Any, false, 42},
        {"Esc", 1.0f, "", faults::Op::Any, true, 1},
        {"the file cannot be read", 1.0f, "P.TMP", faults::Op::Read, false, 1011},
        {"the hatch input cannot be written", 1.0f, "VekQ2R0.Q2R.part", faults::Op::Write, false, 1011},
        {"the lines cannot be written", 1.0f, "VekQ2R1.Q2R", faults::Op::Write, false, 1011},
        {"the lines cannot be read back", 1.0f, "VekQ2R1.Q2R", faults::Op::Read, false, 1011},
        {"the file cannot be rewritten", 1.0f, "P.TMP.part", faults::Op::Write, false, 1011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.file) faults::FailOperation(c.file, 1, EIO, c.op);
        if (c.esc) KernelSignals.escPressed = [] { return true; };
        CamError = 0;
        LineClearContours("P.TMP", "", 1, c.spacing, 0.0f, Bounds(0, 0, 0, 0), -1);
        faults::ClearFaults();
        KernelSignals = TKernelSignals{};
        EXPECT_EQ(CamError, c.camError);
        EXPECT_EQ(ReadAll(RunPath("P.TMP")), before);
        ExpectNoWorkFiles();
        EXPECT_FALSE(Exists(RunPath("P.TMP.part")));
    }
}

// Lines appended to another file, every one towards +x; the input stays.
TEST_F(LineClearingTest, LinesIntoAnotherFile) {
    const Records square = RingsToRecords({Rect(0, 0, 10, 10)});
    Write("P.TMP", square);
    const Records head{MakeRecord(11, 50, 50), MakeRecord(10, 60, 50)};
    Write("D.TMP", head);
    CamError = 0;
    LineClearInBoundary("P.TMP", "D.TMP", "", 1, 1.0f, 0.0f, Bounds(0, 0, 0, 0), -1);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(Read("P.TMP").size(), square.size());
    const Records d = Read("D.TMP");
    ASSERT_EQ(d.size(), head.size() + 2 * 11);
    for (std::size_t i = head.size(); i < d.size(); i += 2) {
        EXPECT_EQ(d[i].kind, 11);
        EXPECT_EQ(d[i + 1].kind, 10);
        EXPECT_LT(f32(d[i].x), f32(d[i + 1].x));
        EXPECT_EQ(f32(d[i].x), 0.25f);
    }
    ExpectNoWorkFiles();
    LineClearInBoundary("P.TMP", "NONE.TMP", "", 1, 1.0f, 0.0f, Bounds(0, 0, 0, 0), -1);
    EXPECT_EQ(CamError, 1001);
    EXPECT_FALSE(Exists(RunPath("NONE.TMP")));
}

// The contour-parallel passes close the area with AppendBoundary; a
// boundary that cannot be appended stops them with its file error.
TEST_F(LineClearingTest, PassesCarryABoundaryFailure) {
    Write("POCKET.TMP", RingsToRecords({Rect(0, 0, 10, 10)}));
    WriteAll(RunPath("RINGS.TMP"), "");
    TPathParams p;
    std::memset(&p, 0, sizeof p);
    p.A2 = 20.0f;
    p.GL = 1;  // the pocket runs the other way round: the boundary is added
    p.PN = 6;
    CamError = 0;
    OffsetUntilEmpty("POCKET.TMP", "RINGS.TMP", "NONE.TMP", p, 1.05f, 1.0f, 1.0f, 0, Bounds(-5, -5, 15, 15), -1);
    EXPECT_EQ(CamError, 1001);
    EXPECT_EQ(ReadAll(RunPath("RINGS.TMP")), "");
}

}  // namespace
}  // namespace quor::test
