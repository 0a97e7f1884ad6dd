// Engraving on a cylinder in a scripted run of the whole program: "TEST"
// typed in the text workspace (the layer's tool 0.3 deep, no corner
// radius), the projection workspace (9931), the cylinder body (9934): the
// axis turned to X, its position typed through the text's centre, radius 40
// and height 5 in the arc dialog, the shaded preview (8717), the projection
// (8725); back, and the results exported (9926) as a DIN/ISO program in
// dialect 0. rs274 reads it without an error; every cutting point, raised
// by the tool's 0.3, lies 40 mm from the axis line, and the plan outline is
// the text's (shapely). The run's pictures: the sketch, the shaded preview
// and the projected paths (cylinder-*.png in the run directory).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/RadiusBody.h"
#include "projection/RadiusBodyWorkspace.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ShellServices.h"
#include "support/ArcTolerance.h"
#include "support/EngravingTool.h"
#include "support/ExportReadBack.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

struct TCylinderRun {
    std::string dir;
    f32 centre = 0;
    bool unroll = false;  // the unrolling run: a rectangle, N, the projection
    bool bodyRan = false;
    std::vector<TVectorRecord> unrolled;  // VekAR2.TMP as the body left it
    TProjectionSettings after{};
    std::string source;  // VekAR2.TMP as the body found it
    std::vector<TVectorRecord> result;  // PLayer0.TMP as the body left it
};
TCylinderRun gCyl;

std::string Png(const std::string& name) { return "png " + gCyl.dir + name + "\n"; }

// The body module as the workspace runs it, with the body's script laid
// out once the text's centre is known.
void CylinderBody(TProjectionSettings& s) {
    gCyl.bodyRan = true;
    const auto recs = test::GetRecords(gCyl.dir + "VekAR2.TMP");
    gCyl.source = std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(TVectorRecord));
    f32 lo = 1e9f, hi = -1e9f;
    for (const TVectorRecord& r : recs)
        if (r.kind == 10 || r.kind == 11) {
            const f32 y = r.y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    gCyl.centre = std::round((lo + hi) / 2 * 1000) / 1000;
    char centre[32];
    std::snprintf(centre, sizeof centre, "%.3f", double(gCyl.centre));
    std::string b = "wait 500\n" + Png("cylinder-entered.png");
    b += test::MenuListEntry(134, 8721) + "wait 300\n";
    b += test::MenuListEntry(134, 8722) + "wait 200\n" + test::TypedField(centre) + "wait 300\n";
    // The arc dialog: the mode list kept, R 40, H 5, recessed: OK.
    b += test::MenuListEntry(134, 8724) + "wait 300\nkey Enter\nwait 100\n" + test::TypedField("40") +
         test::TypedField("5") + "wait 100\n" + Png("arc-dialog.png") + "key F1\nwait 500\n" + Png("cylinder-sketch.png");
    b += test::MenuListEntry(134, 8717) + "wait 800\n" + Png("cylinder-shaded.png");
    b += test::MenuListEntry(134, 8725) + "wait 300\n" + Png("projection-tool.png") + "key F1\nwait 1500\n" +
         Png("cylinder-projected.png");
    b += test::MenuListEntry(134, 9900) + "wait 500\n";
    b += test::MenuListExportScript(31, 9926, "CYL", Png("cylinder-exported.png"));
    b += test::MenuListEntry(31, 9998) + "wait 800\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(b));
    RadiusBodyModule(s);
    gCyl.after = s;
    gCyl.result = test::GetRecords(gCyl.dir + "PLayer0.TMP");
}

// The unrolling run: the source replaced by a rectangle across x 20..60,
// y 10..40, the axis along X at y 25, radius 40 and height 5; N (the
// unrolling, chosen by its key), the projection and the export as above.
constexpr f32 kUnrollAxis = 25, kUnrollRadius = 40;

