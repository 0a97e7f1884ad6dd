// Text-line layout: outlines for the alignments and width modes, switches,
// small capitals and arcs; mirrored lines reversed through the spill file;
// the strokes of plain lines against an independent Hershey layout.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "fonts/TextLayoutSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "platform/PascalFile.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

class TextLayout : public LayoutTest {
protected:
    void TearDown() override {
        faults::ClearFaults();
        LayoutTest::TearDown();
    }
    std::vector<TVectorRecord> Strokes(const TTextLine& line, bool* ok = nullptr) { return LaidOut(line, ok); }
    static f32 Width(const TTextFrame& f) { return std::hypot(f.c1.x - f.c0.x, f.c1.y - f.c0.y); }
};

void ExpectCorners(const TTextFrame& f, std::vector<std::pair<double, double>> c, const std::string& what) {
    const TFramePoint got[4] = {f.c0, f.c1, f.c2, f.c3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, c[std::size_t(i)].first, 1e-4) << what << " corner " << i;
        EXPECT_NEAR(got[i].y, c[std::size_t(i)].second, 1e-4) << what << " corner " << i;
    }
}

bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b, double tol = 1e-4) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || std::fabs(a[i].x - b[i].x) > tol || std::fabs(a[i].y - b[i].y) > tol)
            return false;
    return true;
}

TEST_F(TextLayout, EdgeCases) {
    // "A" is 6 units wide, 10 high: the nine alignments at (0, 0).
    const struct {
        u8 alignment;
        double shift, base;
    } aligned[] = {{76, 0, 0},  {82, -6, 0},  {90, -3, 0},   {140, 0, -5},  {146, -6, -5},
                   {154, -3, -5}, {204, 0, -10}, {210, -6, -10}, {218, -3, -10}};
    for (const auto& a : aligned) {
        const double x = a.shift, y = a.base;
        ExpectCorners(Frame(TestLine("A", a.alignment)), {{x, y}, {x + 6, y}, {x + 6, y + 10}, {x, y + 10}},
                      "alignment " + std::to_string(a.alignment));
    }

    // Width mode 'B': a natural width of 60 (six 'B') squeezed into 30.
    TTextLine b = TestLine("BBBBBB");
    b.widthMode = 'B';
    b.lineWidth = 30;
    TTextFrame fb = Frame(b);
    f32 ht = 0, w = 0;
    MeasureTextLine(header_, b, ht, w);
    EXPECT_FLOAT_EQ(b.widthFactor, 0.5f);
    EXPECT_FLOAT_EQ(Width(fb), 30);
    // Width mode 'T': 20 of 30 keeps the factor, 60 halves it.
    for (const auto& [text, factor] : {std::pair{"BB", 1.0f}, std::pair{"BBBBBB", 0.5f}}) {
        TTextLine t = TestLine(text);
        t.widthMode = 'T';
        t.lineWidth = 30;
        MeasureTextLine(header_, t, ht, w);
        EXPECT_FLOAT_EQ(t.widthFactor, factor) << text;
        EXPECT_FLOAT_EQ(w, 30) << text;
    }
    // The drawn 'T' line of 20 mm has a frame of its drawn width.
    TTextLine t = TestLine("BB");
    t.widthMode = 'T';
    t.lineWidth = 30;
    TTextFrame ft = Frame(t);
    EXPECT_FLOAT_EQ(Width(ft), 30);
    i32 ch = 0;
    OpenChannel("T.TMP", 2, ch, 2);
    TextLineToVectors(header_, t, ft, ch);
    CloseChannel(ch);
    EXPECT_FLOAT_EQ(Width(ft), 20);
    EXPECT_EQ(t.widthMode, 'T') << "the line record is unchanged";

    // Small capitals: "av" in case mode 'G' is A and V at 75 %, kerned by
    // the pair of the mapped A and the unmapped v (-2 units), spacing 2.5.
    TTextLine g = TestLine("av");
    g.caseMode = 'G';
    g.spacing = 2.5f;
    EXPECT_NEAR(Width(Frame(g)), (6 + (-2 + 2.5) + 8) * 0.75, 1e-4);
    double top = 0;
    for (const TVectorRecord& r : Strokes(g)) top = std::fmax(top, r.y);
    EXPECT_NEAR(top, 7.5, 1e-4);

    // Switch 19 twice and the pen steps 26, 27 change nothing.
    const auto plain = Strokes(TestLine("AA"));
    EXPECT_TRUE(SameRecords(Strokes(TestLine("A\x13\x13" "A")), plain));
    EXPECT_TRUE(SameRecords(Strokes(TestLine("A\x1a\x1b" "A")), plain));
    EXPECT_NEAR(Width(Frame(TestLine("A\x1a\x1b" "A"))), 12, 1e-4);

    // Radius -50, direction 'P', top reference: arcs 50 and 40 about the
    // position; the glyph stands on arc 1, touching it at the middle of its
    // foot.
    TTextLine arc = TestLine("A", 204);
    arc.radius = -50;
    const TTextFrame fa = Frame(arc);
    EXPECT_EQ(fa.arcFlag, 1);
    EXPECT_NEAR(fa.r1, 50, 1e-4);
    EXPECT_NEAR(fa.r2, 40, 1e-4);
    for (TFramePoint c : {fa.c0, fa.c1}) EXPECT_NEAR(std::hypot(c.x, c.y), 50, 1e-3);
    for (TFramePoint c : {fa.c2, fa.c3}) EXPECT_NEAR(std::hypot(c.x, c.y), 40, 1e-3);
    const auto onArc = Strokes(arc);
    ASSERT_EQ(onArc.size(), 3u);
    EXPECT_NEAR(std::hypot((onArc[0].x + onArc[2].x) / 2, (onArc[0].y + onArc[2].y) / 2), 50, 1e-3);
    EXPECT_NEAR(std::hypot(onArc[0].x, onArc[0].y), std::hypot(50, 3), 1e-3);
    EXPECT_NEAR(std::hypot(onArc[1].x, onArc[1].y), 40, 1e-2);

    // Slant on an arc: the same frame, slanted glyphs.
    TTextLine slanted = arc;
    slanted.slant = 20;
    const TTextFrame fs = Frame(slanted);
    EXPECT_EQ(std::memcmp(&fs, &fa, sizeof fs), 0);
    EXPECT_FALSE(SameRecords(Strokes(slanted), onArc));
}

