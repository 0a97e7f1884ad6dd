// The stretch and point edits in scripted runs of the whole program, each
// started from the Edit menu and picking at pixels of the view: a table of
// stretch cases over all five modes (the layer after the command, and one
// undo giving it back), and a session that replaces a rectangle's corner
// stretch by an arc, deletes a corner with a window and lifts another
// corner, undoing each step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cycles/ContourStretch.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/view/View.h"
#include "drawing/RecordScans.h"
#include "foundation/view/ViewCursor.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "../toolpath/PathRecordFiles.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using StretchRunRecs = std::vector<TVectorRecord>;

std::vector<StretchRunRecs> gStretchLooks;
void StretchRunLook() { gStretchLooks.push_back(test::ReadRecordFile("Layer0.TMP")); }

TVectorRecord SPx(u8 kind, int x, int y, f32 value = 0) {
    f32 wx, wy;
    ScreenToWorld(x, y, wx, wy);
    return MakeRecord(kind, wx, wy, value);
}

std::string StretchRunShape(const StretchRunRecs& r) {
    std::string s;
    for (const TVectorRecord& v : r) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%d(%.3f,%.3f,%g) ", v.kind, double(v.x), double(v.y), double(v.value));
        s += buf;
    }
    return s;
}

const std::string kStretchEsc = "key Esc\nwait 300\n";

std::string StretchDrag(int x0, int y0, int x1, int y1) {
    const std::string a = test::ScriptAt(x0, y0), b = test::ScriptAt(x1, y1);
    return "move " + a + "\nwait 50\ndown left " + a + "\nwait 100\nmove " + b + "\nwait 100\nup left " + b +
           "\nwait 300\n";
}

// Screen points of the contours: an open zig-zag of ten records and a
// closed ring of ten (the last on the first).
struct TStretchPx {
    int x, y;
};
TStretchPx ZigPx(int k) { return {300 + 40 * k, 400 + (k % 2 ? -30 : 0)}; }
TStretchPx RingPx(int k) {
    if (k == 9) k = 0;
    const double a = 2 * M_PI * k / 9;
    return {int(std::lround(500 + 150 * std::cos(a))), int(std::lround(450 - 150 * std::sin(a)))};
}

struct TStretchCase {
    const char* what;
    TCommandCode code;
    bool ring;            // the closed ring, else the zig-zag
    bool threeD;          // records 2 and 6 of the zig-zag at z 1 and 3
    int first, second, third;
    TStretchPx extra;     // the corner, arc or curve point
    bool changed;         // false: the layer stays as it was
};

const TStretchCase* gStretchCase = nullptr;
StretchRunRecs gStretchContour, gStretchOther;
std::string gStretchPng;

StretchRunRecs StretchCaseContour(const TStretchCase& c) {
    StretchRunRecs r;
    for (int k = 0; k < 10; ++k) {
        const TStretchPx p = c.ring ? RingPx(k) : ZigPx(k);
        // No link on the start: the layer check of the command clears plain
        // marks before the undo level is taken.
        r.push_back(SPx(k == 0 ? 11 : 10, p.x, p.y));
    }
    if (c.threeD) {
        r[2].kind = 12;
        r[2].value = 1;
        r[6].kind = 12;
        r[6].value = 3;
    }
    return r;
}

std::string StretchCaseScript(const TStretchCase& c) {
    auto at = [&](int k) { return c.ring ? RingPx(k) : ZigPx(k); };
    std::string s = test::ModifyEntry(c.code) + test::MoveTap(at(c.first).x, at(c.first).y) +
                    test::MoveTap(at(c.second).x, at(c.second).y);
    if (c.first != c.second) s += test::MoveTap(at(c.third).x, at(c.third).y);
    if (c.code == 615 || c.code == 616 || c.code == 611) {
        s += "move " + test::ScriptAt(c.extra.x - 20, c.extra.y) + "\nwait 50\n";
        s += "move " + test::ScriptAt(c.extra.x, c.extra.y) + "\nwait 50\n";
        if (!gStretchPng.empty()) s += "png " + gStretchPng + "\nwait 50\n";
        s += test::MoveTap(c.extra.x, c.extra.y);
    }
    return s + kStretchEsc;
}

class StretchEditsSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gStretchLooks.clear();
        RegisterCommandHandler(3011, 3011, StretchRunLook);
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

void StartStretchCase() {
    gStretchContour = StretchCaseContour(*gStretchCase);
    gStretchOther = {SPx(11, 900, 150), SPx(10, 960, 150), SPx(10, 960, 200)};
    StretchRunRecs layer = gStretchContour;
    layer.insert(layer.end(), gStretchOther.begin(), gStretchOther.end());
    test::WriteRecordFile("Layer0.TMP", layer);
    CountAllLayerRecords();
    CheckPathRecords = 0;
    Check3DRecords = 0;
    ShellServices.redrawScreen(2);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + StretchCaseScript(*gStretchCase) + test::kProbe +
                                                test::kUndo + test::kProbe + "wait 300\nquit\n"));
}

TEST_F(StretchEditsSession, StretchCasesFromTheEditMenu) {
    const TStretchCase cases[] = {
        {"614 same record twice: unchanged", 614, false, false, 4, 4, 4, {}, false},
        {"614 open contour, outer stretch: unchanged", 614, false, false, 2, 5, 7, {}, false},
        {"614 a single segment: unchanged", 614, false, false, 4, 5, 4, {}, false},
        {"614 inner 2..5 of ten", 614, false, false, 5, 2, 3, {}, true},
        {"614 outer stretch of the ring", 614, true, false, 2, 5, 7, {}, true},
        {"615 corner on the inner stretch", 615, false, false, 2, 5, 3, {420, 250}, true},
        {"616 arc point on an end point: a straight segment", 616, false, false, 2, 4, 3, {380, 400}, true},
        {"616 arc through a third point", 616, true, false, 1, 4, 2, {560, 200}, true},
        {"611 curve on the inner stretch", 611, false, false, 2, 6, 3, {460, 300}, true},
        {"620 inner stretch of the ring: one open contour", 620, true, false, 3, 6, 4, {}, true},
        {"620 inner stretch of the zig-zag: two contours", 620, false, false, 3, 6, 4, {}, true},
        {"620 i2 = N-1: the head alone", 620, false, false, 3, 9, 5, {}, true},
        {"615 3D corner halfway gets z 2", 615, false, true, 2, 6, 3, {460, 250}, true},
    };
    for (const TStretchCase& c : cases) {
        SCOPED_TRACE(c.what);
        gStretchCase = &c;
        gStretchLooks.clear();
        gStretchPng = c.code == 616 && c.ring ? RunPath("review-stretch-arc.png") : std::string();
        ShellServices.startWindow = StartStretchCase;
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        ASSERT_EQ(gStretchLooks.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
        StretchRunRecs original = gStretchContour;
        original.insert(original.end(), gStretchOther.begin(), gStretchOther.end());
        EXPECT_EQ(StretchRunShape(gStretchLooks[1]), StretchRunShape(original)) << "one undo gives the layer back";
        const StretchRunRecs& out = gStretchLooks[0];
        if (!c.changed) {
            StretchRunRecs back = gStretchOther;
            back.insert(back.end(), gStretchContour.begin(), gStretchContour.end());
            EXPECT_EQ(StretchRunShape(out), StretchRunShape(back));
            continue;
        }
        ASSERT_GT(out.size(), gStretchOther.size());
        EXPECT_EQ(StretchRunShape(StretchRunRecs(out.begin(), out.begin() + 3)), StretchRunShape(gStretchOther))
            << "the other contour first, the edited one moved to the end";
        const StretchRunRecs edited(out.begin() + 3, out.end());
        // The kernel's answer on the records the picks name.
        const TStretchPick pick = MakeStretchPick(c.first, c.second, c.third);
        TVectorRecord s, e;
        StretchEnds(gStretchContour, pick, s, e);
        StretchRunRecs points;
        const TVectorRecord m = SPx(10, c.extra.x, c.extra.y);
        if (c.code == 615) points = {m};
        if (c.code == 616) points = StretchArcPoints(s, m, e);
        if (c.code == 611) {
            TVectorRecord cs, ce;
            ASSERT_TRUE(StretchCurveTangents(gStretchContour, pick, cs, ce));
            points = StretchCurvePoints(s, cs, m, ce, e, false, CurveSteps);
            points.pop_back();
        }
        const u8 mode = c.code == 614 ? kStretchLine : c.code == 615 ? kStretchCorner : c.code == 616 ? kStretchArc
                        : c.code == 611 ? kStretchCurve : kStretchDelete;
        EXPECT_EQ(StretchRunShape(edited),
                  StretchRunShape(ReplaceStretchRecords(gStretchContour, pick, mode, points)));
        if (c.code == 616 && c.ring) {
            EXPECT_GT(points.size(), 5u);
            EXPECT_FALSE(ReadAll(gStretchPng).empty()) << "the arc preview's screen is kept";
        }
        if (c.code == 616 && !c.ring) {
            EXPECT_EQ(edited.size(), 9u) << "the straight segment";
        }
        if (c.threeD) {
            ASSERT_EQ(edited.size(), 8u);
            EXPECT_EQ(edited[3].kind, 12);
            EXPECT_NEAR(f64(edited[3].value), 2.0, 1e-4);
        }
    }
}

// ---- A rectangle: its corner stretch by an arc, a corner deleted, a corner lifted ----

TVectorRecord gRectOrigin;
StretchRunRecs gRect;
TStretchPx gRectArcPx;

TVectorRecord RectMm(u8 kind, f32 x, f32 y) { return MakeRecord(kind, gRectOrigin.x + x, gRectOrigin.y + y); }
TStretchPx RectPx(const TVectorRecord& r) {
    i16 sx = 0, sy = 0;
    WorldToScreen(r.x, r.y, sx, sy);
    return {sx, sy};
}

void StartRectangleSession() {
    gRectOrigin = SPx(11, 500, 600);
    // A (0, 0), B (40, 0), C (40, 20), D (0, 20), closed at A.
    gRect = {RectMm(11, 0, 0), RectMm(10, 40, 0), RectMm(10, 40, 20), RectMm(10, 0, 20), RectMm(10, 0, 0)};
    test::WriteRecordFile("Layer0.TMP", gRect);
    CountAllLayerRecords();
    CheckPathRecords = 0;
    Check3DRecords = 0;
    ShellServices.redrawScreen(2);
    const TStretchPx a = RectPx(gRect[0]), b = RectPx(gRect[1]), d = RectPx(gRect[3]);
    // Above the top edge, nearer to C than to D: the stretch B - C - D.
    gRectArcPx = RectPx(RectMm(10, 26, 28));
    std::string s = test::ModifyEntry(616) + test::MoveTap(b.x, b.y) + test::MoveTap(d.x, d.y) +
                    test::MoveTap(gRectArcPx.x, gRectArcPx.y) + test::MoveTap(gRectArcPx.x, gRectArcPx.y) +
                    kStretchEsc + test::kProbe;
    s += test::ModifyEntry(613) + StretchDrag(a.x - 12, a.y + 12, a.x + 12, a.y - 12) + kStretchEsc + test::kProbe;
    s += test::ModifyEntry(627) + test::MoveTap(d.x, d.y) + "wait 300\n" + test::TypedField("2") + "wait 300\n" +
         kStretchEsc + test::kProbe;
    for (int k = 0; k < 3; ++k) s += test::kUndo + test::kProbe;
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "wait 300\nquit\n"));
}

