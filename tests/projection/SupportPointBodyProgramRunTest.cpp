// The support-point body in a scripted run of the whole program: "TEST"
// typed in the text workspace (the layer's tool 0.3 deep), the projection
// workspace (9931), the support-point body (9941): a new grid of 5 x 4
// nodes, the heights of a tilted plane typed into the node editor, the grid
// saved as PLANE.SPT and opened again, the text projected (8718); back, and
// the results exported (9926) as a DIN/ISO program. rs274 reads it; every
// cutting depth is the plane's depth at the point plus the tool's 0.3.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyProjection.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/SupportGrid.h"
#include "projection/SupportPointBodyWorkspace.h"
#include "shell/MenuFile.h"
#include "shell/ShellServices.h"
#include "support/ArcTolerance.h"
#include "support/EngravingTool.h"
#include "support/ExportReadBack.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

struct TSpbRun {
    std::string dir;
    bool bodyRan = false;
    std::vector<std::string> boxes;
};
TSpbRun gSpb;

// Node (c, r) of the typed grid: values in height mode 'N' are depths.
f64 SpbrNode(int c, int r) { return 1 + 0.1 * c + 0.2 * r; }

i32 SpbrAnswer(std::string_view, std::string_view text, u16 flags) {
    gSpb.boxes.emplace_back(text);
    return (flags & 0x0F) == kMbYesNo ? kIdYes : kIdOk;
}

std::string SpbrPng(const std::string& name) { return "png " + gSpb.dir + name + "\n"; }

std::string SpbrFileName(const std::string& name) {
    std::string s = test::TapCentre(FileDialogLayout().nameField) + "key End\n";
    for (int i = 0; i < 40; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 500\n";
}

void SpbrBody(TProjectionSettings& s) {
    gSpb.bodyRan = true;
    std::string b = "wait 500\n" + SpbrPng("support-entered.png");
    // A new grid: 5 x 4 nodes, no mirror, depths; then the node heights.
    b += test::MenuListEntry(141, 8774) + "wait 300\n" + test::TypedField("5") + test::TypedField("4") +
         "key F1\nwait 300\n";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            char v[16];
            std::snprintf(v, sizeof v, "%.3f", SpbrNode(c, r));
            b += test::TypedField(v);
        }
    b += "key F1\nwait 300\n";
    b += "wait 500\n" + SpbrPng("support-grid.png");
    b += test::MenuListEntry(141, 8772) + "wait 300\n" + SpbrFileName("PLANE.SPT");
    b += test::MenuListEntry(141, 8771) + "wait 300\n" + SpbrFileName(gSpb.dir + "PLANE.SPT");
    b += test::MenuListEntry(141, 8717) + "wait 800\n" + SpbrPng("support-shaded.png");
    b += test::MenuListEntry(141, 8789) + "wait 800\n" + SpbrPng("support-profiles.png");
    b += test::MenuListEntry(141, 8718) + "wait 300\nkey F1\nwait 1500\n" + SpbrPng("support-projected.png");
    b += test::MenuListEntry(141, 9900) + "wait 500\n";
    b += test::MenuListExportScript(31, 9926, "SPT");
    b += test::MenuListEntry(31, 9998) + "wait 800\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(b));
    SupportPointBodyModule(s);
}

void SpbrArrange() {
    TMessageBoxHooks h = GetMessageBoxHooks();
    h.show = SpbrAnswer;
    SetMessageBoxHooks(h);
    test::PutEngravingTool(CurrentLayer, 0.3f);
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    s.source = kSourceGraphic;
    s.stepX = s.stepY = 0.2f;
    s.toolAngle = 0;
    StoreProjectionSettings(s);
    TDinIsoSettings nc = test::StoredRecord14();
    nc.CurrentDialect = 0;
    test::StoreRecord14(nc);
    test::SetArcTolerance(0.0f);
    ProjectionServices.supportPointBody = SpbrBody;
    const std::string type = "wait 2500\nkey Alt+K\nwait 200\nkey A\nwait 500\ntext TEST\nwait 200\nkey Esc\n"
                             "wait 100\nkey B\nwait 800\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(type + test::BarMenuEntry('K', 37, 9931) + "wait 1000\n" +
                                                test::MenuListEntry(31, 9941) + "wait 300\n"));
}

class SupportPointBodyRun : public test::ProgramRun {};

TEST_F(SupportPointBodyRun, TypedPlaneGridSavedLoadedAndProjected) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    WriteParams(1, 0);
    gSpb = TSpbRun{};
    gSpb.dir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = SpbrArrange; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_TRUE(gSpb.bodyRan) << log;
    // The grid as saved and opened again.
    TSupportGrid g{};
    std::vector<f32> heights;
    ASSERT_EQ(ReadSupportGridImage(RunPath("PLANE.SPT"), g, heights), 0) << log;
    EXPECT_EQ(g.nx, 5);
    EXPECT_EQ(g.ny, 4);
    EXPECT_EQ(ReadAll(RunPath("PLANE.SPT")), ReadAll(RunPath(kSupportGridWorkFile)));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_NEAR(heights[std::size_t(SupportCell(g, c + 1, r + 1))], SpbrNode(c, r), 1e-4);
    const f32 x0 = g.limits.min.x, y0 = g.limits.min.y, sx = g.stepX, sy = g.stepY;

    std::string calls;
    ASSERT_NO_FATAL_FAILURE(test::ReadExportWithRs274(RunDir(), "SPT", "T1 P1 D0.2 Z0 ;engraver\n", calls, log));
    int feeds = 0;
    f64 worst = 0;
    for (const test::TCanonMove& mv : test::CanonMoves(calls)) {
        if (mv.kind != 'F' || mv.to.z > -1e-6) continue;
        ++feeds;
        const f64 body = 0.1 * (mv.to.x - x0) / sx + 0.2 * (mv.to.y - y0) / sy;
        worst = std::max(worst, std::fabs(-mv.to.z - (0.3 + body)));
    }
    EXPECT_GT(feeds, 50);
    EXPECT_LT(worst, 0.01) << calls.substr(0, 2000);
}

}  // namespace
}  // namespace quor
