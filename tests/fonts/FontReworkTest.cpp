// Reworking glyphs and fonts: reversing contours (the kind table, the
// flatten-reverse-refit road for arcs), correcting contour directions
// checked by shapely's orientation and nesting, appending with rounded
// arcs, scaling and normalising whole fonts with their kerning matrix, the
// spacing editor's arithmetic, and fuzzed glyph files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/FontEditorWorkspace.h"
#include "fonts/FontReworkCommands.h"
#include "fonts/FontRework.h"
#include "fonts/GlyphExchange.h"
#include "fonts/KerningCommands.h"
#include "fonts/QzeFont.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamDefaults.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "FontFixture.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

using Recs = std::vector<TVectorRecord>;

// Files of the run directory (the current directory of every test).
void FwtSave(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so the file is closed before the next statement hands its name to
    // the code under test.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}
// Gives an empty string when the file cannot be opened, which FwtRead turns into an empty record
// list.
std::string FwtLoad(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is the plain memory image of the records, 13 bytes each: the kind in the first byte,
// then the floats. The fuzz test below relies on this layout when it aims at single fields.
void FwtWrite(const std::string& name, const Recs& r) {
    FwtSave(name, std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord)));
}

// The division drops an incomplete record at the end: 30 bytes give 2 records and the last 4 bytes
// are ignored. An empty list skips the copy, as its data pointer may be null.
Recs FwtRead(const std::string& name) {
    const std::string bytes = FwtLoad(name);
    Recs out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(static_cast<void*>(out.data()), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
}

struct Pt {
    double x, y;
};

// A closed polygon as a move-to and line-tos back to its start.
Recs Contour(std::vector<Pt> pts, bool ccw) {
    // The points must be given counter-clockwise, since the flag only decides whether they are
    // turned round. The closing line-to makes one record more than there are points, so a box has
    // 5.
    if (!ccw) std::reverse(pts.begin(), pts.end());
    Recs r{MakeRecord(11, f32(pts[0].x), f32(pts[0].y))};
    for (std::size_t i = 1; i < pts.size(); ++i) r.push_back(MakeRecord(10, f32(pts[i].x), f32(pts[i].y)));
    r.push_back(MakeRecord(10, f32(pts[0].x), f32(pts[0].y)));
    return r;
}

// Corners run counter-clockwise from the lower left, the order Contour() expects.
std::vector<Pt> Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

Recs Join(std::initializer_list<Recs> parts) {
    Recs all;
    for (const Recs& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The contours of a record file as point lists; arcs (from the current
// point: radius, start, sweep) sampled finely.
std::vector<std::vector<Pt>> FwtContours(const Recs& recs) {
    // The pen position (cx, cy) is carried from record to record because an arc does not store
    // where it starts. Records before the first move-to are skipped, and kinds other than 10 to 13
    // neither add a point nor move the pen.
    std::vector<std::vector<Pt>> out;
    double cx = 0, cy = 0;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) {
            out.push_back({{r.x, r.y}});
            cx = r.x;
            cy = r.y;
        } else if ((r.kind == 10 || r.kind == 12) && !out.empty()) {
            out.back().push_back({r.x, r.y});
            cx = r.x;
            cy = r.y;
        } else if (r.kind == 13 && !out.empty()) {
            // The centre lies one radius back from the pen against the start angle: pen (10, 5),
            // radius 5 and angle 0 give (5, 5).
            const double mx = cx - r.x * std::cos(r.y), my = cy - r.x * std::sin(r.y);
            // At 64 steps a full circle of radius 5 is off by about 0.006 between samples, well
            // below the 0.05 the circle test allows.
            for (int k = 1; k <= 64; ++k) {
                const double a = r.y + r.value * k / 64.0;
                out.back().push_back({mx + r.x * std::cos(a), my + r.x * std::sin(a)});
            }
            // The next record goes on from the end of the arc, so the pen takes over the last
            // sample.
            cx = out.back().back().x;
            cy = out.back().back().y;
        }
    }
    return out;
}

// shapely's verdict per contour: "ok" or "wrong <i>".
std::vector<std::string> ShapelyVerdicts(const std::vector<std::vector<Pt>>& contours) {
    {
        // The stream lives in its own block so that the file is flushed and closed before the
        // script reads it.
        std::ofstream f("contours.txt");
        // Nine digits keep a 32-bit float distinct from its neighbours.
        f.precision(9);
        // One contour goes on each line, x and y in turn, so the script sees the contours in the
        // order of the file.
        for (const auto& c : contours) {
            for (const Pt& p : c) f << p.x << ' ' << p.y << ' ';
            f << '\n';
        }
    }
    // Input and output are relative names, so the script works in the run directory like the test;
    // only its own path is absolute or taken from the source directory macro.
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/fonts/oracles/contour_direction.py' contours.txt > verdicts.txt";
    // A failing script is reported here with its command, as the comparison of verdicts alone
    // would not tell why lines are absent.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::string> lines;
    std::istringstream in(FwtLoad("verdicts.txt"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class FontRework : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ResetFontTestState();
        OpenMainWindow();
        PlaceView(kView640);
        VectorBuffers(1, true);
        // Each test writes its own fonts, some under the same name several times, so it starts
        // with nothing cached.
        FreeFontCache();
    }
    void TearDown() override {
        FreeFontCache();
        // Gives back what SetUp() took with true, while the base fixture is still up.
        VectorBuffers(1, false);
        HeadlessTest::TearDown();
    }
};

TEST(GlyphReversal, KindsFollowTheTable) {
    const TVectorRecord a = MakeRecord(11, 1, 1), b = MakeRecord(10, 2, 2), c = MakeRecord(10, 3, 3), d = MakeRecord(10, 4, 4);
    // Puts another kind on a given point, so that a case can show which kind each point has before
    // and after.
    auto at = [](u8 kind, const TVectorRecord& p) { return MakeRecord(kind, p.x, p.y); };
    struct Case {
        const char* name;
        Recs in, out;
    };
    // The points come back in opposite order and the new first one becomes the move-to. For curves
    // the kinds keep their sequence while the points pass beneath them: 14 b, 15 c, 16 d turn into
    // 14 c, 15 b, 16 a. With two contours the last one comes first.
    const Case cases[] = {
        {"polyline", {a, at(10, b), at(10, c)}, {at(11, c), at(10, b), at(10, a)}},
        {"bezier", {a, at(14, b), at(15, c), at(16, d)}, {at(11, d), at(14, c), at(15, b), at(16, a)}},
        {"free curve", {a, at(25, b), at(26, c)}, {at(11, c), at(25, b), at(26, a)}},
        {"two contours", {a, at(10, b), at(11, c), at(10, d)}, {at(11, d), at(10, c), at(11, b), at(10, a)}},
        {"marker dropped", {a, at(128, b), at(10, c)}, {at(11, c), at(11, a)}},
    };
    for (const Case& k : cases) {
        Recs got;
        ASSERT_TRUE(ReverseGlyphRecords(k.in, got)) << k.name;
        ASSERT_EQ(got.size(), k.out.size()) << k.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The unary plus passes a plain value instead of the record's field, and makes the
            // kind print as a number rather than a character.
            EXPECT_EQ(+got[i].kind, +k.out[i].kind) << k.name << " " << i;
            EXPECT_EQ(+got[i].x, +k.out[i].x) << k.name << " " << i;
            EXPECT_EQ(+got[i].y, +k.out[i].y) << k.name << " " << i;
        }
    }
    // Records of these kinds cannot be reversed by swapping points and kinds, so the function has
    // to refuse the whole list.
    for (u8 kind : {13, 17, 18}) {
        // One record is put in beforehand, so a refused call that clears or fills the output would
        // be noticed.
        Recs got{b};
        EXPECT_FALSE(ReverseGlyphRecords({a, MakeRecord(kind, 1, 0, 1), c}, got)) << +kind;
        EXPECT_EQ(got.size(), 1u) << "left as it was";
    }
}

TEST_F(FontRework, ReverseGlyphRewritesTheFileAndTakesArcsThroughFitting) {
    FwtWrite("G.TMP", Contour(Box(0, 0, 4, 6), true));
    ReverseGlyph("G.TMP");
    const Recs turned = FwtRead("G.TMP");
    // Four corners and the closing line-to: reversing must not add or lose a record.
    ASSERT_EQ(turned.size(), 5u);
    EXPECT_EQ(ShapelyVerdicts(FwtContours(turned)), std::vector<std::string>{"wrong 0"}) << "now clockwise";
    // The name with .part must not be left beside the finished file.
    EXPECT_FALSE(std::filesystem::exists("G.TMP.part"));

    // A full circle drawn counter-clockwise from (10, 5) around (5, 5).
    FwtWrite("G.TMP", {MakeRecord(11, 10, 5), MakeRecord(13, 5, 0, f32(kTwoPi))});
    // Makes sure that the circle counts as right before it is turned; otherwise the "wrong" below
    // would prove nothing.
    ASSERT_EQ(ShapelyVerdicts(FwtContours(FwtRead("G.TMP"))), std::vector<std::string>{"ok"});
    ReverseGlyph("G.TMP");
    const Recs circle = FwtRead("G.TMP");
    // The circle is fitted anew, so the number of records is left open and only direction and
    // distance from the centre are checked.
    ASSERT_GE(circle.size(), 2u);
    EXPECT_EQ(ShapelyVerdicts(FwtContours(circle)), std::vector<std::string>{"wrong 0"});
    for (const auto& c : FwtContours(circle))
        for (const Pt& p : c) EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 5, 0.05);
}

TEST_F(FontRework, CorrectedContoursRunOuterCounterClockwiseAndHolesClockwise) {
    // The three boxes lie inside one another, and the wanted direction alternates with depth:
    // outer counter-clockwise, hole clockwise, island counter-clockwise again.
    const std::vector<Pt> outer = Box(0, 0, 10, 12), hole = Box(2, 2, 8, 10), island = Box(4, 4, 6, 8);
    // A diamond with vertices on its middle line: the scan line moves off them.
    const std::vector<Pt> diamond = {{5, 0}, {10, 6}, {5, 12}, {0, 6}};
    struct Case {
        const char* name;
        Recs glyph;
        // Says whether the call should report a correction; without one the file has to stay byte
        // for byte the same.
        bool changes;
    };
    const Case cases[] = {
        {"O both clockwise", Join({Contour(outer, false), Contour(hole, false)}), true},
        {"O right", Join({Contour(outer, true), Contour(hole, false)}), false},
        {"O one right, one wrong", Join({Contour(outer, true), Contour(hole, true)}), true},
        {"B with two holes", Join({Contour(outer, false), Contour(Box(2, 2, 8, 5), true), Contour(Box(2, 7, 8, 10), true)}), true},
        {"island in a hole", Join({Contour(outer, true), Contour(hole, true), Contour(island, false)}), true},
        {"diamond clockwise", Contour(diamond, false), true},
        {"open stroke", {MakeRecord(11, 0, 0), MakeRecord(10, 5, 5), MakeRecord(10, 9, 0), MakeRecord(10, 12, 4)}, false},
        // An open stroke left of a right ring (the bar of a "%") is no boundary.
        {"ring beside a stroke", Join({{MakeRecord(11, -3, 0), MakeRecord(10, -1, 12)}, Contour(hole, true)}), false},
    };
    for (const Case& c : cases) {
        FwtWrite("VekAR3.TMP", c.glyph);
        const std::string before = FwtLoad("VekAR3.TMP");
        EXPECT_EQ(CorrectGlyphFileDirection("VekAR3.TMP"), c.changes) << c.name;
        const Recs after = FwtRead("VekAR3.TMP");
        if (!c.changes) {
            EXPECT_EQ(FwtLoad("VekAR3.TMP"), before) << c.name;
            continue;
        }
        const auto contours = FwtContours(after);
        // A contour that got lost would have no verdict at all, so the count is compared before
        // the verdicts are.
        EXPECT_EQ(contours.size(), FwtContours(c.glyph).size()) << c.name;
        for (const std::string& v : ShapelyVerdicts(contours)) EXPECT_EQ(v, "ok") << c.name;
        EXPECT_FALSE(CorrectGlyphFileDirection("VekAR3.TMP")) << c.name << ": a second run finds nothing";
    }
}

TEST_F(FontRework, ContourWithAnArcIsCorrectedOnItsOwn) {
    // Outer box right, the hole a counter-clockwise circle (wrong).
    const Recs glyph = Join({Contour(Box(0, 0, 12, 12), true), {MakeRecord(11, 9, 6), MakeRecord(13, 3, 0, f32(kTwoPi))}});
    FwtWrite("VekAR3.TMP", glyph);
    ASSERT_TRUE(CorrectGlyphFileDirection("VekAR3.TMP"));
    const Recs after = FwtRead("VekAR3.TMP");
    // The first 5 records are the box. It has no arc and runs the right way, so it must not pass
    // through the fitting that the hole needs.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(+after[i].x, +glyph[i].x) << "the outer contour stays: " << i;
    for (const std::string& v : ShapelyVerdicts(FwtContours(after))) EXPECT_EQ(v, "ok");
}

TEST_F(FontRework, AppendedArcsAreRoundedAndContoursClosed) {
    const f32 deg = f32(kDegToRad);
    // This record is there before the call, so the test can tell appending from overwriting.
    FwtWrite("DEST.TMP", {MakeRecord(11, 7, 7)});
    // An arc of radius 1 around (0, 1) from (0, 0) nearly round, then the
    // line-to of its end point.
    f32 ex = 0, ey = 0;
    // The arc ends at about (-0.009, 0), less than 0.01 from its start (0, 0): near enough for the
    // contour to be closed there.
    ArcPointFromStart(ex, ey, 0, 0, 1, -90 * kDegToRad, 359.5 * kDegToRad);
    FwtWrite("SRC.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(13, 2.3449f, 44.9995f * deg, 90.0049f * deg),
                         MakeRecord(10, 5, 5), MakeRecord(11, 0, 0), MakeRecord(13, 1, -90 * deg, 359.5f * deg),
                         MakeRecord(10, ex, ey), MakeRecord(11, 20, 20), MakeRecord(13, 9, 0, 1)});
    AppendRoundedArcs("SRC.TMP", "DEST.TMP");
    const Recs out = FwtRead("DEST.TMP");
    // One record was there and the source has nine; the arc at the end has no line-to after it and
    // is dropped, which leaves 1 + 9 - 1 = 9.
    ASSERT_EQ(out.size(), 9u) << "an arc without its line-to is not written";
    EXPECT_EQ(+out[8].kind, 11);
    EXPECT_EQ(+out[0].x, 7.0f) << "appended after what was there";
    EXPECT_EQ(+out[3].kind, 13);
    // Radius and angles are rounded to two decimals, the angles as degrees although the record
    // holds radians: 2.3449 gives 2.34, 44.9995 gives 45.00 and 90.0049 gives 90.00.
    EXPECT_NEAR(out[3].x, 2.34, 1e-6);
    EXPECT_NEAR(out[3].y / deg, 45.00, 1e-4);
    EXPECT_NEAR(out[3].value / deg, 90.00, 1e-4);
    EXPECT_EQ(+out[4].kind, 10) << "(5, 5) is far from the arc's end";
    EXPECT_EQ(+out[5].kind, 11);
    EXPECT_EQ(+out[6].kind, 13);
    EXPECT_NEAR(out[6].value / deg, 359.5, 1e-4);
    // The arc's own end point is not written again; the contour is closed.
    EXPECT_EQ(+out[7].kind, 10);
    EXPECT_EQ(+out[7].x, 0.0f);
    EXPECT_EQ(+out[7].y, 0.0f);
    // Negative values are rounded by their size, so -2.3449 gives -2.34.
    f32 r = -2.3449f, s = -44.9995f * deg, w = -90.0049f * deg;
    RoundArcValues(r, s, w);
    EXPECT_NEAR(r, -2.34, 1e-6);
    EXPECT_NEAR(w / deg, -90.0, 1e-4) << "the sweep keeps its sign";
}

