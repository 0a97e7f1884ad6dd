// Engraving on a lying cone in a scripted run of the whole program: "TEST"
// typed in the text workspace (the layer's tool 0.3 deep, no corner
// radius), the projection workspace (9931), the lying cone (9937): the axis
// turned to X, its position typed through the text's centre, the first end
// R 40, h 5 and the second R 50, h 8 in the arc dialog, the shaded preview
// (8717), the projection (8718); back, and the results exported (9926) as a
// DIN/ISO program in dialect 0. rs274 reads it without an error; every
// cutting point, raised by the tool's 0.3, lies at the cone's local radius
// from its axis. The run's pictures: the sketch with its end sections, the
// shaded preview and the projected paths (cone-*.png in the run directory).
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
#include "projection/ConeBody.h"
#include "projection/ConeBodyWorkspace.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/ProjectionWorkspace.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ArcTolerance.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

struct TConeRun {
    std::string dir;
    f32 centre = 0;
    bool bodyRan = false;
    TProjectionSettings after{};
    TExtent2D layout{};
    std::vector<TVectorRecord> result;  // PLayer0.TMP as the body left it
};
TConeRun gCone;

// Where the menu list shows the entry of code in set.
void ConeEntryPlace(i16 set, TCommandCode code, i32& x, i32& y) {
    const auto lines = ReadMenuRecord(set);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code) {
            x = (MenuListRect.left + MenuListRect.right) / 2;
            y = MenuListRect.top + 17 * i32(k + 1) + 8;
            return;
        }
    ADD_FAILURE() << "no entry " << code << " in set " << set;
}

std::string ConePng(const std::string& name) { return "png " + gCone.dir + name + "\n"; }

// The body module as the workspace runs it, with the body's script laid
// out once the text's centre is known.
void ConeRunBody(TProjectionSettings& s) {
    gCone.bodyRan = true;
    const auto recs = test::GetRecords(gCone.dir + "VekAR2.TMP");
    f32 lo = 1e9f, hi = -1e9f;
    for (const TVectorRecord& r : recs)
        if (r.kind == 10 || r.kind == 11) {
            const f32 y = r.y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    gCone.centre = std::round((lo + hi) / 2 * 1000) / 1000;
    char centre[32];
    std::snprintf(centre, sizeof centre, "%.3f", double(gCone.centre));
    std::string b = "wait 500\n" + ConePng("cone-entered.png");
    b += test::MenuListEntry(137, 8751) + "wait 300\n";
    b += test::MenuListEntry(137, 8752) + "wait 200\n" + test::TypedField(centre) + "wait 300\n";
    // The arc dialog for each end: the mode list kept, R and h, recessed: OK.
    b += test::MenuListEntry(137, 8755) + "wait 300\nkey Enter\nwait 100\n" + test::TypedField("40") +
         test::TypedField("5") + "wait 100\nkey F1\nwait 500\n";
    b += test::MenuListEntry(137, 8756) + "wait 300\nkey Enter\nwait 100\n" + test::TypedField("50") +
         test::TypedField("8") + "wait 100\nkey F1\nwait 500\n" + ConePng("cone-sketch.png");
    b += test::MenuListEntry(137, 8717) + "wait 800\n" + ConePng("cone-shaded.png");
    b += test::MenuListEntry(137, 8718) + "wait 300\n" + ConePng("cone-tool.png") + "key F1\nwait 1500\n" +
         ConePng("cone-projected.png");
    b += test::MenuListEntry(137, 9900) + "wait 500\n";
    i32 x = 0, y = 0;
    ConeEntryPlace(31, 9926, x, y);
    b += test::Tap(x, y) + "wait 500\n" + test::ExportMenuEntry(3107, x, y) + "wait 500\n" + test::DinIsoSettingsOk() +
         test::TapCentre(FileDialogLayout().nameField) + "text CONE\nwait 20\nkey Enter\nwait 800\n" +
         ConePng("cone-exported.png") + "key Esc\nwait 500\n" + test::MenuListEntry(31, 9998) + "wait 800\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(b));
    ConeBodyModule(s);
    gCone.after = s;
    gCone.layout = LayoutLimits;
    gCone.result = test::GetRecords(gCone.dir + "PLayer0.TMP");
}

void ArrangeConeRun() {
    // The layer's tool: 0.3 deep, no corner radius.
    TToolRecord t{};
    GetTool(t, CurrentLayer);
    t.FEt = 0.3f;
    t.FrK = 0;
    if (!(t.FrS > 0)) t.FrS = 0.1f;
    if (!(t.VXY > 0)) t.VXY = 1;
    if (!(t.EVZ > 0)) t.EVZ = 0.5f;
    if (t.WSt == 0) t.WSt = 1;
    PutTool(t, CurrentLayer);
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    s.source = kSourceGraphic;
    s.stepX = s.stepY = 0.05f;
    s.toolAngle = 0;
    // The axis along Y: the menu turns it.
    SetProjectionFieldByte(s, kConeAxisAt, 0);
    StoreProjectionSettings(s);
    TDinIsoSettings nc = test::StoredRecord14();
    nc.CurrentDialect = 0;
    test::StoreRecord14(nc);
    test::SetArcTolerance(0.0f);
    ProjectionServices.lyingConeBody = ConeRunBody;
    const std::string type = "wait 2500\nkey Alt+K\nwait 200\nkey A\nwait 500\ntext TEST\nwait 200\nkey Esc\n"
                             "wait 100\nkey B\nwait 800\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(type + test::BarMenuEntry('K', 37, 9931) + "wait 1000\n" +
                                                ConePng("projection-text.png") + test::MenuListEntry(31, 9937) +
                                                "wait 300\n"));
}