TEST_F(StretchEditsSession, RectangleArcThenWindowDeleteThenHeightWithUndo) {
    ShellServices.startWindow = StartRectangleSession;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gStretchLooks.size(), 6u) << ReadAll(RunPath("MENUREC.TXT"));
    const StretchRunRecs& arc = gStretchLooks[0];
    ASSERT_GT(arc.size(), 8u) << "view scale " << ViewScaleX;
    EXPECT_EQ(StretchRunShape({arc[0], arc[1]}), StretchRunShape({gRect[0], gRect[1]}));
    EXPECT_EQ(StretchRunShape({arc[arc.size() - 2], arc.back()}), StretchRunShape({gRect[3], gRect[4]}));
    // The arc's points on the circle through B, the arc pick and D (shapely
    // takes the contour as a valid polygon).
    test::WriteRecordFile(RunPath("ARC.TMP"), arc);
    const TVectorRecord m = SPx(10, gRectArcPx.x, gRectArcPx.y);
    char args[400];
    std::snprintf(args, sizeof args, " arc %s 2 %d %.6f %.6f %.6f %.6f %.6f %.6f", RunPath("ARC.TMP").c_str(),
                  int(arc.size()) - 3, double(gRect[1].x), double(gRect[1].y), double(m.x), double(m.y),
                  double(gRect[3].x), double(gRect[3].y));
    const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR + "/tests/cycles/stretch_oracle.py" + args;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int valid = 0;
    double worst = 1, area = 0;
    ASSERT_EQ(std::fscanf(pipe, "%d %lf %lf", &valid, &worst, &area), 3) << cmd;
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(valid, 1);
    EXPECT_LT(worst, 0.001);
    EXPECT_GT(area, 40.0 * 20.0) << "the arc bulges above the top edge";
    // The window took the corner A (start and closing record): the contour
    // starts at B and is closed there.
    const StretchRunRecs& cut = gStretchLooks[1];
    ASSERT_EQ(cut.size(), arc.size() - 1);
    EXPECT_EQ(StretchRunShape({cut[0], cut.back()}),
              StretchRunShape({MakeRecord(11, gRect[1].x, gRect[1].y), MakeRecord(10, gRect[1].x, gRect[1].y)}));
    for (const TVectorRecord& r : cut) EXPECT_FALSE(r.x == gRect[0].x && r.y == gRect[0].y);
    // D lifted to z 2, nothing else.
    const StretchRunRecs& lifted = gStretchLooks[2];
    ASSERT_EQ(lifted.size(), cut.size());
    int kind12 = 0;
    for (std::size_t k = 0; k < lifted.size(); ++k) {
        if (lifted[k].kind != 12) continue;
        ++kind12;
        EXPECT_EQ(StretchRunShape({lifted[k]}), StretchRunShape({MakeRecord(12, gRect[3].x, gRect[3].y, 2)}));
    }
    EXPECT_EQ(kind12, 1);
    // Each undo gives the step before back.
    EXPECT_EQ(StretchRunShape(gStretchLooks[3]), StretchRunShape(cut));
    EXPECT_EQ(StretchRunShape(gStretchLooks[4]), StretchRunShape(arc));
    EXPECT_EQ(StretchRunShape(gStretchLooks[5]), StretchRunShape(gRect));
}

