// Engraving on a polyradius trough in a scripted run of the whole program:
// a radius profile from 30 at x -100 to 45 at x 200 in the body profile
// file, "TEST" typed in the text workspace (the layer's tool 0.3 deep, no
// corner radius), the projection workspace (9931), the polyradius body
// (9939): the axis turned to X, its position typed through the text's
// centre, the shaded preview (8717), the projection (8718); back, and the
// results exported (9926) as a DIN/ISO program in dialect 0. rs274 reads
// it without an error; every cutting point, raised by the tool's 0.3, lies
// at the profile's radius from the axis, which lies on the top. The run's
// pictures: the outline with its panels, the shaded preview and the
// projected paths (polyradius-*.png in the run directory).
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
#include "projection/PolyRadiusBody.h"
#include "projection/PolyRadiusWorkspace.h"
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

struct TPolyRadiusRun {
    std::string dir;
    f32 centre = 0;
    bool bodyRan = false;
    TProjectionSettings after{};
    std::vector<TVectorRecord> result;  // PLayer0.TMP as the body left it
};
TPolyRadiusRun gPolyR;

// Where the menu list shows the entry of code in set.
void PolyREntryPlace(i16 set, TCommandCode code, i32& x, i32& y) {
    const auto lines = ReadMenuRecord(set);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code) {
            x = (MenuListRect.left + MenuListRect.right) / 2;
            y = MenuListRect.top + 17 * i32(k + 1) + 8;
            return;
        }
    ADD_FAILURE() << "no entry " << code << " in set " << set;
}

std::string PolyRPng(const std::string& name) { return "png " + gPolyR.dir + name + "\n"; }

// The body module as the workspace runs it, with the body's script laid
// out once the text's centre is known.
void PolyRadiusRunBody(TProjectionSettings& s) {
    gPolyR.bodyRan = true;
    const auto recs = test::GetRecords(gPolyR.dir + "VekAR2.TMP");
    f32 lo = 1e9f, hi = -1e9f;
    for (const TVectorRecord& r : recs)
        if (r.kind == 10 || r.kind == 11) {
            const f32 y = r.y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    gPolyR.centre = std::round((lo + hi) / 2 * 1000) / 1000;
    char centre[32];
    std::snprintf(centre, sizeof centre, "%.3f", double(gPolyR.centre));
    std::string b = "wait 500\n" + PolyRPng("polyradius-entered.png");
    b += test::MenuListEntry(139, 8721) + "wait 300\n";
    b += test::MenuListEntry(139, 8722) + "wait 200\n" + test::TypedField(centre) + "wait 300\n" +
         PolyRPng("polyradius-sketch.png");
    b += test::MenuListEntry(139, 8717) + "wait 800\n" + PolyRPng("polyradius-shaded.png");
    b += test::MenuListEntry(139, 8718) + "wait 300\n" + PolyRPng("polyradius-tool.png") + "key F1\nwait 1500\n" +
         PolyRPng("polyradius-projected.png");
    b += test::MenuListEntry(139, 9900) + "wait 500\n";
    i32 x = 0, y = 0;
    PolyREntryPlace(31, 9926, x, y);
    b += test::Tap(x, y) + "wait 500\n" + test::ExportMenuEntry(3107, x, y) + "wait 500\n" + test::DinIsoSettingsOk() +
         test::TapCentre(FileDialogLayout().nameField) + "text PRAD\nwait 20\nkey Enter\nwait 800\n" +
         PolyRPng("polyradius-exported.png") + "key Esc\nwait 500\n" + test::MenuListEntry(31, 9998) + "wait 800\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(b));
    PolyRadiusModule(s);
    gPolyR.after = s;
    gPolyR.result = test::GetRecords(gPolyR.dir + "PLayer0.TMP");
}

void ArrangePolyRadiusRun() {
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
    SetProjectionFieldByte(s, kPolyRadiusAxisAt, 0);
    SetProjectionFieldByte(s, kPolyRadiusSignAt, 1);
    test::PutRecords(kPolyRadiusProfileFile, {test::Rec(11, -100, 30), test::Rec(10, 200, 45)});
    StoreProjectionSettings(s);
    TDinIsoSettings nc = test::StoredRecord14();
    nc.CurrentDialect = 0;
    test::StoreRecord14(nc);
    test::SetArcTolerance(0.0f);
    ProjectionServices.polyRadiusBody = PolyRadiusRunBody;
    const std::string type = "wait 2500\nkey Alt+K\nwait 200\nkey A\nwait 500\ntext TEST\nwait 200\nkey Esc\n"
                             "wait 100\nkey B\nwait 800\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(type + test::BarMenuEntry('K', 37, 9931) + "wait 1000\n" +
                                                PolyRPng("projection-text.png") + test::MenuListEntry(31, 9939) +
                                                "wait 300\n"));
}

class PolyRadiusBodyRun : public test::ProgramRun {};

TEST_F(PolyRadiusBodyRun, TextOnAPolyRadiusTroughExportedAndReadByRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteParams(1, 0);
    gPolyR = TPolyRadiusRun{};
    gPolyR.dir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = ArrangePolyRadiusRun; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(gPolyR.bodyRan) << log;
    const TProjectionSettings& s = gPolyR.after;
    EXPECT_EQ(ProjectionFieldByte(s, kPolyRadiusAxisAt), 1) << log;
    EXPECT_NEAR(ProjectionFieldF32(s, kPolyRadiusAxisPosAt), gPolyR.centre, 1e-3) << log;
    // The result keeps the body code in its header.
    bool code24 = false;
    for (const TVectorRecord& r : gPolyR.result)
        if (r.kind == 155 && r.x == 24) code24 = true;
    EXPECT_TRUE(code24);

    std::string program;
    for (const auto& f : std::filesystem::recursive_directory_iterator(RunDir()))
        if (f.is_regular_file() && f.path().stem() == "PRAD") program = ReadAll(f.path().string());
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
        // The profile's radius at x; the axis lies on the top.
        const f64 R = 30 + 15 * (x + 100) / 300;
        const f64 d = std::hypot(y - gPolyR.centre, z + 0.3);
        worst = std::max(worst, std::fabs(d - R));
        points << contour << " " << x << " " << y << "\n";
    }
    points.close();
    EXPECT_GT(feeds, 50);
    EXPECT_LT(worst, 0.01) << calls.substr(0, 2000);
}

}  // namespace
}  // namespace quor