class ConeBodyRun : public test::ProgramRun {};

TEST_F(ConeBodyRun, TextOnALyingConeExportedAndReadByRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteParams(1, 0);
    gCone = TConeRun{};
    gCone.dir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = ArrangeConeRun; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(gCone.bodyRan) << log;
    const TProjectionSettings& s = gCone.after;
    EXPECT_EQ(ProjectionFieldByte(s, kConeAxisAt), 1) << log;
    EXPECT_NEAR(ProjectionFieldF32(s, kConeRadius1At), 40, 1e-4) << log;
    EXPECT_NEAR(ProjectionFieldF32(s, kConeHeight1At), 5, 1e-4) << log;
    EXPECT_NEAR(ProjectionFieldF32(s, kConeRadius2At), 50, 1e-4) << log;
    EXPECT_NEAR(ProjectionFieldF32(s, kConeHeight2At), 8, 1e-4) << log;
    EXPECT_NEAR(ProjectionFieldF32(s, kConeAxisPosAt), gCone.centre, 1e-3) << log;
    const f64 x0 = gCone.layout.min.x, length = gCone.layout.max.x - gCone.layout.min.x;
    ASSERT_GT(length, 1.0);
    // The result keeps the body code in its header.
    bool code28 = false;
    for (const TVectorRecord& r : gCone.result)
        if (r.kind == 155 && r.x == 28) code28 = true;
    EXPECT_TRUE(code28);

    std::string program;
    for (const auto& f : std::filesystem::recursive_directory_iterator(RunDir()))
        if (f.is_regular_file() && f.path().stem() == "CONE") program = ReadAll(f.path().string());
    ASSERT_FALSE(program.empty()) << log;
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D0.2 Z0 ;engraver\n", calls))
        << ReadAll(RunPath("rs274.log"));
    std::istringstream in(calls);
    std::string line;
    std::ofstream points(RunPath("feeds.txt"));
    int feeds = 0, contour = 0;
    f64 worst = 0;
    bool traversed = true;
    while (std::getline(in, line)) {
        if (line.find("STRAIGHT_TRAVERSE(") != std::string::npos) traversed = true;
        const std::size_t p = line.find("STRAIGHT_FEED(");
        if (p == std::string::npos) continue;
        f64 x = 0, y = 0, z = 0;
        std::sscanf(line.c_str() + p, "STRAIGHT_FEED(%lf, %lf, %lf", &x, &y, &z);
        // The feed down to the top before each plunge cuts nothing.
        if (z > -1e-6) continue;
        if (traversed) ++contour;
        traversed = false;
        ++feeds;
        // The local radius and height parameter along the axis; the axis
        // lies R - h above the top.
        const f64 u = (x - x0) / length, R = 40 + 10 * u, h = 5 + 3 * u;
        const f64 d = std::hypot(y - gCone.centre, z + 0.3 - (R - h));
        worst = std::max(worst, std::fabs(d - R));
        points << contour << " " << x << " " << y << "\n";
    }
    points.close();
    EXPECT_GT(feeds, 50);
    EXPECT_LT(worst, 0.01) << calls.substr(0, 2000);
}

}  // namespace
}  // namespace quor
