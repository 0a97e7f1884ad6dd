// A crown's whole road through the dental workspace in one scripted run of
// the program: the numpy crown imported as STL (3504) and placed at the
// blank's centre, tilted 10 degrees in the YZ plane (3507), two connectors
// drawn (3516) and the second removed (3517), the job saved as a .PAT file
// from the parameter menu (3510, entry 2, entry 8), the object milled
// (3513) and both sides exported as DIN/ISO programs (3198). LinuxCNC's
// interpreter reads both programs; a numpy simulation of their feed moves
// (crown_relief_oracle.py feeds, exact distances) shows that the roughing
// never reaches into the connector left standing or the tilted crown and
// that the finishing follows both without cutting into them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DentalMenuSupport.h"
#include "DentalTestSupport.h"
#include "../nc/DinIsoJob.h"
#include "dental/DentalJobRecord.h"
#include "dental/DentalMillingCommands.h"
#include "dental/DentalProject.h"
#include "dental/DentalSettingsDialog.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "nc/DinIsoSettings.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/Fixture.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

struct RoadSeen {
    std::string runDir;
    int imports = 0, oriented = 0, added = 0, removed = 0, saved = 0, milled = 0;
    i32 connectorsAfterAdd = -1, connectorsAfterDelete = -1;
    TVectorRecord orientation{}, position{};
    i32 numberAfter = 0;
    i64 records[5] = {};
    TDentalJobParams job{};
    TCommandHandler enter = nullptr, import = nullptr, orient = nullptr, add = nullptr, remove = nullptr,
                    settings = nullptr, mill = nullptr;
};
RoadSeen RoadLook;

std::string RoadTapAt(f32 x, f32 y) {
    i16 sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    return test::MoveTap(sx, sy);
}

i32 RoadConnectors() {
    if (!DentalProjectTable || DentalProjectTable->Count() == 0) return -1;
    return DentalProjectTable->objects[0].connectorCount;
}

// The object's crown and connectors placed as the milling places them,
// written as records for the oracle.
void RoadWritePlaced(const TDentalObject& o) {
    TRecordBuffer crown, connectors, outline;
    ReadObjectCrownConnectorsOutline(o, crown, connectors, outline);
    const std::pair<TRecordBuffer*, const char*> parts[] = {{&crown, "placed-crown.TMP"},
                                                            {&connectors, "placed-connectors.TMP"}};
    for (const auto& [buffer, name] : parts) {
        TExtent3D extent{};
        PlaceMesh(*buffer, extent, o.orientation.x, o.orientation.y, o.orientation.value, o.position.x,
                  o.position.y);
        std::ofstream(RoadLook.runDir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(buffer->records), std::streamsize(buffer->count) * 13);
    }
    FreeRecordBuffer(crown);
    FreeRecordBuffer(connectors);
    FreeRecordBuffer(outline);
}