// A line centred on its position whose radius does not reach past its
// reference lays out nothing and is refused by the store runs.
TEST_F(TextLayout, ArcWithoutBaselineRadiusLaysOutNothing) {
    const struct {
        f32 radius;
        u8 alignment;
        bool degenerate;
    } cases[] = {{-10, 204, true}, {-8, 204, true}, {-5, 140, true}, {-4, 140, true},
                 {-10.5f, 204, false}, {-6, 140, false}, {-1, 76, false}, {5, 204, false}};
    for (const auto& c : cases) {
        TTextLine l = TestLine("AB", c.alignment);
        l.radius = c.radius;
        EXPECT_EQ(TextLineArcDegenerate(l), c.degenerate) << c.radius;
        EXPECT_EQ(TextLineCannotBeLaidOut(l), c.degenerate) << c.radius;
        EXPECT_EQ(Strokes(l).empty(), c.degenerate) << c.radius;
        if (c.degenerate) {
            EXPECT_EQ(Frame(l).arcFlag, 0);
        }
    }
}

// Mirrored: the same moves and lines, every stroke reversed (and mirrored
// about the start of a left-aligned line).
void ExpectReversedMirror(const std::vector<TVectorRecord>& plain, const std::vector<TVectorRecord>& mirrored) {
    const auto a = test::Strokes(plain), b = test::Strokes(mirrored);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t s = 0; s < a.size(); ++s) {
        ASSERT_EQ(a[s].size(), b[s].size()) << "stroke " << s;
        for (std::size_t i = 0; i < a[s].size(); ++i) {
            const TVectorRecord& p = a[s][i];
            const TVectorRecord& q = b[s][b[s].size() - 1 - i];
            ASSERT_NEAR(q.x, -p.x, 1e-3) << s << "/" << i;
            ASSERT_NEAR(q.y, p.y, 1e-3) << s << "/" << i;
            EXPECT_EQ(+b[s][i].kind, i == 0 ? 11 : 10);
        }
    }
}

TEST_F(TextLayout, MirroredLinesComeOutReversed) {
    TTextLine line = TestLine("AB VA");
    const auto plain = Strokes(line);
    line.widthFactor = -1;
    ExpectReversedMirror(plain, Strokes(line));
    EXPECT_EQ(CamError, 0);
}

TEST_F(TextLayout, MirroredStrokesLongerThanTheBufferGoThroughTheSpillFile) {
    // One glyph of 6,000 records in one stroke and a short second stroke.
    Ops ops;
    ops.P(11, 0, 0);
    for (int i = 1; i < 6000; ++i) ops.P(10, (i % 100) * 0.1, i * 0.001);
    ops.P(11, 5, 5).P(10, 6, 5).P(10, 6, 6);
    WriteAll(RunPath("BIG.QZE"), OneGlyphFont('A', ops.b, 12));
    TTextLine line = TestLine("AA");
    line.font = "BIG.QZE";
    const auto plain = Strokes(line);
    ASSERT_EQ(plain.size(), 2u * 6003u);
    line.widthFactor = -1;
    ExpectReversedMirror(plain, Strokes(line));
    EXPECT_GE(ReadAll(RunPath(kMirrorSpillFile)).size(), std::size_t(kMirrorBlock) * 13);
}

