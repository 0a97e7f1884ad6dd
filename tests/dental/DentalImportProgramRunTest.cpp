// The dental road in scripted runs of the whole program: the workspace
// entered from the Workspaces menu with blank 1, "Import STL" (3504)
// chosen, the crown oracle's binary STL (python3-stl) typed into the file
// dialog, the outline turned three steps with F3 and placed at the typed
// point "3 2", milled with "Mill object" (3513, the job's cells and tools)
// and the workspace left (9900). The project holds one object at (3, 2)
// turned by three turn steps, the job's model extent is the file's, the
// redraw built the object's preview cache, and the stages of both sides are
// in layers 8 to 11. Both sides go out through "Export paths" (3198) as
// DIN/ISO programs that LinuxCNC's rs274 reads; the road oracle maps their
// feed moves into the model frame and finds no gouge of the finishing ball,
// the roughing stock within its bounds and the crown's silhouette covered
// by the finishing passes. The run is made with the job's roughing method
// and with roughing by levels (VVERFAH 1).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "DentalMenuSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalJobRecord.h"
#include "dental/DentalProject.h"
#include "dental/DentalRenderCaches.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "toolpath/ToolTable.h"
#include "platform/PascalFile.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "nc/DinIsoSettings.h"
#include "support/ExportScript.h"
#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

struct DirSeen {
    std::string runDir;
    int imports = 0;
    i32 count = -1, number = 0;
    f32 x = 0, y = 0, turn = 0, turnStep = 0;
    TExtent3D model{};
    bool cacheBuilt = false;
    int milled = 0, exports = 0, handoffs = 0;
    i32 numberAfter = 0;
    i64 records[5] = {};
    TDentalJobParams job{};
    TToolRecord rougher{}, finisher{};
    TCommandHandler enter = nullptr, import = nullptr, mill = nullptr;
};
DirSeen DirLook;

// The tool bar's export button with the layers typed into the chooser's
// emptied range field: the job goes to the hand-off route.
std::string DirHandOff(const std::string& layers) {
    const TButtonRec& b = ToolBarButtons[kTbExport];
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    return test::MoveTap((b.left + b.right) / 2, (b.top + b.bottom) / 2) + "wait 500\n" +
           test::LayerRangeTyped(c, layers) + test::TapCentre(c.actionButton) + "wait 2000\n";
}

