// The SVG reader: geometry of the shapes under units, viewBox and nested
// transforms (y flipped into the layer), and refusal of bad files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/SvgImport.h"
#include "foundation/geometry/CurveFlattening.h"
#include "support/FuzzMutation.h"
#include "SvgSupport.h"

namespace quor {
namespace {

// The body goes in unchecked, so a case can pass an unclosed tag and get a malformed document. The
// attributes decide the size: with neither height nor viewBox there is nothing but the reader's
// own defaults to go by.
std::string SvgDoc(const std::string& attrs, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + attrs + ">\n" + body + "\n</svg>\n";
}

// One drawing and the exact records it must give, in order: kind 11 starts a contour and kind 10
// draws on to the next point.
struct SvgCase {
    const char* name;
    std::string attrs, body;
    std::vector<std::array<f32, 3>> expect;  // kind, x, y
};

// Expected points are in millimetres with y counted up from the bottom edge. In "viewBox halves"
// 100 mm over 200 units makes 0.5 mm a unit, so (20, 10) lands at x 10 and y 50 - 5 = 45.
// Transform lists apply from the right: in "rotate then translate" the origin first moves to (10,
// 0), then turns to (0, 10), which flips to y 90.
TEST(SvgImport, ShapesUnitsViewBoxAndTransforms) {
    // In the path case V 1 already returns to the start, yet z still adds its own closing record,
    // so the last point is expected twice. The case with height 0 flips about zero, which is why
    // its y values are negative.
    const std::vector<SvgCase> cases = {
        {"line", "width=\"100mm\" height=\"50mm\"", "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\"/>",
         {{11, 0, 50}, {10, 10, 50}}},
        {"viewBox halves", "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 100\"",
         "<line x1=\"20\" y1=\"10\" x2=\"40\" y2=\"10\"/>", {{11, 10, 45}, {10, 20, 45}}},
        {"group translate pops whole list", "width=\"100mm\" height=\"100mm\"",
         "<g transform=\"translate(5,5) scale(2)\"><line x1=\"1\" y1=\"1\" x2=\"2\" y2=\"1\"/></g>"
         "<line x1=\"1\" y1=\"1\" x2=\"2\" y2=\"1\"/>",
         {{11, 7, 93}, {10, 9, 93}, {11, 1, 99}, {10, 2, 99}}},
        {"rotate then translate", "width=\"100mm\" height=\"100mm\"",
         "<line transform=\"rotate(90) translate(10,0)\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"/>",
         {{11, 0, 90}, {10, 0, 89}}},
        {"id before d, gradient ignored, relative and implicit", "width=\"10in\" height=\"100mm\"",
         "<defs><linearGradient x1=\"0\" x2=\"5\"/></defs>"
         "<path id=\"d=x\" d=\"m 1,1 2,0 0,2 h -2 V 1 z\"/>",
         {{11, 1, 99}, {10, 3, 99}, {10, 3, 97}, {10, 1, 97}, {10, 1, 99}, {10, 1, 99}}},
        {"stroke-width before width", "width=\"96px\" height=\"72pt\"",
         "<rect x=\"0\" y=\"0\" stroke-width=\"3\" width=\"4\" height=\"2\"/>",
         {{11, 0, 25.4f}, {10, 4, 25.4f}, {10, 4, 23.4f}, {10, 0, 23.4f}, {10, 0, 25.4f}}},
        {"polygon closes", "width=\"10cm\" height=\"10\"", "<polygon points=\"0,0 4,0 4,3\"/>",
         {{11, 0, 10}, {10, 4, 10}, {10, 4, 7}, {10, 0, 10}}},
        {"matrix and skewX", "height=\"0\"",
         "<g transform=\"matrix(1 0 0 1 3 4)\"><line transform=\"skewX(45)\" x1=\"0\" y1=\"2\" x2=\"1\" y2=\"2\"/></g>",
         {{11, 5, -6}, {10, 6, -6}}},
    };
    for (const SvgCase& c : cases) {
        std::vector<TVectorRecord> out;
        const TSvgReadResult r = ReadSvgText(SvgDoc(c.attrs, c.body), out);
        ASSERT_EQ(r.code, kSvgOk) << c.name;
        // This stops the test on a wrong count, because the loop below indexes expect by the size
        // of out.
        ASSERT_EQ(out.size(), c.expect.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].kind, u8(c.expect[i][0])) << c.name << " #" << i;
            EXPECT_NEAR(out[i].x, c.expect[i][1], 1e-3) << c.name << " #" << i;
            EXPECT_NEAR(out[i].y, c.expect[i][2], 1e-3) << c.name << " #" << i;
        }
    }
}