// A font of a few glyphs with advances and, optionally, a kerning matrix.
std::string FwtFont(const std::vector<std::pair<int, Ops>>& glyphs, const std::vector<std::pair<int, double>>& advances,
                    bool matrix) {
    TQzeFontBuilder b;
    InitFontBuilder(b, "Rework");
    for (const auto& [code, ops] : glyphs) b.glyphBytes[code - 32] = ops.b;
    // Advances are set apart from the outlines, so a code without a glyph can have a width too.
    for (const auto& [code, adv] : advances) BuilderSetAdvance(b, code, adv);
    std::string image = FontImage(b);
    if (matrix) {
        std::string m(kKernMatrixSize, '\0');
        // Doubled, these give -20, 200 and -200; the last two no longer fit a signed byte and show
        // where the scaling holds them.
        m[1] = char(-10);
        m[2] = char(100);
        m[3] = char(-100);
        image += m;
    }
    return image;
}

// Makes the font the target of the font commands with 'A' (65) as its current glyph. The cache is
// emptied first, as the file of that name has just been written anew.
void FwtChoose(const std::string& font) {
    TargetFont.name = font;
    TargetFont.state = 1;
    TargetFont.current = 65;
    FreeFontCache();
    LoadFont(font);
}

TEST_F(FontRework, ScaledFontKeepsItsProportionsAndItsMatrix) {
    Ops a, bee;
    a.P(11, 0, 0).P(10, 4, 10).Code(13).F32(1.5f).F32(0).F32(3.14159f);
    bee.P(11, 0, 0).P(10, 3, 0);
    for (bool normalise : {false, true}) {
        FwtSave("SCALE.QZE", FwtFont({{'A', a}, {'B', bee}}, {{'A', 5}, {'B', 3}, {'C', 2}}, true));
        FwtChoose("SCALE.QZE");
        // The shift of 1 is added before the factor of 2 is applied: y 0 gives (0 + 1) * 2 = 2 and
        // y 10 gives 22. The last flag alters only the advances expected below, not the outline.
        ASSERT_TRUE(ScaleFont({1, 2, normalise}));
        FreeFontCache();
        LoadFont("SCALE.QZE");
        ExportGlyph("A.TMP", 'A');
        const Recs r = FwtRead("A.TMP");
        ASSERT_EQ(r.size(), 3u);
        EXPECT_FLOAT_EQ(r[0].y, 2) << "y 0 -> 2";
        EXPECT_FLOAT_EQ(r[1].x, 8);
        EXPECT_FLOAT_EQ(r[1].y, 22) << "y 10 -> 22";
        EXPECT_FLOAT_EQ(r[2].x, 3) << "the radius doubles";
        EXPECT_FLOAT_EQ(r[2].value, 3.14159f) << "angles stay";
        // Without normalising the advances double; the pass measures them.
        EXPECT_FLOAT_EQ(GlyphAdvance('A'), normalise ? 5.0f : 10.0f);
        EXPECT_FLOAT_EQ(GlyphAdvance('C'), normalise ? 2.0f : 4.0f) << "codes without glyph too";
        const std::string bytes = FwtLoad("SCALE.QZE");
        // The matrix has to follow the glyph data directly and end the file, or the bytes picked
        // out below would be others.
        ASSERT_EQ(bytes.size(), std::size_t(kQzeHeaderSize + GlyphDataSize(FontHeader) + kKernMatrixSize));
        const std::string m = bytes.substr(bytes.size() - kKernMatrixSize, 4);
        EXPECT_EQ(i8(m[1]), -20);
        EXPECT_EQ(i8(m[2]), 127) << "held to the byte";
        EXPECT_EQ(i8(m[3]), -127);
        EXPECT_TRUE(KerningTable[0].valid);
    }
}

