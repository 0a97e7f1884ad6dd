// Typed outlines in a scripted run of the whole program: "Slot" from the
// Draw menu gives a straight slot 30 x 10 at 45 degrees and, through the
// arc slot window, an arc slot of radius 40, width 6 and sweep 90 (after a
// refused one whose radius is not above half its width); entries 7 and 12
// of the polygon menu give a rounded rectangle and an ellipse. The layer
// holds the four outlines, the slots are as wide as typed everywhere
// (shapely), and nothing else was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/FigureCommands.h"
#include "cycles/SlotCommands.h"
#include "cycles/SlotShapes.h"
#include "foundation/base/MathConstants.h"
#include "foundation/screen/MainWindow.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using SlotRunRecords = std::vector<TVectorRecord>;

std::vector<SlotRunRecords> gSlotRunProbes;
std::string gSlotRunDir;

SlotRunRecords ReadSlotRunLayer(const std::string& path) {
    SlotRunRecords r;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return r;
    TVectorRecord rec{};
    while (std::fread(&rec, 13, 1, f) == 1) r.push_back(rec);
    std::fclose(f);
    return r;
}

void ProbeSlotRun() { gSlotRunProbes.push_back(ReadSlotRunLayer(gSlotRunDir + "Layer0.TMP")); }

// An entry of a list menu that opens at the pointer (x, y).
std::string SlotRunPopupEntry(void (*build)(TMenuList&), int x, int y, i16 entry) {
    const i16 keptX = MouseX, keptY = MouseY;
    MouseX = i16(x);
    MouseY = i16(y);
    TMenuList list;
    build(list);
    MouseX = keptX;
    MouseY = keptY;
    const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[std::size_t(entry - 1)];
    return test::ScriptClick((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

std::string SlotRunField(const std::string& v) { return "text " + v + "\nwait 30\nkey Enter\nwait 30\n"; }

void ArrangeSlotRun() {
    const std::string menus = "move 1150 300\nwait 100\n";
    const std::string slot = menus + "key Alt+D\nwait 50\nkey S\nwait 200\n";
    std::string s = "wait 2500\n";
    // The straight slot: centre (0, 40), length 30, width 10, angle 45.
    s += slot + SlotRunPopupEntry(BuildSlotMenu, 1150, 300, 1) + "wait 200\n" + SlotRunField("0") + SlotRunField("40") +
         SlotRunField("30") + SlotRunField("10") + "text 45\nwait 30\nkey F1\nwait 300\nkey Esc\nwait 100\n";
    // An arc slot of radius 2 and width 6 is refused (the box answered),
    // the window comes again and is left with Esc.
    const std::string arcWindow = slot + SlotRunPopupEntry(BuildSlotMenu, 1150, 300, 2) + "wait 200\n";
    s += arcWindow + "key Z\nwait 30\nkey Enter\nwait 30\n" + SlotRunField("100") + SlotRunField("0") +
         SlotRunField("2") + SlotRunField("6") + "key F1\nwait 300\nanswer ok\nwait 300\nkey Esc\nwait 200\nkey Esc\n"
         "wait 100\n";
    // The arc slot: centre (100, 0), radius 40, width 6, middle angle 45, sweep 90.
    s += arcWindow + "key Z\nwait 30\nkey Enter\nwait 30\n" + SlotRunField("100") + SlotRunField("0") +
         SlotRunField("40") + SlotRunField("6") + "key 1\nwait 30\nkey Enter\nwait 30\n" + SlotRunField("45") +
         "text 90\nwait 30\npng " + gSlotRunDir + "arc-slot-window.png\nkey F1\nwait 300\nkey Esc\nwait 100\n";
    // Entry 7: rounded corners, 20 x 10, C 2, bottom left at (0, 0).
    const std::string polygon = menus + "key Alt+D\nwait 50\nkey P\nwait 200\n";
    s += polygon + SlotRunPopupEntry(BuildPolygonShapesMenu, 1150, 300, 7) + "wait 200\n" + SlotRunField("20") +
 SlotRunField("10") + SlotRunField("2");
    // The position list steps from the stored position to 7.
    const int stored = std::clamp<int>(ReadRectShapeParams().position, 1, 9);
    for (int k = stored; k < 7; ++k) s += "key Down\nwait 30\n";
    for (int k = stored; k > 7; --k) s += "key Up\nwait 30\n";
    s += "key Enter\nwait 30\n" + SlotRunField("0") + SlotRunField("0") + "text 0\nwait 30\nkey F1\nwait 300\n"
         "key Esc\nwait 100\n";
    // Entry 12: the ellipse 10 x 6 by its bottom middle at (60, 0).
    s += polygon + SlotRunPopupEntry(BuildPolygonShapesMenu, 1150, 300, 12) + "wait 200\n" + SlotRunField("10") +
         SlotRunField("6") + "key Down\nwait 30\nkey Enter\nwait 30\n" + SlotRunField("60") + SlotRunField("0") +
         "text 0\nwait 30\nkey F1\nwait 300\nkey Esc\nwait 100\n";
    s += menus + "png " + gSlotRunDir + "shapes.png\n" + test::kProbeWait100;
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

class SlotShapesSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gSlotRunProbes.clear();
        gSlotRunDir = RunPath("");
        RegisterCommandHandler(3011, 3011, ProbeSlotRun);
        ShellServices.startWindow = ArrangeSlotRun;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }

    // The oracle's numbers for a contour of the layer.
    std::vector<double> SlotOracle(const SlotRunRecords& contour, const std::string& mode, const std::string& args) {
        const std::string file = RunPath("contour.bin");
        WriteAll(file, std::string(reinterpret_cast<const char*>(contour.data()), contour.size() * 13));
        const std::string cmd = quor::test::OraclePython() + " " + std::string(QUOR_SOURCE_DIR) + "/tests/cycles/slot_oracle.py " +
                                mode + " '" + file + "' " + args;
        std::vector<double> v;
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) return v;
        double a = 0;
        while (std::fscanf(pipe, "%lf", &a) == 1) v.push_back(a);
        EXPECT_EQ(pclose(pipe), 0) << cmd;
        return v;
    }
};

void ExpectSameOutline(const SlotRunRecords& got, const std::vector<TVectorRecord>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << what << " " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << what << " " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << what << " " << i;
    }
}

