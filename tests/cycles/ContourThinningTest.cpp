// Thinned copies: the scale of each mode, the distance of the thinned
// contours from the source, the record limit and the pre-pass of oversize
// contours, open strokes, and failing reads and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ContourFixtures.h"
#include "cycles/ContourThinning.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/CorrFiles.h"
#include "VectorFileTest.h"

namespace quor::test {
namespace {

using ThinningTest = VectorFileTest;

double PointSegmentDistance(const TVectorRecord& p, const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

bool SameXY(const TVectorRecord& a, const TVectorRecord& b) { return a.x == b.x && a.y == b.y; }

// The thinned contour keeps source points in their order (a closing copy of
// the start aside): the largest distance of a dropped source point from the
// chord that replaced it. It bounds the Hausdorff distance of the two:
// every kept point lies on the source, and the source runs within that
// distance along each chord. Negative when the output is no such
// subsequence.
double ChordDistance(const Records& in, const Records& out) {
    std::vector<std::size_t> at;
    std::size_t j = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        while (j < in.size() && !SameXY(in[j], out[k])) ++j;
        if (j == in.size()) {
            // Only the last point may be the start again.
            if (k + 1 != out.size() || !SameXY(out[k], in[0])) return -1;
            j = in.size() - 1;
        }
        at.push_back(j);
    }
    double worst = 0;
    for (std::size_t k = 1; k < at.size(); ++k)
        for (std::size_t i = at[k - 1]; i <= at[k]; ++i)
            worst = std::max(worst, PointSegmentDistance(in[i], out[k - 1], out[k]));
    // A closing segment back to the start covers the source's last points.
    for (std::size_t i = at.back(); i < in.size(); ++i)
        worst = std::max(worst, PointSegmentDistance(in[i], out.back(), out.back()));
    return worst;
}

Records Stroke(int n) {
    // An open "S"-like stroke: a sine line with one full turn at each end.
    Records r;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / (n - 1);
        r.push_back(MakeRecord(i == 0 ? 11 : 10, f32(40 * t), f32(5 * std::sin(3 * M_PI * t)), 0.25f));
    }
    return r;
}

TEST(ThinningScale, ModeTable) {
    struct Case {
        f32 mode, multiplier;
        f64 extent;
        f32 scale;
    };
    const Case cases[] = {
        {-4, 1, 1000, 2},        {-3, 1, 1000, 5},          {-2, 1, 1000, 10},     {-1, 1, 1000, 20},
        {-1.4f, 1, 1000, 20},    {-3.6f, 1, 1000, 2},       {-0.5f, 1, 1000, 1},   {-4.5f, 1, 1000, 2},
        {-1, 3, 1000, 60},       {-1, 0.5f, 1000, 20},      {-5, 10, 1000, 1},     {0, 1, 1000, 1},
        {0, 2, 1000, 2},         {7, 4, 1000, 4},           {-100, 1, 1000, 1},    {-1, 1, 0, 1},
        {-4, 2, 0, 2},           {NAN, 3, 1000, 3},         {-1, NAN, 1000, 20},   {-1, INFINITY, 1000, 20},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ThinningScale(c.mode, c.multiplier, c.extent), c.scale)
            << c.mode << " " << c.multiplier << " " << c.extent;
}

// Every thinned contour stays within its tolerance band around the source:
// the area rule drops a point whose triangle with the kept neighbours is at
// most T, which on a contour without spikes keeps it within sqrt(T) scaled
// units of the chord; the line rule adds T, and points within the minimum
// step s = 0.005 mm of the direction point are passed over (2 s). The band
// is (sqrt(T) + T) F + 2 s mm. The coarser modes keep fewer points.
TEST_F(ThinningTest, ThinnedContoursStayInTheirBand) {
    struct Shape {
        const char* name;
        Records recs;
        bool thinsMore;  // mode -1 keeps fewer points than -4
    };
    const Shape shapes[] = {
        {"traced outline", RingsToRecords({TracedOutline(20000, 30, 5)}), true},
        {"glyph B", RingsToRecords(GlyphB(0, 0, 20)), false},
        {"open stroke", Stroke(4000), true},
        {"nested stars", RingsToRecords(RandomNestedStars(4, 3)), false},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        Write("SRC.TMP", s.recs);
        f32 x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const TVectorRecord& r : s.recs) {
            x0 = std::min(x0, f32(r.x));
            x1 = std::max(x1, f32(r.x));
            y0 = std::min(y0, f32(r.y));
            y1 = std::max(y1, f32(r.y));
        }
        const std::vector<Records> in = Contours(s.recs);
        for (const f32 t : {0.0001f, 0.001f}) {
            std::size_t kept[5] = {};
            for (int level = 1; level <= 4; ++level) {
                SCOPED_TRACE(testing::Message() << "T " << t << " level " << level);
                CopyThinnedVectorFile("SRC.TMP", "DST.TMP", 0, t, f32(-level), 1, 0.01f);
                EXPECT_EQ(CorrIoState, 0);
                const std::vector<Records> out = Contours(Read("DST.TMP"));
                ASSERT_EQ(out.size(), in.size());
                const f32 scale = ThinningScale(f32(-level), 1, std::max(x1 - x0, y1 - y0));
                const double band = (std::sqrt(double(t)) + double(t)) * scale + 2 * 0.005;
                for (std::size_t k = 0; k < out.size(); ++k) {
                    kept[level] += out[k].size();
                    const double h = ChordDistance(in[k], out[k]);
                    EXPECT_GE(h, 0) << "contour " << k;
                    EXPECT_LE(h, band) << "contour " << k;
                }
            }
            if (s.thinsMore) {
                EXPECT_LT(kept[1], kept[4]);
            }
            EXPECT_LE(kept[1], kept[2]);
            EXPECT_LE(kept[2], kept[3]);
            EXPECT_LE(kept[3], kept[4]);
        }
    }
}

