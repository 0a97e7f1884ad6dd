// Contour direction: the oriented append held against shapely (orientation
// and nesting depth of every written contour), the reversals, and what is
// left of a file when reading or writing it fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ContourFixtures.h"
#include "cycles/ContourDirection.h"
#include "foundation/base/KernelSignals.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/CorrFiles.h"
#include "VectorFileTest.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

using ContourFileTest = VectorFileTest;

// --- the shapely oracle -------------------------------------------------------

struct OracleContour {
    bool ccw;
    int depth;        // contours holding it, touching allowed
    int depthProper;  // contours holding it in their interior
    int points;
};

// Runs the oracle once over several files.
std::vector<std::vector<OracleContour>> AskShapelyContours(const std::vector<std::string>& paths) {
    std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/contour_oracle.py";
    for (const std::string& p : paths) cmd += " '" + p + "'";
    std::vector<std::vector<OracleContour>> out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return out;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        if (std::strncmp(line, "file ", 5) == 0) {
            out.emplace_back();
            continue;
        }
        OracleContour c{};
        int ccw = 0;
        if (!out.empty() && std::sscanf(line, "%d %d %d %d", &ccw, &c.depth, &c.depthProper, &c.points) == 4) {
            c.ccw = ccw != 0;
            out.back().push_back(c);
        }
    }
    EXPECT_EQ(pclose(pipe), 0) << cmd;
    return out;
}

struct OrientCase {
    const char* name;
    Records input;
    u8 strict;
    int contours;  // expected in the output
};

Records WithHeaders(const std::vector<Ring>& rings) {
    // Path header, end and layer records with extents and tool values in
    // x and y: far left of every contour, across every scan line.
    auto header = [](Records& r) {
        r.push_back(MakeRecord(1, -40, -40));
        r.push_back(MakeRecord(5, -40, 90));
        r.push_back(MakeRecord(6, -35, -40, 2));
        r.push_back(MakeRecord(7, -35, 90, 5));
        for (u8 k = 150; k <= 157; ++k) r.push_back(MakeRecord(k, k % 2 ? -30.0f : -25.0f, k % 2 ? -50.0f : 95.0f));
    };
    Records r;
    header(r);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        Records c = RingsToRecords({rings[i]});
        // A layer switch inside the second contour: skipped, not an edge end.
        if (i == 1) c.insert(c.begin() + 2, MakeRecord(128, -45, 99));
        r.insert(r.end(), c.begin(), c.end());
        r.push_back(MakeRecord(9, -20, 80));
        r.push_back(MakeRecord(128, 3, -60));
        if (i == 0) header(r);
    }
    return r;
}

std::vector<OrientCase> OrientCases() {
    std::vector<OrientCase> cases;
    cases.push_back({"squares nested three deep",
                     RingsToRecords({Rect(0, 0, 30, 30, true), Rect(5, 5, 25, 25, true), Rect(10, 10, 20, 20, true)}),
                     1, 3});
    // The inner square's left edge lies on the outer one's.
    const std::vector<Ring> touching{Rect(0, 0, 10, 10), Rect(0, 6, 4, 9)};
    cases.push_back({"touching squares, strict", RingsToRecords(touching), 1, 2});
    cases.push_back({"touching squares, not strict", RingsToRecords(touching), 0, 2});
    std::vector<Ring> o = GlyphO(0, 0, 10);
    cases.push_back({"glyph O", RingsToRecords(o), 1, 2});
    std::vector<Ring> b = GlyphB(20, 0, 10);
    for (Ring& r : b) r = Reversed(r);
    cases.push_back({"glyph B, all clockwise", RingsToRecords(b), 1, 3});
    cases.push_back({"path headers between contours",
                     WithHeaders({Rect(0, 0, 30, 30), Rect(5, 5, 25, 25), Rect(40, 0, 50, 10, true)}), 1, 3});
    for (unsigned seed : {1u, 2u, 3u}) {
        std::vector<Ring> stars = RandomNestedStars(seed, 6);
        cases.push_back({"random nested stars", RingsToRecords(stars), u8(seed % 2), int(stars.size())});
    }
    return cases;
}

