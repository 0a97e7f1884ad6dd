// Chamfer and shoulder inlay in a scripted run of the whole program: a 30 x
// 20 rectangle with rounded corners and a point element in layer 1,
// chamfered by width from the Paths menu (714) into layer 17, milled as a
// shoulder inlay (709, entry 1) into layers 18 and 19, exported through
// "Export paths" in dialect 0 and read back by LinuxCNC's interpreter; the
// traced cuts laid beside the rectangle by shapely.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "../toolpath/PathRecordFiles.h"
#include "cycles/EdgeTreatmentCommands.h"
#include "cycles/EdgeTreatments.h"
#include "cycles/InlayCommands.h"
#include "cycles/Inlays.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using EdgeRecs = std::vector<TVectorRecord>;

// The rectangle (10, 10)-(40, 30), corners rounded with radius 3 in steps
// of 5 degrees, counter-clockwise.
std::vector<std::pair<double, double>> EdgeRoundedRectangle() {
    std::vector<std::pair<double, double>> ring;
    const double r = 3.0;
    const std::array<std::array<double, 3>, 4> corners = {{{37, 13, -90}, {37, 27, 0}, {13, 27, 90}, {13, 13, 180}}};
    for (const auto& c : corners)
        for (int k = 0; k <= 18; ++k) {
            const double a = (c[2] + 5.0 * k) * kDegToRad;
            ring.emplace_back(c[0] + r * std::cos(a), c[1] + r * std::sin(a));
        }
    return ring;
}

EdgeRecs EdgeShapeRecords() {
    const auto ring = EdgeRoundedRectangle();
    EdgeRecs r;
    for (std::size_t i = 0; i <= ring.size(); ++i)
        r.push_back(MakeRecord(i == 0 ? 11 : 10, f32(ring[i % ring.size()].first), f32(ring[i % ring.size()].second)));
    // A point element beside it: no cut of its own, but it stays drawn.
    r.push_back(MakeRecord(11, 60, 25));
    r.push_back(MakeRecord(10, 60, 25));
    return r;
}

std::map<int, EdgeRecs> gEdgeLayers;
std::string (*gEdgeScript)() = nullptr;

void TakeEdgeProbe() {
    for (int layer : {1, 17, 18, 19}) gEdgeLayers[layer] = test::ReadRecordFile("Layer" + std::to_string(layer) + ".TMP");
}

TToolRecord EdgeTestTool(int slot, f32 tip, f32 flank, f32 depth) {
    TToolRecord t{};
    InitToolRecord(t, slot);
    t.FrS = tip;
    t.FWi = flank;
    t.FrK = 0.0f;
    t.FEt = depth;
    t.SnR = 4.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 18000.0f;
    t.WSt = u16(slot);
    return t;
}

// Layer 1 current with the rectangle; tools 2 (V-cutter 45 degrees, 3 mm
// deep), 3 (tool A, radius 1, 3 mm) and 4 (tool B, radius 0.5, 2 mm);
// record 32 with the chamfer (width 1, extra 0.2, target 17) and the inlay
// (tools 3 and 4, second layer 19, allowance 0.1, shoulder 0.5, second
// depth 1, variant 1, no finishing pass); layers 17-19 exported, dialect 0.
void ArrangeEdges() {
    LayerCount = 19;
    CurrentLayer = 1;
    test::WriteRecordFile("Layer1.TMP", EdgeShapeRecords());
    for (int l : {17, 18, 19}) test::WriteRecordFile("Layer" + std::to_string(l) + ".TMP", {});
    CountAllLayerRecords();
    PutTool(EdgeTestTool(2, 0.0f, 45.0f, 3.0f), 2);
    PutTool(EdgeTestTool(3, 1.0f, 0.0f, 3.0f), 3);
    PutTool(EdgeTestTool(4, 0.5f, 0.0f, 2.0f), 4);
    TCamCycleParams p{};
    ReadParamRecord(32, &p, sizeof p);
    p.chamferTool = 2;
    p.targetLayer = 17;
    p.sideCode = 1;
    p.orientation = 1;
    p.chamferSize = 1.0f;
    p.chamferExtra = 0.2f;
    p.toolSlot = 3;
    p.inlayTool = 4;
    p.inlayLayer = 19;
    p.allowance = 0.1f;
    p.inlayShoulder = 0.5f;
    p.inlayDepth = 1.0f;
    p.inlayVariant = 1;
    p.finishPercent = 0.0f;
    p.roundingAngle = 5.0f;
    p.storeWithTool = 'J';
    WriteParamRecord(32, &p, sizeof p);
    std::array<u8, 51> layers{};
    layers[17] = layers[18] = layers[19] = 1;
    WriteParamRecord(19, layers.data(), 51);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    test::SetArcTolerance(0.005f);
}

// Where the tap on an entry of the Paths menu leaves the pointer.
std::pair<i32, i32> EdgePathsTapPoint(TCommandCode code) {
    const auto lines = ReadMenuRecord(7);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code)
            return {(MenuListRect.left + MenuListRect.right) / 2, MenuListRect.top + 17 * i32(k + 1) + 8};
    return {0, 0};
}