TEST_F(SlotShapesSession, DrawsSlotsAndShapesFromTheMenus) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gSlotRunProbes.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    const SlotRunRecords& layer = gSlotRunProbes[0];
    for (const TVectorRecord& r : layer) ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
    std::vector<SlotRunRecords> contours;
    for (const TVectorRecord& r : layer) {
        if (r.kind == 11) contours.emplace_back();
        ASSERT_FALSE(contours.empty());
        contours.back().push_back(r);
    }
    ASSERT_EQ(contours.size(), 4u);

    std::vector<TVectorRecord> want(kShapeRecordsMax);
    i16 n = 0;
    LinearSlotContour(want.data(), n, 0, 40, 30, 10, 45 * kPi / 180);
    ExpectSameOutline(contours[0], {want.begin(), want.begin() + n}, "straight slot");
    TSlotParams arc{};
    arc.reference = 1;
    arc.x = 100;
    arc.radius = 40;
    arc.width = 6;
    arc.extentMode = 1;
    arc.middleAngle = 45;
    arc.sweep = 90;
    ArcSlotContour(arc, want.data(), n);
    ExpectSameOutline(contours[1], {want.begin(), want.begin() + n}, "arc slot");
    CornerShapeContour(TRectShapeParams{20, 10, 2, 7, 0, 0, 0}, 1, want.data(), n);
    ExpectSameOutline(contours[2], {want.begin(), want.begin() + n}, "rounded rectangle");
    EXPECT_NEAR(contours[2][0].x, 0, 1e-4);
    EXPECT_NEAR(contours[2][0].y, 2, 1e-4);
    EllipseContour(TRectShapeParams{10, 6, 2, 8, 60, 0, 0}, want.data(), n);
    ExpectSameOutline(contours[3], {want.begin(), want.begin() + n}, "ellipse");
    EXPECT_NEAR(contours[3][0].x, 65, 1e-4);
    EXPECT_NEAR(contours[3][0].y, 3, 1e-4);

    // The slots are as wide as typed: every vertex at half the width from
    // the centre line, the outline the centre line's buffer.
    std::vector<double> r = SlotOracle(contours[0], "line", "0 40 30 10 45");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_LT(r[0], 0.001);
    EXPECT_LT(r[1], 0.001);
    r = SlotOracle(contours[1], "arc", "100 0 40 6");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_LT(r[0], 0.001);
    EXPECT_LT(r[1], 0.001);
    EXPECT_TRUE(Exists(RunPath("shapes.png")));
    EXPECT_TRUE(Exists(RunPath("arc-slot-window.png")));
}

}  // namespace
}  // namespace quor
