// The job parameters from the dental workspace's menu in a scripted run of
// the whole program: "Settings" (3510), its entry 2, the access code typed,
// the parameter menu's "Finishing" with a new path distance, then OK (entry
// 11). Record 75 and the workspace's job hold the new distance; a wrong
// code on a second visit opens nothing; a third saves the tool library,
// shows the tool table and forgets the WinPC-NC program, a fourth loads
// the library again. The view settings (1097) with a
// new preview cell delete the render caches, and so do the connector
// settings (3518) with the view option switched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DentalMenuSupport.h"
#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalJobRecord.h"
#include "dental/DentalProject.h"
#include "dental/DentalRenderCaches.h"
#include "dental/DentalSettingsDialog.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"
#include "foundation/screen/MouseCursor.h"
#include "ui/FileDialog.h"
#include "toolpath/ToolTable.h"
#include "nc/HandoffMenus.h"
#include "nc/DinIsoSettings.h"

namespace quor {
namespace {

struct SprSeen {
    int settings = 0;
    f32 distanceAfter[2] = {0, 0};
    f32 storedAfter[2] = {0, 0};
    std::string winPcNcPath = "unread";
    f32 savedSlot0Radius = -1, loadedSlot0Radius = -2;
    TCommandHandler enter = nullptr, settingsHandler = nullptr;
};
SprSeen SprLook;

void SprSession() {
    TDinIsoSettings nc{};
    ReadParamRecord(kDinIsoSettingsRecord, &nc, kDinIsoSettingsSize);
    nc.WinPcNcPath = "/nowhere/WinPCNC.exe";
    WriteParamRecord(kDinIsoSettingsRecord, &nc, kDinIsoSettingsSize);
    SprLook.enter = CommandHandlerOf(3498);
    RegisterCommandHandler(3498, 3498, [] {
        test::RunningBackend->AddScript("wait 800\n" + test::DentalMenuEntry(3510));
        SprLook.enter();
    });
    SprLook.settingsHandler = DentalHandlerOf(3510);
    RegisterDentalCommand(3510, [] {
        const int visit = SprLook.settings++;
        // The settings menu opens 32 pixels up and left of the cursor.
        TMenuList settings;
        test::DentalSettingsList(settings);
        TMenuList params;
        DentalParameterMenuList(params, 1);
        std::string script = "wait 300\n" + test::DentalListEntry(settings, 2) + "wait 300\n";
        const std::string library = test::TapCentre(FileDialogLayout().nameField) +
                                    "text DENTLIB.WZB\nwait 20\nkey Enter\nwait 500\n";
        if (visit == 0) {
            script += "text 807961\nkey Enter\nwait 300\n" + test::DentalListEntry(params, 6) +
                      "wait 300\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext 61\nkey Enter\n"
                      "wait 300\npng dental-parameters.png\n" +
                      test::DentalListEntry(params, kDentalParameterEntries) + "wait 300\n";
        } else if (visit == 2) {
            // The tool library saved (entry 2), the tool table shown and
            // left (entry 1), the WinPC-NC menu (entry 9): the search
            // declined, the program forgotten (its third entry), left with
            // Esc. Its menu opens at the cursor, on entry 9.
            const TMenuListLayout lay = LayoutMenuList(params, 21, 2, 0);
            const TButtonRec at = lay.entries[8];
            const i16 cx = CursorPosX, cy = CursorPosY;
            CursorPosX = i16((at.left + at.right) / 2);
            CursorPosY = i16((at.top + at.bottom) / 2);
            TDinIsoSettings nc{};
            ReadParamRecord(kDinIsoSettingsRecord, &nc, kDinIsoSettingsSize);
            TMenuList winPcNc;
            const THandoffConfigEntries e = BuildHandoffConfigMenu(4, nc, winPcNc);
            CursorPosX = cx;
            CursorPosY = cy;
            script += "text 807961\nkey Enter\nwait 300\n" + test::DentalListEntry(params, 2) + "wait 500\n" +
                      library + test::DentalListEntry(params, 1) + "wait 500\npng dental-tools.png\nkey Esc\n"
                      "wait 300\n" + test::DentalListEntry(params, 9) + "wait 300\nanswer no\nwait 300\n" +
                      test::DentalListEntry(winPcNc, e.third) + "wait 300\nkey Esc\nwait 300\n" +
                      test::DentalListEntry(params, kDentalParameterEntries) + "wait 300\n";
        } else if (visit == 3) {
            // The library loaded again (entry 3) over a changed slot 0.
            script += "text 807961\nkey Enter\nwait 300\n" + test::DentalListEntry(params, 3) + "wait 500\n" +
                      library + test::DentalListEntry(params, kDentalParameterEntries) + "wait 300\n";
        } else {
            script += "text 123456\nkey Enter\nwait 300\n";
        }
        test::RunningBackend->AddScript(script);
        SprLook.settingsHandler();
        if (visit < 2) {
            SprLook.distanceAfter[visit] = DentalLoop.job.SCHBAAB;
            TDentalJobParams stored{};
            ReadDentalJobRecord(stored);
            SprLook.storedAfter[visit] = stored.SCHBAAB;
        }
        TToolTable tools{};
        ReadParamRecord(kToolTableRecord, &tools, kToolTableSize);
        if (visit == 2) {
            TDinIsoSettings nc{};
            ReadParamRecord(kDinIsoSettingsRecord, &nc, kDinIsoSettingsSize);
            SprLook.winPcNcPath = nc.WinPcNcPath.Str();
            // Slot 0 changed before the library is loaded again.
            SprLook.savedSlot0Radius = tools.slots[0].FrK;
            tools.slots[0].FrK = tools.slots[0].FrK + 7.0f;
            WriteParamRecord(kToolTableRecord, &tools, kToolTableSize);
        }
        if (visit == 3) SprLook.loadedSlot0Radius = tools.slots[0].FrK;
        test::RunningBackend->AddScript(visit < 3 ? test::DentalMenuEntry(3510)
                                                  : test::DentalMenuEntry(9900) + "wait 400\nquit\n");
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

// The view settings (1097) with a new turn step and preview cell: the
// render caches go, the job and the project table take the values.
struct SvrSeen {
    int runs = 0;
    bool cacheBefore = false, cacheAfter = true;
    f32 turnStep = 0, tableCell = 0, storedCell = 0;
    int connectorRuns = 0;
    bool connectorCacheAfter = true;
    i32 storedSegments = 0, loopSegments = 0, storedView = 0;
    TCommandHandler enter = nullptr, view = nullptr, connector = nullptr;
};
SvrSeen SvrLook;

void SvrSession() {
    SvrLook.enter = CommandHandlerOf(3498);
    RegisterCommandHandler(3498, 3498, [] {
        test::RunningBackend->AddScript("wait 800\n" + test::DentalMenuEntry(1097));
        SvrLook.enter();
    });
    SvrLook.view = DentalHandlerOf(1097);
    RegisterDentalCommand(1097, [] {
        std::string cache;
        RenderCacheName(kRenderReliefPrefix, 1, cache);
        CreateFileIfMissing(cache);
        SvrLook.cacheBefore = FileExistsStr(cache);
        test::RunningBackend->AddScript("wait 300\nkey Enter\ntext 7.5\nkey Enter\ntext 0.35\nkey Enter\nkey Enter\n"
                                        "wait 300\n");
        SvrLook.view();
        ++SvrLook.runs;
        SvrLook.cacheAfter = FileExistsStr(cache);
        SvrLook.turnStep = DentalLoop.job.TURNSTEP;
        SvrLook.tableCell = DentalProjectTable ? DentalProjectTable->previewCell : -1;
        TDentalJobParams stored{};
        ReadDentalJobRecord(stored);
        SvrLook.storedCell = stored.PREVCELL;
        test::RunningBackend->AddScript(test::DentalMenuEntry(3518));
    });
    // Then the connector settings (3518): 12 sides and the view option
    // switched on; the render caches go with the view option.
    SvrLook.connector = DentalHandlerOf(3518);
    RegisterDentalCommand(3518, [] {
        std::string cache;
        RenderCacheName(kRenderReliefPrefix, 1, cache);
        CreateFileIfMissing(cache);
        test::RunningBackend->AddScript("wait 300\nkey Enter\ntext 12\nkey Enter\nkey Y\nkey Enter\nkey Enter\n"
                                        "key Enter\nwait 300\n");
        SvrLook.connector();
        ++SvrLook.connectorRuns;
        SvrLook.connectorCacheAfter = FileExistsStr(cache);
        TDentalJobParams stored{};
        ReadDentalJobRecord(stored);
        SvrLook.storedSegments = stored.CONNSEGS;
        SvrLook.storedView = stored.VIEWOPT;
        SvrLook.loopSegments = DentalLoop.job.CONNSEGS;
        test::RunningBackend->AddScript(test::DentalMenuEntry(9900) + "wait 400\nquit\n");
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

class DentalSettingsProgramRun : public test::ProgramRun {
protected:
    void ArrangeJob() {
        WriteParams(1, 0);
        std::filesystem::create_directories(RunPath("QDental"));
        TDentalJobParams job = test::FactoryDentalJob();
        job.BLANKNR = 1;
        job.PREVCELL = 0.1f;
        WriteAll(RunPath("QUOR.PAR"), test::WithDentalJob(ReadAll(RunPath("QUOR.PAR")), job, true));
    }
};

TEST_F(DentalSettingsProgramRun, ViewAndConnectorSettingsFromTheMenu) {
    ArrangeJob();
    SvrLook = SvrSeen{};
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = SvrSession; }, false), kExitQuitMessage);
    ASSERT_EQ(SvrLook.runs, 1) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(SvrLook.cacheBefore);
    EXPECT_FALSE(SvrLook.cacheAfter);
    EXPECT_EQ(SvrLook.turnStep, 7.5f);
    EXPECT_EQ(SvrLook.tableCell, 0.35f);
    EXPECT_EQ(SvrLook.storedCell, 0.35f);
    ASSERT_EQ(SvrLook.connectorRuns, 1) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(SvrLook.storedSegments, 12);
    EXPECT_EQ(SvrLook.loopSegments, 12);
    EXPECT_EQ(SvrLook.storedView, 1);
    EXPECT_FALSE(SvrLook.connectorCacheAfter);
}

TEST_F(DentalSettingsProgramRun, FinishingDistanceChangedBehindTheAccessCode) {
    ArrangeJob();
    SprLook = SprSeen{};
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = SprSession; }, false), kExitQuitMessage);
    ASSERT_EQ(SprLook.settings, 4) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(SprLook.distanceAfter[0], 61.0f);
    EXPECT_EQ(SprLook.storedAfter[0], 61.0f);
    EXPECT_EQ(SprLook.distanceAfter[1], 61.0f);
    EXPECT_TRUE(Exists(RunPath("dental-parameters.png")));
    // The third visit: the library written, the tool table shown, the
    // WinPC-NC program forgotten; the fourth: the library read back over
    // the changed slot.
    bool library = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(RunDir()))
        library = library || e.path().filename() == "DENTLIB.WZB";
    EXPECT_TRUE(library);
    EXPECT_TRUE(Exists(RunPath("dental-tools.png")));
    EXPECT_EQ(SprLook.winPcNcPath, "");
    EXPECT_EQ(SprLook.loadedSlot0Radius, SprLook.savedSlot0Radius);
}

}  // namespace
}  // namespace quor