void CylinderUnrollBody(TProjectionSettings& s) {
    gCyl.bodyRan = true;
    using test::Rec;
    test::PutRecords(gCyl.dir + "VekAR2.TMP",
                     {Rec(11, 20, 10), Rec(10, 60, 10), Rec(10, 60, 40), Rec(10, 20, 40), Rec(10, 20, 10)});
    const auto recs = test::GetRecords(gCyl.dir + "VekAR2.TMP");
    gCyl.source = std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(TVectorRecord));
    gCyl.centre = kUnrollAxis;
    std::string b = "wait 500\n";
    b += test::MenuListEntry(134, 8721) + "wait 300\n";
    b += test::MenuListEntry(134, 8722) + "wait 200\n" + test::TypedField("25") + "wait 300\n";
    b += test::MenuListEntry(134, 8724) + "wait 300\nkey Enter\nwait 100\n" + test::TypedField("40") +
         test::TypedField("5") + "wait 100\nkey F1\nwait 500\n";
    b += "key N\nwait 1500\n" + Png("cylinder-unrolled.png");
    b += test::MenuListEntry(134, 8725) + "wait 300\nkey F1\nwait 1500\n" + Png("unrolled-projected.png");
    b += test::MenuListEntry(134, 9900) + "wait 500\n";
    b += test::MenuListExportScript(31, 9926, "CYL");
    b += test::MenuListEntry(31, 9998) + "wait 800\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(b));
    RadiusBodyModule(s);
    gCyl.after = s;
    gCyl.unrolled = test::GetRecords(gCyl.dir + "VekAR2.TMP");
    gCyl.result = test::GetRecords(gCyl.dir + "PLayer0.TMP");
}

void ArrangeCylinderRun() {
    // The layer's tool: 0.3 deep, no corner radius.
    test::PutEngravingTool(CurrentLayer, 0.3f);
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    s.source = kSourceGraphic;
    s.stepX = s.stepY = 0.05f;
    s.toolAngle = 0;
    // The axis along Y: the menu turns it.
    SetProjectionFieldByte(s, kRadiusAxisAt, 0);
    StoreProjectionSettings(s);
    TDinIsoSettings nc = test::StoredRecord14();
    nc.CurrentDialect = 0;
    test::StoreRecord14(nc);
    test::SetArcTolerance(0.0f);
    ProjectionServices.cylinderBody = gCyl.unroll ? CylinderUnrollBody : CylinderBody;
    const std::string type = "wait 2500\nkey Alt+K\nwait 200\nkey A\nwait 500\ntext TEST\nwait 200\nkey Esc\n"
                             "wait 100\nkey B\nwait 800\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(type + test::BarMenuEntry('K', 37, 9931) + "wait 1000\n" +
                                                Png("projection-text.png") + test::MenuListEntry(31, 9934) +
                                                "wait 300\n"));
}

// The cutting feeds of rs274's calls (the feed down to the top before each
// plunge cuts nothing), also written to path as "contour x y" lines, a
// traverse starting the next contour.
std::vector<test::TCanonPoint> CylinderFeeds(const std::string& calls, const std::string& path) {
    std::ofstream out(path);
    std::vector<test::TCanonPoint> feeds;
    int contour = 0;
    bool traversed = true;
    for (const test::TCanonMove& mv : test::CanonMoves(calls)) {
        if (mv.kind == 'T') traversed = true;
        if (mv.kind != 'F' || mv.to.z > -1e-6) continue;
        if (traversed) ++contour;
        traversed = false;
        feeds.push_back(mv.to);
        out << contour << " " << mv.to.x << " " << mv.to.y << "\n";
    }
    return feeds;
}

class RadiusBodyRun : public test::ProgramRun {};