TEST_F(FontRework, NormalisedGlyphsStartAtZeroWithTheirWidthAsAdvance) {
    // "A" spans x from 2 to 6, so it should move to 0 and get advance 4. "E" spans 1 to 4, which
    // gives the space a width of 3.
    Ops a, e, one;
    a.P(11, 2, 0).P(10, 6, 10);
    e.P(11, 1, 0).P(10, 4, 0).P(10, 4, 10);
    one.P(11, 3, 3);
    struct Case {
        bool withE;
        f32 space;
    };
    // Without "E" the space has to keep the 0.5 it was built with.
    for (const Case c : {Case{true, 3}, Case{false, 0.5f}}) {
        std::vector<std::pair<int, Ops>> glyphs{{'A', a}, {'B', one}};
        if (c.withE) glyphs.push_back({'E', e});
        // The advances of "A" and "E" differ from their widths on purpose, so a value left as it
        // was cannot pass for a measured one.
        FwtSave("NORM.QZE", FwtFont(glyphs, {{' ', 0.5}, {'A', 9}, {'B', 4}, {'E', 7}}, true));
        const std::string matrix = FwtLoad("NORM.QZE").substr(FwtLoad("NORM.QZE").size() - kKernMatrixSize);
        FwtChoose("NORM.QZE");
        NormaliseFont(1, TargetFont);
        FreeFontCache();
        LoadFont("NORM.QZE");
        ExportGlyph("A.TMP", 'A');
        const Recs r = FwtRead("A.TMP");
        ASSERT_EQ(r.size(), 2u);
        EXPECT_FLOAT_EQ(r[0].x, 0);
        EXPECT_FLOAT_EQ(r[1].x, 4);
        EXPECT_FLOAT_EQ(GlyphAdvance('A'), 4);
        EXPECT_FALSE(GlyphPresent('B')) << "a glyph of one record is written empty";
        EXPECT_FLOAT_EQ(GlyphAdvance(' '), c.space) << "the space takes the width of E when there is one";
        const std::string bytes = FwtLoad("NORM.QZE");
        ASSERT_EQ(bytes.size(), std::size_t(kQzeHeaderSize + GlyphDataSize(FontHeader) + kKernMatrixSize));
        EXPECT_EQ(bytes.substr(bytes.size() - kKernMatrixSize), matrix) << "the kerning matrix stays";
    }
}