// Every written contour runs counter-clockwise exactly when shapely finds it
// inside an even number of others, and carries the mark of that parity.
// The strict rule reads touching as outside, the other as inside.
TEST_F(ContourFileTest, OrientedAppendMatchesShapely) {
    const std::vector<OrientCase> cases = OrientCases();
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string out = "OUT" + std::to_string(i) + ".TMP";
        Write("SRC.TMP", cases[i].input);
        Write(out, {});
        CorrIoState = 99;
        AppendContoursOriented("SRC.TMP", out, 1, 0, cases[i].strict);
        EXPECT_EQ(CorrIoState, 0);
        paths.push_back(RunPath(out));
    }
    const auto oracle = AskShapelyContours(paths);
    ASSERT_EQ(oracle.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::vector<Records> written = Contours(Read("OUT" + std::to_string(i) + ".TMP"));
        ASSERT_EQ(int(written.size()), cases[i].contours);
        ASSERT_EQ(oracle[i].size(), written.size());
        for (std::size_t k = 0; k < written.size(); ++k) {
            SCOPED_TRACE(k);
            const OracleContour& c = oracle[i][k];
            const int depth = cases[i].strict ? c.depthProper : c.depth;
            EXPECT_EQ(c.ccw, depth % 2 == 0) << "depth " << depth;
            EXPECT_EQ(f32(written[k][0].value), depth % 2 == 0 ? kOuterContourMark : kHoleContourMark);
        }
    }
    // The touching cases: the inner square is a hole only without the rule.
    EXPECT_EQ(oracle[1][1].ccw, true);
    EXPECT_EQ(oracle[2][1].ccw, false);
}

// Contours are written whole, forward or from last to first: the reversed
// form starts with the last record as a move-to with its own value.
TEST_F(ContourFileTest, OrientedAppendWritesEachContourWholeAndAppends) {
    Records in = RingsToRecords({Rect(0, 0, 10, 10, true), Rect(2, 2, 8, 8, true)});
    for (std::size_t i = 0; i < in.size(); ++i) in[i].value = f32(i);
    in[7].kind = 12;  // a point record of the second contour
    Write("SRC.TMP", in);
    const Records before = RingsToRecords({Rect(50, 50, 60, 60)});
    Write("OUT.TMP", before);
    AppendContoursOriented("SRC.TMP", "OUT.TMP", 0, 0, 1);
    const Records out = Read("OUT.TMP");
    ASSERT_EQ(out.size(), before.size() + in.size());
    EXPECT_EQ(std::memcmp(out.data(), before.data(), before.size() * 13), 0);
    // The outer square reversed (record by record), the hole as it was.
    for (std::size_t k = 0; k < 5; ++k) {
        const TVectorRecord& r = out[before.size() + k];
        const TVectorRecord& s = in[4 - k];
        EXPECT_EQ(int(r.kind), k == 0 ? 11 : 10);
        EXPECT_EQ(f32(r.x), f32(s.x));
        EXPECT_EQ(f32(r.y), f32(s.y));
        EXPECT_EQ(f32(r.value), f32(s.value));
    }
    EXPECT_EQ(std::memcmp(out.data() + before.size() + 5, in.data() + 5, 5 * 13), 0);
}

// A scan line through a vertex is lifted; short contours are not written; a
// source of one record leaves the destination alone; a missing destination
// gives 1001 and no file.
TEST_F(ContourFileTest, OrientedAppendEdgeCases) {
    // A diamond: its middle height meets two vertices. A point that is not
    // a number is left out.
    Ring diamond{{0, 0}, {-5, 5}, {0, 10}, {5, 5}};
    Records in = RingsToRecords({diamond});
    in.insert(in.begin() + 2, MakeRecord(10, NAN, 5));
    in.push_back(MakeRecord(11, 20, 20));
    in.push_back(MakeRecord(10, 21, 20));
    in.push_back(MakeRecord(10, 21, 21));  // two line-to records: dropped
    Write("SRC.TMP", in);
    Write("OUT.TMP", {});
    AppendContoursOriented("SRC.TMP", "OUT.TMP", 0, 0, 1);
    Records out = Read("OUT.TMP");
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(f32(out[1].x), 5.0f);  // now counter-clockwise

    Write("ONE.TMP", {MakeRecord(11, 1, 1)});
    CorrIoState = 77;
    AppendContoursOriented("ONE.TMP", "OUT.TMP", 0, 0, 1);
    EXPECT_EQ(CorrIoState, 77);
    EXPECT_EQ(Read("OUT.TMP").size(), 5u);

    AppendContoursOriented("SRC.TMP", "NONE.TMP", 0, 0, 1);
    EXPECT_EQ(CorrIoState, 1001);
    EXPECT_FALSE(Exists(RunPath("NONE.TMP")));
}

