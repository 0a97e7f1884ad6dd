// The figure commands under scripted input, driven by typed numbers: the
// records each code writes (rectangles, polygons and stars to their
// vertices, arcs, circles and ellipses against the exact figure), the
// object-record codes giving their twins' line records, the spline's spans
// and its three ways to end, the arc errors, the ready shapes copied whole,
// and a cancelled input that leaves layer and view as they were, also after
// a view redraw during the preview.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "commands/ArcCommands.h"
#include "commands/FigureCommands.h"
#include "commands/GeometryInputCommands.h"
#include "cycles/HelpLineFixture.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/DrawingFixture.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "support/RecordBuilders.h"
#include "ui/MenuLists.h"
#include "ui/UiFixture.h"

namespace quor {
namespace {

using std::numbers::pi;
using test::L;
using test::M;
using test::Records;
using test::operator+;

void ExpectFigureRecords(const Records& got, const Records& want, const std::string& what, double tol = 1e-4) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << what << " record " << i;
        EXPECT_NEAR(got[i].x, want[i].x, tol) << what << " record " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << what << " record " << i;
        EXPECT_EQ(+got[i].value, 0.0f) << what << " record " << i;
    }
}

// The records from `first` lie on the ellipse around (cx, cy) with the
// chord midpoints inside the step's sagitta; the last is exactly (ex, ey).
void ExpectOnFigure(const Records& r, std::size_t first, double cx, double cy, double rx, double ry, f32 ex, f32 ey,
                    bool exact, const std::string& what) {
    ASSERT_GT(r.size(), first) << what;
    const double rmin = std::min(std::fabs(rx), std::fabs(ry)), rmax = std::max(std::fabs(rx), std::fabs(ry));
    const double sagitta = rmax * (1 - std::cos(0.5 / ArcMinStepsPerRad)) + 1e-4;
    for (std::size_t i = first; i < r.size(); ++i) {
        EXPECT_EQ(r[i].kind, 10) << what << " " << i;
        EXPECT_NEAR(std::hypot((r[i].x - cx) / rx, (r[i].y - cy) / ry), 1.0, 1e-5) << what << " " << i;
        const double mx = (double(r[i].x) + r[i - 1].x) / 2, my = (double(r[i].y) + r[i - 1].y) / 2;
        EXPECT_LE(1 - std::hypot((mx - cx) / rx, (my - cy) / ry), sagitta / rmin) << what << " " << i;
    }
    EXPECT_NEAR(r.back().x, ex, exact ? 0 : 1e-5) << what;
    EXPECT_NEAR(r.back().y, ey, exact ? 0 : 1e-5) << what;
}