void DirSession() {
    TDinIsoSettings nc{};
    ReadParamRecord(kDinIsoSettingsRecord, &nc, kDinIsoSettingsSize);
    nc.CurrentDialect = 0;
    WriteParamRecord(kDinIsoSettingsRecord, &nc, kDinIsoSettingsSize);
    // The program's own handlers, taken once: the runs of this binary share
    // the registrations.
    static const TCommandHandler enter = CommandHandlerOf(3498), import = DentalHandlerOf(3504),
                                 mill = DentalHandlerOf(3513), exportPaths = CommandHandlerOf(3198);
    // After the second export, in the drawing workspace's tool bar, the
    // hand-offs.
    RegisterCommandHandler(3198, 3198, [] {
        exportPaths();
        if (++DirLook.exports != 2) return;
        // The hand-off route pointed at the recording script (the exports
        // keep their last file as the route's NC file: set after them).
        TDinIsoSettings nc = test::StoredRecord14();
        nc.HandoffRoute = 2;
        nc.CharlyRobotPath = sys::FromOsPath(DirLook.runDir + "record.sh");
        nc.HandoffNcFile = sys::FromOsPath(DirLook.runDir + "handed.NC");
        test::StoreRecord14(nc);
        test::RunningBackend->AddScript(DirHandOff("8,10"));
    });
    // The route starts the receiver and goes on: the next hand-off writes
    // the same NC file, so it waits until the receiver has taken its copy
    // (up to 20 s, on a loaded machine).
    static const TCommandHandler direct = CommandHandlerOf(3189);
    RegisterCommandHandler(3189, 3189, [] {
        direct();
        if (DirLook.exports < 2) return;
        const int n = ++DirLook.handoffs;
        const std::string copy = DirLook.runDir + "handed-" + std::to_string(n) + ".ngc";
        for (int wait = 0; wait < 200 && !std::filesystem::exists(copy); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        test::RunningBackend->AddScript(n == 1 ? DirHandOff("9,11") : std::string("wait 300\nquit\n"));
    });
    DirLook.enter = enter;
    RegisterCommandHandler(3498, 3498, [] {
        const std::string file = test::TapCentre(FileDialogLayout().nameField) + "text " +
                                 sys::FromOsPath(DirLook.runDir + "crown.STL") + "\nwait 20\nkey Enter\nwait 1500\n";
        test::RunningBackend->AddScript("wait 800\n" + test::DentalMenuEntry(3504) + "wait 300\n" + file +
                                        "key F3\nwait 50\nkey F3\nwait 50\nkey F3\nwait 50\ntext 3 2\nwait 50\n"
                                        "key Enter\nwait 1500\n");
        DirLook.enter();
    });
    DirLook.import = import;
    RegisterDentalCommand(3504, [] {
        DirLook.import();
        ++DirLook.imports;
        if (DentalProjectTable) {
            DirLook.count = DentalProjectTable->Count();
            DirLook.turnStep = DentalProjectTable->turnStep;
            if (DirLook.count > 0) {
                const TDentalObject o = DentalProjectTable->objects[0];
                DirLook.x = o.position.x;
                DirLook.y = o.position.y;
                DirLook.turn = o.orientation.value;
                DirLook.number = o.number;
                DirLook.cacheBuilt = !RenderCacheMissing(o.number);
            }
        }
        DirLook.model = DentalLoop.job.RMORG;
        test::RunningBackend->AddScript("png dental-imported.png\n" + test::DentalMenuEntry(3513));
    });
    // Then milled with the job's tools: a click into the object, the
    // summary confirmed.
    DirLook.mill = mill;
    RegisterDentalCommand(3513, [] {
        i16 sx = 0, sy = 0;
        WorldToScreen(3.0f, 2.0f, sx, sy);
        test::RunningBackend->AddScript("wait 300\n" + test::MoveTap(sx, sy) + "wait 300\nanswer ok\nwait 300\n");
        DirLook.mill();
        ++DirLook.milled;
        for (int k = 0; k < 5; ++k) DirLook.records[k] = std::max<i64>(FileSizeOf(LayerTmpName(8 + k)), 0) / 13;
        DirLook.job = DentalLoop.job;
        GetTool(DirLook.rougher, DirLook.job.VFRWZNR);
        GetTool(DirLook.finisher, DirLook.job.SCHWZNR);
        if (DentalProjectTable && DentalProjectTable->Count() > 0)
            DirLook.numberAfter = DentalProjectTable->objects[0].number;
        // Back in the drawing workspace, each side's layers exported as a
        // DIN/ISO program, then each handed off from the tool bar's export
        // button.
        std::string script = "png dental-import-milled.png\n" + test::DentalMenuEntry(9900) + "answer no\nwait 800\n";
        script += test::ExportPathsScript("DENT0", "8,10");
        script += test::ExportPathsScript("DENT180", "9,11");
        test::RunningBackend->AddScript(script);
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

class DentalImportProgramRun : public test::ProgramRun {
protected:
    // One run of the road with the roughing method (0: the job's own).
    void RunRoad(i16 method);
};

void DentalImportProgramRun::RunRoad(i16 method) {
    SCOPED_TRACE(method);
    WriteParams(1, 0);
    DirLook = DirSeen{};
    DirLook.runDir = RunDir();
    std::filesystem::create_directories(RunPath("QDental"));
    test::CrownOracle(RunDir(), "make crown crown.TMP");
    test::CrownOracle(RunDir(), "stl crown.TMP crown.STL");
    ASSERT_GT(ReadAll(RunPath("crown.STL")).size(), 1000u);
    TDentalJobParams job = test::FactoryDentalJob();
    // Blank 1: 40 x 30 x 16 mm, 1 mm border.
    job.BLANKNR = 1;
    job.MBLANX[0] = job.MATX = 40;
    job.MBLANY[0] = job.MATY = 30;
    job.MATZ = 16;
    job.RANDXY = 1;
    job.PLACEVAL = 0.5f;
    if (method != 0) job.VVERFAH = method;
    WriteAll(RunPath("QUOR.PAR"), test::WithDentalJob(ReadAll(RunPath("QUOR.PAR")), job, false));
    // The recording script: its argument count and arguments to a log, the
    // NC file copied aside under the number of its start (whole when its
    // name appears).
    WriteAll(RunPath("record.sh"),
             "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho \"$# $*\" >> handoff.log\n"
             "n=$(wc -l < handoff.log)\ncp \"$1\" \"copy-$n\" && mv \"copy-$n\" \"handed-$n.ngc\"\n");
    chmod(RunPath("record.sh").c_str(), 0755);
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";

    EXPECT_EQ(Run("", [] { ShellServices.startWindow = DirSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(DirLook.imports, 1) << log;
    ASSERT_EQ(DirLook.count, 1) << log;
    EXPECT_NEAR(DirLook.x, 3, 1e-4);
    EXPECT_NEAR(DirLook.y, 2, 1e-4);
    EXPECT_NEAR(DirLook.turn, 3 * DirLook.turnStep * 0.0174532925199433, 1e-5);
    EXPECT_GT(DirLook.turnStep, 0);
    EXPECT_EQ(DirLook.number, 1);
    // The crown oracle's extent: 1.2 x 4.2 round x 0.5, 4.2 round y -0.25, z 0 .. 5.5.
    EXPECT_NEAR(DirLook.model.min.x, 0.5f - 5.04f, 0.01f);
    EXPECT_NEAR(DirLook.model.max.x, 0.5f + 5.04f, 0.01f);
    EXPECT_NEAR(DirLook.model.min.value, 0, 1e-4);
    EXPECT_NEAR(DirLook.model.max.value, 5.5f, 1e-4);
    EXPECT_TRUE(DirLook.cacheBuilt);
    EXPECT_TRUE(Exists(RunPath("dental-imported.png")));
    // Milled: the four stages of both sides in layers 8 to 11, no margin
    // stage, the object marked milled.
    ASSERT_EQ(DirLook.milled, 1) << log;
    const std::string workLog = ReadAll(RunPath("QDental/ARBEIREC.TXT"));
    for (int k = 0; k < 4; ++k) EXPECT_GT(DirLook.records[k], 20) << "layer " << 8 + k << "\n" << workLog;
    EXPECT_EQ(DirLook.records[4], 0);
    EXPECT_EQ(DirLook.numberAfter, -1);
    const TDentalJobParams milled = DirLook.job;
    if (method != 0) {
        EXPECT_EQ(+milled.VVERFAH, method);
    }
    // Both programs read by LinuxCNC's interpreter without an error, each
    // with feed moves; their canonical calls kept for the oracle.
    std::string tools;
    for (int t = 1; t <= 99; ++t) tools += "T" + std::to_string(t) + " P" + std::to_string(t) + " D1.0 Z0\n";
    for (const char* name : {"DENT0", "DENT180"}) {
        SCOPED_TRACE(name);
        std::string path;
        for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().stem() == name) path = e.path().string();
        ASSERT_FALSE(path.empty()) << log;
        const std::string program = ReadAll(path);
        std::string calls;
        EXPECT_TRUE(test::InterpretWithRs274(RunDir(), program, tools, calls))
            << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
        EXPECT_GT(test::CanonMoves(calls).size(), 100u);
        WriteAll(RunPath(std::string(name) + ".calls"), calls);
    }

    // The recording script was started once per side with the NC file as
    // its one argument; each handed program holds its side's tools. (The
    // route writes its own dialect, whose arc centres are absolute: not
    // one for rs274.)
    std::string handed;
    for (int wait = 0; wait < 50 && std::count(handed.begin(), handed.end(), '\n') < 2; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        handed = ReadAll(RunPath("handoff.log"));
    }
    EXPECT_EQ(handed, "1 " + RunPath("handed.NC") + "\n1 " + RunPath("handed.NC") + "\n") << log;
    const std::string first = ReadAll(RunPath("handed-1.ngc")), second = ReadAll(RunPath("handed-2.ngc"));
    EXPECT_NE(first.find("Schlichten   0"), std::string::npos) << first.substr(0, 600);
    EXPECT_EQ(first.find("Schlichten 180"), std::string::npos);
    EXPECT_NE(second.find("Schlichten 180"), std::string::npos) << second.substr(0, 600);
    EXPECT_EQ(second.find("Schlichten   0"), std::string::npos);
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 1000);
    EXPECT_GT(std::count(second.begin(), second.end(), '\n'), 1000);

    // The road oracle in the model frame: the import's centring and x1.25,
    // the turn and the move of the placement, the 180 side about the
    // turning centre. The roughing tool cuts with its own radius (its
    // paths were made 0.1 larger: in the stock's bound); the area spacing
    // is that of the larger tool; the tolerance covers the finishing
    // cell, the sampling and one height step.
    const f32 rr = DirLook.rougher.FrK, fr = DirLook.finisher.FrK;
    const f64 spacing = f64(DirLook.rougher.FrS + rr + 0.1f) * milled.VFRBAAB / 100.0;
    const f64 fspacing = f64(DirLook.finisher.FrS + fr) * milled.SCHBAAB / 100.0;
    const f64 eps = test::FinishingEpsilon(milled), wall = test::FinishingWallTolerance(milled);
    const f64 extra = milled.VVERFAH == 1 ? f64(milled.VFRSCHS) : 0.0;
    const TVectorRecord centre = milled.DREHMP;
    char spec[512];
    std::snprintf(spec, sizeof spec,
                  "scale=1.25,turn=%.9f,ox=3,oy=2,cy=%.6f,cz=%.6f,top=%.6f,rr=%.6f,fr=%.6f,"
                  "eps=%.6f,offs=%.6f,spacing=%.6f,fspacing=%.6f,extra=%.6f",
                  f64(DirLook.turn), f64(centre.y), f64(centre.value), f64(milled.MATZ) / 2, f64(rr), f64(fr), eps, f64(milled.VFROFFS), spacing, fspacing, extra);
    const std::string out = test::DentalOracle(RunDir(), "road_oracle.py", "crown.STL DENT0.calls DENT180.calls " +
                                                                              std::string(spec));
    int sides = 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        int side = 0;
        double pin = 0, gouge = 0, lo = 0, hi = 0, bound = 0, cover = 0;
        if (std::sscanf(line.c_str(), "side=%d pin=%lf gouge=%lf stock_lo=%lf stock_hi=%lf bound=%lf cover=%lf", &side,
                        &pin, &gouge, &lo, &hi, &bound, &cover) != 7)
            continue;
        ++sides;
        SCOPED_TRACE(line);
        // The Z of the programs is the model's height: the first roughing
        // level is the blank top.
        EXPECT_NEAR(pin, milled.MATZ / 2, 1e-3);
        EXPECT_GE(gouge, -wall);
        // Both roughing methods leave stock on the crown: the level passes
        // keep the allowance above the envelope at their contours.
        EXPECT_GE(lo, -eps);
        EXPECT_LE(hi, bound);
        EXPECT_LT(cover, 0.01);
    }
    EXPECT_EQ(sides, 2) << spec << "\n" << out;
}

TEST_F(DentalImportProgramRun, ACrownStlIsImportedPlacedMilledAndExportedWithoutAGouge) { RunRoad(0); }

TEST_F(DentalImportProgramRun, RoughingByLevelsKeepsTheFinishingAndTheStock) { RunRoad(1); }

}  // namespace
}  // namespace quor