// A contour of 200000 records stops the walk with 1101 after it is written
// cut to 200000; Esc stops it after the current contour with 1.
TEST_F(ContourFileTest, OrientedAppendStopsOnLongContoursAndEsc) {
    Records in;
    for (int i = 0; i < 200005; ++i) {
        const double t = 2 * M_PI * i / 200004;
        in.push_back(MakeRecord(i == 0 ? 11 : 10, f32(100 * std::cos(t)), f32(100 * std::sin(t))));
    }
    const Records square = RingsToRecords({Rect(300, 0, 310, 10)});
    in.insert(in.end(), square.begin(), square.end());
    Write("SRC.TMP", in);
    Write("OUT.TMP", {});
    AppendContoursOriented("SRC.TMP", "OUT.TMP", 0, 0, 1);
    EXPECT_EQ(CorrIoState, kContourTooLong);
    EXPECT_EQ(Read("OUT.TMP").size(), std::size_t(kOrientContourMax));

    Write("SRC.TMP", RingsToRecords({Rect(0, 0, 1, 1), Rect(2, 0, 3, 1), Rect(4, 0, 5, 1)}));
    Write("OUT.TMP", {});
    KernelSignals.escPressed = [] { return true; };
    AppendContoursOriented("SRC.TMP", "OUT.TMP", 0, 0, 1);
    KernelSignals.escPressed = nullptr;
    EXPECT_EQ(CorrIoState, 1);
    EXPECT_EQ(Read("OUT.TMP").size(), 5u);
}

// --- the reversals ---------------------------------------------------------------

TEST_F(ContourFileTest, ReverseContoursTwiceGivesTheContoursBack) {
    std::vector<Ring> rings = RandomNestedStars(7, 3);
    Records in = RingsToRecords(rings);
    for (std::size_t i = 0; i < in.size(); ++i) in[i].value = f32(i % 13) - 6.0f;
    Write("R.TMP", in);
    ReverseContours("R.TMP", -1);
    EXPECT_EQ(CorrIoState, 0);
    const Records once = Read("R.TMP");
    ASSERT_EQ(once.size(), in.size());
    EXPECT_NE(std::memcmp(once.data(), in.data(), in.size() * 13), 0);
    ReverseContours("R.TMP", -1);
    const Records twice = Read("R.TMP");
    ASSERT_EQ(twice.size(), in.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i].kind == 11) start = i;
        EXPECT_EQ(int(twice[i].kind), int(in[i].kind)) << i;
        EXPECT_EQ(f32(twice[i].x), f32(in[i].x)) << i;
        EXPECT_EQ(f32(twice[i].y), f32(in[i].y)) << i;
        // The move-to keeps its value at the start; the last record of a
        // contour takes it on its way round.
        const bool last = i + 1 == in.size() || in[i + 1].kind == 11;
        EXPECT_EQ(f32(twice[i].value), last ? f32(in[start].value) : f32(in[i].value)) << i;
    }
}