// ---- Single points: click or window ---------------------------------------------------

// A(400, 500) B(600, 500) C(600, 300) D(400, 300), closed at A; or the open
// A, B alone.
StretchRunRecs PointSquarePx(bool open) {
    if (open) return {SPx(11, 400, 500), SPx(10, 600, 500)};
    return {SPx(11, 400, 500), SPx(10, 600, 500), SPx(10, 600, 300), SPx(10, 400, 300), SPx(10, 400, 500)};
}

struct TPointCase {
    const char* what;
    bool open;
    std::string (*script)();
    StretchRunRecs (*expected)();
};
const TPointCase* gPointCase = nullptr;

void StartPointCase() {
    gStretchContour = PointSquarePx(gPointCase->open);
    gStretchOther = {SPx(11, 900, 150), SPx(10, 960, 150), SPx(10, 960, 200)};
    StretchRunRecs layer = gStretchContour;
    layer.insert(layer.end(), gStretchOther.begin(), gStretchOther.end());
    test::WriteRecordFile("Layer0.TMP", layer);
    CountAllLayerRecords();
    CheckPathRecords = 0;
    Check3DRecords = 0;
    ShellServices.redrawScreen(2);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gPointCase->script() + kStretchEsc + test::kProbe +
                                                test::kUndo + test::kProbe + "wait 300\nquit\n"));
}