TEST_F(FontRework, SpacingEditorCharactersAndItsResult) {
    struct Case {
        const char* text;
        int position;
        char left, middle, right;
    };
    // Positions count from 1 and the character there is the middle one; past the end the last one
    // is taken, so position 4 of "AVA" acts like 3. A neighbour that does not exist is replaced by
    // 'X'.
    const Case cases[] = {{"AVA", 1, 'X', 'A', 'V'}, {"AVA", 2, 'A', 'V', 'A'}, {"AVA", 3, 'V', 'A', 'X'},
                          {"AVA", 4, 'V', 'A', 'X'}, {"A", 1, 'X', 'A', 'X'}, {"A", 2, 'X', 'A', 'X'}};
    for (const Case& c : cases) {
        TSpacingChars s;
        ShortString<100> text;
        text = c.text;
        ASSERT_TRUE(SpacingCharacters(text, c.position, s)) << c.text << c.position;
        EXPECT_EQ(s.left, u8(c.left)) << c.text << c.position;
        EXPECT_EQ(s.middle, u8(c.middle)) << c.text << c.position;
        EXPECT_EQ(s.right, u8(c.right)) << c.text << c.position;
    }
    TSpacingChars none;
    // An empty text has no middle character, and the call says so by returning false.
    EXPECT_FALSE(SpacingCharacters(ShortString<100>(), 1, none));

    Ops v;
    v.P(11, 0, 10).P(10, 3, 0).P(10, 6, 10);
    FwtSave("SPACE.QZE", FwtFont({{'V', v}}, {{'V', 6}}, true));
    TTextLine line{};
    line.font = "SPACE.QZE";
    // Taking 0.5 off on the left moves the outline from 0..6 to -0.5..5.5 and shortens the advance
    // from 6 to 5.5.
    ApplyCharacterSpacing(line, 'V', 0.5f, 0);
    ExportGlyph("V.TMP", 'V');
    const Recs r = FwtRead("V.TMP");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FLOAT_EQ(r[0].x, -0.5f);
    EXPECT_FLOAT_EQ(r[2].x, 5.5f);
    EXPECT_FLOAT_EQ(GlyphAdvance('V'), 5.5f);
    // The calls add up: 5.5 + 700 is more than the field can hold, 65535 hundredths.
    ApplyCharacterSpacing(line, 'V', 0, 700);
    EXPECT_FLOAT_EQ(GlyphAdvance('V'), 655.35f) << "held to the field";
    // Starting from the held value, 655.35 - 20 - 700 is about -64.65, which becomes 0.
    ApplyCharacterSpacing(line, 'V', 20, -700);
    EXPECT_FLOAT_EQ(GlyphAdvance('V'), 0) << "never below 0";
    EXPECT_TRUE(KerningTable[0].valid) << "the matrix stays with the font";
}