// Every point of the flattened curves lies on the curve: circles and
// rounded corners on their radius, arcs and quadratics end where they should.
TEST(SvgImport, CurvesStayOnTheirShapes) {
    // Curves are cut into pieces by this global setting, so the test sets it before the first
    // reading rather than rely on whatever value is current.
    CurveSteps = 16;
    std::vector<TVectorRecord> out;
    ASSERT_EQ(ReadSvgText(SvgDoc("width=\"100\" height=\"100\"", "<circle cx=\"50\" cy=\"50\" r=\"20\"/>"), out).code,
              kSvgOk);
    ASSERT_GT(out.size(), 8u);
    // The centre stays at (50, 50) after the flip, since 100 - 50 = 50.
    for (const auto& p : out) EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 20, 1e-3);
    // The contour ends at the circle's rightmost point, 50 + 20 = 70.
    EXPECT_NEAR(out.back().x, 70, 1e-3);
    out.clear();
    ASSERT_EQ(ReadSvgText(SvgDoc("width=\"100\" height=\"100\"",
                                 "<path d=\"M 10 50 A 20 20 0 0 1 50 50 Q 60 40 70 50 T 90 50 S 95 60 99 50\"/>"),
                          out).code, kSvgOk);
    bool hitTop = false;
    for (const auto& p : out) {
        // Only the arc has points strictly between x 10 and 50: it is a half circle about (30,
        // 50), and the curves after it start at x 50 and go right.
        if (p.x > 10 && p.x < 50) {
            EXPECT_NEAR(std::hypot(p.x - 30, p.y - 50), 20, 0.05);
        }
        // The top of the arc is y 30 in the file and 100 - 30 = 70 in the layer. The opposite
        // sweep would pass through y 30 instead, which the radius check alone would not notice.
        if (std::fabs(p.x - 30) < 1e-3 && std::fabs(p.y - 70) < 1e-3) hitTop = true;
    }
    EXPECT_TRUE(hitTop);  // the sweep goes through the top in layer coordinates (y up)
    EXPECT_NEAR(out.back().x, 99, 1e-3);
    EXPECT_NEAR(out.back().y, 50, 1e-3);
    // Emptied so that the next check for no records sees this reading alone.
    out.clear();
    // rx 5 with width 8 draws nothing; rx 2 in 8 x 8 gives four arcs.
    ASSERT_EQ(ReadSvgText(SvgDoc("height=\"10\"", "<rect width=\"8\" height=\"8\" rx=\"5\"/>"), out).code, kSvgOk);
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(ReadSvgText(SvgDoc("height=\"10\"", "<rect width=\"8\" height=\"8\" rx=\"2\"/>"), out).code, kSvgOk);
    // A rectangle with square corners gives five records, so more than nine shows that the corners
    // were flattened into pieces.
    ASSERT_GT(out.size(), 9u);
    // The rectangle covers y 0 to 8 in the file, which becomes 10 down to 2 in a drawing 10 high.
    for (const auto& p : out) EXPECT_TRUE(p.x >= -1e-3 && p.x <= 8.001 && p.y >= 1.999 && p.y <= 10.001);
}