// 4 pixels per mm, world (0, 0) at pixel (0, 599); no snapping.
class FigureDrawingTest : public test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        NewParamBlock();
        StartupSettings.SnapSquare = 0;
        StartupSettings.SnapLayer = kSnapNothing;
        test::StoreHelpLines({}, {}, false);
        CurrentLayer = 0;
        SelectionPresent = 0;
        CurveSteps = 8;
        Script("move 300 300\npolls 3\n");
        Drain();
    }
    std::string LayerPath() { return RunPath("Layer0.TMP"); }
    void Drain() {
        while (!Backend().ScriptEmpty()) MouseButtonState();
    }
    u16 Draw(i16 code, const Records& before, const std::string& script) {
        test::WriteRecords(LayerPath(), before);
        test::WriteRecords(RunPath("VekAR1.TMP"), {});
        SelectionPresent = 0;
        ButtonCode = 0;
        RedrawRequest = 0;
        // The pop-up menus open at the mouse: always at (300, 300).
        Script("move 300 300\npolls 3\n");
        Drain();
        Script("wait 300\n" + script);
        const u16 result = GeometryInput(CurrentLayerFile(), code);
        Drain();
        return result;
    }
    // The layer as the user sees it: a right click moves the contour just
    // drawn into the selection.
    Records Drawn() { return test::ReadRecords(LayerPath()) + test::ReadRecords(RunPath("VekAR1.TMP")); }
    static std::string Click(f32 x, f32 y, const std::string& button = "left", const std::string& mod = "") {
        const std::string at = ScreenAt(x, y) + mod;
        return "move " + at + "\npolls 3\ndown " + button + " " + at + "\npolls 3\nup " + button + " " + at +
               "\npolls 3\n";
    }
    // Typed numbers come after the input has started (a key that arrives
    // between two inputs is dropped with the key buffer).
    static std::string Typed(const std::string& text) {
        return "wait 40\ntext " + text + "\npolls 3\nkey Enter\npolls 3\n";
    }
    static std::string Entry(TMenuList& probe, i16 entry) {
        const TMenuListLayout lay = LayoutMenuList(probe, 21, 2, 0);
        const TButtonRec& e = lay.entries[std::size_t(entry - 1)];
        const std::string at = std::to_string((e.left + e.right) / 2) + " " + std::to_string((e.top + e.bottom) / 2);
        return "move " + at + "\npolls 3\ndown left " + at + "\npolls 3\nup left " + at + "\npolls 3\n";
    }
    static Records Polygon(double cx, double cy, int n, double start, double step, std::vector<double> radii) {
        Records r;
        for (int k = 0; k < n; ++k) {
            const double t = start + k * step, rad = radii[std::size_t(k) % radii.size()];
            r.push_back(MakeRecord(k == 0 ? 11 : 10, f32(cx + rad * std::cos(t)), f32(cy + rad * std::sin(t))));
        }
        r.push_back(L(r[0].x, r[0].y));
        return r;
    }
};