void RoadSession() {
    TDinIsoSettings nc{};
    ReadParamRecord(kDinIsoSettingsRecord, &nc, kDinIsoSettingsSize);
    nc.CurrentDialect = 0;
    WriteParamRecord(kDinIsoSettingsRecord, &nc, kDinIsoSettingsSize);
    RoadLook.enter = CommandHandlerOf(3498);
    RegisterCommandHandler(3498, 3498, [] {
        const std::string file = test::TapCentre(FileDialogLayout().nameField) + "text " +
                                 sys::FromOsPath(RoadLook.runDir + "crown.STL") + "\nwait 20\nkey Enter\nwait 1500\n";
        test::RunningBackend->AddScript("wait 800\n" + test::DentalMenuEntry(3504) + "wait 300\n" + file +
                                        "text 0 0\nwait 50\nkey Enter\nwait 1500\n");
        RoadLook.enter();
    });
    RoadLook.import = DentalHandlerOf(3504);
    RegisterDentalCommand(3504, [] {
        RoadLook.import();
        ++RoadLook.imports;
        test::RunningBackend->AddScript(test::DentalMenuEntry(3507));
    });
    // Tilted: the object clicked, the YZ handle clicked, ten wheel notches.
    RoadLook.orient = DentalHandlerOf(3507);
    RegisterDentalCommand(3507, [] {
        if (!DentalProjectTable || DentalProjectTable->Count() != 1) return;
        i32 hx = 0, hy = 0;
        test::DentalOrientHandlePoint(DentalProjectTable->objects[0], hx, hy);
        TButtonRec cancel, ok;
        OrientDialogButtons(cancel, ok);
        test::RunningBackend->AddScript("wait 300\n" + RoadTapAt(0, 0) + "wait 800\n" + test::MoveTap(hx, hy) +
                                        "wait 300\nwheel 1200\nwait 800\n" +
                                        test::MoveTap((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2) +
                                        "wait 800\n");
        RoadLook.orient();
        ++RoadLook.oriented;
        test::RunningBackend->AddScript(test::DentalMenuEntry(3516));
    });
    // Two connectors, from the left and from the right rim to the crown.
    RoadLook.add = DentalHandlerOf(3516);
    RegisterDentalCommand(3516, [] {
        const f32 side = RoadLook.added == 0 ? -1.0f : 1.0f;
        test::RunningBackend->AddScript("wait 300\n" + RoadTapAt(0, 0) + "wait 300\n" + RoadTapAt(side * 14, 0.5f) +
                                        "wait 200\n" + RoadTapAt(0, 0.5f) + "wait 300\n");
        RoadLook.add();
        ++RoadLook.added;
        RoadLook.connectorsAfterAdd = RoadConnectors();
        test::RunningBackend->AddScript(test::DentalMenuEntry(RoadLook.added == 1 ? 3516 : 3517));
    });
    RoadLook.remove = DentalHandlerOf(3517);
    RegisterDentalCommand(3517, [] {
        test::RunningBackend->AddScript("wait 300\n" + RoadTapAt(13.6f, 0.5f) + "answer yes\nwait 300\n");
        RoadLook.remove();
        ++RoadLook.removed;
        RoadLook.connectorsAfterDelete = RoadConnectors();
        test::RunningBackend->AddScript(test::DentalMenuEntry(3510));
    });
    // The finishing path distance changed to 61 (entry 6, its sixth field)
    // and the job saved as ROAD.PAT from the parameter menu, then OK.
    RoadLook.settings = DentalHandlerOf(3510);
    RegisterDentalCommand(3510, [] {
        TMenuList settings, params;
        test::DentalSettingsList(settings);
        DentalParameterMenuList(params, 1);
        TMenuList saved;
        DentalParameterMenuList(saved, 8);
        test::RunningBackend->AddScript("wait 300\n" + test::DentalListEntry(settings, 2) +
                                        "wait 300\ntext 807961\nkey Enter\nwait 300\n" +
                                        test::DentalListEntry(params, 6) +
                                        "wait 300\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
                                        "text 61\nkey Enter\nwait 300\n" +
                                        test::DentalListEntry(params, 8) + "wait 500\n" +
                                        test::TapCentre(FileDialogLayout().nameField) +
                                        "text ROAD.PAT\nwait 20\nkey Enter\nwait 800\n" +
                                        test::DentalListEntry(saved, kDentalParameterEntries) + "wait 300\n");
        RoadLook.settings();
        ++RoadLook.saved;
        test::RunningBackend->AddScript(test::DentalMenuEntry(3513));
    });
    RoadLook.mill = DentalHandlerOf(3513);
    RegisterDentalCommand(3513, [] {
        if (DentalProjectTable && DentalProjectTable->Count() == 1) {
            const TDentalObject o = DentalProjectTable->objects[0];
            RoadLook.orientation = o.orientation;
            RoadLook.position = o.position;
            RoadWritePlaced(o);
        }
        test::RunningBackend->AddScript("wait 300\n" + RoadTapAt(0, 0) + "wait 300\nanswer ok\nwait 300\n");
        RoadLook.mill();
        ++RoadLook.milled;
        for (int k = 0; k < 5; ++k) RoadLook.records[k] = std::max<i64>(FileSizeOf(LayerTmpName(8 + k)), 0) / 13;
        RoadLook.job = DentalLoop.job;
        if (DentalProjectTable && DentalProjectTable->Count() > 0)
            RoadLook.numberAfter = DentalProjectTable->objects[0].number;
        // The layer range is kept from one export to the next: the second
        // one's range typed into the emptied field (Ctrl+A).
        const TLayerChoiceLayout chooser = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
        // The script builders lay out menus with the program's state: one
        // after the other, in the order of the script.
        std::string script = test::DentalMenuEntry(9900) + "answer no\nwait 800\n";
        script += test::ExportPathsScript("ROAD0", "8,10") + "key Alt+O\nwait 300\n";
        script += test::MenuListEntry(3, 3198) + "wait 500\n";
        script += test::TapCentre(chooser.textField) + "wait 100\nkey Ctrl+A\ntext 9,11\nwait 50\nkey Enter\nwait 200\n";
        script += test::ExportRouteScript("ROAD180") + "wait 300\nquit\n";
        test::RunningBackend->AddScript(script);
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

// Per tool of a program, from the simulation: the deepest the ball
// reaches into the mesh (positive: cut into it) and the share of the
// samples whose ball comes within 0.02 of its surface.
struct RoadReach {
    double depth = 1e9, touch = -1;
};
using RoadReaches = std::map<int, RoadReach>;

class DentalCrownRoadProgramRun : public test::ProgramRun {
protected:
    RoadReaches crown0, crown180, conn0, conn180;

    // The whole road from the menus, the programs read by rs274 and their
    // feed moves simulated against the placed crown and connector.
    void TravelRoad();
};

void DentalCrownRoadProgramRun::TravelRoad() {
    WriteParams(1, 0);
    RoadLook = RoadSeen{};
    RoadLook.runDir = RunDir();
    std::filesystem::create_directories(RunPath("QDental"));
    test::CrownOracle(RunDir(), "make crown crown.TMP");
    test::CrownOracle(RunDir(), "stl crown.TMP crown.STL");
    ASSERT_GT(ReadAll(RunPath("crown.STL")).size(), 1000u);
    TDentalJobParams job = test::FactoryDentalJob();
    job.BLANKNR = 1;
    job.MBLANX[0] = job.MATX = 40;
    job.MBLANY[0] = job.MATY = 30;
    job.MATZ = 16;
    job.RANDXY = 1;
    job.PLACEVAL = 0.5f;
    job.TURNSTEP = 15;
    job.CONNSEGS = 8;
    job.CONNDIAM = 1.5f;
    WriteAll(RunPath("QUOR.PAR"), test::WithDentalJob(ReadAll(RunPath("QUOR.PAR")), job, false));
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";

    EXPECT_EQ(Run("", [] { ShellServices.startWindow = RoadSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(RoadLook.imports, 1) << log;
    ASSERT_EQ(RoadLook.oriented, 1) << log;
    EXPECT_NEAR(f32(RoadLook.orientation.y), 10 * 0.0174532925199433, 1e-6);
    ASSERT_EQ(RoadLook.added, 2) << log;
    EXPECT_EQ(RoadLook.connectorsAfterAdd, 2 * 8 * 2 * 3);
    ASSERT_EQ(RoadLook.removed, 1) << log;
    EXPECT_EQ(RoadLook.connectorsAfterDelete, 8 * 2 * 3);
    ASSERT_EQ(RoadLook.saved, 1) << log;
    // The .PAT file holds the job as it was saved.
    std::string pat;
    for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
        if (e.is_regular_file() && e.path().extension() == ".PAT") pat = e.path().string();
    ASSERT_FALSE(pat.empty()) << log;
    const std::string patText = ReadAll(pat);
    EXPECT_NE(patText.find("QDMATX___   40.0000"), std::string::npos) << patText.substr(0, 400);
    EXPECT_NE(patText.find("QDMATZ___   16.0000"), std::string::npos);
    EXPECT_NE(patText.find("QDSCHBAAB   61.0000"), std::string::npos);
    ASSERT_EQ(RoadLook.milled, 1) << log;
    for (int k = 0; k < 4; ++k) EXPECT_GT(RoadLook.records[k], 20) << "layer " << 8 + k;
    EXPECT_EQ(+RoadLook.job.SCHBAAB, 61.0f);
    EXPECT_EQ(RoadLook.numberAfter, -1);

    std::string tools;
    for (int t = 1; t <= 99; ++t) tools += "T" + std::to_string(t) + " P" + std::to_string(t) + " D1.0 Z0\n";
    std::vector<test::TCanonMove> moves[2];
    const char* names[2] = {"ROAD0", "ROAD180"};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(names[side]);
        std::string path;
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == names[side]) path = e.path().string();
        ASSERT_FALSE(path.empty()) << log;
        const std::string program = ReadAll(path);
        std::string calls;
        ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, tools, calls))
            << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
        for (const test::TCanonMove& m : test::CanonMoves(calls))
            if (m.kind != 'T') moves[side].push_back(m);
        EXPECT_GT(moves[side].size(), 100u);
        WriteAll(RunPath(std::string(names[side]) + ".calls"), calls);
    }
    // The feed moves simulated with ball ends of the job's tools (ball
    // radius T1 1.5 mm, T2 0.5 mm): per tool the deepest the ball reaches
    // into the mesh and the share of the samples that come within 0.02 of
    // its surface. The 180-degree side sees the blank turned over, the mesh
    // as (x, -y, -z). The first program holds the stages at 0 degrees
    // (layers 8 and 10), the second those at 180 degrees (9 and 11).
    const auto simulate = [&](const std::string& args) {
        RoadReaches got;
        std::istringstream out(test::CrownOracle(RunDir(), "feeds " + args));
        for (std::string line; std::getline(out, line);) {
            std::istringstream in(line);
            int tool = 0;
            RoadReach r;
            if (in >> tool >> r.depth >> r.touch) got[tool] = r;
        }
        return got;
    };
    crown0 = simulate("ROAD0.calls placed-crown.TMP 0 0 1:1.5 2:0.5");
    crown180 = simulate("ROAD180.calls placed-crown.TMP 1 0 1:1.5 2:0.5");
    conn0 = simulate("ROAD0.calls placed-connectors.TMP 0 0 1:1.5 2:0.5");
    conn180 = simulate("ROAD180.calls placed-connectors.TMP 1 0 1:1.5 2:0.5");
    ASSERT_EQ(crown0.size(), 2u);
    ASSERT_EQ(crown180.size(), 2u);
}

TEST_F(DentalCrownRoadProgramRun, ImportedTiltedConnectedSavedMilledAndExported) {
    TravelRoad();
    if (HasFatalFailure()) return;
    // The connector left standing: no roughing reaches into it; the
    // finishing follows it as it follows the crown, its prism's sharp
    // edges running along the passes cut by up to one cell more (the
    // envelope's kink over an edge is interpolated between its points).
    const f64 wall = test::FinishingWallTolerance(RoadLook.job), edge = wall + f64(RoadLook.job.RELSAUF);
    EXPECT_LT(conn0[1].depth, 0.0) << "0 degrees, roughing";
    EXPECT_LT(conn180[1].depth, 0.0) << "180 degrees, roughing";
    EXPECT_LT(conn0[2].depth, edge) << "0 degrees, finishing";
    EXPECT_LT(conn180[2].depth, edge) << "180 degrees, finishing";
    // The tilted crown (its height extent -4.17 .. 3.52, not centred) is
    // milled where it lies on both sides: the roughing stays off it (at 180
    // degrees the free-space levels stop above its top there), and the
    // finishing of each side follows its surface without cutting into it.
    EXPECT_LT(crown0[1].depth, 0.0);
    EXPECT_LT(crown180[1].depth, 0.0);
    EXPECT_LT(crown0[2].depth, wall);
    EXPECT_LT(crown180[2].depth, wall);
    EXPECT_GT(crown0[2].touch, 0.5);
    EXPECT_GT(crown180[2].touch, 0.5);
}

}  // namespace
}  // namespace quor