TEST_F(StretchEditsSession, PointCasesFromTheEditMenu) {
    const TPointCase cases[] = {
        {"613 click on the start of a closed contour: D,B,C,D", false,
         [] { return test::ModifyEntry(613) + test::MoveTap(400, 500); },
         [] { return StretchRunRecs{SPx(11, 400, 300), SPx(10, 600, 500), SPx(10, 600, 300), SPx(10, 400, 300)}; }},
        {"613 a drag of 4 pixels is a click", false,
         [] { return test::ModifyEntry(613) + StretchDrag(600, 300, 604, 304); },
         [] { return StretchRunRecs{SPx(11, 400, 500), SPx(10, 600, 500), SPx(10, 400, 300), SPx(10, 400, 500)}; }},
        {"613 a window over the start: closed again at B", false,
         [] { return test::ModifyEntry(613) + StretchDrag(385, 515, 415, 485); },
         [] { return StretchRunRecs{SPx(11, 600, 500), SPx(10, 600, 300), SPx(10, 400, 300), SPx(10, 600, 500)}; }},
        {"618 moving the last point moves the start", false,
         [] {
             return test::ModifyEntry(618) + test::MoveTap(400, 500) + "move 380 530\nwait 50\n" +
                    test::MoveTap(350, 550);
         },
         [] {
             return StretchRunRecs{SPx(11, 350, 550), SPx(10, 600, 500), SPx(10, 600, 300), SPx(10, 400, 300),
                                   SPx(10, 350, 550)};
         }},
        {"618 a window over B and C moved by one offset", false,
         [] {
             return test::ModifyEntry(618) + StretchDrag(580, 280, 620, 520) + "move 630 510\nwait 50\n" +
                    test::MoveTap(650, 500);
         },
         [] {
             return StretchRunRecs{SPx(11, 400, 500), SPx(10, 650, 500), SPx(10, 650, 300), SPx(10, 400, 300),
                                   SPx(10, 400, 500)};
         }},
        {"627 on the start of A,B: a copy of A with the height", true,
         [] { return test::ModifyEntry(627) + test::MoveTap(400, 500) + "wait 300\n" + test::TypedField("1.5") + "wait 300\n"; },
         [] { return StretchRunRecs{SPx(11, 400, 500), SPx(12, 400, 500, 1.5f), SPx(10, 600, 500)}; }},
        {"627 on B away from A: A, A, B", true,
         [] { return test::ModifyEntry(627) + test::MoveTap(600, 500) + "wait 300\n" + test::TypedField("2") + "wait 300\n"; },
         [] { return StretchRunRecs{SPx(11, 400, 500), SPx(10, 400, 500), SPx(12, 600, 500, 2)}; }},
    };
    for (const TPointCase& c : cases) {
        SCOPED_TRACE(c.what);
        gPointCase = &c;
        gStretchLooks.clear();
        ShellServices.startWindow = StartPointCase;
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        ASSERT_EQ(gStretchLooks.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
        StretchRunRecs original = gStretchContour;
        original.insert(original.end(), gStretchOther.begin(), gStretchOther.end());
        EXPECT_EQ(StretchRunShape(gStretchLooks[1]), StretchRunShape(original)) << "one undo gives the layer back";
        StretchRunRecs expected = gStretchOther;
        const StretchRunRecs edited = c.expected();
        expected.insert(expected.end(), edited.begin(), edited.end());
        EXPECT_EQ(StretchRunShape(gStretchLooks[0]), StretchRunShape(expected));
    }
}

}  // namespace
}  // namespace quor