// The command from the Paths menu on the whole drawing, then entry 1 of its
// own menu, opened at the pointer.
std::string PathsCommandEntry1(TCommandCode code, void (*build)(TMenuList&)) {
    const auto [x, y] = EdgePathsTapPoint(code);
    TMenuList list;
    const i16 savedX = CursorPosX, savedY = CursorPosY;
    CursorPosX = i16(x);
    CursorPosY = i16(y);
    build(list);
    CursorPosX = savedX;
    CursorPosY = savedY;
    const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[0];
    return "key Alt+S\nwait 300\n" + test::MenuListEntry(16, 43) + "wait 300\nkey Alt+P\nwait 300\n" +
           test::MenuListEntry(7, code) + "wait 500\n" + test::Tap((e.left + e.right) / 2, (e.top + e.bottom) / 2) +
           "wait 500\n";
}

class EdgesAndInlaysSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);
        gEdgeLayers.clear();
        RegisterCommandHandler(3011, 3011, TakeEdgeProbe);
        ShellServices.startWindow = [] {
            ArrangeEdges();
            ShellServices.redrawScreen(2);
            EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gEdgeScript() + "quit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    std::string WrittenProgram() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == "EDGES") return e.path().string();
        return std::string();
    }
};

// Per depth level of the traced program: how far the tool centres lie
// from the rectangle's edge (shapely), all outside it.
void ExpectEdgeLevel(const std::vector<test::TLevelFit>& fits, double z, double centreDistance) {
    for (const test::TLevelFit& f : fits) {
        if (std::fabs(f.z - z) > 1e-6) continue;
        SCOPED_TRACE("Z " + std::to_string(z));
        EXPECT_GT(f.points, 0);
        EXPECT_EQ(f.inside, 0);
        EXPECT_NEAR(f.nearest, centreDistance, 0.01);
        EXPECT_NEAR(f.farthest, centreDistance, 0.01);
        EXPECT_LE(f.hausdorff, 0.01);
        return;
    }
    ADD_FAILURE() << "no cuts at Z " << z;
}

TEST_F(EdgesAndInlaysSession, ChamferAndShoulderInlayFromThePathsMenuAndExport) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    static std::string chamferPng, inlayPng;
    chamferPng = RunPath("review-chamfer-form.png");
    inlayPng = RunPath("review-shoulder-inlay.png");
    gEdgeScript = [] {
        // The chamfer form accepted as stored; the inlay window's second row
        // (layer of the first part) set to 18, then OK.
        return PathsCommandEntry1(714, BuildEdgeTreatmentMenu) + "png " + chamferPng + "\nkey F1\nwait 800\n" +
               test::kProbe + PathsCommandEntry1(709, BuildInlayMenu) + "key Enter\nwait 100\ntext 18\nwait 50\npng " +
               inlayPng + "\nkey F1\nwait 1500\n" + test::kProbe + test::ExportPathsScript("EDGES");
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_FALSE(gEdgeLayers.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    // The drawing is back in layer 1 as it was drawn, the point included.
    EXPECT_EQ(test::BytesOfRecords(gEdgeLayers[1]), test::BytesOfRecords(EdgeShapeRecords()));
    for (int l : {17, 18, 19}) {
        SCOPED_TRACE("layer " + std::to_string(l));
        ASSERT_GT(gEdgeLayers[l].size(), std::size_t(kPathBlockRecords));
        EXPECT_TRUE(RecordsHaveToolHeader(gEdgeLayers[l].data(), int(gEdgeLayers[l].size())));
        EXPECT_EQ(gEdgeLayers[l].back().kind, kKindBlockEnd);
    }
    const std::string path = WrittenProgram();
    ASSERT_FALSE(path.empty()) << ReadAll(RunPath("MENUREC.TXT"));
    const std::string program = ReadAll(path);
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T2 P2 D0.1 Z0\nT3 P3 D2.0 Z0\nT4 P4 D1.0 Z0\n", calls))
        << program << ReadAll(RunPath("rs274.log"));
    const std::vector<test::TCutRun> runs = test::CutRuns(test::CanonMoves(calls), 0.01);
    std::set<double> levels;
    for (const test::TCutRun& r : runs) levels.insert(std::round(r.z * 1000) / 1000);
    // Chamfer 1.2 deep, tool A at its depth 3, tool B at the second depth 1.
    EXPECT_EQ(levels, (std::set<double>{-3.0, -1.2, -1.0})) << program;
    test::TPolylines material(1);
    for (const auto& [x, y] : EdgeRoundedRectangle()) material[0].push_back({x, y, 0});
    // The chamfer: the tool centre 0.2 outside the edge. The inlay: tool A's
    // centre at allowance + shoulder + its radius (1.6), tool B's at
    // allowance + its radius (0.6): the cut edges lie 0.6 and 0.1 from the
    // rectangle, offset copies of each other by the shoulder width.
    std::vector<test::TCutRun> chamfer, first, second;
    for (const test::TCutRun& r : runs) {
        const double z = std::round(r.z * 1000) / 1000;
        (z == -1.2 ? chamfer : z == -3.0 ? first : second).push_back(r);
    }
    ExpectEdgeLevel(test::ShapelyOffsetFit(RunDir(), material, chamfer, 0.2), -1.2, 0.2);
    ExpectEdgeLevel(test::ShapelyOffsetFit(RunDir(), material, first, 1.6), -3.0, 1.6);
    ExpectEdgeLevel(test::ShapelyOffsetFit(RunDir(), material, second, 0.6), -1.0, 0.6);
}

}  // namespace
}  // namespace quor