// Only contour records are written; point records come out as line-to
// records; records before the first move-to go with the first contour.
TEST_F(ContourFileTest, ReverseContoursKeepsOnlyContours) {
    const Records in{MakeRecord(10, 9, 9, 1),   MakeRecord(1, -5, -5),      MakeRecord(11, 0, 0, -1001),
                     MakeRecord(12, 1, 0, 0.5), MakeRecord(13, 7, 7),       MakeRecord(10, 1, 1, 0.7),
                     MakeRecord(9, 0, 0),       MakeRecord(11, 5, 5, 3),    MakeRecord(10, 6, 5, 4),
                     MakeRecord(155, 1, 2),     MakeRecord(10, 6, 6, 5)};
    Write("R.TMP", in);
    std::vector<std::pair<int, Pt>> pen;
    static std::vector<std::pair<int, Pt>>* sPen;
    sPen = &pen;
    SetCorrectionPenHooks([](f64 x, f64 y) { sPen->push_back({0, {x, y}}); },
                          [](f64 x, f64 y) { sPen->push_back({1, {x, y}}); });
    ReverseContours("R.TMP", 12);
    const Records out = Read("R.TMP");
    const Records expected{MakeRecord(11, 1, 1, -1001), MakeRecord(10, 1, 0, 0.5), MakeRecord(10, 0, 0, -1001),
                           MakeRecord(10, 9, 9, 1),     MakeRecord(11, 6, 6, 3),   MakeRecord(10, 6, 5, 4),
                           MakeRecord(10, 5, 5, 3)};
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(int(out[i].kind), int(expected[i].kind)) << i;
        EXPECT_EQ(f32(out[i].x), f32(expected[i].x)) << i;
        EXPECT_EQ(f32(out[i].y), f32(expected[i].y)) << i;
        EXPECT_EQ(f32(out[i].value), f32(expected[i].value)) << i;
    }
    ASSERT_EQ(pen.size(), out.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(pen[i].first, int(out[i].kind) == 11 ? 0 : 1);
}

TEST_F(ContourFileTest, ReversePathFileReversesAllRecordsAsOnePath) {
    Records in = RingsToRecords({Rect(0, 0, 4, 4), Rect(1, 1, 2, 2)});
    in.insert(in.begin() + 3, MakeRecord(155, 50, 1, 2.5f));
    for (std::size_t i = 0; i < in.size(); ++i) in[i].value = f32(i);
    Write("P.TMP", in);
    ReversePathFile("P.TMP");
    const Records out = Read("P.TMP");
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const TVectorRecord& s = in[in.size() - 1 - i];
        EXPECT_EQ(int(out[i].kind), i == 0 ? 11 : 10);
        EXPECT_EQ(f32(out[i].x), f32(s.x));
        EXPECT_EQ(f32(out[i].value), f32(s.value));
    }
}

// A file that cannot be read whole, or whose new contents cannot be written,
// keeps its bytes; the failure is in CorrIoState. A contour longer than
// 200000 records is cut and reported.
TEST_F(ContourFileTest, ReversalsKeepTheFileOnFailures) {
    const Records in = RingsToRecords({Rect(0, 0, 4, 4), Rect(1, 1, 2, 2)});
    struct Case {
        const char* name;
        const char* file;
        faults::Op op;
        i16 state;
    };
    const Case cases[] = {
        {"open", "F.TMP", faults::Op::Open, 1001},
        {"read", "F.TMP", faults::Op::Read, 1011},
        {"aside file", "F.TMP.part", faults::Op::Open, 1008},
        {"write", "F.TMP.part", faults::Op::Write, 1011},
    };
    for (void (*reverse)(const std::string&) :
         {+[](const std::string& n) { ReverseContours(n, -1); }, +[](const std::string& n) { ReversePathFile(n); }}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Write("F.TMP", in);
            faults::FailOperation(c.file, 1, EIO, c.op);
            reverse("F.TMP");
            faults::ClearFaults();
            EXPECT_EQ(CorrIoState, c.state);
            EXPECT_EQ(Read("F.TMP").size(), in.size());
            EXPECT_EQ(ReadAll(RunPath("F.TMP")), std::string(reinterpret_cast<const char*>(in.data()), in.size() * 13));
            EXPECT_FALSE(Exists(RunPath("F.TMP.part")));
        }
        reverse("MISSING.TMP");
        EXPECT_EQ(CorrIoState, 1001);
        EXPECT_FALSE(Exists(RunPath("MISSING.TMP")));
    }

    Records longOne;
    for (int i = 0; i < 200003; ++i) longOne.push_back(MakeRecord(i == 0 ? 11 : 10, f32(i), 0));
    Write("L.TMP", longOne);
    ReverseContours("L.TMP", -1);
    EXPECT_EQ(CorrIoState, kContourTooLong);
    const Records cut = Read("L.TMP");
    ASSERT_EQ(cut.size(), std::size_t(kOrientContourMax));
    EXPECT_EQ(f32(cut[0].x), f32(kOrientContourMax - 1));
}

}  // namespace
}  // namespace quor::test