// Seeds of glyph files mutated by bit flips, cuts, odd kinds and floats
// that are no numbers or huge.
TEST_F(FontRework, MutatedGlyphFilesNeitherCrashNorHang) {
    // Between them the seeds cover nested boxes, arcs and curves, a line-to without a move-to and
    // an empty file. The empty one gets no edits and is run as it is.
    const std::vector<Recs> seeds = {
        Join({Contour(Box(0, 0, 10, 12), false), Contour(Box(2, 2, 8, 10), true)}),
        {MakeRecord(11, 9, 6), MakeRecord(13, 3, 0, 6.2831f), MakeRecord(11, 0, 0), MakeRecord(14, 1, 1),
         MakeRecord(15, 2, 2), MakeRecord(16, 3, 0), MakeRecord(10, 0, 0)},
        {MakeRecord(11, 0, 0), MakeRecord(17, 1, 1), MakeRecord(18, 2, 3), MakeRecord(18, 4, 3), MakeRecord(17, 5, 0),
         MakeRecord(25, 1, 1), MakeRecord(26, 0, 0)},
        {MakeRecord(10, 1, 1)},
        {},
    };
    int cases = 300;
    // The variable sets a longer or shorter run; text that is no number counts as 0 and is raised
    // to 1 case.
    if (const char* env = std::getenv("QUOR_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    // The fixed seed gives the same mutations on every run, so the case number printed on failure
    // is enough to find the input again.
    std::mt19937 rng(1687);
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f, 3e38f, 1e-30f};
    for (int n = 0; n < cases; ++n) {
        Recs g = seeds[std::size_t(n) % seeds.size()];
        std::string bytes(reinterpret_cast<const char*>(g.data()), g.size() * sizeof(TVectorRecord));
        const int edits = 1 + int(rng() % 4);
        // A cut at offset 0 leaves nothing to edit, and the remainder by the size below would then
        // divide by zero.
        for (int k = 0; k < edits && !bytes.empty(); ++k) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0: bytes[at] = char(bytes[at] ^ char(1 << (rng() % 8))); break;
            // The cut may fall inside a record, which leaves an incomplete one at the end.
            case 1: bytes.resize(at); break;
            // Rounds down to the start of the record, where its kind is: offset 30 gives 26. Kinds
            // 0 to 29 mix those the code handles with unknown ones.
            case 2: bytes[at - at % 13] = char(rng() % 30); break;
            default: {
                const f32 v = odd[rng() % 5];
                // Overwrites the first float, the 4 bytes after the kind. A record cut too short
                // for it is left alone, as the copy would run past the string.
                if (at - at % 13 + 5 <= bytes.size()) std::memcpy(&bytes[at - at % 13 + 1], &v, 4);
                break;
            }
            }
        }
        FwtSave("VekAR3.TMP", bytes);
        CorrectGlyphFileDirection("VekAR3.TMP");
        const std::string after = FwtLoad("VekAR3.TMP");
        // Either the file was left as it was, perhaps with an incomplete record, or it was
        // rewritten in whole records.
        EXPECT_TRUE(after == bytes || after.size() % 13 == 0) << n;
        // Puts the mutated bytes back, so that ReverseGlyph() gets the same damaged input and not
        // the corrected file.
        FwtSave("VekAR3.TMP", bytes);
        ReverseGlyph("VekAR3.TMP");
        // The result is not looked at: for damaged input it is enough that the call returns.
        JudgeGlyphContours(FwtRead("VekAR3.TMP"));
    }
}

}  // namespace
}  // namespace quor::test