// The spill file failing leaves its I/O code pending and nothing on the
// channel (before, the line was lost without a word).
TEST_F(TextLayout, SpillFileThatCannotBeMadeLeavesTheIoCode) {
    TTextLine line = TestLine("AB");
    line.widthFactor = -1;
    faults::FailOperation(kMirrorSpillFile, 1, EACCES, faults::Op::Open);
    bool ok = true;
    const auto recs = Strokes(line, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(recs.empty());
    EXPECT_EQ(CamError, kErrRewrite);
}

// ---- The Hershey oracle ----------------------------------------------------

struct OracleLine {
    f32 x, y, height;
    u8 alignment;
    f32 angle;
    char direction;
    f32 spacing;
    std::string text;
    u16 layer;
};

std::vector<OracleLine> OracleLines() {
    const u8 alignments[] = {76, 82, 90, 140, 146, 154, 204, 210, 218};
    const char* texts[] = {"Hershey 1234", "QUOR engraves", "AVWa.xyz", "Mill & turn", "g(j)pq",
                           "Kerning? no", "0.5 mm @ 45", "Zz-Yy", "Text {line}"};
    std::vector<OracleLine> out;
    int i = 0;
    for (const auto& [angle, dir] : {std::pair{0.0f, 'P'}, std::pair{30.0f, 'P'}, std::pair{30.0f, 'N'}})
        for (u8 a : alignments) {
            OracleLine l{f32(10 + 7 * (i % 5)), f32(20 + 11 * (i % 7)), f32(3 + (i % 4) * 2.5), a, angle, dir,
                         f32(1 + (i % 3)), texts[i % 9], u16(1 + i % 3)};
            out.push_back(l);
            ++i;
        }
    return out;
}

// Runs the oracle script; the records per line.
std::vector<std::vector<TVectorRecord>> RunOracle(const std::string& runDir, const std::vector<OracleLine>& lines) {
    std::ofstream spec(runDir + "oracle-lines.txt", std::ios::binary);
    char buf[128];
    for (const OracleLine& l : lines) {
        std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g %d %.9g %c %.9g ", double(l.x), double(l.y),
                      double(l.height), l.alignment, double(l.angle), l.direction, double(l.spacing));
        spec << buf << l.text << "\n";
    }
    spec.close();
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/fonts/oracles/hershey_layout.py' /usr/share/hershey-fonts/futural.jhf '" + runDir +
                            "oracle-lines.txt' '" + runDir + "oracle-out.txt'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::vector<TVectorRecord>> out;
    std::ifstream in(runDir + "oracle-out.txt");
    std::string word;
    while (in >> word) {
        if (word == "line") {
            int n;
            in >> n;
            out.emplace_back();
            continue;
        }
        double x, y;
        in >> x >> y;
        out.back().push_back(MakeRecord(u8(std::stoi(word)), f32(x), f32(y)));
    }
    return out;
}

// Plain lines in the default font, converted into the layer files, match an
// independent layout of the Hershey font they were made from.
TEST_F(TextLayout, LayerFilesMatchTheHersheyOracle) {
    const std::vector<OracleLine> lines = OracleLines();
    const auto expected = RunOracle(RunDir(), lines);
    ASSERT_EQ(expected.size(), lines.size());
    std::vector<TTextLine> store;
    for (const OracleLine& o : lines) {
        TTextLine l = TestLine(o.text, o.alignment, o.x, o.y);
        l.font = "G1500010.QZE";
        l.height = o.height;
        l.angle = o.angle;
        l.direction = o.direction;
        l.spacing = o.spacing;
        l.layer = o.layer;
        store.push_back(l);
    }
    WriteAll(RunPath("HS01.TMP"), StoreBytes(TestHeader(), store));
    for (int n = 1; n <= 3; ++n) EraseIfExists(LayerTmpName(n));
    EXPECT_EQ(TextLinesToLayers(false), int(lines.size()));
    for (u16 layer = 1; layer <= 3; ++layer) {
        std::vector<TVectorRecord> want;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].layer == layer) want.insert(want.end(), expected[i].begin(), expected[i].end());
        const auto got = RecordsOf(ReadAll(RunPath("Layer" + std::to_string(layer) + ".TMP")));
        ASSERT_EQ(got.size(), want.size()) << "layer " << layer;
        ASSERT_GT(got.size(), 100u);
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(+got[i].kind, +want[i].kind) << "layer " << layer << " record " << i;
            ASSERT_NEAR(got[i].x, want[i].x, 0.01) << "layer " << layer << " record " << i;
            ASSERT_NEAR(got[i].y, want[i].y, 0.01) << "layer " << layer << " record " << i;
        }
        EXPECT_EQ(LayerRecordCounts[layer], i32(got.size()));
    }
}

}  // namespace
}  // namespace quor::test