// Against svgelements: every contour of a table of small drawings equals
// its flattened path (mm, y flipped) within 0.01 mm, and a viewBox sets the
// layout limits to the drawing's size. With a viewBox the units are those
// of every renderer; without one a user unit is a millimetre (both readers
// are told so).
TEST(SvgImport, ContoursEqualAnIndependentReader) {
    // Both settings are global, so they are kept here and put back once the readings are done.
    const i16 arcPrecision = ArcPrecision;
    const u8 curveSteps = CurveSteps;
    ArcPrecision = 60;
    // Called after each change of ArcPrecision, here and when the old value is restored, so that
    // the step limits go with the precision in force.
    SetArcStepLimits();
    // The setting is a u8, so 250 is close to the finest it can hold; coarse pieces would use up
    // the 0.01 mm allowed against the other reader.
    CurveSteps = 250;
    const std::string vb = "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 100\"";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"line", SvgDoc(vb, "<line x1=\"10\" y1=\"20\" x2=\"150\" y2=\"80\"/>")},
        {"rect", SvgDoc(vb, "<rect x=\"10\" y=\"20\" width=\"60\" height=\"30\"/>")},
        {"rect-rx", SvgDoc(vb, "<rect x=\"10\" y=\"20\" width=\"60\" height=\"30\" rx=\"8\" ry=\"5\"/>")},
        {"circle", SvgDoc(vb, "<circle cx=\"100\" cy=\"50\" r=\"40\"/>")},
        {"ellipse", SvgDoc(vb, "<ellipse cx=\"100\" cy=\"50\" rx=\"60\" ry=\"20\"/>")},
        {"polyline", SvgDoc(vb, "<polyline points=\"0,0 10,20 30,5 60 40\"/>")},
        {"polygon", SvgDoc(vb, "<polygon points=\"20,10 80,10 50,60\"/>")},
        {"path-absolute", SvgDoc(vb, "<path d=\"M 10 10 L 30 10 H 50 V 30 C 60 40 70 20 80 30 S 100 40 110 30 "
                                     "Q 120 10 130 30 T 150 30 A 20 10 30 1 0 170 60 Z\"/>")},
        {"path-relative", SvgDoc(vb, "<path d=\"m 10 10 l 20 0 h 20 v 20 c 10 10 20 -10 30 0 s 20 10 30 0 "
                                     "q 10 -20 20 0 t 20 0 a 20 10 30 0 1 20 30 z m 5 5 10 0 0 10 z\"/>")},
        {"groups", SvgDoc(vb, "<g transform=\"translate(20,10) scale(1.5,0.5)\"><g transform=\"rotate(25 10 10) "
                              "skewX(10)\"><rect x=\"0\" y=\"0\" width=\"30\" height=\"20\"/></g>"
                              "<g transform=\"matrix(0.8 0.3 -0.2 0.9 5 6) skewY(-12)\"><circle cx=\"40\" cy=\"40\" "
                              "r=\"10\"/></g></g><line x1=\"0\" y1=\"90\" x2=\"50\" y2=\"90\"/>")},
        {"units-cm", SvgDoc("width=\"8cm\" height=\"4cm\" viewBox=\"0 0 200 100\"",
                            "<circle cx=\"50\" cy=\"50\" r=\"30\"/>")},
        {"units-in", SvgDoc("width=\"4in\" height=\"2in\" viewBox=\"0 0 200 100\"",
                            "<line x1=\"10\" y1=\"10\" x2=\"190\" y2=\"90\"/>")},
        {"units-px", SvgDoc("width=\"400px\" height=\"200px\" viewBox=\"0 0 200 100\"",
                            "<line x1=\"10\" y1=\"10\" x2=\"190\" y2=\"90\"/>")},
        {"units-pt", SvgDoc("width=\"300pt\" height=\"150pt\" viewBox=\"0 0 200 100\"",
                            "<line x1=\"10\" y1=\"10\" x2=\"190\" y2=\"90\"/>")},
        {"units-mm-no-viewbox", SvgDoc("width=\"120mm\" height=\"60mm\"",
                                       "<rect x=\"10\" y=\"10\" width=\"50\" height=\"20\" rx=\"4\"/>"
                                       "<line x1=\"1cm\" y1=\"1in\" x2=\"100\" y2=\"50\"/>")},
        {"id-gradient-stroke", SvgDoc(vb, "<defs><linearGradient id=\"g\" x1=\"0\" x2=\"5\"/></defs>"
                                          "<path id=\"d=1\" d=\"M 5 5 L 50 5\"/>"
                                          "<rect x=\"20\" y=\"30\" stroke-width=\"7\" width=\"40\" height=\"10\"/>")},
        {"text", SvgDoc(vb, "<text x=\"10\" y=\"10\">A</text><line x1=\"0\" y1=\"0\" x2=\"9\" y2=\"9\"/>"
                            "<text x=\"20\" y=\"20\">B</text>")},
        {"inkscape", test::InkscapeStyleSvg()},
    };
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("quor-svg-" + std::to_string(getpid()))).string() + "/";
    std::filesystem::create_directories(dir);
    std::map<std::string, TSvgReadResult> results;
    for (const auto& [name, text] : cases) {
        std::vector<TVectorRecord> out;
        const TSvgReadResult r = ReadSvgText(text, out);
        ASSERT_EQ(r.code, kSvgOk) << name;
        // Only these two drawings hold a text element; the flag must stay off for the others,
        // including the one with a gradient in defs.
        EXPECT_EQ(r.hadText, name == "text" || name == "inkscape") << name;
        results[name] = r;
        // The drawing and our contours share the case name, which is also how the oracle's answer
        // is matched to the kept result further down.
        test::WriteSvgText(dir + name + ".svg", text);
        test::WriteSvgContours(dir + name + ".txt", out);
    }
    // The oracle works from the written files, so the settings can go back before it runs.
    ArcPrecision = arcPrecision;
    SetArcStepLimits();
    CurveSteps = curveSteps;
    const std::string said = test::SvgRunCommand(test::SvgOracleCommand("compare '" + dir + "'"));
    // Setting QUOR_KEEP_SVG in the environment leaves the drawings and contours on disk, to look
    // into a case that failed.
    if (!std::getenv("QUOR_KEEP_SVG")) std::filesystem::remove_all(dir);
    std::istringstream in(said);
    std::string tag, name;
    int judged = 0;
    // The answer is read as whitespace-separated fields, seven to a drawing: tag, name, both
    // counts, worst distance, width and height. The order must match what the oracle prints.
    while (in >> tag >> name) {
        int ours = 0, theirs = 0;
        double worst = 0, w = 0, h = 0;
        in >> ours >> theirs >> worst >> w >> h;
        ++judged;
        EXPECT_EQ(ours, theirs) << name;
        // A negative distance would slip under the upper bound, so it is ruled out separately.
        EXPECT_GE(worst, 0.0) << name;
        EXPECT_LE(worst, 0.01) << name;
        const TSvgReadResult& r = results[name];
        EXPECT_NEAR(r.width, w, 1e-3) << name;
        EXPECT_NEAR(r.height, h, 1e-3) << name;
        if (r.hasViewBox) {
            EXPECT_NEAR(r.viewBoxLimits.min.x, 0, 1e-4) << name;
            EXPECT_NEAR(r.viewBoxLimits.min.y, 0, 1e-4) << name;
            EXPECT_NEAR(r.viewBoxLimits.max.x, w, 1e-3) << name;
            EXPECT_NEAR(r.viewBoxLimits.max.y, h, 1e-3) << name;
        }
    }
    // A command that fails yields an empty string, so the loop above would check nothing and pass;
    // the count of judged drawings catches that, and a partial answer too.
    EXPECT_EQ(judged, int(cases.size())) << said;
}