// Mode -6 copies byte for byte and draws the copy; -5 ignores the
// multiplier, which the other modes apply above 1 only.
TEST_F(ThinningTest, PlainCopyAndMultiplier) {
    Records in = RingsToRecords({TracedOutline(3000, 30, 2)});
    in.insert(in.begin(), MakeRecord(155, 3, 4, 5));
    in.push_back(MakeRecord(9, 0, 0));
    Write("SRC.TMP", in);
    static int lines;
    lines = 0;
    SetCorrectionPenHooks([](f64, f64) {}, [](f64, f64) { ++lines; });
    CopyThinnedVectorFile("SRC.TMP", "DST.TMP", 12, 0.0001f, -6, 5, 0);
    EXPECT_EQ(ReadAll(RunPath("DST.TMP")), ReadAll(RunPath("SRC.TMP")));
    EXPECT_EQ(lines, 3000);
    // Copying a file onto itself leaves it whole.
    CopyThinnedVectorFile("SRC.TMP", "src.tmp", 0, 0.0001f, -6, 5, 0);
    EXPECT_EQ(Read("SRC.TMP").size(), in.size());

    auto thin = [&](f32 mode, f32 multiplier) {
        CopyThinnedVectorFile("SRC.TMP", "DST.TMP", 0, 0.0001f, mode, multiplier, 0);
        return ReadAll(RunPath("DST.TMP"));
    };
    EXPECT_EQ(thin(-5, 1), thin(-5, 50));
    EXPECT_EQ(thin(-2, 1), thin(-2, 0.3f));
    EXPECT_GT(thin(-2, 1).size(), thin(-2, 4).size());
    // Header and end records do not reach the output.
    for (const TVectorRecord& r : Read("DST.TMP")) EXPECT_TRUE(r.kind == 10 || r.kind == 11);
}