TEST_F(RadiusBodyRun, TextOnACylinderExportedAndReadByRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteParams(1, 0);
    gCyl = TCylinderRun{};
    gCyl.dir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = ArrangeCylinderRun; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(gCyl.bodyRan) << log;
    const TProjectionSettings& s = gCyl.after;
    EXPECT_EQ(ProjectionFieldByte(s, kRadiusAxisAt), 1) << log;
    EXPECT_NEAR(ProjectionFieldF32(s, kRadiusRadiusAt), 40, 1e-4) << log;
    EXPECT_NEAR(ProjectionFieldF32(s, kRadiusHeightAt), 5, 1e-4) << log;
    EXPECT_NEAR(ProjectionFieldF32(s, kRadiusAxisPosAt), gCyl.centre, 1e-3) << log;
    // The result keeps the body code in its header.
    bool code23 = false;
    for (const TVectorRecord& r : gCyl.result)
        if (r.kind == 155 && r.x == 23) code23 = true;
    EXPECT_TRUE(code23);

    std::string calls;
    ASSERT_NO_FATAL_FAILURE(test::ReadExportWithRs274(RunDir(), "CYL", "T1 P1 D0.2 Z0 ;engraver\n", calls, log));
    const std::vector<test::TCanonPoint> feeds = CylinderFeeds(calls, RunPath("feeds.txt"));
    f64 worst = 0;
    for (const test::TCanonPoint& p : feeds) {
        const f64 d = std::hypot(p.y - gCyl.centre, p.z + 0.3 - 35.0);
        worst = std::max(worst, std::fabs(d - 40.0));
    }
    EXPECT_GT(feeds.size(), 50u);
    EXPECT_LT(worst, 0.01) << calls.substr(0, 2000);
    WriteAll(RunPath("source.TMP"), gCyl.source);
    const test::ArgvResult outline =
        test::RunArgv({test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/projection/oracles/cylinder.py",
                       RunPath("outline.txt"), "outline:" + RunPath("source.TMP") + ":" + RunPath("feeds.txt")});
    ASSERT_EQ(outline.code, 0) << outline.err;
    f64 a = 1, b = 1;
    std::sscanf(ReadAll(RunPath("outline.txt")).c_str(), "%lf %lf", &a, &b);
    EXPECT_LT(a, 0.01);
    EXPECT_LT(b, 0.01);
}

// 8797 chosen with its key N from the cylinder menu: the unrolled and
// subdivided rectangle replaces the source (no cancel in the log), the
// projection cuts it where the unrolling puts it, y' = 25 +- 40 sin(d / 40)
// (10.349..39.651 for y 10..40), and rs274 reads the exported program.
TEST_F(RadiusBodyRun, UnrolledRectangleCutsWhereTheUnrollingPutsIt) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteParams(1, 0);
    gCyl = TCylinderRun{};
    gCyl.unroll = true;
    gCyl.dir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = ArrangeCylinderRun; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(gCyl.bodyRan) << log;
    EXPECT_EQ(log.find("AbbruchEsc"), std::string::npos) << log;
    EXPECT_EQ(log.find("Fehler"), std::string::npos) << log;
    // The source is unrolled and cut into steps of at most 0.05 mm.
    std::size_t points = 0;
    f32 lo = 1e9f, hi = -1e9f;
    for (const TVectorRecord& r : gCyl.unrolled)
        if (r.kind == 10 || r.kind == 11) {
            ++points;
            const f32 y = r.y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    EXPECT_GT(points, 2000u);
    const f64 reach = kUnrollRadius * std::sin(15.0 / kUnrollRadius);
    EXPECT_NEAR(lo, kUnrollAxis - reach, 1e-4);
    EXPECT_NEAR(hi, kUnrollAxis + reach, 1e-4);

    std::string calls;
    ASSERT_NO_FATAL_FAILURE(test::ReadExportWithRs274(RunDir(), "CYL", "T1 P1 D0.2 Z0 ;engraver\n", calls, log));
    EXPECT_GT(CylinderFeeds(calls, RunPath("feeds.txt")).size(), 100u);
    WriteAll(RunPath("source.TMP"), gCyl.source);
    const test::ArgvResult answer = test::RunArgv(
        {test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/projection/oracles/cylinder.py",
         RunPath("unrolled.txt"), "unrolled:" + RunPath("source.TMP") + ":" + RunPath("feeds.txt") + ":25:40"});
    ASSERT_EQ(answer.code, 0) << answer.err;
    f64 a = 1, b = 1, ymin = 0, ymax = 0;
    std::sscanf(ReadAll(RunPath("unrolled.txt")).c_str(), "%lf %lf %lf %lf", &a, &b, &ymin, &ymax);
    EXPECT_LT(a, 0.001);
    EXPECT_LT(b, 0.001);
    EXPECT_NEAR(ymin, kUnrollAxis - reach, 0.0005);
    EXPECT_NEAR(ymax, kUnrollAxis + reach, 0.0005);
}

}  // namespace
}  // namespace quor