TEST(SvgImport, BadFilesAreRefusedWithTheirCode) {
    std::string deep;
    // None of these groups is closed, so the document is malformed as well as very deep.
    for (int i = 0; i < 10000; ++i) deep += "<g>";
    std::string many;
    for (int i = 0; i < 1002; ++i) many += "translate(1) ";
    // 1e400 lies beyond the range of a double, whose largest value is about 1.8e308. The entity
    // case is accepted, but its path must draw nothing, so the check for no records holds for
    // every row, not just for the refused ones.
    const std::vector<std::pair<std::string, i16>> cases = {
        {"not xml at all", kSvgNotXml},
        {SvgDoc("width=\"10\"", "<line x1=\"0\""), kSvgNotXml},
        {SvgDoc("", deep), kSvgNotXml},
        {SvgDoc("viewBox=\"0 0 0 10\"", "<line x2=\"1\"/>"), kSvgEmptyViewBox},
        {SvgDoc("", "<line x1=\"1e400\" x2=\"1\"/>"), kSvgBadNumber},
        {SvgDoc("", "<g transform=\"" + many + "\"><line x2=\"1\"/></g>"), kSvgStackTooDeep},
        {"<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<svg><path d=\"&b;\"/></svg>", kSvgOk},
    };
    for (const auto& [text, code] : cases) {
        std::vector<TVectorRecord> out;
        EXPECT_EQ(ReadSvgText(text, out).code, code) << text.substr(0, 60);
        EXPECT_TRUE(out.empty());
    }
    // A megabyte of path data: read whole while the records stay below the
    // limit, refused (nothing read) once they would pass it.
    std::string curves = "M 0 0";
    // Flat curves: their pieces are the steps', none added for the chord error.
    while (curves.size() < (1u << 20)) curves += " c 1,0 2,0 3,0";
    const u8 curveSteps = CurveSteps;
    for (const u8 steps : {u8(4), u8(100)}) {
        CurveSteps = steps;
        std::vector<TVectorRecord> out;
        const TSvgReadResult r = ReadSvgText(SvgDoc("", "<path d=\"" + curves + "\"/>"), out);
        // One move record plus the steps of each curve: 4 steps give 299593 records and 100 give
        // 7489801. The expected code comes from comparing this with kSvgMaxRecords, so the check
        // follows the constant if it changes.
        const std::size_t want = 1 + (curves.size() - 5) / 14 * steps;
        EXPECT_EQ(r.code, want <= std::size_t(kSvgMaxRecords) ? kSvgOk : kSvgTooLarge) << int(steps);
        EXPECT_EQ(out.size(), r.code == kSvgOk ? want : 0u) << int(steps);
    }
    CurveSteps = curveSteps;
    {
        // 13 MB of path data in one attribute, past the XML parser's own
        // bound on one value but within the reader's: read whole.
        std::string zigzag = "M 0 0";
        std::size_t pairs = 0;
        while (zigzag.size() < 13u * 1024 * 1024) {
            // Each pair goes two units right and ends at its starting height, adding two records.
            zigzag += " l 1 1 l 1 -1";
            ++pairs;
        }
        std::vector<TVectorRecord> out;
        const TSvgReadResult r = ReadSvgText(SvgDoc("", "<path d=\"" + zigzag + "\"/>"), out);
        EXPECT_EQ(r.code, kSvgOk);
        ASSERT_EQ(out.size(), 1 + 2 * pairs);
        const f32 lastX = out.back().x;
        // The loop makes 1048576 pairs, so the end lies at x 2097152. Whole numbers up to 16777216
        // are exact in a 32-bit float, which allows a comparison without tolerance.
        EXPECT_EQ(lastX, f32(2 * pairs));
    }
    std::vector<TVectorRecord> out;
    // A missing file can only be tried through ReadSvgRecords, which takes a path; ReadSvgText
    // starts from text already in memory.
    EXPECT_EQ(ReadSvgRecords("no-such-drawing.svg", out).code, kSvgUnreadable);
    const TSvgReadResult r = ReadSvgText(SvgDoc("", "<text x=\"1\">A</text><text>B</text>"), out);
    EXPECT_TRUE(r.hadText);
    EXPECT_EQ(SvgErrorMessage(kSvgNotXml), kMsgSvgNotXml);
}