// No contour leaves with more than 32766 records: a zigzag that every rule
// keeps whole is thinned again with a growing tolerance.
TEST_F(ThinningTest, NoContourAboveTheRecordLimit) {
    Records in;
    for (int i = 0; i < 45000; ++i) in.push_back(MakeRecord(i == 0 ? 11 : 10, f32(i * 0.01), f32(i % 2)));
    in.push_back(MakeRecord(10, 0, 0));
    Write("SRC.TMP", in);
    CopyThinnedVectorFile("SRC.TMP", "DST.TMP", 0, 0.0001f, -5, 1, 0);
    const std::vector<Records> out = Contours(Read("DST.TMP"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LE(out[0].size(), std::size_t(kThinnedContourMax));
    EXPECT_GT(out[0].size(), 1000u);
}

// A contour longer than the buffer goes through the scratch file, which is
// gone afterwards, also when the caller's own file is that scratch file.
TEST_F(ThinningTest, OversizeContoursGoThroughThePrepass) {
    const Ring outline = TracedOutline(60000, 40, 9);
    const Records in = RingsToRecords({outline, Rect(-5, -5, 5, 5)});
    for (const char* source : {"SRC.TMP", "VekAR2.TMP"}) {
        SCOPED_TRACE(source);
        Write(source, in);
        if (std::string(source) == "SRC.TMP") WriteAll(RunPath("VekAR2.TMP"), "session scratch");
        CopyThinnedVectorFile(source, "DST.TMP", 0, 0.0001f, -2, 1, 0);
        EXPECT_EQ(CorrIoState, 0);
        if (std::string(source) == "SRC.TMP") {
            EXPECT_FALSE(Exists(RunPath("VekAR2.TMP")));
        } else {
            EXPECT_EQ(Read("VekAR2.TMP").size(), in.size());
        }
        EXPECT_FALSE(Exists(RunPath(kThinScratchOther)));
        const std::vector<Records> out = Contours(Read("DST.TMP"));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_LT(out[0].size(), 10000u);
        EXPECT_EQ(f32(out[0].back().x), f32(out[0].front().x));
        EXPECT_EQ(f32(out[0].back().y), f32(out[0].front().y));
        const f32 scale = ThinningScale(-2, 1, 2 * 40 * 1.25 + 0.01);
        EXPECT_LE(ChordDistance(Contours(in)[0], out[0]), 2 * (std::sqrt(1e-4) + 1e-4) * scale);
        EXPECT_EQ(out[1].size(), 5u);
    }
    // The destination may be the scratch file too, and the source itself.
    Write("SRC.TMP", in);
    CopyThinnedVectorFile("SRC.TMP", "VekAR2.TMP", 0, 0.0001f, -2, 1, 0);
    const std::string thinned = ReadAll(RunPath("VekAR2.TMP"));
    EXPECT_EQ(Contours(Read("VekAR2.TMP")).size(), 2u);
    CopyThinnedVectorFile("SRC.TMP", "SRC.TMP", 0, 0.0001f, -2, 1, 0);
    EXPECT_EQ(ReadAll(RunPath("SRC.TMP")), thinned);
}

// An open stroke keeps its own last point and gets no closing segment; a
// contour that ends within 0.005 mm of its start ends exactly there.
TEST_F(ThinningTest, OpenStrokesStayOpen) {
    Records in = Stroke(2000);
    Records nearly = RingsToRecords({Circle(100, 0, 10, 400)});
    nearly.back().x += 0.004f;
    in.insert(in.end(), nearly.begin(), nearly.end());
    Write("SRC.TMP", in);
    for (const f32 mode : {-1.0f, -4.0f, -5.0f}) {
        SCOPED_TRACE(mode);
        CopyThinnedVectorFile("SRC.TMP", "DST.TMP", 0, 0.0001f, mode, 1, 0);
        const std::vector<Records> out = Contours(Read("DST.TMP"));
        ASSERT_EQ(out.size(), 2u);
        const TVectorRecord& last = in[1999];
        EXPECT_EQ(f32(out[0].back().x), f32(last.x));
        EXPECT_EQ(f32(out[0].back().y), f32(last.y));
        EXPECT_EQ(f32(out[0].back().value), f32(last.value));
        EXPECT_GT(std::hypot(out[0].back().x - out[0][0].x, out[0].back().y - out[0][0].y), 39.0);
        EXPECT_EQ(f32(out[1].back().x), f32(out[1][0].x));
        EXPECT_EQ(f32(out[1].back().y), f32(out[1][0].y));
        EXPECT_EQ(int(out[1].back().kind), 10);
    }
}

// Contours of one or two line-to records and files of two records or fewer
// give nothing; a missing source leaves the destination; points that all
// coincide give no division by zero and no NaN.
TEST_F(ThinningTest, SmallInputs) {
    Write("DST.TMP", RingsToRecords({Rect(0, 0, 1, 1)}));
    const std::string before = ReadAll(RunPath("DST.TMP"));
    CopyThinnedVectorFile("NONE.TMP", "DST.TMP", 0, 0.0001f, -1, 1, 0);
    EXPECT_EQ(ReadAll(RunPath("DST.TMP")), before);

    Write("SRC.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 5, 5)});
    CopyThinnedVectorFile("SRC.TMP", "DST.TMP", 0, 0.0001f, -1, 1, 0);
    EXPECT_TRUE(Exists(RunPath("DST.TMP")));
    EXPECT_TRUE(Read("DST.TMP").empty());

    Records in{MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(10, 5, 5)};
    const Records square = RingsToRecords({Rect(10, 0, 20, 10)});
    in.insert(in.end(), square.begin(), square.end());
    in.push_back(MakeRecord(12, 500, 500));  // counts for the extent only
    Write("SRC.TMP", in);
    CopyThinnedVectorFile("SRC.TMP", "DST.TMP", 0, 0.0001f, -1, 1, 0);
    const Records out = Read("DST.TMP");
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(f32(out[0].x), 10.0f);

    Records same;
    for (int i = 0; i < 50; ++i) same.push_back(MakeRecord(i % 10 == 0 ? 11 : 10, 3, 4));
    Write("SRC.TMP", same);
    for (const f32 mode : {-1.0f, -4.0f}) {
        CopyThinnedVectorFile("SRC.TMP", "DST.TMP", 0, 0.0001f, mode, 1, 0);
        EXPECT_EQ(CorrIoState, 0);
        for (const TVectorRecord& r : Read("DST.TMP")) EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
    }
}

// Failing operations give their CorrIoState codes: a source that cannot be
// opened leaves the destination alone, a failed write keeps the
// destination's old contents.
TEST_F(ThinningTest, FileFailuresGiveTheirCodes) {
    const Records in = RingsToRecords({TracedOutline(3000, 30, 3), Rect(0, 0, 1, 1)});
    struct Case {
        const char* name;
        const char* file;
        faults::Op op;
        i16 state;
        bool destinationKept;
    };
    const Case cases[] = {
        {"source open", "SRC.TMP", faults::Op::Open, 1001, true},
        {"source read", "SRC.TMP", faults::Op::Read, 1011, false},
        {"destination rewrite", "DST.TMP.part", faults::Op::Open, 1008, true},
        {"destination write", "DST.TMP.part", faults::Op::Write, 1011, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("SRC.TMP", in);
        Write("DST.TMP", RingsToRecords({Rect(7, 7, 8, 8)}));
        const std::string before = ReadAll(RunPath("DST.TMP"));
        faults::FailOperation(c.file, 1, EIO, c.op);
        CopyThinnedVectorFile("SRC.TMP", "DST.TMP", 0, 0.0001f, -5, 1, 0);
        faults::ClearFaults();
        EXPECT_EQ(CorrIoState, c.state);
        EXPECT_EQ(ReadAll(RunPath("DST.TMP")) == before, c.destinationKept);
        EXPECT_FALSE(Exists(RunPath("DST.TMP.part")));
    }
}

}  // namespace
}  // namespace quor::test