TEST_F(FigureDrawingTest, ClosedFiguresFromTypedNumbers) {
    TMenuList shapes;
    BuildPolygonShapesMenu(shapes);
    const double s = 1 / std::cos(pi / 6);
    struct Row {
        const char* what;
        i16 code;
        std::string script;
        Records after;
    } rows[] = {
        {"118 two corners", 118, Typed("0 0") + Typed("10 5"), {M(0, 0), L(10, 0), L(10, 5), L(0, 5), L(0, 0)}},
        {"119 centre and corner", 119, Typed("5 5") + Typed("8 7"), {M(2, 3), L(8, 3), L(8, 7), L(2, 7), L(2, 3)}},
        {"120 centre and size", 120, Typed("5 5") + Typed("4 2"), {M(3, 4), L(7, 4), L(7, 6), L(3, 6), L(3, 4)}},
        {"121 corner and size", 121, Typed("1 1") + Typed("4 -2"), {M(1, 1), L(5, 1), L(5, -1), L(1, -1), L(1, 1)}},
        {"118 with the cursor corner",
         118,
         Typed("0 0") + Click(10, 5),
         {M(0, 0), L(10, 0), L(10, 5), L(0, 5), L(0, 0)}},
        {"109 square on a corner", 109, Typed("20 20") + Typed("4") + Typed("10"), Polygon(20, 20, 4, 0, pi / 2, {10})},
        {"110 square on a side", 110, Typed("20 20") + Typed("4 0") + Typed("10"),
         Polygon(20, 20, 4, -pi / 4, pi / 2, {10})},
        {"111 hexagon by its inner radius", 111, Typed("20 20") + Typed("6") + Typed("10"),
         Polygon(20, 20, 6, 0, pi / 3, {10 * s})},
        {"112 rotated pentagon on a side", 112, Typed("20 20") + Typed("5 10") + Typed("10"),
         Polygon(20, 20, 5, 10 * pi / 180 + (2 * pi / 5 - pi) / 2, 2 * pi / 5, {10 / std::cos(pi / 5)})},
        {"a count out of range is asked again", 109,
         Typed("20 20") + Typed("21") + Typed("3 400") + Typed("3") + Typed("10"),
         Polygon(20, 20, 3, 0, 2 * pi / 3, {10})},
        {"122 star: the first vertex on the second radius", 122, Typed("20 20") + Typed("5") + Typed("10") + Typed("4"),
         Polygon(20, 20, 10, 0, pi / 5, {4, 10})},
        {"132 entry 2: polygon on a side", 132, Entry(shapes, 2) + Typed("20 20") + Typed("4") + Typed("10"),
         Polygon(20, 20, 4, -pi / 4, pi / 2, {10})},
        {"132 entry 5: star", 132, Entry(shapes, 5) + Typed("0 0") + Typed("3 90") + Typed("6") + Typed("2"),
         Polygon(0, 0, 6, pi / 2, pi / 3, {2, 6})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Draw(r.code, {}, r.script);
        ExpectFigureRecords(Drawn(), r.after, r.what);
    }
    // After an existing contour the figure is a contour of its own.
    const Records open = {M(50, 50), L(60, 50)};
    Draw(118, open, Typed("0 0") + Typed("10 5"));
    ExpectFigureRecords(Drawn(), open + Records{M(0, 0), L(10, 0), L(10, 5), L(0, 5), L(0, 0)}, "after a contour");
}

TEST_F(FigureDrawingTest, ShapesEntrySixFramesTheWorkArea) {
    TMenuList shapes;
    BuildPolygonShapesMenu(shapes);
    LayoutLimits.min = TQ2RRecord{1, -5, 2};
    LayoutLimits.max = TQ2RRecord{5, 120, 80};
    const Records open = {M(50, 50), L(60, 50)};
    Draw(132, open, Entry(shapes, 6));
    ExpectFigureRecords(Drawn(), open + Records{M(-5, 2), L(120, 2), L(120, 80), L(-5, 80), L(-5, 2)}, "frame");
    // One undo level takes the frame back.
    ASSERT_TRUE(RestoreUndoState(0));
    ExpectFigureRecords(test::ReadRecords(LayerPath()), open, "undone");
}

TEST_F(FigureDrawingTest, ArcsCirclesAndEllipsesLieOnTheirFigures) {
    TMenuList chord;
    BuildArcByPointsMenu(chord);
    TMenuList typed;
    BuildTypedArcMenu(typed);
    // The arc dialog: the mode list kept, R 10, H 2, recessed: OK.
    const std::string arcDialog = "wait 300\nkey Enter\npolls 3\nkey Ctrl+Y\ntext 10\nkey Enter\npolls 3\n"
                                  "key Ctrl+Y\ntext 2\nkey Enter\npolls 3\nkey F1\npolls 3\n";
    struct Row {
        const char* what;
        i16 code;
        Records before;
        std::string script;
        double cx, cy, rx, ry;
        f32 ex, ey;          // the last point
        bool exact;          // the last point is given, not computed
        double sweepSign;    // the direction of travel (0: not checked)
        double midX, midY;   // a point the figure passes near (to 1 % of the radius)
    } rows[] = {
        {"98 through three points", 98, {M(0, 0)}, Typed("10 10") + Typed("0 20"), 0, 10, 10, 10, 0, 20, true, 1, 10,
         10},
        {"99 tangent to the last segment", 99, {M(0, 0), L(10, 0)}, Typed("10 20"), 10, 10, 10, 10, 10, 20, true, 1,
         20, 10},
        {"134 variant 1", 134, {M(0, 0)}, Entry(chord, 1) + Typed("5") + Typed("10 0"), 5, 0, 5, 5, 10, 0, true, -1,
         5, 5},
        {"134 variant 4", 134, {M(0, 0)}, Entry(chord, 4) + Typed("-5") + Typed("10 0"), 5, 0, 5, 5, 10, 0, true, 1,
         5, -5},
        {"134 semicircle from 90 degrees", 134, {M(0, 0)}, Entry(chord, 6) + Typed("-3 0"), 0, -3, 3, 3, 0, -6, false,
         1, -3, -3},
        {"130 typed: R, start, sweep", 130, {M(10, 0)}, Typed("10 0 90"), 0, 0, 10, 10, 0, 10, false, 1, 7.0710678,
         7.0710678},
        {"222 typed: R, start, end", 222, {M(10, 0)}, Typed("10 0 -90"), 0, 0, 10, 10, 0, -10, false, -1, 7.0710678,
         -7.0710678},
        {"223 typed: R and height", 223, {M(0, 0)}, Typed("10 2"), 6, 8, 10, 10, 12, 0, false, 1, 6, -2},
        {"133 entry 3: R and height in the arc dialog", 133, {M(0, 0)}, Entry(typed, 3) + arcDialog, 6, 8, 10, 10, 12,
         0, false, 1, 6, -2},
        {"100 centre and typed radius", 100, {}, Typed("0 0") + Typed("5"), 0, 0, 5, 5, 5, 0, true, 1, 0, 5},
        {"101 two points of a diameter", 101, {}, Typed("0 0") + Typed("10 0"), 5, 0, 5, 5, 10, 0, true, 1, 5, 5},
        {"96 centre and typed radii", 96, {}, Typed("0 0") + Typed("-4 2"), 0, 0, -4, 2, -4, 0, true, 0, 0, 2},
        {"97 box of two corners", 97, {}, Typed("0 0") + Typed("8 4"), 4, 2, 4, 2, 8, 2, true, 1, 4, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Draw(r.code, r.before, r.script);
        const Records got = Drawn();
        const bool full = r.code == 100 || r.code == 101 || r.code == 96 || r.code == 97;
        ASSERT_GT(got.size(), r.before.size() + 2);
        std::size_t first = r.before.size();
        if (full) {
            EXPECT_EQ(got[first].kind, 11);
            EXPECT_EQ(+got[first].x, r.ex);
            EXPECT_EQ(+got[first].y, r.ey);
            ++first;
        }
        ExpectFigureRecords(Records(got.begin(), got.begin() + std::ptrdiff_t(r.before.size())), r.before, r.what);
        ExpectOnFigure(got, first, r.cx, r.cy, r.rx, r.ry, r.ex, r.ey, r.exact, r.what);
        // The way round: the turn of the first two written points about the centre.
        if (r.sweepSign != 0) {
            const TVectorRecord& a = got[first - 1];
            const TVectorRecord& b = got[first];
            const double cross = (a.x - r.cx) * (b.y - r.cy) - (a.y - r.cy) * (b.x - r.cx);
            EXPECT_GT(cross * r.sweepSign, 0) << r.what;
        }
        double nearest = 1e9;
        for (std::size_t i = first; i < got.size(); ++i)
            nearest = std::min(nearest, std::hypot(got[i].x - r.midX, got[i].y - r.midY));
        EXPECT_LT(nearest, 0.01 * std::max(std::fabs(r.rx), std::fabs(r.ry)) + 0.1) << r.what;
    }
}

TEST_F(FigureDrawingTest, ObjectRecordCodesWriteTheirTwinsLineRecords) {
    struct Twin {
        i16 code, twin;
        Records before;
        std::string script;
    } twins[] = {
        {218, 95, {M(0, 0)}, Click(10, 10) + Click(20, 0) + Click(30, 10, "left", " ctrl")},
        {219, 98, {M(0, 0)}, Typed("10 10") + Typed("0 20")},
        {220, 99, {M(0, 0), L(10, 0)}, Typed("10 20")},
        {221, 130, {M(10, 0)}, Typed("10 0 90")},
        {227, 100, {}, Typed("0 0") + Typed("5")},
        {228, 101, {}, Typed("0 0") + Typed("10 0")},
        {230, 118, {}, Typed("0 0") + Typed("10 5")},
        {231, 119, {}, Typed("5 5") + Typed("8 7")},
        {232, 120, {}, Typed("5 5") + Typed("4 2")},
        {233, 121, {}, Typed("1 1") + Typed("4 2")},
        {234, 96, {}, Typed("0 0") + Typed("-4 2")},
        {235, 97, {}, Typed("0 0") + Typed("8 4")},
    };
    for (const Twin& t : twins) {
        SCOPED_TRACE(t.code);
        Draw(t.twin, t.before, t.script);
        const Records want = Drawn();
        ASSERT_GT(want.size(), t.before.size());
        Draw(t.code, t.before, t.script);
        const Records got = Drawn();
        ExpectFigureRecords(got, want, std::to_string(t.code), 0);
        for (const TVectorRecord& r : got) EXPECT_TRUE(r.kind == 10 || r.kind == 11) << int(r.kind);
    }
}

TEST_F(FigureDrawingTest, ArcErrorsWriteNothing) {
    TMenuList chord;
    BuildArcByPointsMenu(chord);
    TMenuList typed;
    BuildTypedArcMenu(typed);
    // The arc dialog: the mode list kept, R 10, H 2, recessed: OK.
    const std::string arcDialog = "wait 300\nkey Enter\npolls 3\nkey Ctrl+Y\ntext 10\nkey Enter\npolls 3\n"
                                  "key Ctrl+Y\ntext 2\nkey Enter\npolls 3\nkey F1\npolls 3\n";
    const Records before = {M(0, 0), L(1, 0)};
    // A chord longer than the diameter: the readout names it, the signal
    // sounds once and nothing is written.
    std::size_t beeps = Backend().Beeps().size();
    Draw(134, before, Entry(chord, 1) + Typed("2") + "move " + ScreenAt(20, 0) + "\npolls 3\n" + Typed("21 0"));
    ExpectFigureRecords(Drawn(), before, "chord too long");
    EXPECT_EQ(Backend().Beeps().size(), beeps + 1);
    // Without a typed radius: message 633 in a box.
    Draw(134, before, Entry(chord, 2) + Typed("1 2") + "answer ok\n");
    ExpectFigureRecords(Drawn(), before, "no radius");
    // The height not below the radius: message 58 in a box.
    for (const char* typed : {"10 10", "10 -9.995", "10 20"}) {
        Draw(223, before, Typed(typed) + "answer ok\n");
        ExpectFigureRecords(Drawn(), before, typed);
    }
    // The tangent arc needs a line segment before.
    Draw(99, {M(0, 0)}, "answer ok\n");
    ExpectFigureRecords(Drawn(), {M(0, 0)}, "no segment");
    // Three points on a line: the straight way through them.
    Draw(98, {M(0, 0)}, Typed("5 0") + Typed("10 0"));
    ExpectFigureRecords(Drawn(), {M(0, 0), L(5, 0), L(10, 0)}, "collinear");
}

// A typed entry with the wrong count of numbers is refused with a box and the
// prompt stays: the next entry draws the figure the right entry alone draws
// (no silent stand-in such as the pointer's position or the first number).
TEST_F(FigureDrawingTest, WrongNumberCountsAreRefusedAndThePromptStays) {
    TMenuList chord;
    BuildArcByPointsMenu(chord);
    TMenuList typed;
    BuildTypedArcMenu(typed);
    // The arc dialog: the mode list kept, R 10, H 2, recessed: OK.
    const std::string arcDialog = "wait 300\nkey Enter\npolls 3\nkey Ctrl+Y\ntext 10\nkey Enter\npolls 3\n"
                                  "key Ctrl+Y\ntext 2\nkey Enter\npolls 3\nkey F1\npolls 3\n";
    const auto refused = [](const std::string& text) { return Typed(text) + "answer ok\npolls 3\n"; };
    struct Row {
        const char* what;
        i16 code;
        Records before;
        std::string lead, wrong, right, tail;
    } rows[] = {
        {"98 third point", 98, {M(0, 0)}, Typed("10 10"), "0", "0 20", ""},
        {"99 tangent end", 99, {M(0, 0), L(10, 0)}, "", "10", "10 20", ""},
        {"134 chord end", 134, {M(0, 0)}, Entry(chord, 1) + Typed("5"), "10 0 3", "10 0", ""},
        {"134 semicircle end", 134, {M(0, 0)}, Entry(chord, 6), "-3", "-3 0", ""},
        {"130 R, start, sweep", 130, {M(10, 0)}, "", "10 0", "10 0 90", ""},
        {"223 R and height", 223, {M(0, 0)}, "", "10", "10 2", ""},
        {"100 radius", 100, {}, Typed("0 0"), "5 5", "5", ""},
        {"101 diameter end", 101, {}, Typed("0 0"), "10", "10 0", ""},
        {"96 radii", 96, {}, Typed("0 0"), "-4", "-4 2", ""},
        {"97 box corner", 97, {}, Typed("0 0"), "8", "8 4", ""},
        {"111 polygon radius", 111, {}, Typed("20 20") + Typed("6"), "10 10", "10", ""},
        {"122 star inner radius", 122, {}, Typed("20 20") + Typed("5"), "10 1", "10", Typed("4")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Draw(r.code, r.before, r.lead + Typed(r.right) + r.tail);
        const Records want = Drawn();
        ASSERT_GT(want.size(), r.before.size() + 2);
        Draw(r.code, r.before, r.lead + refused(r.wrong) + Typed(r.right) + r.tail);
        ExpectFigureRecords(Drawn(), want, r.what, 0);
    }
}

TEST_F(FigureDrawingTest, SplineSpansEndsAndCatch) {
    // Four clicks after the start, the last with the right button: 4 spans
    // of 8 line records, each ending exactly on its click.
    const Records start = {M(0, 0)};
    const std::vector<std::pair<f32, f32>> pts = {{10, 10}, {20, 0}, {30, 10}, {40, 0}};
    Draw(95, start, Click(10, 10) + Click(20, 0) + Click(30, 10) + Click(40, 0, "right"));
    Records got = Drawn();
    ASSERT_EQ(got.size(), 1 + 4 * 8u);
    for (std::size_t k = 0; k < pts.size(); ++k) {
        EXPECT_EQ(+got[1 + 8 * k + 7].x, pts[k].first);
        EXPECT_EQ(+got[1 + 8 * k + 7].y, pts[k].second);
    }
    for (std::size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i].kind, 10);
    // The curve passes above the first chord's middle, rounding the corner.
    EXPECT_NE(+got[4].y, 5.0f);

    // Ctrl with a click ends at that point: three spans, nothing selected.
    Draw(95, start, Click(10, 10) + Click(20, 0) + Click(30, 10, "left", " ctrl"));
    got = test::ReadRecords(LayerPath());
    ASSERT_EQ(got.size(), 1 + 3 * 8u);
    EXPECT_EQ(+got.back().x, 30.0f);
    EXPECT_EQ(SelectionPresent, 0);

    // A click within the catch radius of the contour start ends there and
    // flashes the contour.
    const std::size_t beeps = Backend().Beeps().size();
    Draw(95, start, Click(10, 10) + Click(20, 0) + Click(0.5f, 0.5f));
    got = test::ReadRecords(LayerPath());
    ASSERT_EQ(got.size(), 1 + 3 * 8u);
    EXPECT_EQ(+got.back().x, 0.0f);
    EXPECT_EQ(+got.back().y, 0.0f);
    EXPECT_EQ(Backend().Beeps().size(), beeps + 1);

    // Ending before three points writes nothing; a click within 2 pixels of
    // the last point is ignored.
    Draw(95, start, Click(10, 10) + Click(20, 0, "right"));
    ExpectFigureRecords(Drawn(), start, "two points");
    Draw(95, start, Click(10, 10) + Click(10.2f, 10) + Click(20, 0) + Click(30, 10, "left", " ctrl"));
    EXPECT_EQ(test::ReadRecords(LayerPath()).size(), 1 + 3 * 8u);
}

TEST_F(FigureDrawingTest, ReadyShapesAreCopiedWhole) {
    // More records than the point buffer holds.
    Records shape = {M(0, 0)};
    for (int i = 1; i < 1500; ++i) shape.push_back(L(f32(i % 100), f32(i / 100)));
    test::WriteRecords(LayerPath(), {M(5, 5), L(6, 6)});
    GeometryState = TGeometryInputState{};
    GeometryState.target = CurrentLayerFile();
    GeometryState.mode = 1;
    GeometryState.count = 2;
    WriteReadyShape(shape);
    ExpectFigureRecords(test::ReadRecords(LayerPath()), Records{M(5, 5), L(6, 6)} + shape, "ready shape");
    InputArcSlot({M(1, 1), L(2, 2)});
    EXPECT_EQ(test::ReadRecords(LayerPath()).size(), 2 + shape.size() + 2);
}

// The view as it was: its pixels without the prompt strip.
class FigureCancelTest : public FigureDrawingTest {
protected:
    bool SameView(const Image& before) {
        HideMouseCursor();
        return SameRegion(before, 0, 60, 620, 599);
    }
};

TEST_F(FigureCancelTest, CancelledInputsLeaveLayerAndViewUnchanged) {
    TMenuList chord, shapes;
    BuildArcByPointsMenu(chord);
    BuildPolygonShapesMenu(shapes);
    const std::string wobble = "wait 40\nmove " + ScreenAt(30, 30) + "\npolls 3\nmove " + ScreenAt(40, 35) + "\npolls 3\n";
    struct Case {
        i16 code;
        std::string script;
    } cases[] = {
        {118, wobble + Click(40, 35, "right")},
        {118, Typed("10 10") + wobble + "key Esc\npolls 3\n"},
        {121, Typed("10 10") + wobble + Click(40, 35, "right")},
        {119, wobble + "key Esc\npolls 3\n"},
        {109, wobble + Click(40, 35, "right")},
        {122, "key Esc\npolls 3\n"},
        {100, wobble + "key Esc\npolls 3\n"},
        {101, Typed("10 10") + wobble + Click(40, 35, "right")},
        {97, Typed("10 10") + wobble + "key Esc\npolls 3\n"},
        {96, wobble + Click(40, 35, "right")},
        {132, Entry(shapes, 1) + wobble + "key Esc\npolls 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.script);
        test::WriteRecords(LayerPath(), {});
        RedrawHook();
        HideMouseCursor();
        const Image before = Screen();
        Draw(c.code, {}, c.script);
        EXPECT_TRUE(Drawn().empty());
        EXPECT_TRUE(SameView(before));
    }
    // Arcs after a contour: the preview goes, nothing is written.
    const Records open = {M(10, 10), L(20, 10)};
    for (const Case& c : {Case{98, Typed("25 15") + wobble + "key Esc\npolls 3\n"},
                          Case{99, wobble + Click(40, 35, "right")},
                          Case{95, Click(25, 15) + wobble + "key Esc\npolls 3\n"},
                          Case{134, Entry(chord, 5) + wobble + "key Esc\npolls 3\n"},
                          Case{134, Entry(chord, 3) + Typed("30") + wobble + "key Esc\npolls 3\n"}}) {
        SCOPED_TRACE(c.code);
        Draw(c.code, open, c.script);
        ExpectFigureRecords(Drawn(), open, std::to_string(c.code));
    }
}

TEST_F(FigureCancelTest, AViewRedrawDuringThePreviewDrawsItAgain) {
    ViewKind = 0;  // the drawing view: a zoom draws it anew
    WheelZoomOn = 1;
    test::WriteRecords(LayerPath(), {});
    RedrawHook();
    HideMouseCursor();
    // The circle's preview, then zoom in (the view is drawn anew), then the
    // screen is taken while the preview waits.
    Image shot = WhileOpen([&] {
        Draw(100, {}, Typed("20 60") + "move " + ScreenAt(40, 60) + "\npolls 3\nwheel 120\npolls 5\nkey F9\npolls 3\n" +
                          "key Esc\npolls 3\n");
    });
    EXPECT_TRUE(Drawn().empty());
    // Cancelled: nothing of the preview is left (the view equals one drawn
    // anew), and while it waited the preview stood on the zoomed view.
    HideMouseCursor();
    const Image after = Screen();
    // The shot shows the circle at the zoomed scale: around it (3 x 3
    // pixels at every 10 degrees) a pixel unlike the one at its centre.
    i16 cx = 0, cy = 0;
    WorldToScreen(20, 60, cx, cy);
    const u32 back = shot.At(cx, cy);
    int onCircle = 0;
    for (int a = 0; a < 360; a += 10) {
        i16 sx = 0, sy = 0;
        WorldToScreen(f32(20 + 20 * std::cos(a * pi / 180)), f32(60 + 20 * std::sin(a * pi / 180)), sx, sy);
        bool seen = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) seen = seen || shot.At(sx + dx, sy + dy) != back;
        onCircle += seen;
    }
    EXPECT_GE(onCircle, 10);
    RedrawHook();
    EXPECT_TRUE(SameView(after));
}

}  // namespace
}  // namespace quor