// Whatever the damage, one of two results is allowed: a refusal that leaves no records, or an
// accepted drawing whose points are all finite. Wrong shapes are not looked for here.
TEST(SvgImport, FuzzedFilesNeverCrashOrEmitNonFinitePoints) {
    // The first seed packs in groups, transforms, exponents and most path commands, so that small
    // changes reach many parts of the reader; the second covers a size without a viewBox.
    const std::string seeds[] = {
        SvgDoc("width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\"",
               "<g id=\"layer1\" transform=\"translate(-10,5) rotate(15 50 50)\">"
               "<path id=\"p1\" style=\"fill:none\" d=\"m 20,30 c 10,-5 20,5 30,0 s 10,10 20,0 q 5,5 10,0 t 10,0 "
               "a 10 5 30 1 0 20 0 l 5e1,-2.5E1 h -10 v 10 z\"/>"
               "<rect x=\"5\" y=\"5\" width=\"40\" height=\"20\" rx=\"3\" ry=\"2\"/></g>"
               "<ellipse cx=\"100\" cy=\"100\" rx=\"30\" ry=\"10\" transform=\"skewY(10)\"/>"
               "<polyline points=\"1,1 2,3 4 5 6,7\"/>"),
        SvgDoc("width=\"4in\" height=\"3in\"", "<circle cx=\"1\" cy=\"1\" r=\"0.5\"/><line x1=\"0\" x2=\"9\"/>"),
    };
    CurveSteps = 8;
    // A fixed seed gives the same random sequence in every run, so the case number printed on
    // failure can be tried again.
    std::mt19937 rng(20261215);
    const int n = test::FuzzCases("QUOR_FUZZ_SVG", 400);
    for (int i = 0; i < n; ++i) {
        // Even cases start from the first seed and odd ones from the second.
        const std::string text = test::MutateOutsideBytes(seeds[i % 2], rng, 13);
        std::vector<TVectorRecord> out;
        const TSvgReadResult r = ReadSvgText(text, out);
        if (r.code != kSvgOk) {
            EXPECT_TRUE(out.empty());
        }
        for (const auto& p : out) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
    }
}

}  // namespace
}  // namespace quor
